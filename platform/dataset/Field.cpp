/*
 * Converts field values between the variant held by the dataset and strings, integers, floats,
 * Booleans, dates, GUIDs and bytes. FieldKindOf reduces the data types to a few kinds, and the
 * typed getters and setters switch on that kind. Getters fetch through GetData and turn a null
 * into zero, false or an empty value; setters end in SetData, which guards read-only fields.
 * Unsupported conversions and most unparsable texts end in ConvertError, which throws.
 * DisplayText, Text and SetText put optional handlers in front of the string conversion.
 */
#include "platform/FormatFloat.h"
#include "platform/dataset/DataSet.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <cmath>

// The conversions below depend on this mapping, so a type added here gains all the behaviour of
// its kind. Unlisted types become Other, which is stored and read as plain text but refused by the
// numeric, Boolean, date, GUID and byte conversions. Currency and BCD types count as Float and
// therefore pass through a double.
TFieldKind FieldKindOf(TFieldType t) {
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
        return TFieldKind::Integer;
    case ftLargeint:
        return TFieldKind::Large;
    case ftBoolean:
        return TFieldKind::Boolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return TFieldKind::Float;
    case ftDate:
        return TFieldKind::Date;
    case ftTime:
        return TFieldKind::Time;
    case ftDateTime:
    case ftTimeStamp:
        return TFieldKind::DateTime;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        return TFieldKind::Text;
    case ftGuid:
        return TFieldKind::Guid;
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
        return TFieldKind::Blob;
    default:
        return TFieldKind::Other;
    }
}

