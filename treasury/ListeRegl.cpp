/*
 * Lists the payments and documents of one operation side, read from the database function
 * DOCREGLEMENT, with a filter panel and actions on the rows. The parameter object is the shared
 * state: a filter handler writes the choice into it and asks for a refresh, and LoadParams turns
 * the whole object into one JSON argument. The constructor builds columns, filters and bar;
 * CreateFrame connects the choosers and makes the first fill; Initialisation fills the combos.
 * Controls set by code do so under a data-change guard, which keeps their handlers from
 * refreshing. In choice mode BoutonOk writes the chosen documents back into the same object.
 */
#include "treasury/ListeRegl.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/IndiceCompte.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/DocInfoParams.h"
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
#include "treasury/ActionsDocuments.h"

#include <QtWidgets/QTableView>

#include <any>

namespace {

// The filters travel together in :param, which ParametreDocReglement builds, so adding a filter
// changes that function and not this text.
const char *const SqlListe = "SELECT * FROM DOCREGLEMENT(:param)";

// The categories of the side's payments and documents, narrowed to one kind and to the
// categories that serve one account category when those are chosen.
const char *const SqlCategories =
    "SELECT C.id AS CODE, C.CATEGORIE, td.CATEGORIE AS TYPEDOC\r\n"
    "FROM CATFACTURE C\r\n"
    "JOIN (SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM TYPEOPERDOC t ORDER BY t.typex, "
    "t.typeoper) td\r\n"
    "  ON td.TYPEX = C.TYPEX\r\n"
    "WHERE C.TYPEX = ANY (CASE CAST(:typeoper AS integer) WHEN 1 THEN ARRAY[13, 1, 2] WHEN 2 THEN ARRAY[14, "
    "3, 4, 5]\r\n"
    "                     ELSE ARRAY[13, 1, 2, 14, 3, 4, 5] END)\r\n"
    "  AND (CAST(:typex AS integer) = 0 OR C.TYPEX = :typex)\r\n"
    "  AND (CAST(:catcompte AS uuid) IS NULL OR EXISTS (SELECT 1 FROM DOCCOMPTECLI DC\r\n"
    "       WHERE DC.catfact_id = C.id AND DC.codecat_id = :catcompte))\r\n"
    "ORDER BY C.CATEGORIE";

// The join on TYPEOPERCLI keeps the third parties whose category kind is listed for the operation
// type that TypeOperTiers gives; those with a deletion date are left out. The alias CODE is
// required, because Choix declares it as the key field.
const char *const SqlTiers = "SELECT C.id AS CODE, C.codecat_id AS CODECAT, CC.CATEGORIE, C.CODECLIENT,\r\n"
                             "       C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
                             "FROM CLIENT C\r\n"
                             "JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
                             "JOIN TYPEOPERCLI tc ON tc.TYPEX = CC.TYPEX AND tc.TYPEOPER = :typeoper\r\n"
                             "WHERE C.datesuppression IS NULL\r\n"
                             "ORDER BY C.RAISONSOCIALE";

// The payment categories of a side, for "Nouveau".
const char *const SqlCategoriesReglement =
    "SELECT cf.id, cf.categorie AS nom FROM catfacture cf\r\n"
    "WHERE cf.typex = ANY (CASE CAST(:typeoper AS integer) WHEN 1 THEN ARRAY[13] WHEN 2 THEN ARRAY[14]\r\n"
    "                      ELSE ARRAY[13, 14] END)\r\n"
    "ORDER BY cf.categorie";

const QString FormatMontant = QStringLiteral("#,0.00");
const QString GuidNul = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// The column is named after the view followed by the field, while the rest of the code finds it by
// the field alone, as in ColByName("CODECAT"). With AOffered false the user cannot bring the
// column up from the customization list.
TGridColumn *Colonne(TKv7PgSqlGridView *AView, const QString &AField, const QString &ACaption, bool AShown,
                     bool AOffered = true) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + AField);
    c->SetCaption(ACaption);
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

// The sum is set three times because the grid keeps them apart: the footer of the whole list, the
// footer of a group and the group's own row.
void Montant(TGridColumn *c) {
    c->SetWidth(120);
    c->SetDisplayFormat(FormatMontant);
    c->SetAlignment(TGridAlign::Right);
    c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    c->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    c->SetGroupSummary(TGridSummaryKind::Sum, FormatMontant);
}

TKvComboBox *Combo(QWidget *AOwner, const QString &AName, const QString &AHint, const QString &ATextHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(AName);
    c->setToolTip(AHint);
    c->SetTextHint(ATextHint);
    return c;
}

// A chooser made here expects its statement to return its key as CODE and the text to show as
// AEditField. The store name joins the two names, so "Clients" with "RAISONSOCIALE" is kept as
// "ClientsRAISONSOCIALE"; renaming either one loses touch with what was saved.
Tkv7ComboGrid *Choix(QWidget *AOwner, const QString &AName, const QString &AEditField,
                     std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(AName);
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("CODE");
    p.EditField = AEditField;
    p.StoringName = AName + AEditField;
    p.SetButtonClear(true);
    for (const auto &[name, title, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    return c;
}

TLayoutGroup *ColonneFiltres(TLayoutGroup *APanneau, const QString &AName) {
    TLayoutGroup *g = APanneau->AddGroup(AName);
    g->SetDirection(ldVertical);
    g->SetShowBorder(false);
    g->SetShowCaption(false);
    return g;
}

// Slots of the layout store that keep the combos' positions.
constexpr int SlotCompte = 3;
constexpr int SlotDocument = 4;
// Positions are saved under these numbers, so a number that changes hands would give one combo the
// position saved for another. Initialisation, ChoixCombo and StockerFiltres have to use the same
// slot for the same combo.
constexpr int SlotType = 6;
constexpr int SlotMagasin = 7;
constexpr int SlotCatTiers = 9;
constexpr int SlotReglement = 0xB;

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeReglInfoParams::TListeReglInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_DOCUMENT;
    FindexAccList = TSTRL_LIST;
}

void TListeReglInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    // Parameters of another class give null here: the inherited fields are then copied and the
    // ones of this list keep their values.
    if (const auto *p = dynamic_cast<const TListeReglInfoParams *>(&info)) {
        codecli = p->codecli;
        coderep = p->coderep;
        Numfact = p->Numfact;
        catcli = p->catcli;
        codereglement = p->codereglement;
        title = p->title;
    }
}

