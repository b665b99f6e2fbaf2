// compta_consulter on a real dossier: the journals are the validated entries of the range and of
// the exercise only; the ledger's running balance starts from the account's earlier entries of the
// same exercise (opening entries included); the trial balance's totals agree and its balances are
// split by sign; the account prefix, auxiliary and journal filters, the detail by auxiliary, the
// bounds of null dates and the refusals; the window's statement gives, row for row and column for
// column, what a plain SELECT of the same entries gives.

#include "accounting/ComptaAnalytique.h"
#include "accounting/ComptaConsultation.h"
#include "data/KvPgErreurUtilisateur.h"
#include "platform/Exception.h"
#include "tests/accounting/ComptaConsultationFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

const QStringList ClesJournal = {QStringLiteral("date_comptable"), QStringLiteral("journal"),
                                 QStringLiteral("numero"),         QStringLiteral("compte"),
                                 QStringLiteral("auxiliaire"),     QStringLiteral("libelle"),
                                 QStringLiteral("debit"),          QStringLiteral("credit")};
const QStringList ClesGrandLivre = {QStringLiteral("compte"), QStringLiteral("numero"),
                                    QStringLiteral("debit"), QStringLiteral("credit"),
                                    QStringLiteral("solde")};
const QStringList ClesBalance = {QStringLiteral("compte"),
                                 QStringLiteral("auxiliaire"),
                                 QStringLiteral("libelle_compte"),
                                 QStringLiteral("solde_initial_debit"),
                                 QStringLiteral("solde_initial_credit"),
                                 QStringLiteral("debit"),
                                 QStringLiteral("credit"),
                                 QStringLiteral("solde_debit"),
                                 QStringLiteral("solde_credit")};

