// The document version check with two real connections: savers of one document are serialised
// by the header row lock, and the second one learns that the document changed or disappeared.

#include "data/KvDocVersion.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "tests/support/PgTest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <future>

namespace {

// The expected texts are compared whole; the lines inside a message are parted by a carriage
// return alone.
const QString Modified = QStringLiteral(
    "Ce document a été modifié sur un autre poste depuis son ouverture.\r"
    "Votre saisie n'a pas été enregistrée : elle est conservée dans la copie de récupération.");
const QString Deleted = QStringLiteral("Ce document a été supprimé depuis son ouverture.\r"
                                       "Votre saisie est conservée dans la copie de récupération.");
// Given when a document is read, whereas Deleted is given when it is checked at saving time.
const QString NotFound = QStringLiteral("Document introuvable ou supprimé. Fermez puis rouvrez sa fiche.");

// Each test gets one invoice of its own under a fresh id. The admin connection plays the other
// workstation, and the tests open further connections for the editors.
class DocVersion : public PgDatabaseTest {
protected:
    // The base set-up comes first, then the connection and the row. The insert runs outside a
    // transaction, so it is committed and visible to the other connections at once.
    void SetUp() override {
        PgDatabaseTest::SetUp();
        admin = Connect();
        id = TGUID::New();
        admin->ExecuteDirect(QStringLiteral("insert into facture (id, typex, numfact, designation) "
                                            "values ('%1', 1, 'FV24/00001', 'initiale')")
                                 .arg(GuidToText(id)));
    }

    // The message of the exception f raises, "<ClassName>: <message>".
    static QString Raised(const std::function<void()> &f) {
        // The class name is part of the text, so a version conflict cannot be confused with a
        // plain Exception that has a similar message.
        try {
            f();
        } catch (const Exception &e) {
            return e.ClassName() + QStringLiteral(": ") + e.Message();
        }
        return QStringLiteral("<none>");
    }

    // A connection of its own shows only what has been committed, whatever the test's other
    // sessions still hold open.
    QString Designation() {
        auto c = Connect();
        return ScalarText(
            *c, QStringLiteral("select designation from facture where id = '%1'").arg(GuidToText(id)));
    }

    static QString ScalarText(TKvPgDataBase &db, const QString &sql);

    // Waits, with a bound, until some backend waits for a row lock on facture.
    bool SomeoneWaitsForTheLock() {
        QElapsedTimer t;
        t.start();
        // A separate session does the watching, since one of the others holds the lock and the
        // other is blocked in its own thread.
        auto c = Connect();
        while (t.elapsed() < 20000) {
            // This counts the sessions of the current database that wait on a lock, so no other
            // waiter may exist there during the test.
            if (ScalarText(*c, QStringLiteral(
                                   "select count(*) from pg_stat_activity where datname = current_database() "
                                   "and wait_event_type = 'Lock'")) != QStringLiteral("0"))
                return true;
            QThread::msleep(20);
        }
        // Running out of time is reported and not raised, which leaves the caller free to release
        // the lock before it fails.
        return false;
    }

