// The demo dossier tells one story: its article documents are what a save leaves (each header the
// sum of its lines, each line with its VAT category and amounts, each document in the exercise of
// its date); every document a posting model covers previews a balanced piece with its VAT; every
// piece balances, the chart holds every account the dossier names, and no cash or bank account
// ends an exercise in credit; each client's and supplier's account is its auxiliary account in the
// books; no article is negative in any store on any day; a second load of the demo changes nothing
// and leaves a user's rows alone. And a newcomer who posts a sales invoice of the exercise finds it in the
// ledger and the trial balance.
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "tests/support/PgDemoDossier.h"
#include "tests/support/PgTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The article kinds whose headers the lines make (sales, purchases, credit notes, rentals,
// reservations and orders).
const char *const kArticles = "(1, 2, 3, 4, 21, 22, 26, 27, 29, 30, 32)";

class DemoCoherence : public ::testing::Test {
protected:
    QString name;
    std::unique_ptr<TKvPgDataBase> db;

    void SetUp() override {
        VelmorTest::ServerParams server;
        QString why;
        if (!VelmorTest::Server(server, why)) {
            if (qgetenv("VELMOR_SKIP_DB") == "1")
                GTEST_SKIP() << why.toStdString();
            FAIL() << why.toStdString();
        }
        try {
            name = VelmorTest::CreateDemoDossierDatabase(QStringLiteral("coherence"));
        } catch (const Exception &e) {
            FAIL() << "the demo loads: " << e.Message().toStdString();
        }
        db = VelmorTest::Connection(name);
        db->ExecuteDirect(QStringLiteral("SELECT set_config('velmor.codeperiode', "
                                         "'0190a1b2-0060-7000-8000-000000000001', false)"));
    }

    void TearDown() override {
        db.reset();
        if (!name.isEmpty()) {
            try {
                VelmorTest::DropDatabase(name);
            } catch (...) {
            }
        }
    }

    // The findings of a check, one a line (empty when it holds).
    std::string Findings(const QString &sql) { return Rows(sql).join(QLatin1Char('\n')).toStdString(); }

    // The first column of every row, as text.
    QStringList Rows(const QString &sql) {
        auto q = TKvPgSql::CreateRead(db.get(), sql);
        q->Execute();
        QStringList out;
        for (; !q->Eof(); q->Next())
            out << q->AsString(0);
        return out;
    }

