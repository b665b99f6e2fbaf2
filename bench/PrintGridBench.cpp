// Speed of grid printing, each against a plain loop doing the same work, timed in the same run:
//  - the list report of a 100 000-row grid (four columns, two passes, sums in the footer) laid
//    out and written as PDF, against a bare QPdfWriter loop drawing the same texts at the same
//    places (target: at most 2 times);
//  - the CSV lines of the header menu's export for 1 000 000 records, written as a file, against
//    reading the same cells and writing them in a plain loop (target: at most 1.5 times).
// Each round alternates which side runs first; each time is the best of the rounds, on the
// processor time of the thread (wall time printed). The bench fails when a target is missed, when
// the plain loop's PDF words are not all in the list report's, or when the header menu's CSV
// file does not end with the plain loop's lines (it may begin with a line of titles).
// Run with QT_QPA_PLATFORM=offscreen on a machine without a screen.
//
// Arguments: [rounds, default 3]

#include "bench/BenchSupport.h"
#include "kit/Kv7PrintGrid.h"
#include "kit/KvGridHeaderPopupMenu.h"
#include "platform/FormatFloat.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/ReportOutputs.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>

namespace {

class Source : public TGridDataSource {
public:
    int Count = 0;
    int GetRecordCount() override { return Count; }
    QVariant GetValue(int r, int item) override {
        switch (item) {
        case 0:
            return QStringLiteral("FV-%1").arg(r);
        case 1:
            return QStringLiteral("Client %1").arg(r % 997);
        case 2:
            return r % 50;
        default:
            return 10.25 * (r % 1000);
        }
    }
};

struct Grille {
    TGridTableView view;
    Source source;
    explicit Grille(int ACount) {
        const char *noms[] = {"NUMERO", "CLIENT", "QTE", "MONTANT"};
        for (const char *n : noms) {
            TGridColumn *c = view.CreateColumn();
            c->SetName(QString::fromLatin1(n));
            c->SetCaption(QString::fromLatin1(n));
            c->SetWidth(100);
        }
        view.Columns(2)->SetValueType(TGridValueType::Integer);
        view.Columns(3)->SetValueType(TGridValueType::Float);
        view.Columns(3)->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("#,##0.00"));
        source.Count = ACount;
        view.DataController()->SetCustomDataSource(&source);
        source.DataChanged();
    }
};

// The same texts at the same places as the prepared pages, drawn by hand.
void PdfNu(Grille &g, const QString &AFile) {
    QPdfWriter w(AFile);
    w.setResolution(300);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    const double k = 300 / 25.4;
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(int(8.25 * k * 25.4 / 72));
    p.setFont(f);
    const double largeur = 190.0 / 4;
    double y = 20;
    for (int r = 0; r < g.source.Count; ++r) {
        if (y > 270) {
            w.newPage();
            y = 20;
        }
        for (int c = 0; c < 4; ++c) {
            const QVariant v = g.source.GetValue(r, c);
            const QString t = c == 3 ? FormatFloat(QStringLiteral("#,##0.00"), v.toDouble()) : v.toString();
            p.drawText(QRectF((10 + c * largeur) * k, y * k, largeur * k, 4 * k), Qt::AlignLeft, t);
        }
        y += 4;
    }
}

void CsvNu(Grille &g, const QString &AFile) {
    QFile f(AFile);
    f.open(QIODevice::WriteOnly);
    QByteArray out;
    for (int r = 0; r < g.source.Count; ++r) {
        QStringList l;
        for (int c = 0; c < 4; ++c) {
            const QVariant v = g.view.DataController()->Value(r, c);
            l << (c < 2 ? QLatin1Char('"') + v.toString() + QLatin1Char('"') : v.toString());
        }
        out += l.join(QLatin1Char(';')).toUtf8();
        out += "\r\n";
    }
    f.write(out);
}

void CsvMenu(Grille &g, const QString &AFile) {
    QFile f(AFile);
    f.open(QIODevice::WriteOnly);
    f.write(TkvGridStdHeaderMenu::OctetsCsv(&g.view));
}

bool Rapport(const char *ANom, const Timing &AMesure, const Timing &ABase, double ACible) {
    const double ratio = AMesure.cpu / ABase.cpu;
    std::printf(
        "%-34s %9.0f ms (wall %6.0f)  plain loop %7.0f ms (wall %6.0f)  ratio %.2f  target <= %.1f  %s\n",
        ANom, AMesure.cpu, AMesure.wall, ABase.cpu, ABase.wall, ratio, ACible,
        ratio <= ACible ? "met" : "MISSED");
    return ratio <= ACible;
}

QByteArray Octets(const QString &AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    bool ok = true;
    {
        Grille g(100000);
        const QString a = dir.filePath(QStringLiteral("liste.pdf")),
                      b = dir.filePath(QStringLiteral("nu.pdf"));
        Timing liste, nu;
        EnAlternance(
            rounds,
            [&] {
                Chronometrer(liste, [&] {
                    TKv7ListeGrille l(&g.view, QStringLiteral("Factures"));
                    RptExportPdf(l.Preparer(), a, QStringLiteral("Factures"));
                });
                return true;
            },
            [&] {
                Chronometrer(nu, [&] { PdfNu(g, b); });
                return true;
            });
        const QStringList motsNu = MotsPdf(b), motsListe = MotsPdf(a);
        if (motsNu.isEmpty() || !SousSuite(motsNu, motsListe)) {
            std::fprintf(stderr,
                         "the list report's PDF lacks texts of the plain loop's (%lld and %lld words)\n",
                         (long long)motsListe.size(), (long long)motsNu.size());
            return 1;
        }
        ok = Rapport("list report, 100 000 rows, PDF", liste, nu, 2.0) && ok;
    }
    {
        Grille g(1000000);
        const QString a = dir.filePath(QStringLiteral("menu.csv")),
                      b = dir.filePath(QStringLiteral("nu.csv"));
        Timing menu, nu;
        EnAlternance(
            rounds,
            [&] {
                Chronometrer(menu, [&] { CsvMenu(g, a); });
                return true;
            },
            [&] {
                Chronometrer(nu, [&] { CsvNu(g, b); });
                return true;
            });
        const QByteArray octetsMenu = Octets(a), octetsNu = Octets(b);
        if (octetsNu.isEmpty() || !octetsMenu.endsWith(octetsNu) ||
            octetsMenu.size() - octetsNu.size() > 200) {
            std::fprintf(stderr, "the two CSV files differ (%lld and %lld bytes)\n",
                         (long long)octetsMenu.size(), (long long)octetsNu.size());
            return 1;
        }
        ok = Rapport("CSV of the header menu, 1 000 000", menu, nu, 1.5) && ok;
    }
    return ok ? 0 : 1;
}
