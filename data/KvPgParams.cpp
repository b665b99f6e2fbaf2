/*
 * Holds the parameters of a PostgreSQL statement in the form libpq sends: a type OID, a format (1
 * binary, 0 text), a null flag and the encoded bytes. ParseSqlAndPopulateParams turns :name marks
 * into $1, $2 and builds the list; the value setters then encode, and PrepareBuffers lays out the
 * parallel arrays for the call. A value setter first runs the prepare hook, then encodes for the
 * type already in FOid if it converts to it, else imposes its own. SetOidType re-encodes a stored
 * value when the type changes, and the readers decode according to FOid.
 */
#include "data/KvPgParams.h"

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgText.h"
#include "platform/Exception.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// For these types the binary form is the characters themselves, so the same UTF-8 bytes serve in
// either format.
bool IsTextOid(Oid oid) {
    return oid == PgOid::Text || oid == PgOid::BpChar || oid == PgOid::VarChar;
}
bool IsIntOid(Oid oid) {
    return oid == PgOid::Int2 || oid == PgOid::Int4 || oid == PgOid::Int8;
}

// Case and outer blanks do not count: " Yes " is true. Any other text, "on" and "y" included, is
// false.
bool TextIsTrue(const QString &text) {
    const QString t = text.trimmed().toUpper();
    return t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("1") ||
           t == QLatin1String("YES");
}

