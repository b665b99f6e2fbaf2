#pragma once
// What every set-up wizard shares: only administrators of the open dossier run one.

#include <QtCore/QString>

// Whether the session's user may run a set-up wizard.
bool AssistantAutorise();
// The warning shown to the others.
QString TexteAssistantsReserves();
