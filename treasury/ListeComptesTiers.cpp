/*
 * Shows the general state of third-party accounts in a read-only style grid, one row per account
 * category and third party, from a PostgreSQL function fed one JSON parameter. The filter controls
 * write into the frame's info parameters, and each refresh shows those parameters and sends them
 * to the statement, so the parameters, not the controls, hold the current state. Filters are
 * restored from the layout store, whose settings are kept apart by operation code; that code must
 * therefore be set before the base frame is created. Code that fills controls holds a data-change
 * guard, which makes the change handlers return at once. From a row the user reaches the third
 * party's card, its account movements or its opening-balance documents.
 */
#include "treasury/ListeComptesTiers.h"

#include "data/KvExercice.h"
#include "data/KvNotifications.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/KindFilterCombos.h"
#include "framework/PeriodeListe.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/ServicesDocuments.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "treasury/ActionsDocuments.h"

#include <QtWidgets/QTableView>

namespace {

// One call of the state function per account category the group may see; each row keyed by the
// category and the third party, so that a third party appears once per account category.
QString SqlEtat(const char *AFonction) {
    // An absent or empty catcompte_id becomes NULL and lets through each category whose rights
    // have bit 8; a given one keeps that category alone, still subject to the rights test. The
    // function receives the same JSON with catcompte_id replaced by the current c.id, because the
    // right operand of || wins. ligne_id hashes category and third party together: a client
    // present in two categories gives two different uuids, where codecli_id alone would repeat and
    // could not serve as the grid key.
    return QStringLiteral("WITH params AS (SELECT CAST(:P_PARAMS AS jsonb) AS value),\r\n"
                          "categories AS (\r\n"
                          "  SELECT c.id, c.categorie, p.value FROM catcomptecli c CROSS JOIN params p\r\n"
                          "  WHERE (NULLIF(p.value->>'catcompte_id', '')::uuid IS NULL\r\n"
                          "         OR NULLIF(p.value->>'catcompte_id', '')::uuid = c.id)\r\n"
                          "    AND (velmor_runtime.dra_attrib('dra_catcomptecli', c.id) & 8) = 8)\r\n"
                          "SELECT c.id AS catcomptecli_id, c.categorie AS catcompte,\r\n"
                          "  md5(concat_ws(':', c.id::text, r.codecli_id::text))::uuid AS ligne_id, r.*\r\n"
                          "FROM categories c\r\n"
                          "CROSS JOIN LATERAL %1(c.value || jsonb_build_object('catcompte_id', c.id)) r\r\n")
        .arg(QLatin1String(AFonction));
}

// The deletion test on r sits in the join condition, not in WHERE, so a representative without
// live sub-clients stays in the list. count(r.id) skips NULLs and gives 0 for it, where count(*)
// would give 1.
const char *const SqlRepresentantsCombo =
    "SELECT C.id AS CODE, C.codecat_id AS CODECAT, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, "
    "C.VILLE, count(r.id) AS COUNT\r\n"
    "FROM CLIENT C JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
    "LEFT JOIN CLIENT r ON r.coderep_id = C.id AND r.datesuppression IS NULL\r\n"
    "WHERE C.TYPEX = 7 AND C.ISREPRESENTANT = 'O' AND C.datesuppression IS NULL\r\n"
    "GROUP BY C.id, C.codecat_id, CC.CATEGORIE, C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
    "ORDER BY C.RAISONSOCIALE";

// CODE and RAISONSOCIALE are the key and edit fields that comboGrille sets, so both aliases must
// survive a change to this statement.
const char *const SqlCommerciaux = "SELECT C.id AS CODE, C.CODECLIENT, C.RAISONSOCIALE, C.OBSERVATION\r\n"
                                   "FROM CLIENT C WHERE C.TYPEX = 7 AND C.ISCOMMERCIAL IS TRUE\r\n"
                                   "AND C.datesuppression IS NULL ORDER BY C.RAISONSOCIALE";

// Finds the document categories of typex 12 tied to an account category; BtSoldInitClick opens the
// document list on the first one returned, under the same operation code 12.
const char *const SqlSoldesInitiaux =
    "select ds.catfact_id from doccomptecli ds join catfacture cf on cf.id = "
    "ds.catfact_id and cf.typex = 12 where ds.codecat_id = :cs";

// Shared by the cells and the footer sums so that a column and its total read alike: 1234.5 is
// shown with two decimals and a thousands separator.
const QString FormatMontant = QStringLiteral("#,0.00");

// Slots of the layout store.
constexpr int SlotCatCompte = 3;
// These numbers are the positions under which saved layouts hold their values: renumbering one
// would make an existing layout restore one filter from another's value. Slots 3 and 7 are written
// as the user changes the combo, while 4, 5 and 8 are written from the parameters when the layout
// is saved.
constexpr int SlotComptePresentant = 4;
constexpr int SlotFiltre = 5;
constexpr int SlotCatClient = 7;
constexpr int SlotTypeX = 8;

// The object name is set here because it identifies the control; captions and hints are UTF-8
// literals with accents, hence fromUtf8, whereas names are plain ASCII.
TKvComboBox *Combo(QWidget *AOwner, const char *AName, const char *AHint, const char *ATextHint) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setToolTip(QString::fromUtf8(AHint));
    c->SetTextHint(QString::fromUtf8(ATextHint));
    return c;
}

