/*
 * Runs TKvPgDataSet against a live PostgreSQL database, from opening a query to saving its cached
 * edits. Before each test the fixture refills the work tables, so a test starts from articles A, B
 * and C and an empty log. Post and Delete change a cache counted by ChangeCount, and the rows
 * reach the server when ApplyUpdates sends them. Tests then check both sides: the dataset's own
 * rows, cursor and counts, and the stored data, read with plain SQL and from a log that a trigger
 * fills. Failed saves are followed by a second save of the same dataset, since keeping the cache
 * matters as much as writing it.
 */
#include "data/KvPgDataSet.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "data/KvPgParams.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

// Work tables of these tests, made in the suite's own database: articles with a uuid key, a log
// filled by a trigger in the order the server sees the writes, and one table per integer width.
const char *const Schema = R"SQL(
SET client_min_messages = warning;
CREATE TABLE IF NOT EXISTS ds_art (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    code varchar(20) NOT NULL,
    qte numeric(15,2),
    note text,
    flag boolean,
    d date,
    meta jsonb);
CREATE TABLE IF NOT EXISTS ds_log (n serial PRIMARY KEY, op text, code text);
CREATE OR REPLACE FUNCTION ds_log_fn() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO ds_log(op, code) VALUES (TG_OP, CASE WHEN TG_OP = 'DELETE' THEN OLD.code ELSE NEW.code END);
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS ds_art_log ON ds_art;
CREATE TRIGGER ds_art_log AFTER INSERT OR UPDATE OR DELETE ON ds_art FOR EACH ROW EXECUTE FUNCTION ds_log_fn();
CREATE TABLE IF NOT EXISTS ds_k2 (id smallserial PRIMARY KEY, name text NOT NULL);
CREATE TABLE IF NOT EXISTS ds_k4 (id serial PRIMARY KEY, name text NOT NULL);
CREATE TABLE IF NOT EXISTS ds_k8 (id bigserial PRIMARY KEY, name text NOT NULL);
)SQL";

// Holds one connection that the datasets borrow as a raw pointer. It is a fixture member, so it
// outlives the datasets declared inside a test body. A test that replaces the connection must have
// destroyed the datasets built on the old one first.
class KvPgDataSetTest : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        // The scratch tables are the fixture's, made and emptied by the administration
        // connection; the datasets work on them as the dossier's user.
        db = Connect();
        // Order matters in this batch: inserting the articles fires the trigger and logs INSERT:A,
        // INSERT:B and INSERT:C, so ds_log is truncated again afterwards and a test sees its own
        // writes alone. RESTART IDENTITY makes the rows of the integer tables take keys 1, 2 and
        // 3, which lets a test expect 4 for the next insert.
        ConnectAdmin()->ExecuteDirect(
            QString::fromUtf8(Schema) +
            QStringLiteral("TRUNCATE ds_art, ds_log, ds_k2, ds_k4, ds_k8 RESTART IDENTITY;"
                           "INSERT INTO ds_art(code, qte, note, flag, d, meta) VALUES "
                           "('A', 12.34, 'alpha', true, '2024-03-05', '{\"x\":1}'), ('B', 1, 'beta', false, "
                           "NULL, NULL), "
                           "('C', NULL, NULL, NULL, NULL, NULL);"
                           "TRUNCATE ds_log;"
                           "INSERT INTO ds_k2(name) VALUES ('un'), ('deux'), ('trois');"
                           "INSERT INTO ds_k4(name) VALUES ('un'), ('deux'), ('trois');"
                           "INSERT INTO ds_k8(name) VALUES ('un'), ('deux'), ('trois');"));
    }

    // The article dataset with its three statements.
    std::unique_ptr<TKvPgDataSet> Articles() {
        auto ds = std::make_unique<TKvPgDataSet>();
        ds->SetDatabase(db.get());
        // The ORDER BY gives the row positions the tests rely on: A is record 1, B record 2 and C
        // record 3 when nothing has been changed.
        ds->SetSQL(QStringLiteral("SELECT id, code, qte, note, flag, d, meta FROM ds_art ORDER BY code"));
        // A row posted without a key sends null for :id, and COALESCE then lets the server make
        // one. RETURNING id hands the key back, so the dataset can learn which row it has just
        // inserted.
        ds->SetSQLInsert(
            QStringLiteral("INSERT INTO ds_art(id, code, qte, note, flag, d, meta) "
                           "VALUES (COALESCE(:id, gen_random_uuid()), :code, :qte, :note, :flag, :d, "
                           ":meta) RETURNING id"));
        // The statement writes each column except the key, whatever the user touched. The dataset
        // must therefore bind the row's present value for the fields that were not edited, or an
        // edit of the note would wipe the quantity.
        ds->SetSQLUpdate(
            QStringLiteral("UPDATE ds_art SET code = :code, qte = :qte, note = :note, flag = :flag, "
                           "d = :d, meta = :meta WHERE id = :id"));
        ds->SetSQLDelete(QStringLiteral("DELETE FROM ds_art WHERE id = :id"));
        ds->Open();
        return ds;
    }

    QString Scalar(const QString &sql) { return Scalar(*db, sql); }
    static QString Scalar(TKvPgDataBase &conn, const QString &sql) {
        PGresult *r = Pq.PQexec(conn.Handle(), sql.toUtf8().constData());
        QString v = Pq.PQresultStatus(r) == PGRES_TUPLES_OK && Pq.PQntuples(r) > 0
                        ? (Pq.PQgetisnull(r, 0, 0) ? QStringLiteral("<null>")
                                                   : QString::fromUtf8(Pq.PQgetvalue(r, 0, 0)))
                        : QStringLiteral("<none>");
        Pq.PQclear(r);
        return v;
    }

    // Gives the writes in the order the server performed them, for example
    // INSERT:N2,UPDATE:B,DELETE:C. string_agg over no rows is null, so coalesce turns an untouched
    // log into an empty string. An update is logged with the new code, a deletion with the old
    // one.
    QString Log() {
        return Scalar(
            QStringLiteral("SELECT coalesce(string_agg(op || ':' || code, ',' ORDER BY n), '') FROM ds_log"));
    }

    // Walks the rows as the dataset shows them, cached changes and filter included. It leaves the
    // cursor at the end, so a test that checks the cursor has to do so before calling it.
    static QStringList Codes(TKvPgDataSet &ds) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("code"))->AsString();
        return out;
    }

    // Stops on the first row with this code and leaves the cursor there. A null code reads as an
    // empty string, so an empty argument finds a row whose code was never set. FAIL needs a
    // function returning void and leaves this helper alone: the calling test goes on after the
    // failure is recorded.
    static void GoTo(TKvPgDataSet &ds, const QString &code) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("code"))->AsString() == code)
                return;
        FAIL() << "no row " << code.toStdString();
    }

    // Declared as a pointer so that a test can swap in a fresh connection. The datasets keep the
    // address from db.get(), not a share in the ownership.
    std::unique_ptr<TKvPgDataBase> db;
};

