#include "treasury/ChargesMenus.h"
#include "framework/FrameRoutines.h"
#include "framework/MenuFillers.h"

#include "data/KvPgSql.h"
#include "platform/Inscription.h"

namespace {

// The rule itself is the dossier's (categories_charges), which DOCCHARGES reads too.
const char *const SqlCategoriesCharges =
    "SELECT id, nom, typex FROM categories_charges(:typex, :typelien)\r\n"
    "ORDER BY nom";

} // namespace

void ChargerMenuCategoriesCharges(int ATypeX, int ATypeLien, TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    RemplirMenu(ASubItem,
                {QString::fromLatin1(SqlCategoriesCharges),
                 [&](TKvPgSql &q) {
                     q.ParamByName(QStringLiteral("typex"))->SetAsInteger(ATypeX);
                     q.ParamByName(QStringLiteral("typelien"))->SetAsInteger(ATypeLien);
                 }},
                AOnClick);
}

namespace {
// The main window fills its charge sub-menus through the framework's hook.
const TInscription gInscription([] {
    RemplisseursMenus().ChargerMenuCategoriesCharges = ChargerMenuCategoriesCharges;
});
} // namespace
