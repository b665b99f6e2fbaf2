/*
 * Runs the server's accounting checks on one exercise and lists them in a grid under a title, a
 * summary and a row of buttons. The constructor fills the table of screens to open, then builds
 * the window. A load sends one query whose rows each repeat the answer's header; once they are in,
 * the title and summary are read from row 0. A double click reads the focused row's code and picks
 * the screen that goes with it. The column names given to the grid have to match the aliases of
 * the query.
 */
#include "accounting/ComptaDiagnostic.h"

#include "accounting/ComptaAnalytique.h"
#include "accounting/ComptaCloture.h"
#include "accounting/ComptaGenerationLot.h"
#include "accounting/ComptaLots.h"
#include "accounting/ComptaValidationLot.h"
#include "data/KvPgSql.h"
#include "framework/AssistantComptable.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Inscription.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// Stands in the title label until a load brings rows, and returns there when a load brings none.
const QString DiagTitreInitial = QStringLiteral("Diagnostic et révision comptable");

// The checks of the window's exercise, one row each, the most serious first, then in the
// server's order; every row also carries the answer's header.
const QString DiagSqlControles = QStringLiteral(
    "WITH res AS MATERIALIZED (SELECT public.compta_diagnostic_coherence(\n"
    "NULLIF(:periode::uuid, '00000000-0000-0000-0000-000000000000'::uuid)) AS a)\n"
    "SELECT md5('diag-' || COALESCE(c->>'code', n::text))::uuid AS id, c->>'code' AS code,\n"
    "c->>'categorie' AS categorie,\n"
    "CASE c->>'gravite' WHEN 'critique' THEN 'Critique' WHEN 'avertissement' THEN 'Avertissement'\n"
    " WHEN 'info' THEN 'Information' ELSE 'Conforme' END AS gravite, c->>'gravite' AS gravite_brut,\n"
    "c->>'titre' AS titre, NULLIF(c->>'nombre', '')::numeric::integer AS nombre,\n"
    "NULLIF(c->>'montant', '')::numeric AS montant, c->>'detail' AS detail, c->>'recommandation' AS "
    "recommandation,\n"
    "res.a->>'score' AS score, res.a->>'exercice_nom' AS exercice_nom, res.a->>'total_debit' AS "
    "total_debit,\n"
    "res.a->>'total_credit' AS total_credit, res.a->>'nb_critiques' AS nb_critiques,\n"
    "res.a->>'nb_avertissements' AS nb_avertissements\n"
    "FROM res CROSS JOIN LATERAL jsonb_array_elements(\n"
    "CASE WHEN jsonb_typeof(res.a->'controles') = 'array' THEN res.a->'controles' ELSE '[]'::jsonb END)\n"
    " WITH ORDINALITY x(c, n)\n"
    "ORDER BY CASE c->>'gravite' WHEN 'critique' THEN 1 WHEN 'avertissement' THEN 2 WHEN 'info' THEN 3 ELSE "
    "4 END, n");

} // namespace

TFrComptaDiagnostic::TFrComptaDiagnostic(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    FSansPeriode = true;
    // The handlers look these entries up at the moment of the call, so one replaced after
    // construction takes effect at once. None may be left empty: calling an empty std::function
    // throws std::bad_function_call.
    Ouvertures.ValidationLot = [](const TGUID &APeriode) { TFoComptaValidationLot::Executer(APeriode); };
    Ouvertures.GenerationLot = [](const TGUID &APeriode) { TFoComptaGenerationLot::Ouvrir(APeriode); };
    Ouvertures.Analytique = [](QWidget *AOwner, const TGUID &APeriode, const QString &AVue) {
        TFoComptaAnalytique::Executer(AOwner, APeriode, AVue);
    };
    Ouvertures.Cloture = [](QWidget *AOwner, const TGUID &APeriode) {
        TFoComptaCloture::Executer(AOwner, APeriode);
    };
    Construire();
}

TFrComptaDiagnostic::~TFrComptaDiagnostic() = default;

