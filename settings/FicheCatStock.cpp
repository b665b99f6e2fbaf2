/*
 * Edits a stock category, one CATSTOCK row, together with the DOCSTOCK rows that tie document
 * categories to it. The constructor builds the editors, the list of available documents and the
 * grid; InitComponent gives both datasets their SQL; CreateFrame loads the document kinds and then
 * calls Actualiser, which opens both datasets on the same key. A document picked from the list
 * becomes a cached row through AjouterRegle, and SauverFiche writes the category and its rows
 * together. Numeric codes are shown as labels by text handlers on the fields, which depend on the
 * kinds having been loaded first.
 */
#include "settings/FicheCatStock.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>

namespace {
// The document categories of the stock document kinds.
constexpr int kTypeOperStock = 104;
} // namespace

TFrKvFicheCatStocks::TFrKvFicheCatStocks(QWidget *aOwner)
    : TFrFicheDocumentsRegles(aOwner, InfoParamsClassOf<TFicheCatStockInfoParams>(),
                              QStringLiteral("DocStock")),
      FSrcCat(&FCatStock) {
    FCatStock.SetName(QStringLiteral("CatStock"));
    FCatStock.SetKeyFieldName(QStringLiteral("id"));
    // The database is set here, ahead of InitComponent, which adds only the statements.
    FCatStock.SetDatabase(GetFactDatabase());

    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *groupe = root->AddGroup(QStringLiteral("grpCatStock"));
    groupe->SetShowCaption(false);
    groupe->SetAlignVert(avClient);
    // Callers pass the same control twice, once as the editor to bind and once as the widget to
    // name; the column name serves for both.
    auto lier = [this](TCustomEdit *AEdit, QWidget *AWidget, const char *AChamp) {
        AWidget->setObjectName(QLatin1String(AChamp));
        AEdit->SetDataBinding(&FSrcCat, QLatin1String(AChamp));
    };
    TLayoutGroup *nom = groupe->AddLigne(QStringLiteral("grpNom"));
    FCategorie = new TKvTextEdit;
    FCategorie->setMaxLength(60);
    lier(FCategorie, FCategorie, "CATEGORIE");
    nom->AddItem(QStringLiteral("itmCategorie"), FCategorie, QStringLiteral("Catégorie"))
        ->SetAlignHorz(ahClient);
    FFlag = new TKvTextEdit;
    FFlag->setMaxLength(20);
    FFlag->setMinimumWidth(120);
    lier(FFlag, FFlag, "FLAG");
    nom->AddItem(QStringLiteral("itmFlag"), FFlag, QStringLiteral("Ident"));

    TLayoutGroup *options = groupe->AddLigne(QStringLiteral("grpOptions"));
    FStockNegatif = new TKvCheckBox;
    FStockNegatif->setText(QStringLiteral("Autorisé"));
    lier(FStockNegatif, FStockNegatif, "FLGSTKNEGATIF");
    options->AddItem(QStringLiteral("itmStockNegatif"), FStockNegatif, QStringLiteral("Stock négatif"));
    FMarque = new TKvCheckBox;
    FMarque->setText(QStringLiteral("Autorisé"));
    lier(FMarque, FMarque, "FLGMARQUE");
    options->AddItem(QStringLiteral("itmMarque"), FMarque, QStringLiteral("Format/Marque"));
    // Bound to CUMPMODE through the field's text, so the labels added here must be exactly those
    // that the handlers set in BrancherTextes produce and look up.
    FModeCalcul = new TKvComboTexteChamp;
    for (const QString &m : ModesCalcul())
        FModeCalcul->AddItem(m);
    lier(FModeCalcul, FModeCalcul, "CUMPMODE");
    options->AddItem(QStringLiteral("itmModeCalcul"), FModeCalcul, QStringLiteral("Mode de calcul"));
    FObservation = new TKvMemo;
    FObservation->setMaximumHeight(60);
    lier(FObservation, FObservation, "OBSERVATION");
    groupe->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Observation"));

    // Several documents can be selected in the list at once.
    Liste_docs()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Liste_docs()->setToolTip(QStringLiteral(
        "Double-cliquez ou glissez un document vers la grille pour l'associer à cette catégorie de stock."));
    PlacerListeEtGrille(groupe, QStringLiteral("Documents du stock (Ctrl+Suppr pour retirer)"));
    view()->setToolTip(
        QStringLiteral("Documents associés à cette catégorie de stock.\nCtrl+Suppr ou clic droit pour "
                       "retirer le document sélectionné."));
    AjouterColonne("id", "id", false, false);
    AjouterColonne("codecat_id", "codecat_id", false, false);
    AjouterColonne("catfact_id", "catfact_id", false, false);
    // Kept in a member because the handlers below recognise the column by it and CreateFrame fills
    // its choices later.
    FColType = AjouterColonne("TYPEX", "Type", true, true);
    FColType->SetEditorKind(TGridEditorKind::ComboBox);
    FColType->SetValueType(TGridValueType::Integer);
    FColType->SetWidth(160);
    TGridColumn *cat = AjouterColonne("CATEGORIE", "Catégorie", true, true);
    // The name comes from CATFACTURE through the join and is not among the columns written to
    // DOCSTOCK, so it is not open to editing.
    cat->SetEditing(false);
    cat->Properties().ReadOnly = true;
    cat->SetWidth(240);
    view()->OptionsSelection().CellSelect = true;
    view()->OptionsChanged();
    // A kind that is no stock document kind shows empty, as the field's text does.
    view()->OnGetDisplayText = [this](TGridTableView *AVue, TGridColumn *AColonne, int ARecord,
                                      QString &ATexte) {
        if (AColonne == FColType)
            ATexte = TexteType(AVue->DataController()->Value(ARecord, AColonne->Index()));
    };
    // A kind chosen in the grid is written into the cache at once.
    view()->OnEditValueChanged = [this](TGridTableView *, TGridColumn *AColonne, int, const QVariant &) {
        // Posts only a choice made by the user on a row being edited or inserted: values set
        // during a load are left alone, and in any other state there is nothing to post. The
        // database is written later, by SauverFiche.
        if (AColonne == FColType && !flgDataChg() &&
            (DocStock().State() == dsEdit || DocStock().State() == dsInsert))
            DocStock().Post();
    };

    FPopupMenuDocs = new QMenu(this);
    FPopupMenuDocs->setObjectName(QStringLiteral("PopupMenuDocs"));
    FmiRetirerDoc = FPopupMenuDocs->addAction(QStringLiteral("Retirer le document"));
    FmiRetirerDoc->setObjectName(QStringLiteral("miRetirerDoc"));
    FmiRetirerDoc->setToolTip(
        QStringLiteral("Retirer le document sélectionné de la catégorie de stock (Ctrl+Suppr)"));
    FmiRetirerDoc->setStatusTip(FmiRetirerDoc->toolTip());
    FmiRetirerDoc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    FPopupMenuDocs->setToolTipsVisible(true);
    connect(FmiRetirerDoc, &QAction::triggered, this, [this] { miRetirerDocClick(); });
    // Qt emits customContextMenuRequested only under this policy.
    view()->Table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view()->Table(), &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        // The command is enabled or disabled just before the menu opens, so it reflects the rows
        // as they are at that moment.
        PopupMenuDocsPopup();
        // For a scroll area Qt gives the position in viewport coordinates, hence the mapping
        // through the viewport; mapping through the table would shift the menu by the size of the
        // headers.
        FPopupMenuDocs->exec(view()->Table()->viewport()->mapToGlobal(APos));
    });
}

