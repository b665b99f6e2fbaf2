// Reading speed of the statement layer against raw libpq and two other clients.
//
// Reads one 1,000,000-row result (int4, int8, numeric(15,2), text, timestamptz, uuid, bool; the
// numeric, text, timestamptz and uuid columns hold NULLs in some rows) into typed values through:
// (f) TKvPgSql's forward-only reading, (a) TKvPgSql's readers over a whole result, (b0) libpq's
// single-row mode, binary, decoded by hand (the best case: the client never holds the result),
// (b) libpq binary results decoded by hand, (c) libpq text results parsed by hand, (d) libpqxx,
// (e) Qt's QPSQL driver; then runs 10,000 single-row prepared executions through TKvPgSql and
// through raw PQexecPrepared. Every variant runs once per round, the variants taking turns, in the
// reverse order every other round, the heap given back to the system after each (a whole result
// freed leaves the next variant to fault its pages in again); each line gives the best of the
// rounds with the median and slowest beside, the best times' ratio to the baseline and the page
// faults of the best round. The forward-only reading is then judged against (b0) alone, the two
// taking turns for as many rounds again, on wall and client CPU: in the table it follows the whole
// results of the others, whose memory the machine reclaims meanwhile. The bench fails when a
// variant read other values than the baseline or a target is missed.
// Arguments: [rounds, default 5] ["single": skip the bulk read; "forward": only the forward-only
// reading against (b0)].
//
// Needs the private cluster's variables (scripts/pg-local env DIR). The rows are made once in the
// database "velmor_bench" of that cluster.

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"

#include <libpq-fe.h>
#include <pqxx/pqxx>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kRows = 1000000;
constexpr int kSingle = 10000;
const char *const kBulkSql = "SELECT i4, i8, amount, label, at, id, flag FROM velmor_bench_nulls ORDER BY i4";
const char *const kOneSql =
    "SELECT i4, i8, amount, label, at, id, flag FROM velmor_bench_nulls WHERE i4 = $1";

QString Env(const char *name, const char *def = "") {
    const char *v = std::getenv(name);
    return QString::fromLocal8Bit(v && *v ? v : def);
}

std::string ConnString(const char *db) {
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 client_encoding=UTF8")
        .arg(Env("VELMOR_PGHOST", "127.0.0.1"), Env("VELMOR_PGPORT", "5432"),
             Env("VELMOR_PGUSER", "postgres"), QString::fromLatin1(db))
        .toStdString();
}

// What every variant folds its typed values into, so that none can skip work and all can be
// compared.
struct Sum {
    int64_t ints = 0;
    double amounts = 0;
    int64_t textChars = 0;
    double dates = 0;
    uint32_t guids = 0;
    int64_t flags = 0;
    int64_t rows = 0;

    void Add(int32_t i4, int64_t i8, double amount, const QString &label, TDateTime at, const TGUID &id,
             bool flag) {
        ints += i4 + i8;
        amounts += amount;
        textChars += label.size();
        dates += at;
        guids ^= id.D1 ^ id.D4[7];
        flags += flag;
        ++rows;
    }
    bool SameAs(const Sum &o) const {
        auto close = [](double a, double b) {
            return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
        };
        return ints == o.ints && close(amounts, o.amounts) && textChars == o.textChars &&
               close(dates, o.dates) && guids == o.guids && flags == o.flags && rows == o.rows;
    }
};

// ---------------------------------------------------------------------------------------------
// Text forms, for the text-result clients.

int Hex(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

TGUID GuidFromText(const char *p) {
    uint8_t d[16];
    int n = 0;
    for (; *p && n < 32; ++p) {
        if (*p == '-')
            continue;
        if (n % 2 == 0)
            d[n / 2] = uint8_t(Hex(*p) << 4);
        else
            d[n / 2] |= uint8_t(Hex(*p));
        ++n;
    }
    return PgRawToGuid(reinterpret_cast<const char *>(d));
}

int Num(const char *&p, int digits) {
    int v = 0;
    for (int i = 0; i < digits; ++i)
        v = v * 10 + (*p++ - '0');
    return v;
}

// "yyyy-mm-dd hh:mm:ss[.ffffff]+hh" with the session in UTC.
TDateTime TimestampTzFromText(const char *p) {
    const int y = Num(p, 4);
    ++p;
    const int mo = Num(p, 2);
    ++p;
    const int d = Num(p, 2);
    ++p;
    const int h = Num(p, 2);
    ++p;
    const int mi = Num(p, 2);
    ++p;
    const int s = Num(p, 2);
    double frac = 0;
    if (*p == '.') {
        ++p;
        double scale = 0.1;
        while (*p >= '0' && *p <= '9') {
            frac += (*p++ - '0') * scale;
            scale /= 10;
        }
    }
    const TDateTime utc = DateTime::EncodeDate(y, mo, d) + ((h * 60.0 + mi) * 60.0 + s + frac) / 86400.0;
    return UtcToLocalDateTime(utc);
}

// ---------------------------------------------------------------------------------------------
Sum ReadKvPgSql(TKvPgDataBase &db) {
    Sum sum;
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(&db, kBulkSql));
    q->Execute();
    while (!q->Eof()) {
        sum.Add(q->AsInt32(0), q->AsInt64(1), q->AsNumeric(2), q->AsString(3), q->AsDateTime(4), q->AsUuid(5),
                q->AsBoolean(6));
        q->Next();
    }
    return sum;
}