// The field pointers are fetched once and read again after the cursor moves: a TField gives the
// value of the current row, so qte reads 12.34 on A and null on C.
TEST_F(KvPgDataSetTest, OpensMapsColumnsAndReadsCells) {
    auto ds = Articles();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(Codes(*ds), QStringList({"A", "B", "C"}));
    TField *code = ds->FieldByName(QStringLiteral("code"));
    TField *qte = ds->FieldByName(QStringLiteral("qte"));
    EXPECT_EQ(code->DataType(), ftWideString);
    // Size depends on the type: 20 is the declared length of varchar(20), while for numeric(15,2)
    // it is the scale, 2. A key has size 38, the 36 characters of a uuid text plus two braces.
    EXPECT_EQ(code->Size(), 20);
    EXPECT_EQ(qte->DataType(), ftFloat);
    EXPECT_EQ(qte->Size(), 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->DataType(), ftGuid);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->Size(), 38);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("note"))->DataType(), ftWideMemo);

    ds->First();
    EXPECT_DOUBLE_EQ(qte->AsFloat(), 12.34);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("flag"))->AsBoolean());
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("d"))->AsDateTime(), DateTime::EncodeDate(2024, 3, 5));
    // The row was inserted as {"x":1}; jsonb does not keep the source text, and the server prints
    // it back with a space after the colon.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("meta"))->AsString(), QStringLiteral("{\"x\": 1}"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("alpha"));
    const QString id = ds->FieldByName(QStringLiteral("id"))->AsString();
    EXPECT_EQ(id.size(), 38);
    // A key that comes from the server reads in upper case, although PostgreSQL prints uuids in
    // lower case. A key typed as text follows another rule, tested in
    // AGuidTextKeepsItsCaseInTheCache.
    EXPECT_EQ(id, id.toUpper());
    ds->Last();
    EXPECT_TRUE(qte->IsNull());
    // Record numbers start at 1, so the last of three rows is 3; an empty result gives 0.
    EXPECT_EQ(ds->RecNo(), 3);
}

TEST_F(KvPgDataSetTest, EmptyResultAndParameters) {
    TKvPgDataSet ds;
    ds.SetDatabase(db.get());
    ds.SetSQL(QStringLiteral("SELECT id, code FROM ds_art WHERE code = :code"));
    // The parameter is written :code in the statement and found here as CODE, so the search
    // ignores case. An unknown name gives a null pointer instead of an exception, and a caller has
    // to test for it.
    ds.ParamByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("Z"));
    EXPECT_EQ(ds.ParamByName(QStringLiteral("other")), nullptr);
    EXPECT_EQ(ds.Params().Count(), 1);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Eof());
    ds.Close();
    // A new parameter value takes effect at the next Open; the dataset is closed and opened again,
    // with no need to set the SQL anew.
    ds.ParamByName(QStringLiteral("code"))->SetAsString(QStringLiteral("B"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_F(KvPgDataSetTest, KeyColumnRules) {
    // Opens a throwaway dataset and returns the error text, or <opened> when nothing was raised.
    // One lambda can then check the accepted and the refused combinations alike.
    auto message = [&](const QString &sql, const QString &update, const QString &name) {
        TKvPgDataSet ds;
        ds.SetName(name);
        ds.SetDatabase(db.get());
        ds.SetSQL(sql);
        ds.SetSQLUpdate(update);
        try {
            ds.Open();
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QStringLiteral("<opened>");
    };
    // A result without an id column is accepted as long as it is only read. With an update
    // statement the same query is refused at Open, since a change could not be tied to its row. A
    // dataset without a name appears in the message under its class name.
    EXPECT_EQ(message(QStringLiteral("SELECT code FROM ds_art"), QString(), QString()),
              QStringLiteral("<opened>"));
    EXPECT_EQ(message(QStringLiteral("SELECT code FROM ds_art"),
                      QStringLiteral("UPDATE ds_art SET code = :code"), QString()),
              QStringLiteral("Le dataset \"TKvPgDataSet\" ne possède pas de champ clé primaire \"id\"."));
    EXPECT_EQ(
        message(QStringLiteral("SELECT code::text AS id FROM ds_art"), QString(), QStringLiteral("QArt")),
        QStringLiteral(
            "Le champ clé primaire \"id\" du dataset \"QArt\" a un type non supporté (OID=25). Il doit "
            "impérativement être de type UUID ou INTEGER."));

    // This dataset lacks both a connection and a statement, and the connection is the one
    // reported. Once a database is set, the same call reports the empty SQL.
    TKvPgDataSet none;
    try {
        none.Params();
        ADD_FAILURE() << "no database";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Base de données non connectée ou inactive."));
    }
    none.SetDatabase(db.get());
    try {
        none.Params();
        ADD_FAILURE() << "empty SQL";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Requête SQL vide."));
    }
}

// The cache: what each sequence of edits leaves to write.
TEST_F(KvPgDataSetTest, CacheMatrix) {
    // The counts below build on each other through the whole test: one change for B, two with the
    // new row, three with C. Moving or removing a step shifts the figures after it.
    auto ds = Articles();
    TField *code = ds->FieldByName(QStringLiteral("code"));
    TField *note = ds->FieldByName(QStringLiteral("note"));

    // Append then delete: nothing left, nothing sent.
    ds->Append();
    code->SetAsString(QStringLiteral("N"));
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->ChangeCount(), 1);
    ds->Delete();
    // The row was never sent, so deleting it removes the insert itself from the cache and leaves
    // no deletion to send.
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->ApplyUpdates();
    EXPECT_EQ(Log(), QString());

    // Posting an edit that set nothing caches nothing.
    GoTo(*ds, QStringLiteral("B"));
    ds->Edit();
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 0);

    // Repeated edits of a result row merge into one modification.
    ds->Edit();
    note->SetAsString(QStringLiteral("b1"));
    ds->Post();
    ds->Edit();
    // The second edit sets another field than the first one. The merged change must hold both,
    // which the check on the note right after it and the stored b1/7.50 confirm.
    ds->FieldByName(QStringLiteral("qte"))->SetAsFloat(7.5);
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 1);
    EXPECT_EQ(note->AsString(), QStringLiteral("b1"));

    // Repeated edits of a cached insert stay one insert with the last values.
    ds->Append();
    code->SetAsString(QStringLiteral("N1"));
    ds->Post();
    ds->Edit();
    code->SetAsString(QStringLiteral("N2"));
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 2);

    // Modify then delete: one deletion, the modification dropped.
    GoTo(*ds, QStringLiteral("C"));
    ds->Edit();
    note->SetAsString(QStringLiteral("c1"));
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 3);
    ds->Delete();
    // The count stays at 3 because the deletion takes the place of C's modification. Had both been
    // kept it would be 4, and the log would show an UPDATE:C before the DELETE:C.
    EXPECT_EQ(ds->ChangeCount(), 3);

    ds->ApplyUpdates();
    EXPECT_EQ(Log(), QStringLiteral("INSERT:N2,UPDATE:B,DELETE:C"));
    // The column is numeric(15,2), so the server prints the 7.5 set above as 7.50.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT note || '/' || qte FROM ds_art WHERE code = 'B'")),
              QStringLiteral("b1/7.50"));
    EXPECT_EQ(ds->ChangeCount(), 0);
    // Saving keeps the dataset open, and its rows now match the server's: C is gone and N2 stands
    // where the ORDER BY puts it.
    EXPECT_EQ(Codes(*ds), QStringList({"A", "B", "N2"}));
}

