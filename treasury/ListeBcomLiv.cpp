/*
 * Shows customer or supplier orders in one grid and the article lines of the focused order in a
 * second grid below it. Filter controls write into a shared parameter object, which is turned into
 * a JSON argument for two server functions, one per grid. A refresh fills the order grid, then
 * reads the focused row's id into FCodeFact, and that id drives the detail query; moving the focus
 * repeats the second half alone. Controls are built in the constructor, connected to the database
 * and their query parameters before the base creation runs, and preset under a change guard before
 * the first fill. Actions on the rows go through helpers shared with the other document lists.
 */
#include "treasury/ListeBcomLiv.h"
#include "treasury/ActionsDocuments.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/FrameRoutines.h"
#include "framework/IndiceCompte.h"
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
#include "treasury/ListeFactures.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>
#include <any>

namespace {

// Both statements take one placeholder, a JSON object built by ParametreSuiviCommandes or
// ParametreDetailCommande. LoadParams binds it under the name "param", so a renamed placeholder
// must be changed there too.
const char *const SqlSuiviCommandes = "SELECT * FROM docboncommandeliv(:param)";
const char *const SqlDetailCommande = "SELECT * FROM docbcomartdetail(:param)";

// :typex receives the Genre of the parameters: 1 lists the categories of type 29, any other value
// those of type 30. The add menu and the notifications choose between the same two numbers. The
// lines must stay separated by "\r\n", because ConstruireFiltres splits the text on exactly that
// pair.
const char *const SqlCategoriesCommandes = "SELECT CF.id AS CODE, CF.CATEGORIE\r\n"
                                           "FROM CATFACTURE CF\r\n"
                                           "WHERE CF.TYPEX = CASE WHEN :typex = 1 THEN 29 ELSE 30 END\r\n"
                                           "ORDER BY CF.CATEGORIE";

// Amounts keep two decimals while quantities show up to three and drop trailing zeros: 2.5 reads
// 2.50 as an amount and 2.5 as a quantity.
const QString FormatMontantSuivi = QStringLiteral("#,0.00");
const QString FormatQuantiteSuivi = QStringLiteral("#,0.###");

// Slots of the layout store.
constexpr int SlotSuiviVisibilite = 3;
// Both slot numbers are written in the save handler set by the constructor, and read back in
// Initialisation and StockerFiltres. Giving a slot another number would make the lists read an
// index saved for something else.
constexpr int SlotSuiviCatTiers = 4;

// Creates a column whose name is the grid's object name followed by the field, for example ViewBL
// and QUNTREST giving "ViewBLQUNTREST". The ColByName lookups rebuild names this way, so the grid
// must have its object name before its first column is made. AShown is the initial visibility;
// AOffered tells whether the user may bring the column in through customization. Captions go
// through fromUtf8 because they contain accents.
TGridColumn *ColonneSuivi(TKv7PgSqlGridView *AView, const char *AField, const char *ACaption, bool AShown,
                          bool AOffered = true) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + QLatin1String(AField));
    c->SetCaption(QString::fromUtf8(ACaption));
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

// One format serves the cells and the three totals, so a sum reads like the values above it. It is
// meant for columns whose values can be added: the rate column, for one, is set up without it.
void SommeSuivi(TGridColumn *c, const QString &AFormat) {
    c->SetDisplayFormat(AFormat);
    c->SetAlignment(TGridAlign::Right);
    c->SetFooterSummary(TGridSummaryKind::Sum, AFormat);
    c->SetGroupSummary(TGridSummaryKind::Sum, AFormat);
    c->SetGroupFooterSummary(TGridSummaryKind::Sum, AFormat);
}

// Builds a chooser that shows AEditField but identifies its row by CODE, so the chosen key can go
// straight into a GUID parameter. AColonnes gives field, title and initial visibility for each
// column. The storing name joins the two names, as in "ClientsRAISONSOCIALE", which keeps the
// choosers of this frame apart in the store. The statement, database and query parameters are
// still to be set by the caller.
Tkv7ComboGrid *ChoixSuivi(QWidget *AOwner, const char *AName, const char *AEditField, const char *AHint,
                          std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setToolTip(QString::fromUtf8(AHint));
    c->setMinimumWidth(200);
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = QLatin1String(AEditField);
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

// Reads the GUID attached to a menu entry. A sender that is no bar item, or whose data holds
// something else, gives the empty GUID, which the callers take as nothing to do.
TGUID GuidEntreeMenu(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return TGUID::Empty();
    // The pointer form of any_cast returns null on another type, where the reference form would
    // throw.
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()))
        return g->Id;
    return TGUID::Empty();
}

// Tells the shared document helpers which columns of the order grid to read. All four must exist
// in ConstruireColonnes, even those the user cannot display.
TColonnesDocuments ColonnesCommandes() {
    return {QStringLiteral("id"), QStringLiteral("CODECAT"), QStringLiteral("CODECLI"),
            QStringLiteral("CATFACTURE")};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TBcomLivInfoParams::TBcomLivInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_DOCUMENT;
    FindexAccList = TSTRL_LIST;
}

