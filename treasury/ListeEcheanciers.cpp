/*
 * Lists the payment schedules of document type 19 for the customer or the supplier side, with
 * filters, a popup and an optional grid of the focused schedule's instalments. The params object
 * is the shared state: filter handlers write to it and ask for a refresh, and the refresh sends it
 * to the server as one JSON parameter. The constructor builds columns, filters, detail and bar;
 * CreateFrame then supplies the database and the query callbacks, presets the lookup combos and
 * runs the first fill. Code that sets controls holds the data-change guard, which handlers test so
 * that no refresh starts halfway. The detail grid depends on the main one through FCodeFact and is
 * queried only while it is visible.
 */
#include "treasury/ListeEcheanciers.h"
#include "treasury/ActionsDocuments.h"

#include "data/KvAccessTypes.h"
#include "data/KvCoreTypes.h"
#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/FrameRoutines.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QColor>
#include <QtWidgets/QMenu>
#include <any>
#include <tuple>

namespace {

// The whole filter set travels in :param as the JSON object built by ParametreDocEcheancier, so a
// new criterion needs a key there and support in the server function, while this text stays the
// same.
const char *const SqlEcheanciers = "SELECT * FROM docecheancier(:param)";

// The rows belong to the schedule in :codefact, while NUMFACT comes from the other document that
// codefactcolle_id points to. The LEFT JOIN keeps instalments that have no such document; they
// show an empty number. Rows with a datesuppression are left out.
const char *const SqlDetailEcheancier =
    "SELECT E.id AS code, E.dateecheance, E.montantdu, E.datepaiement, E.montantpaye, E.modereglement,\r\n"
    "       F.numfact, E.codereglement_id AS codereglement, E.monaieversee, E.monaierendue, E.nordre,\r\n"
    "       E.codefactcolle_id AS codefactcolle\r\n"
    "FROM echeances E\r\n"
    "LEFT JOIN facture F ON F.id = E.codefactcolle_id\r\n"
    "WHERE E.codefact_id = :codefact AND E.datesuppression IS NULL\r\n"
    "ORDER BY E.nordre\r\n";

// The id is aliased CODE because ChoixEch sets that name as the key field of each lookup combo.
// CreateFrame binds :typex to 19.
const char *const SqlCategoriesEcheanciers = "SELECT CF.id AS CODE, CF.CATEGORIE\r\n"
                                             "FROM CATFACTURE CF\r\n"
                                             "WHERE CF.TYPEX = :typex\r\n"
                                             "ORDER BY CF.CATEGORIE\r\n";

// Both joins are inner ones, so a third party appears only if its category exists and that
// category's TYPEX is listed in TYPEOPERCLI for the operation. This is what separates customers
// from suppliers, :typeoper being taken from the current params.
const char *const SqlTiersEcheanciers =
    "SELECT C.id AS CODE, C.codecat_id AS CODECAT, CC.CATEGORIE, C.CODECLIENT,\r\n"
    "       C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
    "FROM CLIENT C\r\n"
    "JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
    "JOIN TYPEOPERCLI tc ON tc.TYPEX = CC.TYPEX AND tc.TYPEOPER = :typeoper\r\n"
    "WHERE C.datesuppression IS NULL\r\n"
    "ORDER BY C.RAISONSOCIALE\r\n";

// The third parties of the side that represent others on documents, with how many they represent.
const char *const SqlRepresentantsEcheanciers =
    "SELECT C.id AS CODE, C.codecat_id AS CODECAT, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, "
    "C.ADRESSE,\r\n"
    "       C.VILLE, count(lr.codecli) AS COUNT\r\n"
    "FROM CLIENT C\r\n"
    "JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
    "JOIN TYPEOPERCLI tc ON tc.TYPEX = CC.TYPEX AND tc.TYPEOPER = :typeoper\r\n"
    "JOIN (SELECT DISTINCT f.coderep_id AS coderep, f.codecli_id AS codecli FROM facture f\r\n"
    "      WHERE f.coderep_id IS NOT NULL AND f.codecli_id IS NOT NULL) lr ON lr.coderep = C.id\r\n"
    "WHERE C.datesuppression IS NULL\r\n"
    "GROUP BY C.id, C.codecat_id, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
    "ORDER BY C.RAISONSOCIALE\r\n";

const QString FormatMontantEch = QStringLiteral("#,0.00");

// Slots of the layout store.
constexpr int SlotEchRelance = 3;
// This slot and the two after it hold positions in a combo, whereas SlotEchRelance holds a number
// of days. The numbers act as storage keys, so renumbering them would make values already saved
// come back under the wrong filter.
constexpr int SlotEchMagasin = 4;
constexpr int SlotEchEtat = 5;
constexpr int SlotEchCatTiers = 6;

// The queries are written as one text but the combos take a list of lines. Skipping empty parts
// drops the piece after the final line break: "A\r\nB\r\n" gives two lines, not three.
QStringList LignesEch(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The column name is the view's object name followed by the field, so the view must be named
// before its columns are created and later ColByName calls must build the same string. AShown sets
// the initial visibility, and AOffered false also keeps the column out of the customization list.
TGridColumn *ColonneEch(TKv7PgSqlGridView *AView, const char *AField, const char *ACaption, bool AShown,
                        bool AOffered = true) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + QLatin1String(AField));
    c->SetCaption(QString::fromUtf8(ACaption));
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

// One format serves the cells, the footer and both kinds of group total, so that a sum reads like
// the amounts it adds up.
void SommeEch(TGridColumn *c) {
    c->SetDisplayFormat(FormatMontantEch);
    c->SetAlignment(TGridAlign::Right);
    c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontantEch);
    c->SetGroupSummary(TGridSummaryKind::Sum, FormatMontantEch);
    c->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatMontantEch);
}

