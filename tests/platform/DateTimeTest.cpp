#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/grid/GridColumn.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

namespace {

TEST(DateTime, KnownDays) {
    EXPECT_DOUBLE_EQ(DateTime::EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(DateTime::EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_DOUBLE_EQ(DateTime::EncodeDate(1970, 1, 1), 25569.0);
    EXPECT_DOUBLE_EQ(DateTime::EncodeDateTime(2000, 1, 1, 12, 0, 0), 36526.5);
}

TEST(DateTime, DecodeKeepsMillisecondsAndCarriesAtMidnight) {
    const TDateTime v = DateTime::EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    const DateTime::Parts p = DateTime::Decode(v);
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.msec, 999);

    // a value a hair below midnight rounds to the next day, not to 24:00
    const DateTime::Parts q = DateTime::Decode(DateTime::EncodeDate(2024, 3, 1) - 1e-10);
    EXPECT_EQ(q.day, 1);
    EXPECT_EQ(q.month, 3);
    EXPECT_EQ(q.hour, 0);
}

TEST(DateTime, WallMillisecondsRoundTrip) {
    const TDateTime v = DateTime::EncodeDateTime(2031, 7, 14, 8, 30, 15, 250);
    const int64_t ms = DateTime::ToWallMsecs(v);
    EXPECT_EQ(ms, QDateTime(QDate(2031, 7, 14), QTime(8, 30, 15, 250), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_NEAR(DateTime::FromWallMsecs(ms), v, 1e-9);
    EXPECT_EQ(DateTime::ToQDateTime(v), QDateTime(QDate(2031, 7, 14), QTime(8, 30, 15, 250)));
}

// A day count that is not a number, infinite or beyond the dates the server keeps is no date: its
// decoding raises the conversion error instead of casting it to an integer. The first and last
// days of that range still decode.
TEST(DateTime, ValuesBeyondTheDateRangeRaiseTheConversionError) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double v : {std::nan(""), inf, -inf, 1e19, -1e19, 9.3e18, 2145068629.0, -2415020.0}) {
        SCOPED_TRACE(v);
        EXPECT_FALSE(DateTime::IsDecodable(v));
        const std::vector<std::function<void()>> decoders = {
            [v] { DateTime::Decode(v); },
            [v] { DateTime::ToQDate(v); },
            [v] { DateTime::ToQDateTime(v); },
            [v] { DateTime::ToWallMsecs(v); },
        };
        for (const auto &decode : decoders) {
            try {
                decode();
                ADD_FAILURE() << "no error";
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("'%1' n'est pas une date et heure correcte").arg(v, 0, 'g', 15));
            }
        }
    }
    const DateTime::Parts first = DateTime::Decode(-2415019.0);
    EXPECT_EQ(QDate(first.year, first.month, first.day).toJulianDay(), 0);
    // The server's last date, at noon.
    const DateTime::Parts last = DateTime::Decode(DateTime::FromQDate(QDate(5874897, 12, 31)) + 0.5);
    EXPECT_EQ(QDate(last.year, last.month, last.day), QDate(5874897, 12, 31));
    EXPECT_EQ(last.hour, 12);
}

} // namespace

// The texts a grid shows for dates and times: the stored calendar parts, whatever the local time
// zone makes of them (a time that falls in a daylight-saving gap is shown as stored, not blank).
struct TDateTextCase {
    const char *Zone;
    TDateTime Value;
    const char *Date, *DateTime, *Time;
};
TEST(DateTime, GridTextsAreTheStoredParts) {
    const QByteArray zone = qgetenv("TZ");
    const TDateTextCase cases[] = {
        {"UTC", DateTime::EncodeDateTime(2025, 6, 30, 14, 5, 9), "30/06/2025", "30/06/2025 14:05:09",
         "14:05:09"},
        {"UTC", DateTime::EncodeDate(2024, 2, 29), "29/02/2024", "29/02/2024 00:00:00", "00:00:00"},
        {"UTC", DateTime::EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), "29/02/2024", "29/02/2024 23:59:59",
         "23:59:59"},
        {"UTC", -1.25, "29/12/1899", "29/12/1899 06:00:00", "06:00:00"},
        {"UTC", DateTime::EncodeDate(1, 1, 1), "01/01/0001", "01/01/0001 00:00:00", "00:00:00"},
        {"Africa/Algiers", DateTime::EncodeDateTime(2025, 3, 30, 2, 30, 0), "30/03/2025",
         "30/03/2025 02:30:00", "02:30:00"},
        {"Europe/Paris", DateTime::EncodeDateTime(2025, 3, 30, 2, 30, 0), "30/03/2025", "30/03/2025 02:30:00",
         "02:30:00"},
    };
    for (const TDateTextCase &c : cases) {
        qputenv("TZ", c.Zone);
        tzset();
        EXPECT_EQ(GridFormat::DateText(c.Value, false), QString::fromLatin1(c.Date))
            << c.Zone << " " << c.Value;
        EXPECT_EQ(GridFormat::DateText(c.Value, true), QString::fromLatin1(c.DateTime))
            << c.Zone << " " << c.Value;
        EXPECT_EQ(GridFormat::TimeText(c.Value), QString::fromLatin1(c.Time)) << c.Zone << " " << c.Value;
    }
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}