// The base part is copied from any parameter object, the order filters only from one of this
// class; with another kind they keep their present values.
void TBcomLivInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TBcomLivInfoParams *>(&info)) {
        codecli = p->codecli;
        codeart = p->codeart;
        catcli = p->catcli;
        AfficheBc = p->AfficheBc;
        Numfact = p->Numfact;
    }
}

// Only TypeX counts: two sets that differ by client, article or visibility still compare as equal.
bool TBcomLivInfoParams::Compare(const TCustomInfoParams &info) const {
    return info.TypeX() == TypeX();
}

// Sets a field by its name, case ignored. Names not known here go on to the base with their
// original spelling.
void TBcomLivInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    // A pointer to member lets the three GUID fields share one conversion; left null, it means
    // that the name is none of them and the remaining tests go on.
    TGUID TBcomLivInfoParams::*guid = nullptr;
    if (nom == QLatin1String("codecli"))
        guid = &TBcomLivInfoParams::codecli;
    else if (nom == QLatin1String("codeart"))
        guid = &TBcomLivInfoParams::codeart;
    else if (nom == QLatin1String("catcli"))
        guid = &TBcomLivInfoParams::catcli;
    if (guid)
        this->*guid = VarVersGuid(AValeur);
    else if (nom == QLatin1String("affichebc"))
        AfficheBc = AValeur.toInt();
    else if (nom == QLatin1String("numfact"))
        Numfact = AValeur.toString();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// Turns the filters into the order function's argument. Filters that are not set are sent too, as
// empty GUIDs or zero values, so the set of keys is the same at each call. Dates travel as
// doubles, and typeaffich is the index of the visibility choice: 0 for all orders, 1 for those not
// yet satisfied, 2 for those fully satisfied.
IKvPgJsonParamsPtr ParametreSuiviCommandes(const TBcomLivInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("typeclis"), kjtInteger, int32_t(p.Genre()))
        .Add(QStringLiteral("codeclis"), kjtGuid, p.codecli)
        .Add(QStringLiteral("catclis"), kjtGuid, p.catcli)
        .Add(QStringLiteral("catfacts"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("codearts"), kjtGuid, p.codeart)
        .Add(QStringLiteral("mags"), kjtGuid, p.mag())
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("typeaffich"), kjtInteger, int32_t(p.AfficheBc));
    return j;
}

// AFact is passed separately because the focused order is a state of the frame, not a filter. The
// article filter goes along with it, so the server knows both the order and the article the list
// was narrowed to.
IKvPgJsonParamsPtr ParametreDetailCommande(const TBcomLivInfoParams &p, const TGUID &AFact) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("codefact"), kjtGuid, AFact)
        .Add(QStringLiteral("codearts"), kjtGuid, p.codeart)
        .Add(QStringLiteral("typeclis"), kjtInteger, int32_t(p.Genre()))
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode());
    return j;
}

// ---------------------------------------------------------------------------------------------
// Construction

TfrKvListeBcomLiv::TfrKvListeBcomLiv(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TBcomLivInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlSuiviCommandes)});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireDetail();
    // This has to follow ConstruireDetail: the popup menu built here is attached to both grids, so
    // FViewBL must already exist.
    ConstruireBarre();
    // Customers and suppliers keep their own layouts and filters, under the kind.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        // The kind takes the first 32 bits of an otherwise empty GUID, so Genre 1 differs from the
        // empty GUID by that field alone. It is read at each call, which lets the parameters be
        // set after the constructor has run.
        cat = TGUID::Empty();
        cat.D1 = uint32_t(GetInfoParams()->Genre());
    };
    // The handler already in place is copied and called first, then the two filter indexes are
    // added. Assigning without this copy would drop whatever the base saves.
    auto sauver = kvSt()->OnSaveValues;
    kvSt()->OnSaveValues = [this, sauver](QObject *s) {
        if (sauver)
            sauver(s);
        kvSt()->Setidx(SlotSuiviVisibilite, FcbAffBcoml->ItemIndex());
        kvSt()->Setidx(SlotSuiviCatTiers, FCatClient->ItemIndex());
    };
    // The capture takes the present handler before the assignment replaces it, so the list's own
    // reaction still runs, ahead of the detail refresh.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { viewFocusedRecordChanged(); });
    };
}

// The two handlers capture this frame. They are detached here so that a grid still alive while the
// rest is torn down cannot call into a frame whose own part is already destroyed.
TfrKvListeBcomLiv::~TfrKvListeBcomLiv() {
    if (view())
        view()->OnFocusedRecordChanged = nullptr;
    if (FViewBL)
        FViewBL->OnCellDblClick = nullptr;
}

