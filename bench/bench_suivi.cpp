// The follow-up of orders and the state of the treasury accounts opened as a user opens them, to
// their first painted page, against the bare call of their dossier function with the same
// parameter, in the same run. Best of 3 rounds. Target: time ratio <= 1.3. Cases: 200,000 client
// orders, a quarter of them delivered by a linked delivery note (docboncommandeliv); 2,000
// treasury accounts with 20 movements each (caletatbanque).
//
// With --demo DATABASE [commandes|fournisseurs|tresorerie] it opens, on a dossier holding the demo
// rows, the follow-up of client or supplier orders or the state of the treasury accounts, for a
// look (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/InfoParams.h"
#include "treasury/ListeBcomLiv.h"
#include "treasury/ListeTresorerie.h"

#include <cstdio>

namespace {

// Fills a private dossier, then compares a window's first painted page with the bare SQL call
// behind it, once for client orders and once for treasury accounts. RemplissageSuivi gives the
// rows and main gives the measuring callback, both handed to ExecuterBanc, while DemoSuivi only
// opens one window for a look. In each case a JSON parameter is built once, then every round times
// the bare call first and passes its row count and its TAppelNu on to the window's measurement.
// The seed and the callback must name the same period, ExerciceSuivi, and share no other state
// than the database.
constexpr int kCommandes = 200000;
// Movements number kComptes * 20 = 40,000 and are dealt out by 1 + g % kComptes, so each account
// gets exactly 20. As 2000 is even, g and g % 2000 have the same parity, and an account's
// movements all fall on one side: g = 2 and g = 2002 both go to account 3 with ttc 2 and 2002, g =
// 1 and g = 2001 to account 2 with montantpaye 1 and 2001. Above 9999 accounts, lpad to 4
// characters would cut the number and repeat cpnumero values: 10000 would give 1000.
constexpr int kComptes = 2000;
// Must stay equal to the periodeclotures id inserted below and to the codeperiode_id of the seeded
// documents, which are written there as literals. If only one side changes, the windows and the
// bare calls ask for a period that the seed never made.
const char *const ExerciceSuivi = "{00000000-0000-7000-8000-000000002026}";

QStringList RemplissageSuivi() {
    // QString::arg fills the numbered markers in these texts, replacing each occurrence of the
    // lowest one, so one value serves several %1. The SQL modulo therefore needs its space: "g %
    // 350" is left alone, whereas "g %350" would be taken for marker 35. In the treasury script "g
    // % %1" becomes "g % 2000" first, and the second arg then finds only %2.
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
            "true, false);"
            "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central');"
            "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', "
            "'Clients', 1);"
            "insert into catfacture (id, categorie, typex) values "
            "('00000000-0000-7000-8003-000000000029', 'Commande client', 29),"
            "('00000000-0000-7000-8003-000000000001', 'Livraison', 1);"
            "insert into catlienfacture (id, typex, categorie, catfact_id, grpos) values "
            "('00000000-0000-7000-800b-000000000001', 3, 'Suivi commande', "
            "'00000000-0000-7000-8003-000000000001', 'R');"
            "insert into doclienfacture (typex, codecat_id, catfact_id, grpos) values "
            "(3, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-000000000029', 'L');"
            "insert into client (id, typex, codeclient, raisonsociale, codecat_id) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || g, "
            "'Client ' || g, '00000000-0000-7000-8008-000000000001' from generate_series(1, 2000) g;"
            "insert into article (id, typex, codearticle, designation) "
            "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, 1, 'A' || g, "
            "'Article ' || g from generate_series(1, 1000) g;"),
        QStringLiteral(
            // Written without the stock and account rules, the journal and the lines' notifications at
            // commit (no list here reads them; row by row they take most of an hour); the link
            // groups are rebuilt after, set by set.
            "alter table facture disable trigger facture_journal_i, disable trigger comptemvt_insertion;"
            "alter table listfacture disable trigger listfacture_stock_oubli, "
            "disable trigger listfacture_validation;"
            "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, ttc, "
            "codeperiode_id) "
            "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, 29, "
            "'00000000-0000-7000-8003-000000000029', 'CC' || lpad(g::text, 7, '0'), "
            "timestamp '2026-01-01' + (g % 350) * interval '1 day', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % 2000)::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8001-000000000001', 1000 + g % 9000, '00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %1) g;"
            "insert into listfacture (codefact_id, typex, codeart_id, mag_id, quantite, quantunite, nordre, "
            "codeperiode_id) "
            "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, 29, "
            "('00000000-0000-7000-8005-' || lpad((1 + g % 1000)::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8001-000000000001', 10, 10, 1, '00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %1) g;"
            "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, "
            "codeperiode_id) "
            "select ('00000000-0000-7000-8009-' || lpad(g::text, 12, '0'))::uuid, 1, "
            "'00000000-0000-7000-8003-000000000001', 'BL' || g, "
            "timestamp '2026-01-02' + (g % 350) * interval '1 day', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % 2000)::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8001-000000000001', '00000000-0000-7000-8000-000000002026' "
            "from generate_series(4, %1, 4) g;"
            "insert into listfacture (codefact_id, typex, codeart_id, mag_id, quantite, quantunite, nordre, "
            "codeperiode_id) "
            "select ('00000000-0000-7000-8009-' || lpad(g::text, 12, '0'))::uuid, 1, "
            "('00000000-0000-7000-8005-' || lpad((1 + g % 1000)::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8001-000000000001', 1 + g % 10, 1 + g % 10, 1, "
            "'00000000-0000-7000-8000-000000002026' from generate_series(4, %1, 4) g;")
            .arg(kCommandes),
        // Rules back on once the lines' checks at commit have run.
        QStringLiteral(
            "alter table facture enable trigger facture_journal_i, enable trigger comptemvt_insertion;"
            "alter table listfacture enable trigger listfacture_stock_oubli, "
            "enable always trigger listfacture_validation;"
            "analyze facture; analyze listfacture;"
            "alter table lienfact disable trigger lienfactmvt_lienfact;"
            "insert into lienfact (codeperiode_id, codefactcopie_id, codefactcolle_id) "
            "select '00000000-0000-7000-8000-000000002026', "
            "('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8009-' || lpad(g::text, 12, '0'))::uuid from generate_series(4, %1, 4) g;"
            "alter table lienfact enable trigger lienfactmvt_lienfact;"
            "select recalcul_liaisons(null);")
            .arg(kCommandes),
        QStringLiteral(
            "alter table facture disable trigger facture_journal_i;"
            "insert into catfacture (id, categorie, typex) "
            "select ('00000000-0000-7000-800c-' || lpad(g::text, 12, '0'))::uuid, 'Compte ' || g, 18 "
            "from generate_series(1, %1) g;"
            "insert into tresorerie (id, typex, catfact_id, nocompte, nombanque, cpnumero) "
            "select ('00000000-0000-7000-800a-' || lpad(g::text, 12, '0'))::uuid, 1 + g % 3, "
            "('00000000-0000-7000-800c-' || lpad(g::text, 12, '0'))::uuid, 'CPT' || lpad(g::text, 5, '0'), "
            "'Compte ' || g, '512' || lpad(g::text, 4, '0') from generate_series(1, %1) g;"
            "insert into facture (typex, codecat_id, numfact, datefact, mag_id, ttc, montantpaye, "
            "codeperiode_id) "
            "select 18, ('00000000-0000-7000-800c-' || lpad((1 + g % %1)::text, 12, '0'))::uuid, 'OP' || g, "
            "timestamp '2026-01-01' + (g % 350) * interval '1 day', '00000000-0000-7000-8001-000000000001', "
            "case when g % 2 = 0 then g % 5000 else 0 end, case when g % 2 = 1 then g % 3000 else 0 end, "
            "'00000000-0000-7000-8000-000000002026' from generate_series(1, %2) g;"
            "alter table facture enable trigger facture_journal_i;"
            "analyze facture; analyze listfacture; analyze lienfactmvt; analyze tresorerie;")
            .arg(kComptes)
            .arg(kComptes * 20)};
}

