/*
 * Edits one row of catlienfacture, a link between a main document category and the linked ones
 * kept as rows of doclienfacture. The page's kind selects the link types, the link type selects
 * the possible main documents, and both the link type and the main document decide which linked
 * documents are offered, so the lists are refilled in that order. The two combo boxes are not
 * bound to fields: their handlers copy the choice into the dataset, and do nothing while a
 * TDataChgGuard marks a change made by the page itself. Keys are made here rather than by the
 * database, which lets new rules point to a new category before SauverFiche writes both in one
 * transaction.
 */
#include "settings/FicheCatLienDocs.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <any>

namespace {
// True while the row is open for changes, be it an existing row or a new one.
bool EnCoursLien(const TKvPgDataSet &ADataSet) {
    return ADataSet.State() == dsEdit || ADataSet.State() == dsInsert;
}
} // namespace

TFrKvFicheCatLienDocs::TFrKvFicheCatLienDocs(QWidget *aOwner)
    : TFrFicheDocumentsRegles(aOwner, InfoParamsClassOf<TFicheCatliendocInfoParams>(),
                              QStringLiteral("doclientdoc")),
      FSrcCat(&FCatliendoc) {
    FCatliendoc.SetName(QStringLiteral("Catliendoc"));
    FCatliendoc.SetKeyFieldName(QStringLiteral("id"));
    FCatliendoc.SetDatabase(GetFactDatabase());
    FtypeLiaisonDoc.SetName(QStringLiteral("typeLiaisonDoc"));
    FtypeLiaisonDoc.SetKeyFieldName(QStringLiteral("id"));
    FtypeLiaisonDoc.SetDatabase(GetFactDatabase());

    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *groupe = root->AddGroup(QStringLiteral("grpCatliendoc"));
    groupe->SetShowCaption(false);
    groupe->SetAlignVert(avClient);
    TLayoutGroup *l1 = groupe->AddLigne(QStringLiteral("grpNom"));
    Fnom = new TKvTextEdit;
    Fnom->setObjectName(QStringLiteral("nom"));
    Fnom->setMaxLength(60);
    Fnom->setToolTip(QStringLiteral("Nom de la catégorie du lien"));
    Fnom->setMinimumWidth(240);
    Fnom->SetDataBinding(&FSrcCat, QStringLiteral("CATEGORIE"));
    l1->AddItem(QStringLiteral("itmnom"), Fnom, QStringLiteral("Catégorie"));
    // No data binding here, nor on DocPrincipal below: the items carry the key as an attached
    // object, an int for a link type and a TGUID for a document. The handlers and SauverFiche move
    // the choice into TYPELIENDOC and catfact_id.
    Ftypelien = new TKvComboBox;
    Ftypelien->setObjectName(QStringLiteral("typelien"));
    Ftypelien->setToolTip(QStringLiteral("Type de la liaison des documents"));
    Ftypelien->setMinimumWidth(240);
    l1->AddItem(QStringLiteral("itmtypelien"), Ftypelien, QStringLiteral("Type liaison"));
    TLayoutGroup *l2 = groupe->AddLigne(QStringLiteral("grpPrincipal"));
    FDocPrincipal = new TKvComboBox;
    FDocPrincipal->setObjectName(QStringLiteral("DocPrincipal"));
    FDocPrincipal->setToolTip(QStringLiteral("Choisir le document de destination ou document collé"));
    FDocPrincipal->setMinimumWidth(240);
    l2->AddItem(QStringLiteral("itmDocPrincipal"), FDocPrincipal, QStringLiteral("Doc Principal"));
    FGRPOSCOLLE = new TKvTextEdit;
    FGRPOSCOLLE->setObjectName(QStringLiteral("GRPOSCOLLE"));
    FGRPOSCOLLE->setMaxLength(1);
    FGRPOSCOLLE->setMaximumWidth(40);
    FGRPOSCOLLE->SetDataBinding(&FSrcCat, QStringLiteral("GRPOS"));
    l2->AddItem(QStringLiteral("itmGRPOSCOLLE"), FGRPOSCOLLE, QStringLiteral("Position"));
    FFlag = new TKvTextEdit;
    FFlag->setObjectName(QStringLiteral("Flag"));
    FFlag->setMaxLength(20);
    FFlag->setMaximumWidth(160);
    FFlag->setToolTip(QStringLiteral("Filtre pour les requêtes des rapports"));
    FFlag->SetDataBinding(&FSrcCat, QStringLiteral("FLAG"));
    l2->AddItem(QStringLiteral("itmFlag"), FFlag, QStringLiteral("Identité"));
    Fobservation = new Tkv7MruEdit;
    Fobservation->setObjectName(QStringLiteral("observation"));
    Fobservation->SetDataBinding(&FSrcCat, QStringLiteral("OBSERVATION"));
    groupe->AddItem(QStringLiteral("itmobservation"), Fobservation, QStringLiteral("Observation"));

    PlacerListeEtGrille(groupe, QString());
    AjouterColonne("id", "id", false, false);
    AjouterColonne("TYPEX", "TYPEX", false, true);
    AjouterColonne("codecat_id", "codecat_id", false, false);
    AjouterColonne("catfact_id", "catfact_id", false, false);
    // Shown from the join with catfacture and not written back, hence read-only.
    TGridColumn *cat = AjouterColonne("CATEGORIE", "Catégorie", true, true);
    cat->SetEditing(false);
    cat->Properties().ReadOnly = true;
    cat->SetWidth(240);
    AjouterColonne("GRPOS", "Pos", false, true);
    for (const auto &[champ, titre] :
         {std::pair{"TREMISE", "Remise"}, std::pair{"FLGNUMFACTLIE", "N° Lié"}}) {
        TGridColumn *c = AjouterColonne(champ, titre, true, true);
        c->SetEditorKind(TGridEditorKind::CheckBox);
        c->SetValueType(TGridValueType::Boolean);
        c->SetWidth(80);
    }
    AjouterColonne("OBSERVATION", "Observation", false, true);
    view()->OptionsSelection().CellSelect = false;
    view()->OptionsChanged();

    // Kept by the base's change tracking, which runs them after marking the page modified.
    FDocPrincipal->OnEditValueChanged = [this](QObject *) { DocPrincipalPropertiesEditValueChanged(); };
    Ftypelien->OnEditValueChanged = [this](QObject *) { typelienPropertiesEditValueChanged(); };
}

