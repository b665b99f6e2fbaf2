// What the stock rules of the dossier database cost the user.
//  1. Saving a 1,000-line invoice as the document editor does (one transaction, the header, then
//     one prepared insert a line) with its movements and current stock, against the same save
//     with the stock rules switched off (the dossier's other rules run on both sides): at most 1.3
//     times, the medians of the rounds on the wall clock; the server's CPU time and the best
//     round are printed beside them, and the machine's load. Switching the rules on or off makes
//     the server plan the statements of the tables again: a small save after each switch makes
//     those plans, as the saves a user's session makes one after the other have them made.
//  2. The full recalculation (recalcul_stock) of an exercise of 1,000,000 lines, against one
//     INSERT ... SELECT of the same movements into the emptied table: at most 2 times.
// It fails when a target is missed or when the figures differ: each invoice's lines against what
// was sent, its movements against its lines (none without the rules), the current stock the
// incremental rules left against a full recalculation, and each recalculation of the large
// exercise against the first.
// Usage: bench_mouvements_stock [ROUNDS] [LINES_OF_THE_EXERCISE], with the cluster's variables.
#include "bench/BenchSupport.h"
#include "tests/support/PgTest.h"

#include <libpq-fe.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string ConnString(const QString &ABase) {
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
        .arg(qEnvironmentVariable("VELMOR_PGHOST", QStringLiteral("127.0.0.1")),
             qEnvironmentVariable("VELMOR_PGPORT"),
             qEnvironmentVariable("VELMOR_PGUSER", QStringLiteral("postgres")), ABase)
        .toStdString();
}

PGconn *gConn = nullptr;

// Runs a command; stops the bench on an error.
void Exec(const char *ASql) {
    PGresult *r = PQexec(gConn, ASql);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n%s", ASql, PQerrorMessage(gConn));
        std::exit(2);
    }
    PQclear(r);
}

