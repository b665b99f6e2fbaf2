/*
 * Exercises the PostgreSQL connection class against a real server: connection events, counted
 * nested transactions, savepoints, error mapping, the table name cache and recovery after a lost
 * session. Statements go through the class, while the results are mostly read back through raw
 * libpq calls on the same handle or on a second connection, so the class's own transaction counter
 * is checked against the server's state. The last tests cover the table of libpq functions itself,
 * which the other tests in the process depend on being loaded.
 */
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

namespace {

class DataBase : public PgDatabaseTest {
protected:
    // The connection's own mechanics (transactions, savepoints, errors), checked on scratch tables
    // each test makes: no dossier user's work, so the administration connection.
    static std::unique_ptr<TKvPgDataBase> Connect(bool connect = true) { return ConnectAdmin(connect); }
    // libpq's own view of the transaction, read without sending a query. Comparing it with
    // TransactionLevel() shows whether the counter and the server agree.
    static PGTransactionStatusType State(TKvPgDataBase &db) { return Pq.PQtransactionStatus(db.Handle()); }

    // One value of a simple query, as text.
    static QString Scalar(TKvPgDataBase &db, const char *sql) {
        // This goes past the class, so a failing query gives "<error>" instead of an exception.
        // The text is copied into a QString before PQclear frees the result that owns it.
        PGresult *r = Pq.PQexec(db.Handle(), sql);
        QString v = Pq.PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(Pq.PQgetvalue(r, 0, 0))
                                                            : QStringLiteral("<error>");
        Pq.PQclear(r);
        return v;
    }

