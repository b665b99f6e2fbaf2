/*
 * Drives an eight-step wizard that prepares a dossier's production documents, accounts, entry
 * models, cost centres and distribution keys. One JSON audit read from the database lands in
 * FEtat; the filling methods turn it into grid rows, and from then on the grids hold the working
 * state, read back through Sections() and LignesCles(). The simulation, the summary and the final
 * apply belong to a suite object whose factory has to be installed before the frame is
 * constructed. Grid columns must exist before Initialiser fills the rows. FChargement, shared by
 * loading, navigation and the handlers, is raised while code rather than the user changes a
 * control.
 */
#include "wizards/FrProdAssistantParametrage.h"

#include "accounting/ComptaModelesTypes.h"
#include "data/KvPgSql.h"
#include "framework/FrameRoutines.h"
#include "platform/ErrorSink.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "wizards/AssistantsFenetre.h"
#include "wizards/CommercialAssistantRapports.h"
#include "wizards/CommercialAssistantTables.h"
#include "wizards/ComptaAssistantTables.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using CommercialAssistant::BooleenEtat;
using CommercialAssistant::CelluleBooleen;
using CommercialAssistant::CelluleEntier;
using CommercialAssistant::EntierEtat;
using CommercialAssistant::TableauEtat;
using CommercialAssistant::TexteEtat;

namespace {

// Decodes as UTF-8 because the captions contain accents, arrows and dashes; read as Latin-1, each
// of these characters would come out as two or three wrong ones. Object names are plain ASCII and
// go through QLatin1String instead.
QString PaU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// The cast to text lets ChargerEtat take the whole audit as one string from a single column and
// parse it itself.
const char *const PaSqlEtat = "SELECT public.prod_assistant_etat()::text";
// Used by both PageAide and AideClick, so the help key and the help button lead to the same page.
const char *const PaPageAide = "guides/assistant-production-analytique";

// The static inside the function is built on the first call, so installing a factory does not
// depend on the order in which other global objects are initialised. The reference returned is
// writable: InstallerProdAssistantSuite assigns through it.
TFabriqueProdAssistantSuite &PaFabrique() {
    static TFabriqueProdAssistantSuite fabrique;
    return fabrique;
}

// ACol is one of the ProdAssistant column constants, not a position on screen. Code that needs
// what the user is still typing calls CommitEdit on the view before reading.
QVariant PaValeur(TGridTableView *AView, int ARow, int ACol) {
    return AView->DataController()->Value(ARow, ACol);
}

// A cell that was never set holds an invalid QVariant, which toString turns into an empty string,
// so callers need no separate null test.
QString PaTexte(TGridTableView *AView, int ARow, int ACol) {
    return PaValeur(AView, ARow, ACol).toString();
}

bool PaCoche(TGridTableView *AView, int ARow, int ACol) {
    return CelluleBooleen(PaValeur(AView, ARow, ACol));
}

int PaLignes(TGridTableView *AView) {
    return AView->DataController()->RecordCount();
}

// The box is created without a parent; it gets one from the widget whose layout receives it. The
// same holds for the other small factories below, so a control made here and never placed in a
// layout would leak.
QCheckBox *PaCase(const char *ATexte, const char *ANom, bool ACoche) {
    auto *c = new QCheckBox(PaU(ATexte));
    c->setObjectName(QLatin1String(ANom));
    c->setChecked(ACoche);
    return c;
}

QPushButton *PaBouton(const char *ATexte, const char *ANom, const char *AHint) {
    auto *b = new QPushButton(PaU(ATexte));
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(PaU(AHint));
    // Inside a QDialog, Qt makes push buttons auto-default, and Enter pressed in a field could
    // then trigger one of them. Turning this off keeps Enter from navigating or applying by
    // accident.
    b->setAutoDefault(false);
    return b;
}

// ANom stays null for fixed texts that nothing looks up; labels whose text is set later get a
// name. Wrapping lets the long explanations fold instead of widening the page.
QLabel *PaLigne(const char *ATexte, const char *ANom = nullptr) {
    auto *l = new QLabel(PaU(ATexte));
    if (ANom)
        l->setObjectName(QLatin1String(ANom));
    l->setWordWrap(true);
    return l;
}

QLabel *PaLegende(const char *ATexte) {
    QLabel *l = PaLigne(ATexte);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPlainTextEdit *PaMemo(const char *ANom) {
    auto *m = new QPlainTextEdit;
    m->setObjectName(QLatin1String(ANom));
    // Text reaches these memos through setPlainText, which works on a read-only editor; the user
    // can still select and copy it.
    m->setReadOnly(true);
    return m;
}

// The order of AItems is part of the logic: ProfilIndus, ModeCharges and ModeCompta return the
// item index as their code. Insert or move an item and the tests on these numbers have to follow.
QComboBox *PaCombo(const char *ANom, std::initializer_list<const char *> AItems) {
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(ANom));
    for (const char *i : AItems)
        c->addItem(PaU(i));
    // When the list is empty, as for cbCatStock, this has no effect and the index stays at -1
    // until RemplirDiagnostic adds items.
    c->setCurrentIndex(0);
    // The width is computed from 40 characters, not from the longest item. Some profile names are
    // about twice that long and would otherwise force the whole page to their width.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(40);
    return c;
}

// A row of buttons, left-aligned.
QHBoxLayout *PaRangee(std::initializer_list<QPushButton *> ABoutons) {
    auto *h = new QHBoxLayout;
    for (QPushButton *b : ABoutons)
        h->addWidget(b);
    h->addStretch(1);
    return h;
}

} // namespace

// Replaces any factory installed earlier. A frame that is already constructed keeps the suite it
// got, because the factory is consulted once, in the frame's constructor.
void InstallerProdAssistantSuite(TFabriqueProdAssistantSuite AFabrique) {
    PaFabrique() = std::move(AFabrique);
}

// Returns the stored factory itself, not a copy, so a reference kept by a caller sees a later
// installation.
const TFabriqueProdAssistantSuite &FabriqueProdAssistantSuite() {
    return PaFabrique();
}

// ---------------------------------------------------------------------------------------------
// Frame

TFrProdAssistantParametrage::TFrProdAssistantParametrage(QWidget *AOwner)
    : TFrBaseFiche(AOwner, InfoParamsClassOf<TProdAssistantInfoParams>()),
      FVide(std::make_unique<TJsonValue>(TJsonValue::array())) {
    // The order of the steps below matters. ConstruireDesign creates FGroupes[6] and FPageResume,
    // which the suite receives as the places to build its own controls, so the suite comes last.
    // The dossier's state is not read here but in Initialiser, once the columns exist.
    setObjectName(QStringLiteral("FrProdAssistantParametrage"));
    ChargerBibliotheque();
    ConstruireDesign();
    // Both the factory and the object it returns may be empty. The wizard then still runs: Simuler
    // and ConstruireResume do nothing and TerminerClick shows the notice for a function not yet
    // migrated.
    if (const TFabriqueProdAssistantSuite &fabrique = PaFabrique()) {
        FSuite = fabrique(*this);
        if (FSuite)
            FSuite->Construire(FGroupes[6], FPageResume);
    }
}

TFrProdAssistantParametrage::~TFrProdAssistantParametrage() {
    // The suite reads the frame's controls: it goes first.
    FSuite.reset();
}

QString TFrProdAssistantParametrage::GetTitleNode() {
    return PaU("Assistant Production avec charges & analytique");
}

void TFrProdAssistantParametrage::AppliquerLectureSeule(bool) {
    // The wizard never turns read-only.
}

void TFrProdAssistantParametrage::BoutonCancel(TCloseAction &Action) {
    // No save question: the window goes, and Executer tells whether anything was applied.
    Action = caHide;
}

void TFrProdAssistantParametrage::Actualiser(const TGUID &) {
    // A refresh that arrives before Initialiser has succeeded is ignored, so the audit is not
    // loaded ahead of time. Afterwards a refresh refills the grids from the database and replaces
    // what was typed in them. The key plays no part, since the audit covers the whole dossier.
    if (FInitialise)
        ChargerEtat();
}

QString TFrProdAssistantParametrage::PageAide(const QPoint &) const {
    return QLatin1String(PaPageAide);
}

// FBiblio stays null when loading fails or yields something other than a JSON object, and
// RemplirModeles tests it before each lookup. A missing library therefore does not stop the wizard
// from opening.
void TFrProdAssistantParametrage::ChargerBibliotheque() {
    try {
        TJsonValue b = ComptaModelesTypes::Charger();
        if (b.is_object())
            FBiblio = std::make_unique<TJsonValue>(std::move(b));
    } catch (const std::exception &e) {
        // The model grid then proposes no library model and step 4 asks for one.
        ErrorSink::Journaliser(e, QStringLiteral("COMPTA_MODELES_TYPES"));
    }
}

// Returns 0 for several workshops, 1 for a single workshop, 2 for food processing and 3 for
// made-to-measure work, following the order of the items in cbProfilIndus. ProfilModifie relies on
// 2 being the food profile.
int TFrProdAssistantParametrage::ProfilIndus() const {
    return FcbProfilIndus->currentIndex();
}

// 0 distributes charges on value and 1 on the quantity produced, as the item texts themselves
// announce.
int TFrProdAssistantParametrage::ModeCharges() const {
    return FcbModeCharges->currentIndex();
}