Sum ReadKvPgSqlForward(TKvPgDataBase &db) {
    Sum sum;
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(&db, kBulkSql));
    q->SetForwardOnly(true);
    q->Execute();
    while (!q->Eof()) {
        sum.Add(q->AsInt32(0), q->AsInt64(1), q->AsNumeric(2), q->AsString(3), q->AsDateTime(4), q->AsUuid(5),
                q->AsBoolean(6));
        q->Next();
    }
    return sum;
}

Sum ReadKvPgSqlByName(TKvPgDataBase &db) {
    Sum sum;
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(&db, kBulkSql));
    q->Execute();
    const QString i4 = "i4", i8 = "i8", amount = "amount", label = "label", at = "at", id = "id",
                  flag = "flag";
    while (!q->Eof()) {
        sum.Add(q->AsInt32(i4), q->AsInt64(i8), q->AsNumeric(amount), q->AsString(label), q->AsDateTime(at),
                q->AsUuid(id), q->AsBoolean(flag));
        q->Next();
    }
    return sum;
}

// One binary row decoded by hand, as a program using libpq alone would.
void AddBinaryRow(Sum &sum, const PGresult *r, int row) {
    auto cell = [&](int c) { return PQgetisnull(r, row, c) ? nullptr : PQgetvalue(r, row, c); };
    const char *p0 = cell(0), *p1 = cell(1), *p2 = cell(2), *p3 = cell(3), *p4 = cell(4), *p5 = cell(5),
               *p6 = cell(6);
    sum.Add(p0 ? PgReadI32(p0) : 0, p1 ? PgReadI64(p1) : 0,
            p2 ? PgNumericToDouble(p2, PQgetlength(r, row, 2), 0) : 0,
            p3 ? QString::fromUtf8(p3, PQgetlength(r, row, 3)) : QString(),
            p4 ? UtcToLocalDateTime(PgDateTimeFromMicros(PgReadI64(p4))) : 0, p5 ? PgRawToGuid(p5) : TGUID{},
            p6 && p6[0] != 0);
}

PGresult *Prepared(PGconn *c, const char *name, const char *sql, int nparams) {
    PGresult *r = PQprepare(c, name, sql, nparams, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "prepare: %s", PQerrorMessage(c));
        std::exit(1);
    }
    return r;
}

Sum ReadRaw(PGconn *c, int format) {
    Sum sum;
    PGresult *r = PQexecPrepared(c, format ? "bulk_bin" : "bulk_txt", 0, nullptr, nullptr, nullptr, format);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "exec: %s", PQerrorMessage(c));
        std::exit(1);
    }
    const int n = PQntuples(r);
    for (int row = 0; row < n; ++row) {
        if (format) {
            AddBinaryRow(sum, r, row);
            continue;
        }
        auto cell = [&](int col) { return PQgetisnull(r, row, col) ? nullptr : PQgetvalue(r, row, col); };
        const char *p3 = cell(3), *p4 = cell(4), *p5 = cell(5), *p6 = cell(6);
        const char *p2 = cell(2);
        sum.Add(std::atoi(PQgetvalue(r, row, 0)), std::atoll(PQgetvalue(r, row, 1)),
                p2 ? std::strtod(p2, nullptr) : 0,
                p3 ? QString::fromUtf8(p3, PQgetlength(r, row, 3)) : QString(),
                p4 ? TimestampTzFromText(p4) : 0, p5 ? GuidFromText(p5) : TGUID{}, p6 && p6[0] == 't');
    }
    PQclear(r);
    return sum;
}