    static QString ExpectPgError(const std::function<void()> &f) {
        // Only EKvPostgreSQLError is caught; any other exception escapes and fails the test. When
        // nothing is raised the failure is recorded and an empty text is returned, so the caller's
        // comparison still runs.
        try {
            f();
        } catch (const EKvPostgreSQLError &e) {
            return e.Message();
        }
        ADD_FAILURE() << "EKvPostgreSQLError expected";
        return {};
    }
};

TEST_F(DataBase, ConnectsWithUtf8AndDisconnects) {
    auto db = Connect();
    ASSERT_TRUE(db->Connected());
    EXPECT_EQ(Scalar(*db, "SHOW client_encoding"), QStringLiteral("UTF8"));
    // The accented text makes the trip to the server and back, which a mismatch between the
    // session encoding and the decoding would spoil.
    EXPECT_EQ(Scalar(*db, "SELECT 'été'"), QStringLiteral("été"));
    db->SetConnected(false);
    EXPECT_EQ(db->Handle(), nullptr);
}

TEST_F(DataBase, EventsRunAroundConnectAndDisconnect) {
    // The object is made without connecting, so that the handlers are in place before the first
    // connection. They hold a reference to seen, which is destroyed before db; by then the
    // connection is already closed.
    auto db = Connect(false);
    QStringList seen;
    db->BeforeConnect = [&](TCustomConnection *) { seen << "bc"; };
    db->AfterConnect = [&](TCustomConnection *) { seen << "ac"; };
    db->BeforeDisconnect = [&](TCustomConnection *) { seen << "bd"; };
    db->AfterDisconnect = [&](TCustomConnection *) { seen << "ad"; };
    db->SetConnected(true);
    db->SetConnected(true); // already connected: nothing
    db->SetConnected(false);
    db->SetConnected(false);
    EXPECT_EQ(seen, QStringList({"bc", "ac", "bd", "ad"}));
}

TEST_F(DataBase, NestedTransactionsCommitOnlyAtTheOuterLevel) {
    auto db = Connect();
    // A second session sees only committed rows, which makes it the witness of when the COMMIT is
    // really sent.
    auto other = Connect();
    db->ExecuteDirect("CREATE TABLE nest(v int)");

    db->BeginTransaction();
    db->BeginTransaction(); // nothing sent: already inside
    EXPECT_EQ(db->TransactionLevel(), 2);
    db->ExecuteDirect("INSERT INTO nest VALUES (1)");
    db->EndTransaction(); // inner end: nothing sent, still open
    EXPECT_EQ(db->TransactionLevel(), 1);
    EXPECT_EQ(State(*db), PQTRANS_INTRANS);
    // The inner end has not committed: the other session still counts no row.
    EXPECT_EQ(Scalar(*other, "SELECT count(*) FROM nest"), QStringLiteral("0"));
    db->EndTransaction();
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(State(*db), PQTRANS_IDLE);
    EXPECT_EQ(Scalar(*other, "SELECT count(*) FROM nest"), QStringLiteral("1"));
}

TEST_F(DataBase, RollbackAtAnyLevelEndsTheWholeTransaction) {
    auto db = Connect();
    db->ExecuteDirect("CREATE TABLE rb(v int)");
    db->BeginTransaction();
    db->ExecuteDirect("INSERT INTO rb VALUES (1)");
    db->BeginTransaction();
    // Called at level 2, it brings the counter straight to 0 and not to 1. The outer level has
    // nothing left to end.
    db->RollBackTransaction();
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(State(*db), PQTRANS_IDLE);
    // The row inserted at the outer level is gone too, since both levels share one server
    // transaction.
    EXPECT_EQ(Scalar(*db, "SELECT count(*) FROM rb"), QStringLiteral("0"));

    // on an idle server nothing is sent and the counter is untouched
    db->RollBackTransaction();
    EXPECT_EQ(State(*db), PQTRANS_IDLE);
}

TEST_F(DataBase, EndOnAFailedTransactionRollsBackWithItsMessage) {
    auto db = Connect();
    db->BeginTransaction();
    // The division by zero puts the server transaction in its failed state; the class raises but
    // does not roll back by itself.
    EXPECT_THROW(db->ExecuteDirect("SELECT 1/0"), EKvPostgreSQLError);
    EXPECT_EQ(State(*db), PQTRANS_INERROR); // inside a unit of work the caller decides
    // Nesting inside a failed transaction is refused, and the refused call leaves the level at 1.
    EXPECT_EQ(ExpectPgError([&] { db->BeginTransaction(); }),
              QStringLiteral("Transaction en erreur dans PostgreSQL (nécessite un ROLLBACK)."));
    EXPECT_EQ(db->TransactionLevel(), 1);
    // PostgreSQL answers a COMMIT of a failed transaction with a rollback and no error. Raising
    // here is what tells the caller that the work was not saved.
    EXPECT_EQ(
        ExpectPgError([&] { db->EndTransaction(); }),
        QStringLiteral("Transaction en échec sur le serveur : validation impossible (ROLLBACK effectué)."));
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(State(*db), PQTRANS_IDLE);
}

TEST_F(DataBase, CommitRefusedByADeferredConstraintRaisesAfterRollback) {
    auto db = Connect();
    // INITIALLY DEFERRED moves the foreign key check from the INSERT to the COMMIT, so the insert
    // of 42 passes and EndTransaction is the call that fails.
    db->ExecuteDirect("CREATE TABLE parent(id int PRIMARY KEY);"
                      "CREATE TABLE child(id int REFERENCES parent DEFERRABLE INITIALLY DEFERRED)");
    db->BeginTransaction();
    db->ExecuteDirect("INSERT INTO child VALUES (42)");
    const QString msg = ExpectPgError([&] { db->EndTransaction(); });
    // The message is the server's own, which names the child table.
    EXPECT_TRUE(msg.contains(QStringLiteral("child"))) << msg.toStdString();
    // After the refusal the counter and the server are both back at rest, so the caller needs no
    // rollback of its own.
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(State(*db), PQTRANS_IDLE);
    EXPECT_EQ(Scalar(*db, "SELECT count(*) FROM child"), QStringLiteral("0"));
}

TEST_F(DataBase, EndWhenTheServerIsIdleOrUnexpectedStates) {
    auto db = Connect();
    db->BeginTransaction();
    // Sent as plain SQL, the COMMIT bypasses the counter, which stays at 1 while the server is
    // idle.
    db->ExecuteDirect("COMMIT"); // someone ended the transaction behind our back
    EXPECT_EQ(ExpectPgError([&] { db->EndTransaction(); }),
              QStringLiteral("Aucune transaction active sur le serveur."));
    // The counter is reset even though the call raised, so the mismatch does not carry over to the
    // next transaction.
    EXPECT_EQ(db->TransactionLevel(), 0);

    db->ExecuteDirect("BEGIN"); // server inside, counter 0
    // The 2 in the message is libpq's PQTRANS_INTRANS. With the counter at 0, an open server
    // transaction is not taken as an outer level to join.
    EXPECT_EQ(ExpectPgError([&] { db->BeginTransaction(); }),
              QStringLiteral("État de transaction inattendu (2) avec compteur=0"));
    // The transaction opened by plain SQL is closed the same way, as the counter never knew of it.
    db->ExecuteDirect("ROLLBACK");
}

TEST_F(DataBase, GuardRollsBackUnlessCommitted) {
    auto db = Connect();
    db->ExecuteDirect("CREATE TABLE g(v int)");
    try {
        // The exception unwinds the block and destroys the guard without a Commit, which is what
        // triggers the rollback.
        TKvPgTransaction tr(*db);
        db->ExecuteDirect("INSERT INTO g VALUES (1)");
        throw Exception(QStringLiteral("boom"));
    } catch (const Exception &) {
    }
    EXPECT_EQ(Scalar(*db, "SELECT count(*) FROM g"), QStringLiteral("0"));
    {
        // The inner block destroys the guard before the count below, so the count also shows that
        // its destructor undoes nothing after a Commit.
        TKvPgTransaction tr(*db);
        db->ExecuteDirect("INSERT INTO g VALUES (1)");
        tr.Commit();
    }
    EXPECT_EQ(Scalar(*db, "SELECT count(*) FROM g"), QStringLiteral("1"));
}

TEST_F(DataBase, SavePoints) {
    auto db = Connect();
    db->ExecuteDirect("CREATE TABLE sp(v int)");
    db->BeginTransaction();
    db->ExecuteDirect("INSERT INTO sp VALUES (1)");
    db->SavePoint("avant");
    db->ExecuteDirect("INSERT INTO sp VALUES (2)");
    // Rolling back to a savepoint undoes the second insert but keeps the savepoint itself, which
    // is why it can still be released on the next line.
    db->RollBackToSavePoint("avant");
    db->ReleaseSavePoint("avant");
    db->EndTransaction();
    // The aggregate lists the surviving rows: "1", where a surviving second row would give "1,2".
    EXPECT_EQ(Scalar(*db, "SELECT string_agg(v::text, ',') FROM sp"), QStringLiteral("1"));
    // outside a transaction the server refuses and its text is raised
    EXPECT_THROW(db->ReleaseSavePoint("nulle_part"), EKvPostgreSQLError);
}

// Savepoint names are sent as they stand: only a plain identifier is taken, anything else is
// refused before it reaches the server, and the transaction goes on untouched.
TEST_F(DataBase, SavePointNamesMustBePlainIdentifiers) {
    auto db = Connect();
    db->ExecuteDirect("CREATE TABLE sp_nom(v int)");
    db->BeginTransaction();
    db->ExecuteDirect("INSERT INTO sp_nom VALUES (1)");
    // The three operations are kept in one list so that each refused name is tried on each of
    // them.
    const std::vector<std::function<void(const QByteArray &)>> operations = {
        [&](const QByteArray &n) { db->SavePoint(n); },
        [&](const QByteArray &n) { db->ReleaseSavePoint(n); },
        [&](const QByteArray &n) { db->RollBackToSavePoint(n); },
    };
    // Covers a quote, a separator, an empty name, a leading digit, a blank, a hyphen and accented
    // letters. The last shows that only unaccented letters count as plain.
    for (const char *nom : {"a'b", "x; ROLLBACK", "", "1abc", "a b", "\"\"", "été", "a-b"}) {
        SCOPED_TRACE(nom);
        for (const auto &operation : operations)
            EXPECT_EQ(ExpectPgError([&] { operation(QByteArray(nom)); }),
                      QStringLiteral("Nom de point de sauvegarde non valide : « %1 ».")
                          .arg(QString::fromUtf8(nom)));
    }
    // A name the server had rejected would leave the transaction in error, and an executed
    // ROLLBACK would leave it idle. Still being inside and healthy rules out both.
    EXPECT_EQ(State(*db), PQTRANS_INTRANS) << "nothing reached the server";
    // A leading underscore, mixed case and digits after the first character are accepted. The
    // release comes last because it removes the savepoint.
    for (const char *nom : {"_p1", "Avant_2"}) {
        db->SavePoint(nom);
        db->RollBackToSavePoint(nom);
        db->ReleaseSavePoint(nom);
    }
    db->EndTransaction();
    EXPECT_EQ(Scalar(*db, "SELECT count(*) FROM sp_nom"), QStringLiteral("1"));
}

// A not-null or check violation's DETAIL is the whole row, the password of a login account
// among its values: the message keeps the server's text naming the column or the constraint,
// and the SQLSTATE, but not the row. Other details (the key of a duplicate) stay.
TEST_F(DataBase, AFailingRowIsNotEchoedInTheMessage) {
    auto db = Connect();
    // The named CHECK constraint lets the test look for its name in the message, while motdepasse
    // carries the value that must not appear there.
    db->ExecuteDirect("CREATE TABLE users_cpt (id int PRIMARY KEY, username text NOT NULL, "
                      "motdepasse text, CONSTRAINT users_cpt_nom CHECK (username <> ''))");
    // A kind of None marks the row whose insert has to succeed; the loop then provokes the
    // violation with an UPDATE.
    struct Cas {
        const char *sql;
        TKvPgErrorKind kind;
        const char *sqlState;
        const char *named; // what the message still names
    };
    const Cas cas[] = {
        {"INSERT INTO users_cpt VALUES (1, NULL, 'Secr3t-Pa55')", TKvPgErrorKind::NotNullViolation, "23502",
         "\"username\""},
        {"INSERT INTO users_cpt VALUES (1, '', 'Secr3t-Pa55')", TKvPgErrorKind::CheckViolation, "23514",
         "users_cpt_nom"},
        {"INSERT INTO users_cpt VALUES (1, E'a\\nb', E'Secr3t-Pa55\\nligne 2')", TKvPgErrorKind::None, "",
         ""},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.sql);
        // The line breaks inside the values spread the DETAIL over several lines. Dropping only
        // its first line would leave "ligne 2" in the message.
        if (c.kind == TKvPgErrorKind::None) { // a row whose values span lines, then its violation
            db->ExecuteDirect(c.sql);
            try {
                // This is the only row in the table, as the two earlier inserts failed.
                db->ExecuteDirect("UPDATE users_cpt SET username = NULL");
                ADD_FAILURE() << "the update must fail";
            } catch (const EKvPostgreSQLError &e) {
                EXPECT_EQ(e.Kind(), TKvPgErrorKind::NotNullViolation);
                EXPECT_FALSE(e.Message().contains(QStringLiteral("Secr3t"))) << e.Message().toStdString();
                EXPECT_FALSE(e.Message().contains(QStringLiteral("ligne 2"))) << e.Message().toStdString();
            }
            // The row with id 1 stays in the table; the duplicate key check after the loop needs
            // it.
            continue;
        }
        try {
            db->ExecuteDirect(c.sql);
            ADD_FAILURE() << "the insert must fail";
        } catch (const EKvPostgreSQLError &e) {
            EXPECT_EQ(e.Kind(), c.kind);
            // The state is still available as a field, so callers can tell errors apart without
            // reading the message.
            EXPECT_EQ(e.SqlState(), QLatin1String(c.sqlState));
            EXPECT_FALSE(e.Message().contains(QStringLiteral("Secr3t"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.named))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("ERROR:"))) << e.Message().toStdString();
        }
    }
    try {
        db->ExecuteDirect("INSERT INTO users_cpt VALUES (1, 'b', NULL)");
        ADD_FAILURE() << "the duplicate key must fail";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::UniqueViolation);
        // The id alone is in the DETAIL of a duplicate key, so that text is kept and tells the
        // user which key clashed.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("(id)=(1)"))) << e.Message().toStdString();
    }
}

