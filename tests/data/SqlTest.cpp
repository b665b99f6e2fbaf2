// The prepared statement: preparation on first use, re-execution, the cursor, the column
// description, unprepare on a changed text, deallocation and the connection accessor.

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "data/KvPgSql.h"
#include "data/KvPgStatementCache.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

class Sql : public PgDatabaseTest {
protected:
    // The statement layer's own mechanics, checked on scratch tables each test makes and alters:
    // no dossier user's work, so the administration connection.
    static std::unique_ptr<TKvPgDataBase> Connect(bool connect = true) { return ConnectAdmin(connect); }

    void SetUp() override {
        PgDatabaseTest::SetUp();
        db = Connect();
    }
    void TearDown() override { DatabaseAccessor = nullptr; }

    // Whether the server holds a prepared statement of that name on the statement's connection.
    static bool OnServer(TKvPgDataBase &conn, const QByteArray &name) {
        PGresult *r = Pq.PQexec(conn.Handle(),
                                "SELECT count(*) FROM pg_prepared_statements WHERE name = '" + name + "'");
        const bool found = QByteArray(Pq.PQgetvalue(r, 0, 0)) == "1";
        Pq.PQclear(r);
        return found;
    }

    static QString PgError(const std::function<void()> &f) {
        try {
            f();
        } catch (const EKvPostgreSQLError &e) {
            return e.Message();
        }
        return QStringLiteral("<no exception>");
    }

    std::unique_ptr<TKvPgSql> Make(const QString &sql) { return TKvPgSql::CreateRead(db.get(), sql); }

    std::unique_ptr<TKvPgDataBase> db;
};

TEST_F(Sql, BlankTextRaisesBeforeReachingTheServer) {
    auto q = Make("  \n ");
    const QString empty = QStringLiteral("Requête SQL vide.");
    EXPECT_EQ(PgError([&] { q->Prepare(); }), empty);
    EXPECT_EQ(PgError([&] { q->Params(); }), empty);
    EXPECT_EQ(PgError([&] { q->Execute(); }), empty);
    EXPECT_FALSE(q->IsPrepared());
}

TEST_F(Sql, WithoutAccessorTheStatementHasNoDatabase) {
    auto q = TKvPgSql::CreateRead("SELECT 1", true);
    EXPECT_EQ(q->Database(), nullptr);
    EXPECT_EQ(PgError([&] { q->Prepare(); }),
              QStringLiteral("Connexion de base de données non valide ou inactive."));
    EXPECT_EQ(PgError([&] { q->Execute(); }),
              QStringLiteral("Connexion de base de données non valide ou inactive."));
}

TEST_F(Sql, AccessorGivesTheDossierOrTheParameterDatabase) {
    auto param = Connect();
    DatabaseAccessor = [&](bool fact) { return fact ? db.get() : param.get(); };
    EXPECT_EQ(TKvPgSql::CreateRead("SELECT 1", true)->Database(), db.get());
    EXPECT_EQ(TKvPgSql::CreateWrite("SELECT 1", false)->Database(), param.get());
    EXPECT_EQ(GetFactDatabase(), db.get());
    auto q = TKvPgSql::CreateRead("SELECT 41 + 1 AS v", true);
    q->Execute();
    EXPECT_EQ(q->AsInt32("v"), 42);

    // The accessor's connections belong to the main thread: a worker that asks is refused.
    QStringList refusals;
    std::thread worker([&] {
        for (const auto &ask : std::initializer_list<std::function<void()>>{
                 [] { TKvPgSql::CreateRead("SELECT 1", true); },
                 [] { TKvPgSql::CreateWrite("SELECT 1", false); }, [] { GetFactDatabase(); }}) {
            try {
                ask();
                refusals << QStringLiteral("<accepted>");
            } catch (const Exception &e) {
                refusals << e.Message();
            }
        }
    });
    worker.join();
    const QString refusal = QStringLiteral(
        "Erreur interne : la connexion de l'application est demandée hors du thread principal ; un "
        "traitement en arrière-plan doit ouvrir sa propre connexion.");
    EXPECT_EQ(refusals, QStringList({refusal, refusal, refusal}));
}

TEST_F(Sql, SettingAParameterPreparesAndEncodesForTheServersType) {
    db->ExecuteDirect("CREATE TABLE t (id int8, d date)");
    auto q = Make("INSERT INTO t VALUES (:id, :d)");
    EXPECT_FALSE(q->IsPrepared());
    q->ParamByName("id")->SetAsInteger(5); // int4 writer, int8 placeholder
    EXPECT_TRUE(q->IsPrepared());
    EXPECT_EQ(q->ParamByName("id")->OidType(), PgOid::Int8);
    EXPECT_EQ(q->ParamByName("id")->Length(), 8);
    q->ParamByName("d")->SetAsDateTime(DateTime::EncodeDateTime(2024, 5, 1, 10, 0, 0)); // date placeholder
    q->Execute();
    EXPECT_EQ(q->RowsAffected(), 1);
    auto r = Make("SELECT id, d::text FROM t");
    r->Execute();
    EXPECT_EQ(r->AsInt64(0), 5);
    EXPECT_EQ(r->AsString(1), QStringLiteral("2024-05-01"));
}

