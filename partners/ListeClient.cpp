/*
 * Shows clients, suppliers and other third parties in a read-only grid, filled by one SQL function
 * that takes all its criteria in a single jsonb argument. The filter combos never touch the query:
 * each writes its choice into the shared parameters object and asks for a refresh, and LoadParams
 * then rebuilds the argument from that object. Code that fills the combos itself holds a
 * TDataChgGuard, because the change handlers return at once while flgDataChg() is set. As a
 * chooser, the frame overwrites the same parameters with the chosen row, so that the caller reads
 * the answer where it put the question.
 */
#include "partners/ListeClient.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/IndiceCompte.h"
#include "framework/KindFilterCombos.h"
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

#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>

namespace {

// The text stays fixed whatever the filters: they travel as keys of :param, which LoadParams fills
// under the name "param". The two names have to stay the same.
const char *const SqlListe = "SELECT * FROM LISTECLIENTS(:param::jsonb)";

// ORDER BY 3 sorts on the third selected column, RAISONSOCIALE, so inserting a column before it
// would change the order. The names id, RAISONSOCIALE, CODECLIENT and OBSERVATION are used again
// by the combo set up in ConstruireFiltres.
const char *const SqlCommerciaux =
    "SELECT c.id, c.CODECLIENT, C.RAISONSOCIALE, C.OBSERVATION FROM client c "
    "WHERE c.typex = 7 AND c.ISCOMMERCIAL = true AND c.datesuppression IS NULL "
    "ORDER BY 3";

const QString FormatMontant = QStringLiteral("#,0.00");

// A GUID read from a grid cell or a chooser's key; empty when the value is not one.
TGridColumn *Colonne(TKv7PgSqlGridView *AView, const QString &AField, const QString &ACaption, bool AShown,
                     bool AOffered = true) {
    // AOffered false also keeps the column out of the customization list. ID, TYPEX and CODECAT
    // use it: the user has no need of them, but TiersFocus, BoutonOk and the toolbar rights read
    // them, so they must stay in the grid.
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + AField);
    c->SetCaption(ACaption);
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

// For columns whose data holds the letters O and N instead of a boolean; the check box needs both
// texts to know which state to draw.
void CaseON(TGridColumn *c) {
    c->SetEditorKind(TGridEditorKind::CheckBox);
    c->Properties().ValueChecked = QStringLiteral("O");
    c->Properties().ValueUnchecked = QStringLiteral("N");
}

TKvComboBox *Combo(QWidget *AOwner, const QString &AName, const QString &AHint, const QString &ATextHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(AName);
    c->setToolTip(AHint);
    c->SetTextHint(ATextHint);
    return c;
}

// Slots of the layout store that keep the combos' positions.
constexpr int SlotTypeX = 3;
// This slot and the two below hold the position of the chosen row, whereas SlotTypeX holds the
// kind itself. The numbers are keys of saved settings, so renumbering them would make old settings
// feed the wrong combo.
constexpr int SlotCategorie = 4;
constexpr int SlotCompte = 5;
constexpr int SlotMagasin = 7;

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeClientInfoParams::TListeClientInfoParams(IInfoParamsFrame *aFrame) : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_CLIENT;
    FindexAccList = TSTRL_LIST;
}

// The base fields are copied whatever the source is; the fields of this list are copied only when
// the source is of this class, and otherwise keep their present values.
void TListeClientInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeClientInfoParams *>(&info)) {
        raisonsociale = p->raisonsociale;
        Codeclient = p->Codeclient;
        Catprix = p->Catprix;
        Actif = p->Actif;
        Commercial = p->Commercial;
        PCodeClis = p->PCodeClis;
    }
}

// The filters take no part: two requests that differ only by category, shop, price or salesman
// count as the same list.
bool TListeClientInfoParams::Compare(const TCustomInfoParams &info) const {
    // The clients' list and the suppliers' list carry no kind: the operation code tells them
    // apart, so that asking for the suppliers never brings the clients forward.
    return info.TypeX() == TypeX() && info.TypeOper() == TypeOper();
}

// Sets a parameter by its name, in any letter case: "CatPrix" and "catprix" reach the same field.
// A name not known here goes to the base class with its spelling unchanged.
void TListeClientInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("catprix"))
        Catprix = VarVersGuid(AValeur);
    else if (nom == QLatin1String("commercial"))
        Commercial = VarVersGuid(AValeur);
    else if (nom == QLatin1String("raisonsociale"))
        raisonsociale = AValeur.toString();
    else if (nom == QLatin1String("codeclient"))
        Codeclient = AValeur.toString();
    else if (nom == QLatin1String("actif")) {
        // A null must clear the filter, since toInt() would turn it into 0 and the field would
        // then count as set.
        if (!AValeur.isValid() || AValeur.isNull())
            Actif.reset();
        else
            Actif = AValeur.toInt();
    } else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// A positive kind takes the place of the operation code. With kind 4 and operation 1, typeoper and