TEST_F(KvPgDataSetTest, DeletingTheLastRowShowsTheNewLastRow) {
    auto ds = Articles();
    TField *code = ds->FieldByName(QStringLiteral("code"));
    GoTo(*ds, QStringLiteral("C"));
    ds->Delete();
    // With C removed there is no following row to move to, so the cursor steps back to B, record
    // 2, and the dataset is not at its end. ASSERT stops the test here because the next checks
    // mean nothing with another row count.
    ASSERT_EQ(ds->RecordCount(), 2);
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(code->AsString(), QStringLiteral("B"));
    ds->SetRecNo(1);
    EXPECT_EQ(code->AsString(), QStringLiteral("A"));
}

// The edits are made as a deletion, a modification and then two insertions, the reverse of the
// expected order of writing. A save that replayed the user's steps would log DELETE:A first. Among
// the inserts the order of posting is kept, X before Y.
TEST_F(KvPgDataSetTest, ApplyOrderIsInsertsThenModificationsThenDeletions) {
    auto ds = Articles();
    TField *code = ds->FieldByName(QStringLiteral("code"));
    GoTo(*ds, QStringLiteral("A"));
    ds->Delete();
    GoTo(*ds, QStringLiteral("B"));
    ds->Edit();
    code->SetAsString(QStringLiteral("B2"));
    ds->Post();
    for (const char *c : {"X", "Y"}) {
        ds->Append();
        code->SetAsString(QString::fromLatin1(c));
        ds->Post();
    }
    ds->ApplyUpdates();
    EXPECT_EQ(Log(), QStringLiteral("INSERT:X,INSERT:Y,UPDATE:B2,DELETE:A"));
}

TEST_F(KvPgDataSetTest, InsertKeyIsReadBackAndCursorStaysOnTheRow) {
    auto ds = Articles();
    ds->Append();
    ds->FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("AA"));
    ds->Post();
    // Posting writes to the cache alone, so the server has not made a key yet and the field is
    // still null.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("id"))->IsNull());
    ds->ApplyUpdates();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("AA"));
    // The new row was last in the cache and comes second once saved, between A and B. The cursor
    // follows the row by its key, not by its position.
    EXPECT_EQ(ds->RecNo(), 2); // ordered by code: A, AA, B, C
    const TGUID id = ds->FieldByName(QStringLiteral("id"))->AsGuid();
    EXPECT_FALSE(id.IsEmpty());
    // The key in the dataset is compared with the stored one, so an invented or stale value would
    // not pass. GuidToText gives the same form as the server's own text.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id FROM ds_art WHERE code = 'AA'")), GuidToText(id));
}

TEST_F(KvPgDataSetTest, FailureRollsBackCallerTransactionAndKeepsCacheForRetry) {
    auto ds = Articles();
    TField *code = ds->FieldByName(QStringLiteral("code"));
    db->BeginTransaction();
    // This row stands for work the caller did before saving. It is there to show that a failed
    // ApplyUpdates undoes the whole outer transaction, not just the dataset's part.
    db->ExecuteDirect(QStringLiteral("INSERT INTO ds_log(op, code) VALUES ('CALLER', 'x')"));
    ds->Append();
    code->SetAsString(QStringLiteral("OK1"));
    ds->Post();
    ds->Append();
    ds->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("sans code"));
    ds->Post(); // code stays null: the server refuses it
    GoTo(*ds, QStringLiteral("A"));
    ds->Edit();
    ds->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("a1"));
    ds->Post();
    ASSERT_EQ(ds->ChangeCount(), 3);
    try {
        ds->ApplyUpdates();
        ADD_FAILURE() << "the insert without code must fail";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::NotNullViolation);
    }
    EXPECT_EQ(db->TransactionLevel(), 0);
    // Both the caller's row and the trigger's line for OK1 must be gone, hence a count of 0 and
    // not 1 or 2.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM ds_log")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM ds_art")), QStringLiteral("3"));
    EXPECT_EQ(ds->ChangeCount(), 3);
    // Three rows from the result and two unsaved new ones: the refused row stays visible, so that
    // the user can correct it.
    EXPECT_EQ(ds->RecordCount(), 5);

    // The user corrects the row and saves again.
    GoTo(*ds, QString());
    // The cursor is on the row without a code, found with the empty string. Editing it changes the
    // cached insert in place, and so OK2 is logged as an INSERT, after OK1.
    ds->Edit();
    code->SetAsString(QStringLiteral("OK2"));
    ds->Post();
    ds->ApplyUpdates();
    EXPECT_EQ(Log(), QStringLiteral("INSERT:OK1,INSERT:OK2,UPDATE:A"));
    EXPECT_EQ(ds->ChangeCount(), 0);
}

