// The JSON filter object of the list functions: order, duplicates, null rules, escapes, number
// and date texts, and its binding to jsonb, json and text placeholders on the real server.

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/FormatSettings.h"
#include "tests/support/PgTest.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QUuid>
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <limits>

namespace {

// Written in upper case with braces, while the expected JSON has lower case and no braces, so the
// tests also cover the change of form.
const TGUID G = TextToGuid(QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));

TEST(JsonParams, KeepsOrderAndWritesCompactly) {
    // New() gives a smart pointer and Add a reference to the same object, hence one arrow and then
    // dots. The temporary lives until the end of the statement, after ToJson has returned its
    // text. The last argument of the date says whether the time is written too: false gives the
    // day alone.
    const QString json = TKvPgJsonParams::New()
                             ->Add(QStringLiteral("codeperiode"), 3)
                             .Add(QStringLiteral("datedeb"), DateTime::EncodeDate(2024, 1, 31), false)
                             .AddNull(QStringLiteral("catfacts"))
                             .ToJson();
    EXPECT_EQ(json, QStringLiteral(R"({"codeperiode":3,"datedeb":"2024-01-31","catfacts":null})"));
    EXPECT_EQ(TKvPgJsonParams::New()->ToJson(), QStringLiteral("{}"));
}

TEST(JsonParams, LastAdditionOfANameWinsAtTheEnd) {
    auto p = TKvPgJsonParams::New();
    // Adding a name again removes its first entry and puts the new one last: a=1, b=2, a=3 gives
    // b, then a. A name therefore appears once in the object.
    p->Add(QStringLiteral("a"), 1).Add(QStringLiteral("b"), 2).Add(QStringLiteral("a"), 3);
    EXPECT_EQ(p->ToJson(), QStringLiteral(R"({"b":2,"a":3})"));
    p->Add(QStringLiteral("A"), 4);
    EXPECT_EQ(p->ToJson(), QStringLiteral(R"({"b":2,"a":3,"A":4})")) << "names compare with case";
    p->Clear().Add(QStringLiteral("z"), true);
    EXPECT_EQ(p->ToJson(), QStringLiteral(R"({"z":true})"));
}

// One addition and the JSON expected for it. The function has to add under the name K, since the
// test compares the whole object and not just the value.
struct NullCase {
    const char *name;
    std::function<void(IKvPgJsonParams &)> add;
    // Raw JSON, so a text case includes its own quotes.
    const char *json; // the value written for "k"
};
// Lets GoogleTest print the case name, as the structure holds a function that has no readable
// form.
void PrintTo(const NullCase &c, std::ostream *os) {
    *os << c.name;
}

class JsonParamsValues : public ::testing::TestWithParam<NullCase> {};

TEST_P(JsonParamsValues, WritesTheValue) {
    auto p = TKvPgJsonParams::New();
    GetParam().add(*p);
    EXPECT_EQ(p->ToJson(), QStringLiteral("{\"k\":%1}").arg(QString::fromUtf8(GetParam().json)));
}

// A constant of the namespace, which the lambdas of the table can use without capturing it.
const QString K = QStringLiteral("k");

