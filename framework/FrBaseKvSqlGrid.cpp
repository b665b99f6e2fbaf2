/*
 * Builds and drives a list window: a bar, period and date filters, and a grid, with the user's
 * filters, layout and colour rules kept between openings. CreateFrame restores the saved filters
 * before Initialisation fills the combos; afterwards a change goes from an editor's handler to the
 * parameters object, then to Rafraichir. RemplirGrille fills the grid and puts focus and view
 * state back, at once or when the last rows arrive. Combo, date and sort handlers return early
 * while flgDataChg is raised, so code that sets those controls must run inside AvecDataChg.
 * Settings, rules and periods may be read ahead and handed over through SetLecturesAvance, which
 * must come before CreateFrame to save a round trip.
 */
#include "framework/FrBaseKvSqlGrid.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/FoBase.h"
#include "framework/FrameRoutines.h"
#include "framework/GridConditionalRules.h"
#include "kit/GridViewState.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvConditionsFormat.h"
#include "kit/KvExerciceDateEdit.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "platform/theme/Contrast.h"

#include <QtCore/QIODevice>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>
#include <cmath>

namespace {

// Saving and restoring both look under this section, so with another name the filters users have
// already saved would no longer be found.
const QString SectionFiltres = QStringLiteral("ListFilters");

// Gives the empty guid when no session is open. The result is part of the key of the saved colour
// rules, so reading and saving must both take it from here.
TGUID SessionUser() {
    TInfoUserDossier *s = InfoUserDossierExistant();
    return s ? s->IDUser() : TGUID::Empty();
}

// An entry without a guid, such as "Tous les contrôles", gives the empty guid, which the filters
// take as "no restriction". Use HasGuidItem where that entry must be told apart from one that
// carries an empty guid.
TGUID ItemGuid(const TKvComboBox *ACombo, int AIndex) {
    if (!ACombo)
        return TGUID::Empty();
    const std::any &o = ACombo->ItemObject(AIndex);
    if (const auto *g = std::any_cast<TGUIDItem>(&o))
        return g->Id;
    return TGUID::Empty();
}

bool HasGuidItem(const TKvComboBox *ACombo, int AIndex) {
    return ACombo && std::any_cast<TGUIDItem>(&ACombo->ItemObject(AIndex)) != nullptr;
}

// The upper-case text is what FiltreListeGuid stores; TryTextToGuid turns it back into a guid on
// restore.
QString GuidTexte(const TGUID &g) {
    return GUIDToString(g).toUpper();
}

// Each channel moved towards white (lighter) or black (darker) by 10 %.
QColor Eclaircir(const QColor &c) {
    // Shrinks the distance to 255 by a tenth: 155 is 100 away, 100 * 0.9 = 90, so it becomes 165.
    // Rounding stops the movement at 250, since 5 * 0.9 = 4.5 rounds back to 5; a colour whose
    // channels are all at 250 or more comes back unchanged, which the contrast loop uses as its
    // sign to stop.
    auto f = [](int v) { return 255 - int(std::lround((255 - v) * 0.9)); };
    return QColor(f(c.red()), f(c.green()), f(c.blue()));
}
QColor Assombrir(const QColor &c) {
    // The mirror case: 100 becomes 90, and a channel of 5 or less stays put because 4.5 rounds
    // back to 5.
    auto f = [](int v) { return int(std::lround(v * 0.9)); };
    return QColor(f(c.red()), f(c.green()), f(c.blue()));
}
bool Sombre(const QColor &c) {
    return LuminanceRelative(c) < 0.5;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams(IInfoParamsFrame *aFrame) : TCustomInfoParams(aFrame) {
    // A list starts unfiltered by store, depot, control session and user.
    Fmag = TGUID::Empty();
    // Parameters can be made without a frame, so the pointer is tested before the frame is told of
    // the empty store.
    if (aFrame)
        aFrame->SetMag(Fmag);
    FArtDepot = TGUID::Empty();
    FIdCession = TGUID::Empty();
    FIdUser = TGUID::Empty();
}

// The list's own fields are copied when the source is a list's parameters too; from any other
// parameters class the common part is taken and these fields keep their values. A field added to
// the class has to be added here to follow a copy, unless the base copies it.
void TBasekvSqlGridInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TBasekvSqlGridInfoParams *>(&info)) {
        FTriDate = p->FTriDate;
        Datedeb = p->Datedeb;
        DateFin = p->DateFin;
        Exploration = p->Exploration;
        FNoeud = p->FNoeud;
        FSelectedCode = p->FSelectedCode;
    }
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrBasekvSqlGrid::TFrBasekvSqlGrid(QWidget *aOwner, TCustomInfoParamsClass aInfoClass)
    : TFrBaseFiche(aOwner,
                   aInfoClass ? std::move(aInfoClass) : InfoParamsClassOf<TBasekvSqlGridInfoParams>()),
      FViewStorage(std::make_unique<TcxTableGridViewStateStorage>()) {
    // A caller may pass its own parameters class. The rest of the code uses InfoParams() as list
    // parameters without testing, so a wrong class is stopped here, before any component is built.
    if (!dynamic_cast<TBasekvSqlGridInfoParams *>(FInfo.get()))
        throw Exception(QStringLiteral("Erreur interne : paramètres de liste attendus"));
    ConstruireComposants();

    Tkv7PropertiesStore *st = kvSt();
    // Same name as the object name ConstruireComposants gives the grid; the two have to change
    // together.
    st->SetGridView({QStringLiteral("view")});
    // The category is worked out when the store asks for it, not now: the host may still change
    // the parameters between construction and CreateFrame.
    st->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) { cat = CategorieFenetre(); };
    // A state that is not XML is left out; the store reports what it could not read or write.
    st->OnGetVueState = [this](QIODevice *AStream) {
        QDomDocument doc;
        if (doc.setContent(AStream->readAll()))
            FXmlDocViewState = doc;
    };
    st->OnSetVueState = [this](QIODevice *AStream) {
        // With no state in memory nothing is written to the stream, rather than an empty document.
        if (!FXmlDocViewState.isNull())
            AStream->write(FXmlDocViewState.toByteArray());
    };
    st->OnValuesLoaded = [this](QObject *) { kvStValuesLoaded(); };
    st->OnSaveValues = [this](QObject *) { kvStSaveValues(); };
}

// The grid is a child widget, so it is deleted by the QWidget destructor, after this class's own
// members are gone. Its handlers capture this and are cut first, so that a late event cannot run
// on a half-destroyed frame.
TFrBasekvSqlGrid::~TFrBasekvSqlGrid() {
    FCellRect = QRect();
    QToolTip::hideText();
    if (Fview) {
        Fview->OnCellDblClick = nullptr;
        Fview->OnCustomDrawCell = nullptr;
        Fview->OnKeyDown = nullptr;
        Fview->OnFocusedRecordChanged = nullptr;
    }
}

