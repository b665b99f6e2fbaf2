// TKvPgDataSet: Locate, Lookup and the typed readers.

#include "data/KvPgBinary.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgLib.h"
#include "data/KvPgText.h"
#include "platform/FormatFloat.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <cmath>
#include <cstring>

namespace {

const char kAsInt16[] = "AsInt16";
const char kAsInt32[] = "AsInt32";
const char kAsInt64[] = "AsInt64";
const char kAsBoolean[] = "AsBoolean";
const char kAsFloat32[] = "AsFloat32";
const char kAsFloat64[] = "AsFloat64";
const char kAsDate[] = "AsDate";
const char kAsDateTime[] = "AsDateTime";
const char kAsJsonb[] = "AsJsonb";
const char kAsUuid[] = "AsUuid";

bool IsTextKind(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString;
}

bool IsIntegerKind(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftShortint ||
           t == ftByte;
}

bool IsFloatKind(TFieldType t) {
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended || t == ftSingle;
}

bool IsDateKind(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

bool IsNullVariant(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

bool IsStringVariant(const QVariant &v) {
    const int id = v.typeId();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool IsNumericVariant(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool IsFloatingVariant(const QVariant &v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Numbers as the regional formats write them; other variants converted.
bool VariantToDouble(const QVariant &v, double &out) {
    if (IsStringVariant(v))
        return TryStrToFloat(v.toString().trimmed(), out);
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? 1 : 0;
        return true;
    }
    bool ok = false;
    out = v.toDouble(&ok);
    return ok;
}

bool VariantToInt64(const QVariant &v, int64_t &out) {
    if (IsFloatingVariant(v)) {
        out = static_cast<int64_t>(std::nearbyint(v.toDouble()));
        return true;
    }
    if (IsStringVariant(v)) {
        bool ok = false;
        out = v.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? 1 : 0;
        return true;
    }
    bool ok = false;
    out = v.toLongLong(&ok);
    return ok;
}

// "True"/"False" in any case, or a number (non-zero is true).
bool TextToBool(const QString &text, bool &out) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    double d = 0;
    if (TryStrToFloat(t, d)) {
        out = d != 0;
        return true;
    }
    return false;
}

bool VariantToBool(const QVariant &v, bool &out) {
    if (IsStringVariant(v))
        return TextToBool(v.toString(), out);
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    double d = 0;
    if (!VariantToDouble(v, d))
        return false;
    out = d != 0;
    return true;
}

bool VariantToDateTime(const QVariant &v, TDateTime &out) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        out = DateTime::FromQDate(v.toDate());
        return true;
    case QMetaType::QDateTime:
        out = DateTime::FromQDateTime(v.toDateTime());
        return true;
    case QMetaType::QString:
        return PgText::TryStrToDateTime(v.toString(), out);
    default: {
        bool ok = false;
        out = v.toDouble(&ok);
        return ok;
    }
    }
}

// The text of a value as a search compares it; dates in the regional formats.
QString VariantText(const QVariant &v, TFieldType type) {
    if (IsNullVariant(v))
        return QString();
    if (IsDateKind(type) || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        TDateTime d = 0;
        if (VariantToDateTime(v, d) && !IsStringVariant(v)) {
            if (type == ftDate)
                return PgText::DateToStr(d);
            if (type == ftTime)
                return PgText::TimeToStr(d);
            return PgText::DateTimeToStr(d);
        }
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble());
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

bool SameTextAscii(const QString &a, const QString &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'A' && x <= 'Z')
            x = char16_t(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Partial: the row text begins with the search text; else equal texts (ASCII letters folded
// when case-insensitive).
bool MatchText(const QString &row, const QString &search, TLocateOptions options) {
    const bool ci = options & loCaseInsensitive;
    if (options & loPartialKey)
        return row.startsWith(search, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return ci ? SameTextAscii(row, search) : row == search;
}

QStringList SplitNames(const QString &names) {
    QStringList out = names.split(QLatin1Char(';'));
    for (QString &n : out)
        n = n.trimmed();
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Search

int TKvPgDataSet::KeyRowIndex(const TGUID &key) const {
    const int count = GetRecordCount();
    if (FDeletedChanges.empty()) {
        const int p = PhysicalRowOfKey(key);
        if (p >= 0 && p < count && FRowIndexMap[p] == p)
            return p;
    }
    for (int i = 0; i < count; ++i)
        if (GetLogicalRowKey(i) == key)
            return i;
    return -1;
}

QVariant TKvPgDataSet::GetRowFieldValue(int row, const TField *field) const {
    if (!field || row < 0 || row >= GetRecordCount())
        return QVariant();
    if (field->FieldNo() <= 0)
        return row == CurrentRowIndex() ? field->Value() : QVariant();
    QVariant v;
    if (!RowFieldData(field, row, &v))
        return QVariant();
    if (field->DataType() == ftBlob && v.toByteArray().isEmpty())
        return QVariant();
    return v;
}

int TKvPgDataSet::FindRowIndex(const QString &keyFields, const QVariant &keyValues,
                               TLocateOptions options) const {
    const int count = GetRecordCount();
    if (count == 0 || IsNullVariant(keyValues))
        return -1;

    // The key field: one hash look-up while the rows are in their result order.
    if (FIdColIndex >= 0 && keyFields.compare(FKeyFieldName, Qt::CaseInsensitive) == 0) {
        TGUID key;
        bool haveKey = false;
        if (FIdIsInteger) {
            int64_t n = 0;
            if (IsNumericVariant(keyValues) && VariantToInt64(keyValues, n)) {
                key = IntegerRowKey(n);
                haveKey = true;
            }
        } else {
            haveKey = PgTryStrToGuid(keyValues.toString(), key);
        }
        if (haveKey)
            return KeyRowIndex(key);
    }

    if (!keyFields.contains(QLatin1Char(';'))) {
        const TField *f = FindField(keyFields.trimmed());
        if (!f || f->FieldNo() <= 0)
            return -1;
        const TFieldType t = f->DataType();
        // The search value, converted once.
        TDateTime searchDate = 0;
        int64_t searchInt = 0;
        bool searchBool = false;
        double searchFloat = 0;
        TGUID searchGuid;
        bool searchIsGuid = false;
        const QString searchText = keyValues.toString();
        switch (t) {
        case ftDate:
        case ftTime:
        case ftDateTime:
            if (!VariantToDateTime(keyValues, searchDate))
                return -1;
            break;
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
            if (!VariantToInt64(keyValues, searchInt))
                return -1;
            break;
        case ftBoolean:
            if (!VariantToBool(keyValues, searchBool))
                return -1;
            break;
        case ftFloat:
        case ftBCD:
        case ftSingle:
            if (!VariantToDouble(keyValues, searchFloat))
                return -1;
            break;
        case ftGuid:
            searchIsGuid = PgTryStrToGuid(searchText, searchGuid);
            break;
        default:
            break;
        }
        for (int i = 0; i < count; ++i) {
            QVariant v;
            if (!RowFieldData(f, i, &v))
                continue;
            bool match = false;
            switch (t) {
            case ftDate:
            case ftTime:
            case ftDateTime:
                match = v.toDouble() == searchDate;
                break;
            case ftSmallint:
            case ftInteger:
            case ftLargeint:
                match = v.toLongLong() == searchInt;
                break;
            case ftBoolean:
                match = v.toBool() == searchBool;
                break;
            case ftFloat:
            case ftBCD:
            case ftSingle:
                match = v.toDouble() == searchFloat;
                break;
            case ftGuid:
                if (searchIsGuid) {
                    TGUID g;
                    match = PgTryStrToGuid(v.toString(), g) && g == searchGuid;
                } else {
                    match = MatchText(v.toString(), searchText, options);
                }
                break;
            default:
                match = MatchText(VariantText(v, t), searchText, options);
                break;
            }
            if (match)
                return i;
        }
        return -1;
    }

    // Several fields, compared through their variants.
    const QStringList names = SplitNames(keyFields);
    std::vector<const TField *> fields;
    for (const QString &n : names) {
        const TField *f = FindField(n);
        if (!f)
            return -1;
        fields.push_back(f);
    }
    const bool isArray = keyValues.typeId() == QMetaType::QVariantList;
    const QVariantList values = isArray ? keyValues.toList() : QVariantList();
    for (int i = 0; i < count; ++i) {
        bool rowMatches = true;
        for (size_t j = 0; j < fields.size() && rowMatches; ++j) {
            const TField *f = fields[j];
            const QVariant rowValue = GetRowFieldValue(i, f);
            const QVariant search = isArray ? values.value(qsizetype(j)) : keyValues;
            const bool rowNull = IsNullVariant(rowValue), searchNull = IsNullVariant(search);
            if (rowNull || searchNull) {
                rowMatches = rowNull && searchNull;
                continue;
            }
            const TFieldType t = f->DataType();
            const bool asVariant =
                options == 0 &&
                (t == ftSmallint || t == ftInteger || t == ftBoolean || t == ftFloat || t == ftBCD ||
                 t == ftDate || t == ftTime || t == ftDateTime || t == ftFMTBcd || t == ftSingle);
            if (!asVariant) {
                rowMatches = MatchText(VariantText(rowValue, t), VariantText(search, t), options);
            } else if (t == ftBoolean) {
                bool b = false;
                rowMatches = VariantToBool(search, b) && b == rowValue.toBool();
            } else if (IsDateKind(t)) {
                TDateTime d = 0;
                rowMatches = VariantToDateTime(search, d) && d == rowValue.toDouble();
            } else {
                double d = 0;
                rowMatches = VariantToDouble(search, d) && d == rowValue.toDouble();
            }
        }
        if (rowMatches)
            return i;
    }
    return -1;
}

bool TKvPgDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) {
    CheckActive();
    const int r = FindRowIndex(keyFields, keyValues, options);
    if (r >= 0 && r != FCursorIndex) {
        CheckBrowseMode();
        DoBeforeScroll();
        FCursorIndex = r;
        Resync(rmExact | rmCenter);
        DoAfterScroll();
    }
    return r >= 0;
}

QVariant TKvPgDataSet::Lookup(const QString &keyFields, const QVariant &keyValues,
                              const QString &resultFields) {
    CheckActive();
    const int r = FindRowIndex(keyFields, keyValues, 0);
    if (r < 0)
        return QVariant();
    if (!resultFields.contains(QLatin1Char(';'))) {
        const TField *f = FindField(resultFields.trimmed());
        return f ? GetRowFieldValue(r, f) : QVariant();
    }
    QVariantList values;
    for (const QString &n : SplitNames(resultFields))
        if (const TField *f = FindField(n))
            values.append(GetRowFieldValue(r, f));
    if (values.isEmpty())
        return QVariant();
    if (values.size() == 1)
        return values.first();
    return values;
}

// ---------------------------------------------------------------------------------------------
// Typed readers

TField *TKvPgDataSet::ReaderField(int index, const char *reader) const {
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(
            QStringLiteral(
                "Index de champ invalide (%1) pour %2 dans le dataset \"%3\" (Nombre de champs = %4)")
                .arg(index)
                .arg(QLatin1String(reader), Name())
                .arg(FieldCount()));
    return Fields(index);
}

void TKvPgDataSet::RaiseIncompatibleField(const char *reader, const TField *field) const {
    throw EDatabaseError(
        QStringLiteral("Champ \"%1\" (Type %2) incompatible avec %3 dans le dataset \"%4\"")
            .arg(field->FieldName(), FieldTypeName(field->DataType()), QLatin1String(reader), Name()));
}

// The result cell of the current row, read directly while nothing cached can hide it.
TKvPgDataSet::TFastRead TKvPgDataSet::FastCell(const TField *field, QVariant &out) const {
    if (State() != dsBrowse || !field || field->DataSet() != this || field->FieldNo() <= 0 ||
        !FModifiedChanges.empty() || !FResultHandle || field->FieldNo() > Pq.PQnfields(FResultHandle))
        return TFastRead::No;
    const int r = CurrentRowIndex();
    if (r < 0 || r >= FRowIndexMap.size() || FRowIndexMap[r] < 0)
        return TFastRead::No;
    return ReadCell(field, FRowIndexMap[r], &out) ? TFastRead::Value : TFastRead::Null;
}

bool TKvPgDataSet::AsIsNull(const TField *field) const {
    return !field || field->IsNull();
}

int64_t TKvPgDataSet::SlowInteger(const TField *field, const char *reader, bool wide) const {
    const QVariant v = field ? field->Value() : QVariant();
    if (IsNullVariant(v))
        return 0;
    const TFieldType t = field->DataType();
    if (IsTextKind(t)) {
        bool ok = false;
        const QString s = v.toString().trimmed();
        const int64_t n = wide ? s.toLongLong(&ok) : s.toInt(&ok);
        return ok ? n : 0;
    }
    if (IsIntegerKind(t) || t == ftLargeint)
        return v.toLongLong();
    if (t == ftBoolean)
        return v.toBool() ? 1 : 0;
    if (IsFloatKind(t))
        return static_cast<int64_t>(std::nearbyint(v.toDouble()));
    RaiseIncompatibleField(reader, field);
}

int16_t TKvPgDataSet::AsInt16(const TField *field) const {
    QVariant v;
    if (field && field->DataType() == ftSmallint) {
        switch (FastCell(field, v)) {
        case TFastRead::Null:
            return 0;
        case TFastRead::Value:
            return int16_t(v.toInt());
        case TFastRead::No:
            break;
        }
    }
    return int16_t(SlowInteger(field, kAsInt16, false));
}

int32_t TKvPgDataSet::AsInt32(const TField *field) const {
    QVariant v;
    if (field && (field->DataType() == ftSmallint || field->DataType() == ftInteger ||
                  field->DataType() == ftLargeint)) {
        switch (FastCell(field, v)) {
        case TFastRead::Null:
            return 0;
        case TFastRead::Value:
            return int32_t(v.toLongLong());
        case TFastRead::No:
            break;
        }
    }
    return int32_t(SlowInteger(field, kAsInt32, false));
}

int64_t TKvPgDataSet::AsInt64(const TField *field) const {
    QVariant v;
    if (field && (field->DataType() == ftSmallint || field->DataType() == ftInteger ||
                  field->DataType() == ftLargeint)) {
        switch (FastCell(field, v)) {
        case TFastRead::Null:
            return 0;
        case TFastRead::Value:
            return v.toLongLong();
        case TFastRead::No:
            break;
        }
    }
    return SlowInteger(field, kAsInt64, true);
}

bool TKvPgDataSet::AsBoolean(const TField *field) const {
    QVariant v;
    if (field && field->DataType() == ftBoolean) {
        switch (FastCell(field, v)) {
        case TFastRead::Null:
            return false;
        case TFastRead::Value:
            return v.toBool();
        case TFastRead::No:
            break;
        }
    }
    v = field ? field->Value() : QVariant();
    if (IsNullVariant(v))
        return false;
    const TFieldType t = field->DataType();
    if (IsTextKind(t)) {
        bool b = false;
        return TextToBool(v.toString(), b) && b;
    }
    if (IsIntegerKind(t) || t == ftLargeint)
        return v.toLongLong() != 0;
    if (t == ftBoolean)
        return v.toBool();
    RaiseIncompatibleField(kAsBoolean, field);
}

double TKvPgDataSet::SlowFloat(const TField *field, const char *reader) const {
    const QVariant v = field ? field->Value() : QVariant();
    if (IsNullVariant(v))
        return 0;
    const TFieldType t = field->DataType();
    if (IsTextKind(t)) {
        double d = 0;
        return TryStrToFloat(v.toString().trimmed(), d) ? d : 0;
    }
    if (IsIntegerKind(t) || IsFloatKind(t) || t == ftLargeint)
        return v.toDouble();
    RaiseIncompatibleField(reader, field);
}

namespace {
bool IsFloatFastType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftFloat || t == ftBCD || t == ftLargeint ||
           t == ftSingle;
}
} // namespace

float TKvPgDataSet::AsFloat32(const TField *field) const {
    QVariant v;
    if (field && IsFloatFastType(field->DataType())) {
        switch (FastCell(field, v)) {
        case TFastRead::Null:
            return 0;
        case TFastRead::Value:
            return float(v.toDouble());
        case TFastRead::No:
            break;
        }
    }
    return float(SlowFloat(field, kAsFloat32));
}

double TKvPgDataSet::AsFloat64(const TField *field) const {
    QVariant v;
    if (field && IsFloatFastType(field->DataType())) {
        switch (FastCell(field, v)) {
        case TFastRead::Null:
            return 0;
        case TFastRead::Value:
            return v.toDouble();
        case TFastRead::No:
            break;
        }
    }
    return SlowFloat(field, kAsFloat64);
}

double TKvPgDataSet::AsNumeric(const TField *field) const {
    return AsFloat64(field);
}

TDateTime TKvPgDataSet::AsDate(const TField *field) const {
    QVariant v;
    if (field && (field->DataType() == ftDate || field->DataType() == ftDateTime ||
                  field->DataType() == ftTimeStamp)) {
        switch (FastCell(field, v)) {
        case TFastRead::Null:
            return 0;
        case TFastRead::Value:
            return std::trunc(v.toDouble());
        case TFastRead::No:
            break;
        }
    }
    v = field ? field->Value() : QVariant();
    if (IsNullVariant(v))
        return 0;
    const TFieldType t = field->DataType();
    if (t == ftDate)
        return v.toDouble();
    if (t == ftDateTime || t == ftTimeStamp)
        return std::trunc(v.toDouble());
    RaiseIncompatibleField(kAsDate, field);
}

TDateTime TKvPgDataSet::AsDateTime(const TField *field) const {
    QVariant v;
    if (field && IsDateKind(field->DataType())) {
        switch (FastCell(field, v)) {
        case TFastRead::Null:
            return 0;
        case TFastRead::Value:
            return v.toDouble();
        case TFastRead::No:
            break;
        }
    }
    v = field ? field->Value() : QVariant();
    if (IsNullVariant(v))
        return 0;
    if (IsDateKind(field->DataType()))
        return v.toDouble();
    RaiseIncompatibleField(kAsDateTime, field);
}

TDateTime TKvPgDataSet::AsTimestamp(const TField *field) const {
    return AsDateTime(field);
}

QString TKvPgDataSet::AsString(const TField *field) const {
    if (!field || field->IsNull())
        return QString();
    switch (field->DataType()) {
    case ftGuid:
        return GUIDToString(field->AsGuid());
    case ftWideMemo:
        // The field's stored text (edit value, cached value, then the cell): never through the
        // field's own text reading, which for the dataset's text fields comes back here.
        if (dynamic_cast<const TKvPgJsonbField *>(field))
            return AsJsonb(field);
        return field->Value().toString();
    default:
        return field->AsString();
    }
}

QString TKvPgDataSet::AsJsonb(const TField *field) const {
    if (!field || field->IsNull())
        return QString();
    const TFieldType t = field->DataType();
    // Only texts: a binary cell of another type read as text would be garbage.
    if (t == ftString || t == ftMemo || t == ftFixedChar || t == ftWideString || t == ftWideMemo)
        return field->Value().toString();
    RaiseIncompatibleField(kAsJsonb, field);
}

namespace {
// A cached uuid value: its 16 bytes, else its text; ok is false when neither is a GUID.
TGUID CachedGuid(const TKvFieldValue &v, bool &ok) {
    ok = true;
    if (v.IsNull)
        return TGUID();
    TGUID g;
    if (v.DataBytes.size() == 16) {
        std::memcpy(&g, v.DataBytes.constData(), 16);
        return g;
    }
    ok = PgTryStrToGuid(v.StrValue, g);
    return ok ? g : TGUID();
}
} // namespace

TGUID TKvPgDataSet::OwnUuid(const TField *field) const {
    const QString key = field->FieldName().toCaseFolded();
    bool ok = false;
    if (State() == dsEdit || State() == dsInsert) {
        auto it = FCurrentEditValues.constFind(key);
        if (it != FCurrentEditValues.cend())
            return CachedGuid(*it, ok);
    }
    const int r = CurrentRowIndex();
    if (r < 0 || r >= FRowIndexMap.size())
        return TGUID();
    const int e = FRowIndexMap[r];
    if (e < 0) {
        const size_t ins = size_t(~e);
        if (ins >= FInsertedChanges.size())
            return TGUID();
        const TKvPendingChange &c = *FInsertedChanges[ins];
        if (field->FieldName().compare(FKeyFieldName, Qt::CaseInsensitive) == 0 && !c.IdValue.IsEmpty())
            return c.IdValue;
        auto it = c.Values.constFind(key);
        return it == c.Values.cend() ? TGUID() : CachedGuid(*it, ok);
    }
    if (!FModifiedChanges.empty()) {
        auto m = FModifiedChanges.find(GetRowKey(e));
        if (m != FModifiedChanges.end()) {
            auto it = m->second->Values.constFind(key);
            if (it != m->second->Values.cend()) {
                const TGUID g = CachedGuid(*it, ok);
                if (ok)
                    return g;
            }
        }
    }
    const int col = field->FieldNo() - 1;
    if (!FResultHandle || col < 0 || col >= Pq.PQnfields(FResultHandle))
        return TGUID();
    return PgGetUuid(FResultHandle, e, col);
}

TGUID TKvPgDataSet::AsUuid(const TField *field) const {
    if (!field || field->IsNull())
        return TGUID();
    const TFieldType t = field->DataType();
    if (t == ftGuid && field->DataSet() == this && Active() && field->FieldNo() > 0)
        return OwnUuid(field);
    if (IsTextKind(t) || t == ftGuid) {
        const QString text = field->Value().toString().trimmed();
        TGUID g;
        if (!PgTryStrToGuid(text, g))
            throw EConvertError(QStringLiteral("'%1' n'est pas une valeur GUID valide.").arg(text));
        return g;
    }
    RaiseIncompatibleField(kAsUuid, field);
}
