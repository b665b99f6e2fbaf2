#pragma once
// What every set-up wizard shares: only administrators of the open dossier run one; their grids
// of proposals hold rows kept in memory.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <vector>

class TGridTableView;

// Whether the session's user may run a set-up wizard.
bool AssistantAutorise();
// The warning shown to the others.
QString TexteAssistantsReserves();

// Replaces every row of a grid over a memory source (row count, then every cell) inside one
// update of the grid.
void RemplacerLignesAssistant(TGridTableView *AView, const std::vector<std::vector<QVariant>> &ALignes);
