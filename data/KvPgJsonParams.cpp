/*
 * Collects named values into one JSON object and writes it as the text of a statement parameter. A
 * variant is first converted to the requested kind by the helpers at the top, then goes to a typed
 * Add, which applies the null rules; every addition ends in Put, which stores the member in FObj.
 * A failed conversion throws before Put, so the object keeps its former state. ToJson reads FObj
 * without changing it, so a builder can go on being filled after ApplyTo.
 */
#include "data/KvPgJsonParams.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "platform/FormatSettings.h"
#include "platform/JsonFull.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void CannotConvert(const QVariant &v, const char *target) {
    throw EConvertError(QStringLiteral("Impossible de convertir une variante de type (%1) en type (%2)")
                            .arg(QString::fromLatin1(v.metaType().name()), QString::fromLatin1(target)));
}

bool IsTextVariant(const QVariant &v) {
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// A number typed by a user: "." always, or the regional decimal separator.
bool TextToDouble(QString text, double &out) {
    text = text.trimmed();
    bool ok = false;
    out = text.toDouble(&ok);
    if (ok)
        return true;
    const QChar sep = FormatSettings().DecimalSeparator;
    // With a comma as separator, 1,5 is read as 1.5, while 1.234,5 is refused: a text that already
    // has a point gets no second reading.
    if (sep != QLatin1Char('.') && !text.contains(QLatin1Char('.'))) {
        out = QString(text).replace(sep, QLatin1Char('.')).toDouble(&ok);
        return ok;
    }
    return false;
}

double VariantToDouble(const QVariant &v, const char *target) {
    switch (v.metaType().id()) {
    // True given with kjtInteger or kjtFloat is therefore written as -1 or -1.0.
    case QMetaType::Bool:
        return v.toBool() ? -1.0 : 0.0; // the platform's variant truth is -1
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDate:
        return DateTime::FromQDate(v.toDate());
    case QMetaType::QDateTime:
        return DateTime::FromQDateTime(v.toDateTime());
    default:
        break;
    }
    double d = 0;
    if (IsTextVariant(v) && TextToDouble(v.toString(), d))
        return d;
    CannotConvert(v, target);
}

// Integers are compared and returned without passing through a double, which would lose digits
// above 2^53. Dates and booleans are accepted too, by way of VariantToDouble.
int64_t VariantToInt64(const QVariant &v, int64_t lo, int64_t hi, const char *target) {
    const int id = v.metaType().id();
    if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Long ||
        id == QMetaType::Short || id == QMetaType::SChar || id == QMetaType::Char) {
        const int64_t i = v.toLongLong();
        if (i >= lo && i <= hi)
            return i;
        CannotConvert(v, target);
    }
    if (id == QMetaType::ULongLong || id == QMetaType::UInt || id == QMetaType::ULong ||
        id == QMetaType::UShort || id == QMetaType::UChar) {
        const uint64_t u = v.toULongLong();
        // Compared as unsigned, so a value of 2^63 or more is refused before the cast could turn
        // it negative. hi must not be negative.
        if (u <= uint64_t(hi))
            return int64_t(u);
        CannotConvert(v, target);
    }
    if (IsTextVariant(v)) {
        bool ok = false;
        // A whole number in text is read exactly. 12.7 fails here and goes on to the rounding
        // below, which gives 13; 2.5 gives 2 and 3.5 gives 4.
        const int64_t i = v.toString().trimmed().toLongLong(&ok);
        if (ok) {
            if (i >= lo && i <= hi)
                return i;
            CannotConvert(v, target);
        }
    }
    // Floating values and decimal texts round to the nearest integer, ties to even.
    const double d = std::nearbyint(VariantToDouble(v, target));
    // For Int64, double(hi) rounds up to 2^63, so d > double(hi) alone would let 2^63 through and
    // the cast would overflow. -double(lo) is exactly 2^63 and stops it. For Integer, hi is exact
    // and 2147483647 still passes.
    if (!std::isfinite(d) || d < double(lo) || d >= -double(lo) || d > double(hi))
        CannotConvert(v, target);
    return int64_t(d);
}

// Besides true and false in any letter case, a text counts as a number: 0 is false, 2 is true, and
// a word such as yes raises the conversion error.
bool VariantToBool(const QVariant &v) {
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (IsTextVariant(v)) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return VariantToDouble(v, "Boolean") != 0.0;
}