// Many new rows go to the server without waiting for each answer: the first row the server
// refuses, wherever it stands (first, among the others, last, past the first few hundred),
// raises its own error, nothing is written, the cache is kept and the same connection saves the
// corrected rows afterwards.
TEST_F(KvPgDataSetTest, RefusedRowAmongManyInsertsReportsItsErrorAndKeepsConnection) {
    constexpr int kRows = 600;
    for (const int refused : {0, 7, kRows - 1, 300}) {
        SCOPED_TRACE(refused);
        // The articles go before the log lines, because deleting an article logs a DELETE of its
        // own. In the other order those lines would remain and upset the check on the first three
        // entries.
        db->ExecuteDirect(QStringLiteral("DELETE FROM ds_art WHERE code LIKE 'M%'; DELETE FROM ds_log;"));
        auto ds = Articles();
        TField *code = ds->FieldByName(QStringLiteral("code"));
        for (int i = 0; i < kRows; ++i) {
            ds->Append();
            // The refused row is the one left without a code, which breaks the NOT NULL rule of
            // the column. The others are M0, M1 and so on, numbered by their place.
            if (i != refused)
                code->SetAsString(QStringLiteral("M%1").arg(i));
            // The note repeats the row's number, since the refused row has no code to search by.
            // Locate uses it further down to return to that row.
            ds->FieldByName(QStringLiteral("note"))->SetAsString(QString::number(i));
            ds->Post();
        }
        try {
            ds->ApplyUpdates();
            ADD_FAILURE() << "the row without code must be refused";
        } catch (const EKvPostgreSQLError &e) {
            EXPECT_EQ(e.Kind(), TKvPgErrorKind::NotNullViolation);
        }
        EXPECT_EQ(db->TransactionLevel(), 0);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM ds_art WHERE code LIKE 'M%'")),
                  QStringLiteral("0"));
        // The whole batch stays cached, including the rows the server had accepted before it met
        // the refused one.
        EXPECT_EQ(ds->ChangeCount(), kRows);

        ASSERT_TRUE(ds->Locate(QStringLiteral("note"), QString::number(refused), {}));
        ds->Edit();
        code->SetAsString(QStringLiteral("M%1").arg(refused));
        ds->Post();
        ds->ApplyUpdates();
        EXPECT_EQ(ds->ChangeCount(), 0);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM ds_art WHERE code LIKE 'M%'")),
                  QString::number(kRows));
        // The corrected row keeps its place among the inserts. When row 0 was the refused one, M0
        // is still logged first and not after M599.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(code, ',' ORDER BY n) FROM (SELECT n, code FROM "
                                        "ds_log ORDER BY n LIMIT 3) l")),
                  QStringLiteral("M0,M1,M2"));
    }
}

// Many new rows go in one statement reading one array a column: they store what the same rows
// written one by one store (nulls, empty texts, quotes and backslashes, numbers sent as text,
// jsonb, dates), in the order of posting, and each row gets the key the server made for it.
TEST_F(KvPgDataSetTest, ManyInsertsStoreWhatRowByRowInsertsStore) {
    constexpr int kRows = 40;
    // Posts the same rows under a given prefix with a given insert statement. Two calls then
    // differ by the statement alone, and their stored rows can be compared.
    const auto write = [&](const QString &prefix, const QString &insert) {
        auto ds = Articles();
        ds->SetSQLInsert(insert);
        for (int i = 0; i < kRows; ++i) {
            ds->Append();
            ds->FieldByName(QStringLiteral("code"))->SetAsString(prefix + QString::number(i));
            // The divisors differ from column to column, so nulls and values meet in many
            // combinations. Row 0 has a true flag and nothing else but its code; row 1 has -5.75,
            // an empty note, no flag, a date and a jsonb value. A null shifted by one row or one
            // column would therefore show.
            if (i % 3 != 0) {
                ds->FieldByName(QStringLiteral("qte"))->SetAsFloat(i * 1.25 - 7);
            }
            if (i % 5 == 1) {
                // Setting an empty string stores an empty text, not a null. Row 0 by contrast
                // leaves the note unset and stores null, so the two cases stay distinct.
                ds->FieldByName(QStringLiteral("note"))->SetAsString(QString());
            } else if (i % 4 != 0) {
                // Quotes, braces, commas, backslashes and the bare word NULL all have a meaning in
                // the text form of a PostgreSQL array. The note must come back with them
                // unchanged.
                ds->FieldByName(QStringLiteral("note"))
                    ->SetAsString(QStringLiteral("l'été \"%1\", {a\\b} NULL").arg(i));
            }
            if (i % 2 == 0) {
                ds->FieldByName(QStringLiteral("flag"))->SetAsBoolean(i % 4 == 0);
            }
            if (i % 6 != 0) {
                ds->FieldByName(QStringLiteral("d"))->SetAsDateTime(45000 + i);
            }
            if (i % 7 != 0) {
                ds->FieldByName(QStringLiteral("meta"))
                    ->SetAsString(QStringLiteral("{\"i\": %1, \"t\": \"a\\\"b\"}").arg(i));
            }
            ds->Post();
        }
        ds->ApplyUpdates();
        EXPECT_EQ(ds->ChangeCount(), 0);
        // The cursor stays on the last row posted, found by the key read back.
        EXPECT_EQ(ds->FieldByName(QStringLiteral("code"))->AsString(), prefix + QString::number(kRows - 1));
        // Comparing the key with the one stored under this code checks that keys are matched to
        // their own rows: a set of valid keys handed out in the wrong order would fail here.
        EXPECT_EQ(
            GuidToText(ds->FieldByName(QStringLiteral("id"))->AsGuid()),
            Scalar(QStringLiteral("SELECT id FROM ds_art WHERE code = '%1%2'").arg(prefix).arg(kRows - 1)));
    };
    const QString insert =
        QStringLiteral("INSERT INTO ds_art(id, code, qte, note, flag, d, meta) "
                       "VALUES (COALESCE(:id, gen_random_uuid()), :code, :qte, :note, :flag, "
                       ":d, :meta) RETURNING id");
    write(QStringLiteral("P"), insert);
    // ON CONFLICT keeps the statement to one row at a time.
    write(QStringLiteral("Q"), insert.chopped(13) + QStringLiteral(" ON CONFLICT DO NOTHING RETURNING id"));
    // Builds one line per row, without the prefix, so that P and Q can give the same text.
    // concat_ws skips nulls, which would let two different rows look alike, so each null is shown
    // as a dash; an empty note remains empty. QString::arg leaves the doubled percent sign as it
    // is, and LIKE reads it like a single one.
    const auto rows = [&](const QString &prefix) {
        return Scalar(
            QStringLiteral("SELECT string_agg(concat_ws('|', substr(code, 2), coalesce(qte::text, '-'), "
                           "coalesce(note, '-'), coalesce(flag::text, '-'), coalesce(d::text, '-'), "
                           "coalesce(meta::text, '-')), E'\\n' ORDER BY substr(code, 2)::int) "
                           "FROM ds_art WHERE code LIKE '%1%%'")
                .arg(prefix));
    };
    EXPECT_EQ(rows(QStringLiteral("P")), rows(QStringLiteral("Q")));
    // Rows 1, 6, 11, 16, 21, 26, 31 and 36 leave a remainder of 1 when divided by 5, which makes 8
    // empty notes. Counting them also shows that none was stored as null.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM ds_art WHERE code LIKE 'P%' AND note = ''")),
              QStringLiteral("8"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT note FROM ds_art WHERE code = 'P2'")),
              QStringLiteral("l'été \"2\", {a\\b} NULL"));
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT string_agg(code, ',' ORDER BY n) FROM (SELECT n, code FROM ds_log "
                              "WHERE code LIKE 'P%' ORDER BY n LIMIT 4) l")),
        QStringLiteral("P0,P1,P2,P3"));
}