INSTANTIATE_TEST_SUITE_P(
    Table, JsonParamsValues,
    ::testing::Values(
        NullCase{"empty_guid", [](IKvPgJsonParams &p) { p.Add(K, TGUID{}); }, "null"},
        NullCase{"guid_lower_case", [](IKvPgJsonParams &p) { p.Add(K, G); },
                 "\"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\""},
        NullCase{"date_zero", [](IKvPgJsonParams &p) { p.Add(K, TDateTime(0), false); }, "null"},
        NullCase{"date_negative", [](IKvPgJsonParams &p) { p.Add(K, TDateTime(-5), true); }, "null"},
        NullCase{"empty_text", [](IKvPgJsonParams &p) { p.Add(K, QString()); }, "\"\""},
        NullCase{"empty_text_null_if_empty", [](IKvPgJsonParams &p) { p.Add(K, QString(), true); }, "null"},
        NullCase{"text_null_if_empty_kept", [](IKvPgJsonParams &p) { p.Add(K, "x", true); }, "\"x\""},
        NullCase{"typed_text_empty", [](IKvPgJsonParams &p) { p.Add(K, kjtGuid, QString()); }, "\"\""},
        NullCase{"variant_invalid", [](IKvPgJsonParams &p) { p.Add(K, kjtInteger, QVariant()); }, "null"},
        NullCase{"variant_null",
                 [](IKvPgJsonParams &p) { p.Add(K, kjtString, QVariant::fromValue(nullptr)); }, "null"},
        NullCase{"variant_string_empty", [](IKvPgJsonParams &p) { p.Add(K, kjtString, QVariant(QString())); },
                 "\"\""},
        NullCase{"variant_guid_not_a_guid",
                 [](IKvPgJsonParams &p) { p.Add(K, kjtGuid, QVariant(QStringLiteral("abc"))); }, "null"},
        NullCase{"variant_guid_empty",
                 [](IKvPgJsonParams &p) {
                     p.Add(K, kjtGuid, QVariant(QStringLiteral("{00000000-0000-0000-0000-000000000000}")));
                 },
                 "null"},
        NullCase{"variant_guid_braced",
                 [](IKvPgJsonParams &p) { p.Add(K, kjtGuid, QVariant(GUIDToString(G))); },
                 "\"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\""},
        NullCase{"variant_quuid",
                 [](IKvPgJsonParams &p) { p.Add(K, kjtGuid, QVariant(QUuid(GUIDToString(G)))); },
                 "\"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\""},
        NullCase{"variant_date_zero", [](IKvPgJsonParams &p) { p.Add(K, kjtDate, QVariant(0.0)); }, "null"},
        NullCase{"variant_qdate", [](IKvPgJsonParams &p) { p.Add(K, kjtDate, QVariant(QDate(2024, 1, 31))); },
                 "\"2024-01-31\""},
        NullCase{"variant_iso_text_date",
                 [](IKvPgJsonParams &p) { p.Add(K, kjtDate, QVariant(QStringLiteral("2024-02-29"))); },
                 "\"2024-02-29\""},
        NullCase{"variant_int_text",
                 [](IKvPgJsonParams &p) { p.Add(K, kjtInteger, QVariant(QStringLiteral(" 12 "))); }, "12"},
        NullCase{"variant_int_rounds_half_even",
                 [](IKvPgJsonParams &p) { p.Add(K, kjtInteger, QVariant(2.5)); }, "2"},
        NullCase{"variant_int64",
                 [](IKvPgJsonParams &p) { p.Add(K, kjtInt64, QVariant(qint64(9000000000))); }, "9000000000"},
        NullCase{"variant_float_from_int", [](IKvPgJsonParams &p) { p.Add(K, kjtFloat, QVariant(3)); },
                 "3.0"},
        NullCase{"variant_bool_text",
                 [](IKvPgJsonParams &p) { p.Add(K, kjtBoolean, QVariant(QStringLiteral("True"))); }, "true"},
        NullCase{"variant_bool_number", [](IKvPgJsonParams &p) { p.Add(K, kjtBoolean, QVariant(0)); },
                 "false"},
        NullCase{"typed_int_ignores_type", [](IKvPgJsonParams &p) { p.Add(K, kjtString, 7); }, "7"},
        NullCase{
            "typed_double_as_date",
            [](IKvPgJsonParams &p) { p.Add(K, kjtDate, DateTime::EncodeDateTime(2024, 1, 31, 10, 0, 0)); },
            "\"2024-01-31\""},
        NullCase{"typed_double_as_number", [](IKvPgJsonParams &p) { p.Add(K, kjtFloat, 45322.5); },
                 "45322.5"},
        NullCase{"int_negative", [](IKvPgJsonParams &p) { p.Add(K, -42); }, "-42"},
        NullCase{"int64", [](IKvPgJsonParams &p) { p.Add(K, int64_t(-9000000000)); }, "-9000000000"},
        NullCase{"double_whole_gets_point_zero", [](IKvPgJsonParams &p) { p.Add(K, 3.0); }, "3.0"},
        NullCase{"double_half", [](IKvPgJsonParams &p) { p.Add(K, 2.5); }, "2.5"},
        NullCase{"double_fifteen_digits", [](IKvPgJsonParams &p) { p.Add(K, 0.1 + 0.2); }, "0.3"},
        NullCase{"double_large_exponent", [](IKvPgJsonParams &p) { p.Add(K, 1e20); }, "1e+20"},
        NullCase{"double_not_finite", [](IKvPgJsonParams &p) { p.Add(K, std::nan("")); }, "null"},
        NullCase{"bool_false", [](IKvPgJsonParams &p) { p.Add(K, false); }, "false"},
        NullCase{"escapes", [](IKvPgJsonParams &p) { p.Add(K, QStringLiteral("é\"\\\x01€")); },
                 "\"\\u00e9\\\"\\\\\\u0001\\u20ac\""}));