// The filter panel runs horizontally, so each vertical group added to it becomes one column of
// stacked filters.
TLayoutGroup *Colonne(TLayoutGroup *APanneau, const char *AName, const char *ACaption) {
    TLayoutGroup *g = APanneau->AddGroup(QLatin1String(AName), QString::fromUtf8(ACaption));
    g->SetDirection(ldVertical);
    return g;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeCompteCliInfoParams::TListeCompteCliInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_CLIENT;
    FindexAccList = TSTRL_ETAT;
}

// The base part is copied from any parameters, the four own fields only when the source is of this
// class. A new filter field must be added here as well, or it is lost whenever parameters are
// copied.
void TListeCompteCliInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeCompteCliInfoParams *>(&info)) {
        Fcomptepresentant = p->Fcomptepresentant;
        coderep = p->coderep;
        filtre = p->filtre;
        commercial = p->commercial;
    }
}

// Only the account category counts: two sets of parameters with different periods, representatives
// or filters still compare equal, and so do two without a category.
bool TListeCompteCliInfoParams::Compare(const TCustomInfoParams &info) const {
    return info.CatCompteCli() == CatCompteCli();
}

// Lets a caller that doesn't know this class set a field by name. The match ignores case, so
// "CodeRep" and "coderep" reach the same field; a name not handled here goes on to the base class
// in its original spelling.
void TListeCompteCliInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("comptepresentant"))
        Setcomptepresentant(AValeur.toBool());
    else if (nom == QLatin1String("coderep"))
        coderep = VarVersGuid(AValeur);
    else if (nom == QLatin1String("commercial"))
        commercial = VarVersGuid(AValeur);
    else if (nom == QLatin1String("filtre"))
        filtre = AValeur.toInt();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// Builds the JSON read by the statement of SqlEtat; the key names are a contract with the database
