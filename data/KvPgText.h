#pragma once
// Numbers and date-times as text in the application's regional formats (decimal, date and time
// separators, short date format), and the reading of a date-time typed that way: what the
// statement readers show and what the parameters accept from a user's text.

#include "platform/DateTime.h"

#include <QtCore/QString>

namespace PgText {

// General format: up to 15 significant digits, scientific form ("1E20", "1.5E-7") for very
// large or very small values.
QString FloatToStr(double value);
QString FloatToStr(double value, QChar decimalSeparator);

// A date-time through a pattern: d dd m mm yy yyyy h hh n nn s ss z zzz, '/' the date separator,
// ':' the time separator, quoted text copied.
QString FormatDateTimePattern(const QString &pattern, TDateTime value);
QString DateToStr(TDateTime value); // the short date format
QString TimeToStr(TDateTime value); // hh:nn:ss with the time separator
// Short date, a blank and the time; the time is left out when it is exactly midnight.
QString DateTimeToStr(TDateTime value);

// A date, a time, or both, written with the regional formats (day, month and year in the order
// of the short date format; a two-digit year within 50 years of today). False when not one.
bool TryStrToDateTime(const QString &text, TDateTime &out);

} // namespace PgText
