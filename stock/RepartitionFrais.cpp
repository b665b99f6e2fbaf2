/*
 * Shows how the global charges of one production record are shared among the articles it produced,
 * and recalculates that sharing on request. A read-only header, a grid of articles and a grid of
 * charge documents are all loaded from the id in the window's parameters, and a refresh fills the
 * charges along with the articles. The recalculation runs in the database. If it is refused
 * because of validated accounting entries, the user may accept a second call that updates the
 * sharing and creates a draft adjustment entry. A double click leads from a charge to its
 * document, or from an article to its stock card.
 */
#include "stock/RepartitionFrais.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FenetresDocuments.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "stock/ProductionCommun.h"

#include <QtCore/QDate>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

namespace {

const char *const SqlArticles = "SELECT * FROM docchargeglobaleprod(:prod)";
const char *const SqlCharges = "SELECT * FROM docchargeglprod(:prod)";
const char *const SqlEntete =
    "SELECT P.designation, P.numprod, P.dateprod FROM production P WHERE P.id = :code";
const char *const SqlRecalcul = "SELECT recalculchargeprod(:prod)";
// True sorts after false in PostgreSQL, so DESC puts type 10 first: a type 10 journal with code Z
// is taken before a type 5 journal with code A. The journal code only decides between journals of
// the same type.
const char *const SqlJournal =
    "SELECT id FROM comptajournaux WHERE typex IN (10, 5) ORDER BY (typex = 10) DESC, codejournal LIMIT 1";
// The cast at the end turns the function's result into text, which TexteAjustement then parses as
// JSON. The parameter names must match those btRecalculerClick fills.
const char *const SqlAjustement =
    "SELECT public.compta_prod_ajuster_charges(\r\n"
    "  :codeprod,\r\n"
    "  NULLIF(:periode::uuid, '00000000-0000-0000-0000-000000000000'::uuid),\r\n"
    "  CAST(NULLIF(:date::text, '') AS date),\r\n"
    "  :journal,\r\n"
    "  NULLIF(btrim(CAST(:compte_stock AS text)), ''),\r\n"
    "  NULLIF(btrim(CAST(:compte_variation AS text)), '')\r\n"
    ")::text";

const QString FormatMontant = QStringLiteral("#,0.00");
const QString FormatQuantite = QStringLiteral("#,0.###");

// SetSQL is given a list of lines. A query without a CRLF, such as SqlArticles, becomes a list of
// one line.
QStringList Lignes(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// AFormat does more than format: giving one makes the column a right-aligned figure, 120 wide,
// summed in the grid footer and in the group footers. Leave it out for codes and dates, which must
// not be added up.
TGridColumn *Colonne(TKv7PgSqlGridView *v, const char *AChamp, const char *ATitre, bool AVisible,
                     const QString &AFormat = {}) {
    TGridColumn *c = v->CreateColumn();
    // The view's name is the prefix because both grids have a DESIGNATION column. The view must
    // therefore have its object name before its columns are created.
    c->SetName(v->objectName() + QLatin1String(AChamp));
    c->SetCaption(QString::fromUtf8(ATitre));
    c->SetVisible(AVisible);
    // A column without a title is there for the code only. It is kept out of the customization
    // list, where the user would see a nameless entry.
    if (!*ATitre)
        c->SetVisibleForCustomization(false);
    if (!AFormat.isEmpty()) {
        c->SetDisplayFormat(AFormat);
        c->SetAlignment(TGridAlign::Right);
        c->SetWidth(120);
        c->SetFooterSummary(TGridSummaryKind::Sum, AFormat);
        c->SetGroupFooterSummary(TGridSummaryKind::Sum, AFormat);
    }
    return c;
}

// Turns off every way of changing rows and shows the footer, which carries the sums set up by
// Colonne. The options are edited in place through references, so OptionsChanged comes last, once
// they all have their values.
void LectureSeule(TKv7PgSqlGridView *v) {
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsView().Footer = true;
    v->OptionsChanged();
}

} // namespace

TFrKvCalcChargeProductions::TFrKvCalcChargeProductions(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TBasekvSqlGridInfoParams>()) {
    // Header.
    TLayoutGroup *entete = GrpRoot()->AddGroup(QStringLiteral("grpEntete"), QString(), 1);
    entete->SetDirection(ldHorizontal);
    entete->SetShowCaption(false);
    FDesProduction = new TKvTextEdit(this);
    FDesProduction->setObjectName(QStringLiteral("DesProduction"));
    FDesProduction->SetReadOnly(true);
    FDesProduction->setMinimumWidth(260);
    entete->AddItem(QStringLiteral("itmDesProduction"), FDesProduction, QStringLiteral("Titre"));
    FNumProd = new TKvTextEdit(this);
    FNumProd->setObjectName(QStringLiteral("NumProd"));
    FNumProd->SetReadOnly(true);
    entete->AddItem(QStringLiteral("itmNumProd"), FNumProd, QStringLiteral("Numéro"));
    FDateProd = new TKvDateEdit(this);
    FDateProd->setObjectName(QStringLiteral("DateProd"));
    FDateProd->SetReadOnly(true);
    FDateProd->SetTextHint(QStringLiteral("Date production"));
    entete->AddItem(QStringLiteral("itmDateProd"), FDateProd, QStringLiteral("Date"));
    FbtRecalculer = new QPushButton(QStringLiteral("Recalculer"), this);
    FbtRecalculer->setObjectName(QStringLiteral("btRecalculer"));
    FbtRecalculer->setToolTip(QStringLiteral("Recalculer la distibution des charges globales"));
    entete->AddItem(QStringLiteral("itmRecalculer"), FbtRecalculer);
    connect(FbtRecalculer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btRecalculerClick(); }); });

    // What the record produced.
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("CODEART"));
    v->SetSQL(Lignes(SqlArticles));
    // The article query also returns the header's fields. They stay hidden here, since
    // ChargerEntete reads the header with its own query.
    for (const char *c : {"DESIGNATION", "NUMERO", "DATEPROD"})
        Colonne(v, c, "", false);
    // CODEART is the key of the grid, the id column named in Actualiser and the value read on a
    // double click. Renaming it means changing all of these.
    FitemKey = Colonne(v, "CODEART", "", false);
    Colonne(v, "CODEARTICLE", "Code article", true)->SetWidth(110);
    Colonne(v, "REFERENCE", "Référence", false);
    Colonne(v, "DESARTICLE", "Désignation", true)->SetWidth(260);
    Colonne(v, "UNITE", "Unité", false);
    Colonne(v, "DATEDEB", "Période du", false)->SetEditorKind(TGridEditorKind::Date);
    Colonne(v, "DATEFIN", "Au", false)->SetEditorKind(TGridEditorKind::Date);
    Colonne(v, "QUTPROD", "Qt produite", true, FormatQuantite);
    Colonne(v, "VALPROD", "Valeur", true, FormatMontant);
    Colonne(v, "CHARGEPROD", "Charges directes", true, FormatMontant);
    Colonne(v, "CHAREGLOBAL", "Charges distribuées", true, FormatMontant);
    LectureSeule(v);

    // The record's charge documents, under a splitter.
    GrpRoot()->AddSplitter(QStringLiteral("SplitterCharges"));
    FViewCharge = new TKv7PgSqlGridView(this);
    FViewCharge->setObjectName(QStringLiteral("ViewCharge"));
    FViewCharge->SetKeyFieldName(QStringLiteral("CODE"));
    FViewCharge->SetSQL(Lignes(SqlCharges));
    // CODE is the key of the row, while CODEFACT is the id of the document that a double click
    // opens.
    Colonne(FViewCharge, "CODE", "", false);
    Colonne(FViewCharge, "CODEFACT", "", false);
    Colonne(FViewCharge, "NUMFACT", "N° doc charge", true)->SetWidth(120);
    TGridColumn *date = Colonne(FViewCharge, "DATEFACT", "Date doc charge", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(110);
    Colonne(FViewCharge, "DESIGNATION", "Libellé", true)->SetWidth(260);
    Colonne(FViewCharge, "MONTANT", "Montant", true, FormatMontant);
    LectureSeule(FViewCharge);
    FViewCharge->Table()->setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(128, 0, 128); }"));
    TLayoutItem *itm = GrpRoot()->AddItem(QStringLiteral("ItmCharges"), FViewCharge);
    itm->SetShowCaption(false);
    itm->SetAlignVert(avClient);
    itm->SetAlignHorz(ahClient);

    // One record's figures: no period, no sorting by dates, no grid print or export here.
    for (const char *n : {"PrintView", "ExportCsv", "ExportToExcel", "tridatecreation", "trierdatemodif",
                          "btShowRuleManager"})
        if (TBarItem *b = dxBarManager()->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
    // Items are looked up by name, here as in the loop above, and a name that is not found is
    // skipped.
    for (const char *n : {"itmDateDeb", "ItmDateFin"})
        if (TLayoutItem *i = LayoutBase()->FindItem(QLatin1String(n)))
            i->SetVisible(false);

    // Both grids share this handler. The view passed as s tells viewCellDblClick which of them was
    // clicked.
    v->OnCellDblClick = [this](TGridTableView *s, int r, TGridColumn *) {
        TraiterAction([this, s, r] { viewCellDblClick(s, r); });
    };
    FViewCharge->OnCellDblClick = v->OnCellDblClick;
}