// The server ends the session while the user saves (a restart, an administrator): in the
// caller's open transaction, at the start of the save, or while its COMMIT runs. The error says
// the connection is lost, nothing the user typed is dropped, no transaction level is left
// counted, and once the same connection is made again the kept changes are saved.
enum class KillPlace { OpenTransaction, ApplyUpdates, Commit };

TEST_F(KvPgDataSetTest, ALostConnectionKeepsTheCacheAndItIsSavedOnceConnectedAgain) {
    // At COMMIT: a deferred trigger of the first session hands a lock over to the killer, then
    // waits on one the killer holds, so that the session ends in the middle of the COMMIT.
    ConnectAdmin()->ExecuteDirect(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION ds_commit_gate() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF current_setting('velmortest.gate', true) = 'on' THEN
    PERFORM set_config('velmortest.gate', 'off', false);
    PERFORM pg_advisory_unlock(6801);
    PERFORM pg_advisory_xact_lock(6802);
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS ds_art_gate ON ds_art;
CREATE CONSTRAINT TRIGGER ds_art_gate AFTER INSERT OR UPDATE ON ds_art
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION ds_commit_gate();
)SQL"));
    for (const KillPlace place : {KillPlace::OpenTransaction, KillPlace::ApplyUpdates, KillPlace::Commit}) {
        SCOPED_TRACE(int(place));
        // Each round needs a session of its own. The gate setting and the session-level advisory
        // locks belong to the session, and they vanish with it.
        db = Connect();
        db->ExecuteDirect(QStringLiteral("DELETE FROM ds_log; DELETE FROM ds_art WHERE code = 'NOUVEAU'; "
                                         "UPDATE ds_art SET note = 'alpha' WHERE code = 'A'"));
        auto ds = Articles();
        GoTo(*ds, QStringLiteral("A"));
        ds->Edit();
        ds->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("modifiée"));
        ds->Post();
        ds->Append();
        ds->FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("NOUVEAU"));
        ds->Post();
        ASSERT_EQ(ds->ChangeCount(), 2);

        // Must be read while the session is alive: it names the backend to end, and after the loss
        // this connection can answer nothing.
        const QString pid = Scalar(QStringLiteral("SELECT pg_backend_pid()"));
        auto admin = Connect();
        const auto kill = [&](TKvPgDataBase &killer) {
            // With a time-out, the call returns once the backend has ended, not just been signalled.
            EXPECT_EQ(Scalar(killer, QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid)),
                      QStringLiteral("t"));
        };
        std::optional<TKvPgTransaction> callers; // the caller's unit of work, open before the loss
        if (place == KillPlace::OpenTransaction)
            callers.emplace(*db);
        std::thread killer;
        auto attendant = Connect();
        if (place == KillPlace::Commit) {
            // Prepares the hand-over of locks. The saving session holds 6801 and turns the gate on
            // for itself; the attendant holds 6802. During COMMIT the trigger frees 6801 and
            // blocks on 6802, the attendant's wait for 6801 ends, and it terminates the blocked
            // session. Without the two locks the kill could fall before or after the COMMIT.
            Scalar(
                QStringLiteral("SELECT pg_advisory_lock(6801), set_config('velmortest.gate', 'on', false)"));
            Scalar(*attendant, QStringLiteral("SELECT pg_advisory_lock(6802)"));
            // The main thread is about to block in ApplyUpdates, so the kill has to come from
            // another one. From here until the join the attendant's connection belongs to that
            // thread, as a libpq connection cannot serve two threads at once.
            killer = std::thread([&] {
                Scalar(*attendant,
                       QStringLiteral("SELECT pg_advisory_lock(6801)")); // the COMMIT is under way
                kill(*attendant);
            });
        } else {
            kill(*admin);
        }

        try {
            ds->ApplyUpdates();
            ADD_FAILURE() << "the save cannot succeed without its connection";
        } catch (const EKvPostgreSQLError &e) {
            EXPECT_EQ(e.Kind(), TKvPgErrorKind::ConnectionLost) << e.Message().toStdString();
            // The user reads it in French; the client library's words stay for the error log.
            EXPECT_EQ(e.Message(), EKvPostgreSQLError::TexteConnexionPerdue());
            // The message is a fixed French text, so the details are the place where the technical
            // cause can still be found.
            EXPECT_FALSE(e.Details().isEmpty());
        }
        // Destroying the transaction without a Commit rolls it back. It has to go before the level
        // is checked, and it must cope with a connection that is already lost.
        callers.reset(); // the caller rolls back
        // A std::thread destroyed while still joinable ends the program. The join also comes
        // before the attendant is released, because the thread uses that connection.
        if (killer.joinable())
            killer.join();
        attendant.reset();
        EXPECT_TRUE(db->ConnectionLost());
        EXPECT_EQ(db->TransactionLevel(), 0);
        EXPECT_EQ(ds->ChangeCount(), 2);
        EXPECT_EQ(ds->RecordCount(), 4);
        GoTo(*ds, QStringLiteral("A"));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("modifiée"));
        EXPECT_EQ(Codes(*ds), QStringList({"A", "B", "C", "NOUVEAU"}));
        // The stored rows are read through the second connection, as the first one is dead. Three
        // articles and the old note show that neither change was committed, even when the loss
        // came during COMMIT.
        EXPECT_EQ(Scalar(*admin, QStringLiteral("SELECT count(*) FROM ds_art")), QStringLiteral("3"));
        EXPECT_EQ(Scalar(*admin, QStringLiteral("SELECT note FROM ds_art WHERE code = 'A'")),
                  QStringLiteral("alpha"));

        // The same connection object is opened again, so the dataset's pointer to it stays valid
        // and its cache needs no rebuilding.
        db->SetConnected(true);
        ds->ApplyUpdates();
        EXPECT_EQ(ds->ChangeCount(), 0);
        EXPECT_EQ(Codes(*ds), QStringList({"A", "B", "C", "NOUVEAU"}));
        EXPECT_EQ(Scalar(*admin, QStringLiteral("SELECT string_agg(code || '=' || coalesce(note, ''), ',' "
                                                "ORDER BY code) FROM ds_art")),
                  QStringLiteral("A=modifiée,B=beta,C=,NOUVEAU="));
        EXPECT_EQ(db->TransactionLevel(), 0);
    }
    // The gate trigger sits on a table the other tests share, so it is dropped once the three
    // rounds are done.
    ConnectAdmin()->ExecuteDirect(QStringLiteral("DROP TRIGGER ds_art_gate ON ds_art"));
}

