// Speed of the data files of the export and reception scripts, in one run on one file:
// (a) reading and splitting a data file with TDataFileReader (128 MiB asked, as the scripts do, the
//     reader keeping 1 MiB; lines classified, rows cut into fields, which stay UTF-8 until a field's
//     text is asked for) against a plain std::getline loop; the time with every field turned into
//     text is printed beside it, for information;
// (b) writing the same lines with TCsvWriteFile against a plain fwrite loop.
// Targets: (a) <= 1.5; (b) <= 1.3, on the processor time of the thread (wall time is printed too).
// Each time is the best of the rounds; each round alternates which side runs first. The bench
// fails when the two sides read another number of lines or wrote other bytes.
//
// The file (500 MB unless told otherwise) is made in a temporary folder and removed at the end.
// Arguments: [size in MB, default 500] [rounds, default 3] [folder, default the system's temp].

#include "bench/BenchSupport.h"
#include "exchange/Kv7BigCsvFile.h"
#include "exchange/Kv7DataFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <time.h>
#include <vector>

namespace {

// A pool of rows shaped like an export of articles: codes, labels with accents, amounts, dates,
// GUIDs, booleans, some empty and NULL values, now and then a quoted value holding the separator.
std::vector<std::string> MakeRows(int count) {
    const char *labels[] = {"Huile d'olive 1L", "Semoule fine 5kg",   "Café moulu 250g",      "Lait UHT 1L",
                            "Sucre 1kg",        "Dattes Deglet Nour", "Thé vert à la menthe", "Pâtes n°3"};
    std::vector<std::string> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        char buf[512];
        const bool quoted = i % 50 == 0;
        std::snprintf(
            buf, sizeof buf,
            "ART%06d;%s%s n%d%s;%d.%02d;%d;%02d/%02d/2024;{%08X-1A2B-4C3D-8E9F-%012X};%s;%s;CAT%02d;"
            "Dépôt central;%d",
            i, quoted ? "\"" : "", labels[i % 8], i, quoted ? "; promo\"" : "", 100 + i % 9000, i % 100,
            i % 500, 1 + i % 28, 1 + i % 12, unsigned(i) * 2654435761u, unsigned(i), i % 3 ? "True" : "False",
            i % 7 ? "" : "NULL", i % 40, i * 13 % 100000);
        rows.emplace_back(buf);
    }
    return rows;
}

