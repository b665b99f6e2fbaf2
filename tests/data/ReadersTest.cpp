// The typed readers of a statement over every column type they accept or refuse, null cells,
// and the row and column checks.

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <ctime>

namespace {

// One column of each type, in this order.
const char *const kAllTypes =
    "SELECT true AS b, 4294967298::int8 AS i8, (-2)::int2 AS i2, 65537::int4 AS i4, "
    "3000000000::oid AS o, 1.5::float4 AS f4, 2.5::float8 AS f8, 3.5::numeric AS n, "
    "12.34::numeric::money AS m, 'txt'::text AS t, "
    "'0f1e2d3c4b5a69788796a5b4c3d2e1f0'::varchar AS vc, '{\"a\":1}'::json AS j, "
    "'{\"a\": 1}'::jsonb AS jb, date '2024-02-29' AS d, time '12:30:00' AS tm, "
    "timestamp '2024-02-29 06:00:00' AS ts, timestamptz '2024-02-29 23:30:00+00' AS tz, "
    "'0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0'::uuid AS u, '\\x01ff'::bytea AS by, "
    "'infinity'::date AS dinf, 'abc'::name AS nm, timetz '12:30:00+02' AS ttz";

// Opens one connection and runs kAllTypes once per suite, as the tests only read its single row. A
// test that moved the cursor of FAll or executed it again would disturb those after it.
class Readers : public PgDatabaseTest {
public:
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        FOldTz = qgetenv("TZ");
        // A fixed zone makes the timestamptz results the same on every machine: 23:30 UTC on 29
        // February is read as 00:30 on 1 March. tzset makes the C library take up the new value.
        qputenv("TZ", "Africa/Algiers"); // UTC+1 all year
        tzset();
        FDb = Connect().release();
        FAll = TKvPgSql::CreateRead(FDb, kAllTypes).release();
        FAll->Execute();
    }
    static void TearDownTestSuite() {
        // The statement is deleted before the connection it was created on. Both pointers are
        // cleared because another suite built on this fixture fills them again.
        delete FAll;
        FAll = nullptr;
        delete FDb;
        FDb = nullptr;
        // A null array means TZ was not set at all. It is then removed, since an empty TZ would
        // mean UTC and not the machine's own zone.
        if (FOldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", FOldTz);
        tzset();
        PgDatabaseTest::TearDownTestSuite();
    }

protected:
    // Static because the suite's set-up and tear-down are static and run outside any test object.
    static inline QByteArray FOldTz;
    static inline TKvPgDataBase *FDb = nullptr;
    static inline TKvPgSql *FAll = nullptr;
};

// Zero is what the date readers give for a null cell or an infinite date. It is written as "0" so
// that it is not mistaken for the day it also stands for, 1899-12-30 at midnight.
QString DateText(TDateTime v) {
    return v == 0 ? QStringLiteral("0")
                  : DateTime::ToQDateTime(v).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Each reader's result as text, and the reader's name in its messages.
struct Reader {
    const char *name;
    std::function<QString(TKvPgSql &, int col)> read;
};

// The order is that of Column::expect. A reader added here needs a value in each row of kColumns,
// because a missing one is a null pointer and would be read as an empty expected text.
const Reader kReaders[] = {
    {"AsInt16", [](TKvPgSql &q, int c) { return QString::number(q.AsInt16(c)); }},
    {"AsInt32", [](TKvPgSql &q, int c) { return QString::number(q.AsInt32(c)); }},
    {"AsInt64", [](TKvPgSql &q, int c) { return QString::number(q.AsInt64(c)); }},
    {"AsBoolean", [](TKvPgSql &q, int c) { return QString::fromLatin1(q.AsBoolean(c) ? "true" : "false"); }},
    {"AsFloat64", [](TKvPgSql &q, int c) { return QString::number(q.AsFloat64(c), 'g', 15); }},
    {"AsDate", [](TKvPgSql &q, int c) { return DateText(q.AsDate(c)); }},
    {"AsDateTime", [](TKvPgSql &q, int c) { return DateText(q.AsDateTime(c)); }},
    {"AsString", [](TKvPgSql &q, int c) { return q.AsString(c); }},
    {"AsJsonb", [](TKvPgSql &q, int c) { return q.AsJsonb(c); }},
    {"AsUuid", [](TKvPgSql &q, int c) { return GuidToText(q.AsUuid(c)); }},
};
constexpr int kReaderCount = int(std::size(kReaders));

// Per column: its name, type OID and what each reader gives ("!" refused; "E" conversion error).
struct Column {
    // Must equal the alias in kAllTypes; it also becomes the name of the test case.
    const char *name;
    Oid oid;
    const char *expect[kReaderCount];
};

void PrintTo(const Column &c, std::ostream *os) {
    *os << c.name;
}

// The GUID as GuidToText writes it, in lower case with hyphens. The statement holds it as bare hex
// in vc and as a uuid in u, where AsString gives upper case and braces instead.
const char *const G = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
const char *const X = "!";

// Rows follow the columns of kAllTypes, since a row's position is used as the column index.
// Narrowing keeps the low bits: 4294967298 is 2^32 + 2 and gives 2, 65537 gives 1 as 16 bits, and
// the oid 3000000000 gives 3000000000 - 2^32 = -1294967296. Halves round to the even neighbour, so
// 1.5 and 2.5 both give 2 while 3.5 gives 4. A time without a date falls on day zero, 1899-12-30.
const Column kColumns[] = {
    //                  AsInt16 AsInt32 AsInt64 AsBoolean AsFloat64 AsDate AsDateTime AsString AsJsonb AsUuid
    {"b", 16, {"1", "1", "1", "true", X, X, X, "True", X, X}},
    {"i8", 20, {"2", "2", "4294967298", "true", "4294967298", X, X, "4294967298", X, X}},
    {"i2", 21, {"-2", "-2", "-2", "true", "-2", X, X, "-2", X, X}},
    {"i4", 23, {"1", "65537", "65537", "true", "65537", X, X, "65537", X, X}},
    {"o", 26, {X, "-1294967296", "-1294967296", "true", "-1294967296", X, X, "3000000000", X, X}},
    {"f4", 700, {X, "2", "2", X, "1.5", X, X, "1.5", X, X}},
    {"f8", 701, {X, "2", "2", X, "2.5", X, X, "2.5", X, X}},
    {"n", 1700, {X, "4", "4", X, "3.5", X, X, "3.5", X, X}},
    {"m", 790, {X, X, X, X, "12.34", X, X, "12.34", X, X}},
    {"t", 25, {X, X, X, X, X, X, X, "txt", "txt", "E"}},
    {"vc",
     1043,
     {X, X, X, X, X, X, X, "0f1e2d3c4b5a69788796a5b4c3d2e1f0", "0f1e2d3c4b5a69788796a5b4c3d2e1f0", G}},
    {"j", 114, {X, X, X, X, X, X, X, "{\"a\":1}", "{\"a\":1}", X}},
    {"jb", 3802, {X, X, X, X, X, X, X, "{\"a\": 1}", "{\"a\": 1}", X}},
    {"d", 1082, {X, X, X, X, X, "2024-02-29 00:00:00", "2024-02-29 00:00:00", "29/02/2024", X, X}},
    {"tm", 1083, {X, X, X, X, X, X, "1899-12-30 12:30:00", "12:30:00", X, X}},
    {"ts", 1114, {X, X, X, X, X, "2024-02-29 00:00:00", "2024-02-29 06:00:00", "29/02/2024 06:00:00", X, X}},
    {"tz", 1184, {X, X, X, X, X, "2024-03-01 00:00:00", "2024-03-01 00:30:00", "01/03/2024 00:30:00", X, X}},
    {"u", 2950, {X, X, X, X, X, X, X, "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", X, G}},
    {"by", 17, {X, X, X, X, X, X, X, X, X, X}},
    {"dinf", 1082, {X, X, X, X, X, "0", "0", "30/12/1899", X, X}},
    {"nm", 19, {X, X, X, X, X, X, X, "abc", X, X}},
    {"ttz", 1266, {X, X, X, X, X, X, "1899-12-30 12:30:00", "12:30:00", X, X}},
};

// WithParamInterface adds the parameter without a second Test base, which the fixture already has.
// This is a suite of its own, so the connection and statement are opened again for it.
class ReaderMatrix : public Readers, public ::testing::WithParamInterface<Column> {};

TEST_P(ReaderMatrix, ConvertsWhatItAcceptsAndNamesWhatItRefuses) {
    const Column &c = GetParam();
    int col = 0;
    // Needs no bound, because the parameter itself comes from kColumns and its name is found
    // there.
    while (std::string(kColumns[col].name) != c.name)
        ++col;
    // Stops the case when table and statement are out of step, as the readers would then be judged
    // on another column's values.
    ASSERT_EQ(FAll->FieldInfo(col).FieldName, QString::fromLatin1(c.name));
    ASSERT_EQ(FAll->FieldInfo(col).FieldType, c.oid);
    for (int r = 0; r < kReaderCount; ++r) {
        SCOPED_TRACE(kReaders[r].name);
        const QString expect = QString::fromUtf8(c.expect[r]);
        if (expect == QLatin1String("!")) {
            try {
                kReaders[r].read(*FAll, col);
                ADD_FAILURE() << "refusal expected";
            } catch (const EKvPostgreSQLError &e) {
                // For column b, AsDate must say: Champ "b" (Index 0, Type OID 16) incompatible
                // avec AsDate. The name in kReaders therefore has to match the one the reader puts
                // in its message.
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Champ \"%1\" (Index %2, Type OID %3) incompatible avec %4")
                              .arg(QLatin1String(c.name))
                              .arg(col)
                              .arg(c.oid)
                              .arg(QLatin1String(kReaders[r].name)));
                // The reader itself refuses the type, with no server error behind it, so there is
                // no state code to report.
                EXPECT_TRUE(e.SqlState().isEmpty());
            }
        } else if (expect == QLatin1String("E")) {
            // The column type is accepted here but its value is not: AsUuid takes text, yet 'txt'
            // is no GUID.
            EXPECT_THROW(kReaders[r].read(*FAll, col), EConvertError);
        } else {
            EXPECT_EQ(kReaders[r].read(*FAll, col), expect);
        }
    }
}
// The column name ends each test's name. GoogleTest wants these unique and made of letters, digits
// or underscores, so a new alias has to keep to that.
INSTANTIATE_TEST_SUITE_P(Readers, ReaderMatrix, ::testing::ValuesIn(kColumns),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Readers, AliasesReportTheReaderTheyStandFor) {
    // A text column is refused by all the number and date readers, which brings out the name each
    // one reports.
    const int t = FAll->IndexByName("t");
    auto message = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const EKvPostgreSQLError &e) {
            return e.Message();
        }
        // Reached when nothing was refused; the empty text then fails the endsWith check.
        return QString();
    };
    EXPECT_TRUE(message([&] { FAll->AsNumeric(t); }).endsWith(QLatin1String("avec AsFloat64")));
    EXPECT_TRUE(message([&] { FAll->AsDouble(t); }).endsWith(QLatin1String("avec AsFloat64")));
    EXPECT_TRUE(message([&] { FAll->AsTimestamp(t); }).endsWith(QLatin1String("avec AsDateTime")));
    EXPECT_TRUE(message([&] { FAll->AsFloat32(t); }).endsWith(QLatin1String("avec AsFloat32")));
    EXPECT_FLOAT_EQ(FAll->AsFloat32("f8"), 2.5f);
    EXPECT_DOUBLE_EQ(FAll->AsTimestamp("ts"), DateTime::EncodeDateTime(2024, 2, 29, 6, 0, 0));
    EXPECT_EQ(FAll->AsInt64("I8"), 4294967298LL); // by name, any case
}

