// The dashboard engine on the real server: the cells of a result by column type, the objectives
// joined to the rows, the worker connections (read-only, stopped after their time-out, found again
// after the server dropped them, closed with the dossier), the engine replaced while statements
// run, and every delivered source on the demo dossier.

#include "dashboards/engine/TdbMoteur.h"

#include "data/KvDossierOpening.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/JsonFull.h"
#include "tests/support/PgDemoDossier.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>

using namespace std::chrono_literals;

namespace {

// Gives the host:port/base text that the fixture stores as the dossier's path and hands to
// FabriqueConnexionTdb and TTdbMoteur. The result of Server is not looked at here, so a caller
// must already know that the server answers; the fixture's SetUp asserts it before the first call.
QString CheminTdb(const QString &ABase) {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(ABase);
}

// Runs the main thread's queue until the condition holds (at most 15 s).
bool AttendreTdb(const std::function<bool()> &ACondition) {
    // The condition is tested before the clock, so one that already holds returns true without
    // running a single event. The limit is checked only between two passes, so a condition that
    // blocks, such as one that queries the server, can stretch the wait beyond it.
    QElapsedTimer t;
    t.start();
    while (!ACondition()) {
        if (t.elapsed() > 15000)
            return false;
        // End-of-calculation callbacks reach the test through this call. A plain sleep here would
        // leave them in the queue and the condition would stay false until the limit.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Collects what one calculation hands back. The callback from Fin captures this, so the object
// must stay alive at the same address until the call has come; a copy or a move would leave the
// callback writing to the old place. The counter separates "not answered yet" (0) from "answered
// with an error" (1 and a null result).
struct TIssuePgTdb {
    int appels = 0;
    TTdbResultatPtr resultat;
    QString erreur;
    TTdbFinCalcul Fin() {
        return [this](TTdbResultatPtr r, const QString &e) {
            ++appels;
            resultat = std::move(r);
            erreur = e;
        };
    }
};

// The function name also serves as the source's code, so two test sources on different functions
// differ in both fields. Everything else keeps its default.
TTdbSource SourceTdb(const QString &AFonction) {
    TTdbSource s;
    s.Code = AFonction;
    s.Fonction = AFonction;
    return s;
}

class TdbMoteurPgTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before anything uses the connection or the database name.
        if (IsSkipped() || HasFatalFailure())
            return;
        VelmorTest::ServerParams serveur;
        QString why;
        ASSERT_TRUE(VelmorTest::Server(serveur, why)) << why.toStdString();
        TInfoUserDossier *s = InfoUserDossier();
        // LancerCalcul receives no connection details from the tests, so path, user and password
        // must be in the session information before the first calculation. The path is also part
        // of the engine's key, which the engine replacement test relies on.
        s->SetDossierDbPath(CheminTdb(DbName()));
        s->SetUsername(VelmorTest::TestUserRole()); // its own connections log in as the dossier's user
        s->SetMotpasse(VelmorTest::TestRolePassword());
        // Each helper serves one test: a sleep of "s" seconds, a write, a report of the session's
        // own settings, and three rows whose keys are in no sorted order. The table exists
        // beforehand, so the write cannot fail for want of it. IF NOT EXISTS and OR REPLACE let
        // this script run again for the next test on the same database.
        ExecAdmin(QStringLiteral(R"(
            SET client_min_messages = warning;
            CREATE TABLE IF NOT EXISTS tdb_essai_ecrit (x integer);
            CREATE OR REPLACE FUNCTION public.tdb_essai_sommeil(p jsonb) RETURNS TABLE (dormi boolean)
            LANGUAGE sql VOLATILE AS $$ SELECT pg_sleep((p ->> 's')::float8) IS NOT NULL $$;
            CREATE OR REPLACE FUNCTION public.tdb_essai_ecrit(p jsonb) RETURNS SETOF integer
            LANGUAGE plpgsql VOLATILE AS $$ BEGIN INSERT INTO tdb_essai_ecrit VALUES (1); RETURN NEXT 1; END $$;
            CREATE OR REPLACE FUNCTION public.tdb_essai_session(p jsonb)
            RETURNS TABLE (lecture text, application text, json jsonb)
            LANGUAGE sql STABLE AS $$
                SELECT current_setting('transaction_read_only'), current_setting('application_name'), p $$;
            CREATE OR REPLACE FUNCTION public.tdb_essai_ordre(p jsonb) RETURNS TABLE (cle text, v integer)
            LANGUAGE sql STABLE AS $$ VALUES ('b', 1), ('total', 2), ('a', 3) $$;
        )"));
    }
    // GoogleTest also calls this after a SetUp that skipped or failed, so both releases run even
    // when no engine was started. The engine goes first, while the session information and the
    // base fixture's database connection are still there.
    void TearDown() override {
        LibererMoteurTdb();
        LibererInfoUserDossier();
        PgDossierTest::TearDown();
    }

    // A worker connection to the suite's dossier, as the engine makes them.
    std::unique_ptr<ITdbConnexionCalcul> ConnexionTdb(std::chrono::seconds ADelai = 60s) {
        // The factory returns a callable, and the second pair of parentheses makes the connection.
        // The test then drives it directly on its own thread, without a queue or a callback, so
        // errors arrive as exceptions.
        return FabriqueConnexionTdb(CheminTdb(DbName()), ADelai)();
    }

    // Counts statements in progress, not connections: a worker waiting for work is "idle" and is
    // left out by the state filter. The session asking is itself active, and the filter on the
    // application name is what keeps it out of the count.
    int SessionsMoteur() {
        auto q = TKvPgSql::CreateRead(
            db.get(), QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                     "WHERE application_name = 'VELMOR7 tableaux de bord' "
                                     "AND datname = current_database() AND state = 'active'"));
        q->Execute();
        return int(q->AsInt64(0, 0));
    }
};

TEST_F(TdbMoteurPgTest, CellsAreTypedByTheirColumnType) {
    auto q = TKvPgSql::CreateRead(
        db.get(),
        QStringLiteral(
            "SELECT true AS b, 9000000000::bigint AS i8, 7::smallint AS i2, 8 AS i4, '{\"a\": 1}'::json AS "
            "j, "
            "'[1, 2]'::jsonb AS jb, 1.5::real AS r, 2.25::float8 AS d, 3.5::numeric(6,2)::money AS mo, "
            "12.345::numeric AS n, date '2026-03-01' AS dt, timestamp '2026-03-01 10:20:30' AS ts, "
            "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'::uuid AS u, NULL::integer AS vide, 'texte'::text AS t, "
            "'court'::varchar(8) AS vc"));
    q->Execute();
    // The query ran on the test's own connection; only the conversion of its result into typed
    // cells is under test here, with no engine involved.
    const TTdbResultatPtr r = ResultatDepuisRequete(*q);
    ASSERT_EQ(r->NombreLignes(), 1);
    struct TCasTdb {
        const char *nom;
        QMetaType::Type type;
        QVariant attendu;
    };
    // The values are picked to expose a wrong conversion: 9000000000 does not fit in 32 bits, the
    // uuid is written in capitals and must come back in lower case without braces, and 1.5 and
    // 2.25 are exact in binary, so they can be compared without a tolerance.
    const std::vector<TCasTdb> cas = {
        {"b", QMetaType::Bool, true},
        {"i8", QMetaType::LongLong, qlonglong(9000000000LL)},
        {"i2", QMetaType::Int, 7},
        {"i4", QMetaType::Int, 8},
        {"j", QMetaType::QString, QStringLiteral("{\"a\": 1}")},
        {"jb", QMetaType::QString, QStringLiteral("[1, 2]")},
        {"r", QMetaType::Double, 1.5},
        {"d", QMetaType::Double, 2.25},
        {"mo", QMetaType::Double, 3.5},
        {"n", QMetaType::Double, 12.345},
        {"dt", QMetaType::QDate, QDate(2026, 3, 1)},
        {"ts", QMetaType::QDateTime, QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30), Qt::UTC)},
        {"u", QMetaType::QString, QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11")},
        {"t", QMetaType::QString, QStringLiteral("texte")},
        {"vc", QMetaType::QString, QStringLiteral("court")},
    };
    for (const TCasTdb &c : cas) {
        const QVariant v = r->Valeur(0, QLatin1String(c.nom));
        // The type is checked apart from the value because QVariant compares numbers across types:
        // a double 7.0 would equal the expected int 7 and a wrongly typed column would pass the
        // next check.
        EXPECT_EQ(v.typeId(), int(c.type)) << c.nom;
        EXPECT_EQ(v, c.attendu) << c.nom << " " << v.toString().toStdString();
    }
    // a time keeps the server's wall clock whatever the local zone
    EXPECT_EQ(FormaterValeur(tfDate, r->Valeur(0, QStringLiteral("ts"))), QStringLiteral("01/03/2026"));
    EXPECT_EQ(r->Valeur(0, QStringLiteral("ts")).toDateTime().time(), QTime(10, 20, 30));
    // A NULL cell stays null only through Valeur. Nombre turns it into 0 and Texte into an empty
    // string, so code that must tell "no value" from zero has to ask Valeur.
    EXPECT_TRUE(r->Valeur(0, QStringLiteral("vide")).isNull());
    EXPECT_EQ(r->Nombre(0, QStringLiteral("vide")), 0.0);
    EXPECT_TRUE(r->Texte(0, QStringLiteral("vide")).isEmpty());

