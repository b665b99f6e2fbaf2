// The prospection tours list opened as a user opens it: the window made through its class, filled
// by its frame and shown, to its first painted page, against the bare run of its statement in the
// same run. Best of 3 rounds over 100,000 tours (one in twenty deleted). Target: time ratio <= 1.3.
//
// With --demo DATABASE [liste|fiche|nouveau] it opens, on a dossier holding the demo rows, the
// tours list, the demo's ordered tour or a new tour, for a look (VELMOR_DEMO_MS, 60 s by
// default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/FicheProspects.h"
#include "partners/ListeProspects.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>

namespace {

constexpr int kTournees = 100000;

void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(QStringLiteral("insert into utilisateurs (username, nom) values (current_user, 'Banc');"
                                    "insert into prospecvente (nom, useordre, observation, datecreation, "
                                    "datesuppression) "
                                    "select 'TOURNÉE ' || g, g % 3 = 0, 'Observation ' || g, "
                                    "timestamp '2020-01-01' + g * interval '17 minutes', "
                                    "case when g % 20 = 0 then now() end from generate_series(1, %1) g;"
                                    "analyze prospecvente;")
                         .arg(kTournees));
}

int Demo(const QString &ABase, const QString &AQuoi) {
    const bool fiche = AQuoi == QLatin1String("fiche") || AQuoi == QLatin1String("nouveau");
    return MontrerDemo(
        ABase, true,
        [&]() -> TFoBase * {
            if (fiche) {
                TFicheProspectsInfoParams p;
                if (AQuoi == QLatin1String("fiche"))
                    p.SetId(TextToGuid(QStringLiteral("{0190a1b2-0245-7000-8001-000000000001}")));
                return TFoBase::Create<TFoKvFicheProspects>(nullptr, &p, false,
                                                            InfoParamsClassOf<TFicheProspectsInfoParams>());
            }
            TListeProspectsInfoParams p;
            return TFoBase::Create<TFoKvListeProspects>(nullptr, &p, false,
                                                        InfoParamsClassOf<TListeProspectsInfoParams>());
        },
        !fiche);
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, Demo, QStringLiteral("bench_prospects"), true, [](TKvPgDataBase &db) {
        std::printf("making %d tours...\n", kTournees);
        Remplir(db);
        TListeProspectsInfoParams pl;
        const QString sql = SqlDeListe<TFoKvListeProspects, TFrKvListeProspects>(pl);
        Timing bare, liste;
        int lignes = 0;
        for (int round = 0; round < 3; ++round) {
            lignes = MesurerAppelNu(db, sql, bare, [](TKvPgSql &q) {
                q.ParamByName(QStringLiteral("datedeb"))->SetNull();
                q.ParamByName(QStringLiteral("datefin"))->SetNull();
            });
            TListeProspectsInfoParams p;
            MesurerPremierePage<TFoKvListeProspects, TFrKvListeProspects>(p, liste, lignes);
        }
        std::printf("prospection tours list, %d rows:\n", lignes);
        return RapporterPremierePage("statement prepare+execute", bare, liste) ? 0 : 1;
    });
}
