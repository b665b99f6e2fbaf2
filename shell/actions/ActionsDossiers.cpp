// Dossier commands of the main window: opening another dossier, leaving, the settings (after
// which the ribbon is rebuilt), the administration windows, backup and restore in the session's
// backup folder, replication, the wizards and the about box; and the entries of the "Contrôler"
// sub-menu, each opening the control of one user's current field-sales session.

#include "data/KvCoreTypes.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/Apropos.h"
#include "shell/MainRibbon.h"
#include "shell/actions/CommandesFenetres.h"
#include "shell/actions/OuvrirFenetreParClasse.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtWidgets/QWidget>

#include <any>

namespace {

// The main window as a widget, nullptr before it is installed.
QWidget *FenetrePrincipale() {
    if (auto *w = dynamic_cast<QWidget *>(RegistreActions().FenetrePrincipale()))
        return w;
    return FormesMainForm();
}

void OuvrirDossier(const TVelmorDefinitionAction &) {
    if (IVelmorFenetrePrincipale *fenetre = RegistreActions().FenetrePrincipale())
        fenetre->OuvrirDossier();
}

// Closing the main window is the program's one way out: it closes every other window (one that
// refuses keeps the program open) and starts the shutdown.
void Quitter(const TVelmorDefinitionAction &) {
    if (QWidget *w = FenetrePrincipale())
        w->close();
}

// The settings window is not modal: it rebuilds the ribbon itself when it closes, once the new
// settings are saved.
void Parametres(const TVelmorDefinitionAction &ADefinition) {
    OuvrirFenetreRemplie(ADefinition, QStringLiteral("TFoKvFicheParametres"), {});
}

void Apropos(const TVelmorDefinitionAction &) {
    AfficherApropos(FenetrePrincipale());
}

// Backup and restore propose the session's backup folder.
TVelmorExecution Sauvegarde(const char *AClasse) {
    return CommandeFenetre(QString::fromLatin1(AClasse), [](TCustomInfoParams &p) {
        p.SetChamp(QStringLiteral("Path"), InfoUserDossier()->PathBackup());
    });
}

// An entry of the "Contrôler" sub-menu: a ribbon button whose data names a user.
void ControlerUtilisateur(QObject *Sender) {
    const auto *bouton = qobject_cast<TBarButton *>(Sender);
    const auto *item = bouton ? std::any_cast<TGUIDItem>(&bouton->Data()) : nullptr;
    if (!item)
        return;
    if (const auto &controler = ServicesCommandes().OuvrirControleSession)
        controler(TGUID(), item->Id);
    else
        Prompts::ShowInformation(
            TexteFonctionnaliteEnMigration(QStringLiteral("Contrôler une session de vente")));
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("dossiers.ouvrir"), OuvrirDossier);
    r.Ajouter(QStringLiteral("dossiers.quitter"), Quitter);
    r.Ajouter(QStringLiteral("dossiers.parametres"), Parametres);
    r.Ajouter(QStringLiteral("dossiers.administration"),
              CommandeFenetre(QStringLiteral("TFoKvListDossiers")));
    r.Ajouter(QStringLiteral("dossiers.controles-sessions"),
              CommandeFenetre(QStringLiteral("TFoKvListeSessionsControle")));
    r.Ajouter(QStringLiteral("dossiers.a-propos"), Apropos);
    r.Ajouter(QStringLiteral("dossiers.sauvegarde"), Sauvegarde("TFoKvSauveBackup"));
    r.Ajouter(QStringLiteral("dossiers.restauration"), Sauvegarde("TFoKvRestaurerDossier"));
    r.Ajouter(QStringLiteral("dossiers.synchronisation"),
              CommandeFenetre(QStringLiteral("TFoKvSynchronisation")));
    r.Ajouter(QStringLiteral("dossiers.assistants"), CommandeFenetre(QStringLiteral("TFoAssistantsHub")));
    r.Ajouter(QStringLiteral("dossiers.mise-a-jour-version"), ExecutionNonMigree);
    MenusCategoriesHandlers().ControlerSession = ControlerUtilisateur;
});

} // namespace