    // A result without rows must still carry its column names, in the order of the SELECT.
    auto vide = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT 1 AS un, 'x' AS deux WHERE false"));
    vide->Execute();
    const TTdbResultatPtr rv = ResultatDepuisRequete(*vide);
    EXPECT_EQ(rv->Noms(), QStringList({QStringLiteral("un"), QStringLiteral("deux")}));
    EXPECT_EQ(rv->NombreLignes(), 0);
}

TEST_F(TdbMoteurPgTest, ObjectivesKeepTheSourceOrderAndGiveNullWithout) {
    // Leaves a single objective, 3100 for the current month, so that no other row can match. It is
    // written on the test's connection and read on the engine's, so it must be committed before
    // the calculation starts.
    db->ExecuteDirect(QStringLiteral(
        "DELETE FROM tdb_objectif; INSERT INTO tdb_objectif (source, mesure, annee, mois, objectif) "
        "SELECT 'essai', 'v', extract(year FROM current_date)::integer, extract(month FROM "
        "current_date)::integer, 3100"));
    TTdbParametres p = TTdbParametres::Defaut();
    // These two names must match the source and measure inserted above. Setting them is what adds
    // the ordinality and objectif columns to the two that the function returns itself.
    p.ObjectifSource = QStringLiteral("essai");
    p.ObjectifMesure = QStringLiteral("v");
    TIssuePgTdb issue;
    LancerCalcul(SourceTdb(QStringLiteral("tdb_essai_ordre")), p, issue.Fin());
    ASSERT_TRUE(AttendreTdb([&] { return issue.appels > 0; }));
    ASSERT_TRUE(issue.resultat) << issue.erreur.toStdString();
    const TTdbResultatPtr &r = issue.resultat;
    EXPECT_EQ(r->Noms(), QStringList({QStringLiteral("cle"), QStringLiteral("v"),
                                      QStringLiteral("ordinality"), QStringLiteral("objectif")}));
    ASSERT_EQ(r->NombreLignes(), 3);
    // The order b, total, a is sorted neither upwards nor downwards, so a join that lost the
    // source's order, or an added sort on the key, would show here. Only the row keyed "total" has
    // a matching objective; the others must keep a null, not a zero, and must not be dropped by
    // the join.
    EXPECT_EQ(r->Texte(0, QStringLiteral("cle")), QStringLiteral("b"));
    EXPECT_EQ(r->Texte(1, QStringLiteral("cle")), QStringLiteral("total"));
    EXPECT_EQ(r->Texte(2, QStringLiteral("cle")), QStringLiteral("a"));
    EXPECT_TRUE(r->Valeur(0, QStringLiteral("objectif")).isNull());
    EXPECT_TRUE(r->Valeur(2, QStringLiteral("objectif")).isNull());
    // the month in progress counts for the days up to today
    const QDate aujourdhui = QDate::currentDate();
    // On the 10th of a 31-day month, for example, the expected value is 3100 * 10 / 31 = 1000. On
    // the last day of the month it is the whole 3100.
    EXPECT_NEAR(r->Nombre(1, QStringLiteral("objectif")),
                3100.0 * aujourdhui.day() / aujourdhui.daysInMonth(), 0.01);
}