class ComptaConsultationSql : public ComptaConsultationDossierTest {
protected:
    // Every row of a statement, its columns as texts joined by "|" (a null as "∅").
    static QStringList Rangees(TKvPgSql &AQ) {
        QStringList r;
        for (AQ.Execute(); !AQ.Eof(); AQ.Next()) {
            QStringList c;
            for (int i = 0; i < AQ.FieldCount(); ++i)
                c << (AQ.AsIsNull(i) ? QStringLiteral("∅") : AQ.AsString(i));
            r << c.join(u'|');
        }
        return r;
    }
    // The rows of the window's own statement for AVue and the filters, as the window binds them.
    QStringList RangeesFenetre(const QString &AVue, const TFiltres &f) {
        auto q = TKvPgSql::CreateRead(TFrComptaConsultation::SqlConsultation(), true);
        q->ParamByName(QStringLiteral("vue"))->SetAsString(AVue);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(G(f.Periode.toLatin1().constData()));
        q->ParamByName(QStringLiteral("debut"))->SetAsString(f.Debut);
        q->ParamByName(QStringLiteral("fin"))->SetAsString(f.Fin);
        q->ParamByName(QStringLiteral("journal"))->SetAsGuid(TGUID::Empty());
        q->ParamByName(QStringLiteral("compte"))->SetAsString(f.Compte);
        q->ParamByName(QStringLiteral("auxiliaire"))->SetAsString(f.Auxiliaire);
        q->ParamByName(QStringLiteral("detail_auxiliaire"))->SetAsBoolean(f.Detail);
        return Rangees(*q);
    }
    // The same lines read plainly from the entries: the validated ones of the exercise, the
    // journals by date, journal, piece and line; the ledger by account (and auxiliary with the
    // detail), its running balance from what the account held before the range (opening entries
    // included), the lines of the range only; the window's columns in its order, the totals of
    // the lines on each.
    QStringList RangeesSimples(const QString &AVue, const TFiltres &f) {
        const QString grandLivre =
            AVue == QLatin1String("grand_livre") ? QStringLiteral("true") : QStringLiteral("false");
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "WITH e AS (SELECT e.id, e.piece_id, e.compte, e.auxiliaire, p.date_comptable, j.codejournal,"
                "  p.numero, f.numfact, coalesce(nullif(e.libelle, ''), p.libelle) AS libelle, e.debit, "
                "e.credit,"
                "  e.ordre, CASE WHEN :detail THEN e.auxiliaire ELSE '' END AS cle,"
                "  p.anouveaux OR p.date_comptable < coalesce(CAST(NULLIF(:debut::text, '') AS date), "
                "x.datedeb::date)"
                "   AS avant"
                " FROM comptapieces p JOIN comptaecritures e ON e.piece_id = p.id"
                " JOIN periodeclotures x ON x.id = p.periode_id"
                " LEFT JOIN comptajournaux j ON j.id = p.journal_id LEFT JOIN facture f ON f.id = "
                "p.document_id"
                " WHERE p.periode_id = :periode::uuid AND p.statut = 'validee'"
                "  AND p.date_comptable <= coalesce(CAST(NULLIF(:fin::text, '') AS date), x.datedeb::date + "
                "10000)"
                "  AND starts_with(e.compte, :compte)),"
                " l AS (SELECT e.*, sum(e.debit - e.credit) FILTER (WHERE e.avant) OVER (PARTITION BY "
                "e.compte, e.cle)"
                "  + sum(e.debit - e.credit) FILTER (WHERE NOT e.avant) OVER (PARTITION BY e.compte, e.cle"
                "   ORDER BY e.date_comptable, e.numero, e.piece_id, e.ordre, e.id ROWS UNBOUNDED PRECEDING) "
                "AS cumul,"
                "  sum(e.debit - e.credit) FILTER (WHERE NOT e.avant) OVER (PARTITION BY e.compte, e.cle"
                "   ORDER BY e.date_comptable, e.numero, e.piece_id, e.ordre, e.id ROWS UNBOUNDED PRECEDING) "
                "AS mouvement"
                "  FROM e)"
                " SELECT l.id, l.piece_id, l.compte, NULL::text, l.auxiliaire, l.date_comptable, "
                "l.codejournal,"
                "  l.numero, l.numfact, l.libelle, NULL::text, NULL::text, round(l.debit, 2)::text,"
                "  round(l.credit, 2)::text, NULL::text, NULL::text,"
                "  CASE WHEN %1 THEN round(coalesce(l.cumul, l.mouvement), 2)::text END,"
                "  round(sum(l.debit) OVER (), 2)::text, round(sum(l.credit) OVER (), 2)::text,"
                "  count(*) OVER ()"
                " FROM l WHERE CASE WHEN %1 THEN NOT l.avant"
                "  ELSE l.date_comptable >= coalesce(CAST(NULLIF(:debut::text, '') AS date), '-infinity') END"
                " ORDER BY CASE WHEN %1 THEN l.compte END, CASE WHEN %1 THEN l.cle END, l.date_comptable,"
                "  CASE WHEN NOT %1 THEN l.codejournal END, l.numero, l.piece_id, l.ordre, l.id")
                .arg(grandLivre),
            true);
        q->ParamByName(QStringLiteral("periode"))->SetAsString(f.Periode);
        q->ParamByName(QStringLiteral("debut"))->SetAsString(f.Debut);
        q->ParamByName(QStringLiteral("fin"))->SetAsString(f.Fin);
        q->ParamByName(QStringLiteral("compte"))->SetAsString(f.Compte);
        q->ParamByName(QStringLiteral("detail"))->SetAsBoolean(f.Detail);
        return Rangees(*q);
    }
    template <class F> QString Refus(F &&AAppel) {
        try {
            AAppel();
        } catch (const Exception &e) {
            return MessageUtilisateur(e);
        }
        return QStringLiteral("<aucun>");
    }
};

