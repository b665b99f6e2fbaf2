// The leave counters opened as a user opens them: the window made through its class, filled by
// its frame and shown, to its first painted page, against the bare call of rh_conges_soldes in the
// same run. Best of 3 rounds over 1,000 employees of two employers under contracts begun between
// 2016 and 2024, with the first half of 2025 clocked (leave and sick days among the worked ones),
// leave adjustments and the closing of 2024 for one employer. Target: time ratio <= 1.3. Needs the
// private cluster's variables (scripts/pg-local env DIR). "--demo DATABASE [guide]" shows the
// leave counters, or the HR daily guide, on a demo dossier.

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "payroll/guide/RhAssistant.h"
#include "payroll/run/ListeConges.h"
#include "platform/DateTime.h"

#include <QtCore/QDate>

namespace {

// Replaces %1 in the fill, where n, the digits of the matricule, decides each employee's dates and
// absences. Contracts begin 3 days apart, so n = 1000 enters on 2024-03-19. Every 25th employee
// leaves on 2025-04-30, so a larger count would break the data: n = 1150 would enter on
// 2025-06-12, after leaving.
constexpr int kEmployes = 1000;

// The rows derive from n without randomness, so each run measures the same data. Odd n belong to
// the second employer, even n to the first, the one whose 2024 is closed. Clocking skips Fridays
// and Saturdays (isodow 5 and 6). The day of the year plus n, modulo 40, gives leave on 0 and 1,
// sickness on 2, and 8 worked hours otherwise: for n = 1, 1 January gives 2, a sick day with no
// hours. The closing runs after the inserts and the first ANALYZE, so it works on complete data
// with fresh statistics; its own table is analysed last.
const QStringList Remplissage = {
    QStringLiteral(
        "INSERT INTO employeur (id, raisonsociale, conge_debut_mois, conge_debut_jour, conge_plafond, "
        "conge_report_max) "
        "VALUES ('00000000-0000-7000-8090-000000000001', 'SARL BANC', 1, 1, 30, 10), "
        "('00000000-0000-7000-8090-000000000002', 'EURL BANC', 7, 1, 30, NULL);"
        "INSERT INTO catpersonel (id, categorie, nbhrtrav, jrscongemois) SELECT ('00000000-0000-7000-8091-' "
        "|| "
        "lpad(g::text, 12, '0'))::uuid, 'CATEGORIE ' || g, 8, 2 + g * 0.25 FROM generate_series(1, 3) g;"
        "INSERT INTO motifabsence (id, code, libelle, conge, suspend_conge) VALUES "
        "('00000000-0000-7000-8092-000000000001', 'CP', 'Congé payé', true, false), "
        "('00000000-0000-7000-8092-000000000002', 'MAL', 'Maladie', false, true);"
        "INSERT INTO employe (id, codemploy_id, matricule, nom, prenom) SELECT ('00000000-0000-7000-8093-' "
        "|| "
        "lpad(g::text, 12, '0'))::uuid, ('00000000-0000-7000-8090-00000000000' || (g % 2 + 1))::uuid, 'M' || "
        "g, "
        "'NOM' || g, 'Prenom ' || g FROM generate_series(1, %1) g;"
        "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie) SELECT e.id, "
        "('00000000-0000-7000-8091-00000000000' || (n % 3 + 1))::uuid, DATE '2016-01-01' + n * 3, "
        "CASE WHEN n % 25 = 0 THEN DATE '2025-04-30' END FROM (SELECT id, substr(matricule, 2)::integer AS n "
        "FROM employe) e;"
        "INSERT INTO pointage (employe_id, datepointage, hrtrav, motifabsence_id) SELECT e.id, j::date, "
        "CASE WHEN (extract(doy FROM j)::integer + n) % 40 IN (0, 1, 2) THEN 0 ELSE 8 END, "
        "CASE WHEN (extract(doy FROM j)::integer + n) % 40 IN (0, 1) THEN "
        "'00000000-0000-7000-8092-000000000001'::uuid "
        "WHEN (extract(doy FROM j)::integer + n) % 40 = 2 THEN '00000000-0000-7000-8092-000000000002'::uuid "
        "END "
        "FROM (SELECT id, substr(matricule, 2)::integer AS n FROM employe) e "
        "CROSS JOIN generate_series(DATE '2025-01-01', DATE '2025-06-30', interval '1 day') j "
        "WHERE extract(isodow FROM j) NOT IN (5, 6);"
        "INSERT INTO congeajust (employe_id, dateeffet, jours, motif) SELECT id, DATE '2025-02-01', 1.5, "
        "'Reprise' "
        "FROM employe WHERE substr(matricule, 2)::integer % 7 = 0;"
        "ANALYZE employe; ANALYZE mvtemploye; ANALYZE pointage; ANALYZE congeajust;"
        "SELECT count(*) FROM rh_conges_cloturer_periode('00000000-0000-7000-8090-000000000001', DATE "
        "'2024-12-31', "
        "NULL, 'Clôture 2024');"
        "ANALYZE rh_conge_cloture;")
        .arg(kEmployes)};

// Only the exact word "guide" opens the guide; an empty or different word falls through to the
// leave counters.
int Demo(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [AQuoi]() -> TFoBase * {
        // addMonths falls back to the last day of a shorter month, so 31 March gives the end of
        // February and never skips a month.
        const QDate m = QDate::currentDate().addMonths(-1);
        if (AQuoi == QLatin1String("guide")) {
            TRhAssistantInfoParams p;
            // The period is given as the first day of the previous month: on 15 January 2025 it is
            // 1 December 2024.
            p.Periode = DateTime::FromQDate(QDate(m.year(), m.month(), 1));
            return TFoBase::Create<TFoKvRhAssistant>(nullptr, &p, false,
                                                     InfoParamsClassOf<TRhAssistantInfoParams>());
        }
        TListeCongesInfoParams p;
        p.Etat = QStringLiteral("T");
        return TFoBase::Create<TFoKvListeConges>(nullptr, &p, false,
                                                 InfoParamsClassOf<TListeCongesInfoParams>());
    });
}

