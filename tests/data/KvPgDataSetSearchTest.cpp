/*
 * Exercises the PostgreSQL dataset against a live database: searches, typed reads, blob streams,
 * field classes and GUID helpers. The fixture rebuilds the same few rows before each test through
 * an administration connection, then opens datasets on a separate user connection. Edits go
 * through Edit or Append, then Post, which keeps them in the dataset's cache until ApplyUpdates
 * sends them to the server. Tests therefore check a value in up to three places: the edit buffer,
 * the cached change and the stored row, the last read by a direct libpq query. Expected values
 * depend on the exact seed rows and on their order by code.
 */
#include "data/KvCoreTypes.h"
#include "data/KvPgBinary.h"
#include "data/KvPgBlobStream.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgLib.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// IF NOT EXISTS lets this script run again in each SetUp, whether or not an earlier test made the
// tables. A table that already exists keeps its old columns, so a change to a column here needs
// the old table dropped first. The lowered message level silences the notice about existing
// tables.
const char *const Schema = R"SQL(
SET client_min_messages = warning;
CREATE TABLE IF NOT EXISTS sr_art (
    id uuid PRIMARY KEY,
    code varchar(20) NOT NULL,
    nom varchar(40),
    n int4,
    prix float8,
    qte numeric(15,2),
    flag boolean,
    ts timestamptz,
    ref uuid,
    num_txt varchar(20),
    note text,
    meta jsonb,
    photo bytea);
CREATE TABLE IF NOT EXISTS sr_k4 (id serial PRIMARY KEY, name text NOT NULL);
)SQL";

// Written in lower case without braces, while the tests search with upper-case or braced forms
// too, to show that GUIDs are compared by value and not by spelling.
const char *const IdA = "0a000000-0000-0000-0000-00000000000a";
const char *const IdB = "0b000000-0000-0000-0000-00000000000b";
const char *const IdC = "0c000000-0000-0000-0000-00000000000c";
const char *const RefA = "a1a1a1a1-b2b2-c3c3-d4d4-e5e5e5e5e5e5";

// Holds the connection and builds the datasets. Each test keeps its datasets as locals, so they
// are destroyed before the connection, to which they have a plain pointer.
class DataSetSearchTest : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        // The scratch tables are made and filled by the administration connection; the datasets
        // read them as the dossier's user.
        db = Connect();
        auto admin = ConnectAdmin();
        // Must come before the TRUNCATE, which would fail on a database where the tables don't
        // exist yet.
        admin->ExecuteDirect(QString::fromUtf8(Schema));
        // A1 has a value in each listed column, B2 mixes values and nulls, and C3 is null in most,
        // so one small table covers normal, fractional and null reads. The column photo is not
        // listed and starts null in all three rows. RESTART IDENTITY makes the serial keys of
        // sr_k4 1, 2 and 3 each time, which the integer key tests rely on.
        admin->ExecuteDirect(
            QStringLiteral(
                "TRUNCATE sr_art; TRUNCATE sr_k4 RESTART IDENTITY;"
                "INSERT INTO sr_art(id, code, nom, n, prix, qte, flag, ts, ref, num_txt, note, meta) VALUES "
                "('%1', 'A1', 'Bernard', 7, 2.5, 12.34, true, '2024-03-05 23:30:00+00', '%4', ' 17 ', "
                "'alpha', '{\"x\": 1}'),"
                "('%2', 'B2', 'bertrand', 123, 3.5, 1, false, NULL, NULL, 'abc', NULL, NULL),"
                "('%3', 'C3', 'Alice', NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', NULL);"
                "INSERT INTO sr_k4(name) VALUES ('un'), ('deux'), ('trois');")
                .arg(QLatin1String(IdA), QLatin1String(IdB), QLatin1String(IdC), QLatin1String(RefA)));
    }

    // Opens on A1, then B2, then C3, because of ORDER BY code; many tests count on that start and
    // on C3 being last. The column order matters as well, since ts is read by its index 7. The
    // caller owns the dataset and must not keep it longer than db.
    std::unique_ptr<TKvPgDataSet> Articles() {
        auto ds = std::make_unique<TKvPgDataSet>();
        ds->SetName(QStringLiteral("Articles"));
        ds->SetDatabase(db.get());
        ds->SetSQL(
            QStringLiteral("SELECT id, code, nom, n, prix, qte, flag, ts, ref, num_txt, note, meta, photo "
                           "FROM sr_art ORDER BY code"));
        ds->SetSQLInsert(QStringLiteral("INSERT INTO sr_art(id, code, nom, n, note, meta, photo) VALUES "
                                        "(:id, :code, :nom, :n, :note, :meta, "
                                        ":photo) RETURNING id"));
        // An edit to prix, flag, ts or num_txt has no place in this statement and would not reach
        // the table. A test that applies an edit and then checks the server must use one of the
        // columns set here. The INSERT likewise leaves out qte and ref.
        ds->SetSQLUpdate(
            QStringLiteral("UPDATE sr_art SET code = :code, nom = :nom, n = :n, qte = :qte, note = :note, "
                           "meta = :meta, photo = :photo, ref = :ref WHERE id = :id"));
        ds->SetSQLDelete(QStringLiteral("DELETE FROM sr_art WHERE id = :id"));
        ds->Open();
        return ds;
    }

    // Gives a dataset keyed by an integer, for comparison with the uuid key of sr_art. It has no
    // update statement: its test inserts and deletes in the cache and never applies.
    std::unique_ptr<TKvPgDataSet> Integers() {
        auto ds = std::make_unique<TKvPgDataSet>();
        ds->SetDatabase(db.get());
        ds->SetSQL(QStringLiteral("SELECT id, name FROM sr_k4 ORDER BY id"));
        ds->SetSQLInsert(QStringLiteral("INSERT INTO sr_k4(id, name) VALUES (:id, :name) RETURNING id"));
        ds->SetSQLDelete(QStringLiteral("DELETE FROM sr_k4 WHERE id = :id"));
        ds->Open();
        return ds;
    }

    QString Scalar(const QString &sql) {
        PGresult *r = Pq.PQexec(db->Handle(), sql.toUtf8().constData());
        QString v = Pq.PQresultStatus(r) == PGRES_TUPLES_OK && Pq.PQntuples(r) > 0
                        ? (Pq.PQgetisnull(r, 0, 0) ? QStringLiteral("<null>")
                                                   : QString::fromUtf8(Pq.PQgetvalue(r, 0, 0)))
                        : QStringLiteral("<none>");
        // Comes after fromUtf8 has copied the cell, because PQgetvalue points into memory that
        // PQclear frees.
        Pq.PQclear(r);
        return v;
    }

    static QString Code(TKvPgDataSet &ds) { return ds.FieldByName(QStringLiteral("code"))->AsString(); }

    // Made anew in SetUp and released with the fixture, after the test body's datasets are gone.
    std::unique_ptr<TKvPgDataBase> db;
};