// Sets up a lookup combo without running anything: the caller assigns the SQL afterwards and
// CreateFrame the database. The SQL must return a CODE column for the key, AEditField for the text
// and the columns listed in AColonnes.
Tkv7ComboGrid *ChoixEch(QWidget *AOwner, const char *AName, const char *AEditField, const char *AHint,
                        const char *ATextHint,
                        std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setToolTip(QString::fromUtf8(AHint));
    c->setMinimumWidth(200);
    c->SetTextHint(QString::fromUtf8(ATextHint));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = QLatin1String(AEditField);
    // Clients and Representant share the edit field RAISONSOCIALE, so the control's name is put in
    // front to keep their stored settings apart: ClientsRAISONSOCIALE and
    // RepresentantRAISONSOCIALE.
    p.StoringName = QLatin1String(AName) + QLatin1String(AEditField);
    p.SetButtonClear(true);
    for (const auto &[name, title, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    return c;
}

TGUID GuidEntreeMenuEch(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return TGUID::Empty();
    // The pointer form of any_cast yields null instead of throwing when the entry carries no data
    // or data of another type, so such an entry ends up with the empty GUID, which callers treat
    // as nothing to do.
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()))
        return g->Id;
    return TGUID::Empty();
}

// A schedule of a row: its id (the empty GUID when it is not one) and its category.
bool LireEcheancierLigne(TKv7PgSqlGridView *AView, TInfoDocTransfert &ADoc, int ARecord) {
    ADoc.Code = AView->GetGuidByColName(QStringLiteral("id"), ARecord);
    ADoc.cat = AView->GetGuidByColName(QStringLiteral("CODECAT"), ARecord);
    ADoc.codecli = AView->GetGuidByColName(QStringLiteral("CODECLI"), ARecord);
    // ADoc has been filled even when this is false, so the result must be tested before the record
    // is used.
    return !ADoc.Code.IsEmpty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeEcheanciersInfoParams::TListeEcheanciersInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    // The same type 19 is written as a literal in CreateFrame, Initialisation and
    // InscrireNotifications, so these places have to change together. The customer or supplier
    // side is not decided here but by typecli.
    FTypeX = 19;
    FtypeOper = 19;
    FCompoType = TCT_ECHEANCE;
    FindexAccList = TSTRL_LIST;
}

// The base part is copied from any params, the fields of this class only from an object of the
// same type. After an assignment from another kind of params the filters declared here keep their
// previous values.
void TListeEcheanciersInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeEcheanciersInfoParams *>(&info)) {
        etatEch = p->etatEch;
        typecli = p->typecli;
        catcli = p->catcli;
        codecli = p->codecli;
        coderep = p->coderep;
        relance = p->relance;
        Numfact = p->Numfact;
    }
}

// Only the side counts: two params that differ in state, dates or third party still compare as
// equal, while a customer list and a supplier list do not. Params of another type also give true,
// because no side can be read from them.
bool TListeEcheanciersInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListeEcheanciersInfoParams *>(&info);
    return !p || p->typecli == typecli;
}

// The name is lowered once, so "etatEch" and "ETATECH" reach the same field, and the literals
// below must be written in lower case. Unknown names go to the base class in their original
// spelling. No range is checked at this point; Initialisation corrects the state and the reminder
// days.
void TListeEcheanciersInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("typecli"))
        typecli = AValeur.toInt();
    else if (nom == QLatin1String("etatech"))
        etatEch = AValeur.toInt();
    else if (nom == QLatin1String("relance"))
        relance = AValeur.toInt();
    else if (nom == QLatin1String("catcli"))
        catcli = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codecli"))
        codecli = VarVersGuid(AValeur);
    else if (nom == QLatin1String("coderep"))
        coderep = VarVersGuid(AValeur);
    else if (nom == QLatin1String("numfact"))
        Numfact = AValeur.toString();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// The key names and their JSON types form the contract with docecheancier and must match what that
// function reads. No key is skipped for an unset filter: empty GUIDs and zero dates are added like
// other values. The operation type comes from TypeOperTiers(), not straight from the type set in
// the constructor.
IKvPgJsonParamsPtr ParametreDocEcheancier(const TListeEcheanciersInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("typeoper"), kjtInteger, int32_t(p.TypeOperTiers()))
        .Add(QStringLiteral("etat"), kjtInteger, int32_t(p.etatEch))
        .Add(QStringLiteral("relance"), kjtInteger, int32_t(p.relance))
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("catfacts"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("catclis"), kjtGuid, p.catcli)
        .Add(QStringLiteral("codeclis"), kjtGuid, p.codecli)
        .Add(QStringLiteral("codereps"), kjtGuid, p.coderep)
        .Add(QStringLiteral("mags"), kjtGuid, p.mag())
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("tridate"), kjtInteger, int32_t(p.TriDate()));
    return j;
}

