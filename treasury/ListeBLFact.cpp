/*
 * Shows the rows of the database function doclienfact in a filterable grid and starts the actions
 * on them: opening, printing, exporting, transferring, settling and recomputing links. The
 * parameter object is the shared state: filter editors write into it, ParametreDocLienFact packs
 * it into one JSON argument, and LoadParams binds that argument to the grid's query. The
 * constructor builds columns, filters and bar; CreateFrame then connects the editors to the
 * database, presets them and asks for the first refresh. Initialisation reads the link types
 * before it fills the lists that depend on them. Code that changes editors does so under a
 * data-change guard, which handlers test through flgDataChg.
 */
#include "treasury/ListeBLFact.h"
#include "treasury/ActionsDocuments.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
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
#include <QtWidgets/QToolBar>
#include <any>

namespace {

// The filters travel together in the single argument :param. Adding one means a new entry in
// ParametreDocLienFact and its handling in the database function, while this text stays as it is.
const char *const SqlListe = "SELECT * FROM doclienfact(:param)";

// The document categories of the list's link categories: the target of each, then its sources,
// each with the position its documents take.
const char *const SqlCategories =
    "SELECT CF.id AS CODE, CF.CATEGORIE, CLF.GRPOS, CLF.id AS CODELIEN\r\n"
    "FROM CATLIENFACTURE CLF\r\n"
    "JOIN CATFACTURE CF ON CF.id = CLF.catfact_id\r\n"
    "WHERE CLF.typeliendoc = ANY(velmor_runtime.typeliens(:typeliens))\r\n"
    "AND (NULLIF(:catlien, '') IS NULL OR CLF.id = NULLIF(:catlien, '')::uuid)\r\n"
    "UNION\r\n"
    "SELECT CF.id AS CODE, CF.CATEGORIE, DLF.GRPOS, CLF.id AS CODELIEN\r\n"
    "FROM DOCLIENFACTURE DLF\r\n"
    "JOIN CATLIENFACTURE CLF ON CLF.id = DLF.codecat_id\r\n"
    "JOIN CATFACTURE CF ON CF.id = DLF.catfact_id\r\n"
    "WHERE CLF.typeliendoc = ANY(velmor_runtime.typeliens(:typeliens))\r\n"
    "AND (NULLIF(:catlien, '') IS NULL OR CLF.id = NULLIF(:catlien, '')::uuid)\r\n"
    "ORDER BY 4, 3 DESC, 2";

// ORDER BY 3 means the third selected column, RAISONSOCIALE, so inserting a column before it would
// change the sort. The alias CODE is required by Choix, which uses it as the key field.
const char *const SqlCommerciaux = "SELECT c.id AS CODE, c.CODECLIENT, c.RAISONSOCIALE, c.OBSERVATION\r\n"
                                   "FROM CLIENT c\r\n"
                                   "WHERE c.typex = 7 AND c.ISCOMMERCIAL = true\r\n"
                                   "AND c.datesuppression IS NULL\r\n"
                                   "ORDER BY 3";

// Shared by cell display, editing and sums, so that a total reads like the amounts it adds up.
const QString FormatMontant = QStringLiteral("#,0.00");

// Cuts a query at its CR LF pairs because the SQL property of the combo grids takes a list of
// lines. SqlCommerciaux gives five entries this way. A constant written with a bare line feed
// would stay in one piece, and empty pieces are dropped.
QStringList Lignes(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The component name is the view's object name followed by the field, while the rest of the code
// asks ColByName for the bare field. The two flags are independent: AShown sets the initial
// visibility, AOffered decides whether the user can find the column in the customization list. A
// column with both false is there for the code alone.
TGridColumn *Colonne(TKv7PgSqlGridView *AView, const QString &AField, const QString &ACaption, bool AShown,
                     bool AOffered = true) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + AField);
    c->SetCaption(ACaption);
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

// Works on an existing column, so it serves those just created as well as those fetched back by
// name.
void Montant(TGridColumn *c) {
    c->SetWidth(110);
    c->SetDisplayFormat(FormatMontant);
    c->Properties().EditFormat = FormatMontant;
    c->SetAlignment(TGridAlign::Right);
}

// Sets the same sum at three levels: the footer of the grid, the footer of a group and the group
// row itself.
void Sommes(TGridColumn *c) {
    c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    c->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    c->SetGroupSummary(TGridSummaryKind::Sum, FormatMontant);
}

// The key field is fixed to CODE, so a query given to such a combo has to return its identifier
// under that alias. Each tuple in AColonnes is a field, its title and whether the drop-down shows
// it at first.
Tkv7ComboGrid *Choix(QWidget *AOwner, const QString &AName, const QString &AEditField,
                     const QString &AStoring,
                     std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(AName);
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = AEditField;
    p.StoringName = AStoring;
    p.SetButtonClear(true);
    for (const auto &[name, title, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    return c;
}

TKvComboBox *Combo(QWidget *AOwner, const QString &AName, const QString &AHint, const QString &ATextHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(AName);
    c->setToolTip(AHint);
    c->SetTextHint(ATextHint);
    return c;
}

// The group has neither border nor caption, so that several of them side by side in a horizontal
// panel read as plain columns.
TLayoutGroup *ColonneFiltres(TLayoutGroup *APanneau, const QString &AName) {
    TLayoutGroup *g = APanneau->AddGroup(AName);
    g->SetDirection(ldVertical);
    g->SetShowBorder(false);
    g->SetShowCaption(false);
    return g;
}

// The pointer form of any_cast returns null instead of throwing when the entry holds another type
// or nothing. A sender that is no bar item, or has no TGUIDItem, therefore ends as the empty GUID,
// which the callers take as no choice.
TGUID GuidElement(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return TGUID::Empty();
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()))
        return g->Id;
    return TGUID::Empty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeBLfactInfoParams::TListeBLfactInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_DOCUMENT;
    FindexAccList = TSTRL_LIST;
}

// The base part is copied first; the fields below follow only when the source is of this class
// too, and otherwise keep their values. A filter field added to the class needs a line here, or it
// is lost whenever parameters are copied.
void TListeBLfactInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeBLfactInfoParams *>(&info)) {
        codecli = p->codecli;
        CatLienfact = p->CatLienfact;
        catcli = p->catcli;
        codereglement = p->codereglement;
        commercial = p->commercial;
        Numfact = p->Numfact;
        IsFactLie = p->IsFactLie;
        TypeLiens = p->TypeLiens;
        Title = p->Title;
    }
}