// ---------------------------------------------------------------------------------------------
// Locate and Lookup

TEST_F(DataSetSearchTest, LocateByUuidKeyAcceptsAnyGuidTextAndRefusesOthers) {
    auto ds = Articles();
    // Field names match without regard to case, and the braced upper-case text is parsed to the
    // same GUID as IdB.
    EXPECT_TRUE(ds->Locate(QStringLiteral("ID"), QStringLiteral("{0B000000-0000-0000-0000-00000000000B}")));
    EXPECT_EQ(Code(*ds), QStringLiteral("B2"));
    EXPECT_TRUE(ds->Locate(QStringLiteral("id"), QString::fromLatin1(IdC)));
    EXPECT_EQ(Code(*ds), QStringLiteral("C3"));
    // Not a GUID: compared as text, which finds nothing and leaves the cursor.
    EXPECT_FALSE(ds->Locate(QStringLiteral("id"), QStringLiteral("B2")));
    // The refused search left the cursor on C3, where the previous successful one had put it.
    EXPECT_EQ(Code(*ds), QStringLiteral("C3"));
    // A null key and an unknown field name both give false; neither throws.
    EXPECT_FALSE(ds->Locate(QStringLiteral("id"), QVariant()));
    EXPECT_FALSE(ds->Locate(QStringLiteral("inconnu"), QStringLiteral("x")));
}

TEST_F(DataSetSearchTest, LocateByIntegerKeyFindsCachedInsertsAndSurvivesCachedDeletion) {
    auto ds = Integers();
    EXPECT_TRUE(ds->Locate(QStringLiteral("id"), 2));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("deux"));

    ds->Append();
    // The key is set by hand because the row is never applied, so the server's sequence has no
    // chance to supply one.
    ds->FieldByName(QStringLiteral("id"))->SetAsInteger(42);
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("quarante-deux"));
    ds->Post();
    // Append leaves the cursor on the new row; moving away first makes the next Locate prove that
    // it finds the row and moves to it.
    ds->First();
    EXPECT_TRUE(ds->Locate(QStringLiteral("id"), 42));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("quarante-deux"));

    // After a cached deletion the rows no longer sit at their result positions: a linear pass.
    ds->First();
    ds->Delete();
    EXPECT_FALSE(ds->Locate(QStringLiteral("id"), 1));
    EXPECT_TRUE(ds->Locate(QStringLiteral("id"), 3));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("trois"));
    // A double key matches an integer field when the values are equal.
    EXPECT_TRUE(ds->Locate(QStringLiteral("id"), 42.0));
    // RecNo counts from 1 over the rows still visible: with 1 deleted these are 2, 3 and 42, so 42
    // is third.
    EXPECT_EQ(ds->RecNo(), 3);
}

