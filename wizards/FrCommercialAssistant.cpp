/*
 * Drives a nine-step wizard that proposes a commercial set-up for a business profile, lets the
 * user edit it in grids and fields, and applies it to the open dossier or to a database it
 * creates. Initialiser loads the report library and the audit of the open dossier, then
 * ProposerProfil fills the pages from the tables of the CommercialAssistant namespace. The widgets
 * hold the working data: validation, summary and payload read them directly. TerminerClick
 * validates the steps, sends one JSON payload to a PostgreSQL function and then installs the
 * ticked reports. FChargement silences the change handlers during programmatic filling, and
 * FEnCours blocks a second run.
 */
#include "wizards/FrCommercialAssistant.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/FrameRoutines.h"
#include "kit/KvUserAccessHelpers.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/editors/SaisieDate.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"
#include "wizards/AssistantsCommun.h"
#include "wizards/CommercialAssistantRapports.h"
#include "wizards/CommercialAssistantTables.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace CommercialAssistant;

namespace {

// The literals of this file hold accented French text, so captions go through fromUtf8 whatever
// the locale of the machine. Object names use QLatin1String instead and must stay plain ASCII.
QString AsU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// Returns the audit of the connected dossier as one JSON value. ChargerEtat expects one row whose
// first column is an object with members such as exercice, entreprise, score and niveau, and the
// arrays searched for existing categories.
const char *const AsSqlEtat = "SELECT public.commercial_assistant_etat()";
const char *const AsPageAide = "guides/assistant-commercial";

// Texts of one step: Liste is the line of the step list, Titre goes into the heading, Groupe
// becomes the object name of the page, Aide is the short text under the heading and Texte fills
// the explanation memo.
struct TEtapeAssistant {
    const char *Liste;
    const char *Titre;
    const char *Groupe;
    const char *Aide;
    const char *Texte; // lines separated by \n
};

// The position in this array is the step number used everywhere else: the row of the list, the
// index in the page stack, the case in ValiderEtape and the value of FEtape. Adding or moving a
// step therefore also means changing the page construction, the bound 8 in the navigation, the
// tests on steps 6 and 8, and the 9 of the heading.
const TEtapeAssistant AsEtapes[9] = {
    {"1. Mode et type de gestion", "Mode de création et activité de l'entreprise", "grpProfil",
     "Préparez le dossier ouvert ou créez un nouveau dossier PostgreSQL prêt à l'emploi. Choisissez votre "
     "activité "
     "(Négoce, Détail, Importation, Services, Location, Fabrication, Transformation, Production "
     "industrielle, "
     "Restauration, BTP/Atelier ou Sur mesure) : les 7 étapes suivantes se pré-remplissent automatiquement.",
     "POURQUOI CET ASSISTANT ?\n"
     "Un dossier neuf créé par VELMOR7 ne contient que le socle technique minimal. Cet assistant met en "
     "place en "
     "une fois toute votre structure commerciale et de fabrication / transformation / production.\n"
     "\n"
     "ACTIVITÉS PRISES EN CHARGE :\n"
     "• Commerce : Négoce, Détail/Comptoir, Importation, Services, Location & Maintenance.\n"
     "• Industrie & Atelier : Fabrication/Assemblage (1 PF ← N MP), Transformation/Découpe (N PF ← 1 MP), "
     "Production industrielle (N ↔ N), Restauration/Boulangerie (production auto à la vente), "
     "BTP/Atelier/Garage.\n"
     "\n"
     "ASSISTANTS COMPLÉMENTAIRES :\n"
     "La Comptabilité SCF, la Paie/RH et l'analytique avancée (sections/clés de répartition) restent "
     "accessibles "
     "via leurs assistants dédiés."},
    {"2. Documents et liaisons", "Types de documents (commerce & production) et liaisons", "grpDocuments",
     "Sélectionnez et personnalisez vos catégories de documents (ventes, achats, importation, "
     "location/maintenance, composition, ordre de fabrication, fabrication/transformation/production, "
     "charges), "
     "leurs formats, leurs liaisons et la fiche de production.",
     "CHAÎNE DOCUMENTAIRE :\n"
     "Chaque document possède un type métier (Vente, Avoir, Achat, Commande, Importation, Location, "
     "Maintenance, "
     "Composition, Ordre de fabrication, Production, Charges).\n"
     "\n"
     "MODES DE TRANSFORMATION (TYPEPROD) :\n"
     "• 1 — Fabrication / Assemblage : 1 produit fini à partir de plusieurs matières.\n"
     "• 2 — Transformation / Découpe : plusieurs produits à partir d'1 matière.\n"
     "• 3 — Production industrielle : plusieurs produits et plusieurs matières.\n"
     "\n"
     "Les liaisons automatiques (BC→BL→FV, Composition→OF→Production, Charges→Achats/Import/Production) "
     "évitent "
     "les doubles écritures."},
    {"3. Articles, TVA et tarifs", "Articles (familles), TVA et tarifs de vente", "grpArticlesTarifs",
     "Activez les taux de TVA (0 %, 9 %, 19 %), vos familles d'articles (marchandises, produits finis, "
     "semi-finis, matières premières, emballages, charges de production, rebuts, prestations...) et vos "
     "grilles "
     "tarifaires.",
     "ARTICLES, TVA & TARIFS :\n"
     "• Type 1 (Produit fini) & Type 3 (Semi-fini) : produits fabriqués / transformés (stockables et "
     "vendables).\n"
     "• Type 4 (Matière première) : matières, ingrédients et emballages consommés en production.\n"
     "• Type 5 (Charge production) & Type 16 (Déchet / Rebut) : frais directs et sous-produits/chutes.\n"
     "• Type 2 (Revente), Type 6 (Consommable), Type 7 (Prestation), Type 8 (Investissement), Type 9 "
     "(Location), "
     "Type 10 (Maintenance), Type 15 (Article composé)."},
    {"4. Catégories de tiers", "Catégories de tiers (clients, fournisseurs et sous-traitants)", "grpTiers",
     "Configurez vos catégories de tiers (clients grossistes/détaillants/entreprises, fournisseurs "
     "locaux/matières/étrangers, sous-traitants, mixtes, transporteurs) avec leur format de codification.",
     "CATÉGORIES DE TIERS :\n"
     "Classer vos clients, fournisseurs et sous-traitants par catégorie facilite le suivi des comptes tiers, "
     "les "
     "droits d'accès (DRA) et les états commerciaux.\n"
     "\n"
     "• Type 1 : Clients (Grossistes, Détaillants, Particuliers, Entreprises, Locataires)\n"
     "• Type 2 : Fournisseurs (Locaux, Matières premières, Étrangers, Sous-traitants)\n"
     "• Type 3 : Mixtes (client et fournisseur)\n"
     "• Type 10 : Transporteurs"},
    {"5. Trésorerie et règlements", "Comptes de trésorerie et modes de règlement", "grpReglements",
     "Définissez vos comptes de trésorerie (Caisse, Compte d'attente, Banque) et vos modes de règlement "
     "(Espèces "
     "avec timbre, Chèque, Virement, Versement, Carte, Effet).",
     "TRÉSORERIE & RÈGLEMENTS :\n"
     "Chaque mode de règlement peut être associé à un compte de trésorerie par défaut :\n"
     "• Espèces → Caisse principale (avec gestion automatique du droit de timbre).\n"
     "• Chèque / Effet → Compte d'attente (suivi des remises à l'encaissement).\n"
     "• Virement / Versement → Banque principale.\n"
     "\n"
     "Le mode « A TERME » est toujours présent dans le socle VELMOR7."},
    {"6. Charges et coût de revient", "Charges d'achat, charges indirectes et coût de revient des ventes",
     "grpCharges",
     "Configurez les charges directes accompagnant vos achats (incorporées automatiquement dans le CUMP), "
     "les "
     "charges indirectes d'exploitation (loyer, énergie, distribution...) et le mode d'imputation pour "
     "obtenir "
     "le coût de revient réel ou forfaitaire des articles vendus.",
     "CHARGES & COÛT DE REVIENT DES VENTES :\n"
     "1. CHARGES DIRECTES D'ACHAT (liées aux factures d'achat / BR / Import) :\n"
     "Saisies dans l'onglet Charges du document d'achat, elles se répartissent sur les articles (en valeur "
     "HT ou "
     "en quantité) et entrent automatiquement dans le CUMP de stock.\n"
     "\n"
     "2. CHARGES INDIRECTES (loyer, énergie, distribution, frais généraux...) :\n"
     "Non liées à un achat, elles ne faussent pas la valorisation fiscale du stock (SCF) mais s'imputent en "
     "2e "
     "couche sur les ventes :\n"
     "• Mode forfaitaire : taux fixe (%) ou montant/unité prévisionnel.\n"
     "• Mode réel période : répartition automatique des charges indirectes saisies (+ règlements employés / "
     "paie "
     "en option) au prorata du coût d'achat CUMP, du CA HT ou des quantités vendues."},
    {"7. Stock et comptes tiers", "Catégorie de stock et catégorie de comptes tiers", "grpStockCompte",
     "Paramétrez la catégorie de stock (valorisation CUMP/FIFO/LIFO, stock négatif, marques/lots, gestion de "
     "production FLGPRODUCTION) et la catégorie de comptes tiers reliées automatiquement aux documents "
     "cochés.",
     "STOCK & COMPTES TIERS :\n"
     "Dans VELMOR7, un document ne mouvemente le stock ou le solde tiers que s'il est rattaché à une "
     "Catégorie "
     "de stock (DOCSTOCK) ou à une Catégorie de comptes tiers (DOCCOMPTECLI).\n"
     "\n"
     "• CUMP : Coût Unitaire Moyen Pondéré (recommandé en Algérie / SCF).\n"
     "• FLGPRODUCTION : active le suivi de fabrication/production sur le stock (les bons et avoirs de "
     "production "
     "sont rattachés automatiquement).\n"
     "• Les documents système (Stock initial, Inventaire, Cessions, Solde initial, Règlements) sont "
     "rattachés "
     "automatiquement."},
    // The program's own report models stand where the design named an outside report engine.
    {"8. Bibliothèque de rapports", "Bibliothèque de modèles d'impression VELMOR7", "grpRapports",
     "Choisissez les modèles d'impression de documents et états de gestion convertis pour VELMOR7. Les "
     "modèles "
     "d'impression sont automatiquement associés aux catégories de documents créées.",
     "BIBLIOTHÈQUE DE RAPPORTS :\n"
     "Tous les 63 modèles d'impression VELMOR7 ont été analysés et convertis pour PostgreSQL VELMOR7 "
     "(requêtes "
     "PostgreSQL, UUID, logos ENTREPRISE_MEDIA, fiches MEDIA_ARTICLE, G50, stocks par type d'article et "
     "comptes "
     "tiers).\n"
     "\n"
     "Les rapports sont stockés en base (RAPPORT.CONTENU) avec leurs paramètres (LISTPARAMRAP) et les "
     "impressions documents sont liées automatiquement aux catégories de documents."},
    {"9. Synthèse et application", "Synthèse et préparation du dossier", "grpRecap",
     "Vérifiez la synthèse complète puis lancez la préparation. L'exécution est transactionnelle et "
     "idempotente : "
     "vos éléments déjà présents ne sont jamais écrasés.",
     "APPLICATION ATOMIQUE :\n"
     "• En mode Dossier ouvert : tout s'exécute proprement sans jamais écraser vos fiches existantes.\n"
     "• En mode Nouveau dossier : si une erreur survient pendant la préparation, la base créée est "
     "automatiquement "
     "supprimée (tout ou rien).\n"
     "\n"
     "Vous pourrez ensuite consulter le coût de revient et la marge nette des articles vendus depuis Charges "
     "→ "
     "Coût de revient des ventes."},
};

// The dossier connection, when one is open.
TKvPgDataBase *AsDossierOuvert() {
    // The pointer is null both when the session has no dossier connection object and when that
    // object exists but is not connected, so callers have a single case to test.
    TKvPgDataBase *db = TInfoUserDossier::IbFacturation();
    return db && db->Connected() ? db : nullptr;
}

// Fits grids built by AsGrille, which gives each of them a memory source. For a view with another
// source the cast yields null, and the callers use the result without testing it.
TGridMemorySource *AsSource(TGridTableView *AView) {
    return dynamic_cast<TGridMemorySource *>(AView->DataController()->CustomDataSource());
}

// Builds an editable grid over a memory source from a column table. Columns are created in table
// order, so a column's index equals its position in the table, and the ColDoc, ColFam and similar
// constants must follow that same order. Grouping and the grid's own insert, append and delete are
// off, since rows are added and removed by the buttons of the pages.
TGridTableView *AsGrille(const QString &ANom, const std::vector<TColonneAssistant> &AColonnes) {
    auto *v = new TGridTableView;
    v->setObjectName(ANom);
    v->OptionsView().GroupByBox = false;
    v->OptionsData().Appending = false;
    v->OptionsData().Inserting = false;
    v->OptionsData().Deleting = false;
    v->OptionsCustomize().ColumnGrouping = false;
    auto *source = new TGridMemorySource(v);
    v->DataController()->SetCustomDataSource(source);
    for (const TColonneAssistant &c : AColonnes) {
        TGridColumn *col = v->CreateColumn();
        col->SetName(ANom + c.Titre);
        col->SetCaption(c.Titre);
        // A hidden column is still created, with width 0 and kept out of the column chooser, so
        // the indexes after it do not shift and the code can keep working values in it, such as a
        // presence flag.
        col->SetWidth(c.Visible ? c.Largeur : 0);
        col->SetVisible(c.Visible);
        col->SetVisibleForCustomization(c.Visible);
        // The kind of a column decides both its editor and the type its values take. Entier and
        // Etat switch editing off because the program fills them. Decimal uses a text editor but a
        // float value type, aligned to the right.
        switch (c.Genre) {
        case TGenreColonne::Coche:
            col->SetEditorKind(TGridEditorKind::CheckBox);
            col->SetValueType(TGridValueType::Boolean);
            break;
        case TGenreColonne::Liste:
            col->SetEditorKind(TGridEditorKind::ComboBox);
            col->SetValueType(TGridValueType::String);
            col->Properties().Items = c.Items;
            break;
        case TGenreColonne::Texte:
            col->SetEditorKind(TGridEditorKind::Text);
            col->SetValueType(TGridValueType::String);
            break;
        case TGenreColonne::Decimal:
            col->SetEditorKind(TGridEditorKind::Text);
            col->SetValueType(TGridValueType::Float);
            col->SetAlignment(TGridAlign::Right);
            break;
        case TGenreColonne::Entier:
            col->SetValueType(TGridValueType::Integer);
            col->SetEditing(false);
            break;
        case TGenreColonne::Etat:
            col->SetValueType(TGridValueType::String);
            col->SetEditing(false);
            col->Properties().ReadOnly = true;
            break;
        }
    }
    return v;
}

QVariant AsValeur(TGridTableView *AView, int ARow, int ACol) {
    return AView->DataController()->Value(ARow, ACol);
}

// An empty cell counts as not ticked: an invalid or null variant gives false, so rows whose tick
// was never set are left out of the counts.
bool AsCoche(TGridTableView *AView, int ARow, int ACol) {
    const QVariant v = AsValeur(AView, ARow, ACol);
    return v.isValid() && !v.isNull() && v.toBool();
}

// Replaces the rows of a grid.
void AsRemplir(TGridTableView *AView, const std::vector<TLigne> &ALignes) {
    // The update bracket keeps the grid from reacting to each cell. The record count passes
    // through 0 before it takes the new size, so that the rows of the earlier proposal are dropped
    // rather than reused under the new ones.
    TGridMemorySource *s = AsSource(AView);
    AView->BeginUpdate();
    s->SetRecordCount(0);
    s->SetRecordCount(int(ALignes.size()));
    for (size_t r = 0; r < ALignes.size(); ++r)
        for (size_t c = 0; c < ALignes[r].size(); ++c)
            s->SetValue(int(r), int(c), ALignes[r][c]);
    s->DataChanged();
    AView->EndUpdate();
}

// Appends a row and gives it the focus.
void AsAjouter(TGridTableView *AView, const TLigne &ALigne) {
    TGridMemorySource *s = AsSource(AView);
    // The old count is also the index of the new row: with 12 records, r is 12, the count becomes
    // 13 and the row written and focused is record 12.
    const int r = s->GetRecordCount();
    AView->BeginUpdate();
    s->SetRecordCount(r + 1);
    for (size_t c = 0; c < ALigne.size(); ++c)
        s->SetValue(r, int(c), ALigne[c]);
    s->DataChanged();
    AView->EndUpdate();
    AView->SetFocusedRecordIndex(r);
    AView->setFocus();
}

// Counts the rows ticked in column 0, so a grid passed here must keep its tick box as the first
// column. The row filter of ConstruirePayload reads the same column.
int AsCompterRetenus(TGridTableView *AView) {
    int n = 0;
    for (int r = 0; r < AView->DataController()->RecordCount(); ++r)
        n += AsCoche(AView, r, 0) ? 1 : 0;
    return n;
}

QCheckBox *AsCase(const char *ATexte, const char *ANom, const char *AHint = nullptr) {
    // "&" is a character of the caption, not a keyboard mnemonic.
    auto *c = new QCheckBox(AsU(ATexte).replace(QLatin1Char('&'), QStringLiteral("&&")));
    c->setObjectName(QLatin1String(ANom));
    if (AHint)
        c->setToolTip(AsU(AHint));
    return c;
}

QPushButton *AsBouton(const char *ATexte, const char *ANom, const char *AHint) {
    auto *b = new QPushButton(AsU(ATexte));
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(AsU(AHint));
    // In a Qt dialog a push button is auto-default and can be triggered by Enter. Switching that
    // off keeps an Enter typed in a field from launching one of these actions.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *AsEdit(const char *ANom) {
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(ANom));
    return e;
}

