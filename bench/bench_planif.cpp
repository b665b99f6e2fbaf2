// The visit planner rebuilding its schedule: 10,000 plan slots (20 field users, 20 successive
// 4-week plans each, 25 slots a plan) read, turned into recurring events and a week painted, as
// after every change, against the bare read of the slots (every value, typed) by the same
// statement. Best of 3
// rounds. Target: time ratio <= 1.3.
//
// Under valgrind --tool=callgrind --collect-atstart=no, each timed section is counted alone and
// dumped under its name ("bare", "planner"): instruction counts hold steady on a loaded machine.
//
// With --demo DATABASE it opens the planner on a dossier holding the demo rows, for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env
// DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "partners/PlanifProspectVente.h"
#include "platform/scheduler/Scheduler.h"
#include "tests/support/PgTest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <algorithm>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

namespace {

constexpr int kUtilisateurs = 20;
constexpr int kPlans = 20;
constexpr int kCreneaux = 25;

void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral(
            "insert into utilisateurs (username, nom) values (current_user, 'Banc');"
            "insert into utilisateurs (username, nom) select 'TERRAIN' || u, 'Terrain ' || u from "
            "generate_series(1, %1) u;"
            "insert into prospecvente (nom, observation) select 'TOURNÉE ' || g, 'Observation ' || g from "
            "generate_series(1, 200) g;"
            "insert into plan_visite (utilisateur_id, nom, cycle_semaines, date_debut, date_fin, "
            "date_ancrage) "
            "select u.id, 'Plan ' || u.nom || ' ' || k, 4, date '2024-01-01' + (k - 1) * 56, "
            "date '2024-01-01' + k * 56 - 1, date '2024-01-01' + (k - 1) * 56 "
            "from utilisateurs u, generate_series(1, %2) k where u.username like 'TERRAIN%';"
            "insert into plan_visite_jour (plan_visite_id, semaine_cycle, jour_semaine, codeprospec_id) "
            "select p.id, (s - 1) / 7 + 1, (s - 1) % 7 + 1, "
            "(select id from prospecvente order by nom offset (s * 7) % 200 limit 1) "
            "from plan_visite p, generate_series(1, %3) s;"
            "analyze plan_visite; analyze plan_visite_jour; analyze prospecvente;")
            .arg(kUtilisateurs)
            .arg(kPlans)
            .arg(kCreneaux));
}

// A timed section counted alone under callgrind (nothing elsewhere).
void CompterDebut() {
#ifdef CALLGRIND_ZERO_STATS
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

void CompterFin([[maybe_unused]] const char *ANom) {
#ifdef CALLGRIND_ZERO_STATS
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(ANom);
#endif
}

int Demo(const QString &ABase) {
    auto db = Connect(ABase);
    DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
    SessionRights::SetAdministrator();
    TPlainifProspecVenteInfoParams p;
    QPointer<TFoBase> w = TFoBase::Create<TFoPlanifprospectVente>(
        nullptr, &p, false, InfoParamsClassOf<TPlainifProspecVenteInfoParams>());
    w->show();
    const int code = BoucleDemo();
    delete w.data();
    DatabaseAccessor = nullptr;
    return code;
}

} // namespace

int main(int argc, char **argv) {
    const bool demo = argc > 2 && QByteArray(argv[1]) == "--demo";
    if (!demo && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a measure, not a window to look at
    QApplication app(argc, argv);
    if (demo)
        return Demo(QString::fromLocal8Bit(argv[2]));

    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_planif"));
    int code = 0;
    {
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
        SessionRights::SetAdministrator();
        std::printf("making %d plan slots...\n", kUtilisateurs * kPlans * kCreneaux);
        Remplir(*db);
        TPlainifProspecVenteInfoParams p;
        std::unique_ptr<TFoBase> w(TFoBase::Create<TFoPlanifprospectVente>(
            nullptr, &p, false, InfoParamsClassOf<TPlainifProspecVenteInfoParams>()));
        w->resize(1445, 800);
        w->show();
        auto *f = static_cast<TFrPlanifProspecVente *>(w->GetFrame());
        TScheduler *s = f->planificateur();
        s->GoToDate(DateTime::EncodeDate(2024, 6, 12));
        WaitForPaint(s);

        Timing bare, planning;
        int lignes = 0;
        for (int round = 0; round < 3; ++round) {
            {
                QElapsedTimer t;
                t.start();
                const double c0 = CpuMs();
                CompterDebut();
                TKvPgSql q(db.get());
                q.SQL().SetText(PlanVisite::RequeteCreneaux());
                q.Prepare();
                q.Execute();
                // Every value read as the planner needs it.
                lignes = 0;
                for (; !q.Eof(); q.Next()) {
                    for (int c : {0, 1, 7, 10})
                        (void)q.AsUuid(c);
                    for (int c : {2, 11, 12})
                        (void)q.AsString(c);
                    for (int c : {3, 8, 9})
                        (void)q.AsInt32(c);
                    for (int c : {4, 5, 6})
                        (void)(q.AsIsNull(c) ? 0 : q.AsDateTime(c));
                    ++lignes;
                }
                CompterFin("bare");
                bare.wall = std::min(bare.wall, double(t.nsecsElapsed()) / 1e6);
                bare.cpu = std::min(bare.cpu, CpuMs() - c0);
            }
            {
                QElapsedTimer t;
                t.start();
                const double c0 = CpuMs();
                CompterDebut();
                f->ChargerVisites();
                WaitForPaint(s);
                CompterFin("planner");
                planning.wall = std::min(planning.wall, double(t.nsecsElapsed()) / 1e6);
                planning.cpu = std::min(planning.cpu, CpuMs() - c0);
            }
        }
        std::printf("visit planner, %d slots, %d events, %d shown in the week:\n", lignes,
                    s->Storage().EventCount(), int(s->Occurrences().size()));
        const double ratio = planning.wall / bare.wall;
        std::printf("  bare %-30s %9.1f ms (%.1f cpu)\n", "read of the slots", bare.wall, bare.cpu);
        std::printf("  %-35s %9.1f ms (%.1f cpu)\n", "events rebuilt, week painted", planning.wall,
                    planning.cpu);
        std::printf("  %-35s %9.3f   (target <= 1.3: %s)\n", "time ratio planner / bare", ratio,
                    ratio <= 1.3 ? "met" : "MISSED");
        code = ratio <= 1.3 ? 0 : 1;
        w.reset();
        DatabaseAccessor = nullptr;
    }
    VelmorTest::DropDatabase(base);
    VelmorTest::DropTestRoles();
    return code;
}