// One row of the search table: the text looked for in nom, the option bits, and the code of the
// row expected under the cursor.
struct TextSearch {
    const char *value;
    TLocateOptions options;
    const char *code; // nullptr: not found
};
// googletest picks this up to describe a failing case by its text and options instead of by its
// raw bytes.
void PrintTo(const TextSearch &c, std::ostream *os) {
    *os << '"' << c.value << "\" options " << c.options;
}

// Joins the seeded database to the table of cases; each case runs as its own test with its own
// SetUp.
class DataSetTextSearch : public DataSetSearchTest, public ::testing::WithParamInterface<TextSearch> {};

TEST_P(DataSetTextSearch, PartialAndCaseInsensitiveOptions) {
    const TextSearch c = GetParam();
    auto ds = Articles();
    // Starting from the last row shows two things: a search begins at the first row and not at the
    // cursor, and a miss leaves C3 current. The "Alice" case finds C3 itself, so there the
    // returned flag alone proves the match.
    ds->Last();
    const bool found = ds->Locate(QStringLiteral("nom"), QString::fromUtf8(c.value), c.options);
    EXPECT_EQ(found, c.code != nullptr);
    if (c.code)
        EXPECT_EQ(Code(*ds), QString::fromLatin1(c.code));
    else
        EXPECT_EQ(Code(*ds), QStringLiteral("C3")) << "a failed search leaves the cursor";
}

// The names Bernard (A1) and bertrand (B2) differ in their first letter's case. The prefix "ber"
// thus skips A1 and finds B2 while case counts, but stops at A1, the first match, once
// loCaseInsensitive is added. Without loPartialKey the whole value must match, so "Ber" finds
// nothing.
INSTANTIATE_TEST_SUITE_P(Table, DataSetTextSearch,
                         ::testing::Values(TextSearch{"Ber", loPartialKey, "A1"},
                                           TextSearch{"ber", loPartialKey, "B2"},
                                           TextSearch{"BER", loPartialKey, nullptr},
                                           TextSearch{"ber", loPartialKey | loCaseInsensitive, "A1"},
                                           TextSearch{"BERTRAND", loCaseInsensitive, "B2"},
                                           TextSearch{"BERTRAND", 0, nullptr},
                                           TextSearch{"bertrand", 0, "B2"}, TextSearch{"Ber", 0, nullptr},
                                           TextSearch{"", loPartialKey, "A1"}, TextSearch{"Alice", 0, "C3"}));

TEST_F(DataSetSearchTest, LocateComparesByFieldTypeAndNeverMatchesNull) {
    auto ds = Articles();
    // The text key is converted to the field's type, so "123" matches the integer 123.
    EXPECT_TRUE(ds->Locate(QStringLiteral("n"), QStringLiteral("123")));
    EXPECT_EQ(Code(*ds), QStringLiteral("B2"));
    EXPECT_TRUE(ds->Locate(QStringLiteral("qte"), 12.34));
    EXPECT_EQ(Code(*ds), QStringLiteral("A1"));
    EXPECT_TRUE(ds->Locate(QStringLiteral("flag"), false));
    EXPECT_EQ(Code(*ds), QStringLiteral("B2"));
    EXPECT_TRUE(ds->Locate(QStringLiteral("ref"), QString::fromLatin1(RefA).toUpper()));
    EXPECT_EQ(Code(*ds), QStringLiteral("A1"));
    // C3 does have a null n, yet a null key for a single field finds nothing. The search over
    // several fields behaves differently: there a null key matches a null field.
    EXPECT_FALSE(ds->Locate(QStringLiteral("n"), QVariant()));
    // A text that can't be read as a number is a plain miss, not a conversion error.
    EXPECT_FALSE(ds->Locate(QStringLiteral("n"), QStringLiteral("pas un nombre")));
}