// Some columns carry data for the code and not for the user: id, CODECAT and CODECLI are read by
// the actions, the rights and the selection. These are created hidden and kept out of
// customization, so removing one as unused on screen would break a lookup by name.
void TfrKvListeBcomLiv::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    FitemKey = ColonneSuivi(v, "id", "id", false, false);
    ColonneSuivi(v, "CATFACTURE", "Cat document", false);
    ColonneSuivi(v, "CODECLIENT", "Code tièrs", true)->SetWidth(90);
    ColonneSuivi(v, "RAISONSOCIALE", "Raison sociale", true)->SetWidth(220);
    ColonneSuivi(v, "NUMFACT", "N° doc", true)->SetWidth(110);
    TGridColumn *date = ColonneSuivi(v, "DATEFACT", "Date doc", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(100);
    SommeSuivi(ColonneSuivi(v, "REMISE", "Remise", false), FormatMontantSuivi);
    SommeSuivi(ColonneSuivi(v, "MONTANTHT", "Montant ht", true), FormatMontantSuivi);
    ColonneSuivi(v, "TVA", "TVA", false)->SetDisplayFormat(FormatMontantSuivi);
    SommeSuivi(ColonneSuivi(v, "TIMBRE", "Timbre", false), FormatMontantSuivi);
    SommeSuivi(ColonneSuivi(v, "TTC", "Ttc", true), FormatMontantSuivi);
    ColonneSuivi(v, "CATREGLEMENT", "cat règlement", false);
    ColonneSuivi(v, "MODEREGLEMENT", "Lib règlement", true)->SetWidth(120);
    SommeSuivi(ColonneSuivi(v, "MONTANTPAYE", "Montant payé", true), FormatMontantSuivi);
    TGridColumn *groupe = ColonneSuivi(v, "GROUPE", "N° grp", true);
    groupe->SetDisplayFormat(QStringLiteral("0"));
    groupe->SetAlignment(TGridAlign::Right);
    TGridColumn *taux = ColonneSuivi(v, "TAUX", "Taux %", true);
    // An editor kind of its own: the grid leaves its format as it is instead of typing it from the
    // field.
    taux->SetEditorKind(TGridEditorKind::Calc);
    taux->SetDisplayFormat(QStringLiteral("#,0.00%"));
    taux->SetAlignment(TGridAlign::Right);
    ColonneSuivi(v, "MAG", "Magasin", false);
    ColonneSuivi(v, "VERROU", "Verrou", false)->SetEditorKind(TGridEditorKind::CheckBox);
    ColonneSuivi(v, "NOMGEN", "Nom générique", false);
    ColonneSuivi(v, "CODEREGLEMENT", "", false, false);
    ColonneSuivi(v, "CODECAT", "", false, false);
    ColonneSuivi(v, "CODECLI", "", false, false);
    ColonneSuivi(v, "PAYREMISE", "Remise art", false, false);
    ColonneSuivi(v, "CODECATPAYREM", "", false, false);
    ColonneSuivi(v, "TYPEFACT", "", false, false);
    const std::pair<const char *, const char *> caches[] = {
        {"TARIF", "Tarif"}, {"NOCESSION", "Session ctrl"}, {"CATCLIENT", "Cat tièrs"}};
    for (const auto &[f, c] : caches)
        ColonneSuivi(v, f, c, false);
    ColonneSuivi(v, "TYPECLI", "Type tièrs", false, false);
    ColonneSuivi(v, "CODECATCLI", "", false, false);
    const std::pair<const char *, const char *> tiers[] = {{"ADRESSE", "Adresse"},
                                                           {"VILLE", "Ville"},
                                                           {"COMMUNE", "Commune"},
                                                           {"REGCOM", "Reg com"},
                                                           {"MATFISCAL", "Nif"},
                                                           {"ARTIMPOS", "Art impose"},
                                                           {"R1", "R1"},
                                                           {"R2", "R2"},
                                                           {"CPNUMERO", "Compta compte"},
                                                           {"CPAUXILIER", "Compta aux"},
                                                           {"IDUSER", "Utilisateur"}};
    for (const auto &[f, c] : tiers)
        ColonneSuivi(v, f, c, false);
    for (const auto &[f, c] :
         {std::pair{"DATECREATION", "Date création"}, std::pair{"DATEMODIF", "Date modif"}})
        ColonneSuivi(v, f, c, false)->SetEditorKind(TGridEditorKind::Date);
    ColonneSuivi(v, "NOEUD", "Noeud", false);
    ColonneSuivi(v, "COMMERCIAL", "", false, false);
    const std::pair<const char *, const char *> fin[] = {{"NOMCOMM", "Commerciale"},
                                                         {"OFFREVALIDITE", "Validité offre"},
                                                         {"DELAILIVRAISON", "Délai livraison"},
                                                         {"MODELIVRAISON", "Mode livraison"},
                                                         {"ADRESSELIVRAISON", "Adresse livraison"}};
    for (const auto &[f, c] : fin)
        ColonneSuivi(v, f, c, false);
    // The name of the account over each account number.
    IndiceCompte().Brancher({v->ColByName(v->objectName() + QStringLiteral("CPNUMERO"))});
    v->DataController()->Options().GroupsAlwaysExpanded = true;
    GrilleEnConsultation(v);
}