TEST_F(TdbMoteurPgTest, WorkerSessionsAreReadOnlyAndNamed) {
    auto c = ConnexionTdb();
    const TTdbResultatPtr r =
        c->Calculer(QStringLiteral("tdb_essai_session"), QStringLiteral("{\"a\":\"é\"}"), false);
    ASSERT_EQ(r->NombreLignes(), 1);
    EXPECT_EQ(r->Texte(0, QStringLiteral("lecture")), QStringLiteral("on"));
    EXPECT_EQ(r->Texte(0, QStringLiteral("application")), QStringLiteral("VELMOR7 tableaux de bord"));
    EXPECT_EQ(Json::Parse(r->Texte(0, QStringLiteral("json")))["a"], "é");
    try {
        c->Calculer(QStringLiteral("tdb_essai_ecrit"), QStringLiteral("{}"), false);
        ADD_FAILURE() << "the source wrote";
    } catch (const EKvPostgreSQLError &e) {
        // 25006 is PostgreSQL's code for a write in a read-only transaction. Checking the code and
        // not just the failure rules out other causes, such as a missing right on the table.
        EXPECT_EQ(e.SqlState(), QStringLiteral("25006"));
    }
    c->Fermer();
}

TEST_F(TdbMoteurPgTest, StatementTimeOutStopsALongSource) {
    // One second allowed against a sleep of five: the limit must be clearly shorter than the
    // sleep, or the statement could end by itself.
    auto c = ConnexionTdb(1s);
    QElapsedTimer t;
    t.start();
    try {
        c->Calculer(QStringLiteral("tdb_essai_sommeil"), QStringLiteral("{\"s\":5}"), false);
        ADD_FAILURE() << "ran to its end";
    } catch (const EKvPostgreSQLError &e) {
        // 57014 is PostgreSQL's code for a cancelled statement, which a statement time-out also
        // raises. The bound of 4 s below stays under the 5 s sleep, so it proves that the call
        // came back early, with room for a slow machine.
        EXPECT_EQ(e.SqlState(), QStringLiteral("57014"));
    }
    EXPECT_LT(t.elapsed(), 4000);
    // the connection is still good for the next request
    EXPECT_EQ(c->Calculer(QStringLiteral("tdb_essai_ordre"), QStringLiteral("{}"), false)->NombreLignes(), 3);
    c->Fermer();
}