// Two lists count as the same when their side is the same, whatever their filters. A request for
// side 1 on one third party thus matches a list of side 1 that shows another.
bool TListeReglInfoParams::Compare(const TCustomInfoParams &info) const {
    return info.TypeOper() == TypeOper();
}

void TListeReglInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    // Names are compared in lower case, so "CodeCli" and "CODECLI" reach the same field. A name
    // not listed below goes to the base class in its original spelling.
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("codecli"))
        codecli = VarVersGuid(AValeur);
    else if (nom == QLatin1String("coderep"))
        coderep = VarVersGuid(AValeur);
    else if (nom == QLatin1String("catcli"))
        catcli = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codereglement"))
        codereglement = VarVersGuid(AValeur);
    else if (nom == QLatin1String("numfact"))
        Numfact = AValeur.toString();
    else if (nom == QLatin1String("title"))
        title = AValeur.toString();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// Builds the argument of DOCREGLEMENT, whose keys must keep the spelling the function reads. An
// unset side or kind is sent as 0, and for the kind 0 is also the value of the "Tous types"
// entries. The keys with a plural look, such as catfacts or codeclis, carry a single GUID.
IKvPgJsonParamsPtr ParametreDocReglement(const TListeReglInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("typeoper"), kjtInteger, int32_t(p.TypeOper().value_or(0)))
        .Add(QStringLiteral("typex"), kjtInteger, int32_t(p.TypeX().value_or(0)))
        .Add(QStringLiteral("catcompte"), kjtGuid, p.CatCompteCli())
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("catfacts"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("catclis"), kjtGuid, p.catcli)
        .Add(QStringLiteral("codeclis"), kjtGuid, p.codecli)
        .Add(QStringLiteral("coderegs"), kjtGuid, p.codereglement)
        .Add(QStringLiteral("magexps"), kjtGuid, p.mag())
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession());
    return j;
}

// The order of the entries matters as well as their content: Initialisation turns a saved combo
// position back into a kind through this list. Position 1 means 13 on side 1 and 14 on side 2, so
// moving an entry changes what the saved positions stand for. Entry 0 is the general one, with
// kind 0, on every side.
QList<TTypeReglement> TypesReglement(int ATypeOper) {
    const TTypeReglement clients{QStringLiteral("Règlements clients"), 13},
        ventes{QStringLiteral("Documents ventes"), 1},
        avoirsVente{QStringLiteral("Documents avoir Vente"), 2},
        fournisseurs{QStringLiteral("Règlements Fournisseurs"), 14},
        achats{QStringLiteral("Documents achat"), 3}, avoirsAchat{QStringLiteral("Documents avoir achat"), 4},
        importations{QStringLiteral("Documents importation"), 5};
    if (ATypeOper == 1)
        return {{QStringLiteral("Tous types de règlements Vente"), 0}, clients, ventes, avoirsVente};
    if (ATypeOper == 2)
        return {{QStringLiteral("Tous types de règlements Achat"), 0},
                fournisseurs,
                achats,
                avoirsAchat,
                importations};
    // Any side other than 1 and 2, with 0 among them, gets the mixed list: the general entry,
    // three for sales and four for purchases, eight in all.
    return {{QStringLiteral("Tous types de règlements Mixte"), 0},
            clients,
            ventes,
            avoirsVente,
            fournisseurs,
            achats,
            avoirsAchat,
            importations};
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeRegl::TFrKvListeRegl(QWidget *aOwner)
    : TFrKvListeRegl(aOwner, InfoParamsClassOf<TListeReglInfoParams>()) {}

// Lets a derived list bring its own parameter class. The methods here read the parameters as
// TListeReglInfoParams, so the class given has to derive from it. The columns come before the bar,
// which attaches its pop-up to the same view.
TFrKvListeRegl::TFrKvListeRegl(QWidget *aOwner, TCustomInfoParamsClass aInfoClass)
    : TFrBasekvSqlGrid(aOwner, std::move(aInfoClass)) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlListe)});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
    // Each operation side keeps its own layout and filters.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        // The store's key is a GUID whose first field holds the side and whose other fields are
        // zero: side 2 gives {00000002-0000-0000-0000-000000000000}. An unset side shares the key
        // of side 0. The side is read at each call, so parameters filled after construction count.
        cat = TGUID::Empty();
        cat.D1 = uint32_t(GetInfoParams()->TypeOper().value_or(0));
    };
}

