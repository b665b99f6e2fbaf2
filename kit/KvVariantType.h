#pragma once
// The variant type codes the stored settings carry with their values (dictionary entries, keys of
// grid view states), the currency kind, and the text forms of such values.

#include "platform/Exception.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>

// A currency amount with four decimals, kept as a scaled 64-bit integer.
struct TKvCurrency {
    int64_t Scaled = 0;
    double ToDouble() const { return double(Scaled) / 10000.0; }
    static TKvCurrency FromDouble(double v);
    friend bool operator==(const TKvCurrency &a, const TKvCurrency &b) { return a.Scaled == b.Scaled; }
};
Q_DECLARE_METATYPE(TKvCurrency)

namespace KvVarType {

enum : uint16_t {
    Empty = 0,
    Null = 1,
    SmallInt = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    OleStr = 8,
    Boolean = 11,
    ShortInt = 16,
    Byte = 17,
    Word = 18,
    LongWord = 19,
    Int64 = 20,
    UInt64 = 21,
    String = 256,
    UString = 258,
    TypeMask = 0xFFF,
};

// The code of a value: Empty for an invalid QVariant, Null for a null one, -1 for a kind that
// has no code (byte arrays, lists, …). Dates and date-times (QDate, QDateTime) are Date, texts
// UString.
int Of(const QVariant &v);

// The value as text: integers in decimal, floating values with "." and up to 17 significant
// digits, Booleans "true"/"false", dates "yyyy-MM-ddTHH:mm:ss.zzz", currency as its decimal value.
QString ToText(const QVariant &v);

// The text converted back to a value of the code's kind (type flags masked off). Raises
// EConvertError when the text is not a value of that kind; Empty and Null give the null variant.
QVariant FromText(const QString &text, int code);

// The platform's text of a Boolean and its reading ("true"/"false", also "-1", "1", "0", any
// case); raises EConvertError for any other text.
QString BoolToText(bool v);
bool TextToBool(const QString &text);

// A decimal integer; raises EConvertError when the text is not one.
int TextToInt(const QString &text);

} // namespace KvVarType