// Called once, by the constructor. The insertion index moves on after each addition, which keeps
// the title, the summary and the buttons in that order: from index 2 they land at 2, 3 and 4, and
// what stood at 2 ends up at 5.
void TFrComptaDiagnostic::Construire() {
    TLayoutGroup *root = GrpRoot();
    ComptaLots::MasquerFiltresBase(root);
    // Only direct children of the container are looked at; when none has this name, nothing is
    // hidden.
    for (int i = 0; i < Container()->Count(); ++i)
        if (Container()->Child(i)->Name() == QLatin1String("itmControlCession"))
            Container()->Child(i)->SetVisible(false);
    int grille = ComptaLots::IndexGrille(root);

    FTitre = new QLabel(DiagTitreInitial, this);
    FTitre->setObjectName(QStringLiteral("lbTitre"));
    QFont police = FTitre->font();
    police.setBold(true);
    FTitre->setFont(police);
    root->AddItem(QStringLiteral("itmTitre"), FTitre, {}, grille++)->SetShowCaption(false);
    FSynthese = new QLabel(QStringLiteral("Analyse de l'exercice en cours…"), this);
    FSynthese->setObjectName(QStringLiteral("lbSynthese"));
    FSynthese->setWordWrap(true);
    root->AddItem(QStringLiteral("itmSynthese"), FSynthese, {}, grille++)->SetShowCaption(false);
    TLayoutGroup *boutons = root->AddLigne(QStringLiteral("grpBoutons"), grille++);
    FBtActualiser =
        ComptaLots::Bouton(this, "btActualiser", QStringLiteral("Relancer le diagnostic"),
                           QStringLiteral("Relancer les 10 contrôles de cohérence comptable sur l'exercice"));
    FBtAssistant = ComptaLots::Bouton(
        this, "btAssistant", QStringLiteral("Assistant de mise en place…"),
        QStringLiteral("Ouvrir l'assistant de mise en place comptable pour compléter le paramétrage"));
    FBtGenererLot = ComptaLots::Bouton(
        this, "btGenererLot", QStringLiteral("Générer les brouillons"),
        QStringLiteral("Ouvrir la génération par lot pour comptabiliser les documents manquants"));
    FBtValiderLot = ComptaLots::Bouton(
        this, "btValiderLot", QStringLiteral("Valider les pièces"),
        QStringLiteral("Ouvrir la validation par lot pour traiter les brouillons en attente"));
    // The item takes the whole object name after its prefix, so btActualiser gives
    // itmbtActualiser.
    for (QPushButton *b : {FBtActualiser, FBtAssistant, FBtGenererLot, FBtValiderLot})
        boutons->AddItem(QStringLiteral("itm") + b->objectName(), b)->SetShowCaption(false);

    TKv7PgSqlGridView *v = view();
    ComptaLots::LargeursFixes(v);
    // The key is an md5 of the check's code, so a check keeps the same key from one run to the
    // next. A check without a code falls back on its rank in the answer.
    FitemKey = ComptaLots::Colonne(v, "id", QStringLiteral("Identifiant"), 0, true);
    TGridColumn *code = ComptaLots::Colonne(v, "code", QStringLiteral("Code"), 190);
    // Hidden but needed: OuvrirCorrection reads the code of the focused row from this column.
    code->SetVisible(false);
    ComptaLots::Colonne(v, "categorie", QStringLiteral("Domaine"), 140);
    ComptaLots::Colonne(v, "gravite", QStringLiteral("Statut"), 105);
    ComptaLots::Colonne(v, "gravite_brut", QStringLiteral("Gravité"), 0, true);
    ComptaLots::Colonne(v, "titre", QStringLiteral("Contrôle de cohérence"), 250);
    ComptaLots::Colonne(v, "nombre", QStringLiteral("Nombre"), 70);
    ComptaLots::ColonneMontant(v, "montant", QStringLiteral("Montant (DA)"), false);
    ComptaLots::Colonne(v, "detail", QStringLiteral("Constat"), 360);
    ComptaLots::Colonne(v, "recommandation", QStringLiteral("Action recommandée"), 330);
    // Header values, equal on every row of a load. They have to be columns of the grid, even
    // unseen, because AfficherSynthese reads them back from row 0.
    for (const char *champ :
         {"score", "exercice_nom", "total_debit", "total_credit", "nb_critiques", "nb_avertissements"})
        ComptaLots::Colonne(v, champ, QString::fromLatin1(champ), 0, true);
    // Periode() is read when the closure runs, so the query gets the period current at that moment
    // and not the one known at construction.
    v->NeedParam([this](TKvPgSql &q) { q.ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id); });

    // The inner lambda keeps its own copy of the handler: the std::function built by each call
    // below is a temporary that ends with its statement. Clicks go through ExecuterActionCompta,
    // as the double click does.
    auto action = [this](QPushButton *b, const std::function<void()> &AHandler) {
        connect(b, &QPushButton::clicked, this, [AHandler] { ExecuterActionCompta(AHandler); });
    };
    action(FBtActualiser, [this] { ActualiserClick(); });
    action(FBtAssistant, [this] { AssistantClick(); });
    action(FBtGenererLot, [this] { GenererLotClick(); });
    action(FBtValiderLot, [this] { ValiderLotClick(); });
}

QString TFrComptaDiagnostic::GetTitleNode() {
    return DiagTitreInitial;
}

// ---------------------------------------------------------------------------------------------
// Loading

void TFrComptaDiagnostic::Actualiser(const TGUID &) {
    // A call made before initialisation is complete does nothing. The identifier passed in is
    // ignored, since a run always covers the whole exercise.
    if (!Initialise())
        return;
    ChargerListe(RequeteListe());
}

QString TFrComptaDiagnostic::RequeteListe() {
    return DiagSqlControles;
}