// A GUID typed as text reads back as it was written, not rewritten in upper case.
TEST_F(KvPgDataSetTest, AGuidTextKeepsItsCaseInTheCache) {
    auto ds = Articles();
    TField *id = ds->FieldByName(QStringLiteral("id"));
    // Given without braces and in lower case: the field adds the braces and leaves the letters as
    // typed.
    const QString lower = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    ds->Append();
    id->SetAsString(lower);
    ds->FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("G"));
    EXPECT_EQ(id->AsString(), QLatin1Char('{') + lower + QLatin1Char('}')); // while inserting
    ds->Post();
    EXPECT_EQ(id->AsString(), QLatin1Char('{') + lower + QLatin1Char('}')); // from the cache
    EXPECT_EQ(id->AsGuid(), TextToGuid(lower));

    const QString mixed = QStringLiteral("{0F1e2D3c-4B5a-6978-8796-A5b4C3d2E1f0}");
    ds->Edit();
    id->SetAsString(mixed);
    ds->Post();
    EXPECT_EQ(id->AsString(), mixed);
    // The two texts differ by letter case and are the same GUID. If keys were compared as text,
    // this edit would look like a change of key.
    EXPECT_EQ(ds->ChangeCount(), 1); // still the one insert, its key unchanged
    ds->ApplyUpdates();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT code FROM ds_art WHERE id = '%1'").arg(lower)),
              QStringLiteral("G"));

    // A text that is not a GUID is refused and nothing is stored.
    ds->Edit();
    EXPECT_THROW(id->SetAsString(QStringLiteral("0f1e2d3c")), EConvertError);
    // The refused text leaves the dataset in edit mode; Cancel ends the edit, and the count shows
    // that nothing was cached.
    ds->Cancel();
    EXPECT_EQ(ds->ChangeCount(), 0);
}

TEST_F(KvPgDataSetTest, UnchangedFieldsKeepTheirRowValues) {
    auto ds = Articles();
    GoTo(*ds, QStringLiteral("A"));
    ds->Edit();
    ds->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("changée"));
    ds->Post();
    ds->ApplyUpdates();
    // A has no null, so concat_ws prints all six columns. Each one but the note must equal what
    // the fixture stored, since the update statement rewrote them all.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT concat_ws('|', code, qte, note, flag, d, meta) FROM ds_art WHERE code = 'A'")),
              QStringLiteral("A|12.34|changée|t|2024-03-05|{\"x\": 1}"));
    // A null cell stays null.
    GoTo(*ds, QStringLiteral("C"));
    ds->Edit();
    ds->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("c"));
    ds->Post();
    ds->ApplyUpdates();
    // The quantity of C was null and was bound again by the update. It has to come back as null,
    // not as 0, which Scalar tells apart with its <null> marker.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT qte FROM ds_art WHERE code = 'C'")), QStringLiteral("<null>"));
}

TEST_F(KvPgDataSetTest, UpdateMatchingNoRowIsNotAnError) {
    auto ds = Articles();
    GoTo(*ds, QStringLiteral("B"));
    // B is deleted behind the dataset's back, which still holds it in its result. The update that
    // follows matches no row; the save succeeds, the edit is lost with the row, and the dataset
    // then shows what the server really has.
    db->ExecuteDirect(QStringLiteral("DELETE FROM ds_art WHERE code = 'B'"));
    ds->Edit();
    ds->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("x"));
    ds->Post();
    EXPECT_NO_THROW(ds->ApplyUpdates());
    EXPECT_EQ(Codes(*ds), QStringList({"A", "C"}));
}

// Mended: a kind of change whose statement is missing is refused before anything is written.
TEST_F(KvPgDataSetTest, MissingStatementRefusedBeforeWriting) {
    auto ds = Articles();
    ds->SetSQLUpdate(QString());
    ds->SetName(QStringLiteral("QArticles"));
    // The insert has its statement and inserts are sent first. The empty log below thus proves
    // that the check comes before any writing, rather than stopping the save halfway.
    ds->Append();
    ds->FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("N"));
    ds->Post();
    GoTo(*ds, QStringLiteral("A"));
    ds->Edit();
    ds->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("x"));
    ds->Post();
    try {
        ds->ApplyUpdates();
        ADD_FAILURE() << "modifications without an update statement must be refused";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Impossible d'enregistrer les modifications du dataset \"QArticles\" : "
                                 "aucune requête de modification n'est définie."));
    }
    EXPECT_EQ(Log(), QString());
    EXPECT_EQ(ds->ChangeCount(), 2);
    EXPECT_EQ(db->TransactionLevel(), 0);
}