// functions. Both modes of the list, classic and representative, send this same object.
IKvPgJsonParamsPtr ParametreComptesTiers(const TListeCompteCliInfoParams &p, TDateTime ADateDeb,
                                         TDateTime ADateFin) {
    const int kind = p.TypeX().value_or(0);
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    // A third-party type of 1 or more takes the place of the operation code: TypeX 7 with TypeOper
    // 303 sends 7, while TypeX 0 or unset sends 303. TypeOperEffectif applies the same rule to the
    // category combo, so the two must change together.
    j->Add(QStringLiteral("catcompte_id"), kjtGuid, p.CatCompteCli())
        .Add(QStringLiteral("typeoper"), kjtInteger, int32_t(kind >= 1 ? kind : p.TypeOper().value_or(0)))
        .Add(QStringLiteral("catclis_id"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("commercials_id"), kjtGuid, p.commercial)
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(ADateDeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(ADateFin))
        .Add(QStringLiteral("filtre"), kjtInteger, int32_t(p.filtre.value_or(0)))
        .Add(QStringLiteral("coderep_id"), kjtGuid, p.coderep)
        .Add(QStringLiteral("codeperiode_id"), kjtGuid, p.CodePeriode());
    return j;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeCompteCli::TFrKvListeCompteCli(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeCompteCliInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    // The key has to be the hashed row id: CODECLI_ID repeats when a third party has accounts in
    // several categories.
    v->SetKeyFieldName(QStringLiteral("ligne_id"));
    v->SetSQL({SqlEtat("caletatcomptecli")});
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
    // Separates the saved settings by operation code, by placing the code in the first field of an
    // otherwise empty GUID: 303 gives D1 = 0x12F and zeros elsewhere. The code is read at call
    // time, which is why CreateFrame settles the default code before anything loads settings.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        cat = TGUID::Empty();
        cat.D1 = uint32_t(GetInfoParams()->TypeOper().value_or(0));
    };
    // The handler already installed is kept and called first, since assigning OnSaveValues
    // replaces it; without this chaining whatever it saves would be lost.
    auto sauver = kvSt()->OnSaveValues;
    kvSt()->OnSaveValues = [this, sauver](QObject *s) {
        if (sauver)
            sauver(s);
        // Values come from the parameters rather than the combos, so what is saved is the state
        // the list really runs with. An unset filter or type is stored as 0.
        const TListeCompteCliInfoParams *p = GetInfoParams();
        kvSt()->Setidx(SlotComptePresentant, p->comptepresentant() ? 1 : 0);
        kvSt()->Setidx(SlotFiltre, p->filtre.value_or(0));
        kvSt()->Setidx(SlotTypeX, p->TypeX().value_or(0));
    };
}

TFrKvListeCompteCli::~TFrKvListeCompteCli() = default;

// Same wrapper and same parameter as the classic list, with another database function. Both
// results feed the same grid, so this function has to return columns under the same field names.
QString TFrKvListeCompteCli::SqlRepresentants() {
    return SqlEtat("caletatcompterepresentant");
}

void TFrKvListeCompteCli::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // AShown sets the initial visibility and AOffered whether the user may bring the column back
    // through customization. Technical ids pass false for both: the code needs them, the user
    // never sees them offered.
    auto colonne = [v](const char *AField, const char *ACaption, bool AShown, bool AOffered = true) {
        TGridColumn *c = v->CreateColumn();
        // The name is the view's object name followed by the field; Actualiser rebuilds the same
        // string to find CATCLI_ID, so both places must keep this form.
        c->SetName(v->objectName() + QLatin1String(AField));
        c->SetCaption(QString::fromUtf8(ACaption));
        c->SetVisible(AShown);
        c->SetVisibleForCustomization(AOffered);
        return c;
    };
    // Turns a plain column into an amount: right aligned, two decimals, and summed in the footer.
    auto montant = [](TGridColumn *c) {
        c->SetWidth(120);
        c->SetDisplayFormat(FormatMontant);
        c->SetAlignment(TGridAlign::Right);
        c->SetFooterSummary(TGridSummaryKind::Sum, FormatMontant);
    };
    colonne("CATCOMPTECLI_ID", "", false, false);
    colonne("CATCOMPTE", "Catégorie compte", true)->SetWidth(160);
    // Kept in a member because it is the column behind the grid key set in the constructor.
    FitemKey = colonne("LIGNE_ID", "", false, false);
    colonne("CODECLI_ID", "", false, false);
    colonne("TYPECLIENT", "Type tièrs", false);
    colonne("CATCLIENT", "Catégorie", false);
    colonne("CODECLIENT", "Code", true)->SetWidth(100);
    colonne("RAISONSOCIALE", "Raison sociale", true)->SetWidth(260);
    for (const auto &[f, c] :
         {std::pair{"ADRESSE", "Adresse"}, std::pair{"VILLE", "Ville"}, std::pair{"COMMUNE", "Cummune"},
          std::pair{"TEL", "Tél"}, std::pair{"PAYS", "Pays"}, std::pair{"EMAIL", "Email"}})
        colonne(f, c, false);
    montant(colonne("SOLDEINIT", "Solde init", true));
    montant(colonne("DEBIT", "Débit", true));
    montant(colonne("CREDIT", "Crédit", true));
    montant(colonne("SOLDEFINAL", "Solde final", true));
    colonne("TYPERIODE", "Type Période", false);
    colonne("NOMCOMM", "doc", false);
    // The caption is empty at creation and filled from the table just after, so a field added to
    // the loop needs an entry there too; otherwise its caption stays empty.
    for (const char *f : {"DERDATEFACT", "DERDATEREGL", "AGECREANCE"}) {
        static const QHash<QString, QString> titres{
            {QStringLiteral("DERDATEFACT"), QStringLiteral("Der date fact")},
            {QStringLiteral("DERDATEREGL"), QStringLiteral("Der date règl")},
            {QStringLiteral("AGECREANCE"), QStringLiteral("Age créance")}};
        TGridColumn *c = colonne(f, "", false);
        c->SetCaption(titres.value(QLatin1String(f)));
        c->SetEditorKind(TGridEditorKind::Date);
        c->SetValueType(TGridValueType::DateTime);
    }
    colonne("CATCLI_ID", "CATCLI", false, false);
    colonne("COMMERCIAL_ID", "COMMERCIAL", false, false);
    GrilleEnConsultation(v);
}