// The handlers capture this, and the grids can outlive this destructor's body, being destroyed
// later with the base classes or as child widgets. Clearing the handlers keeps a late double click
// from reaching a frame that is already gone.
TFrKvCalcChargeProductions::~TFrKvCalcChargeProductions() {
    if (view())
        view()->OnCellDblClick = nullptr;
    if (FViewCharge)
        FViewCharge->OnCellDblClick = nullptr;
}

void TFrKvCalcChargeProductions::LoadParams() {
    // Both queries call their parameter "prod", so one function serves both grids and they show
    // the same record.
    auto prod = [this](TKvPgSql &q) { q.ParamByName(QStringLiteral("prod"))->SetAsGuid(InfoParams()->Id()); };
    view()->NeedParam(prod);
    FViewCharge->NeedParam(prod);
}

void TFrKvCalcChargeProductions::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    // The second grid belongs to this class, not to the base, so it gets its database here, before
    // the refresh below needs it.
    FViewCharge->SetDatabase(GetFactDatabase());
    {
        // The inner block limits the guard to the loading of the header: the values are put in the
        // editors while it is held, and it is released before the refresh.
        const TDataChgGuard garde(CompteurDataChg());
        if (!InfoParams()->Id().IsEmpty())
            ChargerEntete();
        FPremiereActualisation = true;
    }
    TFrBaseFiche::Actualiser();
}

