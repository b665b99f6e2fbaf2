// What the stock rules of the dossier database cost the user.
//  1. Saving a new 1,000-line invoice, with its movements and current stock, against the same save
//     with the stock rules switched off (the dossier's other rules run on both sides), judged on
//     the save's statements: the header, then its new lines in one statement reading arrays, as
//     the editor sends them, then the commit, through the bench's own connection; at most 1.3
//     times, the medians of the rounds on the wall clock, the best rounds and the server's CPU
//     time printed beside them, and the machine's load. There the rows the rules write (1,000
//     movements with their index entries, 2,000 current stock rows) weigh against the lines' own,
//     with nothing else. Switching the rules on or off makes the server plan the statements of
//     the tables again: a small save after each switch makes those plans, as the saves a user's
//     session makes one after the other have them made.
//     The work common to both sides is printed beside, not judged: the same save through its
//     editor window, what the user waits for (typed first, then SauverFiche: its checks, then the
//     number, the header and the lines in one statement, in one transaction), with and without
//     the stock rules, and the editor's own part of it (its save without the rules less the
//     statements without them).
//  2. The full recalculation (recalcul_stock) of an exercise of 1,000,000 lines, against one
//     INSERT ... SELECT of the same movements into the emptied table: at most 2 times.
// It fails when a target is missed or when the figures differ: each invoice's lines against what
// was typed, its movements against its lines (none without the rules), the current stock the
// incremental rules left against a full recalculation, and each recalculation of the large
// exercise against the first.
// Usage: bench_mouvements_stock [ROUNDS] [LINES_OF_THE_EXERCISE], with the cluster's variables.
#include "bench/BenchFactures.h"
#include "tests/support/PgTest.h"

#include <libpq-fe.h>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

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

// CPU time the server process of connection AConn has used so far (user + system), in ms: the
// server runs on this machine, and its CPU time is less shaken by other loads than the wall clock.
double CpuServeurMs(PGconn *AConn) {
    std::FILE *f = std::fopen(("/proc/" + std::to_string(PQbackendPID(AConn)) + "/stat").c_str(), "r");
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
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture) VALUES "
    " ('00000000-0000-7000-8000-000000002026', '2026', '2026-01-01', '2026-12-31', true, false);"
    "INSERT INTO catstock (id, categorie) VALUES ('00000000-0000-7000-8002-000000000001', 'Principal');"
    "INSERT INTO magazin (id, nom) VALUES ('00000000-0000-7000-8001-000000000001', 'Central');"
    "INSERT INTO catfacture (id, categorie, typex) VALUES "
    " ('00000000-0000-7000-8003-000000000001', 'Vente', 1), ('00000000-0000-7000-8003-000000000003', "
    "'Achat', 3)"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO docstock (codecat_id, catfact_id, typex) VALUES "
    " ('00000000-0000-7000-8002-000000000001', '00000000-0000-7000-8003-000000000001', 1),"
    " ('00000000-0000-7000-8002-000000000001', '00000000-0000-7000-8003-000000000003', 3);"
    "INSERT INTO catarticle (id, categorie, typex) VALUES ('00000000-0000-7000-8004-000000000001', "
    "'Revente', 1);"
    "INSERT INTO article (id, codecat_id, codearticle, designation, typex, tvavente, puaref) "
    " SELECT md5('art' || i)::uuid, '00000000-0000-7000-8004-000000000001', 'A' || lpad(i::text, 5, '0'), "
    "'Article ' || i, 2, 19, 100 FROM generate_series(1, 1000) i;";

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