// Lays out the filters, then connects their handlers at the end, so that adding the fixed entries
// to the combos cannot trigger a refresh of a half-built frame.
void TFrKvListeCompteCli::ConstruireFiltres() {
    TLayoutGroup *panneau =
        GrpRoot()->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    panneau->SetDirection(ldHorizontal);
    panneau->SetButtonsVisible(true);
    TLayoutGroup *periode = Colonne(panneau, "grpPeriode", "Période");
    TLayoutGroup *comptes = Colonne(panneau, "grpCatComptes", "Cat. comptes tièrs");
    FGrpFiltreTiers = Colonne(panneau, "grpFiltreTiers", "Filtre tièrs");
    // Moves the existing container into the period column instead of creating a second one;
    // nothing is moved when the frame has none.
    if (Container())
        Container()->Parent()->MoveTo(Container(), periode);
    FCatCompteCli =
        Combo(this, "CatCompteCli", "choisir la catégorie des stocks", "Catégorie des comptes tièrs");
    periode->AddItem(QStringLiteral("itmCatCompteCli"), FCatCompteCli, QStringLiteral("cat"));
    FTypeClient = Combo(this, "Type_client", "Type des articles supportés", "Tout les types tièrs");
    comptes->AddItem(QStringLiteral("itmType_client"), FTypeClient, QStringLiteral("Type"));
    FCatClient = Combo(this, "catclient", "Choix des catégorie de articles", "Catégorie des tièrs");
    comptes->AddItem(QStringLiteral("itmcatclient"), FCatClient, QStringLiteral("Cat. tièrs"));
    FClassRep = Combo(this, "ClassRep", "", "");
    // The position is the meaning: index 0 is the classic mode and index 1 the representative
    // mode, as ClassRepChange and CreateFrame read and set them.
    FClassRep->AddItem(QStringLiteral("Comptes classiques"));
    FClassRep->AddItem(QStringLiteral("Comptes représentants"));
    comptes->AddItem(QStringLiteral("itmClassRep"), FClassRep, QStringLiteral("Clas/Rep"));
    FFiltreClients = Combo(this, "Filtre_clients", "Filtrer les tièrs par rapport au mouvent de compte",
                           "Voir tous les comtpes");
    // The index of an entry is itself the value sent as "filtre": "Non nuls" sends 1, "Cimetière
    // (non utilisés)" sends 5. Inserting or reordering entries would shift the meaning both for
    // the database function and for saved layouts.
    for (const char *t : {"Tous les comptes", "Non nuls", "Mouvementés", "Mouvementés dans la période",
                          "Non mouvementés dans la période", "Cimetière (non utilisés)"})
        FFiltreClients->AddItem(QString::fromUtf8(t));
    FGrpFiltreTiers->AddItem(QStringLiteral("itmFiltre_clients"), FFiltreClients, QStringLiteral("Filtre"));

    // Builds a combo whose drop-down is a grid with its own statement. No database is attached
    // here; CreateFrame does that, and only then can a stored key be selected in it.
    auto comboGrille = [this](const char *AName, const char *AHint, const char *ATextHint,
                              std::initializer_list<std::tuple<const char *, const char *, bool>> ACols,
                              const char *ASql) {
        auto *c = new Tkv7ComboGrid(this);
        c->setObjectName(QLatin1String(AName));
        c->setToolTip(QString::fromUtf8(AHint));
        c->SetTextHint(QString::fromUtf8(ATextHint));
        c->setMinimumWidth(200);
        Tkv7CustomComboGridProperties &p = c->Properties();
        // KeyFieldValue therefore returns the record's CODE, which the selection handlers convert
        // to a GUID, while the user sees the name.
        p.KeyField = QStringLiteral("CODE");
        p.EditField = QStringLiteral("RAISONSOCIALE");
        p.StoringName = QLatin1String(AName) + QStringLiteral("RAISONSOCIALE");
        p.SetButtonClear(true);
        for (const auto &[name, title, visible] : ACols) {
            TGridColItem &col = p.GridCols.Add();
            col.Name = QLatin1String(name);
            col.Title = QString::fromUtf8(title);
            col.Visible = visible;
        }
        p.SQL = QStringList{QString::fromUtf8(ASql)};
        return c;
    };
    FRepresentant = comboGrille("Representant", "choix d'un représentant pour voir ces sous clients",
                                "Choix d'un représentant",
                                {{"CATEGORIE", "Catégorie", false},
                                 {"CODECLIENT", "Code", false},
                                 {"RAISONSOCIALE", "Raison sociale", true},
                                 {"ADRESSE", "Adresse", false},
                                 {"VILLE", "Ville", false},
                                 {"COUNT", "Nb S/clients", false}},
                                SqlRepresentantsCombo);
    FGrpFiltreTiers->AddItem(QStringLiteral("itmRepresentant"), FRepresentant, QStringLiteral("Représ."));
    FCommerciale =
        comboGrille("Commerciale", "Choisir un commercial associé aux clients", "Choisir un commercial",
                    {{"CODECLIENT", "Code employe", false},
                     {"RAISONSOCIALE", "Nom ", true},
                     {"OBSERVATION", "Observation", false}},
                    SqlCommerciaux);
    FGrpFiltreTiers->AddItem(QStringLiteral("itmCommerciale"), FCommerciale, QStringLiteral("Comm."));

    // Each event runs its handler through TraiterAction; the handlers themselves are plain methods
    // that can be called without the control's event.
    FCatCompteCli->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { CatcomptecliChange(); });
    };
    FClassRep->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { ClassRepChange(); }); };
    FTypeClient->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { TypeClientChange(); }); };
    FCatClient->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { CatClientChange(); }); };
    FFiltreClients->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { FiltreClientsChange(); });
    };
    // An empty selection means the user cleared the combo. That fact is worked out before the
    // inner lambda, which carries a bool and not the reference to the event's records.
    FRepresentant->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { RepresentantSelectRecord(effacement); });
    };
    FCommerciale->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &r) {
        const bool effacement = r.empty();
        TraiterAction([this, effacement] { CommercialeSelectRecord(effacement); });
    };
}