TEST_F(Sql, ReexecutingUsesTheSamePreparedStatement) {
    auto q = Make("SELECT :a::int4 * 10 AS v");
    q->ParamByName("a")->SetAsInteger(1);
    q->Execute();
    const QByteArray name = q->StmtName();
    EXPECT_TRUE(name.startsWith("pgsql_"));
    EXPECT_EQ(q->AsInt32("v"), 10);
    q->ParamByName("a")->SetAsInteger(2);
    q->Execute();
    EXPECT_EQ(q->AsInt32("v"), 20);
    EXPECT_EQ(q->StmtName(), name);
    PGresult *r = Pq.PQexec(db->Handle(), "SELECT count(*) FROM pg_prepared_statements");
    EXPECT_EQ(QByteArray(Pq.PQgetvalue(r, 0, 0)), "1");
    Pq.PQclear(r);
}

TEST_F(Sql, ChangedTextUnpreparesAndClearsParameters) {
    auto q = Make("SELECT :a::int4");
    q->ParamByName("a")->SetAsInteger(1);
    q->Execute();
    const QByteArray before = q->StmtName();
    ASSERT_TRUE(OnServer(*db, before));
    q->SQL().SetText("SELECT :b::text, :c::text");
    EXPECT_FALSE(q->IsPrepared());
    EXPECT_NE(q->StmtName(), before);
    EXPECT_TRUE(OnServer(*db, before)) << "kept for the next statement of that text";
    EXPECT_EQ(q->ResultHandle(), nullptr);
    EXPECT_EQ(q->Params().Count(), 2);
    EXPECT_EQ(q->Params().FindParam("a"), nullptr);
}

// A freed statement stays prepared for the next one of the same text, which runs it without
// preparing: the connection keeps a bounded number of them, the least recently used going first.
TEST_F(Sql, FreedStatementsAreKeptForTheNextOfTheSameText) {
    QByteArray name;
    {
        auto q = Make("SELECT :a::int4 * 2 AS v");
        q->ParamByName("a")->SetAsInteger(1);
        q->Execute();
        name = q->StmtName();
    }
    EXPECT_TRUE(OnServer(*db, name));
    auto again = Make("SELECT :a::int4 * 2 AS v");
    again->ParamByName("a")->SetAsInteger(21);
    EXPECT_EQ(again->ParamByName("a")->OidType(), PgOid::Int4) << "the kept description";
    again->Execute();
    EXPECT_EQ(again->StmtName(), name);
    EXPECT_EQ(again->AsInt32("v"), 42);
    EXPECT_EQ(again->FieldCount(), 1);
    // Two statements of one text at once share it; each reads its own result.
    auto twin = Make("SELECT :a::int4 * 2 AS v");
    twin->ParamByName("a")->SetAsInteger(5);
    twin->Execute();
    EXPECT_EQ(twin->StmtName(), name);
    EXPECT_EQ(twin->AsInt32("v"), 10);
    EXPECT_EQ(again->AsInt32("v"), 42);
    again.reset();
    twin.reset();

    auto count = [&] {
        PGresult *r = Pq.PQexec(db->Handle(), "SELECT count(*) FROM pg_prepared_statements");
        const int n = QByteArray(Pq.PQgetvalue(r, 0, 0)).toInt();
        Pq.PQclear(r);
        return n;
    };
    // Past the bound, the oldest one nobody holds is deallocated; one in use stays.
    auto held = Make("SELECT 'held'");
    held->Execute();
    for (int i = 0; i < TKvPgStatementCache::Capacity + 5; ++i)
        Make(QStringLiteral("SELECT %1").arg(i))->Execute();
    EXPECT_EQ(count(), TKvPgStatementCache::Capacity);
    EXPECT_FALSE(OnServer(*db, name)) << "the least recently used went first";
    EXPECT_TRUE(OnServer(*db, held->StmtName()));
    held->Execute();
    EXPECT_EQ(held->AsString(0), QStringLiteral("held"));
}

// A kept statement that the server lost, or whose table changed shape, is prepared again by the
// next statement of its text; inside a transaction the failure stands.
TEST_F(Sql, AKeptStatementThatNoLongerFitsIsPreparedAgain) {
    db->ExecuteDirect("CREATE TABLE k (a int4)");
    db->ExecuteDirect("INSERT INTO k VALUES (7)");
    Make("SELECT * FROM k")->Execute();
    Pq.PQclear(Pq.PQexec(db->Handle(), "DEALLOCATE ALL"));
    auto lost = Make("SELECT * FROM k");
    lost->Execute();
    EXPECT_EQ(lost->AsInt32(0), 7);
    lost.reset();

    db->ExecuteDirect("ALTER TABLE k ADD COLUMN b text DEFAULT 'x'");
    auto reshaped = Make("SELECT * FROM k");
    reshaped->Execute();
    EXPECT_EQ(reshaped->FieldCount(), 2);
    EXPECT_EQ(reshaped->AsString("b"), QStringLiteral("x"));
    reshaped.reset();

    db->ExecuteDirect("ALTER TABLE k ADD COLUMN c int4");
    db->BeginTransaction();
    auto inTransaction = Make("SELECT * FROM k");
    EXPECT_THROW(inTransaction->Execute(), EKvPostgreSQLError);
    db->RollBackTransaction();
    inTransaction->Execute();
    EXPECT_EQ(inTransaction->FieldCount(), 3);
}

