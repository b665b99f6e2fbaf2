#pragma once
// What the production screens share: the key of a chooser's value, and the message of a list
// whose grid could not be filled or restored.

#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <exception>

// The GUID a chooser's key value holds: the empty GUID when it is null, empty or not a GUID text.
TGUID VarVersGuid(const QVariant &AValeur);

// The message shown when a production list cannot show its rows: the cause, then what to do.
QString MessageErreurListeProduction(const std::exception &e);
