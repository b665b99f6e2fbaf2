// Ties the lower layers to the shell when the shell is loaded: the action catalogue asks the
// rights of the user's group before running an action, the error log writes to the session's log
// file of the run under the session's user, and the session's and framework's interfaces get the
// shell's answers. Undone when the shell is unloaded.

#include "shell/SessionWiring.h"

#include "data/KvGroupRights.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/prompts/Prompts.h"
#include "shell/AccessManager.h"
#include "shell/ActionsRegistry.h"
#include "shell/ErrorLog.h"
#include "shell/ListePeriodeCloture.h"
#include "shell/LoginDialogs.h"
#include "shell/MainFactForm.h"
#include "shell/accueil/AccueilWidgets.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace {

// An owner that is null or not a widget falls back to the active window, which may itself be null;
// the dialog then has no parent.
QWidget *Parent(QObject *owner) {
    if (auto *w = qobject_cast<QWidget *>(owner))
        return w;
    return QApplication::activeWindow();
}

} // namespace

bool TInterfaceSessionShell::Confirmer(const QString &AQuestion) {
    // Every answer other than Yes counts as a refusal.
    return Prompts::Ask(TPromptKind::Warning, AQuestion, pbYesNo) == TPromptResult::Yes;
}

bool TInterfaceSessionShell::ChoisirRepertoire(QObject *AOwner, QString &APath) {
    // APath serves as the starting folder. The dialog answers an empty string when cancelled, and
    // APath then keeps its value.
    const QString chosen =
        QFileDialog::getExistingDirectory(Parent(AOwner), QString(), APath, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    APath = chosen;
    return true;
}

bool TInterfaceSessionShell::ChoisirExercice(const TGUID &ACurrent, TGUID &AChosen) {
    return ChoixExerciceUI(ACurrent, AChosen);
}

void TInterfaceSessionShell::ChargerDroitsGroupe(TKvPgDataBase &ADatabase, const TGUID &AIdGroupe) {
    // The rights are installed first, and what follows only reports. The early returns below
    // therefore skip the log, not the rights.
    const std::shared_ptr<const TAccessManager> manager = InstallerDroitsGroupe(ADatabase, AIdGroupe);
    if (!manager || manager->MainNonConvertis().isEmpty())
        return;
    const TInfoUserDossier *s = InfoUserDossierExistant();
    // Without a session or a log folder there is nowhere to write, so the list of unconverted
    // buttons is dropped.
    if (!s || s->LogPath().isEmpty())
        return;
    const QString fichier = QDir(s->LogPath()).filePath(QStringLiteral("droits-conversion.log"));
    // The log is a help for the administrator; the rights themselves are loaded.
    JournaliserEchec(fichier, [&] {
        // Creates the log folder with its missing parents before the file in it is written.
        QDir().mkpath(s->LogPath());
        JournaliserConversionDroits(fichier, AIdGroupe, manager->MainNonConvertis());
    });
}

bool TInterfaceSessionShell::DemanderMotDePasse(QString &AUsername, QString &APassword) {
    bool ok = false;
    // The first callback puts the known user name into the window's parameters; the second copies
    // the entry back and is the only place that sets ok. If it doesn't run, the answer is false
    // and both references keep their values. The callbacks capture locals by reference and ok is
    // read straight after, so execute must be finished with them when it returns.
    Formes().execute(
        FormeClasseOf<TFoKvMotdePasse>(),
        [&](TCustomInfoParams &p) { static_cast<TMotdePasseInfoParams &>(p).username = AUsername; },
        [&](TCustomInfoParams &p) {
            auto &mp = static_cast<TMotdePasseInfoParams &>(p);
            AUsername = mp.username;
            APassword = mp.password;
            ok = true;
        },
        false);
    return ok;
}

bool TInterfaceSessionShell::ChoisirDossier(const std::vector<int32_t> &ADossiers, int32_t &AChoisi) {
    // The parameters take a pointer to a modifiable array, so the constant list is copied. The
    // copy must live until execute returns.
    TKvArrayInteger dossiers = ADossiers;
    bool ok = false;
    Formes().execute(
        FormeClasseOf<TFoKvChoixDossierOuvrir>(),
        [&](TCustomInfoParams &p) {
            static_cast<TChoixDossierOuvrirInfoParams &>(p).PCodedossier = &dossiers;
        },
        [&](TCustomInfoParams &p) {
            AChoisi = static_cast<TChoixDossierOuvrirInfoParams &>(p).FCodeDossier;
            // Only a positive code is a choice. AChoisi is written before this test, so a code of
            // 0 reaches the caller together with false; go by the result, not by the value.
            ok = AChoisi > 0;
        },
        false);
    return ok;
}

void TInterfaceShellVelmor::LierComposants(QObject *AOwner) {
    ::LierComposants(AOwner);
}

bool TInterfaceShellVelmor::MasquerAchat() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    // Without a session the answer is false, so purchase data isn't masked.
    return s && s->InfoUser().FMasquerAchat;
}