// Long items do not widen the window beyond small screens: the list shows them whole.
void AsComboEtroit(QComboBox *ACombo) {
    ACombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ACombo->setMinimumContentsLength(24);
    ACombo->view()->setTextElideMode(Qt::ElideNone);
}

// The order of the items matters to the callers: several combos send their index as a code, or
// their index plus one, so an item may not be inserted in the middle without changing that
// mapping.
QComboBox *AsCombo(const char *ANom, std::initializer_list<const char *> AItems) {
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(ANom));
    AsComboEtroit(c);
    for (const char *i : AItems)
        c->addItem(AsU(i));
    return c;
}

QLabel *AsTitreListe(const char *ATexte) {
    auto *l = new QLabel(AsU(ATexte));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Frame

TFrCommercialAssistant::TFrCommercialAssistant(QWidget *AOwner)
    : TFrBaseFiche(AOwner, InfoParamsClassOf<TCommercialAssistantInfoParams>()),
      FVide(std::make_unique<TJsonValue>(TJsonValue::array())) {
    setObjectName(QStringLiteral("FrCommercialAssistant"));
    // Construction only creates the widgets and their connections. The fields stay unfilled until
    // Initialiser runs, and FBiblioRapports, which the report step dereferences, is loaded there
    // too.
    ConstruireDesign();
}

TFrCommercialAssistant::~TFrCommercialAssistant() = default;

QString TFrCommercialAssistant::GetTitleNode() {
    return AsU("Assistant préparation commerciale");
}

QString TFrCommercialAssistant::PageAide(const QPoint &) const {
    return QLatin1String(AsPageAide);
}

void TFrCommercialAssistant::BoutonCancel(TCloseAction &Action) {
    // Cancelling hides the frame and clears the modified mark. Nothing typed in the steps is
    // written to a database by this path, because writing happens only under TerminerClick.
    Action = caHide;
    SetModifiedByUser(false);
}

template <typename F> void TFrCommercialAssistant::Traiter(F &&AProc) {
    // Wraps the work of each signal handler. Qt does not support exceptions thrown through its
    // event loop from a slot, so anything derived from std::exception is passed to ErrorSink here
    // instead of leaving the slot.
    try {
        AProc();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

void TFrCommercialAssistant::ConstruireDesign() {
    // The whole design hangs under this one widget, created without a parent. It joins the frame
    // at the end of the method, when it becomes the content of a single layout item that fills the
    // available space.
    auto *racine = new QWidget;
    racine->setObjectName(QStringLiteral("pnlAssistant"));
    auto *vracine = new QVBoxLayout(racine);
    FlbTitre = new QLabel(AsU("Assistant de préparation d'un dossier de gestion commerciale"));
    FlbTitre->setObjectName(QStringLiteral("lbTitre"));
    QFont ft = FlbTitre->font();
    ft.setBold(true);
    ft.setPointSizeF(ft.pointSizeF() * 1.3);
    FlbTitre->setFont(ft);
    FlbAide = new QLabel;
    FlbAide->setObjectName(QStringLiteral("lbAide"));
    FlbAide->setWordWrap(true);
    vracine->addWidget(FlbTitre);
    vracine->addWidget(FlbAide);

    auto *centre = new QHBoxLayout;
    vracine->addLayout(centre, 1);
    auto *gauche = new QWidget;
    gauche->setFixedWidth(255);
    auto *vg = new QVBoxLayout(gauche);
    vg->setContentsMargins(0, 0, 0, 0);
    vg->addWidget(AsTitreListe("Étapes"));
    FEtapes = new QListWidget;
    FEtapes->setObjectName(QStringLiteral("Etapes"));
    // One list line for each entry of AsEtapes, in the same order, so that the current row can be
    // used directly as the step index.
    for (const TEtapeAssistant &e : AsEtapes)
        FEtapes->addItem(AsU(e.Liste));
    vg->addWidget(FEtapes, 1);
    vg->addWidget(AsTitreListe("Comprendre cette étape"));
    FmemoComprendre = new QPlainTextEdit;
    FmemoComprendre->setObjectName(QStringLiteral("memoComprendre"));
    FmemoComprendre->setReadOnly(true);
    vg->addWidget(FmemoComprendre, 2);
    centre->addWidget(gauche);

    FPages = new QStackedWidget;
    FPages->setObjectName(QStringLiteral("Pages"));
    centre->addWidget(FPages, 1);
    // Adds an empty page to the stack and returns its vertical layout. AIndex only selects the
    // object name, while the stack numbers pages in the order they are added, so the calls must go
    // from 0 to 8 in sequence for FPages->setCurrentIndex(FEtape) to show the right page.
    auto page = [this](int AIndex) {
        auto *p = new QWidget;
        p->setObjectName(QLatin1String(AsEtapes[AIndex].Groupe));
        FPages->addWidget(p);
        return new QVBoxLayout(p);
    };

    // Step 1
    {
        QVBoxLayout *v = page(0);
        auto *f = new QFormLayout;
        FcbModeCible =
            AsCombo("cbModeCible", {"Préparer le dossier actuellement ouvert (idempotent, sans écraser "
                                    "l'existant)",
                                    "Créer un nouveau dossier PostgreSQL et le préparer complètement"});
        // The item order is a rule: ModeNouveauDossier tests for index 1, so the open dossier must
        // stay first and the new dossier second.
        f->addRow(AsU("Mode d'exécution :"), FcbModeCible);
        v->addLayout(f);
        // Shown only in new-dossier mode by MajModeCible. The company details below sit in a
        // separate group because they are sent in both modes.
        FgrpNouveauDossier = new QGroupBox(AsU("Nouveau dossier PostgreSQL à créer"));
        FgrpNouveauDossier->setObjectName(QStringLiteral("grpNouveauDossier"));
        auto *fn = new QFormLayout(FgrpNouveauDossier);
        FedNomDossier = AsEdit("edNomDossier");
        FedNomBase = AsEdit("edNomBase");
        FedExercice = AsEdit("edExercice");
        FdeDateDeb = new QDateEdit;
        FdeDateDeb->setObjectName(QStringLiteral("deDateDeb"));
        FdeDateDeb->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        FdeDateDeb->setCalendarPopup(true);
        SaisieDate::Equiper(FdeDateDeb);
        fn->addRow(AsU("Nom du dossier :"), FedNomDossier);
        fn->addRow(AsU("Base PostgreSQL :"), FedNomBase);
        fn->addRow(AsU("Exercice :"), FedExercice);
        fn->addRow(AsU("Date de début :"), FdeDateDeb);
        v->addWidget(FgrpNouveauDossier);
        auto *ge = new QGroupBox(
            AsU("Coordonnées de l'entreprise (facultatif — imprimées en en-tête des documents)"));
        ge->setObjectName(QStringLiteral("grpEntreprise"));
        auto *fe = new QFormLayout(ge);
        FedEntNom = AsEdit("edEntNom");
        FedEntAdresse = AsEdit("edEntAdresse");
        FedEntTel = AsEdit("edEntTel");
        FedEntRegCom = AsEdit("edEntRegCom");
        FedEntNif = AsEdit("edEntNif");
        fe->addRow(AsU("Raison sociale :"), FedEntNom);
        fe->addRow(AsU("Adresse :"), FedEntAdresse);
        fe->addRow(AsU("Téléphone :"), FedEntTel);
        fe->addRow(AsU("RC :"), FedEntRegCom);
        fe->addRow(AsU("NIF :"), FedEntNif);
        v->addWidget(ge);
        auto *hp = new QHBoxLayout;
        hp->addWidget(new QLabel(AsU("Type de gestion :")));
        FcbProfilCommercial = new QComboBox;
        FcbProfilCommercial->setObjectName(QStringLiteral("cbProfilCommercial"));
        AsComboEtroit(FcbProfilCommercial);
        FcbProfilCommercial->setToolTip(AsU(
            "Choisir l'activité de l'entreprise pour pré-remplir automatiquement les 6 étapes suivantes"));
        hp->addWidget(FcbProfilCommercial, 1);
        QPushButton *charger = AsBouton("Charger le profil", "btAppliquerProfil",
                                        "Recharger toutes les étapes avec la proposition du type de gestion "
                                        "sélectionné");
        hp->addWidget(charger);
        v->addLayout(hp);
        v->addWidget(AsTitreListe("Diagnostic du dossier"));
        FmemoDiagnostic = new QPlainTextEdit;
        FmemoDiagnostic->setObjectName(QStringLiteral("memoDiagnostic"));
        FmemoDiagnostic->setReadOnly(true);
        v->addWidget(FmemoDiagnostic, 1);
        // The combos on this page react to a change of index, whether it comes from the user or
        // from code. Initialiser therefore fills them with FChargement raised, and
        // ModeCibleModifie and ProfilModifie return early in that case.
        connect(FcbModeCible, &QComboBox::currentIndexChanged, this,
                [this] { Traiter([this] { ModeCibleModifie(); }); });
        connect(FcbProfilCommercial, &QComboBox::currentIndexChanged, this,
                [this] { Traiter([this] { ProfilModifie(); }); });
        connect(charger, &QPushButton::clicked, this,
                [this] { Traiter([this] { AppliquerProfilClick(); }); });
        connect(FedNomDossier, &QLineEdit::editingFinished, this,
                [this] { Traiter([this] { NomDossierExit(); }); });
    }
    // Step 2
    {
        QVBoxLayout *v = page(1);
        FViewDocs = AsGrille(QStringLiteral("ViewDocs"), ColonnesDocuments());
        v->addWidget(FViewDocs, 1);
        auto *hb = new QHBoxLayout;
        QPushButton *ajout = AsBouton("Ajouter un document", "btAjouterDoc",
                                      "Ajouter une nouvelle catégorie de document commercial dans la liste");
        FbtRetirerDoc =
            AsBouton("Retirer", "btRetirerDoc",
                     "Retirer la catégorie de document sélectionnée (uniquement si non encore présente "
                     "en base)");
        hb->addWidget(ajout);
        hb->addWidget(FbtRetirerDoc);
        hb->addStretch(1);
        v->addLayout(hb);
        FchkCreerLiaisons =
            AsCase("Créer automatiquement les liaisons (BC → BL → FV, BCF → BR → FA,\nRèglements ↔ "
                   "Factures, Charges → Import, Composition → OF → Production)",
                   "chkCreerLiaisons",
                   "Crée automatiquement les liaisons entre documents commerciaux et de "
                   "fabrication/production retenus");
        v->addWidget(FchkCreerLiaisons);
        FgrpBail = new QGroupBox(AsU("Catégorie de bail (Location)"));
        FgrpBail->setObjectName(QStringLiteral("grpBail"));
        auto *fb = new QFormLayout(FgrpBail);
        FchkCreerBail =
            AsCase("Créer une catégorie de bail commercial reliée aux factures et avoirs de location",
                   "chkCreerBail");
        FedBailNom = AsEdit("edBailNom");
        FedBailFormat = AsEdit("edBailFormat");
        fb->addRow(FchkCreerBail);
        fb->addRow(AsU("Nom :"), FedBailNom);
        fb->addRow(AsU("Format :"), FedBailFormat);
        v->addWidget(FgrpBail);
        FgrpCatProd =
            new QGroupBox(AsU("Fiche de production / fabrication / transformation (CATPRODUCTION)"));
        FgrpCatProd->setObjectName(QStringLiteral("grpCatProd"));
        auto *fp = new QFormLayout(FgrpCatProd);
        FchkCreerCatProd =
            AsCase("Créer une catégorie de fiche de production (CATPRODUCTION)", "chkCreerCatProd");
        FedCatProdNom = AsEdit("edCatProdNom");
        FedCatProdFormat = AsEdit("edCatProdFormat");
        // The codes run from 1 to 3 while the combo index runs from 0 to 2, so the readers add
        // one: the second item, index 1, stands for mode 2.
        FcbTypeProd = AsCombo(
            "cbTypeProd",
            {"1 — Fabrication / Assemblage (1 produit fini ← plusieurs matières consommées)",
             "2 — Transformation / Découpe (plusieurs produits finis ← 1 matière consommée)",
             "3 — Production industrielle (plusieurs produits finis ↔ plusieurs matières consommées)"});
        fp->addRow(FchkCreerCatProd);
        fp->addRow(AsU("Nom :"), FedCatProdNom);
        fp->addRow(AsU("Format :"), FedCatProdFormat);
        fp->addRow(AsU("Mode de transformation :"), FcbTypeProd);
        v->addWidget(FgrpCatProd);
        connect(ajout, &QPushButton::clicked, this, [this] { Traiter([this] { AjouterDocClick(); }); });
        connect(FbtRetirerDoc, &QPushButton::clicked, this,
                [this] { Traiter([this] { RetirerDocClick(); }); });
        connect(FcbTypeProd, &QComboBox::currentIndexChanged, this,
                [this] { Traiter([this] { TypeProdModifie(); }); });
    }
    // Step 3
    {
        QVBoxLayout *v = page(2);
        auto *ht = new QHBoxLayout;
        const char *tva[3] = {"TVA 0 % (Exonéré)", "TVA 9 % (Taux réduit)", "TVA 19 % (Taux normal)"};
        const char *noms[3] = {"chkTva0", "chkTva9", "chkTva19"};
        // The position in FchkTva fixes the rate: 0, 1 and 2 stand for 0, 9 and 19 percent.
        // ConstruirePayload pairs the boxes with its own rate table by the same position, so both
        // orders must stay equal.
        for (int i = 0; i < 3; ++i) {
            FchkTva[i] = AsCase(tva[i], noms[i]);
            ht->addWidget(FchkTva[i]);
        }
        ht->addStretch(1);
        v->addLayout(ht);
        FViewCatArt = AsGrille(QStringLiteral("ViewCatArt"), ColonnesFamilles());
        v->addWidget(FViewCatArt, 3);
        QPushButton *ajf = AsBouton("Ajouter une famille", "btAjouterCatArt",
                                    "Ajouter une famille d'articles supplémentaire");
        v->addWidget(ajf, 0, Qt::AlignLeft);
        FViewTarifs = AsGrille(QStringLiteral("ViewTarifs"), ColonnesTarifs());
        v->addWidget(FViewTarifs, 2);
        QPushButton *ajt = AsBouton("Ajouter un tarif", "btAjouterTarif",
                                    "Ajouter un tarif de vente supplémentaire (CATPRIX)");
        v->addWidget(ajt, 0, Qt::AlignLeft);
        connect(ajf, &QPushButton::clicked, this, [this] { Traiter([this] { AjouterCatArtClick(); }); });
        connect(ajt, &QPushButton::clicked, this, [this] { Traiter([this] { AjouterTarifClick(); }); });
    }
    // Step 4
    {
        QVBoxLayout *v = page(3);
        FViewTiers = AsGrille(QStringLiteral("ViewTiers"), ColonnesTiers());
        v->addWidget(FViewTiers, 1);
        QPushButton *aj =
            AsBouton("Ajouter une catégorie de tiers", "btAjouterTiers",
                     "Ajouter une catégorie de tiers (clients, fournisseurs, mixtes ou transporteurs)");
        v->addWidget(aj, 0, Qt::AlignLeft);
        connect(aj, &QPushButton::clicked, this, [this] { Traiter([this] { AjouterTiersClick(); }); });
    }
    // Step 5
    {
        QVBoxLayout *v = page(4);
        FViewTresor = AsGrille(QStringLiteral("ViewTresor"), ColonnesTresor());
        v->addWidget(FViewTresor, 1);
        v->addWidget(
            new QLabel(AsU("Modes de règlement (le mode « A TERME » est toujours inclus dans le socle) :")));
        FViewRegl = AsGrille(QStringLiteral("ViewRegl"), ColonnesReglements());
        v->addWidget(FViewRegl, 2);
        QPushButton *aj =
            AsBouton("Ajouter un mode", "btAjouterRegl", "Ajouter un mode de règlement supplémentaire");
        v->addWidget(aj, 0, Qt::AlignLeft);
        connect(aj, &QPushButton::clicked, this, [this] { Traiter([this] { AjouterReglClick(); }); });
    }
    // Step 6
    {
        QVBoxLayout *v = page(5);
        FViewChargesAchat = AsGrille(QStringLiteral("ViewChargesAchat"), ColonnesChargesAchat());
        v->addWidget(FViewChargesAchat, 2);
        auto *h1 = new QHBoxLayout;
        QPushButton *aja =
            AsBouton("Ajouter une charge d'achat", "btAjouterChgAchat",
                     "Ajouter une catégorie de charges directes accompagnant les achats (transport, "
                     "manutention, assurance...)");
        FchkLierChargesAchats =
            AsCase("Relier automatiquement ces charges aux documents d'achat\n(active l'onglet "
                   "Charges et l'intégration au CUMP)",
                   "chkLierChargesAchats");
        h1->addWidget(aja);
        h1->addStretch(1);
        v->addLayout(h1);
        v->addWidget(FchkLierChargesAchats);
        FViewChargesInd = AsGrille(QStringLiteral("ViewChargesInd"), ColonnesChargesInd());
        v->addWidget(FViewChargesInd, 2);
        QPushButton *aji =
            AsBouton("Ajouter une charge indirecte", "btAjouterChgInd",
                     "Ajouter une catégorie de charges indirectes d'exploitation (loyer, énergie, frais "
                     "généraux...)");
        v->addWidget(aji, 0, Qt::AlignLeft);
        auto *gc = new QGroupBox(AsU("Coût de revient des ventes"));
        gc->setObjectName(QStringLiteral("grpCoutRevient"));
        auto *fc = new QFormLayout(gc);
        // The index of this combo is sent as mode_imputation and that of the next one as
        // base_imputation, matching the figure that opens each item. MajCoutRevient also decides
        // from these indexes which fields are active.
        FcbModeImputInd =
            AsCombo("cbModeImputInd", {"0 — Désactivé (coût d'achat CUMP direct uniquement)",
                                       "1 — Mode forfaitaire (taux % ou forfait/unité appliqué aux ventes)",
                                       "2 — Mode réel période (répartition auto des charges indirectes "
                                       "saisies)"});
        FcbBaseImputInd =
            AsCombo("cbBaseImputInd", {"0 — Sur coût d'achat CUMP (recommandé)",
                                       "1 — Sur chiffre d'affaires HT", "2 — Sur quantités vendues"});
        FedTauxIndirect = new QDoubleSpinBox;
        FedTauxIndirect->setObjectName(QStringLiteral("edTauxIndirect"));
        FedTauxIndirect->setDecimals(2);
        // The spin box accepts negative values, so the sign is checked in ValiderEtape, and there
        // only for the flat-rate mode, the one in which the rate is used.
        FedTauxIndirect->setRange(-1e9, 1e9);
        FedTauxIndirect->setGroupSeparatorShown(true);
        FlbTauxIndirect = new QLabel(AsU("Taux forfaitaire (%) :"));
        FlbTauxIndirect->setObjectName(QStringLiteral("lbTauxIndirect"));
        FchkInclureEmployes =
            AsCase("Inclure les règlements employés (charges personnel)", "chkInclureEmployes",
                   "Inclure les règlements employés (typex = 16) dans le pool des charges "
                   "indirectes en mode réel");
        FchkInclurePaie =
            AsCase("Inclure les fiches de paie (module Paie)", "chkInclurePaie",
                   "Inclure les fiches de paie (typex = 20) dans le pool des charges indirectes (à ne "
                   "pas cumuler avec les règlements employés)");
        fc->addRow(AsU("Méthode :"), FcbModeImputInd);
        fc->addRow(AsU("Base :"), FcbBaseImputInd);
        fc->addRow(FlbTauxIndirect, FedTauxIndirect);
        fc->addRow(FchkInclureEmployes);
        fc->addRow(FchkInclurePaie);
        v->addWidget(gc);
        connect(aja, &QPushButton::clicked, this, [this] { Traiter([this] { AjouterChgAchatClick(); }); });
        connect(aji, &QPushButton::clicked, this, [this] { Traiter([this] { AjouterChgIndClick(); }); });
        connect(FcbModeImputInd, &QComboBox::currentIndexChanged, this,
                [this] { Traiter([this] { CoutRevientOptionChange(); }); });
        connect(FcbBaseImputInd, &QComboBox::currentIndexChanged, this,
                [this] { Traiter([this] { CoutRevientOptionChange(); }); });
    }
    // Step 7
    {
        QVBoxLayout *v = page(6);
        auto *gs = new QGroupBox(AsU("Catégorie de stock"));
        gs->setObjectName(QStringLiteral("grpStock"));
        auto *fs = new QFormLayout(gs);
        FchkCreerStock =
            AsCase("Créer / configurer la catégorie de stock commerciale et y rattacher les documents de "
                   "stock",
                   "chkCreerStock");
        FedStockNom = AsEdit("edStockNom");
        // The index is sent as cumpmode, so the items must keep the order announced by their
        // leading figures 0, 1 and 2.
        FcbCumpMode = AsCombo("cbCumpMode", {"0 — CUMP (Coût Unitaire Moyen Pondéré, recommandé)",
                                             "1 — FIFO (Premier entré, premier sorti)",
                                             "2 — LIFO (Dernier entré, premier sorti)"});
        FchkStockNegatif = AsCase("Autoriser le stock négatif", "chkStockNegatif");
        FchkMarques = AsCase("Activer la gestion par marques / formats", "chkMarques");
        FchkMajPrixVente =
            AsCase("Mettre à jour automatiquement les prix de vente à l'entrée en stock", "chkMajPrixVente");
        FchkProduction = AsCase("Activer la gestion de production / fabrication sur cette catégorie de stock "
                                "(FLGPRODUCTION)",
                                "chkProduction");
        FlbInfoStock = new QLabel;
        FlbInfoStock->setObjectName(QStringLiteral("lbInfoStock"));
        FlbInfoStock->setWordWrap(true);
        fs->addRow(FchkCreerStock);
        fs->addRow(AsU("Nom de la catégorie :"), FedStockNom);
        fs->addRow(AsU("Méthode de valorisation :"), FcbCumpMode);
        fs->addRow(FchkStockNegatif);
        fs->addRow(FchkMarques);
        fs->addRow(FchkMajPrixVente);
        fs->addRow(FchkProduction);
        fs->addRow(FlbInfoStock);
        v->addWidget(gs);
        auto *gcpt = new QGroupBox(AsU("Catégorie de comptes tiers"));
        gcpt->setObjectName(QStringLiteral("grpCompte"));
        auto *fcpt = new QFormLayout(gcpt);
        FchkCreerCompte =
            AsCase("Créer / configurer la catégorie de comptes tiers et y rattacher les documents "
                   "clients & fournisseurs",
                   "chkCreerCompte");
        FedCompteNom = AsEdit("edCompteNom");
        FlbInfoCompte = new QLabel;
        FlbInfoCompte->setObjectName(QStringLiteral("lbInfoCompte"));
        FlbInfoCompte->setWordWrap(true);
        fcpt->addRow(FchkCreerCompte);
        fcpt->addRow(AsU("Nom de la catégorie :"), FedCompteNom);
        fcpt->addRow(FlbInfoCompte);
        v->addWidget(gcpt);
        v->addStretch(1);
        // Ticking either box only refreshes the attached-document counts and the enabled fields
        // through MajInfosStockComptes. The names typed in the group are kept when its box is
        // cleared.
        connect(FchkCreerStock, &QCheckBox::toggled, this,
                [this] { Traiter([this] { StockCompteOptionChange(); }); });
        connect(FchkCreerCompte, &QCheckBox::toggled, this,
                [this] { Traiter([this] { StockCompteOptionChange(); }); });
    }
    // Step 8
    {
        QVBoxLayout *v = page(7);
        // The program's own report models stand where the design named an outside report engine.
        auto *l = new QLabel(AsU("Sélectionnez les modèles d'impression VELMOR7 (convertis PostgreSQL) à "
                                 "installer en base avec leurs paramètres :"));
        l->setWordWrap(true);
        v->addWidget(l);
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(AsU("Dossier .fr4 :")));
        FedDossierRapports = AsEdit("edDossierRapports");
        h->addWidget(FedDossierRapports, 1);
        auto *choisir =
            AsBouton("…", "btDossierRapports", "Choisir le dossier des modèles d'impression (.fr4)");
        // The width is that of the caption in the current font plus a margin of 24 pixels, so the
        // button stays narrow and still fits its text when the font is larger.
        choisir->setFixedWidth(choisir->fontMetrics().horizontalAdvance(QStringLiteral("…")) + 24);
        h->addWidget(choisir);
        v->addLayout(h);
        FViewRapports = AsGrille(QStringLiteral("ViewRapports"), ColonnesRapports());
        v->addWidget(FViewRapports, 1);
        auto *hb = new QHBoxLayout;
        FbtRapProfil = AsBouton("Sélection profil", "btRapProfil",
                                "Cocher uniquement les rapports recommandés pour le type de gestion choisi à "
                                "l'étape 1");
        FbtRapTous =
            AsBouton("Tout cocher", "btRapTous", "Cocher tous les rapports disponibles dans le dossier");
        FbtRapAucun = AsBouton("Tout décocher", "btRapAucun", "Décocher tous les rapports de la liste");
        hb->addWidget(FbtRapProfil);
        hb->addWidget(FbtRapTous);
        hb->addWidget(FbtRapAucun);
        hb->addStretch(1);
        v->addLayout(hb);
        connect(choisir, &QPushButton::clicked, this,
                [this] { Traiter([this] { DossierRapportsButtonClick(); }); });
        // Runs at each change of the text, so the availability column follows a path while it is
        // being typed. The folder button sets the text with FChargement raised and then refreshes
        // once itself.
        connect(FedDossierRapports, &QLineEdit::textChanged, this,
                [this] { Traiter([this] { DossierRapportsChange(); }); });
        connect(FbtRapProfil, &QPushButton::clicked, this, [this] { Traiter([this] { RapProfilClick(); }); });
        connect(FbtRapTous, &QPushButton::clicked, this, [this] { Traiter([this] { RapTousClick(); }); });
        connect(FbtRapAucun, &QPushButton::clicked, this, [this] { Traiter([this] { RapAucunClick(); }); });
    }
    // Step 9
    {
        QVBoxLayout *v = page(8);
        v->addWidget(AsTitreListe("Synthèse avant application / Journal d'exécution"));
        FmemoRecap = new QPlainTextEdit;
        FmemoRecap->setObjectName(QStringLiteral("memoRecap"));
        FmemoRecap->setReadOnly(true);
        v->addWidget(FmemoRecap, 1);
    }

    auto *bas = new QHBoxLayout;
    FbtAide = AsBouton("Guide d'aide (F1)", "btAide",
                       "Ouvrir le guide illustré de l'assistant de préparation commerciale (touche F1)");
    FbtPrecedent = AsBouton("< Précédent", "btPrecedent", "Revenir à l'étape précédente");
    FbtSuivant = AsBouton("Suivant >", "btSuivant", "Passer à l'étape suivante");
    FbtTerminer = AsBouton("Préparer le dossier", "btTerminer",
                           "Appliquer tout le paramétrage commercial et installer les rapports sélectionnés");
    FbtFermer =
        AsBouton("Fermer", "btFermer", "Fermer l'assistant sans enregistrer de nouvelle modification");
    bas->addWidget(FbtAide);
    bas->addStretch(1);
    bas->addWidget(FbtPrecedent);
    bas->addWidget(FbtSuivant);
    bas->addWidget(FbtTerminer);
    bas->addWidget(FbtFermer);
    vracine->addLayout(bas);

    // The list reports keyboard moves as well as clicks through the row change. It also fires when
    // SelectionnerEtapeListe moves the row, which is why EtapesClick looks at FChargement first.
    connect(FEtapes, &QListWidget::currentRowChanged, this, [this] { Traiter([this] { EtapesClick(); }); });
    connect(FbtPrecedent, &QPushButton::clicked, this, [this] { Traiter([this] { Naviguer(false); }); });
    connect(FbtSuivant, &QPushButton::clicked, this, [this] { Traiter([this] { Naviguer(true); }); });
    connect(FbtTerminer, &QPushButton::clicked, this, [this] { Traiter([this] { TerminerClick(); }); });
    connect(FbtFermer, &QPushButton::clicked, this, [this] { Traiter([this] { FermerClick(); }); });
    connect(FbtAide, &QPushButton::clicked, this, [this] { Traiter([this] { AideClick(); }); });

    TLayoutItem *item = GrpRoot()->AddItem(QStringLiteral("itmAssistant"), racine);
    item->SetShowCaption(false);
    item->SetAlignHorz(ahClient);
    item->SetAlignVert(avClient);
}

void TFrCommercialAssistant::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // The grid columns are made with the design (the column tables); nothing more to add here.
}

// ---- state and initialisation

void TFrCommercialAssistant::ChargerEtat() {
    // The old state is dropped first, so that a failed or empty audit leaves FEtat null instead of
    // describing an earlier situation. A null state is normal for the rest of the class: no
    // dossier is open, or the audit gave no JSON object.
    FEtat.reset();
    if (!AsDossierOuvert())
        return;
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(QLatin1String(AsSqlEtat), true);
    q->Execute();
    // The audit function is called through a SELECT without a table and should give one row. No
    // row at all is treated as an error, whereas a blank value in that row simply leaves the state
    // empty.
    if (q->RecordCount() < 1)
        throw Exception(AsU("L'audit du dossier commercial n'a renvoyé aucune ligne."));
    const QString texte = q->AsJsonb(0);
    q->Close();
    if (texte.trimmed().isEmpty())
        return;
    TJsonValue v = Json::Parse(texte);
    if (v.is_object())
        FEtat = std::make_unique<TJsonValue>(std::move(v));
}

void TFrCommercialAssistant::Initialiser(bool AModeNouveauDossier, const QString &ANomDossier,
                                         const QString &ANomBase, TDateTime ADateDeb) {
    {
        // While this flag is up the change handlers return at once. Without it, each setText and
        // setCurrentIndex below could launch a proposal or a folder scan before the remaining
        // fields are ready.
        TAssistantDrapeau chargement(FChargement);
        FNouveauIdDossier = 0;
        // The library and the audit must both be loaded before ProposerProfil: the report grid
        // walks the library, and the presence marks of the grids are looked up in the audit.
        ChargerBibliotheque();
        ChargerEtat();
        // A positive date passed by the caller wins, otherwise the start is 1 January of the
        // current year. With 0 passed during 2031 the field shows 01/01/2031, and the fiscal year
        // label comes from the audit if there is one, or else is 2031.
        const QDate debut =
            ADateDeb > 0 ? DateTime::ToQDate(ADateDeb) : QDate(QDate::currentDate().year(), 1, 1);
        FdeDateDeb->setDate(debut);
        if (ADateDeb > 0)
            FedExercice->setText(QString::number(debut.year()));
        else if (FEtat)
            FedExercice->setText(TexteEtat(*FEtat, "exercice"));
        else
            FedExercice->setText(QString::number(QDate::currentDate().year()));
        if (!ANomDossier.trimmed().isEmpty())
            FedNomDossier->setText(ANomDossier.trimmed());
        // A database name given by the caller is kept as it is. Without one it is derived from the
        // dossier name, and when neither was given the field is left for the user, with
        // NomDossierExit and ValiderEtape filling it later.
        if (!ANomBase.trimmed().isEmpty())
            FedNomBase->setText(ANomBase.trimmed());
        else if (!ANomDossier.trimmed().isEmpty())
            FedNomBase->setText(NomBaseDepuisDossier(ANomDossier, true));
        // The company fields start from what the open dossier already holds. The find and the
        // object test guard against an audit without that member, in which case the fields stay as
        // they are.
        if (FEtat) {
            const auto it = FEtat->find("entreprise");
            if (it != FEtat->end() && it->is_object()) {
                FedEntNom->setText(TexteEtat(*it, "nom1"));
                FedEntAdresse->setText(TexteEtat(*it, "adresse1"));
                FedEntTel->setText(TexteEtat(*it, "tel1"));
                FedEntRegCom->setText(TexteEtat(*it, "regcom"));
                FedEntNif->setText(TexteEtat(*it, "matfiscal"));
            }
        }
        // Without the data module there is no dossier connection either.
        FcbModeCible->setCurrentIndex(AModeNouveauDossier || !AsDossierOuvert() ? 1 : 0);
        // Clearing and refilling the combo changes its current index several times. The order of
        // the profiles must stay that of LibelleProfil, because the index is the profile number
        // given to the Proposer functions.
        FcbProfilCommercial->clear();
        for (int p = 0; p < NombreProfils; ++p)
            FcbProfilCommercial->addItem(LibelleProfil(p));
        FcbProfilCommercial->setCurrentIndex(0);
        // The folder has to be set before ProposerProfil, which ends by listing the reports and
        // looks for each file in the folder named here.
        FedDossierRapports->setText(DossierRapportsParDefaut());
        MajModeCible();
        AfficherDiagnostic();
        ProposerProfil();
        // From here on AllerEtape validates the step being left. The flag is set last so that a
        // half-filled page is not checked.
        FInitialise = true;
    }
    AllerEtape(0);
    AfficherEtape();
}

bool TFrCommercialAssistant::ModeNouveauDossier() const {
    return FcbModeCible->currentIndex() == 1;
}

int TFrCommercialAssistant::ProfilCourant() const {
    // A combo without a selection gives -1. It is mapped to profile 0, so the functions that take
    // a profile number do not receive a negative one.
    const int i = FcbProfilCommercial->currentIndex();
    return i < 0 ? 0 : i;
}

QString TFrCommercialAssistant::CleProfilCourant() const {
    return CleProfil(ProfilCourant());
}

bool TFrCommercialAssistant::ExisteDansEtat(const char *ACle, const char *AMembre,
                                            const QString &AValeur) const {
    // FEtat describes the open dossier. When the target is a new database its contents say nothing
    // about that target, so each category is then reported as not present.
    if (ModeNouveauDossier())
        return false;
    return CommercialAssistant::ExisteDansEtat(FEtat.get(), ACle, AMembre, AValeur);
}

void TFrCommercialAssistant::MajModeCible() {
    // Only the look of the first and last steps changes here. The presence marks also depend on
    // the mode, and ModeCibleModifie brings them up to date by running the proposal again.
    FgrpNouveauDossier->setVisible(ModeNouveauDossier());
    FbtTerminer->setText(ModeNouveauDossier() ? AsU("Créer et préparer le dossier")
                                              : AsU("Préparer le dossier"));
}

void TFrCommercialAssistant::AfficherDiagnostic() {
    FmemoDiagnostic->setPlainText(
        LignesDiagnostic(ModeNouveauDossier(), FEtat.get()).join(QLatin1Char('\n')));
}

// ---- navigation

void TFrCommercialAssistant::AfficherEtape() {
    // Refreshes the display from FEtape alone, without validating. FEtape runs from 0 to 8 and is
    // shown plus one, so step index 6 reads 7 / 9.
    const TEtapeAssistant &e = AsEtapes[FEtape];
    FlbTitre->setText(AsU("Étape %1 / 9 — %2").arg(FEtape + 1).arg(AsU(e.Titre)));
    FlbAide->setText(AsU(e.Aide));
    FmemoComprendre->setPlainText(AsU(e.Texte));
    FPages->setCurrentIndex(FEtape);
    FbtPrecedent->setEnabled(FEtape > 0);
    FbtSuivant->setEnabled(FEtape < 8);
    // Applying is possible from any step, not only the last, because TerminerClick validates the
    // earlier steps itself. The button stays off during a run even if the user changes page
    // meanwhile.
    FbtTerminer->setEnabled(!FEnCours);
    SelectionnerEtapeListe();
}

void TFrCommercialAssistant::SelectionnerEtapeListe() {
    // Moving the row from code emits the same signal as a click. Raising FChargement around it
    // stops EtapesClick from calling AllerEtape again in the middle of a step change.
    if (FEtapes->currentRow() != FEtape) {
        TAssistantDrapeau chargement(FChargement);
        FEtapes->setCurrentRow(FEtape);
    }
}

void TFrCommercialAssistant::AllerEtape(int AIndex) {
    // Requests outside 0 to 8 are ignored, so Naviguer can add or subtract one without testing the
    // ends.
    if (AIndex < 0 || AIndex > 8)
        return;
    // The step being left is checked in both directions, going back included. Asking for the
    // current step skips the check, which lets Initialiser display step 0 without validating it.
    if (FInitialise && AIndex != FEtape) {
        try {
            ValiderEtape(FEtape);
        } catch (const Exception &e) {
            Prompts::ShowWarning(e.Message());
            // When the user clicked in the list, its row has already moved to the refused step.
            // The selection is put back on FEtape so that list and page agree again.
            SelectionnerEtapeListe();
            return;
        }
    }
    FEtape = AIndex;
    // The figures on the stock page depend on ticks made in the document and charge grids, so they
    // are recounted each time the page is entered. The summary of the last step is rebuilt on
    // entry for the same reason.
    if (FEtape == 6)
        MajInfosStockComptes();
    if (FEtape == 8)
        ConstruireSynthese();
    AfficherEtape();
}

void TFrCommercialAssistant::EtapesClick() {
    if (FChargement || FEtapes->currentRow() < 0)
        return;
    AllerEtape(FEtapes->currentRow());
}

void TFrCommercialAssistant::Naviguer(bool ASuivant) {
    AllerEtape(ASuivant ? FEtape + 1 : FEtape - 1);
}

void TFrCommercialAssistant::ValiderEtape(int AIndex) {
    // Raises an Exception with the message for the user when a step cannot be accepted, and
    // returns quietly otherwise. AllerEtape calls it for the step being left and TerminerClick for
    // steps 0 to 7. It can also change data: it commits open cells and completes an empty database
    // name.
    auto vide = [](QLineEdit *AEdit) { return AEdit->text().trimmed().isEmpty(); };
    switch (AIndex) {
    case 0:
        // The fields of the new dossier matter only when one is to be created, so with the open
        // dossier as target this step is accepted whatever they contain.
        if (!ModeNouveauDossier())
            return;
        if (vide(FedNomDossier))
            throw Exception(AsU("Saisissez le nom du nouveau dossier."));
        if (vide(FedNomBase))
            FedNomBase->setText(NomBaseDepuisDossier(FedNomDossier->text(), false));
        if (vide(FedExercice))
            throw Exception(AsU("Saisissez le libellé du premier exercice (ex. 2026)."));
        return;
    case 1:
        // A cell still in edit has not reached the memory source yet. Committing it here makes the
        // last typed value visible to the counts, the summary and the payload, which read the
        // source.
        FViewDocs->CommitEdit();
        // A name is required only when its box is ticked. When the box is cleared the payload
        // still carries the entry, but with retenir set to false.
        if (FchkCreerBail->isChecked() && vide(FedBailNom))
            throw Exception(AsU("Indiquez le nom de la catégorie de bail."));
        if (FchkCreerCatProd->isChecked() && vide(FedCatProdNom))
            throw Exception(AsU("Indiquez le nom de la catégorie de fiche de production."));
        return;
    case 2:
        FViewCatArt->CommitEdit();
        FViewTarifs->CommitEdit();
        return;
    case 3:
        FViewTiers->CommitEdit();
        return;
    case 4:
        FViewTresor->CommitEdit();
        FViewRegl->CommitEdit();
        return;
    case 5:
        FViewChargesAchat->CommitEdit();
        FViewChargesInd->CommitEdit();
        // The rate counts only in mode 1, so a negative value left over while mode 0 or 2 is
        // selected does not hold the user back.
        if (FcbModeImputInd->currentIndex() == 1 && FedTauxIndirect->value() < 0)
            throw Exception(AsU("Le taux forfaitaire de charges indirectes ne peut pas être négatif."));
        return;
    case 6:
        if (FchkCreerStock->isChecked() && vide(FedStockNom))
            throw Exception(AsU("Indiquez le nom de la catégorie de stock."));
        if (FchkCreerCompte->isChecked() && vide(FedCompteNom))
            throw Exception(AsU("Indiquez le nom de la catégorie de comptes tiers."));
        return;
    case 7:
        FViewRapports->CommitEdit();
        return;
    default:
        return;
    }
}

// ---- proposals

void TFrCommercialAssistant::ProposerProfil() {
    // Replaces the contents of steps 2 to 8 with the proposal for the current profile, and edits
    // made there are lost. It runs at start, on a change of mode or profile, and from the load
    // button. The fields of step 1 are not touched.
    const int p = ProfilCourant();
    const bool nouveau = ModeNouveauDossier();
    // Marks each proposed row as present or new and then fills the grid. ACol is the column
    // holding the name to look up, ACle the array of the audit and AMembre the member compared.
    // The rows are taken by value because they are changed before being copied into the grid.
    auto proposer = [this](TGridTableView *AView, std::vector<TLigne> ALignes, int ACol, const char *ACle,
                           const char *AMembre, int AColEtat, int AColExiste, const char *ACle2 = nullptr) {
        for (TLigne &l : ALignes) {
            const QString nom = l[size_t(ACol)].toString();
            // Purchase charges give a second key, catdocs, so a charge category recorded among the
            // documents also counts as present. For the other grids ACle2 is null and one lookup
            // decides.
            const bool present =
                ExisteDansEtat(ACle, AMembre, nom) || (ACle2 && ExisteDansEtat(ACle2, AMembre, nom));
            MarquerPresence(l, present, AColEtat, AColExiste);
        }
        AsRemplir(AView, ALignes);
    };
    // Step 2
    proposer(FViewDocs, ProposerDocuments(p), ColDoc::Categorie, "catdocs", "categorie", ColDoc::Etat,
             ColDoc::Existe);
    const TOptionsProfil o = ProposerOptions(p);
    FchkCreerLiaisons->setChecked(o.CreerLiaisons);
    // The lease and production groups show only for profiles that propose them. Their boxes are
    // set as well, since the payload reads the boxes and not the visibility of the group.
    FgrpBail->setVisible(o.BailVisible);
    FchkCreerBail->setChecked(o.CreerBail);
    FedBailNom->setText(o.BailNom);
    FedBailFormat->setText(o.BailFormat);
    FgrpCatProd->setVisible(o.ProdVisible);
    FchkCreerCatProd->setChecked(o.CreerCatProd);
    FedCatProdNom->setText(o.ProdNom);
    FedCatProdFormat->setText(o.ProdFormat);
    {
        // Without the flag the index change would call TypeProdModifie, which would write this one
        // mode into the production rows and replace the modes the profile has just proposed line
        // by line.
        TAssistantDrapeau chargement(FChargement);
        FcbTypeProd->setCurrentIndex(o.TypeProdIndex);
    }
    // Step 3
    for (QCheckBox *c : FchkTva)
        c->setChecked(true);
    proposer(FViewCatArt, ProposerFamilles(p), ColFam::Famille, "catarticles", "categorie", ColFam::Etat,
             ColFam::Existe);
    proposer(FViewTarifs, ProposerTarifs(p), ColTarif::Tarif, "catprix", "categorie", ColTarif::Etat,
             ColTarif::Existe);
    // Step 4
    proposer(FViewTiers, ProposerTiers(p), ColTiers::Categorie, "catclients", "categorie", ColTiers::Etat,
             ColTiers::Existe);
    // Step 5
    proposer(FViewTresor, ProposerTresor(p), ColTresor::Nom, "tresoreries", "nocompte", ColTresor::Etat,
             ColTresor::Existe);
    proposer(FViewRegl, ProposerReglements(p), ColRegl::Mode, "reglements", "modereglement", ColRegl::Etat,
             ColRegl::Existe);
    // Step 6
    proposer(FViewChargesAchat, ProposerChargesAchat(p), ColChgAchat::Categorie, "charges_achat", "categorie",
             ColChgAchat::Etat, ColChgAchat::Existe, "catdocs");
    proposer(FViewChargesInd, ProposerChargesInd(p), ColChgInd::Categorie, "charges_indirectes", "categorie",
             ColChgInd::Etat, ColChgInd::Existe);
    FchkLierChargesAchats->setChecked(o.LierChargesAchats);
    {
        // The handlers stay quiet while the five cost fields are set, and MajCoutRevient is then
        // called once by hand so that the enabled state matches the final values.
        TAssistantDrapeau chargement(FChargement);
        // The audit is passed only for the open dossier. A new one gets null, so settings of the
        // dossier that happens to be open do not leak into the proposal for another database.
        const TCoutRevient c = ProposerCoutRevient(nouveau ? nullptr : FEtat.get(), p);
        FcbModeImputInd->setCurrentIndex(c.Methode);
        FcbBaseImputInd->setCurrentIndex(c.Base);
        FedTauxIndirect->setValue(c.Taux);
        FchkInclureEmployes->setChecked(c.Employes);
        FchkInclurePaie->setChecked(c.Paie);
        MajCoutRevient();
    }
    // Step 7
    auto premier = [this, nouveau](const char *ACle, const QString &ADefaut) {
        if (!nouveau && FEtat) {
            const TJsonValue &a = TableauEtat(*FEtat, ACle, *FVide);
            if (!a.empty())
                return TexteEtat(a.front(), "categorie");
        }
        return ADefaut;
    };
    FchkCreerStock->setChecked(o.CreerStock);
    FedStockNom->setText(premier("catstocks", AsU("STOCK GENERAL")));
    FcbCumpMode->setCurrentIndex(0);
    FchkStockNegatif->setChecked(o.StockNegatif);
    FchkMarques->setChecked(o.Marques);
    FchkMajPrixVente->setChecked(o.MajPrixVente);
    FchkProduction->setChecked(o.Production);
    FchkCreerCompte->setChecked(o.CreerCompte);
    FedCompteNom->setText(premier("catcomptes", AsU("COMPTES TIERS GENERAUX")));
    // Step 8
    ProposerRapports(CleProfil(p));
    // Called explicitly because the toggled signal fires only when a box really changes, and is
    // ignored during Initialiser. At this point the document and charge grids are filled, so the
    // counts are right.
    MajInfosStockComptes();
}

void TFrCommercialAssistant::MajInfosStockComptes() {
    // Counts the retained rows to be attached, a for stock and b for third-party accounts. With
    // three retained documents, two marked for stock and all three for accounts, plus one retained
    // purchase charge marked for accounts, the labels show 2 and 4.
    int a = 0, b = 0;
    for (int r = 0; r < FViewDocs->DataController()->RecordCount(); ++r) {
        if (!AsCoche(FViewDocs, r, ColDoc::Retenir))
            continue;
        a += AsCoche(FViewDocs, r, ColDoc::Stock) ? 1 : 0;
        b += AsCoche(FViewDocs, r, ColDoc::Compte) ? 1 : 0;
    }
    for (int r = 0; r < FViewChargesAchat->DataController()->RecordCount(); ++r)
        b += AsCoche(FViewChargesAchat, r, ColChgAchat::Retenir) &&
             AsCoche(FViewChargesAchat, r, ColChgAchat::Compte);
    for (int r = 0; r < FViewChargesInd->DataController()->RecordCount(); ++r)
        b += AsCoche(FViewChargesInd, r, ColChgInd::Retenir) &&
             AsCoche(FViewChargesInd, r, ColChgInd::CompteTiers);
    FlbInfoStock->setText(
        AsU("Documents commerciaux / production rattachés automatiquement à cette catégorie de stock "
            ": %1 (+ 4 documents système : Stock initial, Inventaire, Cession, Régularisation).")
            .arg(a));
    FlbInfoCompte->setText(
        AsU("Documents commerciaux et charges rattachés automatiquement à cette catégorie de "
            "comptes tiers : %1 (+ 3 documents système : Solde initial, Règlement client, "
            "Règlement fournisseur).")
            .arg(b));
    // The stock fields follow their box, and so does the account name. Disabled fields keep their
    // values, which are still sent with retenir set to false.
    const bool stock = FchkCreerStock->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{FedStockNom, FcbCumpMode, FchkStockNegatif,
                                                       FchkMarques, FchkMajPrixVente, FchkProduction})
        w->setEnabled(stock);
    FedCompteNom->setEnabled(FchkCreerCompte->isChecked());
}