TEST_F(DataBase, ExecuteDirectDiscardsRowsAndKeepsTheSqlState) {
    auto db = Connect();
    // A statement that returns rows is accepted here; the ten rows are simply dropped.
    EXPECT_NO_THROW(db->ExecuteDirect("SELECT generate_series(1, 10)"));
    try {
        db->ExecuteDirect("SELECT * FROM table_absente");
        FAIL();
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::UndefinedTable);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("table_absente")));
    }
    // outside a unit of work a failed statement does not leave the connection in error
    EXPECT_EQ(State(*db), PQTRANS_IDLE);
}

// Each SQLSTATE the system tells apart has its case; a class-08 state or a terminated session is
// a lost connection; anything else is "other", and no SQLSTATE is the layer's own error.
TEST(PgErrorKind, SqlStatesMapToTheirCases) {
    using K = TKvPgErrorKind;
    // Several states share one case, such as 28P01 and 28000, or the class 08 states and the 57P0x
    // ones. Code that needs the exact state has to read SqlState().
    const std::pair<const char *, K> cases[] = {
        {"", K::None},
        {"23505", K::UniqueViolation},
        {"23503", K::ForeignKeyViolation},
        {"23502", K::NotNullViolation},
        {"23514", K::CheckViolation},
        {"40001", K::SerializationFailure},
        {"40P01", K::DeadlockDetected},
        {"08006", K::ConnectionLost},
        {"08001", K::ConnectionLost},
        {"57P01", K::ConnectionLost},
        {"57P02", K::ConnectionLost},
        {"57P03", K::ConnectionLost},
        {"25006", K::ReadOnlyTransaction},
        {"55006", K::ObjectInUse},
        {"57014", K::QueryCanceled},
        {"42501", K::InsufficientPrivilege},
        {"28P01", K::InvalidPassword},
        {"28000", K::InvalidPassword},
        {"3D000", K::UndefinedDatabase},
        {"42P01", K::UndefinedTable},
        {"42601", K::SyntaxError},
        {"22P02", K::InvalidTextRepresentation},
        {"22012", K::DivisionByZero},
        {"22008", K::DatetimeOverflow},
        {"23000", K::Other}, // the class alone is not a case
        {"XX000", K::Other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EKvPostgreSQLError::KindOfSqlState(QString::fromLatin1(c.first)), c.second) << c.first;
    // An error built from a text alone has no SQLSTATE, hence None and not Other.
    EXPECT_EQ(EKvPostgreSQLError(QStringLiteral("texte")).Kind(), K::None);
}

TEST_F(DataBase, ConstraintFailuresOfTheServerComeWithTheirCase) {
    auto db = Connect();
    db->ExecuteDirect("CREATE TABLE kp (id int PRIMARY KEY, n int CHECK (n >= 0));"
                      "CREATE TABLE kc (p int REFERENCES kp(id)); INSERT INTO kp VALUES (1, 0)");
    // Returns None when the statement succeeds, so an insert that wrongly passes fails its
    // comparison below.
    auto kind = [&](const char *sql) {
        try {
            db->ExecuteDirect(sql);
        } catch (const EKvPostgreSQLError &e) {
            return e.Kind();
        }
        return TKvPgErrorKind::None;
    };
    // Each statement runs outside a transaction and undoes only itself, so kp still holds just (1,
    // 0) for the next one.
    EXPECT_EQ(kind("INSERT INTO kp VALUES (1, 0)"), TKvPgErrorKind::UniqueViolation);
    EXPECT_EQ(kind("INSERT INTO kc VALUES (2)"), TKvPgErrorKind::ForeignKeyViolation);
    // Id 2 is free, so the negative n is the only rule broken.
    EXPECT_EQ(kind("INSERT INTO kp VALUES (2, -1)"), TKvPgErrorKind::CheckViolation);
    // The primary key makes id NOT NULL without saying so in the table definition.
    EXPECT_EQ(kind("INSERT INTO kp VALUES (NULL, 0)"), TKvPgErrorKind::NotNullViolation);
}

TEST_F(DataBase, TableNamesAreCachedPerConnection) {
    auto db = Connect();
    db->ExecuteDirect("CREATE TABLE nom_cache(v int)");
    // A table keeps its OID when it is renamed, so the same key can show a stale name from the
    // cache and then the fresh one.
    const Oid oid = Scalar(*db, "SELECT 'nom_cache'::regclass::oid").toUInt();
    // 0 is PostgreSQL's invalid OID, as for a result column that comes from no table; it gives an
    // empty name.
    EXPECT_EQ(db->GetTableName(0), QString());
    EXPECT_EQ(db->GetTableName(oid), QStringLiteral("nom_cache"));
    db->ExecuteDirect("ALTER TABLE nom_cache RENAME TO nom_nouveau");
    EXPECT_EQ(db->GetTableName(oid), QStringLiteral("nom_cache")); // from the cache, no query
    db->ClearTableCache();
    EXPECT_EQ(db->GetTableName(oid), QStringLiteral("nom_nouveau"));
    // An OID with no table also gives an empty name and no error. The value fits an unsigned
    // 32-bit OID but not a signed int.
    EXPECT_EQ(db->GetTableName(4000000000u), QString());
}

TEST_F(DataBase, LostConnectionIsSeenAndReleased) {
    auto db = Connect();
    auto admin = Connect();
    // The backend's process id is read while the session is alive, for the other connection to end
    // it.
    const QString pid = Scalar(*db, "SELECT pg_backend_pid()");
    Scalar(*admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid).toUtf8().constData());
    // the client learns of it at its next command
    EXPECT_THROW(db->ExecuteDirect("SELECT 1"), EKvPostgreSQLError);
    EXPECT_TRUE(db->ConnectionLost());
    EXPECT_TRUE(db->ConnectionShutDown());
    EXPECT_FALSE(db->Connected());
    // Beginning a transaction on the dead link raises an error that carries some text; the wording
    // is not fixed here.
    EXPECT_EQ(ExpectPgError([&] { db->BeginTransaction(); }).isEmpty(), false);
    db.reset(); // releases the dead handle
}