void TFrKvListeRegl::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // The document's id is the row key. Opening, printing, exporting and the choice mode read it
    // by this name, although the user does not see it.
    FitemKey = Colonne(v, QStringLiteral("id"), QStringLiteral("id"), false, false);
    Colonne(v, QStringLiteral("TYPEFACTURE"), QStringLiteral("Type doc"), false);
    Colonne(v, QStringLiteral("CATFACTURE"), QStringLiteral("Catégorie"), false);
    Colonne(v, QStringLiteral("CODECLIENT"), QStringLiteral("Code tièrs"), true)->SetWidth(90);
    Colonne(v, QStringLiteral("RAISONSOCIALE"), QStringLiteral("Raison sociale"), true)->SetWidth(240);
    Colonne(v, QStringLiteral("NUMFACT"), QStringLiteral("No pièce"), true)->SetWidth(110);
    TGridColumn *date = Colonne(v, QStringLiteral("DATEFACT"), QStringLiteral("Date"), true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->Properties().ShowTime = true;
    date->SetWidth(150);
    // These columns share the amount format and its sums; TTC and the amount paid are the two
    // shown at the start.
    for (const auto &[f, c, shown] :
         {std::tuple{"REMISE", "Remse", false}, std::tuple{"MONTANTHT", "Montant ht", false},
          std::tuple{"TVA", "TVA", false}, std::tuple{"TAXE", "Taxe", false},
          std::tuple{"TIMBRE", "Timbre", false}, std::tuple{"TTC", "TTC", true},
          std::tuple{"MONTANTPAYE", "Montant payé", true}})
        Montant(Colonne(v, QLatin1String(f), QString::fromUtf8(c), shown));
    Colonne(v, QStringLiteral("CATREGLEMENT"), QStringLiteral("Cat règlement"), false);
    Colonne(v, QStringLiteral("MODEREGLEMENT"), QStringLiteral("Libllé règlement"), true)->SetWidth(140);
    Colonne(v, QStringLiteral("DESIGNATION"), QStringLiteral("Libellé"), false);
    Colonne(v, QStringLiteral("MAG"), QStringLiteral("Magasin"), false);
    Colonne(v, QStringLiteral("CPNUMERO"), QStringLiteral("Compta Compte"), false);
    Colonne(v, QStringLiteral("CPAUXILIER"), QStringLiteral("Compta aux"), false);
    Colonne(v, QStringLiteral("VERROU"), QStringLiteral("Verrou"), true)
        ->SetEditorKind(TGridEditorKind::CheckBox);
    for (int i = 1; i <= 5; ++i)
        Colonne(v, QStringLiteral("REF%1").arg(i), QStringLiteral("REF%1").arg(i), false);
    Colonne(v, QStringLiteral("NOMGEN"), QStringLiteral("Nom générique"), false);
    Colonne(v, QStringLiteral("CODEREGLEMENT"), QStringLiteral("CODEREGLEMENT"), false, false);
    // Kept for the code: the rights on the bar, printing and BoutonOk take a row's category from
    // this column, so it has to stay even though it is neither shown nor offered.
    Colonne(v, QStringLiteral("CODECAT"), QStringLiteral("CODECAT"), false, false);
    Colonne(v, QStringLiteral("CODECLI"), QStringLiteral("CODECLI"), false, false);
    Colonne(v, QStringLiteral("ACCUSERECEPT"), QStringLiteral("Accusé réception"), false);
    Montant(Colonne(v, QStringLiteral("PAYREMISE"), QStringLiteral("Paye remise"), false));
    Colonne(v, QStringLiteral("CODECATPAYREM"), QStringLiteral("CODECATPAYREM"), false, false);
    Colonne(v, QStringLiteral("MONNAIE"), QStringLiteral("Monnaie"), false);
    Colonne(v, QStringLiteral("TYPEFACT"), QStringLiteral("TYPEFACT"), false, false);
    Colonne(v, QStringLiteral("NOCESSION"), QStringLiteral("No cession"), false);
    Colonne(v, QStringLiteral("CATCLIENT"), QStringLiteral("catégorie tièrs"), false);
    Colonne(v, QStringLiteral("TYPECLI"), QStringLiteral("TYPECLI"), false, false);
    Colonne(v, QStringLiteral("CODECATCLI"), QStringLiteral("CODECATCLI"), false, false);
    for (const auto &[f, c] :
         {std::pair{"ADRESSE", "Adresse"}, std::pair{"VILLE", "Ville"}, std::pair{"REGCOM", "Reg/comm"},
          std::pair{"MATFISCAL", "NIF"}, std::pair{"ARTIMPOS", "Article impos"}, std::pair{"R1", "R1"},
          std::pair{"R2", "R2"}, std::pair{"IDUSER", "Utilisateur"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    for (const char *f : {"DATECREATION", "DATEMODIF"}) {
        TGridColumn *d =
            Colonne(v, QLatin1String(f),
                    QLatin1String(f) == QLatin1String("DATECREATION") ? QStringLiteral("Date création")
                                                                      : QStringLiteral("Date modif"),
                    false);
        d->SetEditorKind(TGridEditorKind::Date);
        d->Properties().ShowTime = true;
    }
    Colonne(v, QStringLiteral("NOEUD"), QStringLiteral("NOEUD"), false);
    // The name of the account over each account number.
    IndiceCompte().Brancher({v->ColByName(QStringLiteral("CPNUMERO"))});

    GrilleEnConsultation(v);
}

// Lays the filters out in three columns side by side. An item's name, such as "itmClients", is
// also a key: CreateFrame looks up the items of the two grid choosers by name before it puts a
// saved value in them.
void TFrKvListeRegl::ConstruireFiltres() {
    FPanneau = GrpRoot()->AddGroup(QStringLiteral("GrpFiltre"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    TLayoutGroup *c1 = ColonneFiltres(FPanneau, QStringLiteral("grpFiltre1"));
    TLayoutGroup *c2 = ColonneFiltres(FPanneau, QStringLiteral("grpFiltre2"));
    TLayoutGroup *c3 = ColonneFiltres(FPanneau, QStringLiteral("grpFiltre3"));

    TLayoutControl *lc = LayoutBase();
    // The period editors already exist in the inherited layout, so their items are moved into the
    // first column instead of being made again. An item the layout does not have is passed over.
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb"))) {
        deb->Parent()->MoveTo(deb, c1);
        deb->SetCaption(QStringLiteral("Période"));
    }
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, c1);

    FTypesReglement = Combo(this, QStringLiteral("TypesReglement"), QStringLiteral("types de règlements"),
                            QStringLiteral("choix du type de règlement"));
    c1->AddItem(QStringLiteral("itmTypesReglement"), FTypesReglement, QStringLiteral("Type règl."));
    FCatfactcombo = Choix(this, QStringLiteral("Catfactcombo"), QStringLiteral("CATEGORIE"),
                          {{"TYPEDOC", "type", false}, {"CATEGORIE", "Catégorie", true}});
    FCatfactcombo->setToolTip(QStringLiteral("Choisir une catégorie des documents achats ventes"));
    FCatfactcombo->SetTextHint(QStringLiteral("Catégorie document"));
    c1->AddItem(QStringLiteral("itmCatfact"), FCatfactcombo, QStringLiteral("Document"));

    FCodeReglement = Combo(this, QStringLiteral("CodeReglement"),
                           QStringLiteral("Choiir un mode de règlement comme filtre"),
                           QStringLiteral("Mode de Règlement"));
    c2->AddItem(QStringLiteral("itmCodeReglement"), FCodeReglement, QStringLiteral("Mode règl"));
    FCatClient = Combo(this, QStringLiteral("CatClient"), QStringLiteral("Choix d'une catégorie de tièrs"),
                       QStringLiteral("Cat tièrs"));
    c2->AddItem(QStringLiteral("itmCatClient"), FCatClient, QStringLiteral("Cat Tièrs"));
    FClients = Choix(this, QStringLiteral("Clients"), QStringLiteral("RAISONSOCIALE"),
                     {{"CATEGORIE", "Catégorie", false},
                      {"CODECLIENT", "Code", false},
                      {"RAISONSOCIALE", "Tiers", true},
                      {"ADRESSE", "Adresse", false},
                      {"VILLE", "Ville", false}});
    FClients->setToolTip(QStringLiteral("Choisir un tièrs pour voir ces documents "));
    FClients->SetTextHint(QStringLiteral("Choix d'un tièrs"));
    c2->AddItem(QStringLiteral("itmClients"), FClients, QStringLiteral("Tiers"));

    FMagExp =
        Combo(this, QStringLiteral("MagExp"), QStringLiteral("Choisir les documents du magasin expéditeur"),
              QStringLiteral("Magasin expéditeur"));
    c3->AddItem(QStringLiteral("itmMagExp"), FMagExp, QStringLiteral("Magasin"));
    FCatCompte =
        Combo(this, QStringLiteral("CatCompte"), QStringLiteral("Choisir une catégorie de compte tièrs"),
              QStringLiteral("Catégorie des comptes tièrs"));
    c3->AddItem(QStringLiteral("itmCatCompte"), FCatCompte, QStringLiteral("Compte tièrs"));

    // The choosers take their statement as a list of lines, hence the cut at the line ends written
    // in the constants. The parameters are supplied later, by the procedures CreateFrame installs.
    FCatfactcombo->Properties().SQL = QString::fromUtf8(SqlCategories).split(QStringLiteral("\r\n"));
    FClients->Properties().SQL = QString::fromUtf8(SqlTiers).split(QStringLiteral("\r\n"));

    FTypesReglement->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { TypesReglementPropertiesEditValueChanged(); });
    };
    FCodeReglement->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { CodeReglementPropertiesEditValueChanged(); });
    };
    FCatClient->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { CatClientPropertiesEditValueChanged(); });
    };
    FMagExp->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { MagExpPropertiesEditValueChanged(); });
    };
    FCatCompte->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { CatComptePropertiesEditValueChanged(); });
    };
    // A selection without records means that the chooser was cleared. The handler receives just
    // that fact, and reads the chosen key from the chooser itself when there is one.
    FCatfactcombo->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { CatfactcomboPropertiesSelectRecord(effacement); });
    };
    FClients->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { ClientsPropertiesSelectRecord(effacement); });
    };
}

