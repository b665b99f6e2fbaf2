#pragma once
// Binary wire forms of the PostgreSQL types the data layer handles, the GUID codec, the
// timestamptz converters and the generator of prepared-statement names.

#include "data/KvPgTypes.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <cstring>

// Type OIDs the layer knows.
namespace PgOid {
constexpr Oid Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25,
              OidT = 26, Json = 114, Xml = 142, Float4 = 700, Float8 = 701, Unknown = 705, Money = 790,
              BpChar = 1042, VarChar = 1043, Date = 1082, Time = 1083, Timestamp = 1114, TimestampTz = 1184,
              Interval = 1186, TimeTz = 1266, Numeric = 1700, Uuid = 2950, Jsonb = 3802;
}

constexpr double PgMicrosecondsPerDay = 86400000000.0;
constexpr TDateTime PgEpochDateTime = 36526.0;
constexpr int32_t PgDateInfinity = 0x7FFFFFFF;
constexpr int32_t PgDateMinusInfinity = INT32_MIN;
constexpr int64_t PgTimestampInfinity = INT64_MAX;
constexpr int64_t PgTimestampMinusInfinity = INT64_MIN;

// The one date/time codec of the layer, between TDateTime (days since 1899-12-30, the fraction
// being the time of day) and the wire's counts from 2000-01-01. 0 means "no date": the server's
// infinities read as 0. A value the wire cannot hold is written just inside the 32- or 64-bit
// range, which the server refuses as out of range, instead of turning into an infinity.
TDateTime PgDateFromDays(int32_t days);         // date: 36526 + days
int32_t PgDaysFromDate(TDateTime value);        // whole days: truncation of value - 36526
TDateTime PgDateTimeFromMicros(int64_t micros); // timestamp: 36526 + micros / 86400000000
int64_t PgMicrosFromDateTime(TDateTime value);  // (value - 36526) * 86400000000, ties to even
TDateTime PgTimeFromMicros(int64_t micros);     // time: micros / 86400000000, 0 outside one day
int64_t PgMicrosFromTime(TDateTime value);      // the fraction of |value| in micros, ties to even
// One binary cell of type date, time, timetz, timestamp or timestamptz (this one in local time);
// 0 for a cell shorter than its type's form or of any other type.
TDateTime PgDateTimeFromCell(Oid type, const char *p, int len);

// Big-endian reads and writes of the wire.
inline uint16_t PgReadU16(const char *p) {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
inline int16_t PgReadI16(const char *p) {
    return static_cast<int16_t>(PgReadU16(p));
}
inline uint32_t PgReadU32(const char *p) {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline int32_t PgReadI32(const char *p) {
    return static_cast<int32_t>(PgReadU32(p));
}
inline int64_t PgReadI64(const char *p) {
    return static_cast<int64_t>((uint64_t(PgReadU32(p)) << 32) | uint64_t(PgReadU32(p + 4)));
}
inline double PgReadF64(const char *p) {
    const uint64_t u = static_cast<uint64_t>(PgReadI64(p));
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
inline float PgReadF32(const char *p) {
    const uint32_t u = PgReadU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
void PgAppendU16(QByteArray &out, uint16_t v);
void PgAppendU32(QByteArray &out, uint32_t v);
void PgAppendU64(QByteArray &out, uint64_t v);

// GUIDs.
TGUID PgBytesToGuid(const QByteArray &bytes, int offset);
TGUID PgRawToGuid(const char *p); // 16 bytes
void GuidToBigEndianBytes(const TGUID &guid, QByteArray &out);
inline void GuidToPgBytes(const TGUID &guid, QByteArray &out) {
    GuidToBigEndianBytes(guid, out);
}

// Result cells; the result may be null.
QString PgGetText(const PGresult *res, int row, int col);
QString PgGetJson(const PGresult *res, int row, int col);
TGUID PgGetUuid(const PGresult *res, int row, int col);
double PgGetNumeric(const PGresult *res, int row, int col, double def);
void PgGetBytes(const PGresult *res, int row, int col, QByteArray &out);
QVariant PgGetBytesVariant(const PGresult *res, int row, int col);
QByteArray PgGetRawString(const PGresult *res, int row, int col);

// Byte arrays read from an offset.
QString PgBytesToText(const QByteArray &bytes, int offset);
QString PgBytesToJson(const QByteArray &bytes, int offset);
double PgBytesToNumeric(const QByteArray &bytes, int offset, double def);
TDateTime PgBytesToTimestampTz(const QByteArray &bytes, int offset, TDateTime def);
double PgNumericToDouble(const char *buffer, int length, double def);

// Encoders. A zero date-time gives an empty array: the caller sends NULL.
void TimestampTzToPgBytes(TDateTime localValue, QByteArray &out);

// Conversions through the system time zone; 0 stays 0.
TDateTime UtcToLocalDateTime(TDateTime utc);
TDateTime LocalToUtcDateTime(TDateTime local);

// A process-unique prepared-statement name: prefix_<owner address>_<counter>, lower case.
QByteArray MakeStatementName(const void *owner, const QByteArray &prefix);
