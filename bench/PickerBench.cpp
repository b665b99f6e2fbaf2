// The pickers against the layers they stand on, best of 3 rounds in one run, the side that starts
// alternating from one round to the next; the bench fails when a target is missed or when the two
// sides found other rows (row counts, the article a code finds):
// - first drop-down of a combo grid on a 200,000-row query vs the SQL grid view's own first
//   painted page on the same SQL (target <= 1.3);
// - a typed filter in the drop-down vs the data controller's find on the same rows (<= 1.5);
// - loading 20,000 accounts into the account tree vs reading them with TKvPgSql (<= 2);
// - a barcode lookup among 1,000,000 articles vs one bare indexed equality query (<= 2).
//
// Needs the private cluster's variables (scripts/pg-local env DIR). Makes the database
// "velmor_bench_pickers" on that cluster the first time (about half a minute) and keeps it.
// With --demo DOSSIER [compte] it shows the pickers on a demo dossier (sql/load dossier DB
// --demo), one drop-down open, for a look.

#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PopupEditComptable.h"
#include "kit/KvSearchCodeBarre.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <cstdio>
#include <functional>
#include <tuple>

namespace {

const char *GridSql = "SELECT g AS num, 'Client ' || g AS nom, (g % 1000)::numeric(12,2) AS solde,"
                      " md5(g::text)::uuid AS id FROM generate_series(1, 200000) g";
const QString BenchDb = QStringLiteral("velmor_bench_pickers");

void Exec(TKvPgDataBase *db, const char *sql) {
    TKvPgSql s(db);
    s.SQL().SetText(QString::fromUtf8(sql));
    s.Execute();
}

// The bench database: 20,000 accounts and 1,000,000 articles with four indexed barcodes.
void PrepareDatabase() {
    {
        auto admin = Connect(QStringLiteral("postgres"));
        TKvPgSql s(admin.get());
        s.SQL().SetText(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"));
        s.ParamByName(QStringLiteral("n"))->SetAsString(BenchDb);
        s.Execute();
        if (s.RecordCount() > 0)
            return;
        Exec(admin.get(), "CREATE DATABASE velmor_bench_pickers");
    }
    std::printf("preparing %s ...\n", qPrintable(BenchDb));
    auto db = Connect(BenchDb);
    Exec(db.get(), "CREATE TABLE comptacomptes (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), cpnumero text,"
                   " libcompte text NOT NULL DEFAULT '', actif boolean NOT NULL DEFAULT true)");
    Exec(db.get(),
         "INSERT INTO comptacomptes (cpnumero, libcompte) SELECT (1 + g % 7)::text || lpad(g::text, 6, '0'),"
         " 'Compte n° ' || g FROM generate_series(1, 20000) g");
    Exec(db.get(),
         "CREATE TABLE article (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), codearticle text NOT NULL"
         " DEFAULT '', designation text NOT NULL DEFAULT '', codeabarre text, codeabarre2 text,"
         " codeabarre3 text, codeabarre4 text, datesuppression timestamp)");
    Exec(db.get(),
         "INSERT INTO article (codearticle, designation, codeabarre, codeabarre2, codeabarre3, codeabarre4)"
         " SELECT 'A' || g, 'Article ' || g, (6130000000000 + g)::text, (6140000000000 + g)::text,"
         " CASE WHEN g % 3 = 0 THEN (6150000000000 + g)::text END, NULL FROM generate_series(1, 1000000) g");
    for (const char *col : {"codeabarre", "codeabarre2", "codeabarre3", "codeabarre4"})
        Exec(db.get(),
             QStringLiteral("CREATE INDEX ON article (%1)").arg(QLatin1String(col)).toUtf8().constData());
    Exec(db.get(),
         "CREATE TABLE lot (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), numlot text NOT NULL DEFAULT '',"
         " nom text NOT NULL DEFAULT '', codeart_id uuid, codeabarre text, datesuppression timestamp)");
    Exec(db.get(),
         "INSERT INTO lot (nom, codeart_id, codeabarre) SELECT 'L' || g, NULL, (6190000000000 + g)::text"
         " FROM generate_series(1, 10000) g");
    Exec(db.get(), "CREATE INDEX ON lot (codeabarre)");
    Exec(db.get(), "VACUUM ANALYZE");
}

// Three rounds of two sides, A first in the even rounds and B first in the odd one; the best
// time of each.
std::pair<double, double> BestOf3(const std::function<double()> &a, const std::function<double()> &b) {
    double ba = 1e18, bb = 1e18;
    EnAlternance(
        3,
        [&] {
            ba = std::min(ba, a());
            return true;
        },
        [&] {
            bb = std::min(bb, b());
            return true;
        });
    return {ba, bb};
}

bool Report(const char *what, double mine, double base, const char *baseName, double target) {
    const bool met = mine / base <= target;
    std::printf("%-34s %9.2f ms   %-30s %9.2f ms   ratio %6.3f (target <= %.1f: %s)\n", what, mine, baseName,
                base, mine / base, target, met ? "met" : "MISSED");
    return met;
}

int Demo(const QString &ADossier, bool ACompte) {
    auto db = Connect(ADossier);
    DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
    QWidget form;
    form.setWindowTitle(QStringLiteral("Pièce : choix de l'article et du compte"));
    form.resize(700, 420);
    auto *article = new Tkv7ComboGrid(&form);
    article->setObjectName("cbArticle");
    article->setGeometry(20, 20, 260, 26);
    Tkv7CustomComboGridProperties &p = article->Properties();
    p.SQL =
        QStringList{QStringLiteral("SELECT a.id, a.codearticle, a.designation, a.codeabarre FROM article a"
                                   " WHERE a.datesuppression IS NULL ORDER BY a.codearticle")};
    p.KeyField = "id";
    p.EditField = "designation";
    p.SetButtonAddElem(true);
    p.SetButtonClear(true);
    p.FilterCaption = QStringLiteral("Tous");
    for (auto [name, title, width] :
         {std::tuple{"codearticle", "Code", 80}, std::tuple{"designation", "Désignation", 180},
          std::tuple{"codeabarre", "Code-barres", 120}}) {
        TGridColItem &i = p.GridCols.Add();
        i.Name = name;
        i.Title = QString::fromUtf8(title);
        i.Width = width;
        i.Visible = true;
    }
    auto *compte = new Tkv7PopupEditComptable(&form);
    compte->setGeometry(320, 20, 160, 26);
    compte->setText(QStringLiteral("4456"));
    form.show();
    QTimer::singleShot(300, &form, [&] {
        if (ACompte)
            compte->DropDown();
        else {
            article->DropDown();
            article->View()->DataController()->SetFocusedRecordIndex(1);
        }
    });
    const int rc = BoucleDemo();
    DatabaseAccessor = nullptr;
    return rc;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QStringLiteral("--demo"))
        return Demo(args.at(2), args.contains(QStringLiteral("compte")));
    PrepareDatabase();
    auto db = Connect(BenchDb);
    DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
    QWidget form;
    form.resize(900, 700);
    form.show();

    bool ok = true;
    auto differ = [&](const char *AWhat, int AMine, int ABase) {
        if (AMine == ABase)
            return;
        std::fprintf(stderr, "%s: %d rows against %d\n", AWhat, AMine, ABase);
        ok = false;
    };
    // 1. First drop-down vs the grid's own first page.
    int gridRows = -1, comboRows = -1;
    auto gridPass = [&] {
        QElapsedTimer t;
        t.start();
        TKv7PgSqlGridView view(&form);
        view.setObjectName("v");
        view.SetDatabase(db.get());
        view.SetSQL({QString::fromUtf8(GridSql)});
        view.FillColwWithSqlField();
        view.Columns(1)->SetVisible(true);
        view.Columns(2)->SetVisible(true);
        view.FillGrid();
        view.setGeometry(0, 0, 350, 250);
        view.show();
        WaitForPaint(view.Table()->viewport(), false);
        const double ms = t.nsecsElapsed() / 1e6;
        gridRows = view.DataController()->RecordCount();
        return ms;
    };
    auto makeCombo = [&] {
        auto *c = new Tkv7ComboGrid(&form);
        c->setObjectName("cb");
        c->setGeometry(10, 10, 200, 24);
        c->show();
        c->Properties().SQL = QStringList{QString::fromUtf8(GridSql)};
        c->Properties().KeyField = "id";
        c->Properties().EditField = "nom";
        for (const char *f : {"nom", "solde"}) {
            TGridColItem &i = c->Properties().GridCols.Add();
            i.Name = f;
            i.Title = f;
            i.Visible = true;
        }
        return c;
    };
    auto comboPass = [&] {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<Tkv7ComboGrid> c(makeCombo());
        c->DropDown();
        WaitForPaint(c->View()->Table()->viewport(), false);
        const double ms = t.nsecsElapsed() / 1e6;
        comboRows = c->View()->DataController()->RecordCount();
        c->CloseUp(TDropDownCloseReason::Cancel);
        return ms;
    };
    const auto [combo, grid] = BestOf3(comboPass, gridPass);
    differ("combo grid and grid view", comboRows, gridRows);
    ok = Report("combo grid first drop-down", combo, grid, "grid first page", 1.3) && ok;

    // 2. Typed filter vs the controller's find.
    std::unique_ptr<Tkv7ComboGrid> c(makeCombo());
    c->DropDown();
    int findRows = 0, typedRows = -1;
    auto findPass = [&] {
        TGridDataController *dc = c->View()->DataController();
        QElapsedTimer t;
        t.start();
        dc->SetFindText(QStringLiteral("Client 1999"));
        const double ms = t.nsecsElapsed() / 1e6;
        findRows = dc->FilteredRecordCount();
        dc->SetFindText(QString());
        return ms;
    };
    auto typedPass = [&] {
        c->setText(QStringLiteral("Client 199"));
        c->setCursorPosition(10);
        QElapsedTimer t;
        t.start();
        QTest::keyClick(c->PopupWindow(), Qt::Key_9);
        const double ms = t.nsecsElapsed() / 1e6;
        typedRows = c->View()->DataController()->FilteredRecordCount();
        c->View()->DataController()->SetFindText(QString());
        return ms;
    };
    const auto [typed, find] = BestOf3(typedPass, findPass);
    differ("typed filter and controller find", typedRows, findRows);
    if (findRows == 0)
        differ("controller find", findRows, 1); // a find that finds nothing proves nothing
    c->CloseUp(TDropDownCloseReason::Cancel);
    c.reset();
    ok = Report("typed filter", typed, find, "controller find", 1.5) && ok;

    // 3. Accounts into the tree vs reading them.
    const char *comptes =
        "select p.cpnumero, p.libcompte from comptacomptes p where p.actif IS TRUE order by p.cpnumero";
    int readRows = -1, treeRows = -1;
    auto readPass = [&] {
        QElapsedTimer t;
        t.start();
        auto s = TKvPgSql::CreateRead(db.get(), QString::fromUtf8(comptes));
        s->Execute();
        QString last;
        for (int r = 0; r < s->RecordCount(); ++r)
            last = s->AsString(0, r) + s->AsString(1, r);
        const double ms = t.nsecsElapsed() / 1e6;
        readRows = s->RecordCount();
        return ms;
    };
    Tkv7PopupEditComptable accounts(&form);
    auto treePass = [&] {
        QElapsedTimer t;
        t.start();
        accounts.ChargerComptes();
        const double ms = t.nsecsElapsed() / 1e6;
        treeRows = accounts.CompteCount();
        return ms;
    };
    const auto [tree, read] = BestOf3(treePass, readPass);
    differ("accounts in the tree and read", treeRows, readRows);
    differ("accounts read", readRows, 20000);
    ok = Report("20,000 accounts into the tree", tree, read, "reading them", 2.0) && ok;

    // 4. Barcode lookup vs one bare indexed equality query (both prepared once, then timed).
    auto bare = TKvPgSql::CreateRead(db.get(),
                                     QStringLiteral("SELECT a.id FROM article a WHERE a.codeabarre2 = :cb"));
    const int lookups = 2000;
    // Both sides look up the same codes in the same order, each round; the articles found are
    // compared after the rounds.
    auto code = [](int i) { return QString::number(6140000000000LL + 1 + (i * 7919) % 1000000); };
    std::vector<TGUID> eqFound(lookups), lookupFound(lookups);
    auto eqPass = [&] {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < lookups; ++i) {
            bare->ParamByName(QStringLiteral("cb"))->SetAsString(code(i));
            bare->Execute();
            eqFound[size_t(i)] = bare->Eof() ? TGUID() : bare->AsUuid(0);
        }
        return t.nsecsElapsed() / 1e6 / lookups;
    };
    auto lookupPass = [&] {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < lookups; ++i) {
            QString c = code(i);
            TSearchCodeBarre s(c);
            lookupFound[size_t(i)] = s.Info().CodeArt;
        }
        return t.nsecsElapsed() / 1e6 / lookups;
    };
    const auto [lookup, eq] = BestOf3(lookupPass, eqPass);
    for (int i = 0; i < lookups; ++i)
        if (eqFound[size_t(i)].IsEmpty() || lookupFound[size_t(i)] != eqFound[size_t(i)]) {
            std::fprintf(stderr, "code %s: the lookup found %s, the query %s\n", qPrintable(code(i)),
                         qPrintable(GuidToText(lookupFound[size_t(i)])),
                         qPrintable(GuidToText(eqFound[size_t(i)])));
            ok = false;
            break;
        }
    ok = Report("barcode lookup (per code)", lookup, eq, "indexed equality", 2.0) && ok;
    DatabaseAccessor = nullptr;
    return ok ? 0 : 1;
}
