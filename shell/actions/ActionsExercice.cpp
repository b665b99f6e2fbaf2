// Commands of the exercise: the initial stock and treasury documents, the year-end closing and
// the opening balances of clients and suppliers.

#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/CommandesFenetres.h"

namespace {

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("exercice.stocks-initiaux"),
              CommandeFenetre(QStringLiteral("TFoKvListeFactures"), RemplirTypeOper(8), TFenetreMulti::Ctrl));
    r.Ajouter(
        QStringLiteral("exercice.soldes-tresorerie"),
        CommandeFenetre(QStringLiteral("TFoKvListeFactures"), RemplirTypeOper(17), TFenetreMulti::Ctrl));
    r.Ajouter(QStringLiteral("exercice.cloture"), CommandeFenetre(QStringLiteral("TFoKvClotureDossier")));
    r.Ajouter(QStringLiteral("exercice.soldes-clients"),
              CommandeFenetre(QStringLiteral("TFoKvEditClients"), RemplirTypeOper(301)));
    r.Ajouter(QStringLiteral("exercice.soldes-fournisseurs"),
              CommandeFenetre(QStringLiteral("TFoKvEditClients"), RemplirTypeOper(302)));
});

} // namespace