TEST_F(DataSetSearchTest, LocateSeesCachedChangesAndSeveralFields) {
    auto ds = Articles();
    ASSERT_TRUE(ds->Locate(QStringLiteral("code"), QStringLiteral("C3")));
    ds->Edit();
    ds->FieldByName(QStringLiteral("nom"))->SetAsString(QStringLiteral("Zoé"));
    ds->Post();
    // The server still holds Alice, since nothing was applied; the search reads the cached row,
    // where the name is already replaced.
    EXPECT_FALSE(ds->Locate(QStringLiteral("nom"), QStringLiteral("Alice")));
    ds->First();
    EXPECT_TRUE(ds->Locate(QStringLiteral("nom"), QStringLiteral("Zoé")));
    EXPECT_EQ(Code(*ds), QStringLiteral("C3"));

    // Several fields: without options numbers compare as numbers, with an option as texts.
    EXPECT_FALSE(ds->Locate(QStringLiteral("code; n"), QVariantList{QStringLiteral("B2"), 12}));
    // As texts, "12" is a prefix of "123", so B2 matches; compared as numbers just before, 12 and
    // 123 differ. The blank after the semicolon in the field list is ignored.
    EXPECT_TRUE(ds->Locate(QStringLiteral("code; n"), QVariantList{QStringLiteral("B2"), 12}, loPartialKey));
    EXPECT_EQ(Code(*ds), QStringLiteral("B2"));
    // Here the null key matches, because n is null in C3.
    EXPECT_TRUE(ds->Locate(QStringLiteral("code;n"), QVariantList{QStringLiteral("C3"), QVariant()}));
    EXPECT_EQ(Code(*ds), QStringLiteral("C3"));
    // The name in C3 is now Zoé, so a null key does not match it: null equals null, but is no
    // wildcard.
    EXPECT_FALSE(ds->Locate(QStringLiteral("code;nom"), QVariantList{QStringLiteral("C3"), QVariant()}));
    // One unknown name makes the whole search fail, even though the other field would match.
    EXPECT_FALSE(ds->Locate(QStringLiteral("code;inconnu"), QVariantList{QStringLiteral("C3"), 1}));

    // A cached deletion hides the row from every search.
    ASSERT_TRUE(ds->Locate(QStringLiteral("code"), QStringLiteral("A1")));
    ds->Delete();
    EXPECT_FALSE(ds->Locate(QStringLiteral("nom"), QStringLiteral("Bernard")));
    EXPECT_FALSE(ds->Locate(QStringLiteral("id"), QString::fromLatin1(IdA)));
    // The remaining rows must still be found by key after the deletion has shifted their
    // positions.
    EXPECT_TRUE(ds->Locate(QStringLiteral("id"), QString::fromLatin1(IdB)));
}

TEST_F(DataSetSearchTest, LookupGivesValuesWithoutMovingTheCursor) {
    auto ds = Articles();
    ds->Last();
    int scrolls = 0;
    // Hooked up after Last, so that the count starts at zero and any scroll raised by a Lookup
    // would show.
    ds->AfterScroll = [&](TDataSet *) { ++scrolls; };

    // Several result names give a list, and unknown names are dropped from it: three are asked for
    // here, two values come back. A single name gives the bare value instead, as the next lookup
    // shows.
    const QVariant two =
        ds->Lookup(QStringLiteral("code"), QStringLiteral("A1"), QStringLiteral("nom; inconnu ;n"));
    ASSERT_EQ(two.typeId(), QMetaType::QVariantList);
    EXPECT_EQ(two.toList(), (QVariantList{QStringLiteral("Bernard"), 7}));
    EXPECT_EQ(ds->Lookup(QStringLiteral("id"), QString::fromLatin1(IdB), QStringLiteral("prix")).toDouble(),
              3.5);
    // A row found with a null field, a row not found and a result list of unknown names all give
    // the same invalid QVariant, so a caller can't tell them apart from the result.
    EXPECT_EQ(ds->Lookup(QStringLiteral("code"), QStringLiteral("B2"), QStringLiteral("ref")), QVariant());
    EXPECT_EQ(ds->Lookup(QStringLiteral("code"), QStringLiteral("ZZ"), QStringLiteral("nom")), QVariant());
    EXPECT_EQ(ds->Lookup(QStringLiteral("code"), QStringLiteral("A1"), QStringLiteral("x;y")), QVariant());
    EXPECT_EQ(
        ds->Lookup(QStringLiteral("code;n"), QVariantList{QStringLiteral("A1"), 7}, QStringLiteral("nom")),
        QVariant(QStringLiteral("Bernard")));
    EXPECT_EQ(Code(*ds), QStringLiteral("C3"));
    EXPECT_EQ(scrolls, 0);
}

// ---------------------------------------------------------------------------------------------
// Typed readers

