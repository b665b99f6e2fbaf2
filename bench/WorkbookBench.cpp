// Reading a workbook of 100,000 rows × 10 columns (texts, numbers, dates, written by openpyxl
// with shared strings, as users receive them) with the workbook layer, against openpyxl reading
// the same file in read-only mode, in the same run. Target: the layer in at most 0.5 times
// openpyxl's processor time. Each round alternates which side runs first; the best of the rounds
// is kept for each. The bench fails when the two sides see another count of cells or another sum
// of the numbers.
//
// Arguments: [rounds, default 3].

#include "bench/BenchSupport.h"
#include "platform/workbook/Workbook.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <cmath>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;

// Debian's interpreter, whose packages hold openpyxl (another python3 may come first in PATH).
QByteArray WbBenchPython(const QString &AScript, bool &AOk) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), AScript});
    AOk = p.waitForFinished(1800000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!AOk)
        std::fprintf(stderr, "python3: %s\n", p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clients.xlsx"));
    bool ok = false;
    WbBenchPython(
        QStringLiteral(
            "import datetime, openpyxl\n"
            "wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('Clients')\n"
            "ws.append(['Code', 'Nom', 'Ville', 'Solde', 'Plafond', 'Le', 'Remise', 'Tel', 'Note', 'N'])\n"
            "villes = ['Alger', 'Oran', 'Constantine', 'Annaba', 'Blida', 'Sétif']\n"
            "d0 = datetime.datetime(2024, 1, 1)\n"
            "for i in range(1, %1):\n"
            "    ws.append(['C%06d' % i, 'Client numéro %d' % i, villes[i % 6], i * 1.25, 50000,\n"
            "               d0 + datetime.timedelta(days=i % 700), (i % 20) / 100.0,\n"
            "               '0550%06d' % i, 'note %d' % (i % 97), i])\n"
            "wb.save(r'%2')\n")
            .arg(kRows)
            .arg(file),
        ok);
    if (!ok)
        return 1;

    Timing layer, openpyxl;
    qint64 layerCells = 0, pyCells = 0;
    double layerSum = 0, pySum = 0;
    const bool same = EnAlternance(
        rounds,
        [&] {
            Chronometrer(layer, [&] {
                TWorkbook wb;
                wb.LoadFromFile(file);
                layerCells = 0;
                layerSum = 0;
                for (const auto &row : wb.Sheet(0)->Rows())
                    for (const TWbCell &c : row) {
                        if (c.Value.isNull())
                            continue;
                        ++layerCells;
                        if (c.Value.typeId() == QMetaType::Double)
                            layerSum += c.Value.toDouble();
                    }
            });
            return true;
        },
        [&] {
            bool pyOk = false;
            const QByteArray out = WbBenchPython(
                QStringLiteral("import time, datetime, openpyxl\n"
                               "c0 = time.process_time()\n"
                               "wb = openpyxl.load_workbook(r'%1', read_only=True)\n"
                               "n = 0; s = 0.0\n"
                               "for row in wb['Clients'].iter_rows(values_only=True):\n"
                               "    for v in row:\n"
                               "        if v is None: continue\n"
                               "        n += 1\n"
                               "        if isinstance(v, (int, float)) and not isinstance(v, bool): s += v\n"
                               "print(n, repr(s), (time.process_time() - c0) * 1000.0)\n")
                    .arg(file),
                pyOk);
            if (!pyOk)
                return false;
            const QList<QByteArray> f = out.trimmed().split(' ');
            if (f.size() != 3)
                return false;
            pyCells = f[0].toLongLong();
            pySum = f[1].toDouble();
            openpyxl.cpu = std::min(openpyxl.cpu, f[2].toDouble());
            return true;
        });
    const bool equal =
        same && layerCells == pyCells && std::fabs(layerSum - pySum) <= 1e-6 * std::fabs(pySum);
    std::printf("workbook: %d × %d xlsx (openpyxl, shared strings), %d rounds\n", kRows, kCols, rounds);
    std::printf("  layer     %8.0f ms CPU (%8.0f ms wall), %lld cells, sum %.2f\n", layer.cpu, layer.wall,
                layerCells, layerSum);
    std::printf("  openpyxl  %8.0f ms CPU (read-only mode), %lld cells, sum %.2f\n", openpyxl.cpu, pyCells,
                pySum);
    std::printf("  ratio     %.3f (target <= 0.5)\n", layer.cpu / openpyxl.cpu);
    if (!equal) {
        std::fprintf(stderr, "workbook: the two readers differ\n");
        return 1;
    }
    return layer.cpu <= 0.5 * openpyxl.cpu ? 0 : 1;
}