    std::unique_ptr<TKvPgDataBase> admin;
    TGUID id;
};

QString DocVersion::ScalarText(TKvPgDataBase &db, const QString &sql) {
    TKvPgSql q(nullptr);
    q.SetDatabase(&db);
    q.SQL().SetText(sql);
    q.Execute();
    // An empty result gets its own marker, so a missing row is not mistaken for an empty value.
    return q.Eof() ? QStringLiteral("<no row>") : std::as_const(q).AsString(0);
}

TEST_F(DocVersion, ReadGivesTheRowVersionAndChangesWithEveryUpdate) {
    auto db = Connect();
    const QString v1 = ReadDocVersion(db.get(), id);
    // The version is the row's xmin, the id of the transaction that wrote its current state.
    // PostgreSQL sets it on each update, so no column has to be maintained for it.
    EXPECT_EQ(
        v1, ScalarText(*db,
                       QStringLiteral("select xmin::text from facture where id = '%1'").arg(GuidToText(id))));
    EXPECT_FALSE(v1.isEmpty());
    // Any column will do: ref1 has nothing to do with the version, yet the update changes it.
    admin->ExecuteDirect(QStringLiteral("update facture set ref1 = 'x' where id = '%1'").arg(GuidToText(id)));
    EXPECT_NE(ReadDocVersion(db.get(), id), v1);
    EXPECT_EQ(Raised([&] { ReadDocVersion(db.get(), TGUID::New()); }),
              QStringLiteral("EDocVersionConflict: ") + NotFound);
}

TEST_F(DocVersion, CheckRefusesOutsideATransactionEvenWhenVersionsMatch) {
    auto db = Connect();
    const QString v = ReadDocVersion(db.get(), id);
    // The version matches, so the missing transaction is the only reason to refuse. Without one
    // the row lock would end with its own statement, and the row could change before the save.
    EXPECT_EQ(Raised([&] { CheckDocVersion(db.get(), id, v); }),
              QStringLiteral("Exception: Le contrôle de version nécessite la transaction d'enregistrement."));
    TKvPgTransaction tr(*db);
    // An empty version is refused with a message of its own instead of being compared, even inside
    // a transaction.
    EXPECT_EQ(
        Raised([&] { CheckDocVersion(db.get(), id, QString()); }),
        QStringLiteral(
            "EDocVersionConflict: La version du document n'est pas connue. Fermez puis rouvrez sa fiche."));
}

TEST_F(DocVersion, MatchingVersionPassesAndKeepsTheRowLocked) {
    auto db = Connect();
    const QString v = ReadDocVersion(db.get(), id);
    TKvPgTransaction tr(*db);
    // The check passes and leaves its row lock in the still open transaction, which the next
    // statement runs into.
    EXPECT_EQ(Raised([&] { CheckDocVersion(db.get(), id, v); }), QStringLiteral("<none>"));
    // Another workstation cannot take the row until the saving transaction ends.
    EXPECT_THROW(
        admin->ExecuteDirect(
            QStringLiteral("select 1 from facture where id = '%1' for update nowait").arg(GuidToText(id))),
        EKvPostgreSQLError);
    // Ending the transaction releases the lock, and the same NOWAIT request then succeeds. NOWAIT
    // makes the refusal above immediate, where a plain request would hang the test.
    tr.Commit();
    EXPECT_NO_THROW(admin->ExecuteDirect(
        QStringLiteral("select 1 from facture where id = '%1' for update nowait").arg(GuidToText(id))));
}

TEST_F(DocVersion, ComparisonIsOfTextsExactly) {
    auto db = Connect();
    const QString v = ReadDocVersion(db.get(), id);
    TKvPgTransaction tr(*db);
    // One trailing blank is enough for a conflict: the version is neither trimmed nor read as a
    // number.
    EXPECT_EQ(Raised([&] { CheckDocVersion(db.get(), id, v + QStringLiteral(" ")); }),
              QStringLiteral("EDocVersionConflict: ") + Modified);
}

TEST_F(DocVersion, SecondSaverWaitsThenLearnsTheDocumentChanged) {
    auto first = Connect();
    auto second = Connect();
    // Both editors open the document.
    const QString v1 = ReadDocVersion(first.get(), id);
    const QString v2 = ReadDocVersion(second.get(), id);
    // Both editors start from the same state; otherwise the conflict below could have another
    // cause.
    ASSERT_EQ(v1, v2);

    first->BeginTransaction();
    // From here until EndTransaction the first saver holds the row lock.
    CheckDocVersion(first.get(), id, v1);
    first->ExecuteDirect(
        QStringLiteral("update facture set designation = 'premier' where id = '%1'").arg(GuidToText(id)));

    // The second saver runs on its own thread and must block on the row lock.
    std::future<QString> secondSave = std::async(std::launch::async, [&] {
        QString outcome;
        // Only this thread uses the second connection until the future is ready; the main thread
        // touches it again after get().
        second->BeginTransaction();
        try {
            // Blocks until the first saver commits, then compares v2 with the row as it now
            // stands, whose xmin is that of the first saver. It raises, so the update below is not
            // sent.
            CheckDocVersion(second.get(), id, v2);
            second->ExecuteDirect(QStringLiteral("update facture set designation = 'second' where id = '%1'")
                                      .arg(GuidToText(id)));
            second->EndTransaction();
            outcome = QStringLiteral("<saved>");
        } catch (const Exception &e) {
            // The rollback happens here, in the thread that owns the transaction, and accounts for
            // the level of 0 checked at the end.
            second->RollBackTransaction();
            outcome = e.ClassName() + QStringLiteral(": ") + e.Message();
        }
        return outcome;
    });
    const bool waited = SomeoneWaitsForTheLock();
    // A wait of zero only polls the future: a timeout means the second save is still running while
    // the lock is held.
    const bool stillBlocked =
        secondSave.wait_for(std::chrono::milliseconds(0)) == std::future_status::timeout;
    first->EndTransaction(); // before any assertion, so that the second saver is never left blocked
    EXPECT_TRUE(waited) << "the second saver did not wait for the row lock";
    EXPECT_TRUE(stillBlocked);
    // The bound turns a saver that never wakes into a failure at this line. The lock must already
    // be free, because the destructor of a future from std::async waits for its thread.
    ASSERT_EQ(secondSave.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(secondSave.get(), QStringLiteral("EDocVersionConflict: ") + Modified);
    EXPECT_EQ(Designation(), QStringLiteral("premier")) << "the second save wrote nothing";
    EXPECT_EQ(second->TransactionLevel(), 0);
}

TEST_F(DocVersion, DeletedDocumentGivesItsMessage) {
    auto db = Connect();
    const QString v = ReadDocVersion(db.get(), id);
    // Soft-deleted by another user.
    admin->ExecuteDirect(
        QStringLiteral("update facture set datesuppression = now() where id = '%1'").arg(GuidToText(id)));
    // Reading treats a soft-deleted row like an absent one.
    EXPECT_EQ(Raised([&] { ReadDocVersion(db.get(), id); }),
              QStringLiteral("EDocVersionConflict: ") + NotFound);
    {
        // The block ends this transaction before the row is removed, so the DELETE cannot be held
        // up by a lock taken in the check.
        TKvPgTransaction tr(*db);
        EXPECT_EQ(Raised([&] { CheckDocVersion(db.get(), id, v); }),
                  QStringLiteral("EDocVersionConflict: ") + Deleted);
    }
    // Removed outright.
    admin->ExecuteDirect(QStringLiteral("delete from facture where id = '%1'").arg(GuidToText(id)));
    TKvPgTransaction tr(*db);
    // With the row gone there is nothing left to lock or compare, and the message is the same as
    // for a soft deletion.
    EXPECT_EQ(Raised([&] { CheckDocVersion(db.get(), id, v); }),
              QStringLiteral("EDocVersionConflict: ") + Deleted);
}

TEST_F(DocVersion, DeletionWhileWaitingGivesTheDeletedMessage) {
    auto first = Connect();
    auto second = Connect();
    const QString v = ReadDocVersion(second.get(), id);
    first->BeginTransaction();
    // The deletion is not committed yet: it holds the row lock, and the second saver cannot see it
    // while it waits.
    first->ExecuteDirect(
        QStringLiteral("update facture set datesuppression = now() where id = '%1'").arg(GuidToText(id)));
    std::future<QString> secondSave = std::async(std::launch::async, [&] {
        // The guard lives in the thread's function and rolls back when it returns, whichever way
        // the check ends.
        TKvPgTransaction tr(*second);
        try {
            CheckDocVersion(second.get(), id, v);
        } catch (const Exception &e) {
            return e.ClassName() + QStringLiteral(": ") + e.Message();
        }
        return QStringLiteral("<none>");
    });
    const bool waited = SomeoneWaitsForTheLock();
    // Committed before the assertions, so the second saver is released even if the wait was not
    // observed.
    first->EndTransaction();
    EXPECT_TRUE(waited);
    ASSERT_EQ(secondSave.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The soft deletion also changed xmin, so the version differs as well; the deletion takes
    // precedence over the "modified" message.
    EXPECT_EQ(secondSave.get(), QStringLiteral("EDocVersionConflict: ") + Deleted);
}

} // namespace