// 0 means accounts detailed by article category and 1 means fixed accounts. RemplirModeles
// compares with 0 to choose which entry model to propose.
int TFrProdAssistantParametrage::ModeCompta() const {
    return FcbModeCompta->currentIndex();
}

// Builds the eight steps at once and later shows them by visibility alone. That is why the checks,
// the suite and the reloads can use the controls of a step the user has not opened yet. The grids
// are created without columns; CreerColonnes adds them.
void TFrProdAssistantParametrage::ConstruireDesign() {
    auto *racine = new QWidget;
    racine->setObjectName(QStringLiteral("pnlAssistant"));
    auto *vracine = new QVBoxLayout(racine);
    FlbTitre = new QLabel(PaU("Assistant de paramétrage Production avec charges et analytique"));
    FlbTitre->setObjectName(QStringLiteral("lbTitre"));
    QFont ft = FlbTitre->font();
    ft.setBold(true);
    ft.setPointSizeF(ft.pointSizeF() * 1.3);
    FlbTitre->setFont(ft);
    // Left empty here because AfficherEtape writes the help text of the current step, or the
    // success message after an apply.
    FlbAide = PaLigne("", "lbAide");
    vracine->addWidget(FlbTitre);
    vracine->addWidget(FlbAide);

    auto *corps = new QHBoxLayout;
    // The stretch gives the spare height to the body, so the title above and the buttons below
    // keep their natural size.
    vracine->addLayout(corps, 1);
    auto *gauche = new QWidget;
    gauche->setObjectName(QStringLiteral("grpEtapes"));
    auto *vg = new QVBoxLayout(gauche);
    vg->setContentsMargins(0, 0, 0, 0);
    vg->addWidget(PaLegende("Parcours en 8 étapes"));
    FEtapes = new QListWidget;
    FEtapes->setObjectName(QStringLiteral("Etapes"));
    // Rows go in by step number, so the row index equals the step index. EtapesClick passes
    // currentRow straight to AllerEtape on that basis.
    for (int i = 0; i < ProdAssistant::NombreEtapes; ++i)
        FEtapes->addItem(PaU(ProdAssistant::Etape(i).Liste));
    vg->addWidget(FEtapes, 2);
    vg->addWidget(PaLegende("Comprendre cette étape"));
    FmemoPedagogie = PaMemo("memoPedagogie");
    vg->addWidget(FmemoPedagogie, 3);
    // The step list stays between 180 and 220 pixels wide; the extra width of a larger window goes
    // to the pages, which carry the stretch.
    gauche->setMinimumWidth(180);
    gauche->setMaximumWidth(220);
    corps->addWidget(gauche);

    auto *pages = new QWidget;
    pages->setObjectName(QStringLiteral("grpPages"));
    auto *vpages = new QVBoxLayout(pages);
    vpages->setContentsMargins(0, 0, 0, 0);
    // On a small screen a step wider than the window scrolls rather than being cut.
    auto *defilement = new QScrollArea;
    defilement->setObjectName(QStringLiteral("sbPages"));
    defilement->setFrameShape(QFrame::NoFrame);
    // Lets the page grow with the scroll area. Without it the page would stay at its own preferred
    // size and leave the rest of a large window blank.
    defilement->setWidgetResizable(true);
    defilement->setWidget(pages);
    corps->addWidget(defilement, 1);
    // Makes the container of one step, records it in FGroupes and returns it for its layout. It
    // has to run for each of the eight steps, including the one the suite fills, because
    // AfficherEtape walks through the whole array.
    auto page = [this, vpages](int AEtape) {
        auto *g = new QWidget;
        g->setObjectName(QLatin1String(ProdAssistant::Etape(AEtape).Groupe));
        FGroupes[AEtape] = g;
        // Only the step shown counts in the window's size.
        g->setVisible(AEtape == 0);
        vpages->addWidget(g, 1);
        return g;
    };

    // Step 1: diagnostic and profile.
    {
        auto *v = new QVBoxLayout(page(0));
        v->addWidget(PaLegende("Diagnostic actuel du dossier (Production, Charges & Analytique)"));
        FmemoDiagnostic = PaMemo("memoDiagnostic");
        v->addWidget(FmemoDiagnostic, 1);
        auto *choix = new QGroupBox(PaU("Choix de votre modèle industriel et méthodes de valorisation"));
        choix->setObjectName(QStringLiteral("grpChoix"));
        auto *f = new QFormLayout(choix);
        FcbProfilIndus = PaCombo(
            "cbProfilIndus",
            {"Industrie multi-ateliers (Atelier A + Atelier B + Maintenance/Énergie + Administration)",
             "Atelier unique / PME artisanale (Atelier principal + Énergie/Maintenance + Administration)",
             "Agroalimentaire / Lots (Transformation + Conditionnement + Froid/Énergie + Maintenance + "
             "Admin)",
             "Fabrication sur mesure / Chantiers (Usinage + Montage + Maintenance + Bureau études/Admin)"});
        FcbModeCharges =
            PaCombo("cbModeCharges",
                    {"0 — Sur la valeur (HT + charges directes) : recommandé pour produits hétérogènes",
                     "1 — Sur la quantité produite : recommandé pour unités homogènes (kg, litres, pièces)"});
        FcbModeCompta =
            PaCombo("cbModeCompta",
                    {"Comptes détaillés par catégorie d'article (31/321/351/355/601/724) — recommandé",
                     "Comptes fixes SCF standard (355 / 724 / 601 / 31) — démarrage simplifié"});
        // Filled by RemplirDiagnostic together with FIdCatStocks, which holds the ids in the same
        // order.
        FcbCatStock = PaCombo("cbCatStock", {});
        f->addRow(PaU("Organisation type :"), FcbProfilIndus);
        f->addRow(PaU("Répartition charges :"), FcbModeCharges);
        f->addRow(PaU("Modèle comptable :"), FcbModeCompta);
        f->addRow(PaU("Catégorie de stock :"), FcbCatStock);
        v->addWidget(choix);
        // The combo is captured so that ProfilModifie knows which choice moved. A new profile
        // rebuilds sections and keys, a new accounting mode rebuilds the model grid, and a new
        // distribution mode just reruns the simulation. Connecting after the items are added keeps
        // the filling from firing the handler. The stock category is left out because no grid
        // depends on it.
        for (QComboBox *c : {FcbProfilIndus, FcbModeCharges, FcbModeCompta})
            connect(c, &QComboBox::currentIndexChanged, this,
                    [this, c] { TraiterAction([this, c] { ProfilModifie(c); }); });
    }
    // Step 2: the chain of document categories.
    {
        auto *v = new QVBoxLayout(page(1));
        v->addWidget(
            PaLigne("Les catégories existantes sont conservées ; seules les catégories manquantes ou les "
                    "rattachements de stock seront créés."));
        v->addWidget(PaLegende("Catégories de documents de la chaîne de fabrication"));
        FViewDocuments = GrilleAssistant("ViewDocuments");
        v->addWidget(FViewDocuments, 1);
        FlbLiaisons = PaLigne("", "lbLiaisons");
        v->addWidget(FlbLiaisons);
        FchkLiaisons =
            PaCase("Créer / vérifier les 4 liaisons automatiques (Composition → OF, Composition → Prod, "
                   "OF → Prod, Charges → Prod)",
                   "chkLiaisons", true);
        v->addWidget(FchkLiaisons);
        auto *cat = new QGroupBox(PaU("Catégorie de fiches de production (CATPRODUCTION)"));
        cat->setObjectName(QStringLiteral("grpCatProduction"));
        auto *f = new QFormLayout(cat);
        FchkCatProduction =
            PaCase("Créer ou mettre à jour la catégorie de fiches de production et la relier aux "
                   "documents ci-dessus",
                   "chkCatProduction", true);
        // Starting texts until the audit is read. RemplirDocuments puts back the same two values
        // when the dossier has no production category, so a change here has to be made there as
        // well.
        FedNomCatProduction = new QLineEdit(PaU("PRODUCTION PRINCIPALE"));
        FedNomCatProduction->setObjectName(QStringLiteral("edNomCatProduction"));
        FedMasqueCatProduction = new QLineEdit(QStringLiteral("PRD#####"));
        FedMasqueCatProduction->setObjectName(QStringLiteral("edMasqueCatProduction"));
        f->addRow(FchkCatProduction);
        f->addRow(PaU("Nom de catégorie :"), FedNomCatProduction);
        f->addRow(PaU("Masque numéro :"), FedMasqueCatProduction);
        v->addWidget(cat);
    }
    // Step 3: accounts.
    {
        auto *v = new QVBoxLayout(page(2));
        QPushButton *b = PaBouton("Proposer les comptes industriels SCF", "btPreselectionComptes",
                                  "Pré-remplir le suivi analytique 6/7 et proposer les comptes SCF détaillés "
                                  "(31/351/355/381/601/701/724) sur vos catégories d'articles");
        v->addLayout(PaRangee({b}));
        FchkAnalytClasses67 = PaCase("Activer le suivi analytique sur tous les comptes actifs des classes 6 "
                                     "(charges) et 7 (produits)",
                                     "chkAnalytClasses67", true);
        v->addWidget(FchkAnalytClasses67);
        v->addWidget(PaLegende("Comptes clés de la production industrielle (SCF)"));
        FViewComptes = GrilleAssistant("ViewComptes");
        v->addWidget(FViewComptes, 3);
        v->addWidget(
            PaLigne("Imputations multi-comptes par catégorie d'articles (utilisées par le modèle Production "
                    "coût complet par comptes détaillés) :"));
        FViewCatArticles = GrilleAssistant("ViewCatArticles");
        v->addWidget(FViewCatArticles, 2);
        FchkPropagerArticles =
            PaCase("Compléter automatiquement le compte par défaut sur les fiches articles qui "
                   "n'en ont pas encore",
                   "chkPropagerArticles", false);
        v->addWidget(FchkPropagerArticles);
        // The accounts are proposed on request and not during loading, so a user who never presses
        // this button sees in the category grid just what the dossier holds.
        connect(b, &QPushButton::clicked, this,
                [this] { TraiterAction([this] { PreselectionComptesClick(); }); });
    }
    // Step 4: journals and models.
    {
        auto *v = new QVBoxLayout(page(3));
        v->addWidget(
            PaLigne("Associez un modèle d'écritures SCF à vos documents de production (type 9), avoirs "
                    "(type 28) et charges de production (type 15). Pour les charges de production, vous "
                    "pouvez personnaliser le compte de charge (ex. 611 sous-traitance, 615 entretien, 607 "
                    "énergie)."));
        auto *options = new QGroupBox(PaU("Options de création"));
        options->setObjectName(QStringLiteral("grpOptionsModeles"));
        auto *vo = new QVBoxLayout(options);
        FchkCreerJournaux =
            PaCase("Créer les journaux comptables manquants (JSTOCK type 10, JACHAT type 2, JOD type 5)",
                   "chkCreerJournaux", true);
        FchkActiverModeles =
            PaCase("Activer immédiatement les modèles créés (décoché par prudence pour tester un "
                   "brouillon avant activation)",
                   "chkActiverModeles", false);
        vo->addWidget(FchkCreerJournaux);
        vo->addWidget(FchkActiverModeles);
        v->addWidget(options);
        v->addWidget(PaLegende("Modèles d'écritures SCF proposés"));
        FViewModeles = GrilleAssistant("ViewModeles");
        v->addWidget(FViewModeles, 1);
    }
    // Step 5: axes and cost centres.
    {
        auto *v = new QVBoxLayout(page(4));
        auto *axes = new QGroupBox(PaU("Axes analytiques à activer et synchroniser"));
        axes->setObjectName(QStringLiteral("grpAxesAnalytiques"));
        auto *va = new QVBoxLayout(axes);
        FchkAxeProd =
            PaCase("Axe PRODUCTION (synchronisé avec les fiches de production — coût de revient par lot)",
                   "chkAxeProd", true);
        FchkAxeCatProd = PaCase("Axe CATPROD (synchronisé avec les catégories / gammes de production)",
                                "chkAxeCatProd", true);
        FchkAxeCentre =
            PaCase("Axe CENTRE (centres de coûts industriels : ateliers principaux, auxiliaires et "
                   "structure)",
                   "chkAxeCentre", true);
        FchkAxeMagasin =
            PaCase("Axe MAGASIN (synchronisé avec les magasins / dépôts)", "chkAxeMagasin", false);
        FchkAxeBloquant =
            PaCase("Contrôle bloquant strict à la validation (décoché = mode Avertir souple recommandé "
                   "au démarrage)",
                   "chkAxeBloquant", false);
        FchkDefautsComptes =
            PaCase("Associer des imputations analytiques automatiques sur les comptes de charges "
                   "(615 → MAINT, 607 → FROID/MAINT, 622/626 → ADMIN)",
                   "chkDefautsComptes", true);
        for (QCheckBox *c : {FchkAxeProd, FchkAxeCatProd, FchkAxeCentre, FchkAxeMagasin, FchkAxeBloquant,
                             FchkDefautsComptes})
            va->addWidget(c);
        v->addWidget(axes);
        v->addWidget(
            PaLigne("Arborescence des sections de l'axe CENTRE (double-cliquez une cellule pour modifier "
                    "code, libellé, parent, nature ou unité d'œuvre) :"));
        QPushButton *modele =
            PaBouton("Recharger le modèle du profil", "btModeleSections",
                     "Recharger l'arborescence de sections du profil industriel sélectionné à "
                     "l'étape 1");
        QPushButton *ajouter = PaBouton("Ajouter une section", "btAjouterSection",
                                        "Ajouter une nouvelle section analytique dans l'axe CENTRE");
        QPushButton *retirer =
            PaBouton("Retirer la section", "btRetirerSection", "Retirer la section sélectionnée de la liste");
        v->addLayout(PaRangee({modele, ajouter, retirer}));
        FViewSections = GrilleAssistant("ViewSections");
        v->addWidget(FViewSections, 1);
        connect(modele, &QPushButton::clicked, this,
                [this] { TraiterAction([this] { ChargerModeleSectionsClick(); }); });
        connect(ajouter, &QPushButton::clicked, this,
                [this] { TraiterAction([this] { AjouterSectionClick(); }); });
        connect(retirer, &QPushButton::clicked, this,
                [this] { TraiterAction([this] { RetirerSectionClick(); }); });
    }
    // Step 6: keys.
    {
        auto *v = new QVBoxLayout(page(5));
        v->addWidget(
            PaLigne("Chaque section Auxiliaire ou Structure cède ses charges selon son Ordre (10 avant 20) "
                    "via une clé dont la somme vaut exactement 100 %."));
        QPushButton *modele =
            PaBouton("Recharger les clés du profil", "btModeleCles",
                     "Recharger les clés de répartition et déversements types du profil choisi à "
                     "l'étape 1");
        QPushButton *ajouter =
            PaBouton("Ajouter une ligne", "btAjouterCle",
                     "Ajouter une ligne de répartition (section source → section cible et %)");
        QPushButton *retirer =
            PaBouton("Retirer la ligne", "btRetirerCle", "Supprimer la ligne de répartition sélectionnée");
        v->addLayout(PaRangee({modele, ajouter, retirer}));
        FViewCles = GrilleAssistant("ViewCles");
        v->addWidget(FViewCles, 1);
        FlbControleCles = PaLigne("", "lbControleCles");
        v->addWidget(FlbControleCles);
        connect(modele, &QPushButton::clicked, this,
                [this] { TraiterAction([this] { ChargerModeleClesClick(); }); });
        connect(ajouter, &QPushButton::clicked, this,
                [this] { TraiterAction([this] { AjouterCleClick(); }); });
        connect(retirer, &QPushButton::clicked, this,
                [this] { TraiterAction([this] { RetirerCleClick(); }); });
    }
    // Step 7: the simulator, built by the suite.
    page(6);
    // Step 8: the summary (the suite's) above the groups' rights.
    {
        auto *v = new QVBoxLayout(page(7));
        // An empty host: the constructor hands it to the suite, which builds the summary inside.
        // It must exist by the time ConstruireDesign returns.
        FPageResume = new QWidget;
        FPageResume->setObjectName(QStringLiteral("pnlResume"));
        v->addWidget(FPageResume, 2);
        v->addWidget(
            PaLigne("Contrôle des droits Production et Analytique des groupes d'utilisateurs (modifiable "
                    "dans Fichier → Groupes utilisateurs) :"));
        FViewGroupes = GrilleAssistant("ViewGroupes");
        // The rights are shown for checking. They are changed in the user groups screen that the
        // line above names, so cells here refuse any input.
        FViewGroupes->OptionsData().Editing = false;
        v->addWidget(FViewGroupes, 1);
    }

    // The five buttons are created once for the whole wizard; AfficherEtape decides which of them
    // fit the current step.
    auto *navigation = new QWidget;
    navigation->setObjectName(QStringLiteral("grpNavigation"));
    auto *bas = new QHBoxLayout(navigation);
    bas->setContentsMargins(0, 0, 0, 0);
    FbtAide =
        PaBouton("Aide complète (F1)", "btAide",
                 "Ouvrir le guide pédagogique illustré complet de l'assistant Production avec charges et "
                 "analytique (F1)");
    FbtPrecedent = PaBouton("Précédent", "btPrecedent", "Revenir à l'étape précédente sans perdre vos choix");
    FbtSuivant = PaBouton("Suivant", "btSuivant", "Contrôler cette étape et passer à la suivante");
    FbtTerminer =
        PaBouton("Appliquer le paramétrage", "btTerminer",
                 "Enregistrer tout le paramétrage Production, Charges et Analytique en une seule transaction "
                 "atomique");
    FbtFermer = PaBouton("Annuler", "btFermer", "Fermer l'assistant de paramétrage Production et Analytique");
    bas->addWidget(FbtAide);
    bas->addStretch(1);
    bas->addWidget(FbtPrecedent);
    bas->addWidget(FbtSuivant);
    bas->addWidget(FbtTerminer);
    bas->addWidget(FbtFermer);
    vracine->addWidget(navigation);

    // This signal also fires when code calls setCurrentRow, not just on a click. AfficherEtape and
    // EtapesClick raise FChargement around that call, otherwise the handler would start a second
    // move from inside the first.
    connect(FEtapes, &QListWidget::currentRowChanged, this,
            [this] { TraiterAction([this] { EtapesClick(); }); });
    connect(FbtAide, &QPushButton::clicked, this, [this] { TraiterAction([this] { AideClick(); }); });
    connect(FbtPrecedent, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { Naviguer(false); }); });
    connect(FbtSuivant, &QPushButton::clicked, this, [this] { TraiterAction([this] { Naviguer(true); }); });
    connect(FbtTerminer, &QPushButton::clicked, this, [this] { TraiterAction([this] { TerminerClick(); }); });
    connect(FbtFermer, &QPushButton::clicked, this, [this] { TraiterAction([this] { FermerClick(); }); });

    // The whole wizard enters the frame's layout as one item without caption, stretched both ways,
    // so the arrangement inside is left to the Qt layouts built above.
    TLayoutItem *item = GrpRoot()->AddItem(QStringLiteral("itmAssistant"), racine);
    item->SetShowCaption(false);
    item->SetAlignHorz(ahClient);
    item->SetAlignVert(avClient);
}

