/*
 * Shows the production records returned by docproduction, narrowed by category, article and
 * period, with an optional lower grid listing the documents linked to the focused record. The
 * filter values live in the info params: a combo handler writes its choice there and asks for a
 * refresh, and the SQL callbacks read them back when they run. CreateFrame sets the databases and
 * the combos' initial values before the first fill, and Actualiser then fills the list and brings
 * the lower grid in line with its focus. Records leave the list two ways: a double click or
 * "Editer" opens them, while BoutonOk hands them back through the info params.
 */
#include "stock/ListeProduction.h"

#include "data/KvCoreTypes.h"
#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FenetresDocuments.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "stock/ProductionCommun.h"

#include <any>

namespace {

// The parameter names must match those bound in ParametresListe. The casts give each parameter a
// definite type, which PostgreSQL needs when a value arrives as null, as an absent period bound
// does.
const char *const SqlListe =
    "SELECT * FROM docproduction(CAST(:codecat AS uuid), CAST(:datedeb AS timestamptz), CAST(:datefin AS "
    "timestamptz),\r\n"
    "                            CAST(:codeart AS uuid), CAST(:codeperiode AS uuid))";

// Both the link and the document must be free of a deletion date, so removing either one takes the
// document out of the detail. The ref columns come out of the JSON metadata as text, null when the
// key is absent. :prod is bound from FCodeProd.
const char *const SqlDocuments =
    "SELECT F.id, F.numfact, F.datefact, F.designation,\r\n"
    "       F.metadata->>'ref1' AS ref1, F.metadata->>'ref2' AS ref2, F.metadata->>'ref3' AS ref3,\r\n"
    "       F.metadata->>'ref4' AS ref4, F.metadata->>'ref5' AS ref5\r\n"
    "FROM facture F\r\n"
    "JOIN lien_production_fact LPF ON LPF.codefact_id = F.id AND LPF.codeprod_id = :prod AND "
    "LPF.datesuppression "
    "IS NULL\r\n"
    "WHERE F.datesuppression IS NULL\r\n"
    "ORDER BY F.datefact, F.numfact";

// The id is aliased CODE because Choix uses that name as the key field of its combos; a new query
// given to Choix needs the same alias.
const char *const SqlCategories =
    "SELECT CP.id AS CODE, CP.CATEGORIE FROM catproduction CP ORDER BY CP.CATEGORIE";

// The articles productions make: finished and semi-finished.
const char *const SqlArticles =
    "SELECT A.id AS CODE, A.CODEARTICLE, A.DESIGNATION, CA.CATEGORIE\r\n"
    "FROM article A\r\n"
    "LEFT JOIN catarticle CA ON CA.id = A.codecat_id\r\n"
    "WHERE A.datesuppression IS NULL AND COALESCE(A.typex, CA.typex) IN (1, 3)\r\n"
    "ORDER BY A.DESIGNATION";

// Cuts only at CRLF, so a C++ literal split without \r\n stays on one SQL line. SqlListe, written
// as several literals, gives two lines, and SqlCategories, which has no CRLF, gives one. Empty
// lines are dropped.
QStringList Lignes(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Builds a filter combo keyed on CODE that displays AEditField. The storing name joins both names,
// for example "CatProduction" and "CATEGORIE" give "CatProductionCATEGORIE", so renaming either
// one changes it. No database is set here: CreateFrame does it, and the combo cannot query before
// then.
Tkv7ComboGrid *Choix(QWidget *AOwner, const char *AName, const char *AEditField, const char *ASql,
                     bool AEffacer,
                     std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(QLatin1String(AName));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = QLatin1String(AEditField);
    p.StoringName = QLatin1String(AName) + QLatin1String(AEditField);
    p.SetButtonClear(AEffacer);
    p.SetButtonAddElem(false);
    p.SQL = Lignes(ASql);
    for (const auto &[name, title, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    return c;
}

// The column name is the view's object name followed by the upper-cased field: "viewdoc" and
// "numfact" give "viewdocNUMFACT". The view must therefore have its object name before its first
// column is created. Lookups elsewhere pass only the field part, such as "ID" or "NUMPROD".
TGridColumn *Colonne(TKv7PgSqlGridView *v, const char *AChamp, const char *ATitre, bool AVisible) {
    TGridColumn *c = v->CreateColumn();
    c->SetName(v->objectName() + QString::fromLatin1(AChamp).toUpper());
    c->SetCaption(QString::fromUtf8(ATitre));
    c->SetVisible(AVisible);
    return c;
}

// The options are changed through a reference, which the view cannot notice by itself, hence the
// closing OptionsChanged.
void LectureSeule(TKv7PgSqlGridView *v) {
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsChanged();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

void TListeProductionInfoParams::assign(const TCustomInfoParams &info) {
    // The base fields are copied from whatever is given; the article and number only when the
    // source is of this same type, otherwise they keep their present values.
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeProductionInfoParams *>(&info)) {
        codeart = p->codeart;
        Numfact = p->Numfact;
    }
}

// Only the type and the article count. Two lists on the same article but with different categories
// or periods compare equal, and params of another type compare unequal.
bool TListeProductionInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListeProductionInfoParams *>(&info);
    return p && p->codeart == codeart;
}

// Names are matched without regard to case, so "CodeArt" and "codeart" set the same field. An
// unknown name goes on to the base class in its original spelling.
void TListeProductionInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("codeart"))
        codeart = VarVersGuid(AValeur);
    else if (nom == QLatin1String("numfact"))
        Numfact = AValeur.toString();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Frame

TFrKvListeProduction::TFrKvListeProduction(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeProductionInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL(Lignes(SqlListe));
    // The id stays hidden and is kept out of column customization, yet the column must exist:
    // opening, choosing and the detail all read the record's GUID from it.
    FitemKey = Colonne(v, "id", "id", false);
    FitemKey->SetVisibleForCustomization(false);
    Colonne(v, "categorie", "Catégorie", false);
    Colonne(v, "noeud", "Noeud", false);
    Colonne(v, "datecreation", "Date création", false)->SetEditorKind(TGridEditorKind::Date);
    Colonne(v, "datemodif", "Date modif", false)->SetEditorKind(TGridEditorKind::Date);
    TGridColumn *date = Colonne(v, "dateprod", "Date", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(100);
    Colonne(v, "numprod", "Numéro", true)->SetWidth(120);
    Colonne(v, "designation", "Libéllé", true)->SetWidth(320);
    Colonne(v, "observation", "Observation", false);
    Colonne(v, "utilisateur", "Utilisateur", false);
    LectureSeule(v);

    // Filters.
    FGrpFiltre = GrpRoot()->AddGroup(QStringLiteral("GrpFiltre"), QStringLiteral("Panneau de filtrage"), 1);
    FGrpFiltre->SetDirection(ldHorizontal);
    FGrpFiltre->SetButtonsVisible(true);
    TLayoutControl *lc = LayoutBase();
    // The two date items already sit in the inherited layout and are moved, not created. Moving
    // them before the combos are added puts the period first in the panel. Each is looked up and
    // skipped if the layout does not have it.
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb"))) {
        deb->Parent()->MoveTo(deb, FGrpFiltre);
        deb->SetCaption(QStringLiteral("Période"));
    }
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, FGrpFiltre);
    FCatProduction =
        Choix(this, "CatProduction", "CATEGORIE", SqlCategories, true, {{"CATEGORIE", "Catégorie", true}});
    FCatProduction->SetTextHint(QStringLiteral("Catégorie"));
    FGrpFiltre->AddItem(QStringLiteral("itmCatProduction"), FCatProduction, QStringLiteral("Catégorie"));
    FCodearticle = Choix(this, "Codearticle", "DESIGNATION", SqlArticles, false,
                         {{"CODEARTICLE", "Code", true},
                          {"DESIGNATION", "Désignation", true},
                          {"CATEGORIE", "Catégorie", false}});
    FCodearticle->SetTextHint(QStringLiteral("Article de production"));
    FCodearticle->setMinimumWidth(240);
    FGrpFiltre->AddItem(QStringLiteral("itmCodearticle"), FCodearticle, QStringLiteral("Article"));
    // An empty selection means the choice was erased. That fact is copied into a bool so that the
    // action does not hold a reference to the handler's argument.
    FCatProduction->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { CatProductionPropertiesSelectRecord(effacement); });
    };
    FCodearticle->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { CodearticlePropertiesSelectRecord(effacement); });
    };

    // The documents of the focused record, hidden until "Détail".
    FItmSplitter = GrpRoot()->AddSplitter(QStringLiteral("ItmSplitter"));
    // The object name is set before the columns because Colonne builds their names from it.
    Fviewdoc = new TKv7PgSqlGridView(this);
    Fviewdoc->setObjectName(QStringLiteral("viewdoc"));
    Fviewdoc->SetKeyFieldName(QStringLiteral("id"));
    Fviewdoc->SetSQL(Lignes(SqlDocuments));
    Colonne(Fviewdoc, "id", "", false)->SetVisibleForCustomization(false);
    Colonne(Fviewdoc, "numfact", "N° prod", true)->SetWidth(120);
    TGridColumn *datedoc = Colonne(Fviewdoc, "datefact", "Date prod", true);
    datedoc->SetEditorKind(TGridEditorKind::Date);
    datedoc->SetWidth(100);
    Colonne(Fviewdoc, "designation", "Désignation", true)->SetWidth(320);
    for (const char *r : {"ref1", "ref2", "ref3", "ref4", "ref5"})
        Colonne(Fviewdoc, r, QString::fromLatin1(r).toUpper().toLatin1().constData(), false);
    TGridColumn *id = Fviewdoc->ColByName(QStringLiteral("ID"));
    id->SetFooterSummary(TGridSummaryKind::Count, QStringLiteral("0"));
    Fviewdoc->OptionsView().Footer = true;
    LectureSeule(Fviewdoc);
    FItmListProduction = GrpRoot()->AddItem(QStringLiteral("ItmListProduction"), Fviewdoc);
    FItmListProduction->SetShowCaption(false);
    FItmListProduction->SetAlignVert(avClient);
    FItmListProduction->SetAlignHorz(ahClient);
    // Hidden at the start along with its splitter. ActualiserDetail takes this visibility as its
    // switch, so no document query runs until the detail is shown.
    FItmListProduction->SetVisible(false);
    FItmSplitter->SetVisible(false);
    Fviewdoc->OnCellDblClick = [this](TGridTableView *, int r, TGridColumn *) {
        TraiterAction([this, r] { viewdocCellDblClick(r); });
    };
    Fviewdoc->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &c) { viewdocCustomDrawCell(c); };
    // The handler already in place is captured before being replaced and is called first; without
    // this chaining, its work on a focus change would be lost.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { viewFocusedRecordChanged(); });
    };

    // Bar.
    TBarManager *bm = dxBarManager();
    // The submenu is created without entries; RemplirMenuAjout adds one per production category
    // from Initialisation.
    FbtAjouter = new TBarSubItem(bm, QStringLiteral("btAjouter"));
    FbtAjouter->SetCaption(QStringLiteral("Nouveau"));
    FbtAjouter->SetHint(QStringLiteral("Nouvelle fiche de production"));
    mainbar()->AddItem(FbtAjouter, true);
    FEditDoc = new TBarButton(bm, QStringLiteral("EditDoc"));
    FEditDoc->SetCaption(QStringLiteral("Editer"));
    FEditDoc->SetHint(QStringLiteral("Editer"));
    FEditDoc->OnClick = [this](QObject *) { TraiterAction([this] { EditDocClick(); }); };
    mainbar()->AddItem(FEditDoc, false);
    FbtDetail = new TBarButton(bm, QStringLiteral("btDetail"));
    FbtDetail->SetCaption(QStringLiteral("Détail"));
    FbtDetail->SetHint(QStringLiteral("Voir les documents de la fiche de production"));
    FbtDetail->SetShortCut((Qt::CTRL | Qt::Key_D).toCombined());
    FbtDetail->OnClick = [this](QObject *) { TraiterAction([this] { btDetailClick(); }); };
    mainbar()->AddItem(FbtDetail, false);
    PlacerEnTete(mainbar(), {FbtAjouter, FEditDoc, FbtDetail});
}