// Builds the grid of article lines without opening it: its query needs FCodeFact, which
// ActualiserDetail sets.
void TfrKvListeBcomLiv::ConstruireDetail() {
    // Added before the grid's item so that it lies between the orders and their lines.
    GrpRoot()->AddSplitter(QStringLiteral("SplitterViewBL"));
    FViewBL = new TKv7PgSqlGridView(this);
    FViewBL->setObjectName(QStringLiteral("ViewBL"));
    TLayoutItem *item = GrpRoot()->AddItem(QStringLiteral("ItmViewBL"), FViewBL);
    item->SetShowCaption(false);
    FViewBL->SetSQL({QString::fromLatin1(SqlDetailCommande)});
    TKv7PgSqlGridView *d = FViewBL;
    // Never offered to the user, but needed: ViewBLDblClick reads it to tell the editor which
    // article was double-clicked.
    ColonneSuivi(d, "CODE", "", false, false);
    ColonneSuivi(d, "NUMFACT", "N° doc", true)->SetWidth(110);
    ColonneSuivi(d, "CODEARTICLE", "Code art", true)->SetWidth(100);
    ColonneSuivi(d, "REFERENCE", "Référence", false);
    ColonneSuivi(d, "DESIGNATION", "Désignation", true)->SetWidth(260);
    ColonneSuivi(d, "UNITE", "Unité", false);
    for (const auto &[f, c] : {std::pair{"QUNTCOMM", "Qt Comm"}, std::pair{"QUNTLIVRE", "Qt livrée"},
                               std::pair{"QUNTREST", "Qt rest"}}) {
        TGridColumn *q = ColonneSuivi(d, f, c, true);
        q->SetWidth(90);
        SommeSuivi(q, FormatQuantiteSuivi);
    }
    // The lines are for consultation, so all four ways of changing them are turned off.
    TGridOptionsData &o = d->OptionsData();
    o.Editing = false;
    o.Inserting = false;
    o.Deleting = false;
    o.Appending = false;
    TGridOptionsSelection &s = d->OptionsSelection();
    s.MultiSelect = true;
    s.CheckBoxDataRows = true;
    // Multiple selection is set on the data controller as well as in the view's selection options
    // above; keep the two in step.
    d->DataController()->Options().MultiSelect = true;
    d->FilterRow().Visible = true;
    d->FilterRow().InfoText = QStringLiteral("Cliquer ici pour appliquer un filtre");
    d->FindPanel().InfoText = QStringLiteral("Chercher");
    d->Navigator().Visible = true;
    d->Navigator().InfoPanelVisible = true;
    d->Navigator().InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    d->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    d->OptionsView().Footer = true;
    // The options above are changed through references, so the grid is notified once, after the
    // last of them.
    d->OptionsChanged();
    d->OnCellDblClick = [this](TGridTableView *, int, TGridColumn *) {
        TraiterAction([this] { ViewBLDblClick(); });
    };
}

// Lays the filters out in three vertical groups side by side: dates, then document criteria, then
// third party and article. The handlers are attached at the very end, so adding entries to the
// boxes here cannot trigger a refresh of a frame still under construction.
void TfrKvListeBcomLiv::ConstruireFiltres() {
    FPanneau = GrpRoot()->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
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
    TLayoutControl *lc = LayoutBase();
    // The date editors come from the base and are moved, not rebuilt, so Datedeb() and DateFin()
    // still refer to the controls on screen. A layout without one of these items is left as it is.
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb")))
        deb->Parent()->MoveTo(deb, c1);
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, c1);

    FCatfactcombo =
        ChoixSuivi(this, "Catfactcombo", "CATEGORIE", "Choisir une catégorie des documents achats ventes",
                   {{"CATEGORIE", "Catégorie", true}});
    c2->AddItem(QStringLiteral("itmCatfact"), FCatfactcombo, QStringLiteral("Document"));
    FCatClient = new TKvComboBox(this);
    FCatClient->setObjectName(QStringLiteral("CatClient"));
    FCatClient->setToolTip(QStringLiteral("Choix d'une catégorie de tièrs"));
    c2->AddItem(QStringLiteral("itmCatClient"), FCatClient, QStringLiteral("Cat Tièrs"));
    FClients = ChoixSuivi(this, "Clients", "RAISONSOCIALE", "Choisir un tièrs pour voir ces documents ",
                          {{"RAISONSOCIALE", "Tiers", true},
                           {"CATEGORIE", "Catégorie", false},
                           {"CODECLIENT", "Code", false},
                           {"ADRESSE", "Adresse", false},
                           {"VILLE", "Ville", false}});
    c3->AddItem(QStringLiteral("itmClients"), FClients, QStringLiteral("Tiers"));
    FArticles = ChoixSuivi(this, "Articles", "DESIGNATION",
                           "Choisir un article pour voir les documents qui le contiennent",
                           {{"CODEARTICLE", "Code", true},
                            {"DESIGNATION", "Désignation", true},
                            {"UNITE", "Unité", true},
                            {"CATEGORIE", "Catégorie", false},
                            {"REFERENCE", "Référence", false}});
    c3->AddItem(QStringLiteral("itmArticles"), FArticles, QStringLiteral("Choix article"));
    FcbAffBcoml = new TKvComboBox(this);
    FcbAffBcoml->setObjectName(QStringLiteral("cbAffBcoml"));
    FcbAffBcoml->setToolTip(QStringLiteral("Choisir la visibilté des bons de commande"));
    // The position of an entry is its value: the index is stored in AfficheBc and sent to the
    // server as typeaffich. Inserting or reordering entries would change the meaning of filters
    // already saved; the number at the start of each text repeats the index.
    for (const char *t :
         {"0.- Tous les Bons ", "1.- Les bons non encore satisfaits", "2.- Les bons totalement satisfaits"})
        FcbAffBcoml->AddItem(QString::fromUtf8(t));
    c2->AddItem(QStringLiteral("itmAffBcoml"), FcbAffBcoml, QStringLiteral("Visibilté des bc"));

    // The chooser takes its statement as a list of lines, hence the split on the separator used in
    // the constant.
    FCatfactcombo->Properties().SQL =
        QString::fromLatin1(SqlCategoriesCommandes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Third parties and articles use the invoice list's statements. Their :typeoper parameter is
    // supplied by the callbacks set in CreateFrame.
    FClients->Properties().SQL = TFrKvListeFactures::SqlChoixTiers();
    FArticles->Properties().SQL = TFrKvListeFactures::SqlChoixArticles();

    SurChangement(FCatClient->OnEditValueChanged, [this] { CatClientPropertiesEditValueChanged(); });
    SurChangement(FcbAffBcoml->OnEditValueChanged, [this] { cbAffBcomlPropertiesEditValueChanged(); });
    SurChoix(FCatfactcombo, [this](bool e) { CatfactcomboPropertiesSelectRecord(e); });
    SurChoix(FClients, [this](bool e) { ClientsPropertiesSelectRecord(e); });
    SurChoix(FArticles, [this](bool e) { ArticlesPropertiesSelectRecord(e); });
}