// The position in the list is the CUMPMODE stored, so the order must not change once categories
// exist.
const QStringList &TFrKvFicheCatStocks::ModesCalcul() {
    static const QStringList modes = {QStringLiteral("0: Cout unitaire moyen pondéré (CUMP)"),
                                      QStringLiteral("1: Premier entré premier sortie (FIFO)"),
                                      QStringLiteral("2: Dernier entré premier sortie (LIFO)")};
    return modes;
}

void TFrKvFicheCatStocks::InitComponent() {
    // FLGMAJPUVENTE, FLGPRODUCTION, FMTINVENT and NUMINVENT have no editor on this page. They are
    // selected so that the update, which sets every one of them, writes back what was read;
    // leaving one out of the select alone would break that.
    FCatStock.SetSQL(
        QStringLiteral("SELECT id, CATEGORIE, FLGMAJPUVENTE, FLGPRODUCTION, FLGSTKNEGATIF, FLGMARQUE, "
                       "OBSERVATION, FLAG, CUMPMODE, FMTINVENT, NUMINVENT FROM CATSTOCK WHERE id = :id"));
    FCatStock.SetSQLInsert(QStringLiteral(
        "INSERT INTO CATSTOCK (CATEGORIE, FLGMAJPUVENTE, FLGPRODUCTION, FLGSTKNEGATIF, FLGMARQUE, "
        "OBSERVATION, FLAG, "
        "CUMPMODE, FMTINVENT, NUMINVENT) VALUES (:CATEGORIE, :FLGMAJPUVENTE, :FLGPRODUCTION, :FLGSTKNEGATIF, "
        ":FLGMARQUE, :OBSERVATION, :FLAG, :CUMPMODE, :FMTINVENT, :NUMINVENT) RETURNING id"));
    FCatStock.SetSQLUpdate(
        QStringLiteral("UPDATE CATSTOCK SET CATEGORIE = :CATEGORIE, FLGMAJPUVENTE = :FLGMAJPUVENTE, "
                       "FLGPRODUCTION = :FLGPRODUCTION, "
                       "FLGSTKNEGATIF = :FLGSTKNEGATIF, FLGMARQUE = :FLGMARQUE, OBSERVATION = :OBSERVATION, "
                       "FLAG = :FLAG, CUMPMODE "
                       "= :CUMPMODE, FMTINVENT = :FMTINVENT, NUMINVENT = :NUMINVENT WHERE (id = :id)"));
    FCatStock.SetSQLDelete(QStringLiteral("DELETE FROM CATSTOCK WHERE (id = :id)"));
    TKvPgDataSet &d = DocStock();
    // Here :id is the key of the stock category, whereas in the update and delete below it is the
    // key of the DOCSTOCK row. The inner join also means that a row whose document category no
    // longer exists is not listed.
    d.SetSQL(QStringLiteral(
        "SELECT ds.id, ds.codecat_id, ds.catfact_id, ds.TYPEX, ds.OBSERVATION, cf.CATEGORIE FROM "
        "DOCSTOCK ds JOIN CATFACTURE cf ON cf.id = ds.catfact_id WHERE ds.codecat_id = :id ORDER "
        "BY cf.CATEGORIE"));
    // The user is recorded at insert, with the all-zero UUID when the function returns null, and
    // the update leaves that column alone. CATEGORIE is absent because it belongs to CATFACTURE.
    d.SetSQLInsert(QStringLiteral(
        "INSERT INTO DOCSTOCK (iduser_id, codecat_id, catfact_id, TYPEX, OBSERVATION) VALUES "
        "(COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::UUID), :codecat_id, "
        ":catfact_id, :TYPEX, :OBSERVATION) RETURNING id"));
    d.SetSQLUpdate(
        QStringLiteral("UPDATE DOCSTOCK SET codecat_id = :codecat_id, catfact_id = :catfact_id, TYPEX = "
                       ":TYPEX, OBSERVATION = :OBSERVATION WHERE (id = :id)"));
    d.SetSQLDelete(QStringLiteral("DELETE FROM DOCSTOCK WHERE (id = :id)"));
}