// The lenient form, used by the readers: a text that is no integer, or one beyond 64 bits, gives
// 0. The overload with an OID, used when writing, raises on the second case.
int64_t ParseInt(const QString &text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

const char *IntTypeName(Oid oid) {
    return oid == PgOid::Int2 ? "smallint" : oid == PgOid::Int4 ? "integer" : "bigint";
}

// A whole number the integer type of the column cannot hold is refused as the server refuses it
// (numeric value out of range), rather than sent with its high bits cut off: a reception then
// lists the row among its errors instead of storing another number.
[[noreturn]] void OutOfRange(const QString &AName, const QString &AValue, Oid AOid) {
    throw EKvPostgreSQLError(QStringLiteral("La valeur %1 du paramètre %2 dépasse les limites du type %3.")
                                 .arg(AValue, AName, QLatin1String(IntTypeName(AOid))),
                             QStringLiteral("22003"));
}

// Int2 takes -32768 to 32767 and Int4 the 32-bit range. Any 64-bit value passes for Int8, and also
// for a type that is no integer, so callers pass integer OIDs only.
bool FitsInt(int64_t v, Oid oid) {
    if (oid == PgOid::Int2)
        return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
    if (oid == PgOid::Int4)
        return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    return true;
}

// Callers may cut the result down to the width of the type: a value that would lose bits has
// raised before it gets back to them.
int64_t CheckedInt(int64_t v, Oid oid, const QString &AName) {
    if (!FitsInt(v, oid))
        OutOfRange(AName, QString::number(v), oid);
    return v;
}

// To nearest, ties to even (the default rounding mode); a value beyond the type (or not a number)
// is out of its range.
int64_t CheckedRound(double v, Oid oid, const QString &AName) {
    // Rounding comes before the range test. For Int2, 32767.4 becomes 32767 and passes, while
    // 32767.5 becomes 32768 and is refused.
    const double r = std::nearbyint(v);
    // 2^63 is exactly representable; every double below it in magnitude converts without overflow.
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        OutOfRange(AName, PgText::FloatToStr(v, QLatin1Char('.')), oid);
    return CheckedInt(static_cast<int64_t>(r), oid, AName);
}

// A row of digits, with a sign or not: a number, however long.
bool IsIntegerText(const QString &t) {
    // A sign alone is no number: for "-", i is 1 and equals the size, so the result is false. An
    // empty text fails the same way.
    const qsizetype i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    return i < t.size() &&
           std::all_of(t.cbegin() + i, t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The text of an integer; a text that is no integer at all is 0, but a row of digits beyond 64
// bits is a number out of range, not "no number".
int64_t ParseInt(const QString &text, Oid oid, const QString &AName) {
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (ok)
        return CheckedInt(v, oid, AName);
    // For Int2, "40000" has already been refused by CheckedInt above. A text of twenty nines fails
    // toLongLong and is refused here, while "12a" goes on to give 0.
    if (IsIntegerText(t))
        OutOfRange(AName, t, oid);
    return 0;
}

// "." is the decimal mark whatever the regional settings.
double ParseDouble(const QString &text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// The text of a number: general format, 15 significant digits, "." as decimal mark.
QString NumberText(double v) {
    return PgText::FloatToStr(v, QLatin1Char('.'));
}

bool IsIntegerVariant(int t) {
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}
bool IsFloatVariant(int t) {
    return t == QMetaType::Double || t == QMetaType::Float;
}
bool IsNumberVariant(int t) {
    return IsIntegerVariant(t) || IsFloatVariant(t);
}
bool IsStringVariant(int t) {
    return t == QMetaType::QString || t == QMetaType::QChar;
}

TDateTime VariantDateTime(const QVariant &v) {
    const int t = v.typeId();
    if (t == QMetaType::QDateTime)
        return DateTime::FromQDateTime(v.toDateTime());
    if (t == QMetaType::QDate)
        return DateTime::FromQDate(v.toDate());
    // Any other variant is read as the day number itself, the form TDateTime already has.
    return v.toDouble();
}

// A number variant as an integer of the type: floating values rounded to nearest, ties to even.
int64_t VariantInt(const QVariant &v, Oid oid, const QString &AName) {
    if (IsFloatVariant(v.typeId()))
        return CheckedRound(v.toDouble(), oid, AName);
    // An unsigned value above the signed 64-bit maximum would turn negative in toLongLong:
    // 18446744073709551615 would read as -1 and pass the check below.
    if ((v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) &&
        v.toULongLong() > uint64_t(std::numeric_limits<int64_t>::max()))
        OutOfRange(AName, QString::number(v.toULongLong()), oid);
    return CheckedInt(v.toLongLong(), oid, AName);
}

// Gives an empty value a non-null address, because libpq reads a null value pointer as SQL NULL.
const char kEmpty[1] = {0};
} // namespace

// ---------------------------------------------------------------------------------------------
TKvPgParam::TKvPgParam(const QString &AName) : FName(AName) {}

// The type is forgotten along with the value, unlike in SetNull, so the next setter is free to
// choose its own. The hook stays attached and is not run.
void TKvPgParam::Clear() {
    FBuffer.clear();
    FIsNull = true;
    FFormat = 1;
    FOid = 0;
}

// Setters call this before they read FOid, since preparing the statement may give the parameter
// its declared type. Readers do not call it.
void TKvPgParam::RunHook() const {
    if (FOnPrepare)
        FOnPrepare();
}

// The address belongs to FBuffer and holds only until the next change of the value. Null stands
// for SQL NULL and an empty value gives kEmpty, so the two stay distinct.
const char *TKvPgParam::Ptr() const {
    if (FIsNull)
        return nullptr;
    return FBuffer.isEmpty() ? kEmpty : FBuffer.constData();
}

// Leaves an empty, non-null value that the caller then fills. Stopping here would send an empty
// string, not NULL.
void TKvPgParam::SetBinary(Oid oid) {
    FIsNull = false;
    FFormat = 1;
    FOid = oid;
    FBuffer.resize(0);
}

// The Put methods write bytes, format and null flag but leave FOid alone. The caller must have set
// a type of the same width, or the server would receive a length that does not suit the declared
// type.
void TKvPgParam::PutI16(int16_t v) {
    FBuffer.resize(0);
    PgAppendU16(FBuffer, uint16_t(v));
    FIsNull = false;
    FFormat = 1;
}
void TKvPgParam::PutI32(int32_t v) {
    FBuffer.resize(0);
    PgAppendU32(FBuffer, uint32_t(v));
    FIsNull = false;
    FFormat = 1;
}
void TKvPgParam::PutI64(int64_t v) {
    FBuffer.resize(0);
    PgAppendU64(FBuffer, uint64_t(v));
    FIsNull = false;
    FFormat = 1;
}
// A float4 travels as its 32 bits, so the bit pattern is moved into an integer and not converted:
// 1.0 is sent as 0x3F800000, that is 1065353216.
void TKvPgParam::PutF32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutI32(int32_t(u));
}
// Same passage by the bit pattern as PutF32, on 64 bits.
void TKvPgParam::PutF64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    PutI64(int64_t(u));
}
// The caller has set FOid beforehand, and it stays in place even when the value turns into NULL.
void TKvPgParam::PutTimestampTz(TDateTime local) {
    QByteArray out;
    TimestampTzToPgBytes(local, out);
    if (out.isEmpty()) { // a local time whose UTC value is day 0 reads as "no date": send NULL
        FIsNull = true;
        FBuffer.clear();
        FFormat = 1;
        return;
    }
    FBuffer = out;
    FIsNull = false;
    FFormat = 1;
}

// A declared type wins over the default: a null date for a Timestamp parameter stays a Timestamp.
// The default serves only when FOid is 0, which would leave the server to infer the type.
void TKvPgParam::SetDateNull(Oid defaultOid) {
    FIsNull = true;
    FFormat = 1;
    FBuffer.clear();
    if (FOid == 0)
        FOid = defaultOid;
}

void TKvPgParam::SetNull(Oid AOid) {
    RunHook();
    FIsNull = true;
    FFormat = 1;
    FBuffer.clear();
    // An OID of 0 means "keep the present type", so a parameter already described by the server
    // can be nulled without losing its declaration.
    if (AOid != 0)
        FOid = AOid;
}

// An empty GUID remains a value here, whereas SetAsGuid turns it into NULL.
void TKvPgParam::SetUUID(const TGUID &AGUID) {
    RunHook();
    SetBinary(PgOid::Uuid);
    GuidToPgBytes(AGUID, FBuffer);
}

void TKvPgParam::SetJson(const QString &AVal) {
    RunHook();
    // The binary form of jsonb is a version byte, 1, followed by the text: {"a":1} has 7
    // characters and is sent as 8 bytes. Types json and text take the characters alone, and a text
    // parameter keeps its own type.
    if (FOid == PgOid::Jsonb) {
        SetBinary(FOid);
        FBuffer.append('\x01');
        FBuffer.append(AVal.toUtf8());
    } else {
        SetBinary(IsTextOid(FOid) ? FOid : PgOid::Json);
        FBuffer = AVal.toUtf8();
    }
}

void TKvPgParam::SetJsonb(const QString &AVal) {
    RunHook();
    // The reverse choice of SetJson: a parameter declared as text or json keeps that type and must
    // not receive the version byte, which would become part of its content.
    if (IsTextOid(FOid) || FOid == PgOid::Json) {
        SetBinary(FOid);
        FBuffer = AVal.toUtf8();
    } else {
        SetBinary(PgOid::Jsonb);
        FBuffer.append('\x01');
        FBuffer.append(AVal.toUtf8());
    }
}

// Imposes AOid without looking at the declared type, and uses text format so that the server
// parses the characters by the input rules of that type.
void TKvPgParam::SetAsText(const QString &AVal, Oid AOid) {
    RunHook();
    FIsNull = false;
    FFormat = 0;
    FOid = AOid;
    FBuffer = AVal.toUtf8();
}

// ---------------------------------------------------------------------------------------------
// Writers: encoded for the current OID when it is one the writer converts to, else the writer's
// own type.

void TKvPgParam::SetAsSmallInt(int16_t v) {
    RunHook();
    // The integer types handled here are all at least as wide as the value, so no range check is
    // needed.
    switch (FOid) {
    case PgOid::Int8:
        PutI64(v);
        break;
    case PgOid::Int4:
        PutI32(v);
        break;
    case PgOid::Float4:
        PutF32(float(v));
        break;
    case PgOid::Float8:
        PutF64(double(v));
        break;
    // The binary form of numeric is made of base-10000 digit groups. Sending the decimal text in
    // format 0 leaves that encoding to the server, so 42 goes as the two characters "42".
    case PgOid::Numeric:
        FIsNull = false;
        FFormat = 0;
        FBuffer = QByteArray::number(v);
        break;
    default:
        // Any type without a case above is replaced, text types included: after this call the
        // parameter is an Int2, whatever it was declared to be.
        FOid = PgOid::Int2;
        PutI16(v);
    }
}

void TKvPgParam::SetAsInteger(int32_t v) {
    RunHook();
    switch (FOid) {
    case PgOid::Int8:
        PutI64(v);
        break;
    case PgOid::Int2:
        // CheckedInt runs before PutI16 touches the buffer. When 40000 is refused for an Int2, the
        // exception leaves the former value and type in place.
        PutI16(int16_t(CheckedInt(v, FOid, FName)));
        break;
    case PgOid::Float4:
        PutF32(float(v));
        break;
    case PgOid::Float8:
        PutF64(double(v));
        break;
    case PgOid::Numeric:
        FIsNull = false;
        FFormat = 0;
        FBuffer = QByteArray::number(v);
        break;
    default:
        FOid = PgOid::Int4;
        PutI32(v);
    }
}

// Both narrower integer types are checked, so a 64-bit key never reaches an Int4 with its high
// half cut off. A floating type receives the nearest value it can represent.
void TKvPgParam::SetAsInt64(int64_t v) {
    RunHook();
    switch (FOid) {
    case PgOid::Int2:
        PutI16(int16_t(CheckedInt(v, FOid, FName)));
        break;
    case PgOid::Int4:
        PutI32(int32_t(CheckedInt(v, FOid, FName)));
        break;
    case PgOid::Float4:
        PutF32(float(v));
        break;
    case PgOid::Float8:
        PutF64(double(v));
        break;
    case PgOid::Numeric:
        FIsNull = false;
        FFormat = 0;
        FBuffer = QByteArray::number(qlonglong(v));
        break;
    default:
        FOid = PgOid::Int8;
        PutI64(v);
    }
}

void TKvPgParam::SetAsSingle(float v) {
    RunHook();
    switch (FOid) {
    case PgOid::Int8:
        // Integer columns receive the value rounded to nearest, ties to even: 2.5 gives 2 and 3.5
        // gives 4. NaN, infinities and results beyond the column's type raise before the buffer
        // changes.
        PutI64(CheckedRound(v, FOid, FName));
        break;
    case PgOid::Int4:
        PutI32(int32_t(CheckedRound(v, FOid, FName)));
        break;
    case PgOid::Int2:
        PutI16(int16_t(CheckedRound(v, FOid, FName)));
        break;
    case PgOid::Float8:
        PutF64(double(v));
        break;
    case PgOid::Numeric:
        FIsNull = false;
        FFormat = 0;
        FBuffer = NumberText(v).toLatin1();
        break;
    default:
        FOid = PgOid::Float4;
        PutF32(v);
    }
}

// Follows SetAsSingle with Float8 as its own type. A Float4 column takes the value narrowed to
// single precision.
void TKvPgParam::SetAsDouble(double v) {
    RunHook();
    switch (FOid) {
    case PgOid::Int8:
        PutI64(CheckedRound(v, FOid, FName));
        break;
    case PgOid::Int4:
        PutI32(int32_t(CheckedRound(v, FOid, FName)));
        break;
    case PgOid::Int2:
        PutI16(int16_t(CheckedRound(v, FOid, FName)));
        break;
    case PgOid::Float4:
        PutF32(float(v));
        break;
    case PgOid::Numeric:
        FIsNull = false;
        FFormat = 0;
        // Written with 15 significant digits, so the noise of binary fractions disappears: 0.1 +
        // 0.2 is sent as 0.3.
        FBuffer = NumberText(v).toLatin1();
        break;
    default:
        FOid = PgOid::Float8;
        PutF64(v);
    }
}

// The declared type is not consulted: the parameter becomes a Bool of one byte, 1 or 0.
void TKvPgParam::SetAsBoolean(bool v) {
    RunHook();
    SetBinary(PgOid::Bool);
    FBuffer.append(v ? '\x01' : '\x00');
}

void TKvPgParam::SetAsString(const QString &v) {
    RunHook();
    switch (FOid) {
    case PgOid::Jsonb:
        SetBinary(FOid);
        FBuffer.append('\x01');
        FBuffer.append(v.toUtf8());
        return;
    case PgOid::Json:
        SetBinary(FOid);
        FBuffer = v.toUtf8();
        return;
    case PgOid::Uuid: {
        // An empty text or "{}" means "no identifier" and is sent as NULL, since neither could be
        // read as a uuid.
        if (v.isEmpty() || v == QLatin1String("{}")) {
            SetDateNull(PgOid::Uuid);
            return;
        }
        TGUID g;
        if (TryTextToGuid(v, g)) {
            SetBinary(FOid);
            GuidToPgBytes(g, FBuffer);
        } else { // let the server judge the text
            // FOid stays Uuid, so the server parses the characters as a uuid and reports the error
            // itself. SetValue differs: it raises on such a text before anything is sent.
            FIsNull = false;
            FFormat = 0;
            FBuffer = v.toUtf8();
        }
        return;
    }
    // The text goes through unchanged and keeps all its digits, as it never passes through a
    // double.
    case PgOid::Numeric:
        FIsNull = false;
        FFormat = 0;
        FBuffer = v.toUtf8();
        return;
    default:
        // Text types keep their declared OID. Any other type without a case above, such as Int4,
        // gives way to VarChar.
        SetBinary(IsTextOid(FOid) ? FOid : PgOid::VarChar);
        FBuffer = v.toUtf8();
    }
}

void TKvPgParam::SetAsDate(TDateTime v) {
    RunHook();
    // A TDateTime of 0 stands for "no date" in all the date setters, so it is stored as NULL and
    // never as a real day.
    if (v == 0)
        return SetDateNull(PgOid::Date);
    switch (FOid) {
    case PgOid::Timestamp:
        PutI64(PgMicrosFromDateTime(v));
        break;
    case PgOid::TimestampTz:
        PutTimestampTz(v);
        break;
    default:
        // Days go in 4 bytes and timestamps in 8, so FOid and the Put method have to be chosen
        // together.
        FOid = PgOid::Date;
        PutI32(PgDaysFromDate(v));
    }
}

void TKvPgParam::SetAsTime(TDateTime v) {
    RunHook();
    if (v == 0)
        return SetDateNull(PgOid::Time);
    // Unlike the other date setters, this one keeps no declared type for a real value: the
    // parameter becomes a Time. A value of 0 takes the null path above, which does keep it.
    FOid = PgOid::Time;
    PutI64(PgMicrosFromTime(v));
}

void TKvPgParam::SetAsDateTime(TDateTime v) {
    RunHook();
    if (v == 0)
        return SetDateNull(PgOid::Timestamp);
    // The declared type decides what is kept: a Date receives the day count only, a Time the time
    // only. Undeclared parameters become Timestamp.
    switch (FOid) {
    case PgOid::Date:
        PutI32(PgDaysFromDate(v));
        break;
    case PgOid::Time:
        PutI64(PgMicrosFromTime(v));
        break;
    case PgOid::TimestampTz:
        PutTimestampTz(v);
        break;
    default:
        FOid = PgOid::Timestamp;
        PutI64(PgMicrosFromDateTime(v));
    }
}

void TKvPgParam::SetAsDateTimeTZ(TDateTime v) {
    RunHook();
    if (v == 0)
        return SetDateNull(PgOid::TimestampTz);
    // Differs from SetAsDateTime in its own type, TimestampTz, and in having no case for Time:
    // such a parameter is changed to TimestampTz.
    switch (FOid) {
    case PgOid::Date:
        PutI32(PgDaysFromDate(v));
        break;
    case PgOid::Timestamp:
        PutI64(PgMicrosFromDateTime(v));
        break;
    default:
        FOid = PgOid::TimestampTz;
        PutTimestampTz(v);
    }
}

void TKvPgParam::SetAsBytes(const QByteArray &v) {
    RunHook();
    // An empty array is stored as NULL, so a zero-length bytea cannot be sent through this setter.
    // The type is still set, which spares the server from inferring it.
    if (v.isEmpty()) {
        FOid = PgOid::Bytea;
        FIsNull = true;
        FFormat = 1;
        FBuffer.clear();
        return;
    }
    SetBinary(PgOid::Bytea);
    FBuffer = v;
}

void TKvPgParam::SetAsGuid(const TGUID &v) {
    RunHook();
    // The empty GUID means "no reference" and becomes a NULL of type Uuid.
    if (v.IsEmpty()) {
        FOid = PgOid::Uuid;
        FIsNull = true;
        FFormat = 1;
        FBuffer.clear();
        return;
    }
    SetBinary(PgOid::Uuid);
    GuidToPgBytes(v, FBuffer);
}

// Two stages: the declared type picks the conversion when it has a case in the first switch;
// otherwise the variant's own type picks the setter in the second. A null or invalid variant keeps
// the declared type and only drops the value.
void TKvPgParam::SetValue(const QVariant &v) {
    if (!v.isValid() || v.isNull()) {
        RunHook();
        FIsNull = true;
        FFormat = 1;
        FBuffer.clear();
        return;
    }
    const int t = v.typeId();
    // The OID the server declared decides first, so run the hook before looking at it.
    RunHook();
    // The setters called from here run the hook again, so the hook must bear several calls for one
    // value.
    switch (FOid) {
    case PgOid::Bool:
        if (t == QMetaType::Bool)
            SetAsBoolean(v.toBool());
        else if (IsStringVariant(t))
            SetAsBoolean(TextIsTrue(v.toString()));
        else if (IsNumberVariant(t))
            SetAsBoolean(v.toDouble() != 0);
        else
            SetAsBoolean(v.toBool());
        return;
    case PgOid::Bytea:
        if (t == QMetaType::QByteArray)
            SetAsBytes(v.toByteArray());
        else if (IsStringVariant(t))
            SetAsString(v.toString());
        else
            SetNull(PgOid::Bytea);
        return;
    case PgOid::Int8:
    case PgOid::Int2:
    case PgOid::Int4: {
        // All three branches check n against FOid, which is why the casts to int16_t and int32_t
        // below cannot lose bits. A Boolean variant takes the last branch and gives 1 or 0.
        const int64_t n = IsNumberVariant(t)   ? VariantInt(v, FOid, FName)
                          : IsStringVariant(t) ? ParseInt(v.toString(), FOid, FName)
                                               : CheckedInt(v.toLongLong(), FOid, FName);
        if (FOid == PgOid::Int8)
            SetAsInt64(n);
        else if (FOid == PgOid::Int2)
            SetAsSmallInt(int16_t(n));
        else
            SetAsInteger(int32_t(n));
        return;
    }
    case PgOid::Text:
    case PgOid::BpChar:
    case PgOid::VarChar:
        SetAsString(v.toString());
        return;
    case PgOid::Json:
        SetJson(v.toString());
        return;
    case PgOid::Jsonb:
        SetJsonb(v.toString());
        return;
    case PgOid::Float4:
    case PgOid::Float8: {
        // A text that is no number counts as 0. The decimal mark is a point, so "1.5" is read as
        // 1.5 under any regional setting.
        const double d = IsStringVariant(t) ? ParseDouble(v.toString()) : v.toDouble();
        if (FOid == PgOid::Float4)
            SetAsSingle(float(d));
        else
            SetAsDouble(d);
        return;
    }
    case PgOid::Date:
    case PgOid::Time:
    case PgOid::Timestamp:
    case PgOid::TimestampTz: {
        TDateTime d = 0;
        if (IsStringVariant(t)) {
            const QString s = v.toString();
            // An empty or unreadable text leaves d at 0, which the setters below store as NULL
            // instead of raising.
            if (!s.isEmpty() && !PgText::TryStrToDateTime(s, d))
                d = 0;
        } else {
            d = VariantDateTime(v);
        }
        switch (FOid) {
        case PgOid::Date:
            SetAsDate(d);
            break;
        case PgOid::Time:
            SetAsTime(d);
            break;
        case PgOid::Timestamp:
            SetAsDateTime(d);
            break;
        default:
            SetAsDateTimeTZ(d);
            break;
        }
        return;
    }
    case PgOid::Numeric:
        // Integers are written whole: a 64-bit key must not lose digits to a 15-digit format.
        if (IsIntegerVariant(t))
            SetAsText(QString::number(v.toLongLong()), PgOid::Numeric);
        else if (IsFloatVariant(t))
            SetAsText(NumberText(v.toDouble()), PgOid::Numeric);
        else
            SetAsText(v.toString(), PgOid::Numeric);
        return;
    case PgOid::Uuid: {
        // This case is strict: a variant that is not a string raises, and so does a text that is
        // no uuid. Only an empty text or "{}" is accepted as NULL.
        if (!IsStringVariant(t))
            throw Exception(QStringLiteral("Valeur UUID invalide : chaîne attendue."));
        const QString s = v.toString();
        if (s.isEmpty() || s == QLatin1String("{}"))
            return SetNull(PgOid::Uuid);
        TGUID g;
        if (!TryTextToGuid(s, g))
            throw Exception(QStringLiteral("Chaîne UUID PostgreSQL invalide : %1").arg(s));
        SetAsGuid(g);
        return;
    }
    default:
        break;
    }
    // Reached when FOid is 0 or a type without a case above. The setters then usually impose their
    // own type, so the variant's type becomes the parameter's.
    switch (t) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
        SetAsSmallInt(int16_t(v.toInt()));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
        SetAsInteger(int32_t(v.toLongLong()));
        return;
    case QMetaType::Float:
        SetAsSingle(v.toFloat());
        return;
    case QMetaType::Double:
        SetAsDouble(v.toDouble());
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // A plain date is also sent as a date-time, at midnight, so both variants give a Timestamp
        // when nothing is declared.
        SetAsDateTime(VariantDateTime(v));
        return;
    case QMetaType::Bool:
        SetAsBoolean(v.toBool());
        return;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        SetAsInt64(v.toLongLong());
        return;
    case QMetaType::QByteArray:
        SetAsBytes(v.toByteArray());
        return;
    case QMetaType::QString: {
        const QString s = v.toString();
        TGUID g;
        // With no declared type to go by, a text that reads as a GUID is sent as a uuid, so it can
        // be compared with a uuid column. The empty GUID goes on as ordinary text.
        if (TryTextToGuid(s, g) && !g.IsEmpty())
            SetUUID(g);
        else
            SetAsString(s);
        return;
    }
    default:
        SetAsString(v.toString());
    }
}

