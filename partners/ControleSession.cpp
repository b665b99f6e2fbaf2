/*
 * Shows one user's field session for checking: its state and mark at the top, tabs of documents,
 * charges, articles, clients, map and journal, and the totals at the side. The filters live in the
 * window's parameters: a combo handler writes its choice there, then Actualiser reloads the
 * header, the visible tab and the totals, while the other tabs wait until they are shown. Code
 * that fills combos or sets values holds a TDataChgGuard, since the change handlers would
 * otherwise take it for user input. CreateFrame gives the grids their statements before the first
 * Actualiser.
 */
#include "partners/ControleSession.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/TailleFenetre.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/CarteSessionControle.h"
#include "partners/FicheClient.h"
#include "partners/FicheSessionControle.h"
#include "partners/SessionControleRegles.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <cmath>
#include <initializer_list>

using namespace SessionControle;

namespace {

const QString FormatMontant = QStringLiteral("#,0.00");
const QString FormatQuantite = QStringLiteral("#,0.###");
const QString FormatEntete = QStringLiteral("dd/mm/yyyy hh:nn:ss");

// One column of a grid, so that a grid is described by a plain list. An empty Format means none,
// and Somme counts just for a Calc column that has a format, because Colonnes reads it inside
// those two tests.
struct TColonne {
    const char *Champ, *Legende;
    int Visible; // 0 never, 1 hidden (offered), 2 shown
    TGridEditorKind Genre;
    const char *Format;
    bool Somme;
};

constexpr auto Texte = TGridEditorKind::Text;
constexpr auto Date = TGridEditorKind::Date;
constexpr auto Calc = TGridEditorKind::Calc;

void Colonnes(TKv7PgSqlGridView *AView, std::initializer_list<TColonne> AColonnes) {
    for (const TColonne &c : AColonnes) {
        TGridColumn *col = AView->CreateColumn();
        // The name joins the view's name and the field, as in ViewChargesDATEFACT, so one field
        // can stand in several grids without a clash. IndexColonneDate finds its column by the
        // same rule.
        col->SetName(AView->objectName() + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Legende));
        col->SetVisible(c.Visible == 2);
        col->SetVisibleForCustomization(c.Visible > 0);
        col->SetEditorKind(c.Genre);
        if (*c.Format) {
            const QString format = QLatin1String(c.Format);
            col->SetDisplayFormat(format);
            // A Date column with a format keeps its default alignment and gets no total; the right
            // alignment and the footer are for amounts and quantities.
            if (c.Genre == Calc) {
                col->SetAlignment(TGridAlign::Right);
                if (c.Somme)
                    col->SetFooterSummary(TGridSummaryKind::Sum, format);
            }
        }
    }
}

// Every grid of the window: read-only, multi-selection by check boxes, footer, find panel and
// filter row.
void PreparerVue(TKv7PgSqlGridView *AView) {
    TGridOptionsData &d = AView->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    AView->SetReadOnly(true);
    AView->OptionsView().Footer = true;
    AView->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    AView->OptionsSelection().MultiSelect = true;
    AView->OptionsSelection().MultiSelectMode = TGridMultiSelectMode::Persistent;
    AView->OptionsSelection().CheckBoxIndicator = true;
    AView->FindPanel().InfoText = QStringLiteral("Entrer le texte à rechercher");
    AView->FilterRow().InfoText = QStringLiteral("Cliquer ici pour définir un filtre");
    AView->FilterRow().Visible = true;
    // The options above were changed through references handed out by the view, so this call comes
    // after the last of them to cover them all.
    AView->OptionsChanged();
}

// Zero stands for a date that is not set, and ASinon says what that means for the label: a session
// whose Cloture is 0 reads "Non clôturée".
QString TexteDate(TDateTime AValeur, const char *ASinon) {
    return AValeur > 0 ? PgText::FormatDateTimePattern(FormatEntete, AValeur) : QString::fromUtf8(ASinon);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters, opening, notifications

TControleSessionInfoParams::TControleSessionInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    // The window does not start on the session's store.
    Setmag(TGUID::Empty());
}

// Two sets of parameters are equal when they name the same session, whatever their user, store or
// dates. Two empty ids are equal as well.
bool TControleSessionInfoParams::Compare(const TCustomInfoParams &info) const {
    return info.Id() == Id();
}

// A given session wins, and the user's own is looked up just when AIdSession is empty. Passing the
// user matters too: a non-empty IdUser keeps StockerFiltres from replacing the session with the
// saved one.
void OuvrirControleSession(const TGUID &AIdSession, const TGUID &AIdUser) {
    const TGUID session = AIdSession.IsEmpty() ? SessionDuUtilisateur(AIdUser) : AIdSession;
    Formes().execute(FormeClasseOf<TFoKvControleSession>(), [&](TCustomInfoParams &p) {
        p.SetId(session);
        p.SetIdUser(AIdUser);
    });
}