void TFrKvFicheCatStocks::CreateFrame() {
    TFrFicheDocumentsRegles::CreateFrame();
    {
        const TDataChgGuard g(CompteurDataChg());
        // FTypes has to be filled before Actualiser opens the datasets, since TexteType and the
        // TYPEX handlers search it.
        TMetadataRegistry::GetInstance()->FillStockDocItems(FTypes);
        TGridEditProperties &p = FColType->Properties();
        p.Items.clear();
        p.ItemObjects.clear();
        for (const TCodeItem &t : FTypes) {
            // Items and ItemObjects run in parallel: the text at one position stands for the code
            // at the same position, so both are cleared and filled together.
            p.Items.append(t.Text);
            p.ItemObjects.append(t.Code);
        }
    }
    Actualiser(InfoParams()->Id());
}

// Needs open datasets, because it works on their fields. A field that already has its handler is
// skipped, so calling this after each load does not wire it twice.
void TFrKvFicheCatStocks::BrancherTextes() {
    if (TField *f = FCatStock.FindField(QStringLiteral("CUMPMODE")); f && !f->OnGetText) {
        f->OnGetText = [this](TField *s, QString &t, bool d) { CatStockCUMPMODEGetText(s, t, d); };
        f->OnSetText = [this](TField *s, const QString &t) { CatStockCUMPMODESetText(s, t); };
        // The list was bound while the field still gave its raw text; reading it again shows the
        // label.
        FModeCalcul->RefreshBinding();
    }
    if (TField *f = DocStock().FindField(QStringLiteral("TYPEX")); f && !f->OnGetText) {
        f->OnGetText = [this](TField *s, QString &t, bool d) { DocStockTYPEXGetText(s, t, d); };
        f->OnSetText = [this](TField *s, const QString &t) { DocStockTYPEXSetText(s, t); };
    }
}