// The statements alone of a save of the invoice ADoc with ALignes lines, as the editor sends them
// (the header, then its new lines in one statement reading arrays, then the commit), through the
// bench's own connection: the server's part of the save, with no window around it.
TMesure SauverInstructions(const std::string &ADoc, int ALignes) {
    // the lines' values as the editor binds them, one array a column (off the clock)
    const std::string n = std::to_string(ALignes);
    const std::string articles = Valeur(
        ("SELECT array_agg(md5('art' || i)::uuid ORDER BY i)::text FROM generate_series(1, " + n + ") i")
            .c_str());
    const std::string quantites = Valeur(
        ("SELECT array_agg(1 + (i - 1) % 7 ORDER BY i)::text FROM generate_series(1, " + n + ") i").c_str());
    const std::string ordres =
        Valeur(("SELECT array_agg(i ORDER BY i)::text FROM generate_series(1, " + n + ") i").c_str());
    const std::string doc = ADoc.substr(1, 36); // 'uuid'::uuid
    const double cpu0 = CpuServeurMs(gConn);
    QElapsedTimer t;
    t.start();
    Exec("BEGIN");
    Exec(("INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id, numfact) VALUES (" +
          ADoc +
          ", 1, '00000000-0000-7000-8003-000000000001', '00000000-0000-7000-8000-000000002026', "
          "'2026-11-20 10:00', '00000000-0000-7000-8001-000000000001', 'BRUT-' || " +
          ADoc + "::text)")
             .c_str());
    const char *valeurs[4] = {doc.c_str(), articles.c_str(), quantites.c_str(), ordres.c_str()};
    PGresult *r = PQexecParams(
        gConn,
        "INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, quantite, "
        "quantgratuite, "
        "prixuht, montantht, cump, nordre, datecreation) SELECT uuidv7(), 1, $1::uuid, "
        "'00000000-0000-7000-8000-000000002026', k.a, k.q, 0, 150, k.q * 150, 100, k.o, now() "
        "FROM ROWS FROM (unnest($2::uuid[]), unnest($3::float8[]), unnest($4::integer[])) AS k(a, q, o)",
        4, nullptr, valeurs, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(gConn));
        std::exit(2);
    }
    PQclear(r);
    Exec("COMMIT");
    return TMesure{Ms(t), CpuServeurMs(gConn) - cpu0};
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a measure, not a window to look at
    QApplication app(argc, argv);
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
    std::vector<double> avecMs, avecCpu, sansMs, sansCpu, brutAvecMs, brutSansMs, brutAvecCpu, brutSansCpu;
    {
        const TGUID periode = TextToGuid(QStringLiteral("00000000-0000-7000-8000-000000002026"));
        const TGUID cat = TextToGuid(QStringLiteral("00000000-0000-7000-8003-000000000001"));
        const TGUID mag = TextToGuid(QStringLiteral("00000000-0000-7000-8001-000000000001"));
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        // The user may sell below stock, so that the editor's refusal of a sale short of stock is
        // not part of the wait (every article has stock anyway).
        TSessionFactures session(*db, periode, true);
        std::vector<TGUID> articles;
        for (const QString &id :
             QString::fromStdString(Valeur("SELECT string_agg(md5('art' || i)::uuid::text, ',' ORDER BY i) "
                                           "FROM generate_series(1, 1000) i"))
                 .split(QLatin1Char(',')))
            articles.push_back(TextToGuid(id));
        const std::vector<TGUID> quelques(articles.begin(), articles.begin() + 10);
        // One invoice saved through the editor, dated within the exercise after every movement of
        // the history; stops the bench when the editor refuses it.
        const auto sauver = [&](const std::vector<TGUID> &AArticles, std::string &ADoc) {
            TFactureSaisie f =
                SaisirFacture(cat, periode, mag, AArticles, DateTime::EncodeDateTime(2026, 11, 20, 10, 0, 0));
            if (f.Lignes != int(AArticles.size())) {
                std::fprintf(stderr, "the editor holds %d lines of the %d typed\n", f.Lignes,
                             int(AArticles.size()));
                std::exit(2);
            }
            Timing t;
            TGUID doc;
            const double cpu0 = CpuServeurMs(db->Handle());
            if (!SauverFacture(f, t, doc))
                std::exit(2);
            const double cpu = CpuServeurMs(db->Handle()) - cpu0;
            ADoc = "'" + GuidToText(doc).toStdString() + "'::uuid";
            return TMesure{t.wall, cpu};
        };
        const auto effacer = [](const std::string &ADoc) {
            Exec(("DELETE FROM listfacture WHERE codefact_id = " + ADoc +
                  "; DELETE FROM facture WHERE id = " + ADoc)
                     .c_str());
        };
        // A small invoice saved and erased again, to make the plans after a switch.
        const auto amorcer = [&] {
            std::string doc;
            sauver(quelques, doc);
            effacer(doc);
        };
        // What each side saved: its invoice's lines and their movements ("count quantity"), both
        // sides against the 1,000 lines typed, the movements with the rules against the lines and
        // without them none.
        const std::string lignesSaisies = [] {
            long long q = 0;
            for (int i = 0; i < 1000; ++i)
                q += 1 + i % 7;
            return "1000 " + std::to_string(q);
        }();
        const auto verifier = [&](const std::string &ADoc, bool AAvecRegles) {
            const std::string l = Valeur(
                ("SELECT count(*) || ' ' || sum(quantite) FROM listfacture WHERE codefact_id = " + ADoc)
                    .c_str());
            const std::string mv =
                Valeur(("SELECT count(*) || ' ' || coalesce(sum(-mv.quantite), 0) FROM mvtstockart mv JOIN "
                        "listfacture l ON l.id = mv.codelistfact_id WHERE l.codefact_id = " +
                        ADoc)
                           .c_str());
            const std::string attendu = AAvecRegles ? lignesSaisies : std::string("0 0");
            if (l != lignesSaisies || mv != attendu) {
                std::printf("the invoice saved %s differs: lines %s, movements %s (typed: %s)\n",
                            AAvecRegles ? "with the rules" : "without the rules", l.c_str(), mv.c_str(),
                            lignesSaisies.c_str());
                code = 1;
            }
        };
        // The same save's statements alone, after a small one for the bench connection's plans.
        int brut = 0;
        const auto instructions = [&](bool AAvecRegles) {
            const auto cle = [](const std::string &AGraine) {
                return "'" + Valeur(("SELECT md5('" + AGraine + "')::uuid").c_str()) + "'::uuid";
            };
            ++brut;
            const std::string petit = cle("petit" + std::to_string(brut));
            SauverInstructions(petit, 10);
            effacer(petit);
            const std::string doc = cle("brut" + std::to_string(brut));
            const TMesure m = SauverInstructions(doc, 1000);
            verifier(doc, AAvecRegles);
            (AAvecRegles ? brutAvecMs : brutSansMs).push_back(m.ms);
            (AAvecRegles ? brutAvecCpu : brutSansCpu).push_back(m.cpu);
            return doc;
        };
        const auto avec = [&] {
            amorcer();
            std::string doc;
            const TMesure a = sauver(articles, doc);
            verifier(doc, true);
            return a;
        };
        const auto sans = [&] {
            Exec(SansRegles);
            amorcer();
            std::string doc;
            const TMesure b = sauver(articles, doc);
            verifier(doc, false);
            effacer(doc);
            Exec(AvecRegles);
            return b;
        };
        // The sides take turns at going first, so that neither always follows the other's work.
        for (int r = 0; r < rounds; ++r) {
            TMesure a, b;
            if (r % 2 == 0) {
                a = avec();
                b = sans();
            } else {
                b = sans();
                a = avec();
            }
            avecMs.push_back(a.ms);
            avecCpu.push_back(a.cpu);
            sansMs.push_back(b.ms);
            sansCpu.push_back(b.cpu);
            std::printf("  round %2d: %7.1f ms against %7.1f ms (server CPU %4.0f against %4.0f ms)\n", r + 1,
                        a.ms, b.ms, a.cpu, b.cpu);
        }
        // Then the statements alone, in rounds of their own (their rows would otherwise bring the
        // server's statistics work into the editor's rounds).
        for (int r = 0; r < rounds; ++r) {
            const auto sansInstructions = [&] {
                Exec(SansRegles);
                effacer(instructions(false));
                Exec(AvecRegles);
            };
            if (r % 2 == 0) {
                instructions(true);
                sansInstructions();
            } else {
                sansInstructions();
                instructions(true);
            }
        }
    }
    const double ratio = MedianeMs(brutAvecMs) / MedianeMs(brutSansMs);
    std::printf("saving a new 1,000-line invoice (median of %d rounds; load average %s):\n", rounds,
                ChargeMachine().c_str());
    std::printf("  %-50s %9.1f ms (best %.1f; server CPU %.0f ms)\n",
                "its statements, with its movements and stock", MedianeMs(brutAvecMs), Meilleur(brutAvecMs),
                MedianeMs(brutAvecCpu));
    std::printf("  %-50s %9.1f ms (best %.1f; server CPU %.0f ms)\n", "the same statements, stock rules off",
                MedianeMs(brutSansMs), Meilleur(brutSansMs), MedianeMs(brutSansCpu));
    std::printf("  %-50s %9.2f (target <= 1.30; best rounds %.2f; server CPU %.2f) %s\n", "ratio", ratio,
                Meilleur(brutAvecMs) / Meilleur(brutSansMs),
                MedianeMs(brutSansCpu) > 0 ? MedianeMs(brutAvecCpu) / MedianeMs(brutSansCpu) : 0.0,
                ratio <= 1.3 ? "met" : "MISSED");
    // Not judged: the work both sides share around the statements, in the editor window.
    std::printf("  %-50s %9.1f ms against %.1f ms (best %.1f against %.1f; server CPU %.0f against %.0f ms; "
                "ratio %.2f, for information)\n",
                "the save through its editor, rules on and off", MedianeMs(avecMs), MedianeMs(sansMs),
                Meilleur(avecMs), Meilleur(sansMs), MedianeMs(avecCpu), MedianeMs(sansCpu),
                MedianeMs(avecMs) / MedianeMs(sansMs));
    std::printf("  %-50s %9.1f ms (for information)\n", "the editor's own work beside the statements",
                MedianeMs(sansMs) - MedianeMs(brutSansMs));
    if (ratio > 1.3)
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
    VelmorTest::DropTestRoles();
    return code;
}