void TFrKvFicheCatLienDocs::InitComponent() {
    FCatliendoc.SetSQL(
        QStringLiteral("SELECT id, typex, typeliendoc, categorie, catfact_id, catcompte, grpos, "
                       "charquant, observation, flag\r\nFROM catlienfacture\r\nWHERE id = :id\r\n"));
    // The page normally supplies the id, and uuidv7() serves only when it is null. The user falls
    // back to the all-zero UUID in the same way when get_current_user_id() gives null.
    FCatliendoc.SetSQLInsert(QStringLiteral(
        "INSERT INTO catlienfacture (id, iduser_id, typex, typeliendoc, categorie, catfact_id, catcompte, "
        "grpos, "
        "charquant, observation, flag)\r\nVALUES (COALESCE(CAST(:id AS uuid), uuidv7()), "
        "COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::UUID), :typex, "
        ":typeliendoc, :categorie, :catfact_id, :catcompte, :grpos, :charquant, :observation, "
        ":flag)\r\nRETURNING "
        "id\r\n"));
    // Writes back each column of the select except the key, including catcompte and charquant,
    // which have no editor on this page. A column added to this update must also be added to the
    // select, or there is no loaded value to write back.
    FCatliendoc.SetSQLUpdate(QStringLiteral(
        "UPDATE catlienfacture SET\r\n   typex = :typex,\r\n   typeliendoc = :typeliendoc,\r\n   categorie = "
        ":categorie,\r\n   catfact_id = :catfact_id,\r\n   catcompte = :catcompte,\r\n   grpos = :grpos,\r\n "
        "  "
        "charquant = :charquant,\r\n   observation = :observation,\r\n   flag = :flag\r\nWHERE (id = "
        ":id)\r\n"));
    FCatliendoc.SetSQLDelete(QStringLiteral("DELETE FROM catlienfacture WHERE (id = :id)\r\n"));
    TKvPgDataSet &d = doclientdoc();
    // The inner join brings the name for the grid, and a rule whose document category no longer
    // exists is not listed.
    d.SetSQL(QStringLiteral(
        "SELECT d.id, d.typex, d.codecat_id, d.catfact_id, cf.categorie, d.grpos, d.tremise, "
        "d.flgnumfactlie, d.flgclientdiff, d.observation\r\nFROM doclienfacture d\r\nJOIN "
        "catfacture cf ON cf.id = d.catfact_id\r\nWHERE d.codecat_id = :codecat_id\r\nORDER BY "
        "cf.categorie\r\n"));
    d.SetSQLInsert(QStringLiteral(
        "INSERT INTO doclienfacture (id, iduser_id, typex, codecat_id, catfact_id, grpos, tremise, "
        "flgnumfactlie, "
        "flgclientdiff, observation)\r\nVALUES (COALESCE(CAST(:id AS uuid), uuidv7()), "
        "COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::UUID), :typex, "
        ":codecat_id, "
        ":catfact_id, :grpos, :tremise, :flgnumfactlie, :flgclientdiff, :observation)\r\nRETURNING id\r\n"));
    d.SetSQLUpdate(QStringLiteral(
        "UPDATE doclienfacture SET\r\n   typex = :typex,\r\n   codecat_id = :codecat_id,\r\n   catfact_id = "
        ":catfact_id,\r\n   grpos = :grpos,\r\n   tremise = :tremise,\r\n   flgnumfactlie = "
        ":flgnumfactlie,\r\n   "
        "flgclientdiff = :flgclientdiff,\r\n   observation = :observation\r\nWHERE (id = :id)\r\n"));
    d.SetSQLDelete(QStringLiteral("DELETE FROM doclienfacture WHERE (id = :id)\r\n"));
    // Link types of one kind only; Actualiser sets :typ from Kind() before opening. The order by
    // id decides which type is proposed first when the category has none.
    FtypeLiaisonDoc.SetSQL(QStringLiteral("SELECT id, typex, categorie, description, typeopercol, "
                                          "typeopercop FROM typeliendoc WHERE typex = :typ "
                                          "ORDER BY id\r\n"));
    Fobservation->SetSql(
        QStringLiteral("SELECT DISTINCT observation FROM catlienfacture WHERE observation IS NOT "
                       "NULL AND observation <> '' ORDER BY observation"));
}