// Called from the constructor, before any data is read. Handlers are attached while the editors
// are still empty; the values that CreateFrame sets later are kept from counting as user changes
// by flgDataChg.
void TFrBasekvSqlGrid::ConstruireComposants() {
    FBarManager = new TBarManager(this, QStringLiteral("dxBarManager"));
    Fmainbar = FBarManager->AddBar(QStringLiteral("mainbar"), QStringLiteral("Main"));
    // Creates a button and appends it to the main bar, so the order of the calls below is the
    // order on screen.
    auto bouton = [this](const char *name, const char *caption, TBarButtonStyle style = bsDefault) {
        auto *b = new TBarButton(FBarManager, QLatin1String(name));
        b->SetCaption(QString::fromUtf8(caption));
        b->SetButtonStyle(style);
        Fmainbar->AddItem(b);
        return b;
    };
    FbActualiser = bouton("bActualiser", "Actualiser");
    FResertManager = bouton("ResertManager", "Reset");
    FPrintView = bouton("PrintView", "Imprimer grille");
    FExportCsv = bouton("ExportCsv", "Exporter vers csv");
    FExportToExcel = bouton("ExportToExcel", "Exporter vers Excel");
    Ftridatecreation = bouton("tridatecreation", "Date Création", bsChecked);
    Ftrierdatemodif = bouton("trierdatemodif", "Date Modif", bsChecked);
    // A check button: its pressed state says whether the window is in full screen.
    FbtFullScreen = bouton("btFullScreen", "Plein ecran", bsChecked);
    FbtShowRuleManager = bouton("btShowRuleManager", "Condition");
    FbActualiser->OnClick = [this](QObject *) { bActualiserClick(); };
    Ftridatecreation->OnClick = [this](QObject *) { tridatecreationClick(); };
    Ftrierdatemodif->OnClick = [this](QObject *) { trierdatemodifClick(); };
    FbtShowRuleManager->OnClick = [this](QObject *) { btShowRuleManagerClick(); };

    TLayoutGroup *root = GrpRoot();
    // The bar stays a direct child of the frame, above its layout (the bar deletes its tool bar).
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, Fmainbar->ToolBar());

    TLayoutGroup *filtres = root->AddGroup(QStringLiteral("grpFiltres"));
    filtres->SetDirection(ldHorizontal);
    filtres->SetShowBorder(false);
    FContainer = filtres->AddGroup(QStringLiteral("Container"), QStringLiteral("Periodes"));
    FContainer->SetDirection(ldHorizontal);
    FbtExercice = new TKvComboBox(this);
    FbtExercice->setObjectName(QStringLiteral("btExercice"));
    FContainer->AddItem(QStringLiteral("itmExercice"), FbtExercice, QStringLiteral("Exercice"));
    FbtControlCession = new TKvComboBox(this);
    FbtControlCession->setObjectName(QStringLiteral("btControlCession"));
    FContainer->AddItem(QStringLiteral("itmControlCession"), FbtControlCession, QStringLiteral("Cession"));
    // Both handlers act at once, unlike those of the dates, which go through a posted message.
    FbtExercice->OnEditValueChanged = [this](QObject *) { btExerciceChange(); };
    FbtControlCession->OnEditValueChanged = [this](QObject *) { btControlCessionChange(); };

    FDatedeb = new TKvDateEdit(this);
    FDatedeb->setObjectName(QStringLiteral("Datedeb"));
    FDatedeb->setToolTip(QStringLiteral("Choisir le début de la période"));
    FitmDateDeb = filtres->AddItem(QStringLiteral("itmDateDeb"), FDatedeb, QStringLiteral("Période du"));
    FitmDateDeb->SetHint(
        QStringLiteral("Choisir le début de la période si nulle alors c'est la première date du tableau"));
    FDateFin = new TKvDateEdit(this);
    FDateFin->setObjectName(QStringLiteral("DateFin"));
    FDateFin->setToolTip(QStringLiteral("Choisir la fin de la période"));
    FItmDateFin = filtres->AddItem(QStringLiteral("ItmDateFin"), FDateFin, QStringLiteral("Au"));
    FItmDateFin->SetHint(
        QStringLiteral("Choisir la fin de la période si nulle alors c'est la date d'aujourd'hui"));
    // A change of a date (typed or picked in the drop-down) is taken on a later turn.
    FDatedeb->OnEditValueChanged = [this](QObject *) { PosterDate(WM_DATEDEB); };
    FDateFin->OnEditValueChanged = [this](QObject *) { PosterDate(WM_DATEFIN); };

    Fview = new TKv7PgSqlGridView(this);
    Fview->setObjectName(QStringLiteral("view"));
    // A list shows its first page while the rest of its rows arrive.
    Fview->SetRemplissageProgressif(true);
    TLayoutItem *itmGrid = root->AddItem(QStringLiteral("Grid"), Fview);
    itmGrid->SetShowCaption(false);
    // The rows take whatever height the filters leave, down to the window's bottom.
    itmGrid->SetAlignVert(avClient);
    itmGrid->SetAlignHorz(ahClient);
    Fview->OnCellDblClick = [this](TGridTableView *, int record, TGridColumn *) { viewCellDblClick(record); };
    Fview->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &cell) { viewCustomDrawCell(cell); };
    Fview->OnKeyDown = [this](TGridTableView *, QKeyEvent *e, bool &handled) { ViewKeyDown(e, handled); };
    // The record left behind is remembered, not the one entered.
    Fview->OnFocusedRecordChanged = [this](TGridTableView *, int prev, int) {
        FoldFocusedRecordIndex = prev;
    };
    // Qt sends wheel and focus events to the inner widget concerned, not to the grid around it, so
    // the filter goes on the children as well. Children created after this loop, such as a cell
    // editor opened later, are not covered by it.
    Fview->installEventFilter(this);
    for (QWidget *w : Fview->findChildren<QWidget *>())
        w->installEventFilter(this);

    // The rules object works on this grid and is handed to the store by plain pointer before each
    // restore or save, so it must live as long as the frame.
    FRules = std::make_unique<TGridConditionalRules>(Fview);
    FConditionFormatStore = new TKv7ConditionFormatStore(this);
    FConditionFormatStore->setObjectName(QStringLiteral("KvConditionFormatStore"));
}

// Resolved once and then kept. If the user later picks another category in a filter, the settings
// are still saved under the category they were loaded from, instead of overwriting those of
// another window.
TGUID TFrBasekvSqlGrid::CategorieFenetre() {
    if (!FWindowCategoryResolved) {
        FWindowCategory = CategorieFenetre(*InfoParams());
        FWindowCategoryResolved = true;
    }
    return FWindowCategory;
}

// Without a category the operation type makes a substitute key: type 12 gives a guid whose D1 is
// 12 and whose other parts are those of the empty guid. With neither, the key is the empty guid.
// It depends on its argument alone, so it can be used before a frame exists and gives the same key
// as the frame for the same parameters.
TGUID TFrBasekvSqlGrid::CategorieFenetre(const TCustomInfoParams &AInfo) {
    if (!AInfo.CodeCat().IsEmpty())
        return AInfo.CodeCat();
    TGUID cat = TGUID::Empty();
    cat.D1 = uint32_t(AInfo.TypeOper().value_or(0));
    return cat;
}

// ---------------------------------------------------------------------------------------------
// Reading before the frame is built, filling when the server answers

TLecturesListe::TLecturesListe() = default;
TLecturesListe::TLecturesListe(TLecturesListe &&) noexcept = default;
TLecturesListe &TLecturesListe::operator=(TLecturesListe &&) noexcept = default;
TLecturesListe::~TLecturesListe() = default;

// Prepares the queries without running them, from the parameters and the session alone. The frame
// name, category and user are kept beside them because Lues needs the same values to interpret the
// rows.
TFrBasekvSqlGrid::TRequetesAvance TFrBasekvSqlGrid::RequetesAvance(const TCustomInfoParams &AInfo,
                                                                   const QString &ANomCadre, bool APeriodes) {
    TRequetesAvance r;
    r.NomCadre = ANomCadre;
    r.Categorie = CategorieFenetre(AInfo);
    r.Utilisateur = SessionUser();
    r.Parametres = Tkv7PropertiesStore::RequeteLigne(ANomCadre, r.Categorie);
    r.Regles = TKv7ConditionFormatStore::RequeteRegles(r.Utilisateur, 0, ANomCadre);
    if (APeriodes) {
        // The sessions of the period the window comes with: the frame reads them again only
        // when its saved filters choose another.
        r.Periodes = std::make_unique<TLecturesPeriodes>();
        r.Periodes->Periodes = RequetePeriodes();
        r.Periodes->Periode = AInfo.CodePeriode();
        // The period is stored with the sessions so that Initialisation can tell whether they
        // still fit. The query is null when there is no period or the user's mode is not a known
        // one.
        r.Periodes->Sessions = RequeteSessionsControle(r.Periodes->Periode, r.Periodes->Mode);
    }
    return r;
}

// The pointers are borrowed: this object keeps the queries and has to outlive their execution.
// Queries that were not made are left out of the list.
std::vector<TKvPgSql *> TFrBasekvSqlGrid::TRequetesAvance::Toutes() const {
    std::vector<TKvPgSql *> r{Parametres.get()};
    if (Regles)
        r.push_back(Regles.get());
    if (Periodes) {
        r.push_back(Periodes->Periodes.get());
        if (Periodes->Sessions)
            r.push_back(Periodes->Sessions.get());
    }
    return r;
}

// To be called once, after the queries have run. The settings row and the rules are decoded here,
// while the period queries are moved out with their rows unread, for Initialisation to go through.
TLecturesListe TFrBasekvSqlGrid::TRequetesAvance::Lues() {
    TLecturesListe l;
    l.Parametres = std::make_unique<TLigneParametresFenetre>(
        Tkv7PropertiesStore::LigneDe(*Parametres, NomCadre, Categorie));
    l.Regles = std::make_unique<TReglesLues>(
        TKv7ConditionFormatStore::ReglesDe(Regles.get(), Utilisateur, 0, NomCadre));
    l.Periodes = std::move(Periodes);
    return l;
}

// The caller's own queries in AAvec travel in the same round trip; they stay the caller's, who
// reads them afterwards. A failure is passed on as an exception, and CreateFrame treats it as
// nothing read ahead.
TLecturesListe TFrBasekvSqlGrid::LireAvance(const TCustomInfoParams &AInfo, const QString &ANomCadre,
                                            const std::vector<TKvPgSql *> &AAvec, bool APeriodes) {
    TRequetesAvance r = RequetesAvance(AInfo, ANomCadre, APeriodes);
    std::vector<TKvPgSql *> lectures = AAvec;
    for (TKvPgSql *q : r.Toutes())
        lectures.push_back(q);
    TKvPgSql::ExecuteTogether(lectures);
    return r.Lues();
}

// The flag is raised even when some parts are missing, so CreateFrame does not read ahead a second
// time; a missing part is read later in the ordinary way.
void TFrBasekvSqlGrid::SetLecturesAvance(TLecturesListe ALectures) {
    FLecturesAvanceRecues = true;
    if (ALectures.Parametres)
        kvSt()->SetLigneLue(std::move(*ALectures.Parametres));
    if (ALectures.Regles)
        FConditionFormatStore->SetReglesLues(std::move(*ALectures.Regles));
    FPeriodesLues = std::move(ALectures.Periodes);
}

// A load waiting for the server. FChargement being set is the only sign that one is pending, and
// TexteSansDonnees holds the grid's own empty-list text, to be put back when the wait ends.
struct TFrBasekvSqlGrid::TChargement {
    TGUID Id;
    QString Origine;
    TEtapesRemplissage Etapes;
    QString TexteSansDonnees;
    bool PremierePage = false; // the view's first page sent ahead (EnvoyerPremierePageAuRetour)
};