TEST_F(TdbMoteurPgTest, DroppedConnectionIsOpenedAgainByTheNextRequest) {
    TTdbReglagesMoteur reglages;
    // With a single worker the three requests share one connection. With more, the second request
    // could go to another worker and miss the dropped connection.
    reglages.Travailleurs = 1;
    // This engine belongs to the test and is separate from the one that LancerCalcul keeps. It is
    // destroyed at the end of the test body, before TearDown runs.
    TTdbMoteur moteur(CheminTdb(DbName()), QStringLiteral("cle"), RepartiteurApplicationTdb(), reglages);
    // Builds one request, hands its ownership to the engine and waits for its answer. True means
    // only that the callback came, with a result or with an error, so the caller still has to look
    // at the outcome.
    auto lancer = [&](TIssuePgTdb &AIssue) {
        auto d = std::make_unique<TTdbDemande>();
        d->Fonction = QStringLiteral("tdb_essai_ordre");
        d->Json = QStringLiteral("{}");
        d->Fin = AIssue.Fin();
        d->Calcul = std::make_shared<TTdbCalcul>();
        moteur.Ajouter(std::move(d));
        return AttendreTdb([&] { return AIssue.appels > 0; });
    };
    TIssuePgTdb premier, perdu, suivant;
    ASSERT_TRUE(lancer(premier));
    ASSERT_TRUE(premier.resultat) << premier.erreur.toStdString();
    // Ends the worker's session from the server side, so the engine is not told and finds out only
    // when it next uses the connection. The filter on the application name spares the session that
    // runs this statement.
    db->ExecuteDirect(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE application_name = 'VELMOR7 tableaux de bord' "
                                     "AND datname = current_database()"));
    ASSERT_TRUE(lancer(perdu));
    // The request that meets the dead connection is answered with an error and is not quietly run
    // a second time. Opening a new connection is left to the request after it.
    EXPECT_FALSE(perdu.resultat);
    EXPECT_FALSE(perdu.erreur.isEmpty());
    ASSERT_TRUE(lancer(suivant));
    ASSERT_TRUE(suivant.resultat) << suivant.erreur.toStdString();
    EXPECT_EQ(suivant.resultat->NombreLignes(), 3);
}

TEST_F(TdbMoteurPgTest, ClosingTheDossierClosesTheWorkersConnections) {
    TIssuePgTdb issue;
    LancerCalcul(SourceTdb(QStringLiteral("tdb_essai_ordre")), TTdbParametres::Defaut(), issue.Fin());
    ASSERT_TRUE(AttendreTdb([&] { return issue.appels > 0; }));
    ASSERT_TRUE(issue.resultat) << issue.erreur.toStdString();
    // seen from another connection: the one of the test goes with the dossier
    auto autre = VelmorTest::Connection(QStringLiteral("postgres"));
    // Counts sessions in any state, unlike SessionsMoteur, because workers between two
    // calculations are idle and must be seen. The database name is a parameter here since
    // current_database() would give "postgres" on this connection.
    auto connexions = [&] {
        auto q =
            TKvPgSql::CreateRead(autre.get(), QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                             "WHERE application_name = 'VELMOR7 tableaux "
                                                             "de bord' AND datname = :base"));
        q->ParamByName(QStringLiteral("base"))->SetAsString(DbName());
        q->Execute();
        return int(q->AsInt64(0, 0));
    };
    ASSERT_GT(connexions(), 0) << "the workers stay connected between calculations";
    // The engine is gone as soon as this returns, which the next check tests at once. The server
    // may take a moment longer to remove the sessions from its list, hence the wait for the count
    // to reach zero.
    Disconnect(*InfoUserDossier());
    EXPECT_EQ(MoteurCourantTdb(), nullptr);
    EXPECT_TRUE(AttendreTdb([&] { return connexions() == 0; })) << connexions();
}