// The same button objects serve the bar and the context menu, so a change to an item's state
// applies to both places.
void TfrKvListeBcomLiv::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtAjouter = new TBarSubItem(bm, QStringLiteral("btAjouter"));
    FbtAjouter->SetCaption(QStringLiteral("Ajouter"));
    FbtAjouter->SetHint(QStringLiteral("Ajouter un nouveau document achat ou vente"));
    FbtTransfer = new TBarSubItem(bm, QStringLiteral("btTransfer"));
    FbtTransfer->SetCaption(QStringLiteral("Transférer"));
    FbtTransfer->SetHint(QStringLiteral("Copier les documents sélectionés dans un nouveau document  "));
    // The transfer entries depend on the rows concerned at that moment, so they are rebuilt each
    // time the menu is about to open. The add menu depends only on the kind and is filled once per
    // Initialisation.
    connect(FbtTransfer->Menu(), &QMenu::aboutToShow, this,
            [this] { TraiterAction([this] { btTransferPopup(); }); });
    FbtEdit = NouveauBouton("btEdit", "Editer", "Editer les documents", [this] { btEditClick(); });
    Fupdblnf = NouveauBouton("updblnf", "Maj liaisons", "Mise à jour liaisons bons de commandes / livraisons",
                             [this] { updblnfClick(); });
    // Not on the bar: the same operation, for the rights editor and the menus.
    Fgrpblfact =
        NouveauBouton("grpblfact", "Générer Grp", "Construction des groupes BL-FACT & BC-LIivraisons",
                      [this] { grpblfactClick(); });
    bar->AddItem(FbtAjouter, true);
    bar->AddItem(FbtTransfer);
    bar->AddItem(FbtEdit);
    // The list's refresh, reset and full screen stay where the list base put them, first: the
    // orders' actions follow them and the least used one goes out of sight first on a small screen.
    bar->AddItem(Fupdblnf, true);

    FPopup = new TBarPopupMenu(bm, QStringLiteral("PopupSuivi"));
    FPopup->AddItem(FbtAjouter);
    FPopup->AddItem(FbtTransfer);
    FPopup->AddItem(FbtEdit);
    // These items are found by name in the bar manager; a name it does not have is left out of the
    // menu.
    for (const char *n : {"PrintView", "ExportCsv", "ExportToExcel", "bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopup->AddItem(item, QLatin1String(n) == QLatin1String("PrintView") ||
                                      QLatin1String(n) == QLatin1String("bActualiser"));
    // Both grids get the same menu. Its edit and transfer actions work on the order grid even when
    // the menu is opened over the article lines.
    for (TKv7PgSqlGridView *g : {view(), FViewBL})
        MenuContextuelGrille(this, g, FPopup);
}

// ---------------------------------------------------------------------------------------------
// Creation

int TfrKvListeBcomLiv::TypeOperArticles() const {
    // The registry translates 1 for customers or 3 for suppliers into the operation type that the
    // article chooser filters on. Note that these are not the Genre values.
    return TMetadataRegistry::GetInstance()->GetOperTypeDocArt(GetInfoParams()->Clients() ? 1 : 3);
}