// Two parameter objects match when both are of this class and their link types are the same text,
// apart from case. Filters and dates play no part. The comparison does not parse the list, so
// "1,2" and "2,1" count as different.
bool TListeBLfactInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListeBLfactInfoParams *>(&info);
    return p && p->TypeLiens.compare(TypeLiens, Qt::CaseInsensitive) == 0;
}

// Sets a parameter from its name, whatever the case: "CodeCli" and "codecli" reach the same field.
// The GUID fields share one conversion, the chain of tests only choosing the target member. A name
// unknown here goes to the base class in its original spelling.
void TListeBLfactInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    // Stays null when the name is none of the GUID fields; that is what sends control on to the
    // second chain of tests.
    TGUID TListeBLfactInfoParams::*guid = nullptr;
    if (nom == QLatin1String("codecli"))
        guid = &TListeBLfactInfoParams::codecli;
    else if (nom == QLatin1String("catlienfact"))
        guid = &TListeBLfactInfoParams::CatLienfact;
    else if (nom == QLatin1String("catcli"))
        guid = &TListeBLfactInfoParams::catcli;
    else if (nom == QLatin1String("codereglement"))
        guid = &TListeBLfactInfoParams::codereglement;
    else if (nom == QLatin1String("commercial"))
        guid = &TListeBLfactInfoParams::commercial;
    if (guid) {
        this->*guid = VarVersGuid(AValeur);
        return;
    }
    if (nom == QLatin1String("numfact"))
        Numfact = AValeur.toString();
    else if (nom == QLatin1String("isfactlie"))
        IsFactLie = AValeur.toBool();
    else if (nom == QLatin1String("typeliens"))
        TypeLiens = AValeur.toString();
    else if (nom == QLatin1String("title"))
        Title = AValeur.toString();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// Takes the first entry as it is written: "12, 15" gives 12. An empty list, or a first entry that
// is no integer, gives 0 because toInt returns 0 on failure.
int TypeOperLiens(const QString &ATypeLiens) {
    return ATypeLiens.section(QLatin1Char(','), 0, 0).trimmed().toInt();
}

// The key names are a contract with the database function: renaming one here without changing the
// function breaks that filter. Each value is added whether or not the filter is set, so the object
// has the same keys for every call. The dates are converted to double explicitly, since they go in
// as plain numbers with the type kjtDateTime.
IKvPgJsonParamsPtr ParametreDocLienFact(const TListeBLfactInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("typeliens"), kjtString, p.TypeLiens)
        .Add(QStringLiteral("factlie"), kjtBoolean, p.IsFactLie)
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("catliens"), kjtGuid, p.CatLienfact)
        .Add(QStringLiteral("catfacts"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("catclis"), kjtGuid, p.catcli)
        .Add(QStringLiteral("codeclis"), kjtGuid, p.codecli)
        .Add(QStringLiteral("coderegs"), kjtGuid, p.codereglement)
        .Add(QStringLiteral("commercials"), kjtGuid, p.commercial)
        .Add(QStringLiteral("magexps"), kjtGuid, p.mag())
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("tridate"), kjtInteger, int32_t(p.TriDate()));
    return j;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeBLfact::TFrKvListeBLfact(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeBLfactInfoParams>()) {
    // The view belongs to the base class and already exists at this point. Columns, filters and
    // bar are built without touching the database, which is assigned to the editors only in
    // CreateFrame.
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlListe)});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
    // CreateFrame gives this panel its database before asking for the first refresh, so nothing
    // should load lines through it earlier.
    FLignes = std::make_unique<TPanneauLignesDocument>(this, GrpRoot());

    // Each set of link types keeps its own layout and filters, under its first link type.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        // Only the first 32-bit field of the GUID carries the number; a missing type counts as 0.
        cat = TGUID::Empty();
        cat.D1 = uint32_t(GetInfoParams()->TypeOper().value_or(0));
    };
    v->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &cell) { ViewCustomDrawCell(cell); };
    // The initialiser of liste is evaluated before the assignment, so it holds the handler set
    // earlier by the base class. That handler runs first and its work on a focus change is kept.
    // It may be empty, hence the test before the call.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { ViewFocusedRecordChanged(); });
    };
}

// The handlers capture this object, while the view belongs to the base part and outlives the
// members declared here. Detaching them first keeps a late draw or focus event from reaching
// members already destroyed. The test on VueFaite covers a detail panel whose view was not
// created.
TFrKvListeBLfact::~TFrKvListeBLfact() {
    if (view()) {
        view()->OnFocusedRecordChanged = nullptr;
        view()->OnCustomDrawCell = nullptr;
    }
    if (FLignes && FLignes->VueFaite())
        FLignes->VueFaite()->OnCustomDrawCell = nullptr;
}

