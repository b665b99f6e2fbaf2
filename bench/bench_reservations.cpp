// The reservation slips list opened as a user opens it, to its first painted page, against the
// bare run of its own statement in the same run. Best of 3 rounds over 300,000 reservations of
// 20,000 clients in two stores over the exercise, one in three with an expiry date (half of those
// passed), one in ten assigned to the other store by a cession it is linked to.
// Target: time ratio <= 1.3.
// "--demo DATABASE [detail]" shows the list on a demo dossier (with its articles panel open).
// Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgSql.h"
#include "treasury/ListeBonReservation.h"

#include <QtWidgets/QApplication>

namespace {

// Builds a generated dossier in SQL, then times two ways of getting the same rows: the list's
// statement run bare, and the window opened to its first page. The statement and its JSON
// parameter are both taken from the window's own classes, so the two sides ask the same question.
// In each round the bare run comes first, because its row count and its record are handed to the
// window's measure. The demo path shares only the window class and the operation type with the
// measure.
constexpr int kClients = 20000;
constexpr int kBons = 300000;
// Used twice, and the two must agree: as the exercise that every generated document is attached
// to, and as the session's current period in the measure.
const char *const kPeriode = "00000000-0000-7000-8000-000000002026";

// Order matters in this script: the exercise, stores, categories and clients come before the
// documents that refer to them, and the links come last. "disable trigger user" leaves
// PostgreSQL's internal foreign key triggers active. The final ANALYZE gives the planner
// statistics on the new rows.
QString RemplissageBons() {
    // Everything derives from g. Reservation 30 is dated 30 days ago, expires 15 days later and so
    // has passed, belongs to client 31 and store 1, and is linked to cession 30 from store 1 to
    // store 2. Reservation 33 expires 900 days after its date, still ahead. Cessions step by 10,
    // so g is even and their reservation is in store 1, the store they leave. Dates go back 399
    // days at most, inside the exercise. Keep the space in "g % 400": QString::arg reads a %
    // followed by a digit as a place marker.
    return QStringLiteral(
               "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
               "('%3', 'Exercice', current_date - 400, current_date + 30, true, false);"
               "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Alger'),"
               " ('00000000-0000-7000-8001-000000000002', 'Blida');"
               "insert into catclient (id, categorie, typex) values "
               "('00000000-0000-7000-8008-000000000001', 'Clients', 1);"
               "insert into catfacture (id, categorie, typex, annulreserv) values "
               "('00000000-0000-7000-8003-000000000026', 'Réservation', 26, true),"
               "('00000000-0000-7000-8003-000000000006', 'Cession', 6, false);"
               "insert into client (id, typex, codeclient, raisonsociale, codecat_id, adresse, ville) "
               "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, "
               "'C' || lpad(g::text, 6, '0'), 'Client ' || g, '00000000-0000-7000-8008-000000000001', "
               "g || ' rue des Oliviers', 'Blida' from generate_series(1, %2) g;"
               // made in bulk, without the per-statement creation journal
               "alter table facture disable trigger user;"
               "insert into facture (id, typex, codecat_id, numfact, datefact, dated3, codecli_id, mag_id, "
               "montantht, tva, ttc, codeperiode_id, accuserecept) "
               "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, 26, "
               "'00000000-0000-7000-8003-000000000026', 'BR' || lpad(g::text, 7, '0'), "
               "current_date - (g % 400), "
               "case when g % 3 = 0 then current_date - (g % 400) + (case when g % 2 = 0 then 15 else 900 "
               "end) end, "
               "('00000000-0000-7000-8004-' || lpad((1 + g % %2)::text, 12, '0'))::uuid, "
               "('00000000-0000-7000-8001-00000000000' || (1 + g % 2))::uuid, 1000, 190, 1190, '%3', g % 7 = "
               "0 "
               "from generate_series(1, %1) g;"
               "insert into facture (id, typex, codecat_id, numfact, datefact, mag_id, magdest_id, "
               "codeperiode_id) "
               "select ('00000000-0000-7000-8009-' || lpad(g::text, 12, '0'))::uuid, 6, "
               "'00000000-0000-7000-8003-000000000006', 'CS' || lpad(g::text, 7, '0'), current_date - (g % "
               "400), "
               "'00000000-0000-7000-8001-000000000001', '00000000-0000-7000-8001-000000000002', '%3' "
               "from generate_series(10, %1, 10) g;"
               "alter table facture enable trigger user;"
               "alter table lienfact disable trigger user;"
               "insert into lienfact (codefactcopie_id, codefactcolle_id, codeperiode_id) "
               "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, "
               "('00000000-0000-7000-8009-' || lpad(g::text, 12, '0'))::uuid, '%3' "
               "from generate_series(10, %1, 10) g;"
               "alter table lienfact enable trigger user;"
               "analyze facture; analyze lienfact; analyze client;")
        .arg(kBons)
        .arg(kClients)
        .arg(QLatin1String(kPeriode));
}

int DemoBons(const QString &ABase, const QString &AQuoi) {
    // The last callback holds AQuoi by reference, so it may run only while this call lasts.
    return MontrerDemo(
        ABase, true,
        []() -> TFoBase * {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            TListeBonReservationInfoParams p;
            // 26 is the typex the fill gives reservations; cessions sit in the same table under 6.
            p.SetTypeOper(26);
            return TFoBase::Create<TFoKvListeBonReservation>(
                nullptr, &p, false, InfoParamsClassOf<TListeBonReservationInfoParams>());
        },
        true,
        [&AQuoi](TFoBase *w) {
            // "detail": the articles panel open, on the last reservation.
            if (AQuoi != QLatin1String("detail"))
                return;
            // The cast is unchecked: it relies on the callback above making this very window
            // class.
            auto *f = static_cast<TFrKvListeBonReservation *>(w->GetFrame());
            // Focus moves before the click so that the panel opens on this reservation. Indexes
            // start at 0, hence the count minus one.
            f->view()->SetFocusedRecordIndex(f->view()->DataController()->RecordCount() - 1);
            f->btDetailClick();
        });
}

} // namespace

