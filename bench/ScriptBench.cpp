// Speed of the SQL script runner against psql on the same script.
//
// Runs a script of 10,000 statements (a table emptied, then one INSERT per statement) through
// TSqlScriptThread, which sends the whole text at once, and through "psql -X -q -f" on the same
// file, the side that starts alternating from one round to the next; prints the best of each
// over the rounds and the ratio runner / psql (target <= 1.2). After each run the table must hold
// the rows the script wrote (their count and the sum of their keys), or the bench fails.
// The server runs a text sent at once as one transaction, while psql -f commits each statement
// by itself (a disk flush each): so psql runs with -1 (one transaction) every round, the fair
// baseline, and once without it, for the record.
// Arguments: [rounds, default 5]. Needs the private cluster's variables (scripts/pg-local env
// DIR); works in the database "velmor_bench" of that cluster.

#include "bench/BenchSupport.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvScriptSplitter.h"
#include "data/KvSqlScriptThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QString Env(const char *name, const char *def = "") {
    const char *v = std::getenv(name);
    return QString::fromLocal8Bit(v && *v ? v : def);
}

QByteArray ConnString(const QString &db) {
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 client_encoding=UTF8")
        .arg(Env("VELMOR_PGHOST", "127.0.0.1"), Env("VELMOR_PGPORT", "5432"),
             Env("VELMOR_PGUSER", "postgres"), db)
        .toUtf8();
}

// Runs psql on the file, in one transaction or committing each statement; its time in ms, or -1.
double Psql(const QString &AFile, bool AUneTransaction) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), Env("VELMOR_PGHOST", "127.0.0.1"));
    env.insert(QStringLiteral("PGPORT"), Env("VELMOR_PGPORT", "5432"));
    env.insert(QStringLiteral("PGUSER"), Env("VELMOR_PGUSER", "postgres"));
    p.setProcessEnvironment(env);
    QStringList args = {QStringLiteral("-X"), QStringLiteral("-q"),
                        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                        QStringLiteral("-d"), QStringLiteral("velmor_bench"),
                        QStringLiteral("-f"), AFile};
    if (AUneTransaction)
        args.prepend(QStringLiteral("-1"));
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("psql"), args);
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "psql: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

// The table holds what the script wrote: ids 1 to 9,998.
bool Ecrit(TKvPgDataBase &db, const char *ACote) {
    auto q = TKvPgSql::CreateRead(&db, "SELECT count(*), coalesce(sum(id), 0) FROM velmor_bench_script");
    q->Execute();
    const int64_t n = q->AsInt64(0), somme = q->AsInt64(1);
    if (n == 9998 && somme == int64_t(9998) * 9999 / 2)
        return true;
    std::fprintf(stderr, "%s: the table holds %lld rows (sum %lld), 9998 expected\n", ACote, (long long)n,
                 (long long)somme);
    return false;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    {
        TKvPgDataBase admin;
        admin.SetHost(Env("VELMOR_PGHOST", "127.0.0.1"));
        admin.SetPort(Env("VELMOR_PGPORT", "5432").toInt());
        admin.SetUserName(Env("VELMOR_PGUSER", "postgres"));
        admin.SetDatabaseName(QStringLiteral("postgres"));
        admin.SetConnected(true);
        try {
            admin.ExecuteDirect(QStringLiteral("CREATE DATABASE velmor_bench"));
        } catch (const std::exception &) {
            // already there from an earlier run
        }
    }

    QString script = QStringLiteral("CREATE TABLE IF NOT EXISTS velmor_bench_script (id int, label text);\n"
                                    "TRUNCATE velmor_bench_script;\n");
    for (int i = 1; i <= 9998; ++i)
        script += QStringLiteral("INSERT INTO velmor_bench_script VALUES (%1, 'ligne %1');\n").arg(i);
    const int total = CountScriptStatements(script);
    QTemporaryFile file;
    if (!file.open())
        return 1;
    file.write(script.toUtf8());
    file.flush();

    auto db = Connect(QStringLiteral("velmor_bench"));
    std::vector<double> runner, psql;
    auto parRunner = [&] {
        QElapsedTimer t;
        t.start();
        std::atomic<bool> annule{false};
        TSqlScriptThread thread(ConnString(QStringLiteral("velmor_bench")), script, total, nullptr, &annule);
        thread.start();
        thread.wait();
        runner.push_back(t.nsecsElapsed() / 1e6);
        if (thread.IsError()) {
            std::fprintf(stderr, "%s\n", qPrintable(thread.GetErrorMessages().join(QLatin1Char('\n'))));
            return false;
        }
        return Ecrit(*db, "runner");
    };
    auto parPsql = [&] {
        const double ms = Psql(file.fileName(), true);
        if (ms < 0)
            return false;
        psql.push_back(ms);
        return Ecrit(*db, "psql");
    };
    if (!EnAlternance(rounds, parRunner, parPsql))
        return 1;
    const double chaque = Psql(file.fileName(), false);
    const double a = Meilleur(runner), b = Meilleur(psql);
    std::printf("script of %d statements, %d rounds (best)\n", total, rounds);
    std::printf("  runner (one send)   %8.1f ms\n", a);
    std::printf("  psql -1 -f          %8.1f ms\n", b);
    std::printf("  ratio runner / psql %8.2f (target <= 1.20)\n", a / b);
    std::printf("  psql -f (a commit per statement, one run) %8.1f ms\n", chaque);
    return a / b <= 1.2 ? 0 : 1;
}