// Tells whether a batch of events calls for a reload; one matching event is enough. With user U
// and session S, an event by U for S or without a session matches, an event by U for another
// session does not, nor does an event by another user. An empty batch carries nothing to judge by
// and counts as a match.
bool NotificationsConcernentSession(const QList<TCodeEvent> &AEvents, const TGUID &AUser,
                                    const TGUID &ASession) {
    if (AEvents.isEmpty())
        return true;
    for (const TCodeEvent &e : AEvents) {
        // This category passes whatever the user and the session, even when no user is selected.
        if (e.CatEvent == -1)
            return true;
        // Without a selected user no event matches here. Without a selected session, any event of
        // the user does.
        if (!AUser.IsEmpty() && e.Utilisateur == AUser &&
            (ASession.IsEmpty() || e.IdCession.IsEmpty() || e.IdCession == ASession))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Frame: design

TFrKvControleSession::TFrKvControleSession(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TControleSessionInfoParams>()) {
    ConstruireEntete();
    ConstruireCorps();
    ConstruireBarre();
    // Every grid of the window keeps its layout, not only the documents'.
    kvSt()->SetGridView({QStringLiteral("view"), QStringLiteral("ViewCharges"),
                         QStringLiteral("ViewArticles"), QStringLiteral("ViewClients"),
                         QStringLiteral("ViewJournal")});
}

TFrKvControleSession::~TFrKvControleSession() = default;

// Builds the two filter lines and the session line. The change handlers are attached last, after
// ranges and widths are set, so that setting up the editors cannot start an action.
void TFrKvControleSession::ConstruireEntete() {
    TLayoutGroup *root = GrpRoot();
    // The exercise and session combos of the lists have no place here: the session is chosen
    // for one user below.
    if (Container())
        Container()->SetVisible(false);
    // The filters wrap on two lines so that the window fits a small screen.
    TLayoutGroup *entete = root->AddGroup(QStringLiteral("grpEntete"), QString(), 1);
    entete->SetShowCaption(false);
    TLayoutGroup *ligne1 = entete->AddLigne(QStringLiteral("grpEnteteSession"));
    TLayoutGroup *ligne2 = entete->AddLigne(QStringLiteral("grpEnteteFiltres"));
    auto combo = [&](TLayoutGroup *ALigne, const char *ANom, const char *ALegende, const char *ABulle) {
        auto *c = new TKvComboBox(this);
        c->setObjectName(QLatin1String(ANom));
        c->setToolTip(QString::fromUtf8(ABulle));
        c->setMinimumWidth(140);
        ALigne->AddItem(QStringLiteral("itm") + QLatin1String(ANom), c, QString::fromUtf8(ALegende));
        return c;
    };
    FUtilisateurs = combo(ligne1, "Utilisateurs", "Utilisateur", "Utilisateur contrôlé");
    FSessions = combo(ligne1, "Sessions", "Session", "Session contrôlée");
    // Wider than the other combos because an entry holds the session number followed by its
    // situation.
    FSessions->setMinimumWidth(240);
    FProspections = combo(ligne1, "Prospections", "Prospection", "Prospection de la session");
    FMagasins = combo(ligne2, "Magasins", "Magasin", "Magasin des documents");
    FCatstock = combo(ligne2, "Catstock", "Stock", "Catégorie de stock (onglet Articles)");
    FCatCompteCli = combo(ligne2, "CatCompteCli", "Compte", "Catégorie de compte (onglet Clients)");

    TLayoutGroup *session = root->AddLigne(QStringLiteral("grpSession"), 2);
    auto label = [&](const char *ANom, const char *ALegende) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(ANom));
        l->setStyleSheet(QStringLiteral("QLabel { color: #2476D0; font-weight: bold; }"));
        session->AddItem(QStringLiteral("itm") + QLatin1String(ANom), l, QString::fromUtf8(ALegende));
        return l;
    };
    FlbDebut = label("lbDebut", "Début");
    FlbCloture = label("lbCloture", "Clôture");
    FlbFin = label("lbFin", "Fin");
    FlbSituation = label("lbSituation", "Situation");
    FNote = new TKvSpinEdit(this);
    FNote->setObjectName(QStringLiteral("Note"));
    FNote->setToolTip(QStringLiteral("Note de la session sur 20"));
    FNote->setDecimals(0);
    FNote->setRange(0, 20);
    session->AddItem(QStringLiteral("itmNote"), FNote, QStringLiteral("Note /20"));
    auto bouton = [&](const char *ANom, const char *ATexte, const char *ABulle,
                      void (TFrKvControleSession::*AClic)()) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte), this);
        b->setObjectName(QLatin1String(ANom));
        b->setToolTip(QString::fromUtf8(ABulle));
        // In a dialog, Qt lets Enter press an auto-default button; these buttons change or delete
        // a session, so that is turned off.
        b->setAutoDefault(false);
        session->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        // AClic is captured by value, as the connection outlives this helper's arguments. The
        // click goes through TraiterAction like the other user actions of the window.
        connect(b, &QPushButton::clicked, this,
                [this, AClic] { TraiterAction([this, AClic] { (this->*AClic)(); }); });
        return b;
    };
    FbtAjouterSession =
        bouton("btAjouterSession", "Nouvelle session", "Ajouter une nouvelle session pour l'utilisateur",
               &TFrKvControleSession::btAjouterSessionClick);
    FbtCloturerSession = bouton("btCloturerSession", "Clôturer", "Clôturer la session sans la valider",
                                &TFrKvControleSession::btCloturerSessionClick);
    FbtValiderSession = bouton("btValiderSession", "Valider", "Valider (fermer) la session",
                               &TFrKvControleSession::btValiderSessionClick);
    FbtSupprimerSession =
        bouton("btSupprimerSession", "Supprimer", "Supprimer la session (seulement sans opération)",
               &TFrKvControleSession::btSupprimerSessionClick);

    // Wires a combo to its handler, and keeps quiet while a TDataChgGuard is held. Without that
    // test, filling a combo from code would count as a choice: the selection made in ChargerEntete
    // would write the prospection back to the database.
    auto changement = [this](TKvComboBox *ACombo, void (TFrKvControleSession::*AProc)()) {
        ACombo->OnEditValueChanged = [this, AProc](QObject *) {
            if (!flgDataChg())
                TraiterAction([this, AProc] { (this->*AProc)(); });
        };
    };
    changement(FUtilisateurs, &TFrKvControleSession::UtilisateursChanged);
    changement(FSessions, &TFrKvControleSession::SessionsChanged);
    changement(FMagasins, &TFrKvControleSession::MagasinsChanged);
    changement(FCatstock, &TFrKvControleSession::CatstockChanged);
    changement(FCatCompteCli, &TFrKvControleSession::CatCompteCliChanged);
    changement(FProspections, &TFrKvControleSession::ProspectionsChanged);
    // Written out apart because changement takes combos and this is a spin editor; the same guard
    // keeps ChargerEntete from saving the mark it has just read.
    FNote->OnEditValueChanged = [this](QObject *) {
        if (!flgDataChg())
            TraiterAction([this] { NoteChanged(); });
    };
}