// The result is in local time. A text either matches one of the date forms or raises the error; it
// never falls through to the numeric reading at the end, which serves dates, date-times and
// numbers.
TDateTime VariantToDateTime(const QVariant &v) {
    if (IsTextVariant(v)) {
        const QString t = v.toString().trimmed();
        // The ISO forms first, then the regional short date (with an optional time).
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        // A text with Z or an offset is moved to local time; one without is taken as local
        // already.
        if (dt.isValid())
            return DateTime::FromQDateTime(dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime());
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            return DateTime::FromQDate(d);
        TDateTime out = 0;
        if (PgText::TryStrToDateTime(t, out))
            return out;
        CannotConvert(v, "Date");
    }
    return VariantToDouble(v, "Date");
}

} // namespace

TKvPgJsonParams::TKvPgJsonParams() : FObj(std::make_unique<TJsonValue>(TJsonValue::object())) {}

TKvPgJsonParams::~TKvPgJsonParams() = default;

IKvPgJsonParamsPtr TKvPgJsonParams::New() {
    return std::make_shared<TKvPgJsonParams>();
}

// emplace leaves an existing key untouched, so without the erase a second addition would be lost.
// Adding a, b, then a again gives the order b, a.
void TKvPgJsonParams::Put(const QString &AName, TJsonValue &&AValue) {
    const std::string key = Json::ToStd(AName);
    FObj->erase(key); // a name occurs once, at the place of its last addition
    FObj->emplace(key, std::move(AValue));
}

// Fifteen digits hide binary noise: 0.1 + 0.2 gives 0.3. 3 gives 3.0, and 1e20 gives 1e+20, which
// already has an exponent and gets no suffix.
QString TKvPgJsonParams::FloatText(double AValue) {
    if (!std::isfinite(AValue))
        return QStringLiteral("null");
    QString s = QString::asprintf("%.15g", AValue);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1Char('E')))
        s += QStringLiteral(".0");
    return s;
}

QString TKvPgJsonParams::DateTimeText(TDateTime AValue, bool AIncludeTime) {
    const DateTime::Parts p = DateTime::Decode(AValue);
    if (!AIncludeTime)
        return QString::asprintf("%.4d-%.2d-%.2d", p.year, p.month, p.day);
    QString s = QString::asprintf("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3d", p.year, p.month, p.day, p.hour,
                                  p.minute, p.second, p.msec);
    // The offset is looked up for this very date and time, so summer and winter dates of one zone
    // can differ.
    const QDateTime local(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
    const int offset = local.isValid() ? local.offsetFromUtc() : 0;
    if (offset == 0)
        return s + QStringLiteral("Z");
    // The sign is written apart, so the division works on a positive number: -12600 seconds gives
    // 210 minutes, then -03:30.
    const int minutes = std::abs(offset) / 60;
    return s + QString::asprintf("%s%.02d:%.02d", offset < 0 ? "-" : "+", minutes / 60, minutes % 60);
}

// Null is tested before the type, so a null variant is written as null, never as 0, false or an
// empty text. Each case then picks the typed overload through the type of its converted argument.
IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, TKvJsonType AType, const QVariant &AValue) {
    if (!AValue.isValid() || AValue.isNull())
        return AddNull(AName);
    switch (AType) {
    case kjtString:
        return Add(AName, AValue.toString(), false);
    case kjtInteger:
        return Add(AName, int32_t(VariantToInt64(AValue, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max(), "Integer")));
    case kjtInt64:
        return Add(AName,
                   static_cast<long long>(VariantToInt64(AValue, std::numeric_limits<int64_t>::min(),
                                                         std::numeric_limits<int64_t>::max(), "Int64")));
    case kjtFloat:
        return Add(AName, VariantToDouble(AValue, "Double"));
    case kjtBoolean:
        return Add(AName, VariantToBool(AValue));
    case kjtDate:
        return Add(AName, VariantToDateTime(AValue), false);
    case kjtDateTime:
        return Add(AName, VariantToDateTime(AValue), true);
    case kjtGuid: {
        // A QUuid's text is in braces, which the GUID reader accepts.
        const QString text =
            AValue.metaType().id() == QMetaType::QUuid ? AValue.toUuid().toString() : AValue.toString();
        TGUID g;
        if (text.isEmpty() || !TryTextToGuid(text, g) || g.IsEmpty())
            return AddNull(AName);
        return Add(AName, g);
    }
    }
    // Reached only with a value outside the listed kinds; nothing is added then.
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, TKvJsonType, const TGUID &AValue) {
    return Add(AName, AValue);
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, TKvJsonType AType, double AValue) {
    if (AType == kjtDate || AType == kjtDateTime)
        return Add(AName, TDateTime(AValue), AType == kjtDateTime);
    return Add(AName, AValue);
}

