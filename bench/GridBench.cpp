// Opening an SQL grid on a 1,000,000-row query: time to the first painted page and memory,
// against the bare execution of the same prepared statement in the same run. Two queries: one
// made by the server on the fly (generate_series, mostly server work) and one over a stored table;
// on the stored table, also the first page after sorting by a text column and after grouping by
// a category. Memory (the grid holding every row) is set against the libpq result and against the
// data's payload (the bytes of its cells). Each round alternates which side runs first; each line
// gives the best of 3 rounds with the slowest beside. The bench fails when the grid's row count
// or a sampled cell differs from the bare result, or when a target is missed.
// Targets: grid time / bare time <= 1.3; grid memory <= 2 x the payload.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Needs the private
// cluster's variables (scripts/pg-local env DIR); the stored table is made once in the database
// "velmor_bench" of that cluster. With --demo it shows a small grouped list instead (for a look).

#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "data/KvPgSql.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <thread>

namespace {

const char *SeriesSql = "SELECT g AS num, 'Article ' || g AS libelle, (g % 1000)::numeric(12,2) AS prixvente,"
                        " (g % 50)::float8 AS qtestock, DATE '2024-01-01' + (g % 365) AS dateop,"
                        " md5(g::text)::uuid AS id, (ARRAY['Épicerie', 'Boissons', 'Frais'])[1 + g % 3] AS "
                        "categorie FROM generate_series(1, 1000000) g";
const char *TableSql =
    "SELECT num, libelle, prixvente, qtestock, dateop, id, categorie FROM velmor_bench_grid";

// The stored table: the rows of the generate_series query, written once.
std::unique_ptr<TKvPgDataBase> BenchDatabase() {
    {
        auto admin = Connect(QStringLiteral("postgres"));
        auto q =
            TKvPgSql::CreateRead(admin.get(), "SELECT 1 FROM pg_database WHERE datname = 'velmor_bench'");
        q->Execute();
        if (q->Eof())
            admin->ExecuteDirect(QStringLiteral("CREATE DATABASE velmor_bench"));
    }
    auto db = Connect(QStringLiteral("velmor_bench"));
    auto count = TKvPgSql::CreateRead(
        db.get(),
        "SELECT count(*) FROM pg_class WHERE relname = 'velmor_bench_grid' AND reltuples >= 1000000");
    count->Execute();
    if (count->AsInt64(0) == 0) {
        std::printf("making the stored table...\n");
        db->ExecuteDirect(
            QStringLiteral("DROP TABLE IF EXISTS velmor_bench_grid; CREATE TABLE velmor_bench_grid AS ") +
            QString::fromUtf8(SeriesSql) + QStringLiteral("; ANALYZE velmor_bench_grid;"));
    }
    return db;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Series {
    std::vector<double> v;
    double Best() const { return *std::min_element(v.begin(), v.end()); }
    void Print(const char *label, const char *unit) const {
        std::printf("  %-40s %9.1f %s [median %8.1f, slowest %8.1f]\n", label, Best(), unit, Median(v),
                    *std::max_element(v.begin(), v.end()));
    }
};

// The bytes of every cell of a result: what the rows carry, whatever holds them.
double PayloadMb(PGresult *r) {
    double bytes = 0;
    const int rows = Pq.PQntuples(r), cols = Pq.PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            bytes += Pq.PQgetlength(r, i, j);
    return bytes / (1024.0 * 1024.0);
}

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
    return BoucleDemo();
}

struct Measures {
    Series bare, grid, memBare, memGrid, sorted, grouped;
    double payload = 0;
    bool same = true; // the grid showed the bare result's rows
};

// What a side showed: its row count and two columns of rows at the start, the middle and the end.
struct Shown {
    int count = -1;
    std::vector<std::pair<qlonglong, QString>> cells;
    static std::vector<int> Rows(int ACount) { return {0, 1, ACount / 2, ACount - 1}; }
};

// The grid's rows against the bare result's.
bool SameRows(const Shown &AGrid, const Shown &ABare) {
    if (AGrid.count != ABare.count) {
        std::fprintf(stderr, "the grid holds %d rows, the bare result %d\n", AGrid.count, ABare.count);
        return false;
    }
    for (size_t k = 0; k < ABare.cells.size() && k < AGrid.cells.size(); ++k)
        if (AGrid.cells[k] != ABare.cells[k]) {
            std::fprintf(stderr, "row %d: the grid shows %lld \"%s\", the bare result %lld \"%s\"\n",
                         Shown::Rows(ABare.count)[k], AGrid.cells[k].first, qPrintable(AGrid.cells[k].second),
                         ABare.cells[k].first, qPrintable(ABare.cells[k].second));
            return false;
        }
    return AGrid.cells.size() == ABare.cells.size();
}

// The bare execution: its time, its memory, the row count and the sampled cells.
Shown MeasureBare(TKvPgDataBase *db, const char *sql, Measures &m) {
    TKvPgSql q(db);
    q.SQL().SetText(QString::fromUtf8(sql));
    const double heap0 = HeapMb();
    QElapsedTimer t;
    t.start();
    q.Prepare();
    q.Execute();
    m.bare.v.push_back(t.nsecsElapsed() / 1e6);
    m.memBare.v.push_back(HeapMb() - heap0);
    m.payload = PayloadMb(q.ResultHandle());
    Shown out;
    out.count = q.RecordCount();
    for (int row : Shown::Rows(out.count))
        if (row >= 0 && row < out.count)
            out.cells.emplace_back(q.AsInt64(0, row), q.AsString(1, row));
    return out;
}

// The grid to its first page, then (a grid may fill itself after its first page) every row in
// it: its memory, its row count and cells, sorting, grouping.
Shown MeasureGrid(TKvPgDataBase *db, const char *sql, bool sortAndGroup, Measures &m) {
    const double heap0 = HeapMb();
    QElapsedTimer t;
    t.start();
    TKv7PgSqlGridView view;
    view.setObjectName("view");
    view.SetDatabase(db);
    view.SetSQL({QString::fromUtf8(sql)});
    view.FillColwWithSqlField();
    for (int i = 0; i < view.ColumnCount(); ++i)
        view.Columns(i)->SetVisible(true);
    view.FillGrid();
    view.resize(1000, 700);
    view.show();
    WaitForPaint(view.Table()->viewport());
    m.grid.v.push_back(t.nsecsElapsed() / 1e6);
    TGridDataController *dc = view.DataController();
    QElapsedTimer fill;
    fill.start();
    while (dc->RecordCount() < 1000000 && fill.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    m.memGrid.v.push_back(HeapMb() - heap0);
    Shown out;
    out.count = dc->RecordCount();
    for (int row : Shown::Rows(out.count))
        if (row >= 0 && row < out.count)
            out.cells.emplace_back(dc->Value(row, 0).toLongLong(), dc->Value(row, 1).toString());
    if (!sortAndGroup)
        return out;
    TGridColumn *libelle = nullptr, *categorie = nullptr;
    for (int i = 0; i < view.ColumnCount(); ++i) {
        const QString name = view.Columns(i)->Name().toLower(); // the view's name + the field's
        if (name.endsWith(QLatin1String("libelle")))
            libelle = view.Columns(i);
        else if (name.endsWith(QLatin1String("categorie")))
            categorie = view.Columns(i);
    }
    if (!libelle || !categorie) {
        std::fprintf(stderr, "columns not found\n");
        std::exit(1);
    }
    t.restart();
    dc->SetSort(libelle, TGridSortOrder::Descending);
    WaitForPaint(view.Table()->viewport());
    m.sorted.v.push_back(t.nsecsElapsed() / 1e6);
    dc->ClearSorting();
    t.restart();
    dc->GroupBy(categorie);
    dc->FullExpand();
    WaitForPaint(view.Table()->viewport());
    m.grouped.v.push_back(t.nsecsElapsed() / 1e6);
    return out;
}

// Three rounds, the bare execution first in the even ones, the grid first in the odd ones.
void Measure(TKvPgDataBase *db, const char *sql, bool sortAndGroup, Measures &m) {
    for (int round = 0; round < 3; ++round) {
        Shown bare, grid;
        if (round % 2 == 0) {
            bare = MeasureBare(db, sql, m);
            grid = MeasureGrid(db, sql, sortAndGroup, m);
        } else {
            grid = MeasureGrid(db, sql, sortAndGroup, m);
            bare = MeasureBare(db, sql, m);
        }
        m.same = SameRows(grid, bare) && bare.count == 1000000 && m.same;
    }
}

bool Report(const char *title, const Measures &m) {
    std::printf("%s, 1,000,000 rows, payload %.1f MB:\n", title, m.payload);
    m.bare.Print("bare prepare+execute", "ms");
    m.grid.Print("grid to first paint", "ms");
    m.memBare.Print("libpq result memory", "MB");
    m.memGrid.Print("grid memory", "MB");
    if (!m.sorted.v.empty()) {
        m.sorted.Print("first page sorted by libelle (desc.)", "ms");
        m.grouped.Print("first page grouped by categorie", "ms");
    }
    const double time = m.grid.Best() / m.bare.Best(), mem = m.memGrid.Best() / m.payload;
    std::printf("  %-40s %9.3f   (target <= 1.3: %s)\n", "time ratio grid / bare", time,
                time <= 1.3 ? "met" : "MISSED");
    std::printf("  %-40s %9.3f   (target <= 2: %s)\n", "memory ratio grid / payload", mem,
                mem <= 2 ? "met" : "MISSED");
    std::printf("  %-40s %9.3f\n", "memory: libpq result / payload", m.memBare.Best() / m.payload);
    std::printf("  %-40s %9.3f\n", "memory: grid / libpq result", m.memGrid.Best() / m.memBare.Best());
    std::printf("  %-40s %9s\n", "rows and sampled cells as the bare result", m.same ? "yes" : "NO");
    return m.same && time <= 1.3 && mem <= 2;
}

} // namespace

int main(int argc, char **argv) {
    bool demo = false;
    for (int i = 1; i < argc; ++i)
        demo = demo || QByteArray(argv[i]) == "--demo";
    if (!demo && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a measure, not a window to look at
    QApplication app(argc, argv);
    if (demo)
        return Demo(Connect(QStringLiteral("postgres")).get());
    auto db = BenchDatabase();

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
    Measures series, table;
    Measure(db.get(), SeriesSql, false, series);
    Measure(db.get(), TableSql, true, table);
    const bool a = Report("generate_series query", series);
    const bool b = Report("stored table", table);
    return a && b ? 0 : 1;
}