// ---------------------------------------------------------------------------------------------
// Readers.

double TKvPgParam::TextToDouble() const {
    // The bytes are decoded as UTF-8, the encoding the setters use, and a text that is no number
    // gives 0.
    return ParseDouble(QString::fromUtf8(FBuffer));
}
int64_t TKvPgParam::TextToInt64() const {
    return ParseInt(QString::fromUtf8(FBuffer));
}

int16_t TKvPgParam::AsSmallInt() const {
    if (FIsNull)
        return 0;
    const qsizetype n = FBuffer.size();
    const char *p = FBuffer.constData();
    if (FOid == PgOid::Int8 && n == 8)
        return int16_t(PgReadI64(p));
    if (FOid == PgOid::Int4 && n == 4)
        return int16_t(PgReadI32(p));
    if (IsTextOid(FOid))
        return int16_t(TextToInt64());
    return n >= 2 ? PgReadI16(p) : 0;
}

int32_t TKvPgParam::AsInteger() const {
    if (FIsNull)
        return 0;
    // The fixed-width branches test the size before reading, so a buffer too short for its type
    // gives 0 and is not read past its end.
    const qsizetype n = FBuffer.size();
    const char *p = FBuffer.constData();
    if (FOid == PgOid::Int8)
        return n >= 8 ? int32_t(PgReadI64(p)) : 0;
    if (FOid == PgOid::Int2)
        return n >= 2 ? PgReadI16(p) : 0;
    if (IsTextOid(FOid))
        return int32_t(TextToInt64());
    return n >= 4 ? PgReadI32(p) : 0;
}