// The order matters: the choosers get their database, store and parameter callbacks first, so
// whatever the base creation opens finds them ready. The presets follow, and the first fill comes
// last, once the filters are in place.
void TfrKvListeBcomLiv::CreateFrame() {
    TKvPgDataBase *db = GetFactDatabase();
    for (Tkv7ComboGrid *c : {FCatfactcombo, FClients, FArticles}) {
        c->Properties().SetDatabase(db);
        c->Properties().SetKvPropStore(kvSt());
    }
    FViewBL->SetDatabase(db);
    // The callbacks run when a chooser prepares its query, so they read the kind at that time and
    // not a value fixed at creation.
    FCatfactcombo->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("typex"))->SetAsInteger(GetInfoParams()->Genre());
    };
    FClients->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
        // The same pair, 301 for customers and 302 for suppliers, is used for the third-party
        // categories in Initialisation; the two must agree or the client and category choices
        // would cover different kinds.
        q.ParamByName(QStringLiteral("typeoper"))->SetAsInteger(GetInfoParams()->Clients() ? 301 : 302);
    };
    FArticles->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("typeoper"))->SetAsInteger(TypeOperArticles());
    };
    TFrBasekvSqlGrid::CreateFrame();
    {
        // Presetting a chooser must not count as a choice by the user, which would refresh the
        // list once per control. The braces end the guard before the first real fill below.
        const TDataChgGuard garde(CompteurDataChg());
        const TBcomLivInfoParams *p = GetInfoParams();
        const std::tuple<Tkv7ComboGrid *, const char *, TGUID> presets[] = {
            {FClients, "itmClients", p->codecli}, {FCatfactcombo, "itmCatfact", p->CodeCat()}};
        for (const auto &[c, item, g] : presets) {
            // A chooser whose item is absent or hidden is not preset, but its parameter still
            // filters the list, since the JSON is built from the parameters and not from the
            // controls.
            TLayoutItem *it = LayoutBase()->FindItem(QLatin1String(item));
            if (it && it->Visible() && !g.IsEmpty())
                c->SetKeyFieldValue(GUIDToString(g));
        }
        if (!p->codeart.IsEmpty())
            FArticles->SetKeyFieldValue(GUIDToString(p->codeart));
    }
    // Must be set before the call: Actualiser puts it back to false after a fill.
    FirstActualise = true;
    Actualiser(GetInfoParams()->Id());
}

// Brings the controls in line with the parameters, under the guard so that the handlers do not
// answer. Values returned or corrected here are written back, so that the query and the screen
// agree.
void TfrKvListeBcomLiv::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    TBcomLivInfoParams *p = GetInfoParams();
    const int typeoper = p->Clients() ? 301 : 302;
    // The stored index of this filter serves for the default, and the category that the filling
    // settles on is kept as the parameter.
    p->catcli = infostock.remplissage_CatCli(
        FCatClient, DefautFiltreListe(kvSt()->idx(SlotSuiviCatTiers), QStringLiteral("catcli")), p->catcli,
        typeoper, true);
    // A negative value means that no visibility was chosen yet and becomes 0, all orders.
    if (p->AfficheBc < 0)
        p->AfficheBc = 0;
    // The index is capped at the last entry: with three entries, a stored 5 would select entry 2
    // instead of an index that does not exist.
    FcbAffBcoml->SetItemIndex(std::min(p->AfficheBc, FcbAffBcoml->ItemCount() - 1));
    // Emptied first, so that running Initialisation again does not pile new entries onto the old
    // ones.
    FbtAjouter->Clear();
    RemplirMenuCategoriesDocuments(p->Clients() ? 29 : 30, FbtAjouter, [this](QObject *s) {
        TraiterAction([this, s] {
            // The state is tested again at the click: an entry that is disabled or carries no
            // category creates nothing.
            const auto *item = qobject_cast<TBarItem *>(s);
            const TGUID cat = GuidEntreeMenu(s);
            if (item && item->Enabled() && !cat.IsEmpty())
                NouveauDocument(cat);
        });
    });
}

// One routine for both directions: ARestore tells the helpers whether to read the filters back or
// store them, and the value they return becomes the parameter. The member pointers let the three
// GUID filters share the same call.
void TfrKvListeBcomLiv::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TBcomLivInfoParams *p = GetInfoParams();
    for (const auto &[nom, champ] : {std::pair{"codecli", &TBcomLivInfoParams::codecli},
                                     std::pair{"codeart", &TBcomLivInfoParams::codeart},
                                     std::pair{"catcli", &TBcomLivInfoParams::catcli}})
        p->*champ = FiltreListeGuid(QLatin1String(nom), p->*champ, ARestore);
    // When restoring, the index saved with the layout is handed over as well; when storing, -1
    // takes its place.
    p->AfficheBc = FiltreListeEntier(QStringLiteral("AfficheBc"), p->AfficheBc, ARestore,
                                     ARestore ? kvSt()->idx(SlotSuiviVisibilite) : -1);
}

// The two callbacks build their JSON when the query needs it, from the current parameters and the
// current FCodeFact. A handler therefore only has to change a value and refresh, with no need to
// bind again.
void TfrKvListeBcomLiv::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreSuiviCommandes(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param"));
    });
    FViewBL->NeedParam([this](TKvPgSql &q) {
        ParametreDetailCommande(*GetInfoParams(), FCodeFact)->ApplyTo(&q, QStringLiteral("param"));
    });
}

