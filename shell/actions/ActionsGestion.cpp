// Commands of the dashboard lists: each opens its list window (one at a time).

#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/OuvrirFenetreParClasse.h"

namespace {

TVelmorExecution Ouvrir(const char *AClasse) {
    return [classe = QString::fromLatin1(AClasse)](const TVelmorDefinitionAction &ADefinition) {
        OuvrirFenetreAction(ADefinition, classe);
    };
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("gestion.tableaux-de-bord"), Ouvrir("TFoKvListeTableauxBord"));
    r.Ajouter(QStringLiteral("gestion.objectifs"), Ouvrir("TFoKvListeObjectifs"));
    r.Ajouter(QStringLiteral("gestion.tableaux-de-bord-sources"), Ouvrir("TFoKvListeTdbSources"));
});

} // namespace
