// The sales and purchase commands. The two sets are twins: a sales action and its purchase
// counterpart open the same window and differ only in what they write into its parameters, so
// one table gives both; the sales side also has the prospection commands and the standard
// document links.

#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/CommandesFenetres.h"

#include <vector>

namespace {

// One side of a twin action.
struct TCote {
    const char *Id;
    TVelmorExecution Execution;
};

struct TJumelles {
    TCote Vente;
    TCote Achat;
};

TVelmorExecution Liste(const char *AClasse, int32_t ATypeOper, TFenetreMulti AMulti,
                       std::function<void(TCustomInfoParams &)> AEnPlus = {}) {
    return CommandeFenetre(
        QString::fromLatin1(AClasse),
        [ATypeOper, AEnPlus](TCustomInfoParams &p) {
            p.SetTypeOper(ATypeOper);
            if (AEnPlus)
                AEnPlus(p);
        },
        AMulti);
}

TVelmorExecution Articles(int32_t ATypeOper) {
    return Liste("TFoKvListeArticle", ATypeOper, TFenetreMulti::Non,
                 [](TCustomInfoParams &p) { p.SetChamp(QStringLiteral("Listmags"), false); });
}

TVelmorExecution Reglements(int32_t ATypeOper, const char *ATitre) {
    return Liste("TFoKvListeRegl", ATypeOper, TFenetreMulti::Ctrl,
                 [titre = QString::fromUtf8(ATitre)](TCustomInfoParams &p) {
                     p.SetChamp(QStringLiteral("title"), titre);
                 });
}

TVelmorExecution Liaisons(const char *ATypes, const char *ATitre) {
    return [types = QString::fromLatin1(ATypes), titre = QString::fromUtf8(ATitre)](
               const TVelmorDefinitionAction &d) { OuvrirListeLiaisons(d, types, titre); };
}

TVelmorExecution SuiviCommandes(int ATypeCli) {
    return [ATypeCli](const TVelmorDefinitionAction &d) { OuvrirSuiviCommandes(d, ATypeCli); };
}

TVelmorExecution Echeanciers(int ATypeCli) {
    return [ATypeCli](const TVelmorDefinitionAction &d) { OuvrirEcheanciers(d, ATypeCli); };
}

const TInscription gInscription([] {
    const std::vector<TJumelles> jumelles = {
        {{"vente.documents", Liste("TFoKvListeFactures", 101, TFenetreMulti::Ctrl)},
         {"achat.documents", Liste("TFoKvListeFactures", 102, TFenetreMulti::Ctrl)}},
        {{"vente.articles", Articles(201)}, {"achat.articles", Articles(202)}},
        {{"vente.stock", Liste("TFoTaListeStock", 205, TFenetreMulti::Ctrl)},
         {"achat.stock", Liste("TFoTaListeStock", 206, TFenetreMulti::Ctrl)}},
        {{"vente.clients", Liste("TFoKvListeClient", 301, TFenetreMulti::Non)},
         {"achat.fournisseurs", Liste("TFoKvListeClient", 302, TFenetreMulti::Non)}},
        {{"vente.comptes-clients", Liste("TFoKvListeComptesTiers", 301, TFenetreMulti::Ctrl)},
         {"achat.comptes-fournisseurs", Liste("TFoKvListeComptesTiers", 302, TFenetreMulti::Ctrl)}},
        {{"vente.reglements-clients", Reglements(1, "Règl clients")},
         {"achat.reglements-fournisseurs", Reglements(2, "Règl fournisseurs")}},
        {{"vente.liaisons-bl-factures", Liaisons("5", "Liaisons BL / factures de vente")},
         {"achat.liaisons-br-factures", Liaisons("6", "Liaisons BR / factures d'achat")}},
        {{"vente.liaisons-reglements-factures",
          Liaisons("9,12,13", "Liaisons règlements / factures clients")},
         {"achat.liaisons-reglements-factures",
          Liaisons("10", "Liaisons règlements / factures fournisseurs")}},
        {{"vente.suivi-commandes", SuiviCommandes(1)}, {"achat.suivi-commandes", SuiviCommandes(2)}},
        {{"vente.echeanciers", Echeanciers(1)}, {"achat.echeanciers", Echeanciers(2)}},
    };
    TVelmorRegistreActions &r = RegistreActions();
    for (const TJumelles &j : jumelles)
        r.Ajouter(QString::fromLatin1(j.Vente.Id), j.Vente.Execution);
    r.Ajouter(QStringLiteral("vente.prospects"), CommandeFenetre(QStringLiteral("TFoKvListeProspects")));
    // No filler: the record opens without a record id, on a new tour.
    r.Ajouter(QStringLiteral("vente.nouvelle-prospection"),
              CommandeFenetre(QStringLiteral("TFoKvFicheProspects")));
    r.Ajouter(QStringLiteral("documents.liaisons-standard"), Liaisons("1,2,3,4", "Liaisons standard"));
    for (const TJumelles &j : jumelles)
        r.Ajouter(QString::fromLatin1(j.Achat.Id), j.Achat.Execution);
});

} // namespace
