#include "data/KvPgBinary.h"

#include "data/KvPgLib.h"

#include <atomic>
#include <cmath>
#include <ctime>

void PgAppendU16(QByteArray &out, uint16_t v) {
    const char b[2] = {char(v >> 8), char(v)};
    out.append(b, 2);
}

void PgAppendU32(QByteArray &out, uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void PgAppendU64(QByteArray &out, uint64_t v) {
    PgAppendU32(out, uint32_t(v >> 32));
    PgAppendU32(out, uint32_t(v));
}

// ---------------------------------------------------------------------------------------------
TGUID PgRawToGuid(const char *p) {
    TGUID g;
    g.D1 = PgReadU32(p);
    g.D2 = PgReadU16(p + 4);
    g.D3 = PgReadU16(p + 6);
    std::memcpy(g.D4, p + 8, 8);
    return g;
}

TGUID PgBytesToGuid(const QByteArray &bytes, int offset) {
    if (offset < 0 || bytes.size() - offset < 16)
        return TGUID{};
    return PgRawToGuid(bytes.constData() + offset);
}

void GuidToBigEndianBytes(const TGUID &g, QByteArray &out) {
    out.clear();
    out.reserve(16);
    PgAppendU32(out, g.D1);
    PgAppendU16(out, g.D2);
    PgAppendU16(out, g.D3);
    out.append(reinterpret_cast<const char *>(g.D4), 8);
}

// ---------------------------------------------------------------------------------------------
namespace {
// The cell's bytes, or null when the result is null, the cell is null or empty.
const char *Cell(const PGresult *res, int row, int col, int &len) {
    len = 0;
    if (!res || Pq.PQgetisnull(res, row, col))
        return nullptr;
    len = Pq.PQgetlength(res, row, col);
    return len > 0 ? Pq.PQgetvalue(res, row, col) : nullptr;
}

QString JsonFromRaw(const char *p, int len) {
    if (len > 0 && p[0] == 1) { // jsonb version byte
        ++p;
        --len;
    }
    return len > 0 ? QString::fromUtf8(p, len) : QString();
}

const double kPow10000[17] = {1e-32, 1e-28, 1e-24, 1e-20, 1e-16, 1e-12, 1e-8, 1e-4, 1.0,
                              1e4,   1e8,   1e12,  1e16,  1e20,  1e24,  1e28, 1e32};
} // namespace

QString PgGetText(const PGresult *res, int row, int col) {
    int len;
    const char *p = Cell(res, row, col, len);
    return p ? QString::fromUtf8(p, len) : QString();
}

QString PgGetJson(const PGresult *res, int row, int col) {
    int len;
    const char *p = Cell(res, row, col, len);
    return p ? JsonFromRaw(p, len) : QString();
}

TGUID PgGetUuid(const PGresult *res, int row, int col) {
    int len;
    const char *p = Cell(res, row, col, len);
    return p && len == 16 ? PgRawToGuid(p) : TGUID{};
}

double PgGetNumeric(const PGresult *res, int row, int col, double def) {
    if (!res || Pq.PQgetisnull(res, row, col))
        return def;
    return PgNumericToDouble(Pq.PQgetvalue(res, row, col), Pq.PQgetlength(res, row, col), def);
}

void PgGetBytes(const PGresult *res, int row, int col, QByteArray &out) {
    int len;
    const char *p = Cell(res, row, col, len);
    out = p ? QByteArray(p, len) : QByteArray();
}

QVariant PgGetBytesVariant(const PGresult *res, int row, int col) {
    int len;
    const char *p = Cell(res, row, col, len);
    return p ? QVariant(QByteArray(p, len)) : QVariant();
}

QByteArray PgGetRawString(const PGresult *res, int row, int col) {
    int len;
    const char *p = Cell(res, row, col, len);
    return p ? QByteArray(p, len) : QByteArray();
}

// ---------------------------------------------------------------------------------------------
QString PgBytesToText(const QByteArray &bytes, int offset) {
    if (offset < 0 || offset >= bytes.size())
        return QString();
    return QString::fromUtf8(bytes.constData() + offset, bytes.size() - offset);
}

QString PgBytesToJson(const QByteArray &bytes, int offset) {
    if (offset < 0 || offset >= bytes.size())
        return QString();
    return JsonFromRaw(bytes.constData() + offset, bytes.size() - offset);
}

double PgNumericToDouble(const char *buf, int len, double def) {
    if (!buf || len < 8)
        return def;
    const int n = PgReadI16(buf);
    if (n < 0 || n > 1000 || len < 8 + 2 * n)
        return def;
    const uint16_t sign = PgReadU16(buf + 4);
    if ((sign & 0xC000) == 0xC000)
        return def;
    if (n == 0)
        return 0.0;
    const int w = PgReadI16(buf + 2);
    if (w > 77)
        return def;
    if (w < -80)
        return 0.0;
    double f;
    if (w >= -8 && w <= 8) {
        f = kPow10000[w + 8];
    } else if (w > 8) {
        f = 1e32;
        for (int i = 0; i < w - 8; ++i)
            f *= 10000.0;
    } else {
        f = 1e-32;
        for (int i = 0; i < -w - 8; ++i)
            f *= 0.0001;
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += PgReadU16(buf + 8 + 2 * i) * f;
        f *= 0.0001;
    }
    return sign == 0x4000 ? -sum : sum;
}

double PgBytesToNumeric(const QByteArray &bytes, int offset, double def) {
    if (offset < 0 || offset >= bytes.size() || bytes.size() - offset < 8)
        return def;
    return PgNumericToDouble(bytes.constData() + offset, bytes.size() - offset, def);
}

// ---------------------------------------------------------------------------------------------
namespace {
// Round half to even into [lo, hi]; NaN and values beyond the range go to the bound of their sign.
int64_t RoundInto(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v))
        return hi;
    const double r = std::nearbyint(v);
    if (r >= double(hi))
        return hi;
    if (r <= double(lo))
        return lo;
    return static_cast<int64_t>(r);
}
} // namespace

