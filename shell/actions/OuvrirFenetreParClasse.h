#pragma once
// Opening a window by the name of its class, for commands whose window lives in a unit that may
// not be part of the program yet.

#include "framework/InfoParams.h"

#include <QtCore/QString>

// Opens the window class registered under AClassName through the window registry (AOut makes
// it a dialog whose parameters are read back; AMulti opens another window even when one shows
// the same record). False, and nothing opened, when no such class is registered. The registry's
// refusal ("Permission refusée") propagates.
bool OuvrirFenetreParClasse(const QString &AClassName, const TFillInfoParamsProc &AOut = {},
                            bool AMulti = false);