// typex are both 4; with no kind and operation 1, typeoper is 1 and typex is 0. TypeOperEffectif
// applies the same rule to the categories and menus, so the two have to change together.
IKvPgJsonParamsPtr ParametreListeClients(const TListeClientInfoParams &p) {
    const int kind = p.TypeX().value_or(0);
    // 1 becomes "O", 2 becomes "N", and anything else, unset included, becomes "A". The third row
    // of the combo, "Tous", gives 3 and so takes the "A" branch.
    const int actif = p.Actif.value_or(0);
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    // The key names are the agreement with the SQL function. They are plain text, so the compiler
    // will not notice one renamed on this side alone.
    j->Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("catcompte"), kjtGuid, p.CatCompteCli())
        .Add(QStringLiteral("typeoper"), kjtInteger, int32_t(kind > 0 ? kind : p.TypeOper().value_or(0)))
        .Add(QStringLiteral("catcli"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("catprix"), kjtGuid, p.Catprix)
        .Add(QStringLiteral("commercial"), kjtGuid, p.Commercial)
        .Add(QStringLiteral("mag"), kjtGuid, p.mag())
        .Add(QStringLiteral("typex"), kjtInteger, int32_t(kind > 0 ? kind : 0))
        .Add(QStringLiteral("actif"), kjtString,
             actif == 1   ? QStringLiteral("O")
             : actif == 2 ? QStringLiteral("N")
                          : QStringLiteral("A"));
    return j;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeClient::TFrKvListeClient(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeClientInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("ID"));
    v->SetSQL({QString::fromLatin1(SqlListe)});
    ConstruireColonnes();
    ConstruireFiltres();
    // Has to come after ConstruireFiltres, because the toolbar takes in the FCommerciale combo
    // created there.
    ConstruireBarre();

    // Settings under the category the list was opened for, else under its operation code.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        // The callback reads the parameters when it is called, not when it is installed, so it
        // follows a category or operation code set later.
        if (!GetInfoParams()->CodeCat().IsEmpty()) {
            cat = GetInfoParams()->CodeCat();
            return;
        }
        // An operation code is not a GUID, so it is carried in the first field of an otherwise
        // empty one: code 5 gives D1 = 5. Lists opened for different operation codes thus keep
        // separate settings.
        cat = TGUID::Empty();
        cat.D1 = uint32_t(GetInfoParams()->TypeOper().value_or(0));
    };
    // The handler already in place is captured before the assignment replaces it, and is called
    // first. Without this the base list would no longer hear of focus changes.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        // Calling an empty std::function throws, so the earlier handler is tested first.
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { ViewFocusedRecordChanged(); });
    };
}