// The handlers capture this frame, and child widgets are destroyed only after this body has run.
// Clearing the handlers prevents a late focus change or repaint from calling into a frame whose
// own members are already gone.
TFrKvListeProduction::~TFrKvListeProduction() {
    if (view())
        view()->OnFocusedRecordChanged = nullptr;
    if (Fviewdoc) {
        Fviewdoc->OnCellDblClick = nullptr;
        Fviewdoc->OnCustomDrawCell = nullptr;
    }
}

void TFrKvListeProduction::ParametresListe(TKvPgSql &q) const {
    const TListeProductionInfoParams *p = GetInfoParams();
    q.ParamByName(QStringLiteral("codecat"))->SetAsGuid(p->CodeCat());
    q.ParamByName(QStringLiteral("codeart"))->SetAsGuid(p->codeart);
    q.ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(p->CodePeriode());
    // A date of 0 means no bound and is sent as null. The two bounds are independent, so a list
    // can have a start without an end, or the reverse.
    TKvPgParam *deb = q.ParamByName(QStringLiteral("datedeb"));
    if (p->Datedeb > 0)
        deb->SetAsDateTime(p->Datedeb);
    else
        deb->SetNull();
    // The end date takes its whole day, to the last millisecond.
    TKvPgParam *fin = q.ParamByName(QStringLiteral("datefin"));
    if (p->DateFin > 0)
        fin->SetAsDateTime(FinDeJournee(p->DateFin));
    else
        fin->SetNull();
}