namespace {

// Rounded to the nearest integer, halves to even.
int64_t RoundEven(double v) {
    // nearbyint follows the current rounding mode, which is to even by default: 2.5 gives 2 and
    // 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(v));
}

// The order is fixed as day, month, year with zero padding; only the separator comes from the
// settings. With '/' as separator, 5 March 2024 gives 05/03/2024.
QString DateText(TDateTime v) {
    const QChar sep = FormatSettings().DateSeparator;
    const QDate d = DateTime::ToQDate(v);
    return QStringLiteral("%1%2%3%4%5")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString TimeText(TDateTime v) {
    const DateTime::Parts p = DateTime::Decode(v);
    const QChar sep = FormatSettings().TimeSeparator;
    return QStringLiteral("%1%2%3%4%5")
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(p.second, 2, 10, QLatin1Char('0'));
}

// Day, month, year (or year-month-day) and an optional time h:m[:s].
bool ParseDateTime(const QString &text, TFieldKind kind, TDateTime &out) {
    // Groups 1 to 3 hold a day-first date, 4 to 6 a year-first one and 7 to 9 the time. Both
    // halves are optional, so blank text matches as well and has to be turned down by the hasDate
    // and hasTime test.
    static const QRegularExpression reDate(
        QStringLiteral(R"(^\s*(?:(\d{1,2})[/.\-](\d{1,2})[/.\-](\d{2,4})|(\d{4})-(\d{1,2})-(\d{1,2}))?)"
                       R"(\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = reDate.match(text);
    if (!m.hasMatch())
        return false;
    DateTime::Parts p;
    const bool hasDate = !m.captured(1).isEmpty() || !m.captured(4).isEmpty();
    const bool hasTime = !m.captured(7).isEmpty();
    if (!hasDate && !hasTime)
        return false;
    if (hasDate) {
        if (!m.captured(1).isEmpty()) {
            p.day = m.captured(1).toInt();
            p.month = m.captured(2).toInt();
            p.year = m.captured(3).toInt();
            // Years of one or two digits fall in the 2000s: 24 becomes 2024 and 99 becomes 2099. A
            // three-digit year is taken literally.
            if (m.captured(3).size() <= 2)
                p.year += 2000;
        } else {
            p.year = m.captured(4).toInt();
            p.month = m.captured(5).toInt();
            p.day = m.captured(6).toInt();
        }
    } else if (kind != TFieldKind::Time) {
        return false;
    }
    if (hasTime) {
        p.hour = m.captured(7).toInt();
        p.minute = m.captured(8).toInt();
        // An absent seconds group converts to 0, so 14:30 means 14:30:00.
        p.second = m.captured(9).toInt();
    }
    if (!hasDate) {
        // The pattern admits any two digits, such as 25:70, so the ranges are checked here. With a
        // date present, TryEncodeDateTime decides instead.
        if (p.hour > 23 || p.minute > 59 || p.second > 59)
            return false;
        out = DateTime::EncodeTime(p.hour, p.minute, p.second);
        return true;
    }
    return DateTime::TryEncodeDateTime(p, out);
}

} // namespace

TField::TField(TDataSet *dataSet, const TFieldDef &def)
    : FDataSet(dataSet), FFieldName(def.Name), FDataType(def.DataType), FSize(def.Size),
      FFieldNo(def.FieldNo) {}

// Takes over type, size and number from a new definition but keeps the name. The conversions look
// at FDataType on each call, so they follow the new type at once.
void TField::Bind(const TFieldDef &def) {
    FDataType = def.DataType;
    FSize = def.Size;
    FFieldNo = def.FieldNo;
}

// Searches by object identity and gives the position in the dataset's field list, which is
// separate from FFieldNo; -1 when the dataset does not list this field.
int TField::Index() const {
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        if (FDataSet->Fields(i) == this)
            return i;
    return -1;
}

// An inactive dataset gives false, the same answer as a null value, so getters need no check of
// their own. The out pointer may be null when only the presence of a value matters, as in IsNull.
bool TField::GetData(QVariant *out) const {
    if (!FDataSet->Active())
        return false;
    return FDataSet->GetFieldData(this, out);
}

// The typed setters all store through here, so this one check covers read-only fields for each of
// them.
void TField::SetData(const QVariant &v) {
    if (FReadOnly)
        throw EDatabaseError(QStringLiteral("Le champ '%1' ne peut pas être modifié.").arg(DisplayLabel()));
    FDataSet->SetFieldData(this, v);
}

// A null text, as opposed to an empty one, selects the message for an unsupported type; otherwise
// the text is quoted as invalid. Both paths throw, and callers rely on it: several of them end
// without a return value after this call.
void TField::ConvertError(const QString &text, const QString &kind) const {
    if (text.isNull())
        throw EDatabaseError(QStringLiteral("Impossible d'accéder au champ '%1' en tant que type %2.")
                                 .arg(DisplayLabel(), kind));
    throw EConvertError(QStringLiteral("'%1' n'est pas %2 valide.").arg(text, kind));
}

bool TField::IsNull() const {
    return !GetData(nullptr);
}

QVariant TField::Value() const {
    QVariant v;
    if (!GetData(&v))
        return QVariant();
    return v;
}

void TField::SetValue(const QVariant &v) {
    // An invalid or null variant clears the field whatever its kind.
    if (!v.isValid() || v.isNull()) {
        SetData(QVariant());
        return;
    }
    const TFieldKind k = FieldKindOf(FDataType);
    const int id = v.typeId();
    // Strings for the other kinds are parsed like typed text, so "12" reaches an Integer field as
    // 12. Text and Guid strings drop through to the default branch of the switch.
    if (id == QMetaType::QString && k != TFieldKind::Text && k != TFieldKind::Guid) {
        SetAsString(v.toString());
        return;
    }
    // Handled before the switch so that a date put into a Text field gets the day-first format of
    // DateText and not the variant's own text form.
    if (id == QMetaType::QDate || id == QMetaType::QDateTime) {
        SetAsDateTime(id == QMetaType::QDate ? DateTime::FromQDate(v.toDate())
                                             : DateTime::FromQDateTime(v.toDateTime()));
        return;
    }
    switch (k) {
    case TFieldKind::Integer:
        SetAsInteger(v.toInt());
        break;
    case TFieldKind::Large:
        SetAsLargeInt(v.toLongLong());
        break;
    case TFieldKind::Boolean:
        SetAsBoolean(v.toBool());
        break;
    case TFieldKind::Float:
        SetAsFloat(v.toDouble());
        break;
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime:
        // Only values that are neither strings, QDate nor QDateTime arrive here; they are read as
        // a TDateTime number.
        SetAsDateTime(v.toDouble());
        break;
    case TFieldKind::Blob:
        SetAsBytes(v.toByteArray());
        break;
    default:
        SetAsString(v.toString());
        break;
    }
}

QString TField::GetAsString() const {
    QVariant v;
    if (!GetData(&v))
        return QString();
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Integer:
    case TFieldKind::Large:
        return QString::number(v.toLongLong());
    case TFieldKind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldKind::Float:
        return FloatToStr(v.toDouble());
    case TFieldKind::Date:
        return DateText(v.toDouble());
    case TFieldKind::Time:
        return TimeText(v.toDouble());
    case TFieldKind::DateTime: {
        const double d = v.toDouble();
        // A whole number is midnight and shows as the date alone; 45000.5 has a fraction and gets
        // 12:00:00 added.
        if (d == std::floor(d))
            return DateText(d);
        return DateText(d) + QLatin1Char(' ') + TimeText(d);
    }
    case TFieldKind::Blob:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

void TField::SetAsStringImpl(const QString &text) {
    const TFieldKind k = FieldKindOf(FDataType);
    // Text is stored exactly as given, spaces included, and an empty string remains an empty
    // string here. This must come before the trimming below.
    if (k == TFieldKind::Text || k == TFieldKind::Other) {
        SetData(text);
        return;
    }
    const QString t = text.trimmed();
    // For the remaining kinds blank input means null.
    if (t.isEmpty()) {
        SetData(QVariant());
        return;
    }
    switch (k) {
    case TFieldKind::Integer:
    case TFieldKind::Large: {
        bool ok = false;
        // The whole text must be an integer: "12.5" fails and does not get rounded.
        const qlonglong n = t.toLongLong(&ok);
        if (!ok)
            ConvertError(text, QStringLiteral("une valeur entière"));
        if (k == TFieldKind::Integer)
            SetData(int(n));
        else
            SetData(qint64(n));
        break;
    }
    case TFieldKind::Boolean: {
        // English and French words are accepted in any case; anything else is an error, not false.
        const QString u = t.toUpper();
        if (u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("1") ||
            u == QLatin1String("VRAI") || u == QLatin1String("OUI"))
            SetData(true);
        else if (u == QLatin1String("FALSE") || u == QLatin1String("F") || u == QLatin1String("0") ||
                 u == QLatin1String("FAUX") || u == QLatin1String("NON"))
            SetData(false);
        else
            ConvertError(text, QStringLiteral("une valeur booléenne"));
        break;
    }
    case TFieldKind::Float: {
        double d = 0;
        if (!TryStrToFloat(t, d))
            ConvertError(text, QStringLiteral("une valeur numérique"));
        SetData(d);
        break;
    }
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime: {
        TDateTime d = 0;
        if (!ParseDateTime(t, k, d))
            ConvertError(text, QStringLiteral("une date et heure"));
        // A Date field drops the time of day, so "5/3/2024 14:30" is stored as the date only.
        SetData(k == TFieldKind::Date ? std::floor(d) : d);
        break;
    }
    case TFieldKind::Guid: {
        TGUID g;
        if (!TryTextToGuid(t, g))
            ConvertError(text, QStringLiteral("une valeur GUID"));
        // The GUID is stored as GUIDToString writes it, not as it was typed.
        SetData(GUIDToString(g));
        break;
    }
    case TFieldKind::Blob:
        // Latin-1 maps one character to one byte and matches GetAsString. The untrimmed text is
        // used, since outer spaces are data in a blob.
        SetData(text.toLatin1());
        break;
    default:
        SetData(text);
        break;
    }
}

int32_t TField::AsInteger() const {
    return int32_t(AsLargeInt());
}

int64_t TField::AsLargeInt() const {
    QVariant v;
    // As in the other typed getters, the null test precedes the kind test, so an unsupported
    // conversion throws only when there is a value to convert.
    if (!GetData(&v))
        return 0;
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Integer:
    case TFieldKind::Large:
        return v.toLongLong();
    case TFieldKind::Boolean:
        return v.toBool() ? 1 : 0;
    case TFieldKind::Float:
        // Rounds, does not truncate: 2.7 gives 3 and 2.5 gives 2.
        return RoundEven(v.toDouble());
    case TFieldKind::Text: {
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            ConvertError(v.toString(), QStringLiteral("une valeur entière"));
        return n;
    }
    default:
        ConvertError(QString(), QStringLiteral("Integer"));
    }
}

void TField::SetAsInteger(int32_t v) {
    // Widening loses nothing, so the larger setter can do the choice by kind for both.
    SetAsLargeInt(v);
}

void TField::SetAsLargeInt(int64_t v) {
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Integer:
        SetData(int(v));
        break;
    case TFieldKind::Large:
        SetData(qint64(v));
        break;
    case TFieldKind::Boolean:
        SetData(v != 0);
        break;
    case TFieldKind::Float:
        SetData(double(v));
        break;
    case TFieldKind::Text:
        SetData(QString::number(v));
        break;
    default:
        ConvertError(QString(), QStringLiteral("Integer"));
    }
}

double TField::AsFloat() const {
    QVariant v;
    if (!GetData(&v))
        return 0;
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Integer:
    case TFieldKind::Large:
        return double(v.toLongLong());
    case TFieldKind::Float:
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime:
        return v.toDouble();
    case TFieldKind::Text: {
        double d = 0;
        if (!TryStrToFloat(v.toString().trimmed(), d))
            ConvertError(v.toString(), QStringLiteral("une valeur numérique"));
        return d;
    }
    // Boolean fields land here as well: they can be read as an integer but not as a float.
    default:
        ConvertError(QString(), QStringLiteral("Float"));
    }
}

void TField::SetAsFloat(double v) {
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Integer:
        // Halves go to the even neighbour, so 6.5 is stored as 6 and 7.5 as 8.
        SetData(int(RoundEven(v)));
        break;
    case TFieldKind::Large:
        SetData(qint64(RoundEven(v)));
        break;
    case TFieldKind::Float:
        SetData(v);
        break;
    case TFieldKind::Date:
        SetData(std::floor(v));
        break;
    case TFieldKind::Time:
    case TFieldKind::DateTime:
        // The number is kept whole for a Time field too, whereas SetAsDateTime strips the day
        // part.
        SetData(v);
        break;
    case TFieldKind::Text:
        SetData(FloatToStr(v));
        break;
    default:
        ConvertError(QString(), QStringLiteral("Float"));
    }
}

