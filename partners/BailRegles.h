#pragma once
// Rules of a rental contract that need no window: the days-to-expiry text of a contract and its
// colour, and the report parameters a contract hands to its print models.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

struct TExpirationBail {
    QString Texte;
    // Three days or fewer left (an expired contract included).
    bool Rouge = false;
};

// The text shown for a contract ending at ADateFin (0: no end, an empty text) seen at AMaintenant.
// The days left are rounded to the nearest whole day, halves to even, so a contract ending at
// midnight still "expires today" at noon.
TExpirationBail ExpirationBail(TDateTime ADateFin, TDateTime AMaintenant);

// "CODEFACT={…}" (the contract) and "CATCOMPTE=" with the empty GUID.
QStringList ParametresImpressionBail(const TGUID &ABail);
