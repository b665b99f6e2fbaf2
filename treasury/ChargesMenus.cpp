#include "treasury/ChargesMenus.h"
#include "framework/MenuFillers.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgSql.h"
#include "platform/bars/Bars.h"

namespace {

const char *const SqlCategoriesCharges =
    "SELECT cf.id, cf.categorie AS nom, cf.typex\r\n"
    "FROM catfacture cf\r\n"
    "WHERE CASE\r\n"
    "  WHEN :typex = 16 THEN cf.typex = 16\r\n"
    "  WHEN :typex = 15 THEN cf.typex = 15 AND (\r\n"
    "       :typelien = 0\r\n"
    "    OR (:typelien = 1 AND NOT EXISTS (SELECT 1 FROM doclienfacture d WHERE d.catfact_id = cf.id))\r\n"
    "    OR (:typelien > 1 AND EXISTS (SELECT 1 FROM doclienfacture d\r\n"
    "                                  JOIN catlienfacture c ON c.id = d.codecat_id\r\n"
    "                                  WHERE d.catfact_id = cf.id AND c.typex = :typelien)))\r\n"
    "  ELSE cf.typex IN (15, 16)\r\n"
    "END\r\n"
    "ORDER BY cf.categorie";

} // namespace

void ChargerMenuCategoriesCharges(int ATypeX, int ATypeLien, TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    if (!ASubItem || !ASubItem->BarManager())
        return;
    ASubItem->Clear();
    try {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlCategoriesCharges), true);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(ATypeX);
        q->ParamByName(QStringLiteral("typelien"))->SetAsInteger(ATypeLien);
        for (q->Execute(); !q->Eof(); q->Next()) {
            auto *b = new TBarButton(ASubItem->BarManager(), QString());
            b->SetCaption(q->AsString(QStringLiteral("nom")));
            b->SetData(TGUIDItem(q->AsUuid(QStringLiteral("id"))));
            b->OnClick = AOnClick;
            ASubItem->AddItem(b);
        }
    } catch (const std::exception &) {
        // the menu keeps what was filled; the ribbon shows the rest
    }
}

namespace {
// The main window fills its charge sub-menus through the framework's hook.
const bool InstalleDansLeRuban = [] {
    RemplisseursMenus().ChargerMenuCategoriesCharges = ChargerMenuCategoriesCharges;
    return true;
}();
} // namespace
