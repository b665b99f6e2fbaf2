// The charges and human-resources commands: the charges lists by link type, the charge third
// parties and the accounts, the cost of sales, and the payroll and HR windows.

#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/CommandesFenetres.h"
#include "shell/actions/ServicesCommandes.h"

namespace {

// The charges list for one link type: kind 15, operation code 15 + the link type.
TVelmorExecution OuvrirReglCharges(int ATypeLien, const char *ATitre) {
    // The lambda runs after this function has returned, so it holds its own copies of the link
    // type and of the title, already converted from UTF-8.
    return CommandeFenetre(QStringLiteral("TFoKvReglCharges"),
                           [ATypeLien, titre = QString::fromUtf8(ATitre)](TCustomInfoParams &p) {
                               p.SetTypeX(15);
                               p.SetChamp(QStringLiteral("title"), titre);
                               // Link type 0 gives code 15, 1 gives 16 and 12 gives 27. The link
                               // type is also stored as it is under TypeLien, 0 included.
                               p.SetTypeOper(ATypeLien + 15);
                               p.SetChamp(QStringLiteral("TypeLien"), ATypeLien);
                           });
}

// The employees' payments: the same list on kind 16, its link type left as new parameters have it.
TVelmorExecution ChargesEmployes() {
    return CommandeFenetre(QStringLiteral("TFoKvReglCharges"), [](TCustomInfoParams &p) {
        p.SetTypeX(16);
        p.SetChamp(QStringLiteral("title"), QStringLiteral("Charges employés"));
        // A fixed code, equal to what link type 14 would give above (14 + 15). A list added for
        // that link type would share it and differ from this one by its kind, 15 against 16.
        p.SetTypeOper(29);
    });
}

void NouvelEmploye(const TVelmorDefinitionAction &ADefinition) {
    // The entry point is looked up at each click, not at registration, so it can be installed
    // later. While it is empty, the click falls back to ExecutionNonMigree with this command's
    // definition.
    if (const auto &fiche = ServicesCommandes().FicheEmployeNouveau)
        fiche();
    else
        ExecutionNonMigree(ADefinition);
}

// For windows that open without parameters of their own. The class name is read as Latin-1, so it
// must stay plain ASCII.
TVelmorExecution Fenetre(const char *AClasse) {
    return CommandeFenetre(QString::fromLatin1(AClasse));
}

// Entries written with parentheses call a builder now and register the command it returns;
// NouvelEmploye is itself the handler and is registered uncalled.
const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    // ActionsDocuments opens the same window class with code 300; the operation code is what sets
    // this command apart.
    r.Ajouter(QStringLiteral("charges.tiers"),
              CommandeFenetre(QStringLiteral("TFoKvListeClient"), RemplirTypeOper(303)));
    r.Ajouter(QStringLiteral("charges.liste"), OuvrirReglCharges(0, "Charges"));
    r.Ajouter(QStringLiteral("charges.transitaires"), OuvrirReglCharges(10, "Charges transit"));
    r.Ajouter(QStringLiteral("charges.autres"), OuvrirReglCharges(12, "Autres Charges"));
    r.Ajouter(QStringLiteral("charges.production"), OuvrirReglCharges(13, "Charges Production"));
    r.Ajouter(QStringLiteral("charges.d3"), OuvrirReglCharges(11, "Charges D3"));
    r.Ajouter(QStringLiteral("charges.indirectes"), OuvrirReglCharges(1, "Charges indirectes"));
    r.Ajouter(QStringLiteral("charges.cout-revient-ventes"), Fenetre("TFoKvCoutRevientVentes"));
    r.Ajouter(QStringLiteral("charges.employes"), ChargesEmployes());
    r.Ajouter(
        QStringLiteral("charges.comptes-tiers"),
        CommandeFenetre(QStringLiteral("TFoKvListeComptesTiers"), RemplirTypeOper(6), TFenetreMulti::Ctrl));
    r.Ajouter(QStringLiteral("charges.liste-employes"), Fenetre("TFoKvListeEmployes"));
    r.Ajouter(QStringLiteral("charges.nouvel-employe"), NouvelEmploye);
    r.Ajouter(QStringLiteral("charges.pointage"), Fenetre("TFoKvPointage"));
    r.Ajouter(QStringLiteral("charges.conges"), Fenetre("TFoKvListeConges"));
    r.Ajouter(QStringLiteral("charges.paie-preparation"), Fenetre("TFoKvPaiePreparation"));
    r.Ajouter(QStringLiteral("charges.livre-paie"), Fenetre("TFoKvPaieLivre"));
    r.Ajouter(QStringLiteral("charges.rh-etats"), Fenetre("TFoKvRhEtats"));
    // Same window class as charges.comptes-tiers, with code 7 in place of 6.
    r.Ajouter(
        QStringLiteral("charges.comptes-employes"),
        CommandeFenetre(QStringLiteral("TFoKvListeComptesTiers"), RemplirTypeOper(7), TFenetreMulti::Ctrl));
    // OuvrirListeLiaisons takes the clicked command's definition, so the lambda delays the call
    // until the click.
    r.Ajouter(QStringLiteral("charges.liaisons-reglements"), [](const TVelmorDefinitionAction &d) {
        OuvrirListeLiaisons(d, QStringLiteral("11,23,24,25,26"),
                            QStringLiteral("Liaisons règlements / charges"));
    });
});

} // namespace