void TFrKvFicheCatLienDocs::CreateFrame() {
    TFrFicheDocumentsRegles::CreateFrame();
    Actualiser(InfoParams()->Id());
}

// The kind comes from the page's parameters, not from the row; 0 stands for no kind given.
int TFrKvFicheCatLienDocs::Kind() const {
    return InfoParams()->TypeX().value_or(0);
}

// Returns the key attached to the selected item, or 0 when nothing is selected or the item has no
// key. Callers treat 0 as "no link type". The any_cast needs exactly an int, so
// RemplirTypesLiaison must go on attaching that type, or this throws.
int TFrKvFicheCatLienDocs::TypeLienChoisi() const {
    const int i = Ftypelien->ItemIndex();
    if (i < 0)
        return 0;
    const std::any &o = Ftypelien->ItemObject(i);
    return o.has_value() ? std::any_cast<int>(o) : 0;
}

// Same scheme with a TGUID: the empty GUID means no main document is selected.
TGUID TFrKvFicheCatLienDocs::DocPrincipalChoisi() const {
    const int i = FDocPrincipal->ItemIndex();
    if (i < 0)
        return TGUID();
    const std::any &o = FDocPrincipal->ItemObject(i);
    return o.has_value() ? std::any_cast<TGUID>(o) : TGUID();
}

