/*
 * Fills the last two steps of the wizard: a simulator that computes a sample production batch
 * without writing, and a summary followed by the apply. Construire builds the controls on two
 * pages of the frame and has to run first, since the other methods use those controls. Simuler
 * reads the eight inputs and the frame's key grid, then refills three read-only grids. Terminer
 * checks the steps, turns the frame's grids and boxes into one JSON document, sends it to a single
 * database function and replaces the summary with the report. The choices themselves stay in the
 * frame's controls, so each reading takes their current state.
 */
#include "wizards/FrProdAssistantSuite.h"

#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/editors/NumberEdit.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "platform/theme/Theme.h"
#include "wizards/AssistantsCommun.h"
#include "wizards/CommercialAssistantRapports.h"
#include "wizards/ComptaAssistantTables.h"
#include "wizards/FrProdAssistantParametrage.h"
#include "wizards/ProdAssistantPayload.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace {

// The captions hold accents, bullets and dashes as UTF-8, which QLatin1String would garble; that
// one is kept for plain ASCII names and formats.
QString PsU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// The whole set-up travels in the single parameter p, sent as text and cast to jsonb by the
// server. The answer comes back as text in the first column.
const char *const PsSqlAppliquer = "SELECT public.prod_assistant_appliquer(CAST(:p AS jsonb))::text";

// ARow is a record index of the data controller, the kind DessinerCellule receives in RecordIndex.
QVariant PsValeur(TGridTableView *AView, int ARow, int ACol) {
    return AView->DataController()->Value(ARow, ACol);
}

// Trimming makes a cell of spaces count as empty, which the test on empty accounts in
// ConstruirePayload relies on.
QString PsTexte(TGridTableView *AView, int ARow, int ACol) {
    return PsValeur(AView, ARow, ACol).toString().trimmed();
}

bool PsCoche(TGridTableView *AView, int ARow, int ACol) {
    return CommercialAssistant::CelluleBooleen(PsValeur(AView, ARow, ACol));
}

int PsLignes(TGridTableView *AView) {
    return AView->DataController()->RecordCount();
}

std::string PsStd(const QString &ATexte) {
    return Json::ToStd(ATexte);
}

// Replaces the rows of a read-only grid inside one update.
void PsRemplir(TGridTableView *AView, const std::vector<ProdSimulation::TLigneSimulee> &ALignes) {
    // Only the cells of each simulated line are copied; they must follow the order of
    // ProdSimulation::Colonnes, since the grid's columns are created from it.
    std::vector<std::vector<QVariant>> lignes;
    lignes.reserve(ALignes.size());
    for (const ProdSimulation::TLigneSimulee &l : ALignes)
        lignes.push_back(l.Cellules);
    RemplirGrilleAssistant(AView, lignes);
}

// One input of the simulator: the object name of its field, its caption and the value it shows at
// the start.
struct TPsSaisie {
    const char *Nom, *Libelle;
    double Initiale;
};
// The order is a contract: Construire places the fields by index and Entrees maps index i to the
// i-th member of its own list. Moving a row here without moving it there would feed a quantity
// into an amount.
const TPsSaisie PsSaisies[8] = {
    {"edSimQte1", "PF1 Qté :", 10},
    {"edSimMat1", "Matières PF1 (DA) :", 30000},
    {"edSimChgDir1", "Charges dir. PF1 :", 2000},
    {"edSimQte2", "PF2 Qté :", 30},
    {"edSimMat2", "Matières PF2 (DA) :", 10000},
    {"edSimChgDir2", "Charges dir. PF2 :", 1000},
    {"edSimChgGlob", "Charges globales (type 15) :", 12000},
    {"edSimChgAux", "Indirects Aux/Struct (CENTRE) :", 16000},
};

} // namespace

// The frame owns the suite through a unique_ptr, so the reference kept here lasts as long as the
// suite needs it.
TProdAssistantSuite::TProdAssistantSuite(TFrProdAssistantParametrage &AFrame) : FFrame(AFrame) {}

TProdAssistantSuite::~TProdAssistantSuite() = default;

