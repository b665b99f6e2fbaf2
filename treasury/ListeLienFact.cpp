/*
 * Shows the documents linked to one document in a consultation grid, one group of rows for each
 * link group. The constructor sets the statement, the columns, the "Editer" button and its pop-up
 * entry; CreateFrame then makes the first fill through Actualiser, and LoadParams gives the
 * statement the document's id. That id, held in the parameters, is the state the query, the first
 * fill and the comparison of two lists share. Button, pop-up entry and double click all end in
 * OnDoubleClick, which opens the document of the focused row.
 */
#include "treasury/ListeLienFact.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "treasury/ActionsDocuments.h"

#include <QtWidgets/QMenu>

namespace {

// The members of every link group of the document, with the rights of the user's group on the
// documents' categories: a user without a group sees every row.
const char *const SqlLiensTexte =
    "WITH GRP AS (SELECT DISTINCT codegrp FROM lienfactmvt WHERE codefact_id = :CODEFACT)\r\n"
    "SELECT LF.id, LF.typex, LF.codecat_id AS codecat, LF.codegrp, LF.grpos, TL.categorie AS "
    "typelienfact,\r\n"
    "       CLF.categorie AS catlientfact, LF.codefact_id AS codefact, F.datefact, F.numfact, "
    "F.montantht,\r\n"
    "       F.ttc, F.montantpaye, C.codeclient, C.raisonsociale, CF.categorie AS catfacture,\r\n"
    "       CASE WHEN LF.codefact_id = :CODEFACT THEN 'O' ELSE 'N' END AS princ\r\n"
    "FROM lienfactmvt LF\r\n"
    "JOIN GRP G ON G.codegrp = LF.codegrp\r\n"
    "LEFT JOIN catlienfacture CLF ON CLF.id = LF.codecat_id\r\n"
    "LEFT JOIN typeliendoc TL ON TL.id = CLF.typeliendoc\r\n"
    "JOIN facture F ON F.id = LF.codefact_id AND F.datesuppression IS NULL\r\n"
    "JOIN catfacture CF ON CF.id = F.codecat_id\r\n"
    "LEFT JOIN client C ON C.id = F.codecli_id\r\n"
    "LEFT JOIN utilisateurs U ON U.id = public.get_current_user_id()\r\n"
    "WHERE U.usergroup_id IS NULL\r\n"
    "   OR EXISTS (SELECT 1 FROM dra_facture DRA WHERE DRA.usergroup_id = U.usergroup_id\r\n"
    "              AND DRA.codecat_id = F.codecat_id AND (DRA.attrib & 8) = 8)\r\n"
    "ORDER BY 4 ASC, 17 DESC, 9, 10";

const QString FormatMontant = QStringLiteral("#,0.00");

} // namespace

TLienfactInfoParams::TLienfactInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {}

// The cast to a pointer gives null for another parameter class, so the parameters of a different
// list do not match even when they carry the same Id.
bool TLienfactInfoParams::Compare(const TCustomInfoParams &info) const {
    return dynamic_cast<const TLienfactInfoParams *>(&info) && info.Id() == Id();
}