// The server ends the session in the middle of a unit of work. The transaction went with it, so
// the rollback leaves no level counted; the lost link stays visible until the owner disconnects
// or connects again (nothing connects anew behind its back), and then the same object works,
// its statements prepared on the lost session included.
TEST_F(DataBase, AfterALostLinkTheSameObjectConnectsAgain) {
    // Both ways back are run: through an explicit disconnect, and by connecting over the dead
    // handle.
    for (const bool disconnectFirst : {false, true}) {
        SCOPED_TRACE(disconnectFirst ? "disconnected, then connected" : "connected again directly");
        auto db = Connect();
        auto admin = Connect();
        db->ExecuteDirect("CREATE TABLE IF NOT EXISTS rec(v int)");
        // The query is run once now so that it has been prepared on the session about to end. With
        // rec empty it would give 100.
        auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT count(*)::int + :n::int FROM rec"));
        q->ParamByName(QStringLiteral("n"))->SetAsInteger(100);
        q->Execute();
        const quint64 session = db->NumeroConnexion();
        EXPECT_NE(session, 0u);

        // Two levels are opened, so a rollback that only took one off would leave 1 and be
        // noticed.
        db->BeginTransaction();
        db->BeginTransaction();
        const QString pid = Scalar(*db, "SELECT pg_backend_pid()");
        // With a timeout, here 10000 ms, pg_terminate_backend waits for the backend to be gone and
        // returns true only then. The insert below therefore cannot reach a session that is still
        // ending.
        EXPECT_EQ(
            Scalar(*admin,
                   QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid).toUtf8().constData()),
            QStringLiteral("t"));
        try {
            db->ExecuteDirect("INSERT INTO rec VALUES (1)");
            ADD_FAILURE() << "the insert cannot succeed without its connection";
        } catch (const EKvPostgreSQLError &e) {
            EXPECT_EQ(e.Kind(), TKvPgErrorKind::ConnectionLost) << e.Message().toStdString();
        }
        // The rollback must not raise on a dead link: there is nothing left to undo, only the
        // counter to clear.
        db->RollBackTransaction();
        EXPECT_EQ(db->TransactionLevel(), 0);
        EXPECT_TRUE(db->ConnectionLost()) << "the handle is kept for whoever watches the link";
        try {
            db->BeginTransaction();
            ADD_FAILURE() << "a lost link is not replaced by a new session behind the owner's back";
        } catch (const EKvPostgreSQLError &e) {
            EXPECT_EQ(e.Kind(), TKvPgErrorKind::ConnectionLost) << e.Message().toStdString();
        }
        EXPECT_EQ(db->TransactionLevel(), 0);

        if (disconnectFirst) {
            // A deliberate disconnect clears the lost state along with the handle, and the session
            // number returns to 0.
            db->SetConnected(false);
            EXPECT_EQ(db->Handle(), nullptr);
            EXPECT_FALSE(db->ConnectionLost());
            EXPECT_TRUE(db->ConnectionShutDown());
            EXPECT_EQ(db->NumeroConnexion(), 0u);
        }
        db->SetConnected(true);
        ASSERT_TRUE(db->Connected());
        // A different number tells holders of prepared statements that what they prepared belongs
        // to an earlier session.
        EXPECT_NE(db->NumeroConnexion(), session);
        EXPECT_EQ(db->TransactionLevel(), 0);
        {
            TKvPgTransaction tr(*db);
            db->ExecuteDirect("INSERT INTO rec VALUES (2)");
            tr.Commit();
        }
        EXPECT_EQ(db->TransactionLevel(), 0);
        q->Execute();
        // One row, the 2 just inserted, plus 100 makes 101; had the insert on the lost link
        // counted, it would be 102.
        EXPECT_EQ(q->AsInt32(0), 101) << "the statement was prepared again on the new session";
        // The next pass creates the table only if it is absent, so it has to go for the count to
        // start from 0 again.
        db->ExecuteDirect("DROP TABLE rec");
    }
}

