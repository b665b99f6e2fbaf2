// Cost of the editable dataset over a stored table of 200,000 rows (uuid key, two texts, numeric,
// float8, timestamptz, int4; NULLs in some rows), in the same run as the bare statement:
//  - opening the dataset against the raw SELECT (libpq's PQexecPrepared, binary, nothing decoded)
//    on the same connection: target <= 1.3;
//  - Edit/Post of 1,000 rows (two fields each), all cached, nothing written;
//  - ApplyUpdates of those 1,000 modifications, shown as its writes (one prepared UPDATE run 1,000
//    times in one transaction) apart from the re-read of the whole SELECT that follows them,
//    measured as a Refresh of the same dataset right after.
// The raw SELECT and the Open alternate which runs first from one round to the next. Each line
// gives the best of the rounds with the median and slowest beside. The bench fails when the
// dataset holds other rows than the raw SELECT (count, or the code of its first and last rows),
// when its changes are not the ones made, or when the target is missed.
// Arguments: [rounds, default 5]. Needs the private cluster's variables (scripts/pg-local env DIR);
// the table is made once in the database "velmor_bench" of that cluster.

#include "bench/BenchSupport.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgLib.h"
#include "data/KvPgSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 200000;
constexpr int kEdits = 1000;
const char *const kSelect =
    "SELECT id, code, libelle, prix, qte, datemaj, version FROM velmor_bench_fiches ORDER BY code";

void MakeRows() {
    auto admin = Connect(QStringLiteral("postgres"));
    auto exists =
        TKvPgSql::CreateRead(admin.get(), "SELECT 1 FROM pg_database WHERE datname = 'velmor_bench'");
    exists->Execute();
    if (exists->Eof())
        admin->ExecuteDirect(QStringLiteral("CREATE DATABASE velmor_bench"));
    auto db = Connect(QStringLiteral("velmor_bench"));
    db->ExecuteDirect(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS velmor_bench_fiches (id uuid PRIMARY KEY, code text NOT NULL, "
        "libelle text, prix numeric(15,2), qte float8, datemaj timestamptz, version int4 NOT NULL DEFAULT "
        "0)"));
    auto count = TKvPgSql::CreateRead(db.get(), "SELECT count(*) FROM velmor_bench_fiches");
    count->Execute();
    if (count->AsInt64(0) == kRows)
        return;
    std::printf("making %d rows...\n", kRows);
    db->ExecuteDirect(QStringLiteral(
        "TRUNCATE velmor_bench_fiches;"
        "INSERT INTO velmor_bench_fiches SELECT md5(g::text)::uuid, 'ART' || lpad(g::text, 7, '0'), "
        "CASE WHEN g % 10 = 0 THEN NULL ELSE 'Article n° ' || g END, "
        "CASE WHEN g % 7 = 0 THEN NULL ELSE (g * 37 % 100000) / 100.0 END, (g % 50)::float8, "
        "timestamptz '2024-01-01 00:00+00' + g * interval '37 seconds', 0 FROM generate_series(1, 200000) g;"
        "ANALYZE velmor_bench_fiches;"));
}

struct Times {
    std::vector<double> ms;
    double Best() const { return *std::min_element(ms.begin(), ms.end()); }
    double Median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    void Print(const char *label) const {
        std::printf("  %-48s %9.1f ms [median %8.1f, slowest %8.1f]\n", label, Best(), Median(),
                    *std::max_element(ms.begin(), ms.end()));
    }
};