void TFrKvCalcChargeProductions::ChargerEntete() {
    auto q = TKvPgSql::CreateRead(QString::fromUtf8(SqlEntete), true);
    q->ParamByName(QStringLiteral("code"))->SetAsGuid(InfoParams()->Id());
    q->Execute();
    // The columns are read by position, so their order in SqlEntete matters: 0 is the title, 1 the
    // number, 2 the date. Without a row the header stays as it was, and a null date leaves the
    // date editor untouched.
    if (q->Eof())
        return;
    FDesProduction->SetEditValue(q->AsString(0));
    FNumProd->SetEditValue(q->AsString(1));
    if (!q->AsIsNull(2))
        FDateProd->SetDate(q->AsDateTime(2));
}

void TFrKvCalcChargeProductions::Actualiser(const TGUID &AId) {
    TEtapesRemplissage etapes;
    // The charges to share out come with the articles they are shared among.
    etapes.Apres = [this] { FViewCharge->FillGrid(true); };
    etapes.ColonneId = QStringLiteral("CODEART");
    // The best-fit bracket surrounds RemplirGrille because the charges are filled by its Apres
    // step, not by a call in this method.
    FViewCharge->BeginBestFitUpdate();
    RemplirGrille(AId, QStringLiteral("TFrKvCalcChargeProductions"), etapes);
    FViewCharge->EndBestFitUpdate();
}