// libpq's single-row mode: each row comes as a result of its own, freed once read.
Sum ReadRawSingleRow(PGconn *c) {
    Sum sum;
    if (!PQsendQueryPrepared(c, "bulk_bin", 0, nullptr, nullptr, nullptr, 1) || !PQsetSingleRowMode(c)) {
        std::fprintf(stderr, "single-row: %s", PQerrorMessage(c));
        std::exit(1);
    }
    while (PGresult *r = PQgetResult(c)) {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_SINGLE_TUPLE) {
            AddBinaryRow(sum, r, 0);
        } else if (st != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "single-row: %s", PQresultErrorMessage(r));
            std::exit(1);
        }
        PQclear(r);
    }
    return sum;
}

Sum ReadPqxx(pqxx::connection &c) {
    Sum sum;
    pqxx::nontransaction w(c);
    const pqxx::result r = w.exec(kBulkSql);
    for (const auto &row : r) {
        sum.Add(row[0].as<int>(), row[1].as<long long>(), row[2].is_null() ? 0 : row[2].as<double>(),
                row[3].is_null() ? QString() : QString::fromUtf8(row[3].c_str(), int(row[3].size())),
                row[4].is_null() ? 0 : TimestampTzFromText(row[4].c_str()),
                row[5].is_null() ? TGUID{} : GuidFromText(row[5].c_str()), row[6].as<bool>());
    }
    return sum;
}

Sum ReadQpsql(QSqlDatabase &db) {
    Sum sum;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QString::fromLatin1(kBulkSql))) {
        std::fprintf(stderr, "QPSQL: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    while (q.next()) {
        TGUID g;
        TryTextToGuid(q.value(5).toString(), g);
        const QVariant at = q.value(4);
        sum.Add(q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toDouble(), q.value(3).toString(),
                at.isNull() ? 0 : DateTime::FromQDateTime(at.toDateTime().toLocalTime()), g,
                q.value(6).toBool());
    }
    return sum;
}

// ---------------------------------------------------------------------------------------------
Sum OneRowKvPgSql(TKvPgDataBase &db) {
    Sum sum;
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(&db, QString::fromLatin1(kOneSql)));
    for (int i = 0; i < kSingle; ++i) {
        q->ParamByName("1")->SetAsInteger(1 + (i * 7919) % kRows);
        q->Execute();
        sum.Add(q->AsInt32(0), q->AsInt64(1), q->AsNumeric(2), q->AsString(3), q->AsDateTime(4), q->AsUuid(5),
                q->AsBoolean(6));
    }
    return sum;
}

Sum OneRowRaw(PGconn *c) {
    Sum sum;
    char value[4];
    const char *values[1] = {value};
    const int lengths[1] = {4}, formats[1] = {1};
    for (int i = 0; i < kSingle; ++i) {
        const uint32_t k = uint32_t(1 + (i * 7919) % kRows);
        value[0] = char(k >> 24);
        value[1] = char(k >> 16);
        value[2] = char(k >> 8);
        value[3] = char(k);
        PGresult *r = PQexecPrepared(c, "one_bin", 1, values, lengths, formats, 1);
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
            std::fprintf(stderr, "one: %s", PQerrorMessage(c));
            std::exit(1);
        }
        AddBinaryRow(sum, r, 0);
        PQclear(r);
    }
    return sum;
}

// ---------------------------------------------------------------------------------------------
struct Timing {
    std::vector<double> wall; // per round, seconds: client, network and server
    std::vector<double> cpu;  // per round, this process's CPU seconds: the client's own work
    std::vector<long> faults; // per round, the process's page faults (minor ones included)
    Sum sum;

    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double Wall() const { return *std::min_element(wall.begin(), wall.end()); }
    double Cpu() const { return *std::min_element(cpu.begin(), cpu.end()); }
    double WallMedian() const { return Median(wall); }
    double WallMax() const { return *std::max_element(wall.begin(), wall.end()); }
    long FaultsOfBest() const {
        return faults[size_t(std::min_element(wall.begin(), wall.end()) - wall.begin())];
    }
};