void TFrKvFicheCatStocks::Actualiser(const TGUID &AId) {
    // Destroyed after the guard, being declared before it, so the page ends up unmodified even if
    // opening a dataset throws.
    struct TFinChargementStock {
        TFrKvFicheCatStocks *f;
        ~TFinChargementStock() { f->SetModifiedByUser(false); }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    const TGUID id = AId.IsEmpty() ? InfoParams()->Id() : AId;
    FCatStock.Close();
    // Both datasets are closed before either key changes, so the category and the document rows
    // are reopened on the same one.
    DocStock().Close();
    // The empty GUID binds as NULL: no row, and a new category follows.
    FCatStock.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    DocStock().ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    FCatStock.Open();
    DocStock().Open();
    // Has to follow the two Open calls and precede the Append, so that a new row already goes
    // through the label handlers.
    BrancherTextes();
    if (id.IsEmpty())
        FCatStock.Append();
    RemplirDocumentsDisponibles();
}

QString TFrKvFicheCatStocks::GetTitleNode() {
    return FCatStock.Active() ? FCatStock.FieldByName(QStringLiteral("CATEGORIE"))->AsString() : QString();
}

// Offers the document categories whose kind is listed in TYPEOPERDOC for the stock operation. The
// inner join drops a category with no such kind, and id and TYPEX come along because AjouterRegle
// copies both into the new row.
std::unique_ptr<TKvPgSql> TFrKvFicheCatStocks::RequeteDocumentsDisponibles() {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT cf.id, cf.CATEGORIE, cf.TYPEX FROM CATFACTURE cf JOIN "
                       "TYPEOPERDOC tyd ON tyd.TYPEX = cf.TYPEX AND tyd.TYPEOPER = :TYPEOPER "
                       "ORDER BY cf.CATEGORIE"),
        true);
    q->Params().ParamByName(QStringLiteral("TYPEOPER"))->SetAsInteger(kTypeOperStock);
    return q;
}

// Builds one cached row from an entry of the list. Without an entry the row gets the name alone:
// TYPEX is not set and the document key is the empty GUID.
void TFrKvFicheCatStocks::AjouterRegle(const QString &ACategorie, const TInfocatfact *AEntree) {
    TKvPgDataSet &d = DocStock();
    d.Append();
    if (AEntree)
        Fixer("TYPEX", AEntree->typex);
    // In a category not yet saved this key is still empty, as the database makes it on insert.
    d.FieldByName(QStringLiteral("codecat_id"))
        ->SetAsGuid(FCatStock.FieldByName(QStringLiteral("id"))->AsGuid());
    d.FieldByName(QStringLiteral("catfact_id"))->SetAsGuid(AEntree ? AEntree->id : TGUID());
    // The name is set by hand because the join that normally supplies it runs only when the rows
    // are read from the database.
    Fixer("CATEGORIE", ACategorie);
    d.Post();
}

