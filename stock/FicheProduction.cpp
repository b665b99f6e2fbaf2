/*
 * Edits one production record: its fields, the documents linked to it and the compositions it
 * uses, with printing, numbering and charge recalculation around them. CreateFrame binds the grids
 * to the database, loads the category settings and ends in Actualiser, which opens the record or
 * appends a new one and refills the lists. Actions that need a stored row go through
 * VerifierEtEnregistrer first, which calls SauverFiche and then tests the resulting state. The
 * identity and categories live in the shared info parameters, so grids, queries and child windows
 * read the current Id() from there, and a new record has none until its first successful save.
 * Changes made by the program run under a data-change guard, which the handlers test with
 * flgDataChg() so as not to take them for user edits. Removals of records and links are soft, by
 * datesuppression.
 */
#include "stock/FicheProduction.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/DocUtils.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FenetresDocuments.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "stock/ListeDocProduction.h"
#include "stock/ProductionCommun.h"

#include <QtCore/QPointer>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>

namespace {

// A soft-deleted record gives no row here, just like an unknown id, and Actualiser answers an
// empty result by appending a new record.
const char *const SqlSelect = "SELECT P.id, P.iduser_id, P.codecat_id, P.codeperiode_id, P.noeud, "
                              "P.designation, P.numprod, P.dateprod,\r\n"
                              "       P.observation, P.flag, P.modecalcul\r\n"
                              "FROM production P\r\n"
                              "WHERE P.id = :id AND P.datesuppression IS NULL";
// A blank or space-only noeud becomes NULL through TRIM and NULLIF, so the server's current node
// is used instead; "  A1 " is stored as "A1". The uuidv7() fallback serves a null :id, while
// SauverFiche supplies a key of its own beforehand.
const char *const SqlInsert = "INSERT INTO production (id, iduser_id, codecat_id, codeperiode_id, noeud, "
                              "designation, numprod, dateprod, "
                              "observation, flag, modecalcul)\r\n"
                              "VALUES (COALESCE(:id, uuidv7()), :iduser_id, :codecat_id, :codeperiode_id, "
                              "COALESCE(NULLIF(TRIM(:noeud), ''), "
                              "public.get_current_noeud()), :designation,\r\n"
                              "        :numprod, :dateprod, :observation, :flag, :modecalcul)\r\n"
                              "RETURNING id";
// The user, period and node are absent from the SET list: they are fixed at insertion, and
// changing those fields in the dataset later would not reach the table.
const char *const SqlUpdate = "UPDATE production SET\r\n"
                              "   codecat_id = :codecat_id,\r\n"
                              "   designation = :designation,\r\n"
                              "   numprod = :numprod,\r\n"
                              "   dateprod = :dateprod,\r\n"
                              "   observation = :observation,\r\n"
                              "   flag = :flag,\r\n"
                              "   modecalcul = :modecalcul,\r\n"
                              "   datemodif = CURRENT_TIMESTAMP\r\n"
                              "WHERE (id = :id)";
// PostgreSQL runs a data-modifying WITH clause even when the main statement never refers to it, so
// the composition links and the record are marked together in one statement. Document links are
// not touched here; SupprimerFiche refuses the deletion while live ones remain.
const char *const SqlDelete = "WITH compos AS (\r\n"
                              "  UPDATE lien_prod_compos SET datesuppression = CURRENT_TIMESTAMP\r\n"
                              "  WHERE codeprod_id = :id AND datesuppression IS NULL\r\n"
                              ")\r\n"
                              "UPDATE production SET datesuppression = CURRENT_TIMESTAMP, datemodif = "
                              "CURRENT_TIMESTAMP\r\n"
                              "WHERE (id = :id)";
// Both the link and the document must be live: an unlinked document disappears from the grid
// although its own row is unchanged. The :prod parameter is filled by the callback given to
// NeedParam in CreateFrame.
const char *const SqlDocuments = "SELECT F.id, F.numfact, F.datefact, F.designation, F.montantht\r\n"
                                 "FROM facture F\r\n"
                                 "JOIN lien_production_fact LPF ON LPF.codefact_id = F.id AND "
                                 "LPF.codeprod_id = :prod AND LPF.datesuppression "
                                 "IS NULL\r\n"
                                 "WHERE F.datesuppression IS NULL\r\n"
                                 "ORDER BY F.datefact, F.numfact";
// The id column is the key of the link row, not of the composition. RetirerCompositions needs the
// first, while opening a composition or using it as a source needs codecompos.
const char *const SqlCompositions =
    "SELECT LPC.id, LPC.codecompos_id AS codecompos, F.codecat_id AS codecat, F.codecli_id AS codecli,\r\n"
    "       F.datefact, F.numfact, F.designation\r\n"
    "FROM lien_prod_compos LPC\r\n"
    "JOIN facture F ON F.id = LPC.codecompos_id\r\n"
    "WHERE LPC.codeprod_id = :prod AND LPC.datesuppression IS NULL\r\n"
    "ORDER BY F.datefact, F.numfact";
// The aliases CODE and CATEGORIE have to stay in step with the KeyField, EditField and column name
// set on the category combo.
const char *const SqlCategories =
    "SELECT CP.id AS CODE, CP.CATEGORIE FROM catproduction CP ORDER BY CP.CATEGORIE";
// ChargerCategorie reads the result of this query and of the next one by position, from 0 to 4, so
// both must keep the same columns in the same order.
const char *const SqlCategorieFiche =
    "SELECT CP.id, CP.fmtcode, CP.catfactprod_id, CP.catfactcomp_id, CP.catfactchar_id\r\n"
    "FROM production P\r\n"
    "JOIN catproduction CP ON CP.id = P.codecat_id\r\n"
    "WHERE P.id = :code";
const char *const SqlCategorie =
    "SELECT CP.id, CP.fmtcode, CP.catfactprod_id, CP.catfactcomp_id, CP.catfactchar_id\r\n"
    "FROM catproduction CP\r\n"
    "WHERE CP.id = :codecat";
// With :save false the number is a preview; with true the counter is advanced. The cast gives the
// function's third argument an explicit boolean type whatever way the parameter is sent.
const char *const SqlNumero = "SELECT getlastnumprod(:codecat, CURRENT_TIMESTAMP, CAST(:save AS boolean))";
// The conflict target carries a predicate, so it relies on a partial unique index over live links.
// Linking the same document twice adds nothing, whereas a pair that was unlinked earlier gets a
// fresh row.
const char *const SqlLier =
    "INSERT INTO lien_production_fact (iduser_id, noeud, codeprod_id, codefact_id)\r\n"
    "VALUES (:iduser, public.get_current_noeud(), :codeprod, :codefact)\r\n"
    "ON CONFLICT (codeprod_id, codefact_id) WHERE datesuppression IS NULL DO NOTHING";
// RETURNING passes on just the documents really unlinked by this run, so repeating it for a pair
// already unlinked leaves listfacture alone. The last condition spares rows whose chargeglobale is
// already 0 or null from a needless write.
const char *const SqlDelier =
    "WITH del AS (\r\n"
    "  UPDATE lien_production_fact SET datesuppression = CURRENT_TIMESTAMP, datemodif = "
    "CURRENT_TIMESTAMP\r\n"
    "  WHERE codeprod_id = :codeprod AND codefact_id = :codefact AND datesuppression IS "
    "NULL\r\n"
    "  RETURNING codefact_id\r\n"
    ")\r\n"
    "UPDATE listfacture SET chargeglobale = 0\r\n"
    "WHERE codefact_id IN (SELECT codefact_id FROM del)\r\n"
    "  AND typex = 9\r\n"
    "  AND datesuppression IS NULL\r\n"
    "  AND COALESCE(chargeglobale, 0) <> 0";
const char *const SqlRecalcul = "SELECT recalculchargeprod(:prod)";
// Offers the live documents of one composition category that are not yet linked to the record.
// Because NOT EXISTS looks at live links, a composition that was removed becomes available again.
const char *const SqlComposCategorie =
    "SELECT F.id, F.designation\r\n"
    "FROM facture F\r\n"
    "WHERE F.typex = 11 AND F.codecat_id = :compos AND F.datesuppression IS NULL\r\n"
    "  AND NOT EXISTS (SELECT 1 FROM lien_prod_compos L\r\n"
    "                  WHERE L.codeprod_id = :prod AND L.codecompos_id = F.id AND L.datesuppression IS "
    "NULL)\r\n"
    "ORDER BY F.designation";
// Same two result columns as the query above, since one loop reads both. The category is found
// through the link settings: :catprod selects the catlienfacture rows, and their doclienfacture
// rows of typex 9 give the categories accepted as sources.
const char *const SqlComposLiens =
    "SELECT F.id, F.designation\r\n"
    "FROM facture F\r\n"
    "JOIN doclienfacture DLF ON DLF.catfact_id = F.codecat_id AND DLF.typex = 9\r\n"
    "JOIN catlienfacture CLF ON CLF.id = DLF.codecat_id AND CLF.catfact_id = :catprod\r\n"
    "WHERE F.typex = 11 AND F.datesuppression IS NULL\r\n"
    "  AND NOT EXISTS (SELECT 1 FROM lien_prod_compos L\r\n"
    "                  WHERE L.codeprod_id = :prod AND L.codecompos_id = F.id AND L.datesuppression IS "
    "NULL)\r\n"
    "ORDER BY F.designation";
const char *const SqlAjouterCompos =
    "INSERT INTO lien_prod_compos (iduser_id, noeud, codeprod_id, codecompos_id)\r\n"
    "VALUES (:iduser, public.get_current_noeud(), :codeprod, :codecompos)\r\n"
    "ON CONFLICT (codeprod_id, codecompos_id) WHERE datesuppression IS NULL DO NOTHING";
// Works on the link's own key, so the same composition linked to another production keeps its link
// there.
const char *const SqlRetirerCompos = "UPDATE lien_prod_compos SET datesuppression = CURRENT_TIMESTAMP, "
                                     "datemodif = CURRENT_TIMESTAMP WHERE id = :id";
const char *const SqlCompteLiens = "SELECT COUNT(*)::integer FROM lien_production_fact L WHERE L.codeprod_id "
                                   "= :prod AND L.datesuppression IS NULL";

// Shared by SauverFiche and VerifierEtEnregistrer, so a missing title gives the same message
// whether the user saves or starts an action that must save first.
const QString Manquant = QStringLiteral("Titre de la production manquant");

// Turns a statement into the list of lines the grids and the combo take. SqlDocuments, for
// instance, has four line breaks and gives five entries, while SqlCategories has none and gives
// one.
QStringList Lignes(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The field name reaches the column solely through its name, the view's object name followed by
// the field in upper case: "view" and "numfact" give "viewNUMFACT". The upper-case part is the
// spelling used in the GetGuidByColName calls, so renaming a field here means changing those calls
// too.
TGridColumn *Colonne(TKv7PgSqlGridView *v, const char *AChamp, const char *ATitre, bool AVisible) {
    TGridColumn *c = v->CreateColumn();
    c->SetName(v->objectName() + QString::fromLatin1(AChamp).toUpper());
    c->SetCaption(QString::fromUtf8(ATitre));
    c->SetVisible(AVisible);
    // A hidden column without a title is a technical key. It is also kept out of the customization
    // list, where it would appear as a nameless entry.
    if (!AVisible && !*ATitre)
        c->SetVisibleForCustomization(false);
    return c;
}

// The options are changed through a reference, which the view cannot notice by itself, hence the
// single OptionsChanged call once the four flags are set.
void LectureSeule(TKv7PgSqlGridView *v) {
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsChanged();
}

// Maps a database null to the empty GUID, so that callers can test an unset category with
// IsEmpty() instead of handling null separately.
TGUID GuidChamp(TKvPgSql &q, int i) {
    return q.AsIsNull(i) ? TGUID::Empty() : q.AsUuid(i);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

bool TFicheProductionInfoParams::GetIsNewDoc() const {
    // All the conditions must hold together: an id already assigned is enough to make the record
    // not new, and so is bit 8 of Attrib. For example, Attrib 12 contains that bit and gives
    // false, while Attrib 7 does not and leaves the answer to the other tests.
    return !IsEditedFromJournal() && !ExerciceReadOnly() &&
           CodePeriode() == InfoUserDossier()->CodePeriode() && (Autorisation().Attrib & 8) == 0 &&
           FId.IsEmpty();
}

void TFicheProductionInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // Parameters of another type carry no production categories, so the three fields then keep
    // their current values while the common part has still been copied.
    if (const auto *p = dynamic_cast<const TFicheProductionInfoParams *>(&info)) {
        fCatfactprod = p->fCatfactprod;
        fCatfactchargeProd = p->fCatfactchargeProd;
        fCatCompos = p->fCatCompos;
    }
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvFicheProduction::TFrKvFicheProduction(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheProductionInfoParams>()), FdsProduction(&FProduction) {
    // The key field name matters for saving: the dataset finds its row by this key when it reads
    // it back, which is why SauverFiche settles the id before the insert.
    FProduction.SetName(QStringLiteral("Production"));
    FProduction.SetKeyFieldName(QStringLiteral("id"));
    ConstruireBarre();

    TLayoutGroup *root = GrpRoot();
    TLayoutGroup *onglets = root->AddGroup(QStringLiteral("grTop"));
    onglets->SetDirection(ldTabbed);
    // The grids take the height the editors leave.
    onglets->SetAlignVert(avClient);
    onglets->SetAlignHorz(ahClient);
    TLayoutGroup *main = onglets->AddGroup(QStringLiteral("grpmain"), QStringLiteral("Production"));
    main->SetDirection(ldVertical);
    TLayoutGroup *compos =
        onglets->AddGroup(QStringLiteral("GrpCompos"), QStringLiteral("Fiches de compositions"));
    compos->SetDirection(ldHorizontal);

    TLayoutGroup *l1 = main->AddLigne(QStringLiteral("grpLigne1"));
    Fcatproduction = new Tkv7ComboGrid(this);
    Fcatproduction->setObjectName(QStringLiteral("catproduction"));
    {
        Tkv7CustomComboGridProperties &p = Fcatproduction->Properties();
        p.KeyField = QStringLiteral("CODE");
        p.EditField = QStringLiteral("CATEGORIE");
        p.StoringName = QStringLiteral("catproductionCATEGORIE");
        p.SQL = Lignes(SqlCategories);
        TGridColItem &col = p.GridCols.Add();
        col.Name = QStringLiteral("CATEGORIE");
        col.Title = QStringLiteral("Catégorie");
        col.Visible = true;
        // An empty selection is ignored, so closing the list without choosing a row does not clear
        // the category of the record.
        p.OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
            if (!r.empty())
                TraiterAction([this] { catproductionPropertiesSelectRecord(); });
        };
    }
    Fcatproduction->setMinimumWidth(220);
    l1->AddItem(QStringLiteral("itmcatproduction"), Fcatproduction, QStringLiteral("Catégorie"));
    FModeCalDistribCharge = new TKvComboBox(this);
    FModeCalDistribCharge->setObjectName(QStringLiteral("ModeCalDistribCharge"));
    // The position in the list is the value stored in modecalcul, 0 for the first entry and 1 for
    // the second. Reordering the entries, or inserting one before them, would change the meaning
    // of records already saved.
    FModeCalDistribCharge->AddItem(QStringLiteral("0-Distribution sur le prorata de la valeur du produit"));
    FModeCalDistribCharge->AddItem(QStringLiteral("1-Distribution sur prorata de la quantité du produit"));
    // This combo has no data binding, unlike the date, number and title editors: Actualiser sets
    // its index from the record, and this handler carries the user's choice back to the field.
    FModeCalDistribCharge->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { ModeCalDistribChargePropertiesEditValueChanged(); });
    };
    l1->AddItem(QStringLiteral("itmModeCalDistribCharge"), FModeCalDistribCharge,
                QStringLiteral("Mode distribution charges"));
    FbtAddDocProduction = new QPushButton(QStringLiteral("Nouveau doc production"), this);
    FbtAddDocProduction->setObjectName(QStringLiteral("btAddDocProduction"));
    TLayoutGroup *l3 = main->AddLigne(QStringLiteral("grpLigne3"));
    l3->AddItem(QStringLiteral("itmbtAddDocProduction"), FbtAddDocProduction);
    FbtAddDocChargeProd = new QPushButton(QStringLiteral("Nouveau doc charge production"), this);
    FbtAddDocChargeProd->setObjectName(QStringLiteral("btAddDocChargeProd"));
    l3->AddItem(QStringLiteral("itmbtAddDocChargeProd"), FbtAddDocChargeProd);