// Returns the position of the order date column, or -1 when the grid has no such column.
int TfrKvListeBcomLiv::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(view()->objectName() + QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

// Listens only to documents of the kind shown, 29 for customers and 30 for suppliers, so changes
// on the other side do not refresh this list.
void TfrKvListeBcomLiv::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->Clients() ? 29 : 30, TGUID::Empty(), {6});
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TfrKvListeBcomLiv::Actualiser(const TGUID &AId) {
    // With flgError set, the order grid is left untouched, but the detail below is still brought
    // in line with the focused row. Otherwise the fill runs with a step before it, for the title
    // and the filter highlights, and a step after it, for the rights.
    const TBcomLivInfoParams *p = GetInfoParams();
    if (!p->flgError) {
        TEtapesRemplissage etapes;
        etapes.Avant = [&] {
            SetTitleForm(p->Clients() ? QStringLiteral("Suivi des commandes clients")
                                      : QStringLiteral("Suivi des commandes fournisseurs"));
            MasquerGroupesVides(FPanneau);
            // A filter is highlighted when it narrows the list: a date above zero, a GUID that is
            // not empty, a visibility other than entry 0.
            SurlignerFiltre(Datedeb(), p->Datedeb > 0);
            SurlignerFiltre(DateFin(), p->DateFin > 0);
            SurlignerFiltre(FCatfactcombo, !p->CodeCat().IsEmpty());
            SurlignerFiltre(FCatClient, !p->catcli.IsEmpty());
            SurlignerFiltre(FClients, !p->codecli.IsEmpty());
            SurlignerFiltre(FArticles, !p->codeart.IsEmpty());
            SurlignerFiltre(FcbAffBcoml, p->AfficheBc > 0);
        };
        etapes.Apres = [this] {
            // The rights depend on the category of the documents, so they are applied after the
            // fill, through the column's index. Without that column the step is skipped.
            if (TGridColumn *c = view()->ColByName(view()->objectName() + QStringLiteral("CODECAT")))
                AppliquerDroitsBarre(c->Index());
        };
        etapes.ColonneId = QStringLiteral("id");
        RemplirGrille(AId, QStringLiteral("TfrKvListeBcomLiv"), etapes);
        FirstActualise = false;
    }
    // Called outright and not left to the focus event, because a refill can keep the focus on the
    // same row while that order's lines have changed.
    ActualiserDetail();
}

void TfrKvListeBcomLiv::ActualiserDetail() {
    // A load still under way is completed first, since the focused row and its id are read just
    // below.
    if (EnChargement())
        TerminerChargement();
    const int r = view()->DataController()->FocusedRecordIndex();
    // Must be set before FillGrid, whose parameter callback reads it. With no focused row the
    // index is negative and the code becomes empty.
    FCodeFact = r >= 0 ? view()->GetGuidByColName(QStringLiteral("id"), r) : TGUID::Empty();
    // With no order there is nothing to detail, and closing the query keeps the previous order's
    // lines from staying on screen.
    if (FCodeFact.IsEmpty()) {
        FViewBL->CloseSql();
        return;
    }
    try {
        FViewBL->FillGrid();
    } catch (...) {
        // After a failed query the detail is closed so that it does not show another order's
        // lines, then the error goes on to the caller.
        FViewBL->CloseSql();
        throw;
    }
}

// Focus moves caused by the program are ignored; the code that refreshes the list updates the
// detail itself.
void TfrKvListeBcomLiv::viewFocusedRecordChanged() {
    if (flgDataChg())
        return;
    ActualiserDetail();
}

// ---------------------------------------------------------------------------------------------
// Filters

void TfrKvListeBcomLiv::CatfactcomboPropertiesSelectRecord(bool AEffacement) {
    ChoixCategorie(FCatfactcombo, AEffacement);
}

void TfrKvListeBcomLiv::CatClientPropertiesEditValueChanged() {
    // This filter passes its layout slot as well, because unlike the third-party and article
    // choosers its index is saved with the layout.
    ComboGuid(FCatClient, &TBcomLivInfoParams::catcli, SlotSuiviCatTiers);
}

void TfrKvListeBcomLiv::ClientsPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FClients, &TBcomLivInfoParams::codecli, AEffacement);
}

void TfrKvListeBcomLiv::ArticlesPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FArticles, &TBcomLivInfoParams::codeart, AEffacement);
}