// Waits for a query already sent instead of blocking on it. If nothing has been sent, or the list
// is in error, it goes straight to RemplirGrille, which fills or refuses at once.
void TFrBasekvSqlGrid::RemplirGrilleAuRetour(const TGUID &AId, const QString &AOrigine,
                                             const TEtapesRemplissage &AEtapes) {
    // Has to come before the text is saved below: with a load already pending, "Chargement en
    // cours…" would be taken for the grid's own text and would stay after the rows had come.
    AbandonnerChargement();
    TKvPgSql *q = Fview->SQLQuery();
    if (!q || !q->IsSent() || InfoParams()->flgError) {
        RemplirGrille(AId, AOrigine, AEtapes);
        return;
    }
    TGridOptionsView &options = Fview->OptionsView();
    FChargement =
        std::make_unique<TChargement>(TChargement{AId, AOrigine, AEtapes, options.NoDataToDisplayInfoText});
    options.NoDataToDisplayInfoText = QStringLiteral("Chargement en cours…");
    // The callback does nothing if the load has been abandoned meanwhile, because
    // TerminerChargement first checks that one is pending.
    q->WhenReceived(this, [this] { TerminerChargement(); });
}

// Returns false when the view sends nothing; ASuite is then not kept for later and the caller has
// to fill the list another way. When the page is sent, ASuite is told whether it arrived, so a
// failed page can also be followed by an ordinary fill.
bool TFrBasekvSqlGrid::EnvoyerPremierePageAuRetour(std::function<void(bool)> ASuite) {
    AbandonnerChargement();
    TGridOptionsView &options = Fview->OptionsView();
    const QString texte = options.NoDataToDisplayInfoText;
    options.NoDataToDisplayInfoText = QStringLiteral("Chargement en cours…");
    bool envoyee = false;
    try {
        envoyee = Fview->EnvoyerPremierePage([this, suite = std::move(ASuite)](bool ARecue) {
            // By the time the page arrives another kind of load may have taken its place, and that
            // one's state and text must be left alone.
            if (FChargement && FChargement->PremierePage)
                AbandonnerChargement();
            // Showing the page changes the grid by program, so it is bracketed to keep it from
            // counting as the user's input.
            if (ARecue)
                AvecDataChg([this] { Fview->MontrerPremierePage(); });
            if (suite)
                suite(ARecue);
        });
    } catch (...) {
        // FChargement is not set yet at this point, so AbandonnerChargement would not restore the
        // text; it is put back by hand, here and when the page was not sent.
        options.NoDataToDisplayInfoText = texte;
        throw;
    }
    if (!envoyee) {
        options.NoDataToDisplayInfoText = texte;
        return false;
    }
    FChargement = std::make_unique<TChargement>(TChargement{{}, {}, {}, texte, true});
    return true;
}

// Ends the wait now. It is called when the answer arrives, and is harmless when nothing is
// pending.
void TFrBasekvSqlGrid::TerminerChargement() {
    if (!FChargement)
        return;
    if (FChargement->PremierePage) {
        // A first page is only waited for: the callback given in EnvoyerPremierePageAuRetour shows
        // it and clears the pending load.
        Fview->AttendrePremierePage();
        return;
    }
    // A copy, because AbandonnerChargement destroys the pending load and the steps are still
    // needed for the fill.
    const TChargement c = *FChargement;
    AbandonnerChargement();
    RemplirGrille(c.Id, c.Origine, c.Etapes);
}

// Forgets the pending load and restores the text; it does not cancel the query on the server. It
// may be called at any time, and the fills call it first so that two loads do not overlap.
void TFrBasekvSqlGrid::AbandonnerChargement() {
    if (!FChargement)
        return;
    Fview->OptionsView().NoDataToDisplayInfoText = FChargement->TexteSansDonnees;
    FChargement.reset();
}

// The order counts: settings are made available, the base builds the screen, the saved filters go
// into the parameters, and then Initialisation shows them in the editors. FFiltersInitialized
// comes last because DefautFiltreListe offers default values only until it is raised.
void TFrBasekvSqlGrid::CreateFrame() {
    FChoixListe = true;
    // The saved settings row and the saved rules come in one round trip, unless the window read
    // them already. Outside a transaction only, where a failure aborts nothing: it leaves each to
    // be read, and reported, as usual.
    TKvPgDataBase *db = GetFactDatabase();
    if (!FLecturesAvanceRecues && db && db->Connected() && db->Idle() && db->TransactionLevel() == 0)
        try {
            SetLecturesAvance(LireAvance(*InfoParams(), Kv7Store::ClassNameOf(this), {}, !FSansPeriode));
        } catch (const std::exception &) {
        }
    AvecDataChg([this] { TFrBaseFiche::CreateFrame(); });
    Fview->SetDatabase(GetFactDatabase());
    Fmainbar->SetVisible(true);
    // Does nothing if the store's loaded event has already restored them. It must precede
    // Initialisation, which uses the control session held in the parameters to choose the combo
    // entry.
    RestaurerFiltres();
    Initialisation();
    FFiltersInitialized = true;
}

// Runs once for the life of the frame, so pressing refresh does not bring back a filter the user
// has since cleared. An exploration window keeps the parameters it was opened with.
void TFrBasekvSqlGrid::RestaurerFiltres() {
    if (FFiltersRestored)
        return;
    FFiltersRestored = true;
    if (kvSt()->HasSavedValues() && !InfoParams()->Exploration)
        StockerFiltres(true);
}

// Also runs on each press of the refresh button, so it must be repeatable: it reloads rules,
// periods and sessions without losing the current choices. Everything is bracketed, otherwise
// setting the combos would start a refresh from their handlers.
void TFrBasekvSqlGrid::Initialisation() {
    AvecDataChg([this] {
        TBasekvSqlGridInfoParams *p = InfoParams();
        // The store must know the rules object before the restore, since that is where it puts
        // what it reads.
        FConditionFormatStore->SetConditionalFormatting(FRules.get());
        // The list goes on without the saved rules.
        JournaliserEchec(Kv7Store::ClassNameOf(this) + QStringLiteral(".ChargerRegles"), [this] {
            FConditionFormatStore->RestoreFrom(SessionUser(), 0, Kv7Store::ClassNameOf(this));
        });
        LoadParams();
        if (FSansPeriode) {
            FContainer->SetVisible(false);
            FitmDateDeb->SetVisible(false);
            FItmDateFin->SetVisible(false);
            for (TKvDateEdit *e : {FDatedeb, FDateFin})
                e->setCalendarPopup(false);
            // Leaves the lambda, not the method; a list without periods reads neither periods nor
            // sessions.
            return;
        }
        // The periods and the control sessions of the period the window comes with are read in
        // one round trip, with the settings where the window could (the sessions again when the
        // set-up chose another period); the sessions are read again too when that period is not
        // among those the user may see.
        const TGUID demandee = p->CodePeriode();
        std::unique_ptr<TKvPgSql> periodes, sessions;
        int mode = 0;
        // Moving the result out empties the member, so rows read ahead serve one time and the
        // refresh button reads fresh ones.
        if (const std::unique_ptr<TLecturesPeriodes> lues = std::move(FPeriodesLues)) {
            periodes = std::move(lues->Periodes);
            // The periods do not depend on the chosen period and can be used as they are. The
            // sessions are valid for one period; if the saved settings moved to another one, they
            // alone are read again.
            if (lues->Periode == demandee) {
                sessions = std::move(lues->Sessions);
                mode = lues->Mode;
            } else if ((sessions = RequeteSessionsControle(demandee, mode))) {
                sessions->Execute();
            }
        } else {
            periodes = RequetePeriodes();
            sessions = RequeteSessionsControle(demandee, mode);
            // Without a period there is no session query, and the periods are then run on their
            // own.
            if (sessions)
                TKvPgSql::ExecuteTogether({periodes.get(), sessions.get()});
            else
                periodes->Execute();
        }
        const int index = PeriodesDe(FbtExercice, *periodes, demandee);
        FbtExercice->SetItemIndex(index);
        // With a single entry there is nothing to choose.
        FbtExercice->setEnabled(FbtExercice->ItemCount() > 1);
        // When the wanted period is not open to the user, PeriodesDe has fallen back to the first
        // one and the parameters follow it, so that the combo and the filter agree. With no period
        // at all, the parameters keep theirs.
        if (index >= 0) {
            const TGUID selected = ItemGuid(FbtExercice, index);
            if (selected != p->CodePeriode()) {
                p->ExerciceDatePeriode.Init(selected);
                p->SetCodePeriode(selected);
            }
        }
        // The sessions in hand were read for the period asked for. If the fallback changed it,
        // they belong to the wrong one and AppliquerPeriode reads them itself.
        if (p->CodePeriode() == demandee && sessions)
            AppliquerPeriode(p, sessions.get(), mode);
        else
            AppliquerPeriode(p);
    });
}

// PeriodesDe relies on this column order, id then name. Latest first also means that its fallback
// to the first entry picks the most recent period the user may see.
std::unique_ptr<TKvPgSql> TFrBasekvSqlGrid::RequetePeriodes() {
    return TKvPgSql::CreateRead(QStringLiteral("select id, NOM from PERIODECLOTURES order by DATEDEB desc"),
                                true);
}

