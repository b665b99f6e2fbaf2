#pragma once
// Sub-menu fillers that belong to business areas above the shell (charge categories, report
// models). Each area installs its filler here when it loads; the main window calls them through
// these hooks, so the shell never includes a business area. A filler not installed leaves its
// sub-menu empty.

#include "platform/Guid.h"

#include <functional>

class QObject;
class TBarSubItem;

struct TRemplisseursMenus {
    // Charge categories of a kind (15 or 16) and a link type, one entry per category.
    std::function<void(int ATypeX, int ATypeLien, TBarSubItem *ASubItem,
                       std::function<void(QObject *)> AOnClick)>
        ChargerMenuCategoriesCharges;
    // The report models of a class that the user's group may use; true when any was added.
    std::function<bool(const TGUID &AClasse, TBarSubItem *ASubItem, std::function<void(QObject *)> AOnClick)>
        RemplirMenuRapports;
};

TRemplisseursMenus &RemplisseursMenus();
