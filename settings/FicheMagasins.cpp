/*
 * Ties one row of magazin to its editors, three of which are lists fed by datasets of their own.
 * InitComponent sets the statements of the record and the queries of the lists; OuvrirAvant,
 * OuvrirApres and FermerListes are the hooks that open and close those lists. The payment modes
 * open in the first hook, the two lists of document categories in the second. A static object
 * registers the page under TSD_MAGASIN.
 */
#include "settings/FicheMagasins.h"

#include "framework/SettingsDialogInfos.h"
#include "platform/Inscription.h"
#include "platform/editors/LookupComboBox.h"

TFrTaFicheMagasins::TFrTaFicheMagasins(QWidget *aOwner)
    : TFrTaFicheReference(aOwner, InfoParamsClassOf<TFicheMagasinsInfoParams>(), QStringLiteral("Magasins"),
                          QStringLiteral("Edition des magasins"), QStringLiteral("NOM"),
                          TChargement::CleDonnee) {
    FNom = new TKvTextEdit;
    FNom->setMaxLength(60);
    Lier(FNom, "NOM", "Nom du magasin", "Nom du dépôt");
    FCession = LierListe(FCessions, FSrcCessions, "catfactc_id", "CATEGORIE", "Cession inter magasin",
                         "Document à employer pour la cession inter magasin \r\nvers ce magasin (ex BL)");
    FInventaire = LierListe(FInventaires, FSrcInventaires, "catfacti_id", "CATEGORIE", "Inventaire magasin",
                            "Document à employer pour l'inventaire de ce magasin\r\n(ex Inventaire)");
    FObservation = Lier(new TKvMemo, "OBSERVATION", "Observation");
    FTag = new TKvTextEdit;
    FTag->setMaxLength(15);
    Lier(FTag, "TAG", "Tag",
         "Préfixe a ajouter avec le numéro pièce des documents s'il fait\r\npartie du format dans catégorie "
         "des "
         "documents ex @tag/@yy/#####");
    FReglement = LierListe(FReglements, FSrcReglements, "codereglement_id", "MODEREGLEMENT", "Mode règlement",
                           nullptr);
    // Set once LierListe has returned the combo. The other bound editors get no such handler here;
    // this one marks the record as modified itself.
    FReglement->OnEditValueChanged = [this](QObject *) { cbReglementPropertiesEditValueChanged(); };
}

TFrTaFicheMagasins::~TFrTaFicheMagasins() = default;

void TFrTaFicheMagasins::InitComponent() {
    // flag has no editor on this page, yet it is read by the SELECT and named by the INSERT and
    // the UPDATE: the three have to keep it together.
    FixerRequetes(
        QStringLiteral("SELECT id, nom, observation, catfactc_id, catfacti_id, codereglement_id, flag, "
                       "tag\r\nFROM magazin\r\nWHERE id = :id\r\n"),
        QStringLiteral("INSERT INTO magazin (nom, observation, catfactc_id, catfacti_id, codereglement_id, "
                       "flag, tag)\r\nVALUES (:nom, :observation, :catfactc_id, :catfacti_id, "
                       ":codereglement_id, :flag, :tag)\r\nRETURNING id\r\n"),
        QStringLiteral("UPDATE magazin SET\r\n   nom = :nom,\r\n   observation = :observation,\r\n   "
                       "catfactc_id = :catfactc_id,\r\n   catfacti_id = :catfacti_id,\r\n   "
                       "codereglement_id = :codereglement_id,\r\n   flag = :flag,\r\n   tag = :tag\r\nWHERE "
                       "(id = :id)\r\n"),
        QStringLiteral("DELETE FROM magazin WHERE (id = :id)\r\n"));
    // Both document lists read catfacture and differ by typex: 6 for the transfers, 7 for the
    // inventories. Each combo therefore offers a single kind of category.
    PreparerListe(
        FCessions, QStringLiteral("Cessions"),
        QStringLiteral("SELECT id, categorie FROM catfacture WHERE typex = 6 ORDER BY categorie\r\n"));
    PreparerListe(
        FInventaires, QStringLiteral("Inventaires"),
        QStringLiteral("SELECT id, categorie FROM catfacture WHERE typex = 7 ORDER BY categorie\r\n"));
    PreparerListe(FReglements, QStringLiteral("Reglements"),
                  QStringLiteral("SELECT id, modereglement FROM reglement ORDER BY modereglement\r\n"));
}

// Closes what both opening hooks opened; a list added to either of them has to be added here.
void TFrTaFicheMagasins::FermerListes() {
    FReglements.Close();
    FCessions.Close();
    FInventaires.Close();
}

void TFrTaFicheMagasins::OuvrirAvant() {
    FReglements.Open();
}

void TFrTaFicheMagasins::OuvrirApres() {
    FCessions.Open();
    FInventaires.Open();
}

// A value set by the code under the change guard is not the user's, so it leaves the record
// unmodified.
void TFrTaFicheMagasins::cbReglementPropertiesEditValueChanged() {
    if (!flgDataChg())
        SetModifiedByUser(true);
}

namespace {
const TInscription gInscriptionMagasins([] {
    InscrirePage(PageClasseOf<TFrTaFicheMagasins>(), TSD_MAGASIN);
});
} // namespace