// Builds the tabs, the grids and the totals table. The order of the onglet calls fixes the tab
// indexes that RemplirOnglet and btOuvrirClick compare with the oc constants, so a tab cannot be
// moved here alone.
void TFrKvControleSession::ConstruireCorps() {
    TLayoutGroup *root = GrpRoot();
    TLayoutGroup *corps = root->AddGroup(QStringLiteral("grpCorps"));
    corps->SetDirection(ldHorizontal);
    corps->SetShowCaption(false);
    corps->SetAlignHorz(ahClient);
    corps->SetAlignVert(avClient);
    FGrpTab = corps->AddGroup(QStringLiteral("GrpTab"));
    FGrpTab->SetDirection(ldTabbed);
    FGrpTab->SetShowCaption(false);
    FGrpTab->SetAlignHorz(ahClient);
    FGrpTab->SetAlignVert(avClient);
    // Adds one tab whose content fills it. A null AControle gives an empty tab, used for the
    // documents because their grid already exists in the layout and is moved in afterwards.
    auto onglet = [&](const char *ANom, const char *ALegende, QWidget *AControle) {
        TLayoutGroup *g = FGrpTab->AddGroup(QLatin1String(ANom), QString::fromUtf8(ALegende));
        g->SetAlignHorz(ahClient);
        g->SetAlignVert(avClient);
        if (AControle) {
            TLayoutItem *i = g->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AControle);
            i->SetShowCaption(false);
            i->SetAlignHorz(ahClient);
            i->SetAlignVert(avClient);
        }
        return g;
    };
    // Rows are keyed by id unless the caller changes it, as the journal does.
    auto vue = [this](const char *ANom) {
        auto *v = new TKv7PgSqlGridView(this);
        v->setObjectName(QLatin1String(ANom));
        v->SetKeyFieldName(QStringLiteral("id"));
        return v;
    };

    // Documents: the list's own grid.
    TLayoutGroup *documents = onglet("tabDocuments", "Documents", nullptr);
    // The base frame has already placed its grid in the layout; the existing item is moved into
    // the tab rather than a second one created for the same view.
    if (TLayoutItem *grille = LayoutBase()->ItemOf(view()))
        grille->Parent()->MoveTo(grille, documents);
    // ID is never shown nor offered, yet it must stay in the list: GuidFocus reads it to know
    // which document to open. The same holds for the charges, articles and clients below.
    Colonnes(view(), {
                         {"ID", "id", 0, Texte, "", false},
                         {"TYPEX", "Type", 1, TGridEditorKind::Spin, "", false},
                         {"CATEGORIE", "Document", 2, Texte, "", false},
                         {"NUMFACT", "Numéro", 2, Texte, "", false},
                         {"DATEFACT", "Date", 2, Date, "", false},
                         {"CODECLIENT", "Code tiers", 2, Texte, "", false},
                         {"RAISONSOCIALE", "Tiers", 2, Texte, "", false},
                         {"VILLE", "Ville", 1, Texte, "", false},
                         {"MONTANTHT", "Montant HT", 2, Calc, "#,0.00", true},
                         {"TVA", "TVA", 1, Calc, "#,0.00", false},
                         {"TTC", "TTC", 2, Calc, "#,0.00", true},
                         {"MONTANTPAYE", "Payé", 2, Calc, "#,0.00", true},
                         {"RESTE", "Reste", 2, Calc, "#,0.00", true},
                         {"CATREGLEMENT", "Règlement", 2, Texte, "", false},
                         {"MAG", "Magasin", 2, Texte, "", false},
                         {"DESIGNATION", "Désignation", 1, Texte, "", false},
                         {"IDUSER", "Utilisateur", 1, Texte, "", false},
                         {"DATECREATION", "Saisi le", 1, Date, "dd/mm/yy hh:mm", false},
                     });

    // CreateFrame gives this grid the same statement as the documents, hence the shared field
    // names; the document type in the parameter tells the two apart.
    FViewCharges = vue("ViewCharges");
    Colonnes(FViewCharges, {
                               {"ID", "id", 0, Texte, "", false},
                               {"CATEGORIE", "Charge", 2, Texte, "", false},
                               {"NUMFACT", "Numéro", 2, Texte, "", false},
                               {"DATEFACT", "Date", 2, Date, "", false},
                               {"RAISONSOCIALE", "Tiers", 2, Texte, "", false},
                               {"MONTANTHT", "Montant HT", 2, Calc, "#,0.00", true},
                               {"TTC", "TTC", 2, Calc, "#,0.00", true},
                               {"MONTANTPAYE", "Payé", 2, Calc, "#,0.00", true},
                               {"DESIGNATION", "Désignation", 2, Texte, "", false},
                               {"MAG", "Magasin", 2, Texte, "", false},
                           });
    onglet("tabCharges", "Charges", FViewCharges);

    FViewArticles = vue("ViewArticles");
    Colonnes(FViewArticles, {
                                {"ID", "id", 0, Texte, "", false},
                                {"CODEARTICLE", "Code article", 2, Texte, "", false},
                                {"DESIGNATION", "Désignation", 2, Texte, "", false},
                                {"CATARTICLE", "Catégorie", 2, Texte, "", false},
                                {"UNITE", "Unité", 2, Texte, "", false},
                                {"STSORTIE", "Sorties", 2, Calc, "#,0.###", true},
                                {"STENTREE", "Entrées", 2, Calc, "#,0.###", false},
                                {"VENTE", "Vente", 2, Calc, "#,0.00", true},
                                {"VALSORTIE", "Coût des sorties", 2, Calc, "#,0.00", true},
                                {"MARGE", "Marge", 2, Calc, "#,0.00", true},
                            });
    onglet("tabArticles", "Articles", FViewArticles);

    FViewClients = vue("ViewClients");
    Colonnes(FViewClients, {
                               {"ID", "id", 0, Texte, "", false},
                               {"CODECLIENT", "Code client", 2, Texte, "", false},
                               {"RAISONSOCIALE", "Client", 2, Texte, "", false},
                               {"VILLE", "Ville", 2, Texte, "", false},
                               {"TEL", "Téléphone", 2, Texte, "", false},
                               {"CATEGORIE", "Catégorie", 2, Texte, "", false},
                               {"VENTE", "Ventes", 2, Calc, "#,0.00", true},
                               {"MONTANTPAYE", "Règlements", 2, Calc, "#,0.00", true},
                               {"SOLDEFINAL", "Solde", 2, Calc, "#,0.00", true},
                           });
    onglet("tabClients", "Clients", FViewClients);

    FCarte = new TCarteSessionControle(this);
    FCarte->setObjectName(QStringLiteral("PnlCarte"));
    FCarte->setMinimumHeight(200);
    onglet("tabCarte", "Carte", FCarte);

    FViewJournal = vue("ViewJournal");
    // Replaces the id key set by vue, as the journal's rows are keyed by their code.
    FViewJournal->SetKeyFieldName(QStringLiteral("code"));
    // CODETYPETABLE and UIDTABLE are not shown at first but cannot be dropped: ViewJournalDblClick
    // reads both to find out what kind of record a line is about and which one.
    Colonnes(FViewJournal, {
                               {"CODE", "code", 0, Texte, "", false},
                               {"DATECREATION", "Date", 2, Date, "dd/mm/yy hh:mm", false},
                               {"TYPETABLE", "Table", 2, Texte, "", false},
                               {"TYPEOPER", "Opération", 2, Texte, "", false},
                               {"DESCRIPTION", "Description", 2, Texte, "", false},
                               {"CODETYPETABLE", "codetypetable", 1, TGridEditorKind::Spin, "", false},
                               {"UIDTABLE", "uidtable", 0, Texte, "", false},
                           });
    onglet("tabJournal", "Journal", FViewJournal);

    for (TKv7PgSqlGridView *v : {view(), FViewCharges, FViewArticles, FViewClients, FViewJournal})
        PreparerVue(v);
    // The documents' grid is absent from these handlers because its rows are opened through
    // OuvrirEnregistrement.
    FViewCharges->OnCellDblClick = [this](TGridTableView *, int, TGridColumn *) {
        TraiterAction([this] { OuvrirDocument(GuidFocus(FViewCharges, "id")); });
    };
    FViewArticles->OnCellDblClick = [this](TGridTableView *, int, TGridColumn *) {
        TraiterAction([this] { ViewArticlesDblClick(); });
    };
    FViewClients->OnCellDblClick = [this](TGridTableView *, int, TGridColumn *) {
        TraiterAction([this] { ViewClientsDblClick(); });
    };
    FViewJournal->OnCellDblClick = [this](TGridTableView *, int, TGridColumn *) {
        TraiterAction([this] { ViewJournalDblClick(); });
    };

    // The totals at the right of the tabs.
    TLayoutGroup *resultats = corps->AddGroup(QStringLiteral("grpResultats"), QStringLiteral("Résultats"));
    resultats->SetAlignVert(avClient);
    FGridResultats = new QTableWidget(0, 2, this);
    FGridResultats->setObjectName(QStringLiteral("GridResultats"));
    FGridResultats->setHorizontalHeaderLabels({QStringLiteral("Indicateur"), QStringLiteral("Valeur")});
    FGridResultats->horizontalHeader()->setVisible(false);
    FGridResultats->verticalHeader()->setVisible(false);
    FGridResultats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGridResultats->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FGridResultats->setMinimumWidth(250);
    TLayoutItem *itmResultats = resultats->AddItem(QStringLiteral("itmResultats"), FGridResultats);
    itmResultats->SetShowCaption(false);
    itmResultats->SetAlignVert(avClient);
    // Gives the table its lines while the window is being built. The parameters may still be null
    // at this point, which CalculerResultats accepts by showing the totals of a default
    // TTotauxSession.
    CalculerResultats();

    // The first tab is chosen before OnTabChanged is attached, so this does not try to fill a grid
    // that has no statement yet.
    FGrpTab->SetItemIndex(ocDocuments);
    FGrpTab->OnTabChanged = [this](TLayoutGroup *) {
        if (!flgDataChg())
            TraiterAction([this] { GrpTabTabChanged(); });
    };
}