void Measure(Timing &best, const std::function<void()> &f) {
    QElapsedTimer t;
    t.start();
    const double c0 = CpuMs();
    f();
    best.cpu = std::min(best.cpu, CpuMs() - c0);
    best.wall = std::min(best.wall, double(t.nsecsElapsed()) / 1e6);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 sizeMb = args.size() > 1 ? args[1].toLongLong() : 500;
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;
    QTemporaryDir dir(
        QDir(args.size() > 3 ? args[3] : QDir::tempPath()).filePath(QStringLiteral("velmor-bench-XXXXXX")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    const QString dataPath = dir.filePath(QStringLiteral("donnees.csv"));
    const QString outPath = dir.filePath(QStringLiteral("sortie.csv"));
    const std::string dataStd = QFile::encodeName(dataPath).toStdString();
    const std::string outStd = QFile::encodeName(outPath).toStdString();

    // The lines to write, as each side takes them: QString for the writer, UTF-8 with CR LF for
    // fwrite. The same lines make the data file that is read.
    std::vector<std::string> rows = MakeRows(4096);
    std::vector<QString> rowsQ;
    std::vector<std::string> rowsCrLf;
    for (const std::string &r : rows) {
        rowsQ.push_back(QString::fromStdString(r));
        rowsCrLf.push_back(r + "\r\n");
    }
    const qint64 target = sizeMb * 1000 * 1000;
    std::vector<int> order; // which pooled row each line of the file is
    {
        qint64 bytes = 0;
        const char *head[] = {
            "DATE=lundi 01 janvier 2024 à 10:00:00\r\n", "TABLE=ARTICLES,INSERT\r\n",
            "CHAMPS=CODE;LIBELLE;PRIXVENTE;QTE;DATEMAJ;ID;ACTIF;NOTE;CATEGORIE;DEPOT;NUM\r\n"};
        FILE *f = std::fopen(dataStd.c_str(), "wb");
        for (const char *h : head)
            bytes += qint64(std::fwrite(h, 1, std::strlen(h), f));
        for (size_t i = 0; bytes < target; ++i) {
            const int k = int((i * 2654435761u) % rows.size());
            order.push_back(k);
            bytes += qint64(std::fwrite(rowsCrLf[size_t(k)].data(), 1, rowsCrLf[size_t(k)].size(), f));
        }
        std::fclose(f);
        std::printf("data file                 %8.1f MB, %zu rows\n", double(bytes) / 1e6, order.size());
    }

    // (a) reading. A first getline pass brings the file into the page cache for both sides.
    size_t getlineLines = 0, getlineChars = 0;
    auto getlineLoop = [&] {
        std::ifstream in(dataStd, std::ios::binary);
        std::string line;
        getlineLines = getlineChars = 0;
        while (std::getline(in, line)) {
            ++getlineLines;
            getlineChars += line.size();
        }
    };
    getlineLoop();
    size_t readerLines = 0, readerFields = 0;
    auto readerLoop = [&] {
        TDataFileReader reader(dataPath, 128);
        readerLines = readerFields = 0;
        while (reader.ReadLine()) {
            ++readerLines;
            readerFields += size_t(reader.Cols().Count());
        }
        reader.Close();
    };
    size_t textChars = 0;
    auto textLoop = [&] {
        TDataFileReader reader(dataPath, 128);
        textChars = 0;
        QString text;
        while (reader.ReadLine()) {
            const TDataRow &row = reader.Cols();
            for (qsizetype i = 0; i < row.Count(); ++i) {
                row.Texte(i, text);
                textChars += size_t(text.size());
            }
        }
        reader.Close();
    };
    Timing getlineT, readerT, textT;
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            Measure(getlineT, getlineLoop);
            Measure(readerT, readerLoop);
            Measure(textT, textLoop);
        } else {
            Measure(textT, textLoop);
            Measure(readerT, readerLoop);
            Measure(getlineT, getlineLoop);
        }
    }
    if (readerLines != getlineLines) {
        std::fprintf(stderr, "line counts differ: %zu against %zu\n", readerLines, getlineLines);
        return 1;
    }

    // (b) writing.
    auto fwriteLoop = [&] {
        FILE *f = std::fopen(outStd.c_str(), "wb");
        for (const int k : order)
            std::fwrite(rowsCrLf[size_t(k)].data(), 1, rowsCrLf[size_t(k)].size(), f);
        std::fclose(f);
    };
    auto writerLoop = [&] {
        TCsvWriteFile out(outPath, 128);
        for (const int k : order)
            out.Addline(rowsQ[size_t(k)]);
        out.Close();
    };
    Timing fwriteT, writerT;
    QByteArray fwriteHash, writerHash;
    auto hash = [&] {
        QFile f(outPath);
        QCryptographicHash h(QCryptographicHash::Sha256);
        if (f.open(QIODevice::ReadOnly))
            h.addData(&f);
        return h.result();
    };
    EnAlternance(
        rounds,
        [&] {
            QFile::remove(outPath);
            Measure(fwriteT, fwriteLoop);
            fwriteHash = hash();
            return true;
        },
        [&] {
            QFile::remove(outPath);
            Measure(writerT, writerLoop);
            writerHash = hash();
            return true;
        });
    QFile::remove(outPath);
    QFile::remove(dataPath);
    if (fwriteHash != writerHash) {
        std::fprintf(stderr, "the writer's file differs from the fwrite loop's\n");
        return 1;
    }

    const double readRatio = readerT.cpu / getlineT.cpu;
    const double writeRatio = writerT.cpu / fwriteT.cpu;
    std::printf("                          processor ms    wall ms\n");
    std::printf("getline loop              %10.1f %10.1f   %zu lines\n", getlineT.cpu, getlineT.wall,
                getlineLines);
    std::printf("reader, rows split        %10.1f %10.1f   %zu fields\n", readerT.cpu, readerT.wall,
                readerFields);
    std::printf("read ratio                %10.3f %10.3f   (target <= 1.5)\n", readRatio,
                readerT.wall / getlineT.wall);
    std::printf("reader, fields as text    %10.1f %10.1f   ratio %.3f, %zu characters\n", textT.cpu,
                textT.wall, textT.cpu / getlineT.cpu, textChars);
    std::printf("fwrite loop               %10.1f %10.1f\n", fwriteT.cpu, fwriteT.wall);
    std::printf("TCsvWriteFile             %10.1f %10.1f\n", writerT.cpu, writerT.wall);
    std::printf("write ratio               %10.3f %10.3f   (target <= 1.3)\n", writeRatio,
                writerT.wall / fwriteT.wall);
    return readRatio <= 1.5 && writeRatio <= 1.3 ? 0 : 1;
}