TEST_F(DataSetSearchTest, ReadersConvertByFieldType) {
    auto ds = Articles(); // on A1
    // The stored text is ' 17 '; the blanks around the digits are ignored.
    EXPECT_EQ(ds->AsInt32(QStringLiteral("num_txt")), 17);
    EXPECT_EQ(ds->AsInt64(QStringLiteral("n")), 7);
    // Together with B2, where 3.5 reads as 4, this pins down rounding of halves to the even
    // neighbour: rounding up would give 3 here, truncating would give 3 there.
    EXPECT_EQ(ds->AsInt32(QStringLiteral("prix")), 2) << "2.5 rounds to even";
    EXPECT_DOUBLE_EQ(ds->AsNumeric(QStringLiteral("qte")), 12.34);
    EXPECT_FLOAT_EQ(ds->AsFloat32(QStringLiteral("qte")), 12.34f);
    EXPECT_TRUE(ds->AsBoolean(QStringLiteral("flag")));
    EXPECT_EQ(ds->AsString(QStringLiteral("id")), QStringLiteral("{0A000000-0000-0000-0000-00000000000A}"));
    EXPECT_EQ(ds->AsUuid(QStringLiteral("ref")), TextToGuid(QString::fromLatin1(RefA)));
    EXPECT_EQ(ds->AsJsonb(QStringLiteral("meta")), QStringLiteral("{\"x\": 1}"));
    EXPECT_EQ(ds->AsString(QStringLiteral("note")), QStringLiteral("alpha"));

    // A timestamptz reads in local time; AsDate keeps its local day.
    const TDateTime local = UtcToLocalDateTime(DateTime::EncodeDateTime(2024, 3, 5, 23, 30, 0));
    // The unit is a day, so the tolerance of 1e-9 is a little under a tenth of a millisecond.
    EXPECT_NEAR(ds->AsDateTime(QStringLiteral("ts")), local, 1e-9);
    // The day can differ from the stored one: 23:30 UTC on 5 March is 00:30 on 6 March one hour
    // further east, and the date is then the 6th.
    EXPECT_DOUBLE_EQ(ds->AsDate(QStringLiteral("ts")), std::trunc(local));
    EXPECT_DOUBLE_EQ(ds->AsTimestamp(7), ds->AsDateTime(QStringLiteral("ts")));

    ds->Next(); // B2: letters, 3.5, nulls
    // The text 'abc' reads as 0 without an error; an unreadable number in a text column is treated
    // as zero.
    EXPECT_EQ(ds->AsInt32(QStringLiteral("num_txt")), 0);
    EXPECT_EQ(ds->AsInt16(QStringLiteral("prix")), 4);
    EXPECT_TRUE(ds->AsIsNull(QStringLiteral("ts")));
    EXPECT_EQ(ds->AsDate(QStringLiteral("ts")), 0);
    EXPECT_TRUE(ds->AsUuid(QStringLiteral("ref")).IsEmpty());
    EXPECT_EQ(ds->AsString(QStringLiteral("meta")), QString());
    EXPECT_FALSE(ds->AsBoolean(QStringLiteral("flag")));
    // The cast selects the overload taking a field. A null field pointer counts as a null value
    // and reads as 0.
    EXPECT_TRUE(ds->AsIsNull(static_cast<const TField *>(nullptr)));
    EXPECT_EQ(ds->AsInt32(static_cast<const TField *>(nullptr)), 0);
}

TEST_F(DataSetSearchTest, ReadersRefuseIncompatibleTypesAndBadIndexes) {
    auto ds = Articles();
    // FAIL leaves the test when no exception comes. The catch then checks the full message, so its
    // wording, with field, type, reader and dataset name, is part of what callers can rely on.
    try {
        ds->AsBoolean(QStringLiteral("prix"));
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Champ \"prix\" (Type ftFloat) incompatible avec AsBoolean dans le dataset "
                                 "\"Articles\""));
    }
    try {
        // AsNumeric reports itself as AsFloat64 in the message, so the two readers share one
        // check.
        ds->AsNumeric(QStringLiteral("ts"));
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Champ \"ts\" (Type ftDateTime) incompatible avec AsFloat64 dans le "
                                 "dataset \"Articles\""));
    }
    EXPECT_THROW(ds->AsDate(QStringLiteral("n")), EDatabaseError);
    EXPECT_THROW(ds->AsUuid(QStringLiteral("n")), EDatabaseError);
    EXPECT_THROW(ds->AsJsonb(QStringLiteral("n")), EDatabaseError);
    // A text column is an accepted source for a GUID, so the failure comes from the content and
    // has another exception type than the refusals by field type above.
    EXPECT_THROW(ds->AsUuid(QStringLiteral("num_txt")), EConvertError) << "' 17 ' is not a GUID";
    // Readers throw on an unknown name, unlike Locate, which answers false.
    EXPECT_THROW(ds->AsInt32(QStringLiteral("inconnu")), EDatabaseError);

    TKvPgDataSet five;
    five.SetName(QStringLiteral("Cinq"));
    five.SetDatabase(db.get());
    // Five columns have the valid indexes 0 to 4, so 5 is the first one past the end and must be
    // refused.
    five.SetSQL(QStringLiteral("SELECT id, code, nom, n, flag FROM sr_art"));
    five.Open();
    try {
        five.AsInt16(5);
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral(
                "Index de champ invalide (5) pour AsInt16 dans le dataset \"Cinq\" (Nombre de champs = 5)"));
    }
    EXPECT_THROW(five.AsString(-1), EDatabaseError);
}