// Status messages share the label of the summary, so one written here replaces the summary until
// AfficherSynthese writes it again.
void TFrComptaDiagnostic::AfficherStatut(const QString &ATexte) {
    FSynthese->setText(ATexte);
}

void TFrComptaDiagnostic::ApresChargement() {
    AfficherSynthese();
}

// The query cross joins the header with the checks, so the header exists only on rows. An answer
// whose controles is missing, empty or not an array gives no row, and then there is no score or
// balance to show.
void TFrComptaDiagnostic::AfficherSynthese() {
    TKv7PgSqlGridView *v = view();
    if (v->DataController()->RecordCount() == 0) {
        FTitre->setText(DiagTitreInitial);
        FSynthese->setText(QStringLiteral("Aucun résultat de contrôle."));
        return;
    }
    auto champ = [v](const char *ANom) { return ComptaLots::Champ(v, 0, QLatin1String(ANom)); };
    // The two-argument arg fills both places in a single pass, so a %2 inside the exercise's name
    // would stay plain text instead of taking the score.
    FTitre->setText(QStringLiteral("Diagnostic comptable — exercice %1 — Score de santé : %2 / 100")
                        .arg(champ("exercice_nom"), champ("score")));
    FSynthese->setText(
        QStringLiteral("Balance validée : Débit %1 | Crédit %2 — %3 anomalie(s) critique(s), %4 "
                       "avertissement(s). Double-cliquez sur une ligne pour ouvrir l'écran de correction "
                       "adapté.")
            .arg(FormaterTexteMontant(champ("total_debit"), 2),
                 FormaterTexteMontant(champ("total_credit"), 2), champ("nb_critiques"),
                 champ("nb_avertissements")));
}

// ---------------------------------------------------------------------------------------------
// Actions

void TFrComptaDiagnostic::ActualiserClick() {
    Actualiser(TGUID::Empty());
}

// The checks run again only when the assistant returns true; otherwise the rows on screen stay as
// they are.
void TFrComptaDiagnostic::AssistantClick() {
    if (AssistantComptable().Executer(FormParent()))
        Actualiser(TGUID::Empty());
}

void TFrComptaDiagnostic::GenererLotClick() {
    Ouvertures.GenerationLot(Periode().Id);
}

void TFrComptaDiagnostic::ValiderLotClick() {
    Ouvertures.ValidationLot(Periode().Id);
}

// The result is true even when no row is focused or the row's code leads to no screen.
bool TFrComptaDiagnostic::OuvrirEnregistrement(int) {
    ExecuterActionCompta([this] { OuvrirCorrection(); });
    return true;
}

// Works on the focused row and compares codes exactly, case included. For example
// DOCS_NON_COMPTABILISES opens the batch generation on the current period, while
// PREREQUIS_PARAMETRAGE goes through AssistantClick and can therefore start a new run.
void TFrComptaDiagnostic::OuvrirCorrection() {
    const int ligne = ComptaLots::LigneFocus(view());
    // A negative index means that no row has the focus.
    if (ligne < 0)
        return;
    const QString code = ComptaLots::Champ(view(), ligne, QStringLiteral("code"));
    if (code == QLatin1String("BROUILLONS_ATTENTE"))
        Ouvertures.ValidationLot(Periode().Id);
    else if (code == QLatin1String("DOCS_NON_COMPTABILISES"))
        Ouvertures.GenerationLot(Periode().Id);
    else if (code == QLatin1String("ANALYTIQUE_NON_VENTILEE"))
        Ouvertures.Analytique(FormParent(), Periode().Id, QStringLiteral("non_ventilees"));
    else if (code == QLatin1String("PREREQUIS_PARAMETRAGE"))
        AssistantClick();
    else if (code == QLatin1String("COMPTES_INACTIFS_SOLDES"))
        Ouvertures.Cloture(FormParent(), Periode().Id);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaDiagnostic::TFoComptaDiagnostic(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — diagnostic et révision comptable"));
    resize(1180, 700);
}

TFrBaseFicheClass TFoComptaDiagnostic::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaDiagnostic>();
}

// The unchecked cast relies on GetFrameClass, which names TFrComptaDiagnostic as the frame of this
// window; the two must change together.
TFrComptaDiagnostic *TFoComptaDiagnostic::Diagnostic() const {
    return static_cast<TFrComptaDiagnostic *>(Cadre());
}

// The owner is not used; only the period reaches the new window.
void TFoComptaDiagnostic::Executer(QWidget *, const TGUID &APeriode) {
    OuvrirFenetreCompta<TFoComptaDiagnostic>(APeriode);
}

namespace {

// A constant at namespace scope, so the registration is handed over during static initialisation,
// without a call from the rest of the file.
const TInscription gInscriptionComptaDiagnostic([] {
    InscrireFenetre("{B7E84A21-6E93-4F2A-9D14-3A8C5F12E904}", FormeClasseOf<TFoComptaDiagnostic>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});

} // namespace