int64_t TKvPgParam::AsInt64() const {
    if (FIsNull)
        return 0;
    const qsizetype n = FBuffer.size();
    const char *p = FBuffer.constData();
    // Narrower integers are decoded at their own width and then widened, which keeps the sign: an
    // Int2 of -5 comes back as -5.
    if (FOid == PgOid::Int2)
        return n >= 2 ? PgReadI16(p) : 0;
    if (FOid == PgOid::Int4)
        return n >= 4 ? PgReadI32(p) : 0;
    if (IsTextOid(FOid))
        return TextToInt64();
    return n >= 8 ? PgReadI64(p) : 0;
}

double TKvPgParam::AsDouble() const {
    if (FIsNull)
        return 0;
    // The format is tested before the type because a Numeric exists in both: the setters of this
    // class store it as text, "12.5" for example, while binary bytes are left to PgBytesToNumeric
    // below.
    if (FFormat == 0)
        return TextToDouble();
    const qsizetype n = FBuffer.size();
    const char *p = FBuffer.constData();
    switch (FOid) {
    case PgOid::Float4:
        return n >= 4 ? PgReadF32(p) : 0;
    case PgOid::Int2:
        return n >= 2 ? PgReadI16(p) : 0;
    case PgOid::Int4:
        return n >= 4 ? PgReadI32(p) : 0;
    case PgOid::Int8:
        return n >= 8 ? double(PgReadI64(p)) : 0;
    case PgOid::Numeric:
        return PgBytesToNumeric(FBuffer, 0, 0);
    default:
        return n >= 8 ? PgReadF64(p) : 0;
    }
}