// Declares three kinds of columns: shown at once, hidden but offered to the user, and technical
// ones that only the code reads. Refresh, drawing and actions fetch cell values by these field
// names, so a renamed or removed column has to be followed up in those places too.
void TFrKvListeBLfact::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    FitemKey = Colonne(v, QStringLiteral("id"), QStringLiteral("id"), false, false);
    TGridColumn *groupe = Colonne(v, QStringLiteral("GROUPE"), QStringLiteral("Groupe"), true);
    groupe->SetDisplayFormat(QStringLiteral("#,0"));
    groupe->SetAlignment(TGridAlign::Right);
    Colonne(v, QStringLiteral("CODECLIENT"), QStringLiteral("Code tièrs"), true)->SetWidth(90);
    Colonne(v, QStringLiteral("RAISONSOCIALE"), QStringLiteral("Raison sociale"), true)->SetWidth(220);
    Colonne(v, QStringLiteral("NUMFACT"), QStringLiteral("No pièce"), true)->SetWidth(110);
    TGridColumn *date = Colonne(v, QStringLiteral("DATEFACT"), QStringLiteral("Date doc"), true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(110);
    Montant(Colonne(v, QStringLiteral("TTC"), QStringLiteral("TTC"), true));
    Colonne(v, QStringLiteral("GRPOS"), QStringLiteral("grp Pos"), true)->SetWidth(60);
    Montant(Colonne(v, QStringLiteral("DIFF"), QStringLiteral("Diff"), true));
    Montant(Colonne(v, QStringLiteral("TAUX"), QStringLiteral("Taux"), true));
    Colonne(v, QStringLiteral("MODEREGLEMENT"), QStringLiteral("Mode règlement"), true)->SetWidth(130);
    Montant(Colonne(v, QStringLiteral("MONTANTPAYE"), QStringLiteral("Montant payé"), true));
    // Offered to the user, hidden at first.
    const std::pair<const char *, const char *> offerts[] = {
        {"CATFACTURE", "Document"},
        {"REMISE", "Remise"},
        {"MONTANTHT", "Montant ht"},
        {"TVA", "TVA"},
        {"TAXE", "TAXE"},
        {"TIMBRE", "Timbre"},
        {"CATREGLEMENT", "Règlement"},
        {"BONDECOMMANDE", "Bon de commande"},
        {"NUMFACTLIE", "Liaison"},
        {"DESIGNATION", "Désignation"},
        {"DATEFOURNIS", "Date four"},
        {"TOTALDEVISE", "Total €"},
        {"DATED3", "D3 date"},
        {"D3NUM", "D3 pièce"},
        {"D3COURS", "D3 cours"},
        {"D3HT", "D3 Ht"},
        {"D3TVA", "D3 tva"},
        {"DATETRANSIT", "Transit date"},
        {"TRANSITTHT", "Transit HT"},
        {"TRANSITTVA", "Transit tva"},
        {"NUMFOUR", "Four pièce"},
        {"MAG", "Magasin"},
        {"VERROU", "Verrou"},
        {"TAIC", "TAIC"},
        {"REF1", "REF1"},
        {"REF2", "REF2"},
        {"REF3", "REF3"},
        {"REF4", "REF4"},
        {"REF5", "REF5"},
        {"NOMGEN", "Nom générique"},
        {"CPNUMERO", "Compta compte"},
        {"CPAUXILIER", "Compta aux"},
        {"ACCUSERECEPT", "Accusé récption"},
        {"PAYREMISE", "Paye remise"},
        {"MONNAIE", "Monnaie"},
        {"TARIF", "Tarif"},
        {"NOCESSION", "Session ctrl"},
        {"CATCLIENT", "CATCLIENT"},
        {"ADRESSE", "Adresse"},
        {"VILLE", "Ville"},
        {"COMMUNE", "Commune"},
        {"PAYS", "PAYS"},
        {"REGCOM", "Reg com"},
        {"MATFISCAL", "Nif"},
        {"ARTIMPOS", "Art impos"},
        {"R1", "R1"},
        {"R2", "R2"},
        {"REPRESENTANT", "Représentant"},
        {"CATLIENFACTURE", "Cat lienfact"},
        {"IDUSER", "Utilisateur"},
        {"DATECREATION", "Date création"},
        {"DATEMODIF", "Date modif"},
        {"NOEUD", "Noeud"},
        {"GrpChange", "chg"},
        {"NOMCOMM", "Commercial"},
    };
    // Shown is false and offered keeps its default of true, so the user can bring these columns up
    // from the customization list.
    for (const auto &[f, c] : offerts)
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    // The result of ColByName is used directly in this loop and those below, so each name listed
    // must belong to a column created above.
    for (const char *f : {"REMISE", "MONTANTHT", "TVA", "TAXE", "TIMBRE", "TOTALDEVISE", "D3COURS", "D3HT",
                          "D3TVA", "TRANSITTHT", "TRANSITTVA", "PAYREMISE"})
        Montant(v->ColByName(QLatin1String(f)));
    // TTC, DIFF, TAUX and MONTANTPAYE appear here but not in the previous list, because they were
    // given the amount format when they were created.
    for (const char *f :
         {"REMISE", "MONTANTHT", "TVA", "TAXE", "TIMBRE", "TTC", "DIFF", "TAUX", "TOTALDEVISE", "D3COURS",
          "D3HT", "D3TVA", "TRANSITTHT", "TRANSITTVA", "PAYREMISE", "MONTANTPAYE"})
        Sommes(v->ColByName(QLatin1String(f)));
    v->ColByName(QStringLiteral("VERROU"))->SetEditorKind(TGridEditorKind::CheckBox);
    TGridColumn *accuse = v->ColByName(QStringLiteral("ACCUSERECEPT"));
    accuse->SetEditorKind(TGridEditorKind::CheckBox);
    // This field holds the letters O and N rather than a boolean, so the check box has to be told
    // which value means checked. VERROU keeps the default values.
    accuse->Properties().ValueChecked = QStringLiteral("O");
    accuse->Properties().ValueUnchecked = QStringLiteral("N");
    for (const char *f : {"DATEFOURNIS", "DATED3", "DATETRANSIT", "DATECREATION", "DATEMODIF"})
        v->ColByName(QLatin1String(f))->SetEditorKind(TGridEditorKind::Date);
    // Hidden at first, yet read for each row by ViewCustomDrawCell, which picks the background
    // from its values 1 and 2.
    v->ColByName(QStringLiteral("GrpChange"))->SetDisplayFormat(QStringLiteral("#,0"));
    // Without caption and not offered to the user. CODECAT and CODECLI are the ones
    // ColonnesDocuments names for the document actions, and CODECAT also drives the rights applied
    // after a refresh.
    for (const char *f : {"CODECATPRIX", "CODEREGLEMENT", "CODECAT", "CODECLI", "CODECATPAYREM", "TYPEFACT",
                          "TYPECLI", "CODECATCLI", "CATLIEN", "COMMERCIAL"})
        Colonne(v, QLatin1String(f), QString(), false, false);
    GrilleEnConsultation(v);
}