TEST_F(Sql, CursorWalksTheRows) {
    auto none = Make("SELECT 1 WHERE false");
    none->Execute();
    EXPECT_EQ(none->CurrentRecord(), -1);
    EXPECT_TRUE(none->Eof());
    EXPECT_FALSE(none->Next());

    auto q = Make("SELECT g FROM generate_series(1, 3) g");
    EXPECT_TRUE(q->Eof()); // no result yet
    q->Execute();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->CurrentRecord(), 0);
    std::vector<int> seen{q->AsInt32(0)};
    EXPECT_TRUE(q->Next());
    seen.push_back(q->AsInt32(0));
    EXPECT_TRUE(q->Next());
    seen.push_back(q->AsInt32(0));
    EXPECT_FALSE(q->Next());
    EXPECT_EQ(q->CurrentRecord(), 3);
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(seen, std::vector<int>({1, 2, 3}));
    EXPECT_TRUE(q->Preview());
    EXPECT_EQ(q->AsInt32(0), 3);
    EXPECT_EQ(q->AsInt32(0, 0), 1); // by row index, cursor unchanged
    EXPECT_EQ(q->CurrentRecord(), 2);
    q->Close();
    EXPECT_EQ(q->CurrentRecord(), -1);
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->RecordCount(), 0);
}

TEST_F(Sql, DescriptionWorksBeforeExecuteAndLookupAfter) {
    db->ExecuteDirect("CREATE TABLE art (code varchar(10) NOT NULL, prix numeric(15,2))");
    auto q = Make("SELECT code, prix, 1 AS Code, prix * 2 AS total FROM art");
    q->SetResolveNotNull(true);
    EXPECT_EQ(q->FieldCount(), 4);
    const TPGField_Info code = q->FieldInfo(0);
    EXPECT_EQ(code.FieldName, QStringLiteral("code"));
    EXPECT_EQ(code.FieldType, PgOid::VarChar);
    EXPECT_TRUE(code.FieldNotNull);
    EXPECT_NE(code.FieldTableOid, 0u);
    EXPECT_EQ(code.FieldTableCol, 1);
    EXPECT_FALSE(q->FieldInfo(1).FieldNotNull);
    EXPECT_EQ(q->FieldInfo(3).FieldTableOid, 0u);
    EXPECT_EQ(q->FieldInfoByName("TOTAL").FieldIndex, 3);
    EXPECT_EQ(PgError([&] { q->FieldInfo(4); }), QStringLiteral("Index de champ hors limites: 4"));
    EXPECT_EQ(PgError([&] { q->FieldInfoByName("zz"); }), QStringLiteral("Champ non trouvé: zz"));
    QStringList tables{"old"};
    q->FillTableColones(tables);
    EXPECT_EQ(tables, QStringList({"art"}));
    EXPECT_TRUE(q->isFieldNameInTable("PRIX", "ART"));
    EXPECT_FALSE(q->isFieldNameInTable("total", "art"));

    EXPECT_EQ(PgError([&] { q->IndexName("code"); }),
              QStringLiteral("Aucun résultat disponible. Avez-vous appelé Execute ?"));
    q->Execute();
    EXPECT_EQ(q->IndexName("CODE"), 0); // two columns of that name: the first
    EXPECT_EQ(q->IndexName("Total"), 3);
    EXPECT_EQ(q->IndexName("zz"), -1);
    EXPECT_EQ(PgError([&] { q->IndexByName("zz"); }),
              QStringLiteral("Champ introuvable dans le résultat : zz"));
}

TEST_F(Sql, RowsAffectedCountsWrittenOrReturnedRows) {
    db->ExecuteDirect("CREATE TABLE n (v int); INSERT INTO n SELECT generate_series(1, 7)");
    auto u = Make("UPDATE n SET v = v + 1 WHERE v <= :m");
    u->ParamByName("m")->SetAsInteger(5);
    u->Execute();
    EXPECT_EQ(u->RowsAffected(), 5);
    auto s = Make("SELECT * FROM n");
    s->Execute();
    EXPECT_EQ(s->RowsAffected(), 7);
    EXPECT_EQ(Make("SELECT 1")->RowsAffected(), 0); // no result
}

// A statement that must touch one record says so: no row or several rows raise, and the several
// rows are put back, inside the caller's transaction or without one.
TEST_F(Sql, ExecOneRowRaisesAndUndoesAnyOtherCount) {
    db->ExecuteDirect("CREATE TABLE one (id int, v int); INSERT INTO one VALUES (1, 0), (2, 0), (2, 0)");
    auto u = Make("UPDATE one SET v = v + 1 WHERE id = :id");
    auto total = [&] {
        auto s = Make("SELECT sum(v) FROM one");
        s->Execute();
        return s->AsInt32(0);
    };
    u->ParamByName("id")->SetAsInteger(1);
    u->ExecOneRow();
    EXPECT_EQ(total(), 1);
    EXPECT_EQ(db->TransactionLevel(), 0);

    struct Case {
        int id;
        bool inTransaction;
        const char *message;
    } cases[] = {
        {9, false, "Enregistrement introuvable : il a peut-être été supprimé par un autre utilisateur."},
        {2, false, "L'opération concernait 2 enregistrements au lieu d'un seul ; elle a été annulée."},
        {2, true, "L'opération concernait 2 enregistrements au lieu d'un seul ; elle a été annulée."},
    };
    for (const Case &c : cases) {
        if (c.inTransaction) {
            db->BeginTransaction();
            u->ParamByName("id")->SetAsInteger(1);
            u->Execute(); // the caller's own work, undone with the rest
        }
        u->ParamByName("id")->SetAsInteger(c.id);
        EXPECT_EQ(PgError([&] { u->ExecOneRow(); }), QString::fromUtf8(c.message));
        EXPECT_EQ(db->TransactionLevel(), 0) << c.id;
        EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_IDLE) << c.id;
        EXPECT_EQ(total(), 1) << c.id;
    }
}