// Adds the open command to the bar, hides two bar items that do not serve here and puts the
// commands at the top of the grids' pop-up menu.
void TFrKvControleSession::ConstruireBarre() {
    auto *b = new TBarButton(dxBarManager(), QStringLiteral("btOuvrir"));
    b->SetCaption(QStringLiteral("Ouvrir la ligne"));
    b->SetHint(QStringLiteral("Ouvrir l'élément sélectionné"));
    b->OnClick = [this](QObject *) { TraiterAction([this] { btOuvrirClick(); }); };
    mainbar()->AddItem(b);
    tridatecreation()->SetVisible(ivNever);
    trierdatemodif()->SetVisible(ivNever);

    // The grids' pop-up menu offers the bar's own commands (same state, same handlers) ahead of
    // the frame's entries.
    QMenu *menu = PopupMenu();
    // The entry that stands first now is the fixed point for the insertions. For an empty menu it
    // is null, and Qt's insertAction then appends.
    QAction *premiere = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    // Inserting each action before the same entry keeps the order of the calls: open, refresh,
    // print, then the two exports.
    menu->insertAction(premiere, b->QtAction());
    menu->insertAction(premiere, bActualiser()->QtAction());
    for (const char *n : {"PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *i = dxBarManager()->ItemByName(QLatin1String(n)))
            menu->insertAction(premiere, i->QtAction());
    // The separator divides these commands from the frame's own entries, so it is left out when
    // there are none.
    if (premiere)
        menu->insertSeparator(premiere);
}

// ---------------------------------------------------------------------------------------------
// Frame: life cycle

void TFrKvControleSession::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    // view() is not in this list, as it belongs to the base frame, whose CreateFrame has run just
    // before.
    for (TKv7PgSqlGridView *v : {FViewCharges, FViewArticles, FViewClients, FViewJournal})
        v->SetDatabase(GetFactDatabase());
    // Documents and charges run the same text. LoadParams gives each its own type, which is what
    // makes their rows differ.
    const QString sql = SqlDocuments();
    view()->SetSQL({sql});
    FViewCharges->SetSQL({sql});
    FViewArticles->SetSQL({SqlArticles()});
    FViewClients->SetSQL({SqlClients()});
    FViewJournal->SetSQL({SqlJournal()});
    {
        // Returning to the first tab would otherwise call GrpTabTabChanged and fill the grid ahead
        // of Actualiser.
        const TDataChgGuard g(CompteurDataChg());
        FGrpTab->SetItemIndex(ocDocuments);
    }
    // The first load comes last, once the grids have their database and their statement.
    Actualiser(GetInfoParams()->Id());
}

void TFrKvControleSession::LoadParams() {
    // Makes the function that binds the parameter of a grid. The type is captured by value, while
    // Filtres() is called when the function runs, so it sees the filters of that moment and not
    // those of this call.
    auto parametre = [this](int ATypeDoc) {
        return [this, ATypeDoc](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("param"))->SetAsString(ParametreSession(Filtres(), ATypeDoc));
        };
    };
    view()->NeedParam(parametre(TypeDocuments));
    FViewCharges->NeedParam(parametre(TypeCharges));
    // Articles and clients are asked for with the documents' type, as the totals in
    // CalculerResultats are.
    FViewArticles->NeedParam(parametre(TypeDocuments));
    FViewClients->NeedParam(parametre(TypeDocuments));
    // The journal has a parameter of its own, built from the same filters but without a document
    // type.
    FViewJournal->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("param"))->SetAsString(ParametreJournal(Filtres()));
    });
}

// Gathers the filters from the parameters, never from the combos. Grids, map and totals all start
// from this one snapshot, so they cannot show different selections.
SessionControle::TFiltresSession TFrKvControleSession::Filtres() const {
    const TControleSessionInfoParams *p = GetInfoParams();
    TFiltresSession f;
    f.CodePeriode = p->CodePeriode();
    f.Session = p->Id();
    f.Utilisateur = p->IdUser();
    f.Magasin = p->mag();
    f.CatStock = p->CatStock();
    f.CatCompte = p->CatCompteCli();
    f.Debut = p->Datedeb;
    f.Fin = p->DateFin;
    return f;
}

void TFrKvControleSession::StockerFiltres(bool ARestore) {
    // Saves the filters, or restores them when ARestore is true. The user is tested before the
    // base method runs, so that nothing it restores can change the answer.
    TControleSessionInfoParams *p = GetInfoParams();
    // A window opened for a user shows that user's session, never the one saved last time.
    const bool pourUtilisateur = ARestore && !p->IdUser().IsEmpty();
    // The base method is called in both cases; just the session is treated apart below.
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    if (!pourUtilisateur)
        p->SetId(FiltreListeGuid(QStringLiteral("SessionControlee"), p->Id(), ARestore));
}