void TFrKvListeClient::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // The key column is kept in FitemKey, and TiersFocus and BoutonOk read the chosen id from the
    // same ID field.
    FitemKey = Colonne(v, QStringLiteral("ID"), QString(), false, false);
    Colonne(v, QStringLiteral("CODECLIENT"), QStringLiteral("Code"), true)->SetWidth(100);
    Colonne(v, QStringLiteral("RAISONSOCIALE"), QStringLiteral("Raison sociale"), true)->SetWidth(270);
    Colonne(v, QStringLiteral("ADRESSE"), QStringLiteral("Adresse"), true)->SetWidth(389);
    Colonne(v, QStringLiteral("VILLE"), QStringLiteral("Ville"), true)->SetWidth(117);
    Colonne(v, QStringLiteral("TEL"), QStringLiteral("Tél"), true);
    TGridColumn *solde = Colonne(v, QStringLiteral("SOLDEFINAL"), QStringLiteral("Solde final"), true);
    solde->SetHeaderHint(QStringLiteral("Solde à la dernière opération"));
    solde->SetWidth(120);
    solde->SetDisplayFormat(FormatMontant);
    solde->SetAlignment(TGridAlign::Right);
    // The sum is set three times because the footer of the view, the footer of a group and the
    // group row each have their own summary.
    solde->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    solde->SetGroupFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    solde->SetGroupSummary(TGridSummaryKind::Sum, FormatMontant);

    Colonne(v, QStringLiteral("IDUSER"), QStringLiteral("Utilisateur"), false);
    Colonne(v, QStringLiteral("DATECREATION"), QStringLiteral("Date Création"), false)
        ->SetEditorKind(TGridEditorKind::Date);
    Colonne(v, QStringLiteral("DATEMODIF"), QStringLiteral("Date Modif"), false);
    Colonne(v, QStringLiteral("NOEUD"), QStringLiteral("Noeud"), false);
    Colonne(v, QStringLiteral("TYPEX"), QStringLiteral("TYPEX"), false, false);
    Colonne(v, QStringLiteral("CODECAT"), QStringLiteral("CODECAT"), false, false);
    // Field names are plain ASCII and can go through QLatin1String; the captions have accents and
    // must be read as UTF-8, or "Catégorie" would be garbled.
    for (const auto &[f, c] :
         {std::pair{"TYPECLI", "Type"}, std::pair{"CATCLIENT", "Catégorie"}, std::pair{"MAGASIN", "Magasin"},
          std::pair{"TARIF", "Tarif"}, std::pair{"MODEREGLEMENT", "Mode reglement"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    CaseON(Colonne(v, QStringLiteral("ISACTIF"), QStringLiteral("Actif"), false));
    for (const auto &[f, c] :
         {std::pair{"COMMUNE", "Commune"}, std::pair{"PAYS", "Pays"}, std::pair{"CODEPOSTAL", "Code Postal"},
          std::pair{"REGCOM", "N° RC"}, std::pair{"MATFISCAL", "Mat. Fiscal"},
          std::pair{"ARTIMPOS", "Art. Impos."}, std::pair{"NIS", "Nis"}, std::pair{"RIB", "Rib"},
          std::pair{"LIEU", "Lieu"}, std::pair{"CONTACTER", "Contacts"}, std::pair{"NOMCOM", "Nom"},
          std::pair{"PRENOMCOM", "Prénom"}, std::pair{"MARQUE", "Marque"},
          std::pair{"MATRICULE", "Matricule"}, std::pair{"CHASSIS", "Chassis"},
          std::pair{"TYPEV", "Type Vehicule"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    CaseON(Colonne(v, QStringLiteral("TAIC"), QStringLiteral("TAP"), false));
    for (const auto &[f, c] :
         {std::pair{"RECHERCHE1", "R1"}, std::pair{"RECHERCHE2", "R2"}, std::pair{"CPCODEAUX", "Code Aux"},
          std::pair{"CPNOCOMPTE", "N° Compte"}, std::pair{"ACTIVITE", "Activite"},
          std::pair{"EMAIL", "Email"}, std::pair{"SITEWEB", "Site Wibe"}, std::pair{"FLAG", "Ident"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    Colonne(v, QStringLiteral("DATEVALID"), QStringLiteral("Fin validation"), false)
        ->SetEditorKind(TGridEditorKind::Date);
    Colonne(v, QStringLiteral("DATEDEBVALID"), QStringLiteral("Début validation"), false)
        ->SetEditorKind(TGridEditorKind::Date);
    Colonne(v, QStringLiteral("SOLDEMAX"), QStringLiteral("Solde Max"), false)
        ->SetDisplayFormat(FormatMontant);
    for (const auto &[f, c] :
         {std::pair{"REMISEMAX", "Remise Max"}, std::pair{"GPSLATITUDE", "Gps lat"},
          std::pair{"GPSLONGITUDE", "Gps long"}, std::pair{"FLGUPDCMPTCLI", "FLGUPDCMPTCLI"},
          std::pair{"CODEABARRES", "Code à barres"}, std::pair{"MONNAIE", "Monnaie"},
          std::pair{"IDENTITE", "Identité chaufeur"}, std::pair{"VEHICULE", "Vehicule"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    Colonne(v, QStringLiteral("PTAC"), QStringLiteral("PTAC"), false)
        ->SetDisplayFormat(QStringLiteral("#,0.###"));
    Colonne(v, QStringLiteral("TARE"), QStringLiteral("Tare"), false)
        ->SetDisplayFormat(QStringLiteral("#,0.###"));
    for (const auto &[f, c] :
         {std::pair{"MATRICULE_TRACTEUR", "Matricule tracteur"},
          std::pair{"MATRICULE_REMORQUE", "Matricule remorque"},
          std::pair{"MATRICULE_PORTEUR", "Matricule porteur"}, std::pair{"BANNI", "Banni"},
          std::pair{"OBSERVATION", "Observation"}, std::pair{"SEGMENTATION", "Segmentation"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false);
    Colonne(v, QStringLiteral("COMMERCIAL"), QStringLiteral("COMMERCIAL"), false)
        ->SetDisplayFormat(QStringLiteral("#,0"));
    Colonne(v, QStringLiteral("IMAGE"), QStringLiteral("IMAGE"), false)
        ->SetEditorKind(TGridEditorKind::Image);
    CaseON(Colonne(v, QStringLiteral("ISCOMMERCIAL"), QStringLiteral("ISCOMMERCIAL"), false));
    Colonne(v, QStringLiteral("NOMCOMM"), QStringLiteral("Commercial"), false);
    for (const auto &[f, c] :
         {std::pair{"DERDATEFACT", "Der date fact"}, std::pair{"DERDATEREGL", "Der date regl"},
          std::pair{"AGECREANCE", "Age Créance"}})
        Colonne(v, QLatin1String(f), QString::fromUtf8(c), false)->SetEditorKind(TGridEditorKind::Date);

    // The name of the account over each account number.
    IndiceCompte().Brancher({v->ColByName(QStringLiteral("CPNOCOMPTE"))});

    // The grid only displays: a third party is created or edited through the toolbar commands,
    // never in a cell.
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsView().Footer = true;
    TGridNavigatorOptions &nav = v->Navigator();
    nav.Visible = true;
    nav.InfoPanelVisible = true;
    nav.InfoPanelDisplayMask = QStringLiteral("[RecordIndex] de [RecordCount]");
    // The options above were changed in place through references, so this call is what tells the
    // view to take them into account.
    v->OptionsChanged();
}

// Builds the panel with its combos and connects the handlers last. The combos are mostly still
// empty here: Initialisation fills them once the parameters are known.
void TFrKvListeClient::ConstruireFiltres() {
    FPanneau = GrpRoot()->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    // Three columns, so that the panel fits a small screen.
    TLayoutGroup *colonnes[3];
    for (int i = 0; i < 3; ++i) {
        colonnes[i] = FPanneau->AddGroup(QStringLiteral("grpFiltre%1").arg(i + 1));
        colonnes[i]->SetDirection(ldVertical);
        colonnes[i]->SetShowBorder(false);
        colonnes[i]->SetShowCaption(false);
    }
    TLayoutGroup *c1 = colonnes[0], *c2 = colonnes[1], *c3 = colonnes[2];
    FTypeTiers =
        Combo(this, QStringLiteral("TypeTiers"), QStringLiteral("Choisir le type des tièrs"), QString());
    c1->AddItem(QStringLiteral("itmTypeTiers"), FTypeTiers, QStringLiteral("Type tiers"));
    Fcatclients = Combo(this, QStringLiteral("catclients"), QString(), QString());
    c1->AddItem(QStringLiteral("itmcatclients"), Fcatclients, QStringLiteral("Catégorie tièrs"));
    FCatCompteCli =
        Combo(this, QStringLiteral("CatCompteCli"), QString(), QStringLiteral("Catégorie des comptes tièrs"));
    c2->AddItem(QStringLiteral("itmCatCompteCli"), FCatCompteCli, QStringLiteral("Catégore compte tièrs"));
    FMagasin = Combo(this, QStringLiteral("Magasin"), QString(), QString());
    c2->AddItem(QStringLiteral("itmMagasin"), FMagasin, QStringLiteral("Magasin"));
    FActifClient = Combo(this, QStringLiteral("ActifClient"), QString(), QString());
    // The order is part of the logic: row index + 1 is the value of Actif. Index 0 gives 1, sent
    // as "O"; index 1 gives 2, sent as "N"; index 2 gives 3, sent as "A". Moving or inserting a
    // row means changing ParametreListeClients, Initialisation and ActifClientChange too.
    for (const char *t : {"1.- Tièrs actifs", "2.- Tièrs non actifs", "3.- Tous"})
        FActifClient->AddItem(QString::fromUtf8(t));
    c3->AddItem(QStringLiteral("itmActifClient"), FActifClient, QStringLiteral("Tièrs actifs"));

    FCommerciale = new Tkv7ComboGrid(this);
    FCommerciale->setObjectName(QStringLiteral("Commerciale"));
    Tkv7CustomComboGridProperties &p = FCommerciale->Properties();
    // The key has to be the client's id, since CommercialeSelectRecord turns the key value into
    // the GUID sent as the "commercial" filter.
    p.KeyField = QStringLiteral("id");
    p.EditField = QStringLiteral("RAISONSOCIALE");
    p.StoringName = QStringLiteral("CommercialeRAISONSOCIALE");
    p.SetButtonClear(true);
    for (const auto &[name, title, visible] :
         {std::tuple{"RAISONSOCIALE", "Nom ", true}, std::tuple{"CODECLIENT", "Code employe", false},
          std::tuple{"OBSERVATION", "Observation", false}}) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    p.SQL = QStringList{QString::fromLatin1(SqlCommerciaux)};
    FCommerciale->SetTextHint(QStringLiteral("Choisir un commercial"));
    FCommerciale->setMinimumWidth(200);

    FTypeTiers->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { TypeTiersChange(); }); };
    Fcatclients->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { CatClientsChange(); }); };
    FCatCompteCli->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { CatCompteCliChange(); });
    };
    FMagasin->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { MagasinChange(); }); };
    FActifClient->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { ActifClientChange(); }); };
    p.OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        // An empty selection stands for a cleared combo. Only this flag is passed on; the chosen
        // key is read later from the combo itself.
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { CommercialeSelectRecord(effacement); });
    };
}

void TFrKvListeClient::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    auto bouton = [&](const char *AName, const char *ACaption, const char *AHint,
                      std::function<void()> AClick) {
        auto *b = new TBarButton(bm, QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        // AClick is captured by value because the button outlives this method and the local lambda
        // that built it.
        b->OnClick = [AClick](QObject *) { TraiterAction(AClick); };
        return b;
    };
    FbtAjouterCli = new TBarSubItem(bm, QStringLiteral("btAjouterCli"));
    FbtAjouterCli->SetCaption(QStringLiteral("Ajouter"));
    FbtAjouterCli->SetHint(QStringLiteral("Ajouter un nouveau tièrs"));
    TBarButton *edit = bouton("btnEdit", "Tièrs", "Editer une fiche tièrs", [this] { btnEditClick(); });
    FbtAddDoc = new TBarSubItem(bm, QStringLiteral("btAddDoc"));
    FbtAddDoc->SetCaption(QStringLiteral("Ajouter Document"));
    FbtAddDoc->SetHint(QStringLiteral("Ajouter un document"));
    TBarButton *docs = bouton("btListeDoc", "Documents", "Documents", [this] { btListeDocClick(); });
    TBarButton *regl = bouton("btAdReglement", "Ajouter règlement", "ajouter un règlement tièrs",
                              [this] { btAdReglementClick(); });
    TBarButton *compte = bouton("btCompteTiers", "Compte tièrs", "Mouvement du compte tiers",
                                [this] { btCompteTiersClick(); });
    TBarButton *fourart = bouton("fourArt", "Four<->Art", "Four<->Art", [this] { fourArtClick(); });
    bar->AddItem(FbtAjouterCli, true);
    bar->AddItem(edit);
    bar->AddItem(FbtAddDoc, true);
    bar->AddItem(docs);
    bar->AddItem(regl);
    bar->AddItem(compte);
    bar->AddItem(fourart, true);
    // These buttons are not created here but looked up by name in the bar manager; one that is not
    // found is simply left out.
    for (const char *n : {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));

    // The action returned by addWidget is kept because a widget placed in a QToolBar is shown or
    // hidden through its action, not by its own setVisible. Actualiser relies on this.
    FItemCommerciale = bar->ToolBar()->addWidget(FCommerciale);
    FItemCommerciale->setToolTip(QStringLiteral("Choisir un commercial"));

    // The context menu takes the same item objects as the toolbar, so what RemplirMenus puts in
    // the two submenus serves both places.
    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    for (TBarItem *item :
         std::initializer_list<TBarItem *>{FbtAjouterCli, edit, FbtAddDoc, docs, fourart, regl, compte})
        FPopupGrille->AddItem(item);
    for (const char *n : {"bActualiser", "ResertManager", "PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, QLatin1String(n) == QLatin1String("bActualiser"));
    QTableView *table = view()->Table();
    // Qt emits customContextMenuRequested only under this policy.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view such as QTableView the signal gives the point in viewport coordinates.
    // Mapping it from the table itself would shift the menu by the size of the headers.
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopupGrille->Popup(table->viewport()->mapToGlobal(p)); });
}

// Returns null when no item has this name or when the item is not a TBarButton, so the result has
// to be tested before use.
TBarButton *TFrKvListeClient::Bouton(const QString &AName) const {
    return qobject_cast<TBarButton *>(dxBarManager()->ItemByName(AName));
}

// The kind when it is positive, else the operation code: the code that governs the categories
// offered and the creation menu, and the same choice as the "typeoper" key of the query.
int TFrKvListeClient::TypeOperEffectif() const {
    const int kind = GetInfoParams()->TypeX().value_or(0);
    return kind > 0 ? kind : GetInfoParams()->TypeOper().value_or(0);
}

// Starts from the operation code alone, not from the kind, so the type combo does not change which
// documents can be added. RemplirMenus takes a result of zero or less as no documents.
int TFrKvListeClient::TypeOperDocuments() const {
    return TMetadataRegistry::GetInstance()->GetOperTypeDocInvCli(GetInfoParams()->TypeOper().value_or(0));
}

// ---------------------------------------------------------------------------------------------
// Creation

void TFrKvListeClient::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    {
        // Setting the salesman below could call CommercialeSelectRecord; the guard makes that
        // handler return without a refresh. Its scope ends before Actualiser, which does the one
        // fill needed.
        const TDataChgGuard garde(CompteurDataChg());
        // The rows of this combo come from a query, so it gets its database before a key is set.
        FCommerciale->Properties().SetDatabase(GetFactDatabase());
        FCommerciale->Properties().SetKvPropStore(kvSt());
        if (!GetInfoParams()->Commercial.IsEmpty())
            FCommerciale->SetKeyFieldValue(GUIDToString(GetInfoParams()->Commercial));
        FPremiereActualisation = true;
    }
    // The id received in the parameters is passed on as the record to refresh on.
    Actualiser(GetInfoParams()->Id());
}