TEST(JsonParams, VariantThatCannotBeConvertedRaises) {
    // One builder takes all four failures, so the empty object at the end shows that each value is
    // converted before its name is entered.
    auto p = TKvPgJsonParams::New();
    EXPECT_THROW(p->Add(K, kjtInteger, QVariant(QStringLiteral("abc"))), EConvertError);
    // The value is 1099511627776, too large for the 32 bits of kjtInteger. The table's 9000000000
    // passes because it is added as kjtInt64.
    EXPECT_THROW(p->Add(K, kjtInteger, QVariant(qint64(1) << 40)), EConvertError);
    EXPECT_THROW(p->Add(K, kjtDate, QVariant(QStringLiteral("pas une date"))), EConvertError);
    EXPECT_THROW(p->Add(K, kjtBoolean, QVariant(QStringLiteral("peut-être"))), EConvertError);
    EXPECT_EQ(p->ToJson(), QStringLiteral("{}")) << "a failed addition adds nothing";
}

// A day count that is no date (beyond the dates the server keeps, or infinite) reaches the
// builder from a number or a variant: it raises the conversion error and adds nothing.
TEST(JsonParams, ADateOutOfRangeRaisesTheConversionError) {
    const double inf = std::numeric_limits<double>::infinity();
    // The four entries into the date conversion: a TDateTime without and with its time, a double
    // typed as a date, and a variant typed as a date and time. Each must raise the same error, so
    // a new way to add a date belongs in this list.
    const std::vector<std::function<void(IKvPgJsonParams &, double)>> ways = {
        [](IKvPgJsonParams &p, double v) { p.Add(K, TDateTime(v), false); },
        [](IKvPgJsonParams &p, double v) { p.Add(K, TDateTime(v), true); },
        [](IKvPgJsonParams &p, double v) { p.Add(K, kjtDate, v); },
        [](IKvPgJsonParams &p, double v) { p.Add(K, kjtDateTime, QVariant(v)); },
    };
    // The values pass different limits: 2.2e9 is more than a signed 32-bit integer holds, 9.3e18
    // more than a signed 64-bit one, and 1e300 and infinity are far beyond both. A conversion to
    // an integer without a range check first would have an undefined result.
    for (const double v : {1e300, inf, 2.2e9, 9.3e18}) {
        for (size_t i = 0; i < ways.size(); ++i) {
            SCOPED_TRACE(testing::Message() << v << " way " << i);
            auto p = TKvPgJsonParams::New();
            try {
                ways[i](*p, v);
                ADD_FAILURE() << "no error";
            } catch (const EConvertError &e) {
                // The message shows the number with up to fifteen significant digits: 2.2e9
                // appears as 2200000000 and 1e300 as 1e+300.
                EXPECT_EQ(e.Message(),
                          QStringLiteral("'%1' n'est pas une date et heure correcte").arg(v, 0, 'g', 15));
            }
            EXPECT_EQ(p->ToJson(), QStringLiteral("{}"));
        }
    }
    // The last day the server keeps still gives its text.
    EXPECT_EQ(TKvPgJsonParams::New()->Add(K, DateTime::EncodeDate(9999, 12, 31), false).ToJson(),
              QStringLiteral(R"({"k":"9999-12-31"})"));
}

// Sets the process time zone for one test and restores it.
class ZoneGuard {
public:
    // The old value is read by the initialisers, before the body replaces it. The C library keeps
    // its own copy of the zone, so tzset() is needed after each change of the variable.
    explicit ZoneGuard(const char *tz) : FOld(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    // Runs also when a test leaves early, so a failed case does not pass its zone on to the next.
    ~ZoneGuard() {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FOld;
    // qgetenv gives an empty result both for a variable that is unset and for one set to nothing.
    // This flag tells them apart, so that the destructor removes the variable or restores it.
    bool FHad;
};

// A TZ value and the text that the same local time, 5 March 2024 at 14:30:00.007, must give under
// it.
struct ZoneCase {
    const char *tz;
    const char *text;
};
void PrintTo(const ZoneCase &c, std::ostream *os) {
    *os << c.tz;
}

class JsonParamsZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(JsonParamsZones, DateTimeCarriesTheLocalOffset) {
    // Must be built before the date is added and live past ToJson(), because the offset comes from
    // the zone of the process.
    ZoneGuard zone(GetParam().tz);
    auto p = TKvPgJsonParams::New();
    p->Add(K, DateTime::EncodeDateTime(2024, 3, 5, 14, 30, 0, 7), true);
    EXPECT_EQ(p->ToJson(), QStringLiteral("{\"k\":\"%1\"}").arg(QString::fromUtf8(GetParam().text)));
}

// POSIX zone texts count the other way round from ISO offsets: "CET-1" is one hour ahead of UTC
// and gives +01:00, "<-03>3" gives -03:00, and a zero offset is written as Z. None of the texts
// has a daylight saving rule, so the date chosen does not change the offset.
INSTANTIATE_TEST_SUITE_P(Table, JsonParamsZones,
                         ::testing::Values(ZoneCase{"UTC0", "2024-03-05T14:30:00.007Z"},
                                           ZoneCase{"CET-1", "2024-03-05T14:30:00.007+01:00"},
                                           ZoneCase{"<-03>3", "2024-03-05T14:30:00.007-03:00"},
                                           ZoneCase{"IST-5:30", "2024-03-05T14:30:00.007+05:30"}));

// Numbers keep "." whatever the regional and C-library separators are.
TEST(JsonParams, DecimalPointWhateverTheRegionalSeparator) {
    // A full copy, since both separators are changed below. Three independent settings are at
    // play, those of the platform layer, of Qt and of the C library, and each is saved and
    // restored.
    TFormatSettings saved = FormatSettings();
    const QLocale savedLocale;
    // With a null name setlocale only reports the current locale. The text is copied into a string
    // because a later setlocale call may overwrite the buffer it points to.
    const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    FormatSettings().ThousandSeparator = QChar(0x00A0);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Algeria));
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"); // when the machine has it