void TFrCommercialAssistant::MajCoutRevient() {
    // Mode 0 disables everything below it. Mode 1 opens the base and the rate, and mode 2 opens
    // the base and the two inclusion boxes. With base index 2, quantities sold, the rate is an
    // amount per unit, so its label changes from a percentage.
    const int m = FcbModeImputInd->currentIndex();
    FcbBaseImputInd->setEnabled(m == 1 || m == 2);
    FedTauxIndirect->setEnabled(m == 1);
    FlbTauxIndirect->setEnabled(m == 1);
    FchkInclureEmployes->setEnabled(m == 2);
    FchkInclurePaie->setEnabled(m == 2);
    FlbTauxIndirect->setText(FcbBaseImputInd->currentIndex() == 2 ? AsU("Forfait / unité :")
                                                                  : AsU("Taux forfaitaire (%) :"));
}

void TFrCommercialAssistant::CoutRevientOptionChange() {
    if (!FChargement)
        MajCoutRevient();
}

void TFrCommercialAssistant::StockCompteOptionChange() {
    if (!FChargement)
        MajInfosStockComptes();
}

void TFrCommercialAssistant::TypeProdModifie() {
    if (FChargement || FcbTypeProd->currentIndex() < 0)
        return;
    // The combo index plus one is the production mode, so choosing the second item writes 2 into
    // the rows of document types 9, 11 and 33. Modes set by hand in those rows are replaced, and
    // rows of other types are left alone.
    const int mode = FcbTypeProd->currentIndex() + 1;
    TGridMemorySource *s = AsSource(FViewDocs);
    FViewDocs->BeginUpdate();
    for (int r = 0; r < s->GetRecordCount(); ++r) {
        const int type = TypeDocDepuisLibelle(AsValeur(FViewDocs, r, ColDoc::Type).toString());
        if (type == 9 || type == 11 || type == 33)
            s->SetValue(r, ColDoc::TypeProd, mode);
    }
    s->DataChanged();
    FViewDocs->EndUpdate();
}

