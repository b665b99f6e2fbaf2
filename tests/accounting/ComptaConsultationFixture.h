/*
 * Fills the accounting tables before each test and turns one call of compta_consulter into a text
 * that a test can compare whole. SetUp runs the base class's set-up first, then writes entries
 * whose figures the tests hard-code. A test fills a TFiltres and passes it to Lignes or Totaux;
 * these supply just the final SELECT, while Appel puts the call in front of it and binds the
 * filters. Valeur bypasses that path and reads the tables directly, as a cross-check.
 */
#pragma once
// A dossier for the consultation of validated entries, on the periods of ComptaDossierTest: three
// journals, a small chart, and in the 2026 exercise the opening entries (1 January), two
// validated sales (15 January, 10 February), a validated bank receipt (5 March), a draft sale
// (20 February); last year's exercise holds one more validated sale. Helpers call
// compta_consulter and write its lines as compact texts.

#include "data/KvPgSql.h"
#include "tests/accounting/ComptaFixture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class ComptaConsultationDossierTest : public ComptaDossierTest {
protected:
    // Journal ids carry 8000 in their fourth group, piece ids 8001. Pieces ending in 0, 4 and 5
    // are literals in SetUp, so a test that adds a piece needs another ending.
    static constexpr const char *JVente = "0190a1b2-0c07-7000-8000-000000000001";
    static constexpr const char *JBanque = "0190a1b2-0c07-7000-8000-000000000002";
    static constexpr const char *JAn = "0190a1b2-0c07-7000-8000-000000000003";
    static constexpr const char *PVente1 = "0190a1b2-0c07-7000-8001-000000000001";
    static constexpr const char *PVente2 = "0190a1b2-0c07-7000-8001-000000000002";
    static constexpr const char *PBanque = "0190a1b2-0c07-7000-8001-000000000003";

    void SetUp() override {
        ComptaDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function; without this check
        // the inserts would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // %1 to %3 are the journals, %4 and %5 the open and closed periods, %6 to %8 the named
        // pieces. Each piece balances (119 = 100 + 19), and the validated ones of 2026 total 1000
        // + 119 + 238 + 119 = 1476 over 10 lines, so a leaked draft (50) or 2025 sale (999) shows
        // in the totals. The 700 lines of both 2026 sales have no label, to exercise the fallback
        // to the piece's. The cast piece::uuid is needed because a VALUES list in FROM types its
        // literals as text.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie) VALUES"
                " ('%1', 'VT', 'Ventes', 1, 'Journal des ventes'),"
                " ('%2', 'BQ', 'Banque', 3, 'Journal de banque'),"
                " ('%3', 'AN', 'À-nouveaux', 6, 'Journal des à-nouveaux');"
                "INSERT INTO comptacomptes (cpnumero, libcompte) VALUES ('101', 'Capital'), ('411', "
                "'Clients'),"
                " ('4457', 'TVA collectée'), ('512', 'Banque'), ('700', 'Ventes');"
                "INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, "
                "statut,"
                " anouveaux) VALUES"
                " ('0190a1b2-0c07-7000-8001-000000000000', '%4', '%3', 'AN-1', '2026-01-01', 'À-nouveaux',"
                "  'validee', true),"
                " ('%6', '%4', '%1', 'VT-1', '2026-01-15', 'Vente Alpha', 'validee', false),"
                " ('%7', '%4', '%1', 'VT-2', '2026-02-10', 'Vente Beta', 'validee', false),"
                " ('%8', '%4', '%2', 'BQ-1', '2026-03-05', 'Règlement Alpha', 'validee', false),"
                " ('0190a1b2-0c07-7000-8001-000000000004', '%4', '%1', '', '2026-02-20', 'Brouillon',"
                "  'brouillon', false),"
                " ('0190a1b2-0c07-7000-8001-000000000005', '%5', '%1', 'VT-0', '2025-06-01', 'Vente 2025',"
                "  'validee', false);"
                "INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit)"
                " SELECT piece::uuid, ordre, compte, aux, lib, debit, credit FROM (VALUES"
                " ('0190a1b2-0c07-7000-8001-000000000000', 1, '512', '', 'Banque à nouveau', 1000, 0),"
                " ('0190a1b2-0c07-7000-8001-000000000000', 2, '101', '', 'Capital', 0, 1000),"
                " ('%6', 1, '411', 'C1', 'Alpha', 119, 0), ('%6', 2, '700', '', '', 0, 100),"
                " ('%6', 3, '4457', '', 'TVA', 0, 19),"
                " ('%7', 1, '411', 'C2', 'Beta', 238, 0), ('%7', 2, '700', '', '', 0, 200),"
                " ('%7', 3, '4457', '', 'TVA', 0, 38),"
                " ('%8', 1, '512', '', 'Virement', 119, 0), ('%8', 2, '411', 'C1', 'Alpha', 0, 119),"
                " ('0190a1b2-0c07-7000-8001-000000000004', 1, '411', 'C1', 'Brouillon', 50, 0),"
                " ('0190a1b2-0c07-7000-8001-000000000004', 2, '700', '', 'Brouillon', 0, 50),"
                " ('0190a1b2-0c07-7000-8001-000000000005', 1, '411', 'C1', 'Vente 2025', 999, 0),"
                " ('0190a1b2-0c07-7000-8001-000000000005', 2, '700', '', 'Vente 2025', 0, 999)"
                " ) v (piece, ordre, compte, aux, lib, debit, credit);")
                .arg(QLatin1String(JVente), QLatin1String(JBanque), QLatin1String(JAn),
                     QLatin1String(POuvert), QLatin1String(PClos), QLatin1String(PVente1),
                     QLatin1String(PVente2), QLatin1String(PBanque)));
    }

    // The filters of one call, as the window sends them (empty texts for none).
    struct TFiltres {
        QString Debut;
        QString Fin;
        QString Journal;
        QString Compte;
        QString Auxiliaire;
        bool Detail = false;
        // Cast straight to uuid, with no empty form as Journal has.
        QString Periode = QLatin1String(POuvert);
    };

    // The answer's lines, each as its AClés joined by "|", the lines joined by " ; ".
    QString Lignes(const QString &AVue, const TFiltres &AFiltres, const QStringList &ACles) {
        QStringList champs;
        // concat_ws skips nulls, which would shift the columns; coalesce keeps the place, as in
        // "411||Clients". A misspelt key therefore also reads as an empty value.
        for (const QString &c : ACles)
            champs << QStringLiteral("coalesce(l->>'%1', '')").arg(c);
        // The ordinal keeps the order of the answer's array, so tests check the sorting too. With
        // no lines string_agg is null and the outer coalesce gives an empty text.
        return Appel(QStringLiteral("SELECT coalesce(string_agg(concat_ws('|', %1), ' ; ' ORDER BY n), '') "
                                    "FROM r CROSS JOIN LATERAL json_array_elements(r.a->'lignes') "
                                    "WITH ORDINALITY x(l, n)")
                         .arg(champs.join(QStringLiteral(", "))),
                     AVue, AFiltres);
    }
    // The answer's totals: "debit/credit/count".
    QString Totaux(const QString &AVue, const TFiltres &AFiltres) {
        // Read from the answer, not summed from its lines: the journals from 1 February give
        // "357.00/357.00/5", that is 238 + 119.
        return Appel(QStringLiteral("SELECT concat_ws('/', a->>'total_debit', a->>'total_credit', "
                                    "a->>'nombre_ecritures') FROM r"),
                     AVue, AFiltres);
    }

    // The first column of the first row of a statement without parameters.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }

private:
    QString Appel(const QString &ALecture, const QString &AVue, const TFiltres &f) {
        // MATERIALIZED computes the answer once, however often ALecture reads r.a. NULLIF must
        // come before the casts, since an empty text is no valid date or uuid.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("WITH r AS MATERIALIZED (SELECT public.compta_consulter(:vue, :periode::uuid, "
                           "CAST(NULLIF(:debut::text, '') AS date), CAST(NULLIF(:fin::text, '') AS date), "
                           "NULLIF(:journal::text, '')::uuid, :compte, :auxiliaire, :detail) AS a) ") +
                ALecture,
            true);
        q->ParamByName(QStringLiteral("vue"))->SetAsString(AVue);
        q->ParamByName(QStringLiteral("periode"))->SetAsString(f.Periode);
        q->ParamByName(QStringLiteral("debut"))->SetAsString(f.Debut);
        q->ParamByName(QStringLiteral("fin"))->SetAsString(f.Fin);
        q->ParamByName(QStringLiteral("journal"))->SetAsString(f.Journal);
        q->ParamByName(QStringLiteral("compte"))->SetAsString(f.Compte);
        q->ParamByName(QStringLiteral("auxiliaire"))->SetAsString(f.Auxiliaire);
        q->ParamByName(QStringLiteral("detail"))->SetAsBoolean(f.Detail);
        // A refusal by compta_consulter leaves here as an exception, whose message the tests
        // compare.
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
};