bool TField::AsBoolean() const {
    QVariant v;
    if (!GetData(&v))
        return false;
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Boolean:
        return v.toBool();
    case TFieldKind::Integer:
    case TFieldKind::Large:
        return v.toLongLong() != 0;
    case TFieldKind::Text: {
        const QString u = v.toString().trimmed().toUpper();
        // Unknown words read as false without an error, unlike SetAsStringImpl, which rejects them
        // on input.
        return u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("1") ||
               u == QLatin1String("VRAI") || u == QLatin1String("OUI");
    }
    default:
        ConvertError(QString(), QStringLiteral("Boolean"));
    }
}

void TField::SetAsBoolean(bool v) {
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Boolean:
        SetData(v);
        break;
    case TFieldKind::Integer:
        SetData(v ? 1 : 0);
        break;
    case TFieldKind::Large:
        SetData(qint64(v ? 1 : 0));
        break;
    case TFieldKind::Text:
        // These words are in the list AsBoolean recognises after upper-casing, so the value
        // survives a round trip through a Text field.
        SetData(v ? QStringLiteral("True") : QStringLiteral("False"));
        break;
    default:
        ConvertError(QString(), QStringLiteral("Boolean"));
    }
}

TDateTime TField::AsDateTime() const {
    QVariant v;
    if (!GetData(&v))
        return 0;
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime:
    case TFieldKind::Float:
        return v.toDouble();
    case TFieldKind::Text: {
        TDateTime d = 0;
        // Parsing as DateTime means that a text holding only a time is rejected.
        if (!ParseDateTime(v.toString(), TFieldKind::DateTime, d))
            ConvertError(v.toString(), QStringLiteral("une date et heure"));
        return d;
    }
    default:
        ConvertError(QString(), QStringLiteral("DateTime"));
    }
}