void TFrProdAssistantParametrage::CreateFrame() {
    // The base class runs first; the columns come after it and before any row, because the filling
    // methods address columns by index.
    TFrBaseFiche::CreateFrame();
    CreerColonnes();
}

void TFrProdAssistantParametrage::CreerColonnes() {
    // A second call would add each column twice. One grid is enough as a witness, since the seven
    // grids get their columns in the same pass.
    if (FViewDocuments->ColumnCount() > 0)
        return;
    AjouterColonnesAssistant(FViewDocuments, ProdAssistant::ColonnesDocuments());
    AjouterColonnesAssistant(FViewComptes, ProdAssistant::ColonnesComptes());
    AjouterColonnesAssistant(FViewCatArticles, ProdAssistant::ColonnesCatArticles());
    AjouterColonnesAssistant(FViewModeles, ProdAssistant::ColonnesModeles());
    AjouterColonnesAssistant(FViewSections, ProdAssistant::ColonnesSections());
    // The chosen word is what Sections() later reads as the section's nature, so these three are
    // codes as much as captions. Translating them would change the data handed to the section and
    // key routines.
    FViewSections->Columns(ProdAssistant::ColSection::Nature)->Properties().Items = {
        QStringLiteral("principale"), QStringLiteral("auxiliaire"), QStringLiteral("structure")};
    AjouterColonnesAssistant(FViewCles, ProdAssistant::ColonnesCles());
    AjouterColonnesAssistant(FViewGroupes, ProdAssistant::ColonnesGroupes());

    // A category, an account or a model that exists keeps what the dossier holds.
    FViewDocuments->OnEditing = [](TGridTableView *AView, int ARow, TGridColumn *ACol, bool &AAllow) {
        // A null column becomes -1, which matches no constant, so the edit is allowed. On an
        // existing category this handler locks the name, the mask and the VAT flag; it leaves the
        // tick and the stock column alone, which is how a category marked "À lier stock" can still
        // be linked.
        const int c = ACol ? ACol->Index() : -1;
        if (PaCoche(AView, ARow, ProdAssistant::ColDocProd::Existe) &&
            (c == ProdAssistant::ColDocProd::Categorie || c == ProdAssistant::ColDocProd::Masque ||
             c == ProdAssistant::ColDocProd::Tva))
            AAllow = false;
    };
    // Just the label of an existing account is refused here. The handler does not block its
    // analytic flag, which may be changed on an account the dossier already has.
    FViewComptes->OnEditing = [](TGridTableView *AView, int ARow, TGridColumn *ACol, bool &AAllow) {
        if (ACol && ACol->Index() == ProdAssistant::ColCompteProd::Libelle &&
            PaCoche(AView, ARow, ProdAssistant::ColCompteProd::Existe))
            AAllow = false;
    };
    FViewModeles->OnEditing = [](TGridTableView *AView, int ARow, TGridColumn *ACol, bool &AAllow) {
        // A row that already has a model is locked as a whole. On the other rows the charge
        // account opens for type 15 alone: the row of type 9 refuses it, while the row of type 15,
        // pre-filled with 611, accepts another number.
        if (PaCoche(AView, ARow, ProdAssistant::ColModeleProd::HasMod))
            AAllow = false;
        else if (ACol && ACol->Index() == ProdAssistant::ColModeleProd::CompteCharge &&
                 CelluleEntier(PaValeur(AView, ARow, ProdAssistant::ColModeleProd::Typex)) != 15)
            AAllow = false;
    };
    // Keeps the total line in step with each share the user changes. While EcrireCles refills the
    // grid the flag is up, so the check does not run on half the rows; GenererCles, for instance,
    // runs it once afterwards.
    FViewCles->OnEditValueChanged = [this](TGridTableView *, TGridColumn *, int, const QVariant &) {
        if (!FChargement)
            ControlerCles();
    };
}