void TFrKvListeRegl::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    // A shortcut of 0 means none. An empty AClick leaves the button without a handler, because
    // wrapping it would throw std::bad_function_call at the click; the two link buttons below rely
    // on this.
    auto bouton = [&](const char *AName, const char *ACaption, const char *AHint, int AShortCut,
                      std::function<void()> AClick) {
        auto *b = new TBarButton(bm, QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        if (AShortCut)
            b->SetShortCut(AShortCut);
        if (AClick)
            b->OnClick = [AClick](QObject *) { TraiterAction(AClick); };
        return b;
    };
    TBarButton *edit = bouton("EditDoc", "Editer", "Editer le ou les reglements  sélectionnés", 0,
                              [this] { EditDocClick(); });
    TBarButton *exp =
        bouton("btExporter", "Exporter",
               "Exporter des documents  vers un autre dossier ou vers un fichier ou vers un serveur "
               "distant",
               (Qt::CTRL | Qt::Key_E).toCombined(), [this] { btExporterClick(); });
    TBarButton *imp = bouton("btImprimer", "Impimer", "Imprimer un ou pluisieurs documents à la fois",
                             (Qt::CTRL | Qt::Key_I).toCombined(), [this] { btImprimerClick(); });
    bar->AddItem(edit, true);
    bar->AddItem(exp, true);
    bar->AddItem(imp);
    // These items are made by the inherited frame and found by name; a name that the manager does
    // not know is skipped. The order of the array is the order on the bar.
    for (const char *n :
         {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));

    FbtAddReglTiers = new TBarSubItem(bm, QStringLiteral("btAddReglTiers"));
    FbtAddReglTiers->SetCaption(QStringLiteral("Nouveau"));
    FbtAddReglTiers->SetHint(QStringLiteral("Ajout un un nouveau règlement"));
    // Linking two documents and removing a link have no behaviour in this list: the entries
    // exist for the rights editor and stay hidden.
    TBarButton *lier =
        bouton("btAddLiaison", "Lier deux doc", "Créer une nouvelle liaison entre deux documents", 0, {});
    TBarButton *delier =
        bouton("btSupLiaison", "Supprimer liasion", "Supprimer une liaiaon entre deux document", 0, {});
    for (TBarItem *item : std::initializer_list<TBarItem *>{lier, delier})
        item->SetVisible(ivNever);

    // The pop-up holds the same item objects as the bar, not copies, so hiding or disabling one,
    // as the rights do, shows in both places.
    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    for (TBarItem *item : std::initializer_list<TBarItem *>{edit, FbtAddReglTiers, lier, delier, exp, imp})
        FPopupGrille->AddItem(item);
    for (const char *n : {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager", "PrintView",
                          "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));
    MenuContextuelGrille(this, view(), FPopupGrille);
}

// Null comes back for an unknown name and also for an item that is not a TBarButton, so callers
// test the result before using it.
TBarButton *TFrKvListeRegl::Bouton(const QString &AName) const {
    return qobject_cast<TBarButton *>(dxBarManager()->ItemByName(AName));
}

int TFrKvListeRegl::TypeOperTiers() const {
    // The side's document family gives the third parties it deals with.
    const int side = GetInfoParams()->TypeOper().value_or(0);
    // Side 1 asks with 101, side 2 with 102 and any other side with 100. The third-party chooser
    // and the third-party category combo both use the answer, which keeps them on the same
    // population.
    return TMetadataRegistry::GetInstance()->GetOperTypeDocCli(side == 1 ? 101 : side == 2 ? 102 : 100);
}

int TFrKvListeRegl::IndexColonneDate() {
    // Looked up at each call; -1 stands for a list without this column.
    TGridColumn *c = view()->ColByName(QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

// ---------------------------------------------------------------------------------------------
// Creation

void TFrKvListeRegl::ParametresCategories(TKvPgSql &q) {
    const TListeReglInfoParams *p = GetInfoParams();
    TKvPgParams &ps = q.Params();
    // The parameters are walked as the statement declares them, with names compared without case.
    // A parameter added to the statement but not handled here raises an error at once instead of
    // running with no value. A kind of 0 switches off the statement's test on TYPEX.
    for (int i = 0; i < ps.Count(); ++i) {
        TKvPgParam *prm = ps[i];
        if (prm->Name().compare(QStringLiteral("CATCOMPTE"), Qt::CaseInsensitive) == 0)
            prm->SetAsGuid(p->CatCompteCli());
        else if (prm->Name().compare(QStringLiteral("TYPEOPER"), Qt::CaseInsensitive) == 0)
            prm->SetAsInteger(p->TypeOper().value_or(0));
        else if (prm->Name().compare(QStringLiteral("TYPEX"), Qt::CaseInsensitive) == 0)
            prm->SetAsInteger(p->TypeX().value_or(0));
        else
            throw Exception(QStringLiteral("Paramètre ") + prm->Name() + QStringLiteral(" non assigné"));
    }
}

// The order counts. The inherited frame comes first; the choosers then get their database, store
// and parameter procedures before a key is put in them; the fill comes last, once the filters are
// in place.
void TFrKvListeRegl::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    // "Nouveau" waits for rows; the action catalogue may have refused it already.
    FNouveauRefuse = FbtAddReglTiers->Visible() == ivNever;
    // From here on a hidden button no longer tells a refusal from a wait, which is why the state
    // was read just before. The step after the fill in Actualiser shows the button again unless it
    // had been refused.
    FbtAddReglTiers->SetVisible(ivNever);
    {
        // While the guard lives, flgDataChg() makes the selection handlers return at once; without
        // it, setting a key below could start a refresh of its own. The block ends before
        // Actualiser, so the first fill runs with the guard released.
        const TDataChgGuard garde(CompteurDataChg());
        for (Tkv7ComboGrid *c : {FCatfactcombo, FClients}) {
            c->Properties().SetDatabase(GetFactDatabase());
            c->Properties().SetKvPropStore(kvSt());
        }
        FCatfactcombo->Properties().ProcSqlParametres = [this](TKvPgSql &q) { ParametresCategories(q); };
        // The parameters are reported as changed each time, so the categories offered follow the
        // kind and the account category in force and not those of an earlier opening.
        FCatfactcombo->Properties().ProcCheckParamsChanged = [] { return true; };
        FClients->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
            // Read when the statement runs, through the same method that Initialisation uses for
            // the category combo.
            q.ParamByName(QStringLiteral("TYPEOPER"))->SetAsInteger(TypeOperTiers());
        };
        const TListeReglInfoParams *p = GetInfoParams();
        for (const auto &[c, item, g] : {std::tuple{FClients, "itmClients", p->codecli},
                                         std::tuple{FCatfactcombo, "itmCatfact", p->CodeCat()}}) {
            TLayoutItem *it = LayoutBase()->FindItem(QLatin1String(item));
            // The key goes into a chooser whose item is shown and whose filter is set; the
            // parameter itself is left as it is in either case.
            if (it && it->Visible() && !g.IsEmpty())
                c->SetKeyFieldValue(GUIDToString(g));
        }
        FPremiereActualisation = true;
    }
    Actualiser(GetInfoParams()->Id());
}

void TFrKvListeRegl::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // Filling a combo and setting its index change its value. The guard covers the rest of the
    // method so that none of this reaches the handlers as a user's choice.
    const TDataChgGuard garde(CompteurDataChg());
    TListeReglInfoParams *p = GetInfoParams();
    const QList<TTypeReglement> types = ::TypesReglement(p->TypeOper().value_or(0));
    FTypesReglement->ClearItems();
    for (const TTypeReglement &t : types)
        FTypesReglement->AddItem(t.Caption, t.TypeX);
    // A kind already set, by the caller or by the saved filters, is kept. Otherwise the saved
    // position decides: on side 1, position 1 gives 13, while -1 or 7 falls outside the four
    // entries and gives 0, all types.
    if (!p->TypeX()) {
        const int pos = DefautFiltreListe(kvSt()->idx(SlotType), QString());
        p->SetTypeX(pos >= 0 && pos < types.size() ? types[pos].TypeX : 0);
    }
    // The kind is set by now, so it can be dereferenced below. If the side's list does not contain
    // it, the index stays 0 and the combo shows the general entry.
    int index = 0;
    for (int i = 0; i < types.size(); ++i)
        if (types[i].TypeX == *p->TypeX())
            index = i;
    FTypesReglement->SetItemIndex(index);
    SetTitleForm(p->title);

    auto defaut = [this](int ASlot, const char *AName) {
        return DefautFiltreListe(kvSt()->idx(ASlot), QLatin1String(AName));
    };
    // Each of these calls fills a combo from a default position and the current value, and returns
    // the value in force. Writing it back into the parameters keeps the query in step with what
    // the combos show.
    p->Setmag(infostock.remplissage_Magasin(FMagExp, defaut(SlotMagasin, "Mag"), p->mag(), true));
    p->codereglement = infostock.remplissage_modereglement(
        FCodeReglement, defaut(SlotReglement, "codereglement"), p->codereglement, true);
    // The operation type comes from TypeOperTiers and not from the side itself, as it does for the
    // third-party chooser.
    p->catcli = infostock.remplissage_CatCli(FCatClient, defaut(SlotCatTiers, "catcli"), p->catcli,
                                             TypeOperTiers(), true);
    p->SetCatCompteCli(infostock.remplissage_catcompte(FCatCompte, defaut(SlotCompte, "CatCompteCli"),
                                                       p->CatCompteCli(), false, true));

    // Emptied first, so that a second initialisation does not list the categories twice.
    FbtAddReglTiers->Clear();
    RemplirMenu(FbtAddReglTiers,
                {QString::fromUtf8(SqlCategoriesReglement),
                 [side = p->TypeOper().value_or(0)](TKvPgSql &q) {
                     q.ParamByName(QStringLiteral("typeoper"))->SetAsInteger(side);
                 }},
                [this](QObject *s) { TraiterAction([this, s] { AddReglementClick(s); }); });
}

// One method serves both directions: ARestore tells whether the named values are read back or
// saved, and what each call returns goes into the parameters. The names are the keys of the saved
// values, so they have to stay the same from one session to the next.
void TFrKvListeRegl::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeReglInfoParams *p = GetInfoParams();
    p->codecli = FiltreListeGuid(QStringLiteral("codecli"), p->codecli, ARestore);
    p->catcli = FiltreListeGuid(QStringLiteral("catcli"), p->catcli, ARestore);
    p->codereglement = FiltreListeGuid(QStringLiteral("codereglement"), p->codereglement, ARestore);
    // The kind travels as an optional because 0 is a choice of its own, all types, and differs
    // from no choice: an unset kind lets Initialisation use the saved position.
    const std::optional<int> typex = FiltreListeEntierOpt(
        QStringLiteral("TypeX"), p->TypeX() ? std::optional<int>(*p->TypeX()) : std::nullopt, ARestore, -1);
    // An empty answer leaves the kind alone, and an equal one does not set it again.
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
    // A restore must not write here: it would replace the saved positions with whatever the combos
    // show at that moment.
    if (!ARestore) {
        // The positions of the combos, the defaults of the next opening.
        for (const auto &[slot, combo] :
             {std::pair{SlotCompte, FCatCompte}, std::pair{SlotType, FTypesReglement},
              std::pair{SlotMagasin, FMagExp}, std::pair{SlotCatTiers, FCatClient},
              std::pair{SlotReglement, FCodeReglement}})
            kvSt()->Setidx(slot, combo->ItemIndex());
    }
}