TEST_F(TdbMoteurPgTest, AnotherKeyReplacesTheEngineAndStopsItsStatements) {
    // The vector gets its full size now and does not grow later: the callbacks hold the addresses
    // of its elements, and a reallocation would leave them pointing at freed memory.
    std::vector<TIssuePgTdb> enCours(3);
    TIssuePgTdb enFile;
    TTdbParametres p = TTdbParametres::Defaut();
    p.Supplements = QStringLiteral("{\"s\":30}");
    for (auto &i : enCours)
        LancerCalcul(SourceTdb(QStringLiteral("tdb_essai_sommeil")), p, i.Fin());
    // The three requests before it occupy the workers for 30 s each, so this one stays in the
    // queue without reaching the server. The wait for exactly three active sessions confirms it.
    LancerCalcul(SourceTdb(QStringLiteral("tdb_essai_sommeil")), p, enFile.Fin());
    TTdbMoteur *ancien = MoteurCourantTdb();
    ASSERT_TRUE(ancien);
    // Without this wait the engine could be replaced before its statements had started, and the
    // test would not show that running ones are stopped.
    ASSERT_TRUE(AttendreTdb([&] { return SessionsMoteur() == 3; }));

    // the same dossier under another path text is another key
    VelmorTest::ServerParams serveur;
    QString why;
    ASSERT_TRUE(VelmorTest::Server(serveur, why));
    InfoUserDossier()->SetDossierDbPath(CheminTdb(DbName()) + QStringLiteral("?application_name=autre"));
    // Read before the next LancerCalcul, which replaces the engine behind this pointer; the
    // pointer must not be used after that. Keys are compared rather than addresses because a new
    // engine could be allocated at the old one's place.
    const QString cleAvant = ancien->Cle();
    TIssuePgTdb nouveau;
    QElapsedTimer t;
    t.start();
    LancerCalcul(SourceTdb(QStringLiteral("tdb_essai_ordre")), TTdbParametres::Defaut(), nouveau.Fin());
    // The old statements would have slept for 30 s, so this bound shows that replacing the engine
    // does not wait for them to finish.
    EXPECT_LT(t.elapsed(), 3000);
    ASSERT_TRUE(MoteurCourantTdb());
    EXPECT_NE(MoteurCourantTdb()->Cle(), cleAvant);
    ASSERT_TRUE(AttendreTdb([&] {
        return nouveau.appels > 0 &&
               std::all_of(enCours.begin(), enCours.end(), [](auto &i) { return i.appels > 0; });
    }));
    for (const auto &i : enCours) {
        EXPECT_FALSE(i.resultat);
        // The server words its message in its own language, so the English and the French stem are
        // both accepted.
        EXPECT_TRUE(i.erreur.contains(QStringLiteral("cancel"), Qt::CaseInsensitive) ||
                    i.erreur.contains(QStringLiteral("annul"), Qt::CaseInsensitive))
            << i.erreur.toStdString();
    }
    // One more pass delivers a callback that might still be queued, so that the zero below means
    // something. A request stopped while running is answered with an error, whereas one still
    // waiting in the queue is dropped without its callback being called.
    QCoreApplication::processEvents();
    EXPECT_EQ(enFile.appels, 0);
    ASSERT_TRUE(nouveau.resultat) << nouveau.erreur.toStdString();
}

// ---- the delivered sources on the demo dossier

class TdbSourcesDemoTest : public ::testing::Test {
protected:
    // Creates the demo database once for the whole suite and keeps only its name. A failure is
    // stored as text rather than raised, and SetUp then fails each test with it. Without a server
    // nothing is created, and SetUp decides between skipping and failing.
    static void SetUpTestSuite() {
        VelmorTest::ServerParams serveur;
        QString why;
        if (!VelmorTest::Server(serveur, why))
            return;
        FErreur.clear();
        try {
            FBase = VelmorTest::CreateDemoDossierDatabase(QStringLiteral("tdb_demo"));
        } catch (const Exception &e) {
            FErreur = e.Message();
        }
    }
    static void TearDownTestSuite() {
        // An empty name means that no database was created, so there is nothing to drop. The
        // tests' own connections are closed by now, since each belongs to a fixture object that is
        // destroyed after its test.
        if (!FBase.isEmpty())
            JournaliserEchec(QStringLiteral("test"), [] { VelmorTest::DropDatabase(FBase); });
        FBase.clear();
    }
    void SetUp() override {
        VelmorTest::ServerParams serveur;
        QString why;
        if (!VelmorTest::Server(serveur, why)) {
            // A missing server fails the tests by default, so that a run without a database does
            // not pass unnoticed. Only the value 1 in this variable turns it into a skip.
            if (qgetenv("VELMOR_SKIP_DB") == "1")
                GTEST_SKIP() << why.toStdString();
            FAIL() << why.toStdString();
        }
        ASSERT_TRUE(FErreur.isEmpty()) << FErreur.toStdString();
        db = VelmorTest::UserConnection(FBase); // the sources as a user of the demo reads them
    }

    // One call of a source on a reference day inside the demo's two years.
    TTdbResultatPtr Source(const QString &AFonction, const QString &AJson) {
        // Runs the source's SQL directly on the demo connection, without an engine or a callback.
        // An error from the server therefore leaves this method as an exception, which the test of
        // the refused axis catches.
        auto q = TKvPgSql::CreateRead(db.get(), SqlCalculTdb(AFonction, false));
        q->ParamByName(QStringLiteral("p"))->SetAsString(AJson);
        q->Execute();
        return ResultatDepuisRequete(*q);
    }
    // A null cell adds nothing, because Nombre reads it as 0.
    static double Somme(const TTdbResultatPtr &R, const QString &AMesure) {
        double s = 0;
        for (int i = 0; i < R->NombreLignes(); ++i)
            s += R->Nombre(i, AMesure);
        return s;
    }