// Fills the combos from the parameters under one guard, so that none of these selections starts a
// reload. The user has to be settled before the sessions are listed, because RemplirSessions lists
// those of IdUser.
void TFrKvControleSession::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    TControleSessionInfoParams *p = GetInfoParams();
    const TDataChgGuard g(CompteurDataChg());
    RemplirUtilisateurs(FUtilisateurs, QStringLiteral("Tous les utilisateurs"));
    // The session's user always wins over the user given.
    if (!p->Id().IsEmpty()) {
        // Example: opened with session S of user A and user B given, the window switches to A. If
        // S is not found, the given user stays.
        const TInfoSession info = LireInfoSession(p->Id());
        if (info.Trouvee)
            p->SetIdUser(info.Utilisateur);
    }
    SelectionnerGuid(FUtilisateurs, p->IdUser());
    RemplirProspections(FProspections);
    RemplirSessions();
    TInfoStock infostock;
    // The value returned by the filling is written back into the parameters, so the filter and the
    // combo agree afterwards; the stock and account categories below do the same.
    p->Setmag(infostock.remplissage_Magasin(FMagasins, -1, p->mag(), true));
    SetMag(p->mag());
    p->SetCatStock(infostock.remplissage_catstock(FCatstock, -1, p->CatStock(), false, true));
    p->SetCatCompteCli(infostock.remplissage_catcompte(FCatCompteCli, -1, p->CatCompteCli(), false, true));
}

// Lists the user's sessions of the current period and selects the one in the parameters. It takes
// no guard itself: callers hold one, or the selection would run SessionsChanged.
void TFrKvControleSession::RemplirSessions() {
    const TControleSessionInfoParams *p = GetInfoParams();
    FSessions->BeginUpdate();
    try {
        FSessions->ClearItems();
        // This entry carries no id and is how the user leaves a session. It is added without a
        // query, so it is there even when no user is selected.
        FSessions->AddItem(QStringLiteral("Aucune session"));
        if (!p->IdUser().IsEmpty()) {
            // NULLS LAST is needed because PostgreSQL puts nulls first in a descending sort:
            // sessions that have not started would otherwise head the list. Those with equal start
            // dates go by creation date.
            auto q = TKvPgSql::CreateRead(
                QStringLiteral(
                    "SELECT S.id, S.nocession, %1 AS libsituation\r\n"
                    "FROM sessioncontrol S\r\n"
                    "WHERE S.codeperiode_id = public.get_current_period_id() AND S.utilisateur_id = "
                    ":utilisateur_id\r\n"
                    "ORDER BY S.datedeb DESC NULLS LAST, S.datecreation DESC")
                    .arg(SqlLibelleSituation()),
                true);
            q->ParamByName(QStringLiteral("utilisateur_id"))->SetAsGuid(p->IdUser());
            // The columns are read by position, so this follows the order of the SELECT: id,
            // number, situation.
            for (q->Execute(); !q->Eof(); q->Next())
                FSessions->AddItem(q->AsString(1) + QStringLiteral(" - ") + q->AsString(2),
                                   TGUIDItem(q->AsUuid(0)));
        }
    } catch (...) {
        // The combo must leave its update state before the error goes on, or it would stay frozen.
        FSessions->EndUpdate();
        throw;
    }
    SelectionnerGuid(FSessions, p->Id());
    FSessions->EndUpdate();
}

// Reloads the window for a session. An empty AId means "keep the current one", not "show none": to
// leave a session, a caller first empties the id in the parameters.
void TFrKvControleSession::Actualiser(const TGUID &AId) {
    TControleSessionInfoParams *p = GetInfoParams();
    // After a failed load further reloads are skipped, so that each filter change or notification
    // does not bring the same error message back.
    if (p->flgError)
        return;
    try {
        if (!AId.IsEmpty())
            p->SetId(AId);
        // Marks the tabs as out of date; RemplirOnglet then fills the visible one alone. After a
        // store change made on Articles, Articles is read now and Documents when its tab is next
        // shown.
        FCharges.fill(false);
        SurlignerFiltre(FMagasins, !p->mag().IsEmpty());
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
        // The header goes first because it reads FNbOperations, which CalculerResultats uses
        // further down.
        ChargerEntete();
        RemplirOnglet();
        CalculerResultats();
    } catch (const std::exception &e) {
        // Set before the message is shown, so that a reload arriving while it is open stops at the
        // test above.
        p->flgError = true;
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvControleSession.Actualiser"));
        Prompts::ShowError(
            MessageException(e) +
            QStringLiteral("\rEffacer la sauvegarde des paramètres de la grille et recommencer"));
    }
}

// Rereads the session and sets the labels, the mark, the title and the state of the buttons. It
// can be called alone after a write, as it touches neither the grids nor the totals.
void TFrKvControleSession::ChargerEntete() {
    TControleSessionInfoParams *p = GetInfoParams();
    // Setting the mark and the prospection below would otherwise run NoteChanged and
    // ProspectionsChanged, which write to the database.
    const TDataChgGuard g(CompteurDataChg());
    // Everything is first put to "no session". An empty id, or a session that is no longer found,
    // thus leaves no value of the previous session on screen.
    FSituation = -1;
    FNbOperations = 0;
    FSupprimable = false;
    FlbDebut->clear();
    FlbCloture->clear();
    FlbFin->clear();
    FlbSituation->setText(QStringLiteral("Aucune session"));
    FNote->SetEditValue(0);
    QString titre = QStringLiteral("Contrôle des sessions");
    if (!p->Id().IsEmpty()) {
        const TInfoSession info = LireInfoSession(p->Id());
        if (info.Trouvee) {
            FlbDebut->setText(TexteDate(info.Debut, "Non commencée"));
            FlbCloture->setText(TexteDate(info.Cloture, "Non clôturée"));
            FlbFin->setText(TexteDate(info.Fin, "Ouverte"));
            FSituation = info.Situation;
            FlbSituation->setText(info.LibSituation);
            FNote->SetEditValue(info.Note);
            FNbOperations = info.NbOperations;
            FSupprimable = info.Supprimable;
            SelectionnerGuid(FProspections, info.Prospection);
            titre = QStringLiteral("Contrôle de la session : ") + info.Libelle;
        }
    }
    SetTitleForm(titre);
    // FSituation is -1 without a session; closing sets 2 and validating sets 3. At 1 both buttons
    // work, at 2 validating alone remains, at 3 neither does.
    FbtCloturerSession->setEnabled(FSituation >= 0 && FSituation <= 1);
    FbtValiderSession->setEnabled(FSituation >= 0 && FSituation <= 2);
    FProspections->setEnabled(FSituation >= 0 && FSituation <= 1);
    FNote->setEnabled(FSituation >= 0);
    // Deleting and adding are hidden rather than greyed out when they do not apply.
    FbtSupprimerSession->setVisible(FSituation >= 0 && FSupprimable);
    // Adding is offered for a known user who has no session shown or whose session is validated
    // (3); at 0, 1 or 2 the button is hidden.
    FbtAjouterSession->setVisible(!p->IdUser().IsEmpty() && (FSituation < 0 || FSituation > 2));
}