TEST_F(Readers, NullCellsGiveEachReadersNullValueWhateverTheType) {
    auto q = std::unique_ptr<TKvPgSql>(TKvPgSql::CreateRead(
        FDb, "SELECT NULL::int4 AS i, NULL::text AS t, NULL::bytea AS b, ''::bytea AS e"));
    q->Execute();
    // Stops before the fourth column, e, which is empty but not null.
    for (int col = 0; col < 3; ++col) {
        SCOPED_TRACE(col);
        EXPECT_TRUE(q->AsIsNull(col));
        EXPECT_TRUE(q->IsNull(0, col));
        for (const Reader &r : kReaders) {
            // The null check comes before the type check: a null bytea gives each reader's null
            // value, although the row "by" shows a bytea with content refused by them all.
            const QString v = r.read(*q, col);
            EXPECT_TRUE(v == QLatin1String("0") || v == QLatin1String("false") || v.isEmpty() ||
                        v == QLatin1String("00000000-0000-0000-0000-000000000000"))
                << r.name << " gave " << v.toStdString();
        }
        EXPECT_FLOAT_EQ(q->AsFloat32(col), 0.f);
    }
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    // A null and an empty bytea both write nothing, so AsIsNull is the way to tell them apart.
    q->ReadBlobToStream("b", &buf);
    q->ReadBlobToStream("e", &buf);
    EXPECT_EQ(buf.data().size(), 0);
    EXPECT_FALSE(q->AsIsNull("e"));
}

