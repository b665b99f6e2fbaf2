// The treasury commands: a new cash or bank operation on one of the dossier's accounts of that
// kind, the treasury accounts, and the movements of the cheques still to be remitted.

#include "shell/actions/ActionsTresorerie.h"
#include "data/KvCoreTypes.h"
#include "data/KvPgSql.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FoBaseDocument.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/CommandesFenetres.h"
#include "shell/actions/OuvrirFenetreParClasse.h"

namespace {

// Treasury kinds of the dossier's accounts.
constexpr int TresorCaisse = 1;
constexpr int TresorChequesARemettre = 2;
constexpr int TresorBanque = 3;

// The movements filter "6. Opérations non transférées avec date de création".
constexpr int FiltreNonTransferees = 6;

TVelmorExecution Operation(int ATypex) {
    return [ATypex](const TVelmorDefinitionAction &) { NouvelleOperation(ATypex); };
}

void ChequesRemisAction(const TVelmorDefinitionAction &ADefinition) {
    ChequesRemis(ADefinition);
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("tresorerie.operation-caisse"), Operation(TresorCaisse));
    r.Ajouter(QStringLiteral("tresorerie.operation-banque"), Operation(TresorBanque));
    const TVelmorExecution comptes =
        CommandeFenetre(QStringLiteral("TFoKvListeTresorerie"), {}, TFenetreMulti::Ctrl);
    r.Ajouter(QStringLiteral("tresorerie.comptes"), comptes);
    r.Ajouter(QStringLiteral("tresorerie.tresor"), comptes);
    r.Ajouter(QStringLiteral("tresorerie.cheques-remis"), ChequesRemisAction);
    r.Ajouter(QStringLiteral("tresorerie.effets"), ExecutionNonMigree);
});

} // namespace

namespace {

// The category of a new operation on an account of a treasury kind: the only account's, or the
// one whose number the user picks; empty when the kind has no account or the menu is closed.
TGUID CategorieOperation(int ATypex) {
    TChoixItemList choix;
    {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT t.catfact_id, t.nocompte FROM tresorerie t WHERE t.typex = :typex"), true);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(ATypex);
        for (q->Execute(); !q->Eof(); q->Next())
            choix.append({q->AsString(QStringLiteral("nocompte")),
                          TGUIDItem(q->AsUuid(QStringLiteral("catfact_id")))});
    }
    TGUID categorie;
    // One account answers at once; several show the account numbers at the mouse.
    TChoixItems(&choix, [&categorie](const TGUID &AChoix) { categorie = AChoix; });
    return categorie;
}

} // namespace

void NouvelleOperation(int ATypex) {
    const TGUID categorie = CategorieOperation(ATypex);
    if (!categorie.IsEmpty())
        GetNewDocument(categorie, {}, {}, false);
}

void ChequesRemis(const TVelmorDefinitionAction &ADefinition) {
    TGUID compte;
    {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT id FROM tresorerie WHERE typex = :typex ORDER BY nocompte LIMIT 1"), true);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(TresorChequesARemettre);
        q->Execute();
        if (!q->Eof())
            compte = q->AsUuid(QStringLiteral("id"));
    }
    if (compte.IsEmpty())
        throw Exception(QStringLiteral("Aucun compte de chèques à remettre n'est défini."));
    OuvrirFenetreRemplie(
        ADefinition, QStringLiteral("TFoKvMvtBanque"),
        [compte](TCustomInfoParams &p) {
            p.SetId(compte);
            p.SetChamp(QStringLiteral("filtre"), FiltreNonTransferees);
        },
        ToucheCtrlEnfoncee());
}