// ---- loading

void TFrProdAssistantParametrage::Initialiser() {
    // A second call must not reload, as that would discard the user's entries and jump back to the
    // first step.
    if (FInitialise)
        return;
    ChargerEtat();
    // Set after the load and not before: when ChargerEtat raises, the flag stays false, refreshes
    // remain ignored and Initialiser can be called again.
    FInitialise = true;
    FEtape = 0;
    AfficherEtape();
}

// Reads the audit, parses it, then fills each grid from it. The choices of profile, distribution
// and accounting mode are not reset, so after a reload the proposals still follow what the user
// picked at step 1.
void TFrProdAssistantParametrage::ChargerEtat() {
    QString texte;
    {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(QLatin1String(PaSqlEtat), true);
        q->Execute();
        // Without a row the text stays empty, which cannot give the JSON object required below.
        if (q->RecordCount() > 0)
            texte = q->AsString(0);
        q->Close();
    }
    // Drops the old audit before parsing, so a failed reload leaves no outdated state behind.
    // FEtat can therefore be null afterwards, and ChargerSections, ChargerCles and ProfilModifie
    // allow for that.
    FEtat.reset();
    try {
        TJsonValue v = Json::Parse(texte);
        // An array, a plain value or a JSON null is refused like unreadable text, because the
        // filling methods look fields up by name.
        if (v.is_object())
            FEtat = std::make_unique<TJsonValue>(std::move(v));
    } catch (const EJsonError &e) {
        // Reported below as an unreadable audit.
        ErrorSink::Journaliser(e, QStringLiteral("prod_assistant_etat"));
    }
    // The filling methods below dereference FEtat without testing it; this is the point that
    // guarantees it is set.
    if (!FEtat)
        throw Exception(
            PaU("Impossible de lire l'état de configuration Production et Analytique du dossier."));
    {
        // Silences the combo and grid handlers for the whole filling. Sections must be loaded
        // before keys, since keys missing from the audit are generated from the sections in the
        // grid.
        TDrapeauAssistant chargement(FChargement);
        RemplirDiagnostic();
        RemplirDocuments();
        RemplirComptes();
        RemplirModeles();
        ChargerSections(false);
        ChargerCles(false);
        RemplirGroupes();
    }
    // Both calls wait until the flag's scope has ended: Simuler returns at once while it is
    // raised, and the check and the simulation need the complete grids.
    ControlerCles();
    Simuler();
}

void TFrProdAssistantParametrage::RemplirDiagnostic() {
    FmemoDiagnostic->setPlainText(ProdAssistant::LignesDiagnostic(*FEtat).join(QStringLiteral("\r\n")));
    FcbCatStock->clear();
    // The combo and FIdCatStocks are cleared and filled together, so the item at index i always
    // has its id at FIdCatStocks[i]. Sorting or filtering one alone would attach the wrong id.
    FIdCatStocks.clear();
    for (const TJsonValue &c : TableauEtat(*FEtat, "catstocks", *FVide)) {
        FcbCatStock->addItem(TexteEtat(c, "categorie"));
        FIdCatStocks << TexteEtat(c, "id");
    }
    // A reload brings the choice back to the first category, whatever was selected before.
    if (FcbCatStock->count() > 0)
        FcbCatStock->setCurrentIndex(0);
}

