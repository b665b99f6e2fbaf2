// Speed of the exchange between dossiers, at the size of a large transfer (1,000,000 rows of a
// six-column table unless told otherwise), in one run:
// (a) a reception of the data file by TSaveRestore against the same rows inserted by one prepared
//     TKvPgSql in a plain loop, one savepoint per row, in one transaction (the reception also
//     writes each row under a savepoint); target <= 1.5;
// (b) an export of the table by TSaveRestore (FILLFILEF=) against reading it with TKvPgSql
//     (forward-only) and writing the lines with fwrite in a plain loop; target <= 1.3.
// What a user waits for is the wall time; the processor time of this thread is printed beside it
// (the server's share is not in it). Each time is the best of the rounds, the sides alternating.
// The bench fails when the two sides leave other rows in the table or write other lines.
//
// Arguments: [rows, default 1000000] [rounds, default 2].

#include "bench/BenchSupport.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7SaveRestore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The six values of row i, as the data file holds them.
QStringList BenchRow(int i) {
    return {QString::number(i),
            QStringLiteral("Article n°%1").arg(i),
            QStringLiteral("%1.%2").arg(i % 9000).arg(i % 100),
            QStringLiteral("%1/%2/2024")
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                .arg(1 + i % 12, 2, 10, QLatin1Char('0')),
            i % 7 ? QStringLiteral("Dépôt %1").arg(i % 9) : QStringLiteral("NULL"),
            QString::number(qint64(i) * 977)};
}

QString TableDigest(TKvPgDataBase &ADb) {
    auto q = TKvPgSql::CreateRead(
        &ADb, QStringLiteral("SELECT count(*), md5(string_agg(a::text || b || c::text || d::text || "
                             "coalesce(e, '~') || f::text, ',' ORDER BY a)) FROM bench_echange"));
    q->Execute();
    return q->AsString(0) + u' ' + q->AsString(1);
}

QByteArray FileBody(const QString &APath) {
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = f.readAll();
    return all.mid(all.indexOf('\n') + 1); // without the DATE= line
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    {
        auto admin = Connect(QStringLiteral("postgres"));
        try {
            admin->ExecuteDirect(QStringLiteral("CREATE DATABASE velmor_bench"));
        } catch (const std::exception &) {
            // already there from an earlier run
        }
    }
    auto db = Connect(QStringLiteral("velmor_bench"));
    db->ExecuteDirect(
        QStringLiteral("DROP TABLE IF EXISTS bench_echange; CREATE TABLE bench_echange (a integer, b text, "
                       "c numeric(12, 2), d date, e text, f bigint)"));
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("donnees.csv"));
    {
        QFile f(data);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        QByteArray out = "DATE=lundi\r\nTABLE=BENCH_ECHANGE,INSERT\r\nCHAMPS=A;B;C;D;E;F\r\n";
        for (int i = 0; i < rows; ++i) {
            out += BenchRow(i).join(u';').toUtf8() + "\r\n";
            if (out.size() > (1 << 22)) {
                f.write(out);
                out.clear();
            }
        }
        f.write(out);
    }

    // (a) reception
    Timing engine, plain;
    QString digestEngine, digestPlain;
    auto receive = [&] {
        db->ExecuteDirect(QStringLiteral("TRUNCATE bench_echange"));
        Chronometrer(engine, [&] {
            QStringList errors;
            auto s = TSaveRestore::CreateRestore(db.get(), data, &errors);
            s->Execute();
        });
        digestEngine = TableDigest(*db);
        return true;
    };
    auto insert = [&] {
        db->ExecuteDirect(QStringLiteral("TRUNCATE bench_echange"));
        Chronometrer(plain, [&] {
            TKvPgTransaction t(*db);
            auto q =
                TKvPgSql::CreateWrite(db.get(), QStringLiteral("INSERT INTO bench_echange (a, b, c, d, e, f) "
                                                               "VALUES (:A, :B, :C, :D, :E, :F)"));
            q->Prepare();
            TKvPgParams &p = q->Params();
            for (int i = 0; i < rows; ++i) {
                const QStringList v = BenchRow(i);
                db->SavePoint("ligne");
                for (int c = 0; c < 6; ++c)
                    p[c]->SetValue(v[c] == u"NULL" ? QVariant() : QVariant(v[c]));
                q->Execute();
                q->Close();
                db->ReleaseSavePoint("ligne");
            }
            t.Commit();
        });
        digestPlain = TableDigest(*db);
        return digestPlain == digestEngine || digestEngine.isEmpty();
    };
    const bool okReceive = EnAlternance(rounds, receive, insert) && digestEngine == digestPlain;

    // (b) export, of the table as the reception left it
    const QString outEngine = dir.filePath(QStringLiteral("engine.csv"));
    const QString outPlain = dir.filePath(QStringLiteral("plain.csv"));
    Timing exportEngine, exportPlain;
    auto exportRun = [&] {
        Chronometrer(exportEngine, [&] {
            QStringList errors;
            auto s = TSaveRestore::CreateSave(
                db.get(), outEngine,
                QStringLiteral("TABLE=BENCH_ECHANGE\nSELECT a, b, c, d, e, f FROM bench_echange "
                               "ORDER BY a;\nADDNAMESQL\nFILLFILEF=FALSE")
                    .split(u'\n'),
                &errors);
            s->Execute();
        });
        return true;
    };
    auto readRun = [&] {
        Chronometrer(exportPlain, [&] {
            FILE *f = std::fopen(QFile::encodeName(outPlain).constData(), "wb");
            std::fputs("DATE=\r\nTABLE=BENCH_ECHANGE,INSERT\r\nCHAMPS=a;b;c;d;e;f\r\n", f);
            auto q = TKvPgSql::CreateRead(
                db.get(), QStringLiteral("SELECT a, b, c, d, e, f FROM bench_echange ORDER BY a;"));
            q->SetForwardOnly(true);
            q->Execute();
            QStringList v;
            for (; !q->Eof(); q->Next()) {
                v.clear();
                for (int c = 0; c < 6; ++c)
                    v << (q->AsIsNull(c) ? QStringLiteral("NULL") : q->AsString(c));
                const QByteArray line = v.join(u';').toUtf8() + "\r\n";
                std::fwrite(line.constData(), 1, size_t(line.size()), f);
            }
            std::fclose(f);
        });
        return true;
    };
    EnAlternance(rounds, exportRun, readRun);
    const bool okExport = FileBody(outEngine) == FileBody(outPlain);

    const double ratioReceive = engine.wall / plain.wall;
    const double ratioExport = exportEngine.wall / exportPlain.wall;
    std::printf("reception of %d rows: TSaveRestore %.0f ms (cpu %.0f), plain loop %.0f ms (cpu %.0f): %.2f "
                "(<= 1.5)%s\n",
                rows, engine.wall, engine.cpu, plain.wall, plain.cpu, ratioReceive,
                okReceive ? "" : "  TABLES DIFFER");
    std::printf("export of %d rows: TSaveRestore %.0f ms (cpu %.0f), plain loop %.0f ms (cpu %.0f): %.2f (<= "
                "1.3)%s\n",
                rows, exportEngine.wall, exportEngine.cpu, exportPlain.wall, exportPlain.cpu, ratioExport,
                okExport ? "" : "  FILES DIFFER");
    db->ExecuteDirect(QStringLiteral("DROP TABLE bench_echange"));
    return okReceive && okExport && ratioReceive <= 1.5 && ratioExport <= 1.3 ? 0 : 1;
}