void TFrCommercialAssistant::AjouterDocClick() {
    AsAjouter(FViewDocs, NouveauDocument());
}

void TFrCommercialAssistant::RetirerDocClick() {
    const int r = FViewDocs->FocusedRecordIndex();
    // Only rows not yet in the dossier can be removed from the list. The call also does nothing
    // when no row has the focus.
    if (r < 0 || AsCoche(FViewDocs, r, ColDoc::Existe))
        return;
    TGridMemorySource *s = AsSource(FViewDocs);
    const int n = s->GetRecordCount();
    FViewDocs->BeginUpdate();
    // Rows below the removed one move up by one, hidden columns included, and the last record is
    // then cut off. With five rows and r equal to 2, rows 3 and 4 are copied to 2 and 3 and the
    // count becomes 4. For the last row the loop does not run.
    for (int i = r; i + 1 < n; ++i)
        for (int c = 0; c < ColDoc::Nombre; ++c)
            s->SetValue(i, c, s->GetValue(i + 1, c));
    s->SetRecordCount(n - 1);
    s->DataChanged();
    FViewDocs->EndUpdate();
}

void TFrCommercialAssistant::AjouterCatArtClick() {
    AsAjouter(FViewCatArt, NouvelleFamille());
}

void TFrCommercialAssistant::AjouterTarifClick() {
    AsAjouter(FViewTarifs, NouveauTarif());
}

