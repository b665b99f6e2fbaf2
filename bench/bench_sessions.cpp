// The control sessions list opened as a user opens it: the window made through its class, filled
// by its frame and shown, to its first painted page, against the bare run of its statement in the
// same run. Best of 3 rounds over 100,000 sessions of 20 field users, every situation, one in ten
// on a store. Target: time ratio <= 1.3. Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/ListeSessionsControle.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>

namespace {

constexpr int kSessions = 100000;
const char *const Periode = "00000000-0000-7000-8009-000000000001";

void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral(
            "insert into utilisateurs (username, nom, controleurcession) values (current_user, 'Banc', true);"
            "insert into utilisateurs (id, username, nom, actif) select "
            "('00000000-0000-7000-8001-' || lpad(g::text, 12, '0'))::uuid, 'U' || g, 'Vendeur ' || g, true "
            "from generate_series(1, 20) g;"
            "insert into magazin (id, nom) values ('00000000-0000-7000-8004-000000000001', 'Banc') "
            "on conflict (id) do nothing;"
            "insert into sessioncontrol (codeperiode_id, nocession, utilisateur_id, mag_id, datecreation, "
            "datedeb, dateusercloture, datefin, observation) "
            "select '%2', 'S' || g, ('00000000-0000-7000-8001-' || lpad((g % 20 + 1)::text, 12, '0'))::uuid, "
            "case when g % 10 = 0 then '00000000-0000-7000-8004-000000000001'::uuid end, "
            "timestamp '2020-01-01' + g * interval '17 minutes', "
            "case when g % 4 > 0 then timestamp '2020-01-01' + g * interval '17 minutes' end, "
            "case when g % 4 > 1 then timestamp '2020-01-01' + g * interval '17 minutes' + interval '8 "
            "hours' "
            "end, "
            "case when g % 4 > 2 then timestamp '2020-01-02' + g * interval '17 minutes' end, "
            "'Observation ' || g from generate_series(1, %1) g;"
            "analyze sessioncontrol;")
            .arg(kSessions)
            .arg(QLatin1String(Periode)));
    db.ExecuteDirect(QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(Periode)));
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, nullptr, QStringLiteral("bench_sessions"), true, [](TKvPgDataBase &db) {
        std::printf("making %d sessions...\n", kSessions);
        Remplir(db);
        TListeSessionsControleInfoParams pl;
        const QString sql = SqlDeListe<TFoKvListeSessionsControle, TFrKvListeSessionsControle>(pl);
        Timing bare, liste;
        int lignes = 0;
        for (int round = 0; round < 3; ++round) {
            lignes = MesurerAppelNu(db, sql, bare, [](TKvPgSql &q) {
                IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
                j->Add(QStringLiteral("situation"), kjtInteger, int32_t(0));
                j->AddNull(QStringLiteral("datedeb")).AddNull(QStringLiteral("datefin"));
                j->ApplyTo(&q, QStringLiteral("param"));
            });
            TListeSessionsControleInfoParams p;
            MesurerPremierePage<TFoKvListeSessionsControle, TFrKvListeSessionsControle>(p, liste, lignes);
        }
        std::printf("control sessions list, %d rows:\n", lignes);
        return RapporterPremierePage("statement prepare+execute", bare, liste) ? 0 : 1;
    });
}
