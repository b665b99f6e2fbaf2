// Statement parameters: the :name rewriting, the encoders chosen by the server's type, the
// conversions when that type arrives, the variant rules, and round trips through the server.

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <cmath>
#include <functional>

namespace {

// Lower-case hex pairs separated by spaces, the spelling the hex columns of the tables use. An
// empty buffer gives an empty string, which is how rows expecting NULL are written.
QString Hex(const QByteArray &b) {
    return QString::fromLatin1(b.toHex(' '));
}

// E can't be deduced from the arguments, so callers name it. An exception of another type isn't
// caught here and fails the test by itself. When nothing is thrown the returned text differs from
// each expected message, so the comparison fails and shows why.
template <class E> QString MessageOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const E &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Names come out in index order, so comparing this list also checks which parameter got which
// placeholder number.
QStringList Names(TKvPgParams &p) {
    QStringList out;
    for (int i = 0; i < p.Count(); ++i)
        out << p.Items(i)->Name();
    return out;
}

// ---------------------------------------------------------------------------------------------
struct RewriteCase {
    // Also becomes the last part of the test's name, so it must be unique in its table and hold
    // nothing but letters, digits and underscores.
    const char *name;
    const char *sql;
    const char *expected;
    // Expected names in placeholder order: the first entry is the parameter behind $1.
    QStringList params;
};

// googletest finds this by argument-dependent lookup when it describes a case. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const RewriteCase &c, std::ostream *os) {
    *os << c.name;
}