void TFrKvFicheCatStocks::PopupMenuDocsPopup() {
    // Three conditions, as there is something to remove only when the dataset is open, has rows
    // and stands on one of them.
    FmiRetirerDoc->setEnabled(DocStock().Active() && !DocStock().IsEmpty() && DocStock().RecNo() > 0);
}

void TFrKvFicheCatStocks::CatStockCUMPMODEGetText(TField *Sender, QString &Text, bool) {
    // Null becomes -1 and falls out of range with any unknown number, so both show as empty; a
    // stored 1 shows the FIFO label.
    const int mode = Sender->IsNull() ? -1 : Sender->AsInteger();
    Text = mode >= 0 && mode < ModesCalcul().size() ? ModesCalcul().at(mode) : QString();
}

// The inverse of the handler above: the third label stores 2.
void TFrKvFicheCatStocks::CatStockCUMPMODESetText(TField *Sender, const QString &Text) {
    Sender->SetAsInteger(int(ModesCalcul().indexOf(Text)));
}

// The codes are not positions, so the list is searched for the code itself. A null, a value that
// does not convert, or a code missing from the stock kinds gives an empty text. The grid and the
// TYPEX field both use this, so they show the same thing.
QString TFrKvFicheCatStocks::TexteType(const QVariant &AType) const {
    bool ok = false;
    const int type = AType.isValid() && !AType.isNull() ? AType.toInt(&ok) : 0;
    if (ok)
        for (const TCodeItem &t : FTypes)
            if (t.Code == type)
                return t.Text;
    return QString();
}

void TFrKvFicheCatStocks::DocStockTYPEXGetText(TField *Sender, QString &Text, bool) {
    Text = TexteType(Sender->Value());
}

// The first kind whose text matches gives its code. A text that matches none, an empty one
// included, sets the field to null rather than keeping the previous kind.
void TFrKvFicheCatStocks::DocStockTYPEXSetText(TField *Sender, const QString &Text) {
    for (const TCodeItem &t : FTypes)
        if (t.Text == Text) {
            Sender->SetAsInteger(t.Code);
            return;
        }
    Sender->Clear();
}

// Returns true when there was nothing to write as well as after a save; false means that the
// document check failed and nothing was written.
bool TFrKvFicheCatStocks::SauverFiche() {
    if (AnnulerNouvelleVide())
        return true;
    if (!ModificationsEnCours(FCatStock))
        return true;
    const TDataChgGuard g(CompteurDataChg());
    // A row still being edited is settled first, so that the count below is taken on the finished
    // rows.
    DocStock().CheckBrowseMode();
    // A category needs at least one document. The test stands before the write, so a refusal
    // leaves the database as it was, and flgError passes the failure on through the page's
    // parameters.
    if (DocStock().RecordCount() == 0) {
        Prompts::ShowError(QStringLiteral("Vous devez sélectionner un document copié"));
        InfoParams()->flgError = true;
        return false;
    }
    // Read before the save, because afterwards the parameters hold the new key and the category
    // would no longer look new.
    const bool nouvelle = InfoParams()->Id().IsEmpty();
    EnregistrerCategorieEtRegles(FCatStock, QStringLiteral("id"));
    // A new category is read back under the key it got.
    if (nouvelle)
        Actualiser(InfoParams()->Id());
    // An existing category is not reloaded, so its modified flag is cleared here; for a new one
    // Actualiser has already done so.
    SetModifiedByUser(false);
    return true;
}

namespace {
// Built during static initialisation, this object puts the page under TSD_CATSTOCK.
const TInscription gInscriptionCatStock([] {
    InscrirePage(PageClasseOf<TFrKvFicheCatStocks>(), TSD_CATSTOCK);
});
} // namespace
