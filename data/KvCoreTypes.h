#pragma once
// Small value types and helpers shared by many screens: the GUID carried by list items, an
// optional integer, amounts written in French words, the split of a quantity into packages, and
// helpers for texts, dates, variants and dataset fields holding GUIDs.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>

class TDataSet;
class TField;

// The key of a row, hung on the items of combo boxes, list boxes and trees.
class TGUIDItem {
public:
    explicit TGUIDItem(const TGUID &AId) : Id(AId) {}
    TGUID Id;
};

// An integer that may be absent (a list filter that may or may not restrict a column). The
// comparisons with a plain integer look at the value alone, except >=, which needs a value.
struct TIntegerKvor {
    bool FHasvalue = false;
    int32_t FValue = 0;

    TIntegerKvor() = default;
    TIntegerKvor(int32_t v) : FHasvalue(true), FValue(v) {} // NOLINT: implicit by design
    operator int32_t() const { return FValue; }             // NOLINT: implicit by design

    bool HasValue() const { return FHasvalue; }
    void ClearValue() {
        FHasvalue = false;
        FValue = 0;
    }

    friend bool operator==(const TIntegerKvor &a, const TIntegerKvor &b) {
        return a.FHasvalue == b.FHasvalue && a.FValue == b.FValue;
    }
    friend bool operator!=(const TIntegerKvor &a, const TIntegerKvor &b) { return !(a == b); }
    friend bool operator==(const TIntegerKvor &a, int32_t b) { return a.FValue == b; }
    friend bool operator!=(const TIntegerKvor &a, int32_t b) { return a.FValue != b; }
    friend int32_t operator+(const TIntegerKvor &a, const TIntegerKvor &b) { return a.FValue + b.FValue; }
    friend bool operator>(const TIntegerKvor &a, int32_t b) { return a.FValue > b; }
    friend bool operator>=(const TIntegerKvor &a, int32_t b) { return a.FHasvalue && a.FValue >= b; }
};

// The amount in French words, upper case, then the currency text and the cents ("50 CTS"):
// AmountToWords(1250.5, "DINARS ALGERIEN ") gives "MILLE DEUX CENT CINQUANTE DINARS ALGERIEN 50 CTS".
// The sign is dropped; cents are rounded half to even.
QString AmountToWords(double amount, const QString &currency);

// Lower case by the user's locale, then the first character in upper case.
QString CapitalizeText(const QString &text);
// "(1,2,3)" for an IN clause; the empty text for no value.
QString IntArrayToSqlList(const QList<int> &values);
// Two decimals for a value with a fraction, else the general form; always with '.'.
QString FloatToSqlText(double value);
// Milliseconds since midnight of the time part.
int64_t MillisecondsOfDay(TDateTime value);

// The last millisecond of the day (23:59:59.999), so that an end date includes the whole day.
TDateTime EndOfDay(TDateTime value);
// A date (QDate, or QDateTime at midnight) becomes the end of that day; a date-time with a time
// is kept; anything else gives the end of today. The inclusive end of a period from a filter.
TDateTime VarToEndOfDay(const QVariant &value);

// Null or empty variants give the default; texts are read with the regional formats (default
// when not a number); other variants are converted (default when they cannot be).
double VarToFloatDef(const QVariant &value, double def);
int32_t VarToIntDef(const QVariant &value, int32_t def);
bool VarToBoolDef(const QVariant &value, bool def);

// A GUID held in a field as text. Missing or closed dataset, unknown field, null or a text that
// is not a GUID give the default.
TGUID DataSetGuidField(const TDataSet *dataSet, const QString &fieldName);
TGUID DataSetGuidFieldDef(const TDataSet *dataSet, const QString &fieldName, const TGUID &def);
TGUID FieldGuidDef(const TField *field, const TGUID &def);
// Puts the dataset in edit mode when it is browsing, then stores the GUID's lower-case text (the
// empty GUID clears the field). Nothing for a missing or closed dataset or an unknown field.
void SetDataSetGuidField(TDataSet *dataSet, const QString &fieldName, const TGUID &value);
void SetFieldGuid(TField *field, const TGUID &value);

// Splits a quantity of single units into whole packages of unitSize and the units left over;
// returns the remainder (the quantity itself when unitSize is 0 or 1).
double SplitQuantity(double quantity, double unitSize, double &wholeUnits, double &remainder);
