#include "reports/ReportMenus.h"
#include "framework/FrameRoutines.h"
#include "framework/MenuFillers.h"
#include "framework/documents/DocUtils.h"

#include "data/KvPgSql.h"
#include "platform/Guid.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"

bool RemplirMenuRapports(const TGUID &AClass, TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    // Clear frees every entry's button together with the model id it holds.
    TRemplissageMenu r{QString::fromLatin1(SqlModelesRapportClasse), [&](TKvPgSql &q) {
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