double CpuSeconds() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long Faults() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// Times of each variant over several rounds; the variants take turns within a round, so that a
// busy machine slows them alike, and the order is reversed every other round, so that none always
// finds the server as the same other one left it.
std::vector<Timing> TimeRounds(int runs, const std::vector<std::function<Sum()>> &variants) {
    std::vector<Timing> out(variants.size());
    for (int round = 0; round < runs; ++round) {
        for (size_t n = 0; n < variants.size(); ++n) {
            const size_t v = round % 2 == 0 ? n : variants.size() - 1 - n;
            const long faults = Faults();
            const auto start = std::chrono::steady_clock::now();
            const double cpu = CpuSeconds();
            Sum s = variants[v]();
            const double secs =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            out[v].wall.push_back(secs);
            out[v].cpu.push_back(CpuSeconds() - cpu);
            out[v].faults.push_back(Faults() - faults);
            out[v].sum = s;
            // What the variant freed goes back to the system off the clock, so the next one
            // starts from the same heap whatever ran before it.
            malloc_trim(0);
        }
    }
    return out;
}

void MakeRows() {
    PGconn *admin = PQconnectdb(ConnString("postgres").c_str());
    if (PQstatus(admin) != CONNECTION_OK) {
        std::fprintf(stderr,
                     "cannot connect: %s(start the cluster: scripts/pg-local start DIR; eval "
                     "\"$(scripts/pg-local env DIR)\")\n",
                     PQerrorMessage(admin));
        std::exit(1);
    }
    PGresult *r = PQexec(admin, "SELECT 1 FROM pg_database WHERE datname = 'velmor_bench'");
    const bool exists = PQntuples(r) == 1;
    PQclear(r);
    if (!exists)
        PQclear(PQexec(admin, "CREATE DATABASE velmor_bench"));
    PQfinish(admin);

    PGconn *c = PQconnectdb(ConnString("velmor_bench").c_str());
    r = PQexec(c, "SELECT count(*) FROM velmor_bench_nulls");
    const bool ready = PQresultStatus(r) == PGRES_TUPLES_OK && std::atoi(PQgetvalue(r, 0, 0)) == kRows;
    PQclear(r);
    if (!ready) {
        std::printf("making %d rows...\n", kRows);
        r = PQexec(c, "DROP TABLE IF EXISTS velmor_bench_nulls;"
                      "CREATE TABLE velmor_bench_nulls (i4 int4 PRIMARY KEY, i8 int8, amount numeric(15,2), "
                      "label text, at timestamptz, id uuid, flag bool);"
                      "INSERT INTO velmor_bench_nulls SELECT g, g::int8 * 1000003, "
                      "CASE WHEN g % 7 = 0 THEN NULL ELSE (g * 37 % 100000) / 100.0 + g % 7 END, "
                      "CASE WHEN g % 10 = 0 THEN NULL ELSE 'Article n° ' || g END, "
                      "CASE WHEN g % 13 = 0 THEN NULL ELSE timestamptz '2024-01-01 00:00+00' + g * interval "
                      "'37 seconds' END, "
                      "CASE WHEN g % 11 = 0 THEN NULL ELSE md5(g::text)::uuid END, g % 3 = 0 "
                      "FROM generate_series(1, 1000000) g;"
                      "ANALYZE velmor_bench_nulls;");
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "make rows: %s", PQerrorMessage(c));
            std::exit(1);
        }
        PQclear(r);
    }
    PQfinish(c);
}

bool gOk = true; // every variant read the baseline's values and met its target

// With ACpuToo, the target holds for the client CPU as well as for the wall time.
void Report(const char *label, const Timing &t, const Timing &base, double target = 0, bool ACpuToo = false) {
    const double ratio = t.Wall() / base.Wall();
    const double cpuRatio = t.Cpu() / base.Cpu();
    std::printf("  %-44s %8.1f ms [%7.1f,%7.1f]  x%5.2f   %8.1f ms  x%5.2f %8ld", label, t.Wall() * 1000,
                t.WallMedian() * 1000, t.WallMax() * 1000, ratio, t.Cpu() * 1000, cpuRatio, t.FaultsOfBest());
    if (target > 0) {
        const bool met = ratio <= target && (!ACpuToo || cpuRatio <= target);
        std::printf("   (target <= %.2f%s: %s)", target, ACpuToo ? " wall and CPU" : "",
                    met ? "met" : "MISSED");
        gOk = gOk && met;
    }
    if (!t.sum.SameAs(base.sum)) {
        std::printf("   VALUES DIFFER");
        gOk = false;
    }
    std::printf("\n");
}