// Builds one result grid from its column descriptions. The column order must stay that of
// ProdSimulation::Colonnes, because rows are filled and colours chosen by column index; sorting,
// moving and filtering are therefore off.
TGridTableView *TProdAssistantSuite::CreerGrille(const char *ANom, ProdSimulation::TGrille AGrille) {
    // Read-only, whole rows selected, the columns in their place.
    TGridTableView *v = GrilleAssistant(ANom);
    v->OptionsData().Editing = false;
    v->OptionsSelection().CellSelect = false;
    v->OptionsCustomize().ColumnFiltering = false;
    v->OptionsCustomize().ColumnSorting = false;
    v->OptionsCustomize().ColumnMoving = false;
    const std::vector<ProdSimulation::TColonne> &colonnes = ProdSimulation::Colonnes(AGrille);
    for (size_t i = 0; i < colonnes.size(); ++i) {
        const ProdSimulation::TColonne &c = colonnes[i];
        TGridColumn *col = v->CreateColumn();
        // An empty title marks a service column: it exists so that rows can carry an integer, but
        // it is neither shown nor offered in the column chooser.
        const bool cache = *c.Titre == '\0';
        col->SetName(QStringLiteral("%1Col%2").arg(QLatin1String(ANom)).arg(i));
        col->SetCaption(PsU(c.Titre));
        col->SetEditing(false);
        col->Properties().ReadOnly = true;
        col->SetVisible(!cache);
        col->SetVisibleForCustomization(!cache);
        // A hidden column needs no width, format or alignment, so the rest of the loop is skipped.
        if (cache) {
            col->SetValueType(TGridValueType::Integer);
            continue;
        }
        col->SetWidth(c.Largeur);
        // A display format means a numeric column: the cells hold real numbers, right-aligned and
        // formatted only for display. Without a format the cells are text.
        if (*c.Format != '\0') {
            col->SetValueType(TGridValueType::Float);
            col->SetDisplayFormat(QLatin1String(c.Format));
            col->SetAlignment(TGridAlign::Right);
        } else {
            col->SetValueType(TGridValueType::String);
        }
        // Right-aligns the header and also the cells, which matters for text columns that carry
        // already formatted amounts.
        if (c.EnteteDroite) {
            col->SetHeaderAlignment(TGridAlign::Right);
            col->SetAlignment(TGridAlign::Right);
        }
    }
    v->OptionsChanged();
    v->Table()->horizontalHeader()->setStretchLastSection(true);
    // The handler captures the suite and the grid kind, so it must not run once the suite is
    // destroyed.
    v->OnCustomDrawCell = [this, AGrille](TGridTableView *AView, TGridCellDrawInfo &AInfo) {
        DessinerCellule(AView, AGrille, AInfo);
    };
    return v;
}

// Colours one cell from the style number of its row, its column and its text. Selected and focused
// cells return early and keep the grid's own highlight, which the style colours would hide.
void TProdAssistantSuite::DessinerCellule(TGridTableView *AView, ProdSimulation::TGrille AGrille,
                                          TGridCellDrawInfo &AInfo) {
    if (AInfo.Selected || AInfo.Focused || !AInfo.Column || AInfo.RecordIndex < 0)
        return;
    // The last column described for the grid holds the style number of the row, so a new column
    // has to be added before it, not after.
    const int colStyle = int(ProdSimulation::Colonnes(AGrille).size()) - 1;
    // An empty style cell converts to 0.
    const int style = PsValeur(AView, AInfo.RecordIndex, colStyle).toInt();
    int colonne = -1;
    for (int i = 0; i < AView->ColumnCount(); ++i)
        if (AView->Columns(i) == AInfo.Column)
            colonne = i;
    // The dark or light variant is picked at each draw from the current theme's content colour, so
    // a theme change needs no rebuilding of the grids. The index stays -1 if the column is not
    // found in the view.
    const ProdSimulation::TCouleurs c =
        ProdSimulation::CouleursCellule(AGrille, style, colonne, AInfo.Text,
                                        ProdSimulation::AffichageSombre(Theme::CouleursParDefaut().Content));
    // An invalid colour means no opinion: the grid's own colour stays. Bold has no such neutral
    // value and is set on each styled cell.
    if (c.Fond.isValid())
        AInfo.Background = c.Fond;
    if (c.Texte.isValid())
        AInfo.TextColor = c.Texte;
    AInfo.Font.setBold(c.Gras);
}