void TFrCommercialAssistant::AjouterTiersClick() {
    AsAjouter(FViewTiers, NouvelleCategorieTiers());
}

void TFrCommercialAssistant::AjouterReglClick() {
    AsAjouter(FViewRegl, NouveauMode());
}

void TFrCommercialAssistant::AjouterChgAchatClick() {
    AsAjouter(FViewChargesAchat, NouvelleChargeAchat());
}

void TFrCommercialAssistant::AjouterChgIndClick() {
    AsAjouter(FViewChargesInd, NouvelleChargeInd());
}

// ---- handlers of step 1

void TFrCommercialAssistant::ModeCibleModifie() {
    if (FChargement)
        return;
    // The new mode changes which rows count as already present, since ExisteDansEtat ignores the
    // audit for a new dossier. The diagnosis and the whole proposal are therefore redone, not just
    // the button text.
    MajModeCible();
    AfficherDiagnostic();
    ProposerProfil();
}

void TFrCommercialAssistant::ProfilModifie() {
    if (!FChargement)
        ProposerProfil();
}

void TFrCommercialAssistant::AppliquerProfilClick() {
    // Selecting the same profile again in the combo emits no signal. This button runs the proposal
    // anyway, which brings back the original rows after the user has edited or removed some.
    ProposerProfil();
    Prompts::ShowInformation(AsU("La proposition du profil « ") + FcbProfilCommercial->currentText() +
                             AsU(" » a été chargée sur toutes les étapes."));
}