// The journals and the ledger as the window reads them: the same rows as a plain SELECT of the
// entries, every column (ids, dates, texts, amounts, running balance, totals) and in its order.
TEST_F(ComptaConsultationSql, TheWindowsRowsAreThoseOfAPlainSelectOfTheEntries) {
    const auto filtres = [](const char *ADebut, const char *AFin, const char *ACompte, bool ADetail) {
        TFiltres f;
        f.Debut = QLatin1String(ADebut);
        f.Fin = QLatin1String(AFin);
        f.Compte = QLatin1String(ACompte);
        f.Detail = ADetail;
        return f;
    };
    struct TCas {
        const char *Vue;
        TFiltres Filtres;
    };
    const TCas cas[] = {
        {"journaux", filtres("", "", "", false)},
        {"journaux", filtres("2026-02-01", "2026-03-31", "", false)},
        {"grand_livre", filtres("", "", "", false)},
        {"grand_livre", filtres("2026-02-01", "", "", true)},
        {"grand_livre", filtres("2026-01-20", "2026-02-28", "41", false)},
    };
    for (const TCas &c : cas) {
        const QString vue = QLatin1String(c.Vue);
        SCOPED_TRACE(
            (vue + u' ' + c.Filtres.Debut + u'-' + c.Filtres.Fin + u' ' + c.Filtres.Compte).toStdString());
        const QStringList fenetre = RangeesFenetre(vue, c.Filtres);
        EXPECT_FALSE(fenetre.isEmpty());
        EXPECT_EQ(fenetre.join(u'\n').toStdString(),
                  RangeesSimples(vue, c.Filtres).join(u'\n').toStdString());
    }
}

// A year's ledger is a million lines: the ledgers' statements give them in their ordinal's order
// as the scan of the answer reads them, so their ORDER BY n sorts nothing (no Sort in the plan).
TEST_F(ComptaConsultationSql, TheLedgersStatementsOrderTheirLinesWithoutASort) {
    struct TCas {
        const char *Nom;
        QString Sql;
        std::function<void(TKvPgSql &)> Parametres;
    };
    const TCas cas[] = {
        {"consultation", TFrComptaConsultation::SqlConsultation(),
         [](TKvPgSql &q) {
             q.ParamByName(QStringLiteral("vue"))->SetAsString(QStringLiteral("grand_livre"));
             q.ParamByName(QStringLiteral("periode"))->SetAsGuid(G(POuvert));
             q.ParamByName(QStringLiteral("debut"))->SetAsString(QString());
             q.ParamByName(QStringLiteral("fin"))->SetAsString(QString());
             q.ParamByName(QStringLiteral("journal"))->SetAsGuid(TGUID::Empty());
             q.ParamByName(QStringLiteral("compte"))->SetAsString(QString());
             q.ParamByName(QStringLiteral("auxiliaire"))->SetAsString(QString());
             q.ParamByName(QStringLiteral("detail_auxiliaire"))->SetAsBoolean(false);
         }},
        {"analytic ledger", TFrComptaAnalytique::SqlVue(TFrComptaAnalytique::VueGrandLivre),
         [](TKvPgSql &q) {
             q.ParamByName(QStringLiteral("periode"))->SetAsGuid(G(POuvert));
             q.ParamByName(QStringLiteral("axe"))->SetAsGuid(G(JVente));
             q.ParamByName(QStringLiteral("section"))->SetAsGuid(TGUID::Empty());
             q.ParamByName(QStringLiteral("debut"))->SetAsString(QString());
             q.ParamByName(QStringLiteral("fin"))->SetAsString(QString());
             q.ParamByName(QStringLiteral("inclure_enfants"))->SetAsBoolean(false);
         }},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        auto q = TKvPgSql::CreateRead(QStringLiteral("EXPLAIN (FORMAT JSON) ") + c.Sql, true);
        c.Parametres(*q);
        q->Execute();
        const QString plan = q->AsString(0);
        EXPECT_TRUE(plan.contains(QLatin1String("\"Function Name\": \"json_to_recordset\"")))
            << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String("\"Node Type\": \"Sort\""))) << plan.toStdString();
    }
}