// The fill returns the category it settled on, which goes back into the parameters so that the
// combo and the query agree. The categories depend on TypeOperEffectif, so the kind must be set
// before this is called.
void TFrKvListeClient::RemplirCategories() {
    TListeClientInfoParams *p = GetInfoParams();
    p->SetCodeCat(infostock.remplissage_CatCli(
        Fcatclients, DefautFiltreListe(kvSt()->idx(SlotCategorie), QStringLiteral("Codecat")), p->CodeCat(),
        TypeOperEffectif(), true));
}

void TFrKvListeClient::RemplirMenus() {
    // Both menus are emptied first because TypeTiersChange runs this again; otherwise each change
    // of type would add its entries to the former ones.
    FbtAjouterCli->Clear();
    RemplirMenuCategoriesTiers(TypeOperEffectif(), FbtAjouterCli,
                               [this](QObject *s) { TraiterAction([this, s] { AjouterCliClick(s); }); });
    FbtAddDoc->Clear();
    const int docs = TypeOperDocuments();
    if (docs > 0)
        RemplirMenuCategoriesDocuments(
            docs, FbtAddDoc, [this](QObject *s) { TraiterAction([this, s] { AjouterDocClick(s); }); });
}

void TFrKvListeClient::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    // Every fill below may fire a change handler. The guard lasts to the end of the method, so
    // none of them stores a position or starts a refresh while the combos are half filled.
    const TDataChgGuard garde(CompteurDataChg());
    Fsqlclient = view()->GetSQL().join(QStringLiteral("\r\n"));
    TListeClientInfoParams *p = GetInfoParams();
    const int index = RemplirComboTypesTiers(FTypeTiers, p->TypeX().value_or(0), p->TypeOper().value_or(0));
    // Comes before RemplirCategories and RemplirMenus, which both work from the kind stored here.
    p->SetTypeX(TypexCombo(FTypeTiers, index));
    RemplirCategories();
    p->SetCatCompteCli(infostock.remplissage_catcompte(
        FCatCompteCli, DefautFiltreListe(kvSt()->idx(SlotCompte), QStringLiteral("CatCompteCli")),
        p->CatCompteCli(), true));
    p->Setmag(infostock.remplissage_Magasin(
        FMagasin, DefautFiltreListe(kvSt()->idx(SlotMagasin), QStringLiteral("mag")), p->mag(), true));
    // The shop is held by the frame as well as by the parameters; MagasinChange updates both in
    // the same way.
    SetMag(p->mag());
    RemplirMenus();
    // Unset, zero, negative and above 3 all become 3, "Tous". After this Actif holds a value from
    // 1 to 3, so reading it below is valid and the index falls between 0 and 2.
    if (p->Actif.value_or(0) <= 0 || p->Actif.value_or(0) > 3)
        p->Actif = 3;
    FActifClient->SetItemIndex(*p->Actif - 1);
}

