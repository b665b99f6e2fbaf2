// Administration commands: the users window and the groups and rights editor (after which the
// user's rights and the ribbon are read again, since they may have changed), the home pages of
// the groups and the list of connected users.

#include "data/KvDossierOpening.h"
#include "data/KvSession.h"
#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/accueil/Accueil.h"
#include "shell/actions/OuvrirFenetreParClasse.h"

namespace {

void RechargerDroitsEtMenus() {
    if (TInfoUserDossier *session = InfoUserDossierExistant())
        RechargerDroits(*session);
    if (IVelmorFenetrePrincipale *fenetre = RegistreActions().FenetrePrincipale())
        fenetre->RechargerMenus();
}

void Utilisateurs(const TVelmorDefinitionAction &ADefinition) {
    if (!OuvrirFenetreAction(ADefinition, QStringLiteral("TFoKvUserEdit")))
        return;
    // The users window is an MDI tab: it is open (not closed) when this runs.
    RechargerDroitsEtMenus();
}

void GroupesUtilisateurs(const TVelmorDefinitionAction &ADefinition) {
    // With an output reader the editor runs modally: the rights are read once it is closed.
    if (!OuvrirFenetreAction(ADefinition, QStringLiteral("TFoKvEditAccessGroup"), [](TCustomInfoParams &) {}))
        return;
    RechargerDroitsEtMenus();
}

void UtilisateursConnectes(const TVelmorDefinitionAction &ADefinition) {
    OuvrirFenetreAction(ADefinition, QStringLiteral("TFoKvListeConnectes"));
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("dossiers.mot-de-passe"), Utilisateurs);
    r.Ajouter(QStringLiteral("dossiers.groupes-utilisateurs"), GroupesUtilisateurs);
    r.Ajouter(QStringLiteral("dossiers.accueil-groupes"),
              [](const TVelmorDefinitionAction &) { ConfigurerAccueilsGroupes(); });
    r.Ajouter(QStringLiteral("dossiers.utilisateurs-connectes"), UtilisateursConnectes);
});

} // namespace
