// The vehicles list opened as a user opens it, to its first painted page, against the bare run of
// its statement in the same run. Best of 3 rounds over 100,000 vehicles of 20,000 clients (one in
// fifty deleted, a tenth never visited). Target: time ratio <= 1.3.
// Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgSql.h"
#include "partners/ListeVehicules.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>

namespace {

// Fills a database with clients and their vehicles, then times the list's own statement run bare
// and the list window up to its first page, and turns the comparison into the exit code. The
// statement comes from SqlDeListe for the same window and frame classes, so both sides are meant
// to do the same query work.
constexpr int kClients = 20000;
constexpr int kVehicules = 100000;

// Clients go in first because the vehicles refer to their ids, which both statements build from
// the same number. Vehicle 1 belongs to client 2 and vehicle 20000 to client 1, so each client
// gets five.
void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral(
            "insert into catclient (id, categorie, typex) values "
            "('00000000-0000-7000-8008-000000000001', 'Clients', 1);"
            "insert into client (id, typex, codeclient, raisonsociale, codecat_id, adresse) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, "
            "'C' || lpad(g::text, 6, '0'), 'Client ' || g, '00000000-0000-7000-8008-000000000001', "
            "g || ' rue des Oliviers' from generate_series(1, %1) g;")
            .arg(kClients));
    // Keep the space after each modulo sign: arg() would take "%40" for a marker, but leaves "%
    // 40" alone. Multiples of 50 are also multiples of 10, so the 2,000 deleted vehicles are all
    // among the 10,000 never visited.
    db.ExecuteDirect(
        QStringLiteral(
            "insert into vehicules (marque, model, matricule, codecli_id, cirulation, lastvisite, "
            "nextvisite, "
            "lastkilometre, observation, datesuppression) "
            "select (array['Renault','Peugeot','Dacia','Hyundai','Kia'])[1 + g % 5], 'Modèle ' || (g % 40), "
            "lpad(g::text, 5, '0') || '-1' || (g % 10) || '-16', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % %2)::text, 12, '0'))::uuid, "
            "timestamp '2010-01-01' + (g % 5000) * interval '1 day', "
            "case when g % 10 = 0 then null else timestamp '2026-01-01' + (g % 340) * interval '1 day' end, "
            "case when g % 10 = 0 then null else timestamp '2026-04-01' + (g % 340) * interval '1 day' end, "
            "(g % 300000), 'Observation ' || g, case when g % 50 = 0 then now() end "
            "from generate_series(1, %1) g; analyze vehicules; analyze client;")
            .arg(kVehicules)
            .arg(kClients));
}

} // namespace

int main(int argc, char **argv) {
    // The null argument stands where the other benches pass their demo function.
    return ExecuterBanc(argc, argv, nullptr, QStringLiteral("bench_vehicules"), false, [](TKvPgDataBase &db) {
        std::printf("making %d vehicles of %d clients...\n", kVehicules, kClients);
        Remplir(db);
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        TBasekvSqlGridInfoParams pl;
        const QString sql = SqlDeListe<TFoKvListeVehicules, TFrKvListeVehicules>(pl);
        Timing bare, liste;
        int lignes = 0;
        for (int round = 0; round < 3; ++round) {
            // The bare run comes first in each round because its row count is handed to the
            // window's run.
            lignes = MesurerAppelNu(db, sql, bare);
            // A new parameter object each round, so nothing written into it can carry over to the
            // next.
            TBasekvSqlGridInfoParams p;
            MesurerPremierePage<TFoKvListeVehicules, TFrKvListeVehicules>(p, liste, lignes);
        }
        std::printf("vehicles list, %d rows:\n", lignes);
        return RapporterPremierePage("statement prepare+execute", bare, liste) ? 0 : 1;
    });
}