// Empty on purpose: it ties the case type to the TEST_P below, and the cases come from the
// INSTANTIATE line.
class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, GivesPositionalPlaceholdersAndOneParameterPerName) {
    const RewriteCase &c = GetParam();
    // A new list for each case, so numbering starts at $1 and no name is carried over from an
    // earlier statement.
    TKvPgParams params;
    // One call both returns the rewritten SQL and fills the list, so it has to run before the
    // names are read.
    EXPECT_EQ(params.ParseSqlAndPopulateParams(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    EXPECT_EQ(Names(params), c.params);
}

// In RepeatedName, a takes $1, b takes $2 and the second :a reuses $1, leaving two parameters for
// three uses. Names differing in case share a number and keep the first spelling, "Id". Text in
// quotes, comments and dollar-quoted bodies is copied untouched; an unclosed quote or block
// comment runs to the end of the statement. A line comment stops at the line break, so the :y
// after it counts. Existing $1 and $2 stay as they are and yield parameters named "$1" and "$2".
const RewriteCase kRewrites[] = {
    {"RepeatedName",
     "select * from t where a = :a and b = :b or c = :a",
     "select * from t where a = $1 and b = $2 or c = $1",
     {"a", "b"}},
    {"NamesIgnoreCase", "select :Id, :id, :ID", "select $1, $1, $1", {"Id"}},
    {"CastAndAssignment", "select x::int, :p::text; v := 1", "select x::int, $1::text; v := 1", {"p"}},
    {"StringLiteral", "select 'it''s :x', :y", "select 'it''s :x', $1", {"y"}},
    {"QuotedIdentifier", "select \"a:x\"\"b:z\" from t", "select \"a:x\"\"b:z\" from t", {}},
    {"LineComment", "select 1 -- :x\r\n, :y", "select 1 -- :x\r\n, $1", {"y"}},
    {"BlockComment", "select /* :x */ :y /* :z", "select /* :x */ $1 /* :z", {"y"}},
    {"DollarTag", "do $f$ select :x $f$; select :y", "do $f$ select :x $f$; select $1", {"y"}},
    {"DollarDollar", "select $$ :x $$, :y", "select $$ :x $$, $1", {"y"}},
    {"ColonAlone", "select a : b, x:", "select a : b, x:", {}},
    {"SliceMakesParameter", "select a[1:2]", "select a[1$1]", {"2"}},
    {"Positional",
     "select * from t where a = $1 and b = $2 or c = $1",
     "select * from t where a = $1 and b = $2 or c = $1",
     {"$1", "$2"}},
    {"UnterminatedQuote", "select 'abc :x", "select 'abc :x", {}},
    {"NonAsciiEndsName", "select :prixé", "select $1é", {"prix"}},
    {"LoneDollar", "select $ 1, $x", "select $ 1, $x", {}},
};
// A new row in the array is enough to get a new test. The lambda turns the row's name into the
// suffix, so a single case can be picked with a filter on, say, RepeatedName.
INSTANTIATE_TEST_SUITE_P(Params, Rewrite, ::testing::ValuesIn(kRewrites),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Params, FindParamIgnoresCaseAndFindsPositionalByNumber) {
    TKvPgParams p;
    p.ParseSqlAndPopulateParams("select :id");
    EXPECT_EQ(p.FindParam("ID"), p.Items(0));
    // This second parse replaces the list: item 1 is now the parameter named "$2", which the
    // lookup below finds by the bare number.
    p.ParseSqlAndPopulateParams("select $1, $2");
    EXPECT_EQ(p.FindParam("2"), p.Items(1));
    // A missing name gives a null pointer here, while ParamByName raises an exception for the same
    // situation. Callers of FindParam have to test the result.
    EXPECT_EQ(p.FindParam("3"), nullptr);
    EXPECT_EQ(MessageOf<Exception>([&] { p.ParamByName("zz"); }),
              QStringLiteral("Paramètre introuvable : zz"));
}

// Callers may hold on to a TKvPgParam pointer across a change of SQL, as long as the name still
// occurs in the new text.
TEST(Params, ReparsingKeepsObjectsAndValuesOfNamesStillUsed) {
    TKvPgParams p;
    p.ParseSqlAndPopulateParams("select :a, :b");
    TKvPgParam *a = p.FindParam("a");
    a->SetAsInteger(7);
    // The new text sets the order, so b moves to index 0. :A matches the existing a regardless of
    // case, and the old spelling "a" is kept, as the list of names shows.
    p.ParseSqlAndPopulateParams("select :b, :A");
    EXPECT_EQ(Names(p), QStringList({"b", "a"}));
    // Compares addresses: a new object holding a copied value would not be enough.
    EXPECT_EQ(p.Items(1), a);
    EXPECT_EQ(a->AsInteger(), 7);
}

// With one parameter the valid index is 0, so -1 and 1 are the nearest values outside on either
// side.
TEST(Params, IndexOutsideTheListRaises) {
    TKvPgParams p;
    p.ParseSqlAndPopulateParams("select :a");
    EXPECT_EQ(MessageOf<Exception>([&] { p.Items(-1); }),
              QStringLiteral("Index de paramètre hors limites : -1"));
    EXPECT_EQ(MessageOf<Exception>([&] { p.Items(1); }),
              QStringLiteral("Index de paramètre hors limites : 1"));
}

TEST(Params, HookRunsBeforeEveryWriteAndAFailingHookLeavesTheValue) {
    TKvPgParams p;
    p.ParseSqlAndPopulateParams("select :a");
    TKvPgParam *a = p.Items(0);
    // Written before the hook is installed, so it isn't counted in runs.
    a->SetAsInteger(1);
    int runs = 0;
    bool fail = false;
    // The captures are by reference, which lets the test read the count and switch the failure on
    // after the hook has been handed over.
    p.SetOnPrepare([&] {
        ++runs;
        if (fail)
            throw Exception("non");
    });
    a->SetAsInteger(2);
    EXPECT_EQ(runs, 1);
    fail = true;
    // The hook's exception passes through the writer to the caller. Since the hook runs before the
    // value is touched, the 2 written earlier is still there.
    EXPECT_THROW(a->SetAsInteger(3), Exception);
    EXPECT_EQ(a->AsInteger(), 2);
}

TEST(Params, BuffersPointAtZeroTerminatedValues) {
    TKvPgParams p;
    // Three situations side by side: a holds a number sent as text, b an empty string, and c is
    // never written.
    p.ParseSqlAndPopulateParams("select :a, :b, :c");
    // The type is set before the write, so the integer writer produces the digits "42" with format
    // 0 (text) instead of four binary bytes.
    p.Items(0)->SetOidType(PgOid::Numeric);
    p.Items(0)->SetAsInteger(42);
    // A null QString is not SQL NULL: the parameter goes out as an empty string. NULL needs
    // SetNull or a writer that treats its input as "no value".
    p.Items(1)->SetAsString(QString());
    p.PrepareBuffers();
    EXPECT_EQ(p.FormatsPtr()[0], 0);
    // A C string comparison reads up to the terminating zero, so this checks the terminator as
    // well as the digits. The length on the next line excludes it.
    EXPECT_STREQ(p.ValuesPtr()[0], "42");
    EXPECT_EQ(p.LengthsPtr()[0], 2);
    EXPECT_STREQ(p.ValuesPtr()[1], ""); // not null, no bytes
    // Never written means NULL, which libpq expects as a null pointer in the values array.
    EXPECT_EQ(p.ValuesPtr()[2], nullptr);
    // No type was declared for b, so the string writer chose VarChar.
    EXPECT_EQ(p.TypesPtr()[1], PgOid::VarChar);

    // The copy must stand on its own: names, bytes and lengths are read from it without any
    // further write.
    TKvPgParams copy;
    copy.Assign(&p);
    EXPECT_EQ(Names(copy), Names(p));
    EXPECT_EQ(copy.Items(0)->Buffer(), QByteArray("42"));
    EXPECT_EQ(copy.LengthsPtr()[0], 2);
}

// ---------------------------------------------------------------------------------------------
// What a writer sends, given the OID the server declared.
struct EncodeCase {
    const char *name;
    // 0 stands for a type not known yet; the writer then picks one itself.
    Oid declared;
    // The single write under test, run after the type has been declared.
    std::function<void(TKvPgParam &)> write;
    // The type after the write. It can differ from the declared one: an integer written on a Text
    // parameter turns it into Int4, while a string on BpChar leaves it BpChar.
    Oid oid;
    bool isNull;
    // The libpq convention: 0 for text, 1 for binary. Rows expecting NULL check it too.
    int format;
    const char *hex; // bytes, space separated
};

void PrintTo(const EncodeCase &c, std::ostream *os) {
    *os << c.name;
}

class Encode : public ::testing::TestWithParam<EncodeCase> {};

// The type comes first and the value second, the reverse of Convert below. All four properties are
// compared because type, format and bytes have to agree for the server to read the value.
TEST_P(Encode, SendsTheFormOfTheServersType) {
    const EncodeCase &c = GetParam();
    TKvPgParam p("p");
    p.SetOidType(c.declared);
    c.write(p);
    EXPECT_EQ(p.OidType(), c.oid);
    EXPECT_EQ(p.IsNull(), c.isNull);
    EXPECT_EQ(p.Format(), c.format);
    EXPECT_EQ(Hex(p.Buffer()), QString::fromLatin1(c.hex));
}

// A TDateTime counts days, with the time of day as the fraction, so kDay + 0.5 is noon on 2
// January 2000.
const TDateTime kDay = DateTime::EncodeDate(2000, 1, 2); // day 1 of the server's epoch

// Timestamps are microseconds since 2000-01-01: kDay + 0.5 is 1.5 days, or 129,600,000,000, hex
// 1e2cc31000. A time counts from midnight: noon is 43,200,000,000, hex 0a0eebb000. Doubles round
// halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Numeric travels as text, so 5 is
// the character 35. Jsonb has a version byte 01 before its text. An empty GUID, a zero date,
// midnight and empty bytes become NULL, except through SetUUID, which sends the sixteen zero
// bytes.
const EncodeCase kEncodes[] = {
    {"IntegerOnInt8", PgOid::Int8, [](TKvPgParam &p) { p.SetAsInteger(5); }, PgOid::Int8, false, 1,
     "00 00 00 00 00 00 00 05"},
    {"IntegerOnNumeric", PgOid::Numeric, [](TKvPgParam &p) { p.SetAsInteger(5); }, PgOid::Numeric, false, 0,
     "35"},
    {"IntegerOnInt2", PgOid::Int2, [](TKvPgParam &p) { p.SetAsInteger(-2); }, PgOid::Int2, false, 1, "ff fe"},
    {"IntegerOnText", PgOid::Text, [](TKvPgParam &p) { p.SetAsInteger(1); }, PgOid::Int4, false, 1,
     "00 00 00 01"},
    {"DoubleTwoAndHalfOnInt4", PgOid::Int4, [](TKvPgParam &p) { p.SetAsDouble(2.5); }, PgOid::Int4, false, 1,
     "00 00 00 02"},
    {"DoubleThreeAndHalfOnInt4", PgOid::Int4, [](TKvPgParam &p) { p.SetAsDouble(3.5); }, PgOid::Int4, false,
     1, "00 00 00 04"},
    {"DoubleOnNumeric", PgOid::Numeric, [](TKvPgParam &p) { p.SetAsDouble(0.1); }, PgOid::Numeric, false, 0,
     "30 2e 31"},
    {"BooleanAlwaysBool", PgOid::Int4, [](TKvPgParam &p) { p.SetAsBoolean(true); }, PgOid::Bool, false, 1,
     "01"},
    {"EmptyGuidIsNullUuid", 0, [](TKvPgParam &p) { p.SetAsGuid(TGUID{}); }, PgOid::Uuid, true, 1, ""},
    {"SetUuidSendsEmptyGuid", 0, [](TKvPgParam &p) { p.SetUUID(TGUID{}); }, PgOid::Uuid, false, 1,
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"DateZeroWithoutOid", 0, [](TKvPgParam &p) { p.SetAsDate(0); }, PgOid::Date, true, 1, ""},
    {"DateZeroKeepsOid", PgOid::Timestamp, [](TKvPgParam &p) { p.SetAsDate(0); }, PgOid::Timestamp, true, 1,
     ""},
    {"DateOnDate", 0, [](TKvPgParam &p) { p.SetAsDate(kDay + 0.75); }, PgOid::Date, false, 1, "00 00 00 01"},
    {"DateOnTimestampKeepsTime", PgOid::Timestamp, [](TKvPgParam &p) { p.SetAsDate(kDay + 0.5); },
     PgOid::Timestamp, false, 1, "00 00 00 1e 2c c3 10 00"},
    {"TimeMidnightIsNull", 0, [](TKvPgParam &p) { p.SetAsTime(0); }, PgOid::Time, true, 1, ""},
    {"TimeTakesTheFraction", PgOid::Int4, [](TKvPgParam &p) { p.SetAsTime(kDay + 0.5); }, PgOid::Time, false,
     1, "00 00 00 0a 0e eb b0 00"},
    {"DateTimeOnDate", PgOid::Date, [](TKvPgParam &p) { p.SetAsDateTime(kDay + 0.5); }, PgOid::Date, false, 1,
     "00 00 00 01"},
    {"StringEmptyOnUuidIsNull", PgOid::Uuid, [](TKvPgParam &p) { p.SetAsString(""); }, PgOid::Uuid, true, 1,
     ""},
    {"StringBracesOnUuidIsNull", PgOid::Uuid, [](TKvPgParam &p) { p.SetAsString("{}"); }, PgOid::Uuid, true,
     1, ""},
    {"StringOtherOnUuidGoesAsText", PgOid::Uuid, [](TKvPgParam &p) { p.SetAsString("zz"); }, PgOid::Uuid,
     false, 0, "7a 7a"},
    {"StringOnBpCharKeepsOid", PgOid::BpChar, [](TKvPgParam &p) { p.SetAsString("é"); }, PgOid::BpChar, false,
     1, "c3 a9"},
    {"StringOnDateIsVarChar", PgOid::Date, [](TKvPgParam &p) { p.SetAsString("a"); }, PgOid::VarChar, false,
     1, "61"},
    {"StringOnJsonb", PgOid::Jsonb, [](TKvPgParam &p) { p.SetAsString("1"); }, PgOid::Jsonb, false, 1,
     "01 31"},
    {"JsonOnJsonb", PgOid::Jsonb, [](TKvPgParam &p) { p.SetJson("1"); }, PgOid::Jsonb, false, 1, "01 31"},
    {"JsonbOnText", PgOid::Text, [](TKvPgParam &p) { p.SetJsonb("1"); }, PgOid::Text, false, 1, "31"},
    {"EmptyBytesIsNullBytea", 0, [](TKvPgParam &p) { p.SetAsBytes(QByteArray()); }, PgOid::Bytea, true, 1,
     ""},
    {"SingleOnNumeric", PgOid::Numeric, [](TKvPgParam &p) { p.SetAsSingle(1.5f); }, PgOid::Numeric, false, 0,
     "31 2e 35"},
};
INSTANTIATE_TEST_SUITE_P(Params, Encode, ::testing::ValuesIn(kEncodes),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Values set before the server's type was known are converted when it arrives.
struct ConvertCase {
    const char *name;
    std::function<void(TKvPgParam &)> write;
    // The type that arrives after the value has been written.
    Oid to;
    int format;
    // An empty string here means the case expects NULL, as the test derives its null check from
    // it.
    const char *hex;
};

void PrintTo(const ConvertCase &c, std::ostream *os) {
    *os << c.name;
}

class Convert : public ::testing::TestWithParam<ConvertCase> {};

// The value is written while the type is unknown, then SetOidType has to re-encode it. This is
// what happens when a parameter is filled before the server has described the statement.
TEST_P(Convert, RewritesTheValueForTheNewType) {
    const ConvertCase &c = GetParam();
    TKvPgParam p("p");
    c.write(p);
    p.SetOidType(c.to);
    EXPECT_EQ(p.OidType(), c.to);
    // No separate null column: "" expects NULL and any other text expects a value.
    // NotNullEmptyToJsonb fits this rule since its result still holds the version byte 01.
    EXPECT_EQ(p.IsNull(), c.hex[0] == 0);
    EXPECT_EQ(p.Format(), c.format);
    EXPECT_EQ(Hex(p.Buffer()), QString::fromLatin1(c.hex));
}

// Widening keeps the sign: -1 as Int2 becomes eight ff bytes as Int8. Text is trimmed before it is
// read as a number, and "abc" gives 0. A date becomes midnight of that day: day 1 is
// 86,400,000,000 microseconds, hex 141dd76000. The way back drops the time, so noon on day 1 is
// day 1 again. Int4 to Date leaves the four bytes as they are.
const ConvertCase kConverts[] = {
    {"VarCharTrueToBool", [](TKvPgParam &p) { p.SetAsString("TRUE"); }, PgOid::Bool, 1, "01"},
    {"VarCharAbcToInt4", [](TKvPgParam &p) { p.SetAsString("abc"); }, PgOid::Int4, 1, "00 00 00 00"},
    {"VarCharToInt8", [](TKvPgParam &p) { p.SetAsString(" -3 "); }, PgOid::Int8, 1,
     "ff ff ff ff ff ff ff fd"},
    {"VarCharToFloat8", [](TKvPgParam &p) { p.SetAsString("0.5"); }, PgOid::Float8, 1,
     "3f e0 00 00 00 00 00 00"},
    {"VarCharToNumericKeepsText", [](TKvPgParam &p) { p.SetAsString("1.25"); }, PgOid::Numeric, 0,
     "31 2e 32 35"},
    {"VarCharToJsonb", [](TKvPgParam &p) { p.SetAsString("1"); }, PgOid::Jsonb, 1, "01 31"},
    {"VarCharGuidToUuid", [](TKvPgParam &p) { p.SetAsString("{00000001-0002-0003-0405-060708090a0b}"); },
     PgOid::Uuid, 1, "00 00 00 01 00 02 00 03 04 05 06 07 08 09 0a 0b"},
    {"JsonbToText", [](TKvPgParam &p) { p.SetJsonb("1"); }, PgOid::Text, 1, "31"},
    {"Int4ToInt2", [](TKvPgParam &p) { p.SetAsInteger(-2); }, PgOid::Int2, 1, "ff fe"},
    {"Int2ToInt8", [](TKvPgParam &p) { p.SetAsSmallInt(-1); }, PgOid::Int8, 1, "ff ff ff ff ff ff ff ff"},
    {"Int8ToNumeric", [](TKvPgParam &p) { p.SetAsInt64(-42); }, PgOid::Numeric, 0, "2d 34 32"},
    {"Float8ToFloat4", [](TKvPgParam &p) { p.SetAsDouble(1.5); }, PgOid::Float4, 1, "3f c0 00 00"},
    {"Float8ToNumeric", [](TKvPgParam &p) { p.SetAsDouble(2.5); }, PgOid::Numeric, 0, "32 2e 35"},
    {"DateToTimestamp", [](TKvPgParam &p) { p.SetAsDate(kDay); }, PgOid::Timestamp, 1,
     "00 00 00 14 1d d7 60 00"},
    {"TimestampToDate", [](TKvPgParam &p) { p.SetAsDateTime(kDay + 0.5); }, PgOid::Date, 1, "00 00 00 01"},
    {"Int4ToDateUnchanged", [](TKvPgParam &p) { p.SetAsInteger(3); }, PgOid::Date, 1, "00 00 00 03"},
    {"NotNullEmptyToJsonb", [](TKvPgParam &p) { p.SetAsString(""); }, PgOid::Jsonb, 1, "01"},
    // A date that reads as "no date" becomes NULL rather than an empty binary value the server refuses.
    {"InfiniteDateToTimestampIsNull",
     [](TKvPgParam &p) {
         // The largest 32-bit integer is how a binary date spells infinity. Int4 to Date keeps the
         // bytes, so these two lines build an infinite date without going through a date writer.
         p.SetAsInteger(INT32_MAX);
         // A first conversion, to set the scene. The one being checked is the move to Timestamp,
         // made by the test body.
         p.SetOidType(PgOid::Date);
     },
     PgOid::Timestamp, 1, ""},
};
INSTANTIATE_TEST_SUITE_P(Params, Convert, ::testing::ValuesIn(kConverts),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
TEST(ParamValue, UuidRulesRaiseTheirMessages) {
    TKvPgParam p("p");
    p.SetOidType(PgOid::Uuid);
    EXPECT_EQ(MessageOf<Exception>([&] { p.SetValue(QStringLiteral("zz")); }),
              QStringLiteral("Chaîne UUID PostgreSQL invalide : zz"));
    // A number is refused for its kind, with a message of its own, before any question of format.
    EXPECT_EQ(MessageOf<Exception>([&] { p.SetValue(5); }),
              QStringLiteral("Valeur UUID invalide : chaîne attendue."));
    // The spellings of "no GUID" give NULL and raise nothing: the empty braces here, and the
    // all-zero GUID below.
    p.SetValue(QStringLiteral("{}"));
    EXPECT_TRUE(p.IsNull());
    p.SetValue(QStringLiteral("00000000-0000-0000-0000-000000000000"));
    EXPECT_TRUE(p.IsNull());
    p.SetValue(QStringLiteral("00000001-0002-0003-0405-060708090a0b"));
    // Reading back gives a normalized form, with braces added and hex letters in upper case, so it
    // need not equal the text that was written.
    EXPECT_EQ(p.Value().toString(), QStringLiteral("{00000001-0002-0003-0405-060708090A0B}"));
}

struct VariantCase {
    const char *name;
    // When this is not 0 it decides the encoding. With 0, the kind of the variant decides.
    Oid declared;
    QVariant value;
    Oid oid;
    bool isNull;
    int format;
    const char *hex;
};

void PrintTo(const VariantCase &c, std::ostream *os) {
    *os << c.name;
}

class Variant : public ::testing::TestWithParam<VariantCase> {};

// Same order as Encode, but through the single SetValue entry point, which has to choose the
// writer from the declared type or, failing that, from what the variant holds.
TEST_P(Variant, IsWrittenByTheDeclaredTypeThenByItsKind) {
    const VariantCase &c = GetParam();
    TKvPgParam p("p");
    p.SetOidType(c.declared);
    p.SetValue(c.value);
    EXPECT_EQ(p.OidType(), c.oid);
    EXPECT_EQ(p.IsNull(), c.isNull);
    EXPECT_EQ(p.Format(), c.format);
    EXPECT_EQ(Hex(p.Buffer()), QString::fromLatin1(c.hex));
}

// Regional dates put the day first, so "02/01/2000" is 2 January, day 1. Unreadable or impossible
// dates such as month 13 become NULL, whereas unreadable integers become 0. The 19-digit integer
// must not pass through a double, which would lose its last digits. Without a declared type, an
// int gives Int4, a qlonglong gives Int8 and text shaped like a GUID gives Uuid, but the all-zero
// GUID stays VarChar text.
const VariantCase kVariants[] = {
    {"NullKeepsOid", PgOid::Int4, QVariant(), PgOid::Int4, true, 1, ""},
    {"BoolFromYes", PgOid::Bool, QVariant(QStringLiteral(" yes ")), PgOid::Bool, false, 1, "01"},
    {"BoolFromNumber", PgOid::Bool, QVariant(0.0), PgOid::Bool, false, 1, "00"},
    {"Int4FromText", PgOid::Int4, QVariant(QStringLiteral("12")), PgOid::Int4, false, 1, "00 00 00 0c"},
    {"Int4FromBadText", PgOid::Int4, QVariant(QStringLiteral("x")), PgOid::Int4, false, 1, "00 00 00 00"},
    {"Int2FromDoubleRoundsToEven", PgOid::Int2, QVariant(2.5), PgOid::Int2, false, 1, "00 02"},
    {"Float8FromTextWithPoint", PgOid::Float8, QVariant(QStringLiteral("0.5")), PgOid::Float8, false, 1,
     "3f e0 00 00 00 00 00 00"},
    {"DateFromRegionalText", PgOid::Date, QVariant(QStringLiteral("02/01/2000")), PgOid::Date, false, 1,
     "00 00 00 01"},
    {"DateFromBadTextIsNull", PgOid::Date, QVariant(QStringLiteral("demain")), PgOid::Date, true, 1, ""},
    {"DateFromIsoText", PgOid::Date, QVariant(QStringLiteral("2000-01-02")), PgOid::Date, false, 1,
     "00 00 00 01"},
    {"TimestampFromIsoText", PgOid::Timestamp, QVariant(QStringLiteral("2000-01-02 12:00:00")),
     PgOid::Timestamp, false, 1, "00 00 00 1e 2c c3 10 00"},
    {"TimestampFromIsoTextWithT", PgOid::Timestamp, QVariant(QStringLiteral("2000-01-02T12:00")),
     PgOid::Timestamp, false, 1, "00 00 00 1e 2c c3 10 00"},
    {"DateFromImpossibleIsoTextIsNull", PgOid::Date, QVariant(QStringLiteral("2000-13-02")), PgOid::Date,
     true, 1, ""},
    {"DateFromEmptyTextIsNull", PgOid::Timestamp, QVariant(QString()), PgOid::Timestamp, true, 1, ""},
    {"TimestampFromQDateTime", PgOid::Timestamp, QVariant(QDateTime(QDate(2000, 1, 2), QTime(12, 0))),
     PgOid::Timestamp, false, 1, "00 00 00 1e 2c c3 10 00"},
    {"NumericFromDouble", PgOid::Numeric, QVariant(12.5), PgOid::Numeric, false, 0, "31 32 2e 35"},
    {"NumericFromLargeIntegerKeepsDigits", PgOid::Numeric, QVariant(qlonglong(1234567890123456789LL)),
     PgOid::Numeric, false, 0, "31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39"},
    {"ByteaFromBytes", PgOid::Bytea, QVariant(QByteArray("\x00\x01", 2)), PgOid::Bytea, false, 1, "00 01"},
    {"ByteaFromOtherIsNull", PgOid::Bytea, QVariant(3), PgOid::Bytea, true, 1, ""},
    {"UnknownOidInt", 0, QVariant(7), PgOid::Int4, false, 1, "00 00 00 07"},
    {"UnknownOidLongLong", 0, QVariant(qlonglong(7)), PgOid::Int8, false, 1, "00 00 00 00 00 00 00 07"},
    {"UnknownOidBool", 0, QVariant(true), PgOid::Bool, false, 1, "01"},
    {"UnknownOidGuidText", 0, QVariant(QStringLiteral("00000001-0002-0003-0405-060708090a0b")), PgOid::Uuid,
     false, 1, "00 00 00 01 00 02 00 03 04 05 06 07 08 09 0a 0b"},
    {"UnknownOidEmptyGuidTextIsText", 0, QVariant(QStringLiteral("{00000000-0000-0000-0000-000000000000}")),
     PgOid::VarChar, false, 1,
     "7b 30 30 30 30 30 30 30 30 2d 30 30 30 30 2d 30 30 30 30 2d 30 30 30 30 2d 30 30 30 30 30 30 30 30 30 "
     "30 30 "
     "30 7d"},
    {"UnknownOidText", 0, QVariant(QStringLiteral("é")), PgOid::VarChar, false, 1, "c3 a9"},
};
INSTANTIATE_TEST_SUITE_P(Params, Variant, ::testing::ValuesIn(kVariants),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A whole number the declared integer type cannot hold is refused as the server refuses it
// (22003), whichever writer sends it; the limits themselves go through.
struct RangeCase {
    const char *name;
    Oid declared;
    // For the "Later" rows this also sets the type, so that the refusal comes from the conversion
    // and still happens inside the test's try block.
    std::function<void(TKvPgParam &)> write;
    const char *hex;            // nullptr: refused
    // Needed by rows whose declared type is 0: the choice in the test would otherwise fall through
    // to "bigint".
    const char *type = nullptr; // the type named by the refusal, when not the declared one
};

void PrintTo(const RangeCase &c, std::ostream *os) {
    *os << c.name;
}

class Range : public ::testing::TestWithParam<RangeCase> {};

// Wrapping would store a wrong number silently: 65537 cut to 16 bits is 1, and 2 to the power 40
// cut to 32 bits is 0.
TEST_P(Range, OutOfTheTypeIsRefusedNeverWrapped) {
    const RangeCase &c = GetParam();
    // A recognizable name, because the refusal has to tell the user which parameter is at fault.
    TKvPgParam p("quantite");
    p.SetOidType(c.declared);
    // Rows with bytes are the accepted ones. They return early, so everything below deals with
    // refusals.
    if (c.hex) {
        c.write(p);
        EXPECT_EQ(Hex(p.Buffer()), QString::fromLatin1(c.hex));
        EXPECT_EQ(p.OidType(), c.declared);
        return;
    }
    // Caught by hand instead of with EXPECT_THROW, as the SQL state and the message are checked as
    // well.
    try {
        c.write(p);
        // Reached when the write was accepted. The bytes are printed, so a wrapped value shows at
        // once.
        ADD_FAILURE() << "sent " << Hex(p.Buffer()).toStdString();
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("22003"));
        // The server's own names for the types, as they appear at the end of the message.
        const char *type = c.type                      ? c.type
                           : c.declared == PgOid::Int2 ? "smallint"
                           : c.declared == PgOid::Int4 ? "integer"
                                                       : "bigint";
        EXPECT_TRUE(e.Message().contains(QStringLiteral("quantite"))) << e.Message().toStdString();
        EXPECT_TRUE(
            e.Message().endsWith(QStringLiteral("dépasse les limites du type %1.").arg(QLatin1String(type))))
            << e.Message().toStdString();
    }
}

// Each limit is tried together with its nearest neighbour outside. Doubles are rounded before the
// check: 32767.5 goes to the even 32768 and is refused, while 32766.5 goes to 32766, hex 7ffe, and
// passes. For bigint, 9.3e18 exceeds the maximum of about 9.22e18, and an unsigned 1 shifted by 63
// is exactly one too many. NaN and infinity are refused like any number that doesn't fit.
const RangeCase kRanges[] = {
    // smallint
    {"Int2Max", PgOid::Int2, [](TKvPgParam &p) { p.SetAsInteger(32767); }, "7f ff"},
    {"Int2Min", PgOid::Int2, [](TKvPgParam &p) { p.SetAsInt64(-32768); }, "80 00"},
    {"Int2IntegerAbove", PgOid::Int2, [](TKvPgParam &p) { p.SetAsInteger(32768); }, nullptr},
    {"Int2IntegerBelow", PgOid::Int2, [](TKvPgParam &p) { p.SetAsInteger(-32769); }, nullptr},
    {"Int2Int64", PgOid::Int2, [](TKvPgParam &p) { p.SetAsInt64(65537); }, nullptr},
    {"Int2Text", PgOid::Int2, [](TKvPgParam &p) { p.SetValue(QStringLiteral("70000")); }, nullptr},
    {"Int2VariantInt", PgOid::Int2, [](TKvPgParam &p) { p.SetValue(QVariant(-40000)); }, nullptr},
    {"Int2DoubleRoundedAbove", PgOid::Int2, [](TKvPgParam &p) { p.SetAsDouble(32767.5); }, nullptr},
    {"Int2DoubleRoundedInside", PgOid::Int2, [](TKvPgParam &p) { p.SetAsDouble(32766.5); }, "7f fe"},
    {"Int2FromInt4Later", 0,
     [](TKvPgParam &p) {
         // Accepted at this point: with no declared type the value is an Int4, which holds 70000.
         p.SetAsInteger(70000);
         // The refusal is raised here, when the value has to shrink to 16 bits.
         p.SetOidType(PgOid::Int2);
     },
     nullptr, "smallint"},
    // integer
    {"Int4Max", PgOid::Int4, [](TKvPgParam &p) { p.SetValue(QStringLiteral(" 2147483647 ")); },
     "7f ff ff ff"},
    {"Int4Min", PgOid::Int4, [](TKvPgParam &p) { p.SetAsInt64(-2147483648LL); }, "80 00 00 00"},
    {"Int4Int64Above", PgOid::Int4, [](TKvPgParam &p) { p.SetAsInt64(2147483648LL); }, nullptr},
    {"Int4Int64Below", PgOid::Int4, [](TKvPgParam &p) { p.SetAsInt64(-2147483649LL); }, nullptr},
    {"Int4Text", PgOid::Int4, [](TKvPgParam &p) { p.SetValue(QStringLiteral("3000000000")); }, nullptr},
    {"Int4VariantLongLong", PgOid::Int4, [](TKvPgParam &p) { p.SetValue(QVariant(qlonglong(1) << 40)); },
     nullptr},
    {"Int4Single", PgOid::Int4, [](TKvPgParam &p) { p.SetAsSingle(1e10f); }, nullptr},
    {"Int4NotANumber", PgOid::Int4, [](TKvPgParam &p) { p.SetAsDouble(std::nan("")); }, nullptr},
    {"Int4FromTextLater", 0,
     [](TKvPgParam &p) {
         // Kept as text for now, so its size doesn't matter yet.
         p.SetAsString(QStringLiteral("3000000000"));
         // The text is read as a number here, and 3000000000 is above 2147483647.
         p.SetOidType(PgOid::Int4);
     },
     nullptr, "integer"},
    // bigint: what no 64-bit integer holds
    {"Int8Max", PgOid::Int8, [](TKvPgParam &p) { p.SetValue(QStringLiteral("9223372036854775807")); },
     "7f ff ff ff ff ff ff ff"},
    {"Int8TextAbove", PgOid::Int8, [](TKvPgParam &p) { p.SetValue(QStringLiteral("9223372036854775808")); },
     nullptr},
    {"Int8TextBelow", PgOid::Int8, [](TKvPgParam &p) { p.SetValue(QStringLiteral("-99999999999999999999")); },
     nullptr},
    {"Int8UnsignedAbove", PgOid::Int8, [](TKvPgParam &p) { p.SetValue(QVariant(qulonglong(1) << 63)); },
     nullptr},
    {"Int8Double", PgOid::Int8, [](TKvPgParam &p) { p.SetAsDouble(9.3e18); }, nullptr},
    {"Int8Infinite", PgOid::Int8, [](TKvPgParam &p) { p.SetValue(QVariant(-HUGE_VAL)); }, nullptr},
    // a text that is no number at all stays 0, as it always was
    {"Int4TextNoNumber", PgOid::Int4, [](TKvPgParam &p) { p.SetValue(QStringLiteral("pas_un_nombre")); },
     "00 00 00 00"},
};
INSTANTIATE_TEST_SUITE_P(Params, Range, ::testing::ValuesIn(kRanges),
                         [](const auto &info) { return std::string(info.param.name); });

// One parameter is rewritten again and again, so each step also checks that nothing of the
// previous type remains in what the readers return.
TEST(ParamValue, ReadersOfTheParameterFollowItsType) {
    TKvPgParam p("p");
    p.SetAsInt64(-5);
    EXPECT_EQ(p.AsString(), QStringLiteral("-5"));
    EXPECT_EQ(p.Value(), QVariant(qlonglong(-5)));
    p.SetAsBoolean(true);
    EXPECT_EQ(p.AsString(), QStringLiteral("true"));
    // A leap day with 8 milliseconds: the text must pad them to three digits, .008.
    p.SetAsDateTime(DateTime::EncodeDateTime(2024, 2, 29, 13, 5, 7, 8));
    EXPECT_EQ(p.AsString(), QStringLiteral("2024-02-29 13:05:07.008"));
    // AsDate gives the whole timestamp back, time of day included.
    EXPECT_DOUBLE_EQ(p.AsDate(), DateTime::EncodeDateTime(2024, 2, 29, 13, 5, 7, 8));
    p.SetAsTime(DateTime::EncodeTime(1, 2, 3, 4));
    EXPECT_EQ(p.AsString(), QStringLiteral("01:02:03.004"));
    // The same text is true as a boolean and 0 as an integer, since "yes" is not a number.
    p.SetAsString(QStringLiteral("yes"));
    EXPECT_TRUE(p.AsBoolean());
    EXPECT_EQ(p.AsInteger(), 0);
    // The parameter still holds "yes" at this point. The next write replaces it with the digits of
    // 12.5 sent as text, which both readers below must understand.
    p.SetOidType(PgOid::Numeric);
    p.SetAsDouble(12.5);
    EXPECT_DOUBLE_EQ(p.AsDouble(), 12.5);
    EXPECT_EQ(p.AsString(), QStringLiteral("12.5"));
    // On NULL the readers raise nothing: they give an empty string, an invalid variant and an
    // empty GUID.
    p.SetNull();
    EXPECT_EQ(p.AsString(), QString());
    EXPECT_FALSE(p.Value().isValid());
    EXPECT_TRUE(p.AsGuid().IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Round trips through the server: the server's own text of what each encoder sent.
class ParamRoundTrip : public PgDatabaseTest {
protected:
    // Hides the base class function of the same name, and googletest calls just this one, so the
    // base version has to be called explicitly.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        // Kept so that suites running later in the same process get their own time zone back.
        FOldTz = qgetenv("TZ");
        qputenv("TZ", "Africa/Algiers"); // UTC+1 all year
        // Makes the C library read TZ again; setting the variable alone may leave the old zone in
        // use.
        tzset();
    }
    static void TearDownTestSuite() {
        // A null array means TZ was not set at all, which is different from set but empty, and
        // each is restored as it was.
        if (FOldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", FOldTz);
        // Must follow the restoration, for the same reason as in the setup. The base teardown
        // comes last, mirroring the setup order.
        tzset();
        PgDatabaseTest::TearDownTestSuite();
    }
    // Static because the suite-level functions are static, and inline so that it needs no separate
    // definition.
    static inline QByteArray FOldTz;
};

struct RoundTripCase {
    const char *name;
    // The SQL type put into the cast, modifiers included, as in numeric(15,2).
    const char *type;
    std::function<void(TKvPgParam &)> write;
    // What the server prints for the value in a UTC session.
    const char *serverText;
    // Left null when there is no reader to check or when its text would differ from the server's.
    std::function<QString(TKvPgSql &)> readBack; // the value read back by a reader, as text
};

void PrintTo(const RoundTripCase &c, std::ostream *os) {
    *os << c.name;
}

// The database fixture supplies the connection and the time zone, so the case type is added
// through the interface class instead of TestWithParam.
class RoundTrip : public ParamRoundTrip, public ::testing::WithParamInterface<RoundTripCase> {};

// All sixteen bytes differ, so any swap in the byte order of a group would show up in the text.
const TGUID kGuid = TextToGuid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

TEST_P(RoundTrip, ServerReadsWhatWasSentAndTheReaderGivesItBack) {
    const RoundTripCase &c = GetParam();
    auto db = Connect();
    // Fixes how timestamptz is printed. The process itself runs at UTC+1, so a missing or doubled
    // conversion from local time moves the result by an hour.
    db->ExecuteDirect("SET TimeZone = 'UTC'");
    // :v occurs twice but is one parameter, so a single write feeds both columns. Column v is read
    // by the reader under test, and t is the server's own rendering, independent of our decoding.
    const QString sql = QStringLiteral("SELECT :v::%1 AS v, (:v::%1)::text AS t").arg(QLatin1String(c.type));
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(db.get(), sql));
    // Written before Execute, on the parameter that CreateRead took from the SQL.
    c.write(*q->ParamByName("v"));
    q->Execute();
    EXPECT_EQ(q->AsString("t"), QString::fromUtf8(c.serverText));
    // The encoder is already checked by the server's text; this adds the decoder, against the same
    // expected string.
    if (c.readBack) {
        EXPECT_EQ(c.readBack(*q), QString::fromUtf8(c.serverText));
    }
}

// 13:45:30 local time at UTC+1 is stored as 12:45:30 UTC in a timestamptz, while a plain timestamp
// keeps 13:45:30. char(3) pads "ab" with a space, which the cast to text removes. jsonb is printed
// in the server's own layout, with a space after the colon, while json comes back exactly as sent.
const RoundTripCase kRoundTrips[] = {
    {"Bool", "bool", [](TKvPgParam &p) { p.SetAsBoolean(true); }, "true",
     [](TKvPgSql &q) { return QString::fromLatin1(q.AsBoolean(0) ? "true" : "false"); }},
    {"Bytea", "bytea",
     [](TKvPgParam &p) {
         // The literal is split because a hex escape takes as many hex digits as follow: joined,
         // \x01 would swallow "ab". The length is given because the first byte is zero and would
         // otherwise end the string.
         p.SetAsBytes(QByteArray("\x00\x01"
                                 "ab",
                                 4));
     },
     "\\x00016162", nullptr},
    {"Int8", "int8", [](TKvPgParam &p) { p.SetAsInt64(-9000000000LL); }, "-9000000000",
     [](TKvPgSql &q) { return QString::number(q.AsInt64(0)); }},
    {"Int2", "int2", [](TKvPgParam &p) { p.SetAsSmallInt(-12); }, "-12",
     [](TKvPgSql &q) { return QString::number(q.AsInt16(0)); }},
    {"Int4", "int4", [](TKvPgParam &p) { p.SetAsInteger(123456); }, "123456",
     [](TKvPgSql &q) { return QString::number(q.AsInt32(0)); }},
    {"Text", "text", [](TKvPgParam &p) { p.SetAsString(QStringLiteral("été")); }, "été",
     [](TKvPgSql &q) { return q.AsString(0); }},
    {"Json", "json", [](TKvPgParam &p) { p.SetJson(QStringLiteral("{\"a\": \"é\"}")); }, "{\"a\": \"é\"}",
     [](TKvPgSql &q) { return q.AsJsonb(0); }},
    {"Float4", "float4", [](TKvPgParam &p) { p.SetAsSingle(1.5f); }, "1.5",
     [](TKvPgSql &q) { return QString::number(q.AsFloat32(0)); }},
    {"Float8", "float8", [](TKvPgParam &p) { p.SetAsDouble(-2.25); }, "-2.25",
     [](TKvPgSql &q) { return QString::number(q.AsFloat64(0)); }},
    {"BpChar", "char(3)", [](TKvPgParam &p) { p.SetAsString(QStringLiteral("ab")); }, "ab", nullptr},
    {"VarChar", "varchar", [](TKvPgParam &p) { p.SetAsString(QStringLiteral("x")); }, "x",
     [](TKvPgSql &q) { return q.AsString(0); }},
    {"Date", "date", [](TKvPgParam &p) { p.SetAsDate(DateTime::EncodeDate(2024, 2, 29)); }, "2024-02-29",
     [](TKvPgSql &q) { return DateTime::ToQDate(q.AsDate(0)).toString(Qt::ISODate); }},
    {"Time", "time", [](TKvPgParam &p) { p.SetAsTime(DateTime::EncodeTime(13, 45, 30, 250)); }, "13:45:30.25",
     [](TKvPgSql &q) { return DateTime::ToQDateTime(q.AsDateTime(0)).time().toString("HH:mm:ss.z"); }},
    {"Timestamp", "timestamp",
     [](TKvPgParam &p) { p.SetAsDateTime(DateTime::EncodeDateTime(2024, 2, 29, 13, 45, 30)); },
     "2024-02-29 13:45:30",
     [](TKvPgSql &q) { return DateTime::ToQDateTime(q.AsDateTime(0)).toString("yyyy-MM-dd HH:mm:ss"); }},
    {"TimestampTzFromLocalTime", "timestamptz",
     [](TKvPgParam &p) { p.SetAsDateTimeTZ(DateTime::EncodeDateTime(2024, 2, 29, 13, 45, 30)); },
     "2024-02-29 12:45:30+00", nullptr},
    {"NumericFromDouble", "numeric", [](TKvPgParam &p) { p.SetAsDouble(12345.678); }, "12345.678",
     [](TKvPgSql &q) { return QString::number(q.AsNumeric(0), 'f', 3); }},
    {"NumericFromText", "numeric(15,2)", [](TKvPgParam &p) { p.SetAsString(QStringLiteral("-0.01")); },
     "-0.01", [](TKvPgSql &q) { return QString::number(q.AsNumeric(0), 'f', 2); }},
    {"NumericFromInt64", "numeric", [](TKvPgParam &p) { p.SetAsInt64(1234567890123456789LL); },
     "1234567890123456789", nullptr},
    {"Uuid", "uuid", [](TKvPgParam &p) { p.SetAsGuid(kGuid); }, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
     [](TKvPgSql &q) { return GuidToText(q.AsUuid(0)); }},
    {"UuidFromText", "uuid",
     [](TKvPgParam &p) { p.SetAsString(QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}")); },
     "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", nullptr},
    {"Jsonb", "jsonb", [](TKvPgParam &p) { p.SetJsonb(QStringLiteral("{\"a\":1}")); }, "{\"a\": 1}",
     [](TKvPgSql &q) { return q.AsJsonb(0); }},
    {"VariantDateOnTimestampTz", "timestamptz",
     [](TKvPgParam &p) { p.SetValue(QStringLiteral("29/02/2024 13:45")); }, "2024-02-29 12:45:00+00",
     nullptr},
};
// The type names in the test suffixes make it plain which encoder failed when a server run breaks.
INSTANTIATE_TEST_SUITE_P(Params, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto &info) { return std::string(info.param.name); });

// The other tests look at the flag kept on our side; this one asks the server whether it received
// NULL.
TEST_F(ParamRoundTrip, NullParameterIsSqlNull) {
    auto db = Connect();
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(db.get(), "SELECT :v::int4 IS NULL"));
    // A zero date is one of the inputs that mean "no value", so a NULL must reach the server even
    // though the SQL casts to int4.
    q->ParamByName("v")->SetAsDate(0);
    q->Execute();
    EXPECT_TRUE(q->AsBoolean(0));
}

} // namespace
