/*
 * Pairs accounting commands with a window class and, for some, a report kind, then hands the pairs
 * to the action registry. Each row of the table becomes an executor that carries its own class
 * name and kind and opens the window through OuvrirFenetreRemplie.
 */
#include "accounting/ActionsComptabilite.h"

#include "accounting/FoComptaOuverture.h"
#include "data/KvSession.h"
#include "platform/Inscription.h"
#include "shell/actions/OuvrirFenetreParClasse.h"

// The list is a function-local static, built on the first call, so it is complete when the
// registration below asks for it, whatever order the program's global objects are initialised in.
// The kinds on the TFoComptaAnalytique rows are the codes of AnalytVues; that window falls back to
// its balance for a code it does not know.
const std::vector<TActionComptable> &ActionsComptables() {
    static const std::vector<TActionComptable> actions = {
        {"comptabilite.diagnostic", "TFoComptaDiagnostic", nullptr},
        {"comptabilite.consulter", "TFoComptaOperations", nullptr},
        {"comptabilite.generer", "TFoComptaGenerationLot", nullptr},
        {"comptabilite.valider", "TFoComptaValidationLot", nullptr},
        {"comptabilite.cloture", "TFoComptaCloture", nullptr},
        {"comptabilite.lettrer", "TFoComptaLettrage", nullptr},
        {"comptabilite.rapprochement", "TFoComptaRapprochement", nullptr},
        {"comptabilite.immobilisations", "TFoComptaImmobilisations", nullptr},
        {"comptabilite.journaux", "TFoComptaConsultation", "journaux"},
        {"comptabilite.grand-livre", "TFoComptaConsultation", "grand_livre"},
        {"comptabilite.balance", "TFoComptaConsultation", "balance"},
        {"comptabilite.etats-financiers", "TFoComptaEtatsFinanciers", "bilan_actif"},
        {"comptabilite.tva-g50", "TFoComptaEtatsFinanciers", "tva_g50"},
        {"comptabilite.export", "TFoComptaEtatsFinanciers", "export_fec"},
        {"comptabilite.analytique.balance", "TFoComptaAnalytique", "balance"},
        {"comptabilite.analytique.grand-livre", "TFoComptaAnalytique", "grand_livre"},
        {"comptabilite.analytique.controle", "TFoComptaAnalytique", "non_ventilees"},
        {"comptabilite.analytique.cout-revient", "TFoComptaAnalytique", "cout_revient"},
        {"comptabilite.prod.rapprochement", "TFoComptaAnalytique", "rapprochement_prod"},
        {"comptabilite.analytique.budgets", "TFoComptaAnalytique", "budget"},
    };
    return actions;
}

// The two texts are captured by copy because the executor outlives this call. The period is not
// captured: it is read from the session at each run, so a change of period after registration is
// followed.
TVelmorExecution ExecutionComptable(const QString &AClasse, const QString &AVue) {
    // Everything past the period (its existence, the accounting rights, the kind) is the window's
    // to check; its refusal reaches the caller.
    return [AClasse, AVue](const TVelmorDefinitionAction &ADefinition) {
        OuvrirFenetreRemplie(ADefinition, AClasse,
                             RemplirParametresCompta(InfoUserDossier()->CodePeriode(), AVue));
    };
}

namespace {

const TInscription gInscriptionActionsComptabilite([] {
    TVelmorRegistreActions &r = RegistreActions();
    for (const TActionComptable &a : ActionsComptables())
        r.Ajouter(QString::fromLatin1(a.Id),
                  ExecutionComptable(QString::fromLatin1(a.Classe),
                                     a.Vue ? QString::fromLatin1(a.Vue) : QString()));
});

} // namespace