TEST_F(ComptaConsultationSql, JournalsAreTheValidatedEntriesOfTheRange) {
    TFiltres f;
    f.Debut = QStringLiteral("2026-02-01");
    // The draft of 20 February and last year's sale are left out; an empty line label takes the
    // piece's; the ids name the entry and its piece.
    EXPECT_EQ(Lignes(QStringLiteral("journaux"), f, ClesJournal),
              QStringLiteral("2026-02-10|VT|VT-2|411|C2|Beta|238.00|0.00 ; "
                             "2026-02-10|VT|VT-2|700||Vente Beta|0.00|200.00 ; "
                             "2026-02-10|VT|VT-2|4457||TVA|0.00|38.00 ; "
                             "2026-03-05|BQ|BQ-1|512||Virement|119.00|0.00 ; "
                             "2026-03-05|BQ|BQ-1|411|C1|Alpha|0.00|119.00"));
    EXPECT_EQ(Totaux(QStringLiteral("journaux"), f), QStringLiteral("357.00/357.00/5"));
    EXPECT_EQ(
        Lignes(QStringLiteral("journaux"), f, {QStringLiteral("piece_id")}).section(QStringLiteral(" ; "), 4),
        QLatin1String(PBanque));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptaecritures e JOIN comptapieces p ON p.id = "
                                    "e.piece_id WHERE p.statut = 'validee' AND p.periode_id = '%1' AND "
                                    "p.date_comptable >= '2026-02-01'")
                         .arg(QLatin1String(POuvert))),
              QStringLiteral("5"));

    // An empty answer still carries its totals.
    f.Debut = QStringLiteral("2026-11-01");
    EXPECT_EQ(Lignes(QStringLiteral("journaux"), f, ClesJournal), QString());
    EXPECT_EQ(Totaux(QStringLiteral("journaux"), f), QStringLiteral("0.00/0.00/0"));
}

TEST_F(ComptaConsultationSql, LedgerRunsFromTheBalanceBeforeTheRangeInTheSameExercise) {
    TFiltres f;
    f.Debut = QStringLiteral("2026-02-01");
    // 411 holds 119 from January; 512 its opening 1000; 700 its January credit; last year's sale
    // counts nowhere.
    EXPECT_EQ(Lignes(QStringLiteral("grand_livre"), f, ClesGrandLivre),
              QStringLiteral("411|VT-2|238.00|0.00|357.00 ; 411|BQ-1|0.00|119.00|238.00 ; "
                             "4457|VT-2|0.00|38.00|-57.00 ; 512|BQ-1|119.00|0.00|1119.00 ; "
                             "700|VT-2|0.00|200.00|-300.00"));
    // From the exercise's first day the opening entries are the balance brought forward, not
    // movements of the range.
    f.Debut.clear();
    EXPECT_EQ(Lignes(QStringLiteral("grand_livre"), f, ClesGrandLivre),
              QStringLiteral("411|VT-1|119.00|0.00|119.00 ; 411|VT-2|238.00|0.00|357.00 ; "
                             "411|BQ-1|0.00|119.00|238.00 ; 4457|VT-1|0.00|19.00|-19.00 ; "
                             "4457|VT-2|0.00|38.00|-57.00 ; 512|BQ-1|119.00|0.00|1119.00 ; "
                             "700|VT-1|0.00|100.00|-100.00 ; 700|VT-2|0.00|200.00|-300.00"));
    EXPECT_EQ(Totaux(QStringLiteral("grand_livre"), f), QStringLiteral("476.00/476.00/8"));
}

TEST_F(ComptaConsultationSql, TrialBalanceAgreesAndSplitsBalancesBySign) {
    TFiltres f;
    f.Debut = QStringLiteral("2026-02-01");
    EXPECT_EQ(Lignes(QStringLiteral("balance"), f, ClesBalance),
              QStringLiteral("101||Capital|0.00|1000.00|0.00|0.00|0.00|1000.00 ; "
                             "411||Clients|119.00|0.00|238.00|119.00|238.00|0.00 ; "
                             "4457||TVA collectée|0.00|19.00|0.00|38.00|0.00|57.00 ; "
                             "512||Banque|1000.00|0.00|119.00|0.00|1119.00|0.00 ; "
                             "700||Ventes|0.00|100.00|0.00|200.00|0.00|300.00"));
    EXPECT_EQ(Totaux(QStringLiteral("balance"), f), QStringLiteral("357.00/357.00/5"));
    // Lines of the balance stand for accounts: no entry id.
    EXPECT_EQ(
        Lignes(QStringLiteral("balance"), f, {QStringLiteral("ecriture_id"), QStringLiteral("piece_id")}),
        QStringLiteral("| ; | ; | ; | ; |"));

    // The detail by auxiliary splits 411 into its third parties.
    f.Detail = true;
    f.Compte = QStringLiteral("411");
    EXPECT_EQ(Lignes(QStringLiteral("balance"), f, ClesBalance),
              QStringLiteral("411|C1|Clients|119.00|0.00|0.00|119.00|0.00|0.00 ; "
                             "411|C2|Clients|0.00|0.00|238.00|0.00|238.00|0.00"));
    EXPECT_EQ(Lignes(QStringLiteral("grand_livre"), f,
                     {QStringLiteral("auxiliaire"), QStringLiteral("numero"), QStringLiteral("solde")}),
              QStringLiteral("C1|BQ-1|0.00 ; C2|VT-2|238.00"));
}