    TLayoutGroup *l2 = main->AddLigne(QStringLiteral("grpLigne2"));
    FDateProd = new TKvDateEdit(this);
    FDateProd->setObjectName(QStringLiteral("DateProd"));
    FDateProd->SetDataBinding(&FdsProduction, QStringLiteral("dateprod"));
    l2->AddItem(QStringLiteral("itmDateProd"), FDateProd, QStringLiteral("Date"));
    FNumProd = new TKvButtonEdit(this);
    FNumProd->setObjectName(QStringLiteral("NumProd"));
    FNumProd->AddButton(QStringLiteral("Recalculer le compteur du numéro de production"));
    FNumProd->SetDataBinding(&FdsProduction, QStringLiteral("numprod"));
    FNumProd->OnButtonClick = [this](QObject *, int) {
        TraiterAction([this] { NumBailPropertiesButtonClick(); });
    };
    l2->AddItem(QStringLiteral("itmNumProd"), FNumProd, QStringLiteral("Numéro"));
    FFlag = new TKvTextEdit(this);
    FFlag->setObjectName(QStringLiteral("Flag"));
    FFlag->setToolTip(QStringLiteral("Identifiant filtre pour req sql"));
    FFlag->SetDataBinding(&FdsProduction, QStringLiteral("flag"));
    l2->AddItem(QStringLiteral("itmFlag"), FFlag, QStringLiteral("Ident"));
    // Placed in grpLigne3, built earlier, so this button follows the two "Nouveau doc" buttons
    // instead of joining the number and date editors created around it.
    FbtDistribChargeprod = new QPushButton(QStringLiteral("Distibution des charges"), this);
    FbtDistribChargeprod->setObjectName(QStringLiteral("btDistribChargeprod"));
    l3->AddItem(QStringLiteral("itmbtDistribChargeprod"), FbtDistribChargeprod);