// One method serves both directions: ARestore tells the helpers whether to read back the stored
// filters or to store the current ones, and their result is assigned in either case.
void TFrKvListeClient::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeClientInfoParams *p = GetInfoParams();
    p->SetCodeCat(FiltreListeGuid(QStringLiteral("Codecat"), p->CodeCat(), ARestore));
    p->Catprix = FiltreListeGuid(QStringLiteral("Catprix"), p->Catprix, ARestore);
    p->Commercial = FiltreListeGuid(QStringLiteral("Commercial"), p->Commercial, ARestore);
    const std::optional<int> actif = FiltreListeEntierOpt(QStringLiteral("Actif"), p->Actif, ARestore, -1);
    // When no value comes back, the one the list was opened with is kept.
    if (actif)
        p->Actif = *actif;
    // On a restore, the default is the kind that TypeTiersChange left in SlotTypeX.
    const std::optional<int> typex = FiltreListeEntierOpt(
        QStringLiteral("typeX"), p->TypeX() ? std::optional<int>(*p->TypeX()) : std::nullopt, ARestore,
        ARestore ? kvSt()->idx(SlotTypeX) : -1);
    // SetTypeX is called only when the kind really changes, going from unset to a value included.
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
}

void TFrKvListeClient::LoadParams() {
    // The argument is built from the parameters each time the view asks for it, which is why a
    // filter handler only has to change them and refresh.
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreListeClients(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param"));
    });
}