// Shared by the SQL text, the bare call and the window, so that all three ask for the same
// counters; a filter changed on one side only would make the row counts and the ratio meaningless.
void BancParametres(TListeCongesInfoParams &AParams) {
    // A fixed date, the last one clocked by the fill, keeps the result independent of the day the
    // bench runs.
    AParams.Au = DateTime::EncodeDate(2025, 6, 30);
    AParams.Etat = QStringLiteral("T");
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_conges"), true,
        [](TKvPgDataBase &db) {
            TListeCongesInfoParams pl;
            BancParametres(pl);
            // The text comes from the list's own classes, so the bare call follows the list if its
            // query changes.
            const QString sql = SqlDeListe<TFoKvListeConges, TFrKvListeConges>(pl);
            Timing bare, liste;
            TAppelNu nu;
            int lignes = 0;
            for (int round = 0; round < 3; ++round) {
                // The bare call goes first in each round because the window's measure below
                // receives its row count and nu.
                lignes = MesurerAppelNu(
                    db, sql, bare,
                    [](TKvPgSql &q) {
                        // The lambda captures nothing, so it builds its own parameters instead of
                        // reusing pl.
                        TListeCongesInfoParams p;
                        BancParametres(p);
                        q.ParamByName(QStringLiteral("param"))
                            ->SetAsString(TFrKvListeConges::ParametreListe(p));
                    },
                    &nu);
                // A new object each round, so nothing a window writes into its parameters reaches
                // the next one.
                TListeCongesInfoParams p;
                BancParametres(p);
                MesurerPremierePage<TFoKvListeConges, TFrKvListeConges>(p, liste, lignes, {}, &nu);
            }
            std::printf("leave counters at 30/06/2025, %d employees (first half of 2025 clocked):\n", lignes);
            return RapporterPremierePage("rh_conges_soldes prepare+execute", bare, liste) ? 0 : 1;
        },
        Remplissage);
}