    std::unique_ptr<TKvPgDataBase> db;
    static QString FBase;
    static QString FErreur;
};
QString TdbSourcesDemoTest::FBase;
QString TdbSourcesDemoTest::FErreur;

// The document list a figure's drill-down opens holds the documents the figure counts: their
// amounts add up to it, whatever else of the sales family the period holds (orders, payments).
TEST_F(TdbSourcesDemoTest, TheDrillDownListsTheDocumentsTheFigureCounts) {
    for (const char *requete : {R"({"periode":"annee","reference":"2026-11-30"})",
                                R"({"periode":"annee","reference":"2026-11-30","ca":"comptable"})"}) {
        SCOPED_TRACE(requete);
        const TTdbResultatPtr t = Source(QStringLiteral("tdb_ventes"), QString::fromLatin1(requete));
        ASSERT_EQ(t->NombreLignes(), 1);
        // Types 2 and 4 are subtracted: a document of 100 of another type and one of 30 of type 2
        // give 70. The dates spell out the period of the request, from 1 January to the reference
        // day, up to its last second so that documents with a time on that day are kept. The cast
        // gives the parameter a type, which jsonb_build_object cannot infer.
        const QString liste = QStringLiteral(
            "SELECT count(*)::int, coalesce(sum(CASE WHEN d.typex IN (2, 4) THEN -1 ELSE 1 END * "
            "d.montantht), 0) "
            "FROM doclight(jsonb_build_object('typeoper', 101, 'datedeb', '2026-01-01', 'datefin', "
            "'2026-11-30T23:59:59', 'tdb', CAST(:tdb AS text))) d");
        auto q = TKvPgSql::CreateRead(db.get(), liste);
        q->ParamByName(QStringLiteral("tdb"))
            ->SetAsString(QStringLiteral("{\"fonction\":\"tdb_ventes\",\"requete\":%1}")
                              .arg(QString::fromLatin1(requete)));
        q->Execute();
        EXPECT_EQ(q->AsInt32(0), int(t->Nombre(0, QStringLiteral("nb_documents"))));
        EXPECT_NEAR(q->AsDouble(1), t->Nombre(0, QStringLiteral("ca")), 0.005);
        // Without this check, an empty list and a figure of zero would agree and the test would
        // prove nothing.
        EXPECT_GT(q->AsInt32(0), 0);
    }
}

TEST_F(TdbSourcesDemoTest, EveryAxisAddsUpToTheTotal) {
    // A piece of a JSON object without its braces, so that each request below can add its own axis
    // or option after it.
    const QString periode = QStringLiteral(R"("periode":"annee","reference":"2026-11-30")");
    const QString total = QStringLiteral("{") + periode + QStringLiteral("}");
    const TTdbResultatPtr t = Source(QStringLiteral("tdb_ventes"), total);
    ASSERT_EQ(t->NombreLignes(), 1);
    const double ca = t->Nombre(0, QStringLiteral("ca"));
    EXPECT_GT(ca, 1e6);
    EXPECT_GT(t->Nombre(0, QStringLiteral("comparaison")), 1e6); // 2025 over the same days
    EXPECT_EQ(t->Texte(0, QStringLiteral("origine")), QStringLiteral("livre"));
    // axes of the documents add up to their total; axes of the lines to the lines' total, which
    // the margin's "ht" also is (some demo documents have no lines)
    const double lignes = Source(QStringLiteral("tdb_marge"), total)->Nombre(0, QStringLiteral("ht"));
    EXPECT_GT(lignes, 0);
    for (const char *axe : {"jour", "semaine", "mois", "client", "magasin", "commercial", "representant",
                            "categorie", "article", "famille"}) {
        const TTdbResultatPtr r =
            Source(QStringLiteral("tdb_ventes"),
                   QStringLiteral("{%1,\"axe\":\"%2\"}").arg(periode, QLatin1String(axe)));
        EXPECT_GT(r->NombreLignes(), 0) << axe;
        const bool parLigne =
            QLatin1String(axe) == QLatin1String("article") || QLatin1String(axe) == QLatin1String("famille");
        // Equal sums mean that an axis neither loses documents, for example those with no
        // salesperson, nor counts one twice through a join. The tolerance leaves room for rounding
        // in the separate rows.
        EXPECT_NEAR(Somme(r, QStringLiteral("ca")), parLigne ? lignes : ca, 0.05) << axe;
    }
    const TTdbResultatPtr mois =
        Source(QStringLiteral("tdb_ventes"), QStringLiteral("{%1,\"axe\":\"mois\"}").arg(periode));
    // January to November: the year stops at the reference day, so December has no row.
    ASSERT_EQ(mois->NombreLignes(), 11);
    EXPECT_EQ(mois->Texte(0, QStringLiteral("cle")), QStringLiteral("2026-01"));
    EXPECT_EQ(mois->Texte(0, QStringLiteral("libelle")), QStringLiteral("01/2026"));
    EXPECT_GT(mois->Nombre(0, QStringLiteral("comparaison")), 0); // January 2025 meets January 2026

    // the accounting turnover counts the invoices only: less than the delivered one
    const TTdbResultatPtr comptable =
        Source(QStringLiteral("tdb_ventes"), QStringLiteral("{%1,\"ca\":\"comptable\"}").arg(periode));
    EXPECT_LT(comptable->Nombre(0, QStringLiteral("ca")), ca);
    EXPECT_GT(comptable->Nombre(0, QStringLiteral("ca")), 0);
    EXPECT_EQ(comptable->Texte(0, QStringLiteral("origine")), QStringLiteral("documents"));
}

