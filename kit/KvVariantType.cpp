/*
 * Gives a QVariant a numeric type code and carries values to text and back under that code. Of
 * chooses the code from the variant's metatype, and ToText branches on that choice. The text does
 * not tell its own kind, so a caller keeps the code beside it and hands both to FromText. Text
 * that cannot be read leaves through Bad as an EConvertError with a French message. No state is
 * kept between calls.
 */
#include "kit/KvVariantType.h"

#include "platform/DateTime.h"

#include <QtCore/QDateTime>
#include <cmath>

// Rounds to the nearest ten-thousandth instead of truncating: 12.34567 becomes 123456.7, then
// Scaled 123457, read back as 12.3457.
TKvCurrency TKvCurrency::FromDouble(double v) {
    TKvCurrency c;
    c.Scaled = int64_t(std::nearbyint(v * 10000.0));
    return c;
}

namespace KvVarType {

namespace {

// Being noreturn, it lets TextToBool end on this call without a return value.
[[noreturn]] void Bad(const QString &text, const char *kind) {
    throw EConvertError(QStringLiteral("'%1' n'est pas %2 valide.").arg(text, QLatin1String(kind)));
}

// Shared by ToText and FromText: changing it makes dates already stored as text unreadable.
const char *DateFormat = "yyyy-MM-ddTHH:mm:ss.zzz";

} // namespace

int Of(const QVariant &v) {
    if (!v.isValid())
        return Empty;
    // A typed null, such as a null QString, does not stop here and gets the code of its type.
    if (v.isNull() && v.metaType().id() == QMetaType::Nullptr)
        return Null;
    // Tested before the switch because the id of a declared metatype is given at run time and
    // cannot be a case label.
    if (v.metaType() == QMetaType::fromType<TKvCurrency>())
        return Currency;
    switch (v.metaType().id()) {
    case QMetaType::Nullptr:
        return Null;
    case QMetaType::Short:
        return SmallInt;
    case QMetaType::Int:
        return Integer;
    case QMetaType::Float:
        return Single;
    case QMetaType::Double:
        return Double;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Date;
    case QMetaType::Bool:
        return Boolean;
    case QMetaType::SChar:
    case QMetaType::Char:
        return ShortInt;
    case QMetaType::UChar:
        return Byte;
    case QMetaType::UShort:
        return Word;
    case QMetaType::UInt:
        return LongWord;
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Int64;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return UInt64;
    case QMetaType::QString:
        return UString;
    default:
        return -1;
    }
}

QString BoolToText(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

bool TextToBool(const QString &text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("-1") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    Bad(text, "une valeur booléenne");
}

int TextToInt(const QString &text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        Bad(text, "une valeur entière");
    return v;
}

QString ToText(const QVariant &v) {
    switch (Of(v)) {
    case Empty:
    case Null:
        return QString();
    case Boolean:
        return BoolToText(v.toBool());
    case Single:
    case Double:
        // 17 significant digits are enough for a double to come back unchanged.
        return QString::number(v.toDouble(), 'g', 17);
    case Currency:
        return QString::number(v.value<TKvCurrency>().ToDouble(), 'f', 4);
    case Date: {
        // A plain date is written with the time its day starts, and FromText gives it back as a
        // QDateTime, not a QDate.
        const QDateTime dt = v.metaType().id() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        return dt.toString(QLatin1String(DateFormat));
    }
    default:
        return v.toString();
    }
}

QVariant FromText(const QString &text, int code) {
    bool ok = true;
    const QString t = text.trimmed();
    // The mask keeps the low 12 bits: 0x2003 is handled as 3, Integer.
    switch (code & TypeMask) {
    case Empty:
    case Null:
        // The variant is invalid, so a value written as Null has the code Empty when read back.
        return QVariant();
    case SmallInt:
        return QVariant::fromValue(short(TextToInt(t)));
    case Integer:
        return TextToInt(t);
    case ShortInt:
        return QVariant::fromValue(qint8(TextToInt(t)));
    case Byte:
        return QVariant::fromValue(quint8(TextToInt(t)));
    case Word:
        return QVariant::fromValue(quint16(TextToInt(t)));
    case LongWord: {
        const uint v = t.toUInt(&ok);
        if (!ok)
            Bad(text, "une valeur entière");
        return v;
    }
    case Int64: {
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            Bad(text, "une valeur entière");
        return v;
    }
    case UInt64: {
        const qulonglong v = t.toULongLong(&ok);
        if (!ok)
            Bad(text, "une valeur entière");
        return v;
    }
    case Single:
    case Double:
    case Currency: {
        const double d = t.toDouble(&ok);
        if (!ok)
            Bad(text, "un nombre");
        if ((code & TypeMask) == Single)
            return float(d);
        if ((code & TypeMask) == Currency)
            return QVariant::fromValue(TKvCurrency::FromDouble(d));
        return d;
    }
    case Boolean:
        return TextToBool(t);
    case Date: {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(DateFormat));
        if (!dt.isValid())
            Bad(text, "une date");
        return dt;
    }
    default:
        // Texts come back untrimmed, since their outer blanks belong to the value.
        return text;
    }
}

} // namespace KvVarType