void TfrKvListeBcomLiv::cbAffBcomlPropertiesEditValueChanged() {
    // A negative index means that no entry is selected, and is not taken as a filter value.
    if (flgDataChg() || FcbAffBcoml->ItemIndex() < 0)
        return;
    TBcomLivInfoParams *p = GetInfoParams();
    // Selecting the entry already in force would only run the same query again.
    if (p->AfficheBc == FcbAffBcoml->ItemIndex())
        return;
    p->AfficheBc = FcbAffBcoml->ItemIndex();
    // Qualified because the Actualiser of this class, which takes an id, hides the base one called
    // here without arguments.
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Actions

bool TfrKvListeBcomLiv::OnDoubleClick() {
    // Double-click follows the Edit button: when the button is hidden or disabled, nothing opens
    // and false is returned.
    if (FbtEdit->Visible() == ivNever || !FbtEdit->Enabled())
        return false;
    // Captured by value, so every document opened by this action receives the same article. With
    // no article filter it is the empty GUID.
    const TGUID article = GetInfoParams()->codeart;
    return OuvrirDocumentsListe(view(), ColonnesCommandes(),
                                [this, article](const TGUID &d) { OuvrirDocument(d, article); });
}

void TfrKvListeBcomLiv::btEditClick() {
    OnDoubleClick();
}

// Opens the order shown in the detail, with the double-clicked line's article instead of the
// article filter. The document comes from FCodeFact, the order whose lines are displayed.
void TfrKvListeBcomLiv::ViewBLDblClick() {
    const int r = FViewBL->DataController()->FocusedRecordIndex();
    if (r < 0 || FCodeFact.IsEmpty())
        return;
    OuvrirDocument(FCodeFact, FViewBL->GetGuidByColName(QStringLiteral("CODE"), r));
}

// Each entry carries a link category, and the category of the document to create is derived from
// it. An entry without a target stops there; otherwise the rows are read at the click, not when
// the menu was built.
void TfrKvListeBcomLiv::btTransferPopup() {
    RemplirMenuTransfert(FbtTransfer, view(), ColonnesCommandes(), [this](QObject *s) {
        TraiterAction([this, s] {
            const TGUID lien = GuidEntreeMenu(s);
            const TGUID cible = CategorieCibleLien(lien);
            if (cible.IsEmpty())
                return;
            TRemplirGrilleCode<TInfoDocTransfert> docs;
            docs.doRemplissage(view(), LecteurDocuments(view(), ColonnesCommandes()), false);
            // With no usable row, no transfer is started.
            if (!docs.isEmpty())
                TransfererDocuments(docs, cible, lien);
        });
    });
}

// Common to both link buttons; each handler passes its own, since it is that button's availability
// that decides. After confirmation the links are recomputed and the list is read again to show the
// result.
void TfrKvListeBcomLiv::RecalculerLiaisons(TBarButton *ABouton) {
    // A write started from the bar runs only while its button is offered to the user.
    if (!ABouton || ABouton->Visible() == ivNever || !ABouton->Enabled())
        return;
    if (Prompts::Confirm(QStringLiteral("Mise à jour des liaisons document\rConfirmer s.v.p ..."), pbYesNo) !=
        TPromptResult::Yes)
        return;
    RecalculerLiaisonsExercice(*GetInfoParams());
    TFrBaseFiche::Actualiser();
}

void TfrKvListeBcomLiv::updblnfClick() {
    RecalculerLiaisons(Fupdblnf);
}

void TfrKvListeBcomLiv::grpblfactClick() {
    RecalculerLiaisons(Fgrpblfact);
}

// Hands the chosen orders back to the caller. Rows without an id are refused by the reader. If
// nothing was collected, the focused row stands in: with no selection and the focus on row 4, the
// result holds that one order; with three rows selected, it holds those three.
void TfrKvListeBcomLiv::BoutonOk() {
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(
        v,
        [v](TInfoDocTransfert &d, TGridDataController *, int r) {
            d.Code = v->GetGuidByColName(QStringLiteral("id"), r);
            d.cat = v->GetGuidByColName(QStringLiteral("CODECAT"), r);
            return !d.Code.IsEmpty();
        },
        false);
    const int focus = v->FocusedRecordIndex();
    // The fallback needs a focused row; without one the list stays empty.
    if (docs.isEmpty() && focus >= 0) {
        TInfoDocTransfert d;
        d.Code = v->GetGuidByColName(QStringLiteral("id"), focus);
        d.cat = v->GetGuidByColName(QStringLiteral("CODECAT"), focus);
        if (!d.Code.IsEmpty())
            docs.append(d);
    }
    TBcomLivInfoParams *p = GetInfoParams();
    p->SetSelectedCode(docs);
    // The single id and document number come from the focused row, independently of the selection.
    // With no focus both are cleared, so that a value from an earlier choice does not remain.
    p->SetId(focus >= 0 ? v->GetGuidByColName(QStringLiteral("id"), focus) : TGUID::Empty());
    p->Numfact = focus >= 0 ? v->GetValueByColName(QStringLiteral("NUMFACT"), focus).toString() : QString();
    // Called last, so that the parameters are complete when the base closes the choice.
    TFrBasekvSqlGrid::BoutonOk();
}

void TfrKvListeBcomLiv::OuvrirDocument(const TGUID &ACode, const TGUID &AArticle) {
    OpenDocument(ACode, AArticle);
}

void TfrKvListeBcomLiv::NouveauDocument(const TGUID &ACodeCat) {
    GetNewDocument(ACodeCat);
}

void TfrKvListeBcomLiv::TransfererDocuments(const QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat,
                                            const TGUID &ACatLien) {
    // TransfertDoc works on a local copy, so anything it does to the list does not reach the
    // caller's.
    QList<TInfoDocTransfert> sources = ADocs;
    TransfertDoc(sources, ACodeCat, TGUID(), ACatLien);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeBcomLiv::TFoKvListeBcomLiv(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des documents achats ventes"));
}

TFrBaseFicheClass TFoKvListeBcomLiv::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrKvListeBcomLiv>();
}

namespace {
// This static object is constructed at program start and links the window's identifier with its
// form and parameter classes. No other code here refers to it, yet removing it would leave the
// window unregistered; the identifier must stay unique among windows.
const TInscription gInscription([] {
    InscrireFenetre("{3C447B20-71B5-4FBD-B049-B91996A2674D}", FormeClasseOf<TFoKvListeBcomLiv>(),
                    InfoParamsClassOf<TBcomLivInfoParams>());
});
} // namespace
