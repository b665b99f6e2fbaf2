#pragma once
// The number masks of the program's grids, editors and reports: "#,0.00", "#,0.###", "0",
// "#,0.00%", "#,0.00' DA';-#,0.00' DA'" ... '0' is a digit always shown, '#' a digit shown when
// significant, ',' before the point asks for thousands grouping, '.' places the decimal mark,
// 'E+00' / 'E-00' gives scientific notation, text in single or double quotes and any other
// character is copied; up to three sections split by ';' serve positive, negative and zero
// values. Values are rounded on their 15 significant decimal digits, halves away from zero.

#include "platform/FormatSettings.h"

#include <QtCore/QString>

QString FormatFloat(const QString &mask, double value, const TFormatSettings &settings = FormatSettings());

// The program's general number text: up to 15 significant digits, the settings' decimal mark.
QString FloatToStr(double value, const TFormatSettings &settings = FormatSettings());

// Reads a number typed with the settings' decimal mark (or '.'), thousands separators and blanks
// allowed; false when the text is not a number.
bool TryStrToFloat(const QString &text, double &out, const TFormatSettings &settings = FormatSettings());