void TFrProdAssistantParametrage::RemplirDocuments() {
    const TJsonValue &catdocs = TableauEtat(*FEtat, "catdocs", *FVide);
    std::vector<std::vector<QVariant>> lignes;
    // The rows come from the expected document types and not from the dossier's categories. Each
    // expected type gets exactly one row, and categories of other types do not appear.
    for (const ProdAssistant::TDefDoc &d : ProdAssistant::DefDocs()) {
        const TJsonValue *etat = nullptr;
        for (const TJsonValue &c : catdocs)
            if (EntierEtat(c, "typex") == d.Typex) {
                // The first category of the type in the audit's order wins; further ones of the
                // same type are not shown. The pointer leads into FEtat, which does not change
                // during the filling.
                etat = &c;
                break;
            }
        // The row is sized first and filled by column constant, so the order of the assignments is
        // free. A column left out would hold an invalid QVariant.
        std::vector<QVariant> l(ProdAssistant::ColDocProd::Nombre);
        l[ProdAssistant::ColDocProd::Retenir] = true;
        l[ProdAssistant::ColDocProd::Type] = PaU(d.Libelle);
        l[ProdAssistant::ColDocProd::Typex] = d.Typex;
        if (etat) {
            const bool stock = BooleenEtat(*etat, "dans_stock");
            l[ProdAssistant::ColDocProd::Categorie] = TexteEtat(*etat, "categorie");
            l[ProdAssistant::ColDocProd::Masque] = TexteEtat(*etat, "fmtcode");
            l[ProdAssistant::ColDocProd::Tva] = BooleenEtat(*etat, "flgtva");
            // The box is ticked when the category is already in stock or when the type should be.
            // With StockDef true and dans_stock false it is ticked and the state reads "À lier
            // stock"; with StockDef false and dans_stock true it is ticked and reads "Existant".
            l[ProdAssistant::ColDocProd::Stock] = stock || d.StockDef;
            l[ProdAssistant::ColDocProd::Etat] = d.StockDef && !stock ? PaU("À lier stock") : PaU("Existant");
            l[ProdAssistant::ColDocProd::Id] = TexteEtat(*etat, "id");
            l[ProdAssistant::ColDocProd::Existe] = true;
        } else {
            l[ProdAssistant::ColDocProd::Categorie] = PaU(d.NomDef);
            l[ProdAssistant::ColDocProd::Masque] = PaU(d.FmtDef);
            l[ProdAssistant::ColDocProd::Tva] = d.TvaDef;
            l[ProdAssistant::ColDocProd::Stock] = d.StockDef;
            l[ProdAssistant::ColDocProd::Etat] = PaU("À créer");
            // An empty id with Existe at false marks a category still to be created, and the
            // handler of CreerColonnes then leaves its name, mask and VAT flag open.
            l[ProdAssistant::ColDocProd::Id] = QString();
            l[ProdAssistant::ColDocProd::Existe] = false;
        }
        lignes.push_back(std::move(l));
    }
    RemplirGrilleAssistant(FViewDocuments, lignes);
    FlbLiaisons->setText(ProdAssistant::LigneLiaisons(TableauEtat(*FEtat, "liaisons", *FVide)));
    const TJsonValue &cats = TableauEtat(*FEtat, "catproductions", *FVide);
    // Only the first production category is offered for updating. Its name is taken as it is,
    // while an empty mask is replaced by the default one. An empty name is caught by the check of
    // step 2 if the box is ticked.
    if (cats.empty()) {
        FedNomCatProduction->setText(PaU("PRODUCTION PRINCIPALE"));
        FedMasqueCatProduction->setText(QStringLiteral("PRD#####"));
    } else {
        FedNomCatProduction->setText(TexteEtat(cats.front(), "categorie"));
        const QString masque = TexteEtat(cats.front(), "fmtcode");
        FedMasqueCatProduction->setText(masque.isEmpty() ? QStringLiteral("PRD#####") : masque);
    }
}

void TFrProdAssistantParametrage::RemplirComptes() {
    std::vector<std::vector<QVariant>> lignes;
    for (const TJsonValue &c : TableauEtat(*FEtat, "comptes_indus", *FVide)) {
        const bool existe = BooleenEtat(c, "existe");
        std::vector<QVariant> l(ProdAssistant::ColCompteProd::Nombre);
        l[ProdAssistant::ColCompteProd::Compte] = TexteEtat(c, "cpnumero");
        l[ProdAssistant::ColCompteProd::Libelle] = TexteEtat(c, "libcompte");
        // "Actif" needs both flags. An account that exists but is inactive reads "À activer", and
        // one that does not exist reads "À créer" whatever its active flag says.
        l[ProdAssistant::ColCompteProd::Etat] = existe && BooleenEtat(c, "actif") ? PaU("Actif")
                                                : existe                          ? PaU("À activer")
                                                                                  : PaU("À créer");
        // Ticked when the account is already analytic or when the audit sets rec_ana. The two
        // cases look alike in the grid, and the user can clear the tick.
        l[ProdAssistant::ColCompteProd::Analytique] =
            BooleenEtat(c, "estanalytique") || BooleenEtat(c, "rec_ana");
        l[ProdAssistant::ColCompteProd::Role] = TexteEtat(c, "role_pedagogique");
        l[ProdAssistant::ColCompteProd::Existe] = existe;
        l[ProdAssistant::ColCompteProd::Nature] = TexteEtat(c, "nature");
        l[ProdAssistant::ColCompteProd::Parent] = TexteEtat(c, "parentcp");
        l[ProdAssistant::ColCompteProd::Aux] = BooleenEtat(c, "estauxiliaire");
        l[ProdAssistant::ColCompteProd::Let] = BooleenEtat(c, "estlettrable");
        lignes.push_back(std::move(l));
    }
    RemplirGrilleAssistant(FViewComptes, lignes);
    // The vector is reused for the second grid; without this the account rows would come before
    // the category rows, with the wrong number of columns.
    lignes.clear();
    for (const TJsonValue &c : TableauEtat(*FEtat, "catarticles", *FVide)) {
        std::vector<QVariant> l(ProdAssistant::ColCatArtProd::Nombre);
        l[ProdAssistant::ColCatArtProd::Categorie] = TexteEtat(c, "categorie");
        l[ProdAssistant::ColCatArtProd::Stock] = TexteEtat(c, "cp_stock");
        l[ProdAssistant::ColCatArtProd::Achat] = TexteEtat(c, "cp_achat");
        l[ProdAssistant::ColCatArtProd::Vente] = TexteEtat(c, "cp_vente");
        l[ProdAssistant::ColCatArtProd::Variation] = TexteEtat(c, "cp_variation");
        l[ProdAssistant::ColCatArtProd::Conso] = TexteEtat(c, "cp_consommation");
        l[ProdAssistant::ColCatArtProd::Articles] = EntierEtat(c, "nb_articles");
        l[ProdAssistant::ColCatArtProd::Id] = TexteEtat(c, "id");
        l[ProdAssistant::ColCatArtProd::CpDef] = TexteEtat(c, "cpnumero");
        lignes.push_back(std::move(l));
    }
    RemplirGrilleAssistant(FViewCatArticles, lignes);
}

// Rebuilds the three model rows from the audit and the current accounting mode. ProfilModifie
// calls it again when that mode changes, so ticks, journals and accounts changed in this grid are
// then replaced by fresh proposals.
void TFrProdAssistantParametrage::RemplirModeles() {
    // Ids that the library does not hold are skipped, so the pick list offers only models that
    // were found. Without a library it is empty.
    QStringList modeles;
    if (FBiblio)
        for (const QString &id : ProdAssistant::ModelesProposes())
            if (const TJsonValue *m = ComptaAssistant::ModeleParId(*FBiblio, id))
                modeles << TexteEtat(*m, "libelle");
    const TJsonValue &journaux = TableauEtat(*FEtat, "journaux", *FVide);
    FViewModeles->Columns(ProdAssistant::ColModeleProd::ModeleType)->Properties().Items = modeles;
    FViewModeles->Columns(ProdAssistant::ColModeleProd::Journal)->Properties().Items =
        ProdAssistant::ListeJournaux(journaux);

    const TJsonValue &catdocs = TableauEtat(*FEtat, "catdocs", *FVide);
    std::vector<std::vector<QVariant>> lignes;
    // Production, credit note and production charges, in the order the rows are shown. These three
    // types always give a row, even when the dossier has no category for them.
    for (int typex : {9, 28, 15}) {
        const TJsonValue *etat = nullptr;
        for (const TJsonValue &c : catdocs)
            if (EntierEtat(c, "typex") == typex) {
                etat = &c;
                break;
            }
        // An empty object stands in for a category that does not exist, so the reads below need no
        // null test. Being a named object and not a temporary, it lets e refer to either side
        // without copying the audit's entry.
        static const TJsonValue aucun = TJsonValue::object();
        const TJsonValue &e = etat ? *etat : aucun;
        QString categorie = TexteEtat(e, "categorie");
        if (categorie.isEmpty())
            categorie = typex == 9    ? PaU("PRODUCTION")
                        : typex == 28 ? PaU("AVOIR DE PRODUCTION")
                                      : PaU("CHARGES DE PRODUCTION");
        // An existing model is recognised by its label alone; an empty label counts as no model.
        const QString existant = TexteEtat(e, "modele_libelle");
        const bool aModele = !existant.isEmpty();
        // Stays empty when there is no library or the proposed id is not in it. The row is then
        // still ticked for creation, and the check of step 4 asks the user to choose a model.
        QString propose;
        if (FBiblio)
            if (const TJsonValue *m = ComptaAssistant::ModeleParId(
                    *FBiblio, ProdAssistant::ModelePropose(typex, ModeCompta() == 0)))
                propose = TexteEtat(*m, "libelle");
        std::vector<QVariant> l(ProdAssistant::ColModeleProd::Nombre);
        // Ticked just where no model exists. A type 9 row without category or model reads
        // "PRODUCTION (type 9)", ticked, state "À créer"; with an existing inactive model it is
        // unticked and reads "Inactif (existant)".
        l[ProdAssistant::ColModeleProd::Creer] = !aModele;
        l[ProdAssistant::ColModeleProd::Document] = QStringLiteral("%1 (type %2)").arg(categorie).arg(typex);
        l[ProdAssistant::ColModeleProd::ModeleType] = aModele ? existant : propose;
        l[ProdAssistant::ColModeleProd::Journal] = ProdAssistant::JournalPropose(typex, journaux);
        // 611 is a starting proposal that the user may replace or clear. For the other two types
        // the cell stays empty, and the grid's editing handler refuses input in it.
        l[ProdAssistant::ColModeleProd::CompteCharge] = typex == 15 ? QStringLiteral("611") : QString();
        l[ProdAssistant::ColModeleProd::Etat] =
            aModele ? (BooleenEtat(e, "modele_actif") ? PaU("Actif") : PaU("Inactif (existant)"))
                    : PaU("À créer");
        l[ProdAssistant::ColModeleProd::Typex] = typex;
        l[ProdAssistant::ColModeleProd::CatId] = TexteEtat(e, "id");
        l[ProdAssistant::ColModeleProd::HasMod] = aModele;
        lignes.push_back(std::move(l));
    }
    RemplirGrilleAssistant(FViewModeles, lignes);
}