// Lays out three filter columns: period; link category, document category and payment mode; third
// party category, third party and sales agent. The date editors come from the base layout and are
// moved, the others are created here. Handlers are attached last, once the editors are set up.
void TFrKvListeBLfact::ConstruireFiltres() {
    TLayoutGroup *root = GrpRoot();
    FPanneau = root->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    TLayoutGroup *c1 = ColonneFiltres(FPanneau, QStringLiteral("grpFiltre1"));
    TLayoutGroup *c2 = ColonneFiltres(FPanneau, QStringLiteral("grpFiltre2"));
    TLayoutGroup *c3 = ColonneFiltres(FPanneau, QStringLiteral("grpFiltre3"));

    TLayoutControl *lc = LayoutBase();
    // The base class creates the two date items under these names. Moving goes through the item's
    // current parent, and a layout without one of them is left as it is.
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb"))) {
        deb->Parent()->MoveTo(deb, c1);
        deb->SetCaption(QStringLiteral("Période"));
    }
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, c1);

    Fcatlienfacture =
        Combo(this, QStringLiteral("catlienfacture"), QStringLiteral("Catégorie des liaisons BL/fact"),
              QStringLiteral("Catégorie des liaisons BL/fact"));
    c2->AddItem(QStringLiteral("itmcatlienfacture"), Fcatlienfacture, QStringLiteral("Cat. liaison"));
    FCatfactcombo = Choix(this, QStringLiteral("Catfactcombo"), QStringLiteral("CATEGORIE"),
                          QStringLiteral("CATFACTCOMBOCATEGORIE"),
                          {{"CATEGORIE", "Catégorie", true}, {"TYPEDOC", "type", false}});
    FCatfactcombo->setToolTip(QStringLiteral("Choisir une catégorie des documents achats ventes"));
    FCatfactcombo->SetTextHint(QStringLiteral("Catégorie document"));
    c2->AddItem(QStringLiteral("itmCatfact"), FCatfactcombo, QStringLiteral("Document"));
    FCodeReglement = Combo(this, QStringLiteral("CodeReglement"),
                           QStringLiteral("Choiir un mode de règlement comme filtre"),
                           QStringLiteral("Mode de Règlement"));
    c2->AddItem(QStringLiteral("itmCodeReglement"), FCodeReglement, QStringLiteral("Mode règl"));

    FCatClient = Combo(this, QStringLiteral("CatClient"), QStringLiteral("Choix d'une catégorie de tièrs"),
                       QStringLiteral("Cat tièrs"));
    c3->AddItem(QStringLiteral("itmCatClient"), FCatClient, QStringLiteral("Cat Tièrs"));
    FClients = Choix(this, QStringLiteral("Clients"), QStringLiteral("RAISONSOCIALE"),
                     QStringLiteral("CLIENTSRAISONSOCIALE"),
                     {{"RAISONSOCIALE", "Tiers", true},
                      {"CATEGORIE", "Catégorie", false},
                      {"CODECLIENT", "Code", false},
                      {"ADRESSE", "Adresse", false},
                      {"VILLE", "Ville", false}});
    FClients->setToolTip(QStringLiteral("Choisir un tièrs pour voir ces documents "));
    FClients->SetTextHint(QStringLiteral("Choix d'un tièrs"));
    c3->AddItem(QStringLiteral("itmClients"), FClients, QStringLiteral("Tiers"));
    FCommerciale = Choix(this, QStringLiteral("Commerciale"), QStringLiteral("RAISONSOCIALE"),
                         QStringLiteral("COMMERCIALERAISONSOCIALE"),
                         {{"RAISONSOCIALE", "Nom ", true},
                          {"CODECLIENT", "Code employe", false},
                          {"OBSERVATION", "Observation", false}});
    FCommerciale->setToolTip(QStringLiteral("Choisir un commercial associé aux clients"));
    FCommerciale->SetTextHint(QStringLiteral("Choisir un commercial"));
    c3->AddItem(QStringLiteral("itmCommerciale"), FCommerciale, QStringLiteral("Commercial"));

    // The texts are only stored here. Their parameters are bound later by the callbacks that
    // CreateFrame installs; the sales agent query has none.
    FCatfactcombo->Properties().SQL = Lignes(SqlCategories);
    FClients->Properties().SQL = TFrKvListeFactures::SqlChoixTiers();
    FCommerciale->Properties().SQL = Lignes(SqlCommerciaux);

    // Plain combos report a change of value, whereas combo grids report the selection of a record
    // along with a flag that tells an erasure from a choice. That is why the two kinds are
    // attached by different helpers.
    SurChangement(Fcatlienfacture->OnEditValueChanged,
                  [this] { catlienfacturePropertiesEditValueChanged(); });
    SurChangement(FCodeReglement->OnEditValueChanged, [this] { CodeReglementClick(); });
    SurChangement(FCatClient->OnEditValueChanged, [this] { CatClientPropertiesEditValueChanged(); });
    SurChoix(FCatfactcombo, [this](bool e) { CatfactcomboPropertiesSelectRecord(e); });
    SurChoix(FClients, [this](bool e) { ClientsPropertiesSelectRecord(e); });
    SurChoix(FCommerciale, [this](bool e) { CommercialePropertiesSelectRecord(e); });
}