void TFrCommercialAssistant::NomDossierExit() {
    // Suggests a database name when the dossier name is left, and only into an empty field, so a
    // name the user typed is not overwritten.
    if (FedNomBase->text().trimmed().isEmpty())
        FedNomBase->setText(NomBaseDepuisDossier(FedNomDossier->text(), true));
}

// ---- summary and finishing

void TFrCommercialAssistant::ConstruireSynthese() {
    // Describes the choices from the widgets without writing anything to the database. It goes
    // into the same memo that later receives the journal, so TerminerClick clears it before the
    // run.
    QStringList l;
    l << AsU("SYNTHÈSE DE PRÉPARATION DU DOSSIER COMMERCIAL") << QString(62, QChar(0x2550));
    if (ModeNouveauDossier()) {
        // Both names go through one call of arg with two parameters. That replaces the markers in
        // a single pass, so a name that itself contains a sequence such as %2 is not taken for a
        // marker.
        l << AsU("Mode      : Création d'un nouveau dossier PostgreSQL (%1 / base %2)")
                 .arg(FedNomDossier->text().trimmed(), FedNomBase->text().trimmed());
        l << AsU("Exercice  : %1 (début le %2)")
                 .arg(FedExercice->text().trimmed(),
                      FdeDateDeb->date().toString(QStringLiteral("dd/MM/yyyy")));
    } else {
        l << AsU("Mode      : Préparation du dossier ouvert (%1)")
                 .arg(FEtat ? TexteEtat(*FEtat, "database") : QString());
    }
    l << AsU("Profil    : %1").arg(FcbProfilCommercial->currentText());
    if (!FedEntNom->text().trimmed().isEmpty())
        l << AsU("Entreprise: %1").arg(FedEntNom->text().trimmed());
    l << QString();
    l << AsU("• Documents retenus             : %1 catégorie(s)  |  Liaisons automatiques : %2")
             .arg(AsCompterRetenus(FViewDocs))
             .arg(FchkCreerLiaisons->isChecked() ? AsU("Oui") : AsU("Non"));
    if (FchkCreerBail->isChecked())
        l << AsU("• Contrat de bail               : %1 (%2)")
                 .arg(FedBailNom->text().trimmed(), FedBailFormat->text().trimmed());
    if (FchkCreerCatProd->isChecked())
        l << AsU("• Fiche de production           : %1 (%2) — %3")
                 .arg(FedCatProdNom->text().trimmed(), FedCatProdFormat->text().trimmed(),
                      FcbTypeProd->currentText());
    l << AsU("• Familles d'articles retenues  : %1  |  Tarifs de vente : %2")
             .arg(AsCompterRetenus(FViewCatArt))
             .arg(AsCompterRetenus(FViewTarifs));
    l << AsU("• Catégories de tiers retenues  : %1").arg(AsCompterRetenus(FViewTiers));
    l << AsU("• Comptes de trésorerie retenus : %1  |  Modes de règlement : %2")
             .arg(AsCompterRetenus(FViewTresor))
             .arg(AsCompterRetenus(FViewRegl));
    l << AsU("• Charges directes d'achat      : %1 catégorie(s)  |  Liaisons achats : %2")
             .arg(AsCompterRetenus(FViewChargesAchat))
             .arg(FchkLierChargesAchats->isChecked() ? AsU("Oui (onglet Charges activé)") : AsU("Non"));
    l << AsU("• Charges indirectes            : %1 catégorie(s)").arg(AsCompterRetenus(FViewChargesInd));
    QString cout = AsU("• Coût de revient des ventes    : ") + FcbModeImputInd->currentText();
    // The detail depends on the method. Mode 1 with a rate of 5 and the first base adds 5.00 and
    // the text of that base. Mode 2 adds the base and the ticked inclusions. Mode 0 adds nothing.
    if (FcbModeImputInd->currentIndex() == 1)
        cout += AsU(" — %1 (%2)")
                    .arg(QString::number(FedTauxIndirect->value(), 'f', 2), FcbBaseImputInd->currentText());
    else if (FcbModeImputInd->currentIndex() == 2)
        cout += QStringLiteral(" (%1%2%3)")
                    .arg(FcbBaseImputInd->currentText(),
                         FchkInclureEmployes->isChecked() ? AsU(", + Règl. employés") : QString(),
                         FchkInclurePaie->isChecked() ? AsU(", + Paie") : QString());
    l << cout;
    l << AsU("• Catégorie de stock            : %1")
             .arg(FchkCreerStock->isChecked()
                      ? FedStockNom->text().trimmed() + QStringLiteral(" (") + FcbCumpMode->currentText() +
                            (FchkProduction->isChecked() ? AsU(", Production activée)") : QStringLiteral(")"))
                      : AsU("Désactivée"));
    l << AsU("• Catégorie de comptes tiers    : %1")
             .arg(FchkCreerCompte->isChecked() ? FedCompteNom->text().trimmed() : AsU("Désactivée"));
    l << AsU("• Bibliothèque de rapports      : %1 rapport(s) d'impression VELMOR7 à installer")
             .arg(AsCompterRetenus(FViewRapports));
    l << QString();
    l << AsU("Modules complémentaires (assistants dédiés) : Comptabilité SCF, Ressources humaines / Paie, "
             "Analytique "
             "Production (sections & clés).");
    l << AsU("Cliquez sur « ") + FbtTerminer->text() + AsU(" » pour exécuter la préparation.");
    FmemoRecap->setPlainText(l.join(QLatin1Char('\n')));
}

void TFrCommercialAssistant::AjouterJournal(const QString &ALigne) {
    FmemoRecap->appendPlainText(ALigne);
    // The run occupies the interface thread, so pending events are handled here to let the new
    // line be painted. User events are delivered too, which means handlers can run in the middle
    // of a run; FEnCours is what stops a second start.
    QCoreApplication::processEvents();
}

void TFrCommercialAssistant::TerminerClick() {
    if (FEnCours)
        return;
    // Steps the user never opened are checked as well, because this button is active from the
    // first page. Passing through ValiderEtape also commits the cells still in edit, so the
    // payload sees them. The first refusal ends the attempt with nothing written.
    for (int i = 0; i <= 7; ++i) {
        try {
            ValiderEtape(i);
        } catch (const Exception &e) {
            AllerEtape(i);
            Prompts::ShowWarning(e.Message());
            return;
        }
    }
    // The last page holds the memo used as journal, so it is brought to the front before the
    // question. Entering it also builds the summary the user is asked to confirm.
    if (FEtape != 8)
        AllerEtape(8);
    const QString question = ModeNouveauDossier()
                                 ? AsU("Créer le nouveau dossier \"%1\" (base %2) et y appliquer le "
                                       "paramétrage commercial sélectionné ?")
                                       .arg(FedNomDossier->text().trimmed(), FedNomBase->text().trimmed())
                                 : AsU("Appliquer le paramétrage commercial et installer les rapports "
                                       "sélectionnés sur le dossier ouvert ?");
    if (Prompts::Confirm(question) != TPromptResult::Yes)
        return;
    // Set after the confirmation and before the first journal line, since AjouterJournal lets
    // events through. From here to the end of the method a new click returns at the first test.
    FEnCours = true;
    FbtTerminer->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FmemoRecap->clear();
    try {
        if (ModeNouveauDossier())
            CreerNouveauDossier();
        else
            AppliquerDossierOuvert();
        // Reached only when the whole run went through without an exception. Executer reads this
        // flag after the window has closed to tell its caller whether something was applied.
        FApplique = true;
        // The wait cursor is an override stacked on the application, so each path must remove it
        // exactly once. It goes before the message box, which would otherwise appear under a wait
        // cursor.
        QApplication::restoreOverrideCursor();
        Prompts::ShowInformation(AsU("Préparation commerciale terminée avec succès."));
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        const QString message = MessageException(e);
        AjouterJournal(AsU("ERREUR : ") + message);
        Prompts::ShowError(AsU("La préparation commerciale a échoué :\n") + message);
    }
    // Both the success and the failure path arrive here, as the handler above does not rethrow.
    // The user can then correct a step and start again in the same window.
    FEnCours = false;
    FbtTerminer->setEnabled(true);
}

// ---- report library

void TFrCommercialAssistant::ChargerBibliotheque() {
    // Two sources are given to the reader, a resource and a fallback file located from the
    // application directory. The result is kept for the life of the frame, and the Index column of
    // the report grid refers to positions in it.
    FBiblioRapports = std::make_unique<TJsonValue>(LireBibliotheque(
        RessourceBibliotheque(), FichierSecoursBibliotheque(QCoreApplication::applicationDirPath())));
}

QString TFrCommercialAssistant::DossierRapportsParDefaut() const {
    // The session object may not exist, for instance when the wizard opens before any dossier. The
    // configuration path is then passed as an empty string and the other candidates remain.
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return PremierDossierRapports(
        CandidatsDossierRapports(QCoreApplication::applicationDirPath(), s ? s->Configpath() : QString()));
}

void TFrCommercialAssistant::ProposerRapports(const QString &ACleProfil) {
    const QString dossier = FedDossierRapports->text().trimmed();
    std::vector<TLigne> lignes;
    int i = 0;
    for (const TJsonValue &r : *FBiblioRapports) {
        // The position is taken before entries that are not objects are skipped, so it stays a
        // true index into the library. In a library whose second of three entries is not an
        // object, the two rows carry 0 and 2, and InstallerRapports finds the right entries again.
        const int index = i++;
        if (!r.is_object())
            continue;
        const QString fichier = TexteEtat(r, "fichier");
        const QString titre = TexteEtat(r, "titre");
        const QString chemin = CheminRapport(dossier, fichier);
        // A report is available when its name gives a path in the folder and a regular file is
        // there. An empty path means the name was refused, and the row is then shown as absent.
        const bool disponible = !chemin.isEmpty() && QFileInfo(chemin).isFile();
        // Either the file name or the title is enough to call a report installed. This only feeds
        // the state column and does not clear the tick, so an installed report can be sent again.
        const bool installe =
            ExisteDansEtat("rapports", "fichier", fichier) || ExisteDansEtat("rapports", "titre", titre);
        TLigne l(ColRap::Nombre);
        l[ColRap::Installer] = RapportCochePourProfil(r, ACleProfil, disponible);
        l[ColRap::Classe] = TexteEtat(r, "classe");
        l[ColRap::Titre] = titre;
        l[ColRap::Fichier] = fichier;
        const QString doc = TexteEtat(r, "doc_categorie");
        l[ColRap::Document] = doc.isEmpty() ? AsU("—") : doc;
        l[ColRap::Disponibilite] = disponible ? TexteDisponible() : TexteAbsent();
        l[ColRap::EtatBase] = installe ? TexteDejaInstalle() : TexteAInstaller();
        l[ColRap::Index] = index;
        lignes.push_back(std::move(l));
    }
    AsRemplir(FViewRapports, lignes);
}

void TFrCommercialAssistant::ActualiserDisponibilite() {
    // Updates only the availability of the listed reports for the folder now in the field, and
    // keeps the rest of the rows, ticks included, as the user left them.
    const QString dossier = FedDossierRapports->text().trimmed();
    TGridMemorySource *s = AsSource(FViewRapports);
    FViewRapports->BeginUpdate();
    for (int r = 0; r < s->GetRecordCount(); ++r) {
        const QString chemin = CheminRapport(dossier, CelluleTexte(s->GetValue(r, ColRap::Fichier)));
        const bool disponible = !chemin.isEmpty() && QFileInfo(chemin).isFile();
        s->SetValue(r, ColRap::Disponibilite, disponible ? TexteDisponible() : TexteAbsent());
        // A report without a file cannot stay ticked. The reverse is not done: when a file is
        // found again the tick is not restored, and the profile or select-all button has to set
        // it.
        if (!disponible)
            s->SetValue(r, ColRap::Installer, false);
    }
    s->DataChanged();
    FViewRapports->EndUpdate();
}