void TField::SetAsDateTime(TDateTime v) {
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Date:
        // The whole part is the day and the fraction the time: 45000.75 is stored as 45000 in a
        // Date field and, below, as 0.75 in a Time field.
        SetData(std::floor(v));
        break;
    case TFieldKind::Time:
        SetData(v - std::floor(v));
        break;
    case TFieldKind::DateTime:
    case TFieldKind::Float:
        SetData(v);
        break;
    case TFieldKind::Text:
        // ParseDateTime can read this text back only while the date separator is '/', '.' or '-'
        // and the time separator is ':'.
        SetData(std::floor(v) == v ? DateText(v) : DateText(v) + QLatin1Char(' ') + TimeText(v));
        break;
    default:
        ConvertError(QString(), QStringLiteral("DateTime"));
    }
}

TGUID TField::GetAsGuid() const {
    QVariant v;
    if (!GetData(&v))
        return TGUID();
    const TFieldKind k = FieldKindOf(FDataType);
    if (k != TFieldKind::Guid && k != TFieldKind::Text)
        ConvertError(QString(), QStringLiteral("GUID"));
    const QString t = v.toString().trimmed();
    // Blank text counts as the empty GUID, not as a conversion error.
    if (t.isEmpty())
        return TGUID();
    TGUID g;
    if (!TryTextToGuid(t, g))
        ConvertError(t, QStringLiteral("une valeur GUID"));
    return g;
}

