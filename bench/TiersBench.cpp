// The third-party list and the payments list opened as a user opens them: the window made through
// its class, filled by its frame and shown, to its first painted page, against the bare call of
// the list's function with the same parameter, in the same run. Best of 3 rounds. Target: time
// ratio <= 1.3 for each. Cases: the clients' list over 200,000 third parties with their balances,
// and the payments list of both sides over 500,000 payments and paid documents.
//
// With --demo DATABASE [clients|reglements] it opens one of the lists on that dossier for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/ListeClient.h"
#include "platform/grid/GridDataController.h"
#include "tests/support/PgTest.h"
#include "treasury/ListeRegl.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kTiers = 200000;
constexpr int kReglements = 500000;

// One exercise, a client category, the payment and invoice categories, 200,000 clients; half the
// rows are payments, half invoices paid in part, spread over the clients. The account movements
// and balances follow from the documents as in use.
void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral("insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
                       "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 "
                       "23:59:59', true, "
                       "false);"
                       "insert into catfacture (id, categorie, typex) values "
                       "('00000000-0000-7000-8003-000000000001', 'Facture de vente', 1),"
                       "('00000000-0000-7000-8003-000000000002', 'Règlement client', 13);"
                       "insert into catclient (id, categorie, typex) values "
                       "('00000000-0000-7000-8008-000000000001', 'Clients', 1);"));
    db.ExecuteDirect(
        QStringLiteral("insert into client (id, typex, codeclient, raisonsociale, codecat_id, adresse, "
                       "ville, tel) "
                       "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, "
                       "'C' || lpad(g::text, 6, '0'), 'Client ' || g, "
                       "'00000000-0000-7000-8008-000000000001', g || ' rue des Oliviers', 'Blida', "
                       "'025 ' || g from generate_series(1, %1) g;")
            .arg(kTiers));
    db.ExecuteDirect(
        QStringLiteral(
            "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, ttc, montantpaye, "
            "designation, codeperiode_id) "
            "select case when g % 2 = 0 then 13 else 1 end, "
            "case when g % 2 = 0 then '00000000-0000-7000-8003-000000000002'::uuid else "
            "'00000000-0000-7000-8003-000000000001'::uuid end, 'D' || lpad(g::text, 7, '0'), "
            "timestamp '2026-01-01' + (g % 350) * interval '1 day', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % %2)::text, 12, '0'))::uuid, "
            "(g % 10000) * 1.19, case when g % 2 = 0 then 0 else (g % 10000) * 0.5 end, "
            "'Document ' || g, '00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %1) g; analyze facture; analyze client; analyze soldeactuel;")
            .arg(kReglements)
            .arg(kTiers));
}

struct TCas {
    const char *Nom;
    const char *Sql;
    std::function<QString()> Json;     // the parameter the window sends
    std::function<TFoBase *()> Ouvrir; // the window as the ribbon opens it
    std::function<TKv7PgSqlGridView *(TFoBase *)> Vue;
};

bool Mesurer(TKvPgDataBase &db, const TCas &c) {
    const QString json = c.Json();
    Timing bare, liste;
    int lignes = 0;
    for (int round = 0; round < 3; ++round) {
        {
            QElapsedTimer t;
            t.start();
            const double c0 = CpuMs();
            TKvPgSql q(&db);
            q.SQL().SetText(QString::fromLatin1(c.Sql));
            q.Prepare();
            q.ParamByName(QStringLiteral("param"))->SetAsString(json);
            q.Execute();
            bare.wall = std::min(bare.wall, double(t.nsecsElapsed()) / 1e6);
            bare.cpu = std::min(bare.cpu, CpuMs() - c0);
            lignes = q.RecordCount();
        }
        QElapsedTimer t;
        t.start();
        const double c0 = CpuMs();
        std::unique_ptr<TFoBase> w(c.Ouvrir());
        w->resize(1200, 800);
        w->show();
        TKv7PgSqlGridView *v = c.Vue(w.get());
        WaitForPaint(v->Table()->viewport());
        liste.wall = std::min(liste.wall, double(t.nsecsElapsed()) / 1e6);
        liste.cpu = std::min(liste.cpu, CpuMs() - c0);
        if (v->DataController()->RecordCount() != lignes)
            std::fprintf(stderr, "the list shows %d rows, the function %d\n",
                         v->DataController()->RecordCount(), lignes);
    }
    const double temps = liste.wall / bare.wall;
    std::printf("%s, %d rows:\n", c.Nom, lignes);
    std::printf("  bare function prepare+execute   %9.1f ms (%.1f cpu)\n", bare.wall, bare.cpu);
    std::printf("  window to first painted page    %9.1f ms (%.1f cpu)\n", liste.wall, liste.cpu);
    std::printf("  time ratio window / bare        %9.3f   (target <= 1.3: %s)\n", temps,
                temps <= 1.3 ? "met" : "MISSED");
    return temps <= 1.3;
}

TFoBase *ListeClients() {
    TListeClientInfoParams p;
    p.SetTypeOper(301);
    return TFoBase::Create<TFoKvListeClient>(nullptr, &p, false, InfoParamsClassOf<TListeClientInfoParams>());
}

TFoBase *ListeReglements() {
    TListeReglInfoParams p;
    p.SetTypeOper(0);
    return TFoBase::Create<TFoKvListeRegl>(nullptr, &p, false, InfoParamsClassOf<TListeReglInfoParams>());
}

int Demo(const QString &ABase, const QString &AListe) {
    auto db = Connect(ABase);
    DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
    TMetadataRegistry::GetInstance()->LoadFromDatabase();
    // The window frees itself when it closes.
    QPointer<TFoBase> w(AListe == QLatin1String("reglements") ? ListeReglements() : ListeClients());
    w->resize(
        qEnvironmentVariableIntValue("VELMOR_DEMO_W") > 0 ? qEnvironmentVariableIntValue("VELMOR_DEMO_W")
                                                          : 1000,
        qEnvironmentVariableIntValue("VELMOR_DEMO_H") > 0 ? qEnvironmentVariableIntValue("VELMOR_DEMO_H")
                                                          : 700);
    w->show();
    const int code = BoucleDemo();
    delete w.data();
    DatabaseAccessor = nullptr;
    return code;
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, Demo, QStringLiteral("bench_tiers"), false, [](TKvPgDataBase &db) {
        std::printf("making %d third parties and %d documents...\n", kTiers, kReglements);
        Remplir(db);
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        const TCas cas[] = {
            {"clients' list, default filters", "SELECT * FROM LISTECLIENTS(:param::jsonb)",
             [] {
                 std::unique_ptr<TFoBase> w(ListeClients());
                 return ParametreListeClients(*static_cast<TListeClientInfoParams *>(w->GetInfoParams()))
                     ->ToJson();
             },
             ListeClients, [](TFoBase *w) { return static_cast<TFrKvListeClient *>(w->GetFrame())->view(); }},
            {"payments list of both sides, default filters", "SELECT * FROM DOCREGLEMENT(:param)",
             [] {
                 std::unique_ptr<TFoBase> w(ListeReglements());
                 return ParametreDocReglement(*static_cast<TListeReglInfoParams *>(w->GetInfoParams()))
                     ->ToJson();
             },
             ListeReglements,
             [](TFoBase *w) { return static_cast<TFrKvListeRegl *>(w->GetFrame())->view(); }},
        };
        bool ok = true;
        for (const TCas &c : cas)
            ok = Mesurer(db, c) && ok;
        return ok ? 0 : 1;
    });
}