// Fills the combo from the rows and returns the combo index to select, -1 when it is empty. The
// rows are consumed, so a query can be used once.
int TFrBasekvSqlGrid::PeriodesDe(TKvComboBox *AItems, TKvPgSql &AQ, const TGUID &APeriode) {
    int result = -1;
    AItems->BeginUpdate();
    try {
        AItems->ClearItems();
        for (; !AQ.Eof(); AQ.Next()) {
            const TGUID id = AQ.AsUuid(0);
            // An access attribute of 0 hides the period. The index below is therefore the place in
            // the combo, not in the rows: with A, B, C where B is hidden, C is at index 1.
            if (GetAccessCompe(TCT_EXERCICE, id).Attrib == 0)
                continue;
            const int i = AItems->AddItem(AQ.AsString(1), TGUIDItem(id));
            if (id == APeriode && result < 0)
                result = i;
        }
    } catch (...) {
        // EndUpdate has to match BeginUpdate on the failing path too, or the combo would stay
        // frozen.
        AItems->EndUpdate();
        throw;
    }
    AItems->EndUpdate();
    if (result < 0)
        result = AItems->ItemCount() > 0 ? 0 : -1;
    return result;
}

// For callers that have no prepared query: reads the periods in a round trip of its own and
// returns the index to select.
int TFrBasekvSqlGrid::RemplirPeriodes(TKvComboBox *AItems, const TGUID &APeriode) {
    const std::unique_ptr<TKvPgSql> q = RequetePeriodes();
    q->Execute();
    return PeriodesDe(AItems, *q, APeriode);
}

// Builds the query without running it. AMode is set even when null is returned, because
// SessionsControleDe needs the mode that matches the rows. With no open session the mode is
// TUC_ALL.
std::unique_ptr<TKvPgSql> TFrBasekvSqlGrid::RequeteSessionsControle(const TGUID &APeriode, int &AMode) {
    TInfoUserDossier *s = InfoUserDossierExistant();
    AMode = s ? int(s->TypeCessionUser()) : int(TUC_ALL);
    if (APeriode.IsEmpty())
        return nullptr;
    QString sql =
        QStringLiteral("select ces.id, ces.nocession from SESSIONCONTROL ces where ces.codeperiode_id = "
                       ":codeperiode_id");
    switch (AMode) {
    case TUC_ALL:
        sql += QStringLiteral(" order by ces.utilisateur_id, ces.datedeb desc");
        break;
    case TUC_USERCESS:
        sql += QStringLiteral(
            " and ces.utilisateur_id = public.get_current_user_id() order by ces.utilisateur_id, "
            "ces.datedeb desc");
        break;
    // In this mode the list is reduced to the session in progress, one row at most.
    case TUC_ENCOURS:
        sql += QStringLiteral(" and ces.id = public.get_current_cession_id() limit 1");
        break;
    // An unknown mode gives no query, hence an empty combo, rather than every session.
    default:
        return nullptr;
    }
    auto q = TKvPgSql::CreateRead(sql, true);
    q->ParamByName(QStringLiteral("codeperiode_id"))->SetAsGuid(APeriode);
    return q;
}

// Fills the combo and returns the session to filter on, which the caller has to store. A wanted
// session still in the list is kept; otherwise the first entry is selected and the result depends
// on the mode.
TGUID TFrBasekvSqlGrid::SessionsControleDe(TKvComboBox *ACombo, TKvPgSql *AQ, int AMode,
                                           const TGUID &ASession) {
    ACombo->BeginUpdate();
    ACombo->ClearItems();
    TGUID result;
    try {
        if (!AQ) {
            // This return leaves the try block without going through either EndUpdate below, so it
            // makes its own call.
            ACombo->EndUpdate();
            return TGUID::Empty();
        }
        // This entry carries no guid and so lifts the filter. It is withheld in the
        // current-session mode, where the user may not widen the list.
        if (AMode != TUC_ENCOURS)
            ACombo->AddItem(QStringLiteral("Tous les contrôles"));
        for (; !AQ->Eof(); AQ->Next())
            ACombo->AddItem(AQ->AsString(1), TGUIDItem(AQ->AsUuid(0)));
        int index = -1;
        if (!ASession.IsEmpty())
            for (int i = 0; i < ACombo->ItemCount(); ++i)
                if (HasGuidItem(ACombo, i) && ItemGuid(ACombo, i) == ASession) {
                    index = i;
                    break;
                }
        if (index >= 0) {
            ACombo->SetItemIndex(index);
            result = ASession;
        } else {
            ACombo->SetItemIndex(ACombo->ItemCount() > 0 ? 0 : -1);
            // Outside this mode the first entry is "Tous les contrôles" and the result names no
            // session. In this mode a session is imposed: the row read or, when there is none, the
            // one known to the user's session, so that the list does not open unfiltered.
            if (AMode == TUC_ENCOURS) {
                TInfoUserDossier *s = InfoUserDossierExistant();
                result =
                    ACombo->ItemCount() == 0 ? (s ? s->IDCession() : TGUID::Empty()) : ItemGuid(ACombo, 0);
            }
        }
    } catch (...) {
        ACombo->EndUpdate();
        throw;
    }
    ACombo->EndUpdate();
    return result;
}

TGUID TFrBasekvSqlGrid::RemplirSessionsControle(TKvComboBox *ACombo, const TGUID &ASession,
                                                const TGUID &APeriode) {
    int mode = 0;
    const std::unique_ptr<TKvPgSql> q = RequeteSessionsControle(APeriode, mode);
    if (q)
        q->Execute();
    return SessionsControleDe(ACombo, q.get(), mode, ASession);
}

// Looks for AId in any column, then focuses through the key column, which is how the view
// identifies a record. The first match wins, and when nothing matches the focus does not move. The
// search covers the rows loaded so far, so call it once the fill is finished.
void TFrBasekvSqlGrid::FocaliserLigne(TGridColumn *AColonne, const TGUID &AId) {
    TKv7PgSqlGridView *v = view();
    if (AId.IsEmpty() || !AColonne)
        return;
    for (int r = 0; r < v->DataController()->RecordCount(); ++r)
        if (VarVersGuid(v->GetValueAtRecordIndex(AColonne, r)) == AId) {
            v->SetFocusRecordAt(FitemKey, v->GetValueAtRecordIndex(FitemKey, r));
            return;
        }
}

void TFrBasekvSqlGrid::FocaliserLigne(const QString &AColonne, const TGUID &AId) {
    FocaliserLigne(view()->ColByName(AColonne), AId);
}

// Runs Avant, the fill, then Apres and the refocusing, possibly after this method has returned.
// False means the fill failed or was refused. With rows still arriving, true means only that it
// started well; a later failure shows in flgError.
bool TFrBasekvSqlGrid::RemplirGrille(const TGUID &AId, const QString &AOrigine,
                                     const TEtapesRemplissage &AEtapes) {
    AbandonnerChargement();
    TBasekvSqlGridInfoParams *p = InfoParams();
    // After a failure the list refuses further fills, since flgError is not cleared here.
    if (p->flgError)
        return false;
    TKv7PgSqlGridView *v = Fview;
    // Saved grid settings that no longer fit the list are the likely cause of a failure: the
    // window stays as it is until it is closed, instead of failing again at every refresh.
    auto echec = [p, AOrigine, propre = AEtapes.Echec](const std::exception &e) {
        p->flgError = true;
        // A caller's own failure step replaces both the log entry and the message.
        if (propre) {
            propre(e);
            return;
        }
        ErrorSink::Journaliser(e, AOrigine + QStringLiteral(".Actualiser"));
        Prompts::ShowError(
            MessageException(e) + QStringLiteral("\r\n") +
            QStringLiteral("Effacer la sauvegarde des paramètres de la grille et recommencer"));
    };
    // Rows are recognised again by their key, wherever the refill puts them.
    auto etat = std::make_shared<TcxTableGridViewStateStorage>();
    // Tells a refill, where the user's current view must be kept, from a first fill, where the
    // saved layout applies.
    bool avaitLignes = false;
    // Every way out of the block below must reach EndBestFitUpdate, which is why the catch calls
    // it as well.
    v->BeginBestFitUpdate();
    try {
        etat->SetItemKey(FitemKey);
        avaitLignes = v->DataController()->RecordCount() > 0;
        if (avaitLignes)
            etat->SaveState(v, true);
        // Inside the try, so that a failure while preparing the query is handled like a failed
        // fill.
        if (AEtapes.Avant)
            AEtapes.Avant();
        {
            // The guard lowers the counter when the block ends, also on an exception; a counter
            // left raised would make the filters ignore the user.
            const TDataChgGuard garde(CompteurDataChg());
            TResponseTimer t = BeginResponseTime(QStringLiteral("chargement"));
            v->FillGrid(true);
            t.Finish();
        }
    } catch (const std::exception &e) {
        v->EndBestFitUpdate();
        echec(e);
        return false;
    }
    v->EndBestFitUpdate();
    // What needs every row (the list's sums, the view state, the row to focus) waits for the rows
    // still arriving. The user's own moves meanwhile win over the saved focus and selection.
    TGridDataController *dc = v->DataController();
    // Taken just after the first page: any difference found at the end shows that focus or
    // selection moved while the rest was arriving.
    const int focusPage = dc->FocusedRecordIndex(), selectionPage = dc->SelectedRecordCount();
    const bool progressif = v->EnRemplissage();
    // The layout saved with the window comes with the first page.
    auto miseEnPage = [this, v, etat, AOrigine] {
        JournaliserEchec(AOrigine + QStringLiteral(".EtatVue"),
                         [&] { etat->LoadStateFromXmlDoc(v, FitemKey, FXmlDocViewState); });
    };
    // The layout saved with the window is applied once. Later refreshes go by the state taken just
    // before the fill, otherwise they would undo what the user has changed since opening.
    const bool premiere = FPremiereActualisation && !avaitLignes;
    FPremiereActualisation = false;
    // May run long after the method has returned, so it captures by value; the view state is held
    // by a shared pointer for the same reason.
    auto terminer = [this, v, dc, etat, avaitLignes, AEtapes, AId, AOrigine, echec, focusPage, selectionPage,
                     progressif, premiere, miseEnPage] {
        try {
            if (AEtapes.Apres)
                AEtapes.Apres();
            // Example: the first page ends with the focus on record 0 and the user moves to 12
            // before the last rows come. The values differ, so neither the old state nor AId is
            // applied and the user stays on 12.
            const bool bouge = progressif && (dc->FocusedRecordIndex() != focusPage ||
                                              dc->SelectedRecordCount() != selectionPage);
            // The view state is a comfort: a state that cannot be applied leaves the list as it is.
            if (avaitLignes && !bouge)
                JournaliserEchec(AOrigine + QStringLiteral(".EtatVue"), [&] { etat->LoadState(v, true); });
            else if (premiere && !progressif)
                miseEnPage();
            if (bouge)
                return;
            if (AEtapes.ColonneId.isEmpty())
                FocaliserLigne(FitemKey, AId);
            else
                FocaliserLigne(AEtapes.ColonneId, AId);
        } catch (const std::exception &e) {
            // When run late there is no caller left to catch the exception, so it ends here as a
            // failed fill.
            echec(e);
        }
    };
    if (!progressif) {
        // With all rows present the final step runs now, and a failure in it is reflected in the
        // value returned.
        terminer();
        return !p->flgError;
    }
    // Applied before the remaining rows, so that columns do not jump once they have all arrived;
    // the final step then skips it.
    if (premiere)
        miseEnPage();
    v->ApresRemplissage(terminer);
    return true;
}