// The map has no grid and gives null, as does an unknown index, so callers must test the result.
TKv7PgSqlGridView *TFrKvControleSession::VueOnglet(int AOnglet) const {
    switch (AOnglet) {
    case ocDocuments:
        return view();
    case ocCharges:
        return FViewCharges;
    case ocArticles:
        return FViewArticles;
    case ocClients:
        return FViewClients;
    case ocJournal:
        return FViewJournal;
    default:
        return nullptr;
    }
}

// Loads the visible tab if it is out of date. Both Actualiser and a change of tab end up here, so
// a tab is read once for each change of filters however often it is shown.
void TFrKvControleSession::RemplirOnglet() {
    int onglet = FGrpTab->ItemIndex();
    // An index outside the tabs is taken as the documents, which also keeps the FCharges access
    // below within bounds.
    if (onglet < 0 || onglet >= NbOngletsControle)
        onglet = ocDocuments;
    if (FCharges[size_t(onglet)])
        return;
    const TControleSessionInfoParams *p = GetInfoParams();
    if (onglet == ocCarte) {
        // An empty id becomes a null QUuid, on which Charger just clears the map.
        const QUuid session = p->Id().IsEmpty() ? QUuid() : QUuid(GuidToText(p->Id()));
        FCarte->Charger(session, ParametreSession(Filtres(), TypeDocuments));
    } else if (TKv7PgSqlGridView *v = VueOnglet(onglet)) {
        // Without a session the statement reads nothing: the grid is emptied the same way.
        v->BeginBestFitUpdate();
        // The best-fit update has to be closed on an error too, before the exception reaches the
        // caller that reports it.
        try {
            // Filling a grid is not a user change, so the handlers stay quiet meanwhile.
            const TDataChgGuard g(CompteurDataChg());
            v->FillGrid();
        } catch (...) {
            v->EndBestFitUpdate();
            throw;
        }
        v->EndBestFitUpdate();
    }
    // Reached after a successful load alone: a tab that raised stays marked as not loaded.
    FCharges[size_t(onglet)] = true;
    ++FRemplissages[size_t(onglet)];
}

// Recomputes the totals and rewrites the whole table. It relies on FNbOperations, so ChargerEntete
// must have run for the same session.
void TFrKvControleSession::CalculerResultats() {
    const TControleSessionInfoParams *p = GetInfoParams();
    FTotaux = p && !p->Id().IsEmpty()
                  ? CalculerTotaux(p->Id(), ParametreSession(Filtres(), TypeDocuments), FNbOperations)
                  : TTotauxSession{};
    const QList<QPair<QString, QString>> lignes = LignesResultats(FTotaux);
    // Painting is held back so that the table is not drawn half filled.
    FGridResultats->setUpdatesEnabled(false);
    // The rows must exist before setItem, which does not place an item outside the table.
    FGridResultats->setRowCount(int(lignes.size()));
    for (int i = 0; i < lignes.size(); ++i) {
        auto *libelle = new QTableWidgetItem(lignes[i].first);
        auto *valeur = new QTableWidgetItem(lignes[i].second);
        valeur->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of both items and deletes those they replace, so nothing is
        // freed here.
        FGridResultats->setItem(i, 0, libelle);
        FGridResultats->setItem(i, 1, valeur);
    }
    FGridResultats->setUpdatesEnabled(true);
}

// Fills the tab just shown. The header and totals do not depend on the tab and are left alone; an
// error sets the same flag as in Actualiser.
void TFrKvControleSession::GrpTabTabChanged() {
    if (GetInfoParams()->flgError)
        return;
    try {
        RemplirOnglet();
    } catch (const std::exception &e) {
        GetInfoParams()->flgError = true;
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvControleSession.Onglet"));
        Prompts::ShowError(
            MessageException(e) +
            QStringLiteral("\rEffacer la sauvegarde des paramètres de la grille et recommencer"));
    }
}

// Returns -1 when the documents' grid has no date column.
int TFrKvControleSession::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(view()->objectName() + QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

// ---------------------------------------------------------------------------------------------
// Notifications

void TFrKvControleSession::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 0, TGUID::Empty(),
                    {0, 3, 6, 13, 16});
}

// An empty id keeps the session on screen while its figures are read again. Events of other users
// or sessions cost no query.
void TFrKvControleSession::ActualiseGrille(THandleCodeEvent &AcodeEvent) {
    const TControleSessionInfoParams *p = GetInfoParams();
    if (NotificationsConcernentSession(AcodeEvent.CodeEvents, p->IdUser(), p->Id()))
        Actualiser(TGUID::Empty());
}

// ---------------------------------------------------------------------------------------------
// Session actions