TEST_F(TdbSourcesDemoTest, TopGathersTheRestAndStoresNarrow) {
    const QString base = QStringLiteral(R"("periode":"annee","reference":"2026-11-30","axe":"client")");
    const TTdbResultatPtr tous = Source(QStringLiteral("tdb_ventes"), QStringLiteral("{%1}").arg(base));
    const TTdbResultatPtr top =
        Source(QStringLiteral("tdb_ventes"), QStringLiteral("{%1,\"top\":2,\"autres\":true}").arg(base));
    // Two customers plus one row that gathers all the others. Its sum must match the full list, so
    // the remainder is neither cut off nor counted twice; without "autres" the same request gives
    // two rows only.
    ASSERT_EQ(top->NombreLignes(), 3);
    EXPECT_EQ(top->Texte(2, QStringLiteral("cle")), QStringLiteral("~autres"));
    EXPECT_EQ(top->Texte(2, QStringLiteral("libelle")), QStringLiteral("Autres"));
    EXPECT_GE(top->Nombre(0, QStringLiteral("ca")), top->Nombre(1, QStringLiteral("ca")));
    EXPECT_NEAR(Somme(top, QStringLiteral("ca")), Somme(tous, QStringLiteral("ca")), 0.05);
    EXPECT_EQ(
        Source(QStringLiteral("tdb_ventes"), QStringLiteral("{%1,\"top\":2}").arg(base))->NombreLignes(), 2);

    const QString central = QStringLiteral("0190a1b2-0070-7000-8006-000000000001");
    const TTdbResultatPtr magasin = Source(
        QStringLiteral("tdb_ventes"),
        QStringLiteral(R"({"periode":"annee","reference":"2026-11-30","axe":"magasin","magasins":["%1"]})")
            .arg(central));
    ASSERT_EQ(magasin->NombreLignes(), 1);
    EXPECT_EQ(magasin->Texte(0, QStringLiteral("cle")), central);
    EXPECT_LT(magasin->Nombre(0, QStringLiteral("ca")), Somme(tous, QStringLiteral("ca")));

    // a second axis splits the first one's rows
    const TTdbResultatPtr croise =
        Source(QStringLiteral("tdb_ventes"),
               QStringLiteral(
                   R"({"periode":"annee","reference":"2026-11-30","axe":"commercial","axe2":"famille"})"));
    ASSERT_GT(croise->NombreLignes(), 0);
    EXPECT_FALSE(croise->Texte(0, QStringLiteral("cle2")).isEmpty());
    EXPECT_FALSE(croise->Texte(0, QStringLiteral("libelle2")).isEmpty());
    const TTdbResultatPtr lignes = Source(QStringLiteral("tdb_marge"),
                                          QStringLiteral(R"({"periode":"annee","reference":"2026-11-30"})"));
    // The family is an axis of the lines, so the crossed rows are compared with the margin's "ht"
    // and not with the total of the documents, which also includes documents without lines.
    EXPECT_NEAR(Somme(croise, QStringLiteral("ca")), lignes->Nombre(0, QStringLiteral("ht")), 0.05);
}