    FDesignation = new TKvTextEdit(this);
    FDesignation->setObjectName(QStringLiteral("Designation"));
    FDesignation->SetDataBinding(&FdsProduction, QStringLiteral("designation"));
    main->AddItem(QStringLiteral("itmDesignation"), FDesignation, QStringLiteral("Titre"));
    FObservation = new TKvMemo(this);
    FObservation->setObjectName(QStringLiteral("Observation"));
    FObservation->setMaximumHeight(60);
    FObservation->SetDataBinding(&FdsProduction, QStringLiteral("observation"));
    main->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Observation"));

    Fview = new TKv7PgSqlGridView(this);
    Fview->setObjectName(QStringLiteral("view"));
    Fview->SetKeyFieldName(QStringLiteral("id"));
    Fview->SetSQL(Lignes(SqlDocuments));
    // Hidden, but read by the double click and by the unlinking action to get the key of the
    // document in a row.
    Colonne(Fview, "id", "", false);
    Colonne(Fview, "numfact", "N° prod", true)->SetWidth(120);
    TGridColumn *date = Colonne(Fview, "datefact", "Date prod", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(100);
    Colonne(Fview, "designation", "Libellé", true)->SetWidth(300);
    TGridColumn *montant = Colonne(Fview, "montantht", "Montant", true);
    montant->SetDisplayFormat(QStringLiteral("#,0.00"));
    montant->SetAlignment(TGridAlign::Right);
    montant->SetWidth(120);
    montant->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("#,0.00"));
    Fview->OptionsView().Footer = true;
    LectureSeule(Fview);
    TLayoutItem *itmView = main->AddItem(QStringLiteral("itmview"), Fview);
    itmView->SetShowCaption(false);
    itmView->SetAlignVert(avClient);
    itmView->SetAlignHorz(ahClient);

    Fviewcompos = new TKv7PgSqlGridView(this);
    Fviewcompos->setObjectName(QStringLiteral("viewcompos"));
    Fviewcompos->SetKeyFieldName(QStringLiteral("id"));
    Fviewcompos->SetSQL(Lignes(SqlCompositions));
    Colonne(Fviewcompos, "id", "", false);
    Colonne(Fviewcompos, "datefact", "Date", true)->SetEditorKind(TGridEditorKind::Date);
    Colonne(Fviewcompos, "numfact", "N°", true)->SetWidth(120);
    Colonne(Fviewcompos, "designation", "Désignation", true)->SetWidth(260);
    // These columns stay loaded although they are not shown: CODECOMPOS is what opens a
    // composition and what feeds the sources of a new production document.
    for (const char *c : {"codecompos", "codecat", "codecli"})
        Colonne(Fviewcompos, c, "", false);
    LectureSeule(Fviewcompos);
    TLayoutItem *itmCompos = compos->AddItem(QStringLiteral("itmviewcompos"), Fviewcompos);
    itmCompos->SetShowCaption(false);
    itmCompos->SetAlignVert(avClient);
    itmCompos->SetAlignHorz(ahClient);
    FListeCompositions = new QListWidget(this);
    FListeCompositions->setObjectName(QStringLiteral("ListeCompositions"));
    // Extended selection lets several compositions be linked in one go; AjouterCompositions takes
    // the selected rows whether it is started by a double click or by a drop.
    FListeCompositions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FListeCompositions->setDragEnabled(true);
    FListeCompositions->setMaximumWidth(320);
    compos->AddItem(QStringLiteral("itmListeCompositions"), FListeCompositions,
                    QStringLiteral("Fiches de compositions disponibles"));
    connect(FListeCompositions, &QListWidget::itemDoubleClicked, this,
            [this] { TraiterAction([this] { AjouterCompositions(); }); });
    // Qt delivers drag events of an item view to its viewport, so both the accept flag and the
    // filter go there and not on the view itself. eventFilter compares the watched object with
    // this same viewport.
    Fviewcompos->Table()->viewport()->setAcceptDrops(true);
    Fviewcompos->Table()->viewport()->installEventFilter(this);

