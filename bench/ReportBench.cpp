// Speed of the report layer: a 100 000-row list report (page header of column titles, four texts
// a row, a column footer summing the amounts, "Page n / total" over two passes) prepared and
// written to PDF, against a bare QPdfWriter loop that draws the same texts at the same places in
// the same run. Target: the report within 2 times the bare loop. Each round alternates which side
// runs first; times are the best of the rounds, on the processor time of the thread (wall time
// printed too). The bench fails when the two PDF files do not hold as many words and the same
// texts (pdftotext, poppler-utils; the page sums may differ where the two cut their pages one row
// apart).
//
// With the private cluster's variables set (scripts/pg-local env DIR), the same report also reads
// its rows from a PostgreSQL query component (forward-only), for information.
//
// Arguments: [rounds, default 3] [rows, default 100000]

#include "bench/BenchSupport.h"
#include "kit/KvRptPg.h"
#include "platform/report/ReportBuilder.h"
#include "platform/report/ReportOutputs.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double RowMm = 5;
const double ColLeft[] = {0, 25, 110, 150};
const double ColWidth[] = {25, 85, 40, 40};

struct TRows : TRptUserDataSet {
    int Count = 0;
    int At = 0;
    explicit TRows(int ACount) : Count(ACount) {
        FieldNames = {QStringLiteral("CODE"), QStringLiteral("DESIGNATION"), QStringLiteral("QUANTITE"),
                      QStringLiteral("MONTANT")};
        OnFirst = [this] { At = 0; };
        OnNext = [this] { ++At; };
        OnCheckEOF = [this] { return At >= Count; };
        OnGetValue = [this](const QString &f) -> QVariant {
            if (f == QLatin1String("CODE"))
                return At + 1;
            if (f == QLatin1String("DESIGNATION"))
                return QStringLiteral("Article %1").arg(At + 1);
            if (f == QLatin1String("QUANTITE"))
                return double((At + 1) % 97);
            return (At + 1) * 1.5;
        };
    }
};

void ListReport(TRptReport &r, const QString &ADataSet) {
    TRptBuilder b(r);
    b.Name(QStringLiteral("Liste"));
    TRptPageBuilder p = b.Page(QStringLiteral("Page1"));
    const QString ds = QStringLiteral("<%1.\"%2\">").arg(ADataSet);
    const QString fields[] = {QStringLiteral("CODE"), QStringLiteral("DESIGNATION"),
                              QStringLiteral("QUANTITE"), QStringLiteral("MONTANT")};
    TRptBandBuilder h = p.Band(RptKind::PageHeader, QStringLiteral("Entete"), RowMm);
    TRptBandBuilder m = p.Band(RptKind::MasterData, QStringLiteral("Lignes"), RowMm).DataSet(ADataSet);
    for (int i = 0; i < 4; ++i) {
        h.Text(QStringLiteral("T%1").arg(i), fields[i])
            .At(ColLeft[i], 0, ColWidth[i], 4)
            .Font(QStringLiteral("Arial"), 9, true);
        TRptObjectBuilder t =
            m.Text(QStringLiteral("C%1").arg(i), QLatin1Char('[') + ds.arg(fields[i]) + QLatin1Char(']'))
                .At(ColLeft[i], 0, ColWidth[i], 4)
                .Font(QStringLiteral("Arial"), 9);
        if (i >= 2)
            t.Format(QStringLiteral("0.00")).Align(Qt::AlignRight);
    }
    p.Band(RptKind::ColumnFooter, QStringLiteral("PiedColonne"), RowMm)
        .Text(QStringLiteral("Somme"), QStringLiteral("[SUM(%1)]").arg(ds.arg(fields[3])))
        .At(ColLeft[3], 0, ColWidth[3], 4)
        .Format(QStringLiteral("0.00"))
        .Align(Qt::AlignRight);
    p.Band(RptKind::PageFooter, QStringLiteral("PiedPage"), RowMm)
        .Text(QStringLiteral("NumPage"), QStringLiteral("Page [Page] / [TotalPages]"))
        .At(0, 0, 40, 4);
}

// The same texts drawn straight with QPdfWriter: page header, rows, running sum and page number.
void BareLoop(int ACount, const QString &AFile) {
    QPdfWriter w(AFile);
    const int dpi = 300;
    w.setResolution(dpi);
    w.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    const double k = dpi / 25.4;
    const int rowsPerPage = int((297 - 20 - 3 * RowMm) / RowMm);
    const int pages = (ACount + rowsPerPage - 1) / rowsPerPage;
    QPainter p(&w);
    QFont normal(QStringLiteral("Arial"));
    normal.setPixelSize(int(9 * dpi / 72.0 + 0.5));
    QFont gras = normal;
    gras.setBold(true);
    auto cell = [&](int col, double y, const QString &text, Qt::Alignment a) {
        p.drawText(QRectF((10 + ColLeft[col] + 0.5) * k, y * k, (ColWidth[col] - 1) * k, 4 * k), int(a),
                   text);
    };
    const QString titles[] = {QStringLiteral("CODE"), QStringLiteral("DESIGNATION"),
                              QStringLiteral("QUANTITE"), QStringLiteral("MONTANT")};
    int row = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            w.newPage();
        double y = 10;
        p.setFont(gras);
        for (int i = 0; i < 4; ++i)
            cell(i, y, titles[i], Qt::AlignLeft | Qt::AlignTop);
        y += RowMm;
        p.setFont(normal);
        double sum = 0;
        for (int n = 0; n < rowsPerPage && row < ACount; ++n, ++row) {
            const double montant = (row + 1) * 1.5;
            sum += montant;
            cell(0, y, QString::number(row + 1), Qt::AlignLeft | Qt::AlignTop);
            cell(1, y, QStringLiteral("Article %1").arg(row + 1), Qt::AlignLeft | Qt::AlignTop);
            cell(2, y, QString::number(double((row + 1) % 97), 'f', 2), Qt::AlignRight | Qt::AlignTop);
            cell(3, y, QString::number(montant, 'f', 2), Qt::AlignRight | Qt::AlignTop);
            y += RowMm;
        }
        cell(3, y, QString::number(sum, 'f', 2), Qt::AlignRight | Qt::AlignTop);
        p.drawText(QRectF(10.5 * k, (297 - 10 - RowMm) * k, 39 * k, 4 * k), 0,
                   QStringLiteral("Page %1 / %2").arg(page).arg(pages));
    }
}