// The position in the list is the code of the state: picking "3: Echus non payés" gives item index
// 3, which is stored in etatEch and sent as etat 3. Inserting or reordering entries would change
// the meaning of filters already saved and of the value the server receives.
QStringList EtatsEcheanciers() {
    return {QStringLiteral("0: Tous"), QStringLiteral("1: En cours non échus"),
            QStringLiteral("2: Echéances à relancer"), QStringLiteral("3: Echus non payés"),
            QStringLiteral("4: Payés totalement")};
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeEcheanciers::TFrKvListeEcheanciers(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeEcheanciersInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlEcheanciers)});
    // ConstruireBarre has to follow ConstruireDetail, because it attaches the popup to
    // FviewDetail, which does not exist before that call.
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireDetail();
    ConstruireBarre();
    // Customers and suppliers keep their own layouts and filters, under the side.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        // Only D1 tells the sides apart: typecli 2 gives 2, and any other value, 0 included, gives
        // 1. The side is read at each call, so a change of typecli is followed without setting the
        // handler again.
        cat = TGUID::Empty();
        cat.D1 = uint32_t(GetInfoParams()->typecli == 2 ? 2 : 1);
    };
    // The handler already in place is copied and called first. Assigning the new one without this
    // copy would drop whatever the base class saves.
    auto sauver = kvSt()->OnSaveValues;
    kvSt()->OnSaveValues = [this, sauver](QObject *s) {
        if (sauver)
            sauver(s);
        // The controls are read at the moment of saving, so values put in by code are stored as
        // well as those picked by the user.
        kvSt()->Setidx(SlotEchRelance, int(FJoursRelance->value()));
        kvSt()->Setidx(SlotEchMagasin, FMagExp->ItemIndex());
        kvSt()->Setidx(SlotEchEtat, FEtatEcheancier->ItemIndex());
        kvSt()->Setidx(SlotEchCatTiers, FCatClient->ItemIndex());
    };
    // The init capture copies the existing handler before the assignment replaces it, so the new
    // handler calls the old one and not itself. The base reaction therefore runs before the detail
    // is brought up to date.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { viewFocusedRecordChanged(); });
    };
}

TFrKvListeEcheanciers::~TFrKvListeEcheanciers() {
    // Qt deletes child widgets in the base destructors, after this body has run, so a grid can
    // still raise events then. The handlers capture this object or the detail grid and are cleared
    // first; otherwise an event during teardown could reach members already destroyed.
    if (view())
        view()->OnFocusedRecordChanged = nullptr;
    if (FviewDetail)
        FviewDetail->OnCustomDrawCell = nullptr;
}

// Columns created with both flags false carry data for the code and not for the user. Before
// removing one, look at the lookups by name: LireEcheancierLigne reads id, CODECAT and CODECLI,
// and Actualiser needs the CODECAT column for the bar's rights.
void TFrKvListeEcheanciers::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    ColonneEch(v, "CODECLIENT", "Code tièrs", true)->SetWidth(90);
    ColonneEch(v, "RAISONSOCIALE", "Raison sociale", true)->SetWidth(220);
    ColonneEch(v, "NUMFACT", "N° dossier", true)->SetWidth(110);
    ColonneEch(v, "NUMFACTCOMPTEUR", "", false, false);
    TGridColumn *date = ColonneEch(v, "DATEFACT", "Date", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(100);
    ColonneEch(v, "DESIGNATION", "Désignation", false);
    for (const auto &[f, c] : {std::pair{"TTC", "TTC"}, std::pair{"MONTANTPAYE", "Montant payé"},
                               std::pair{"RESTEAPAYER", "Reste à payer"}}) {
        TGridColumn *m = ColonneEch(v, f, c, true);
        m->SetWidth(120);
        SommeEch(m);
    }
    // Unlike the three amounts above, a rate gets no SommeEch: 50 % on one schedule and 100 % on
    // another do not make 150 %.
    TGridColumn *taux = ColonneEch(v, "RECOUVREMENT", "Recouvrement", true);
    // An editor kind of its own: the grid keeps its format instead of typing it from the field.
    taux->SetEditorKind(TGridEditorKind::Calc);
    taux->SetDisplayFormat(QStringLiteral("#,0.00%"));
    taux->SetAlignment(TGridAlign::Right);
    ColonneEch(v, "ETAT", "", false, false);
    ColonneEch(v, "ETATLIB", "Etat échéancier", true)->SetWidth(190);
    ColonneEch(v, "CATEGORIE", "Catégorie éch", false);
    FitemKey = ColonneEch(v, "id", "id", false, false);
    for (const char *f : {"CODECAT", "CODECLI", "CODEREP"})
        ColonneEch(v, f, "", false, false);
    const std::pair<const char *, const char *> tiers[] = {
        {"ADRESSE", "Adresse"}, {"VILLE", "Ville"},   {"COMMUNE", "Commune"},
        {"REGCOM", "Rég/com"},  {"MATFISCAL", "NIF"}, {"ARTIMPOS", "Art impos"},
        {"R1", "R1"},           {"R2", "R2"},         {"MAG", "Magasin"}};
    // These start hidden but keep the default AOffered of true, so the user can bring them in
    // through customization. The same goes for the other columns below that pass only false.
    for (const auto &[f, c] : tiers)
        ColonneEch(v, f, c, false);
    ColonneEch(v, "VERROU", "Verrou", true)->SetEditorKind(TGridEditorKind::CheckBox);
    for (const char *f : {"REF1", "REF2", "REF3", "REF4", "REF5"})
        ColonneEch(v, f, f, false);
    const std::pair<const char *, const char *> fin[] = {{"NOMGEN", "Nom générique"},
                                                         {"REPRESENTANT", "REPRESENTANT"},
                                                         {"NOMCOMM", "Commercial"},
                                                         {"NOCESSION", "N° cession"},
                                                         {"IDUSER", "Utilisateur"}};
    for (const auto &[f, c] : fin)
        ColonneEch(v, f, c, false);
    for (const auto &[f, c] :
         {std::pair{"DATECREATION", "Date création"}, std::pair{"DATEMODIF", "Date modif"}})
        ColonneEch(v, f, c, false)->SetEditorKind(TGridEditorKind::Date);
    ColonneEch(v, "NOEUD", "Noeud", false);
    v->DataController()->Options().GroupsAlwaysExpanded = true;
    GrilleEnConsultation(v);
}