void TFrCommercialAssistant::DossierRapportsButtonClick() {
    QString dossier = FedDossierRapports->text().trimmed();
    // A path that is not an existing folder is emptied before the chooser opens, so the choice
    // does not begin from a folder that is not there.
    if (!QFileInfo(dossier).isDir())
        dossier.clear();
    if (!InfoUserDossier()->ChoisirRepertoire(this, dossier))
        return;
    {
        // Changing the text would itself start DossierRapportsChange. The flag mutes it, and the
        // refresh below then checks the files once.
        TAssistantDrapeau chargement(FChargement);
        FedDossierRapports->setText(dossier);
    }
    ActualiserDisponibilite();
}

void TFrCommercialAssistant::DossierRapportsChange() {
    if (!FChargement)
        ActualiserDisponibilite();
}

void TFrCommercialAssistant::RapProfilClick() {
    // Rebuilds the whole list instead of changing ticks only, so the ticks return to what the
    // profile recommends among the files found in the current folder.
    ProposerRapports(CleProfilCourant());
}

void TFrCommercialAssistant::RapTousClick() {
    TGridMemorySource *s = AsSource(FViewRapports);
    FViewRapports->BeginUpdate();
    for (int r = 0; r < s->GetRecordCount(); ++r)
        if (CelluleTexte(s->GetValue(r, ColRap::Disponibilite)) == TexteDisponible())
            s->SetValue(r, ColRap::Installer, true);
    s->DataChanged();
    FViewRapports->EndUpdate();
}

void TFrCommercialAssistant::RapAucunClick() {
    TGridMemorySource *s = AsSource(FViewRapports);
    FViewRapports->BeginUpdate();
    for (int r = 0; r < s->GetRecordCount(); ++r)
        s->SetValue(r, ColRap::Installer, false);
    s->DataChanged();
    FViewRapports->EndUpdate();
}

// Sends each ticked report to the database over AConnexion, which may be the open dossier or the
// root connection of a new one. AIds carries the identifiers returned by the apply step and may be
// null. The result is a text with the numbers created, updated and missing.
QString TFrCommercialAssistant::InstallerRapports(TKvPgDataBase &AConnexion, const TJsonValue *AIds) {
    FViewRapports->CommitEdit();
    int crees = 0, majs = 0, manquants = 0;
    const QString dossier = FedDossierRapports->text().trimmed();
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(
        &AConnexion,
        QStringLiteral(
            "SELECT public.commercial_assistant_installer_rapport(:meta::jsonb, :contenu::bytea)"));
    // Prepared once and executed for each report with new parameters, hence the Close after each
    // answer has been read.
    q->Prepare();
    const int nombre = int(FBiblioRapports->size());
    for (int r = 0; r < FViewRapports->DataController()->RecordCount(); ++r) {
        if (!AsCoche(FViewRapports, r, ColRap::Installer))
            continue;
        // The row points to its library entry by position. A row whose index falls outside the
        // library is skipped without being counted.
        const int i = CelluleEntier(AsValeur(FViewRapports, r, ColRap::Index));
        if (i < 0 || i >= nombre)
            continue;
        const TJsonValue &rapport = (*FBiblioRapports)[size_t(i)];
        // A name that is not a plain file name of the folder is never read.
        const QString chemin = CheminRapport(dossier, TexteEtat(rapport, "fichier"));
        QFile f(chemin);
        if (chemin.isEmpty() || !QFileInfo(chemin).isFile()) {
            // A file that has gone since the list was made is counted and the loop goes on. A file
            // that exists but cannot be opened raises an exception instead and ends the
            // installation.
            ++manquants;
            continue;
        }
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(AsU("Impossible de lire le fichier %1 : %2").arg(chemin, f.errorString()));
        const QByteArray contenu = f.readAll();
        // The description comes from the library entry, but the title is read from the grid row,
        // so the title as it stands in the list is the one sent.
        const TJsonValue meta =
            MetaRapport(rapport, CelluleTexte(AsValeur(FViewRapports, r, ColRap::Titre)), AIds);
        q->ParamByName(QStringLiteral("meta"))->SetAsString(Json::Dump(meta));
        q->ParamByName(QStringLiteral("contenu"))->SetAsBytes(contenu);
        q->Execute();
        const QString reponse = q->RecordCount() > 0 ? q->AsJsonb(0) : QString();
        q->Close();
        TJsonValue v = reponse.trimmed().isEmpty() ? TJsonValue() : Json::Parse(reponse);
        // Only the answer cree, in any letter case, counts as a creation, and any other answer
        // counts as an update. Five ticked reports with one file gone and three answers cree give
        // 3 created, 1 updated and 1 missing.
        if (TexteEtat(v, "action").compare(QLatin1String("cree"), Qt::CaseInsensitive) == 0)
            ++crees;
        else
            ++majs;
    }
    return ResumeInstallation(crees, majs, manquants);
}

// ---- payload