void TFrKvListeRegl::LoadParams() {
    // The JSON is built inside the procedure, so it holds the filters as they stand when the view
    // asks for its parameters, not as they were when the procedure was installed.
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreDocReglement(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param"));
    });
}

void TFrKvListeRegl::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeX().value_or(0), TGUID::Empty(), {6});
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeRegl::Actualiser(const TGUID &AId) {
    const TListeReglInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    // This step captures the locals by reference and so has to run before the method returns. The
    // step after the fill captures this alone and does not depend on them.
    etapes.Avant = [&] {
        MasquerGroupesVides(FPanneau);
        // The highlight marks a filter that narrows the list. Kind 0 means all types, so it stays
        // plain, as does a date of 0 or an empty GUID.
        SurlignerFiltre(FTypesReglement, p->TypeX().value_or(0) > 0);
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
        SurlignerFiltre(FCatfactcombo, !p->CodeCat().IsEmpty());
        SurlignerFiltre(FCodeReglement, !p->codereglement.IsEmpty());
        SurlignerFiltre(FMagExp, !p->mag().IsEmpty());
        SurlignerFiltre(FCatClient, !p->catcli.IsEmpty());
        SurlignerFiltre(FCatCompte, !p->CatCompteCli().IsEmpty());
    };
    etapes.Apres = [this] {
        // Rows of a category: the pop-up's entries come with the rights of that category.
        TKv7PgSqlGridView *v = view();
        // The first record stands for the list. Without records, or when that record has no
        // category, the bar is left as it was, so "Nouveau" stays hidden after a first fill that
        // brings nothing.
        if (v->DataController()->RecordCount() > 0 &&
            !VarVersGuid(v->GetValueAtRecordIndex(v->ColByName(QStringLiteral("CODECAT")), 0)).IsEmpty()) {
            // A refusal noted in CreateFrame holds for every later refresh. The button is shown
            // before the rights are applied, so that the rights come last.
            if (!FNouveauRefuse)
                FbtAddReglTiers->SetVisible(ivAlways);
            AppliquerDroitsBarre(v->ColByName(QStringLiteral("CODECAT"))->Index());
        }
    };
    RemplirGrille(AId, QStringLiteral("TFrKvListeRegl"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeRegl::TypesReglementPropertiesEditValueChanged() {
    const int i = FTypesReglement->ItemIndex();
    // Changes made by code under the guard are ignored, and so is an index of -1, which has no
    // entry to read.
    if (flgDataChg() || i < 0)
        return;
    const std::any &o = FTypesReglement->ItemObject(i);
    // The type is tested first because any_cast by value throws on a mismatch. Initialisation
    // stores the kind as an int with each entry; anything else counts as 0, all types.
    const int kind = o.type() == typeid(int) ? std::any_cast<int>(o) : 0;
    TListeReglInfoParams *p = GetInfoParams();
    // Choosing the kind already in force costs no query. An unset kind differs from 0 here, so a
    // first explicit choice of "all types" still goes through.
    if (p->TypeX() && *p->TypeX() == kind)
        return;
    p->SetTypeX(kind);
    // Named through TFrBaseFiche because the Actualiser that takes an id, declared in this class,
    // hides the overload without arguments.
    TFrBaseFiche::Actualiser();
}

// The common path of the four combos that hold a GUID. The reader and the writer are passed in
// because some values sit behind accessors, such as mag and Setmag, and others are plain fields,
// such as catcli.
void TFrKvListeRegl::ChoixCombo(TKvComboBox *ACombo, const std::function<TGUID()> &ALire,
                                const std::function<void(const TGUID &)> &AEcrire, int ASlot) {
    if (flgDataChg() || ACombo->ItemIndex() < 0)
        return;
    const TGUID g = GuidCombo(ACombo);
    // The same value again changes nothing, so neither the store nor the database is touched.
    if (g == ALire())
        return;
    // The parameter has to be written before the refresh, which builds its query from it. The
    // position is stored at once as well, and serves as a default the next time the combo is
    // filled.
    AEcrire(g);
    kvSt()->Setidx(ASlot, ACombo->ItemIndex());
    TFrBaseFiche::Actualiser();
}

// The slot passed here has to be the one Initialisation reads for this combo; with another, the
// stored position would return as the default of the wrong filter.
void TFrKvListeRegl::CatComptePropertiesEditValueChanged() {
    TListeReglInfoParams *p = GetInfoParams();
    ChoixCombo(
        FCatCompte, [p] { return p->CatCompteCli(); }, [p](const TGUID &g) { p->SetCatCompteCli(g); },
        SlotCompte);
}

void TFrKvListeRegl::CodeReglementPropertiesEditValueChanged() {
    TListeReglInfoParams *p = GetInfoParams();
    ChoixCombo(
        FCodeReglement, [p] { return p->codereglement; }, [p](const TGUID &g) { p->codereglement = g; },
        SlotReglement);
}

void TFrKvListeRegl::CatClientPropertiesEditValueChanged() {
    TListeReglInfoParams *p = GetInfoParams();
    ChoixCombo(
        FCatClient, [p] { return p->catcli; }, [p](const TGUID &g) { p->catcli = g; }, SlotCatTiers);
}

void TFrKvListeRegl::MagExpPropertiesEditValueChanged() {
    TListeReglInfoParams *p = GetInfoParams();
    ChoixCombo(
        FMagExp, [p] { return p->mag(); }, [p](const TGUID &g) { p->Setmag(g); }, SlotMagasin);
}

// The common path of the two grid choosers. Clearing refreshes the list if a filter was set;
// clearing one that was already empty does nothing. Picking a record writes its key and refreshes,
// even when it is the same record. No position is stored, since StockerFiltres saves the third
// party by its id.
void TFrKvListeRegl::ChoixGrille(Tkv7ComboGrid *AChoix, bool AEffacement, const std::function<TGUID()> &ALire,
                                 const std::function<void(const TGUID &)> &AEcrire) {
    if (flgDataChg())
        return;
    if (AEffacement) {
        if (ALire().IsEmpty())
            return;
        AEcrire(TGUID::Empty());
    } else {
        // The key is the CODE column of the chooser's statement, held as a variant and turned into
        // a GUID here.
        AEcrire(VarVersGuid(AChoix->KeyFieldValue()));
    }
    TFrBaseFiche::Actualiser();
}

void TFrKvListeRegl::ClientsPropertiesSelectRecord(bool AEffacement) {
    TListeReglInfoParams *p = GetInfoParams();
    ChoixGrille(
        FClients, AEffacement, [p] { return p->codecli; }, [p](const TGUID &g) { p->codecli = g; });
}

void TFrKvListeRegl::CatfactcomboPropertiesSelectRecord(bool AEffacement) {
    TListeReglInfoParams *p = GetInfoParams();
    ChoixGrille(
        FCatfactcombo, AEffacement, [p] { return p->CodeCat(); }, [p](const TGUID &g) { p->SetCodeCat(g); });
}

// ---------------------------------------------------------------------------------------------
// Actions

bool TFrKvListeRegl::OnDoubleClick() {
    // The action follows the state of the "EditDoc" button. False means that editing is not
    // offered; once it is, the answer is true even when no row has the focus and nothing opens.
    TBarButton *edit = Bouton(QStringLiteral("EditDoc"));
    if (!edit || edit->Visible() == ivNever || !edit->Enabled())
        return false;
    const int r = view()->FocusedRecordIndex();
    // The focus index is negative without a focused row, so it is tested before the cell is read.
    const TGUID id =
        r >= 0 ? VarVersGuid(view()->GetValueByColName(QStringLiteral("id"), r)) : TGUID::Empty();
    if (!id.IsEmpty())
        OuvrirDocument(id);
    return true;
}

void TFrKvListeRegl::EditDocClick() {
    OnDoubleClick();
}

void TFrKvListeRegl::btImprimerClick() {
    TKv7PgSqlGridView *v = view();
    // The callback fills the print record of row r, and its false answer rejects a row that lacks
    // its id or its category. The other fields are read after that test, so a rejected row costs
    // two reads.
    ImprimerDoc([v](TPrnCodeRap &d, TGridDataController *, int r) {
        d.codefact = VarVersGuid(v->GetValueByColName(QStringLiteral("id"), r));
        d.CatFact = VarVersGuid(v->GetValueByColName(QStringLiteral("CODECAT"), r));
        if (d.codefact.IsEmpty() || d.CatFact.IsEmpty())
            return false;
        d.Categorie = v->GetValueByColName(QStringLiteral("CATFACTURE"), r).toString();
        d.Numero = v->GetValueByColName(QStringLiteral("NUMFACT"), r).toString();
        const QVariant date = v->GetValueByColName(QStringLiteral("DATEFACT"), r);
        // The date travels as a number; a value that cannot be converted to one becomes 0.
        d.DateFact = date.canConvert<double>() ? date.toDouble() : 0;
        d.ttc = v->GetValueByColName(QStringLiteral("TTC"), r).toDouble();
        d.paye = v->GetValueByColName(QStringLiteral("MONTANTPAYE"), r).toDouble();
        d.Client = v->GetValueByColName(QStringLiteral("RAISONSOCIALE"), r).toString();
        return true;
    });
}

void TFrKvListeRegl::btExporterClick() {
    TKv7PgSqlGridView *v = view();
    // Exporting needs nothing but the id, so a row without one is the only kind refused here.
    ExporterDoc([v](TCodeExp &d, TGridDataController *, int r) {
        d.Id = VarVersGuid(v->GetValueByColName(QStringLiteral("id"), r));
        return !d.Id.IsEmpty();
    });
}

void TFrKvListeRegl::BoutonOk() {
    TKv7PgSqlGridView *v = view();
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    // Gathers the rows of the selection with their category; a row without an id is refused. The
    // view is captured as a pointer, and the values are read by record index.
    docs.doRemplissage(
        v,
        [v](TInfoDocTransfert &d, TGridDataController *, int r) {
            d.Code = VarVersGuid(v->GetValueByColName(QStringLiteral("id"), r));
            d.cat = VarVersGuid(v->GetValueByColName(QStringLiteral("CODECAT"), r));
            return !d.Code.IsEmpty();
        },
        false);
    TListeReglInfoParams *p = GetInfoParams();
    const int focus = v->FocusedRecordIndex();
    const TGUID id =
        focus >= 0 ? VarVersGuid(v->GetValueByColName(QStringLiteral("id"), focus)) : TGUID::Empty();
    // When nothing was gathered, the focused row becomes the choice, so that validating without a
    // selection still returns one document.
    if (docs.isEmpty() && !id.IsEmpty()) {
        TInfoDocTransfert d;
        d.Code = id;
        d.cat = VarVersGuid(v->GetValueByColName(QStringLiteral("CODECAT"), focus));
        docs << d;
    }
    // Id and Numfact describe the focused row, while the list holds the gathered ones: with A and
    // B gathered and the focus on C, Id is C and the list is A, B. Without a focused row both are
    // empty.
    p->SetId(id);
    p->Numfact = focus >= 0 ? v->GetValueByColName(QStringLiteral("NUMFACT"), focus).toString() : QString();
    p->SetSelectedCode(docs);
    // The inherited step comes last, so that it finds the result already written in the
    // parameters.
    TFrBasekvSqlGrid::BoutonOk();
}

void TFrKvListeRegl::AddReglementClick(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return;
    // The pointer form of any_cast gives null for an entry without a category, which is then
    // ignored like an empty id. The new document also receives the account category the list is
    // filtered on.
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()); g && !g->Id.IsEmpty())
        NouveauDocument(g->Id, GetInfoParams()->CatCompteCli());
}

void TFrKvListeRegl::OuvrirDocument(const TGUID &ACode) {
    OpenDocument(ACode);
}

void TFrKvListeRegl::NouveauDocument(const TGUID &ACodeCat, const TGUID &ACatCompte) {
    // The account category is captured by value, so the procedure stays valid even if it runs
    // after this method has returned.
    GetNewDocument(ACodeCat, [ACatCompte](TDocInfoParams &d) { d.SetCatCompteCli(ACatCompte); });
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeRegl::TFoKvListeRegl(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des règlements tiers"));
}

TFrBaseFicheClass TFoKvListeRegl::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeRegl>();
}

namespace {
const TInscription gInscription([] {
    // The frame reads its parameters as TListeReglInfoParams, so the window has to be registered
    // with that parameter class.
    InscrireFenetre("{D6D16BCF-FDAB-4304-8059-7EB504D2CFDA}", FormeClasseOf<TFoKvListeRegl>(),
                    InfoParamsClassOf<TListeReglInfoParams>());
});
} // namespace