TEST_F(Sql, ServerErrorsCarryTheirSqlStateAndAFailedPrepareLeavesNothing) {
    auto bad = Make("SELEC 1");
    try {
        bad->Prepare();
        ADD_FAILURE();
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::SyntaxError);
    }
    EXPECT_FALSE(bad->IsPrepared());
    EXPECT_FALSE(OnServer(*db, bad->StmtName()));
    EXPECT_THROW(bad->FieldCount(), EKvPostgreSQLError); // the next use prepares again, and fails again
    // Preparation and description travel together: a refusal leaves the connection as it was.
    EXPECT_EQ(Pq.PQpipelineStatus(db->Handle()), PQ_PIPELINE_OFF);
    auto good = Make("SELECT :a::int4 + 1 AS v");
    good->ParamByName("a")->SetAsInteger(1);
    EXPECT_EQ(good->ParamByName("a")->OidType(), PgOid::Int4) << "the description came back";
    good->Execute();
    EXPECT_EQ(good->AsInt32("v"), 2);
    // Inside the caller's transaction, the refusal aborts it as any failed command does.
    db->BeginTransaction();
    EXPECT_THROW(Make("SELEC 2")->Prepare(), EKvPostgreSQLError);
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_INERROR);
    db->RollBackTransaction();
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_IDLE);
}

TEST_F(Sql, ExecutionErrorKeepsTheFailedResultAndTheStatementReusable) {
    auto q = Make("SELECT 1 / :d::int4");
    q->ParamByName("d")->SetAsInteger(0);
    try {
        q->Execute();
        ADD_FAILURE();
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::DivisionByZero);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("division")));
    }
    EXPECT_NE(q->ResultHandle(), nullptr); // the failed result stays until the next Execute
    q->ParamByName("d")->SetAsInteger(1);
    q->Execute();
    EXPECT_EQ(q->AsInt32(0), 1);
}

TEST_F(Sql, AnExtraParameterMakesTheServerRefuseTheExecution) {
    auto q = Make("SELECT :a::int4");
    q->ParamByName("a")->SetAsInteger(1);
    q->ParamByName("extra")->SetAsInteger(2);
    EXPECT_EQ(q->Params().Count(), 2);
    EXPECT_THROW(q->Execute(), EKvPostgreSQLError);
}

TEST_F(Sql, AFailureOutsideATransactionLeavesTheConnectionUsable) {
    auto q = Make("SELECT 1 / :d::int4");
    q->ParamByName("d")->SetAsInteger(0);
    EXPECT_THROW(q->Execute(), EKvPostgreSQLError);
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_IDLE);
    db->BeginTransaction();
    EXPECT_THROW(q->Execute(), EKvPostgreSQLError);
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_INERROR); // the caller's to roll back
    db->RollBackTransaction();
}

TEST_F(Sql, StatementForgetsADatabaseThatGoesAway) {
    // The caller owns the statement, which outlives its connection safely.
    auto conn = Connect();
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(conn.get(), "SELECT 1");
    q->Execute();
    conn.reset();
    EXPECT_EQ(q->Database(), nullptr);
    EXPECT_FALSE(q->IsPrepared());
    EXPECT_EQ(PgError([&] { q->Execute(); }),
              QStringLiteral("Connexion de base de données non valide ou inactive."));
}

// An execution sent ahead runs once: Execute collects it, another command on the connection
// first receives it, and only changed parameters run the statement again.
TEST_F(Sql, ASentExecutionRunsOnceAndAnswersTheNextExecute) {
    db->ExecuteDirect("CREATE TEMP TABLE envoi (n int4)");
    auto q = Make("INSERT INTO envoi VALUES (:n::int4) RETURNING n");
    auto count = Make("SELECT count(*)::int4, coalesce(max(n), 0)::int4 FROM envoi");
    q->ParamByName("n")->SetAsInteger(1);
    q->Send();
    EXPECT_TRUE(q->IsSent());
    EXPECT_EQ(db->Pending(), q.get());
    EXPECT_EQ(q->RecordCount(), 0); // nothing to read before Execute
    count->Execute();               // receives the insert first
    EXPECT_EQ(db->Pending(), nullptr);
    EXPECT_EQ(count->AsInt32(0), 1);
    q->Execute();
    EXPECT_FALSE(q->IsSent());
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->AsInt32(0), 1);
    count->Execute();
    EXPECT_EQ(count->AsInt32(0), 1) << "collected, not run again";

    // Collected by Execute itself, while the server may still be working.
    q->ParamByName("n")->SetAsInteger(2);
    q->Send();
    q->Execute();
    EXPECT_EQ(q->AsInt32(0), 2);

    // Other parameters than the ones sent: what was sent has run, and the statement runs again.
    q->ParamByName("n")->SetAsInteger(3);
    q->Send();
    q->ParamByName("n")->SetAsInteger(4);
    q->Execute();
    EXPECT_EQ(q->AsInt32(0), 4);
    count->Execute();
    EXPECT_EQ(count->AsInt32(0), 4);
    EXPECT_EQ(count->AsInt32(1), 4);
}