// The refusal is recognised only by this piece of the server's message, compared with case and
// without accents. If the wording in the database changes, btRecalculerClick passes the refusal on
// as an ordinary error and no longer offers the adjustment.
bool TFrKvCalcChargeProductions::EstRefusPiecesValidees(const QString &AMessage) {
    return AMessage.contains(QStringLiteral("pieces comptables validees"));
}

// Builds the message shown after an adjustment, or returns an empty text when the reply is blank,
// unreadable or has no "piece" object; the caller then shows nothing. For example,
// {"piece":{"numero":12},"ecart_total":3.5} reports entry 12 for a difference of 3.5. A missing
// difference reads 0.00, and a missing number is left blank.
QString TFrKvCalcChargeProductions::TexteAjustement(const QString &AReponse) {
    if (AReponse.trimmed().isEmpty())
        return {};
    TJsonValue j;
    try {
        j = Json::Parse(AReponse);
    } catch (const EJsonError &e) {
        // The adjustment is done; only its report cannot be read.
        ErrorSink::Journaliser(e, QStringLiteral("Répartition des charges: réponse de l'ajustement"));
        return {};
    }
    if (!j.is_object() || !j.contains("piece") || !j["piece"].is_object())
        return {};
    const TJsonValue &piece = j["piece"];
    auto texte = [](const TJsonValue &o, const char *nom, const QString &defaut) {
        if (!o.contains(nom) || o[nom].is_null())
            return defaut;
        const TJsonValue &v = o[nom];
        // A string is taken as it is, because dump would put it in quotes. Numbers go through
        // dump, so 12 becomes the text 12.
        return v.is_string() ? Json::FromStd(v.get<std::string>()) : Json::FromStd(v.dump());
    };
    // Both values go into one arg call, so a percent sign followed by a digit in the first is not
    // taken for a place to fill.
    return QStringLiteral(
               "Répartition mise à jour. Pièce brouillon d'ajustement %1 créée pour un écart de %2.")
        .arg(texte(piece, "numero", QString()), texte(j, "ecart_total", QStringLiteral("0.00")));
}