void TFrKvListeProduction::LoadParams() {
    // The callbacks read the params and FCodeProd at the time they run, not at registration, so a
    // changed filter or focus needs no new registration.
    view()->NeedParam([this](TKvPgSql &q) { ParametresListe(q); });
    Fviewdoc->NeedParam([this](TKvPgSql &q) { q.ParamByName(QStringLiteral("prod"))->SetAsGuid(FCodeProd); });
}

void TFrKvListeProduction::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    Fviewdoc->SetDatabase(GetFactDatabase());
    {
        // While this guard lives, the combo handlers see flgDataChg and return, so setting the
        // initial values is not mistaken for a user's choice and starts no refresh. The block ends
        // before Actualiser, which does the single first fill.
        const TDataChgGuard garde(CompteurDataChg());
        for (Tkv7ComboGrid *c : {FCatProduction, FCodearticle}) {
            c->Properties().SetDatabase(GetFactDatabase());
            c->Properties().SetKvPropStore(kvSt());
        }
        const TListeProductionInfoParams *p = GetInfoParams();
        if (!p->CodeCat().IsEmpty())
            FCatProduction->SetKeyFieldValue(GUIDToString(p->CodeCat()));
        if (!p->codeart.IsEmpty())
            FCodearticle->SetKeyFieldValue(GUIDToString(p->codeart));
        FPremiereActualisation = true;
    }
    Actualiser(GetInfoParams()->Id());
}