TEST_F(Sql, ASentFailureIsRaisedByExecuteAndAbortsTheTransaction) {
    auto q = Make("SELECT 1 / :d::int4");
    q->ParamByName("d")->SetAsInteger(0);
    q->Send();
    try {
        q->Execute();
        ADD_FAILURE();
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::DivisionByZero);
    }
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_IDLE);

    // In a transaction the failure aborts it for the command that received it, as it would had
    // the statement run in its place.
    db->BeginTransaction();
    q->Send();
    auto other = Make("SELECT 2");
    try {
        other->Execute();
        ADD_FAILURE();
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("25P02"));
    }
    EXPECT_THROW(q->Execute(), EKvPostgreSQLError);
    db->RollBackTransaction();
    other->Execute();
    EXPECT_EQ(other->AsInt32(0), 2);
}

// The event loop receives the answer as soon as the server has sent it and says so; an
// execution ended otherwise, or a context gone, is not announced.
TEST_F(Sql, ASentExecutionIsReceivedFromTheEventLoop) {
    int calls = 0;
    QObject context;
    auto until = [](const std::function<bool()> &done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    auto q = Make("SELECT pg_sleep(0.05), 7");
    q->Send();
    q->WhenReceived(&context, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    until([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(db->Pending(), nullptr) << "received by the event loop, no command asked";
    q->Execute();
    EXPECT_EQ(q->AsInt32(1), 7);

    q->WhenReceived(&context, [&] { ++calls; }); // nothing on its way: from the event loop all the same
    EXPECT_EQ(calls, 1);
    until([&] { return calls > 1; });
    EXPECT_EQ(calls, 2);

    q->Send();
    q->WhenReceived(&context, [&] { ++calls; });
    Make("SELECT 1")->Execute(); // received by another command first
    until([&] { return calls > 2; });
    EXPECT_EQ(calls, 3);
    q->Execute();
    EXPECT_EQ(q->AsInt32(1), 7);

    q->Send();
    q->WhenReceived(&context, [&] { ++calls; });
    q->Execute(); // ended by Execute
    {
        QObject gone;
        q->Send();
        q->WhenReceived(&gone, [&] { ++calls; });
    }
    until([&] { return db->Pending() == nullptr; });
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 3);
    q->Execute();
    EXPECT_EQ(q->AsInt32(1), 7);
}

// Whatever ends a sent execution unread leaves the connection free for the next command.
TEST_F(Sql, ASentExecutionLeftUnreadFreesTheConnection) {
    const std::vector<std::pair<const char *, std::function<void(std::unique_ptr<TKvPgSql> &)>>> ends = {
        {"statement freed", [](std::unique_ptr<TKvPgSql> &q) { q.reset(); }},
        {"closed", [](std::unique_ptr<TKvPgSql> &q) { q->Close(); }},
        {"text changed", [](std::unique_ptr<TKvPgSql> &q) { q->SQL().SetText("SELECT 3"); }},
        {"unprepared", [](std::unique_ptr<TKvPgSql> &q) { q->Unprepare(); }},
        {"sent again", [](std::unique_ptr<TKvPgSql> &q) { q->Send(); }},
        {"command on the connection", [this](std::unique_ptr<TKvPgSql> &) { db->ExecuteDirect("SELECT 1"); }},
        {"transaction",
         [this](std::unique_ptr<TKvPgSql> &) {
             db->BeginTransaction();
             db->RollBackTransaction();
         }},
        {"disconnected",
         [this](std::unique_ptr<TKvPgSql> &) {
             db->SetConnected(false);
             db->SetConnected(true);
         }},
    };
    for (const auto &[what, end] : ends) {
        SCOPED_TRACE(what);
        auto q = Make("SELECT pg_sleep(0.05), 7");
        q->Send();
        end(q);
        auto next = Make("SELECT 5");
        next->Execute();
        EXPECT_EQ(next->AsInt32(0), 5);
        EXPECT_EQ(db->Pending(), nullptr);
        if (q) {
            q->Execute();
            EXPECT_EQ(q->AsInt32(q->FieldCount() - 1), q->SQL().Text() == "SELECT 3" ? 3 : 7);
        }
    }
}

// Nobody reads what is left unread: sent outside a transaction it is cancelled, inside one it
// runs to its end (a cancel would abort the caller's transaction).
TEST_F(Sql, ASentExecutionLeftUnreadIsCancelledOutsideATransaction) {
    db->ExecuteDirect("CREATE TABLE envoi_annule (n int4)");
    auto other = Connect();
    auto running = [&] {
        auto q =
            TKvPgSql::CreateRead(other.get(), "SELECT count(*)::int4 FROM pg_stat_activity WHERE state = "
                                              "'active' AND query LIKE 'WITH attente%'");
        QElapsedTimer t;
        t.start();
        do
            q->Execute();
        while (q->AsInt32(0) == 0 && t.elapsed() < 10000);
    };
    const char *sql =
        "WITH attente AS (SELECT pg_sleep(:s::float8)) INSERT INTO envoi_annule SELECT 1 FROM attente";
    auto q = Make(sql);
    q->ParamByName("s")->SetAsDouble(0.5);
    q->Send();
    running(); // the cancel of a statement the server has not begun would come too early
    q.reset();
    auto count = Make("SELECT count(*)::int4 FROM envoi_annule");
    count->Execute();
    EXPECT_EQ(count->AsInt32(0), 0) << "cancelled";

    db->BeginTransaction();
    q = Make(sql);
    q->ParamByName("s")->SetAsDouble(0.2);
    q->Send();
    running();
    q.reset();
    count->Execute();
    EXPECT_EQ(count->AsInt32(0), 1) << "run to its end in the transaction";
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_INTRANS);
    db->RollBackTransaction();
    db->ExecuteDirect("DROP TABLE envoi_annule");
}

// Reads executed together read what each reads alone; a failure is raised as Execute raises it,
// and the reads after it give nothing.
TEST_F(Sql, ReadsExecutedTogetherReadWhatEachReadsAlone) {
    auto a = Make("SELECT :n::int4 * 2");
    a->ParamByName("n")->SetAsInteger(21);
    auto b = Make("SELECT 'x' || :t::text");
    b->ParamByName("t")->SetAsString("y");
    auto c = Make("SELECT g FROM generate_series(1, 3) g");
    auto bad = Make("SELECT 1 / :d::int4");
    bad->ParamByName("d")->SetAsInteger(0);
    auto verifier = [&](const char *quand) {
        EXPECT_EQ(a->AsInt32(0), 42) << quand;
        EXPECT_EQ(b->AsString(0), QStringLiteral("xy")) << quand;
        EXPECT_EQ(c->RecordCount(), 3) << quand;
    };
    TKvPgSql::ExecuteTogether({a.get(), b.get(), c.get()});
    verifier("together");

    try {
        TKvPgSql::ExecuteTogether({a.get(), bad.get(), c.get()});
        ADD_FAILURE();
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::DivisionByZero);
    }
    EXPECT_EQ(a->AsInt32(0), 42);
    EXPECT_EQ(c->RecordCount(), 0) << "not read after the failure";
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_IDLE);

    // A kept statement the server no longer has is prepared again.
    db->ExecuteDirect(QStringLiteral("DEALLOCATE ") + QString::fromLatin1(b->StmtName()));
    TKvPgSql::ExecuteTogether({a.get(), b.get(), c.get()});
    verifier("after a statement was lost");

    // In a transaction, one after the other.
    db->BeginTransaction();
    TKvPgSql::ExecuteTogether({a.get(), b.get(), c.get()});
    verifier("in a transaction");
    db->RollBackTransaction();
}

