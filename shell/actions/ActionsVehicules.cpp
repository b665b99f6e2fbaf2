// The vehicle and logistics commands: a new vehicle, the vehicles, the transporters and their
// accounts, the report picker, the pre-sales slips and the visit planner. Creating a transporter
// or a pre-sales slip goes through the ribbon's category sub-menus, not through a command here.

#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/CommandesFenetres.h"

namespace {

TVelmorExecution Fenetre(const char *AClasse, TFenetreMulti AMulti = TFenetreMulti::Non) {
    return CommandeFenetre(QString::fromLatin1(AClasse), {}, AMulti);
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    // No filler: the record opens without a record id, on a new vehicle.
    r.Ajouter(QStringLiteral("vehicules.nouveau"), Fenetre("TFoKvFicheVehicule"));
    r.Ajouter(QStringLiteral("vehicules.liste"), Fenetre("TFoKvListeVehicules"));
    // Transporters are the third parties of family 10.
    r.Ajouter(QStringLiteral("logistique.transporteurs"),
              CommandeFenetre(QStringLiteral("TFoKvListeClient"), RemplirTypeOper(10), TFenetreMulti::Ctrl));
    r.Ajouter(
        QStringLiteral("logistique.comptes-transporteurs"),
        CommandeFenetre(QStringLiteral("TFoKvListeComptesTiers"), RemplirTypeOper(10), TFenetreMulti::Ctrl));
    r.Ajouter(QStringLiteral("logistique.rapports-transporteurs"), Fenetre("TFoKvChoixRapport"));
    r.Ajouter(QStringLiteral("logistique.preventes"),
              Fenetre("TFoKvListeBonReservation", TFenetreMulti::Ctrl));
    r.Ajouter(QStringLiteral("logistique.planificateur-visites"), Fenetre("TFoPlanifprospectVente"));
});

} // namespace