// The kind converts nothing here: 5 given with kjtString is still written as the number 5.
IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, TKvJsonType, int32_t AValue) {
    return Add(AName, AValue);
}
IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, TKvJsonType, long AValue) {
    return Add(AName, AValue);
}
IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, TKvJsonType, long long AValue) {
    return Add(AName, AValue);
}
IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, TKvJsonType, bool AValue) {
    return Add(AName, AValue);
}

// The text is stored as it stands, even with kjtGuid or kjtDate; only the variant form parses it.
// An empty text stays an empty string.
IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, TKvJsonType, const QString &AValue) {
    return Add(AName, AValue, false);
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, const QString &AValue, bool ANullIfEmpty) {
    if (ANullIfEmpty && AValue.isEmpty())
        return AddNull(AName);
    Put(AName, TJsonValue(Json::ToStd(AValue)));
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, int32_t AValue) {
    Put(AName, TJsonValue(int64_t(AValue)));
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, long AValue) {
    Put(AName, TJsonValue(int64_t(AValue)));
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, long long AValue) {
    Put(AName, TJsonValue(int64_t(AValue)));
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, double AValue) {
    // The library cannot hold a number's text, so the value is stored as the double nearest to
    // its 15-digit form; ToJson writes that form back.
    if (!std::isfinite(AValue))
        return AddNull(AName); // JSON has no infinities nor NaN
    Put(AName, TJsonValue(QString::asprintf("%.15g", AValue).toDouble()));
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, bool AValue) {
    Put(AName, TJsonValue(AValue));
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, const TGUID &AValue) {
    if (AValue.IsEmpty())
        return AddNull(AName);
    Put(AName, TJsonValue(Json::ToStd(GuidToText(AValue))));
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::Add(const QString &AName, TDateTime AValue, bool AIncludeTime) {
    // The negated test also catches NaN, which compares false with everything, before DateTimeText
    // would decode it.
    if (!(AValue > 0))
        return AddNull(AName);
    Put(AName, TJsonValue(Json::ToStd(DateTimeText(AValue, AIncludeTime))));
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::AddNull(const QString &AName) {
    // The member stays present with a null value, so the receiver can tell it from an absent name.
    Put(AName, TJsonValue(nullptr));
    return *this;
}

IKvPgJsonParams &TKvPgJsonParams::Clear() {
    *FObj = TJsonValue::object();
    return *this;
}

QString TKvPgJsonParams::ToJson() const {
    // Written member by member so that doubles keep their 15-digit text and ".0".
    QString out = QStringLiteral("{");
    bool first = true;
    for (auto it = FObj->begin(); it != FObj->end(); ++it) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += Json::Dump(TJsonValue(it.key()), -1, true);
        out += QLatin1Char(':');
        if (it.value().is_number_float())
            out += FloatText(it.value().get<double>());
        else
            out += Json::Dump(it.value(), -1, true);
    }
    out += QLatin1Char('}');
    return out;
}

void TKvPgJsonParams::ApplyTo(TKvPgParam *AParam) const {
    if (AParam)
        AParam->SetJsonb(ToJson());
}

void TKvPgJsonParams::ApplyTo(TKvPgSql *ASQL, const QString &AParamName) const {
    if (!ASQL)
        return;
    // Preparing comes first, so that the lookup below works on the parameters of the prepared
    // statement; a statement already prepared is not prepared again.
    if (!ASQL->IsPrepared())
        ASQL->Prepare();
    TKvPgParam *p = ASQL->Params().FindParam(AParamName);
    if (!p)
        p = ASQL->Params().GetOrAddParam(AParamName);
    ApplyTo(p);
}