// Reloads the page for AId, or for its own id when AId is empty. Both empty means a new category,
// which starts as an appended row with a fresh key.
void TFrKvFicheCatLienDocs::Actualiser(const TGUID &AId) {
    // Being declared before the guard, it is destroyed after it, so the page ends up unmodified
    // even though the loading wrote fields, and also when a query throws.
    struct TFinChargementLien {
        TFrKvFicheCatLienDocs *f;
        ~TFinChargementLien() { f->SetModifiedByUser(false); }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    const TGUID id = AId.IsEmpty() ? InfoParams()->Id() : AId;
    FtypeLiaisonDoc.Close();
    FCatliendoc.Close();
    doclientdoc().Close();
    // Set before opening, since the kind may have changed since the last load.
    FtypeLiaisonDoc.ParamByName(QStringLiteral("typ"))->SetAsInteger(Kind());
    FtypeLiaisonDoc.Open();
    FCatliendoc.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    doclientdoc().ParamByName(QStringLiteral("codecat_id"))->SetAsGuid(id);
    FCatliendoc.Open();
    doclientdoc().Open();
    if (id.IsEmpty()) {
        // The key is made here: the rows of the new category carry it before anything is written.
        FCatliendoc.Append();
        FCatliendoc.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    }
    // The order matters. The main documents are queried for the link type selected by the first
    // call, and the linked documents for that same type, less the main document.
    RemplirTypesLiaison();
    RemplirDocPrincipal();
    RemplirDocumentsDisponibles();
}

// Rebuilds the link types and selects the category's own. With types 4, 7 and 9 in the list, a
// stored 7 selects index 1, a value not in the list selects index 0, and an empty list gives -1.
// Falling back to index 0 moves the selection without touching TYPELIENDOC; for a null field,
// SauverFiche stores the type later.
void TFrKvFicheCatLienDocs::RemplirTypesLiaison() {
    const TDataChgGuard g(CompteurDataChg());
    Ftypelien->BeginUpdate();
    Ftypelien->ClearItems();
    const int courant = FCatliendoc.FieldByName(QStringLiteral("TYPELIENDOC"))->AsInteger();
    int choix = -1;
    FtypeLiaisonDoc.First();
    while (!FtypeLiaisonDoc.Eof()) {
        const int id = FtypeLiaisonDoc.FieldByName(QStringLiteral("id"))->AsInteger();
        const int i =
            Ftypelien->AddItem(FtypeLiaisonDoc.FieldByName(QStringLiteral("description"))->AsString(), id);
        if (id == courant && choix < 0)
            choix = i;
        FtypeLiaisonDoc.Next();
    }
    Ftypelien->SetItemIndex(choix >= 0 ? choix : (Ftypelien->ItemCount() > 0 ? 0 : -1));
    Ftypelien->EndUpdate();
}

// Rebuilds the main documents allowed by the selected link type; without a link type the list
// stays empty. Unlike the link types there is no fallback: if the stored document is not in the
// list, nothing is selected.
void TFrKvFicheCatLienDocs::RemplirDocPrincipal() {
    // Needed here as well as in Actualiser, because the link type handler calls this after its own
    // guard has ended. Without it, clearing the list and setting the index could run the main
    // document handler as if the user had chosen.
    const TDataChgGuard g(CompteurDataChg());
    FDocPrincipal->BeginUpdate();
    FDocPrincipal->ClearItems();
    if (const int lien = TypeLienChoisi(); lien != 0) {
        // A typeopercol of 0 accepts documents of whatever family. DISTINCT is there because a
        // kind listed under three families in typeoperdoc would then bring the same document
        // category three times.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT DISTINCT cf.id, cf.categorie FROM catfacture cf\r\nJOIN typeoperdoc tyd ON "
                "tyd.typex = cf.typex\r\nJOIN typeliendoc t ON (t.typeopercol = tyd.typeoper OR "
                "t.typeopercol = 0)\r\n  AND t.typex = :typ AND t.id = :codelien\r\nORDER BY "
                "cf.categorie\r\n"),
            true);
        q->Params().ParamByName(QStringLiteral("typ"))->SetAsInteger(Kind());
        q->Params().ParamByName(QStringLiteral("codelien"))->SetAsInteger(lien);
        q->Execute();
        const TGUID courant = FCatliendoc.FieldByName(QStringLiteral("catfact_id"))->AsGuid();
        int choix = -1;
        for (; !q->Eof(); q->Next()) {
            const TGUID id = q->AsUuid(0);
            const int i = FDocPrincipal->AddItem(q->AsString(1), id);
            if (!courant.IsEmpty() && id == courant)
                choix = i;
        }
        FDocPrincipal->SetItemIndex(choix);
    }
    FDocPrincipal->EndUpdate();
}

