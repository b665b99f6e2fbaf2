#include "reports/ReportMenus.h"
#include "framework/FrameRoutines.h"
#include "framework/MenuFillers.h"

#include "data/KvPgSql.h"
#include "platform/Guid.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"

namespace {

// :model narrows the list to the models derived from one model; NULL takes every model.
const char *const SqlRapportsClasse =
    "SELECT r.id, r.TITRE FROM RAPPORT r\r\n"
    "WHERE r.codeclass_id = :class\r\n"
    "  AND (:model::uuid IS NULL OR r.codemodel_id = :model::uuid)\r\n"
    "  AND NOT EXISTS (SELECT 1 FROM DRA_RAPPORT d\r\n"
    "                  JOIN UTILISATEURS u ON u.usergroup_id = d.usergroup_id\r\n"
    "                  WHERE u.id = public.get_current_user_id()\r\n"
    "                    AND d.codecat_id = r.id AND d.attrib = 0)\r\n"
    "ORDER BY r.TITRE";

} // namespace

bool RemplirMenuRapports(const TGUID &AClass, TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    // Clear frees every entry's button together with the model id it holds.
    TRemplissageMenu r{QString::fromLatin1(SqlRapportsClasse), [&](TKvPgSql &q) {
                           q.ParamByName(QStringLiteral("class"))->SetAsGuid(AClass);
                           q.ParamByName(QStringLiteral("model"))->SetAsGuid(TGUID::Empty());
                       }};
    r.ColonneTitre = QStringLiteral("TITRE");
    RemplirMenu(ASubItem, r, AOnClick);
    return ASubItem && ASubItem->BarManager() && ASubItem->ItemCount() > 0;
}

namespace {
// The main window fills its report sub-menus through the framework's hook.
const TInscription gInscription([] { RemplisseursMenus().RemplirMenuRapports = RemplirMenuRapports; });
} // namespace