TEST_F(DataSetSearchTest, ReadersSeeCachedEditsInsteadOfTheCell) {
    auto ds = Articles(); // A1: qte 12.34, n 7
    EXPECT_DOUBLE_EQ(ds->AsFloat64(QStringLiteral("qte")), 12.34);
    ds->Edit();
    // Puts 99.5 in the edit buffer while the fetched cell still holds 12.34, so the reads below
    // show which of the two a reader takes.
    ds->FieldByName(QStringLiteral("qte"))->SetAsFloat(99.5);
    EXPECT_DOUBLE_EQ(ds->AsFloat64(QStringLiteral("qte")), 99.5) << "the edit value while editing";
    ds->Post();
    EXPECT_DOUBLE_EQ(ds->AsFloat64(QStringLiteral("qte")), 99.5) << "the cached modification, not the cell";
    EXPECT_EQ(ds->AsInt32(QStringLiteral("n")), 7) << "a field the edit left alone reads its cell";
    ds->Next();
    // B2 was not edited: its value must come from its own cell and not from the change cached for
    // A1.
    EXPECT_DOUBLE_EQ(ds->AsFloat64(QStringLiteral("qte")), 1);

    ds->Append();
    const TGUID key = TGUID::New();
    ds->FieldByName(QStringLiteral("id"))->SetAsGuid(key);
    ds->FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("D4"));
    ds->FieldByName(QStringLiteral("n"))->SetAsInteger(5);
    ds->Post();
    // An appended row has no fetched cell at all, so these values can come from nowhere but the
    // cached insert. Fields left unset, such as qte, read as null.
    EXPECT_EQ(ds->AsUuid(QStringLiteral("id")), key);
    EXPECT_EQ(ds->AsInt64(QStringLiteral("n")), 5);
    EXPECT_TRUE(ds->AsIsNull(QStringLiteral("qte")));

    // Drops both pending changes, the edit of A1 and the new row, after which A1 shows its fetched
    // 12.34 again.
    ds->CancelUpdates();
    ds->First();
    EXPECT_DOUBLE_EQ(ds->AsFloat64(QStringLiteral("qte")), 12.34);
}

// ---------------------------------------------------------------------------------------------
// Field classes and blob streams

TEST_F(DataSetSearchTest, ColumnsGetTheDataSetsFieldClasses) {
    auto ds = Articles();
    EXPECT_NE(dynamic_cast<TKvPgTextField *>(ds->FieldByName(QStringLiteral("note"))), nullptr);
    EXPECT_NE(dynamic_cast<TKvPgJsonbField *>(ds->FieldByName(QStringLiteral("meta"))), nullptr);
    EXPECT_NE(dynamic_cast<TKvPgNumericField *>(ds->FieldByName(QStringLiteral("qte"))), nullptr);
    EXPECT_NE(dynamic_cast<TKvPgUuidField *>(ds->FieldByName(QStringLiteral("ref"))), nullptr);
    // The column nom is a varchar, and the special text class is kept for columns of type text.
    EXPECT_EQ(dynamic_cast<TKvPgTextField *>(ds->FieldByName(QStringLiteral("nom"))), nullptr);
    auto *qte = static_cast<TKvPgNumericField *>(ds->FieldByName(QStringLiteral("qte")));
    EXPECT_DOUBLE_EQ(qte->AsDouble(), 12.34);
    // The size is the scale of numeric(15,2), the number of decimals.
    EXPECT_EQ(qte->Size(), 2);
}

TEST_F(DataSetSearchTest, UuidFieldWritesBracedTextAndEmptyGuidAsNull) {
    auto ds = Articles();
    // The same field object is used through several edits and posts; it reads whatever record and
    // state the dataset is in at that moment.
    auto *ref = static_cast<TKvPgUuidField *>(ds->FieldByName(QStringLiteral("ref")));
    const TGUID g = TGUID::New();
    ds->Edit();
    ref->SetAsGuid(g);
    EXPECT_EQ(ref->AsString(), GUIDToString(g));
    EXPECT_EQ(ref->AsGuid(), g);
    ds->Post();
    EXPECT_EQ(ref->AsGuid(), g);
    ds->Edit();
    // A default TGUID is the empty one, and the field turns it into null instead of storing a GUID
    // of zeros. The query at the end confirms that the null reached the table.
    ref->SetAsGuid(TGUID());
    EXPECT_TRUE(ref->IsNull());
    ds->Post();
    ds->ApplyUpdates();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ref FROM sr_art WHERE code = 'A1'")), QStringLiteral("<null>"));
}