    auto p = TKvPgJsonParams::New();
    // A text converted to a number may use the regional comma or the point: "2,25" and "7.5" are
    // both accepted while the comma is set. The output has the point in either case.
    p->Add(QStringLiteral("taux"), 1234.5)
        .Add(QStringLiteral("qte"), kjtFloat, QVariant(QStringLiteral("2,25")))
        .Add(QStringLiteral("prix"), kjtFloat, QVariant(QStringLiteral("7.5")));
    // The text is made while the changed settings are in force, then kept, so that everything is
    // restored before the expectation runs.
    const QString json = p->ToJson();

    std::setlocale(LC_NUMERIC, savedC.c_str());
    QLocale::setDefault(savedLocale);
    FormatSettings() = saved;
    EXPECT_EQ(json, QStringLiteral(R"({"taux":1234.5,"qte":2.25,"prix":7.5})"));
}

// ---- binding on the server -------------------------------------------------------------------

class JsonParamsApply : public PgDatabaseTest {
protected:
    // The base class prepares the test's database first, and Connect() then opens the connection
    // that the statements below use.
    void SetUp() override {
        PgDatabaseTest::SetUp();
        db = Connect();
    }
    // A new object for each call, with the same content, so two calls can be compared. The name
    // has accents, quotes and a semicolon to test the way through JSON and SQL, and the other
    // members cover an integer, a decimal, an id and a null.
    IKvPgJsonParamsPtr Sample() const {
        auto p = TKvPgJsonParams::New();
        p->Add(QStringLiteral("nom"), QStringLiteral("Élodie \"B\" ; café"))
            .Add(QStringLiteral("codeperiode"), 3)
            .Add(QStringLiteral("taux"), 2.5)
            .Add(QStringLiteral("codeclis"), G)
            .AddNull(QStringLiteral("catfacts"));
        return p;
    }
    std::unique_ptr<TKvPgDataBase> db;
};

// One kind of placeholder. Its query must return two columns, the name and then the other four
// members joined by "|", because the test compares both.
struct PlaceholderCase {
    const char *name;
    const char *sql; // reads the object back through its placeholder :param
    Oid oid;         // the parameter's type after preparation
    // True when the bound value starts with the version byte 1 that PostgreSQL's binary form of
    // jsonb puts before the text. The json and text forms have no such byte.
    bool versionByte;
};
void PrintTo(const PlaceholderCase &c, std::ostream *os) {
    *os << c.name;
}

