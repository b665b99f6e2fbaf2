#pragma once
// The accounting commands of the action catalogue: each opens one accounting window, by its class
// name, on the session's current period, some on a report kind. A window whose unit is not in the
// program yet answers with the notice that the feature is coming.

#include "shell/ActionsRegistry.h"

#include <QtCore/QString>
#include <vector>

struct TActionComptable {
    const char *Id;
    const char *Classe;
    const char *Vue; // the report kind, nullptr when the window has none
};

// The 20 actions in the order they are registered.
const std::vector<TActionComptable> &ActionsComptables();

// The executor that opens AClasse on the session's current period, with AVue as report kind.
TVelmorExecution ExecutionComptable(const QString &AClasse, const QString &AVue = {});