    connect(FbtAddDocProduction, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btAddDocProductionClick(); }); });
    connect(FbtAddDocChargeProd, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btAddDocChargeProdClick(); }); });
    connect(FbtDistribChargeprod, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btDistribChargeprodClick(); }); });
    Fview->OnCellDblClick = [this](TGridTableView *, int r, TGridColumn *) {
        TraiterAction([this, r] { viewCellDblClick(r); });
    };
    Fviewcompos->OnCellDblClick = [this](TGridTableView *, int r, TGridColumn *) {
        TraiterAction([this, r] { viewcomposCellDblClick(r); });
    };
    // The key is marked as handled before the action runs, so it goes no further even if the user
    // then declines the removal. Delete with a modifier such as Ctrl or Shift is left to the grid.
    Fviewcompos->OnKeyDown = [this](TGridTableView *, QKeyEvent *k, bool &handled) {
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            handled = true;
            TraiterAction([this] { RetirerCompositions(); });
        }
    };

    // Gives a new record its defaults, when Actualiser appends one. The category comes from the
    // info parameters, so ChargerCategorie must already have run, and LireNumeroProduction reads
    // that same category for the preview number.
    FProduction.AfterInsert = [this](TDataSet *) {
        const TDataChgGuard garde(CompteurDataChg());
        const TFicheProductionInfoParams *p = GetInfoParams();
        FProduction.FieldByName(QStringLiteral("iduser_id"))->SetAsGuid(InfoUserDossier()->IDUser());
        FProduction.FieldByName(QStringLiteral("codecat_id"))->SetAsGuid(p->CodeCat());
        FProduction.FieldByName(QStringLiteral("codeperiode_id"))->SetAsGuid(p->CodePeriode());
        FProduction.FieldByName(QStringLiteral("noeud"))->SetAsString(InfoUserDossier()->noeud().trimmed());
        FProduction.FieldByName(QStringLiteral("dateprod"))->SetAsDateTime(DateTime::Now());
        FProduction.FieldByName(QStringLiteral("modecalcul"))->SetAsInteger(0);
        // A number to show: it does not consume the counter, the save draws the real one.
        FProduction.FieldByName(QStringLiteral("numprod"))->SetAsString(LireNumeroProduction(false));
        FAutoNumProd = true;
        // The defaults must not count as a change by the user: NouveauNonTouche relies on this
        // flag to recognize a new record that can be dropped without saving.
        SetModifiedByUser(false);
    };
}

TFrKvFicheProduction::~TFrKvFicheProduction() {
    // The callbacks capture this, and the grids are widgets destroyed after this body has run.
    // Clearing them keeps a late event from calling into a frame whose own members are already
    // gone.
    for (TKv7PgSqlGridView *v : {Fview, Fviewcompos}) {
        v->OnCellDblClick = nullptr;
        v->OnKeyDown = nullptr;
    }
    FProduction.AfterInsert = nullptr;
}

// Builds the bar from a table, then the pop-up menu from the same button objects, so caption and
// click action are defined once. The menu looks the buttons up by name and therefore has to be
// built after the loop.
void TFrKvFicheProduction::ConstruireBarre() {
    FBarman = new TBarManager(this, QStringLiteral("Barman"));
    Fmainbar = FBarman->AddBar(QStringLiteral("mainbar"), QStringLiteral("Main"));
    struct TBouton {
        const char *name, *caption, *hint;
        int shortcut;
        bool groupe;
        std::function<void()> click;
    };
    // A shortcut of 0 means none, and the boolean says whether the button starts a new group.
    // Print, validate and refresh post a message and do their work in TraiterMessage, whereas
    // import and delete act directly in the click.
    const TBouton boutons[] = {
        {"btPrint", "Imp", "Imprimer avec le modèle choisi", (Qt::CTRL | Qt::Key_P).toCombined(), true,
         [this] { PosterCommande(WM_IMPRIMER); }},
        {"BtPerview", "Aper", "Aperçu", (Qt::CTRL | Qt::SHIFT | Qt::Key_P).toCombined(), false,
         [this] { PosterCommande(WM_APERCU); }},
        {"btEtat", "Rap", "Choisir un modèle", (Qt::CTRL | Qt::Key_R).toCombined(), false,
         [this] { PosterCommande(WM_RAPPORT); }},
        {"btImporter", "Importer", "Importer des documents de production dans cette fiche", 0, true,
         [this] { btImporterClick(); }},
        {"btSupprimer", "Supprimer", "Supprimer la fiche de production", 0, false,
         [this] { btSupprimerClick(); }},
        {"btValider", "Vailder", "Enregistrer et quitter", Qt::Key_F10, false,
         [this] { PosterCommande(WM_VALIDER); }},
        {"bActualiser", "Actualiser", "Actualiser", Qt::Key_F5, true,
         [this] { PosterCommande(WM_ACTUALISER); }},
        {"ResertManager", "Reset", "Remise à zéro la gestion des menus",
         (Qt::CTRL | Qt::ALT | Qt::Key_Z).toCombined(), false, [this] { ResertManagerClick(); }},
        {"btFullScreen", "Plein ecran", "Plein ecran", 0, false,
         [this] {
             // The state is read at click time from the button itself, which is made a checked
             // button after the loop; Down() then says whether full screen is wanted.
             BasculerPleinEcran(
                 static_cast<TBarButton *>(FBarman->ItemByName(QStringLiteral("btFullScreen")))->Down());
         }},
    };
    for (const TBouton &d : boutons) {
        auto *b = new TBarButton(FBarman, QLatin1String(d.name));
        b->SetCaption(QString::fromUtf8(d.caption));
        b->SetHint(QString::fromUtf8(d.hint));
        if (d.shortcut)
            b->SetShortCut(d.shortcut);
        // The function is copied into the closure because the table is local: a reference to d
        // would dangle as soon as this method returned.
        b->OnClick = [f = d.click](QObject *) { TraiterAction(f); };
        Fmainbar->AddItem(b, d.groupe);
    }
    static_cast<TBarButton *>(FBarman->ItemByName(QStringLiteral("btFullScreen")))->SetButtonStyle(bsChecked);
    // Reachable from the pop-up menu only.
    auto *sup = new TBarButton(FBarman, QStringLiteral("btSupLienDoc"));
    sup->SetCaption(QStringLiteral("Sup Liaison doc"));
    sup->SetHint(QStringLiteral("Supprimer la liaison fiche de production - document de production"));
    sup->OnClick = [this](QObject *) { TraiterAction([this] { btSupLienDocClick(); }); };
    FPopup = new TBarPopupMenu(FBarman, QStringLiteral("PopupFiche"));
    for (const char *n : {"btPrint", "BtPerview", "btEtat"})
        FPopup->AddItem(FBarman->ItemByName(QLatin1String(n)));
    FPopup->AddItem(FBarman->ItemByName(QStringLiteral("btImporter")), true);
    FPopup->AddItem(sup);
    // The comparison is true for bActualiser alone, so that entry opens a new group and the two
    // after it stay in the same one.
    for (const char *n : {"bActualiser", "ResertManager", "btFullScreen"})
        FPopup->AddItem(FBarman->ItemByName(QLatin1String(n)),
                        QLatin1String(n) == QLatin1String("bActualiser"));
    FPopup->AddItem(FBarman->ItemByName(QStringLiteral("btValider")), true);
    // Qt emits customContextMenuRequested under this policy and no other. The point it gives is
    // relative to the widget, so it is converted to screen coordinates for the menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { FPopup->Popup(mapToGlobal(p)); });
    // The bar goes to the first position of the frame's box layout, above the editors. With
    // another kind of layout the cast gives null and the bar is not inserted.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, Fmainbar->ToolBar());
}

TBarButton *TFrKvFicheProduction::Bouton(const QString &AName) const {
    // Gives null when the name is unknown or belongs to a bar item that is not a button, so the
    // result has to be tested before use.
    return qobject_cast<TBarButton *>(FBarman->ItemByName(AName));
}