void TFrKvListeProduction::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // The menu is filled under the same guard, so changes made meanwhile are not taken for user
    // input.
    const TDataChgGuard garde(CompteurDataChg());
    RemplirMenuAjout();
}

void TFrKvListeProduction::RemplirMenuAjout() {
    // Clearing first lets the menu be rebuilt without duplicating its entries. The clicked entry
    // is passed on as sender, since OnAjoutProd reads the category from it.
    FbtAjouter->Clear();
    RemplirMenuCategoriesProduction(FbtAjouter,
                                    [this](QObject *s) { TraiterAction([this, s] { OnAjoutProd(s); }); });
}

void TFrKvListeProduction::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    // One call serves both directions, told apart by ARestore. Its result is assigned back in
    // either case, so the key "codeart" is written only once in the code.
    GetInfoParams()->codeart = FiltreListeGuid(QStringLiteral("codeart"), GetInfoParams()->codeart, ARestore);
}

int TFrKvListeProduction::IndexColonneDate() {
    // The column is looked up by name at each call instead of relying on a fixed position; -1
    // means the view has no such column.
    TGridColumn *c = view()->ColByName(QStringLiteral("DATEPROD"));
    return c ? c->Index() : -1;
}

void TFrKvListeProduction::InscrireNotifications() {
    // An unset TypeOper subscribes as 0, and the empty id names no particular record.
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {6});
}