void TProdAssistantSuite::Construire(QWidget *APageSimulateur, QWidget *APageResume) {
    // Step 7: the inputs, the button and the synthesis above the three tabs.
    auto *page = new QVBoxLayout(APageSimulateur);
    page->setContentsMargins(0, 0, 0, 0);
    auto *intro =
        new QLabel(PsU("Atelier de démonstration chiffrée (sans écriture en base) : saisissez un exemple "
                       "de lot et cliquez sur Recalculer la simulation."));
    intro->setWordWrap(true);
    page->addWidget(intro);
    auto *groupe = new QGroupBox(PsU("Données de test du lot de production"));
    groupe->setObjectName(QStringLiteral("grpSimDonnees"));
    auto *grille = new QGridLayout(groupe);
    for (int i = 0; i < 8; ++i) {
        auto *e = new TCalcEdit;
        e->setObjectName(QLatin1String(PsSaisies[i].Nom));
        e->SetDisplayFormat(QStringLiteral(",0.##"));
        // The initial value is set before the change handler is attached; otherwise building the
        // fields would start a simulation while the result grids do not exist yet.
        e->SetValue(PsSaisies[i].Initiale);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(72);
        e->OnEditValueChanged = [this](TNumberEdit *) { TraiterAction([this] { SimulerClick(); }); };
        FEdits[i] = e;
        // Three captions and edits a row: one product a row, then the charges and the button.
        const int rang = i < 6 ? i / 3 : 2, colonne = i < 6 ? i % 3 : i - 6;
        auto *lib = new QLabel(PsU(PsSaisies[i].Libelle));
        lib->setBuddy(e);
        // Each field takes two grid columns. Index 4 gives row 1, pair 1, so its caption is in
        // column 2 and its edit in column 3. Index 7 gives row 2, pair 1, which leaves columns 4
        // and 5 of that row to the button.
        grille->addWidget(lib, rang, colonne * 2);
        grille->addWidget(e, rang, colonne * 2 + 1);
    }
    FbtSimuler = new QPushButton(PsU("Recalculer la simulation"));
    FbtSimuler->setObjectName(QStringLiteral("btSimuler"));
    FbtSimuler->setToolTip(
        PsU("Recalculer immédiatement la comparaison Valeur vs Quantité, votre cascade analytique "
            "et les écritures SCF"));
    // Without this, Enter typed in a field of a dialog could press the button as its default.
    FbtSimuler->setAutoDefault(false);
    // The button is also the context object of the connection, so the handler is dropped along
    // with it.
    QObject::connect(FbtSimuler, &QPushButton::clicked, FbtSimuler,
                     [this] { TraiterAction([this] { SimulerClick(); }); });
    grille->addWidget(FbtSimuler, 2, 4, 1, 2);
    page->addWidget(groupe);
    FlbSynthese = new QLabel;
    FlbSynthese->setObjectName(QStringLiteral("lbSynthese"));
    FlbSynthese->setWordWrap(true);
    QFont gras = FlbSynthese->font();
    gras.setBold(true);
    FlbSynthese->setFont(gras);
    page->addWidget(FlbSynthese);
    FOnglets = new QTabWidget;
    FOnglets->setObjectName(QStringLiteral("pcSimulation"));
    FViewCouts = CreerGrille("gridSimCouts", ProdSimulation::TGrille::Couts);
    FViewCascade = CreerGrille("gridSimCascade", ProdSimulation::TGrille::Cascade);
    FViewEcritures = CreerGrille("gridSimEcritures", ProdSimulation::TGrille::Ecritures);
    // The doubled ampersand shows as a single one; a lone ampersand in a tab title would be taken
    // as a shortcut mark.
    FOnglets->addTab(FViewCouts, PsU("1. Coût de revient && CUMP (Valeur vs Quantité)"));
    FOnglets->addTab(FViewCascade, PsU("2. Déversement analytique en cascade (CENTRE)"));
    FOnglets->addTab(FViewEcritures, PsU("3. Écritures comptables SCF générées"));
    page->addWidget(FOnglets, 1);

    // Step 8: the summary, then the report once applied.
    auto *resume = new QVBoxLayout(APageResume);
    resume->setContentsMargins(0, 0, 0, 0);
    auto *titre = new QLabel(PsU("Synthèse avant application / Compte rendu d'exécution"));
    titre->setFont(gras);
    resume->addWidget(titre);
    // This one memo serves twice: ConstruireResume writes the summary there and Terminer
    // overwrites it with the report.
    FmemoResume = new QPlainTextEdit;
    FmemoResume->setObjectName(QStringLiteral("memoResume"));
    FmemoResume->setReadOnly(true);
    resume->addWidget(FmemoResume);
}