// Reads sent together answer their own Execute later, whatever the order they are read in and
// whatever comes between: each ran once, a failure is its own, and the connection is free after.
TEST_F(Sql, ReadsSentTogetherAnswerTheirExecuteOnce) {
    db->ExecuteDirect("CREATE SEQUENCE envoi_ensemble");
    auto faire = [&] {
        std::vector<std::unique_ptr<TKvPgSql>> r;
        r.push_back(Make("SELECT nextval('envoi_ensemble')::int4, :n::int4 * 2"));
        r[0]->ParamByName("n")->SetAsInteger(21);
        r.push_back(Make("SELECT 1 / :d::int4"));
        r[1]->ParamByName("d")->SetAsInteger(0);
        r.push_back(
            Make("SELECT n, g FROM (SELECT nextval('envoi_ensemble')::int4 n) s, generate_series(1, 3) g"));
        return r;
    };
    auto valeur = [&] {
        auto q = Make("SELECT last_value::int4 FROM envoi_ensemble");
        q->Execute();
        return q->AsInt32(0);
    };
    struct Cas {
        const char *quoi;
        std::function<void(std::vector<std::unique_ptr<TKvPgSql>> &)> entre;
    };
    const std::vector<Cas> cas = {
        {"nothing between", [](auto &) {}},
        {"another command between",
         [&](auto &) {
             auto q = Make("SELECT 5");
             q->Execute();
             EXPECT_EQ(q->AsInt32(0), 5);
         }},
        {"the failing read freed before its answer", [](auto &r) { r[1].reset(); }},
    };
    int avant = 0;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        auto r = faire();
        TKvPgSql::SendTogether({r[0].get(), r[1].get(), r[2].get()});
        EXPECT_NE(db->Pending(), nullptr);
        c.entre(r);
        // Read last first: the ones before it are received on the way.
        r[2]->Execute();
        EXPECT_EQ(r[2]->RecordCount(), 3);
        r[0]->Execute();
        EXPECT_EQ(r[0]->AsInt32(1), 42);
        EXPECT_EQ(r[0]->AsInt32(0), avant + 1) << "run once, in the order sent";
        EXPECT_EQ(r[2]->AsInt32(0), avant + 2);
        if (r[1]) {
            try {
                r[1]->Execute();
                ADD_FAILURE() << "a division by zero must fail";
            } catch (const EKvPostgreSQLError &e) {
                EXPECT_EQ(e.Kind(), TKvPgErrorKind::DivisionByZero);
            }
        }
        EXPECT_EQ(db->Pending(), nullptr);
        EXPECT_EQ(Pq.PQpipelineStatus(db->Handle()), PQ_PIPELINE_OFF);
        EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_IDLE);
        avant = valeur();
        EXPECT_EQ(avant, r[2]->AsInt32(0)) << "nothing ran again";
    }

    // Parameters changed after sending: that read runs again with them.
    auto r = faire();
    TKvPgSql::SendTogether({r[0].get(), r[2].get()});
    r[0]->ParamByName("n")->SetAsInteger(5);
    r[0]->Execute();
    EXPECT_EQ(r[0]->AsInt32(1), 10);
    EXPECT_EQ(r[0]->AsInt32(0), avant + 3);

    // In a transaction nothing is sent ahead: each runs at its Execute, inside it.
    db->BeginTransaction();
    r = faire();
    TKvPgSql::SendTogether({r[0].get(), r[2].get()});
    EXPECT_EQ(db->Pending(), nullptr);
    r[0]->Execute();
    EXPECT_EQ(r[0]->AsInt32(1), 42);
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_INTRANS);
    db->RollBackTransaction();
    db->ExecuteDirect("DROP SEQUENCE envoi_ensemble");
}

