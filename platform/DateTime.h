#pragma once
// TDateTime: days since 1899-12-30 00:00 in a double, the fraction being the time of day.
// Business code computes on it directly (differences in days, adding days), so it stays a
// plain double; these helpers convert to and from calendar values.

#include <cstdint>

class QDate;
class QDateTime;
class QTime;

using TDateTime = double;

namespace DateTime {

constexpr TDateTime UnixEpoch = 25569.0; // 1970-01-01 00:00
constexpr double MsPerDay = 86400000.0;

// Calendar parts of a TDateTime; negative values follow the convention that the integer part
// is the day and the absolute fraction the time of day.
struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
// False when the parts are not a valid date or time.
bool TryEncodeDateTime(const Parts &parts, TDateTime &out);
// A value that is not a number, infinite or beyond the dates PostgreSQL keeps (Julian day 0, in
// 4714 BC, to the year 5874897) is no date: Decode and everything built on it raise
// EConvertError "'…' n'est pas une date et heure correcte".
bool IsDecodable(TDateTime value);
Parts Decode(TDateTime value);

QDate ToQDate(TDateTime value);
QDateTime ToQDateTime(TDateTime value); // local time, milliseconds kept
TDateTime FromQDate(const QDate &date);
TDateTime FromQDateTime(const QDateTime &dateTime); // the local wall-clock time of dateTime
TDateTime Now();
TDateTime Today();

// Wall-clock milliseconds since 1970-01-01 (no zone involved) and back.
int64_t ToWallMsecs(TDateTime value);
TDateTime FromWallMsecs(int64_t msecs);

} // namespace DateTime