// The subscription rests on the operation code, not on the kind, so a change in the type combo
// does not call for a new one.
void TFrKvListeClient::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {3, 10});
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeClient::Actualiser(const TGUID &AId) {
    const TListeClientInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    // This step refers to the local p by reference, so it can run only while this call is in
    // progress; it must not be kept for later.
    etapes.Avant = [&] {
        FItemCommerciale->setVisible(infostock.CheckCommercial());
        SetTitleForm(TMetadataRegistry::GetInstance()->GetCliTitleType(p->TypeX().value_or(0),
                                                                       p->TypeOper().value_or(0)));
        // A filter is highlighted only when it narrows the list: a positive kind here, a chosen
        // category below.
        SurlignerFiltre(FTypeTiers, p->TypeX().value_or(0) > 0);
        SurlignerFiltre(Fcatclients, !p->CodeCat().IsEmpty());
    };
    // The toolbar rights depend on the category in the rows, hence the index of the hidden CODECAT
    // column.
    etapes.Apres = [this] { AppliquerDroitsBarre(view()->ColByName(QStringLiteral("CODECAT"))->Index()); };
    RemplirGrille(AId, QStringLiteral("TFrKvListeClient"), etapes);
}

void TFrKvListeClient::ViewFocusedRecordChanged() {
    // While the guard is up, focus moves come from the program and not from the user; following
    // them would replace the id that the list is meant to return to.
    if (flgDataChg())
        return;
    GetInfoParams()->SetId(TiersFocus());
}