// Works in two stages. The plain recalculation comes first and, when it succeeds, the method
// refreshes and returns from inside the try. The code after the catch is reached only when the
// server refused because of validated entries and the user agreed to the adjustment.
void TFrKvCalcChargeProductions::btRecalculerClick() {
    if (Prompts::Confirm(QStringLiteral("Recalcul des charges globales \rConfirmer s.v.p ..."), pbYesNo) !=
        TPromptResult::Yes)
        return;
    const TGUID prod = InfoParams()->Id();
    try {
        auto q = TKvPgSql::CreateWrite(QString::fromUtf8(SqlRecalcul), true);
        q->ParamByName(QStringLiteral("prod"))->SetAsGuid(prod);
        q->Execute();
        TFrBaseFiche::Actualiser();
        return;
    } catch (const EKvPostgreSQLError &e) {
        // Any other database error goes on to the caller unchanged. Only the known refusal becomes
        // a question, with the server's own message shown above it.
        if (!EstRefusPiecesValidees(e.Message()))
            throw;
        if (Prompts::Confirm(
                e.Message() + QStringLiteral("\r\r") +
                    QStringLiteral("Voulez-vous mettre à jour la répartition des charges et générer "
                                   "automatiquement ") +
                    QStringLiteral("une pièce comptable brouillon d'ajustement (355 / 724) pour "
                                   "l'écart ?"),
                pbYesNo) != TPromptResult::Yes)
            return;
    }
    auto j = TKvPgSql::CreateRead(QString::fromUtf8(SqlJournal), true);
    j->Execute();
    // The journal is looked for before anything is written. Without one the method stops here, and
    // the sharing stays as it was.
    if (j->Eof() || j->AsIsNull(0)) {
        Prompts::ShowError(
            QStringLiteral("Aucun journal d'opérations diverses ou de stocks/inventaire disponible "
                           "pour créer la pièce d'ajustement."));
        return;
    }
    const TGUID journal = j->AsUuid(0);
    auto a = TKvPgSql::CreateWrite(QString::fromUtf8(SqlAjustement), true);
    a->ParamByName(QStringLiteral("codeprod"))->SetAsGuid(prod);
    // The period comes from the user's session, not from the production record.
    a->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoUserDossier()->CodePeriode());
    // The date travels as text and is cast in the statement. The year-month-day form is read the
    // same way whatever date style the server uses.
    a->ParamByName(QStringLiteral("date"))
        ->SetAsString(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    a->ParamByName(QStringLiteral("journal"))->SetAsGuid(journal);
    a->ParamByName(QStringLiteral("compte_stock"))->SetAsString(QString());
    a->ParamByName(QStringLiteral("compte_variation"))->SetAsString(QString());
    a->Execute();
    // No row and a null result both become an empty reply. That only suppresses the message: the
    // grids are still refreshed below, since the statement has run.
    const QString reponse = a->Eof() || a->AsIsNull(0) ? QString() : a->AsString(0);
    const QString info = TexteAjustement(reponse);
    if (!info.isEmpty())
        Prompts::ShowInformation(info);
    TFrBaseFiche::Actualiser();
}

void TFrKvCalcChargeProductions::viewCellDblClick(TGridTableView *AView, int ARecord) {
    // A negative index stands for no record, so there is no id to read.
    if (ARecord < 0)
        return;
    if (AView == FViewCharge) {
        // The id is read from the row that was clicked, not from the focused one, and a row
        // without a document opens nothing.
        const TGUID doc = FViewCharge->GetGuidByColName(QStringLiteral("CODEFACT"), ARecord);
        if (!doc.IsEmpty())
            OuvrirDocument(doc);
        return;
    }
    const TGUID art = view()->GetGuidByColName(QStringLiteral("CODEART"), ARecord);
    if (!art.IsEmpty())
        OuvrirFicheStock(art);
}

void TFrKvCalcChargeProductions::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode);
}

void TFrKvCalcChargeProductions::OuvrirFicheStock(const TGUID &ACodeArt) {
    OuvrirFenetreDocument(QStringLiteral("TFoKvMvtStock"), QStringLiteral("Fiche de stock"),
                          [ACodeArt](TCustomInfoParams &c) {
                              // The article is passed under the field name "codeart". A TGUID is
                              // not one of QVariant's own types, hence fromValue.
                              c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(ACodeArt));
                          });
}

TFoKvCalcChargeProduction::TFoKvCalcChargeProduction(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Répartition des charges de production"));
}

// The parameters are ignored: this window has a single kind of frame.
TFrBaseFicheClass TFoKvCalcChargeProduction::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvCalcChargeProductions>();
}

namespace {
const TInscription gInscription([] {
    // The parameter class given here is the one the frame's constructor hands to its base, and the
    // two must stay in step. Its id is the production record that all the queries use.
    InscrireFenetre("{B79E26BD-4CA8-4B3E-A9FC-0EE82CBE0708}", FormeClasseOf<TFoKvCalcChargeProduction>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>(), true);
});
} // namespace
