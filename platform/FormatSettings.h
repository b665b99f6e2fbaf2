#pragma once
// The application's regional formats, read by the number and date formatting of the whole
// program. The application data module fills them from the user's "Locals" settings at start-up;
// until then they hold the program's defaults (French, dinars after the amount).

#include <QtCore/QChar>
#include <QtCore/QString>

struct TFormatSettings {
    QChar ThousandSeparator = QLatin1Char(' '); // a null character: no grouping
    QChar DecimalSeparator = QLatin1Char('.');
    QString CurrencyString = QStringLiteral("DA");
    int CurrencyFormat = 3; // positive: 0 "DA1", 1 "1DA", 2 "DA 1", 3 "1 DA"
    int NegCurrFormat = 8;  // negative: 8 "-1 DA" (the usual sixteen codes)
    int CurrencyDecimals = 2;
    QChar ListSeparator = QLatin1Char(';');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
};

// The process-wide settings (main thread).
TFormatSettings &FormatSettings();