// The parameter comes through WithParamInterface because JsonParamsApply is already a GoogleTest
// fixture. TestWithParam would bring in a second Test base.
class JsonParamsPlaceholder : public JsonParamsApply,
                              public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(JsonParamsPlaceholder, ServerReadsTheSameObject) {
    const PlaceholderCase &c = GetParam();
    TKvPgSql q(db.get());
    q.SQL().SetText(QString::fromUtf8(c.sql));
    // Called on a statement that is not prepared yet. The type of the placeholder is known once
    // the server has prepared it, and the form of the value, with or without the version byte,
    // depends on that type.
    Sample()->ApplyTo(&q, QStringLiteral("param"));
    EXPECT_TRUE(q.IsPrepared()) << "ApplyTo prepares the statement";
    TKvPgParam *p = q.Params().FindParam(QStringLiteral("param"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->OidType(), c.oid);
    EXPECT_EQ(p->Buffer().startsWith('\x01'), c.versionByte);
    q.Execute();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(std::as_const(q).AsString(0), QStringLiteral("Élodie \"B\" ; café"));
    // The null member is read with ->, which gives a JSON null whose text is "null". With ->> it
    // would be an SQL null, which concat_ws leaves out, and the last part would be missing. The id
    // is read with ->> so as to lose its quotes.
    EXPECT_EQ(std::as_const(q).AsString(1),
              QStringLiteral("3|2.5|0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9|null"));
}

// The cast right after :param sets the type the server reports for it. In the last case that is
// text, and the change to jsonb happens on the server afterwards.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonParamsPlaceholder,
    ::testing::Values(
        PlaceholderCase{
            "jsonb",
            "select j->>'nom', concat_ws('|', j->'codeperiode', j->'taux', j->>'codeclis', j->'catfacts') "
            "from (select :param::jsonb as j) s",
            PgOid::Jsonb, true},
        PlaceholderCase{
            "json",
            "select j->>'nom', concat_ws('|', j->'codeperiode', j->'taux', j->>'codeclis', j->'catfacts') "
            "from (select :param::json as j) s",
            PgOid::Json, false},
        PlaceholderCase{
            "text",
            "select j->>'nom', concat_ws('|', j->'codeperiode', j->'taux', j->>'codeclis', j->'catfacts') "
            "from (select (:param::text)::jsonb as j) s",
            PgOid::Text, false}));

TEST_F(JsonParamsApply, KeyOrderReachesAFunctionAsWritten) {
    // A json (not jsonb) value keeps the text, so the server sees the members in the order added.
    TKvPgSql q(db.get());
    // With jsonb the server would sort the keys by length and then by bytes, giving
    // nom,taux,catfacts,codeclis,codeperiode, and the order of the additions would be lost.
    q.SQL().SetText(QStringLiteral("select string_agg(key, ',') from json_each(:p_params::json)"));
    Sample()->ApplyTo(&q, QStringLiteral("p_params"));
    q.Execute();
    EXPECT_EQ(std::as_const(q).AsString(0), QStringLiteral("nom,codeperiode,taux,codeclis,catfacts"));
}

TEST_F(JsonParamsApply, MissingPlaceholderIsAddedAndNullTargetsIgnored) {
    TKvPgSql q(db.get());
    q.SQL().SetText(QStringLiteral("select 1"));
    // The statement has no :param, so preparation gives no type for it. ApplyTo adds the parameter
    // all the same and does not raise.
    Sample()->ApplyTo(&q, QStringLiteral("param"));
    TKvPgParam *p = q.Params().FindParam(QStringLiteral("param"));
    ASSERT_NE(p, nullptr);
    // The first byte is skipped because a parameter without a type from the server gets the jsonb
    // form, with its version byte in front of the text.
    EXPECT_EQ(QString::fromUtf8(p->Buffer().mid(1)), Sample()->ToJson());

    // The casts give each null its pointer type, so that the calls name the overload for a
    // parameter and the one for a statement.
    EXPECT_NO_THROW(Sample()->ApplyTo(static_cast<TKvPgParam *>(nullptr)));
    EXPECT_NO_THROW(Sample()->ApplyTo(static_cast<TKvPgSql *>(nullptr), QStringLiteral("param")));
}

TEST_F(JsonParamsApply, ApplyToAParameterDirectly) {
    TKvPgSql q(db.get());
    q.SQL().SetText(QStringLiteral("select (:param::jsonb)->>'nom'"));
    // This overload receives a parameter and no statement to prepare, so the caller prepares
    // first. Otherwise the type that decides the form of the value would not be known yet.
    q.Prepare();
    Sample()->ApplyTo(q.Params().FindParam(QStringLiteral("param")));
    q.Execute();
    EXPECT_EQ(std::as_const(q).AsString(0), QStringLiteral("Élodie \"B\" ; café"));
}

TEST_F(JsonParamsApply, PreparingErrorsReachTheCaller) {
    TKvPgSql q(db.get());
    q.SQL().SetText(QStringLiteral("select * from no_such_function(:param::jsonb)"));
    // The unknown function is found while ApplyTo prepares the statement, before any Execute, so a
    // caller must expect server errors from this call too.
    EXPECT_THROW(Sample()->ApplyTo(&q, QStringLiteral("param")), EKvPostgreSQLError);
}

} // namespace