// The first argument of each button is also its lookup key: Bouton asks for EditDoc, grpblfact and
// updblnf by name. After a renaming on one side only, the double click and the two recomputing
// actions would do nothing and say nothing, because they return when the button is not found.
void TFrKvListeBLfact::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtToggleLie = AjouterBouton(
        "btToggleLie", "Doc Non liés", "Afficher les documents non liés", 0, [this] { btToggleLieClick(); },
        true);
    // A two-state button: pressed means that unlinked documents are wanted, the inverse of
    // IsFactLie in the parameters.
    FbtToggleLie->SetButtonStyle(bsChecked);
    FbtAjouter = new TBarSubItem(bm, QStringLiteral("btAjouter"));
    FbtAjouter->SetCaption(QStringLiteral("Ajouter"));
    FbtAjouter->SetHint(QStringLiteral("Ajouter un nouveau document achat ou vente"));
    bar->AddItem(FbtAjouter, false);
    TBarButton *edit = AjouterBouton(
        "EditDoc", "Editer", "Editer", 0, [this] { EditDocClick(); }, false);
    FbtTransfer = new TBarSubItem(bm, QStringLiteral("btTransfer"));
    FbtTransfer->SetCaption(QStringLiteral("Transférer"));
    FbtTransfer->SetHint(QStringLiteral("Copier les documents sélectionés dans un nouveau document  "));
    bar->AddItem(FbtTransfer, true);
    // The entries are filled in when the menu is about to open, not when the bar is built, so that
    // they follow the state of the grid at that moment.
    connect(FbtTransfer->Menu(), &QMenu::aboutToShow, this,
            [this] { TraiterAction([this] { btTransferPopup(); }); });
    // These entries have no behaviour: they exist for the rights editor only.
    auto inerte = [&](const char *AName, const char *ACaption, const char *AHint) {
        auto *b = new TBarButton(bm, QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        b->SetVisible(ivNever);
        return b;
    };
    inerte("btValider", "Valider",
           "Valider un, plusieurs ou l'ensemble des documents afin de répondre au nouveau paramètrage du "
           "logiciel");
    TBarButton *exp = AjouterBouton(
        "btExporter", "Exporter",
        "Exporter des documents  vers un autre dossier ou vers un fichier ou vers un serveur distant",
        (Qt::CTRL | Qt::Key_E).toCombined(), [this] { btExporterClick(); }, true);
    TBarButton *imp = AjouterBouton(
        "btImprimer", "Impimer", "Imprimer un ou pluisieurs documents à la fois",
        (Qt::CTRL | Qt::Key_I).toCombined(), [this] { btImprimerClick(); }, false);
    AjouterBouton(
        "btAddReglTiers", "Ajouter Réglement", "Ajout un règlement associer au document sélectioné", 0,
        [this] { btAddReglTiersClick(); }, true);
    inerte("factureplafond", "Facture Plafonnée", "");
    TBarButton *detail = AjouterBouton(
        "btDetail", "Détail", "Voir le détail des articles contenus dans les documents",
        (Qt::CTRL | Qt::Key_D).toCombined(), [this] { btDetailClick(); }, false);
    AjouterBouton(
        "grpblfact", "Générer Grp", "Construction des groupes BL-FACT & BC-LIivraisons", 0,
        [this] { grpblfactClick(); }, true);
    AjouterBouton(
        "updblnf", "Maj liaisons", "Mise à jour liaisons", 0, [this] { updblnfClick(); }, false);
    inerte("btAddLiaison", "Lier deux doc", "Créer une nouvelle liaison entre deux documents");
    inerte("btSupLiaison", "Supprimer liasion", "Supprimer une liaiaon entre deux document");

    // The context menu takes the bar's own items, not copies, so an item disabled or hidden by the
    // rights is so in both places.
    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    FPopupGrille->AddItem(FbtAjouter);
    FPopupGrille->AddItem(edit);
    FPopupGrille->AddItem(FbtTransfer);
    FPopupGrille->AddItem(exp);
    FPopupGrille->AddItem(imp);
    FPopupGrille->AddItem(detail);
    // These items are not created here but looked up by name in the bar manager; one that does not
    // exist is skipped.
    for (const char *n : {"bActualiser", "ResertManager", "PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, QLatin1String(n) == QLatin1String("bActualiser"));
    MenuContextuelGrille(this, view(), FPopupGrille);
}

// Returns null when no item bears the name, and also when the item is of another kind such as a
// submenu. Callers have to test the result.
TBarButton *TFrKvListeBLfact::Bouton(const QString &AName) const {
    return qobject_cast<TBarButton *>(dxBarManager()->ItemByName(AName));
}

// Tells the shared document actions which columns of this grid hold the document, its category,
// its third party and the category's label. The values are positional, so their order must follow
// the fields of TColonnesDocuments.
TColonnesDocuments TFrKvListeBLfact::ColonnesDocuments() {
    return {QStringLiteral("id"), QStringLiteral("CODECAT"), QStringLiteral("CODECLI"),
            QStringLiteral("CATFACTURE")};
}

// ---------------------------------------------------------------------------------------------
// Creation

void TFrKvListeBLfact::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    {
        // The braces limit the life of the guard. It covers the presets, so that they are not
        // taken for user input, and must be gone before the refresh below, because GetDetail
        // returns at once while the data-change flag is up.
        const TDataChgGuard garde(CompteurDataChg());
        TKvPgDataBase *db = GetFactDatabase();
        FLignes->SetDatabase(db);
        FLignes->MemoriserSql();
        for (Tkv7ComboGrid *c : {FCatfactcombo, FClients, FCommerciale}) {
            c->Properties().SetDatabase(db);
            c->Properties().SetKvPropStore(kvSt());
        }
        FCatfactcombo->Properties().ProcSqlParametres = [this](TKvPgSql &q) { ParametresCategories(q); };
        // The category query depends on the link category, which the user can change between two
        // openings of the list. Answering true at each check reports the parameters as changed, so
        // nothing here has to keep track of them.
        FCatfactcombo->Properties().ProcCheckParamsChanged = [] { return true; };
        // The field is read when the callback runs, not when it is installed, so the query gets
        // the value last stored by LireTypesLiens.
        FClients->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("TYPEOPER"))->SetAsInteger(FTypeOperTiers);
        };
        const TListeBLfactInfoParams *p = GetInfoParams();
        auto texte = [](const TGUID &g) { return GUIDToString(g); };
        // An editor is preset only if its layout item exists and is visible and the parameter is
        // set. A hidden filter stays blank on screen, but its parameter is left untouched and
        // still goes into the query.
        const std::tuple<Tkv7ComboGrid *, const char *, TGUID> presets[] = {
            {FClients, "itmClients", p->codecli}, {FCatfactcombo, "itmCatfact", p->CodeCat()}};
        for (const auto &[c, item, g] : presets) {
            TLayoutItem *it = LayoutBase()->FindItem(QLatin1String(item));
            if (it && it->Visible() && !g.IsEmpty())
                c->SetKeyFieldValue(texte(g));
        }
        if (!p->commercial.IsEmpty())
            FCommerciale->SetKeyFieldValue(texte(p->commercial));
        // The button states the opposite of the parameter: IsFactLie false shows it pressed.
        // btToggleLieClick applies the same inversion on the way back.
        FbtToggleLie->SetDown(!p->IsFactLie);
        FPremiereActualisation = true;
    }
    Actualiser(GetInfoParams()->Id());
}