// Brings the session combo and the dates into line with the parameters' period. Passed sessions
// must have been read for that period and with that mode; without them they are read here. It does
// not refresh the list; callers do that.
void TFrBasekvSqlGrid::AppliquerPeriode(TBasekvSqlGridInfoParams *AParams, TKvPgSql *ASessions, int AMode) {
    AvecDataChg([&] {
        // The result is written back because the previous session may not exist in this period;
        // keeping it would filter on something the combo does not show.
        AParams->SetIdCession(
            ASessions
                ? SessionsControleDe(FbtControlCession, ASessions, AMode, AParams->IdCession())
                : RemplirSessionsControle(FbtControlCession, AParams->IdCession(), AParams->CodePeriode()));
        // The exercise bounds the dates the editors take (they keep their empty date); an exercise
        // the parameters have not loaded is not read for it.
        if (!AParams->ExerciceDatePeriode.FCodePeriode.IsEmpty())
            for (TKvDateEdit *e : {FDatedeb, FDateFin})
                SetDateLimite(AParams->ExerciceDatePeriode, e);
        // Zero or a negative value means "no date" and is shown as an empty editor.
        FDatedeb->SetDate(AParams->Datedeb > 0 ? AParams->Datedeb : NullDate);
        FDateFin->SetDate(AParams->DateFin > 0 ? AParams->DateFin : NullDate);
    });
}

// ---------------------------------------------------------------------------------------------
// Combos, dates, sorting

void TFrBasekvSqlGrid::btExerciceChange() {
    if (flgDataChg())
        return;
    const int i = FbtExercice->ItemIndex();
    // Nothing is selected, or the entry carries no period: the current one stays.
    if (i < 0 || !HasGuidItem(FbtExercice, i))
        return;
    TBasekvSqlGridInfoParams *p = InfoParams();
    const TGUID id = ItemGuid(FbtExercice, i);
    // Selecting the same period again costs no query.
    if (id == p->CodePeriode())
        return;
    // The period's dates are loaded first, as AppliquerPeriode takes the limits of the date
    // editors from them.
    p->ExerciceDatePeriode.Init(id);
    p->SetCodePeriode(id);
    AppliquerPeriode(p);
    Rafraichir();
}

// "Tous les contrôles" gives the empty guid and so lifts the filter. The list is refreshed even
// when the session is unchanged.
void TFrBasekvSqlGrid::btControlCessionChange() {
    if (flgDataChg())
        return;
    const int i = FbtControlCession->ItemIndex();
    const TGUID id = ItemGuid(FbtControlCession, i);
    if (id != InfoParams()->IdCession())
        InfoParams()->SetIdCession(id);
    Rafraichir();
}

// flgDataChg is tested when posting, not when the message is handled: by then the bracket around a
// change made by program would be closed and it would pass for the user's. Several messages for
// one change do no harm, as the handlers compare with the parameters.
void TFrBasekvSqlGrid::PosterDate(int AMsg) {
    if (flgDataChg())
        return;
    Messenger()->Post(AMsg);
}

void TFrBasekvSqlGrid::DateDebChanged() {
    PosterDate(WM_DATEDEB);
}
void TFrBasekvSqlGrid::DateFinChanged() {
    PosterDate(WM_DATEFIN);
}

// The end date is inclusive: 14 March at 00:00 becomes the last moment of 14 March, so that rows
// dated during that day are kept. An empty date is returned as it is.
TDateTime TFrBasekvSqlGrid::FinDeJournee(TDateTime ADate) {
    if (ADate <= 0)
        return ADate;
    return VarToEndOfDay(QVariant::fromValue(DateTime::ToQDateTime(ADate)));
}

void TFrBasekvSqlGrid::TraiterDateDeb() {
    const TDateTime d = FDatedeb->Date();
    // Also absorbs repeated messages: the second finds the date already taken and does not
    // refresh.
    if (d == InfoParams()->Datedeb)
        return;
    InfoParams()->Datedeb = d;
    Rafraichir();
}

// Writing the completed date back into the editor would trigger its change event and post again,
// hence the bracket. The refresh waits until the bracket is closed, and is skipped when the date,
// once taken to the end of its day, is the one already in force.
void TFrBasekvSqlGrid::TraiterDateFin() {
    bool changed = false;
    AvecDataChg([&] {
        TDateTime d = FDateFin->Date();
        if (d > 0)
            d = FinDeJournee(d);
        if (d != InfoParams()->DateFin) {
            InfoParams()->DateFin = d;
            FDateFin->SetDate(d);
            changed = true;
        }
    });
    if (changed)
        Rafraichir();
}

// Handles what the list posted to itself; true means the message was consumed, and unknown ones go
// to the base.
bool TFrBasekvSqlGrid::TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) {
    switch (AMsg) {
    case WM_DATEDEB:
        TraiterDateDeb();
        return true;
    case WM_DATEFIN:
        TraiterDateFin();
        return true;
    case WM_OUVRIR:
        // ALParam is the mouse button that viewCellDblClick posted.
        OuvrirEnregistrement(int(ALParam));
        return true;
    default:
        return TFrBaseFiche::TraiterMessage(AMsg, AWParam, ALParam);
    }
}

// Sort values used by the two buttons: 1 by creation date, 2 by modification date, 0 for neither.
// The buttons exclude each other by hand, and releasing the one pressed removes the sort.
void TFrBasekvSqlGrid::tridatecreationClick() {
    if (flgDataChg())
        return;
    AvecDataChg([this] {
        InfoParams()->SetTriDate(Ftridatecreation->Down() ? 1 : 0);
        // Inside the bracket, so that a click event raised by this release would be ignored by the
        // other button's handler.
        Ftrierdatemodif->SetDown(false);
    });
    Rafraichir();
}

void TFrBasekvSqlGrid::trierdatemodifClick() {
    if (flgDataChg())
        return;
    AvecDataChg([this] {
        InfoParams()->SetTriDate(Ftrierdatemodif->Down() ? 2 : 0);
        Ftridatecreation->SetDown(false);
    });
    Rafraichir();
}

void TFrBasekvSqlGrid::Rafraichir() {
    // The qualified name is needed: a class that overrides Actualiser(const TGUID &) hides the
    // overload without arguments.
    TFrBaseFiche::Actualiser();
}

// More than a refill: rules, periods and sessions are read again first, so what other users have
// added appears in the combos too.
void TFrBasekvSqlGrid::bActualiserClick() {
    Initialisation();
    Rafraichir();
}

// ---------------------------------------------------------------------------------------------
// Refresh, view state, closing

void TFrBasekvSqlGrid::ActualiseGrille(THandleCodeEvent &) {
    FViewStorage->SetItemKey(FitemKey);
    FViewStorage->SaveState(Fview, true);
    try {
        Fview->FillGrid();
    } catch (...) {
        // The view is restored on failure as well, and the exception goes on to the caller, who
        // has to report it.
        FViewStorage->LoadState(Fview, true);
        throw;
    }
    FViewStorage->LoadState(Fview, true);
}

void TFrBasekvSqlGrid::FermerDonnees() {
    // The window closes even when its grid state cannot be kept.
    JournaliserEchec(Kv7Store::ClassNameOf(this) + QStringLiteral(".FermerDonnees"), [this] {
        // Starting from a new document drops the state loaded at opening. If saving fails before
        // anything is written, the document stays null and OnSetVueState then writes nothing.
        FXmlDocViewState = QDomDocument();
        FViewStorage->SaveStateToXmlDoc(Fview, FitemKey, FXmlDocViewState);
    });
    TFrBaseFiche::FermerDonnees();
}