void TInterfaceShellVelmor::DemanderZoom(int ANewZoomApplication) {
    // If there is no main form, or it is of another type, the cast gives null and the request is
    // dropped.
    if (auto *principale = dynamic_cast<TMainFactForm *>(FormesMainForm()))
        principale->SetZoomValue(ANewZoomApplication);
}

void TInterfaceShellVelmor::FenetreRecreee(TFoBase *ANewWindow) {
    PlacerFenetreMdi(ANewWindow);
}

// An empty answer means the action is allowed; otherwise the text is the refusal to show.
QString TInterfaceShellVelmor::RefusActionFenetre(const QString &AIdAction) {
    TVelmorRegistreActions &registre = RegistreActions();
    const TVelmorDefinitionAction *def = registre.Definition(AIdAction);
    // An action may name another right than its own id, and that one is then tested. An action
    // unknown to the catalogue, or one naming no right, is tested under its id.
    const QString droit = def && !def->Droit().isEmpty() ? def->Droit() : AIdAction;
    // Both checks must pass: the catalogue's on the action and the group's on the right.
    if (registre.Autorisee(AIdAction) && DroitActionAccorde(droit))
        return {};
    return QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit d'utiliser « ") +
           (def ? def->Titre() : AIdAction) + QStringLiteral(" ».");
}

void TInterfaceShellVelmor::NoterDocumentRecent(const TGUID &AId) {
    NoterElementRecent(anDocument, AId);
}

namespace {

// Installed by address, so they are declared before gInscription: objects of one source file are
// built in order and destroyed in reverse, which keeps both alive for as long as the registration.
TInterfaceSessionShell gInterfaceSession;
TInterfaceShellVelmor gInterfaceShell;

const TInscription gInscription(
    [] {
        InstallerAutorisationDroits();
        // The log file and the user are given as functions that look up the session at each call,
        // so a session opened or changed after loading is followed. Without one the file name is
        // empty and the user is "Unknown".
        ErrorLog::DefinirFichier([] {
            const TInfoUserDossier *s = InfoUserDossierExistant();
            return s ? s->ErrorLogFileName() : QString();
        });
        ErrorLog::DefinirUtilisateur([] {
            const TInfoUserDossier *s = InfoUserDossierExistant();
            return s ? s->Username() : QStringLiteral("Unknown");
        });
        InstallerInterfaceSession(&gInterfaceSession);
        InstallerInterfaceShell(&gInterfaceShell);
    },
    [] {
        // Takes back the callbacks and addresses handed out at loading, which refer to code and
        // objects of this module and must not be used once it is unloaded.
        RegistreActions().SetAutorisation(nullptr);
        ErrorLog::DefinirFichier(nullptr);
        ErrorLog::DefinirUtilisateur(nullptr);
        InstallerInterfaceSession(nullptr);
        InstallerInterfaceShell(nullptr);
    });

} // namespace
