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
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/FicheProspects.h"
#include "partners/ListeProspects.h"
#include "tests/support/PgTest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtGui/QScreen>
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
    auto db = Connect(ABase);
    DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
    SessionRights::SetAdministrator();
    QPointer<TFoBase> w;
    if (AQuoi == QLatin1String("fiche") || AQuoi == QLatin1String("nouveau")) {
        TFicheProspectsInfoParams p;
        if (AQuoi == QLatin1String("fiche"))
            p.SetId(TextToGuid(QStringLiteral("{0190a1b2-0245-7000-8001-000000000001}")));
        w = TFoBase::Create<TFoKvFicheProspects>(nullptr, &p, false,
                                                 InfoParamsClassOf<TFicheProspectsInfoParams>());
    } else {
        TListeProspectsInfoParams p;
        w = TFoBase::Create<TFoKvListeProspects>(nullptr, &p, false,
                                                 InfoParamsClassOf<TListeProspectsInfoParams>());
        w->resize(QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize()
                                                : QSize(1000, 700));
    }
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
        return Demo(QString::fromLocal8Bit(argv[2]), argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());

    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_prospects"));
    int code = 0;
    {
        auto db = Connect(base);
        DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
        SessionRights::SetAdministrator();
        std::printf("making %d tours...\n", kTournees);
        Remplir(*db);
        QString sql;
        {
            TListeProspectsInfoParams p;
            std::unique_ptr<TFoBase> w(TFoBase::Create<TFoKvListeProspects>(
                nullptr, &p, false, InfoParamsClassOf<TListeProspectsInfoParams>()));
            sql = static_cast<TFrKvListeProspects *>(w->GetFrame())
                      ->view()
                      ->GetSQL()
                      .join(QStringLiteral("\r\n"));
        }
        Timing bare, liste;
        int lignes = 0;
        for (int round = 0; round < 3; ++round) {
            {
                QElapsedTimer t;
                t.start();
                const double c0 = CpuMs();
                TKvPgSql q(db.get());
                q.SQL().SetText(sql);
                q.Prepare();
                q.ParamByName(QStringLiteral("datedeb"))->SetNull();
                q.ParamByName(QStringLiteral("datefin"))->SetNull();
                q.Execute();
                bare.wall = std::min(bare.wall, double(t.nsecsElapsed()) / 1e6);
                bare.cpu = std::min(bare.cpu, CpuMs() - c0);
                lignes = q.RecordCount();
            }
            TListeProspectsInfoParams p;
            MesurerPremierePage<TFoKvListeProspects, TFrKvListeProspects>(p, liste, lignes);
        }
        std::printf("prospection tours list, %d rows:\n", lignes);
        code = RapporterPremierePage("statement prepare+execute", bare, liste) ? 0 : 1;
        DatabaseAccessor = nullptr;
    }
    VelmorTest::DropDatabase(base);
    return code;
}