// With no link category chosen the text is empty; NULLIF in SqlCategories turns it into NULL and
// the condition drops out. Otherwise the text is cast to uuid there.
void TFrKvListeBLfact::ParametresCategories(TKvPgSql &q) {
    const TListeBLfactInfoParams *p = GetInfoParams();
    q.ParamByName(QStringLiteral("TYPELIENS"))->SetAsString(p->TypeLiens);
    q.ParamByName(QStringLiteral("CATLIEN"))
        ->SetAsString(p->CatLienfact.IsEmpty() ? QString() : GUIDToString(p->CatLienfact).toUpper());
}

// The rows come sorted by id and only the first is read, so the lowest link type decides the
// target kind of document, whatever the order in the text. TypeOperLiens differs in that it takes
// the first entry as written. The description serves as title only if the caller gave none. The
// third party kind is derived from the target kind and must be computed after it.
void TFrKvListeBLfact::LireTypesLiens() {
    TListeBLfactInfoParams *p = GetInfoParams();
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT id, typeopercol, description\r\n"
                                            "FROM typeliendoc\r\n"
                                            "WHERE id = ANY(velmor_runtime.typeliens("
                                            ":typeliens))\r\n"
                                            "ORDER BY id"),
                             true);
    q->ParamByName(QStringLiteral("TYPELIENS"))->SetAsString(p->TypeLiens);
    q->Execute();
    // Columns count from 0, so 1 is typeopercol and 2 is description. Without a row the kind is 0,
    // for which Initialisation leaves the add menu empty.
    FTypeOperCible = q->Eof() ? 0 : q->AsInt32(1);
    if (p->Title.isEmpty() && !q->Eof())
        p->Title = q->AsString(2);
    q->Close();
    FTypeOperTiers = TMetadataRegistry::GetInstance()->GetOperTypeDocCli(FTypeOperCible);
}

// Rebuilds the list and settles the selection in this order: the category in the parameters if it
// is among the rows, else a saved default when no category was given, else entry 0. The result is
// written back, so a category that is no longer offered turns into the empty GUID, that is no
// filter.
void TFrKvListeBLfact::RemplirCategoriesLiens() {
    TListeBLfactInfoParams *p = GetInfoParams();
    Fcatlienfacture->ClearItems();
    // This entry must come first: position 0 is the fallback of the selection below and carries
    // the empty GUID.
    Fcatlienfacture->AddItem(QStringLiteral("Toutes les liaisons"), TGUIDItem{TGUID::Empty()});
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT id, categorie\r\n"
                       "FROM catlienfacture\r\n"
                       "WHERE typeliendoc = ANY(velmor_runtime.typeliens(:typeliens))\r\n"
                       "ORDER BY categorie"),
        true);
    q->ParamByName(QStringLiteral("TYPELIENS"))->SetAsString(p->TypeLiens);
    q->Execute();
    int choisi = 0;
    while (!q->Eof()) {
        const TGUID id = q->AsUuid(0);
        const int i = Fcatlienfacture->AddItem(q->AsString(1), TGUIDItem{id});
        if (!p->CatLienfact.IsEmpty() && id == p->CatLienfact)
            choisi = i;
        q->Next();
    }
    q->Close();
    if (p->CatLienfact.IsEmpty()) {
        // The saved default is a position, not an identifier, and the list may have become shorter
        // since. With 3 items, a saved 4 is refused and the selection stays at 0. A saved 0 needs
        // no treatment, as it is already the fallback.
        const int saved = DefautFiltreListe(kvSt()->idx(3), QStringLiteral("CatLienfact"));
        if (saved > 0 && saved < Fcatlienfacture->ItemCount())
            choisi = saved;
    }
    // Initialisation, the caller, holds the data-change guard during this assignment.
    Fcatlienfacture->SetItemIndex(choisi);
    p->CatLienfact = GetComboItemGuid(Fcatlienfacture, choisi);
}

// LireTypesLiens has to run before the rest: FTypeOperTiers is passed to the list of third party
// categories and FTypeOperCible decides the content of the add menu.
void TFrKvListeBLfact::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    TListeBLfactInfoParams *p = GetInfoParams();
    LireTypesLiens();
    // The filling routine returns the GUID it settled on, and storing it keeps the parameter in
    // step with what the combo shows. The next call works the same way.
    p->codereglement = infostock.remplissage_modereglement(
        FCodeReglement, DefautFiltreListe(kvSt()->idx(0xB), QStringLiteral("codereglement")),
        p->codereglement, true);
    p->catcli =
        infostock.remplissage_CatCli(FCatClient, DefautFiltreListe(kvSt()->idx(9), QStringLiteral("catcli")),
                                     p->catcli, FTypeOperTiers, true);
    RemplirCategoriesLiens();
    // Emptied first, so that running this method again does not leave the earlier entries beside
    // the new ones.
    FbtAjouter->Clear();
    if (FTypeOperCible > 0)
        RemplirMenuCategoriesDocuments(FTypeOperCible, FbtAjouter, [this](QObject *s) {
            TraiterAction([this, s] {
                const auto *item = qobject_cast<TBarItem *>(s);
                const TGUID cat = GuidElement(s);
                if (item && item->Enabled() && !cat.IsEmpty())
                    NouveauDocument(cat);
            });
        });
}

// One table of names and member pointers serves both saving and restoring; ARestore gives the
// direction and the result goes back into the field. The names are the storage keys, and three of
// them are also read by DefautFiltreListe in the filling code, so both places must use the same
// spelling.
void TFrKvListeBLfact::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeBLfactInfoParams *p = GetInfoParams();
    for (const auto &[nom, champ] : {std::pair{"codecli", &TListeBLfactInfoParams::codecli},
                                     std::pair{"CatLienfact", &TListeBLfactInfoParams::CatLienfact},
                                     std::pair{"catcli", &TListeBLfactInfoParams::catcli},
                                     std::pair{"codereglement", &TListeBLfactInfoParams::codereglement},
                                     std::pair{"commercial", &TListeBLfactInfoParams::commercial}})
        p->*champ = FiltreListeGuid(QLatin1String(nom), p->*champ, ARestore);
}