double Ms(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    MakeRows();
    auto db = Connect(QStringLiteral("velmor_bench"));

    // The raw SELECT: one named statement executed with binary results, its rows left undecoded.
    PGresult *prep = Pq.PQprepare(db->Handle(), "bench_raw_select", kSelect, 0, nullptr);
    if (Pq.PQresultStatus(prep) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "prepare: %s", Pq.PQresultErrorMessage(prep));
        return 1;
    }
    Pq.PQclear(prep);

    Times raw, open, edit, apply, reread;
    for (int round = 0; round < rounds; ++round) {
        int rawCount = -1;
        QByteArray rawFirst, rawLast; // the code (column 1) of the first and last rows
        auto rawSelect = [&] {
            QElapsedTimer t;
            t.start();
            PGresult *r =
                Pq.PQexecPrepared(db->Handle(), "bench_raw_select", 0, nullptr, nullptr, nullptr, 1);
            raw.ms.push_back(Ms(t));
            rawCount = Pq.PQntuples(r);
            if (rawCount > 0) {
                rawFirst = QByteArray(Pq.PQgetvalue(r, 0, 1), Pq.PQgetlength(r, 0, 1));
                rawLast = QByteArray(Pq.PQgetvalue(r, rawCount - 1, 1), Pq.PQgetlength(r, rawCount - 1, 1));
            }
            Pq.PQclear(r);
        };
        if (round % 2 == 0)
            rawSelect();
        TKvPgDataSet ds;
        ds.SetDatabase(db.get());
        ds.SetSQL(QString::fromLatin1(kSelect));
        ds.SetSQLUpdate(
            QStringLiteral("UPDATE velmor_bench_fiches SET libelle = :libelle, prix = :prix, qte = :qte, "
                           "version = :version + 1 WHERE id = :id"));
        ds.Prepare(); // as the raw SELECT, whose statement is made before the timing
        {
            QElapsedTimer t;
            t.start();
            ds.Open();
            open.ms.push_back(Ms(t));
        }
        if (round % 2 == 1)
            rawSelect();
        {
            ds.Last();
            const QString last = ds.FieldByName(QStringLiteral("code"))->AsString();
            ds.First();
            const QString first = ds.FieldByName(QStringLiteral("code"))->AsString();
            if (rawCount != kRows || ds.RecordCount() != rawCount || first.toUtf8() != rawFirst ||
                last.toUtf8() != rawLast) {
                std::fprintf(stderr,
                             "the dataset holds %d rows (%s..%s), the raw SELECT %d (%s..%s), %d expected\n",
                             ds.RecordCount(), qPrintable(first), qPrintable(last), rawCount,
                             rawFirst.constData(), rawLast.constData(), kRows);
                return 1;
            }
        }
        {
            QElapsedTimer t;
            t.start();
            TField *prix = ds.FieldByName(QStringLiteral("prix"));
            TField *libelle = ds.FieldByName(QStringLiteral("libelle"));
            for (int i = 0; i < kEdits; ++i) {
                ds.Edit();
                prix->SetAsFloat(round * 10.0 + i / 4.0);
                libelle->SetAsString(QStringLiteral("Article modifié %1").arg(i));
                ds.Post();
                ds.Next();
            }
            edit.ms.push_back(Ms(t));
        }
        if (ds.ChangeCount() != kEdits) {
            std::fprintf(stderr, "unexpected change count %d\n", ds.ChangeCount());
            return 1;
        }
        {
            QElapsedTimer t;
            t.start();
            ds.ApplyUpdates();
            apply.ms.push_back(Ms(t));
        }
        {
            QElapsedTimer t;
            t.start();
            ds.Refresh();
            reread.ms.push_back(Ms(t));
        }
    }

    std::printf("TKvPgDataSet on %d rows (uuid, text, text, numeric(15,2), float8, timestamptz, int4; with "
                "NULLs), %d rounds:\n",
                kRows, rounds);
    std::printf("  %-48s %12s\n", "", "best");
    raw.Print("raw SELECT (PQexecPrepared, binary)");
    open.Print("dataset Open");
    const double ratio = open.Best() / raw.Best();
    std::printf("  %-48s %9.3f    (target <= 1.3: %s)\n", "Open / raw SELECT", ratio,
                ratio <= 1.3 ? "met" : "MISSED");
    edit.Print("Edit/Post of 1,000 rows (cached)");
    apply.Print("ApplyUpdates of 1,000 modifications, whole");
    reread.Print("  of which the re-read of the SELECT (Refresh)");
    std::printf("  %-48s %9.1f ms\n", "  of which the writes (whole - re-read)",
                apply.Best() - reread.Best());
    return ratio <= 1.3 ? 0 : 1;
}