TDateTime PgDateFromDays(int32_t days) {
    return (days == PgDateInfinity || days == PgDateMinusInfinity) ? 0 : PgEpochDateTime + days;
}

int32_t PgDaysFromDate(TDateTime value) {
    const double d = std::trunc(value) - PgEpochDateTime;
    return int32_t(RoundInto(d, int64_t(PgDateMinusInfinity) + 1, int64_t(PgDateInfinity) - 1));
}

TDateTime PgDateTimeFromMicros(int64_t micros) {
    return (micros == PgTimestampInfinity || micros == PgTimestampMinusInfinity)
               ? 0
               : PgEpochDateTime + double(micros) / PgMicrosecondsPerDay;
}

int64_t PgMicrosFromDateTime(TDateTime value) {
    return RoundInto((value - PgEpochDateTime) * PgMicrosecondsPerDay, PgTimestampMinusInfinity + 1,
                     PgTimestampInfinity - 1);
}

TDateTime PgTimeFromMicros(int64_t micros) {
    return (micros >= 0 && micros < int64_t(PgMicrosecondsPerDay)) ? double(micros) / PgMicrosecondsPerDay
                                                                   : 0;
}

int64_t PgMicrosFromTime(TDateTime value) {
    const double a = std::fabs(value);
    if (!std::isfinite(a))
        return 0;
    return RoundInto((a - std::floor(a)) * PgMicrosecondsPerDay, 0, int64_t(PgMicrosecondsPerDay));
}

TDateTime PgDateTimeFromCell(Oid type, const char *p, int len) {
    switch (type) {
    case PgOid::Date:
        return len >= 4 ? PgDateFromDays(PgReadI32(p)) : 0;
    case PgOid::Time:
    case PgOid::TimeTz: // the zone offset that follows is not used
        return len >= 8 ? PgTimeFromMicros(PgReadI64(p)) : 0;
    case PgOid::Timestamp:
        return len >= 8 ? PgDateTimeFromMicros(PgReadI64(p)) : 0;
    case PgOid::TimestampTz:
        return len >= 8 ? UtcToLocalDateTime(PgDateTimeFromMicros(PgReadI64(p))) : 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
namespace {
// The system zone's offset from UTC, in seconds, at a UTC instant.
long OffsetAt(int64_t utcSeconds) {
    const time_t t = static_cast<time_t>(utcSeconds);
    struct tm tmv;
    if (!localtime_r(&t, &tmv))
        return 0;
    return tmv.tm_gmtoff;
}

bool IsDstAt(int64_t utcSeconds) {
    const time_t t = static_cast<time_t>(utcSeconds);
    struct tm tmv;
    return localtime_r(&t, &tmv) && tmv.tm_isdst > 0;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The offsets valid for a local wall-clock time in ms: none (skipped hour), one, or two
// (repeated hour).
int ValidOffsets(int64_t localMs, long out[2]) {
    const int64_t localS = FloorDiv(localMs, 1000);
    const long candidates[2] = {OffsetAt(localS - 86400), OffsetAt(localS + 86400)};
    int n = 0;
    for (long o : candidates) {
        if (n == 1 && out[0] == o)
            continue;
        if (OffsetAt(localS - o) == o)
            out[n++] = o;
    }
    return n;
}
} // namespace

TDateTime UtcToLocalDateTime(TDateTime utc) {
    if (utc == 0)
        return 0;
    const int64_t ms = DateTime::ToWallMsecs(utc);
    return DateTime::FromWallMsecs(ms + int64_t(OffsetAt(FloorDiv(ms, 1000))) * 1000);
}

TDateTime LocalToUtcDateTime(TDateTime local) {
    if (local == 0)
        return 0;
    const int64_t ms = DateTime::ToWallMsecs(local);
    long offsets[2];
    long offset;
    switch (ValidOffsets(ms, offsets)) {
    case 1:
        offset = offsets[0];
        break;
    case 2: // the repeated hour: standard time
        offset = IsDstAt(FloorDiv(ms, 1000) - offsets[0]) ? offsets[1] : offsets[0];
        break;
    default: { // the skipped hour: the offset in effect one hour later
        long later[2];
        offset = ValidOffsets(ms + 3600000, later) > 0 ? later[0] : OffsetAt(FloorDiv(ms, 1000));
        break;
    }
    }
    return DateTime::FromWallMsecs(ms - int64_t(offset) * 1000);
}

TDateTime PgBytesToTimestampTz(const QByteArray &bytes, int offset, TDateTime def) {
    if (offset < 0 || bytes.size() - offset < 8)
        return def;
    const TDateTime v = PgDateTimeFromMicros(PgReadI64(bytes.constData() + offset));
    return v != 0 ? UtcToLocalDateTime(v) : def;
}

void TimestampTzToPgBytes(TDateTime localValue, QByteArray &out) {
    out.clear();
    const TDateTime u = LocalToUtcDateTime(localValue);
    if (u == 0)
        return;
    PgAppendU64(out, static_cast<uint64_t>(PgMicrosFromDateTime(u)));
}

// ---------------------------------------------------------------------------------------------
QByteArray MakeStatementName(const void *owner, const QByteArray &prefix) {
    static std::atomic<int64_t> counter{0};
    const int64_t n = ++counter;
    char buf[64];
    std::snprintf(buf, sizeof buf, "_%016llx_%lld",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)),
                  static_cast<long long>(n));
    return ((prefix.isEmpty() ? QByteArray("stm") : prefix) + buf).toLower();
}