void TFrKvListeProduction::Actualiser(const TGUID &AId) {
    const TListeProductionInfoParams *p = GetInfoParams();
    // With the error flag set, both grids are left exactly as they are.
    if (p->flgError)
        return;
    TEtapesRemplissage etapes;
    etapes.Avant = [&] {
        SetTitleForm(QStringLiteral("Fiches de production"));
        MasquerGroupesVides(FGrpFiltre);
        // A filter is highlighted when it holds a value: a non-empty GUID for the combos, a date
        // above 0 for the period. These tests should stay in step with what ParametresListe sends.
        SurlignerFiltre(FCatProduction, !p->CodeCat().IsEmpty());
        SurlignerFiltre(FCodearticle, !p->codeart.IsEmpty());
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
    };
    etapes.ColonneId = QStringLiteral("ID");
    RemplirGrille(AId, QStringLiteral("TFrKvListeProduction"), etapes);
    // The detail follows the grid, also when the fill failed.
    ActualiserDetail();
}

void TFrKvListeProduction::ActualiserDetail() {
    // A hidden detail is not kept up to date; btDetailClick catches up when it is shown again.
    if (!FItmListProduction->Visible())
        return;
    const int r = view()->FocusedRecordIndex();
    // FCodeProd must be set before FillGrid, because the parameter callback of the document query
    // reads it. With no focused record it becomes empty and the query is closed, so the documents
    // of the previous record do not stay on screen.
    FCodeProd = r >= 0 ? view()->GetGuidByColName(QStringLiteral("ID"), r) : TGUID::Empty();
    if (FCodeProd.IsEmpty())
        Fviewdoc->CloseSql();
    else
        Fviewdoc->FillGrid(true);
}

void TFrKvListeProduction::btDetailClick() {
    const bool visible = !FItmListProduction->Visible();
    // Visibility changes before the refresh, since ActualiserDetail returns at once while the item
    // is hidden.
    FItmListProduction->SetVisible(visible);
    FItmSplitter->SetVisible(visible);
    if (visible)
        ActualiserDetail();
}

void TFrKvListeProduction::viewFocusedRecordChanged() {
    ActualiserDetail();
}

void TFrKvListeProduction::viewdocCustomDrawCell(TGridCellDrawInfo &ACell) {
    // Colours the whole focused row, not just the focused cell. The test for a non-negative index
    // matters when nothing is focused: a cell without a record, at -1, would otherwise equal a
    // focused index of -1 and be coloured.
    if (ACell.Focused || (ACell.RecordIndex >= 0 && ACell.RecordIndex == Fviewdoc->FocusedRecordIndex())) {
        ACell.Background = QColor(0, 139, 139);
        ACell.TextColor = Qt::white;
    }
}