// Prepares the dataset without opening it: the statements are set here and the id parameter is
// supplied later, by Actualiser.
void TFrKvFicheProduction::InitComponent() {
    TKvPgDataBase *db = GetFactDatabase();
    FProduction.SetDatabase(db);
    FProduction.SetSQL(QString::fromUtf8(SqlSelect));
    FProduction.SetSQLInsert(QString::fromUtf8(SqlInsert));
    FProduction.SetSQLUpdate(QString::fromUtf8(SqlUpdate));
    FProduction.SetSQLDelete(QString::fromUtf8(SqlDelete));
}

// The order matters: the grids and the combo need their database before they are filled, and the
// categories must be known before Actualiser, whose new-record defaults and list of available
// compositions depend on them.
void TFrKvFicheProduction::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FCompositions.clear();
    TKvPgDataBase *db = GetFactDatabase();
    Fview->SetDatabase(db);
    Fviewcompos->SetDatabase(db);
    Fcatproduction->Properties().SetDatabase(db);
    Fcatproduction->Properties().SetKvPropStore(kvSt());
    // The id is read each time the callback runs, not when it is installed. After a first save or
    // a move to another record the grids therefore query the new id without being set up again.
    auto prod = [this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("prod"))->SetAsGuid(GetInfoParams()->Id());
    };
    Fview->NeedParam(prod);
    Fviewcompos->NeedParam(prod);
    ChargerCategorie(false);
    // The second callback saves the record before printing and answers false to give up when that
    // fails. The category and id are read after the save, because a new record has no id until
    // then.
    Fimpproduction = std::make_unique<TKvImpressionProduction>(
        [this](QStringList &AParams) { AParams << ParametresImpression(); },
        [this](TGUID &ACat, TGUID &ADoc, TTypeExec) {
            if (!VerifierEtEnregistrer())
                return false;
            ACat = GetInfoParams()->CodeCat();
            ADoc = GetInfoParams()->Id();
            Fimpproduction->SetCatProd(ACat);
            return true;
        });
    if (TLayoutGroup *g = LayoutBase()->FindGroup(QStringLiteral("grTop")))
        g->SetItemIndex(0);
    Actualiser(GetInfoParams()->Id());
}

QStringList TFrKvFicheProduction::ParametresImpression() const {
    // Gives a single entry of the form CODEPROD=, followed by the record's id in upper case.
    return {QStringLiteral("CODEPROD=") + GUIDToString(GetInfoParams()->Id()).toUpper()};
}

// ---------------------------------------------------------------------------------------------
// Loading

void TFrKvFicheProduction::Actualiser(const TGUID &AId) {
    TFicheProductionInfoParams *p = GetInfoParams();
    p->SetId(AId);
    // Clears the modification flags on the way out, including when an exception interrupts the
    // loading. It is declared before garde and destroyed after it, so the flags are reset once the
    // whole load is over and nothing done during it is left marked as a user edit.
    struct TFin {
        TFrKvFicheProduction *f;
        ~TFin() {
            f->FModeCalculModifie = false;
            f->SetModifiedByUser(false);
        }
    } fin{this};
    const TDataChgGuard garde(CompteurDataChg());
    TResponseTimer t = BeginResponseTime(QStringLiteral("chargement"));
    FProduction.Close();
    FProduction.ParamByName(QStringLiteral("id"))->SetAsGuid(p->Id());
    FProduction.Open();
    // Covers both a record opened without an id and an id that finds no live row. Append triggers
    // the AfterInsert handler, which fills in the defaults, so the fields read below have values
    // in both cases.
    if (p->Id().IsEmpty() || FProduction.IsEmpty())
        FProduction.Append();
    // Brings the stored value into the two entries of the combo. The C++ remainder keeps the sign,
    // hence the negation: 3 gives 1, while -3 gives -1 and then 1. The field itself is not
    // rewritten.
    const int mode = FProduction.FieldByName(QStringLiteral("modecalcul"))->AsInteger() % 2;
    FModeCalDistribCharge->SetItemIndex(mode < 0 ? -mode : mode);
    RemplirGrilles();
    ChargerCompositionsDisponibles();
    t.Finish();
}

void TFrKvFicheProduction::RemplirGrilles() {
    Fview->FillGrid(true);
    Fviewcompos->FillGrid(true);
}

// Loads the category settings into the info parameters. Without AForce an existing record is
// looked up by its id; with it, the category just picked in the combo is used, since the database
// still holds the previous one.
void TFrKvFicheProduction::ChargerCategorie(bool AForce) {
    const TDataChgGuard garde(CompteurDataChg());
    TFicheProductionInfoParams *p = GetInfoParams();
    std::unique_ptr<TKvPgSql> q;
    if (!AForce && !p->Id().IsEmpty()) {
        // The record's stored category wins over the one it was opened with.
        q = TKvPgSql::CreateRead(QString::fromUtf8(SqlCategorieFiche), true);
        q->ParamByName(QStringLiteral("code"))->SetAsGuid(p->Id());
    } else {
        q = TKvPgSql::CreateRead(QString::fromUtf8(SqlCategorie), true);
        q->ParamByName(QStringLiteral("codecat"))->SetAsGuid(p->CodeCat());
    }
    q->Execute();
    // When the query finds nothing, the parameters keep the values they were opened with, and the
    // combo below still shows their category.
    if (!q->Eof()) {
        p->SetCodeCat(GuidChamp(*q, 0));
        FNumProd->Button(0)->setToolTip(
            QStringLiteral("Recalculer le compteur du numéro de production avec le format: ") +
            q->AsString(1));
        // Without AForce a category supplied by the opener wins and just the missing ones are
        // completed. With AForce all three are replaced, even by an empty value, so that nothing
        // from the previous category survives the change.
        auto prendre = [AForce](TGUID &AChamp, const TGUID &AValeur) {
            if (AForce || AChamp.IsEmpty())
                AChamp = AValeur;
        };
        prendre(p->fCatfactprod, GuidChamp(*q, 2));
        prendre(p->fCatCompos, GuidChamp(*q, 3));
        prendre(p->fCatfactchargeProd, GuidChamp(*q, 4));
    }
    // An empty category is passed as a null variant, which leaves the combo without a key instead
    // of making it look for the empty GUID.
    Fcatproduction->SetKeyFieldValue(p->CodeCat().IsEmpty() ? QVariant()
                                                            : QVariant(GUIDToString(p->CodeCat())));
}

QString TFrKvFicheProduction::LireNumeroProduction(bool ASave) {
    // Opened as a write although the text is a SELECT, because the function can advance the
    // counter. The category comes from the info parameters, not from the dataset, so those must be
    // updated first when the category changes.
    auto q = TKvPgSql::CreateWrite(QString::fromUtf8(SqlNumero), true);
    q->ParamByName(QStringLiteral("codecat"))->SetAsGuid(GetInfoParams()->CodeCat());
    q->ParamByName(QStringLiteral("save"))->SetAsBoolean(ASave);
    q->Execute();
    // A missing row and a null number both become an empty string, which the callers store as it
    // is in numprod.
    return q->Eof() || q->AsIsNull(0) ? QString() : q->AsString(0);
}

// ---------------------------------------------------------------------------------------------
// Saving

namespace {
// True for an open dataset whose inserted record holds nothing but the program's defaults.
// SauverFiche then drops the record quietly, while VerifierEtEnregistrer reports the missing
// title.
bool NouveauNonTouche(TKvPgDataSet &ADs, const TFrBaseFiche &AFrame) {
    return ADs.Active() && ADs.State() == dsInsert && !AFrame.ModifiedByUser();
}
} // namespace