void TFrKvListeEcheanciers::ConstruireDetail() {
    FSplitterDetail = GrpRoot()->AddSplitter(QStringLiteral("SplitterDetail"));
    FviewDetail = new TKv7PgSqlGridView(this);
    // The name must be set before the first ColonneEch call, which uses it as a prefix: MONTANTDU
    // becomes viewDetailMONTANTDU, and the SommeEch loop further down looks the column up under
    // that name.
    FviewDetail->setObjectName(QStringLiteral("viewDetail"));
    FItemDetail = GrpRoot()->AddItem(QStringLiteral("ItmviewDetail"), FviewDetail);
    FItemDetail->SetShowCaption(false);
    FviewDetail->SetSQL({QString::fromLatin1(SqlDetailEcheancier)});
    TKv7PgSqlGridView *d = FviewDetail;
    ColonneEch(d, "CODE", "", false, false);
    for (const auto &[f, c] :
         {std::pair{"DATEECHEANCE", "Date échance"}, std::pair{"MONTANTDU", "Montant du"},
          std::pair{"DATEPAIEMENT", "Date paiement"}, std::pair{"MONTANTPAYE", "montant payé"},
          std::pair{"MODEREGLEMENT", "Libellé reglement"}, std::pair{"NUMFACT", "N° règlement"}}) {
        TGridColumn *col = ColonneEch(d, f, c, true);
        col->SetWidth(130);
        // Date columns are recognised by their field name. Of these six, only DATEECHEANCE and
        // DATEPAIEMENT start with DATE, and a date field named otherwise would not get the date
        // editor.
        if (QLatin1String(f).startsWith(QLatin1String("DATE")))
            col->SetEditorKind(TGridEditorKind::Date);
    }
    for (const char *f : {"MONTANTDU", "MONTANTPAYE"})
        SommeEch(d->ColByName(d->objectName() + QLatin1String(f)));
    ColonneEch(d, "CODEREGLEMENT", "", false, false);
    for (const auto &[f, c] :
         {std::pair{"MONAIEVERSEE", "monnaie versée"}, std::pair{"MONAIERENDUE", "Monnaie rendu"}})
        ColonneEch(d, f, c, false)->SetDisplayFormat(FormatMontantEch);
    ColonneEch(d, "NORDRE", "Ordre", true)->SetWidth(60);
    ColonneEch(d, "CODEFACTCOLLE", "", false, false);
    TGridOptionsData &o = d->OptionsData();
    // The four switches make the detail a read-only display; changes to instalments go through the
    // document itself, opened from the list.
    o.Editing = false;
    o.Inserting = false;
    o.Deleting = false;
    o.Appending = false;
    TGridNavigatorOptions &nav = d->Navigator();
    nav.Visible = true;
    nav.InfoPanelVisible = true;
    nav.InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    for (int i : {6, 7, 8, 9, 10, 11})
        nav.ButtonVisible[i] = false;
    d->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    d->OptionsView().Footer = true;
    d->OptionsView().GroupByBox = false;
    // The option structures are changed in place through references, so the view is told once,
    // after the last of them is set.
    d->OptionsChanged();
    // Highlights the focused cell alone, not its row. The tests for a valid index and a non-null
    // column matter: a cell index of -1 would otherwise equal a focus of -1, and a null column
    // would equal a null focused column, so cells outside the records would be painted too.
    d->OnCustomDrawCell = [d](TGridTableView *, TGridCellDrawInfo &cell) {
        if (cell.RecordIndex >= 0 && cell.RecordIndex == d->FocusedRecordIndex() && cell.Column &&
            cell.Column == d->FocusedColumn()) {
            cell.Background = QColor(0, 139, 139);
            cell.TextColor = Qt::white;
        }
    };
    // Hidden until "Détail" shows it.
    FItemDetail->SetVisible(false);
    FSplitterDetail->SetVisible(false);
}