void TFrKvListeProduction::viewdocCellDblClick(int ARecord) {
    if (ARecord < 0)
        return;
    const TGUID doc = Fviewdoc->GetGuidByColName(QStringLiteral("ID"), ARecord);
    if (!doc.IsEmpty())
        OuvrirDocument(doc);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeProduction::CatProductionPropertiesSelectRecord(bool AEffacement) {
    // Changes made by the code itself, under a guard, stop here.
    if (flgDataChg())
        return;
    const TGUID g = AEffacement ? TGUID::Empty() : VarVersGuid(FCatProduction->KeyFieldValue());
    // Choosing the current category again, or erasing an already empty one, changes nothing and
    // costs no query. Otherwise the params are updated before the refresh, which reads them.
    if (g == GetInfoParams()->CodeCat())
        return;
    GetInfoParams()->SetCodeCat(g);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeProduction::CodearticlePropertiesSelectRecord(bool AEffacement) {
    if (flgDataChg())
        return;
    // Follows the same steps as the category: ignore guarded changes, compare with the current
    // value, store, then refresh.
    const TGUID g = AEffacement ? TGUID::Empty() : VarVersGuid(FCodearticle->KeyFieldValue());
    if (g == GetInfoParams()->codeart)
        return;
    GetInfoParams()->codeart = g;
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Rows

namespace {

// Reads a record's id into the item and returns false when there is none. Double click and
// BoutonOk share this reader, so both apply the same condition to a record.
TRemplirGrilleT<TInfoDocTransfert> LecteurFiches(TKv7PgSqlGridView *v) {
    return [v](TInfoDocTransfert &d, TGridDataController *, int r) {
        d.Code = v->GetGuidByColName(QStringLiteral("ID"), r);
        return !d.Code.IsEmpty();
    };
}

} // namespace

bool TFrKvListeProduction::OnDoubleClick(int AButton) {
    // The "Editer" button also governs the double click: hiding or disabling it blocks both
    // routes, as EditDocClick itself goes through here.
    if (AButton != Qt::LeftButton || FEditDoc->Visible() == ivNever || !FEditDoc->Enabled())
        return false;
    TRemplirGrilleCode<TInfoDocTransfert> fiches;
    fiches.SetconfirmMessage(
        QStringLiteral("Attention vous êtes sur le point d'ouvrir %d document%s\r\nConfirmer s.v.p !"));
    // The confirmation threshold is two: a single record opens without a question, while two or
    // more ask first.
    fiches.SetMinItemsForConfirmMessage(2);
    // The action must be set before doRemplissage runs. It refers to the local collection, which
    // lives until this method returns.
    fiches.Setdoexecute([this, &fiches](bool &) {
        for (const TInfoDocTransfert &f : fiches)
            OuvrirFiche(f.Code);
    });
    fiches.doRemplissage(view(), LecteurFiches(view()), true);
    return !fiches.isEmpty();
}

void TFrKvListeProduction::EditDocClick() {
    OnDoubleClick(Qt::LeftButton);
}

void TFrKvListeProduction::OnAjoutProd(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return;
    // The pointer form of any_cast returns null on a type mismatch instead of throwing, so an
    // entry that carries no TGUIDItem, or one with an empty id, does nothing.
    const auto *g = std::any_cast<TGUIDItem>(&item->Data());
    if (g && !g->Id.IsEmpty())
        NouvelleFiche(g->Id);
}

void TFrKvListeProduction::BoutonOk() {
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> fiches;
    fiches.doRemplissage(v, LecteurFiches(v), false);
    const int focus = v->FocusedRecordIndex();
    const TGUID focused = focus >= 0 ? v->GetGuidByColName(QStringLiteral("ID"), focus) : TGUID::Empty();
    // When nothing was collected, the focused record stands in as the only choice. With focus on A
    // and an empty collection, the list becomes A alone; with B and C collected, it stays B and C.
    if (fiches.isEmpty() && !focused.IsEmpty()) {
        TInfoDocTransfert d;
        d.Code = focused;
        fiches.append(d);
    }
    TListeProductionInfoParams *p = GetInfoParams();
    // Id and Numfact describe the focused record, whatever was collected. Without focus, the id is
    // empty and the number is an empty string. All three results are stored before the base
    // BoutonOk so that they are complete when it runs.
    p->SetId(focused);
    p->Numfact = focus >= 0 ? v->GetValueByColName(QStringLiteral("NUMPROD"), focus).toString() : QString();
    p->SetSelectedCode(fiches);
    TFrBasekvSqlGrid::BoutonOk();
}

void TFrKvListeProduction::OuvrirFiche(const TGUID &AId) {
    // The sheet is requested by its window class name, and the callback puts the record's id into
    // the params. The id is captured by value, so the callback does not depend on the caller's
    // variable.
    OuvrirFenetreDocument(QStringLiteral("TFoKvFicheProduction"), QStringLiteral("Fiche de production"),
                          [AId](TCustomInfoParams &c) { c.SetId(AId); });
}

void TFrKvListeProduction::NouvelleFiche(const TGUID &ACodeCat) {
    // Opens the same window as OuvrirFiche, but gives a category and no id, which is what sets a
    // new sheet apart from an existing one.
    OuvrirFenetreDocument(QStringLiteral("TFoKvFicheProduction"), QStringLiteral("Fiche de production"),
                          [ACodeCat](TCustomInfoParams &c) { c.SetCodeCat(ACodeCat); });
}

void TFrKvListeProduction::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeProduction::TFoKvListeProduction(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Fiches de production"));
}

TFrBaseFicheClass TFoKvListeProduction::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeProduction>();
}

namespace {
// Registration happens as a side effect of initializing this static object, with no explicit call.
// It ties the GUID to the window class and to the params class that goes with it, so the three
// must stay consistent.
const TInscription gInscription([] {
    InscrireFenetre("{F5B0D635-56A7-46F1-83E9-69B0D9E73557}", FormeClasseOf<TFoKvListeProduction>(),
                    InfoParamsClassOf<TListeProductionInfoParams>(), true);
});
} // namespace
