/*
 * Builds the form that edits one staff category and holds the SQL that reads and writes its row.
 * The constructor lays out the editors and binds them to the data set through FSrc; InitComponent
 * then gives the data sets their connection and statements, and CreateFrame reads the pay models
 * before the row itself. Loading and saving go through the PaieReglage helpers, which receive
 * callbacks for the required field and for the base class's save. The two static functions only
 * return statement text, so they need no page.
 */
#include "payroll/settings/FicheCatPersonel.h"

#include "data/KvPgConnectionAccessor.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "payroll/settings/PaieReglage.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

TFrKvFicheCatPersonel::TFrKvFicheCatPersonel(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCatPersonelInfoParams>()), FSrc(&FCatPersonel) {
    FCatPersonel.SetName(QStringLiteral("CatPersonel"));
    FCatPersonel.SetKeyFieldName(QStringLiteral("id"));
    FModeles.SetName(QStringLiteral("Modeles"));
    FModeles.SetKeyFieldName(QStringLiteral("id"));
    // The editors are bound while the data set still has no SQL. The binding names are plain text
    // and must match the columns selected in InitComponent.
    Construire();
}

TFrKvFicheCatPersonel::~TFrKvFicheCatPersonel() = default;

QString TFrKvFicheCatPersonel::SqlListeReglage() {
    return QStringLiteral("select id, CATEGORIE from CATPERSONEL order by 2");
}

// Removes the row itself, as the SQLDelete set in InitComponent does; a change to one belongs in
// the other too.
QString TFrKvFicheCatPersonel::SqlSuppressionReglage() {
    return QStringLiteral("delete from CATPERSONEL WHERE id = :id");
}

void TFrKvFicheCatPersonel::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche =
        root->AddGroup(QStringLiteral("grpFiche"), QStringLiteral("Fiche catégroie du personel"));

    FCategorie = new Tkv7MruEdit;
    FCategorie->setObjectName(QStringLiteral("raisonSociale"));
    FCategorie->SetMajuscules(true);
    FCategorie->SetMaxLength(60);
    FCategorie->setToolTip(QStringLiteral("Nom de la cétegorie du personel"));
    FCategorie->SetDataBinding(&FSrc, QStringLiteral("categorie"));
    fiche->AddItem(QStringLiteral("itmCategorie"), FCategorie, QStringLiteral("Catégorie"));

    auto *observation = new TKvTextEdit;
    observation->setObjectName(QStringLiteral("observation"));
    observation->setToolTip(QStringLiteral("Observation"));
    observation->SetDataBinding(&FSrc, QStringLiteral("observation"));
    fiche->AddItem(QStringLiteral("itmObservation"), observation, QStringLiteral("Observation"));

    FNbHrTrav = new TKvCalcEdit;
    FNbHrTrav->setObjectName(QStringLiteral("nbhrtrav"));
    FNbHrTrav->setToolTip(QStringLiteral("Nombre heures travailllées par défaut"));
    FNbHrTrav->SetDataBinding(&FSrc, QStringLiteral("nbhrtrav"));
    fiche->AddItem(QStringLiteral("itmNbhrtrav"), FNbHrTrav, QStringLiteral("Nb Heures"));

    FJrsCongeMois = new TKvCalcEdit;
    FJrsCongeMois->setObjectName(QStringLiteral("jrscongemois"));
    FJrsCongeMois->setToolTip(QStringLiteral("Jours de congé acquis par mois de contrat (modifiable)"));
    FJrsCongeMois->SetDataBinding(&FSrc, QStringLiteral("jrscongemois"));
    fiche->AddItem(QStringLiteral("itmJrscongemois"), FJrsCongeMois, QStringLiteral("Congés / mois"));

    // The category's model is the middle choice: one named in the employee's file comes before it,
    // and the model picked in the payroll run serves only when neither names one.
    FModelPaie = new TKvPaieComboValeurs;
    FModelPaie->setObjectName(QStringLiteral("modelpaie_id"));
    FModelPaie->EffacerParSuppr = true;
    FModelPaie->setToolTip(
        QStringLiteral("Modèle de paie des salariés de la catégorie, sauf modèle choisi dans leur dossier"));
    FModelPaie->SetDataBinding(&FSrc, QStringLiteral("modelpaie_id"));
    fiche->AddItem(QStringLiteral("itmModelpaie"), FModelPaie, QStringLiteral("Modèle de paie"));
}