struct IntKeyCase {
    const char *table;
    Oid oid;
};
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of IntKeyCase. A failing case is then shown by its table name instead of its raw bytes.
void PrintTo(const IntKeyCase &c, std::ostream *os) {
    *os << c.table;
}

class KvPgDataSetIntKey : public KvPgDataSetTest, public ::testing::WithParamInterface<IntKeyCase> {};

// Runs one edit, one deletion and one insertion on a table for each integer width. The three kinds
// of change go through a single save, which exercises the key as a parameter of UPDATE and DELETE
// and as a value read back after the INSERT.
TEST_P(KvPgDataSetIntKey, KeysOfEachIntegerWidth) {
    const QString t = QString::fromLatin1(GetParam().table);
    TKvPgDataSet ds;
    ds.SetDatabase(db.get());
    ds.SetSQL(QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(t));
    // The key is left out of the statement, so the column's sequence supplies it. RETURNING id is
    // then the way for the dataset to learn it.
    ds.SetSQLInsert(QStringLiteral("INSERT INTO %1(name) VALUES (:name) RETURNING id").arg(t));
    ds.SetSQLUpdate(QStringLiteral("UPDATE %1 SET name = :name WHERE id = :id").arg(t));
    ds.SetSQLDelete(QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(t));
    ds.Open();
    // Distinct rows give distinct bookmarks (keys) that find their rows again.
    QList<TBookmark> marks;
    for (ds.First(); !ds.Eof(); ds.Next())
        marks << ds.GetBookmark();
    // The first 16 bytes alone must differ between two rows, whatever the width of the integer
    // key.
    EXPECT_NE(marks[0].left(16), marks[1].left(16));
    ds.GotoBookmark(marks[1]);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("deux"));

    ds.Edit();
    ds.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("DEUX"));
    ds.Post();
    ds.First();
    ds.Delete();
    ds.Append();
    ds.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("quatre"));
    ds.Post();
    ds.ApplyUpdates();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("quatre"));
    // The fixture's three rows took keys 1 to 3, so the new one gets 4. Reading it on the current
    // row shows that the cursor was put back on the inserted row.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("id"))->AsLargeInt(), 4);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(id || name, ',' ORDER BY id) FROM %1").arg(t)),
              QStringLiteral("2DEUX,3trois,4quatre"));
}

// The lambda names each case after its table. GoogleTest requires these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Widths, KvPgDataSetIntKey,
                         ::testing::Values(IntKeyCase{"ds_k2", 21}, IntKeyCase{"ds_k4", 23},
                                           IntKeyCase{"ds_k8", 20}),
                         [](const auto &info) { return std::string(info.param.table); });

TEST_F(KvPgDataSetTest, BookmarksSurviveRefreshAndCachedChanges) {
    auto ds = Articles();
    GoTo(*ds, QStringLiteral("C"));
    const TBookmark c = ds->GetBookmark();
    ASSERT_EQ(c.size(), TKvPgDataSet::BookmarkSize);
    // A row inserted before C elsewhere moves C to another physical row.
    db->ExecuteDirect(QStringLiteral("INSERT INTO ds_art(code) VALUES ('BB')"));
    ds->Refresh();
    // The rows are now A, B, BB and C, so C has moved from record 3 to record 4. A cursor kept by
    // position would show BB.
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("C")); // cursor kept by key
    ds->First();
    ASSERT_TRUE(ds->BookmarkValid(c));
    ds->GotoBookmark(c);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("C"));

    // A cached deletion shifts the rows: the bookmark is resolved by key.
    ds->First();
    const TBookmark a = ds->GetBookmark();
    ds->Delete();
    ds->GotoBookmark(c);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("C"));
    // The bookmark of a row deleted in the cache is no longer valid, although the server still has
    // the row. Code that keeps bookmarks must ask BookmarkValid before going to one.
    EXPECT_FALSE(ds->BookmarkValid(a));
    // A bookmark filled with zero bytes and an empty one count as equal, in spite of their
    // different lengths.
    EXPECT_EQ(ds->CompareBookmarks(TBookmark(19, 0), TBookmark()), 0);
    EXPECT_EQ(ds->CompareBookmarks(c, c), 0);
}

TEST_F(KvPgDataSetTest, RefreshDiscardsCacheAndCancelUpdatesKeepsCursor) {
    auto ds = Articles();
    GoTo(*ds, QStringLiteral("B"));
    ds->Edit();
    ds->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("x"));
    ds->Post();
    // Drops the cached edit and shows the row's original note again. The cursor stays on B instead
    // of returning to the first row.
    ds->CancelUpdates();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("beta"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("B"));
}