void TFrKvControleSession::ActionSession(const QString &AConfirmation, const QString &ASql) {
    // Common path of closing and validating: confirm, check that writing is allowed, run ASql,
    // then show the new state. ASql must have :id as its one parameter.
    const TGUID id = GetInfoParams()->Id();
    if (id.IsEmpty())
        return;
    // Any answer but OK, closing the prompt included, leaves the session as it is.
    if (Prompts::Ask(TPromptKind::Warning, AConfirmation, pbOK | pbCancel) != TPromptResult::OK)
        return;
    if (!PeutEcrireSessions())
        return;
    auto q = TKvPgSql::CreateWrite(ASql, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    {
        // The combo entries carry the situation, so they are rebuilt after the update; the guard
        // keeps the selection from reloading the window.
        const TDataChgGuard g(CompteurDataChg());
        RemplirSessions();
    }
    // Read back from the database rather than assumed: if the session had already reached that
    // state elsewhere, the update touched no row and the header still shows what is stored.
    ChargerEntete();
}

// The condition on situation prevents a step back: a validated session (3) is not reset to 2. A
// session that never started takes its creation date as its start, and a closing time already
// recorded is kept.
void TFrKvControleSession::btCloturerSessionClick() {
    ActionSession(QStringLiteral("Vous êtes sur le point de clôturer la session pour l'utilisateur, sans la "
                                 "valider.\rConfirmer s.v.p."),
                  QStringLiteral("UPDATE sessioncontrol SET datedeb = COALESCE(datedeb, datecreation),\r\n"
                                 "       dateusercloture = COALESCE(dateusercloture, CURRENT_TIMESTAMP),\r\n"
                                 "       situation = 2, datemodif = CURRENT_TIMESTAMP\r\n"
                                 "WHERE id = :id AND COALESCE(situation, 0) < 2"));
}

void TFrKvControleSession::btValiderSessionClick() {
    // Also works on a session that was not closed first, which then gets its closing and end times
    // together. One closed at 18:00 and validated the next morning keeps 18:00 as its closing time
    // and takes the morning as its end.
    ActionSession(QStringLiteral("Vous êtes sur le point de valider (fermer) la session.\rConfirmer s.v.p."),
                  QStringLiteral("UPDATE sessioncontrol SET datedeb = COALESCE(datedeb, datecreation),\r\n"
                                 "       dateusercloture = COALESCE(dateusercloture, CURRENT_TIMESTAMP),\r\n"
                                 "       datefin = COALESCE(datefin, CURRENT_TIMESTAMP),\r\n"
                                 "       situation = 3, datemodif = CURRENT_TIMESTAMP\r\n"
                                 "WHERE id = :id AND COALESCE(situation, 0) < 3"));
}

void TFrKvControleSession::btSupprimerSessionClick() {
    TControleSessionInfoParams *p = GetInfoParams();
    // FSupprimable is as old as the last ChargerEntete, so it just saves a pointless question;
    // SupprimerSession has the last word.
    if (p->Id().IsEmpty() || !FSupprimable)
        return;
    if (Prompts::Ask(TPromptKind::Warning,
                     QStringLiteral("Vous êtes sur le point de supprimer la session.\rConfirmer s.v.p."),
                     pbOK | pbCancel) != TPromptResult::OK)
        return;
    if (!PeutEcrireSessions())
        return;
    // Refused when something was recorded meanwhile: the session stays shown.
    if (!SupprimerSession(p->Id())) {
        // Reading the header again updates FSupprimable, and with it whether the button is still
        // offered.
        ChargerEntete();
        return;
    }
    // Must come before the two reloads: the list would look for the deleted session, and
    // Actualiser keeps the current id when given an empty one.
    p->SetId(TGUID::Empty());
    {
        const TDataChgGuard g(CompteurDataChg());
        RemplirSessions();
    }
    Actualiser(TGUID::Empty());
}

void TFrKvControleSession::btAjouterSessionClick() {
    const TGUID u = GetInfoParams()->IdUser();
    // Tested before the question, so the user is not asked to confirm something that would be
    // refused.
    if (!PeutAjouterSession(u))
        return;
    if (Prompts::Ask(
            TPromptKind::Warning,
            QStringLiteral("Vous êtes sur le point d'ajouter une nouvelle session.\rConfirmer s.v.p."),
            pbOK | pbCancel) != TPromptResult::OK)
        return;
    // The session is not created here but in the window this opens.
    OuvrirNouvelleSession(u);
}

// An empty id asks for a new session, and the user travels in a field that just this window's
// parameters have, hence the cast.
void TFrKvControleSession::OuvrirNouvelleSession(const TGUID &AUser) {
    Formes().execute(FormeClasseOf<TFoKvFicheSessionControle>(), [AUser](TCustomInfoParams &p) {
        p.SetId(TGUID::Empty());
        if (auto *f = dynamic_cast<TFicheSessionControleInfoParams *>(&p))
            f->Utilisateur = AUser;
    });
}

void TFrKvControleSession::NoteChanged() {
    const TGUID id = GetInfoParams()->Id();
    if (id.IsEmpty() || FSituation < 0)
        return;
    if (!PeutEcrireSessions()) {
        // The editor already shows the refused mark; this puts the stored one back.
        ChargerEntete();
        return;
    }
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("UPDATE sessioncontrol SET notecession = :notecession, datemodif = "
                       "CURRENT_TIMESTAMP WHERE id = :id"),
        true);
    // Halves go to the even neighbour, as the spin value is rounded everywhere else.
    q->ParamByName(QStringLiteral("notecession"))
        ->SetAsInteger(int(std::nearbyint(FNote->EditValue().toDouble())));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
}