// Creates the three buttons of this list and adds them, with some of the frame's existing
// commands, to both the toolbar and the grid's context menu. The menu reuses the same items, so
// each click handler exists once.
void TFrKvListeCompteCli::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    auto bouton = [&](const char *AName, const char *ACaption, const char *AHint,
                      std::function<void()> AClick) {
        auto *b = new TBarButton(bm, QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        b->OnClick = [AClick](QObject *) { TraiterAction(AClick); };
        return b;
    };
    FBtFicheArticle =
        bouton("BtFicheArticle", "Tièrs", "Editer une fiche tièrs", [this] { BtFicheTiersClick(); });
    FBtCompteMvt = bouton("BtCompteMvt", "Compte", "Afficher le compte tèrs", [this] { BtCompteMvtClick(); });
    FBtStockInitial = bouton("BtStockInitial", "Soldes initiaux", "Affiche docs soldes initiaux",
                             [this] { BtSoldInitClick(); });
    bar->AddItem(FBtFicheArticle, true);
    bar->AddItem(FBtCompteMvt);
    bar->AddItem(FBtStockInitial);
    // These items are looked up by name among those already in the bar manager; one that doesn't
    // exist is skipped without error, so a renamed item simply disappears from the bar.
    for (const char *n : {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));

    auto *popup = new TBarPopupMenu(bm, QStringLiteral("PopupComptes"));
    for (TBarItem *item : std::initializer_list<TBarItem *>{FBtFicheArticle, FBtCompteMvt, FBtStockInitial})
        popup->AddItem(item);
    for (const char *n : {"bActualiser", "ResertManager", "PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            popup->AddItem(item, QLatin1String(n) == QLatin1String("bActualiser"));
    MenuContextuelGrille(this, view(), popup);
}

// ---------------------------------------------------------------------------------------------
// Set-up

int TFrKvListeCompteCli::TypeOperEffectif() const {
    // Tells which kind of third party the category combo must offer: the chosen type if there is
    // one, else the operation code of the list.
    const int kind = GetInfoParams()->TypeX().value_or(0);
    return kind >= 1 ? kind : GetInfoParams()->TypeOper().value_or(0);
}

// An unset code and 0 are treated alike and become 303; a code given by the caller is kept.
// Calling it again changes nothing, so both CreateFrame and Initialisation can do so.
void TFrKvListeCompteCli::TypeOperParDefaut() {
    TListeCompteCliInfoParams *p = GetInfoParams();
    if (p->TypeOper().value_or(0) == 0)
        p->SetTypeOper(303);
}

void TFrKvListeCompteCli::CreateFrame() {
    // The operation code names the saved settings: a list opened without one must read them
    // under the code it will save them under.
    TypeOperParDefaut();
    TFrBasekvSqlGrid::CreateFrame();
    // Keeps the classic statement before the first refresh, because Actualiser replaces the view's
    // SQL in representative mode and needs this text to switch back.
    FSqlClassique = view()->GetSQL().join(QStringLiteral("\r\n"));
    {
        // Setting the combos below raises the same events as a user's choice; the guard keeps
        // their handlers from refreshing, so the list is filled once, by the call that ends this
        // method.
        const TDataChgGuard garde(CompteurDataChg());
        TListeCompteCliInfoParams *p = GetInfoParams();
        FRepresentant->Properties().SetDatabase(GetFactDatabase());
        FCommerciale->Properties().SetDatabase(GetFactDatabase());
        // When the mode combo is hidden, a restored representative mode is dropped: the user would
        // have no control with which to leave it.
        if (LayoutBase()->FindItem(QStringLiteral("itmClassRep"))->Visible())
            FClassRep->SetItemIndex(p->comptepresentant() ? 1 : 0);
        else
            p->Setcomptepresentant(false);
        if (!p->coderep.IsEmpty())
            FRepresentant->SetKeyFieldValue(GUIDToString(p->coderep));
        if (!p->commercial.IsEmpty())
            FCommerciale->SetKeyFieldValue(GUIDToString(p->commercial));
    }
    Actualiser(GetInfoParams()->Id());
}

// Refills the categories for the type in force and stores the category the filling settled on, so
// the parameters follow what the combo shows. Changing the type may thus change the category as
// well.
void TFrKvListeCompteCli::RemplirCategoriesTiers() {
    TListeCompteCliInfoParams *p = GetInfoParams();
    p->SetCodeCat(infostock.remplissage_CatCli(
        FCatClient, DefautFiltreListe(kvSt()->idx(SlotCatClient), QStringLiteral("codecat")), p->CodeCat(),
        TypeOperEffectif(), true));
}

// The order matters: the type must be in the parameters before RemplirCategoriesTiers, which
// derives the kind of category from it. The guard covers the whole filling, since each combo
// touched here has a change handler.
void TFrKvListeCompteCli::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    TypeOperParDefaut();
    TListeCompteCliInfoParams *p = GetInfoParams();
    const TDataChgGuard garde(CompteurDataChg());
    const int index = RemplirComboTypesTiers(FTypeClient, p->TypeX().value_or(0), p->TypeOper().value_or(0));
    p->SetTypeX(TypexCombo(FTypeClient, index));
    // Only indices that exist are selected: with six entries, 1 to 5. For 0 the combo is left
    // alone, as 0 already means no filter.
    if (p->filtre.value_or(0) > 0 && *p->filtre < FFiltreClients->ItemCount())
        FFiltreClients->SetItemIndex(*p->filtre);
    RemplirCategoriesTiers();
    p->SetCatCompteCli(infostock.remplissage_catcompte(
        FCatCompteCli, DefautFiltreListe(kvSt()->idx(SlotCatCompte), QStringLiteral("CatCompteCli")),
        p->CatCompteCli(), true, true));
}

// One method serves both directions: ARestore true reads the filters back into the parameters,
// false stores them. A filter added to the list belongs here as one call, not as separate save and
// load code.
void TFrKvListeCompteCli::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeCompteCliInfoParams *p = GetInfoParams();
    // The layout slot is consulted only when restoring; when saving, -1 stands in its place. On
    // restore the call is also told whether the mode was already set, so that a mode given by the
    // opener can be distinguished from a default.
    p->Setcomptepresentant(FiltreListeBooleen(QStringLiteral("comptepresentant"), p->comptepresentant(),
                                              ARestore, ARestore && p->Hascomptepresentant(),
                                              ARestore ? kvSt()->idx(SlotComptePresentant) : -1));
    p->SetCodeCat(FiltreListeGuid(QStringLiteral("codecat"), p->CodeCat(), ARestore));
    p->commercial = FiltreListeGuid(QStringLiteral("commercial"), p->commercial, ARestore);
    p->coderep = FiltreListeGuid(QStringLiteral("coderep"), p->coderep, ARestore);
    // The result may hold no value, in which case the parameter is left as it is rather than reset
    // to 0.
    if (const std::optional<int> f = FiltreListeEntierOpt(QStringLiteral("filtre"), p->filtre, ARestore,
                                                          ARestore ? kvSt()->idx(SlotFiltre) : -1))
        p->filtre = *f;
    const std::optional<int> typex = FiltreListeEntierOpt(
        QStringLiteral("TypeX"), p->TypeX() ? std::optional<int>(*p->TypeX()) : std::nullopt, ARestore,
        ARestore ? kvSt()->idx(SlotTypeX) : -1);
    // SetTypeX is called only for a real change: a first value, or one that differs from the
    // current type.
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
}