// A statement run many times in a transaction writes every run, over several lots of the
// pipeline; a failure midway is the server's, raised once, and leaves nothing once rolled back;
// outside a transaction the runs go one by one.
TEST_F(Sql, RepeatedRunsWriteEveryRowOrFailAsExecuteFails) {
    db->ExecuteDirect("CREATE TABLE repete (n int4 PRIMARY KEY, t text)");
    auto q = TKvPgSql::CreateWrite(db.get(), "INSERT INTO repete (n, t) VALUES (:n, :t)");
    q->Prepare();
    TKvPgParam *n = q->ParamByName("n");
    TKvPgParam *t = q->ParamByName("t");
    auto count = Make("SELECT count(*)::int4, coalesce(sum(n), 0)::int4 FROM repete");
    db->BeginTransaction();
    q->ExecuteRepete(1000, [&](int i) {
        n->SetAsInteger(i + 1);
        t->SetAsString(QStringLiteral("ligne %1").arg(i));
    });
    count->Execute();
    EXPECT_EQ(count->AsInt32(0), 1000);
    EXPECT_EQ(count->AsInt32(1), 500500);
    db->EndTransaction();

    // Run 601 repeats a key: the runs before it are undone with the transaction, none after runs.
    db->BeginTransaction();
    int remplis = 0;
    try {
        q->ExecuteRepete(900, [&](int i) {
            ++remplis;
            n->SetAsInteger(i == 600 ? 5 : 2000 + i);
            t->SetNull();
        });
        ADD_FAILURE() << "a repeated key must fail";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::UniqueViolation);
    }
    EXPECT_LE(remplis, 900);
    db->RollBackTransaction();
    count->Execute();
    EXPECT_EQ(count->AsInt32(0), 1000);

    // Outside a transaction each run is its own.
    try {
        q->ExecuteRepete(3, [&](int i) { n->SetAsInteger(i == 1 ? 5 : 3000 + i); });
        ADD_FAILURE();
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::UniqueViolation);
    }
    count->Execute();
    EXPECT_EQ(count->AsInt32(0), 1001);
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_IDLE);
    db->ExecuteDirect("DROP TABLE repete");
}

// Forward-only reading gives the rows and values of an ordinary execution, NULLs included.
TEST_F(Sql, ForwardOnlyReadsWhatAnExecutionReads) {
    const QString sql = QStringLiteral("SELECT g, CASE WHEN g % 3 = 0 THEN NULL ELSE 'ligne ' || g END AS "
                                       "label, g * 1.5::numeric(9,2) AS amount, "
                                       "CASE WHEN g % 4 = 0 THEN NULL ELSE md5(g::text)::uuid END AS id "
                                       "FROM generate_series(1, :n) g ORDER BY g");
    auto read = [&](bool forward, int n) {
        auto q = Make(sql);
        q->SetForwardOnly(forward);
        q->ParamByName("n")->SetAsInteger(n);
        q->Execute();
        QStringList rows;
        while (!q->Eof()) {
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(q->AsInt32(0))
                        .arg(q->AsIsNull("label") ? QStringLiteral("<null>") : q->AsString("label"))
                        .arg(q->AsNumeric(2))
                        .arg(GuidToText(q->AsUuid(3)))
                        .arg(q->RecordCount());
            q->Next();
        }
        EXPECT_FALSE(q->Next());
        EXPECT_EQ(q->RowsAffected(), n);
        return rows;
    };
    for (int n : {0, 1, 7}) {
        QStringList plain = read(false, n);
        const QStringList forward = read(true, n);
        ASSERT_EQ(forward.size(), n);
        for (QString &r : plain) // an execution holds every row at once, a forward reading one
            r = r.left(r.lastIndexOf(QLatin1Char('|'))) + QStringLiteral("|1");
        EXPECT_EQ(forward, plain) << n;
    }
}

