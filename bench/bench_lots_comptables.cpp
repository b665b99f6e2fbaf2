// The accounting pieces list and the batch generation as a user waits for them. First the two
// list windows opened as a user opens them, to their first painted page, against the bare call
// of their statement in the same run (target: ratio <= 1.3): the pieces of an exercise holding
// 5,000 pieces (compta_lister_pieces) and the 1,000 documents without piece a sales model lists
// (compta_documents_generation, out of 1,200). Then one compta_generer_brouillons call for 1,000
// invoices against 1,000 single-document generations (compta_enregistrer_brouillon, the
// preview's save) in the same run, each side in a transaction rolled back, the sides alternating
// (target: the batch no slower). Fails when a target is missed, when a window does not show what
// its bare call read, or when a side does not make its 1,000 drafts. Needs the private cluster's
// variables (scripts/pg-local env DIR).

#include "accounting/ComptaGenerationLot.h"
#include "accounting/ComptaJson.h"
#include "accounting/ComptaOperations.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"

#include <cstdio>

namespace {

// Fills a dossier with generated accounting rows, then times three things on it through
// ExecuterBanc: two list windows and the making of drafts. The ids below tie the parts together:
// LotsRemplissage writes rows under them, and LotsParametres, LotsGenerer and main ask for the
// same rows by them. For each list, main takes the statement from the window's own classes, runs
// it bare, then opens the window and hands it what the bare run read. LotsGenerer undoes its
// drafts after each run, so each run starts from the same invoices. A single flag gathers the
// verdicts and becomes the result.
constexpr const char *kLotsPeriode = "0190a1b2-0c05-7000-8000-0000000000b1";
constexpr const char *kLotsCategorie = "0190a1b2-0c05-7000-8000-0000000000b2";
constexpr const char *kLotsModele = "0190a1b2-0c05-7000-8000-0000000000b3";
constexpr const char *kLotsJournal = "0190a1b2-0c05-7000-8000-0000000000b4";
// One invoice in ten goes to the other category, so 1,200 leaves 1,080 under the model's and the
// LIMIT 1000 of LotsGenerer is filled. With fewer than 1,111 invoices that query would return
// under 1,000 ids, and main's check on the drafts could not pass.
constexpr int kLotsDocuments = 1200;
// Of these, 1,666 are drafts (g divisible by 3) and 1,250 are typed by hand (g divisible by 4),
// with neither model nor preview.
constexpr int kLotsPieces = 5000;

// An exercise, a sales journal, 50 clients, one VAT rate, 1,200 invoices of two lines (every
// tenth one under a client of another category, so that the model's category is not all), the
// sales model, and 5,000 pieces of the exercise (drafts and validated, from documents and typed by
// hand) of two entries each.
QStringList LotsRemplissage() {
    // Two batches, in this order: the second names the exercise, journal and model the first
    // inserts. The chained arg calls fill the lowest markers left, so their order counts: %1 and
    // %2, then %3, then %4 and %5. The modulo needs its space, as in "g % 10", because "%10" would
    // be read as a marker. Dates stay inside the exercise, since g % 360 adds 359 days at most and
    // ends on 26 December. Amounts agree: two lines of 500 + 95 make the invoice's 1000 + 190 =
    // 1190, and each piece debits 1190 and credits 1190.
    return {
        QStringLiteral(
            "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES "
            "('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true);"
            "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES "
            "('%4', 'VT', 'Ventes', 1, 'Journal des ventes', 'VT-@yy/#####');"
            "INSERT INTO catfacture (id, categorie, typex) VALUES ('%2', 'Factures', 1),"
            " ('0190a1b2-0c05-7000-8000-0000000000b5', 'Autres factures', 1);"
            "INSERT INTO cattva (id, categorie, tva, cp_tva_collectee) VALUES "
            "('0190a1b2-0c05-7000-8000-0000000000c1', 'Normal', 19, '4457');"
            "INSERT INTO client (id, typex, codeclient, raisonsociale, cpauxilier) "
            "SELECT ('0190a1b2-0c05-7000-8001-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || g, "
            "'Client ' || g, 'C' || g FROM generate_series(1, 50) g;"
            "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
            "montantht, tva, ttc) "
            "SELECT ('0190a1b2-0c05-7000-8002-' || lpad(g::text, 12, '0'))::uuid, 1, "
            "CASE WHEN g % 10 = 0 THEN '0190a1b2-0c05-7000-8000-0000000000b5'::uuid ELSE '%2'::uuid END, "
            "'FV-' || lpad(g::text, 5, '0'), DATE '2026-01-01' + g % 360, "
            "('0190a1b2-0c05-7000-8001-' || lpad((g % 50 + 1)::text, 12, '0'))::uuid, '%1', 1000, 190, 1190 "
            "FROM generate_series(1, %3) g;"
            "INSERT INTO listfacture (typex, codefact_id, nordre, quantite, montantht, tva, totaltva, "
            "codetva_id) "
            "SELECT 1, f.id, n, 1, 500, 19, 95, '0190a1b2-0c05-7000-8000-0000000000c1' "
            "FROM facture f CROSS JOIN generate_series(1, 2) n;"
            "INSERT INTO comptapiecesmodel (id, libelle, catfact_id, codejournal_id, actif) VALUES "
            "('%5', 'Ventes', '%2', '%4', true);"
            "INSERT INTO comptaecrituresmodel (codetmpieces_id, nordre, libelle, typeecriture, "
            "source_compte, "
            "cpnumero, source_auxiliaire, sens, script) VALUES "
            "('%5', 1, 'Tiers', 1, 'fixe', '411', 'client', 'D', 'DOCUMENT.TTC'),"
            "('%5', 2, 'Base HT', 2, 'fixe', '700', 'aucun', 'C', 'LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)'),"
            "('%5', 3, 'TVA', 3, 'fixe', '4457', 'aucun', 'C', 'TVA.MONTANT');")
            .arg(QLatin1String(kLotsPeriode), QLatin1String(kLotsCategorie))
            .arg(kLotsDocuments)
            .arg(QLatin1String(kLotsJournal), QLatin1String(kLotsModele)),
        QStringLiteral(
            "INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, "
            "saisie, "
            "modele_id, apercu) "
            "SELECT ('0190a1b2-0c05-7000-8003-' || lpad(g::text, 12, '0'))::uuid, '%1', '%2', "
            "'OD-26/' || lpad(g::text, 5, '0'), DATE '2026-01-01' + g % 360, 'Opération ' || g, "
            "CASE WHEN g % 3 = 0 THEN 'brouillon' ELSE 'validee' END, g % 4 = 0, "
            "CASE WHEN g % 4 = 0 THEN NULL ELSE '%3'::uuid END, "
            "CASE WHEN g % 4 = 0 THEN NULL ELSE jsonb_build_object('document', jsonb_build_object("
            "'numero', 'FX-' || g, 'tiers', 'Client ' || g % 50, 'date', '2026-03-01'), 'modeles', "
            "jsonb_build_array(jsonb_build_object('codejournal', 'VT', 'total_debit', '1190.00', "
            "'total_credit', '1190.00'))) END "
            "FROM generate_series(1, %4) g;"
            "INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit) "
            "SELECT p.id, n, CASE n WHEN 1 THEN '411' ELSE '700' END, '', p.libelle, "
            "CASE n WHEN 1 THEN 1190 ELSE 0 END, CASE n WHEN 2 THEN 1190 ELSE 0 END "
            "FROM comptapieces p CROSS JOIN generate_series(1, 2) n;"
            "ANALYZE facture; ANALYZE listfacture; ANALYZE comptapieces; ANALYZE comptaecritures;")
            .arg(QLatin1String(kLotsPeriode), QLatin1String(kLotsJournal), QLatin1String(kLotsModele))
            .arg(kLotsPieces)};
}

// Sets the exercise alone. Both the parameters the statement is built from and those each window
// opens with pass through here, so the two sides cannot differ on it.
void LotsParametres(TBasekvSqlGridInfoParams &AParams) {
    AParams.SetCodePeriode(TextToGuid(QLatin1String(kLotsPeriode)));
}

// One side of the generation: the 1,000 first invoices of the model made drafts in one
// transaction, rolled back; answers the drafts made.
int LotsGenerer(TKvPgDataBase &ADb, bool ALot, Timing &ATemps) {
    // Opened before the clock starts and rolled back after it stops, so neither command is in the
    // time.
    ADb.ExecuteDirect(QStringLiteral("BEGIN"));
    int crees = 0;
    // Reading the ids is inside the timed part for both sides, so it adds the same work to each.
    Chronometrer(ATemps, [&] {
        TKvPgSql ids(&ADb);
        // The order makes the limit repeatable: both sides get the same 1,000 invoices. Numbers
        // are padded to five digits, so text order is number order, and with every tenth invoice
        // left out the list runs from FV-00001 to FV-01111.
        ids.SQL().SetText(
            QStringLiteral("SELECT id FROM facture WHERE codecat_id = '%1' ORDER BY numfact LIMIT 1000")
                .arg(QLatin1String(kLotsCategorie)));
        ids.Execute();
        QList<TGUID> documents;
        for (; !ids.Eof(); ids.Next())
            documents << ids.AsUuid(0);
        if (ALot) {
            TKvPgSql q(&ADb);
            // An aggregate without GROUP BY returns one row even when the function returns none,
            // so the count can be read without testing Eof. The inner cast types the parameter as
            // text, which lets the whole id list travel as one string; the outer cast turns it
            // into the array.
            q.SQL().SetText(
                QStringLiteral("SELECT count(*) FILTER (WHERE r->>'resultat' = 'cree') FROM "
                               "public.compta_generer_brouillons(:m,:p,CAST(CAST(:d AS text) AS uuid[])) r"));
            q.Prepare();
            q.ParamByName(QStringLiteral("m"))->SetAsGuid(TextToGuid(QLatin1String(kLotsModele)));
            q.ParamByName(QStringLiteral("p"))->SetAsGuid(TextToGuid(QLatin1String(kLotsPeriode)));
            q.ParamByName(QStringLiteral("d"))->SetAsString(ComptaJson::TableauUuid(documents));
            q.Execute();
            crees = q.AsInt32(0);
        } else {
            TKvPgSql q(&ADb);
            // Prepared once and run once per invoice: model and exercise are bound before the
            // loop, and only the document changes inside it. The cost compared with the batch is
            // therefore 1,000 executions, not 1,000 preparations.
            q.SQL().SetText(QStringLiteral(
                "SELECT public.compta_enregistrer_brouillon(:d,:m,:p,'',NULL,false,'')->>'numero'"));
            q.Prepare();
            q.ParamByName(QStringLiteral("m"))->SetAsGuid(TextToGuid(QLatin1String(kLotsModele)));
            q.ParamByName(QStringLiteral("p"))->SetAsGuid(TextToGuid(QLatin1String(kLotsPeriode)));
            for (const TGUID &d : documents) {
                q.ParamByName(QStringLiteral("d"))->SetAsGuid(d);
                q.Execute();
                // A call counts as a draft only when it returns a row with a number in it, so a
                // refusal that comes back as a result without one lowers the total.
                if (!q.Eof() && !q.AsString(0).isEmpty())
                    ++crees;
            }
        }
    });
    // Takes the drafts back. Without it the next run would meet invoices that already have a
    // draft, and the two sides would no longer do the same work.
    ADb.ExecuteDirect(QStringLiteral("ROLLBACK"));
    return crees;
}

} // namespace