std::string Valeur(const char *ASql) {
    PGresult *r = PQexec(gConn, ASql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n%s", ASql, PQerrorMessage(gConn));
        std::exit(2);
    }
    std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

double Ms(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// CPU time the server process of the connection has used so far (user + system), in ms: the
// server runs on this machine, and its CPU time is less shaken by other loads than the wall clock.
double CpuServeurMs() {
    std::FILE *f = std::fopen(("/proc/" + std::to_string(PQbackendPID(gConn)) + "/stat").c_str(), "r");
    if (!f)
        return 0;
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // the fields after the command name, which is in parentheses and may hold spaces
    const char *p = std::strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return 0;
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The median of the rounds (the mean of the two middle ones for an even count).
double MedianeMs(std::vector<double> AValeurs) {
    if (AValeurs.empty())
        return 0;
    std::sort(AValeurs.begin(), AValeurs.end());
    const size_t n = AValeurs.size();
    return n % 2 ? AValeurs[n / 2] : (AValeurs[n / 2 - 1] + AValeurs[n / 2]) / 2;
}

// The machine's load average over 1, 5 and 15 minutes, as uptime prints it.
std::string ChargeMachine() {
    std::FILE *f = std::fopen("/proc/loadavg", "r");
    if (!f)
        return "?";
    double l1 = 0, l5 = 0, l15 = 0;
    const int n = std::fscanf(f, "%lf %lf %lf", &l1, &l5, &l15);
    std::fclose(f);
    if (n != 3)
        return "?";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f, %.2f, %.2f", l1, l5, l15);
    return buf;
}

// The current stock, every row with its figures (rounded past what the sums' order can change).
std::string EmpreinteStock() {
    return Valeur(
        "SELECT count(*) || ' ' || coalesce(md5(string_agg(concat_ws(' ', codeperiode_id, codecat_id, "
        "codeart_id, codemark_id, lot_id, mag_id, round(stfinal::numeric, 6), "
        "round(valfinal::numeric, 4), round(cump::numeric, 6), nbmvt, derdate), ',' ORDER BY "
        "codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, mag_id)), '') FROM stockactuel");
}

// 1,000 articles of resale, one exercise, one store, a sale and a receipt category attached to
// one stock category; each article received 20 times already (the history the current stock of
// an article is recomputed over).
const char *const Donnees =
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin) VALUES "
    " ('00000000-0000-7000-8000-000000002026', '2026', '2026-01-01', '2026-12-31');"
    "INSERT INTO catstock (id, categorie) VALUES ('00000000-0000-7000-8002-000000000001', 'Principal');"
    "INSERT INTO magazin (id, nom) VALUES ('00000000-0000-7000-8001-000000000001', 'Central');"
    "INSERT INTO catfacture (id, categorie, typex) VALUES "
    " ('00000000-0000-7000-8003-000000000001', 'Vente', 1), ('00000000-0000-7000-8003-000000000003', "
    "'Achat', 3)"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO docstock (codecat_id, catfact_id, typex) VALUES "
    " ('00000000-0000-7000-8002-000000000001', '00000000-0000-7000-8003-000000000001', 1),"
    " ('00000000-0000-7000-8002-000000000001', '00000000-0000-7000-8003-000000000003', 3);"
    "INSERT INTO article (id, codearticle, designation, typex) "
    " SELECT md5('art' || i)::uuid, 'A' || lpad(i::text, 5, '0'), 'Article ' || i, 2 FROM generate_series(1, "
    "1000) i;";

// The stock rules of the lines and documents, switched off or on again (the dossier's other rules,
// its notifications, log and accounts, run on both sides of the comparison).
const char *const SansRegles =
    "ALTER TABLE listfacture DISABLE TRIGGER listfacture_stock_oubli, DISABLE TRIGGER listfacture_stock_del,"
    " DISABLE TRIGGER listfacture_stock_trunc;"
    "ALTER TABLE facture DISABLE TRIGGER facture_stock_upd, DISABLE TRIGGER facture_stock_oubli,"
    " DISABLE TRIGGER facture_stock_del";
const char *const AvecRegles =
    "ALTER TABLE listfacture ENABLE TRIGGER listfacture_stock_oubli, ENABLE TRIGGER listfacture_stock_del,"
    " ENABLE TRIGGER listfacture_stock_trunc;"
    "ALTER TABLE facture ENABLE TRIGGER facture_stock_upd, ENABLE TRIGGER facture_stock_oubli,"
    " ENABLE TRIGGER facture_stock_del";

// Documents of `ANbDocs` x 1,000 lines (receipts), written with every rule of the lines and
// documents switched off (the history's movements come from the recalculation); the triggers
// that fire always are put back as they were.
void Historique(int ANbDocs, const char *APrefixe) {
    char sql[2048];
    const std::string toujours = Valeur(
        "SELECT string_agg(format('ALTER TABLE %I ENABLE ALWAYS TRIGGER %I', tgrelid::regclass, tgname), '; "
        "') "
        "FROM pg_trigger WHERE tgrelid IN ('listfacture'::regclass, 'facture'::regclass) AND tgenabled = 'A' "
        "AND NOT tgisinternal");
    Exec("ALTER TABLE listfacture DISABLE TRIGGER USER; ALTER TABLE facture DISABLE TRIGGER USER");
    std::snprintf(
        sql, sizeof sql,
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id, numfact) "
        "SELECT md5('%s' || d)::uuid, 3, '00000000-0000-7000-8003-000000000003', "
        "'00000000-0000-7000-8000-000000002026', '2026-01-01'::timestamp + (d %% 300) * interval '1 day', "
        "'00000000-0000-7000-8001-000000000001', '%s' || d FROM generate_series(1, %d) d",
        APrefixe, APrefixe, ANbDocs);
    Exec(sql);
    std::snprintf(
        sql, sizeof sql,
        "INSERT INTO listfacture (typex, codefact_id, codeperiode_id, codeart_id, quantite, prixuht, "
        "montantht, cuadinar, nordre) SELECT 3, md5('%s' || d)::uuid, "
        "'00000000-0000-7000-8000-000000002026', md5('art' || i)::uuid, 10 + (i %% 7), 100 + d %% 13, "
        "(10 + (i %% 7)) * (100 + d %% 13), 100 + d %% 13, i "
        "FROM generate_series(1, %d) d, generate_series(1, 1000) i",
        APrefixe, ANbDocs);
    Exec(sql);
    Exec("ALTER TABLE listfacture ENABLE TRIGGER USER; ALTER TABLE facture ENABLE TRIGGER USER");
    if (!toujours.empty())
        Exec(toujours.c_str());
}

struct TMesure {
    double ms = 0, cpu = 0;
};

// One save of the invoice `ANumero` of `ALignes` lines as the editor sends it: the wall time and
// the server's CPU.
TMesure Sauver(int ANumero, int ALignes = 1000) {
    const std::string fact = Valeur(("SELECT md5('vente" + std::to_string(ANumero) + "')::uuid").c_str());
    const double cpu0 = CpuServeurMs();
    QElapsedTimer t;
    t.start();
    Exec("BEGIN");
    const std::string entete =
        "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id, numfact) "
        "VALUES ('" +
        fact +
        "', 1, '00000000-0000-7000-8003-000000000001', '00000000-0000-7000-8000-000000002026', "
        "'2026-11-20', '00000000-0000-7000-8001-000000000001', 'FV" +
        std::to_string(ANumero) + "')";
    Exec(entete.c_str());
    PGresult *p =
        PQprepare(gConn, "ligne",
                  "INSERT INTO listfacture (typex, codefact_id, codeperiode_id, codeart_id, quantite, "
                  "quantgratuite, prixuht, montantht, cump, nordre) VALUES (1, $1, "
                  "'00000000-0000-7000-8000-000000002026', md5('art' || $2::text)::uuid, $3::float8, 0, 150, "
                  "$3::float8 * 150, "
                  "100, $2::integer)",
                  0, nullptr);
    if (PQresultStatus(p) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(gConn));
        std::exit(2);
    }
    PQclear(p);
    for (int i = 1; i <= ALignes; ++i) {
        const std::string n = std::to_string(i), q = std::to_string(1 + i % 7);
        const char *v[3] = {fact.c_str(), n.c_str(), q.c_str()};
        PGresult *r = PQexecPrepared(gConn, "ligne", 3, v, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s", PQerrorMessage(gConn));
            std::exit(2);
        }
        PQclear(r);
    }
    Exec("COMMIT");
    const TMesure m{Ms(t), CpuServeurMs() - cpu0};
    Exec("DEALLOCATE ligne");
    return m;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int lignes = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 1000000;
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_mvtstock"));
    gConn = PQconnectdb(ConnString(base).c_str());
    if (PQstatus(gConn) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(gConn));
        return 1;
    }
    int code = 0;
    Exec("SET client_min_messages = warning");
    Exec(Donnees);
    Historique(20, "hist");
    Exec("CALL recalcul_stock(NULL)");
    Exec("VACUUM ANALYZE");

    // 1. The save, with and without the rules, alternately so that both meet the same server. The
    // invoice saved without the rules is erased again, with the rules still off: it has no
    // movements, so the dossier keeps only what the rules followed, and the next round's save does
    // not come right after its articles' stock made again from all their movements.
    std::vector<double> avecMs, avecCpu, sansMs, sansCpu;
    // A document saved and erased again, to make the plans after a switch.
    const auto amorcer = [](int ANumero) {
        Sauver(ANumero, 10);
        const std::string f = "md5('vente" + std::to_string(ANumero) + "')::uuid";
        Exec(("DELETE FROM listfacture WHERE codefact_id = " + f + "; DELETE FROM facture WHERE id = " + f)
                 .c_str());
    };
    // What each side saved: its invoice's lines and their movements ("count quantity"), both sides
    // against the 1,000 lines Sauver sends, the movements with the rules against the lines and
    // without them none.
    const std::string lignesEnvoyees = [] {
        double q = 0;
        for (int i = 1; i <= 1000; ++i)
            q += 1 + i % 7;
        return "1000 " + std::to_string(static_cast<long long>(q));
    }();
    const auto verifier = [&](int ANumero, bool AAvecRegles) {
        const std::string f = "md5('vente" + std::to_string(ANumero) + "')::uuid";
        const std::string lignes = Valeur(
            ("SELECT count(*) || ' ' || sum(quantite) FROM listfacture WHERE codefact_id = " + f).c_str());
        const std::string mv =
            Valeur(("SELECT count(*) || ' ' || coalesce(sum(-mv.quantite), 0) FROM mvtstockart mv JOIN "
                    "listfacture l ON l.id = mv.codelistfact_id WHERE l.codefact_id = " +
                    f)
                       .c_str());
        const std::string attendu = AAvecRegles ? lignesEnvoyees : std::string("0 0");
        if (lignes != lignesEnvoyees || mv != attendu) {
            std::printf("the invoice saved %s differs: lines %s, movements %s (sent: %s)\n",
                        AAvecRegles ? "with the rules" : "without the rules", lignes.c_str(), mv.c_str(),
                        lignesEnvoyees.c_str());
            code = 1;
        }
    };
    const auto avec = [&](int r) {
        amorcer(1000000 + 2 * r);
        const TMesure a = Sauver(2 * r);
        verifier(2 * r, true);
        return a;
    };
    const auto sans = [&](int r) {
        Exec(SansRegles);
        amorcer(1000000 + 2 * r + 1);
        const TMesure b = Sauver(2 * r + 1);
        verifier(2 * r + 1, false);
        Exec(("DELETE FROM listfacture WHERE codefact_id = md5('vente" + std::to_string(2 * r + 1) +
              "')::uuid; DELETE FROM facture WHERE id = md5('vente" + std::to_string(2 * r + 1) + "')::uuid")
                 .c_str());
        Exec(AvecRegles);
        return b;
    };
    // The sides take turns at going first, so that neither always follows the other's work.
    for (int r = 0; r < rounds; ++r) {
        TMesure a, b;
        if (r % 2 == 0) {
            a = avec(r);
            b = sans(r);
        } else {
            b = sans(r);
            a = avec(r);
        }
        avecMs.push_back(a.ms);
        avecCpu.push_back(a.cpu);
        sansMs.push_back(b.ms);
        sansCpu.push_back(b.cpu);
        std::printf("  round %2d: %7.1f ms against %7.1f ms (server CPU %4.0f against %4.0f ms)\n", r + 1,
                    a.ms, b.ms, a.cpu, b.cpu);
    }
    const double ratioSave = MedianeMs(avecMs) / MedianeMs(sansMs);
    std::printf("saving a 1,000-line invoice (median of %d rounds; load average %s):\n", rounds,
                ChargeMachine().c_str());
    std::printf("  %-42s %9.1f ms (best %.1f; server CPU %.0f ms)\n", "with its movements and current stock",
                MedianeMs(avecMs), Meilleur(avecMs), MedianeMs(avecCpu));
    std::printf("  %-42s %9.1f ms (best %.1f; server CPU %.0f ms)\n", "stock rules switched off",
                MedianeMs(sansMs), Meilleur(sansMs), MedianeMs(sansCpu));
    std::printf("  %-42s %9.2f (target <= 1.30; best rounds %.2f; server CPU %.2f)\n", "ratio", ratioSave,
                Meilleur(avecMs) / Meilleur(sansMs),
                MedianeMs(sansCpu) > 0 ? MedianeMs(avecCpu) / MedianeMs(sansCpu) : 0.0);
    if (ratioSave > 1.3)
        code = 1;

    // What the incremental rules left is what the full recalculation makes.
    const std::string incremental = EmpreinteStock();
    Exec("CALL recalcul_stock(NULL)");
    const std::string refait = EmpreinteStock();
    if (refait != incremental) {
        std::printf("the recalculated stock differs from the incremental one: %s against %s\n",
                    refait.c_str(), incremental.c_str());
        code = 1;
    }

    // 2. The exercise grows to the size asked.
    const int docs = lignes / 1000 - 20 - rounds;
    if (docs > 0)
        Historique(docs, "gros");
    Exec("CALL recalcul_stock('00000000-0000-7000-8000-000000002026')");
    Exec("VACUUM ANALYZE");
    const std::string stock = EmpreinteStock();
    const std::string nb = Valeur("SELECT count(*) FROM mvtstockart");
    std::vector<double> recalcul, brut;
    Exec("CREATE TABLE mvt_copie AS SELECT * FROM mvtstockart");
    for (int r = 0; r < std::min(rounds, 3); ++r) {
        QElapsedTimer t;
        t.start();
        Exec("CALL recalcul_stock('00000000-0000-7000-8000-000000002026')");
        recalcul.push_back(Ms(t));
        const std::string apres = EmpreinteStock();
        if (apres != stock) {
            std::printf("a second recalculation gives another stock: %s (first: %s)\n", apres.c_str(),
                        stock.c_str());
            code = 1;
        }
        // The same movements written by one statement into the emptied table.
        Exec("TRUNCATE mvtstockart");
        t.restart();
        Exec("INSERT INTO mvtstockart SELECT * FROM mvt_copie");
        brut.push_back(Ms(t));
        Exec("VACUUM ANALYZE mvtstockart");
    }
    const double ratioRecalc = MedianeMs(recalcul) / MedianeMs(brut);
    std::printf("full recalculation of an exercise of %s lines (median of %d rounds; load average %s):\n",
                nb.c_str(), std::min(rounds, 3), ChargeMachine().c_str());
    std::printf("  %-42s %9.1f ms (best %.1f)\n", "recalcul_stock", MedianeMs(recalcul), Meilleur(recalcul));
    std::printf("  %-42s %9.1f ms (best %.1f)\n", "one INSERT ... SELECT of the movements", MedianeMs(brut),
                Meilleur(brut));
    std::printf("  %-42s %9.2f (target <= 2.00)\n", "ratio", ratioRecalc);
    if (ratioRecalc > 2.0)
        code = 1;
    PQfinish(gConn);
    VelmorTest::DropDatabase(base);
    return code;
}