void TFrKvListeEcheanciers::ConstruireFiltres() {
    FPanneau = GrpRoot()->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    // FPanneau lays its groups side by side, and each group made here stacks its controls. Without
    // border or caption, the four columns look like one panel.
    auto colonne = [this](const char *AName) {
        TLayoutGroup *g = FPanneau->AddGroup(QLatin1String(AName));
        g->SetDirection(ldVertical);
        g->SetShowBorder(false);
        g->SetShowCaption(false);
        return g;
    };
    TLayoutGroup *c1 = colonne("grpFiltre1");
    TLayoutGroup *c2 = colonne("grpFiltre2");
    TLayoutGroup *c3 = colonne("grpFiltre3");
    TLayoutGroup *c4 = colonne("grpFiltre4");
    TLayoutControl *lc = LayoutBase();
    // The two date items come from the base layout, so they are moved and not created again. If
    // the layout has none, the step is skipped and the first column stays without it.
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb")))
        deb->Parent()->MoveTo(deb, c1);
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, c1);

    FEtatEcheancier = new TKvComboBox(this);
    FEtatEcheancier->setObjectName(QStringLiteral("EtatEcheancier"));
    FEtatEcheancier->setToolTip(QStringLiteral("Filtrer les échéanciers selon leurs  états"));
    for (const QString &e : EtatsEcheanciers())
        FEtatEcheancier->AddItem(e);
    c2->AddItem(QStringLiteral("itmEtatEcheancier"), FEtatEcheancier, QStringLiteral("Etat"));
    FJoursRelance = new TKvSpinEdit(this);
    FJoursRelance->setObjectName(QStringLiteral("JoursRelance"));
    FJoursRelance->setDecimals(0);
    // Whole days within 0 to 3650 make the later int() conversion of the control's value exact.
    FJoursRelance->setRange(0, 3650);
    FJoursRelance->setToolTip(
        QStringLiteral("La relance correspond au nombre de jours avant date échance pour relancer le tièrs"));
    c2->AddItem(QStringLiteral("itmJoursRelance"), FJoursRelance, QStringLiteral("Relance (jours)"));

    FCatfactcombo =
        ChoixEch(this, "Catfactcombo", "CATEGORIE", "Choisir une catégorie des documents achats ventes",
                 "Catégorie document", {{"CATEGORIE", "Catégorie", true}});
    c3->AddItem(QStringLiteral("itmCatfact"), FCatfactcombo, QStringLiteral("Catégorie"));
    FMagExp = new TKvComboBox(this);
    FMagExp->setObjectName(QStringLiteral("MagExp"));
    FMagExp->setToolTip(QStringLiteral("Choisir les documents du magasin expéditeur"));
    FMagExp->SetTextHint(QStringLiteral("Magasin expéditeur"));
    c3->AddItem(QStringLiteral("itmMagExp"), FMagExp, QStringLiteral("Magasin"));

    FCatClient = new TKvComboBox(this);
    FCatClient->setObjectName(QStringLiteral("CatClient"));
    FCatClient->setToolTip(QStringLiteral("Choix d'une catégorie de tièrs"));
    FCatClient->SetTextHint(QStringLiteral("Cat tièrs"));
    c4->AddItem(QStringLiteral("itmCatClient"), FCatClient, QStringLiteral("Cat tièrs"));
    const std::initializer_list<std::tuple<const char *, const char *, bool>> colonnesTiers = {
        {"RAISONSOCIALE", "Tiers", true},
        {"CATEGORIE", "Catégorie", false},
        {"CODECLIENT", "Code", false},
        {"ADRESSE", "Adresse", false},
        {"VILLE", "Ville", false}};
    FClients = ChoixEch(this, "Clients", "RAISONSOCIALE", "Choisir un tièrs pour voir ces documents ",
                        "Choix d'un tièrs", colonnesTiers);
    c4->AddItem(QStringLiteral("itmClients"), FClients, QStringLiteral("Tièrs"));
    FRepresentant =
        ChoixEch(this, "Representant", "RAISONSOCIALE",
                 "Choisir un représentant pour voir ces documents et les documents des ces sous clients",
                 "Choix d'un représentant",
                 {{"RAISONSOCIALE", "Représentant", true},
                  {"CATEGORIE", "Catégorie", false},
                  {"CODECLIENT", "Code", false},
                  {"ADRESSE", "Adresse", false},
                  {"VILLE", "Ville", false},
                  {"COUNT", "Nb tiers", true}});
    c4->AddItem(QStringLiteral("itmRepresentant"), FRepresentant, QStringLiteral("Représentant"));

    // Only the texts are set here. The database and the values of :typex and :typeoper are
    // supplied in CreateFrame, so these lookups must not be opened before it has run.
    FCatfactcombo->Properties().SQL = LignesEch(SqlCategoriesEcheanciers);
    FClients->Properties().SQL = LignesEch(SqlTiersEcheanciers);
    FRepresentant->Properties().SQL = LignesEch(SqlRepresentantsEcheanciers);
    for (Tkv7ComboGrid *c : {FCatfactcombo, FClients, FRepresentant})
        ViderParCtrlD(c);

    // The handlers are attached after the items, range and SQL are in place, so that building the
    // controls does not run them while the params and the database are not ready.
    SurChangement(FCatClient->OnEditValueChanged, [this] { CatClientPropertiesEditValueChanged(); });
    SurChangement(FMagExp->OnEditValueChanged, [this] { MagExpPropertiesEditValueChanged(); });
    SurChangement(FEtatEcheancier->OnEditValueChanged,
                  [this] { EtatEcheancierPropertiesEditValueChanged(); });
    SurChangement(FJoursRelance->OnEditValueChanged, [this] { JoursRelancePropertiesEditValueChanged(); });
    SurChoix(FCatfactcombo, [this](bool e) { CatfactcomboPropertiesSelectRecord(e); });
    SurChoix(FClients, [this](bool e) { ClientsPropertiesSelectRecord(e); });
    SurChoix(FRepresentant, [this](bool e) { RepresentantPropertiesSelectRecord(e); });
}

void TFrKvListeEcheanciers::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtDetail = NouveauBouton("btDetail", "Détail", "Voir le détail des articles contenus dans les documents",
                              [this] { btDetailClick(); });
    // Stays an empty submenu until Initialisation fills it with the document categories.
    FbtNouveau = new TBarSubItem(bm, QStringLiteral("btNouveau"));
    FbtNouveau->SetCaption(QStringLiteral("Nouveau"));
    FbtNouveau->SetHint(QStringLiteral("Ajouter un nouveau document achat ou vente"));
    FbtEdit = NouveauBouton("btEdit", "Editer", "Editer", [this] { btEditClick(); });
    Fupdblnf = NouveauBouton("updblnf", "Maj liaisons", "Construction des groupes BL-FACT & BC-LIivraisons",
                             [this] { updblnfClick(); });
    // The schedules' own commands right after the refresh, so that a small screen keeps them in
    // sight; the links rebuild, seldom used, at the end.
    const int apres = bar->ItemCount() > 0 ? 1 : 0;
    // On a bar that already has buttons apres is 1, so the three commands take positions 1, 2 and
    // 3 behind the first one; on an empty bar they take 0, 1 and 2. Each position counts on the
    // insertion before it, so the order of these lines matters.
    bar->InsertItem(apres, FbtNouveau);
    bar->InsertItem(apres + 1, FbtEdit);
    bar->InsertItem(apres + 2, FbtDetail);
    bar->AddItem(Fupdblnf, true);

    FPopup = new TBarPopupMenu(bm, QStringLiteral("PopupEcheanciers"));
    FPopup->AddItem(FbtNouveau);
    FPopup->AddItem(FbtEdit);
    FPopup->AddItem(FbtDetail);
    // These commands are looked up by name in the bar manager, and one that is not found is left
    // out of the popup without an error.
    for (const char *n : {"PrintView", "ExportCsv", "ExportToExcel", "bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopup->AddItem(item, QLatin1String(n) == QLatin1String("PrintView") ||
                                      QLatin1String(n) == QLatin1String("bActualiser"));
    // Both grids share this popup, so a command chosen over the detail grid still acts on the rows
    // of the main list: editing, for instance, reads the focus and selection of view().
    for (TKv7PgSqlGridView *g : {view(), FviewDetail})
        MenuContextuelGrille(this, g, FPopup);
}