TEST(Libpq, TableBindsNamesAndLoadsOnce) {
    EXPECT_TRUE(LoadLibpq());
    // A second load succeeds as well, so callers need not know whether the library is already
    // there.
    EXPECT_TRUE(LoadLibpq());
    // The figure is tied to the table of names: binding one more function means raising it here.
    EXPECT_EQ(LibpqEntryCount(), 121);
    EXPECT_NE(LibpqEntry("PQconnectdb"), nullptr);
    // The lookup by name and the typed member must hold the same address, which would differ if a
    // name were bound to the wrong slot.
    EXPECT_EQ(LibpqEntry("PQexec"), reinterpret_cast<void *>(Pq.PQexec));
}

TEST(Libpq, MissingLibraryRaisesTheFrenchMessage) {
    // a second loader instance is not possible; check the message through a bogus path only when
    // the library is not loaded yet in this process
    if (LibpqLoaded())
        UnloadLibpq();
    try {
        LoadLibpq(QStringLiteral("/nonexistent/libpq.so"));
        FAIL();
    } catch (const EOSError &e) {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("Impossible de charger la bibliothèque PostgreSQL : /nonexistent/libpq.so")));
    }
    EXPECT_FALSE(LibpqLoaded());
    // The library is loaded again from its default place, because the function pointers in Pq are
    // shared by the tests that follow in this process.
    EXPECT_TRUE(LoadLibpq());
}

} // namespace