float TKvPgParam::AsSingle() const {
    return float(AsDouble());
}

bool TKvPgParam::AsBoolean() const {
    if (FIsNull)
        return false;
    // Integers are true when not zero, and text follows TextIsTrue. The last line serves the
    // one-byte Bool.
    if (IsIntOid(FOid))
        return AsInt64() != 0;
    if (IsTextOid(FOid))
        return TextIsTrue(QString::fromUtf8(FBuffer));
    return !FBuffer.isEmpty() && FBuffer[0] != 0;
}

QString TKvPgParam::AsString() const {
    if (FIsNull)
        return QString();
    switch (FOid) {
    case PgOid::Bool:
        return AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case PgOid::Int2:
    case PgOid::Int4:
    case PgOid::Int8:
        return QString::number(AsInt64());
    case PgOid::Json:
    case PgOid::Jsonb:
        return PgBytesToJson(FBuffer, 0);
    case PgOid::Float4:
    case PgOid::Float8:
    case PgOid::Numeric:
        return NumberText(AsDouble());
    case PgOid::Date:
        return PgText::FormatDateTimePattern(QStringLiteral("yyyy-mm-dd"), AsDate());
    case PgOid::Time:
        return PgText::FormatDateTimePattern(QStringLiteral("hh:nn:ss.zzz"), AsTime());
    case PgOid::Timestamp:
    case PgOid::TimestampTz:
        // In these patterns mm is the month and nn the minutes. Time zone values take the same
        // path, as AsDateTime converts them according to FOid.
        return PgText::FormatDateTimePattern(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), AsDateTime());
    case PgOid::Uuid:
        return GUIDToString(AsGuid());
    default:
        return QString::fromUtf8(FBuffer);
    }
}

TDateTime TKvPgParam::AsDate() const {
    if (FIsNull)
        return 0;
    const qsizetype n = FBuffer.size();
    const char *p = FBuffer.constData();
    // The stored type gives the width to read: 8 bytes of microseconds for a timestamp, 4 bytes of
    // days for a date.
    switch (FOid) {
    case PgOid::Timestamp:
        return n >= 8 ? PgDateTimeFromMicros(PgReadI64(p)) : 0;
    case PgOid::TimestampTz:
        return PgBytesToTimestampTz(FBuffer, 0, 0);
    default:
        return n >= 4 ? PgDateFromDays(PgReadI32(p)) : 0;
    }
}

TDateTime TKvPgParam::AsTime() const {
    // The size test also turns away a Date, whose 4 bytes would be too few for the read below.
    if (FIsNull || FBuffer.size() < 8)
        return 0;
    return PgTimeFromMicros(PgReadI64(FBuffer.constData()));
}