// ---------------------------------------------------------------------------------------------
// Creation

void TFrKvListeEcheanciers::CreateFrame() {
    // The database, the property store and the parameter callbacks are set before the base
    // CreateFrame, so that a lookup needed from then on can already run its query.
    TKvPgDataBase *db = GetFactDatabase();
    for (Tkv7ComboGrid *c : {FCatfactcombo, FClients, FRepresentant}) {
        c->Properties().SetDatabase(db);
        c->Properties().SetKvPropStore(kvSt());
    }
    FviewDetail->SetDatabase(db);
    FCatfactcombo->Properties().ProcSqlParametres = [](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("typex"))->SetAsInteger(19);
    };
    // The operation type is read when the query runs, not when the frame is built, so the two
    // lookups follow the params as they stand at that moment.
    for (Tkv7ComboGrid *c : {FClients, FRepresentant})
        c->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("typeoper"))->SetAsInteger(GetInfoParams()->TypeOperTiers());
        };
    TFrBasekvSqlGrid::CreateFrame();
    {
        // The braces limit the guard to the presets and release it before the first fill. The
        // presets only make the combos show filters the params already hold, so they must not
        // start a refresh of their own.
        const TDataChgGuard garde(CompteurDataChg());
        const TListeEcheanciersInfoParams *p = GetInfoParams();
        const std::tuple<Tkv7ComboGrid *, const char *, TGUID> presets[] = {
            {FClients, "itmClients", p->codecli},
            {FRepresentant, "itmRepresentant", p->coderep},
            {FCatfactcombo, "itmCatfact", p->CodeCat()}};
        // A combo whose item is hidden or missing is left blank even when its filter is set. The
        // filter still applies, because the query reads the params and not the controls.
        for (const auto &[c, item, g] : presets) {
            TLayoutItem *it = LayoutBase()->FindItem(QLatin1String(item));
            if (it && it->Visible() && !g.IsEmpty())
                c->SetKeyFieldValue(GUIDToString(g));
        }
    }
    Actualiser(GetInfoParams()->Id());
}

void TFrKvListeEcheanciers::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    TListeEcheanciersInfoParams *p = GetInfoParams();
    // The GUID returned by each fill is written back to the params, so that they agree with the
    // outcome of filling the combo. The guard above covers this and the settings below.
    p->Setmag(infostock.remplissage_Magasin(
        FMagExp, DefautFiltreListe(kvSt()->idx(SlotEchMagasin), QStringLiteral("Mag")), p->mag(), true));
    p->catcli = infostock.remplissage_CatCli(
        FCatClient, DefautFiltreListe(kvSt()->idx(SlotEchCatTiers), QStringLiteral("catcli")), p->catcli,
        p->TypeOperTiers(), true);
    // StockerFiltres can leave -1 in relance and etatEch, so both are brought into range before
    // the controls receive them.
    if (p->relance < 0)
        p->relance = 0;
    FJoursRelance->setValue(p->relance);
    // With the five states, 0 to 4 are kept, while -1 or 5 falls back to 0, the entry "Tous".
    if (p->etatEch < 0 || p->etatEch >= FEtatEcheancier->ItemCount())
        p->etatEch = 0;
    FEtatEcheancier->SetItemIndex(p->etatEch);
    // Emptied first, so that a second initialisation does not list the categories twice.
    FbtNouveau->Clear();
    RemplirMenuCategoriesDocuments(19, FbtNouveau, [this](QObject *s) {
        TraiterAction([this, s] {
            const auto *item = qobject_cast<TBarItem *>(s);
            // The category travels in the entry's data and is read at the click. An entry that is
            // disabled or has no GUID creates nothing.
            const TGUID cat = GuidEntreeMenuEch(s);
            if (item && item->Enabled() && !cat.IsEmpty())
                NouveauDocument(cat);
        });
    });
}

void TFrKvListeEcheanciers::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeEcheanciersInfoParams *p = GetInfoParams();
    // Member pointers let the three filters share one call. ARestore gives the direction, and the
    // result is assigned to the field in both cases.
    for (const auto &[nom, champ] : {std::pair{"catcli", &TListeEcheanciersInfoParams::catcli},
                                     std::pair{"codecli", &TListeEcheanciersInfoParams::codecli},
                                     std::pair{"coderep", &TListeEcheanciersInfoParams::coderep}})
        p->*champ = FiltreListeGuid(QLatin1String(nom), p->*champ, ARestore);
    // The slot of the layout store is read only on a restore; when saving, -1 is passed in its
    // place. The same holds for the reminder days below.
    p->etatEch = FiltreListeEntier(QStringLiteral("etatEch"), p->etatEch, ARestore,
                                   ARestore ? kvSt()->idx(SlotEchEtat) : -1);
    p->relance = FiltreListeEntier(QStringLiteral("relance"), p->relance, ARestore,
                                   ARestore ? kvSt()->idx(SlotEchRelance) : -1);
}

void TFrKvListeEcheanciers::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreDocEcheancier(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param"));
    });
    // ActualiserDetail changes FCodeFact and fills the grid without coming back here, so the
    // callback reads the member when it runs instead of capturing its value.
    FviewDetail->NeedParam(
        [this](TKvPgSql &q) { q.ParamByName(QStringLiteral("codefact"))->SetAsGuid(FCodeFact); });
}

