/*
 * Keeps one process-wide pointer to the current shell and falls back to a neutral object when none
 * is set. Installing takes no ownership: it hands back the previous pointer, so a caller can
 * restore it and must keep its own object alive while it is installed.
 */
#include "framework/InterfaceShell.h"

#include "data/KvGroupRights.h"

namespace {
IInterfaceShell *gInstallee = nullptr;
} // namespace

void IInterfaceShell::LierComposants(QObject *) {}

bool IInterfaceShell::MasquerAchat() {
    return false;
}

void IInterfaceShell::DemanderZoom(int) {}

void IInterfaceShell::FenetreRecreee(TFoBase *) {}

QString IInterfaceShell::RefusActionFenetre(const QString &AIdAction) {
    if (DroitActionAccorde(AIdAction))
        return {};
    return QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit d'utiliser « ") + AIdAction +
           QStringLiteral(" ».");
}

void IInterfaceShell::NoterDocumentRecent(const TGUID &) {}

IInterfaceShell *InstallerInterfaceShell(IInterfaceShell *AInterface) {
    IInterfaceShell *avant = gInstallee;
    gInstallee = AInterface;
    return avant;
}

IInterfaceShell &InterfaceShell() {
    static IInterfaceShell sansShell;
    return gInstallee ? *gInstallee : sansShell;
}
