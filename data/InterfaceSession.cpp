/*
 * Keeps the one installed session interface and supplies the refusing answers used when there is
 * none. InterfaceSession() reads gInstallee at each call, so an installation takes effect at the
 * next one.
 */
#include "data/InterfaceSession.h"

#include "data/KvGroupRights.h"
#include "platform/Exception.h"

namespace {
// Not owned: replacing it deletes nothing, so the object must live as long as it is installed.
IInterfaceSession *gInstallee = nullptr;
} // namespace

bool IInterfaceSession::Confirmer(const QString &) {
    return false;
}

bool IInterfaceSession::ChoisirRepertoire(QObject *, QString &) {
    return false;
}

bool IInterfaceSession::ChoisirExercice(const TGUID &, TGUID &) {
    return false;
}

void IInterfaceSession::ChargerDroitsGroupe(TKvPgDataBase &, const TGUID &) {
    const QString reason = QStringLiteral(
        "Les droits de votre groupe d'utilisateurs ne peuvent pas être lus : aucun droit n'est accordé.");
    // Recorded before the throw, so the refusal stands even if a caller catches the exception.
    SessionRights::SetRefused(reason);
    throw Exception(reason);
}

bool IInterfaceSession::DemanderMotDePasse(QString &, QString &) {
    return false;
}

bool IInterfaceSession::ChoisirDossier(const std::vector<int32_t> &, int32_t &) {
    return false;
}

IInterfaceSession *InstallerInterfaceSession(IInterfaceSession *AInterface) {
    IInterfaceSession *avant = gInstallee;
    gInstallee = AInterface;
    return avant;
}

IInterfaceSession &InterfaceSession() {
    static IInterfaceSession sansShell;
    return gInstallee ? *gInstallee : sansShell;
}