TEST_F(TdbSourcesDemoTest, OtherSourcesAnswerOnTheDemo) {
    // Seen from 10 December, the previous month is the whole of November 2026.
    const QString periode = QStringLiteral(R"("periode":"mois-precedent","reference":"2026-12-10")");
    const TTdbResultatPtr marge = Source(QStringLiteral("tdb_marge"), QStringLiteral("{%1}").arg(periode));
    ASSERT_EQ(marge->NombreLignes(), 1);
    EXPECT_GT(marge->Nombre(0, QStringLiteral("marge")), 0);
    EXPECT_NEAR(marge->Nombre(0, QStringLiteral("marge")),
                marge->Nombre(0, QStringLiteral("ht")) - marge->Nombre(0, QStringLiteral("cout")), 0.05);
    EXPECT_LT(marge->Nombre(0, QStringLiteral("couverture")), 0.95); // November's cheese has no cost
    EXPECT_GT(marge->Nombre(0, QStringLiteral("taux")), 0);

    const TTdbResultatPtr achats =
        Source(QStringLiteral("tdb_achats"), QStringLiteral("{%1,\"axe\":\"fournisseur\"}").arg(periode));
    EXPECT_GT(Somme(achats, QStringLiteral("montant")), 0);

    const TTdbResultatPtr creances = Source(QStringLiteral("tdb_creances"),
                                            QStringLiteral(R"({"reference":"2026-12-10","axe":"tranche"})"));
    const TTdbResultatPtr creancesTotal =
        Source(QStringLiteral("tdb_creances"), QStringLiteral(R"({"reference":"2026-12-10"})"));
    ASSERT_EQ(creancesTotal->NombreLignes(), 1);
    // The age bands must share out the total owed completely, so an amount that fitted no band
    // would show as a difference.
    EXPECT_NEAR(Somme(creances, QStringLiteral("montant")),
                creancesTotal->Nombre(0, QStringLiteral("montant")), 0.05);
    EXPECT_GT(creancesTotal->Nombre(0, QStringLiteral("plus90")), 0);

    const TTdbResultatPtr tresor = Source(QStringLiteral("tdb_tresorerie"),
                                          QStringLiteral(R"({"reference":"2026-12-10","axe":"tresorerie"})"));
    EXPECT_GT(tresor->NombreLignes(), 1);

    const TTdbResultatPtr dormant =
        Source(QStringLiteral("tdb_stock_dormant"),
               QStringLiteral(R"({"reference":"2026-12-10","jours":1,"axe":"article"})"));
    EXPECT_GT(dormant->NombreLignes(), 0);

    const TTdbResultatPtr charges =
        Source(QStringLiteral("tdb_charges"),
               QStringLiteral(R"({"periode":"annee","reference":"2026-12-10","axe":"nature"})"));
    EXPECT_GT(Somme(charges, QStringLiteral("montant")), 0);

    try {
        // The same axis is accepted by tdb_tresorerie above, so the refusal depends on the source
        // asked and not on the word alone.
        Source(QStringLiteral("tdb_ventes"), QStringLiteral(R"({"axe":"tresorerie"})"));
        ADD_FAILURE() << "an axis the source does not know was accepted";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ne se détaille pas par « tresorerie »")))
            << e.Message().toStdString();
    }
}

TEST_F(TdbSourcesDemoTest, ObjectivesFollowTheLevelsOfTheGrid) {
    // Calls the objectives function by itself, without a source joined to it. The sort on the key
    // gives the row numbers used below a fixed meaning; month keys such as 2026-01 sort as text in
    // order of time.
    auto objectif = [&](const QString &AJson) {
        auto q = TKvPgSql::CreateRead(
            db.get(),
            QStringLiteral("SELECT cle, objectif FROM public.tdb_objectifs(CAST(:p AS jsonb)) ORDER BY cle"));
        q->ParamByName(QStringLiteral("p"))->SetAsString(AJson);
        q->Execute();
        return ResultatDepuisRequete(*q);
    };
    const QString o = QStringLiteral(R"("objectif":{"source":"ventes","mesure":"ca"})");
    // March 2026: every store together 565000; per store the shares of the first half
    const TTdbResultatPtr total =
        objectif(QStringLiteral(R"({"periode":"mois-precedent","reference":"2026-04-10",%1})").arg(o));
    ASSERT_EQ(total->NombreLignes(), 1);
    EXPECT_DOUBLE_EQ(total->Nombre(0, QStringLiteral("objectif")), 565000);
    const TTdbResultatPtr parMagasin = objectif(
        QStringLiteral(R"({"periode":"mois-precedent","reference":"2026-04-10","axe":"magasin",%1})").arg(o));
    ASSERT_EQ(parMagasin->NombreLignes(), 3);
    EXPECT_NEAR(Somme(parMagasin, QStringLiteral("objectif")), 565000, 0.05);
    // with one store asked, the all-stores objective no longer applies
    const TTdbResultatPtr unMagasin = objectif(
        QStringLiteral(
            R"({"periode":"mois-precedent","reference":"2026-04-10","magasins":["0190a1b2-0070-7000-8006-000000000001"],%1})")
            .arg(o));
    ASSERT_EQ(unMagasin->NombreLignes(), 1);
    // 282500 is half of 565000: the objective set for this store itself, not the all-stores figure
    // carried over.
    EXPECT_DOUBLE_EQ(unMagasin->Nombre(0, QStringLiteral("objectif")), 282500);
    // half of a month: half of its objective
    const TTdbResultatPtr moitie = objectif(
        QStringLiteral(R"({"periode":"personnalisee","debut":"2026-04-01","fin":"2026-04-15",%1})").arg(o));
    // The 15 days asked out of April's 30 give 290000, so the whole month stands at 580000. The
    // share is counted in days.
    EXPECT_DOUBLE_EQ(moitie->Nombre(0, QStringLiteral("objectif")), 290000);
    const TTdbResultatPtr parMois =
        objectif(QStringLiteral(
                     R"({"periode":"personnalisee","debut":"2026-01-01","fin":"2026-03-31","axe":"mois",%1})")
                     .arg(o));
    ASSERT_EQ(parMois->NombreLignes(), 3);
    EXPECT_EQ(parMois->Texte(0, QStringLiteral("cle")), QStringLiteral("2026-01"));
}

} // namespace
