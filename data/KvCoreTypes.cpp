/*
 * Converts values for the data layer: amounts to French words, numbers and lists to SQL text,
 * variants and dataset fields to plain types, quantities to whole units and a remainder. The
 * variant readers send null to the caller's default first, then treat text apart from other types.
 * The id helpers lead from the dataset to the field, and a null or closed dataset or a field not
 * found gives the default or no effect instead of an error.
 */
#include "data/KvCoreTypes.h"

#include "data/KvPgText.h"
#include "platform/FormatFloat.h"
#include "platform/dataset/DataSet.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <cmath>
#include <cstdio>

namespace {

// Indexed by the number itself. The entries from DIX to DIX-NEUF also serve 70 to 79 and 90 to 99.
const char *const kUnits[20] = {"ZERO",     "UN",     "DEUX",  "TROIS",    "QUATRE",   "CINQ",    "SIX",
                                "SEPT",     "HUIT",   "NEUF",  "DIX",      "ONZE",     "DOUZE",   "TREIZE",
                                "QUATORZE", "QUINZE", "SEIZE", "DIX-SEPT", "DIX-HUIT", "DIX-NEUF"};
// Tens digits 2 to 8; 7 and 9 are written from 6 and 8.
const char *const kTens[9] = {"",          "",         "VINGT", "TRENTE",      "QUARANTE",
                              "CINQUANTE", "SOIXANTE", "",      "QUATRE-VINGT"};

struct TScale {
    int64_t value;
    const char *word;
};
// Must stay in descending order: Words stops at the first scale that fits.
const TScale kScales[] = {{1000000000, "MILLIARD "}, {1000000, "MILLION "}, {1000, "MILLE "}, {100, "CENT "}};

// Every word written ends with one blank.
void Words(int64_t n, QString &out) {
    // The first scale that fits takes the whole number, with the count before its word and the
    // rest after it, both by recursion: 2345 gives DEUX MILLE, then TROIS CENT, then
    // QUARANTE-CINQ.
    for (const TScale &s : kScales) {
        const int64_t count = n / s.value;
        if (count <= 0)
            continue;
        // A single thousand or hundred is written MILLE or CENT without UN; the larger scales keep
        // it, as in UN MILLION.
        const bool countWritten = !(count == 1 && (s.value == 1000 || s.value == 100));
        if (countWritten)
            Words(count, out);
        out += QLatin1String(s.word);
        if (n % s.value > 0)
            Words(n % s.value, out);
        return;
    }
    if (n < 20) {
        out += QLatin1String(kUnits[n]) + QLatin1Char(' ');
        return;
    }
    int64_t t = n / 10;
    // The seventies and nineties count on from the ten below: 75 takes SOIXANTE and leaves r = 15,
    // giving SOIXANTE-QUINZE.
    if (t == 7 || t == 9)
        --t;
    out += QLatin1String(kTens[t]);
    // Below a hundred French joins the tens and the units with a hyphen (CINQUANTE-QUATRE,
    // SOIXANTE-DIX-SEPT), except where ET joins them.
    const int64_t r = n - 10 * t;
    if (r == 1 || r == 11) {
        out += QLatin1String(" ET ");
        Words(r, out);
    } else if (r > 0) {
        out += QLatin1Char('-');
        Words(r, out);
    } else {
        out += QLatin1Char(' ');
    }
}

bool IsNullVariant(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

bool IsStringVariant(const QVariant &v) {
    const int id = v.typeId();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool IsEditing(const TDataSet *ds) {
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

} // namespace

QString AmountToWords(double amount, const QString &currency) {
    // The sign is dropped, and rounding to whole cents comes before the split, so 1.999 becomes
    // 200 cents, written as two units and no cents.
    const int64_t all = static_cast<int64_t>(std::nearbyint(std::fabs(amount) * 100.0));
    const int64_t cents = all % 100;
    const QString centsText =
        cents != 0 ? QStringLiteral("%1 CTS").arg(cents, 2, 10, QLatin1Char('0')) : QString();
    QString words;
    Words(all / 100, words);
    // A currency text given without its trailing blank (a print model's own) would run into the
    // cents ("ALGERIENS90 CTS").
    const QString separateur = !centsText.isEmpty() && !currency.isEmpty() && !currency.back().isSpace()
                                   ? QStringLiteral(" ")
                                   : QString();
    return words + currency + separateur + centsText;
}

QString CapitalizeText(const QString &text) {
    if (text.isEmpty())
        return text;
    QString s = QLocale().toLower(text);
    // Only the first character of the text is raised, not that of each word.
    s[0] = s[0].toUpper();
    return s;
}

QString IntArrayToSqlList(const QList<int> &values) {
    // An empty list gives an empty text and not "()", which is no valid SQL list; a caller
    // building an IN clause has to handle this case.
    if (values.isEmpty())
        return QString();
    QStringList parts;
    parts.reserve(values.size());
    for (int v : values)
        parts << QString::number(v);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString FloatToSqlText(double value) {
    QString s;
    // A value with a fraction is written with two decimals, so 2.5 gives "2.50"; a whole one takes
    // the other branch.
    if (value != std::trunc(value)) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%2.2f", value);
        s = QString::fromLatin1(buf);
    } else {
        s = PgText::FloatToStr(value, QLatin1Char('.'));
    }
    // snprintf follows the C locale, whose decimal separator may be a comma.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    s.replace(QLatin1Char(' '), QLatin1Char('.'));
    return s;
}

int64_t MillisecondsOfDay(TDateTime value) {
    const DateTime::Parts p = DateTime::Decode(value);
    return (int64_t(p.hour) * 3600 + p.minute * 60 + p.second) * 1000 + p.msec;
}

TDateTime EndOfDay(TDateTime value) {
    // floor drops the time, so any moment of a day gives that day's last millisecond.
    return std::floor(value) + DateTime::EncodeTime(23, 59, 59, 999);
}

TDateTime VarToEndOfDay(const QVariant &value) {
    TDateTime d = 0;
    bool isDate = true;
    switch (value.typeId()) {
    case QMetaType::QDate:
        d = DateTime::FromQDate(value.toDate());
        break;
    case QMetaType::QDateTime:
        d = DateTime::FromQDateTime(value.toDateTime());
        break;
    default:
        isDate = false;
        break;
    }
    // A null, invalid or non-date value means the end of today.
    if (!isDate || !value.isValid() || value.isNull())
        return EndOfDay(DateTime::Today());
    // A time of day is kept as given; exact midnight counts as a date alone and becomes the end of
    // that day.
    return d != std::floor(d) ? d : EndOfDay(d);
}

double VarToFloatDef(const QVariant &value, double def) {
    if (IsNullVariant(value))
        return def;
    if (IsStringVariant(value)) {
        double d = 0;
        return TryStrToFloat(value.toString().trimmed(), d) ? d : def;
    }
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.typeId() == QMetaType::QDate ? DateTime::FromQDate(value.toDate())
                                                  : DateTime::FromQDateTime(value.toDateTime());
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : def;
}

int32_t VarToIntDef(const QVariant &value, int32_t def) {
    if (IsNullVariant(value))
        return def;
    double d = 0;
    if (IsStringVariant(value)) {
        const QString t = value.toString().trimmed();
        bool ok = false;
        // Whole numbers are read directly; other text goes through TryStrToFloat and the rounding
        // below.
        const int32_t n = t.toInt(&ok);
        if (ok)
            return n;
        if (!TryStrToFloat(t, d))
            return def;
    } else if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? 1 : 0;
    } else {
        bool ok = false;
        d = value.toDouble(&ok);
        if (!ok)
            return def;
    }
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    d = std::nearbyint(d);
    // Written as a negation so that NaN, which fails both comparisons, also gives def. Converting
    // a double outside the int32_t range would be undefined.
    if (!(d >= double(INT32_MIN) && d <= double(INT32_MAX)))
        return def;
    return int32_t(d);
}

bool VarToBoolDef(const QVariant &value, bool def) {
    if (IsNullVariant(value))
        return def;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (IsStringVariant(value)) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        // Besides the two words, text counts by its number: zero is false, any other number true,
        // and the rest gives def.
        return TryStrToFloat(t, d) ? d != 0 : def;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d != 0 : def;
}

TGUID FieldGuidDef(const TField *field, const TGUID &def) {
    if (!field || !field->DataSet() || !field->DataSet()->Active() || field->IsNull())
        return def;
    return TextToGuidDef(field->AsString(), def);
}

TGUID DataSetGuidFieldDef(const TDataSet *dataSet, const QString &fieldName, const TGUID &def) {
    if (!dataSet || !dataSet->Active())
        return def;
    return FieldGuidDef(dataSet->FindField(fieldName), def);
}

TGUID DataSetGuidField(const TDataSet *dataSet, const QString &fieldName) {
    return DataSetGuidFieldDef(dataSet, fieldName, TGUID());
}

void SetFieldGuid(TField *field, const TGUID &value) {
    if (!field || !field->DataSet() || !field->DataSet()->Active())
        return;
    // An edit or insert already under way is continued. Nothing is posted here; that is left to
    // the caller.
    if (!IsEditing(field->DataSet()))
        field->DataSet()->Edit();
    // An empty id is stored as null, which FieldGuidDef reads back as its default.
    if (value.IsEmpty())
        field->Clear();
    else
        field->SetAsString(GuidToText(value));
}

void SetDataSetGuidField(TDataSet *dataSet, const QString &fieldName, const TGUID &value) {
    if (!dataSet || !dataSet->Active())
        return;
    SetFieldGuid(dataSet->FindField(fieldName), value);
}

double SplitQuantity(double quantity, double unitSize, double &wholeUnits, double &remainder) {
    wholeUnits = 0;
    remainder = 0;
    // Nothing can be split by a zero size: both outputs stay 0 and the quantity is returned as it
    // came.
    if (unitSize == 0)
        return quantity;
    if (unitSize == 1) {
        wholeUnits = quantity;
        return quantity;
    }
    // Scale both by ten until they are whole (within a tolerance that grows with the scaling).
    double u = unitSize, q = quantity;
    int k = 0;
    // At k = 0 the tolerance is negative, so the first scaling is always done; k stops at 10. For
    // 7.5 in units of 2, one pass gives 75 and 20, hence 3 whole units and 15 left, scaled back to
    // 1.5.
    while (k < 10 && (std::fabs(u - std::trunc(u)) > (k - 1) * 0.00001 ||
                      std::fabs(q - std::trunc(q)) > (k - 1) * 0.00001)) {
        u *= 10;
        q *= 10;
        ++k;
    }
    const int64_t U = static_cast<int64_t>(std::nearbyint(u));
    const int64_t Q = static_cast<int64_t>(std::nearbyint(q));
    const int64_t whole = U != 0 ? Q / U : 0;
    wholeUnits = double(whole);
    remainder = double(Q - whole * U);
    // Only the remainder carries the scaling; the count of whole units is a ratio and needs no
    // correction.
    for (int i = 0; i < k; ++i)
        remainder /= 10;
    return remainder;
}