Timing Best(int ARounds, const std::function<void()> &AWork) {
    Timing best;
    for (int r = 0; r < ARounds; ++r)
        Chronometrer(best, AWork);
    return best;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    const int count = args.size() > 2 ? std::max(1, args[2].toInt()) : 100000;
    QTemporaryDir dir;
    const QString bare = dir.filePath(QStringLiteral("bare.pdf"));
    const QString report = dir.filePath(QStringLiteral("report.pdf"));

    Timing tBare, tReport;
    size_t pages = 0;
    double prepareCpu = 1e300;
    auto barePass = [&] {
        Chronometrer(tBare, [&] { BareLoop(count, bare); });
        return true;
    };
    auto reportPass = [&] {
        Chronometrer(tReport, [&] {
            TRptReport r;
            ListReport(r, QStringLiteral("DataSet"));
            TRows rows(count);
            TRptEngine e(r);
            e.AddDataSet(QStringLiteral("DataSet"), &rows);
            const double c0 = CpuMs();
            e.PrepareReport();
            prepareCpu = std::min(prepareCpu, CpuMs() - c0);
            pages = e.Prepared().size();
            RptExportPdf(e.Prepared(), report);
        });
        return true;
    };
    EnAlternance(rounds, barePass, reportPass);
    // The same number of words, and the same texts: the page sums may differ where the two cut
    // their pages one row apart.
    const QStringList motsBare = MotsPdf(bare), motsReport = MotsPdf(report);
    auto textes = [](const QStringList &AMots) {
        QStringList t;
        for (const QString &m : AMots) {
            bool nombre = false;
            m.toDouble(&nombre);
            if (!nombre)
                t << m;
        }
        return t;
    };
    if (motsBare.isEmpty() || motsBare.size() != motsReport.size() ||
        textes(motsBare) != textes(motsReport)) {
        std::fprintf(stderr,
                     "the two PDF files differ: %lld words from the bare loop, %lld from the report\n",
                     (long long)motsBare.size(), (long long)motsReport.size());
        for (qsizetype i = 0; i < std::min(motsBare.size(), motsReport.size()); ++i)
            if (motsBare[i] != motsReport[i]) {
                std::fprintf(stderr, "first difference (sorted): \"%s\" against \"%s\"\n",
                             qPrintable(motsBare[i]), qPrintable(motsReport[i]));
                break;
            }
        return 1;
    }
    const double ratio = tReport.cpu / std::max(tBare.cpu, 1e-6);
    std::printf("bare QPdfWriter loop: %d rows %.0f ms cpu (%.0f wall)\n", count, tBare.cpu, tBare.wall);
    std::printf(
        "list report to PDF: %d rows, %zu pages %.0f ms cpu (%.0f wall), of which preparing the pages "
        "%.0f ms cpu; ratio %.2f (target <= 2)\n",
        count, pages, tReport.cpu, tReport.wall, prepareCpu, ratio);
    bool ok = ratio <= 2;

    if (!qEnvironmentVariableIsEmpty("VELMOR_PGPORT")) {
        auto db = Connect(QStringLiteral("postgres"));
        TRptPgComposants pg;
        pg.SetDefaultDatabase(db.get());
        const Timing tQuery = Best(rounds, [&] {
            TRptReport r;
            ListReport(r, QStringLiteral("Requete"));
            TRptObject &q = RptAjouterRequetePg(
                r.AddDataPage(QStringLiteral("Donnees")), QStringLiteral("Requete"),
                QStringLiteral(
                    "SELECT i AS code, 'Article ' || i AS designation, (i % 97)::float8 AS quantite,\n"
                    "       i * 1.5::float8 AS montant FROM generate_series(1, :n::int) i"));
            TRptReport::AddParam(q, {QStringLiteral("n"), QString::number(count), QStringLiteral("Integer")});
            TRptEngine e(r);
            e.PrepareReport();
            RptExportPdf(e.Prepared(), report);
        });
        std::printf("list report from a PostgreSQL query to PDF: %.0f ms cpu (%.0f wall)\n", tQuery.cpu,
                    tQuery.wall);
    }
    if (!ok)
        std::printf("target missed (report within 2 times the bare loop)\n");
    return ok ? 0 : 1;
}
