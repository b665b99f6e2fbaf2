#include "data/KvGroupRights.h"
#include "framework/InterfaceShell.h"

#include <gtest/gtest.h>

namespace {

class TGroupeInterdit : public IKvGroupRights {
public:
    QStringList interdites;
    TAccessCompe AccessCompe(TCompoType, const TGUID &) const override { return FullAccessCompe(); }
    bool ActionInterdite(const QString &AId) const override {
        return interdites.contains(AId, Qt::CaseInsensitive);
    }
    QStringList BoutonsMasques(TCompoType, const TGUID &, TTypeStringList) const override { return {}; }
};

} // namespace

// With the shell loaded, the refusal of an administration window names the catalogue's title.
TEST(FormesDroits, TheRefusalOfAnAdministrationWindowNamesTheCatalogueTitle) {
    auto groupe = std::make_shared<TGroupeInterdit>();
    groupe->interdites << QStringLiteral("dossiers.groupes-utilisateurs");
    SessionRights::SetGroup(groupe);
    EXPECT_EQ(InterfaceShell().RefusActionFenetre(QStringLiteral("dossiers.groupes-utilisateurs")),
              QStringLiteral(
                  "Votre groupe d'utilisateurs n'a pas le droit d'utiliser « Groupes d'utilisateurs »."));
    EXPECT_EQ(InterfaceShell().RefusActionFenetre(QStringLiteral("exercice.cloture")), QString());
    // Unreadable rights refuse even the action that the group allowed just above.
    SessionRights::SetRefused(QStringLiteral("droits illisibles"));
    EXPECT_FALSE(InterfaceShell().RefusActionFenetre(QStringLiteral("exercice.cloture")).isEmpty());
    // Without a session, the id the group had forbidden passes.
    SessionRights::SetNoSession();
    EXPECT_EQ(InterfaceShell().RefusActionFenetre(QStringLiteral("dossiers.groupes-utilisateurs")),
              QString());
}