// Offers the documents that can be linked, by typeopercop where the main document goes by
// typeopercol, with 0 again accepting each family. The main document is excluded so that it cannot
// be linked to itself. Returns null when no link type is selected, as there is then nothing to
// query.
std::unique_ptr<TKvPgSql> TFrKvFicheCatLienDocs::RequeteDocumentsDisponibles() {
    const int lien = TypeLienChoisi();
    if (lien == 0)
        return nullptr;
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT DISTINCT cf.id, cf.categorie FROM catfacture cf\r\nJOIN typeoperdoc tyd ON tyd.typex = "
            "cf.typex\r\nJOIN typeliendoc t ON (t.typeopercop = tyd.typeoper OR t.typeopercop = 0) AND t.id "
            "= :codelien\r\nWHERE cf.id != :colle\r\nORDER BY cf.categorie\r\n"),
        true);
    q->Params().ParamByName(QStringLiteral("codelien"))->SetAsInteger(lien);
    q->Params()
        .ParamByName(QStringLiteral("colle"))
        ->SetAsGuid(FCatliendoc.FieldByName(QStringLiteral("catfact_id"))->AsGuid());
    return q;
}

// Leaves a row already being edited or inserted as it is, so callers can use it before a field
// write without checking the state.
void TFrKvFicheCatLienDocs::EditerCategorie() {
    if (!EnCoursLien(FCatliendoc))
        FCatliendoc.Edit();
}

// Copies the user's choice of main document into the category, along with the kind and link type
// it was chosen under. Position is set to "R" at each choice, replacing what was typed there;
// AjouterRegle gives the linked documents "L".
void TFrKvFicheCatLienDocs::DocPrincipalPropertiesEditValueChanged() {
    if (flgDataChg() || FDocPrincipal->ItemIndex() < 0 || !FCatliendoc.Active())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        EditerCategorie();
        FCatliendoc.FieldByName(QStringLiteral("catfact_id"))->SetAsGuid(DocPrincipalChoisi());
        FCatliendoc.FieldByName(QStringLiteral("TYPEX"))->SetAsInteger(Kind());
        FCatliendoc.FieldByName(QStringLiteral("TYPELIENDOC"))->SetAsInteger(TypeLienChoisi());
        FCatliendoc.FieldByName(QStringLiteral("GRPOS"))->SetAsString(QStringLiteral("R"));
        // A name the user typed stays; an empty one takes the link type's.
        if (FCatliendoc.FieldByName(QStringLiteral("CATEGORIE"))->AsString().isEmpty())
            FCatliendoc.FieldByName(QStringLiteral("CATEGORIE"))->SetAsString(Ftypelien->currentText());
    }
    // The guard's block has ended by now. The list is queried again because it leaves out the main
    // document, which has just changed.
    RemplirDocumentsDisponibles();
    SetModifiedByUser(true);
}