TEST_F(Readers, BlobIsWrittenRawAtTheStreamPosition) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    buf.write("<");
    FAll->ReadBlobToStream("by", &buf);
    // A column that does not exist and a null stream are both passed over without an exception,
    // and the bytes already written stay as they are.
    FAll->ReadBlobToStream(99, &buf);
    FAll->ReadBlobToStream(0, nullptr);
    EXPECT_EQ(buf.data(), QByteArray("<\x01\xff"));
}

TEST_F(Readers, RowAndColumnChecks) {
    // The query gives no row, and its trailing SQL comment makes it longer than the 300 characters
    // the error message quotes.
    const QString longSql = QStringLiteral("SELECT 1 AS a WHERE false -- ") + QString(400, QLatin1Char('x'));
    auto q = std::unique_ptr<TKvPgSql>(TKvPgSql::CreateRead(FDb, longSql));
    auto message = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const EKvPostgreSQLError &e) {
            return e.Message();
        }
        return QStringLiteral("<no exception>");
    };
    // Before Execute, by name: the name lookup speaks first.
    EXPECT_EQ(message([&] { q->AsInt32("a"); }),
              QStringLiteral("Aucun résultat disponible. Avez-vous appelé Execute ?"));
    q->Execute();
    // With an empty result there is no current row, which the message shows as -1.
    EXPECT_EQ(message([&] { q->AsInt32(0); }),
              QStringLiteral("Ligne d'enregistrement invalide ou hors limites : -1\r\n") + longSql.left(300));
    EXPECT_EQ(message([&] { q->AsString("zz"); }), QStringLiteral("Champ introuvable dans le résultat : zz"));
    EXPECT_EQ(message([&] { FAll->AsInt32(99); }),
              QStringLiteral("Index de colonne invalide (99) pour AsInt32"));
    // The result has one row, numbered 0, so row 1 is outside it. Only the first line is compared,
    // as the text of the query follows it.
    EXPECT_EQ(message([&] { FAll->AsInt32(0, 1); }).section(QLatin1Char('\r'), 0, 0),
              QStringLiteral("Ligne d'enregistrement invalide ou hors limites : 1"));
    // Unlike the typed readers, the null test answers true for a column that does not exist.
    EXPECT_TRUE(FAll->AsIsNull(99));
    EXPECT_EQ(FAll->CurrentRecord(), 0); // readers never move the cursor
}