// Gathers the inputs through a list of pointers in the order of PsSaisies: index 3, the PF2
// quantity, lands in Qte2, and index 7 in ChgAux.
ProdSimulation::TEntrees TProdAssistantSuite::Entrees() const {
    ProdSimulation::TEntrees e;
    double *champs[8] = {&e.Qte1, &e.Mat1, &e.ChgDir1, &e.Qte2, &e.Mat2, &e.ChgDir2, &e.ChgGlob, &e.ChgAux};
    for (int i = 0; i < 8; ++i)
        *champs[i] = FEdits[i]->Value();
    return e;
}

// Reads the key grid for both the simulation and the payload, so the two interpret a row alike. It
// does not commit a cell being edited: the callers do that first.
std::vector<ProdAssistant::TLigneCle> TProdAssistantSuite::LignesCles() const {
    TGridTableView *v = FFrame.ViewCles();
    std::vector<ProdAssistant::TLigneCle> l;
    for (int r = 0; r < PsLignes(v); ++r)
        l.push_back(ProdSimulation::LireLigneCle(
            PsValeur(v, r, ProdAssistant::ColCle::Ordre), PsValeur(v, r, ProdAssistant::ColCle::Source),
            PsValeur(v, r, ProdAssistant::ColCle::CleCode), PsValeur(v, r, ProdAssistant::ColCle::CleLibelle),
            PsValeur(v, r, ProdAssistant::ColCle::Cible), PsValeur(v, r, ProdAssistant::ColCle::Part)));
    return l;
}

// Entry point of the button and of every input change. Nothing is computed while the frame is
// loading, when its grids may be half filled; a direct call to Simuler does not have this guard.
void TProdAssistantSuite::SimulerClick() {
    if (!FFrame.Chargement())
        Simuler();
}

void TProdAssistantSuite::Simuler() {
    // Commits the cell still being typed, or the simulation would use its former value.
    FFrame.ViewCles()->CommitEdit();
    // Only index 0 selects mode 0; any other index, including -1 for no selection, runs as mode 1.
    const ProdSimulation::TResultat r =
        ProdSimulation::Simuler(Entrees(), FFrame.cbModeCharges()->currentIndex() == 0 ? 0 : 1, LignesCles());
    FlbSynthese->setText(r.Synthese);
    PsRemplir(FViewCouts, r.Couts);
    PsRemplir(FViewCascade, r.Cascade);
    PsRemplir(FViewEcritures, r.Ecritures);
}