// Stores the new link type, then refills the two lists that depend on it. A selection without a
// key leaves the stored type as it was, but the lists are refilled all the same.
void TFrKvFicheCatLienDocs::typelienPropertiesEditValueChanged() {
    if (flgDataChg() || !FCatliendoc.Active())
        return;
    {
        // The link type chosen is the category's from now on, as the main document chosen is.
        const TDataChgGuard g(CompteurDataChg());
        EditerCategorie();
        if (const int lien = TypeLienChoisi(); lien != 0)
            FCatliendoc.FieldByName(QStringLiteral("TYPELIENDOC"))->SetAsInteger(lien);
    }
    // The main documents come first, then the linked ones, as in Actualiser.
    RemplirDocPrincipal();
    RemplirDocumentsDisponibles();
    SetModifiedByUser(true);
}

// Brings the row's TYPEX in line with the page's kind. Null is tested apart, so a new row gets its
// kind written even when that kind is 0. If the two already agree, the page is not marked as
// modified.
void TFrKvFicheCatLienDocs::TypeXChange() {
    if (!FCatliendoc.Active() || !InfoParams())
        return;
    TField *typex = FCatliendoc.FieldByName(QStringLiteral("TYPEX"));
    if (!typex->IsNull() && typex->AsInteger() == Kind())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        EditerCategorie();
        typex->SetAsInteger(Kind());
    }
    SetModifiedByUser(true);
}

// Appends and posts one linked document with a key made here. Its codecat_id can be filled in at
// once, even for an unsaved category, because Actualiser has already given that row its id.
// CATEGORIE only serves the grid, as the insert does not write it.
void TFrKvFicheCatLienDocs::AjouterRegle(const QString &ACategorie, const TInfocatfact *AEntree) {
    TKvPgDataSet &d = doclientdoc();
    d.Append();
    d.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    Fixer("TYPEX", Kind());
    d.FieldByName(QStringLiteral("codecat_id"))
        ->SetAsGuid(FCatliendoc.FieldByName(QStringLiteral("id"))->AsGuid());
    d.FieldByName(QStringLiteral("catfact_id"))->SetAsGuid(AEntree ? AEntree->id : TGUID());
    Fixer("CATEGORIE", ACategorie);
    Fixer("GRPOS", QStringLiteral("L"));
    Fixer("TREMISE", false);
    Fixer("FLGNUMFACTLIE", false);
    Fixer("FLGCLIENTDIFF", false);
    d.Post();
}

QString TFrKvFicheCatLienDocs::GetTitleNode() {
    return FCatliendoc.Active() ? FCatliendoc.FieldByName(QStringLiteral("CATEGORIE"))->AsString()
                                : QString();
}

// A new category counts as empty until the user changes something. The fields cannot tell, since
// Actualiser has already written the id into the new row.
bool TFrKvFicheCatLienDocs::isEmpty() const {
    return FCatliendoc.Active() && FCatliendoc.State() == dsInsert && !ModifiedByUser();
}

