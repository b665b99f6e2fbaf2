// A month of time clocking for 1,000 employees under contract, as the time-clocking window reads
// and writes it. Loading the month (its two statements and the model built from them) against the
// two statements run bare; saving 31,000 changed days in one transaction against one multi-row
// upsert of the same rows sent through raw libpq. Best of 3 rounds, the sides alternating.
// Targets: loading <= 1.3, saving <= 2 (wall-time ratios). Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "payroll/timeclock/PointageModele.h"

#include <libpq-fe.h>

#include <QtCore/QDate>
#include <string>

namespace {

// The saving checks expect this number times 31 rows, while the "31,000" in the printed results
// and its description is plain text: a change here has to be carried there by hand.
constexpr int kSalaries = 1000;

// Ids are built from the row number, so employee g points to client g without a lookup. Fridays
// and Saturdays stay unclocked: March 2026 has four of each, which leaves 23 clocked days per
// employee, 23,000 rows in all. The first save therefore has to insert 8 days per employee as well
// as update the other 23. Entry dates run from 2015 to 2017 with no leaving date, so everyone is
// under contract in the month measured. The closing ANALYZE gives the server statistics on the
// filled tables before anything is timed.
const QStringList PointageBancRemplissage = {
    QStringLiteral(
        "INSERT INTO employeur (id, raisonsociale) VALUES ('00000000-0000-7000-8090-000000000001', 'SARL "
        "BANC');"
        "INSERT INTO catpersonel (id, categorie, nbhrtrav) VALUES ('00000000-0000-7000-8091-000000000001', "
        "'OUVRIERS', "
        "8);"
        "INSERT INTO motifabsence (code, libelle, conge) VALUES ('CP', 'CONGE PAYE', true), ('MAL', "
        "'MALADIE', false);"
        "INSERT INTO catclient (id, categorie, typex, fmtcode) VALUES "
        "('00000000-0000-7000-8092-000000000001', "
        "'Personnel', 7, 'SAL#####');"
        "INSERT INTO client (id, typex, codecat_id, codeclient, raisonsociale) SELECT "
        "('00000000-0000-7000-8093-' || "
        "lpad(g::text, 12, '0'))::uuid, 7, '00000000-0000-7000-8092-000000000001', 'SAL' || lpad(g::text, 5, "
        "'0'), "
        "'SALARIE ' || g FROM generate_series(1, %1) g;"
        "INSERT INTO employe (id, codecli_id, codemploy_id, matricule, nom, prenom) SELECT "
        "('00000000-0000-7000-8094-' "
        "|| lpad(g::text, 12, '0'))::uuid, ('00000000-0000-7000-8093-' || lpad(g::text, 12, '0'))::uuid, "
        "'00000000-0000-7000-8090-000000000001', 'M' || g, 'NOM' || g, 'Prenom ' || g FROM "
        "generate_series(1, %1) g;"
        "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie, nbhrtrav) SELECT e.id, "
        "'00000000-0000-7000-8091-000000000001', DATE '2015-01-01' + n % 2000, NULL, CASE WHEN n % 5 = 0 "
        "THEN 7 "
        "ELSE 0 END FROM (SELECT id, substr(matricule, 2)::integer AS n FROM employe) e;"
        // February to April clocked, Fridays and Saturdays off.
        "INSERT INTO pointage (employe_id, datepointage, hrtrav, hrsup) SELECT e.id, d::date, 8, "
        "CASE WHEN extract(day FROM d) = 10 THEN 2 ELSE 0 END FROM employe e CROSS JOIN generate_series(DATE "
        "'2026-02-01', DATE '2026-04-30', interval '1 day') d WHERE extract(isodow FROM d) NOT IN (5, 6);"
        "ANALYZE client; ANALYZE employe; ANALYZE mvtemploye; ANALYZE pointage;")
        .arg(kSalaries)};

// Must be the first day of a month of 31 days: the +30 below gives its last day, and the dates in
// the check query and in the upsert are written out for March 2026.
const TDateTime PointageBancMois = DateTime::EncodeDate(2026, 3, 1);

// The four values go in with a single arg call, so a percent sign followed by a digit inside one
// of them is not taken for a place to fill.
std::string PointageBancConnexion(const QString &ABase) {
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
        .arg(qEnvironmentVariable("VELMOR_PGHOST", QStringLiteral("127.0.0.1")),
             qEnvironmentVariable("VELMOR_PGPORT"),
             qEnvironmentVariable("VELMOR_PGUSER", QStringLiteral("postgres")), ABase)
        .toStdString();
}

// Succeeds only for commands that return no rows; a SELECT would be reported as a failure.
bool PointageBancCommande(PGconn *AConn, const char *ASql) {
    PGresult *r = PQexec(AConn, ASql);
    // A null result, which PQexec can give when memory or the connection fails, reads as a fatal
    // error here, and PQclear accepts it too.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "%s\n%s", ASql, PQerrorMessage(AConn));
    PQclear(r);
    return ok;
}

// Gives the first column of the first row as text. It runs on the bench's own connection, so after
// the raw upsert it sees the rows only once they are committed.
QString PointageBancValeur(TKvPgDataBase &ADb, const QString &ASql) {
    TKvPgSql q(&ADb);
    q.SQL().SetText(ASql);
    q.Execute();
    return q.AsString(0);
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, {}, QStringLiteral("bench_pointage"), true,
        [](TKvPgDataBase &db) {
            // Loading.
            IKvPgJsonParamsPtr prm = TKvPgJsonParams::New();
            // Both bounds are included, 1 to 31 March. The null employer and category stand for
            // the same choice as the two empty TGUID() given to ChargerMois, so both sides read
            // the same employees.
            prm->Add(QStringLiteral("debut"), PointageBancMois, false)
                .Add(QStringLiteral("fin"), PointageBancMois + 30, false)
                .AddNull(QStringLiteral("employeur"))
                .AddNull(QStringLiteral("categorie"));
            Timing nu, charge;
            int lignesNu = 0, joursNu = 0, lignes = 0, jours = 0;
            TPointageModele m;
            // Loaded once, outside the timed sections, so the absence reasons weigh on neither
            // side.
            m.ChargerMotifs();
            const bool chargesOk = EnAlternance(
                3,
                [&] {
                    Chronometrer(nu, [&] {
                        // The statement texts come from the model itself, so a change to its SQL
                        // moves the baseline along with the measured side.
                        auto qs = TKvPgSql::CreateRead(TPointageModele::SqlSalaries(), true);
                        auto qj = TKvPgSql::CreateRead(TPointageModele::SqlJours(), true);
                        prm->ApplyTo(qs.get(), QStringLiteral("param"));
                        prm->ApplyTo(qj.get(), QStringLiteral("param"));
                        TKvPgSql::ExecuteTogether({qs.get(), qj.get()});
                        lignesNu = qs->RecordCount();
                        joursNu = qj->RecordCount();
                    });
                    return true;
                },
                [&] {
                    Chronometrer(charge, [&] { m.ChargerMois(PointageBancMois, TGUID(), TGUID()); });
                    // Counting the filled cells stays outside the timer. The count restarts each
                    // round, so it holds one month and can be compared with the rows of the bare
                    // statement.
                    lignes = int(m.Salaries().size());
                    jours = 0;
                    for (int r = 0; r < lignes; ++r)
                        for (int j = 1; j <= m.NbJours(); ++j)
                            jours += m.Texte(r, j).isEmpty() ? 0 : 1;
                    return true;
                });
            std::printf("time clocking of March 2026, %d employees, %d clocked days:\n", lignes, jours);
            std::printf("  two statements bare : %8.1f ms wall\n", nu.wall);
            std::printf("  month loaded        : %8.1f ms wall  ratio %.2f (target <= 1.3)\n", charge.wall,
                        charge.wall / nu.wall);
            // Equal counts alone would also pass if both sides read nothing; the comparison with
            // kSalaries rules that out.
            bool ok = chargesOk && lignes == lignesNu && jours == joursNu && lignes == kSalaries;
            if (lignes != lignesNu || jours != joursNu)
                std::printf("  RESULTS DIFFER: %d/%d rows, %d/%d days\n", lignes, lignesNu, jours, joursNu);
            ok = ok && charge.wall <= 1.3 * nu.wall;

            // Saving: every day of every employee changed, round after round to other hours.
            PGconn *brut = PQconnectdb(PointageBancConnexion(db.DatabaseName()).c_str());
            if (PQstatus(brut) != CONNECTION_OK) {
                std::fprintf(stderr, "%s", PQerrorMessage(brut));
                return 1;
            }
            Timing enr, upsert;
            // Shared by both sides and advanced at each write, so two writes in a row never carry
            // the same hours: 5, 6, 7, then 5 again. The filled days hold 8 hours, so the first
            // write changes them too.
            int tour = 0;
            // The cell text is hours, a plus sign, then overtime: round 4 gives "6+1", which the
            // check query looks for as hrtrav = 6 and hrsup = 1.
            const auto texteDuTour = [](int ATour) {
                return QStringLiteral("%1+%2").arg(5 + ATour % 3).arg(1);
            };
            const QString verifier = QStringLiteral("SELECT count(*) FROM pointage WHERE datesuppression IS "
                                                    "NULL AND datepointage BETWEEN '2026-03-01' "
                                                    "AND '2026-03-31' AND hrtrav = %1 AND hrsup = 1");
            bool ecrituresOk = true;
            const bool enrOk = EnAlternance(
                3,
                [&] {
                    // Reloaded before each edit, untimed, so that the new hours are compared with
                    // what the other side has just written and every cell counts as changed.
                    m.ChargerMois(PointageBancMois, TGUID(), TGUID());
                    const QString t = texteDuTour(tour++);
                    for (int r = 0; r < int(m.Salaries().size()); ++r)
                        for (int j = 1; j <= m.NbJours(); ++j)
                            m.SetCellule(r, j, t);
                    // Read before saving: it is the number of changes handed to Enregistrer, to be
                    // matched by the rows found afterwards.
                    const int modifs = m.NbModifs();
                    Chronometrer(enr, [&] { m.Enregistrer(); });
                    // tour has already moved on, hence the minus one: after the first round it is
                    // 1, and the hours written were 5 + 0.
                    const int ecrits = PointageBancValeur(db, verifier.arg(5 + (tour - 1) % 3)).toInt();
                    ecrituresOk = ecrituresOk && modifs == kSalaries * 31 && ecrits == modifs;
                    return ecrituresOk;
                },
                [&] {
                    // The same rows as one statement over arrays, as fast as the server takes them.
                    const int heures = 5 + tour++ % 3;
                    // Five PostgreSQL array literals filled in step: the same position in each
                    // makes one row. They are built before the timer starts, so only the server's
                    // work and the exchange are measured.
                    std::string ids = "{", dates = "{", hr = "{", hs = "{", motifs = "{";
                    const QString lesIds = PointageBancValeur(
                        db, QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM employe"));
                    const QStringList liste = lesIds.split(QLatin1Char(','));
                    bool premier = true;
                    for (const QString &id : liste)
                        for (int j = 1; j <= 31; ++j) {
                            // The comma goes before every element but the first, since an array
                            // literal may not end with one.
                            if (!premier) {
                                ids += ',';
                                dates += ',';
                                hr += ',';
                                hs += ',';
                                motifs += ',';
                            }
                            premier = false;
                            ids += id.toStdString();
                            dates += QDate(2026, 3, j).toString(Qt::ISODate).toStdString();
                            hr += std::to_string(heures);
                            hs += '1';
                            // Unquoted, NULL in an array literal is a real null and not the word.
                            motifs += "NULL";
                        }
                    for (std::string *s : {&ids, &dates, &hr, &hs, &motifs})
                        *s += '}';
                    // These pointers look into the five strings, which must stay unchanged until
                    // PQexecParams returns.
                    const char *valeurs[5] = {ids.c_str(), dates.c_str(), hr.c_str(), hs.c_str(),
                                              motifs.c_str()};
                    Chronometrer(upsert, [&] {
                        // BEGIN and COMMIT are timed as well, so the cost of making the rows
                        // durable counts here as it does for the model's save.
                        PointageBancCommande(brut, "BEGIN");
                        // The conflict clause needs a unique index on employee and day, and each
                        // pair may occur only once in the arrays, or PostgreSQL refuses to update
                        // the same row twice. Parameter types come from the casts in the
                        // statement.
                        PGresult *r = PQexecParams(
                            brut,
                            "INSERT INTO pointage (employe_id, datepointage, hrtrav, hrsup, motifabsence_id) "
                            "SELECT * FROM unnest($1::uuid[], $2::date[], $3::float8[], $4::float8[], "
                            "$5::uuid[]) "
                            "ON CONFLICT (employe_id, datepointage) DO UPDATE SET hrtrav = EXCLUDED.hrtrav, "
                            "hrsup = EXCLUDED.hrsup, motifabsence_id = EXCLUDED.motifabsence_id, "
                            "datesuppression = NULL",
                            5, nullptr, valeurs, nullptr, nullptr, 0);
                        // An error is only printed here. The COMMIT that follows then rolls back,
                        // the count below finds no row with this round's hours, and the round is
                        // reported as failed.
                        if (PQresultStatus(r) != PGRES_COMMAND_OK)
                            std::fprintf(stderr, "%s", PQerrorMessage(brut));
                        PQclear(r);
                        PointageBancCommande(brut, "COMMIT");
                    });
                    const int ecrits = PointageBancValeur(db, verifier.arg(heures)).toInt();
                    ecrituresOk = ecrituresOk && ecrits == kSalaries * 31;
                    return ecrituresOk;
                });
            PQfinish(brut);
            std::printf("  one multi-row upsert (raw libpq): %8.1f ms wall\n", upsert.wall);
            std::printf("  31,000 changed days saved        : %8.1f ms wall  ratio %.2f (target <= 2)\n",
                        enr.wall, enr.wall / upsert.wall);
            if (!enrOk || !ecrituresOk)
                std::printf("  RESULTS DIFFER: the days written are not the days changed\n");
            // Speed alone is not enough: every round of both sides must also have left exactly the
            // expected rows.
            ok = ok && enrOk && ecrituresOk && enr.wall <= 2 * upsert.wall;
            return ok ? 0 : 1;
        },
        PointageBancRemplissage);
}
