#include "payroll/logic/SaisiePaie.h"

#include "data/KvPgText.h"
#include "platform/FormatSettings.h"

#include <QtCore/QDate>
#include <cmath>

namespace SaisiePaie {

std::optional<double> LireDecimal(const QString &ATexte) {
    QString t = ATexte.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    // Digits, one sign and one point only: no exponent, no "inf", no grouping.
    bool point = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128)
            continue;
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0)
            continue;
        return std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<TDateTime> LirePremierMois(const QString &ATexte) {
    const QString t = ATexte.trimmed();
    // A time alone reads as a date-time too: only texts with a date separator are dates here.
    if (!t.contains(FormatSettings().DateSeparator))
        return std::nullopt;
    TDateTime lu = 0;
    const QString jour = QStringLiteral("01") + FormatSettings().DateSeparator;
    if (!PgText::TryStrToDateTime(jour + t, lu) && !PgText::TryStrToDateTime(t, lu))
        return std::nullopt;
    const QDate d = DateTime::ToQDate(lu);
    if (!d.isValid())
        return std::nullopt;
    return DateTime::FromQDate(QDate(d.year(), d.month(), 1));
}

} // namespace SaisiePaie