// Stores the record in a fixed order: editor values, title check, definitive number, key, then the
// base save. It returns false both when it refuses and when there was nothing to store, so callers
// that need a stored row use VerifierEtEnregistrer instead.
bool TFrKvFicheProduction::SauverFiche() {
    if (NouveauNonTouche(FProduction, *this)) {
        // The defaults of a new record are the program's: nothing to store.
        AvecDataChg([this] { FProduction.Cancel(); });
        SetModifiedByUser(false);
        return false;
    }
    // Brings the text still held by the bound editors into the fields. Without this step the title
    // check below could judge an older value than the one on screen.
    if (FProduction.State() == dsEdit || FProduction.State() == dsInsert)
        AvecDataChg([this] { FProduction.UpdateRecord(); });
    // A title made of spaces counts as missing. The test comes before the counter is used, so a
    // save refused for this reason does not consume a number.
    if (FProduction.FieldByName(QStringLiteral("designation"))->AsString().trimmed().isEmpty()) {
        Prompts::ShowError(Manquant);
        return false;
    }
    // The flag is set for a new record and by the recalculation button. The number written here
    // may differ from the preview if another record drew one in the meantime.
    if (FAutoNumProd) {
        AvecDataChg([this] {
            FProduction.Edit();
            FProduction.FieldByName(QStringLiteral("numprod"))->SetAsString(LireNumeroProduction(true));
        });
        FAutoNumProd = false;
    }
    if (FProduction.State() == dsInsert &&
        FProduction.FieldByName(QStringLiteral("id"))->AsGuid().IsEmpty()) {
        // The dataset reads its row back by key after writing it: the key the database makes is
        // taken before the insert, so that the saved record is the one shown.
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT uuidv7()"), true);
        q->Execute();
        const TGUID cle = q->AsUuid(0);
        AvecDataChg([&] { FProduction.FieldByName(QStringLiteral("id"))->SetAsGuid(cle); });
        // The key is needed in two places: the field feeds the INSERT, and the parameter lets the
        // SELECT find the row once it has been written.
        FProduction.ParamByName(QStringLiteral("id"))->SetAsGuid(cle);
    }
    if (!TFrBaseFiche::SauverFiche())
        return false;
    // The id is published after the base save has succeeded. From here on the grids, the links and
    // the child windows can refer to this record.
    GetInfoParams()->SetId(FProduction.FieldByName(QStringLiteral("id"))->AsGuid());
    // The recalculation receives the record's id and no mode, so the new modecalcul has to be in
    // the database before it runs.
    if (FModeCalculModifie) {
        RecalculerCharges();
        FModeCalculModifie = false;
    }
    return true;
}

// Gate for the actions that need a stored row, such as linking a document or printing. It judges
// the outcome by the state and not by SauverFiche's answer: with a blank title, for example, the
// record stays in insertion and the result is false.
bool TFrKvFicheProduction::VerifierEtEnregistrer() {
    if (NouveauNonTouche(FProduction, *this)) {
        Prompts::ShowError(Manquant);
        return false;
    }
    if (GetInfoParams()->IsNewDoc() || ModifiedByUser() || FProduction.State() != dsBrowse)
        SauverFiche();
    return !GetInfoParams()->Id().IsEmpty() && !ModifiedByUser() && FProduction.State() == dsBrowse;
}

void TFrKvFicheProduction::MarquerModifie() {
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// Number, category, distribution rule

void TFrKvFicheProduction::NumBailPropertiesButtonClick() {
    {
        // Shows a preview number and sets the flag that makes the next save draw the definitive
        // one. This works on an existing record too, whose number is then replaced when it is
        // saved.
        const TDataChgGuard garde(CompteurDataChg());
        FProduction.Edit();
        FProduction.FieldByName(QStringLiteral("numprod"))->SetAsString(LireNumeroProduction(false));
        FAutoNumProd = true;
    }
    MarquerModifie();
}

void TFrKvFicheProduction::catproductionPropertiesSelectRecord() {
    if (flgDataChg())
        return;
    // The parameters receive the new category before ChargerCategorie(true) queries by it, and the
    // list of compositions is reloaded last because it depends on the composition category found
    // there. The number shown is not renewed here, but a number still to be drawn at the save will
    // use the new category.
    const TGUID cat = VarVersGuid(Fcatproduction->KeyFieldValue());
    {
        const TDataChgGuard garde(CompteurDataChg());
        FProduction.Edit();
        GetInfoParams()->SetCodeCat(cat);
        FProduction.FieldByName(QStringLiteral("codecat_id"))->SetAsGuid(cat);
    }
    MarquerModifie();
    ChargerCategorie(true);
    ChargerCompositionsDisponibles();
}

void TFrKvFicheProduction::ModeCalDistribChargePropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    const int i = FModeCalDistribCharge->ItemIndex();
    // A negative index means that no entry is selected, and there is then no mode to store.
    if (i < 0)
        return;
    {
        const TDataChgGuard garde(CompteurDataChg());
        FProduction.Edit();
        FProduction.FieldByName(QStringLiteral("modecalcul"))->SetAsInteger(i);
    }
    // The charges are not recalculated at once: SauverFiche does it after storing the mode.
    // Reloading the record instead clears this flag and drops the pending recalculation.
    FModeCalculModifie = true;
    MarquerModifie();
}

void TFrKvFicheProduction::RecalculerCharges() {
    // Without an id nothing is stored yet, so there are no charges to recalculate.
    if (GetInfoParams()->Id().IsEmpty())
        return;
    auto q = TKvPgSql::CreateWrite(QString::fromUtf8(SqlRecalcul), true);
    q->ParamByName(QStringLiteral("prod"))->SetAsGuid(GetInfoParams()->Id());
    q->Execute();
}

// ---------------------------------------------------------------------------------------------
// Documents

void TFrKvFicheProduction::LierDocument(const TGUID &ADoc) {
    // Needs a stored record, because the link refers to its id. Linking a document that already
    // has a live link changes nothing, so a document can be saved again or imported twice without
    // a second link.
    auto q = TKvPgSql::CreateWrite(QString::fromUtf8(SqlLier), true);
    q->ParamByName(QStringLiteral("iduser"))->SetAsGuid(InfoUserDossier()->IDUser());
    q->ParamByName(QStringLiteral("codeprod"))->SetAsGuid(GetInfoParams()->Id());
    q->ParamByName(QStringLiteral("codefact"))->SetAsGuid(ADoc);
    q->Execute();
}

void TFrKvFicheProduction::DocumentEnregistre(const TGUID &ADoc) {
    LierDocument(ADoc);
    Fview->FillGrid(true);
}

void TFrKvFicheProduction::btAddDocProductionClick() {
    // Without a category for production documents there is nothing to create, and the action ends
    // without a message.
    if (!VerifierEtEnregistrer() || GetInfoParams()->fCatfactprod.IsEmpty())
        return;
    QList<TInfoDocTransfert> sources;
    bool liste = true;
    // The question is asked when the record has compositions. Yes takes all of those in the grid
    // as sources, No goes on to the full list, and Cancel creates nothing; an empty grid leads
    // straight to the full list.
    if (Fviewcompos->DataController()->RecordCount() > 0) {
        const TPromptResult r = Prompts::Confirm(
            QStringLiteral(
                "Utiliser les compositions liées à cette fiche de production ?\r\n(Oui : compositions de la "
                "fiche / Non : choisir dans la liste complète)"),
            pbYesNoCancel);
        if (r == TPromptResult::Cancel)
            return;
        if (r == TPromptResult::Yes) {
            liste = false;
            for (int i = 0; i < Fviewcompos->DataController()->RecordCount(); ++i) {
                TInfoDocTransfert d;
                d.Code = Fviewcompos->GetGuidByColName(QStringLiteral("CODECOMPOS"), i);
                if (!d.Code.IsEmpty())
                    sources << d;
            }
        }
    }
    if (liste)
        for (const TGUID &g : ChoisirCompositions()) {
            TInfoDocTransfert d;
            d.Code = g;
            sources << d;
        }
    // The address is passed even when the list is empty: a non-null pointer is what tells
    // NouveauDocument that this is a production document.
    NouveauDocument(GetInfoParams()->fCatfactprod, &sources);
}