TEST_F(Readers, UuidOfAnEmptyTextIsAConversionError) {
    // An empty text is not treated as null: it raises an error where a null cell would give the
    // zero GUID. The second value shows that blanks around it, braces and upper case are accepted.
    auto q = std::unique_ptr<TKvPgSql>(
        TKvPgSql::CreateRead(FDb, "SELECT ''::varchar, ' {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} '::text"));
    q->Execute();
    try {
        q->AsUuid(0);
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'' is not a valid GUID value"));
    }
    EXPECT_EQ(GuidToText(q->AsUuid(1)), QString::fromLatin1(G));
}

TEST_F(Readers, NumbersFollowTheRegionalDecimalSeparator) {
    // The settings are shared by the whole program, so the old separator is put back before the
    // results are compared.
    const QChar old = FormatSettings().DecimalSeparator;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    const QString f8 = FAll->AsString("f8");
    const QString m = FAll->AsString("m");
    FormatSettings().DecimalSeparator = old;
    EXPECT_EQ(f8, QStringLiteral("2,5"));
    EXPECT_EQ(m, QStringLiteral("12,34"));
}

TEST_F(Readers, StringOfATimestampLeavesOutMidnight) {
    // A time other than midnight is kept, as the ts row of kColumns shows with 06:00:00. Very
    // large and very small numbers take an exponent with a capital E, no plus sign and no leading
    // zeros.
    auto q = std::unique_ptr<TKvPgSql>(
        TKvPgSql::CreateRead(FDb, "SELECT timestamp '2024-01-05 00:00:00', 1e20::float8, 0.0000015::float8"));
    q->Execute();
    EXPECT_EQ(q->AsString(0), QStringLiteral("05/01/2024"));
    EXPECT_EQ(q->AsString(1), QStringLiteral("1E20"));
    EXPECT_EQ(q->AsString(2), QStringLiteral("1.5E-6"));
}

} // namespace