// Builds the summary from the controls as they stand, without writing anything. It has to be
// called again after a change, since the text does not follow the grids.
void TProdAssistantSuite::ConstruireResume() {
    TGridTableView *docs = FFrame.ViewDocuments();
    // Counts only what the apply would add: a category that is kept but already exists is left
    // out. With five rows kept, two of them existing, the summary says 3.
    int nouvellesCategories = 0;
    for (int r = 0; r < PsLignes(docs); ++r)
        if (PsCoche(docs, r, ProdAssistant::ColDocProd::Retenir) &&
            !PsCoche(docs, r, ProdAssistant::ColDocProd::Existe))
            ++nouvellesCategories;
    // Accounts have no choice column in this test: each row not marked as existing counts as one
    // to create.
    int comptes = 0;
    for (int r = 0; r < PsLignes(FFrame.ViewComptes()); ++r)
        if (!PsCoche(FFrame.ViewComptes(), r, ProdAssistant::ColCompteProd::Existe))
            ++comptes;
    TGridTableView *modeles = FFrame.ViewModeles();
    int nouveauxModeles = 0;
    for (int r = 0; r < PsLignes(modeles); ++r)
        if (PsCoche(modeles, r, ProdAssistant::ColModeleProd::Creer) &&
            !PsCoche(modeles, r, ProdAssistant::ColModeleProd::HasMod))
            ++nouveauxModeles;
    ProdPayload::TAxesCoches axes;
    axes.Production = FFrame.chkAxeProd()->isChecked();
    axes.CatProd = FFrame.chkAxeCatProd()->isChecked();
    axes.Centre = FFrame.chkAxeCentre()->isChecked();
    axes.Magasin = FFrame.chkAxeMagasin()->isChecked();
    axes.Bloquant = FFrame.chkAxeBloquant()->isChecked();

    QStringList l;
    // Where several texts are given to one arg call they are replaced in a single pass, so a
    // category name or mask typed by the user that contains something like %4 is shown as typed
    // instead of being substituted again.
    l << PsU("RÉSUMÉ DU PARAMÉTRAGE À APPLIQUER :") << QString(60, QLatin1Char('-'))
      << PsU("• Profil choisi : %1").arg(FFrame.cbProfilIndus()->currentText())
      << PsU("• Mode de répartition des charges de production : %1")
             .arg(FFrame.cbModeCharges()->currentText())
      << PsU("• Chaîne documentaire : %1 nouvelle(s) catégorie(s) de documents, liaisons 22/26/27/28 (%2), "
             "fiche de "
             "production « %3 » (%4).")
             .arg(nouvellesCategories)
             .arg(FFrame.chkLiaisons()->isChecked() ? PsU("vérifiées/créées") : PsU("ignorées"),
                  FFrame.edNomCatProduction()->text().trimmed(),
                  FFrame.edMasqueCatProduction()->text().trimmed())
      << PsU("• Plan SCF industriel : %1 compte(s) à créer, activation et suivi analytique%2.")
             .arg(comptes)
             .arg(FFrame.chkAnalytClasses67()->isChecked() ? PsU(" sur toutes les classes 6 et 7")
                                                           : QString())
      << PsU("• Journaux & Modèles SCF : %1 modèle(s) à créer (%2)%3.")
             .arg(nouveauxModeles)
             .arg(FFrame.chkActiverModeles()->isChecked() ? PsU("activés immédiatement")
                                                          : PsU("inactifs à tester d'abord"),
                  FFrame.chkCreerJournaux()->isChecked()
                      ? PsU(" + création des journaux manquants (JSTOCK/JACHAT/JOD)")
                      : QString())
      << PsU("• Axes analytiques : %1 (%2).")
             .arg(ProdPayload::CodesAxes(axes),
                  axes.Bloquant ? PsU("mode Bloquer strict") : PsU("mode Avertir souple recommandé"));
    // Sections and keys are mentioned only with the CENTRE axis checked, the same condition under
    // which ConstruirePayload sends them.
    if (axes.Centre)
        l << PsU("• Centres de coûts (CENTRE) : %1 section(s) hiérarchique(s), %2 ligne(s) de clés & "
                 "déversements en "
                 "cascade%3.")
                 .arg(PsLignes(FFrame.ViewSections()))
                 .arg(PsLignes(FFrame.ViewCles()))
                 .arg(FFrame.chkDefautsComptes()->isChecked()
                          ? PsU(" + imputations par défaut sur 607/615/622/626")
                          : QString());
    l << QString() << PsU("Aucune donnée n'a encore été modifiée dans le dossier.")
      << PsU("Cliquez sur « Appliquer le paramétrage » pour tout exécuter en une seule transaction "
             "atomique.");
    FmemoResume->setPlainText(l.join(QStringLiteral("\r\n")));
}

