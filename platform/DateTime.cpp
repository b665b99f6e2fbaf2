/*
 * Converts between day-count doubles and calendar values. On the way out, ToQDate, ToQDateTime and
 * ToWallMsecs go through Decode and so share its range check and its rounding to the millisecond.
 * On the way in, EncodeDateTime joins a day and a time of day under the sign rule that Decode
 * reverses. An invalid date encodes as 0, which is also 1899-12-30; TryEncodeDateTime is the one
 * that tells them apart.
 */
#include "platform/DateTime.h"

#include "platform/Exception.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTime>
#include <cmath>

namespace DateTime {

namespace {
const qint64 kJulianDayZero = QDate(1899, 12, 30).toJulianDay();
// Julian days 0 to 2^31 - 1: beyond them the day count leaves the range the conversions below
// compute in (milliseconds since 1970 in 64 bits among them).
const double kPremierJour = -double(kJulianDayZero);
const double kApresDernierJour = 2147483648.0 - double(kJulianDayZero);

int64_t DayOf(TDateTime v) {
    // Checked before the cast, since converting a NaN or an out-of-range double to an integer is
    // undefined.
    if (!IsDecodable(v))
        throw EConvertError(QStringLiteral("'%1' n'est pas une date et heure correcte").arg(v, 0, 'g', 15));
    // Truncates towards zero, so -1.25 is day -1 with 0.25 left as the time; rounding down would
    // give -2.
    return static_cast<int64_t>(std::trunc(v));
}
} // namespace

bool IsDecodable(TDateTime value) {
    return value >= kPremierJour && value < kApresDernierJour; // false for NaN too
}

TDateTime EncodeDate(int year, int month, int day) {
    QDate d(year, month, day);
    return d.isValid() ? static_cast<double>(d.toJulianDay() - kJulianDayZero) : 0.0;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    return ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + msec) / MsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    const TDateTime d = EncodeDate(year, month, day);
    const TDateTime t = EncodeTime(hour, minute, second, msec);
    // Before day 0 the time is subtracted, so that the absolute fraction still reads as the time:
    // day -1 at 06:00 is -1.25.
    return d >= 0 ? d + t : d - t;
}

bool TryEncodeDateTime(const Parts &p, TDateTime &out) {
    // Checked first because EncodeDate turns a bad date into 0 and EncodeTime accepts any numbers;
    // on failure out keeps its value.
    if (!QDate::isValid(p.year, p.month, p.day) || !QTime::isValid(p.hour, p.minute, p.second, p.msec))
        return false;
    out = EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec);
    return true;
}

Parts Decode(TDateTime value) {
    int64_t day = DayOf(value);
    int64_t ms = std::llround(std::fabs(value - static_cast<double>(day)) * MsPerDay);
    // Without this carry the hour would decode as 24: 2.999999999 gives 86400000 ms and becomes
    // day 3 at 00:00.
    if (ms >= static_cast<int64_t>(MsPerDay)) { // rounding reached midnight
        ms -= static_cast<int64_t>(MsPerDay);
        day += value >= 0 ? 1 : -1;
    }
    Parts p;
    QDate d = QDate::fromJulianDay(kJulianDayZero + day);
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

QDate ToQDate(TDateTime value) {
    const Parts p = Decode(value);
    return QDate(p.year, p.month, p.day);
}

QDateTime ToQDateTime(TDateTime value) {
    const Parts p = Decode(value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

TDateTime FromQDate(const QDate &date) {
    return date.isValid() ? static_cast<double>(date.toJulianDay() - kJulianDayZero) : 0.0;
}

TDateTime FromQDateTime(const QDateTime &dateTime) {
    if (!dateTime.isValid())
        return 0.0;
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime Now() {
    return FromQDateTime(QDateTime::currentDateTime());
}
TDateTime Today() {
    return FromQDate(QDate::currentDate());
}

int64_t ToWallMsecs(TDateTime value) {
    const Parts p = Decode(value);
    const int64_t days = QDate(p.year, p.month, p.day).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    return days * 86400000LL + ((p.hour * 60LL + p.minute) * 60LL + p.second) * 1000LL + p.msec;
}

TDateTime FromWallMsecs(int64_t msecs) {
    int64_t days = msecs / 86400000LL;
    int64_t rest = msecs % 86400000LL;
    // Division truncates towards zero, so a moment before 1970 can leave a negative rest: -1 gives
    // day 0 and rest -1, corrected to day -1 and 86399999, the last millisecond of 1969.
    if (rest < 0) {
        rest += 86400000LL;
        --days;
    }
    const TDateTime day = UnixEpoch + static_cast<double>(days);
    const TDateTime t = static_cast<double>(rest) / MsPerDay;
    return day >= 0 ? day + t : day - t;
}

} // namespace DateTime