TEST_F(DataSetSearchTest, JsonEmptyTextIsNotNull) {
    auto ds = Articles(); // A1
    auto *meta = static_cast<TKvPgJsonbField *>(ds->FieldByName(QStringLiteral("meta")));
    auto *note = static_cast<TKvPgTextField *>(ds->FieldByName(QStringLiteral("note")));
    EXPECT_EQ(meta->AsJson(), QStringLiteral("{\"x\": 1}"));
    EXPECT_THROW(meta->SetAsJson(QStringLiteral("{}")), EDatabaseError) << "outside an edit";

    ds->Edit();
    // SetAsJson with an empty text and Clear are two different operations: the first leaves a
    // value of length zero, the second a null.
    meta->SetAsJson(QString());
    EXPECT_FALSE(meta->IsNull()) << "an empty text stays a value";
    EXPECT_EQ(meta->AsJson(), QString());
    meta->Clear();
    EXPECT_TRUE(meta->IsNull());
    // The accented key checks that the text survives the way to the server and back as UTF-8.
    meta->SetAsJson(QStringLiteral("{\"é\": [1, 2]}"));
    note->SetAsText(QString());
    EXPECT_TRUE(ds->Modified());
    ds->Post();
    EXPECT_EQ(meta->AsJson(), QStringLiteral("{\"é\": [1, 2]}"));
    ds->ApplyUpdates();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT meta->>'é' FROM sr_art WHERE code = 'A1'")),
              QStringLiteral("[1, 2]"));
    // A text column accepts the empty text, so it must arrive as such and not as null; the server
    // answers "f".
    EXPECT_EQ(Scalar(QStringLiteral("SELECT note IS NULL FROM sr_art WHERE code = 'A1'")),
              QStringLiteral("f"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT note FROM sr_art WHERE code = 'A1'")), QString());

    // A jsonb column refuses the empty text: the server says so and the change stays cached.
    ds->Edit();
    meta->SetAsJson(QString());
    ds->Post();
    try {
        ds->ApplyUpdates();
        FAIL() << "no error";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::InvalidTextRepresentation);
    }
    // The failed change is still pending, so it can be corrected and applied again. Clearing the
    // field in a new edit replaces the refused value, and the second ApplyUpdates succeeds.
    EXPECT_EQ(ds->ChangeCount(), 1);
    ds->Edit();
    meta->Clear();
    ds->Post();
    ds->ApplyUpdates();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT meta IS NULL FROM sr_art WHERE code = 'A1'")),
              QStringLiteral("t"));
    EXPECT_TRUE(meta->IsNull());
    EXPECT_EQ(meta->AsJson(), QString());
}

// Reads the field from a fresh stream, which is released on return, so no stream stays open
// between the steps of a test.
QByteArray ReadAll(TKvPgDataSet &ds, const QString &field) {
    auto s = ds.CreateBlobStream(ds.FieldByName(field), bmRead);
    return s->readAll();
}

// The stream is gone when this returns, so the checks that follow see a finished write. Outside an
// edit the bytes are dropped without an error.
void WriteAll(TKvPgDataSet &ds, const QString &field, const QByteArray &bytes) {
    auto s = ds.CreateBlobStream(ds.FieldByName(field), bmWrite);
    s->write(bytes);
}

