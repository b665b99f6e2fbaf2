/*
 * Edits one row of catcomptecli together with its doccomptecli rules, which say whether the
 * documents of a category, and their payments, move the account. InitComponent gives both datasets
 * their SQL, which has to be in place before CreateFrame loads them through Actualiser. A document
 * added to the rules passes through AjouterRegle, which fills in default flags from its kind.
 * SauverFiche refuses a category without rules and hands the two datasets over to be written
 * together. The database makes the key of a new category, so its first save ends with a reload.
 */
#include "settings/FicheCatCompteTiers.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

namespace {
// The family of the document kinds that move third-party accounts.
constexpr int kTypeOperComptes = 107;
} // namespace

TFrKvFicheCatCompteCli::TFrKvFicheCatCompteCli(QWidget *aOwner)
    : TFrFicheDocumentsRegles(aOwner, InfoParamsClassOf<TFicheCatCompteCliInfoParams>(),
                              QStringLiteral("DocCompteCli")),
      FSrcCat(&FCatCompteCli) {
    FCatCompteCli.SetName(QStringLiteral("CatCompteCli"));
    FCatCompteCli.SetKeyFieldName(QStringLiteral("id"));
    FCatCompteCli.SetDatabase(GetFactDatabase());

    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *groupe = root->AddGroup(QStringLiteral("grpCatCompteCli"));
    groupe->SetShowCaption(false);
    groupe->SetAlignVert(avClient);
    Fnom = new TKvTextEdit;
    Fnom->setObjectName(QStringLiteral("nom"));
    Fnom->setMaxLength(60);
    Fnom->setToolTip(QStringLiteral("Nom de la catégorie"));
    Fnom->SetDataBinding(&FSrcCat, QStringLiteral("CATEGORIE"));
    groupe->AddItem(QStringLiteral("itmnom"), Fnom, QStringLiteral("Catégorie"));
    Fobservation = new Tkv7MruEdit;
    Fobservation->setObjectName(QStringLiteral("observation"));
    Fobservation->setToolTip(QStringLiteral("Observation"));
    Fobservation->SetDataBinding(&FSrcCat, QStringLiteral("OBSERVATION"));
    groupe->AddItem(QStringLiteral("itmobservation"), Fobservation, QStringLiteral("Observation"));
    FFlag = new TKvTextEdit;
    FFlag->setObjectName(QStringLiteral("Flag"));
    FFlag->setMaxLength(20);
    FFlag->setMaximumWidth(160);
    FFlag->setToolTip(QStringLiteral("Filtre pour les requêtes des rapports"));
    FFlag->SetDataBinding(&FSrcCat, QStringLiteral("FLAG"));
    groupe->AddItem(QStringLiteral("itmFlag"), FFlag, QStringLiteral("Identité"))->SetAlignHorz(ahLeft);

    PlacerListeEtGrille(groupe, QString());
    // The name belongs to catfacture and reaches the grid through the join, so it is locked here:
    // the rules' insert and update have no column for it.
    TGridColumn *cat = AjouterColonne("CATEGORIE", "Catégorie", true, true);
    cat->SetEditing(false);
    cat->Properties().ReadOnly = true;
    cat->SetWidth(240);
    AjouterColonne("TYPEFACT", "Type Fact", false, true);
    AjouterColonne("id", "id", false, false);
    AjouterColonne("codecat_id", "codecat_id", false, false);
    AjouterColonne("catfact_id", "catfact_id", false, false);
    AjouterColonne("TYPEX", "TYPEX", false, true);
    // The twelfth character tells the two flags apart: champ[11] is 'F' in MVTCOMPTCLIF, giving
    // "Facture", and 'P' in MVTCOMPTCLIP, giving "Paiement". A field added to this list needs a
    // title test of its own.
    for (const char *champ : {"MVTCOMPTCLIF", "MVTCOMPTCLIP"}) {
        TGridColumn *c = AjouterColonne(champ, champ[11] == 'F' ? "Facture" : "Paiement", true, true);
        c->SetEditorKind(TGridEditorKind::CheckBox);
        c->SetValueType(TGridValueType::Boolean);
        c->SetWidth(80);
    }
    AjouterColonne("OBSERVATION", "Observation", false, true);
    view()->OptionsSelection().CellSelect = false;
    view()->OptionsChanged();
}