TEST_F(KvPgDataSetTest, ScanRecordsEditsEveryRowAndRestoresTheCursor) {
    auto ds = Articles();
    GoTo(*ds, QStringLiteral("B"));
    TField *note = ds->FieldByName(QStringLiteral("note"));
    TField *code = ds->FieldByName(QStringLiteral("code"));
    int calls = 0;
    // The callback writes to the field without calling Edit, because a scan started with true puts
    // the row in edit mode and posts it afterwards. When it ends, the dataset is browsing again
    // and back on B, where it stood before.
    ds->ScanRecords(true, [&] {
        ++calls;
        if (code->AsString() != QLatin1String("C"))
            note->SetAsString(code->AsString() + QStringLiteral("!"));
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ds->ChangeCount(), 2); // C set nothing: not cached
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(code->AsString(), QStringLiteral("B"));
    EXPECT_EQ(note->AsString(), QStringLiteral("B!"));

    QStringList seen;
    // The scan ends as soon as the callback returns true, so C is not visited, and the result
    // tells the caller that a row was found.
    EXPECT_TRUE(ds->ScanRecordsExit([&] {
        seen << code->AsString();
        return code->AsString() == QLatin1String("B");
    }));
    EXPECT_EQ(seen, QStringList({"A", "B"}));
    EXPECT_EQ(code->AsString(), QStringLiteral("B"));
    ds->ApplyUpdates(); // modifications go in no particular order
    const QString log = Log();
    EXPECT_TRUE(log == QLatin1String("UPDATE:A,UPDATE:B") || log == QLatin1String("UPDATE:B,UPDATE:A"))
        << log.toStdString();
}

TEST_F(KvPgDataSetTest, FilterCallbackHidesRows) {
    auto ds = Articles();
    ds->OnFilterRecord = [](TDataSet *d, bool &accept) {
        accept = d->FieldByName(QStringLiteral("code"))->AsString() != QLatin1String("B");
    };
    ds->SetFiltered(true);
    EXPECT_EQ(Codes(*ds), QStringList({"A", "C"}));
    // The filter stays on while its callback is replaced; First then looks for a row with the new
    // one. As every row is rejected, the dataset is at its end although its result is not empty.
    ds->OnFilterRecord = [](TDataSet *, bool &accept) { accept = false; };
    ds->First();
    EXPECT_TRUE(ds->Eof());
}

TEST_F(KvPgDataSetTest, RequiredFieldIsCheckedAtPost) {
    auto ds = Articles();
    ds->FieldByName(QStringLiteral("code"))->SetRequired(true);
    ds->FieldByName(QStringLiteral("code"))->SetDisplayLabel(QStringLiteral("Code article"));
    ds->Append();
    // The check happens at Post, before the server is involved, and the message uses the display
    // label rather than the column name. The dataset stays in insert mode with nothing cached, so
    // the user can fill in the field and post again.
    try {
        ds->Post();
        ADD_FAILURE() << "required field";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le champ 'Code article' doit avoir une valeur."));
    }
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(ds->ChangeCount(), 0);
}

// Two datasets saved in one unit of work: when a later step fails (the second dataset refused,
// a check deferred to COMMIT), the first one's changes, already applied inside the transaction,
// are not dropped with it: both caches come back with their rows and states, the cursor where
// it was, and the same save goes through once the fault is mended. A commit clears them.
TEST_F(KvPgDataSetTest, ChangesAppliedInAFailedOuterTransactionAreKept) {
    ConnectAdmin()->ExecuteDirect(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS ds_lien (id serial PRIMARY KEY, code varchar(20) NOT NULL, ok boolean NOT NULL DEFAULT true);
CREATE OR REPLACE FUNCTION ds_lien_ok() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NOT NEW.ok THEN RAISE EXCEPTION 'lien refusé à la validation'; END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS ds_lien_ok ON ds_lien;
CREATE CONSTRAINT TRIGGER ds_lien_ok AFTER INSERT OR UPDATE ON ds_lien
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION ds_lien_ok();
TRUNCATE ds_lien;
)SQL"));
    // Refus makes the second dataset's insert fail at once, on a null code. AuCommit sends a valid
    // row with ok set to false, which the deferred trigger rejects at COMMIT, when both datasets
    // have already been applied.
    enum class Panne { Refus, AuCommit };
    for (const Panne panne : {Panne::Refus, Panne::AuCommit}) {
        SCOPED_TRACE(int(panne));
        db->ExecuteDirect(
            QStringLiteral("DELETE FROM ds_art WHERE code = 'NOUVEAU'; "
                           "UPDATE ds_art SET note = 'beta' WHERE code = 'B'; DELETE FROM ds_lien"));
        auto art = Articles();
        GoTo(*art, QStringLiteral("B"));
        art->Edit();
        art->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("modifiée"));
        art->Post();
        art->Append();
        art->FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("NOUVEAU"));
        art->Post();
        GoTo(*art, QStringLiteral("A"));
        art->Delete();
        // The cursor is left on C, a row without changes and neither first nor last, so that a
        // cursor lost in the failed save would be noticed.
        GoTo(*art, QStringLiteral("C"));

        TKvPgDataSet lien;
        lien.SetDatabase(db.get());
        lien.SetSQL(QStringLiteral("SELECT id, code, ok FROM ds_lien ORDER BY id"));
        lien.SetSQLInsert(QStringLiteral("INSERT INTO ds_lien(code, ok) VALUES (:code, :ok) RETURNING id"));
        lien.SetSQLUpdate(QStringLiteral("UPDATE ds_lien SET code = :code, ok = :ok WHERE id = :id"));
        lien.SetSQLDelete(QStringLiteral("DELETE FROM ds_lien WHERE id = :id"));
        lien.Open();
        lien.Append();
        if (panne == Panne::AuCommit)
            lien.FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("L1"));
        lien.FieldByName(QStringLiteral("ok"))->SetAsBoolean(panne != Panne::AuCommit);
        lien.Post();

        // One transaction around both saves. When either save or the Commit throws, the
        // transaction object is destroyed uncommitted, which rolls back whatever is still open.
        const auto sauver = [&] {
            TKvPgTransaction tr(*db);
            art->ApplyUpdates();
            lien.ApplyUpdates();
            tr.Commit();
        };
        EXPECT_THROW(sauver(), EKvPostgreSQLError);
        EXPECT_EQ(db->TransactionLevel(), 0);
        EXPECT_EQ(art->ChangeCount(), 3);
        EXPECT_EQ(lien.ChangeCount(), 1);
        // Checked before Codes and GoTo, which both move the cursor.
        EXPECT_EQ(art->FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("C"));
        EXPECT_EQ(Codes(*art), QStringList({"B", "C", "NOUVEAU"}));
        GoTo(*art, QStringLiteral("B"));
        EXPECT_EQ(art->FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("modifiée"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT note FROM ds_art WHERE code = 'B'")), QStringLiteral("beta"));
        // A count of 1 means A is still stored and NOUVEAU is not: the deletion and the insertion
        // were both undone on the server while they stay in the cache.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM ds_art WHERE code IN ('A', 'NOUVEAU')")),
                  QStringLiteral("1"));

        // The fault mended, the same save goes through and the caches are cleared.
        lien.First();
        lien.Edit();
        lien.FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("L1"));
        lien.FieldByName(QStringLiteral("ok"))->SetAsBoolean(true);
        lien.Post();
        // The article dataset is not touched again between the two saves. Its three changes must
        // be sent a second time from the cache alone, as if the first attempt had not taken place.
        sauver();
        EXPECT_EQ(art->ChangeCount(), 0);
        EXPECT_EQ(lien.ChangeCount(), 0);
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT string_agg(code || ':' || coalesce(note, '-'), ',' ORDER BY code) "
                                  "FROM ds_art")),
            QStringLiteral("B:modifiée,C:-,NOUVEAU:-"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(code, ',') FROM ds_lien")), QStringLiteral("L1"));
        // Restored for the next round.
        db->ExecuteDirect(QStringLiteral("INSERT INTO ds_art(code, qte, note, flag, d, meta) VALUES "
                                         "('A', 12.34, 'alpha', true, '2024-03-05', '{\"x\":1}')"));
    }
}

} // namespace