TDateTime TKvPgParam::AsDateTime() const {
    if (FIsNull)
        return 0;
    const qsizetype n = FBuffer.size();
    const char *p = FBuffer.constData();
    switch (FOid) {
    case PgOid::Date:
        return n >= 4 ? PgDateFromDays(PgReadI32(p)) : 0;
    case PgOid::Time:
        return AsTime();
    case PgOid::TimestampTz:
        return PgBytesToTimestampTz(FBuffer, 0, 0);
    default:
        return n >= 8 ? PgDateTimeFromMicros(PgReadI64(p)) : 0;
    }
}

TDateTime TKvPgParam::AsDateTimeTZ() const {
    // AsDateTime already decodes by FOid and handles TimestampTz there, so the two readers give
    // the same result.
    return AsDateTime();
}

QByteArray TKvPgParam::AsBytes() const {
    // These are the bytes as they would be sent, not a decoded value: an Int4 gives its 4 bytes
    // and a Jsonb begins with the version byte.
    return FIsNull ? QByteArray() : FBuffer;
}

TGUID TKvPgParam::AsGuid() const {
    if (FIsNull)
        return TGUID{};
    // Sixteen bytes under type Uuid are the binary form. Anything else is tried as text, and a
    // text that cannot be read gives the empty GUID, the same answer as for NULL.
    if (FOid == PgOid::Uuid && FBuffer.size() == 16)
        return PgBytesToGuid(FBuffer, 0);
    TGUID g;
    return PgTryStrToGuid(QString::fromUtf8(FBuffer), g) ? g : TGUID{};
}

QVariant TKvPgParam::Value() const {
    if (FIsNull)
        return QVariant();
    const qsizetype n = FBuffer.size();
    switch (FOid) {
    case PgOid::Bool:
        return QVariant(AsBoolean());
    case PgOid::Bytea:
        return QVariant(FBuffer);
    case PgOid::Int8:
        return QVariant(qlonglong(AsInt64()));
    case PgOid::Int2:
        // Returned as a short so that the width survives: SetValue on an undeclared parameter
        // sends a short back as Int2.
        return QVariant::fromValue<short>(AsSmallInt());
    case PgOid::Int4:
        return QVariant(int(AsInteger()));
    case PgOid::Float4:
    case PgOid::Float8:
    case PgOid::Numeric:
        return QVariant(AsDouble());
    case PgOid::Date:
        // A buffer of the wrong size gives an invalid variant, so damaged data reads as "no value"
        // and not as day 0.
        return n >= 4 ? QVariant(DateTime::ToQDateTime(AsDate())) : QVariant();
    case PgOid::Time:
        return n >= 8 ? QVariant(DateTime::ToQDateTime(AsTime())) : QVariant();
    case PgOid::Timestamp:
    case PgOid::TimestampTz:
        return n >= 8 ? QVariant(DateTime::ToQDateTime(AsDateTime())) : QVariant();
    case PgOid::Uuid:
        if (n == 16)
            return QVariant(GUIDToString(AsGuid()));
        return QVariant(AsString());
    default:
        return QVariant(AsString());
    }
}