void TFrKvFicheCatCompteCli::InitComponent() {
    FCatCompteCli.SetSQL(
        QStringLiteral("SELECT id, categorie, observation, flag FROM catcomptecli WHERE id = :id\r\n"));
    // The id is left out so that the database makes it, and RETURNING brings it back. When
    // get_current_user_id() gives null, the row is stored under the all-zero UUID instead of a
    // null user.
    FCatCompteCli.SetSQLInsert(QStringLiteral(
        "INSERT INTO catcomptecli (iduser_id, categorie, observation, flag)\r\nVALUES "
        "(COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::UUID), "
        ":categorie, :observation, :flag)\r\nRETURNING id\r\n"));
    FCatCompteCli.SetSQLUpdate(
        QStringLiteral("UPDATE catcomptecli SET\r\n   categorie = :categorie,\r\n   observation "
                       "= :observation,\r\n   flag = :flag\r\nWHERE (id = :id)\r\n"));
    FCatCompteCli.SetSQLDelete(QStringLiteral("DELETE FROM catcomptecli WHERE (id = :id)\r\n"));
    TKvPgDataSet &d = DocCompteCli();
    // The inner join supplies the name and kind for display, so a rule whose catfact_id matches no
    // row of catfacture does not appear. The kind comes twice: typefact from the category as it is
    // today, typex as stored in the rule.
    d.SetSQL(QStringLiteral(
        "SELECT cf.categorie, cf.typex AS typefact, ds.id, ds.codecat_id, ds.catfact_id, ds.typex, "
        "ds.mvtcomptclif, "
        "ds.mvtcomptclip, ds.observation\r\nFROM doccomptecli ds\r\nJOIN catfacture cf ON cf.id = "
        "ds.catfact_id\r\nWHERE ds.codecat_id = :codecat_id\r\nORDER BY cf.categorie\r\n"));
    d.SetSQLInsert(QStringLiteral(
        "INSERT INTO doccomptecli (iduser_id, codecat_id, catfact_id, mvtcomptclif, mvtcomptclip, typex, "
        "observation)\r\nVALUES (COALESCE(public.get_current_user_id(), "
        "'00000000-0000-0000-0000-000000000000'::UUID), :codecat_id, :catfact_id, :mvtcomptclif, "
        ":mvtcomptclip, "
        ":typex, :observation)\r\nRETURNING id\r\n"));
    d.SetSQLUpdate(QStringLiteral(
        "UPDATE doccomptecli SET\r\n   codecat_id = :codecat_id,\r\n   catfact_id = :catfact_id,\r\n   "
        "mvtcomptclif = "
        ":mvtcomptclif,\r\n   mvtcomptclip = :mvtcomptclip,\r\n   typex = :typex,\r\n   observation = "
        ":observation\r\nWHERE (id = :id)\r\n"));
    d.SetSQLDelete(QStringLiteral("DELETE FROM doccomptecli WHERE (id = :id)\r\n"));
    Fobservation->SetSql(
        QStringLiteral("SELECT DISTINCT observation FROM catcomptecli WHERE observation IS NOT NULL "
                       "AND observation <> '' ORDER BY observation"));
}

void TFrKvFicheCatCompteCli::CreateFrame() {
    TFrFicheDocumentsRegles::CreateFrame();
    Actualiser(InfoParams()->Id());
}