// Attaches another prospection to the session at once, without a confirmation. When writing is
// refused, the header is read again to restore the former choice.
void TFrKvControleSession::ProspectionsChanged() {
    const TGUID id = GetInfoParams()->Id();
    if (id.IsEmpty() || FSituation < 0)
        return;
    if (!PeutEcrireSessions()) {
        ChargerEntete();
        return;
    }
    auto q =
        TKvPgSql::CreateWrite(QStringLiteral("UPDATE sessioncontrol SET codeprospec_id = :codeprospec_id, "
                                             "datemodif = CURRENT_TIMESTAMP WHERE id = :id"),
                              true);
    // An empty choice detaches the session from its prospection: NULL is stored, not an empty id.
    const TGUID tournee = GetComboGuid(FProspections);
    if (tournee.IsEmpty())
        q->ParamByName(QStringLiteral("codeprospec_id"))->SetNull();
    else
        q->ParamByName(QStringLiteral("codeprospec_id"))->SetAsGuid(tournee);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    // The map's clients come from the session's prospection, so the map is out of date. It is
    // marked for its next filling, while the grids keep their rows.
    FCharges[ocCarte] = false;
    CalculerResultats();
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvControleSession::UtilisateursChanged() {
    TControleSessionInfoParams *p = GetInfoParams();
    const TGUID choisi = GetComboGuid(FUtilisateurs);
    // The same user again changes nothing, and going on would drop the session on screen.
    if (choisi == p->IdUser())
        return;
    p->SetIdUser(choisi);
    // The session shown belongs to the former user, so it is let go before the list is rebuilt;
    // the window then shows no session until one is picked.
    p->SetId(TGUID::Empty());
    {
        const TDataChgGuard g(CompteurDataChg());
        RemplirSessions();
    }
    Actualiser(TGUID::Empty());
}

void TFrKvControleSession::SessionsChanged() {
    TControleSessionInfoParams *p = GetInfoParams();
    const TGUID choisi = GetComboGuid(FSessions);
    if (choisi == p->Id())
        return;
    // The choice is stored here because it may be empty: Actualiser ignores an empty id and would
    // go on showing the former session.
    p->SetId(choisi);
    Actualiser(choisi);
}

// The store is kept in two places, the parameters and the frame, and both are set before the
// reload. The session itself does not change, hence the empty id.
void TFrKvControleSession::MagasinsChanged() {
    TControleSessionInfoParams *p = GetInfoParams();
    const TGUID choisi = GetComboGuid(FMagasins);
    if (choisi == p->mag())
        return;
    p->Setmag(choisi);
    SetMag(choisi);
    Actualiser(TGUID::Empty());
}

// The whole window is reloaded, although the choice is labelled for the Articles tab: the category
// is part of the filters that the other statements and the totals receive as well.
void TFrKvControleSession::CatstockChanged() {
    TControleSessionInfoParams *p = GetInfoParams();
    const TGUID choisi = GetComboGuid(FCatstock);
    if (choisi == p->CatStock())
        return;
    p->SetCatStock(choisi);
    Actualiser(TGUID::Empty());
}

// Works as CatstockChanged does, for the account category.
void TFrKvControleSession::CatCompteCliChanged() {
    TControleSessionInfoParams *p = GetInfoParams();
    const TGUID choisi = GetComboGuid(FCatCompteCli);
    if (choisi == p->CatCompteCli())
        return;
    p->SetCatCompteCli(choisi);
    Actualiser(TGUID::Empty());
}

// ---------------------------------------------------------------------------------------------
// Opening a row

TGUID TFrKvControleSession::GuidFocus(TKv7PgSqlGridView *AView, const char *AColonne) const {
    // Reads the id of the focused row, not of the checked ones. With no row in focus the index is
    // negative and the id empty, which the Ouvrir methods take as nothing to open.
    const int r = AView->FocusedRecordIndex();
    if (r < 0)
        return TGUID::Empty();
    return VarVersGuid(AView->GetValueByColName(QLatin1String(AColonne), r));
}

// The record index is ignored in favour of the focused row, and true is returned even if there was
// nothing to open.
bool TFrKvControleSession::OuvrirEnregistrement(int) {
    OuvrirDocument(GuidFocus(view(), "id"));
    return true;
}

// Opens the focused row of whichever tab is shown, by the same routes as a double click. The map
// has no row and falls to the default.
void TFrKvControleSession::btOuvrirClick() {
    switch (FGrpTab->ItemIndex()) {
    case ocDocuments:
        OuvrirDocument(GuidFocus(view(), "id"));
        break;
    case ocCharges:
        OuvrirDocument(GuidFocus(FViewCharges, "id"));
        break;
    case ocArticles:
        ViewArticlesDblClick();
        break;
    case ocClients:
        ViewClientsDblClick();
        break;
    case ocJournal:
        ViewJournalDblClick();
        break;
    default:
        break;
    }
}

void TFrKvControleSession::ViewArticlesDblClick() {
    OuvrirArticle(GuidFocus(FViewArticles, "id"));
}

void TFrKvControleSession::ViewClientsDblClick() {
    OuvrirClient(GuidFocus(FViewClients, "id"));
}

void TFrKvControleSession::ViewJournalDblClick() {
    const int r = FViewJournal->FocusedRecordIndex();
    if (r < 0)
        return;
    const QVariant code = FViewJournal->GetValueByColName(QStringLiteral("codetypetable"), r);
    const TGUID id = VarVersGuid(FViewJournal->GetValueByColName(QStringLiteral("uidtable"), r));
    // A line without a record, or without a table code, has nothing to open. The code is tested
    // before toInt, which would turn a null into 0.
    if (id.IsEmpty() || !code.isValid() || code.isNull())
        return;
    OuvrirEntreeJournal(code.toInt(), id);
}

void TFrKvControleSession::OuvrirDocument(const TGUID &AId) {
    // Spares the callers this test, as a grid without a focused row gives an empty id.
    if (!AId.IsEmpty())
        GetDocument(AId);
}

void TFrKvControleSession::OuvrirArticle(const TGUID &AArticle) {
    if (AArticle.IsEmpty())
        return;
    // The stock card belongs to the stock area: reached through the window registry.
    TFormeItem *carte = Formes().ActionByClassName(QStringLiteral("TFoKvMvtStock"));
    if (!carte)
        throw Exception(TexteClasseNonTrouvee(QStringLiteral("TFoKvMvtStock")));
    // The filters are copied into locals so that the lambda holds values and does not read this
    // window's parameters, which may change later.
    const TControleSessionInfoParams *p = GetInfoParams();
    const TGUID catstock = p->CatStock(), mag = p->mag(), session = p->Id();
    const TDateTime debut = p->Datedeb, fin = p->DateFin;
    carte->execute(
        [=](TCustomInfoParams &m) {
            m.SetCatStock(catstock);
            m.Setmag(mag);
            m.SetIdCession(session);
            m.SetChamp(QStringLiteral("codeart"), GuidToText(AArticle));
            m.SetChamp(QStringLiteral("codemark"), QString());
            // The dates belong to the list parameters alone; a window with other parameters opens
            // without them.
            if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&m)) {
                l->Datedeb = debut;
                l->DateFin = fin;
            }
        },
        {}, false);
}

// Opens the client's account with this window's period, session, account category and dates, so
// that it covers the same selection as the Clients tab.
void TFrKvControleSession::OuvrirClient(const TGUID &AClient) {
    if (AClient.IsEmpty())
        return;
    const TControleSessionInfoParams *p = GetInfoParams();
    const TGUID periode = p->CodePeriode(), session = p->Id(), compte = p->CatCompteCli();
    const TDateTime debut = p->Datedeb, fin = p->DateFin;
    TFormeItem *releve = Formes().ActionByClassName(QStringLiteral("TFoKvMvtCompteCli"));
    if (!releve)
        throw Exception(TexteClasseNonTrouvee(QStringLiteral("TFoKvMvtCompteCli")));
    releve->execute(
        [=](TCustomInfoParams &m) {
            if (m.CodePeriode() != periode)
                m.SetCodePeriode(periode);
            m.SetIdCession(session);
            m.SetChamp(QStringLiteral("codecli"), GuidToText(AClient));
            m.SetCatCompteCli(compte);
            if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&m)) {
                l->Datedeb = debut;
                l->DateFin = fin;
            }
        },
        {}, false);
}

// The table code of the journal line selects the window: 2 opens a document, 3 an article, 4 a
// client. Lines about other tables open nothing.
void TFrKvControleSession::OuvrirEntreeJournal(int ACodeTable, const TGUID &AId) {
    switch (ACodeTable) {
    case 2:
        GetDocument(AId);
        break;
    case 3:
        // The article editor is supplied by another part of the program through this slot; while
        // the slot is empty, the double click does nothing.
        if (const auto &fiche = ServicesCommandes().FicheArticleEdit)
            fiche(AId);
        break;
    case 4:
        FicheClientEdit(AId);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvControleSession::TFoKvControleSession(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Contrôle de session"));
    resize(TailleDansEcran(QSize(1200, 700)));
}

// The frame does not depend on the parameters, so they are ignored.
TFrBaseFicheClass TFoKvControleSession::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvControleSession>();
}

namespace {
// Registers the window with its parameter class and publishes the opening function, so that
// commands can call it without including this window.
const TInscription gInscription([] {
    InscrireFenetre("{DA7770A3-B7B3-4EF2-AEFA-1E973B609D11}", FormeClasseOf<TFoKvControleSession>(),
                    InfoParamsClassOf<TControleSessionInfoParams>(), false);
    ServicesCommandes().OuvrirControleSession = OuvrirControleSession;
});
} // namespace
