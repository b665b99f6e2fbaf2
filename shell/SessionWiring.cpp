// Ties the session of the data layer to the shell when the shell is loaded: the action catalogue
// asks the rights of the user's group before running an action, the error log writes to the
// session's log file of the run under the session's user, the session's errors go to the error
// log, the session's questions and folder choice use the shell's dialogs, and the windows and
// frames of the framework bind their bars to the catalogue. It is done when
// the application object is created and undone when it is destroyed.

#include "data/KvGroupRights.h"
#include "data/KvSession.h"
#include "framework/FrBaseFiche.h"
#include "shell/AccessManager.h"
#include "shell/ActionsRegistry.h"
#include "shell/ErrorLog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

namespace {

QWidget *Parent(QObject *owner) {
    if (auto *w = qobject_cast<QWidget *>(owner))
        return w;
    return QApplication::activeWindow();
}

bool gAutorisationInstallee = false;

void RetirerLiaisonSession() {
    if (gAutorisationInstallee)
        RegistreActions().SetAutorisation(nullptr);
    gAutorisationInstallee = false;
    ErrorLog::DefinirFichier(nullptr);
    ErrorLog::DefinirUtilisateur(nullptr);
    JournaliseurErreur = nullptr;
    DemandeConfirmation = nullptr;
    ChoixRepertoireDialogue = nullptr;
    FrameworkHooks::LierComposants = nullptr;
    FrameworkHooks::JournaliserErreur = nullptr;
    FrameworkHooks::MasquerAchatSession = nullptr;
}

// Runs when the application object is created, once every library of the program is loaded.
void InstallerLiaisonSession() {
    try {
        InstallerAutorisationDroits();
        gAutorisationInstallee = true;
    } catch (...) {
        // an unreadable catalogue is reported when it is first used
    }
    ErrorLog::DefinirFichier([] {
        const TInfoUserDossier *s = InfoUserDossierExistant();
        return s ? s->ErrorLogFileName() : QString();
    });
    ErrorLog::DefinirUtilisateur([] {
        const TInfoUserDossier *s = InfoUserDossierExistant();
        return s ? s->Username() : QStringLiteral("Unknown");
    });
    JournaliseurErreur = [](const std::exception *E, const QString &AContexte) {
        EcrireRapportErreur(E, AContexte);
    };
    DemandeConfirmation = [](const QString &AQuestion) {
        return QMessageBox::warning(Parent(nullptr), QCoreApplication::applicationName(), AQuestion,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    ChoixRepertoireDialogue = [](QObject *AOwner, QString &APath) {
        const QString chosen =
            QFileDialog::getExistingDirectory(Parent(AOwner), QString(), APath, QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty())
            return false;
        APath = chosen;
        return true;
    };
    // Windows and frames bind their bars to the catalogue, log their errors and hide purchase
    // data through the shell.
    FrameworkHooks::LierComposants = [](QObject *AOwner) { LierComposants(AOwner); };
    FrameworkHooks::JournaliserErreur = [](const std::exception &AError, const QString &AContext) {
        EcrireRapportErreur(&AError, AContext);
    };
    FrameworkHooks::MasquerAchatSession = [] {
        const TInfoUserDossier *s = InfoUserDossierExistant();
        return s && s->InfoUser().FMasquerAchat;
    };
    qAddPostRoutine(RetirerLiaisonSession);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallerLiaisonSession)