// Loads the category and its rules for AId, or for the page's own id when AId is empty. With both
// empty the page is on a new category, and a row is appended for the user to fill in.
void TFrKvFicheCatCompteCli::Actualiser(const TGUID &AId) {
    // Declared before the guard, so destroyed after it: the modified mark is cleared once loading
    // is over, and also when an Open throws.
    struct TFinChargementCompte {
        TFrKvFicheCatCompteCli *f;
        ~TFinChargementCompte() { f->SetModifiedByUser(false); }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    const TGUID id = AId.IsEmpty() ? InfoParams()->Id() : AId;
    FCatCompteCli.Close();
    DocCompteCli().Close();
    // Both selects take the same key, and it must be set between Close and Open for the new rows
    // to be read.
    FCatCompteCli.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    DocCompteCli().ParamByName(QStringLiteral("codecat_id"))->SetAsGuid(id);
    FCatCompteCli.Open();
    DocCompteCli().Open();
    if (id.IsEmpty())
        FCatCompteCli.Append();
    RemplirDocumentsDisponibles();
}

QString TFrKvFicheCatCompteCli::GetTitleNode() {
    return FCatCompteCli.Active() ? FCatCompteCli.FieldByName(QStringLiteral("CATEGORIE"))->AsString()
                                  : QString();
}

// Offers the document categories whose kind typeoperdoc lists under the family kTypeOperComptes.
// The column order is id, name, kind; AjouterRegle relies on the kind to choose the default flags.
std::unique_ptr<TKvPgSql> TFrKvFicheCatCompteCli::RequeteDocumentsDisponibles() {
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT cf.id, cf.categorie, cf.typex FROM catfacture cf\r\nJOIN "
                                            "typeoperdoc tyd ON tyd.typex = cf.typex AND tyd.typeoper = "
                                            ":typeoper\r\nORDER BY cf.categorie\r\n"),
                             true);
    q->Params().ParamByName(QStringLiteral("typeoper"))->SetAsInteger(kTypeOperComptes);
    return q;
}

// Kind 3 gives true for both flags and kind 14 gives false then true. Kind 9, or 0 for an unknown
// document, gives two invalid QVariants, which is not the same as false: AjouterRegle then leaves
// the flags unset.
TFrKvFicheCatCompteCli::TMouvementsDefaut TFrKvFicheCatCompteCli::MouvementsDefaut(int ATypex) {
    if (ATypex >= 1 && ATypex <= 5)
        return {true, true}; // invoices and credit notes of sales and purchases, imports
    if (ATypex >= 13 && ATypex <= 16)
        return {false, true}; // payments of clients, suppliers, charges and employees
    return {};
}

// Appends and posts one rule. Without an entry it gets an empty catfact_id and kind 0, hence no
// default flags. CATEGORIE and TYPEFACT are filled in only for the grid, since a row added here
// has not been through the join.
void TFrKvFicheCatCompteCli::AjouterRegle(const QString &ACategorie, const TInfocatfact *AEntree) {
    TKvPgDataSet &d = DocCompteCli();
    d.Append();
    d.FieldByName(QStringLiteral("codecat_id"))
        ->SetAsGuid(FCatCompteCli.FieldByName(QStringLiteral("id"))->AsGuid());
    d.FieldByName(QStringLiteral("catfact_id"))->SetAsGuid(AEntree ? AEntree->id : TGUID());
    Fixer("CATEGORIE", ACategorie);
    const int typex = AEntree ? AEntree->typex : 0;
    Fixer("TYPEFACT", typex);
    Fixer("TYPEX", typex);
    const TMouvementsDefaut m = MouvementsDefaut(typex);
    if (m.Facture.isValid())
        Fixer("MVTCOMPTCLIF", m.Facture);
    if (m.Paiement.isValid())
        Fixer("MVTCOMPTCLIP", m.Paiement);
    d.Post();
}

// Returns true only if something was written. A new category left empty, a page without changes
// and a category without rules each give false, the last with a message and flgError set.
bool TFrKvFicheCatCompteCli::SauverFiche() {
    if (AnnulerNouvelleVide())
        return false;
    if (!ModificationsEnCours(FCatCompteCli))
        return false;
    const TDataChgGuard g(CompteurDataChg());
    // Posts a rule still being edited before the rows are counted.
    DocCompteCli().CheckBrowseMode();
    if (DocCompteCli().RecordCount() == 0) {
        Prompts::ShowError(QStringLiteral("Vous devez sélectionner un document copié"));
        InfoParams()->flgError = true;
        return false;
    }
    // Read before the save, after which a new category should have its id. The reload then brings
    // in the keys made by the database.
    const bool nouvelle = InfoParams()->Id().IsEmpty();
    const bool ecrit = EnregistrerCategorieEtRegles(FCatCompteCli, QStringLiteral("codecat_id"));
    if (nouvelle)
        Actualiser(InfoParams()->Id());
    SetModifiedByUser(false);
    return ecrit;
}

namespace {
// The constructor of this static object runs the lambda at program start, which registers the page
// under TSD_CATCOMPTETIERS. Nothing else in this file refers to the object.
const TInscription gInscriptionCatCompteCli([] {
    InscrirePage(PageClasseOf<TFrKvFicheCatCompteCli>(), TSD_CATCOMPTETIERS);
});
} // namespace
