// What the stock rules of the dossier database cost the user.
//  1. Saving a new 1,000-line invoice, with its movements and current stock, judged on the save's
//     statements: the header, then its new lines in one statement reading arrays, as the editor
//     sends them, then the commit, through the bench's own connection as the dossier's user, the stock rules
//     doing the rest; against a hand-written set-based save of the same rows with the stock rules switched
//     off (the dossier's other rules run on both sides): the same two statements, then one
//     INSERT ... SELECT of the lines' movements and one statement for the current stock of their
//     keys (the store's and all stores'), before the same commit. At most 1.3 times, the medians
//     of the rounds on the wall clock, the best rounds and the server's CPU time printed beside
//     them, and the machine's load. Both sides write the same rows (1,000 lines, 1,000 movements
//     with their index entries and key checks, 2,000 current stock rows): what is judged is what
//     the rules add to writing them. Both save the same invoice with the same keys from the same
//     dossier: each save is taken back after it, off the clock, and the current stock put back as
//     it was. Switching the rules on or off makes the server plan the statements of the tables
//     again: a small save after each switch makes those plans, as the saves a user's session
//     makes one after the other have them made.
//     Printed beside, not judged: the same statements with the stock rules off and nothing for
//     the stock (the lines alone), and the work common to both sides: the same save through its
//     editor window, what the user waits for (typed first, then SauverFiche: its checks, then the
//     number, the header and the lines in one statement, in one transaction), with and without
//     the stock rules, and the editor's own part of it (its save without the rules less the
//     statements without them).
//  2. The full recalculation (recalcul_stock) of an exercise of 1,000,000 lines, against one
//     INSERT ... SELECT of the same movements into the emptied table: at most 2 times.
// It fails when a target is missed or when the figures differ: each invoice's lines against what
// was typed, its movements against its lines (none with the stock rules off and nothing written
// for them), the two judged sides' lines, movements and current stock against each other, the
// current stock the rules left after each of their saves against what the movements add up to,
// the current stock the incremental rules left after the editor's saves against a full
// recalculation, and each recalculation of the large exercise against the first.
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
std::string EmpreinteStockSql() {
    return "SELECT count(*) || ' ' || coalesce(md5(string_agg(concat_ws(' ', codeperiode_id, codecat_id, "
           "codeart_id, codemark_id, lot_id, mag_id, round(stfinal::numeric, 6), round(valfinal::numeric, "
           "4), "
           "round(cump::numeric, 6), puachat, round(cuachat::numeric, 6), round(qentree::numeric, 6), "
           "round(ventree::numeric, 4), nbmvt, derdate), ',' ORDER BY codeperiode_id, codecat_id, "
           "codeart_id, "
           "codemark_id, lot_id, mag_id)), '') FROM stockactuel";
}