// The class handed to the base decides what FInfo holds. GetInfoParams casts it without a test, so
// the two must name the same class.
TfrKvListeLienfact::TfrKvListeLienfact(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TLienfactInfoParams>()) {
    // The links of one document know no period nor exercise.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL(SqlLiens().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // A column is named after the view followed by the field. AShown is the visibility at the
    // start; AOffered set to false also keeps a technical column such as CODEFACT out of the
    // customization list, while the code goes on reading it.
    auto colonne = [v](const char *AField, const char *ACaption, bool AShown, bool AOffered = true) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(AField));
        c->SetCaption(QString::fromUtf8(ACaption));
        c->SetVisible(AShown);
        c->SetVisibleForCustomization(AOffered);
        return c;
    };
    FitemKey = colonne("id", "id", false, false);
    colonne("TYPEX", "TYPEX", false, false);
    colonne("CODECAT", "CODECAT", false, false);
    TGridColumn *groupe = colonne("CODEGRP", "N° Groupe", false);
    colonne("GRPOS", "Position", true);
    colonne("TYPELIENFACT", "Type Liaison Doc", true)->SetWidth(150);
    colonne("CATLIENTFACT", "Cat Liaison Doc", true)->SetWidth(170);
    colonne("CODEFACT", "CODEFACT", false, false);
    colonne("CATFACTURE", "Cat Doc", true)->SetWidth(140);
    TGridColumn *date = colonne("DATEFACT", "Date Doc", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(100);
    colonne("NUMFACT", "N° Doc", true)->SetWidth(110);
    for (const auto &[f, c] : {std::pair{"MONTANTHT", "Montant HT"}, std::pair{"TTC", "TTC"},
                               std::pair{"MONTANTPAYE", "Montant payé"}}) {
        TGridColumn *m = colonne(f, c, false);
        m->SetDisplayFormat(FormatMontant);
        m->SetAlignment(TGridAlign::Right);
        m->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatMontant);
        m->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    }
    colonne("CODECLIENT", "Code tièrs", false);
    colonne("RAISONSOCIALE", "Raison sociale", true)->SetWidth(200);
    TGridColumn *princ = colonne("PRINC", "Doc principal", false);
    princ->SetEditorKind(TGridEditorKind::CheckBox);
    // These two texts are the ones the statement's CASE produces: 'O' on the rows of the document
    // shown, 'N' on the others. viewCustomDrawCellLiens tests the same 'O', so the three places
    // change together.
    princ->Properties().ValueChecked = QStringLiteral("O");
    princ->Properties().ValueUnchecked = QStringLiteral("N");
    // The rows come grouped by link group, every group open.
    groupe->SetGroupIndex(0);
    v->DataController()->Options().GroupsAlwaysExpanded = true;
    GrilleEnConsultation(v);
    v->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &cell) {
        viewCustomDrawCellLiens(cell);
    };

    FbtEdit = new TBarButton(dxBarManager(), QStringLiteral("btEdit"));
    FbtEdit->SetCaption(QStringLiteral("Editer"));
    FbtEdit->SetHint(QStringLiteral("Editer les documents"));
    FbtEdit->OnClick = [this](QObject *) {
        try {
            btEditClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    mainbar()->AddItem(FbtEdit, true);
    // No dates to sort on, no conditional colours of its own.
    for (TBarItem *b : {static_cast<TBarItem *>(tridatecreation()), static_cast<TBarItem *>(trierdatemodif()),
                        static_cast<TBarItem *>(btShowRuleManager())})
        b->SetVisible(ivNever);
    QMenu *menu = PopupMenu();
    // An empty menu gives null here, and insertAction then appends. Otherwise "Editer" goes first,
    // followed by a separator and the former first entry.
    QAction *premiere = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    auto *editer = new QAction(FbtEdit->Caption(), menu);
    // The entry clicks the button instead of calling btEditClick, so it takes the button's own
    // path, error handling included.
    connect(editer, &QAction::triggered, this, [this] { FbtEdit->Click(); });
    menu->insertAction(premiere, editer);
    if (premiere)
        menu->insertSeparator(premiere);
}

// The paint handler captures this. It is dropped while the frame is still whole, so that a repaint
// during the destruction of the base classes cannot call back into it.
TfrKvListeLienfact::~TfrKvListeLienfact() {
    if (view())
        view()->OnCustomDrawCell = nullptr;
}

QString TfrKvListeLienfact::SqlLiens() {
    return QString::fromUtf8(SqlLiensTexte);
}

void TfrKvListeLienfact::LoadParams() {
    // The one id serves both places where the statement names :CODEFACT: finding the link groups
    // of the document, and marking its own rows in PRINC.
    view()->NeedParam(
        [this](TKvPgSql &q) { q.ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(GetInfoParams()->Id()); });
}

void TfrKvListeLienfact::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    // Raised before Actualiser, so that the first fill runs with the flag set.
    FPremiereActualisation = true;
    Actualiser(GetInfoParams()->Id());
}

void TfrKvListeLienfact::Actualiser(const TGUID &AId) {
    TEtapesRemplissage etapes;
    etapes.Avant = [this] { SetTitleForm(QStringLiteral("Liaison Documents")); };
    // AId is the id of a document (CreateFrame passes the one whose links are shown), whereas the
    // grid's key "id" is that of a link row. The column to match is therefore CODEFACT.
    etapes.ColonneId = QStringLiteral("CODEFACT");
    RemplirGrille(AId, QStringLiteral("TfrKvListeLienfact"), etapes);
}

// Once "Editer" is offered the answer is true even when nothing opens, as with no focused row or a
// row without a document id. False is kept for the hidden button.
bool TfrKvListeLienfact::OnDoubleClick(int) {
    if (FbtEdit->Visible() == ivNever)
        return false;
    TKv7PgSqlGridView *v = view();
    const int focus = v->FocusedRecordIndex();
    if (focus < 0)
        return true;
    const TGUID doc = v->GetGuidByColName(QStringLiteral("CODEFACT"), focus);
    if (!doc.IsEmpty())
        OuvrirDocument(doc);
    return true;
}

void TfrKvListeLienfact::btEditClick() {
    OnDoubleClick(Qt::LeftButton);
}

void TfrKvListeLienfact::viewCustomDrawCellLiens(TGridCellDrawInfo &ACell) {
    // The inherited drawing comes first, so that the red set below has the last word over its
    // colours.
    viewCustomDrawCell(ACell);
    // A negative index has no record to read. Selected rows keep the selection's colours, whether
    // the cell or the data controller reports the selection.
    if (ACell.RecordIndex < 0 || ACell.Selected ||
        view()->DataController()->IsRecordSelected(ACell.RecordIndex))
        return;
    if (view()->GetValueByColName(QStringLiteral("PRINC"), ACell.RecordIndex).toString() ==
        QLatin1String("O"))
        ACell.TextColor = QColor(255, 0, 0);
}

void TfrKvListeLienfact::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode);
}

TFoKvListeLienFact::TFoKvListeLienFact(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des liaisons documents"));
}

TFrBaseFicheClass TFoKvListeLienFact::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrKvListeLienfact>();
}

namespace {
const TInscription gInscription([] {
    // The frame reads its parameters as TLienfactInfoParams without a test, so the window has to
    // be registered with that parameter class.
    InscrireFenetre("{7AE1B01E-F97F-4316-A389-D688A51A083D}", FormeClasseOf<TFoKvListeLienFact>(),
                    InfoParamsClassOf<TLienfactInfoParams>());
});
} // namespace