// Turns the whole wizard into the JSON document expected by the database function. The key names
// are the contract with that function, so renaming one here requires the same change there.
// Although const, it commits pending edits in the grids.
TJsonValue TProdAssistantSuite::ConstruirePayload() const {
    // Values are read from the data controllers, so a cell still open for editing in any of the
    // six grids has to be committed before the first read.
    for (TGridTableView *v : {FFrame.ViewDocuments(), FFrame.ViewComptes(), FFrame.ViewCatArticles(),
                              FFrame.ViewModeles(), FFrame.ViewSections(), FFrame.ViewCles()})
        v->CommitEdit();
    TJsonValue p = TJsonValue::object();
    p["mode_charges"] = FFrame.cbModeCharges()->currentIndex();
    const int stock = FFrame.cbCatStock()->currentIndex();
    // With no selection the index is -1; the key catstock_id is then left out rather than sent
    // empty.
    if (stock >= 0 && stock < FFrame.IdCatStocks().size())
        p["catstock_id"] = PsStd(FFrame.IdCatStocks().at(stock));
    p["creer_liaisons"] = FFrame.chkLiaisons()->isChecked();
    p["simuler_deversement"] = true;

    TGridTableView *docs = FFrame.ViewDocuments();
    p["catdocs"] = TJsonValue::array();
    // Rows that are not kept are sent too, with retenir false; the production category below
    // follows the same rule.
    for (int r = 0; r < PsLignes(docs); ++r) {
        TJsonValue e = TJsonValue::object();
        e["retenir"] = PsCoche(docs, r, ProdAssistant::ColDocProd::Retenir);
        e["typex"] = CommercialAssistant::CelluleEntier(PsValeur(docs, r, ProdAssistant::ColDocProd::Typex));
        e["id"] = PsStd(PsTexte(docs, r, ProdAssistant::ColDocProd::Id));
        e["categorie"] = PsStd(PsTexte(docs, r, ProdAssistant::ColDocProd::Categorie));
        e["fmtcode"] = PsStd(PsTexte(docs, r, ProdAssistant::ColDocProd::Masque));
        e["flgtva"] = PsCoche(docs, r, ProdAssistant::ColDocProd::Tva);
        e["lier_stock"] = PsCoche(docs, r, ProdAssistant::ColDocProd::Stock);
        p["catdocs"].push_back(std::move(e));
    }
    TJsonValue catprod = TJsonValue::object();
    catprod["retenir"] = FFrame.chkCatProduction()->isChecked();
    catprod["categorie"] = PsStd(FFrame.edNomCatProduction()->text().trimmed());
    catprod["fmtcode"] = PsStd(FFrame.edMasqueCatProduction()->text().trimmed());
    p["catproduction"] = std::move(catprod);

    TGridTableView *comptes = FFrame.ViewComptes();
    p["comptes_indus"] = TJsonValue::array();
    // Existing accounts are sent along with the new ones, because the row also carries the
    // auxiliary, lettering and analytic flags.
    for (int r = 0; r < PsLignes(comptes); ++r) {
        TJsonValue e = TJsonValue::object();
        e["cpnumero"] = PsStd(PsTexte(comptes, r, ProdAssistant::ColCompteProd::Compte));
        e["libcompte"] = PsStd(PsTexte(comptes, r, ProdAssistant::ColCompteProd::Libelle));
        e["nature"] = PsStd(PsTexte(comptes, r, ProdAssistant::ColCompteProd::Nature));
        e["parentcp"] = PsStd(PsTexte(comptes, r, ProdAssistant::ColCompteProd::Parent));
        e["estauxiliaire"] = PsCoche(comptes, r, ProdAssistant::ColCompteProd::Aux);
        e["estlettrable"] = PsCoche(comptes, r, ProdAssistant::ColCompteProd::Let);
        e["estanalytique"] = PsCoche(comptes, r, ProdAssistant::ColCompteProd::Analytique);
        p["comptes_indus"].push_back(std::move(e));
    }
    // The key is present only when the box is checked.
    if (FFrame.chkAnalytClasses67()->isChecked())
        p["activer_analytique_classes"] = TJsonValue::array({"6", "7"});

    TGridTableView *cats = FFrame.ViewCatArticles();
    p["catarticles"] = TJsonValue::array();
    for (int r = 0; r < PsLignes(cats); ++r) {
        const QString stockCpt = PsTexte(cats, r, ProdAssistant::ColCatArtProd::Stock),
                      achat = PsTexte(cats, r, ProdAssistant::ColCatArtProd::Achat),
                      vente = PsTexte(cats, r, ProdAssistant::ColCatArtProd::Vente),
                      variation = PsTexte(cats, r, ProdAssistant::ColCatArtProd::Variation),
                      conso = PsTexte(cats, r, ProdAssistant::ColCatArtProd::Conso);
        // The texts are trimmed, so their concatenation is empty only when all five accounts are.
        // A category with just a stock account is still sent, with empty strings for the other
        // four; the default account alone does not keep a row.
        if ((stockCpt + achat + vente + variation + conso).isEmpty())
            continue;
        TJsonValue e = TJsonValue::object();
        e["id"] = PsStd(PsTexte(cats, r, ProdAssistant::ColCatArtProd::Id));
        e["cpnumero"] = PsStd(ProdPayload::CompteCategorie(
            PsTexte(cats, r, ProdAssistant::ColCatArtProd::CpDef), vente, achat, stockCpt));
        e["cp_stock"] = PsStd(stockCpt);
        e["cp_achat"] = PsStd(achat);
        e["cp_vente"] = PsStd(vente);
        e["cp_variation"] = PsStd(variation);
        e["cp_consommation"] = PsStd(conso);
        // A single box of the step governs all categories, so its value is repeated in each entry.
        e["propager_articles_vides"] = FFrame.chkPropagerArticles()->isChecked();
        p["catarticles"].push_back(std::move(e));
    }
    // Unlike the optional keys above, this one is present in both cases, as an empty array when no
    // journal is to be created.
    p["journaux_creer"] =
        FFrame.chkCreerJournaux()->isChecked() ? ProdPayload::JournauxCreer() : TJsonValue::array();

    TGridTableView *modeles = FFrame.ViewModeles();
    p["modeles_creer"] = TJsonValue::array();
    for (int r = 0; r < PsLignes(modeles); ++r) {
        // Only rows ticked for creation that have no model yet go further, the same test as the
        // count in the summary.
        if (!PsCoche(modeles, r, ProdAssistant::ColModeleProd::Creer) ||
            PsCoche(modeles, r, ProdAssistant::ColModeleProd::HasMod))
            continue;
        // The grid holds just the label of the model; its lines come from the library. When the
        // library is null or has no such label, the row is skipped, since there would be no lines
        // to send.
        const TJsonValue *modele =
            FFrame.Biblio()
                ? ComptaAssistant::ModeleParLibelle(
                      *FFrame.Biblio(), PsTexte(modeles, r, ProdAssistant::ColModeleProd::ModeleType))
                : nullptr;
        if (!modele)
            continue;
        const int typex =
            CommercialAssistant::CelluleEntier(PsValeur(modeles, r, ProdAssistant::ColModeleProd::Typex));
        TJsonValue e = TJsonValue::object();
        // The label joins the document name and the library label. The default given to value
        // covers a model without a libelle, which then leaves the document name and the dash.
        e["libelle"] = PsStd(PsValeur(modeles, r, ProdAssistant::ColModeleProd::Document).toString() +
                             PsU(" — ") + Json::FromStd(modele->value("libelle", std::string())));
        e["categorie_id"] = PsStd(PsTexte(modeles, r, ProdAssistant::ColModeleProd::CatId));
        e["typex"] = typex;
        e["journal_code"] = PsStd(PsTexte(modeles, r, ProdAssistant::ColModeleProd::Journal).toUpper());
        e["actif"] = FFrame.chkActiverModeles()->isChecked();
        // The charge account chosen in the row is passed on for type 15 only; for other types an
        // empty text is passed, whatever the cell holds.
        e["lignes"] = ProdPayload::LignesModele(
            *modele,
            typex == 15 ? PsTexte(modeles, r, ProdAssistant::ColModeleProd::CompteCharge) : QString());
        p["modeles_creer"].push_back(std::move(e));
    }

    ProdPayload::TAxesCoches axes;
    axes.Production = FFrame.chkAxeProd()->isChecked();
    axes.CatProd = FFrame.chkAxeCatProd()->isChecked();
    axes.Centre = FFrame.chkAxeCentre()->isChecked();
    axes.Magasin = FFrame.chkAxeMagasin()->isChecked();
    axes.Bloquant = FFrame.chkAxeBloquant()->isChecked();
    p["axes"] = ProdPayload::Axes(axes);

    p["sections"] = TJsonValue::array();
    ProdPayload::TClesRepartitions cles;
    TJsonValue defauts = TJsonValue::array();
    // Without the CENTRE axis, sections and default accounts go out as empty arrays and the keys
    // as a freshly constructed structure, even if the grids still hold rows.
    if (axes.Centre) {
        const std::vector<ProdAssistant::TSectionProd> sections = FFrame.Sections();
        for (const ProdAssistant::TSectionProd &s : sections) {
            TJsonValue e = TJsonValue::object();
            e["axe_code"] = "CENTRE";
            // Code and parent get the same trimming and upper case, so a child typed under "atel"
            // still matches the section "ATEL".
            e["code"] = PsStd(s.Code.trimmed().toUpper());
            e["libelle"] = PsStd(s.Libelle.trimmed());
            e["parent_code"] = PsStd(s.Parent.trimmed().toUpper());
            e["nature"] = PsStd(s.Nature.trimmed().toLower());
            e["unite_oeuvre"] = PsStd(s.UniteOeuvre.trimmed());
            e["imputable"] = s.Imputable;
            e["actif"] = true;
            p["sections"].push_back(std::move(e));
        }
        cles = ProdPayload::ClesEtRepartitions(LignesCles());
        // The defaults are derived from the sections just read, so they depend on the axis as well
        // as on their own box.
        if (FFrame.chkDefautsComptes()->isChecked())
            defauts = ProdPayload::DefautsComptes(sections);
    }
    p["cles"] = std::move(cles.Cles);
    p["repartitions"] = std::move(cles.Repartitions);
    p["defauts_comptes"] = std::move(defauts);
    return p;
}