// The index is looked up at each call under the prefixed name that ColonneEch gives, and -1 means
// that the view has no such column.
int TFrKvListeEcheanciers::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(view()->objectName() + QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

void TFrKvListeEcheanciers::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 19, TGUID::Empty(),
                    {6});
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeEcheanciers::Actualiser(const TGUID &AId) {
    // When flgError is set the list is left as it stands, and only the detail is brought up to
    // date.
    const TListeEcheanciersInfoParams *p = GetInfoParams();
    if (!p->flgError) {
        TEtapesRemplissage etapes;
        // This step captures the local p by reference, so it must run before the function returns.
        // Apres captures only this and does not depend on the locals.
        etapes.Avant = [&] {
            SetTitleForm(p->typecli == 2 ? QStringLiteral("Echéanciers fournisseurs")
                                         : QStringLiteral("Echéanciers clients"));
            MasquerGroupesVides(FPanneau);
            SurlignerFiltre(Datedeb(), p->Datedeb > 0);
            SurlignerFiltre(DateFin(), p->DateFin > 0);
            SurlignerFiltre(FCatfactcombo, !p->CodeCat().IsEmpty());
            SurlignerFiltre(FMagExp, !p->mag().IsEmpty());
            SurlignerFiltre(FRepresentant, !p->coderep.IsEmpty());
            SurlignerFiltre(FCatClient, !p->catcli.IsEmpty());
            SurlignerFiltre(FClients, !p->codecli.IsEmpty());
            // Position 0 is "Tous", so only states 1 to 4 are marked as an active filter.
            SurlignerFiltre(FEtatEcheancier, p->etatEch > 0);
        };
        etapes.Apres = [this] {
            if (TGridColumn *c = view()->ColByName(view()->objectName() + QStringLiteral("CODECAT")))
                AppliquerDroitsBarre(c->Index());
        };
        etapes.ColonneId = QStringLiteral("id");
        RemplirGrille(AId, QStringLiteral("TFrKvListeEcheanciers"), etapes);
    }
    // Called outright instead of relying on a focus event: after a refill the focus may stand on
    // the same index although the row there has changed.
    ActualiserDetail();
}

bool TFrKvListeEcheanciers::DetailVisible() const {
    return FItemDetail->Visible();
}

void TFrKvListeEcheanciers::ActualiserDetail() {
    // A hidden detail costs no query while the user moves through the list; btDetailClick calls
    // this method again when it shows the grid.
    if (!DetailVisible())
        return;
    // A load of the list still in progress is finished first, because the focused row and its id
    // are read just below.
    if (EnChargement())
        TerminerChargement();
    const int r = view()->DataController()->FocusedRecordIndex();
    FCodeFact = r >= 0 ? view()->GetGuidByColName(QStringLiteral("id"), r) : TGUID::Empty();
    // Without a focused row, or on one that has no id, the detail is closed so that the
    // instalments of the previous schedule do not stay on screen.
    if (FCodeFact.IsEmpty()) {
        FviewDetail->CloseSql();
        return;
    }
    try {
        FviewDetail->FillGrid();
    } catch (...) {
        // After a failed fill the grid is closed, so that it does not show rows that may belong to
        // another schedule. The bare throw then passes the original exception on to the caller.
        FviewDetail->CloseSql();
        throw;
    }
}

void TFrKvListeEcheanciers::viewFocusedRecordChanged() {
    // Focus moves caused by code that holds the guard are ignored; Actualiser refreshes the detail
    // itself once the list has been filled.
    if (flgDataChg())
        return;
    ActualiserDetail();
}

void TFrKvListeEcheanciers::btDetailClick() {
    const bool visible = !FItemDetail->Visible();
    FItemDetail->SetVisible(visible);
    FSplitterDetail->SetVisible(visible);
    // Focus moves were not followed while the grid was hidden, so its rows may belong to an
    // earlier schedule. Hiding needs no query.
    if (visible)
        ActualiserDetail();
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeEcheanciers::CatfactcomboPropertiesSelectRecord(bool AEffacement) {
    ChoixCategorie(FCatfactcombo, AEffacement);
}

void TFrKvListeEcheanciers::ClientsPropertiesSelectRecord(bool AEffacement) {
    // The member pointer tells the shared helper which filter this combo stands for; the
    // representative below uses the same helper with coderep.
    ChoixGuid(FClients, &TListeEcheanciersInfoParams::codecli, AEffacement);
}

void TFrKvListeEcheanciers::RepresentantPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FRepresentant, &TListeEcheanciersInfoParams::coderep, AEffacement);
}

void TFrKvListeEcheanciers::CatClientPropertiesEditValueChanged() {
    ComboGuid(FCatClient, &TListeEcheanciersInfoParams::catcli, SlotEchCatTiers);
}

void TFrKvListeEcheanciers::MagExpPropertiesEditValueChanged() {
    TListeEcheanciersInfoParams *p = GetInfoParams();
    // The shop is reached through mag() and Setmag(), so it cannot be handed over as a member
    // pointer like catcli. The lambda does the writing instead and also keeps the combo's position
    // in its slot.
    AppliquerFiltre(p->mag(), GuidCombo(FMagExp), [&](const TGUID &g) {
        p->Setmag(g);
        SetMag(g);
        kvSt()->Setidx(SlotEchMagasin, FMagExp->ItemIndex());
    });
}