std::string EmpreinteStock() {
    return Valeur(EmpreinteStockSql().c_str());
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

// How the statements of a save leave the stock.
enum class TForme {
    Regles, // the stock rules on: they write the movements and the current stock at the commit
    Lignes, // the stock rules off, nothing written for the stock (the lines alone)
    Ecrite, // the stock rules off, the movements and the current stock written by hand
};

// What the stock rules write for a sale, written by hand, set-based, for the invoice $1: its
// lines' movements (out of the line's store, at the document's date, the line's price and
// average cost), then the current stock of their keys, each under its store and under all stores
// (the all-zero id; no brand or lot, the all-zero id too), updated in place where the key has a
// row and made where it has none.
const char *const MouvementsEcrits =
    "WITH f AS MATERIALIZED (SELECT f.id, f.codeperiode_id, f.mag_id, f.datefact, coalesce("
    "(SELECT d.codecat_id FROM docstock d WHERE d.catfact_id = f.codecat_id ORDER BY d.id LIMIT 1), "
    "(SELECT c.id FROM catstock c ORDER BY c.categorie, c.id LIMIT 1)) AS catstock_id "
    "FROM facture f WHERE f.id = $1::uuid) "
    "INSERT INTO mvtstockart (catstock_id, codeperiode_id, mag_id, codeart_id, codemark_id, lot_id, "
    "codelistfact_id, datemvt, quantite, prixunit, coutunit, achat) "
    "SELECT f.catstock_id, f.codeperiode_id, coalesce(l.mag_id, f.mag_id), l.codeart_id, l.codemark_id, "
    "l.lot_id, l.id, f.datefact, -(coalesce(l.quantite, 0) + coalesce(l.quantgratuite, 0)), "
    "coalesce(l.prixuht, 0), coalesce(l.cump, 0), false "
    "FROM f JOIN listfacture l ON l.codefact_id = f.id AND l.datesuppression IS NULL "
    "JOIN article a ON a.id = l.codeart_id "
    "WHERE coalesce(l.quantite, 0) + coalesce(l.quantgratuite, 0) <> 0 "
    "AND a.typex = ANY (ARRAY(SELECT t.typex FROM typeoperart t WHERE t.stockable))";
const char *const StockEcrit =
    "WITH m AS (SELECT mv.codeperiode_id, mv.catstock_id, mv.codeart_id, "
    "coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') AS codemark_id, "
    "coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') AS lot_id, s.mag_id, "
    "max(mv.datemvt) AS derdate, sum(mv.quantite) AS dq, count(*)::integer AS dn "
    "FROM listfacture l JOIN mvtstockart mv ON mv.codelistfact_id = l.id "
    "CROSS JOIN LATERAL (SELECT mv.mag_id WHERE mv.mag_id IS NOT NULL UNION ALL "
    "SELECT '00000000-0000-0000-0000-000000000000'::uuid) s(mag_id) "
    "WHERE l.codefact_id = $1::uuid GROUP BY 1, 2, 3, 4, 5, 6), "
    "maj AS (UPDATE stockactuel s SET stfinal = s.stfinal + m.dq, nbmvt = s.nbmvt + m.dn, "
    "valfinal = (s.stfinal + m.dq) * s.cump, derdate = greatest(s.derdate, m.derdate) FROM m "
    "WHERE s.codeart_id = m.codeart_id AND s.codeperiode_id IS NOT DISTINCT FROM m.codeperiode_id "
    "AND s.codecat_id IS NOT DISTINCT FROM m.catstock_id AND s.codemark_id = m.codemark_id "
    "AND s.lot_id = m.lot_id AND s.mag_id = m.mag_id) "
    "INSERT INTO stockactuel (codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, mag_id, "
    "derdate, stfinal, qentree, ventree, nbmvt, cump, valfinal, puachat, cuachat) "
    "SELECT m.codeperiode_id, m.catstock_id, m.codeart_id, m.codemark_id, m.lot_id, m.mag_id, m.derdate, "
    "m.dq, 0, 0, m.dn, 0, 0, 0, 0 FROM m WHERE NOT EXISTS (SELECT 1 FROM stockactuel x "
    "WHERE x.codeart_id = m.codeart_id AND x.mag_id = m.mag_id AND x.codemark_id = m.codemark_id "
    "AND x.lot_id = m.lot_id AND x.codeperiode_id IS NOT DISTINCT FROM m.codeperiode_id "
    "AND x.codecat_id IS NOT DISTINCT FROM m.catstock_id)";

// Runs a statement with its parameters; stops the bench on an error.
void ExecParams(const char *ASql, int ANb, const char *const *AValeurs) {
    PGresult *r = PQexecParams(gConn, ASql, ANb, nullptr, AValeurs, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s\n%s", ASql, PQerrorMessage(gConn));
        std::exit(2);
    }
    PQclear(r);
}

// The statements alone of a save of the invoice ADoc with ALignes lines, as the editor sends them
// (the header, then its new lines in one statement reading arrays, keys included, then the
// commit), through the bench's own connection as the dossier's user: the server's part of the save, with no
// window around it. The line keys follow from the invoice's, so that a save of the same invoice writes the
// same keys.
TMesure SauverInstructions(const std::string &ADoc, int ALignes, TForme AForme) {
    // the lines' values as the editor binds them, one array a column (off the clock)
    const std::string n = std::to_string(ALignes);
    const std::string doc = ADoc.substr(1, 36); // 'uuid'::uuid
    const std::string cles = Valeur(("SELECT array_agg(md5('" + doc +
                                     "-' || i)::uuid ORDER BY i)::text FROM generate_series(1, " + n + ") i")
                                        .c_str());
    const std::string articles = Valeur(
        ("SELECT array_agg(md5('art' || i)::uuid ORDER BY i)::text FROM generate_series(1, " + n + ") i")
            .c_str());
    const std::string quantites = Valeur(
        ("SELECT array_agg(1 + (i - 1) % 7 ORDER BY i)::text FROM generate_series(1, " + n + ") i").c_str());
    const std::string ordres =
        Valeur(("SELECT array_agg(i ORDER BY i)::text FROM generate_series(1, " + n + ") i").c_str());
    // The statements run as the dossier's user, under its rights (the row security of the
    // documents included); the rules are switched, and the save taken back, as the owner.
    char *role = PQescapeIdentifier(gConn, qPrintable(VelmorTest::TestUserRole()),
                                    VelmorTest::TestUserRole().toUtf8().size());
    Exec(("SET ROLE " + std::string(role)).c_str());
    PQfreemem(role);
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
    const char *valeurs[5] = {doc.c_str(), cles.c_str(), articles.c_str(), quantites.c_str(), ordres.c_str()};
    ExecParams("INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, quantite, "
               "quantgratuite, prixuht, montantht, cump, nordre, datecreation) SELECT k.id, 1, $1::uuid, "
               "'00000000-0000-7000-8000-000000002026', k.a, k.q, 0, 150, k.q * 150, 100, k.o, now() "
               "FROM ROWS FROM (unnest($2::uuid[]), unnest($3::uuid[]), unnest($4::float8[]), "
               "unnest($5::integer[])) AS k(id, a, q, o)",
               5, valeurs);
    if (AForme == TForme::Ecrite) {
        ExecParams(MouvementsEcrits, 1, valeurs);
        ExecParams(StockEcrit, 1, valeurs);
    }
    Exec("COMMIT");
    const TMesure m{Ms(t), CpuServeurMs(gConn) - cpu0};
    Exec("RESET ROLE");
    return m;
}

// What a save of the invoice ADoc left, as one text a part: its lines, their movements (their
// own keys left out: the rules draw them) and the whole current stock (its rows' keys left out).
struct TResultats {
    static constexpr int N = 3;
    static constexpr const char *Noms[N] = {"lines", "stock movements", "current stock"};
    std::string Parties[N];
};

TResultats Resultats(const std::string &ADoc) {
    const std::string sql[TResultats::N] = {
        "SELECT md5(string_agg(concat_ws(' ', l.id, l.codeart_id, l.quantite, l.prixuht, l.cump, l.nordre), "
        "',' ORDER BY l.id)) FROM listfacture l WHERE l.codefact_id = " +
            ADoc,
        "SELECT md5(string_agg(concat_ws(' ', mv.codelistfact_id, mv.catstock_id, mv.codeperiode_id, "
        "mv.mag_id, "
        "mv.codeart_id, mv.codemark_id, mv.lot_id, mv.datemvt, mv.quantite, mv.prixunit, mv.coutunit, "
        "mv.achat), ',' ORDER BY mv.codelistfact_id, mv.mag_id)) FROM mvtstockart mv JOIN listfacture l "
        "ON l.id = mv.codelistfact_id WHERE l.codefact_id = " +
            ADoc,
        EmpreinteStockSql()};
    TResultats r;
    for (int i = 0; i < TResultats::N; ++i)
        r.Parties[i] = Valeur(sql[i].c_str());
    return r;
}

// The parts of two results that differ, named; empty when none does.
std::string Ecarts(const TResultats &A, const TResultats &B) {
    std::string e;
    for (int i = 0; i < TResultats::N; ++i)
        if (A.Parties[i] != B.Parties[i])
            e += std::string(e.empty() ? "" : ", ") + TResultats::Noms[i];
    return e;
}

// The current stock rows that differ from what the movements add up to (either way).
std::string EcartsAuxMouvements() {
    const char *const cles = "codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, mag_id";
    const char *const valeurs = "derdate, round(stfinal::numeric, 6), round(valfinal::numeric, 4), "
                                "round(cump::numeric, 6), puachat, cuachat, round(qentree::numeric, 6), "
                                "round(ventree::numeric, 4), nbmvt";
    const std::string tenu = std::string("SELECT ") + cles + ", " + valeurs + " FROM stockactuel";
    std::string recompte =
        std::string("SELECT ") + cles + ", " + valeurs + " FROM velmor_runtime.stock_actuel_mouvements";
    recompte.replace(recompte.find("codecat_id"), 10, "catstock_id");
    return Valeur(("SELECT count(*) FROM ((" + tenu + " EXCEPT " + recompte + ") UNION ALL (" + recompte +
                   " EXCEPT " + tenu + ")) d")
                      .c_str());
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
    std::vector<double> avecMs, avecCpu, sansMs, sansCpu, brutAvecMs, brutSansMs, brutAvecCpu, brutSansCpu,
        ecritMs, ecritCpu;
    std::string ecarts; // the parts of the judged sides' saves that differ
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
        // The same save's statements alone, after a small one for the bench connection's plans. Every
        // side saves the same invoice with the same line keys from the same dossier: after each save
        // its invoice is erased (through the rules when they are on) and the current stock put back
        // as it was, off the clock.
        std::vector<TResultats> resultats;
        int brut = 0;
        const std::string cleBrute = "'" + Valeur("SELECT md5('brut')::uuid") + "'::uuid";
        const auto instructions = [&](TForme AForme) {
            const auto cle = [](const std::string &AGraine) {
                return "'" + Valeur(("SELECT md5('" + AGraine + "')::uuid").c_str()) + "'::uuid";
            };
            ++brut;
            const std::string petit = cle("petit" + std::to_string(brut));
            SauverInstructions(petit, 10, AForme);
            effacer(petit);
            Exec("DELETE FROM stockactuel; INSERT INTO stockactuel SELECT * FROM banc_stock");
            Exec("VACUUM stockactuel, mvtstockart");
            const TMesure m = SauverInstructions(cleBrute, 1000, AForme);
            verifier(cleBrute, AForme != TForme::Lignes);
            if (AForme != TForme::Lignes) {
                resultats.push_back(Resultats(cleBrute));
                const std::string e = Ecarts(resultats.front(), resultats.back());
                if (ecarts.empty() && !e.empty())
                    ecarts = e;
            }
            if (AForme == TForme::Regles) {
                const std::string n = EcartsAuxMouvements();
                if (n != "0") {
                    std::printf("after the save with the rules, %s current stock rows differ from what the "
                                "movements add up to\n",
                                n.c_str());
                    code = 1;
                }
            }
            std::vector<double> &ms = AForme == TForme::Regles   ? brutAvecMs
                                      : AForme == TForme::Ecrite ? ecritMs
                                                                 : brutSansMs;
            std::vector<double> &cpu = AForme == TForme::Regles   ? brutAvecCpu
                                       : AForme == TForme::Ecrite ? ecritCpu
                                                                  : brutSansCpu;
            ms.push_back(m.ms);
            cpu.push_back(m.cpu);
            effacer(cleBrute);
            Exec("DELETE FROM stockactuel; INSERT INTO stockactuel SELECT * FROM banc_stock");
            Exec("VACUUM stockactuel, mvtstockart");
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
        // server's statistics work into the editor's rounds), from the stock the editor's saves left.
        Exec("CREATE TABLE banc_stock AS SELECT * FROM stockactuel");
        for (int r = 0; r < rounds; ++r) {
            const auto avecRegles = [&] { instructions(TForme::Regles); };
            const auto sansRegles = [&] {
                Exec(SansRegles);
                instructions(TForme::Ecrite);
                instructions(TForme::Lignes);
                Exec(AvecRegles);
            };
            if (r % 2 == 0) {
                avecRegles();
                sansRegles();
            } else {
                sansRegles();
                avecRegles();
            }
            std::printf(
                "  statements, round %2d: %7.1f ms against %7.1f ms hand-written (server CPU %4.0f against "
                "%4.0f ms; the lines alone %.1f ms)\n",
                r + 1, brutAvecMs.back(), ecritMs.back(), brutAvecCpu.back(), ecritCpu.back(),
                brutSansMs.back());
        }
        Exec("DROP TABLE banc_stock");
        if (!ecarts.empty())
            code = 1;
    }
    const double ratio = MedianeMs(brutAvecMs) / MedianeMs(ecritMs);
    std::printf("saving a new 1,000-line invoice (median of %d rounds; load average %s):\n", rounds,
                ChargeMachine().c_str());
    std::printf("  %-50s %9.1f ms (best %.1f; server CPU %.0f ms)\n",
                "its statements, the stock rules writing the stock", MedianeMs(brutAvecMs),
                Meilleur(brutAvecMs), MedianeMs(brutAvecCpu));
    std::printf("  %-50s %9.1f ms (best %.1f; server CPU %.0f ms)\n",
                "the hand-written set-based save, rules off", MedianeMs(ecritMs), Meilleur(ecritMs),
                MedianeMs(ecritCpu));
    std::printf("  %-50s %9.2f (target <= 1.30; best rounds %.2f; server CPU %.2f) %s\n", "ratio", ratio,
                Meilleur(brutAvecMs) / Meilleur(ecritMs),
                MedianeMs(ecritCpu) > 0 ? MedianeMs(brutAvecCpu) / MedianeMs(ecritCpu) : 0.0,
                ratio <= 1.3 ? "met" : "MISSED");
    std::printf("  %-50s %s\n", "the two sides' lines, movements and current stock",
                ecarts.empty() ? "the same" : ("DIFFER (" + ecarts + ")").c_str());
    // Not judged: the lines alone, and the work both sides share around the statements.
    std::printf("  %-50s %9.1f ms (best %.1f; server CPU %.0f ms; the rules' save %.2f times, for "
                "information)\n",
                "the same statements, nothing for the stock", MedianeMs(brutSansMs), Meilleur(brutSansMs),
                MedianeMs(brutSansCpu), MedianeMs(brutAvecMs) / MedianeMs(brutSansMs));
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