TEST_F(ComptaConsultationSql, FiltersKeepTheirEntries) {
    struct TCas {
        const char *Nom;
        TFiltres Filtres;
        const char *Attendu;
    };
    const auto filtres = [](const char *AJournal, const char *ACompte, const char *AAux) {
        TFiltres f;
        f.Journal = QLatin1String(AJournal);
        f.Compte = QString::fromUtf8(ACompte);
        f.Auxiliaire = QString::fromUtf8(AAux);
        return f;
    };
    const TCas cas[] = {
        {"account prefix", filtres("", "41", ""), "VT-1|411 ; VT-2|411 ; BQ-1|411"},
        {"whole number as prefix", filtres("", "4457", ""), "VT-1|4457 ; VT-2|4457"},
        {"prefix is no pattern", filtres("", "4_1", ""), ""},
        {"prefix is no pattern either", filtres("", "%", ""), ""},
        {"blank prefix is all", filtres("", "  ", "C2"), "VT-2|411"},
        {"exact auxiliary", filtres("", "", "C1"), "VT-1|411 ; BQ-1|411"},
        {"auxiliary is not a prefix", filtres("", "", "C"), ""},
        {"journal", filtres(JBanque, "", ""), "BQ-1|512 ; BQ-1|411"},
        {"journal and account", filtres(JVente, "7", ""), "VT-1|700 ; VT-2|700"},
    };
    for (const TCas &c : cas)
        EXPECT_EQ(Lignes(QStringLiteral("journaux"), c.Filtres,
                         {QStringLiteral("numero"), QStringLiteral("compte")}),
                  QLatin1String(c.Attendu))
            << c.Nom;
}

TEST_F(ComptaConsultationSql, NullDatesTakeTheExercisesBounds) {
    TFiltres f;
    f.Fin = QStringLiteral("2026-02-28");
    EXPECT_EQ(Totaux(QStringLiteral("journaux"), f), QStringLiteral("1357.00/1357.00/8"));
    // With no end the exercise's last day bounds the range; an exercise without an end has none.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, "
                       "libelle, statut) VALUES ('0190a1b2-0c07-7000-8001-000000000009', '%1', '%2', "
                       "'BQ-9', '2027-02-01', 'Hors exercice', 'validee');"
                       "INSERT INTO comptaecritures (piece_id, ordre, compte, debit, credit) VALUES "
                       "('0190a1b2-0c07-7000-8001-000000000009', 1, '512', 5, 0), "
                       "('0190a1b2-0c07-7000-8001-000000000009', 2, '411', 0, 5);")
            .arg(QLatin1String(POuvert), QLatin1String(JBanque)));
    f.Fin.clear();
    EXPECT_EQ(Totaux(QStringLiteral("journaux"), f), QStringLiteral("1476.00/1476.00/10"));
    db->ExecuteDirect(QStringLiteral("UPDATE periodeclotures SET datefin = NULL WHERE id = '%1'")
                          .arg(QLatin1String(POuvert)));
    EXPECT_EQ(Totaux(QStringLiteral("journaux"), f), QStringLiteral("1481.00/1481.00/12"));
}

TEST_F(ComptaConsultationSql, Refusals) {
    TFiltres f;
    EXPECT_EQ(Refus([&] { Totaux(QStringLiteral("bilan"), f); }),
              QStringLiteral("Vue comptable inconnue : bilan"));
    f.Periode = QLatin1String(PCache);
    EXPECT_EQ(Refus([&] { Totaux(QStringLiteral("balance"), f); }),
              QStringLiteral("Exercice absent ou consultation comptable interdite."));
    f.Periode = QLatin1String(POuvert);
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    EXPECT_EQ(Refus([&] { Totaux(QStringLiteral("journaux"), f); }),
              QStringLiteral("Consultation comptable interdite pour ce groupe."));
}

} // namespace