// The JSON object is built inside the callback, from the parameters as they stand when it runs.
void TFrKvListeBLfact::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreDocLienFact(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param"));
    });
}

// Returns -1 when the grid has no such column.
int TFrKvListeBLfact::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

void TFrKvListeBLfact::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {6});
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeBLfact::Actualiser(const TGUID &AId) {
    // The work is split around the filling of the grid: Avant updates the title and the marks on
    // active filters, Apres applies the rights once the rows have been filled in. A date counts as
    // an active filter when it is above 0, a GUID when it is not empty.
    const TListeBLfactInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    etapes.Avant = [&] {
        if (!p->Title.isEmpty())
            SetTitleForm(p->Title);
        MasquerGroupesVides(FPanneau);
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
        SurlignerFiltre(FCatfactcombo, !p->CodeCat().IsEmpty());
        SurlignerFiltre(FCodeReglement, !p->codereglement.IsEmpty());
        SurlignerFiltre(FCatClient, !p->catcli.IsEmpty());
        SurlignerFiltre(Fcatlienfacture, !p->CatLienfact.IsEmpty());
        // An invalid colour is the mark for "not computed yet". Resetting the four makes the next
        // drawing derive the shades again, from the colours then in force.
        FBande1 = FBande2 = FTexte1 = FTexte2 = QColor();
    };
    etapes.Apres = [this] { AppliquerDroitsBarre(view()->ColByName(QStringLiteral("CODECAT"))->Index()); };
    etapes.ColonneId = QStringLiteral("id");
    RemplirGrille(AId, QStringLiteral("TFrKvListeBLfact"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeBLfact::catlienfacturePropertiesEditValueChanged() {
    // The number is the same as in kvSt()->idx(3), where RemplirCategoriesLiens reads the default.
    // In the next two handlers 0xB and 9 pair in the same way with the calls in Initialisation.
    // Each pair has to stay equal.
    ComboGuid(Fcatlienfacture, &TListeBLfactInfoParams::CatLienfact, 3);
}

void TFrKvListeBLfact::CodeReglementClick() {
    ComboGuid(FCodeReglement, &TListeBLfactInfoParams::codereglement, 0xB);
}

void TFrKvListeBLfact::CatClientPropertiesEditValueChanged() {
    ComboGuid(FCatClient, &TListeBLfactInfoParams::catcli, 9);
}

// The document category is kept by the base parameters and read through CodeCat(), not in a field
// of this class, so it has its own helper instead of ChoixGuid with a member pointer.
void TFrKvListeBLfact::CatfactcomboPropertiesSelectRecord(bool AEffacement) {
    ChoixCategorie(FCatfactcombo, AEffacement);
}

void TFrKvListeBLfact::ClientsPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FClients, &TListeBLfactInfoParams::codecli, AEffacement);
}

void TFrKvListeBLfact::CommercialePropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FCommerciale, &TListeBLfactInfoParams::commercial, AEffacement);
}

