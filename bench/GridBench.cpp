// Opening an SQL grid on a 1,000,000-row query: time to the first painted page and memory,
// against the bare execution of the same prepared statement in the same run (best of 3 each).
// Targets: grid time / bare time <= 1.3; grid memory <= 1.5 x the libpq result.
//
// Needs the private cluster's variables (scripts/pg-local env DIR); runs on the database
// "postgres" of that cluster. With --demo it shows a small grouped list instead (for a look).

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

const char *Sql = "SELECT g AS num, 'Article ' || g AS libelle, (g % 1000)::numeric(12,2) AS prixvente,"
                  " (g % 50)::float8 AS qtestock, DATE '2024-01-01' + (g % 365) AS dateop,"
                  " md5(g::text)::uuid AS id FROM generate_series(1, 1000000) g";

double RssMb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, rss = 0;
    f >> pages >> rss;
    return double(rss) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::unique_ptr<TKvPgDataBase> Connect() {
    auto db = std::make_unique<TKvPgDataBase>();
    db->SetHost(qEnvironmentVariable("VELMOR_PGHOST", "127.0.0.1"));
    db->SetPort(qEnvironmentVariableIntValue("VELMOR_PGPORT"));
    db->SetUserName(qEnvironmentVariable("VELMOR_PGUSER", "postgres"));
    db->SetDatabaseName(QStringLiteral("postgres"));
    db->SetConnected(true);
    return db;
}

// Counts the paints of the table's viewport.
struct PaintWatch : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

int Demo(TKvPgDataBase *db) {
    TKv7PgSqlGridView view;
    view.setObjectName("view");
    view.SetDatabase(db);
    view.setWindowTitle(QStringLiteral("Liste des articles"));
    auto add = [&](const char *field, const char *caption, int width = 0) {
        TGridColumn *c = view.CreateColumn();
        c->SetName(QStringLiteral("view") + field);
        c->SetCaption(QString::fromUtf8(caption));
        if (width)
            c->SetWidth(width);
        return c;
    };
    add("CODE", "Code", 90);
    add("LIBELLE", "Désignation", 220);
    TGridColumn *cat = add("CATEGORIE", "Catégorie", 120);
    TGridColumn *prix = add("PRIXVENTE", "Prix de vente", 110);
    TGridColumn *qte = add("QTESTOCK", "Qté stock", 90);
    add("TAUXTVA", "Taux TVA", 80);
    add("DATEMAJ", "Mise à jour", 100);
    add("ACTIF", "Actif", 50);
    view.SetSQL(
        {"SELECT 'ART' || lpad(g::text, 4, '0') AS code, (ARRAY['Huile d''olive 1L', 'Semoule fine 5kg',"
         " 'Café moulu 250g', 'Lait UHT 1L', 'Sucre 1kg', 'Dattes Deglet Nour'])[1 + g % 6] || ' n°' || g AS "
         "libelle,"
         " (ARRAY['Épicerie', 'Boissons', 'Frais'])[1 + g % 3] AS categorie, (g * 137.25)::numeric(12,2) AS "
         "prixvente,"
         " (g * 3.5)::float8 AS qtestock, 19.0::float8 AS tauxtva, DATE '2024-01-01' + g AS datemaj,"
         " g % 4 <> 0 AS actif FROM generate_series(1, 40) g"});
    view.FillGrid();
    view.OptionsView().Footer = true;
    prix->SetFooterSummary(TGridSummaryKind::Sum);
    qte->SetFooterSummary(TGridSummaryKind::Sum);
    prix->SetGroupSummary(TGridSummaryKind::Sum);
    view.OptionsChanged();
    view.DataController()->GroupBy(cat);
    view.DataController()->FullExpand();
    view.DataController()->SetGroupExpanded(view.DataController()->RowInfo(0).Group, false);
    view.DataController()->SetFocusedRowIndex(3);
    view.DataController()->SelectRecord(2, true);
    view.DataController()->SelectRecord(14, true);
    view.DataController()->SetFindText(QStringLiteral("lait"));
    view.ShowFindPanel();
    view.resize(1000, 600);
    view.show();
    QTimer::singleShot(qEnvironmentVariableIntValue("VELMOR_DEMO_MS") > 0
                           ? qEnvironmentVariableIntValue("VELMOR_DEMO_MS")
                           : 60000,
                       qApp, &QApplication::quit);
    return qApp->exec();
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    auto db = Connect();
    if (app.arguments().contains(QStringLiteral("--demo")))
        return Demo(db.get());

    // Warm-up: the server's plan cache, Qt's fonts and styles, a first grid.
    {
        TKv7PgSqlGridView warm;
        warm.SetDatabase(db.get());
        warm.SetSQL({"SELECT 1 AS a"});
        warm.FillColwWithSqlField();
        warm.FillGrid();
        warm.resize(1000, 700);
        warm.show();
        warm.repaint();
    }
    double bestBare = 1e9, bestGrid = 1e9, memBare = 0, memGrid = 0;
    for (int round = 0; round < 3; ++round) {
        {
            TKvPgSql sql(db.get());
            sql.SQL().SetText(QString::fromUtf8(Sql));
            const double rss0 = RssMb();
            QElapsedTimer t;
            t.start();
            sql.Prepare();
            sql.Execute();
            const double ms = t.nsecsElapsed() / 1e6;
            bestBare = std::min(bestBare, ms);
            memBare = std::max(memBare, RssMb() - rss0);
            if (sql.RecordCount() != 1000000)
                std::fprintf(stderr, "unexpected row count %d\n", sql.RecordCount());
        }
        {
            const double rss0 = RssMb();
            QElapsedTimer t;
            t.start();
            TKv7PgSqlGridView view;
            view.setObjectName("view");
            view.SetDatabase(db.get());
            view.SetSQL({QString::fromUtf8(Sql)});
            view.FillColwWithSqlField();
            for (int i = 0; i < view.ColumnCount(); ++i)
                view.Columns(i)->SetVisible(true);
            view.FillGrid();
            PaintWatch watch;
            view.Table()->viewport()->installEventFilter(&watch);
            view.resize(1000, 700);
            view.show();
            while (watch.paints == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double ms = t.nsecsElapsed() / 1e6;
            bestGrid = std::min(bestGrid, ms);
            memGrid = std::max(memGrid, RssMb() - rss0);
            if (view.DataController()->RecordCount() != 1000000)
                std::fprintf(stderr, "unexpected grid count\n");
            view.Table()->viewport()->removeEventFilter(&watch);
        }
    }
    std::printf("rows                      1000000\n");
    std::printf("bare prepare+execute      %8.1f ms   result memory %7.1f MB\n", bestBare, memBare);
    std::printf("grid to first paint       %8.1f ms   grid memory   %7.1f MB\n", bestGrid, memGrid);
    std::printf("time ratio                %8.3f   (target <= 1.3)\n", bestGrid / bestBare);
    std::printf("memory ratio              %8.3f   (target <= 1.5)\n", memGrid / memBare);
    return 0;
}