// ---------------------------------------------------------------------------------------------
void TKvPgParam::SetOidType(Oid AOid) {
    if (AOid == FOid)
        return;
    const Oid old = FOid;
    FOid = AOid;
    if (FIsNull)
        return;
    if (FBuffer.isEmpty()) {
        // An empty value has nothing to convert, but binary jsonb still needs its version byte.
        if (AOid == PgOid::Jsonb) {
            FBuffer.append('\x01');
            FFormat = 1;
        }
        return;
    }
    const qsizetype n = FBuffer.size();
    // p points into FBuffer, which the Put methods empty. Each value therefore has to be decoded
    // before it is handed to one of them, and p must not be read afterwards.
    const char *p = FBuffer.constData();
    const bool oldText = IsTextOid(old) || old == PgOid::Json;
    // A converted date-time that reads 0 means "no date": the parameter becomes null.
    auto putDateTime = [this](TDateTime v, bool asDays) {
        if (v == 0) {
            FIsNull = true;
            FBuffer.clear();
            FFormat = 1;
        } else if (asDays) {
            PutI32(PgDaysFromDate(v));
        } else {
            PutI64(PgMicrosFromDateTime(v));
        }
    };
    switch (AOid) {
    case PgOid::Int2:
    case PgOid::Int4:
    case PgOid::Int8: {
        // The value kept for the former type: refused (with the former type left in place) when
        // the new type cannot hold it.
        int64_t v = 0;
        bool fits = true;
        if (old == PgOid::Int2 && n == 2)
            v = PgReadI16(p);
        else if (old == PgOid::Int4 && n == 4)
            v = PgReadI32(p);
        else if (old == PgOid::Int8 && n == 8)
            v = PgReadI64(p);
        else if (oldText) {
            const QString t = QString::fromUtf8(FBuffer).trimmed();
            bool ok = false;
            v = t.toLongLong(&ok);
            fits = ok || !IsIntegerText(t); // a text that is no integer is 0
            if (!ok)
                v = 0;
        } else
            return;
        // The buffer has not changed yet, so restoring FOid is enough to undo the call. An Int4 of
        // 70000 asked to become Int2 raises and remains an Int4 of 70000.
        if (!fits || !FitsInt(v, AOid)) {
            FOid = old;
            OutOfRange(FName, fits ? QString::number(v) : QString::fromUtf8(FBuffer).trimmed(), AOid);
        }
        if (AOid == PgOid::Int2)
            PutI16(int16_t(v));
        else if (AOid == PgOid::Int4)
            PutI32(int32_t(v));
        else
            PutI64(v);
        return;
    }
    case PgOid::Float4:
        if (old == PgOid::Float8 && n == 8)
            PutF32(float(PgReadF64(p)));
        else if (oldText)
            PutF32(float(TextToDouble()));
        return;
    case PgOid::Float8:
        if (old == PgOid::Float4 && n == 4)
            PutF64(double(PgReadF32(p)));
        else if (oldText)
            PutF64(TextToDouble());
        return;
    case PgOid::Timestamp:
        // The 4 bytes of a date become the 8 bytes of a timestamp; changing the OID alone would
        // leave a length the server cannot accept.
        if (old == PgOid::Date && n == 4)
            putDateTime(PgDateFromDays(PgReadI32(p)), false);
        else if (old == PgOid::TimestampTz && n == 8)
            putDateTime(PgBytesToTimestampTz(FBuffer, 0, 0), false);
        return;
    case PgOid::TimestampTz:
        if ((old == PgOid::Date && n == 4) || (old == PgOid::Timestamp && n == 8)) {
            const TDateTime v =
                old == PgOid::Date ? PgDateFromDays(PgReadI32(p)) : PgDateTimeFromMicros(PgReadI64(p));
            if (v == 0) {
                FIsNull = true;
                FBuffer.clear();
                FFormat = 1;
            } else {
                // A plain date or timestamp is taken as local time, the same reading as when the
                // value is set directly on a TimestampTz parameter.
                PutTimestampTz(v);
            }
        }
        return;
    case PgOid::Date:
        // The time of day is cut off before the days are counted: 45000.75 becomes 45000. A result
        // of 0 makes the parameter null.
        if (old == PgOid::Timestamp && n == 8)
            putDateTime(std::trunc(PgDateTimeFromMicros(PgReadI64(p))), true);
        else if (old == PgOid::TimestampTz && n == 8)
            putDateTime(std::trunc(PgBytesToTimestampTz(FBuffer, 0, 0)), true);
        return;
    case PgOid::Numeric:
        // Only binary values are decoded; a value already in text format stays as it is. An Int4
        // of 42 leaves its 4 bytes for the text "42" in format 0.
        if (FFormat == 1 && (old == PgOid::Float4 || old == PgOid::Float8)) {
            const double d =
                old == PgOid::Float4 ? (n == 4 ? double(PgReadF32(p)) : 0.0) : (n == 8 ? PgReadF64(p) : 0.0);
            FBuffer = NumberText(d).toLatin1();
            FFormat = 0;
        } else if (FFormat == 1 && IsIntOid(old)) {
            const int64_t v = old == PgOid::Int2   ? (n == 2 ? PgReadI16(p) : 0)
                              : old == PgOid::Int4 ? (n == 4 ? PgReadI32(p) : 0)
                                                   : (n == 8 ? PgReadI64(p) : 0);
            FBuffer = QByteArray::number(qlonglong(v));
            FFormat = 0;
        } else if (oldText) {
            // The characters are already those of a decimal number, so only the format changes and
            // the server does the parsing.
            FFormat = 0;
        }
        return;
    case PgOid::Json:
    case PgOid::Text:
    case PgOid::BpChar:
    case PgOid::VarChar:
        if (old == PgOid::Jsonb) {
            // The version byte belongs to jsonb alone and would show up as a stray character at
            // the head of a json or text value.
            if (FBuffer.startsWith('\x01'))
                FBuffer.remove(0, 1);
            FFormat = 1;
        }
        return;
    case PgOid::Jsonb:
        if (oldText) {
            // The reverse step: json and text share the same characters, so the version byte is
            // all that jsonb adds.
            FBuffer.prepend('\x01');
            FFormat = 1;
        }
        return;
    case PgOid::Bool:
        if (oldText) {
            // The text is interpreted before the buffer is emptied: "yes" becomes the single byte
            // 1 and "no" the byte 0.
            const bool b = TextIsTrue(QString::fromUtf8(FBuffer));
            FBuffer.resize(0);
            FBuffer.append(b ? '\x01' : '\x00');
            FFormat = 1;
        }
        return;
    case PgOid::Uuid:
        if (oldText) {
            TGUID g;
            // The text is parsed into g first, so FBuffer is rewritten only when a GUID has been
            // read from it.
            if (TryTextToGuid(QString::fromUtf8(FBuffer), g)) {
                GuidToPgBytes(g, FBuffer);
                FFormat = 1;
            }
        }
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------------------------
TKvPgParams::TKvPgParams(int AInitialCapacity) {
    // Only space is reserved and no parameter is created. A capacity of zero or less is ignored,
    // which also keeps a negative number from becoming a huge size_t.
    if (AInitialCapacity > 0) {
        FList.reserve(size_t(AInitialCapacity));
        FItems.reserve(AInitialCapacity);
    }
}

TKvPgParams::~TKvPgParams() = default;

// FValues holds addresses inside the parameters' buffers, so it must not outlive them. Whatever
// removes parameters calls this too.
void TKvPgParams::ClearArrays() {
    FValues.clear();
    FLengths.clear();
    FFormats.clear();
    FTypes.clear();
}

// FList owns the parameters and FItems only points to them. Every pointer obtained earlier from a
// lookup is dangling after this call.
void TKvPgParams::Clear() {
    FItems.clear();
    FList.clear();
    ClearArrays();
}

// Existing parameters receive the hook here and later ones when they are created. They call it
// directly, not through RunHook, so FIsPreparing does not guard those calls.
void TKvPgParams::SetOnPrepare(const TKvPgPrepareProc &v) {
    FOnPrepare = v;
    for (auto &p : FList)
        p->SetOnPrepare(v);
}

void TKvPgParams::RunHook() {
    // The hook may itself look up parameters, which leads back here; the flag ends that recursion
    // at once.
    if (FIsPreparing || !FOnPrepare)
        return;
    FIsPreparing = true;
    // The destructor lowers the flag even when the hook throws. Otherwise one failed preparation
    // would disable the hook for good.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FIsPreparing};
    FOnPrepare();
}

TKvPgParam *TKvPgParams::GetItemByIndex(int Index) {
    // Run before the bounds test, so that the index is compared with the list as the hook leaves
    // it.
    RunHook();
    if (Index < 0 || Index >= Count())
        throw Exception(QStringLiteral("Index de paramètre hors limites : %1").arg(Index));
    return FList[size_t(Index)].get();
}

TKvPgParam *TKvPgParams::FindParam(const QString &AName) {
    RunHook();
    // Names are stored in lower case as keys, without the colon for :name but with the dollar for
    // $1. The exact name is tried first; then "1" also finds "$1".
    if (TKvPgParam *p = FItems.value(AName.toLower()))
        return p;
    if (!AName.isEmpty() && !AName.startsWith(QLatin1Char('$')))
        return FItems.value(QLatin1Char('$') + AName.toLower());
    return nullptr;
}

TKvPgParam *TKvPgParams::ParamByName(const QString &AName) {
    TKvPgParam *p = FindParam(AName);
    if (!p)
        throw Exception(QStringLiteral("Paramètre introuvable : %1").arg(AName));
    return p;
}

TKvPgParam *TKvPgParams::GetOrAddParam(const QString &AName) {
    // Does not run the hook, as it builds the list and does not read prepared data. A name that
    // differs only in case returns the existing parameter; a new one goes to the end, and its
    // place is its position.
    const QString key = AName.toLower();
    if (TKvPgParam *p = FItems.value(key))
        return p;
    auto p = std::make_unique<TKvPgParam>(AName);
    p->SetOnPrepare(FOnPrepare);
    TKvPgParam *raw = p.get();
    FList.push_back(std::move(p));
    FItems.insert(key, raw);
    return raw;
}

TKvPgParam *TKvPgParams::Enter(const QString &name,
                               std::unordered_map<QString, std::unique_ptr<TKvPgParam>> &setAside) {
    const QString key = name.toLower();
    if (TKvPgParam *p = FItems.value(key))
        return p;
    std::unique_ptr<TKvPgParam> p;
    // Taking back the old object keeps its value and type, and any pointer a caller holds to it
    // stays valid. Its place may change, since the list follows the order of the new text.
    auto it = setAside.find(key);
    if (it != setAside.end()) {
        p = std::move(it->second);
        setAside.erase(it);
    } else {
        p = std::make_unique<TKvPgParam>(name);
        p->SetOnPrepare(FOnPrepare);
    }
    TKvPgParam *raw = p.get();
    FList.push_back(std::move(p));
    FItems.insert(key, raw);
    return raw;
}

namespace {
// ASCII only, so an accented letter ends a parameter name.
bool IsNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}
// Digits are excluded, which is what separates a dollar-quote tag such as $fn$ from a positional
// parameter such as $1.
bool IsTagStart(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}
} // namespace

// Scans the text once, copying literals, comments and dollar-quoted bodies unchanged, and replaces
// each :name by the number of its place in FList. "a = :id AND b = :x OR c = :ID" becomes "a = $1
// AND b = $2 OR c = $1", with two parameters listed.
QString TKvPgParams::ParseSqlAndPopulateParams(const QString &ASql) {
    // Set every parameter aside by name: those the text still uses come back as the same objects.
    std::unordered_map<QString, std::unique_ptr<TKvPgParam>> setAside;
    for (auto &p : FList) {
        // The name is read before the move, which leaves a null pointer in FList until the list is
        // cleared below.
        const QString key = p->Name().toLower();
        setAside[key] = std::move(p);
    }
    FList.clear();
    FItems.clear();
    ClearArrays();

    const qsizetype n = ASql.size();
    QString out;
    out.reserve(n + 16);
    qsizetype i = 0;
    auto copyTo = [&](qsizetype end) { // copies [i, end) and moves on
        out += QStringView(ASql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = ASql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (ASql[j] == c) {
                    // A doubled quote is part of the literal and does not end it, so in 'it''s :x'
                    // the :x is still text. A literal left open runs to the end of the statement.
                    if (j + 1 < n && ASql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            copyTo(std::min(j, n));
        } else if (c == QLatin1Char('-') && i + 1 < n && ASql[i + 1] == QLatin1Char('-')) {
            qsizetype j = i + 2;
            while (j < n && ASql[j] != QLatin1Char('\r') && ASql[j] != QLatin1Char('\n'))
                ++j;
            copyTo(j);
        } else if (c == QLatin1Char('/') && i + 1 < n && ASql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = ASql.indexOf(QLatin1String("*/"), i + 2);
            copyTo(end < 0 ? n : end + 2);
        } else if (c == QLatin1Char(':')) {
            // Both characters are copied together. Copying only the first would leave the second
            // colon of "x::int" to be read as a parameter named int.
            if (i + 1 < n && (ASql[i + 1] == QLatin1Char(':') || ASql[i + 1] == QLatin1Char('='))) {
                copyTo(i + 2);
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && IsNameChar(ASql[j]))
                ++j;
            // A colon with no name after it is ordinary text.
            if (j == i + 1) {
                copyTo(i + 1);
                continue;
            }
            // The position of the name, whether new or met before.
            TKvPgParam *p = Enter(ASql.mid(i + 1, j - i - 1), setAside);
            int pos = 0;
            for (size_t k = 0; k < FList.size(); ++k)
                if (FList[k].get() == p) {
                    pos = int(k);
                    break;
                }
            // Server numbering starts at 1 and the list at 0, hence the added one.
            out += QLatin1Char('$') + QString::number(pos + 1);
            i = j;
        } else if (c == QLatin1Char('$')) {
            qsizetype tagEnd = -1;
            if (i + 1 < n && ASql[i + 1] == QLatin1Char('$')) {
                tagEnd = i + 2;
            } else if (i + 1 < n && IsTagStart(ASql[i + 1])) {
                qsizetype j = i + 2;
                while (j < n && IsNameChar(ASql[j]))
                    ++j;
                if (j < n && ASql[j] == QLatin1Char('$'))
                    tagEnd = j + 1;
            }
            if (tagEnd > 0) {
                const QString tag = ASql.mid(i, tagEnd - i);
                // The body ends only at the very same tag, case included, so $a$ may contain $b$
                // or $$. Colons inside a function body are thus never taken for parameters.
                const qsizetype close = ASql.indexOf(tag, tagEnd);
                copyTo(close < 0 ? n : close + tag.size());
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && ASql[j].unicode() >= '0' && ASql[j].unicode() <= '9')
                ++j;
            // The mark is already in the server's form, so the text stays as it is and only the
            // parameter is entered, dollar included in its name.
            if (j > i + 1)
                Enter(ASql.mid(i, j - i), setAside);
            copyTo(j > i + 1 ? j : i + 1);
        } else {
            copyTo(i + 1);
        }
    }
    return out; // the parameters set aside and no longer used are freed here
}

// Must follow the last change of any value and come before the arrays are used: FValues holds the
// addresses returned by Ptr, and a setter may move or free the buffer behind them. The four arrays
// share one index, the parameter's position.
void TKvPgParams::PrepareBuffers() {
    const size_t n = FList.size();
    if (FValues.size() != n) {
        FValues.resize(n);
        FLengths.resize(n);
        FFormats.resize(n);
        FTypes.resize(n);
    }
    for (size_t i = 0; i < n; ++i) {
        const TKvPgParam &p = *FList[i];
        // An OID of 0 asks the server to infer the type from the statement.
        FTypes[i] = p.FOid;
        FFormats[i] = p.FFormat;
        FLengths[i] = p.Length();
        FValues[i] = p.Ptr();
    }
}

void TKvPgParams::Assign(const TKvPgParams *Source) {
    // The list is emptied first, so Source must be another object; a null Source just leaves this
    // one empty.
    Clear();
    if (!Source)
        return;
    for (const auto &s : Source->FList) {
        TKvPgParam *p = GetOrAddParam(s->Name());
        // The fields are copied directly and not through the setters, which would run the hook and
        // might encode the value for another type. The hook stays that of this list, not the one
        // of Source.
        p->FIsNull = s->FIsNull;
        p->FFormat = s->FFormat;
        p->FOid = s->FOid;
        p->FBuffer = s->FBuffer;
    }
    PrepareBuffers();
}