    QString Value(const QString &sql) {
        const QStringList r = Rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

    QJsonObject Json(const QString &sql) { return QJsonDocument::fromJson(Value(sql).toUtf8()).object(); }

    // What identifies the demo's own rows, and the rows a second load could change, as one text
    // per table: its row count and a digest of its rows (timestamps of the load left out).
    QStringList Fingerprint() {
        return Rows(QStringLiteral(R"sql(
SELECT t || ' ' || n || ' ' || h FROM (
    SELECT 'facture' AS t, count(*) AS n,
           md5(string_agg(md5((to_jsonb(x) - 'datemodif')::text), '' ORDER BY x.id)) AS h FROM facture x
    UNION ALL SELECT 'listfacture', count(*), md5(string_agg(md5((to_jsonb(x) - 'datemodif')::text), '' ORDER BY x.id))
    FROM listfacture x
    UNION ALL SELECT 'client', count(*), md5(string_agg(md5((to_jsonb(x) - 'datemodif')::text), '' ORDER BY x.id))
    FROM client x
    UNION ALL SELECT 'comptapieces', count(*), md5(string_agg(md5((to_jsonb(x) - 'datemodif')::text), '' ORDER BY x.id))
    FROM comptapieces x
    UNION ALL SELECT 'comptaecritures', count(*), md5(string_agg(md5(to_jsonb(x)::text), '' ORDER BY x.id))
    FROM comptaecritures x
    UNION ALL SELECT 'comptacompteurs', count(*), md5(string_agg(md5(to_jsonb(x)::text), '' ORDER BY x.journal_id, x.periode_id))
    FROM comptacompteurs x
    UNION ALL SELECT 'compta_analyt_ventilations', count(*), md5(string_agg(md5(to_jsonb(x)::text), '' ORDER BY x.id))
    FROM compta_analyt_ventilations x
    UNION ALL SELECT 'compta_analyt_budgets', count(*),
           md5(string_agg(md5((to_jsonb(x) - 'datemodif')::text), '' ORDER BY x.id)) FROM compta_analyt_budgets x
    UNION ALL SELECT 'docstock', count(*), md5(string_agg(md5(to_jsonb(x)::text), '' ORDER BY x.id)) FROM docstock x
    UNION ALL SELECT 'doclienfacture', count(*), md5(string_agg(md5(to_jsonb(x)::text), '' ORDER BY x.id))
    FROM doclienfacture x
    UNION ALL SELECT 'nonactifclient', count(*), md5(string_agg(md5(to_jsonb(x)::text), '' ORDER BY x.id))
    FROM nonactifclient x
    UNION ALL SELECT 'comptacomptes', count(*), md5(string_agg(md5(to_jsonb(x)::text), '' ORDER BY x.id))
    FROM comptacomptes x
    UNION ALL SELECT 'journal', count(*), '' FROM journal
) s ORDER BY 1)sql"));
    }
};

TEST_F(DemoCoherence, EveryArticleDocumentIsTheSumOfItsLinesInItsExercise) {
    const QString kinds = QLatin1String(kArticles);
    const struct {
        const char *what;
        QString sql;
    } checks[] = {
        {"documents without exercise, or dated outside it",
         QStringLiteral("SELECT f.numfact || ' ' || f.datefact::date FROM facture f "
                        "LEFT JOIN periodeclotures p ON p.id = f.codeperiode_id "
                        "WHERE f.datesuppression IS NULL AND f.typex IN %1 AND (p.id IS NULL "
                        "OR f.datefact::date NOT BETWEEN p.datedeb::date AND p.datefin::date)")
             .arg(kinds)},
        {"current stock without an exercise",
         QStringLiteral("SELECT a.codearticle FROM stockactuel s JOIN article a ON a.id = s.codeart_id "
                        "LEFT JOIN periodeclotures p ON p.id = s.codeperiode_id WHERE p.id IS NULL")},
        {"documents with an amount and no line",
         QStringLiteral("SELECT f.numfact FROM facture f WHERE f.datesuppression IS NULL AND f.typex IN %1 "
                        "AND (f.montantht <> 0 OR f.ttc <> 0) AND NOT EXISTS (SELECT 1 FROM listfacture l "
                        "WHERE l.codefact_id = f.id AND l.datesuppression IS NULL)")
             .arg(kinds)},
        {"lines whose HT is not quantity × price less the discount, or whose VAT is not HT × rate",
         QStringLiteral(
             "SELECT f.numfact || ' ' || coalesce(a.codearticle, '') FROM listfacture l "
             "JOIN facture f ON f.id = l.codefact_id JOIN catfacture c ON c.id = f.codecat_id "
             "LEFT JOIN article a ON a.id = l.codeart_id "
             "WHERE f.datesuppression IS NULL AND l.datesuppression IS NULL AND l.codeart_id IS NOT NULL "
             "AND f.typex IN %1 AND (l.montantht IS NULL OR abs(l.montantht - (coalesce(l.quantite, 0) "
             "* coalesce(l.prixuht, 0) - coalesce(l.totalrem, 0))) > 0.005 OR abs(coalesce(l.totaltva, 0) "
             "- CASE WHEN c.flgtva THEN l.montantht * coalesce(l.tva, 0) / 100 ELSE 0 END) > 0.005)")
             .arg(kinds)},
        {"lines of a document with VAT and no VAT category, or a rate other than their category's",
         QStringLiteral(
             "SELECT f.numfact || ' ' || coalesce(a.codearticle, '') FROM listfacture l "
             "JOIN facture f ON f.id = l.codefact_id JOIN catfacture c ON c.id = f.codecat_id "
             "LEFT JOIN article a ON a.id = l.codeart_id LEFT JOIN cattva v ON v.id = l.codetva_id "
             "WHERE f.datesuppression IS NULL AND l.datesuppression IS NULL AND l.codeart_id IS NOT NULL "
             "AND f.typex IN %1 AND c.flgtva AND (v.id IS NULL OR l.tva IS DISTINCT FROM v.tva)")
             .arg(kinds)},
        {"headers whose HT or VAT (kept to the cent) are not the sums of their lines",
         QStringLiteral(
             "SELECT f.numfact || ' HT ' || f.montantht || '/' || s.ht || ' TVA ' || f.tva || '/' || s.tv "
             "FROM facture f JOIN catfacture c ON c.id = f.codecat_id CROSS JOIN LATERAL ("
             "SELECT coalesce(sum(l.montantht), 0) AS ht, coalesce(sum(l.totaltva), 0) AS tv "
             "FROM listfacture l WHERE l.codefact_id = f.id AND l.datesuppression IS NULL) s "
             "WHERE f.datesuppression IS NULL AND f.typex IN %1 AND (abs(f.montantht - s.ht) > 0.005 "
             "OR abs(f.tva::double precision - CASE WHEN c.flgtva AND s.ht <> 0 "
             "THEN s.tv * (1 - f.remise / s.ht) ELSE 0 END) > 0.0051)")
             .arg(kinds)},
        {"headers whose TTC is not HT − discount + VAT + tax + stamp duty",
         QStringLiteral("SELECT f.numfact || ' ' || f.ttc FROM facture f WHERE f.datesuppression IS NULL "
                        "AND f.typex IN %1 AND abs(f.ttc - (f.montantht - f.remise + f.tva::double precision "
                        "+ f.taxe + f.timbre)) > 0.01")
             .arg(kinds)},
    };
    for (const auto &c : checks)
        EXPECT_EQ(Findings(c.sql), "") << c.what;
}

TEST_F(DemoCoherence, EveryDocumentAnActiveModelCoversPreviewsABalancedPieceWithItsVat) {
    // One finding per document whose draft preview would not balance, has lines in error, or
    // leaves out the VAT its header carries.
    EXPECT_EQ(Findings(QStringLiteral(R"sql(
SELECT m.libelle || ' — ' || f.numfact || ' : écart ' || (x->'modeles'->0->>'ecart')
       || ', erreurs ' || (x->'modeles'->0->>'erreurs') || ', TVA ' || f.tva
FROM comptapiecesmodel m
JOIN facture f ON f.codecat_id = m.catfact_id AND f.datesuppression IS NULL
CROSS JOIN LATERAL (SELECT public.compta_preparer_brouillon(f.id, m.id, f.codeperiode_id)::jsonb AS x) s
WHERE m.actif
  AND ((x->'modeles'->0->>'ecart')::numeric <> 0 OR (x->'modeles'->0->>'erreurs')::integer <> 0
       OR (x->'modeles'->0->>'total_debit')::numeric = 0
       OR f.tva <> 0 AND NOT EXISTS (
           SELECT 1 FROM jsonb_array_elements(x->'modeles'->0->'lignes') l
           JOIN cattva v ON l->>'compte' IN (v.cp_tva_collectee, v.cp_tva_deductible)))
ORDER BY 1)sql")),
              "");
    // The demo has such documents to show: sales and purchase invoices and customer receipts.
    EXPECT_GE(Value(QStringLiteral("SELECT count(DISTINCT m.catfact_id) FROM comptapiecesmodel m "
                                   "JOIN facture f ON f.codecat_id = m.catfact_id WHERE m.actif"))
                  .toInt(),
              3);
}

TEST_F(DemoCoherence, TheBooksBalanceOnAChartThatHoldsEveryAccountAndNoTreasuryEndsInCredit) {
    const struct {
        const char *what;
        const char *sql;
    } checks[] = {
        {"pieces that do not balance", "SELECT p.numero || ' ' || p.libelle FROM comptapieces p JOIN "
                                       "comptaecritures e ON e.piece_id = p.id "
                                       "GROUP BY p.id HAVING sum(e.debit) <> sum(e.credit)"},
        {"pieces without their document that were not entered by hand",
         "SELECT p.numero || ' ' || p.libelle FROM comptapieces p WHERE p.document_id IS NULL AND NOT "
         "p.saisie "
         "ORDER BY 1"},
        {"sections of the axis \"Centres\" left without a share of the current exercise's January",
         "SELECT s.code FROM compta_analyt_sections s JOIN compta_analyt_axes ax ON ax.id = s.axe_id "
         "WHERE ax.code = 'CENTRES' AND s.imputable AND NOT EXISTS ("
         " SELECT 1 FROM compta_analyt_ventilations v JOIN comptaecritures e ON e.id = v.ecriture_id"
         " JOIN comptapieces p ON p.id = e.piece_id JOIN periodeclotures x ON x.id = p.periode_id"
         " WHERE v.section_id = s.id AND x.id = '0190a1b2-0060-7000-8000-000000000001'"
         " AND p.date_comptable < x.datedeb::date + interval '1 month' AND v.debit + v.credit <> 0) "
         "ORDER BY 1"},
        {"accounts outside the chart",
         "SELECT DISTINCT s.src || ' ' || s.cpt FROM ("
         " SELECT 'écriture' AS src, compte AS cpt FROM comptaecritures"
         " UNION ALL SELECT 'modèle', cpnumero FROM comptaecrituresmodel WHERE source_compte = 'fixe'"
         " UNION ALL SELECT 'TVA', cp_tva_collectee FROM cattva UNION ALL SELECT 'TVA', cp_tva_deductible "
         "FROM cattva"
         " UNION ALL SELECT 'TVA', cpnumero FROM cattva"
         " UNION ALL SELECT 'trésorerie', cpnumero FROM tresorerie"
         " UNION ALL SELECT 'immobilisation', compte_immo FROM comptaimmobilisations"
         " UNION ALL SELECT 'immobilisation', compte_amort FROM comptaimmobilisations"
         " UNION ALL SELECT 'immobilisation', compte_dotation FROM comptaimmobilisations"
         " UNION ALL SELECT 'paie', cpnumero FROM article_paie UNION ALL SELECT 'paie', cpnumero FROM "
         "paie_type_rubrique"
         " UNION ALL SELECT 'catégorie article', cpnumero FROM catarticle"
         " UNION ALL SELECT 'catégorie article', cp_stock FROM catarticle_compta"
         " UNION ALL SELECT 'catégorie article', cp_achat FROM catarticle_compta"
         " UNION ALL SELECT 'catégorie article', cp_vente FROM catarticle_compta"
         " UNION ALL SELECT 'catégorie tiers', cpnumero FROM catclient) s "
         "WHERE nullif(btrim(s.cpt), '') IS NOT NULL "
         "AND NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = s.cpt) ORDER BY 1"},
        {"posted invoices whose third party or VAT lines are not the document's TTC or VAT",
         "SELECT f.numfact || ' TTC ' || f.ttc || '/' || s.tiers || ' TVA ' || f.tva || '/' || s.tva "
         "FROM comptapieces p JOIN facture f ON f.id = p.document_id CROSS JOIN LATERAL ("
         " SELECT sum(CASE WHEN e.compte LIKE '411%' OR e.compte LIKE '401%' THEN e.debit + e.credit ELSE 0 "
         "END) AS tiers,"
         " sum(CASE WHEN e.compte LIKE '445%' THEN e.debit + e.credit ELSE 0 END) AS tva"
         " FROM comptaecritures e WHERE e.piece_id = p.id) s "
         "WHERE p.statut = 'validee' AND f.typex IN (1, 2, 3, 4) "
         "AND (abs(s.tiers - f.ttc) > 0.005 OR abs(s.tva - f.tva) > 0.005)"},
        {"documents of a closed exercise without a validated piece, or of the exercise's past months "
         "without a piece, that a model covers",
         "SELECT f.numfact FROM facture f JOIN comptapiecesmodel m ON m.catfact_id = f.codecat_id AND "
         "m.actif JOIN periodeclotures x ON x.id = f.codeperiode_id "
         "WHERE f.datesuppression IS NULL AND (x.compta_cloture OR x.id = "
         "'0190a1b2-0060-7000-8000-000000000001' "
         "AND f.datefact < date_trunc('month', current_date)) "
         "AND NOT EXISTS (SELECT 1 FROM comptapieces p WHERE p.document_id = f.id "
         "AND (p.statut = 'validee' OR NOT x.compta_cloture))"},
        {"cash and bank accounts in credit at the end of a day",
         "SELECT x.nom || ' ' || s.compte || ' ' || s.jour || ' ' || s.solde FROM ("
         " SELECT p.periode_id, e.compte, p.date_comptable AS jour,"
         " sum(sum(e.debit - e.credit)) OVER (PARTITION BY p.periode_id, e.compte ORDER BY p.date_comptable) "
         "AS solde"
         " FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id"
         " WHERE p.statut = 'validee' AND (e.compte LIKE '51%' OR e.compte LIKE '53%')"
         " GROUP BY p.periode_id, e.compte, p.date_comptable) s "
         "JOIN periodeclotures x ON x.id = s.periode_id WHERE s.solde < 0 ORDER BY 1"},
    };
    for (const auto &c : checks)
        EXPECT_EQ(Findings(QString::fromUtf8(c.sql)), "") << c.what;

    // The trial balance of each exercise as the program shows it: debit = credit.
    for (const QString &periode : Rows(QStringLiteral("SELECT id FROM periodeclotures ORDER BY datedeb"))) {
        const QJsonObject b =
            Json(QStringLiteral("SELECT public.compta_consulter('balance', '%1', NULL, NULL, "
                                "NULL, NULL, NULL, false)::text")
                     .arg(periode));
        EXPECT_FALSE(b.isEmpty()) << periode.toStdString();
        EXPECT_EQ(b.value(QStringLiteral("total_debit")).toString(),
                  b.value(QStringLiteral("total_credit")).toString())
            << periode.toStdString();
    }
}

// The third-party and VAT accounts of the trial balance are the posted documents' own: in each
// exercise, what 411, 401, 4457 and 4456 move (the opening aside) is the TTC and the VAT of the
// documents whose piece is validated, each on the side its kind posts it.
TEST_F(DemoCoherence, TheTrialBalancesThirdPartyAndVatAccountsAreThePostedDocuments) {
    EXPECT_EQ(Findings(QStringLiteral(R"sql(
WITH familles (prefixe) AS (VALUES ('411'), ('401'), ('4457'), ('4456')),
docs AS (
    SELECT p.periode_id, f.typex, round(f.ttc::numeric, 2) AS ttc, round(f.tva::numeric, 2) AS tva
    FROM comptapieces p JOIN facture f ON f.id = p.document_id
    WHERE p.statut = 'validee' AND NOT p.anouveaux),
attendu AS (
    SELECT d.periode_id, v.prefixe, sum(v.debit) AS debit, sum(v.credit) AS credit
    FROM docs d CROSS JOIN LATERAL (VALUES
        ('411', CASE d.typex WHEN 1 THEN d.ttc ELSE 0 END, CASE WHEN d.typex IN (2, 13) THEN d.ttc ELSE 0 END),
        ('401', CASE WHEN d.typex IN (4, 14) THEN d.ttc ELSE 0 END, CASE d.typex WHEN 3 THEN d.ttc ELSE 0 END),
        ('4457', CASE d.typex WHEN 2 THEN d.tva ELSE 0 END, CASE d.typex WHEN 1 THEN d.tva ELSE 0 END),
        ('4456', CASE d.typex WHEN 3 THEN d.tva ELSE 0 END, CASE d.typex WHEN 4 THEN d.tva ELSE 0 END))
        v (prefixe, debit, credit)
    GROUP BY 1, 2),
balance AS (
    SELECT x.id AS periode_id, fa.prefixe, sum((l->>'debit')::numeric) AS debit,
           sum((l->>'credit')::numeric) AS credit
    FROM periodeclotures x
    CROSS JOIN LATERAL (SELECT public.compta_consulter('balance', x.id, NULL, NULL, NULL, NULL, NULL,
                                                       false)::jsonb AS b) c
    CROSS JOIN LATERAL jsonb_array_elements(c.b->'lignes') l
    JOIN familles fa ON starts_with(l->>'compte', fa.prefixe)
    GROUP BY 1, 2)
SELECT x.nom || ' ' || fa.prefixe || ' : débit ' || coalesce(b.debit, 0) || ' / ' || coalesce(a.debit, 0)
       || ', crédit ' || coalesce(b.credit, 0) || ' / ' || coalesce(a.credit, 0)
FROM periodeclotures x CROSS JOIN familles fa
LEFT JOIN balance b ON b.periode_id = x.id AND b.prefixe = fa.prefixe
LEFT JOIN attendu a ON a.periode_id = x.id AND a.prefixe = fa.prefixe
WHERE abs(coalesce(b.debit, 0) - coalesce(a.debit, 0)) > 0.005
   OR abs(coalesce(b.credit, 0) - coalesce(a.credit, 0)) > 0.005
ORDER BY 1)sql")),
              "");
    // Both exercises have such documents: sales and purchases posted in each.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT count(DISTINCT p.periode_id) FROM comptapieces p JOIN facture f "
                             "ON f.id = p.document_id WHERE p.statut = 'validee' AND f.typex IN (1, 3)")),
        QStringLiteral("2"));
}

// A client's or a supplier's account and its auxiliary account in the books tell one story: what
// each owes at the end of a closed exercise, or at the start of the current one's month (whose
// documents wait for their posting), is what its account's movements add up to (each document to
// the cent, as its piece takes it) and what 411 and 401 show for its auxiliary account, the drafts
// waiting for their validation counted. An invoice paid on its header, whose piece posts its TTC
// alone, or documents that move the account in a category no model posts, part the two. And the
// payments of a closed exercise are spent on the documents they settle.
TEST_F(DemoCoherence, EachClientsAndSuppliersAccountIsItsAuxiliaryAccountInEachExercise) {
    EXPECT_EQ(Findings(QStringLiteral(R"sql(
WITH x AS (SELECT p.id, p.nom, CASE WHEN p.compta_cloture THEN p.datefin::date + 1
                                    ELSE date_trunc('month', current_date)::date END AS borne
           FROM periodeclotures p),
t AS (SELECT c.id, c.codeclient, c.cpauxilier FROM client c
      WHERE c.typex IN (1, 2, 3) AND c.datesuppression IS NULL AND btrim(c.cpauxilier) <> '')
SELECT x.nom || ' ' || t.codeclient || ' : compte ' || coalesce(m.solde, 0) || ', auxiliaire '
       || coalesce(a.solde, 0)
FROM x CROSS JOIN t
LEFT JOIN LATERAL (SELECT sum(round((m.debit - m.credit)::numeric, 2)) AS solde FROM comptemvt m
                   WHERE m.codecli_id = t.id AND m.codeperiode_id = x.id AND NOT m.isrep
                     AND m.datemvt < x.borne) m ON true
LEFT JOIN LATERAL (SELECT sum(e.debit - e.credit) AS solde
                   FROM comptapieces p JOIN comptaecritures e ON e.piece_id = p.id
                   WHERE p.periode_id = x.id AND p.date_comptable < x.borne AND e.auxiliaire = t.cpauxilier
                     AND (starts_with(e.compte, '411') OR starts_with(e.compte, '401'))) a ON true
WHERE coalesce(m.solde, 0) <> coalesce(a.solde, 0)
ORDER BY 1)sql")),
              "");
    EXPECT_EQ(
        Findings(QStringLiteral("SELECT f.numfact || ' reste ' || r.reste FROM facture f "
                                "JOIN periodeclotures x ON x.id = f.codeperiode_id AND x.compta_cloture "
                                "JOIN velmor_runtime.reste_documents r ON r.codefact_id = f.id "
                                "WHERE f.typex IN (13, 14) AND abs(r.reste) > 0.005 ORDER BY 1")),
        "");
    // The closed exercise's sales and purchases are settled by such payments, on both sides.
    EXPECT_EQ(Value(QStringLiteral("SELECT count(DISTINCT f.typex) FROM facture f "
                                   "JOIN periodeclotures x ON x.id = f.codeperiode_id AND x.compta_cloture "
                                   "JOIN velmor_runtime.reste_documents r ON r.codefact_id = f.id "
                                   "WHERE f.typex IN (1, 3) AND r.regle > 0")),
              QStringLiteral("2"));
}

// The previous exercise was closed by the closings: the current one opens with one validated
// opening piece, which carries each balance-sheet account and auxiliary as the previous exercise
// ended and its result to 120 or 129, and with opening documents that carry each third party's and
// treasury account's balance; the balance sheet of the first day is the N−1 column line by line.
TEST_F(DemoCoherence, TheCurrentExerciseOpensWithThePreviousOnesClosingBalances) {
    const QString courant = QStringLiteral("0190a1b2-0060-7000-8000-000000000001");
    const QString precedent = QStringLiteral("0190a1b2-0275-7000-8000-000000000001");
    EXPECT_EQ(
        Value(QStringLiteral("SELECT (pc.compta_cloture AND p.statut = 'validee' AND p.periode_id = '%2' "
                             "AND (SELECT count(*) FROM comptapieces a WHERE a.periode_id = '%2' "
                             "AND a.anouveaux) = 1)::text "
                             "FROM periodeclotures pc JOIN comptapieces p ON p.id = pc.compta_anouveaux_id "
                             "WHERE pc.id = '%1'")
                  .arg(precedent, courant)),
        QStringLiteral("true"));
    EXPECT_EQ(Findings(QStringLiteral(R"sql(
WITH fin AS (
    SELECT e.compte, e.auxiliaire, sum(e.debit - e.credit) AS solde
    FROM comptapieces p JOIN comptaecritures e ON e.piece_id = p.id
    WHERE p.periode_id = '%1' AND p.statut = 'validee' AND left(e.compte, 1) IN ('1', '2', '3', '4', '5')
    GROUP BY 1, 2
    UNION ALL
    SELECT CASE WHEN sum(e.credit - e.debit) > 0 THEN '120' ELSE '129' END, '', sum(e.debit - e.credit)
    FROM comptapieces p JOIN comptaecritures e ON e.piece_id = p.id
    WHERE p.periode_id = '%1' AND p.statut = 'validee' AND left(e.compte, 1) IN ('6', '7')),
ouverture AS (
    SELECT e.compte, e.auxiliaire, sum(e.debit - e.credit) AS solde
    FROM comptapieces p JOIN comptaecritures e ON e.piece_id = p.id
    WHERE p.periode_id = '%2' AND p.statut = 'validee' AND p.anouveaux
    GROUP BY 1, 2)
SELECT compte || ' ' || auxiliaire || ' : fin ' || coalesce(fin.solde, 0) || ', ouverture '
       || coalesce(ouverture.solde, 0)
FROM fin FULL JOIN ouverture USING (compte, auxiliaire)
WHERE coalesce(fin.solde, 0) <> coalesce(ouverture.solde, 0)
ORDER BY 1)sql")
                           .arg(precedent, courant)),
              "");
    // The opening carries something on both sides: the bank, the clients, the suppliers, the result.
    EXPECT_GE(
        Value(QStringLiteral("SELECT count(DISTINCT left(e.compte, 3)) FROM comptapieces p "
                             "JOIN comptaecritures e ON e.piece_id = p.id WHERE p.periode_id = '%1' "
                             "AND p.anouveaux AND left(e.compte, 3) IN ('512', '411', '401', '120', '129')")
                  .arg(courant))
            .toInt(),
        4);

    // The year-end closing's carry: each third party's account and each treasury account opens the
    // exercise with what its statement showed at the end of the previous one.
    EXPECT_EQ(Findings(QStringLiteral(R"sql(
WITH x AS (SELECT (SELECT p FROM periodeclotures p WHERE p.id = '%1') AS anc,
                  (SELECT p FROM periodeclotures p WHERE p.id = '%2') AS nouv),
tiers AS (
    SELECT DISTINCT m.codecli_id, m.catcompte_id FROM comptemvt m, x
    WHERE m.codeperiode_id IN ((x.anc).id, (x.nouv).id) AND NOT m.isrep AND m.codecli_id IS NOT NULL)
SELECT 'tiers ' || c.codeclient || ' fin ' || f.solde || ' ouverture ' || o.solde
FROM tiers t CROSS JOIN x JOIN client c ON c.id = t.codecli_id
CROSS JOIN LATERAL public.calsoldecli((x.anc).id, t.catcompte_id, t.codecli_id, NULL) f
CROSS JOIN LATERAL public.calsoldecli((x.nouv).id, t.catcompte_id, t.codecli_id, (x.nouv).datedeb + interval '1 second') o
WHERE round(f.solde, 2) <> round(o.solde, 2)
UNION ALL
SELECT 'trésorerie ' || t.nocompte || ' fin ' || coalesce(f.solde, 0) || ' ouverture ' || coalesce(o.solde, 0)
FROM tresorerie t CROSS JOIN x
CROSS JOIN LATERAL (SELECT sum(b.debit - b.credit) AS solde FROM public.calmvtbanque(jsonb_build_object(
    'codeperiode_id', (x.anc).id, 'codetresor_id', t.id, 'filtre', 0)) b) f
CROSS JOIN LATERAL (SELECT sum(b.debit - b.credit) AS solde FROM public.calmvtbanque(jsonb_build_object(
    'codeperiode_id', (x.nouv).id, 'codetresor_id', t.id, 'filtre', 0)) b WHERE b.datefact < (x.nouv).datedeb + interval '1 second') o
WHERE round(coalesce(f.solde, 0), 2) <> round(coalesce(o.solde, 0), 2))sql")
                           .arg(precedent, courant)),
              "");
    EXPECT_GE(
        Value(QStringLiteral("SELECT count(*) FROM facture WHERE codeperiode_id = '%1' AND typex IN (12, 17) "
                             "AND designation LIKE 'Solde reporté de %%'")
                  .arg(courant))
            .toInt(),
        3);
    // Those are the third parties' only opening balances of the exercise: one written besides
    // would count a balance twice, or one the previous exercise never had.
    EXPECT_EQ(
        Findings(QStringLiteral("SELECT numfact || ' ' || datefact::date FROM facture "
                                "WHERE codeperiode_id = '%1' AND typex = 12 AND datesuppression IS NULL "
                                "AND designation NOT LIKE 'Solde reporté de %%' ORDER BY 1")
                     .arg(courant)),
        "");

    for (const char *cote : {"actif", "passif"}) {
        const QJsonObject bilan =
            Json(QStringLiteral("SELECT public.compta_etat_bilan('%1', '%2', '%3')::text")
                     .arg(courant,
                          Value(QStringLiteral("SELECT datedeb::date FROM periodeclotures WHERE id = '%1'")
                                    .arg(courant)),
                          QLatin1String(cote)));
        const QJsonArray lignes = bilan.value(QStringLiteral("lignes")).toArray();
        ASSERT_FALSE(lignes.isEmpty()) << cote;
        for (const QJsonValue &v : lignes) {
            const QJsonObject l = v.toObject();
            EXPECT_EQ(l.value(QStringLiteral("net")).toString(), l.value(QStringLiteral("net_n1")).toString())
                << cote << " " << l.value(QStringLiteral("libelle")).toString().toStdString();
        }
        const QString total = lignes.last().toObject().value(QStringLiteral("net_n1")).toString();
        EXPECT_GT(total.toDouble(), 0) << cote << " N−1 total " << total.toStdString();
    }
}

// One rule for the stock an exercise opens with: the previous exercise's end, carried by
// opening-stock documents, and then the exercise's own movements. A document line, the stock
// state, the stock card and the current stock show the same figure for every article and stock
// category, in all stores and in each, and never a negative one for a stock category.
TEST_F(DemoCoherence, AnArticlesStockIsOneFigureInTheLineTheStockStateAndTheStockCard) {
    const QString courant = QStringLiteral("0190a1b2-0060-7000-8000-000000000001");
    // What 2025 ended with is what 2026 opens with.
    EXPECT_EQ(Findings(QStringLiteral(R"sql(
WITH fin AS (SELECT mv.catstock_id, mv.codeart_id, sum(mv.quantite) AS q FROM mvtstockart mv
             WHERE mv.codeperiode_id = '0190a1b2-0275-7000-8000-000000000001' GROUP BY 1, 2),
     report AS (SELECT ds.codecat_id AS catstock_id, l.codeart_id, sum(l.quantite) AS q
                FROM facture f JOIN docstock ds ON ds.catfact_id = f.codecat_id
                JOIN listfacture l ON l.codefact_id = f.id AND l.datesuppression IS NULL
                WHERE f.typex = 8 AND f.codeperiode_id = '%1' AND f.designation LIKE 'Stock reporté de %%'
                  AND f.datesuppression IS NULL
                GROUP BY 1, 2)
SELECT coalesce(a.codearticle, '?') || ' fin ' || coalesce(fin.q, 0) || ' report ' || coalesce(report.q, 0)
FROM fin FULL JOIN report USING (catstock_id, codeart_id) LEFT JOIN article a ON a.id = codeart_id
WHERE round(coalesce(fin.q, 0)::numeric, 6) <> round(coalesce(report.q, 0)::numeric, 6))sql")
                           .arg(courant)),
              "");
    // No article goes below zero on any day of an exercise, in a stock category or in any of its
    // stores (a movement without a store counted apart): what a store sells or consumes it bought,
    // produced, was sent or carried first.
    EXPECT_EQ(Findings(QStringLiteral(R"sql(
SELECT x.nom || ' ' || t.categorie || ' ' || coalesce(m.nom, CASE WHEN t.parmagasin THEN 'sans magasin'
                                                                  ELSE 'tous magasins' END)
       || ' ' || t.codearticle || ' ' || min(t.stock) || ' le ' || min(t.jour) FILTER (WHERE t.stock < 0)
FROM (SELECT mv.codeperiode_id, cs.categorie, a.codearticle, g.parmagasin, g.mag_id, mv.datemvt::date AS jour,
             sum(sum(mv.quantite)) OVER (PARTITION BY mv.codeperiode_id, mv.catstock_id, mv.codeart_id,
                                                      g.parmagasin, g.mag_id
                                         ORDER BY mv.datemvt::date) AS stock
      FROM mvtstockart mv JOIN article a ON a.id = mv.codeart_id JOIN catstock cs ON cs.id = mv.catstock_id
      CROSS JOIN LATERAL (VALUES (false, NULL::uuid), (true, mv.mag_id)) g (parmagasin, mag_id)
      GROUP BY mv.codeperiode_id, mv.catstock_id, mv.codeart_id, cs.categorie, a.codearticle, g.parmagasin,
               g.mag_id, mv.datemvt::date) t
JOIN periodeclotures x ON x.id = t.codeperiode_id
LEFT JOIN magazin m ON m.id = t.mag_id
GROUP BY x.nom, t.categorie, t.parmagasin, t.mag_id, m.nom, t.codearticle
HAVING round(min(t.stock)::numeric, 6) < 0
ORDER BY 1)sql")),
              "");
    const std::string figures = Findings(QStringLiteral(R"sql(
WITH k AS (SELECT DISTINCT mv.catstock_id, mv.codeart_id, mv.mag_id FROM mvtstockart mv
           WHERE mv.codeperiode_id = '%1'
           UNION SELECT DISTINCT mv.catstock_id, mv.codeart_id, NULL::uuid FROM mvtstockart mv WHERE mv.codeperiode_id = '%1'),
f AS (
    SELECT cs.categorie, a.codearticle, coalesce(m.nom, 'tous') AS magasin,
           (SELECT round(stock::numeric, 4) FROM calmvtstockart(k.catstock_id, k.mag_id, k.codeart_id, NULL, NULL,
                                                                NULL, NULL, 0, '%1')) AS ligne,
           (SELECT round(sum(e.stfinal)::numeric, 4)
            FROM (SELECT * FROM caletatstock(jsonb_build_object('catstock', k.catstock_id, 'codeperiode', '%1'))
                  WHERE k.mag_id IS NULL
                  UNION ALL
                  SELECT * FROM caletatstockmag(jsonb_build_object('catstock', k.catstock_id, 'codeperiode', '%1',
                                                                   'mag', k.mag_id))
                  WHERE k.mag_id IS NOT NULL) e
            WHERE e.codeart_id = k.codeart_id) AS etat,
           (SELECT round(c.stfinal::numeric, 4)
            FROM (SELECT * FROM calmvtstock(jsonb_build_object('catstock', k.catstock_id, 'codeart', k.codeart_id,
                                                               'codeperiode', '%1'))
                  WHERE k.mag_id IS NULL
                  UNION ALL
                  SELECT * FROM calmvtstockmag(jsonb_build_object('catstock', k.catstock_id, 'codeart', k.codeart_id,
                                                                  'codeperiode', '%1', 'mag', k.mag_id))
                  WHERE k.mag_id IS NOT NULL) c
            ORDER BY c.ordre DESC LIMIT 1) AS fiche,
           (SELECT round(sum(s.stfinal)::numeric, 4) FROM stockactuel s
            WHERE s.codeperiode_id = '%1' AND s.codecat_id = k.catstock_id AND s.codeart_id = k.codeart_id
              AND s.mag_id = coalesce(k.mag_id, '00000000-0000-0000-0000-000000000000')) AS actuel
    FROM k JOIN catstock cs ON cs.id = k.catstock_id JOIN article a ON a.id = k.codeart_id
    LEFT JOIN magazin m ON m.id = k.mag_id)
SELECT categorie || ' ' || codearticle || ' ' || magasin || ' : ligne ' || ligne || ', état ' || coalesce(etat, 0)
       || ', fiche ' || coalesce(fiche, 0) || ', stock ' || coalesce(actuel, 0)
FROM f
WHERE ligne IS DISTINCT FROM coalesce(etat, 0) OR ligne IS DISTINCT FROM coalesce(fiche, 0)
   OR ligne IS DISTINCT FROM coalesce(actuel, 0)
ORDER BY 1)sql")
                                             .arg(courant));
    EXPECT_EQ(figures, "");
}

// The clocked overtime reaches the pay slips computed by the standard model, and every staff
// category names the model a new employee of it is paid by.
TEST_F(DemoCoherence, ThePaySlipsPayTheClockedOvertimeAndEveryStaffCategoryNamesItsModel) {
    EXPECT_EQ(Findings(QStringLiteral(
                  "SELECT categorie FROM catpersonel WHERE modelpaie_id IS NULL "
                  "OR modelpaie_id NOT IN (SELECT id FROM paie_modele WHERE datesuppression IS NULL)")),
              "");
    // Each computed slip of a month with clocked overtime: the hours clocked, the hours paid.
    const QStringList slips = Rows(QStringLiteral(R"sql(
SELECT e.nom || ' ' || to_char(fp.periode, 'YYYY-MM') || ' ' || h.sup || ' ' || coalesce(p.nombre, 0)
       || ' ' || (coalesce(p.gain, 0) > 0)
FROM facture_paie fp
JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
JOIN employe e ON e.id = fp.employe_id
CROSS JOIN LATERAL (SELECT sum(t.hrsup) AS sup FROM pointage t
                    WHERE t.employe_id = fp.employe_id AND t.datesuppression IS NULL
                      AND date_trunc('month', t.datepointage) = date_trunc('month', fp.periode)) h
LEFT JOIN LATERAL (SELECT sum(lp.nombre) AS nombre, sum(lp.gain) AS gain
                   FROM listfacture l JOIN listfacture_paie lp ON lp.listfacture_id = l.id
                   JOIN article a ON a.id = l.codeart_id AND a.codearticle = 'HS'
                   WHERE l.codefact_id = f.id AND l.datesuppression IS NULL) p ON true
WHERE fp.datecalcul IS NOT NULL AND h.sup > 0
ORDER BY 1)sql"));
    ASSERT_FALSE(slips.isEmpty()) << "the demo clocks overtime in a month it pays";
    for (const QString &s : slips) {
        const QStringList f = s.split(QLatin1Char(' '));
        EXPECT_EQ(f.value(2), f.value(3)) << s.toStdString();
        EXPECT_EQ(f.value(4), QStringLiteral("true")) << s.toStdString();
    }
}

// A document saved by hand with VAT in its header and none on its lines (as the demo's scripts
// once wrote them) cannot balance: the preview says why instead of showing the difference alone.
TEST_F(DemoCoherence, APreviewThatCannotBalanceNamesTheLinesWithoutVat) {
    // A sales invoice of the month, its draft piece deleted so that it previews as never posted.
    const QString doc = Value(QStringLiteral(
        "SELECT f.id FROM facture f WHERE f.codecat_id = '0190a1b2-0070-7000-8001-000000000001' "
        "AND f.codeperiode_id = '0190a1b2-0060-7000-8000-000000000001' AND f.datesuppression IS NULL "
        "AND f.tva <> 0 AND NOT EXISTS (SELECT 1 FROM comptapieces p WHERE p.document_id = f.id "
        "AND p.statut = 'validee') ORDER BY f.datefact, f.numfact LIMIT 1"));
    ASSERT_FALSE(doc.isEmpty());
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM comptapieces WHERE document_id = '%1' AND statut = 'brouillon'")
            .arg(doc));
    const QString modele = QStringLiteral("0190a1b2-0300-7000-8002-000000000001");
    const QString preview =
        QStringLiteral("SELECT public.compta_preparer_brouillon('%1', '%2', NULL)").arg(doc, modele);
    EXPECT_EQ(Json(preview).value(QStringLiteral("avertissement")).toString(), QString())
        << "a document as a save leaves it";

    const int lignes = Value(QStringLiteral("SELECT count(*) FROM listfacture WHERE codefact_id = '%1' "
                                            "AND datesuppression IS NULL AND codeart_id IS NOT NULL")
                                 .arg(doc))
                           .toInt();
    db->ExecuteDirect(QStringLiteral("UPDATE listfacture SET tva = NULL, codetva_id = NULL, totaltva = NULL "
                                     "WHERE codefact_id = '%1'")
                          .arg(doc));
    const QJsonObject a = Json(preview);
    const QJsonObject m = a.value(QStringLiteral("modeles")).toArray().first().toObject();
    EXPECT_NE(m.value(QStringLiteral("ecart")).toString(), QStringLiteral("0.00"));
    const QString why = a.value(QStringLiteral("avertissement")).toString();
    EXPECT_TRUE(why.startsWith(QStringLiteral("La TVA de l'en-tête ("))) << why.toStdString();
    EXPECT_TRUE(
        why.contains(QStringLiteral("n'est pas celle que portent les lignes (0.00) ; %1 ligne(s) sans "
                                    "taux ni catégorie de TVA")
                         .arg(lignes)))
        << why.toStdString();
}

TEST_F(DemoCoherence, ANewcomerPostsASalesInvoiceAndFindsItInTheLedgerAndTheTrialBalance) {
    const QString periode = QStringLiteral("0190a1b2-0060-7000-8000-000000000001");
    const QString modele = QStringLiteral("0190a1b2-0300-7000-8002-000000000001");
    // A sales invoice of the exercise not posted yet: the batch generation lists it, or its draft
    // waits for the validation.
    const QString doc =
        Value(QStringLiteral(
                  "SELECT f.id FROM facture f WHERE f.codecat_id = '0190a1b2-0070-7000-8001-000000000001' "
                  "AND f.codeperiode_id = '%1' AND f.datesuppression IS NULL AND f.tva <> 0 "
                  "AND NOT EXISTS (SELECT 1 FROM comptapieces p WHERE p.document_id = f.id AND p.statut = "
                  "'validee') "
                  "ORDER BY f.datefact, f.numfact LIMIT 1")
                  .arg(periode));
    ASSERT_FALSE(doc.isEmpty()) << "the demo leaves invoices to post";
    const QString aux =
        Value(QStringLiteral("SELECT c.cpauxilier FROM facture f JOIN client c ON c.id = f.codecli_id "
                             "WHERE f.id = '%1'")
                  .arg(doc));
    const QString tva = Value(QStringLiteral("SELECT tva::text FROM facture WHERE id = '%1'").arg(doc));
    auto solde = [&](const QString &compte) {
        const QJsonObject b =
            Json(QStringLiteral("SELECT public.compta_consulter('balance', '%1', NULL, NULL, NULL, "
                                "'%2', NULL, false)::text")
                     .arg(periode, compte));
        double credit = 0;
        for (const QJsonValue &l : b.value(QStringLiteral("lignes")).toArray())
            if (l.toObject().value(QStringLiteral("compte")).toString() == compte)
                credit += l.toObject().value(QStringLiteral("credit")).toString().toDouble();
        return credit;
    };
    const double avant = solde(QStringLiteral("4457"));

    // The preview: balanced, no line in error, the VAT on its own line.
    const QJsonObject apercu =
        Json(QStringLiteral("SELECT public.compta_preparer_brouillon('%1', '%2', '%3')")
                 .arg(doc, modele, periode));
    const QJsonObject m = apercu.value(QStringLiteral("modeles")).toArray().first().toObject();
    EXPECT_EQ(m.value(QStringLiteral("ecart")).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(m.value(QStringLiteral("erreurs")).toInt(), 0);
    bool ligneTva = false;
    for (const QJsonValue &l : m.value(QStringLiteral("lignes")).toArray())
        ligneTva = ligneTva ||
                   (l.toObject().value(QStringLiteral("compte")).toString() == QStringLiteral("4457") &&
                    l.toObject().value(QStringLiteral("credit")).toString().toDouble() == tva.toDouble());
    EXPECT_TRUE(ligneTva) << "a VAT line of " << tva.toStdString();

    // Saved as a draft, then validated.
    const QJsonObject brouillon =
        Json(QStringLiteral(
                 "SELECT public.compta_enregistrer_brouillon('%1', '%2', '%3', '%4', NULL, false, NULL)")
                 .arg(doc, modele, periode, apercu.value(QStringLiteral("empreinte")).toString()));
    const QString piece = brouillon.value(QStringLiteral("id")).toString();
    ASSERT_FALSE(piece.isEmpty());
    const QJsonObject validee =
        Json(QStringLiteral("SELECT public.compta_valider_piece_id('%1', '%2', '%3', NULL)")
                 .arg(piece, periode, brouillon.value(QStringLiteral("version")).toString()));
    EXPECT_EQ(validee.value(QStringLiteral("statut")).toString(), QStringLiteral("validee"));
    const QString numero = validee.value(QStringLiteral("numero")).toString();
    EXPECT_FALSE(numero.isEmpty());

    // The client's ledger shows the piece, and the trial balance its VAT, still balanced.
    const QJsonObject livre =
        Json(QStringLiteral("SELECT public.compta_consulter('grand_livre', '%1', NULL, NULL, "
                            "NULL, '411', '%2', true)::text")
                 .arg(periode, aux));
    bool vue = false;
    for (const QJsonValue &l : livre.value(QStringLiteral("lignes")).toArray())
        vue = vue || l.toObject().value(QStringLiteral("numero")).toString() == numero;
    EXPECT_TRUE(vue) << numero.toStdString() << " in the ledger of 411 " << aux.toStdString();
    EXPECT_NEAR(solde(QStringLiteral("4457")) - avant, tva.toDouble(), 0.005);
    const QJsonObject b =
        Json(QStringLiteral(
                 "SELECT public.compta_consulter('balance', '%1', NULL, NULL, NULL, NULL, NULL, false)::text")
                 .arg(periode));
    EXPECT_EQ(b.value(QStringLiteral("total_debit")).toString(),
              b.value(QStringLiteral("total_credit")).toString());
}

// A second load is what a user gets from the demo's start again on a dossier in use: it writes
// nothing the first did not (same rows, same values, no new entry in the operations log) and
// leaves the rows the user made as the user left them.
TEST_F(DemoCoherence, ASecondLoadChangesNothingAndLeavesTheUsersRows) {
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO client (codeclient, raisonsociale, typex, cpauxilier) VALUES "
                       "('U00001', 'Client saisi par l''utilisateur', 1, '')"));
    const QStringList avant = Fingerprint();
    QProcess load;
    load.start(VelmorTest::SourceDir() + QStringLiteral("/sql/load"),
               {QStringLiteral("dossier"), name, QStringLiteral("--demo")});
    ASSERT_TRUE(load.waitForFinished(300000));
    ASSERT_EQ(load.exitCode(), 0) << load.readAllStandardError().toStdString();
    EXPECT_EQ(Fingerprint(), avant);
    EXPECT_EQ(Value(QStringLiteral("SELECT cpauxilier FROM client WHERE codeclient = 'U00001'")), QString());
}

} // namespace