// Acts on the way into read-only only; when it ends, the options switched off here stay off until
// other code sets them again.
void TFrBasekvSqlGrid::LectureSeuleChange(bool AReadOnly) {
    if (!AReadOnly)
        return;
    TGridOptionsData &d = Fview->OptionsData();
    d.Appending = false;
    d.Deleting = false;
    d.Editing = false;
    d.Inserting = false;
    Fview->OptionsSelection().CellMultiSelect = false;
    Fview->OptionsSelection().CellSelect = false;
    Fview->OptionsChanged();
}

bool TFrBasekvSqlGrid::SaisieEnCours() {
    // The grid has no filter row: any cell editor open in it is an entry in progress.
    QWidget *f = QApplication::focusWidget();
    if (!f || !Fview->isAncestorOf(f))
        return false;
    // Focus on the table itself is mere navigation; focus on a widget inside it is a cell being
    // edited.
    return f != Fview->Table() && Fview->Table() && Fview->Table()->isAncestorOf(f);
}

TGridTableView *TFrBasekvSqlGrid::VueGrille() {
    return Fview;
}

// ---------------------------------------------------------------------------------------------
// Saved filters

void TFrBasekvSqlGrid::kvStSaveValues() {
    // An exploration window neither saves its filters nor restores them, so it leaves the user's
    // usual list settings untouched.
    TBasekvSqlGridInfoParams *p = InfoParams();
    if (p->Exploration)
        return;
    StockerFiltres(false);
    // Slots 1 and 2 are read back by kvStValuesLoaded; the numbers must match there.
    kvSt()->Setdt(1, p->Datedeb > 0 ? p->Datedeb : NullDate);
    kvSt()->Setdt(2, p->DateFin > 0 ? p->DateFin : NullDate);
}

// What the window was opened with wins: a saved date is used only where the parameters have none.
void TFrBasekvSqlGrid::kvStValuesLoaded() {
    TBasekvSqlGridInfoParams *p = InfoParams();
    if (!kvSt()->HasSavedValues() || p->Exploration)
        return;
    RestaurerFiltres();
    if (!(p->Datedeb > 0))
        p->Datedeb = kvSt()->dt(1);
    if (!(p->DateFin > 0))
        p->DateFin = kvSt()->dt(2);
}

// One list of filters for both directions, so that a filter cannot be saved under one name and
// read under another. When saving, the helpers return the value unchanged and the setters write
// back what was there; when restoring, they fill only what is still unset.
void TFrBasekvSqlGrid::StockerFiltres(bool ARestore) {
    TBasekvSqlGridInfoParams *p = InfoParams();
    p->Setmag(FiltreListeGuid(QStringLiteral("MAG"), p->mag(), ARestore));
    // The frame is told as well, since a derived list may hold its own copy of the store.
    SetMag(p->mag());
    p->SetArtDepot(FiltreListeGuid(QStringLiteral("ARTDEPOT"), p->ArtDepot(), ARestore));
    p->SetCatStock(FiltreListeGuid(QStringLiteral("CATSTOCK"), p->CatStock(), ARestore));
    p->SetCatCompteCli(FiltreListeGuid(QStringLiteral("CATCOMPTECLI"), p->CatCompteCli(), ARestore));
    p->SetIdCession(FiltreListeGuid(QStringLiteral("IDCESSION"), p->IdCession(), ARestore));
    p->SetIdUser(FiltreListeGuid(QStringLiteral("IDUSER"), p->IdUser(), ARestore));
    p->SetCodeCat(FiltreListeGuid(QStringLiteral("CODECAT"), p->CodeCat(), ARestore));
    const std::optional<int> typex = FiltreListeEntierOpt(
        QStringLiteral("TYPEX"), p->TypeX() ? std::optional<int>(*p->TypeX()) : std::nullopt, ARestore, -1);
    // Set only if the type is new or different, so an unchanged one does not go through its setter
    // again.
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
    p->SetNoeud(FiltreListeTexte(QStringLiteral("NOEUD"), p->Noeud(), ARestore));
}

// On restore, a guid already present wins over the saved one. Missing or unreadable text gives the
// empty guid, that is, no filter.
TGUID TFrBasekvSqlGrid::FiltreListeGuid(const QString &AName, const TGUID &AValue, bool ARestore) {
    const QString key = AName.toUpper();
    if (!ARestore) {
        kvSt()->SetDico(SectionFiltres, key, GuidTexte(AValue));
        return AValue;
    }
    if (!AValue.IsEmpty())
        return AValue;
    const QVariant v = kvSt()->GetDico(SectionFiltres, key);
    if (!v.isValid() || v.isNull())
        return AValue;
    TGUID g;
    return TryTextToGuid(v.toString(), g) ? g : TGUID::Empty();
}

// On restore the order is: the current value, the saved one, ADefault if it is not negative, else
// unset. With nothing saved, ADefault 2 gives 2 and ADefault -1 leaves the filter without a value.
std::optional<int> TFrBasekvSqlGrid::FiltreListeEntierOpt(const QString &AName,
                                                          const std::optional<int> &AValue, bool ARestore,
                                                          int ADefault) {
    const QString key = AName.toUpper();
    if (!ARestore) {
        kvSt()->SetDico(SectionFiltres, key, AValue.value_or(0));
        return AValue;
    }
    if (AValue)
        return AValue;
    const QVariant v = kvSt()->GetDico(SectionFiltres, key);
    bool ok = false;
    const int i = v.isValid() && !v.isNull() ? v.toInt(&ok) : 0;
    if (ok)
        return i;
    if (ADefault >= 0)
        return ADefault;
    return AValue;
}

// Same order as the optional version, but here a negative number means "unset", so 0 is a real
// value that the saved one does not replace.
int TFrBasekvSqlGrid::FiltreListeEntier(const QString &AName, int AValue, bool ARestore, int ADefault) {
    const QString key = AName.toUpper();
    if (!ARestore) {
        kvSt()->SetDico(SectionFiltres, key, AValue);
        return AValue;
    }
    if (AValue >= 0)
        return AValue;
    const QVariant v = kvSt()->GetDico(SectionFiltres, key);
    bool ok = false;
    const int i = v.isValid() && !v.isNull() ? v.toInt(&ok) : 0;
    if (ok)
        return i;
    return ADefault >= 0 ? ADefault : AValue;
}

// An empty text counts as unset and is the one case where the saved text is used.
QString TFrBasekvSqlGrid::FiltreListeTexte(const QString &AName, const QString &AValue, bool ARestore) {
    const QString key = AName.toUpper();
    if (!ARestore) {
        kvSt()->SetDico(SectionFiltres, key, AValue);
        return AValue;
    }
    if (!AValue.isEmpty())
        return AValue;
    const QVariant v = kvSt()->GetDico(SectionFiltres, key);
    return v.isValid() && !v.isNull() ? v.toString() : AValue;
}

// A boolean cannot show that it is unset, so the caller says so with AAlreadySet. For ADefault, 0
// means false, a positive number true, and a negative one keeps AValue.
bool TFrBasekvSqlGrid::FiltreListeBooleen(const QString &AName, bool AValue, bool ARestore, bool AAlreadySet,
                                          int ADefault) {
    const QString key = AName.toUpper();
    if (!ARestore) {
        kvSt()->SetDico(SectionFiltres, key, AValue);
        return AValue;
    }
    if (AAlreadySet)
        return AValue;
    const QVariant v = kvSt()->GetDico(SectionFiltres, key);
    if (v.isValid() && !v.isNull())
        return v.toBool();
    if (ADefault == 0)
        return false;
    if (ADefault > 0)
        return true;
    return AValue;
}

// Gives the ADefault to pass to the FiltreListe helpers, where -1 means no default. The fallback
// is offered only during the first set-up of a window that has saved settings but none for this
// filter. With a fallback of 1, a filter missing from them gives 1 and a saved one gives -1.
int TFrBasekvSqlGrid::DefautFiltreListe(int AFallback, const QString &AName) {
    if (!kvSt()->HasSavedValues() || FFiltersInitialized || InfoParams()->Exploration)
        return -1;
    if (AName.isEmpty())
        return AFallback;
    const QVariant v = kvSt()->GetDico(SectionFiltres, AName.toUpper());
    return !v.isValid() || v.isNull() ? AFallback : -1;
}

// ---------------------------------------------------------------------------------------------
// Rights on the bar

void TFrBasekvSqlGrid::AppliquerDroitsCategorie(const TGUID &ACodeCat) {
    const TCustomInfoParams *p = InfoParams();
    if (ACodeCat.IsEmpty() || !FBarManager || p->CompoType() == TCT_AUCUN || p->IndexAccList() == TSTRL_AUCUN)
        return;
    MasquerBoutonsRefuses(FBarManager, p->CompoType(), ACodeCat, p->IndexAccList());
}

// Takes the category from the first record, which stands for the whole list; it therefore suits
// lists whose rows share one category. An empty list or an unreadable value leaves the bar alone.
void TFrBasekvSqlGrid::AppliquerDroitsBarre(int AColumnIndex) {
    if (AColumnIndex < 0 || AColumnIndex >= Fview->ColumnCount() ||
        Fview->DataController()->RecordCount() == 0)
        return;
    const QVariant v = Fview->DataController()->Value(0, AColumnIndex);
    if (!v.isValid() || v.isNull())
        return;
    TGUID g;
    if (!TryTextToGuid(v.toString(), g))
        return;
    if (!g.IsEmpty())
        AppliquerDroitsCategorie(g);
}