void TFrKvFicheProduction::btAddDocChargeProdClick() {
    if (!VerifierEtEnregistrer() || GetInfoParams()->fCatfactchargeProd.IsEmpty())
        return;
    // The null pointer marks a charge document: no composition is passed on and the choice of
    // compositions is not skipped.
    NouveauDocument(GetInfoParams()->fCatfactchargeProd, nullptr);
}

void TFrKvFicheProduction::btImporterClick() {
    if (!VerifierEtEnregistrer())
        return;
    const QList<TGUID> docs = ChoisirDocumentsProduction();
    for (const TGUID &d : docs)
        LierDocument(d);
    // The reload is done once after all the links, and left out when nothing was chosen.
    if (!docs.isEmpty())
        Actualiser(GetInfoParams()->Id());
}

// Collects the keys in one column of the chosen rows and asks for confirmation. An empty list can
// mean no rows or a refusal, so callers go by AConfirme, which becomes true solely after a Yes.
QList<TGUID> TFrKvFicheProduction::CodesCoches(TKv7PgSqlGridView *AView, const QString &AColonne,
                                               const QString &AQuestion, bool &AConfirme) {
    TRemplirGrilleCode<TInfoDocTransfert> codes;
    AConfirme = false;
    codes.doRemplissage(
        AView,
        [AView, AColonne](TInfoDocTransfert &d, TGridDataController *, int r) {
            d.Code = AView->GetGuidByColName(AColonne, r);
            // A row without a key is rejected, so that it does not reach the statements that
            // follow.
            return !d.Code.IsEmpty();
        },
        false);
    QList<TGUID> r;
    if (codes.isEmpty())
        return r;
    // The count question is asked from one row on, with the closing report left to the caller.
    const int n = int(codes.size());
    // Fills the count and the plural by plain replacement: with one row "Retirer %d composition%s"
    // gives "Retirer 1 composition", and with three "Retirer 3 compositions".
    const QString texte = QString(AQuestion)
                              .replace(QLatin1String("%d"), QString::number(n))
                              .replace(QLatin1String("%s"), n >= 2 ? QStringLiteral("s") : QString());
    if (Prompts::Confirm(texte, pbYesNo) != TPromptResult::Yes)
        return r;
    AConfirme = true;
    for (const TInfoDocTransfert &d : codes)
        r << d.Code;
    return r;
}

void TFrKvFicheProduction::btSupLienDocClick() {
    if (!VerifierEtEnregistrer())
        return;
    bool confirme = false;
    const QList<TGUID> docs = CodesCoches(
        Fview, QStringLiteral("ID"),
        QStringLiteral("Attention suppression des %d liaisons document%s\r\nConfirmer S.V.P..."), confirme);
    if (!confirme)
        return;
    auto q = TKvPgSql::CreateWrite(QString::fromUtf8(SqlDelier), true);
    // One statement serves the whole list, with its parameters set again before each execution.
    for (const TGUID &d : docs) {
        q->ParamByName(QStringLiteral("codeprod"))->SetAsGuid(GetInfoParams()->Id());
        q->ParamByName(QStringLiteral("codefact"))->SetAsGuid(d);
        q->Execute();
    }
    // Done once after the last link is removed, so the charges are computed on the final set of
    // documents; the reload that follows then shows the result.
    RecalculerCharges();
    Actualiser(GetInfoParams()->Id());
    Prompts::ShowInformation(QStringLiteral("Opération terminée avec succès"));
}

void TFrKvFicheProduction::btDistribChargeprodClick() {
    if (VerifierEtEnregistrer())
        OuvrirRepartition(GetInfoParams()->Id());
}

void TFrKvFicheProduction::viewCellDblClick(int ARecord) {
    // A negative index means the double click did not fall on a record.
    if (ARecord < 0)
        return;
    const TGUID d = Fview->GetGuidByColName(QStringLiteral("ID"), ARecord);
    if (!d.IsEmpty())
        OuvrirDocument(d);
}

void TFrKvFicheProduction::viewcomposCellDblClick(int ARecord) {
    if (ARecord < 0)
        return;
    const TGUID d = Fviewcompos->GetGuidByColName(QStringLiteral("CODECOMPOS"), ARecord);
    if (!d.IsEmpty())
        OuvrirDocument(d);
}

// ---------------------------------------------------------------------------------------------
// Compositions

void TFrKvFicheProduction::ChargerCompositionsDisponibles() {
    // The visible list and FCompositions are filled side by side: row i of the list has its key at
    // position i. Both are cleared together and must not be sorted or changed separately, or the
    // wrong composition would be linked.
    FListeCompositions->clear();
    FCompositions.clear();
    const TFicheProductionInfoParams *p = GetInfoParams();
    std::unique_ptr<TKvPgSql> q;
    if (!p->fCatCompos.IsEmpty()) {
        q = TKvPgSql::CreateRead(QString::fromUtf8(SqlComposCategorie), true);
        q->ParamByName(QStringLiteral("compos"))->SetAsGuid(p->fCatCompos);
    } else {
        // Without a composition category, the sources the link settings give the production
        // documents' category.
        q = TKvPgSql::CreateRead(QString::fromUtf8(SqlComposLiens), true);
        q->ParamByName(QStringLiteral("catprod"))->SetAsGuid(p->fCatfactprod);
    }
    q->ParamByName(QStringLiteral("prod"))->SetAsGuid(p->Id());
    for (q->Execute(); !q->Eof(); q->Next()) {
        FListeCompositions->addItem(q->AsString(1));
        FCompositions << q->AsUuid(0);
    }
}

void TFrKvFicheProduction::AjouterCompositions() {
    QList<int> choisis;
    for (int i = 0; i < FListeCompositions->count(); ++i)
        if (FListeCompositions->item(i)->isSelected())
            choisis << i;
    if (choisis.isEmpty() || !VerifierEtEnregistrer())
        return;
    // The keys are taken before the save may refill the list.
    QList<TGUID> compos;
    for (int i : choisis)
        if (i < FCompositions.size())
            compos << FCompositions.at(i);
    auto q = TKvPgSql::CreateWrite(QString::fromUtf8(SqlAjouterCompos), true);
    for (const TGUID &c : compos) {
        // The production id is read here, after the save, because a new record receives it just
        // then.
        q->ParamByName(QStringLiteral("iduser"))->SetAsGuid(InfoUserDossier()->IDUser());
        q->ParamByName(QStringLiteral("codeprod"))->SetAsGuid(GetInfoParams()->Id());
        q->ParamByName(QStringLiteral("codecompos"))->SetAsGuid(c);
        q->Execute();
    }
    // Both sides are refreshed, since a newly linked composition enters the grid and leaves the
    // list of available ones.
    Fviewcompos->FillGrid(true);
    ChargerCompositionsDisponibles();
}

void TFrKvFicheProduction::RetirerCompositions() {
    bool confirme = false;
    // The ID column holds the key of the link, which is what the removal statement expects; a key
    // from CODECOMPOS would match no link.
    const QList<TGUID> liens =
        CodesCoches(Fviewcompos, QStringLiteral("ID"),
                    QStringLiteral("Retirer %d composition%s de la fiche\r\nConfirmer S.V.P..."), confirme);
    if (!confirme)
        return;
    auto q = TKvPgSql::CreateWrite(QString::fromUtf8(SqlRetirerCompos), true);
    for (const TGUID &l : liens) {
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(l);
        q->Execute();
    }
    // A removed composition leaves the grid and can return to the available list, so both are read
    // again before the closing message.
    Fviewcompos->FillGrid(true);
    ChargerCompositionsDisponibles();
    Prompts::ShowInformation(QStringLiteral("Opération terminée avec succès"));
}

