#include "kit/KvUserAccessHelpers.h"

// Placeholder until the progress window lands: no window.
std::unique_ptr<ISuiviScriptFenetre> CreerSuiviScriptFenetre(int) {
    return nullptr;
}