void TFrKvListeCompteCli::LoadParams() {
    // The callback reads the parameters when it is called, not when it is registered, so the
    // filters chosen since then are taken into account.
    view()->NeedParam([this](TKvPgSql &q) {
        const TListeCompteCliInfoParams *p = GetInfoParams();
        // A missing bound is sent as 0. A given end date is pushed to the end of its day: with a
        // period ending on the 31st, a movement entered that afternoon still counts.
        const TDateTime deb = p->Datedeb > 0 ? p->Datedeb : 0;
        const TDateTime fin = p->DateFin > 0 ? FinDeJournee(p->DateFin) : 0;
        ParametreComptesTiers(*GetInfoParams(), deb, fin)->ApplyTo(&q, QStringLiteral("P_PARAMS"));
    });
}

// The subscription uses the operation code, so the code must have its final value by the time this
// runs; changing it later does not move the subscription.
void TFrKvListeCompteCli::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {3, 10});
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeCompteCli::Actualiser(const TGUID &AId) {
    // The steps are handed to RemplirGrille as two callbacks, one before and one after the
    // filling. Avant captures by reference and uses the local p, so it must run before this method
    // returns; Apres captures only the frame.
    TListeCompteCliInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    etapes.Avant = [&] {
        TKv7PgSqlGridView *v = view();
        // The representative filter makes no sense when the rows are the representatives' accounts
        // themselves, so it is shown in classic mode only.
        LayoutBase()->FindItem(QStringLiteral("itmRepresentant"))->SetVisible(!p->comptepresentant());
        LayoutBase()->FindItem(QStringLiteral("itmCommerciale"))->SetVisible(infostock.CheckCommercial());
        // The group is shown again before empty groups are hidden; otherwise a group hidden by an
        // earlier refresh would stay hidden once one of its filters came back.
        FGrpFiltreTiers->SetVisible(true);
        MasquerGroupesVides(FGrpFiltreTiers);
        // Chosen at each refresh because the mode can change while the window is open.
        v->SetSQL({p->comptepresentant() ? SqlRepresentants() : FSqlClassique});
        {
            // Writing the period into the date editors would look like an edit by the user; the
            // guard prevents a refresh from setting off another one.
            const TDataChgGuard garde(CompteurDataChg());
            MontrerPeriode(*p, Datedeb(), DateFin());
        }
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
        SurlignerFiltre(FCatCompteCli, !p->CatCompteCli().IsEmpty());
        SurlignerFiltre(FCatClient, !p->CodeCat().IsEmpty());
        SurlignerFiltre(FTypeClient, p->TypeX().value_or(0) > 0);
        SurlignerFiltre(FFiltreClients, p->filtre.value_or(0) > 0);
        SurlignerFiltre(FClassRep, p->comptepresentant());
        SurlignerFiltre(FRepresentant, !p->coderep.IsEmpty());
    };
    // Runs once the rows are there: the rights on the toolbar depend on the third party's category
    // in the CATCLI_ID column, passed by index. If that column isn't found the toolbar is left as
    // it was.
    etapes.Apres = [this] {
        TKv7PgSqlGridView *v = view();
        if (TGridColumn *c = v->ColByName(v->objectName() + QStringLiteral("CATCLI_ID")))
            AppliquerDroitsBarre(c->Index());
    };
    // AId designates a third party, so the row is looked for in this column and not in the grid
    // key, which is a hash no caller holds.
    etapes.ColonneId = QStringLiteral("CODECLI_ID");
    RemplirGrille(AId, QStringLiteral("TFrKvListeCompteCli"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeCompteCli::CatcomptecliChange() {
    // The first test ignores changes made by the program under a guard, the second a combo with
    // nothing selected, whose index is -1.
    if (flgDataChg() || FCatCompteCli->ItemIndex() < 0)
        return;
    const TGUID g = GuidCombo(FCatCompteCli);
    // Stored before the comparison, so the remembered position stays right even when the category
    // is unchanged and no refresh follows.
    kvSt()->Setidx(SlotCatCompte, FCatCompteCli->ItemIndex());
    if (g == GetInfoParams()->CatCompteCli())
        return;
    GetInfoParams()->SetCatCompteCli(g);
    TFrBaseFiche::Actualiser();
}

void TFrKvListeCompteCli::ClassRepChange() {
    if (flgDataChg())
        return;
    TListeCompteCliInfoParams *p = GetInfoParams();
    p->Setcomptepresentant(FClassRep->ItemIndex() == 1);
    // The representative chosen in the old mode is forgotten in both directions: in representative
    // mode its combo is hidden, and a value left behind would go on filtering with nothing on
    // screen to show it.
    p->coderep = TGUID::Empty();
    {
        // Clearing the combo may raise its selection event; without the guard
        // RepresentantSelectRecord could refresh the list before the refresh below.
        const TDataChgGuard garde(CompteurDataChg());
        FRepresentant->Clear();
    }
    TFrBaseFiche::Actualiser();
}

void TFrKvListeCompteCli::TypeClientChange() {
    if (flgDataChg() || FTypeClient->ItemIndex() < 0)
        return;
    {
        // Covers the refill of the categories, whose combo would otherwise call CatClientChange
        // and query the database twice for one choice.
        const TDataChgGuard garde(CompteurDataChg());
        GetInfoParams()->SetTypeX(TypexCombo(FTypeClient, FTypeClient->ItemIndex()));
        RemplirCategoriesTiers();
    }
    TFrBaseFiche::Actualiser();
}

void TFrKvListeCompteCli::CatClientChange() {
    if (flgDataChg() || FCatClient->ItemIndex() < 0)
        return;
    // The GUID goes to the parameters for the query and the index to the layout store, from which
    // RemplirCategoriesTiers takes its default.
    GetInfoParams()->SetCodeCat(GuidCombo(FCatClient));
    kvSt()->Setidx(SlotCatClient, FCatClient->ItemIndex());
    TFrBaseFiche::Actualiser();
}

void TFrKvListeCompteCli::FiltreClientsChange() {
    if (flgDataChg() || FFiltreClients->ItemIndex() < 0)
        return;
    // The index is used directly as the filter value; choosing the first entry stores 0 and lifts
    // the filter.
    GetInfoParams()->filtre = FFiltreClients->ItemIndex();
    TFrBaseFiche::Actualiser();
}

// Clearing a filter that is already empty returns without a query; clearing a set one stores the
// empty GUID and refreshes. The key is read from the combo only when something was selected.
void TFrKvListeCompteCli::RepresentantSelectRecord(bool AEffacement) {
    if (flgDataChg())
        return;
    TListeCompteCliInfoParams *p = GetInfoParams();
    const TGUID g = AEffacement ? TGUID::Empty() : VarVersGuid(FRepresentant->KeyFieldValue());
    if (AEffacement && p->coderep.IsEmpty())
        return;
    p->coderep = g;
    TFrBaseFiche::Actualiser();
}

// Follows the same path as RepresentantSelectRecord, on the commercial filter.
void TFrKvListeCompteCli::CommercialeSelectRecord(bool AEffacement) {
    if (flgDataChg())
        return;
    TListeCompteCliInfoParams *p = GetInfoParams();
    const TGUID g = AEffacement ? TGUID::Empty() : VarVersGuid(FCommerciale->KeyFieldValue());
    if (AEffacement && p->commercial.IsEmpty())
        return;
    p->commercial = g;
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Buttons

void TFrKvListeCompteCli::BtFicheTiersClick() {
    const TGUID tiers = GuidFocus("CODECLI_ID");
    if (tiers.IsEmpty())
        return;
    // The card editor is reached through a replaceable function, which may not be set; the user
    // then gets a message instead of a call on an empty function.
    if (!ServicesDocuments().FicheClientEdit) {
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Fiche tièrs")));
        return;
    }
    ServicesDocuments().FicheClientEdit(tiers);
}

// Opens the account movements of the focused row with the list's own period, dates and mode.
// Returns false only when no row has the focus, which lets a double-click handler know whether it
// did something.
bool TFrKvListeCompteCli::CompteMvt() {
    if (view()->DataController()->FocusedRecordIndex() < 0)
        return false;
    const TGUID tiers = GuidFocus("CODECLI_ID");
    const TGUID compte = GuidFocus("CATCOMPTECLI_ID");
    // The values are read into locals first and copied into the lambda, so the window receives the
    // state at the time of the click.
    const TGUID periode = GetInfoParams()->CodePeriode();
    const TDateTime deb = GetInfoParams()->Datedeb, fin = GetInfoParams()->DateFin;
    const bool rep = GetInfoParams()->comptepresentant();
    OuvrirFenetreDocument(QStringLiteral("TFoKvMvtCompteCli"), QStringLiteral("Compte tièrs"),
                          [=](TCustomInfoParams &m) {
                              // The period comes before the dates: initialising it may set dates
                              // of its own, and the list's bounds written afterwards are the ones
                              // that must remain. A window already on this period isn't
                              // initialised again.
                              if (m.CodePeriode() != periode) {
                                  m.SetCodePeriode(periode);
                                  if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&m))
                                      l->ExerciceDatePeriode.Init(periode);
                              }
                              m.SetChamp(QStringLiteral("codecli"), GuidToText(tiers));
                              if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&m)) {
                                  l->Datedeb = deb;
                                  l->DateFin = fin;
                              }
                              m.SetCatCompteCli(compte);
                              m.SetChamp(QStringLiteral("comptepresentant"), rep);
                          });
    return true;
}

