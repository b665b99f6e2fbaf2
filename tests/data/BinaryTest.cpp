/*
 * Exercises the binary wire codec in two layers. The first tests need no server: they hand-build
 * byte buffers and compare the decoders and encoders with worked values, including what comes back
 * for input that cannot be decoded. The BinaryServer tests then exchange values with a PostgreSQL
 * server, so both ends must agree on the bytes. There, Run stores its result in the fixture's res,
 * and Cell and the PgGet readers work on that result until the next Run replaces it. Tests that
 * depend on local time hold a ZoneGuard, because the time zone is state of the whole process.
 */
#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "tests/support/PgTest.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// Pins the process time zone for the test's lifetime.
class ZoneGuard {
public:
    explicit ZoneGuard(const char *zone) {
        // getenv returns a pointer into the environment, which the setenv below may invalidate, so
        // the old value is copied into FOld first.
        const char *old = std::getenv("TZ");
        FHad = old != nullptr;
        if (FHad)
            FOld = old;
        setenv("TZ", zone, 1);
        // The C library's local-time state follows TZ once tzset has run, so both the change here
        // and the restore in the destructor are followed by it.
        tzset();
    }
    // Puts TZ back exactly as it was. A variable that did not exist is removed rather than set to
    // an empty string, since the two can select different zones.
    ~ZoneGuard() {
        if (FHad)
            setenv("TZ", FOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an absent TZ from one set to an empty string; FOld has a meaning only when this is
    // true.
    bool FHad = false;
    std::string FOld;
};

// Builds a numeric in wire form: four 16-bit header fields (digit count, weight, sign, display
// scale), then base-10000 digits. The digit at index i is worth d * 10000^(weight - i). The count
// is written as given and not taken from the list, which lets a test declare more digits than it
// supplies.
QByteArray NumericBytes(int16_t ndigits, int16_t weight, uint16_t sign,
                        std::initializer_list<uint16_t> digits) {
    QByteArray b;
    PgAppendU16(b, uint16_t(ndigits));
    PgAppendU16(b, uint16_t(weight));
    PgAppendU16(b, sign);
    PgAppendU16(b, 0);
    for (uint16_t d : digits)
        PgAppendU16(b, d);
    return b;
}

TEST(Binary, NumericDecoder) {
    // With weight 1 the digits stand for 1 * 10000 + 2345 + 6780 / 10000, which is 12345.678. The
    // third group is 6780 and not 678 because each group holds four decimal places.
    const QByteArray v = NumericBytes(3, 1, 0x0000, {1, 2345, 6780});
    EXPECT_DOUBLE_EQ(PgNumericToDouble(v.constData(), v.size(), -1), 12345.678);
    const QByteArray n = NumericBytes(3, 1, 0x4000, {1, 2345, 6780});
    EXPECT_DOUBLE_EQ(PgNumericToDouble(n.constData(), n.size(), -1), -12345.678);
    // Sign 0xC000 marks NaN, which yields the caller's default rather than a NaN.
    const QByteArray nan = NumericBytes(0, 0, 0xC000, {});
    EXPECT_EQ(PgNumericToDouble(nan.constData(), nan.size(), -1), -1);
    const QByteArray zero = NumericBytes(0, 0, 0, {});
    EXPECT_EQ(PgNumericToDouble(zero.constData(), zero.size(), -1), 0.0);
    // The header announces three digits but two follow: 12 bytes where 14 are needed. The decoder
    // must notice this and return the default instead of reading past the end.
    const QByteArray shortBuf = NumericBytes(3, 1, 0, {1, 2});
    EXPECT_EQ(PgNumericToDouble(shortBuf.constData(), shortBuf.size(), -7), -7);
    EXPECT_EQ(PgNumericToDouble(nullptr, 0, -7), -7);
    // 10000^78 is 1e312, beyond the largest double (about 1.8e308), so the default comes back and
    // not an infinity.
    const QByteArray huge = NumericBytes(1, 78, 0, {1});
    EXPECT_EQ(PgNumericToDouble(huge.constData(), huge.size(), -7), -7);
    // 10000^-81 is 1e-324, under half the smallest positive double. Underflow gives 0 and not the
    // default, unlike overflow.
    const QByteArray tiny = NumericBytes(1, -81, 0, {1});
    EXPECT_EQ(PgNumericToDouble(tiny.constData(), tiny.size(), -7), 0.0);
    const QByteArray big = NumericBytes(1, 10, 0, {3});
    EXPECT_DOUBLE_EQ(PgNumericToDouble(big.constData(), big.size(), -7), 3e40);
    const QByteArray small = NumericBytes(1, -10, 0, {5});
    EXPECT_DOUBLE_EQ(PgNumericToDouble(small.constData(), small.size(), -7), 5e-40);

    // byte-array entry: offset checks
    QByteArray padded = QByteArray("xx") + v;
    EXPECT_DOUBLE_EQ(PgBytesToNumeric(padded, 2, -1), 12345.678);
    EXPECT_EQ(PgBytesToNumeric(padded, -1, -1), -1);
    // Four bytes remain from this offset, fewer than the eight of the header.
    EXPECT_EQ(PgBytesToNumeric(padded, padded.size() - 4, -1), -1);
}

TEST(Binary, GuidBytesAndTextReaders) {
    const TGUID g = TextToGuid(QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    QByteArray b;
    GuidToPgBytes(g, b);
    // The bytes follow the order of the text digits, with no swapping of the leading groups as in
    // a little-endian GUID layout.
    EXPECT_EQ(b.toHex(), QByteArray("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(PgBytesToGuid(b, 0), g);
    EXPECT_TRUE(PgBytesToGuid(b, 1).IsEmpty()); // 15 bytes left
    // b still holds the 16 bytes of the first call, so a size of 16 shows that the buffer is
    // replaced; appending would give 32.
    GuidToPgBytes(TGUID{}, b);
    EXPECT_EQ(b.size(), 16);

    // The binary form of jsonb starts with a version byte of 1, which is dropped, so a cell
    // holding just that byte reads as empty. Plain json has no such byte and its first character
    // must be kept, as with "[1]" below.
    EXPECT_EQ(PgBytesToJson(QByteArray("\x01", 1), 0), QString());
    EXPECT_EQ(PgBytesToJson(QByteArray("\x01{}"), 0), QStringLiteral("{}"));
    EXPECT_EQ(PgBytesToJson(QByteArray("[1]"), 0), QStringLiteral("[1]"));
    // The offset counts bytes, and the rest is decoded as UTF-8. An offset equal to the size is
    // accepted and gives an empty string.
    EXPECT_EQ(PgBytesToText(QByteArray("abcé"), 2), QStringLiteral("cé"));
    EXPECT_EQ(PgBytesToText(QByteArray("ab"), 2), QString());
}

TEST(Binary, TimeZoneConversionsAroundDaylightSaving) {
    ZoneGuard zone("Europe/Paris");
    using DateTime::EncodeDateTime;
    struct Case {
        TDateTime local, utc;
    } cases[] = {
        {EncodeDateTime(2024, 7, 1, 12, 0, 0), EncodeDateTime(2024, 7, 1, 10, 0, 0)},     // summer
        {EncodeDateTime(2024, 1, 15, 12, 0, 0), EncodeDateTime(2024, 1, 15, 11, 0, 0)},   // winter
        {EncodeDateTime(2024, 3, 31, 2, 30, 0), EncodeDateTime(2024, 3, 31, 0, 30, 0)},   // skipped hour
        {EncodeDateTime(2024, 10, 27, 2, 30, 0), EncodeDateTime(2024, 10, 27, 1, 30, 0)}, // repeated hour
    };
    // A skipped 02:30 is converted with the summer offset (+2, so 00:30 UTC), a repeated 02:30
    // with the winter one (+1, so 01:30 UTC). The tolerance of 1e-9 day is about 0.09 ms.
    for (const Case &c : cases)
        EXPECT_NEAR(LocalToUtcDateTime(c.local), c.utc, 1e-9)
            << DateTime::ToQDateTime(c.local).toString().toStdString();
    // Both instants, one hour apart, show 02:30 on the Paris clock. The way back picks the second,
    // so 00:30 UTC does not survive a round trip through local time.
    EXPECT_NEAR(UtcToLocalDateTime(EncodeDateTime(2024, 10, 27, 0, 30, 0)),
                EncodeDateTime(2024, 10, 27, 2, 30, 0), 1e-9);
    EXPECT_NEAR(UtcToLocalDateTime(EncodeDateTime(2024, 10, 27, 1, 30, 0)),
                EncodeDateTime(2024, 10, 27, 2, 30, 0), 1e-9);
    // Zero passes through both conversions without any offset, so a zero date-time stays
    // recognisable as zero.
    EXPECT_EQ(UtcToLocalDateTime(0), 0);
    EXPECT_EQ(LocalToUtcDateTime(0), 0);

    // The buffer starts with content so that the test can tell "cleared" from "left untouched"
    // when the value is zero.
    QByteArray out("junk");
    TimestampTzToPgBytes(0, out);
    EXPECT_TRUE(out.isEmpty());
    QByteArray inf;
    PgAppendU64(inf, uint64_t(PgTimestampInfinity));
    EXPECT_EQ(PgBytesToTimestampTz(inf, 0, 123.0), 123.0);
}

// The date/time codec at its edges: the epoch, both sides of it, the infinities, the ends of a
// day, and values the wire cannot hold (written just inside the range, so the server refuses
// them rather than storing an infinity).
TEST(Binary, DateTimeCodecEdgeValues) {
    // One microsecond as a fraction of a day, about 1.16e-11. Date-times here are doubles counting
    // days, and the wire's epoch, 2000-01-01, is day 36526.
    const double us = 1.0 / PgMicrosecondsPerDay;
    struct Decode {
        const char *name;
        TDateTime got, want;
    } decodes[] = {
        {"date epoch", PgDateFromDays(0), 36526},
        {"date day after", PgDateFromDays(1), 36527},
        {"date day before", PgDateFromDays(-1), 36525},
        {"date +infinity", PgDateFromDays(PgDateInfinity), 0},
        {"date -infinity", PgDateFromDays(PgDateMinusInfinity), 0},
        {"date largest finite", PgDateFromDays(PgDateInfinity - 1), 36526.0 + PgDateInfinity - 1},
        {"timestamp epoch", PgDateTimeFromMicros(0), 36526},
        {"timestamp one day", PgDateTimeFromMicros(86400000000LL), 36527},
        {"timestamp one micro before", PgDateTimeFromMicros(-1), 36526 - us},
        {"timestamp +infinity", PgDateTimeFromMicros(PgTimestampInfinity), 0},
        {"timestamp -infinity", PgDateTimeFromMicros(PgTimestampMinusInfinity), 0},
        {"time midnight", PgTimeFromMicros(0), 0},
        {"time last micro", PgTimeFromMicros(86399999999LL), 86399999999.0 * us},
        {"time a whole day", PgTimeFromMicros(86400000000LL), 0},
        {"time negative", PgTimeFromMicros(-1), 0},
    };
    // Near 36526 neighbouring doubles lie about 7e-12 apart, so this tolerance demands the exact
    // double there; it leaves slack for the time-of-day values only.
    for (const Decode &c : decodes)
        EXPECT_NEAR(c.got, c.want, 1e-12) << c.name;

    const double nan = std::nan("");
    struct Encode {
        const char *name;
        int64_t got, want;
    } encodes[] = {
        {"days epoch", PgDaysFromDate(36526), 0},
        {"days keep the date of a late time", PgDaysFromDate(36526.99), 0},
        {"days before the epoch", PgDaysFromDate(36525.5), -1},
        {"days of a negative value truncate", PgDaysFromDate(-1.5), -36527},
        {"days too large", PgDaysFromDate(1e300), int64_t(PgDateInfinity) - 1},
        {"days too small", PgDaysFromDate(-1e300), int64_t(PgDateMinusInfinity) + 1},
        {"days NaN", PgDaysFromDate(nan), int64_t(PgDateInfinity) - 1},
        {"micros epoch", PgMicrosFromDateTime(36526), 0},
        {"micros one day", PgMicrosFromDateTime(36527), 86400000000LL},
        {"micros one before the epoch", PgMicrosFromDateTime(36526 - us), -1},
        {"micros too large", PgMicrosFromDateTime(1e300), PgTimestampInfinity - 1},
        {"micros too small", PgMicrosFromDateTime(-1e300), PgTimestampMinusInfinity + 1},
        {"micros NaN", PgMicrosFromDateTime(nan), PgTimestampInfinity - 1},
        {"time of day", PgMicrosFromTime(0.5), 43200000000LL},
        {"time of a date-time", PgMicrosFromTime(45000.75), 64800000000LL},
        {"time of a negative value", PgMicrosFromTime(-1.25), 21600000000LL},
        {"time rounded down", PgMicrosFromTime(0.4 * us), 0},
        {"time rounded up", PgMicrosFromTime(0.6 * us), 1},
        {"time NaN", PgMicrosFromTime(nan), 0},
    };
    for (const Encode &c : encodes)
        EXPECT_EQ(c.got, c.want) << c.name;

    // Whole cells by type, including the forms too short for their type.
    ZoneGuard zone("Africa/Algiers"); // UTC+1 all year
    // The timetz cell is the 8-byte time followed by a 4-byte zone, counted in seconds west of
    // UTC, so -3600 means UTC+1.
    QByteArray date, micros, timetz;
    PgAppendU32(date, 1);
    PgAppendU64(micros, 3600000000ULL); // 01:00 on the epoch day
    timetz = micros;
    PgAppendU32(timetz, uint32_t(-3600));
    EXPECT_EQ(PgDateTimeFromCell(PgOid::Date, date.constData(), 4), 36527);
    EXPECT_EQ(PgDateTimeFromCell(PgOid::Date, date.constData(), 3), 0);
    EXPECT_NEAR(PgDateTimeFromCell(PgOid::Time, micros.constData(), 8), 1.0 / 24, 1e-12);
    // The zone part is not applied: the result is the 01:00 that was written.
    EXPECT_NEAR(PgDateTimeFromCell(PgOid::TimeTz, timetz.constData(), 12), 1.0 / 24, 1e-12);
    EXPECT_NEAR(PgDateTimeFromCell(PgOid::Timestamp, micros.constData(), 8), 36526 + 1.0 / 24, 1e-9);
    // The same bytes as the plain timestamp above, but read as UTC and moved to local time, so
    // 01:00 becomes 02:00 in Algiers.
    EXPECT_NEAR(PgDateTimeFromCell(PgOid::TimestampTz, micros.constData(), 8), 36526 + 2.0 / 24, 1e-9);
    EXPECT_EQ(PgDateTimeFromCell(PgOid::Timestamp, micros.constData(), 7), 0);
    // A type that is not a date or time gives 0 even when eight valid bytes are present.
    EXPECT_EQ(PgDateTimeFromCell(PgOid::Int8, micros.constData(), 8), 0);
}

// A name is prefix, underscore, 16 hex digits, underscore, counter. The counter is shared by all
// callers, whatever the prefix or owner, so the three calls must stay consecutive for n, n + 1 and
// n + 2 to hold.
TEST(Binary, StatementNamesAreUniqueAndShaped) {
    int dummy = 0;
    const QByteArray a = MakeStatementName(&dummy, "pgsql");
    const QByteArray b = MakeStatementName(&dummy, "insert_");
    // A null owner gives sixteen zeros, and an empty prefix is replaced by "stm".
    const QByteArray c = MakeStatementName(nullptr, "");
    const QRegularExpression shape(QStringLiteral("^pgsql_[0-9a-f]{16}_(\\d+)$"));
    const auto m = shape.match(QString::fromLatin1(a));
    ASSERT_TRUE(m.hasMatch()) << a.constData();
    const long long n = m.captured(1).toLongLong();
    EXPECT_TRUE(b.startsWith("insert__")) << b.constData();
    EXPECT_TRUE(b.endsWith("_" + QByteArray::number(n + 1)));
    EXPECT_EQ(c, "stm_0000000000000000_" + QByteArray::number(n + 2));
}

// ---------------------------------------------------------------------------------------------
// Round trips through the server: values sent and read back in the binary form.
class BinaryServer : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        // The base SetUp may have skipped or failed the test, and a return from it does not stop
        // this method, so its outcome is checked before connecting.
        if (!IsSkipped() && !HasFatalFailure())
            db = Connect();
    }
    void TearDown() override {
        if (res)
            Pq.PQclear(res);
    }
    // Runs a statement with binary results and optional binary parameters.
    PGresult *Run(const char *sql, std::vector<std::pair<Oid, QByteArray>> params = {}) {
        // The fixture owns one result at a time. Running another statement frees the previous one,
        // so pointers into it must not be kept across calls.
        if (res)
            Pq.PQclear(res);
        std::vector<Oid> types;
        std::vector<const char *> values;
        std::vector<int> lengths, formats;
        for (auto &p : params) {
            types.push_back(p.first);
            // A null QByteArray is sent as SQL NULL, while an empty but non-null one is sent as a
            // zero-length value. The pointers refer to params, which lives until the call returns.
            values.push_back(p.second.isNull() ? nullptr : p.second.constData());
            lengths.push_back(p.second.size());
            formats.push_back(1);
        }
        res = Pq.PQexecParams(db->Handle(), sql, int(params.size()), types.data(), values.data(),
                              lengths.data(), formats.data(), 1);
        // EXPECT and not ASSERT, since ASSERT can only be used in functions returning void. The
        // test therefore continues after a failed statement.
        EXPECT_EQ(Pq.PQresultStatus(res), PGRES_TUPLES_OK) << Pq.PQresultErrorMessage(res);
        return res;
    }
    QByteArray Cell(int row, int col) {
        QByteArray b;
        PgGetBytes(res, row, col, b);
        return b;
    }

    std::unique_ptr<TKvPgDataBase> db;
    PGresult *res = nullptr;
};

TEST_F(BinaryServer, NumericValuesFromTheServer) {
    // The default is -1 so that a real 0 can be told from a value that has no finite double. NaN,
    // both infinities and NULL all give the default. 1e100 travels as the single digit 1 with
    // weight 25.
    Run("SELECT '12345.678'::numeric, '-12345.678'::numeric, 'NaN'::numeric, 0::numeric, "
        "'Infinity'::numeric, '-Infinity'::numeric, NULL::numeric, '0.00000001'::numeric, "
        "'99999999999999.99'::numeric(16,2), '1e100'::numeric");
    EXPECT_DOUBLE_EQ(PgGetNumeric(res, 0, 0, -1), 12345.678);
    EXPECT_DOUBLE_EQ(PgGetNumeric(res, 0, 1, -1), -12345.678);
    EXPECT_EQ(PgGetNumeric(res, 0, 2, -1), -1);
    EXPECT_EQ(PgGetNumeric(res, 0, 3, -1), 0.0);
    EXPECT_EQ(PgGetNumeric(res, 0, 4, -1), -1);
    EXPECT_EQ(PgGetNumeric(res, 0, 5, -1), -1);
    EXPECT_EQ(PgGetNumeric(res, 0, 6, -1), -1);
    EXPECT_DOUBLE_EQ(PgGetNumeric(res, 0, 7, -1), 1e-8);
    EXPECT_DOUBLE_EQ(PgGetNumeric(res, 0, 8, -1), 99999999999999.99);
    EXPECT_DOUBLE_EQ(PgGetNumeric(res, 0, 9, -1), 1e100);
    EXPECT_EQ(PgGetNumeric(nullptr, 0, 0, -3), -3);
}

TEST_F(BinaryServer, UuidTextJsonAndBytes) {
    const TGUID g = TGUID::New();
    QByteArray gb;
    GuidToPgBytes(g, gb);
    Run("SELECT $1::uuid, $1::uuid::text, '{\"b\": 1, \"a\": \"é\"}'::jsonb, '{\"b\":1,  \"a\":2}'::json, "
        "'\\x0001ff'::bytea, ''::text, NULL::text, 'x'::bpchar, '\\x0102030405060708090a0b0c0d0e0f'::bytea",
        {{PgOid::Uuid, gb}});
    EXPECT_EQ(PgGetUuid(res, 0, 0), g);
    EXPECT_EQ(PgGetText(res, 0, 1), GuidToText(g));
    // jsonb is stored parsed, so the server returns its keys sorted and its spacing normalised;
    // the json value below keeps the text exactly as written.
    EXPECT_EQ(PgGetJson(res, 0, 2), QStringLiteral("{\"a\": \"é\", \"b\": 1}"));
    EXPECT_EQ(PgGetJson(res, 0, 3), QStringLiteral("{\"b\":1,  \"a\":2}"));
    // The length is given explicitly because the value begins with a zero byte, where a plain C
    // string would end.
    EXPECT_EQ(Cell(0, 4), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(PgGetBytesVariant(res, 0, 4).toByteArray(), QByteArray("\x00\x01\xff", 3));
    // This cell is an empty text, not NULL, yet the variant is null: the reader does not
    // distinguish the two.
    EXPECT_TRUE(PgGetBytesVariant(res, 0, 5).isNull());
    EXPECT_EQ(PgGetText(res, 0, 5), QString());
    EXPECT_EQ(PgGetText(res, 0, 6), QString());
    EXPECT_TRUE(Cell(0, 6).isEmpty());
    EXPECT_EQ(PgGetRawString(res, 0, 7), QByteArray("x"));
    EXPECT_TRUE(PgGetUuid(res, 0, 8).IsEmpty()); // 15 bytes: not a uuid
    EXPECT_TRUE(PgGetUuid(res, 0, 6).IsEmpty());
}

TEST_F(BinaryServer, TimestampTzRoundTripUnderAPinnedZone) {
    ZoneGuard zone("Europe/Paris");
    using DateTime::EncodeDateTime;
    struct Case {
        TDateTime local;
        const char *utcText;
        TDateTime readBack; // 0: the same local value
    } cases[] = {
        {EncodeDateTime(2024, 7, 1, 12, 0, 0, 250), "2024-07-01 10:00:00.25", 0},
        {EncodeDateTime(2024, 1, 15, 23, 59, 59, 999), "2024-01-15 22:59:59.999", 0},
        // 02:30 does not exist that night: sent with the summer offset, it reads back as 01:30
        {EncodeDateTime(2024, 3, 31, 2, 30, 0), "2024-03-31 00:30:00", EncodeDateTime(2024, 3, 31, 1, 30, 0)},
        {EncodeDateTime(2024, 10, 27, 2, 30, 0), "2024-10-27 01:30:00", 0},
        {EncodeDateTime(1950, 6, 1, 8, 0, 0), "1950-06-01 07:00:00", 0},
    };
    for (const Case &c : cases) {
        QByteArray b;
        TimestampTzToPgBytes(c.local, b);
        ASSERT_EQ(b.size(), 8);
        // AT TIME ZONE 'UTC' makes the text independent of the server session's zone, so it checks
        // the bytes sent; the second column checks the reading side.
        Run("SELECT ($1::timestamptz AT TIME ZONE 'UTC')::text, $1::timestamptz", {{PgOid::TimestampTz, b}});
        EXPECT_EQ(PgGetText(res, 0, 0), QString::fromLatin1(c.utcText));
        const TDateTime back = PgBytesToTimestampTz(Cell(0, 1), 0, -1);
        // the repeated hour reads back as the first (summer) 02:30, which is the same wall time
        EXPECT_NEAR(back, c.readBack ? c.readBack : c.local, 1e-8) << c.utcText;
    }
    // An infinity arrives as a full eight-byte value and NULL as an empty cell; both must lead to
    // the default.
    Run("SELECT 'infinity'::timestamptz, '-infinity'::timestamptz, NULL::timestamptz");
    EXPECT_EQ(PgBytesToTimestampTz(Cell(0, 0), 0, 5.0), 5.0);
    EXPECT_EQ(PgBytesToTimestampTz(Cell(0, 1), 0, 5.0), 5.0);
    EXPECT_EQ(PgBytesToTimestampTz(Cell(0, 2), 0, 5.0), 5.0);
}

TEST_F(BinaryServer, DateTimeAndIntegerWireForms) {
    // The parentheses around -42 matter: the cast binds tighter than the minus sign.
    Run("SELECT '2000-01-01'::date, '2024-02-29'::date, 'infinity'::date, '13:30:15.5'::time, "
        "'2024-02-29 13:30:00'::timestamp, (-42)::int2, 70000::int4, 9000000000::int8, 1.5::float8, true");
    auto read = [&](Oid type, int col) {
        const QByteArray b = Cell(0, col);
        return PgDateTimeFromCell(type, b.constData(), int(b.size()));
    };
    EXPECT_EQ(PgReadI32(Cell(0, 0).constData()), 0);
    EXPECT_EQ(read(PgOid::Date, 1), DateTime::EncodeDate(2024, 2, 29));
    EXPECT_EQ(read(PgOid::Date, 2), 0);
    EXPECT_NEAR(read(PgOid::Time, 3), DateTime::EncodeTime(13, 30, 15, 500), 1e-12);
    EXPECT_NEAR(read(PgOid::Timestamp, 4), DateTime::EncodeDateTime(2024, 2, 29, 13, 30, 0), 1e-9);
    EXPECT_EQ(PgReadI16(Cell(0, 5).constData()), -42);
    EXPECT_EQ(PgReadI32(Cell(0, 6).constData()), 70000);
    EXPECT_EQ(PgReadI64(Cell(0, 7).constData()), 9000000000LL);
    EXPECT_EQ(PgReadF64(Cell(0, 8).constData()), 1.5);
    EXPECT_EQ(Cell(0, 9), QByteArray("\x01", 1));
}

// What the codec writes is what the server reads, at the edges of its calendar and of a day.
TEST_F(BinaryServer, TheServerReadsWhatTheCodecWrites) {
    using DateTime::EncodeDate;
    using DateTime::EncodeDateTime;
    struct Case {
        Oid type;
        QByteArray bytes;
        const char *text;
    };
    auto days = [](TDateTime v) {
        QByteArray b;
        // The cast keeps the two's-complement bits, so the day before the epoch, -1, goes out as
        // FF FF FF FF.
        PgAppendU32(b, uint32_t(PgDaysFromDate(v)));
        return b;
    };
    auto micros = [](int64_t m) {
        QByteArray b;
        PgAppendU64(b, uint64_t(m));
        return b;
    };
    const Case cases[] = {
        {PgOid::Date, days(EncodeDate(2000, 1, 1)), "2000-01-01"},
        {PgOid::Date, days(EncodeDate(1999, 12, 31) + 0.75), "1999-12-31"},
        {PgOid::Date, days(EncodeDate(2024, 2, 29)), "2024-02-29"},
        {PgOid::Date, days(EncodeDate(1, 1, 1)), "0001-01-01"},
        {PgOid::Date, days(EncodeDate(9999, 12, 31)), "9999-12-31"},
        {PgOid::Timestamp, micros(PgMicrosFromDateTime(EncodeDateTime(2000, 1, 1, 0, 0, 0))),
         "2000-01-01 00:00:00"},
        {PgOid::Timestamp, micros(PgMicrosFromDateTime(EncodeDate(2000, 1, 1) - 1 / PgMicrosecondsPerDay)),
         "1999-12-31 23:59:59.999999"},
        {PgOid::Timestamp, micros(PgMicrosFromDateTime(EncodeDateTime(2024, 12, 31, 23, 59, 59, 999))),
         "2024-12-31 23:59:59.999"},
        {PgOid::Timestamp, micros(PgMicrosFromDateTime(EncodeDateTime(1950, 6, 1, 8, 0, 0))),
         "1950-06-01 08:00:00"},
        {PgOid::Time, micros(PgMicrosFromTime(EncodeDateTime(2024, 5, 1, 23, 59, 59, 999))), "23:59:59.999"},
        {PgOid::Time, micros(PgMicrosFromTime(1 / PgMicrosecondsPerDay)), "00:00:00.000001"},
    };
    for (const Case &c : cases) {
        Run("SELECT $1::text, $1", {{c.type, c.bytes}});
        EXPECT_EQ(PgGetText(res, 0, 0), QString::fromLatin1(c.text));
        // and back: the value read is the value sent
        const QByteArray back = Cell(0, 1);
        // Comparing raw bytes avoids the decoder, so an encoding mistake cannot be hidden by a
        // matching decoding mistake.
        EXPECT_EQ(back, c.bytes) << c.text;
    }

    // A date-time beyond the wire's range is refused, not stored as an infinity.
    const QByteArray tooLarge = micros(PgMicrosFromDateTime(1e300));
    const char *values[] = {tooLarge.constData()};
    const int lengths[] = {8}, formats[] = {1};
    const Oid types[] = {PgOid::Timestamp};
    // Called directly because Run would report the expected refusal as a failure. This result does
    // not belong to the fixture, so it is cleared here, after its SQLSTATE has been read from it.
    PGresult *r = Pq.PQexecParams(db->Handle(), "SELECT $1", 1, types, values, lengths, formats, 1);
    EXPECT_EQ(Pq.PQresultStatus(r), PGRES_FATAL_ERROR);
    EXPECT_EQ(
        EKvPostgreSQLError::KindOfSqlState(QString::fromLatin1(Pq.PQresultErrorField(r, PG_DIAG_SQLSTATE))),
        TKvPgErrorKind::DatetimeOverflow);
    Pq.PQclear(r);
}

} // namespace