int main(int argc, char **argv) {
    std::printf("dossier of %d reservations of %d clients in two stores\n", kBons, kClients);
    // The fill is passed as text and run by ExecuterBanc, while the callback holds the measure and
    // its result becomes the exit code.
    return ExecuterBanc(
        argc, argv, DemoBons, QStringLiteral("bench_reservations"), true,
        [](TKvPgDataBase &db) {
            // The false makes the setting last for the whole session instead of the current
            // transaction, so it still holds for the later statements on this connection.
            db.ExecuteDirect(QStringLiteral("select set_config('velmor.codeperiode', '%1', false)")
                                 .arg(QLatin1String(kPeriode)));
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            TListeBonReservationInfoParams pj;
            pj.SetTypeOper(26);
            // Built once, outside the rounds, so that making the JSON is not counted in the bare
            // time.
            const QString json =
                ParametreDeFenetre<TFoKvListeBonReservation>(pj, [](const TListeBonReservationInfoParams &p) {
                    return ParametreBonsReservation(p)->ToJson();
                });
            TListeBonReservationInfoParams ps;
            ps.SetTypeOper(26);
            const QString sql = SqlDeListe<TFoKvListeBonReservation, TFrKvListeBonReservation>(ps);
            // Both timings live outside the loop, since they gather the three rounds.
            Timing bare, liste;
            int lignes = 0;
            TAppelNu nu;
            for (int round = 0; round < 3; ++round) {
                // Must precede the window's measure: it sets lignes and fills nu, which would
                // otherwise be zero and empty in the first round.
                lignes = MesurerAppelNu(
                    db, sql, bare,
                    [&json](TKvPgSql &q) { q.ParamByName(QStringLiteral("param"))->SetAsString(json); }, &nu);
                TListeBonReservationInfoParams p;
                p.SetTypeOper(26);
                MesurerPremierePage<TFoKvListeBonReservation, TFrKvListeBonReservation>(p, liste, lignes, {},
                                                                                        &nu);
            }
            std::printf("reservations of the exercise, default filters, %d rows:\n", lignes);
            // A true report becomes exit code 0. At the 1.3 target, a bare run of 100 ms allows
            // the list 130 ms.
            return RapporterPremierePage("reservations statement prepare+execute", bare, liste) ? 0 : 1;
        },
        {RemplissageBons()});
}