// The lambda captures AQuoi by reference, so it must run while the caller's string is still alive.
// An empty or unknown word is not refused: it falls through to the client orders.
int DemoSuivi(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        // The period of the demo rows, different from ExerciceSuivi because a demo reads an
        // existing dossier and not the rows of RemplissageSuivi.
        const TGUID exercice = TextToGuid(QStringLiteral("{0190a1b2-0060-7000-8000-000000000001}"));
        if (AQuoi == QLatin1String("tresorerie")) {
            TListeTresorerieInfoParams p;
            p.SetCodePeriode(exercice);
            return TFoBase::Create<TFoKvListeTresorerie>(nullptr, &p, false,
                                                         InfoParamsClassOf<TListeTresorerieInfoParams>());
        }
        TBcomLivInfoParams p;
        // TypeX picks the side of the follow-up: 2 for supplier orders, 1 for client orders, the
        // same 1 that the measured case uses.
        p.SetTypeX(AQuoi == QLatin1String("fournisseurs") ? 2 : 1);
        p.SetCodePeriode(exercice);
        return TFoBase::Create<TFoKvListeBcomLiv>(nullptr, &p, false,
                                                  InfoParamsClassOf<TBcomLivInfoParams>());
    });
}

} // namespace

// The callback gives 0 only when both cases meet their targets, and 1 otherwise.
int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoSuivi, QStringLiteral("bench_suivi"), true,
        [](TKvPgDataBase &db) {
            // DemoSuivi loads the registry for itself, since a demo does not go through this
            // callback. Here one load, made before the first round, serves both cases and stays
            // out of the timings.
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            const TGUID exercice = TextToGuid(QString::fromLatin1(ExerciceSuivi));
            bool atteint = true;
            {
                TBcomLivInfoParams pj;
                pj.SetTypeX(1);
                pj.SetCodePeriode(exercice);
                pj.AfficheBc = 0;
                // The JSON comes from the parameter builder declared with the list, not from a
                // text typed here, so the bare call follows any change in the parameter's form. It
                // is built once, outside the timed rounds.
                const QString json = ParametreSuiviCommandes(pj)->ToJson();
                // These live outside the loop because the rounds share them: a Timing declared
                // inside would forget the earlier rounds and leave no best of 3 to report.
                Timing bare, liste, tout;
                TAppelNu nu;
                int lignes = 0;
                for (int round = 0; round < 3; ++round) {
                    // The bare call has to come first in the round: it yields lignes and fills nu,
                    // and the window's measurement below takes both.
                    lignes = MesurerAppelNu(
                        db, QStringLiteral("SELECT * FROM docboncommandeliv(:param)"), bare,
                        [&json](TKvPgSql &q) { q.ParamByName(QStringLiteral("param"))->SetAsString(json); },
                        &nu);
                    // A new parameter object for each round, so nothing a window might write into
                    // it reaches the next round or the JSON already built from pj.
                    TBcomLivInfoParams p;
                    p.SetTypeX(1);
                    p.SetCodePeriode(exercice);
                    MesurerPremierePage<TFoKvListeBcomLiv, TfrKvListeBcomLiv>(p, liste, lignes, {}, &nu,
                                                                              &tout);
                }
                // The count is the number of rows the function returned in the last round, not
                // kCommandes, so it also shows whether the seed was really read.
                std::printf("follow-up of client orders, %d orders:\n", lignes);
                // The report stands to the left of && on purpose: with atteint first, a target
                // already missed would short-circuit the call and its figures would not be
                // printed. Both liste and tout are given with bare as their reference and 1.3 as
                // their limit.
                atteint = RapporterPremierePage("docboncommandeliv", bare, liste, 1.3, &tout, &bare, 1.3) &&
                          atteint;
            }
            {
                // Same scheme as the orders, in a scope of its own so that no timing or row count
                // carries over. This parameter has no TypeX to set; the period is all it is given.
                TListeTresorerieInfoParams pj;
                pj.SetCodePeriode(exercice);
                const QString json = ParametreEtatTresorerie(pj)->ToJson();
                Timing bare, liste, tout;
                TAppelNu nu;
                int lignes = 0;
                for (int round = 0; round < 3; ++round) {
                    lignes = MesurerAppelNu(
                        db, QStringLiteral("SELECT * FROM caletatbanque(:P_PARAMS)"), bare,
                        [&json](TKvPgSql &q) {
                            // The name must match the placeholder in the SQL text just above,
                            // which is :P_PARAMS here and :param in the orders case.
                            q.ParamByName(QStringLiteral("P_PARAMS"))->SetAsString(json);
                        },
                        &nu);
                    TListeTresorerieInfoParams p;
                    p.SetCodePeriode(exercice);
                    MesurerPremierePage<TFoKvListeTresorerie, TFrKvListeTresorerie>(p, liste, lignes, {}, &nu,
                                                                                    &tout);
                }
                std::printf("state of the treasury accounts, %d accounts:\n", lignes);
                // Here atteint may already be false from the orders case; the report is still
                // made, and the result stays false even if this case meets its target.
                atteint =
                    RapporterPremierePage("caletatbanque", bare, liste, 1.3, &tout, &bare, 1.3) && atteint;
            }
            return atteint ? 0 : 1;
        },
        RemplissageSuivi());
}