// The exact text given to the parameter p. It is rebuilt from the controls at each call.
QString TProdAssistantSuite::TexteEnvoye() const {
    return Json::Dump(ConstruirePayload(), -1, true);
}

// Applies the set-up in order: checks, payload, execution, report, lock. Every failure shows a
// message and returns before the lock, so the user can correct the input and try again.
void TProdAssistantSuite::Terminer() {
    // One apply per opening of the window.
    if (FFrame.Applique())
        return;
    // Checks indexes 0 to 6; index 7 is the summary itself. The user may have gone back and
    // changed something since a step was passed, so all are checked again.
    for (int i = 0; i <= 6; ++i) {
        try {
            FFrame.ValiderEtape(i);
        } catch (const Exception &e) {
            // Shows the failing step before the message, so the user sees the fields concerned
            // behind it. MontrerEtape checks nothing itself, so it cannot fail again on the same
            // rule.
            FFrame.MontrerEtape(i);
            Prompts::ShowError(e.Message());
            return;
        }
    }
    QString reponse;
    try {
        // Built inside the try so that an exception raised while reading the grids is logged and
        // shown like a database error.
        const QString payload = TexteEnvoye();
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(QLatin1String(PsSqlAppliquer), true);
        if (!q->IsPrepared())
            q->Prepare();
        TKvPgParam *param = q->Params().FindParam(QStringLiteral("p"));
        // Adds the parameter when the prepared query does not list it, so the value can be set in
        // both cases.
        if (!param)
            param = q->Params().GetOrAddParam(QStringLiteral("p"));
        param->SetAsString(payload);
        q->Execute();
        // With no row returned, the answer stays empty and LireRapport receives an empty text.
        if (q->RecordCount() > 0)
            reponse = q->AsString(0);
        q->Close();
    } catch (const Exception &e) {
        // The log receives the exception itself, while the user sees the wording
        // MessageUtilisateur derives from it.
        ErrorSink::Journaliser(e, QStringLiteral("prod_assistant_appliquer"));
        Prompts::ShowError(MessageUtilisateur(e));
        return;
    }
    FmemoResume->setPlainText(ProdPayload::TexteApresApplication(ProdPayload::LireRapport(reponse)));
    // Reached only when the query and the reading of its report raised nothing; from then on the
    // test at the top of the method refuses a second apply.
    FFrame.MarquerApplique();
}

namespace {
// A static object registers the factory, so the frame can obtain a suite through
// IProdAssistantSuite without depending on this class. Each call creates a new suite bound to the
// frame it receives, and the caller owns it.
const TInscription gInscriptionProdAssistantSuite([] {
    InstallerProdAssistantSuite(
        [](TFrProdAssistantParametrage &AFrame) -> std::unique_ptr<IProdAssistantSuite> {
            return std::make_unique<TProdAssistantSuite>(AFrame);
        });
});
} // namespace
