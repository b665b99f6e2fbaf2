#pragma once
// What payroll's input dialogs read from the texts the user types: decimal numbers written with a
// comma or a point as decimal separator and no thousands separator, and a month written "MM/AAAA"
// or as a whole date. Plain functions, without widgets.

#include "platform/DateTime.h"

#include <QtCore/QString>
#include <optional>

namespace SaisiePaie {

// The number typed: trimmed, every comma read as the decimal point; empty when the text is not a
// finite number ("1 500,50" and "1.500,50" are not).
std::optional<double> LireDecimal(const QString &ATexte);

// The first day of the month typed: "07/2026" (month and year in the regional date format without
// its day) or a whole date of that format ("15/07/2026"); empty when the text is neither.
std::optional<TDateTime> LirePremierMois(const QString &ATexte);

} // namespace SaisiePaie