void Header(const char *base) {
    std::printf("  %-44s %11s %17s  %6s   %11s  %6s %8s\n", "", "best wall", "[median,slowest]", base,
                "client CPU", base, "faults");
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    MakeRows();

    TKvPgDataBase db;
    db.SetHost(Env("VELMOR_PGHOST", "127.0.0.1"));
    db.SetPort(Env("VELMOR_PGPORT", "5432").toInt());
    db.SetUserName(Env("VELMOR_PGUSER", "postgres"));
    db.SetDatabaseName(QStringLiteral("velmor_bench"));
    db.SetConnected(true);

    PGconn *raw = PQconnectdb(ConnString("velmor_bench").c_str());
    PQclear(PQexec(raw, "SET TimeZone = 'UTC'"));
    PQclear(Prepared(raw, "bulk_bin", kBulkSql, 0));
    PQclear(Prepared(raw, "bulk_txt", kBulkSql, 0));
    PQclear(Prepared(raw, "one_bin", kOneSql, 1));

    pqxx::connection pqxxConn(ConnString("velmor_bench"));
    pqxx::nontransaction(pqxxConn).exec("SET TimeZone = 'UTC'");

    QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
    qdb.setHostName(Env("VELMOR_PGHOST", "127.0.0.1"));
    qdb.setPort(Env("VELMOR_PGPORT", "5432").toInt());
    qdb.setUserName(Env("VELMOR_PGUSER", "postgres"));
    qdb.setDatabaseName(QStringLiteral("velmor_bench"));
    if (!qdb.open()) {
        std::fprintf(stderr, "QPSQL: %s\n", qPrintable(qdb.lastError().text()));
        return 1;
    }

    const bool single = argc > 2 && std::strcmp(argv[2], "single") == 0;
    const bool forwardOnly = argc > 2 && std::strcmp(argv[2], "forward") == 0;
    if (!single && !forwardOnly) {
        std::printf(
            "Bulk read of %d rows (int4, int8, numeric(15,2), text, timestamptz, uuid, bool; with NULLs), "
            "%d rounds:\n",
            kRows, runs);
        Header("/(b0)");
        const std::vector<Timing> t =
            TimeRounds(runs, {[&] { return ReadRawSingleRow(raw); }, [&] { return ReadKvPgSqlForward(db); },
                              [&] { return ReadKvPgSql(db); }, [&] { return ReadKvPgSqlByName(db); },
                              [&] { return ReadRaw(raw, 1); }, [&] { return ReadRaw(raw, 0); },
                              [&] { return ReadPqxx(pqxxConn); }, [&] { return ReadQpsql(qdb); }});
        const Timing &b0 = t[0];
        Report("(f) TKvPgSql forward-only, by column index", t[1], b0);
        Report("(a) TKvPgSql readers, by column index", t[2], b0);
        Report("    TKvPgSql readers, by column name", t[3], b0);
        Report("(b0) libpq single-row mode, decoded by hand", b0, b0);
        Report("(b) libpq binary, decoded by hand", t[4], b0);
        Report("(c) libpq text, parsed by hand", t[5], b0);
        Report("(d) libpqxx", t[6], b0);
        Report("(e) Qt QPSQL", t[7], b0);
        const double ab = t[2].Wall() / t[4].Wall();
        std::printf("  (a) against (b), both holding the whole result: x%.2f (target <= 1.15: %s)\n", ab,
                    ab <= 1.15 ? "met" : "MISSED");
        gOk = gOk && ab <= 1.15;
        std::printf("  (a) faster than (d): %s; faster than (e): %s\n",
                    t[2].Wall() < t[6].Wall() ? "yes" : "NO", t[2].Wall() < t[7].Wall() ? "yes" : "NO");
    }
    if (!single) {
        std::printf("Forward-only reading against (b0), the two alone taking turns, %d rounds:\n", runs);
        Header("/(b0)");
        const std::vector<Timing> f =
            TimeRounds(runs, {[&] { return ReadRawSingleRow(raw); }, [&] { return ReadKvPgSqlForward(db); }});
        Report("(f) TKvPgSql forward-only, by column index", f[1], f[0], 1.15, true);
        Report("(b0) libpq single-row mode, decoded by hand", f[0], f[0]);
        if (forwardOnly) {
            PQfinish(raw);
            return gOk ? 0 : 1;
        }
    }

    std::printf("Single-row prepared executions (%d), %d rounds:\n", kSingle, runs);
    Header("/(b)");
    const std::vector<Timing> s =
        TimeRounds(runs, {[&] { return OneRowRaw(raw); }, [&] { return OneRowKvPgSql(db); }});
    Report("(a) TKvPgSql: parameter, Execute, readers", s[1], s[0], 1.10);
    Report("(b) raw PQexecPrepared, decoded by hand", s[0], s[0]);

    PQfinish(raw);
    return gOk ? 0 : 1;
}
