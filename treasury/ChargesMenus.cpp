#include "treasury/ChargesMenus.h"
#include "framework/FrameRoutines.h"
#include "framework/MenuFillers.h"

#include "data/KvPgSql.h"
#include "platform/Inscription.h"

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