std::unique_ptr<TJsonValue> TFrCommercialAssistant::ConstruirePayload() const {
    // Turns the widgets into the JSON object read by commercial_assistant_appliquer. The member
    // names are the contract with that function, so renaming one here needs the same change in
    // SQL. Text fields are trimmed, and nothing in the widgets is changed.
    auto p = std::make_unique<TJsonValue>(TJsonValue::object());
    TJsonValue &o = *p;
    auto texte = [](const QLineEdit *AEdit) { return Json::ToStd(AEdit->text().trimmed()); };
    auto cell = [](TGridTableView *AView, int ARow, int ACol) { return AsValeur(AView, ARow, ACol); };
    auto str = [&cell](TGridTableView *AView, int ARow, int ACol) {
        return Json::ToStd(CelluleTexte(cell(AView, ARow, ACol)));
    };
    auto oui = [&cell](TGridTableView *AView, int ARow, int ACol) {
        return CelluleBooleen(cell(AView, ARow, ACol));
    };
    // The rows sent: ticked, with a name.
    auto lignes = [&cell](TGridTableView *AView, int AColNom, auto &&AElement) {
        // Builds one array from a grid. Ten rows of which eight are ticked, one of these without a
        // name, give seven elements. Each starts with retenir set to true, and AElement then adds
        // the members particular to the grid.
        TJsonValue a = TJsonValue::array();
        for (int r = 0; r < AView->DataController()->RecordCount(); ++r) {
            if (!CelluleBooleen(cell(AView, r, 0)) || CelluleTexte(cell(AView, r, AColNom)).isEmpty())
                continue;
            TJsonValue e = TJsonValue::object();
            e["retenir"] = true;
            AElement(e, r);
            a.push_back(std::move(e));
        }
        return a;
    };
    // The fiscal year and its start are sent only for a database about to be created. For the open
    // dossier the members are absent, so the function receives no year to act on. The date goes
    // out in ISO form, independent of the display format.
    if (ModeNouveauDossier()) {
        o["exercice"] = texte(FedExercice);
        o["datedeb"] = Json::ToStd(FdeDateDeb->date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    // The company details travel together, and only when the company name is filled in. With an
    // empty name the member is missing altogether, even if an address or a phone number was typed.
    if (!FedEntNom->text().trimmed().isEmpty())
        o["entreprise"] = {{"nom1", texte(FedEntNom)},
                           {"adresse1", texte(FedEntAdresse)},
                           {"tel1", texte(FedEntTel)},
                           {"regcom", texte(FedEntRegCom)},
                           {"matfiscal", texte(FedEntNif)}};
    TJsonValue tva = TJsonValue::array();
    // Same order as the three boxes of step 3. A tick on the second box alone gives one element
    // with categorie TVA 9 % and tva 9.
    const int taux[3] = {0, 9, 19};
    for (int i = 0; i < 3; ++i)
        if (FchkTva[i]->isChecked())
            tva.push_back({{"retenir", true},
                           {"categorie", Json::ToStd(AsU("TVA %1 %").arg(taux[i]))},
                           {"tva", taux[i]}});
    o["cattva"] = std::move(tva);
    // A combo without a selection counts as mode 1. This value serves only the production
    // documents that have no mode of their own.
    const int modeProd = FcbTypeProd->currentIndex() < 0 ? 1 : FcbTypeProd->currentIndex() + 1;
    o["catdocs"] = lignes(FViewDocs, ColDoc::Categorie, [&](TJsonValue &e, int r) {
        const int typex = TypeDocDepuisLibelle(CelluleTexte(cell(FViewDocs, r, ColDoc::Type)));
        e["typex"] = typex;
        e["categorie"] = str(FViewDocs, r, ColDoc::Categorie);
        e["fmtcode"] = str(FViewDocs, r, ColDoc::Format);
        e["flgtva"] = oui(FViewDocs, r, ColDoc::Tva);
        e["flgca"] = oui(FViewDocs, r, ColDoc::Ca);
        e["flgtimbre"] = oui(FViewDocs, r, ColDoc::Timbre);
        e["flgclidivers"] = oui(FViewDocs, r, ColDoc::CliDiv);
        e["flgstknegatif"] = oui(FViewDocs, r, ColDoc::StkNeg);
        // The mode in the row wins. A document of type 11 with an empty mode takes modeProd, so 2
        // if the second item is chosen. For other types a value under 1 leaves the member out
        // rather than sending 0.
        int typeprod = CelluleEntier(cell(FViewDocs, r, ColDoc::TypeProd));
        if (typeprod < 1 && (typex == 9 || typex == 11 || typex == 33))
            typeprod = modeProd;
        if (typeprod > 0)
            e["typeprod"] = typeprod;
        e["flgcompos"] = oui(FViewDocs, r, ColDoc::FlgCompos);
        e["flgprodauto"] = oui(FViewDocs, r, ColDoc::FlgProdAuto);
        e["flgenprod"] = oui(FViewDocs, r, ColDoc::FlgEnProd);
        e["flgmarque"] = oui(FViewDocs, r, ColDoc::FlgMarque);
        e["flgvehicule"] = oui(FViewDocs, r, ColDoc::FlgVehicule);
        e["lier_stock"] = oui(FViewDocs, r, ColDoc::Stock);
        e["lier_comptecli"] = oui(FViewDocs, r, ColDoc::Compte);
        e["mvt_fact"] = true;
        e["mvt_paye"] = true;
    });
    o["catarticles"] = lignes(FViewCatArt, ColFam::Famille, [&](TJsonValue &e, int r) {
        e["typex"] = TypeArticleDepuisLibelle(CelluleTexte(cell(FViewCatArt, r, ColFam::Type)));
        e["catart"] = str(FViewCatArt, r, ColFam::CodeCourt);
        e["categorie"] = str(FViewCatArt, r, ColFam::Famille);
        e["fmtcode"] = str(FViewCatArt, r, ColFam::Format);
        e["tvavente"] = CelluleDecimal(cell(FViewCatArt, r, ColFam::TvaVente), 19);
        e["tvaachat"] = CelluleDecimal(cell(FViewCatArt, r, ColFam::TvaAchat), 19);
    });
    o["catclients"] = lignes(FViewTiers, ColTiers::Categorie, [&](TJsonValue &e, int r) {
        e["typex"] = TypeTiersDepuisLibelle(CelluleTexte(cell(FViewTiers, r, ColTiers::Type)));
        e["categorie"] = str(FViewTiers, r, ColTiers::Categorie);
        e["fmtcode"] = str(FViewTiers, r, ColTiers::Format);
    });
    o["catprix"] = lignes(FViewTarifs, ColTarif::Tarif, [&](TJsonValue &e, int r) {
        e["categorie"] = str(FViewTarifs, r, ColTarif::Tarif);
        e["margebenef"] = CelluleDecimal(cell(FViewTarifs, r, ColTarif::Marge), 0);
        // The text of the cell decides: any label containing CUMP, in any case, gives 1 and
        // everything else 0. A change to the wording of the list items must keep that word.
        e["modecalcul"] =
            CelluleTexte(cell(FViewTarifs, r, ColTarif::ModeCalcul)).toUpper().contains(QLatin1String("CUMP"))
                ? 1
                : 0;
        e["observation"] = str(FViewTarifs, r, ColTarif::Observation);
    });
    o["tresoreries"] = lignes(FViewTresor, ColTresor::Nom, [&](TJsonValue &e, int r) {
        e["typex"] = TypeTresorDepuisLibelle(CelluleTexte(cell(FViewTresor, r, ColTresor::Type)));
        e["nocompte"] = str(FViewTresor, r, ColTresor::Nom);
        e["nombanque"] = str(FViewTresor, r, ColTresor::Banque);
        e["flgesc"] = oui(FViewTresor, r, ColTresor::Encaissement);
    });
    o["reglements"] = lignes(FViewRegl, ColRegl::Mode, [&](TJsonValue &e, int r) {
        e["modereglement"] = str(FViewRegl, r, ColRegl::Mode);
        e["libelle"] = str(FViewRegl, r, ColRegl::Libelle);
        e["especes"] = oui(FViewRegl, r, ColRegl::Especes);
        e["encaisse"] = oui(FViewRegl, r, ColRegl::Encaissee);
        e["compte_nom"] = str(FViewRegl, r, ColRegl::Compte);
    });
    o["charges_achat"] = lignes(FViewChargesAchat, ColChgAchat::Categorie, [&](TJsonValue &e, int r) {
        e["categorie"] = str(FViewChargesAchat, r, ColChgAchat::Categorie);
        e["fmtcode"] = str(FViewChargesAchat, r, ColChgAchat::Format);
        e["flgtva"] = oui(FViewChargesAchat, r, ColChgAchat::Tva);
        // Sharing out by quantity is recognised by the letters QUANT in the label, and any other
        // label means sharing by value. The words used in the column table have to respect this.
        e["charquant"] = CelluleTexte(cell(FViewChargesAchat, r, ColChgAchat::Repartition))
                             .toUpper()
                             .contains(QLatin1String("QUANT"));
        e["cible"] = Json::ToStd(CibleCharge(CelluleTexte(cell(FViewChargesAchat, r, ColChgAchat::Cible))));
        e["lier_comptecli"] = oui(FViewChargesAchat, r, ColChgAchat::Compte);
    });
    o["lier_charges_achats"] = FchkLierChargesAchats->isChecked();
    o["charges_indirectes"] = lignes(FViewChargesInd, ColChgInd::Categorie, [&](TJsonValue &e, int r) {
        e["categorie"] = str(FViewChargesInd, r, ColChgInd::Categorie);
        e["fmtcode"] = str(FViewChargesInd, r, ColChgInd::Format);
        e["flgtva"] = oui(FViewChargesInd, r, ColChgInd::Tva);
        e["lier_comptecli"] = oui(FViewChargesInd, r, ColChgInd::CompteTiers);
    });
    TJsonValue chg = TJsonValue::array();
    // Each kind of charge brings a category of third parties with a default one, but only if at
    // least one charge row of that kind is sent. The two charge arrays must therefore already be
    // in the object at this point.
    if (!o["charges_indirectes"].empty())
        chg.push_back({{"retenir", true},
                       {"categorie", "CHARGES INDIRECTES"},
                       {"fmtcode", "CHG-IND.#####"},
                       {"creer_tiers_defaut", true},
                       {"codeclient", "CHRG-IND"},
                       {"raisonsociale", "CHARGES INDIRECTES DIVERSES"}});
    if (!o["charges_achat"].empty())
        chg.push_back({{"retenir", true},
                       {"categorie", "PRESTATAIRES CHARGES ACHAT"},
                       {"fmtcode", "CHG-ACH.#####"},
                       {"creer_tiers_defaut", true},
                       {"codeclient", "CHRG-ACHAT"},
                       {"raisonsociale", "PRESTATAIRES FRAIS D'ACHAT"}});
    o["catclients_charges"] = std::move(chg);
    // An index of -1, meaning no selection, is raised to 0, so the function receives a code from
    // the lists and not a negative number.
    o["cout_revient"] = {{"mode_imputation", std::max(FcbModeImputInd->currentIndex(), 0)},
                         {"base_imputation", std::max(FcbBaseImputInd->currentIndex(), 0)},
                         {"taux_forfaitaire", FedTauxIndirect->value()},
                         {"inclure_employes", FchkInclureEmployes->isChecked()},
                         {"inclure_paie", FchkInclurePaie->isChecked()}};
    // Unlike the grid rows, the single choices below are sent even when they are not wanted, with
    // retenir set to false, so the function finds the same members in each payload.
    o["catstock"] = {{"retenir", FchkCreerStock->isChecked()},
                     {"categorie", texte(FedStockNom)},
                     {"cumpmode", std::max(FcbCumpMode->currentIndex(), 0)},
                     {"flgstknegatif", FchkStockNegatif->isChecked()},
                     {"flgmarque", FchkMarques->isChecked()},
                     {"flgmajpuvente", FchkMajPrixVente->isChecked()},
                     {"flgproduction", FchkProduction->isChecked()}};
    o["catcomptecli"] = {{"retenir", FchkCreerCompte->isChecked()}, {"categorie", texte(FedCompteNom)}};
    o["creer_liaisons"] = FchkCreerLiaisons->isChecked();
    o["catbail"] = {{"retenir", FchkCreerBail->isChecked()},
                    {"categorie", texte(FedBailNom)},
                    {"fmtcode", texte(FedBailFormat)}};
    o["catproduction"] = {{"retenir", FchkCreerCatProd->isChecked()},
                          {"categorie", texte(FedCatProdNom)},
                          {"fmtcode", texte(FedCatProdFormat)}};
    return p;
}

// ---- applying

std::unique_ptr<TJsonValue> TFrCommercialAssistant::AppelerAppliquer(TKvPgDataBase &AConnexion,
                                                                     const TJsonValue &APayload) {
    // The payload goes as one text parameter cast to jsonb, so the apply is a single statement on
    // the given connection. The result is null when the answer is blank or is not an object, which
    // AsSuiteApplication takes as nothing to follow up.
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(
        &AConnexion, QStringLiteral("SELECT public.commercial_assistant_appliquer(:p::jsonb)"));
    q->ParamByName(QStringLiteral("p"))->SetAsString(Json::Dump(APayload));
    q->Execute();
    const QString texte = q->RecordCount() > 0 ? q->AsJsonb(0) : QString();
    q->Close();
    if (texte.trimmed().isEmpty())
        return nullptr;
    TJsonValue v = Json::Parse(texte);
    if (!v.is_object())
        return nullptr;
    return std::make_unique<TJsonValue>(std::move(v));
}

// Logs the apply's summary and installs the reports with its ids; nothing when it answered no
// object.
namespace {
template <typename FJournal, typename FInstaller>
void AsSuiteApplication(const TJsonValue *AResultat, const QString &ALigneRapports, FJournal &&AJournal,
                        FInstaller &&AInstaller) {
    if (!AResultat)
        return;
    AJournal(TexteEtat(*AResultat, "resume"));
    AJournal(ALigneRapports);
    const auto it = AResultat->find("ids");
    // AInstaller runs first, as the argument, and its summary is logged once it returns, so the
    // journal shows the announcement, then any wait, then the figures. The ids are passed as null
    // when the answer has none, because the apply must precede the reports that refer to its
    // categories.
    AJournal(AInstaller(it != AResultat->end() && it->is_object() ? &*it : nullptr));
}
} // namespace

void TFrCommercialAssistant::AppliquerDossierOuvert() {
    TKvPgDataBase *db = AsDossierOuvert();
    // Checked again at the time of applying, since the step 1 combo allows this mode to be chosen
    // even when no dossier is connected.
    if (!db)
        throw Exception(AsU("Aucun dossier n'est ouvert."));
    const std::unique_ptr<TJsonValue> payload = ConstruirePayload();
    AjouterJournal(AsU("Application du paramétrage commercial sur le dossier ouvert..."));
    const std::unique_ptr<TJsonValue> resultat = AppelerAppliquer(*db, *payload);
    AsSuiteApplication(
        resultat.get(), AsU("Installation de la bibliothèque de rapports..."),
        [this](const QString &l) { AjouterJournal(l); },
        [this, db](const TJsonValue *AIds) { return InstallerRapports(*db, AIds); });
    // The audit is read again after the changes so that the journal shows the score reached, not
    // the one loaded when the wizard opened.
    ChargerEtat();
    if (FEtat)
        AjouterJournal(AsU("Nouveau score de préparation commerciale : %1 / 100 (%2).")
                           .arg(EntierEtat(*FEtat, "score"))
                           .arg(TexteEtat(*FEtat, "niveau")));
}

void TFrCommercialAssistant::CreerNouveauDossier() {
    TInfoUserDossier &session = *InfoUserDossier();
    const QString nom = FedNomDossier->text().trimmed();
    const QString base = FedNomBase->text().trimmed();
    const QDate debut = FdeDateDeb->date();
    // The checks come before the database is created, so a refusal raised here leaves nothing
    // behind to remove.
    VerifierNouveauDossier(session, nom, base);
    // The base is reached only through a path made of its checked parts.
    const QString url = CheminBaseServeur(ServeurNouveauDossier(session), base);
    AjouterJournal(AsU("1/4 Création de la base PostgreSQL ") + base + AsU(" (VELMOR7DATA)..."));
    TInfoUserDossierUIHelper aide(session);
    if (!aide.CreateDossierDatabase(url))
        throw Exception(AsU("Échec de la création de la base ") + base);
    // The payload depends only on the widgets. In new-dossier mode it includes the fiscal year and
    // start date that the fresh database needs.
    const std::unique_ptr<TJsonValue> payload = ConstruirePayload();
    try {
        AjouterJournal(AsU("2/4 Application du paramétrage commercial et des liaisons..."));
        // The superuser connection is its own and goes with this block, whatever leaves it.
        TKvPgDataBase racine;
        // The new database is reached through its own root connection, because its users are
        // provisioned only later, in the fourth stage. The connection of a dossier that may be
        // open is not involved.
        session.ConnectRoot(&racine, url, true);
        const std::unique_ptr<TJsonValue> resultat = AppelerAppliquer(racine, *payload);
        AsSuiteApplication(
            resultat.get(), AsU("3/4 Installation de la bibliothèque de rapports VELMOR7..."),
            [this](const QString &l) { AjouterJournal(l); },
            [this, &racine](const TJsonValue *AIds) { return InstallerRapports(racine, AIds); });
        // Closed as soon as the reports are in, before the users are provisioned. When an
        // exception leaves the block, the local object is destroyed before the handler runs, which
        // matters because PostgreSQL refuses to drop a database that still has sessions.
        racine.SetConnected(false);
    } catch (const std::exception &) {
        try {
            // A failed set-up or report installation removes the database created above, so the
            // user can start again with the same name.
            aide.DropDatabase(url);
        } catch (const std::exception &e) {
            session.JournaliserErreur(&e, AsU("suppression de la base ") + base);
        }
        // Rethrows the error that stopped the set-up. A failure of the drop is only logged by the
        // inner handler, so it does not hide the first cause from the user.
        throw;
    }
    AjouterJournal(AsU("4/4 Provisionnement des utilisateurs et enregistrement dans PARAM7..."));
    // Registration comes after the set-up has succeeded, so the list of dossiers does not gain an
    // entry for a database that was dropped on the way.
    ProvisionnerUtilisateurs(session, url);
    const int id = EnregistrerNouveauDossier(
        session, nom, base, AsU("ASSISTANT COMMERCIAL : ") + FcbProfilCommercial->currentText(), debut);
    FNouveauIdDossier = id;
    // The new dossier becomes the selected one only when none is connected. A user working in
    // another dossier keeps it and receives just the id through NouveauIdDossier.
    if (id > 0 && !AsDossierOuvert())
        session.SetIdDossier(id);
    AjouterJournal(AsU("Dossier \"") + nom + AsU("\" créé et prêt à la connexion !"));
}

void TFrCommercialAssistant::FermerClick() {
    // The frame closes through the window that hosts it, and does nothing when it is not hosted by
    // one.
    if (TFoBase *w = HostWindow())
        w->close();
}

void TFrCommercialAssistant::AideClick() {
    TVelmorAide::Instance().OuvrirPageAide(QLatin1String(AsPageAide));
}

// ---------------------------------------------------------------------------------------------
// Window

int TFoCommercialAssistant::IdDossierCree = 0;

TFoCommercialAssistant::TFoCommercialAssistant(QWidget *AOwner)
    : TFoAssistant(AOwner, QStringLiteral("FoCommercialAssistant"),
                   AsU("Gestion commerciale — assistant de préparation de dossier"), 1220, 760) {}

TFrBaseFicheClass TFoCommercialAssistant::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrCommercialAssistant>();
}

TFrCommercialAssistant *TFoCommercialAssistant::Assistant() const {
    // Gives null while no frame exists or if it is of another class. Executer uses the result
    // directly, counting on Create to have built the frame.
    return dynamic_cast<TFrCommercialAssistant *>(FFrame);
}

bool TFoCommercialAssistant::Executer(QWidget *AOwner, bool AModeNouveauDossier, const QString &ANomDossier,
                                      const QString &ANomBase, TDateTime ADateDeb) {
    // The id is a static shared by successive openings, so it is reset first. A refusal, a failed
    // start or a cancelled wizard then leaves 0 and not the id of an earlier run.
    IdDossierCree = 0;
    // The dossier screens open it too: the same refusal as the wizard centre's.
    if (!AssistantVerifierDroits())
        return false;
    // The window belongs to this pointer and is destroyed when the method returns, so the applied
    // flag and the id are read from it before that.
    std::unique_ptr<TFoCommercialAssistant> w(TFoBase::Create<TFoCommercialAssistant>(AOwner, nullptr, true));
    // The loading runs inside a helper because the audit can raise an exception. When it reports a
    // failure the window is not shown and the caller gets false.
    if (!AssistantInitialiser(
            [&] { w->Assistant()->Initialiser(AModeNouveauDossier, ANomDossier, ANomBase, ADateDeb); }))
        return false;
    w->MontrerModal(AOwner, w->Assistant()->Etapes());
    const bool applique = w->Assistant()->Applique();
    // The id is copied only after a successful run. It is still 0 when the set-up went to the open
    // dossier, so callers must take the returned boolean, not the id, as the sign of success.
    if (applique)
        IdDossierCree = w->Assistant()->NouveauIdDossier();
    return applique;
}

namespace {
// The dossier administration reaches the wizard through the shell's services.
const TInscription gInscriptionAssistantCommercial([] {
    // The service is a plain function object, so the shell can open the wizard without including
    // its classes. The result says whether a set-up was applied, and AIdCree receives the id of a
    // created dossier or 0.
    ServicesCommandes().AssistantCommercial = [](QWidget *AOwner, bool ANouveauDossier, const QString &ANom,
                                                 const QString &ABase, double ADateDeb, int &AIdCree) {
        const bool applique =
            TFoCommercialAssistant::Executer(AOwner, ANouveauDossier, ANom, ABase, ADateDeb);
        AIdCree = TFoCommercialAssistant::IdDossierCree;
        return applique;
    };
});
} // namespace