void TFrKvListeEcheanciers::EtatEcheancierPropertiesEditValueChanged() {
    // A negative index means that nothing is selected, and the current state is then kept.
    // Choosing the same state again causes no refresh either.
    if (flgDataChg() || FEtatEcheancier->ItemIndex() < 0)
        return;
    TListeEcheanciersInfoParams *p = GetInfoParams();
    if (p->etatEch == FEtatEcheancier->ItemIndex())
        return;
    // The param is written before the refresh, because the query takes the state from there and
    // not from the combo.
    p->etatEch = FEtatEcheancier->ItemIndex();
    kvSt()->Setidx(SlotEchEtat, p->etatEch);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeEcheanciers::JoursRelancePropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    TListeEcheanciersInfoParams *p = GetInfoParams();
    const int jours = int(FJoursRelance->value());
    // Leaving the value unchanged, or setting it to what the params already hold, does not query
    // the server again.
    if (p->relance == jours)
        return;
    p->relance = jours;
    kvSt()->Setidx(SlotEchRelance, jours);
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Actions

bool TFrKvListeEcheanciers::OnDoubleClick(int AButton) {
    // Double-click and button share this path, so a hidden or disabled Edit command blocks both.
    // The result is false when nothing was opened.
    if (AButton != Qt::LeftButton || FbtEdit->Visible() == ivNever || !FbtEdit->Enabled())
        return false;
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.SetconfirmMessage(QStringLiteral("Vous allez ouvrir %d document%s. Confirmer ?"));
    // From two schedules on.
    docs.SetMinItemsForConfirmMessage(1);
    // The callback refers back to docs, which is sound only because docs is local to this method
    // and is filled and run before it returns.
    docs.Setdoexecute([this, &docs](bool &) {
        for (const TInfoDocTransfert &d : docs)
            OuvrirDocument(d.Code);
    });
    const int focus = v->FocusedRecordIndex();
    // Ticked rows take precedence over the focus: with rows 2 and 5 ticked and the focus on 7,
    // documents 2 and 5 are opened and 7 is not.
    if (v->DataController()->SelectedRecordCount() == 0) {
        // Nothing ticked: the focused schedule alone, without a question.
        TInfoDocTransfert d;
        if (focus < 0 || !LireEcheancierLigne(v, d, focus))
            return false;
        OuvrirDocument(d.Code);
        return true;
    }
    // Rows for which the reader returns false, such as group rows without an id, are not taken as
    // documents. The last argument is true here because the collected schedules are to be opened;
    // BoutonOk passes false, as it only gathers them.
    docs.doRemplissage(
        v, [v](TInfoDocTransfert &d, TGridDataController *, int r) { return LireEcheancierLigne(v, d, r); },
        true);
    return !docs.isEmpty();
}

void TFrKvListeEcheanciers::btEditClick() {
    OnDoubleClick(Qt::LeftButton);
}

void TFrKvListeEcheanciers::updblnfClick() {
    // A write started from the bar runs only while its button is offered to the user.
    if (Fupdblnf->Visible() == ivNever || !Fupdblnf->Enabled())
        return;
    // Any answer other than Yes, closing the question included, leaves the links untouched.
    if (Prompts::Confirm(QStringLiteral("Mise à jour des liaisons document\rConfirmer s.v.p ..."), pbYesNo) !=
        TPromptResult::Yes)
        return;
    // The list is read again only after the rebuild has ended, and an exception from the rebuild
    // skips that refresh.
    RecalculerLiaisonsExercice(*GetInfoParams());
    TFrBaseFiche::Actualiser();
}

void TFrKvListeEcheanciers::BoutonOk() {
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    const int focus = v->FocusedRecordIndex();
    // The ticked rows form the selection; when none is ticked, the focused row alone does,
    // provided it has an id. Otherwise the selection handed back is empty.
    if (v->DataController()->SelectedRecordCount() > 0) {
        docs.doRemplissage(
            v,
            [v](TInfoDocTransfert &d, TGridDataController *, int r) { return LireEcheancierLigne(v, d, r); },
            false);
    } else if (focus >= 0) {
        TInfoDocTransfert d;
        if (LireEcheancierLigne(v, d, focus))
            docs.append(d);
    }
    TListeEcheanciersInfoParams *p = GetInfoParams();
    p->SetSelectedCode(docs);
    // Id and number describe the focused row, even when other rows are ticked: with 2 and 5 ticked
    // and the focus on 7, the selection holds 2 and 5 but Id and Numfact come from 7. Without a
    // focus both are reset, so no earlier choice remains in the params.
    p->SetId(focus >= 0 ? v->GetGuidByColName(QStringLiteral("id"), focus) : TGUID::Empty());
    p->Numfact = focus >= 0 ? v->GetValueByColName(QStringLiteral("NUMFACT"), focus).toString() : QString();
    // The base method comes last, when the params already hold the complete selection for it to
    // work with.
    TFrBasekvSqlGrid::BoutonOk();
}

void TFrKvListeEcheanciers::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode);
}

void TFrKvListeEcheanciers::NouveauDocument(const TGUID &ACodeCat) {
    GetNewDocument(ACodeCat);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeEcheanciers::TFoKvListeEcheanciers(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des documents échéanciers"));
}

TFrBaseFicheClass TFoKvListeEcheanciers::GetFrameClass(const TCustomInfoParams *) {
    // The params are ignored because one frame serves both sides; typecli sets the title, lookups
    // and layout inside it.
    return FrameClassOf<TFrKvListeEcheanciers>();
}

namespace {
// An object at namespace scope is constructed during static initialisation, so the window is
// registered without an explicit call from elsewhere. The identifier is the key it is known by and
// must stay unique and unchanged.
const TInscription gInscription([] {
    InscrireFenetre("{E6D7F3FC-7EBB-4818-B501-CCBAAE7FECA1}", FormeClasseOf<TFoKvListeEcheanciers>(),
                    InfoParamsClassOf<TListeEcheanciersInfoParams>(), true);
});
} // namespace