// The empty argument stands where bench_maintenance passes its demo function, so this bench has no
// demo window. The measures run in the lambda, on the database holding the rows of
// LotsRemplissage.
int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, {}, QStringLiteral("bench_lots_comptables"), true,
        [](TKvPgDataBase &db) {
            bool atteint = true;
            const TGUID periode = TextToGuid(QLatin1String(kLotsPeriode));
            {
                TBasekvSqlGridInfoParams p;
                LotsParametres(p);
                // Taken from the list's own classes instead of being written here, so a change to
                // the list's SQL reaches the bare side too. Its parameter names must still match
                // those bound below.
                const QString sql = SqlDeListe<TFoComptaOperations, TFrComptaOperations>(p);
                Timing bare, liste;
                TAppelNu nu;
                int lignes = 0;
                for (int round = 0; round < 3; ++round) {
                    // The bare run comes first in each round because the window is then checked
                    // against its row count and against nu.
                    lignes = MesurerAppelNu(
                        db, sql, bare,
                        [&](TKvPgSql &q) {
                            // These four values have to select the same rows as the window does
                            // when it opens, otherwise the comparison with the bare run fails.
                            q.ParamByName(QStringLiteral("periode"))->SetAsGuid(periode);
                            q.ParamByName(QStringLiteral("modele"))->SetAsGuid(TGUID::Empty());
                            q.ParamByName(QStringLiteral("statut"))->SetAsString(QString());
                            q.ParamByName(QStringLiteral("recherche"))->SetAsString(QString());
                        },
                        &nu);
                    TBasekvSqlGridInfoParams pl;
                    LotsParametres(pl);
                    MesurerPremierePage<TFoComptaOperations, TFrComptaOperations>(pl, liste, lignes, {}, &nu);
                }
                std::printf("accounting pieces list, %d rows of %d pieces:\n", lignes, kLotsPieces);
                // The call stands left of the && so that the report is printed even after an
                // earlier miss.
                atteint = RapporterPremierePage("compta_lister_pieces", bare, liste) && atteint;
            }
            {
                TBasekvSqlGridInfoParams p;
                LotsParametres(p);
                const QString sql = SqlDeListe<TFoComptaGenerationLot, TFrComptaGenerationLot>(p);
                Timing bare, liste;
                TAppelNu nu;
                int lignes = 0;
                for (int round = 0; round < 3; ++round) {
                    lignes = MesurerAppelNu(
                        db, sql, bare,
                        [&](TKvPgSql &q) {
                            q.ParamByName(QStringLiteral("modele"))
                                ->SetAsGuid(TextToGuid(QLatin1String(kLotsModele)));
                            q.ParamByName(QStringLiteral("periode"))->SetAsGuid(periode);
                            q.ParamByName(QStringLiteral("recherche"))->SetAsString(QString());
                            // Asks for documents without piece. The pieces of LotsRemplissage are
                            // inserted with no invoice id, so they take no invoice off this list.
                            q.ParamByName(QStringLiteral("sans_piece"))->SetAsBoolean(true);
                        },
                        &nu);
                    TBasekvSqlGridInfoParams pl;
                    LotsParametres(pl);
                    MesurerPremierePage<TFoComptaGenerationLot, TFrComptaGenerationLot>(pl, liste, lignes, {},
                                                                                        &nu);
                }
                std::printf("batch generation documents, %d rows of %d invoices:\n", lignes, kLotsDocuments);
                atteint = RapporterPremierePage("compta_documents_generation", bare, liste) && atteint;
            }
            // Any non-empty value of this variable skips the generation, and the result then rests
            // on the two lists alone.
            if (qEnvironmentVariableIsEmpty("LOTS_LISTES_SEULES")) {
                Timing lot, seuls;
                int crees[2] = {0, 0};
                for (int round = 0; round < 2; ++round) {
                    // The rollback inside LotsGenerer is what lets four runs, batch then singles
                    // and again, work on the same invoices.
                    crees[0] = LotsGenerer(db, true, lot);
                    crees[1] = LotsGenerer(db, false, seuls);
                }
                std::printf("draft generation of 1,000 invoices:\n");
                std::printf("  %-35s %9.1f ms (%.1f cpu), %d drafts\n", "one compta_generer_brouillons call",
                            lot.wall, lot.cpu, crees[0]);
                std::printf("  %-35s %9.1f ms (%.1f cpu), %d drafts\n", "1,000 single generations",
                            seuls.wall, seuls.cpu, crees[1]);
                // Below 1 the batch is faster: 400 ms against 800 ms gives 0.5. The verdict uses
                // the unrounded value, so 1.0004 prints as 1.000 and is still MISSED.
                const double ratio = lot.wall / seuls.wall;
                std::printf("  %-35s %9.3f   (target <= 1.0: %s)\n", "  ratio", ratio,
                            ratio <= 1.0 ? "met" : "MISSED");
                if (crees[0] != 1000 || crees[1] != 1000)
                    std::printf("  a side did not make its 1,000 drafts: FAILED\n");
                // Speed alone does not pass: a batch making 600 drafts in half the time has a
                // ratio of 0.5 and still fails on its count.
                atteint = atteint && ratio <= 1.0 && crees[0] == 1000 && crees[1] == 1000;
            }
            return atteint ? 0 : 1;
        },
        LotsRemplissage());
}