void TField::SetAsGuidImpl(const TGUID &v) {
    const TFieldKind k = FieldKindOf(FDataType);
    if (k != TFieldKind::Guid && k != TFieldKind::Text)
        ConvertError(QString(), QStringLiteral("GUID"));
    // A Guid field represents the empty GUID as null; a Text field stores its written form.
    if (v.IsEmpty() && k == TFieldKind::Guid)
        SetData(QVariant());
    else
        SetData(GUIDToString(v));
}

QByteArray TField::AsBytes() const {
    QVariant v;
    if (!GetData(&v))
        return QByteArray();
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Blob:
        return v.toByteArray();
    case TFieldKind::Text:
    case TFieldKind::Guid:
        // Text goes out as UTF-8 and SetAsBytes decodes it the same way, so the two must change
        // together. The string conversion of blobs uses Latin-1 instead.
        return v.toString().toUtf8();
    default:
        ConvertError(QString(), QStringLiteral("Bytes"));
    }
}

void TField::SetAsBytes(const QByteArray &v) {
    switch (FieldKindOf(FDataType)) {
    case TFieldKind::Blob:
        // An empty array is stored as null, so an empty blob reports IsNull.
        SetData(v.isEmpty() ? QVariant() : QVariant(v));
        break;
    case TFieldKind::Text:
        SetData(QString::fromUtf8(v));
        break;
    default:
        ConvertError(QString(), QStringLiteral("Bytes"));
    }
}

// With a handler set, its text is final: it starts out empty, and there is no fallback to AsString
// if the handler leaves it so. The last argument is true for display and false for editing, as in
// Text. The cast is needed because the handler takes a non-const field.
QString TField::DisplayText() const {
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<TField *>(this), t, true);
        return t;
    }
    return AsString();
}

QString TField::Text() const {
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<TField *>(this), t, false);
        return t;
    }
    return AsString();
}

void TField::SetText(const QString &v) {
    // The handler replaces the assignment, so it has to store the value itself.
    if (OnSetText)
        OnSetText(this, v);
    else
        SetAsString(v);
}