// Text fields are streamed as UTF-16 in the machine's byte order, without a terminator. Since
// size() counts 16-bit units, the byte count is twice that: "alpha" takes 10 bytes. The bytes are
// copied, so the result outlives the string.
QByteArray Utf16(const QString &s) {
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

TEST_F(DataSetSearchTest, BlobStreamsRoundTripThroughTheDatabase) {
    auto ds = Articles(); // A1
    // The explicit length is needed because the data contains a zero byte, at which a plain C
    // string would end. With the 5000 bytes added next the total is 5008, the length the server
    // must report later.
    QByteArray photo("\x89PNG\0\x01\x02\xff", 8);
    photo += QByteArray(5000, '\x7f');
    const QString text = QStringLiteral("Élan ✓ line\r\nsecond");

    EXPECT_EQ(ReadAll(*ds, QStringLiteral("note")), Utf16(QStringLiteral("alpha")));
    EXPECT_EQ(ReadAll(*ds, QStringLiteral("meta")), Utf16(QStringLiteral("{\"x\": 1}")));
    EXPECT_TRUE(ReadAll(*ds, QStringLiteral("photo")).isEmpty());

    // Written outside an edit: nothing changes.
    WriteAll(*ds, QStringLiteral("photo"), photo);
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("photo"))->IsNull());

    ds->Edit();
    WriteAll(*ds, QStringLiteral("photo"), photo);
    WriteAll(*ds, QStringLiteral("note"), Utf16(text));
    EXPECT_EQ(ReadAll(*ds, QStringLiteral("photo")), photo) << "the edit value";
    ds->Post();
    EXPECT_EQ(ReadAll(*ds, QStringLiteral("photo")), photo) << "the cached modification";
    ds->ApplyUpdates();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT length(photo) FROM sr_art WHERE code = 'A1'")),
              QStringLiteral("5008"));

    // Reopening runs the query again, so the reads below come from the server's result and no
    // longer from the cached change.
    ds->Close();
    ds->Open();
    EXPECT_EQ(ReadAll(*ds, QStringLiteral("photo")), photo);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("photo"))->AsBytes(), photo);
    EXPECT_EQ(ReadAll(*ds, QStringLiteral("note")), Utf16(text));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("note"))->AsString(), text);

    // A read-write stream starts with the content; an emptied memo becomes null.
    ds->Edit();
    {
        // Unlike bmWrite, this mode keeps the present content and starts at position 0. The inner
        // block ends the stream before the next one is opened on the same field.
        auto s = ds->CreateBlobStream(ds->FieldByName(QStringLiteral("note")), bmReadWrite);
        EXPECT_EQ(s->pos(), 0);
        EXPECT_EQ(s->size(), text.size() * 2);
    }
    // Writing no bytes empties the memo, although it held text: a bmWrite stream does not carry
    // over the old content.
    WriteAll(*ds, QStringLiteral("note"), QByteArray());
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("note"))->IsNull());
    ds->Post();
    EXPECT_TRUE(ReadAll(*ds, QStringLiteral("note")).isEmpty()) << "a cached null reads as an empty stream";
    ds->ApplyUpdates();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT note IS NULL FROM sr_art WHERE code = 'A1'")),
              QStringLiteral("t"));

    // A new row shows nothing until a value is set.
    ds->Append();
    EXPECT_TRUE(ReadAll(*ds, QStringLiteral("note")).isEmpty());
    WriteAll(*ds, QStringLiteral("note"), Utf16(QStringLiteral("nouveau")));
    EXPECT_EQ(ReadAll(*ds, QStringLiteral("note")), Utf16(QStringLiteral("nouveau")));
    // Discards the half-filled row, which lacks its id and could not be inserted.
    ds->Cancel();
}

// ---------------------------------------------------------------------------------------------
// GUID helpers on dataset fields

TEST_F(DataSetSearchTest, GuidFieldHelpers) {
    // A fresh GUID can't be confused with a seeded one, so getting it back proves that the
    // fallback was used.
    const TGUID def = TGUID::New();
    EXPECT_EQ(DataSetGuidFieldDef(nullptr, QStringLiteral("ref"), def), def);
    auto ds = Articles(); // A1
    EXPECT_EQ(DataSetGuidField(ds.get(), QStringLiteral("ref")), TextToGuid(QString::fromLatin1(RefA)));
    EXPECT_EQ(DataSetGuidFieldDef(ds.get(), QStringLiteral("inconnu"), def), def);
    // The text ' 17 ' gives the fallback here, while AsUuid throws on the same field.
    EXPECT_EQ(DataSetGuidFieldDef(ds.get(), QStringLiteral("num_txt"), def), def) << "not a GUID text";
    EXPECT_EQ(FieldGuidDef(ds->FieldByName(QStringLiteral("id")), def), TextToGuid(QString::fromLatin1(IdA)));

    // An unknown field is ignored before the dataset is touched: it stays in browse state instead
    // of being left in an edit.
    SetDataSetGuidField(ds.get(), QStringLiteral("inconnu"), def);
    EXPECT_EQ(ds->State(), dsBrowse);
    // The helper itself starts the edit, so a caller need not call Edit first, but must still post
    // or cancel.
    SetDataSetGuidField(ds.get(), QStringLiteral("ref"), def);
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(DataSetGuidField(ds.get(), QStringLiteral("ref")), def);
    SetDataSetGuidField(ds.get(), QStringLiteral("num_txt"), def);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("num_txt"))->AsString(), GuidToText(def));
    SetFieldGuid(ds->FieldByName(QStringLiteral("ref")), TGUID());
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ref"))->IsNull());
    // A null field gives the fallback, as an unknown field or a closed dataset does.
    EXPECT_EQ(DataSetGuidFieldDef(ds.get(), QStringLiteral("ref"), def), def);
    // Nothing here is posted; the cancel throws the edit away before the dataset is closed.
    ds->Cancel();

    ds->Close();
    EXPECT_EQ(DataSetGuidFieldDef(ds.get(), QStringLiteral("ref"), def), def);
    SetDataSetGuidField(ds.get(), QStringLiteral("ref"), def); // closed: nothing
    EXPECT_EQ(ds->State(), dsInactive);
}

} // namespace