// ---------------------------------------------------------------------------------------------
// Conditional formats

void TFrBasekvSqlGrid::AddConditinalFormatting(const QString &Aexpression, const QString &AColorName) {
    // Looked up in Qt's list of names, ignoring case and outer spaces, so " Red " is accepted.
    // Other notations that QColor could parse, such as "#ff0000", are refused with an exception.
    QColor color;
    for (const QString &n : QColor::colorNames())
        if (n.compare(AColorName.trimmed(), Qt::CaseInsensitive) == 0) {
            color = QColor(n);
            break;
        }
    if (!color.isValid())
        throw Exception(QStringLiteral("La couleur ") + AColorName + QStringLiteral(" n'existe pas"));
    AddConditinalFormatting(Aexpression, color);
}

void TFrBasekvSqlGrid::AddConditinalFormatting(const QString &Aexpression, const QColor &ATextColor) {
    // A rule restored for the user has the same expression and is kept, so the colours set in code
    // do not overwrite the user's.
    if (FRules->RegleExiste(Aexpression))
        return;
    QColor fond = CouleurSkin(QStringLiteral("ContentEvenColor"));
    if (!fond.isValid())
        fond = Fview->palette().color(QPalette::Base);
    QColor texte = ATextColor;
    // Moves the two colours apart until their contrast exceeds 3, in 20 steps at most. Yellow on
    // white, for example: both are light, so the first step darkens the text to 230, 230, 0 while
    // the white stays, and the test is made again.
    for (int step = 0; step < 20 && RapportContraste(texte, fond) <= 3.0; ++step) {
        QColor t = texte, f = fond;
        const bool texteSombre = Sombre(texte), fondSombre = Sombre(fond);
        if (texteSombre && fondSombre) {
            t = Eclaircir(texte);
            f = Assombrir(fond);
        } else if (!texteSombre && !fondSombre) {
            t = Assombrir(texte);
            f = Eclaircir(fond);
        } else if (fondSombre) {
            t = Eclaircir(texte);
            if (t == texte) // text already white: the background gives way
                f = Assombrir(fond);
        } else {
            f = Eclaircir(fond);
            if (f == fond) // background already white: the text gives way
                t = Assombrir(texte);
        }
        // Neither colour can move any further because of the rounding in Eclaircir and Assombrir,
        // so more steps would change nothing.
        if (t == texte && f == fond)
            break;
        texte = t;
        fond = f;
    }
    FRules->Add({Aexpression, fond, texte});
}

// User, 0 and class name must be the same three values that Initialisation restores with, or the
// saved rules would not be found again.
void TFrBasekvSqlGrid::SauverRegles() {
    // A rule set that cannot be saved does not stop the list.
    JournaliserEchec(Kv7Store::ClassNameOf(this) + QStringLiteral(".SauverRegles"), [this] {
        FConditionFormatStore->SetConditionalFormatting(FRules.get());
        FConditionFormatStore->Storeto(SessionUser(), 0, Kv7Store::ClassNameOf(this));
    });
}

// ---------------------------------------------------------------------------------------------
// Grid behaviour

bool TFrBasekvSqlGrid::PeutColorerCellule(const TGridCellDrawInfo &ACell) {
    if (ACell.RecordIndex < 0 || ACell.Focused || ACell.Selected)
        return false;
    return ACell.RecordIndex != Fview->FocusedRecordIndex();
}

// On false AIndex is -1, whatever negative value the view gave.
bool TFrBasekvSqlGrid::GetIndexFocus(int &AIndex) {
    AIndex = Fview->FocusedRecordIndex();
    if (AIndex < 0) {
        AIndex = -1;
        return false;
    }
    return true;
}

QVariant TFrBasekvSqlGrid::GetValeurFocus(TGridColumn *AColumn) {
    int i = -1;
    if (!AColumn || !GetIndexFocus(i))
        return QVariant();
    return Fview->DataController()->Value(i, AColumn->Index());
}

void TFrBasekvSqlGrid::viewCellDblClick(int ARecordIndex, int AButton) {
    if (ARecordIndex < 0)
        return;
    TFoBase *host = HostWindow();
    // In a modal window with a validate button a double click means "choose this one", the same as
    // pressing that button.
    if (FlgModale && host && host->btValider()) {
        host->btValider()->click();
        return;
    }
    // Posted so that the record opens after the grid has finished with the double click, not in
    // the middle of its event.
    Messenger()->Post(WM_OUVRIR, 0, AButton);
}

void TFrBasekvSqlGrid::viewCustomDrawCell(TGridCellDrawInfo &ACell) {
    if (ACell.RecordIndex >= 0 && PeutColorerCellule(ACell))
        FRules->Appliquer(ACell);
    // Comes after the rules so that the colours of the focused record win in every column.
    if (ACell.Focused || (ACell.RecordIndex >= 0 && ACell.RecordIndex == Fview->FocusedRecordIndex())) {
        ACell.Background = QColor(0, 139, 139);
        ACell.TextColor = Qt::white;
    }
}

// The keypad flag is masked out before the modifiers are tested, as it would change the state
// obtained, and is then required separately: the + and - of the main keyboard do nothing here.
void TFrBasekvSqlGrid::ViewKeyDown(QKeyEvent *AKey, bool &AHandled) {
    if (!AKey || GetEtatClavier(AKey->modifiers() & ~Qt::KeypadModifier) != 4 ||
        !(AKey->modifiers() & Qt::KeypadModifier))
        return;
    QFont f = Fview->font();
    const int size = f.pointSize();
    if (AKey->key() == Qt::Key_Plus) {
        f.setPointSize(size + 1);
        Fview->setFont(f);
        AHandled = true;
    } else if (AKey->key() == Qt::Key_Minus) {
        // The size does not go below 6 points; at the limit the key is still reported as handled,
        // so the grid does not use it for something else.
        if (size > 6) {
            f.setPointSize(size - 1);
            Fview->setFont(f);
        }
        AHandled = true;
    }
}

// Zooms the font of the whole frame, whereas the keys change the grid alone. Rolling down enlarges
// and rolling up reduces, with 6 points as the floor. True is returned even at the floor, so the
// list does not start to scroll.
bool TFrBasekvSqlGrid::ZoomMolette(QWheelEvent *AWheel) {
    if (!AWheel || GetEtatClavier(AWheel->modifiers()) != 4 || AWheel->angleDelta().y() == 0)
        return false;
    QFont f = font();
    // A Qt font sized in pixels reports -1 points, so the size actually used is asked for instead.
    const int size = f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize();
    if (AWheel->angleDelta().y() < 0)
        f.setPointSize(size + 1);
    else if (size > 6)
        f.setPointSize(size - 1);
    setFont(f);
    return true;
}

// The wheel event is swallowed when it zooms. Loss of focus only hides the cell hint, and the
// event carries on to the base.
bool TFrBasekvSqlGrid::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AEvent->type() == QEvent::Wheel && ZoomMolette(static_cast<QWheelEvent *>(AEvent)))
        return true;
    if (AEvent->type() == QEvent::FocusOut && AWatched == Fview->Table()) {
        FCellRect = QRect();
        QToolTip::hideText();
    }
    return TFrBaseFiche::eventFilter(AWatched, AEvent);
}

// A channel that would leave the range is kept as it is, not cut to the limit. With -20, 100
// becomes 80 and 20 stays 20; with +20, 230 becomes 250 and 235 stays 235.
QColor TFrBasekvSqlGrid::AjusterCouleur(const QColor &AColor, int ADelta) {
    auto adj = [ADelta](int b) {
        if (ADelta < 0)
            return b > -ADelta ? b + ADelta : b;
        return b + ADelta < 255 ? b + ADelta : b;
    };
    return QColor(adj(AColor.red()), adj(AColor.green()), adj(AColor.blue()));
}

// Shows that a filter is in force by giving its editor the selection colours. They are set only
// when they differ, and an invalid colour removes them.
void TFrBasekvSqlGrid::SurlignerFiltre(TCustomEdit *AEditor, bool AActive) {
    if (!AEditor)
        return;
    const QPalette pal = QApplication::palette();
    const QColor fond = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor texte = pal.color(QPalette::Active, QPalette::HighlightedText);
    if (AActive) {
        if (AEditor->StyleColor() != fond || AEditor->StyleTextColor() != texte) {
            AEditor->SetStyleColor(fond);
            AEditor->SetStyleTextColor(texte);
        }
    } else {
        AEditor->SetStyleColor(QColor());
        AEditor->SetStyleTextColor(QColor());
    }
}

// No flag is kept: the answer comes from comparing the editor's colours with the current palette,
// so it must use the same two colour roles as SurlignerFiltre.
bool TFrBasekvSqlGrid::FiltreSurligne(TCustomEdit *AEditor) const {
    if (!AEditor)
        return false;
    const QPalette pal = QApplication::palette();
    return AEditor->StyleColor() == pal.color(QPalette::Active, QPalette::Highlight) &&
           AEditor->StyleTextColor() == pal.color(QPalette::Active, QPalette::HighlightedText);
}

// A replaceable hook, shared by all lists, that opens the rule editor. It returns true when the
// rules changed and have to be saved.
std::function<bool(QWidget *, TGridConditionalRules &)> TFrBasekvSqlGrid::GestionnaireRegles =
    [](QWidget *AParent, TGridConditionalRules &ARules) { return GererReglesDialogue(AParent, ARules); };