// Completes the category, aligns the rules on its key and writes both in one transaction. Returns
// true if at least one dataset had changes to write, and false when there was nothing to save or
// no linked document, the latter with a message and flgError set. A database error is passed on to
// the caller after the page's state is put back.
bool TFrKvFicheCatLienDocs::SauverFiche() {
    if (AnnulerNouvelleVide())
        return false;
    if (!ModificationsEnCours(FCatliendoc))
        return false;
    const TDataChgGuard g(CompteurDataChg());
    TKvPgDataSet &d = doclientdoc();
    // Posts a rule still being edited, so that the count below includes it.
    d.CheckBrowseMode();
    if (d.RecordCount() == 0) {
        Prompts::ShowError(QStringLiteral("Vous devez sélectionner au moins un document lié"));
        InfoParams()->flgError = true;
        return false;
    }
    // The category completed with what the page knows.
    TField *typex = FCatliendoc.FieldByName(QStringLiteral("TYPEX"));
    TField *typelien = FCatliendoc.FieldByName(QStringLiteral("TYPELIENDOC"));
    TField *grpos = FCatliendoc.FieldByName(QStringLiteral("GRPOS"));
    const int lien = TypeLienChoisi();
    // These gaps are tested first so that a complete row is not put into edit for nothing. A
    // missing link type is filled in only if one is selected: this is how the type proposed by
    // RemplirTypesLiaison gets stored when the user never touched the list.
    const bool sansType = typex->IsNull() || typex->AsInteger() == 0;
    const bool sansLien = typelien->IsNull() && lien != 0;
    const bool sansPosition = grpos->AsString().isEmpty();
    if (sansType || sansLien || sansPosition) {
        EditerCategorie();
        if (sansType)
            typex->SetAsInteger(Kind());
        if (sansLien)
            typelien->SetAsInteger(lien);
        if (sansPosition)
            grpos->SetAsString(QStringLiteral("R"));
    }
    FCatliendoc.CheckBrowseMode();
    // The row's own key comes first, then the page's. With neither, the save stops before the
    // transaction begins, as the rules would have no category to point to.
    TGUID cle = FCatliendoc.FieldByName(QStringLiteral("id"))->AsGuid();
    if (cle.IsEmpty())
        cle = InfoParams()->Id();
    if (cle.IsEmpty())
        throw Exception(QStringLiteral("Identifiant de la liaison de documents introuvable."));
    // Rules already carrying the key are left alone, so the pass does not rewrite rows that are
    // right.
    d.ScanRecords(true, [&] {
        TField *c = d.FieldByName(QStringLiteral("codecat_id"));
        if (c->IsNull() || c->AsGuid() != cle)
            c->SetAsGuid(cle);
    });

    // The page's id and both select parameters change during the save, so their values are kept
    // for the catch block.
    const TGUID idAvant = InfoParams()->Id();
    TKvPgParam *paramCat = FCatliendoc.ParamByName(QStringLiteral("id"));
    TKvPgParam *paramRegles = d.ParamByName(QStringLiteral("codecat_id"));
    const TGUID cleCatAvant = paramCat->AsGuid(), cleReglesAvant = paramRegles->AsGuid();
    bool ecrit = false;
    try {
        TKvPgTransaction tr(*GetFactDatabase());
        if (FCatliendoc.ChangeCount() > 0) {
            // For a new category this parameter still holds the empty key it was loaded with. It
            // is moved to the real key so that the select designates the saved row; the rules'
            // parameter below follows suit.
            paramCat->SetAsGuid(cle);
            FCatliendoc.ApplyUpdates();
            ecrit = true;
        }
        // Gives a new category its id on the page; an existing one keeps its own. The rules are
        // written after the category because they refer to it through codecat_id.
        if (InfoParams()->Id().IsEmpty())
            InfoParams()->SetId(cle);
        if (d.ChangeCount() > 0) {
            paramRegles->SetAsGuid(cle);
            d.ApplyUpdates();
            ecrit = true;
        }
        tr.Commit();
    } catch (...) {
        // Rolled back together: the page keeps what the user entered for a second try.
        InfoParams()->SetId(idAvant);
        paramCat->SetAsGuid(cleCatAvant);
        paramRegles->SetAsGuid(cleReglesAvant);
        throw;
    }
    SetModifiedByUser(false);
    return ecrit;
}

namespace {
// Runs at program start through the constructor of the static object, and registers the page under
// TSD_LIAISONDOC with the numbers 1 to 14.
const TInscription gInscriptionCatLienDocs([] {
    InscrirePage(PageClasseOf<TFrKvFicheCatLienDocs>(), TSD_LIAISONDOC,
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
});
} // namespace