// Handles the drag events of the compositions grid and passes the others to the base. True is
// returned even for a refused drag, so that the grid does not apply its own handling.
bool TFrKvFicheProduction::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (Fviewcompos && AWatched == Fviewcompos->Table()->viewport()) {
        switch (AEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // In Qt the enter and move events both derive from QDropEvent, which makes this cast
            // valid for the two cases.
            auto *e = static_cast<QDropEvent *>(AEvent);
            // Only the list of available compositions is dropped here.
            if (e->source() == FListeCompositions)
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(AEvent);
            if (e->source() != FListeCompositions) {
                e->ignore();
                return true;
            }
            e->acceptProposedAction();
            // The content of the drop is not read: the selected rows of the source list say what
            // to add, so a drop and a double click give the same result.
            TraiterAction([this] { AjouterCompositions(); });
            return true;
        }
        default:
            break;
        }
    }
    return TFrBaseFiche::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------------------------
// Deletion, bar

bool TFrKvFicheProduction::SupprimerFiche() {
    // Counts the live document links and refuses the deletion if there is at least one.
    // Composition links do not block it, because the delete statement removes them along with the
    // record.
    auto q = TKvPgSql::CreateRead(QString::fromUtf8(SqlCompteLiens), true);
    q->ParamByName(QStringLiteral("prod"))->SetAsGuid(GetInfoParams()->Id());
    q->Execute();
    if (!q->Eof() && q->AsInt32(0) > 0) {
        Prompts::ShowError(QStringLiteral("Cette fiche a des documents liés : retirez d'abord les liaisons"));
        return false;
    }
    return TFrBaseFiche::SupprimerFiche();
}

// A stored record goes through SupprimerFiche, which can refuse, and the window closes only if the
// deletion took place. A new one has no row to delete, so after confirmation its insertion is
// simply cancelled.
void TFrKvFicheProduction::btSupprimerClick() {
    if (!GetInfoParams()->IsNewDoc()) {
        bool supprimee = false;
        {
            const TDataChgGuard garde(CompteurDataChg());
            supprimee = SupprimerFiche();
        }
        if (supprimee) {
            // Cleared before closing, so that the deleted record no longer counts as having
            // unsaved changes.
            SetModifiedByUser(false);
            CloseForm();
        }
        return;
    }
    if (Prompts::Confirm(QStringLiteral("Voulez-vous vraiment supprimer ce document ?"), pbYesNo) !=
        TPromptResult::Yes)
        return;
    AvecDataChg([this] { FProduction.Cancel(); });
    SetModifiedByUser(false);
    CloseForm();
}

void TFrKvFicheProduction::ResertManagerClick() {
    ReinitialiserBarres(FBarman);
    ViderStores();
}

void TFrKvFicheProduction::PosterCommande(int AMsg) {
    // Dropping the pending message first keeps a single one in the queue: pressing Ctrl+P three
    // times before it is handled prints once.
    Messenger()->RemovePending(AMsg);
    Messenger()->Post(AMsg);
}

// Carries out the commands posted by the bar. The three printing commands are followed by a posted
// refresh, which is handled after the current message and reloads the record that printing may
// have saved.
bool TFrKvFicheProduction::TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) {
    switch (AMsg) {
    case WM_RAPPORT:
        TraiterAction([this] { Fimpproduction->btEtatClick(); });
        PosterCommande(WM_ACTUALISER);
        return true;
    case WM_APERCU:
        TraiterAction([this] { Fimpproduction->BtPerviewClick(); });
        PosterCommande(WM_ACTUALISER);
        return true;
    case WM_IMPRIMER:
        TraiterAction([this] { Fimpproduction->btPrintClick(true); });
        PosterCommande(WM_ACTUALISER);
        return true;
    case WM_VALIDER:
        TraiterAction([this] {
            BoutonOk();
            CloseForm();
        });
        return true;
    case WM_ACTUALISER:
        TraiterAction([this] { TFrBaseFiche::Actualiser(); });
        return true;
    default:
        return TFrBaseFiche::TraiterMessage(AMsg, AWParam, ALParam);
    }
}

// ---------------------------------------------------------------------------------------------
// Other windows

QList<TGUID> TFrKvFicheProduction::ChoisirCompositions() {
    // The result is filled by reference from the window's closing callback and stays empty when
    // nothing is selected. The value 11 given to SetTypeOper is the one the composition queries
    // test in F.typex.
    QList<TGUID> r;
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvListeFactures"), QStringLiteral("Liste des documents"),
        [](TCustomInfoParams &c) { c.SetTypeOper(11); },
        [&r](TCustomInfoParams &c) {
            if (const auto *g = dynamic_cast<const TBasekvSqlGridInfoParams *>(&c))
                for (const TInfoDocTransfert &d : g->SelectedCode())
                    r << d.Code;
        });
    return r;
}

QList<TGUID> TFrKvFicheProduction::ChoisirDocumentsProduction() {
    QList<TGUID> r;
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvListeDocProduction"), QStringLiteral("Documents de production"),
        [](TCustomInfoParams &) {},
        [&r](TCustomInfoParams &c) {
            // The selection is read when the parameters are those of a grid window; with another
            // type the list stays empty and the import does nothing.
            if (const auto *g = dynamic_cast<const TBasekvSqlGridInfoParams *>(&c))
                for (const TInfoDocTransfert &d : g->SelectedCode())
                    r << d.Code;
        });
    return r;
}

void TFrKvFicheProduction::NouveauDocument(const TGUID &ACodeCat, const QList<TInfoDocTransfert> *ASources) {
    // The editor may outlive this record's window: a save after it closed links nothing.
    QPointer<TFrKvFicheProduction> moi(this);
    // The caller's list is local to its method, while the callback keeps its own copy, so the
    // sources do not depend on the caller still running. The production flag is kept apart because
    // an empty list alone could not tell the two kinds of document.
    const QList<TInfoDocTransfert> sources = ASources ? *ASources : QList<TInfoDocTransfert>();
    const bool production = ASources != nullptr;
    GetNewDocument(ACodeCat, [moi, sources, production](TDocInfoParams &p) {
        if (production) {
            p.SetSkipChoixComposition(true);
            p.SetCodefacts(sources);
        }
        // Called when the new document is saved, with the document's own id; the link is then
        // created and the grid refilled. The guarded pointer is copied into this inner closure as
        // well, because it is the one that may run last.
        p.SetOnSaveDocument([moi](const TGUID &ADoc) {
            if (moi)
                moi->DocumentEnregistre(ADoc);
        });
    });
}

void TFrKvFicheProduction::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode);
}

void TFrKvFicheProduction::OuvrirRepartition(const TGUID &AProd) {
    OuvrirFenetreDocument(QStringLiteral("TFoKvCalcChargeProduction"),
                          QStringLiteral("Répartition des charges"),
                          [AProd](TCustomInfoParams &c) { c.SetId(AProd); });
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheProduction::TFoKvFicheProduction(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Fiche de production"));
}

TFrBaseFicheClass TFoKvFicheProduction::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheProduction>();
}

namespace {
// A namespace-scope object, so the window is registered during static initialization, before it
// can be opened. It ties the identifier to the window class and to the parameter class that the
// frame expects.
const TInscription gInscription([] {
    InscrireFenetre("{35F0CD47-1CDE-4496-91C4-F340C9E7142C}", FormeClasseOf<TFoKvFicheProduction>(),
                    InfoParamsClassOf<TFicheProductionInfoParams>(), true);
});
} // namespace