void TFrBasekvSqlGrid::btShowRuleManagerClick() {
    if (!GestionnaireRegles || !GestionnaireRegles(this, *FRules))
        return;
    SauverRegles();
}

bool GererReglesDialogue(QWidget *AParent, TGridConditionalRules &ARules) {
    QDialog dlg(AParent);
    dlg.setWindowTitle(QStringLiteral("Mise en forme conditionnelle"));
    auto *lay = new QVBoxLayout(&dlg);
    auto *liste = new QListWidget(&dlg);
    // The dialog edits this copy; the real rules are touched only after OK, so Annuler has nothing
    // to undo.
    std::vector<TGridExpressionRule> regles = ARules.Rules();
    auto remplir = [&] {
        liste->clear();
        for (const TGridExpressionRule &r : regles) {
            auto *it = new QListWidgetItem(r.Expression, liste);
            it->setForeground(r.TextColor);
            it->setBackground(r.Background);
        }
    };
    remplir();
    lay->addWidget(liste);
    auto *ligne = new QHBoxLayout;
    auto *expr = new QLineEdit(&dlg);
    expr->setPlaceholderText(QStringLiteral("[Colonne] < 0"));
    auto *couleur = new QComboBox(&dlg);
    couleur->addItems(QColor::colorNames());
    couleur->setCurrentText(QStringLiteral("red"));
    auto *ajouter = new QPushButton(QStringLiteral("Ajouter"), &dlg);
    auto *supprimer = new QPushButton(QStringLiteral("Supprimer"), &dlg);
    ligne->addWidget(expr, 1);
    ligne->addWidget(couleur);
    ligne->addWidget(ajouter);
    ligne->addWidget(supprimer);
    lay->addLayout(ligne);
    QObject::connect(ajouter, &QPushButton::clicked, &dlg, [&] {
        const QString e = expr->text().trimmed();
        if (e.isEmpty())
            return;
        // Expressions are compared without regard to case, and a duplicate is silently ignored, so
        // each one keeps a single set of colours.
        for (const TGridExpressionRule &r : regles)
            if (r.Expression.compare(e, Qt::CaseInsensitive) == 0)
                return;
        // Added without a background, and the contrast adjustment of AddConditinalFormatting is
        // not applied here: the user gets the text colour exactly as chosen.
        regles.push_back({e, QColor(), QColor(couleur->currentText())});
        remplir();
    });
    QObject::connect(supprimer, &QPushButton::clicked, &dlg, [&] {
        const int i = liste->currentRow();
        // The list is refilled in the order of the vector, so the row number is also the index of
        // the rule; it is -1 when no row is current.
        if (i >= 0 && i < int(regles.size())) {
            regles.erase(regles.begin() + i);
            remplir();
        }
    });
    auto *boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    QObject::connect(boutons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addWidget(boutons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Replaced as a whole and in the order shown, which covers additions and removals alike.
    ARules.Clear();
    for (const TGridExpressionRule &r : regles)
        ARules.Add(r);
    return true;
}

void TFrBasekvSqlGrid::ImprimerDoc(const TRemplirGrilleT<TPrnCodeRap> &aremp) {
    // The list fills progressively; without this wait only the rows received so far would be
    // printed. ExporterDoc waits for the same reason.
    Fview->AttendreToutesLignes();
    ImprimerDocuments(VueGrille(), InfoParams() ? InfoParams()->CatCompteCli() : TGUID(), aremp);
}

void TFrBasekvSqlGrid::ExporterDoc(const TRemplirGrilleT<TCodeExp> &aremp) {
    Fview->AttendreToutesLignes();
    ExporterDocumentsGrille(VueGrille(), aremp);
}

// ---------------------------------------------------------------------------------------------
// Filter editors and bar buttons of the lists

void TFrBasekvSqlGrid::SurChangement(std::function<void(QObject *)> &AEvenement,
                                     std::function<void()> AAction) {
    // The action is moved into the handler, which then owns it, and any previous handler of the
    // event is replaced.
    AEvenement = [AAction = std::move(AAction)](QObject *) { TraiterAction(AAction); };
}

void TFrBasekvSqlGrid::SurChoix(Tkv7ComboGrid *AChoix, std::function<void(bool)> AAction) {
    AChoix->Properties().OnSelectRecord = [AAction = std::move(AAction)](TKv7PgSqlGridView *,
                                                                         const TSelectedRecords &r) {
        // An empty selection means that the user has cleared the choice; the action receives this
        // as true and has to lift its filter.
        const bool effacement = r.empty();
        TraiterAction([&AAction, effacement] { AAction(effacement); });
    };
}

TGUID TFrBasekvSqlGrid::ClefChoix(Tkv7ComboGrid *AChoix) {
    return AChoix ? VarVersGuid(AChoix->KeyFieldValue()) : TGUID::Empty();
}

// Common path for a user's filter change: ignored during changes by program or when the value is
// the same, otherwise written and followed by a refresh. AEcrire must store the value itself, as
// the refresh reads it from there. True means the list was refreshed.
bool TFrBasekvSqlGrid::AppliquerFiltre(const TGUID &AEnVigueur, const TGUID &AValeur,
                                       const std::function<void(const TGUID &)> &AEcrire) {
    if (flgDataChg() || AEnVigueur == AValeur)
        return false;
    AEcrire(AValeur);
    TFrBaseFiche::Actualiser();
    return true;
}

// For a filter held in a plain field. AChamp is passed both as the current value and as the
// target, which is fine because the comparison is made before the write.
bool TFrBasekvSqlGrid::AppliquerFiltre(TGUID &AChamp, const TGUID &AValeur) {
    return AppliquerFiltre(AChamp, AValeur, [&AChamp](const TGUID &g) { AChamp = g; });
}

// A cleared choice is turned into the empty guid without asking the combo for its key. The
// settings category stays the one CategorieFenetre resolved first.
void TFrBasekvSqlGrid::ChoixCategorie(Tkv7ComboGrid *AChoix, bool AEffacement) {
    TBasekvSqlGridInfoParams *p = InfoParams();
    AppliquerFiltre(p->CodeCat(), AEffacement ? TGUID::Empty() : ClefChoix(AChoix),
                    [p](const TGUID &g) { p->SetCodeCat(g); });
}

// An index outside the list gives the empty guid, so a combo without a choice reads as "no
// filter".
TGUID TFrBasekvSqlGrid::GuidCombo(const TKvComboBox *ACombo) {
    if (!ACombo || ACombo->ItemIndex() < 0 || ACombo->ItemIndex() >= ACombo->ItemCount())
        return TGUID::Empty();
    return GetComboItemGuid(ACombo, ACombo->ItemIndex());
}

// No selection leaves the filter as it was instead of lifting it. The index goes into the store
// only when the value really changes, and before the refresh; being a position, it has a meaning
// only while the combo is filled in the same order.
bool TFrBasekvSqlGrid::ComboFiltre(TKvComboBox *ACombo, TGUID &AChamp, int ASlot) {
    if (ACombo->ItemIndex() < 0)
        return false;
    return AppliquerFiltre(AChamp, GuidCombo(ACombo), [&](const TGUID &g) {
        AChamp = g;
        kvSt()->Setidx(ASlot, ACombo->ItemIndex());
    });
}

// Creates the button without placing it, for a list that puts it elsewhere, such as in a menu;
// AjouterBouton adds it to the main bar. A null hint or a shortcut of 0 means none. The caption
// and hint must be UTF-8, the name Latin-1.
TBarButton *TFrBasekvSqlGrid::NouveauBouton(const char *AName, const char *ACaption, const char *AHint,
                                            std::function<void()> AClick, int AShortCut) {
    auto *b = new TBarButton(FBarManager, QLatin1String(AName));
    b->SetCaption(QString::fromUtf8(ACaption));
    if (AHint)
        b->SetHint(QString::fromUtf8(AHint));
    if (AShortCut)
        b->SetShortCut(AShortCut);
    b->OnClick = [AClick = std::move(AClick)](QObject *) { TraiterAction(AClick); };
    return b;
}

TBarButton *TFrBasekvSqlGrid::AjouterBouton(const char *AName, const char *ACaption, const char *AHint,
                                            int AShortCut, std::function<void()> AClick, bool AGroupe) {
    TBarButton *b = NouveauBouton(AName, ACaption, AHint, std::move(AClick), AShortCut);
    Fmainbar->AddItem(b, AGroupe);
    return b;
}

// With no focused record the answer is the empty guid, so callers have to test for it before
// opening anything.
TGUID TFrBasekvSqlGrid::GuidFocus(const QString &AColonne) const {
    const int r = Fview->FocusedRecordIndex();
    return r >= 0 ? VarVersGuid(Fview->GetValueByColName(AColonne, r)) : TGUID::Empty();
}

void TFrBasekvSqlGrid::OnShow() {
    // The list opens with the focus where the user works: its search field when it has one, else
    // its grid; the exercise combo, the first in the tab order, would take Down and Enter.
    auto *recherche = findChild<QWidget *>(QStringLiteral("TextSearch"));
    // isVisibleTo asks whether the field would be visible once the frame is shown; isVisible would
    // still say no if the window were not yet on screen.
    if (recherche && recherche->isVisibleTo(this) && recherche->isEnabled())
        recherche->setFocus();
    else if (Fview && Fview->Table())
        Fview->Table()->setFocus();
}