void TFrKvListeCompteCli::BtCompteMvtClick() {
    CompteMvt();
}

// Opening a row follows the visibility of the "Compte" button: when the button is hidden, a
// double-click doesn't open the account either.
bool TFrKvListeCompteCli::OuvrirEnregistrement(int) {
    if (FBtCompteMvt->Visible() != ivAlways)
        return false;
    return CompteMvt();
}

// Goes from the account category of the row to its opening-balance document category, then opens
// the document list on it. The third party of the row plays no part.
void TFrKvListeCompteCli::BtSoldInitClick() {
    if (view()->DataController()->FocusedRecordIndex() < 0)
        return;
    const TGUID compte = GuidFocus("CATCOMPTECLI_ID");
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlSoldesInitiaux), true);
    q->ParamByName(QStringLiteral("cs"))->SetAsGuid(compte);
    q->Execute();
    // Without a linked category, or with a NULL one, the click does nothing. If several are
    // linked, only the first row is used, and the statement gives no order.
    if (q->Eof() || q->AsIsNull(0))
        return;
    const TGUID categorie = q->AsUuid(0);
    const TGUID periode = GetInfoParams()->CodePeriode();
    // The document list is found by class name among the registered windows, so this unit doesn't
    // depend on it; when it isn't registered the user is told so.
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvListeFactures"));
    if (!item) {
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Liste documents")));
        return;
    }
    item->execute(
        [=](TCustomInfoParams &m) {
            if (m.CodePeriode() != periode) {
                m.SetCodePeriode(periode);
                if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&m))
                    l->ExerciceDatePeriode.Init(periode);
            }
            m.SetCodeCat(categorie);
            // Must agree with the typex = 12 condition of SqlSoldesInitiaux: the category passed
            // just above was selected for that type.
            m.SetTypeOper(12);
            m.SetCatCompteCli(compte);
        },
        {}, (GetEtatClavier() & 4) != 0);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeComptesTiers::TFoKvListeComptesTiers(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Etat général des comptes de tièrs"));
}

// Ignores the parameters: this window has a single frame, whatever it is opened with.
TFrBaseFicheClass TFoKvListeComptesTiers::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeCompteCli>();
}

namespace {
// Registration happens while static objects are initialised, before main runs. It links the window
// to its parameter class under a fixed identifier, which has to stay unique and stable for the
// window to be found by it.
const TInscription gInscription([] {
    InscrireFenetre("{39436431-0210-4B5E-92CA-5F590C1362A3}", FormeClasseOf<TFoKvListeComptesTiers>(),
                    InfoParamsClassOf<TListeCompteCliInfoParams>(), false);
});
} // namespace