void TFrProdAssistantParametrage::RemplirGroupes() {
    std::vector<std::vector<QVariant>> lignes;
    for (const TJsonValue &g : TableauEtat(*FEtat, "groupes", *FVide)) {
        std::vector<QVariant> l(ProdAssistant::ColGroupeProd::Nombre);
        // The suffix is part of the displayed text, so this cell is not the bare group name and
        // cannot serve as a key.
        l[ProdAssistant::ColGroupeProd::Groupe] =
            TexteEtat(g, "nom") + (BooleenEtat(g, "est_admin") ? PaU(" (Admin)") : QString());
        l[ProdAssistant::ColGroupeProd::Utilisateurs] = EntierEtat(g, "nb_utilisateurs");
        l[ProdAssistant::ColGroupeProd::FichesProd] = BooleenEtat(g, "prod_fiches");
        l[ProdAssistant::ColGroupeProd::DocsProd] = BooleenEtat(g, "prod_docs");
        l[ProdAssistant::ColGroupeProd::RouvrirOF] = BooleenEtat(g, "prod_of_rouvrir");
        l[ProdAssistant::ColGroupeProd::AnalytConsult] = BooleenEtat(g, "analyt_consulter");
        l[ProdAssistant::ColGroupeProd::AnalytVentil] = BooleenEtat(g, "analyt_ventiler");
        l[ProdAssistant::ColGroupeProd::Budgets] = BooleenEtat(g, "analyt_budget");
        lignes.push_back(std::move(l));
    }
    RemplirGrilleAssistant(FViewGroupes, lignes);
}

// ---- cost centres and keys

std::vector<ProdAssistant::TSectionProd> TFrProdAssistantParametrage::Sections() const {
    // The grid is the one place where the sections live while the wizard is open, and this
    // rebuilds the list from it on each call. Changing the result has no effect until
    // EcrireSections writes it back.
    std::vector<ProdAssistant::TSectionProd> l;
    for (int r = 0; r < PaLignes(FViewSections); ++r)
        l.push_back({PaTexte(FViewSections, r, ProdAssistant::ColSection::Code),
                     PaTexte(FViewSections, r, ProdAssistant::ColSection::Libelle),
                     PaTexte(FViewSections, r, ProdAssistant::ColSection::Parent),
                     PaTexte(FViewSections, r, ProdAssistant::ColSection::Nature),
                     PaTexte(FViewSections, r, ProdAssistant::ColSection::UniteOeuvre),
                     PaCoche(FViewSections, r, ProdAssistant::ColSection::Imputable)});
    return l;
}

std::vector<ProdAssistant::TLigneCle> TFrProdAssistantParametrage::LignesCles() const {
    // Rows come back in grid order, which need not be the order of transfer; that is given by the
    // Ordre field of each line. As with Sections(), the result is a copy.
    std::vector<ProdAssistant::TLigneCle> l;
    for (int r = 0; r < PaLignes(FViewCles); ++r)
        l.push_back(
            {CelluleEntier(PaValeur(FViewCles, r, ProdAssistant::ColCle::Ordre)),
             PaTexte(FViewCles, r, ProdAssistant::ColCle::Source),
             PaTexte(FViewCles, r, ProdAssistant::ColCle::CleCode),
             PaTexte(FViewCles, r, ProdAssistant::ColCle::CleLibelle),
             PaTexte(FViewCles, r, ProdAssistant::ColCle::Cible),
             CommercialAssistant::CelluleDecimal(PaValeur(FViewCles, r, ProdAssistant::ColCle::Part), 0)});
    return l;
}

void TFrProdAssistantParametrage::EcrireSections(const std::vector<ProdAssistant::TSectionProd> &ASections) {
    // The values are positional and must follow the ColSection order, because Sections() reads
    // them back by those constants. The pick lists of the key grid are not refreshed here: loading
    // does it at once, while adding or removing a section leaves it to AfficherEtape when step 6
    // opens.
    std::vector<std::vector<QVariant>> lignes;
    for (const ProdAssistant::TSectionProd &s : ASections)
        lignes.push_back({s.Code, s.Libelle, s.Parent, s.Nature, s.UniteOeuvre, s.Imputable});
    RemplirGrilleAssistant(FViewSections, lignes);
}

void TFrProdAssistantParametrage::EcrireCles(const std::vector<ProdAssistant::TLigneCle> &ALignes) {
    // Positional as well: order, source, key code, key label, target, share. A new column needs a
    // place both here and in LignesCles.
    std::vector<std::vector<QVariant>> lignes;
    for (const ProdAssistant::TLigneCle &c : ALignes)
        lignes.push_back({c.Ordre, c.Source, c.CleCode, c.CleLibelle, c.Cible, c.Part});
    // Mutes the grid's value handler during the refill, so callers that want the control line
    // updated run ControlerCles themselves afterwards.
    TDrapeauAssistant chargement(FChargement);
    RemplirGrilleAssistant(FViewCles, lignes);
}

void TFrProdAssistantParametrage::ChargerSections(bool AForce) {
    // FEtat is null after a failed reload; the shared empty array then stands in and leads to the
    // profile's model.
    const TJsonValue &etat = FEtat ? TableauEtat(*FEtat, "sections_centre", *FVide) : *FVide;
    // With AForce the stored sections are ignored, which is what a change of profile needs.
    // Otherwise the dossier's own sections take precedence, and the model serves a dossier that
    // has none.
    if (AForce || etat.empty()) {
        ChargerModeleSections(ProfilIndus());
    } else {
        std::vector<ProdAssistant::TSectionProd> l;
        for (const TJsonValue &s : etat)
            l.push_back({TexteEtat(s, "code"), TexteEtat(s, "libelle"), TexteEtat(s, "parent_code"),
                         TexteEtat(s, "nature"), TexteEtat(s, "unite_oeuvre"), BooleenEtat(s, "imputable")});
        EcrireSections(l);
    }
    // Both branches replace the sections, so the sources and targets offered in the key grid have
    // to be computed again.
    RemplirListesSections();
}

void TFrProdAssistantParametrage::ChargerCles(bool AForce) {
    const TJsonValue &etat = FEtat ? TableauEtat(*FEtat, "repartitions_centre", *FVide) : *FVide;
    // Same rule as for sections, except that the keys are generated from the sections now in the
    // grid. Calling this before ChargerSections would build keys on the previous sections.
    if (AForce || etat.empty()) {
        GenererCles();
        // GenererCles has already refreshed the lists and the control line, so nothing below is
        // needed on this path.
        return;
    }
    std::vector<ProdAssistant::TLigneCle> l;
    // A stored line without an order takes 10, and one without a value takes a share of 0.
    for (const TJsonValue &c : etat)
        l.push_back({EntierEtat(c, "ordre", 10), TexteEtat(c, "source_code"), TexteEtat(c, "cle_code"),
                     TexteEtat(c, "cle_libelle"), TexteEtat(c, "cible_code"),
                     ProdAssistant::DecimalEtat(c, "valeur", 0)});
    EcrireCles(l);
    RemplirListesSections();
    ControlerCles();
}

void TFrProdAssistantParametrage::ChargerModeleSections(int AProfil) {
    EcrireSections(ProdAssistant::ModeleSections(AProfil));
}

// Writes the key set defined for the profile without looking at the grid, so it suits sections
// just loaded from the same profile. GenererCles is the variant that takes the current sections
// into account.
void TFrProdAssistantParametrage::ChargerModeleCles(int AProfil) {
    EcrireCles(ProdAssistant::ModeleCles(AProfil));
    ControlerCles();
}

void TFrProdAssistantParametrage::RemplirListesSections() {
    // Kept in the frame and not just in the columns, because AjouterCleClick builds its new line
    // from the same lists.
    FListes = ProdAssistant::ListesSections(Sections());
    // Before CreateFrame the grid has no columns and asking for one by index would fail. The
    // target lies after the source in a key row, so testing for the target covers both.
    if (FViewCles->ColumnCount() > ProdAssistant::ColCle::Cible) {
        FViewCles->Columns(ProdAssistant::ColCle::Source)->Properties().Items = FListes.Sources;
        FViewCles->Columns(ProdAssistant::ColCle::Cible)->Properties().Items = FListes.Cibles;
    }
}

void TFrProdAssistantParametrage::GenererCles() {
    // Refreshes the lists first, so that the pick lists and the generated lines rest on the same
    // sections. The lines already in the key grid are discarded, not merged.
    RemplirListesSections();
    EcrireCles(ProdAssistant::GenererCles(Sections(), ProfilIndus()));
    ControlerCles();
}

void TFrProdAssistantParametrage::RepartirCle(int AOrdre, const QString &ASource, const QString &ACode,
                                              const QString &ALibelle, const QStringList &ACibles) {
    // Reads the lines, lets the shared routine distribute the source over ACibles, then writes the
    // whole grid back. An edit still open in a cell has to be committed by the caller beforehand.
    std::vector<ProdAssistant::TLigneCle> l = LignesCles();
    ProdAssistant::RepartirCle(l, AOrdre, ASource, ACode, ALibelle, ACibles);
    EcrireCles(l);
}