// Returns while code is changing the editors, so that presetting the button does not start a
// refresh. The parameter takes the inverse of the pressed state.
void TFrKvListeBLfact::btToggleLieClick() {
    if (flgDataChg())
        return;
    GetInfoParams()->IsFactLie = !FbtToggleLie->Down();
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TFrKvListeBLfact::ViewCustomDrawCell(TGridCellDrawInfo &ACell) {
    // Colours rows by the group band in GrpChange, after the base drawing. Negative indexes and
    // focused or selected rows leave early, so the usual highlight stays visible. Until the shade
    // of a band has been computed, its rows keep their normal colours.
    viewCustomDrawCell(ACell);
    if (ACell.RecordIndex < 0 || ACell.Focused || ACell.Selected ||
        ACell.RecordIndex == view()->FocusedRecordIndex() ||
        view()->DataController()->IsRecordSelected(ACell.RecordIndex))
        return;
    // The two shades come from the first even and the first odd row drawn after a refresh.
    const QColor fond =
        ACell.Background.isValid() ? ACell.Background : view()->palette().color(QPalette::Base);
    const QColor texte =
        ACell.TextColor.isValid() ? ACell.TextColor : view()->palette().color(QPalette::Text);
    // Parity only decides which row a shade is sampled from; the band decides which shade a row
    // gets. If record 4 is the first even row drawn, FBande1 comes from its background. Record 7
    // with GrpChange 1 is then painted with FBande1 although its index is odd.
    if (ACell.RecordIndex % 2 == 0 && !FBande1.isValid()) {
        FBande1 = AjusterCouleur(fond, 20);
        FTexte1 = texte;
    } else if (ACell.RecordIndex % 2 == 1 && !FBande2.isValid()) {
        FBande2 = AjusterCouleur(fond, -20);
        FTexte2 = texte;
    }
    // The text conversion leaves ok false for an empty or non-numeric value, and the row is then
    // given neither shade.
    bool ok = false;
    const int bande =
        view()->GetValueByColName(QStringLiteral("GrpChange"), ACell.RecordIndex).toString().toInt(&ok);
    if (ok && bande == 1 && FBande1.isValid()) {
        ACell.Background = FBande1;
        ACell.TextColor = FTexte1;
    } else if (ok && bande == 2 && FBande2.isValid()) {
        ACell.Background = FBande2;
        ACell.TextColor = FTexte2;
    }
    // Independent of the bands: a row without a shade is underlined too. Focused and selected rows
    // are not, having left above.
    if (view()->GetValueByColName(QStringLiteral("GRPOS"), ACell.RecordIndex).toString() ==
        QLatin1String("R"))
        ACell.Font.setUnderline(true);
}

// ---------------------------------------------------------------------------------------------
// Actions

bool TFrKvListeBLfact::OnDoubleClick(int AButton) {
    // Opening follows the state of the EditDoc button, so hiding or disabling it closes this path
    // as well. False is returned when nothing was attempted.
    if (AButton != Qt::LeftButton)
        return false;
    TBarButton *edit = Bouton(QStringLiteral("EditDoc"));
    if (!edit || edit->Visible() == ivNever || !edit->Enabled())
        return false;
    return OuvrirDocumentsListe(view(), ColonnesDocuments(), [this](const TGUID &d) { OuvrirDocument(d); });
}

void TFrKvListeBLfact::EditDocClick() {
    // Takes the double-click path, so that both ways open the same documents under the same
    // conditions.
    OnDoubleClick(Qt::LeftButton);
}

void TFrKvListeBLfact::BoutonOk() {
    // Hands the choice back through the parameters. Rows with an empty id are refused by the
    // reading function. The collected documents go into the selected codes, while Id and Numfact
    // describe the focused row alone and are emptied when no row has the focus.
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
    // Nothing kept: the window stays open rather than hand back a stale choice.
    if (docs.isEmpty())
        return;
    TListeBLfactInfoParams *p = GetInfoParams();
    const int focus = v->FocusedRecordIndex();
    p->SetId(focus >= 0 ? v->GetGuidByColName(QStringLiteral("id"), focus) : TGUID::Empty());
    p->Numfact = focus >= 0 ? v->GetValueByColName(QStringLiteral("NUMFACT"), focus).toString() : QString();
    p->SetSelectedCode(docs);
    // Called last, because the parameters must already hold the choice when the base class
    // concludes.
    TFrBasekvSqlGrid::BoutonOk();
}

void TFrKvListeBLfact::btImprimerClick() {
    ImprimerDoc(LecteurImpression(view(), ColonnesDocuments()));
}

void TFrKvListeBLfact::btExporterClick() {
    ExporterDoc(LecteurExport(view(), ColonnesDocuments()));
}

void TFrKvListeBLfact::btAddReglTiersClick() {
    const QList<TInfoDocTransfert> docs = DocumentsAReglementer(view(), ColonnesDocuments());
    if (!docs.isEmpty())
        ReglerDocuments(docs);
}

void TFrKvListeBLfact::btTransferPopup() {
    // Each menu entry carries the id of a link category, from which the category of the new
    // document is looked up; the transfer needs both. An entry without a target does nothing. The
    // documents are read from the grid at the click, not when the menu opens.
    RemplirMenuTransfert(FbtTransfer, view(), ColonnesDocuments(), [this](QObject *s) {
        TraiterAction([this, s] {
            const TGUID lien = GuidElement(s);
            const TGUID cible = CategorieCibleLien(lien);
            if (cible.IsEmpty())
                return;
            TRemplirGrilleCode<TInfoDocTransfert> docs;
            docs.doRemplissage(view(), LecteurDocuments(view(), ColonnesDocuments()), false);
            if (!docs.isEmpty())
                TransfererDocuments(docs, cible, lien);
        });
    });
}

void TFrKvListeBLfact::btDetailClick() {
    // Lines are loaded only when Basculer answers true. GetDetail tests the panel's visibility
    // again, since it is also called on each focus change.
    if (FLignes->Basculer())
        GetDetail();
}

void TFrKvListeBLfact::ViewFocusedRecordChanged() {
    GetDetail();
}

// Leaves early while the panel is hidden, so moving through the rows loads no lines unless they
// can be seen. Without a focused row the empty GUID is stored as the current document and passed
// on to the panel, so neither keeps the previous one.
void TFrKvListeBLfact::GetDetail() {
    if (flgDataChg() || !FLignes->Visible())
        return;
    TListeBLfactInfoParams *p = GetInfoParams();
    const int i = view()->FocusedRecordIndex();
    const TGUID id = i >= 0 ? view()->GetGuidByColName(QStringLiteral("id"), i) : TGUID::Empty();
    p->SetId(id);
    FLignes->Charger(id, p->ArtDepot());
}

void TFrKvListeBLfact::Recalculer(TBarButton *ABouton) {
    // A write started from the bar runs only while its button is offered to the user.
    if (!ABouton || ABouton->Visible() == ivNever || !ABouton->Enabled())
        return;
    // Works from the list's parameters; the selected rows play no part. The refresh comes
    // afterwards so that the grid is read again with the recomputed links.
    RecalculerLiaisonsExercice(*GetInfoParams());
    TFrBaseFiche::Actualiser();
}

void TFrKvListeBLfact::grpblfactClick() {
    Recalculer(Bouton(QStringLiteral("grpblfact")));
}

void TFrKvListeBLfact::updblnfClick() {
    // Tested before the question, so that the user is not asked to confirm something that would
    // then be refused. Recalculer repeats the test for both of its callers. Any answer other than
    // Yes stops here.
    TBarButton *b = Bouton(QStringLiteral("updblnf"));
    if (!b || b->Visible() == ivNever || !b->Enabled())
        return;
    if (Prompts::Confirm(QStringLiteral("Mise à jour des liaisons document\rConfirmer s.v.p ..."), pbYesNo) !=
        TPromptResult::Yes)
        return;
    Recalculer(b);
}

void TFrKvListeBLfact::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode);
}

void TFrKvListeBLfact::NouveauDocument(const TGUID &ACodeCat) {
    GetNewDocument(ACodeCat);
}

void TFrKvListeBLfact::TransfererDocuments(const QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat,
                                           const TGUID &ACatLien) {
    // The received list is const, so the transfer is given a local copy and the caller's list
    // stays as it was. Qt shares the elements until one of the two is modified.
    QList<TInfoDocTransfert> sources = ADocs;
    TransfertDoc(sources, ACodeCat, TGUID(), ACatLien);
}

void TFrKvListeBLfact::ReglerDocuments(const QList<TInfoDocTransfert> &ADocs) {
    addReglement(ADocs);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeBLFact::TFoKvListeBLFact(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des documents achats ventes"));
}

// The parameter is ignored: the window hosts the same frame whatever it is opened with.
TFrBaseFicheClass TFoKvListeBLFact::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeBLfact>();
}

namespace {
// This object exists for the effect of its constructor, which runs during static initialisation
// and ties the GUID to the window class and its parameter class. The GUID is the window's key, so
// no other window may use it. The registration takes place only if this translation unit is linked
// into the program.
const TInscription gInscription([] {
    InscrireFenetre("{AEC48EA3-5A84-4B6E-BBBE-973E8B792B85}", FormeClasseOf<TFoKvListeBLFact>(),
                    InfoParamsClassOf<TListeBLfactInfoParams>());
});
} // namespace