// Reads a GUID from the focused row, and gives an empty one when no row has the focus, so callers
// need not test for an empty list.
TGUID TFrKvListeClient::TiersFocus(const QString &AColonne) const {
    const int r = view()->FocusedRecordIndex();
    return r >= 0 ? VarVersGuid(view()->GetValueByColName(AColonne, r)) : TGUID::Empty();
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeClient::TypeTiersChange() {
    if (flgDataChg() || FTypeTiers->ItemIndex() < 0)
        return;
    TListeClientInfoParams *p = GetInfoParams();
    // The position in the combo is not the kind, so it has to be translated. The kind is also what
    // goes into the slot, because StockerFiltres reads it back as such.
    const int kind = TypexCombo(FTypeTiers, FTypeTiers->ItemIndex());
    p->SetTypeX(kind);
    kvSt()->Setidx(SlotTypeX, kind);
    {
        // Refilling the categories may fire CatClientsChange, which would refresh the list a first
        // time with the menus not yet rebuilt. The guard ends before the single refresh below.
        const TDataChgGuard garde(CompteurDataChg());
        RemplirCategories();
        RemplirMenus();
    }
    TFrBaseFiche::Actualiser();
}

void TFrKvListeClient::CatClientsChange() {
    if (flgDataChg() || Fcatclients->ItemIndex() < 0)
        return;
    GetInfoParams()->SetCodeCat(GuidCombo(Fcatclients));
    // The position is stored for RemplirCategories, which uses it as the default category; the
    // query itself works from the GUID.
    kvSt()->Setidx(SlotCategorie, Fcatclients->ItemIndex());
    TFrBaseFiche::Actualiser();
}

void TFrKvListeClient::CatCompteCliChange() {
    if (flgDataChg() || FCatCompteCli->ItemIndex() < 0)
        return;
    const TGUID g = GuidCombo(FCatCompteCli);
    // Choosing the same account category again changes nothing, so the query is not run for it.
    if (g == GetInfoParams()->CatCompteCli())
        return;
    GetInfoParams()->SetCatCompteCli(g);
    kvSt()->Setidx(SlotCompte, FCatCompteCli->ItemIndex());
    TFrBaseFiche::Actualiser();
}

void TFrKvListeClient::MagasinChange() {
    if (flgDataChg() || FMagasin->ItemIndex() < 0)
        return;
    const TGUID g = GuidCombo(FMagasin);
    if (g == GetInfoParams()->mag())
        return;
    GetInfoParams()->Setmag(g);
    SetMag(g);
    kvSt()->Setidx(SlotMagasin, FMagasin->ItemIndex());
    TFrBaseFiche::Actualiser();
}

void TFrKvListeClient::ActifClientChange() {
    if (flgDataChg() || FActifClient->ItemIndex() < 0)
        return;
    // Position to value, the reverse of Initialisation: the second row, index 1, gives 2.
    GetInfoParams()->Actif = FActifClient->ItemIndex() + 1;
    TFrBaseFiche::Actualiser();
}

void TFrKvListeClient::CommercialeSelectRecord(bool AEffacement) {
    if (flgDataChg())
        return;
    // When the combo was cleared its key is not read: an empty GUID is stored directly, which
    // lifts the filter.
    GetInfoParams()->Commercial = AEffacement ? TGUID::Empty() : VarVersGuid(FCommerciale->KeyFieldValue());
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Choice

void TFrKvListeClient::BoutonOk() {
    // From here the parameters stop being filters and describe the choice: kind, category and name
    // are overwritten with those of the focused row. With no focused row they become 0, an empty
    // GUID and an empty name.
    TListeClientInfoParams *p = GetInfoParams();
    TKv7PgSqlGridView *v = view();
    const int r = v->FocusedRecordIndex();
    p->SetId(TiersFocus());
    p->SetTypeX(r >= 0 ? v->GetValueByColName(QStringLiteral("TYPEX"), r).toInt() : 0);
    p->SetCodeCat(TiersFocus(QStringLiteral("CODECAT")));
    p->raisonsociale =
        r >= 0 ? v->GetValueByColName(QStringLiteral("RAISONSOCIALE"), r).toString() : QString();
    // Several ids are returned only to a caller that supplied PCodeClis. Id still holds the
    // focused row, which need not be among the checked ones: with three rows checked and a fourth
    // focused, the list has three ids and Id is the fourth.
    if (p->PCodeClis) {
        QList<TGUID> ids;
        TGridDataController *dc = v->DataController();
        // With nothing checked the focused row counts as the choice; with no focused row either,
        // the list handed back is empty.
        if (dc->SelectedRecordCount() == 0) {
            if (!p->Id().IsEmpty())
                ids << p->Id();
        } else {
            // The selection holds data rows only; checking a group has checked its rows.
            ParcourirSelection(
                v,
                [v, &ids](TGridDataController *, int, int ARecord, bool &) {
                    const TGUID g = VarVersGuid(v->GetValueByColName(QStringLiteral("ID"), ARecord));
                    // A row without a valid id is passed over, so the caller never receives an
                    // empty GUID in the list.
                    if (!g.IsEmpty())
                        ids << g;
                },
                false);
        }
        *p->PCodeClis = ids;
    }
    // The base class comes last, so that the parameters are complete when it ends the choice.
    TFrBasekvSqlGrid::BoutonOk();
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeClient::TFoKvListeClient(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des Tiers"));
    // Shown as a chooser (a new document's third party), the window shows a page of the list and
    // its filters; the base window's size left room for two rows.
    resize(980, 600);
}

// The parameters are ignored because one frame serves every kind; clients and suppliers differ
// only by the values in them.
TFrBaseFicheClass TFoKvListeClient::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeClient>();
}

namespace {
// A namespace-scope object, built when the program loads, so the window is registered with no
// explicit call. The GUID is the key of the registration and ties the window class to its
// parameters class.
const TInscription gInscription([] {
    InscrireFenetre("{3892F0DC-6964-4EC9-A0AC-5F7E452EE08A}", FormeClasseOf<TFoKvListeClient>(),
                    InfoParamsClassOf<TListeClientInfoParams>(), true);
});
} // namespace