// Informs without blocking: the user may pass through wrong totals while typing. The check that
// refuses to go on is in ValiderEtape.
void TFrProdAssistantParametrage::ControlerCles() {
    FlbControleCles->setText(ProdAssistant::LigneControleCles(LignesCles()));
}

// Replaces sections and keys together, since the old keys could name sections the model does not
// have. The lists are refreshed in between, so the new keys arrive with matching choices in the
// grid.
void TFrProdAssistantParametrage::ChargerModeleSectionsClick() {
    FViewSections->CommitEdit();
    ChargerModeleSections(ProfilIndus());
    RemplirListesSections();
    ChargerModeleCles(ProfilIndus());
}

void TFrProdAssistantParametrage::AjouterSectionClick() {
    // Sections() reads stored values, so a cell still being typed would lose its text when the
    // rows are rewritten.
    FViewSections->CommitEdit();
    std::vector<ProdAssistant::TSectionProd> l = Sections();
    // With 5 sections in the grid the new one is created with number 6. The list then holds 6
    // entries, so the focus goes to index 5, the row just added.
    l.push_back(ProdAssistant::NouvelleSection(int(l.size()) + 1));
    EcrireSections(l);
    FViewSections->SetFocusedRecordIndex(int(l.size()) - 1);
    FViewSections->setFocus();
}

void TFrProdAssistantParametrage::RetirerSectionClick() {
    FViewSections->CommitEdit();
    const int r = FViewSections->FocusedRecordIndex();
    std::vector<ProdAssistant::TSectionProd> l = Sections();
    // Covers an empty grid and a grid with no focused row. Keys that name the removed section stay
    // as they are, and the pick lists follow when step 6 is shown.
    if (r < 0 || r >= int(l.size()))
        return;
    l.erase(l.begin() + r);
    EcrireSections(l);
}

void TFrProdAssistantParametrage::ChargerModeleClesClick() {
    // Unlike the section reload, this goes through GenererCles, so sections the user added or
    // renamed at step 5 are considered and not just the profile's own.
    FViewCles->CommitEdit();
    GenererCles();
}

void TFrProdAssistantParametrage::AjouterCleClick() {
    FViewCles->CommitEdit();
    // Must come before NouvelleLigneCle, which draws on FListes; sections may have changed since
    // the lists were last computed.
    RemplirListesSections();
    std::vector<ProdAssistant::TLigneCle> l = LignesCles();
    l.push_back(ProdAssistant::NouvelleLigneCle(FListes));
    EcrireCles(l);
    FViewCles->SetFocusedRecordIndex(int(l.size()) - 1);
    FViewCles->setFocus();
    // Needed explicitly, because EcrireCles mutes the handler that would otherwise update the
    // totals.
    ControlerCles();
}

void TFrProdAssistantParametrage::RetirerCleClick() {
    FViewCles->CommitEdit();
    const int r = FViewCles->FocusedRecordIndex();
    std::vector<ProdAssistant::TLigneCle> l = LignesCles();
    // With no focused line nothing is removed and the grid is not rewritten; the control line is
    // refreshed in either case, as the commit above may have changed a share.
    if (r >= 0 && r < int(l.size())) {
        l.erase(l.begin() + r);
        EcrireCles(l);
    }
    ControlerCles();
}

// ---- the suite

void TFrProdAssistantParametrage::Simuler() {
    // During a load the grids are partly filled and a simulation would mix old and new data.
    // Whoever raises the flag calls this again once it is down, as ChargerEtat and ProfilModifie
    // do.
    if (FSuite && !FChargement)
        FSuite->Simuler();
}

void TFrProdAssistantParametrage::ConstruireResume() {
    if (FSuite)
        FSuite->ConstruireResume();
}

void TFrProdAssistantParametrage::TerminerClick() {
    // This class writes nothing to the database itself; the final apply is the suite's work.
    if (FSuite)
        FSuite->Terminer();
    else
        AfficherFonctionnaliteEnMigration(FbtTerminer);
}

void TFrProdAssistantParametrage::MarquerApplique() {
    // From here on the wizard is a report: AfficherEtape hides the navigation, EtapesClick ignores
    // clicks, and FermerClick closes without a question and answers mrOk. Nothing in this class
    // sets the flag back.
    FApplique = true;
    AfficherEtape();
}

// ---- proposals and profile

void TFrProdAssistantParametrage::PreselectionComptesClick() {
    FViewComptes->CommitEdit();
    FViewCatArticles->CommitEdit();
    TGridMemorySource *comptes = SourceAssistant(FViewComptes);
    for (int r = 0; r < PaLignes(FViewComptes); ++r) {
        // The class is the first digit: 601 and 724 get the analytic tick, 31 and 355 keep what
        // they had. Trimming stops a leading space from hiding the digit.
        const QString numero = PaTexte(FViewComptes, r, ProdAssistant::ColCompteProd::Compte).trimmed();
        if (numero.startsWith(QLatin1Char('6')) || numero.startsWith(QLatin1Char('7')))
            comptes->SetValue(r, ProdAssistant::ColCompteProd::Analytique, true);
    }
    // SetValue works on the data source, beneath the view and its editing handlers. The
    // notification is sent once after the loop instead of once per cell.
    comptes->ValuesChanged();
    FchkAnalytClasses67->setChecked(true);
    TGridMemorySource *cats = SourceAssistant(FViewCatArticles);
    for (int r = 0; r < PaLignes(FViewCatArticles); ++r) {
        // The name is trimmed and put in capitals before the lookup, so spaces around it and the
        // case the user chose make no difference.
        const ProdAssistant::TComptesCategorie p = ProdAssistant::ComptesProposes(
            PaTexte(FViewCatArticles, r, ProdAssistant::ColCatArtProd::Categorie).trimmed().toUpper());
        // Pairs each column with the proposal meant for it, so that one test serves the five
        // accounts. The pointers lead into p, which lives as long as this pass of the loop.
        const std::pair<int, const QString *> cellules[] = {
            {ProdAssistant::ColCatArtProd::Stock, &p.Stock},
            {ProdAssistant::ColCatArtProd::Achat, &p.Achat},
            {ProdAssistant::ColCatArtProd::Vente, &p.Vente},
            {ProdAssistant::ColCatArtProd::Variation, &p.Variation},
            {ProdAssistant::ColCatArtProd::Conso, &p.Conso}};
        // A cell is written only if there is a proposal and the cell is empty. An account from the
        // dossier or typed by the user is kept, so pressing the button twice changes nothing more.
        for (const auto &[colonne, valeur] : cellules)
            if (!valeur->isEmpty() && ProdAssistant::CelluleVide(PaValeur(FViewCatArticles, r, colonne)))
                cats->SetValue(r, colonne, *valeur);
    }
    cats->ValuesChanged();
    Prompts::ShowInformation(
        PaU("Les comptes industriels SCF recommandés ont été pré-remplis. Vous pouvez les "
            "ajuster ligne par ligne avant de continuer."));
}

void TFrProdAssistantParametrage::ProfilModifie(QObject *ASender) {
    // Ignores changes made by code, above all the one this method makes itself a few lines below.
    if (FChargement)
        return;
    if (ASender == FcbProfilIndus) {
        {
            // The distribution follows the profile; its own change handler would only simulate.
            TDrapeauAssistant chargement(FChargement);
            // Profile 2, food processing, switches to distribution by quantity, and the other
            // profiles switch to distribution by value. A mode picked earlier is replaced; the
            // user can choose again afterwards.
            FcbModeCharges->setCurrentIndex(ProfilIndus() == 2 ? 1 : 0);
        }
        // Forced on purpose: the sections and keys of the previous profile, stored or edited, give
        // way to the new one's. Sections come first because the keys are generated from them.
        ChargerSections(true);
        ChargerCles(true);
    } else if (ASender == FcbModeCompta && FEtat) {
        // RemplirModeles dereferences the audit, hence the test on FEtat above.
        RemplirModeles();
    }
    Simuler();
}

// ---- navigation

void TFrProdAssistantParametrage::AfficherEtape() {
    const ProdAssistant::TEtapeProd &e = ProdAssistant::Etape(FEtape);
    // Holds back repainting while eight pages and the buttons change, so the user does not see
    // intermediate layouts. It has to be switched on again before the method ends, or the frame
    // would stay frozen.
    setUpdatesEnabled(false);
    for (int i = 0; i < ProdAssistant::NombreEtapes; ++i)
        FGroupes[i]->setVisible(i == FEtape);
    FlbTitre->setText(
        PaU("Étape %1 sur %2 : %3").arg(FEtape + 1).arg(ProdAssistant::NombreEtapes).arg(PaU(e.Titre)));
    FlbAide->setText(FApplique
                         ? PaU("Paramétrage Production & Analytique enregistré avec succès ! Consultez le "
                               "compte rendu et la feuille de route ci-dessous.")
                         : PaU(e.Aide));
    FmemoPedagogie->setPlainText(ProdAssistant::TextePedagogie(FEtape));
    // The first step offers Suivant alone, steps 2 to 7 offer both directions, and step 8 offers
    // Précédent and the apply button. After an apply, just the help and close buttons remain.
    FbtPrecedent->setVisible(FEtape >= 1 && !FApplique);
    FbtSuivant->setVisible(FEtape <= 6 && !FApplique);
    FbtTerminer->setVisible(FEtape == 7 && !FApplique);
    FbtFermer->setText(FApplique ? PaU("Fermer") : PaU("Annuler"));
    FEtapes->setEnabled(!FApplique);
    setUpdatesEnabled(true);
    {
        // Marking the current row emits the same signal as a click; the flag makes EtapesClick
        // ignore it.
        TDrapeauAssistant chargement(FChargement);
        FEtapes->setCurrentRow(FEtape);
    }
    // Sections may have been changed at step 5 since the lists were last built, so they are
    // recomputed each time the key page opens.
    if (FEtape == 5) {
        RemplirListesSections();
        ControlerCles();
    } else if (FEtape == 6) {
        Simuler();
    } else if (FEtape == 7 && !FApplique) {
        // Skipped after an apply, so the page is not overwritten by a summary of what was planned.
        ConstruireResume();
    }
}