void TFrKvFicheCatPersonel::InitComponent() {
    FCatPersonel.SetDatabase(GetFactDatabase());
    FCatPersonel.SetSQL(QStringLiteral("SELECT id, categorie, nbhrtrav, observation, jrscongemois, "
                                       "modelpaie_id\r\nFROM catpersonel\r\nWHERE "
                                       "id = :id"));
    // A null id lets the server draw one with uuidv7(), while an id already set is kept; RETURNING
    // id reports the key of the new row in both cases.
    FCatPersonel.SetSQLInsert(QStringLiteral("INSERT INTO catpersonel (id, categorie, nbhrtrav, observation, "
                                             "jrscongemois, modelpaie_id)\r\nVALUES "
                                             "(COALESCE(:id, uuidv7()), :categorie, :nbhrtrav, :observation, "
                                             ":jrscongemois, :modelpaie_id)\r\nRETURNING id"));
    FCatPersonel.SetSQLUpdate(QStringLiteral(
        "UPDATE catpersonel SET\r\n  categorie = :categorie,\r\n  nbhrtrav = :nbhrtrav,\r\n  observation = "
        ":observation,\r\n  jrscongemois = :jrscongemois,\r\n  modelpaie_id = :modelpaie_id\r\nWHERE id = "
        ":id"));
    FCatPersonel.SetSQLDelete(QStringLiteral("DELETE FROM catpersonel WHERE id = :id"));
    FCategorie->SetSql(QStringLiteral("SELECT DISTINCT categorie FROM catpersonel WHERE categorie IS NOT "
                                      "NULL AND categorie <> '' ORDER BY 1"));
    FModeles.SetDatabase(GetFactDatabase());
}

void TFrKvFicheCatPersonel::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    {
        // The braces end the guard before Actualiser, which hands the same counter to
        // ChargerFiche. The models come first so that the combo has its entries by the time the
        // row's modelpaie_id is loaded.
        const TDataChgGuard g(CompteurDataChg());
        // Code "A1" and libelle "Cadres" give "A1 - Cadres"; the cast cuts a longer label at 120
        // characters, and a null in either part makes the whole label null. Deleted models are
        // left out, so a category that still holds the id of one finds no entry for it here.
        FModeles.SetSQL(QStringLiteral("SELECT id, (code || ' - ' || libelle)::varchar(120) AS libelle FROM "
                                       "paie_modele WHERE datesuppression IS NULL ORDER BY code"));
        FModeles.Open();
        RemplirModeles();
    }
    Actualiser();
}

void TFrKvFicheCatPersonel::RemplirModeles() {
    // Emptied first, so that a second filling does not double the entries.
    FModelPaie->ViderValeurs();
    FModeles.ScanRecords([this] {
        FModelPaie->AjouterValeur(FModeles.AsString(QStringLiteral("libelle")),
                                  GUIDToString(FModeles.AsUuid(QStringLiteral("id"))));
    });
}

void TFrKvFicheCatPersonel::Actualiser(const TGUID &AId) {
    // The required mark is set in a callback because it needs the field object, and the data set
    // has no statement to give it fields when Construire runs.
    PaieReglage::ChargerFiche(*this, FCatPersonel, CompteurDataChg(), AId, [this] {
        FCatPersonel.FieldByName(QStringLiteral("categorie"))->SetRequired(true);
    });
}

QString TFrKvFicheCatPersonel::GetTitleNode() {
    return FCatPersonel.Active() ? FCatPersonel.FieldByName(QStringLiteral("categorie"))->AsString()
                                 : QString();
}

bool TFrKvFicheCatPersonel::SauverFiche() {
    // The qualified call inside the lambda runs the base class's save directly; an unqualified one
    // would come back to this override and recurse.
    return PaieReglage::SauverFiche(*this, FCatPersonel, [this] { return TFrBaseFiche::SauverFiche(); });
}

bool TFrKvFicheCatPersonel::isEmpty() const {
    // A closed data set does not count as empty, nor does an existing row whose fields are all
    // blank: only a new row the user has not touched does.
    return FCatPersonel.Active() && FCatPersonel.State() == dsInsert && !ModifiedByUser();
}

namespace {
// Constructed at program load, with no call from elsewhere in this file; it ties the page to
// TSD_CATPERSONEL.
const TInscription gInscriptionCatPersonel([] {
    InscrirePage(PageClasseOf<TFrKvFicheCatPersonel>(), TSD_CATPERSONEL);
});
} // namespace