// A reading left halfway frees the connection, also inside the caller's transaction, which
// stays usable; rows of the current result are read, others are refused.
TEST_F(Sql, ForwardOnlyLeftHalfwayFreesTheConnection) {
    using Leave = std::function<void(std::unique_ptr<TKvPgSql> &)>;
    auto other = Make("SELECT count(*) FROM generate_series(1, 3)");
    for (const Leave &leave :
         std::vector<Leave>{[](auto &q) { q->Close(); },
                            [](auto &q) {
                                q->Execute();
                                q->Close();
                            },
                            [](auto &q) { q->Unprepare(); }, [](auto &q) { q->SetForwardOnly(false); },
                            [](auto &q) { q.reset(); }}) {
        auto q = Make("SELECT g FROM generate_series(1, 100000) g");
        q->SetForwardOnly(true);
        db->BeginTransaction();
        q->Execute();
        ASSERT_TRUE(q->Next());
        EXPECT_EQ(q->AsInt32(0), 2);
        EXPECT_FALSE(q->Preview());
        EXPECT_EQ(PgError([&] { q->AsInt32(0, 1); }).left(40),
                  QStringLiteral("Ligne d'enregistrement invalide ou hors "));
        leave(q);
        other->Execute();
        EXPECT_EQ(other->AsInt64(0), 3);
        EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_INTRANS);
        db->EndTransaction();
    }
}

// Reads executed, sent or run again together just after a forward read (whose row-by-row
// reading libpq keeps for the first command of a pipeline) are answered whole, and run once,
// whether their statements are new or kept.
TEST_F(Sql, ReadsTogetherAfterAForwardReadAreAnsweredWholeOnce) {
    db->ExecuteDirect("CREATE SEQUENCE apres_flux");
    auto lireEnFlux = [&] {
        auto f = Make("SELECT g FROM generate_series(1, 4) g");
        f->SetForwardOnly(true);
        f->Execute();
        int n = 0;
        for (; !f->Eof(); f->Next())
            ++n;
        EXPECT_EQ(n, 4);
    };
    auto valeur = [&] {
        auto v = Make("SELECT CASE WHEN is_called THEN last_value ELSE 0 END::int4 FROM apres_flux");
        v->Execute();
        return v->AsInt32(0);
    };
    const QString avecSequence =
        QStringLiteral("SELECT n, g FROM (SELECT nextval('apres_flux')::int4 n) s, generate_series(1, 3) g");
    struct Cas {
        const char *quoi;
        std::function<void(TKvPgSql &, TKvPgSql &)> lire;
        int executions; // of the read that moves the sequence
    };
    const std::vector<Cas> cas = {
        {"executed together",
         [](TKvPgSql &a, TKvPgSql &b) {
             TKvPgSql::ExecuteTogether({&a, &b});
         },
         1},
        {"sent together",
         [](TKvPgSql &a, TKvPgSql &b) {
             TKvPgSql::SendTogether({&a, &b});
             a.Execute();
             b.Execute();
         },
         1},
        {"run again in a transaction",
         [&](TKvPgSql &a, TKvPgSql &b) {
             db->BeginTransaction();
             lireEnFlux();
             a.ExecuteRepete(3, [](int) {});
             db->EndTransaction();
             a.Execute();
             b.Execute();
         },
         4},
    };
    for (const char *statements : {"new", "kept"})
        for (const Cas &c : cas) {
            SCOPED_TRACE(std::string(c.quoi) + ", statements " + statements);
            const int avant = valeur();
            auto a = Make(avecSequence);
            auto b = Make("SELECT g FROM generate_series(1, 5) g");
            lireEnFlux();
            EXPECT_NO_THROW(c.lire(*a, *b));
            EXPECT_EQ(a->RecordCount(), 3);
            if (a->RecordCount() > 0) {
                EXPECT_EQ(a->AsInt32(0), avant + c.executions);
            }
            EXPECT_EQ(b->RecordCount(), 5);
            EXPECT_EQ(valeur(), avant + c.executions) << "nothing ran again";
            EXPECT_EQ(Pq.PQpipelineStatus(db->Handle()), PQ_PIPELINE_OFF);
        }
    db->ExecuteDirect("DROP SEQUENCE apres_flux");
}

// A failure after some rows raises the server's error with its SQLSTATE, and outside a
// transaction the connection is usable again.
TEST_F(Sql, ForwardOnlyFailureAfterSomeRows) {
    auto q = Make("SELECT 10 / (3 - g) FROM generate_series(1, 5) g");
    q->SetForwardOnly(true);
    q->Execute();
    std::vector<int> seen;
    try {
        while (!q->Eof()) {
            seen.push_back(q->AsInt32(0));
            q->Next();
        }
        ADD_FAILURE() << "no error";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("22012"));
    }
    EXPECT_EQ(seen, std::vector<int>({5, 10}));
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(Pq.PQtransactionStatus(db->Handle()), PQTRANS_IDLE);
    q->SetForwardOnly(false);
    EXPECT_THROW(q->Execute(), EKvPostgreSQLError);
    auto other = Make("SELECT 1");
    other->Execute();
    EXPECT_EQ(other->AsInt32(0), 1);
}

} // namespace