void TFrProdAssistantParametrage::MontrerEtape(int AEtape) {
    // No check is made here; AllerEtape does that before calling. Out-of-range values are brought
    // to the nearest step, so -1 shows step 0 and 9 shows step 7.
    FEtape = std::clamp(AEtape, 0, ProdAssistant::NombreEtapes - 1);
    AfficherEtape();
}

void TFrProdAssistantParametrage::AllerEtape(int ACible) {
    // Makes the ends harmless: Précédent on the first step asks for -1 and nothing happens. A
    // click on the step already shown is ignored too.
    if (ACible < 0 || ACible >= ProdAssistant::NombreEtapes || ACible == FEtape)
        return;
    if (ACible > FEtape) {
        // Checks the current step and those jumped over, but not the target. Going from 1 to 4
        // runs the checks of 1, 2 and 3. Going back checks nothing, so a half-completed step can
        // be left that way.
        for (int i = FEtape; i < ACible; ++i) {
            try {
                ValiderEtape(i);
            } catch (...) {
                // Shows the failing step before passing the exception on, so the page behind the
                // warning is the one to correct. A jump can therefore end partway: from 1 to 4
                // with an error in 2, the wizard stops on 2.
                MontrerEtape(i);
                throw;
            }
        }
    }
    MontrerEtape(ACible);
}

void TFrProdAssistantParametrage::Naviguer(bool ASuivant) {
    // A failed check is ordinary input trouble and becomes a warning here. Exceptions of other
    // types pass through to the caller.
    try {
        AllerEtape(ASuivant ? FEtape + 1 : FEtape - 1);
    } catch (const Exception &e) {
        Prompts::ShowWarning(e.Message());
    }
}

void TFrProdAssistantParametrage::EtapesClick() {
    // Drops signals raised by code, clicks after an apply and the -1 that the list reports when no
    // row is selected.
    if (FChargement || FApplique || FEtapes->currentRow() < 0)
        return;
    try {
        AllerEtape(FEtapes->currentRow());
    } catch (const Exception &e) {
        Prompts::ShowWarning(e.Message());
    }
    // Brings the highlight back to the step really shown, so a refused jump does not leave the
    // clicked row marked.
    TDrapeauAssistant chargement(FChargement);
    FEtapes->setCurrentRow(FEtape);
}

void TFrProdAssistantParametrage::FermerClick() {
    // The question is asked only when there may be something to lose: not after an apply, and not
    // on the first step.
    if (!FApplique && FEtape != 0 &&
        Prompts::Confirm(PaU("Quitter l'assistant sans enregistrer le paramétrage ?")) != TPromptResult::Yes)
        return;
    if (TFoBase *w = HostWindow()) {
        // The result is set before closing so that it is in place when the window goes. HostWindow
        // may return null, in which case there is nothing to close.
        w->SetModalResult(FApplique ? mrOk : mrCancel);
        w->close();
    }
}

void TFrProdAssistantParametrage::AideClick() {
    TVelmorAide::Instance().OuvrirPageAide(QLatin1String(PaPageAide));
}

void TFrProdAssistantParametrage::ValiderEtape(int AEtape) {
    // Raises at the first error found and returns quietly otherwise. Steps 0, 6 and 7 have no
    // check of their own. Open cell edits are committed first in each case, or the test would see
    // the value from before the edit.
    switch (AEtape) {
    case 1:
        FViewDocuments->CommitEdit();
        // Rows the user has unticked are not checked, so their category name may stay empty.
        for (int r = 0; r < PaLignes(FViewDocuments); ++r)
            if (PaCoche(FViewDocuments, r, ProdAssistant::ColDocProd::Retenir) &&
                ProdAssistant::CelluleVide(PaValeur(FViewDocuments, r, ProdAssistant::ColDocProd::Categorie)))
                throw Exception(PaU("Type %1 : renseignez un nom de catégorie de document.")
                                    .arg(PaTexte(FViewDocuments, r, ProdAssistant::ColDocProd::Type)));
        if (FchkCatProduction->isChecked() && FedNomCatProduction->text().trimmed().isEmpty())
            throw Exception(
                PaU("Renseignez le nom de la catégorie de fiches de production ou décochez sa création."));
        return;
    case 2:
        FViewCatArticles->CommitEdit();
        for (int r = 0; r < PaLignes(FViewCatArticles); ++r)
            for (int c : {ProdAssistant::ColCatArtProd::Stock, ProdAssistant::ColCatArtProd::Achat,
                          ProdAssistant::ColCatArtProd::Vente, ProdAssistant::ColCatArtProd::Variation,
                          ProdAssistant::ColCatArtProd::Conso}) {
                // A blank account is accepted. For the others just the form of the number is
                // tested, 2 to 20 digits according to the message; whether the account exists in
                // the dossier is not looked up here.
                const QString v = PaTexte(FViewCatArticles, r, c).trimmed();
                if (!v.isEmpty() && !ProdAssistant::NumeroCompteValide(v))
                    throw Exception(
                        PaU("Catégorie « %1 » : numéro de compte invalide (%2). Utilisez 2 à 20 chiffres.")
                            .arg(PaTexte(FViewCatArticles, r, ProdAssistant::ColCatArtProd::Categorie), v));
            }
        return;
    case 3:
        FViewModeles->CommitEdit();
        for (int r = 0; r < PaLignes(FViewModeles); ++r) {
            // A row without the creation tick, or with a model already in the dossier, asks
            // nothing of the user and is skipped.
            if (!PaCoche(FViewModeles, r, ProdAssistant::ColModeleProd::Creer) ||
                PaCoche(FViewModeles, r, ProdAssistant::ColModeleProd::HasMod))
                continue;
            const QString document = PaTexte(FViewModeles, r, ProdAssistant::ColModeleProd::Document);
            if (ProdAssistant::CelluleVide(
                    PaValeur(FViewModeles, r, ProdAssistant::ColModeleProd::ModeleType)))
                throw Exception(
                    PaU("%1 : choisissez un modèle type SCF ou décochez sa création.").arg(document));
            if (ProdAssistant::CelluleVide(PaValeur(FViewModeles, r, ProdAssistant::ColModeleProd::Journal)))
                throw Exception(PaU("%1 : choisissez un journal comptable destinataire.").arg(document));
            // For type 15 the account may be left blank, but a number that is given must be well
            // formed. On the other rows the value is not tested.
            const QString compte =
                PaTexte(FViewModeles, r, ProdAssistant::ColModeleProd::CompteCharge).trimmed();
            if (CelluleEntier(PaValeur(FViewModeles, r, ProdAssistant::ColModeleProd::Typex)) == 15 &&
                !compte.isEmpty() && !ProdAssistant::NumeroCompteValide(compte))
                throw Exception(PaU("Compte de charge de production invalide (%1).").arg(compte));
        }
        return;
    case 4:
        FViewSections->CommitEdit();
        // The tick of the CENTRE axis goes along with the sections, so the routine knows whether
        // that axis is wanted at all.
        ProdAssistant::ValiderSections(Sections(), FchkAxeCentre->isChecked());
        return;
    case 5:
        FViewCles->CommitEdit();
        // Refreshes the visible totals before the blocking check, so the line under the grid
        // agrees with the message the user is about to read.
        ControlerCles();
        ProdAssistant::ValiderCles(Sections(), LignesCles(), FchkAxeCentre->isChecked());
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Window

TFoProdAssistantParametrage::TFoProdAssistantParametrage(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoProdAssistantParametrage"));
    setWindowFlag(Qt::Dialog, true);
    setWindowTitle(PaU("Production avec charges & analytique — assistant de paramétrage"));
    SetFormStyle(fsNormal);
    resize(1220, 760);
    // The base window's own validation button is hidden and loses its default role. Finishing goes
    // through the wizard's apply button, and Enter must not reach a button the user cannot see.
    ItmValider()->SetVisible(false);
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
}

TFrBaseFicheClass TFoProdAssistantParametrage::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrProdAssistantParametrage>();
}

TFrProdAssistantParametrage *TFoProdAssistantParametrage::Cadre() const {
    // Gives null while no frame exists or if the frame is of another class, so callers have to
    // test the result.
    return dynamic_cast<TFrProdAssistantParametrage *>(FFrame);
}

TCustomInfoParams *TFoProdAssistantParametrage::GetInfoParams() {
    // Until the frame is created its parameters do not exist, and the base window's answer is used
    // instead.
    return FFrame ? FFrame->InfoParams() : TFoBase::GetInfoParams();
}

bool TFoProdAssistantParametrage::Executer(QWidget *AOwner) {
    return ExecuterAssistant<TFoProdAssistantParametrage>(AOwner);
}
