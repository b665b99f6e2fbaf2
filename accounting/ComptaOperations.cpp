/*
 * Lists the accounting pieces of the period in a filterable grid and runs the actions offered on
 * them. A refresh rereads the rights, then the models, then loads the list, whose parameters are
 * taken from the filter controls when the view asks for them. The action handlers work on the
 * focused row or the chosen model, throw an Exception when that choice does not fit, and reload
 * the list after the window they opened has closed or the deletion has been answered. FModeles and
 * FVersions run parallel to the items of the model combo, so the three must be changed together.
 */
#include "accounting/ComptaOperations.h"

#include "accounting/ComptaJson.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// RemplirModeles reads the three columns by position: identifier, label, version. The version is
// PostgreSQL's xmin, which changes whenever the row is updated. Inactive models are listed too,
// with a suffix on their label.
const QString OperationsSqlModeles =
    QStringLiteral("SELECT id,libelle || CASE WHEN actif THEN '' ELSE ' (inactif)' END,xmin::text FROM "
                   "comptapiecesmodel ORDER BY "
                   "libelle");

// Each row of the function is a JSON object taken apart here, and the aliases must match the field
// names given to the columns in Construire. statut is the wording shown, where anything but
// 'brouillon' reads 'Validée', while statut_brut keeps the raw value that Ouvrir and Supprimer
// test. A piece without a source document shows 'À-nouveaux' or 'Saisie manuelle' in its place.
// WITH ORDINALITY numbers the rows so that ORDER BY n keeps the function's own order.
const QString OperationsSqlPieces = QStringLiteral(
    "SELECT (p->>'id')::uuid AS id, p->>'numero' AS numero, (p->>'date_comptable')::date AS date_comptable,\n"
    "CASE WHEN p->>'statut' = 'brouillon' THEN 'Brouillon' ELSE 'Validée' END AS statut, p->>'statut' AS "
    "statut_brut,\n"
    "p#>>'{apercu,modeles,0,codejournal}' AS journal,\n"
    "COALESCE(p#>>'{apercu,document,numero}', CASE WHEN (p->>'anouveaux')::boolean THEN 'À-nouveaux'\n"
    " WHEN (p->>'saisie')::boolean THEN 'Saisie manuelle' END) AS document,\n"
    "COALESCE(p#>>'{apercu,document,tiers}', CASE WHEN (p->>'saisie')::boolean THEN p->>'libelle' END) AS "
    "tiers,\n"
    "p#>>'{apercu,modeles,0,total_debit}' AS debit, p#>>'{apercu,modeles,0,total_credit}' AS credit,\n"
    "p->>'nature_piece' AS nature_piece, p->>'piece_source_numero' AS piece_source, p->>'version' AS "
    "version\n"
    "FROM public.compta_lister_pieces(:periode, NULLIF(:modele::uuid, "
    "'00000000-0000-0000-0000-000000000000'::uuid), :statut, :recherche) WITH ORDINALITY x(p, n)\n"
    "ORDER BY n");

// The two lists are bound as text, and the outer casts turn them into PostgreSQL arrays. Supprimer
// reads column 0, the outcome, and column 2, the message.
const QString OperationsSqlSupprimer =
    QStringLiteral("SELECT r->>'resultat', COALESCE(NULLIF(r->>'numero',''), r->>'piece_id'), "
                   "COALESCE(r->>'message','') FROM "
                   "public.compta_supprimer_brouillons(:periode, CAST(CAST(:pieces AS text) AS uuid[]), "
                   "CAST(CAST(:versions AS "
                   "text) AS text[])) r");

const QString OperationsStatutChargement = QStringLiteral("Recherche des pièces comptables…");

} // namespace

TFrComptaOperations::TFrComptaOperations(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    FSansPeriode = true;
    Construire();
}

TFrComptaOperations::~TFrComptaOperations() = default;

// Lays out the controls around the grid, creates the columns and connects the handlers. grille
// starts as the grid's position, and each insertion there pushes the grid down by one, so title,
// filters and actions end up above it in the order they are added.
void TFrComptaOperations::Construire() {
    TLayoutGroup *root = GrpRoot();
    ComptaLots::MasquerFiltresBase(root);
    int grille = ComptaLots::IndexGrille(root);

    auto *titre = new QLabel(QStringLiteral("Pièces comptables — exercice consulté"), this);
    titre->setObjectName(QStringLiteral("lbTitre"));
    QFont police = titre->font();
    police.setBold(true);
    titre->setFont(police);
    root->AddItem(QStringLiteral("itmTitre"), titre, {}, grille++)->SetShowCaption(false);

    TLayoutGroup *filtres =
        root->AddGroup(QStringLiteral("grpFiltresPieces"), QStringLiteral("Filtres"), grille++);
    filtres->SetDirection(ldHorizontal);
    FChoixModele = new TKvComboBox(this);
    FChoixModele->setObjectName(QStringLiteral("cbModele"));
    FChoixModele->setMinimumWidth(260);
    FChoixModele->setMaxVisibleItems(20);
    filtres->AddItem(QStringLiteral("itmModele"), FChoixModele, QStringLiteral("Modèle"));
    FChoixStatut = new TKvComboBox(this);
    FChoixStatut->setObjectName(QStringLiteral("cbStatut"));
    // The position in this list is the filter's code: NeedParam maps 1 to "brouillon" and 2 to
    // "validee", and StockerFiltres saves the index. Reordering the entries would change the
    // meaning of saved filters.
    for (const QString &s :
         {QStringLiteral("Tous les statuts"), QStringLiteral("Brouillons"), QStringLiteral("Validées")})
        FChoixStatut->AddItem(s);
    FChoixStatut->SetItemIndex(0);
    filtres->AddItem(QStringLiteral("itmStatut"), FChoixStatut, QStringLiteral("Statut"));
    FRecherche = new TKvTextEdit(this);
    FRecherche->setObjectName(QStringLiteral("edRecherche"));
    FRecherche->SetTextHint(QStringLiteral("Numéro de pièce, document ou tiers"));
    FRecherche->setMinimumWidth(220);
    filtres->AddItem(QStringLiteral("itmRecherche"), FRecherche, QStringLiteral("Recherche"))
        ->SetAlignHorz(ahClient);
    FBtActualiser =
        ComptaLots::Bouton(this, "btActualiser", QStringLiteral("Actualiser"),
                           QStringLiteral("Recharger la liste des pièces comptables de l'exercice"));
    filtres->AddItem(QStringLiteral("itmActualiser"), FBtActualiser)->SetShowCaption(false);

    TLayoutGroup *actions = root->AddGroup(QStringLiteral("grpActions"), QStringLiteral("Actions"), grille++);
    actions->SetDirection(ldHorizontal);
    FBtOuvrir = ComptaLots::Bouton(
        this, "btOuvrir", QStringLiteral("Ouvrir la pièce"),
        QStringLiteral("Ouvrir le détail de la pièce sélectionnée (brouillon ou pièce validée)"));
    FBtGenerer = ComptaLots::Bouton(
        this, "btGenerer", QStringLiteral("Générer un brouillon"),
        QStringLiteral("Prévisualiser puis générer un brouillon comptable pour un document commercial"));
    FBtGenererLot = ComptaLots::Bouton(
        this, "btGenererLot", QStringLiteral("Générer par lot"),
        QStringLiteral("Générer en lot les brouillons comptables des documents d'un modèle actif"));
    FBtExaminer = ComptaLots::Bouton(
        this, "btExaminer", QStringLiteral("Examiner pour validation"),
        QStringLiteral("Examiner la pièce sélectionnée en vue de sa validation définitive"));
    FBtSaisir = ComptaLots::Bouton(
        this, "btSaisir", QStringLiteral("Saisir une opération diverse"),
        QStringLiteral("Saisir manuellement une nouvelle pièce d'opérations diverses (OD)"));
    FBtSupprimer =
        ComptaLots::Bouton(this, "btSupprimer", QStringLiteral("Supprimer le brouillon"),
                           QStringLiteral("Supprimer définitivement le brouillon comptable sélectionné"));
    for (QPushButton *b : {FBtOuvrir, FBtGenerer, FBtGenererLot, FBtExaminer, FBtSaisir, FBtSupprimer})
        actions->AddItem(QStringLiteral("itm") + b->objectName(), b)->SetShowCaption(false);

    // Steps over the grid so that the status label goes below it. With the grid first at 1, the
    // title takes 1, the filters 2 and the actions 3; the grid is then at 4 and the label goes to
    // 5.
    ++grille;
    FStatut = new QLabel(OperationsStatutChargement, this);
    FStatut->setObjectName(QStringLiteral("lbEtat"));
    FStatut->setWordWrap(true);
    root->AddItem(QStringLiteral("itmEtat"), FStatut, {}, grille++)->SetShowCaption(false);

    TKv7PgSqlGridView *v = view();
    ComptaLots::LargeursFixes(v);
    // The hidden columns id, statut_brut and version are still needed: the actions read them from
    // the focused row through Champ and ChampGuid.
    FitemKey = ComptaLots::Colonne(v, "id", QStringLiteral("Identifiant"), 0, true);
    ComptaLots::Colonne(v, "numero", QStringLiteral("Pièce"), 110);
    ComptaLots::Colonne(v, "date_comptable", QStringLiteral("Date comptable"), 105);
    ComptaLots::Colonne(v, "statut", QStringLiteral("Statut"), 80);
    ComptaLots::Colonne(v, "statut_brut", QStringLiteral("Statut interne"), 0, true);
    ComptaLots::Colonne(v, "journal", QStringLiteral("Journal"), 70);
    ComptaLots::Colonne(v, "document", QStringLiteral("Document"), 120);
    ComptaLots::Colonne(v, "tiers", QStringLiteral("Tiers"), 220);
    // The query returns both amounts as text, in which "100.00" would sort before "20.00"; sorting
    // is switched off for the two columns.
    ComptaLots::ColonneMontant(v, "debit", QStringLiteral("Débit"), false);
    ComptaLots::ColonneMontant(v, "credit", QStringLiteral("Crédit"), false);
    ComptaLots::Colonne(v, "nature_piece", QStringLiteral("Nature"), 115);
    ComptaLots::Colonne(v, "piece_source", QStringLiteral("Pièce source"), 110);
    ComptaLots::Colonne(v, "version", QStringLiteral("Version"), 0, true);
    // The controls are read when the view asks for its parameters, not when the handler is
    // installed, so a reload takes the filters as they stand then. The parameter names must match
    // those in OperationsSqlPieces.
    v->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id);
        q.ParamByName(QStringLiteral("modele"))->SetAsGuid(FModele);
        const int statut = FChoixStatut->ItemIndex();
        q.ParamByName(QStringLiteral("statut"))
            ->SetAsString(statut == 1   ? QStringLiteral("brouillon")
                          : statut == 2 ? QStringLiteral("validee")
                                        : QString());
        q.ParamByName(QStringLiteral("recherche"))->SetAsString(FRecherche->text().trimmed());
    });
    // Only a left double click on a data row opens the piece.
    v->OnCellDblClick = [this](TGridTableView *, int record, TGridColumn *) {
        // The callback receives no button, so the state comes from QGuiApplication; with the right
        // button held, GrilleDoubleClic returns without opening anything.
        const Qt::MouseButtons boutons = QGuiApplication::mouseButtons();
        GrilleDoubleClic(record, boutons & Qt::RightButton ? Qt::RightButton : Qt::LeftButton);
    };

    // Runs a button's handler through ExecuterActionCompta, since the handlers throw when the
    // selection does not fit. The inner lambda copies AHandler: a reference would outlive the
    // temporary function built for the call. The refresh button is connected directly, as
    // ActualiserListe catches Exception itself.
    auto action = [this](QPushButton *b, const std::function<void()> &AHandler) {
        connect(b, &QPushButton::clicked, this, [AHandler] { ExecuterActionCompta(AHandler); });
    };
    connect(FBtActualiser, &QPushButton::clicked, this, [this] { ActualiserListe(); });
    action(FBtOuvrir, [this] { Ouvrir(false); });
    action(FBtExaminer, [this] { Ouvrir(true); });
    action(FBtGenerer, [this] { Generer(); });
    action(FBtGenererLot, [this] { GenererLot(); });
    action(FBtSaisir, [this] { Saisir(); });
    action(FBtSupprimer, [this] { Supprimer(); });
    FChoixModele->OnEditValueChanged = [this](QObject *) { FiltreCombo(); };
    FChoixStatut->OnEditValueChanged = [this](QObject *) { FiltreCombo(); };
    // Qt emits textEdited for typing but not for setText, so the text put back by StockerFiltres
    // does not start a search through this connection.
    connect(FRecherche, &QLineEdit::textEdited, this, [this] { SaisieFiltreModifiee(); });
}

QString TFrComptaOperations::GetTitleForm() {
    return QStringLiteral("Opérations comptables");
}

// ---------------------------------------------------------------------------------------------
// Rights, filters and loading

void TFrComptaOperations::AppliquerDroitsActions() {
    // The right to generate also covers manual entry and deletion; the right to validate governs
    // the examine button alone. The open button is not touched here. The answers are those of the
    // last RelireDroits, which ActualiserListe calls just before.
    FBtGenerer->setEnabled(PeutGenerer());
    FBtGenererLot->setEnabled(PeutGenerer());
    FBtSaisir->setEnabled(PeutGenerer());
    FBtSupprimer->setEnabled(PeutGenerer());
    FBtExaminer->setEnabled(PeutValider());
}

// Rebuilds the model combo and its two parallel lists while keeping the chosen model, then sets
// FModele, which the list query sends. It has to run before ChargerListe for that reason.
void TFrComptaOperations::RemplirModeles() {
    const int index = FChoixModele->ItemIndex();
    // The combo's choice wins when its index is valid. While FModeles is still empty, FModele is
    // used instead, which is how a model restored by StockerFiltres gets selected at the first
    // fill.
    const TGUID retenu = index >= 0 && index < FModeles.size() ? FModeles.at(index) : FModele;
    // The query runs before anything is cleared, so if it throws, the combo and both lists keep
    // their previous content.
    auto q = TKvPgSql::CreateRead(OperationsSqlModeles, true);
    q->Execute();
    MettreAJourFiltres([&] {
        FChoixModele->ClearItems();
        // Item 0 stands for all models and holds an empty GUID and an empty version, so the first
        // model read from the database is at index 1 in all three places.
        FModeles = {TGUID::Empty()};
        FVersions = {QString()};
        FChoixModele->AddItem(QStringLiteral("Tous les modèles"));
        for (; !q->Eof(); q->Next()) {
            FModeles << q->AsUuid(0);
            FChoixModele->AddItem(q->AsString(1));
            FVersions << q->AsString(2);
        }
        // indexOf gives -1 for a model that no longer exists and 0 for the empty GUID; both select
        // "Tous les modèles".
        const int i = int(FModeles.indexOf(retenu));
        FChoixModele->SetItemIndex(i > 0 ? i : 0);
    });
    FModele = FModeles.value(FChoixModele->ItemIndex());
}

void TFrComptaOperations::Actualiser(const TGUID &) {
    ActualiserListe();
}

// Does nothing until the frame is initialised. The order matters: the rights decide the buttons,
// the models settle FModele, and then the list is loaded with that value.
void TFrComptaOperations::ActualiserListe() {
    if (!Initialise())
        return;
    Minuterie().Arreter();
    // The rights first, as at every load: the buttons wait for them.
    for (QPushButton *b : {FBtGenerer, FBtGenererLot, FBtSaisir, FBtSupprimer, FBtExaminer})
        b->setEnabled(false);
    try {
        RelireDroits();
        AppliquerDroitsActions();
        RemplirModeles();
    } catch (const Exception &e) {
        // On failure the view's statement is cleared and closed, and the return below skips
        // ChargerListe. The message then appears both in the status label, where it remains, and
        // in a dialog.
        view()->SetSQL({});
        view()->CloseSql();
        ErrorSink::Journaliser(e, QStringLiteral("TFrComptaOperations.ActualiserListe"));
        const QString message = MessageUtilisateur(e);
        AfficherStatut(message);
        Prompts::ShowError(message);
        return;
    }
    ChargerListe(RequeteListe());
}

QString TFrComptaOperations::RequeteListe() {
    return OperationsSqlPieces;
}

// Trimmed in the same way as the value NeedParam sends, so both describe the same search.
QStringList TFrComptaOperations::TextesRecherche() const {
    return {FRecherche->text().trimmed()};
}

void TFrComptaOperations::AfficherStatut(const QString &ATexte) {
    FStatut->setText(ATexte);
}

// The count is that of the records held by the grid. The 5000 is plain text here and the statement
// has no LIMIT of its own, so this wording does not follow a change of the cap.
void TFrComptaOperations::ApresChargement() {
    AfficherStatut(
        QString::number(view()->DataController()->RecordCount()) +
        QStringLiteral(" pièce(s) chargée(s) — 5000 résultats maximum. Affinez Modèle, Statut ou "
                       "Recherche si nécessaire. ") +
        QStringLiteral("Les filtres de colonnes et la recherche de grille portent sur ces résultats."));
}

void TFrComptaOperations::FiltreCombo() {
    FiltreModifie();
}

void TFrComptaOperations::SaisieFiltreModifiee() {
    RechercheModifiee();
}

void TFrComptaOperations::AppliquerLectureSeule(bool Value) {
    TFrComptaListeBase::AppliquerLectureSeule(Value);
    // Comes after the base call so that the search box ends up editable even when the frame is
    // read-only.
    FRecherche->SetReadOnly(false);
}

// Saves the three filters when ARestore is false and reads them back when it is true. Both
// branches must use the same keys, or a saved value would not be found again.
void TFrComptaOperations::StockerFiltres(bool ARestore) {
    TFrComptaListeBase::StockerFiltres(ARestore);
    if (!ARestore) {
        FiltreListeGuid(QStringLiteral("modele_comptable"), FModele, false);
        FiltreListeEntier(QStringLiteral("statut_comptable"), FChoixStatut->ItemIndex(), false, 0);
        FiltreListeTexte(QStringLiteral("recherche_comptable"), FRecherche->text(), false);
        return;
    }
    MettreAJourFiltres([this] {
        // Restores FModele alone and leaves the combo as it is; RemplirModeles selects the
        // matching item when it fills the list.
        FModele = FiltreListeGuid(QStringLiteral("modele_comptable"), TGUID::Empty(), true);
        const int statut = FiltreListeEntier(QStringLiteral("statut_comptable"), -1, true, 0);
        // The default of -1 and any stored value outside 0 to 2 fall back to "Tous les statuts".
        FChoixStatut->SetItemIndex(statut >= 0 && statut <= 2 ? statut : 0);
        FRecherche->setText(FiltreListeTexte(QStringLiteral("recherche_comptable"), QString(), true));
    });
}

// ---------------------------------------------------------------------------------------------
// Actions

void TFrComptaOperations::Recharger() {
    ActualiserListe();
}

// Opens the focused piece for both the open and the examine button. AExaminer adds just one
// condition, that the piece is still a draft; the window opened is the same.
void TFrComptaOperations::Ouvrir(bool AExaminer) {
    const int ligne = ComptaLots::LigneFocus(view());
    // With no focused row ligne is -1 and ChampGuid returns an empty GUID, so the test that
    // follows covers both a missing row and an unreadable identifier.
    const TGUID piece = ComptaLots::ChampGuid(view(), ligne, QStringLiteral("id"));
    if (ligne < 0 || piece.IsEmpty())
        throw Exception(QStringLiteral("Sélectionnez une pièce."));
    if (AExaminer &&
        ComptaLots::Champ(view(), ligne, QStringLiteral("statut_brut")) != QLatin1String("brouillon"))
        throw Exception(QStringLiteral("Cette pièce est déjà validée."));
    Ouvertures.Piece(window(), piece, Periode().Id);
    // The opener returns once its window is closed, so the reload picks up what was changed there.
    // The row index taken above must not be used after this point.
    Recharger();
}

void TFrComptaOperations::GrilleDoubleClic(int ARecord, Qt::MouseButton AButton) {
    if (ARecord < 0 || AButton != Qt::LeftButton)
        return;
    // Ouvrir works on the focused row, so the focus is moved to the clicked record first.
    view()->SetFocusedRecordIndex(ARecord);
    ExecuterActionCompta([this] { Ouvrir(false); });
}

bool TFrComptaOperations::OuvrirEnregistrement(int) {
    // The grid's own double click is handled by GrilleDoubleClic.
    return false;
}

void TFrComptaOperations::Generer() {
    const int i = FChoixModele->ItemIndex();
    // Index 0 is "Tous les modèles", which names no model to generate from, so it is refused along
    // with -1.
    if (i < 1 || i >= FModeles.size())
        throw Exception(QStringLiteral("Choisissez le modèle à utiliser pour générer le brouillon."));
    // Passes the version read with the model at the last fill of the combo, not one read again at
    // this moment.
    Ouvertures.Brouillon(window(), FModeles.at(i), Periode().Id, FVersions.value(i));
    Recharger();
}

void TFrComptaOperations::GenererLot() {
    const int i = FChoixModele->ItemIndex();
    if (i < 1 || i >= FModeles.size())
        throw Exception(QStringLiteral("Choisissez le modèle à utiliser pour générer les brouillons."));
    // The label is the combo's text, including the " (inactif)" suffix when the model has one.
    Ouvertures.Lot(window(), FModeles.at(i), Periode().Id, FChoixModele->Text());
    Recharger();
}

void TFrComptaOperations::Saisir() {
    Ouvertures.Saisie(window(), Periode().Id);
    Recharger();
}

// Deletes the focused draft after checking the selection, the status and the user's answer, in
// that order, so nobody is asked to confirm a deletion that would be refused here. The status
// tested is the one loaded in the grid; the server gives its own outcome for the piece.
void TFrComptaOperations::Supprimer() {
    const int ligne = ComptaLots::LigneFocus(view());
    const TGUID piece = ComptaLots::ChampGuid(view(), ligne, QStringLiteral("id"));
    if (ligne < 0 || piece.IsEmpty())
        throw Exception(QStringLiteral("Sélectionnez un brouillon."));
    if (ComptaLots::Champ(view(), ligne, QStringLiteral("statut_brut")) != QLatin1String("brouillon"))
        throw Exception(
            QStringLiteral("Une pièce validée ne se supprime pas : corrigez-la par contrepassation."));
    // Read before the reload, which can move the focus or change the rows; the closing message
    // still names the right piece.
    const QString numero = ComptaLots::Champ(view(), ligne, QStringLiteral("numero"));
    // Any answer other than Yes leaves before a query is created.
    if (Prompts::Confirm(
            QStringLiteral("Supprimer le brouillon %1 ?").arg(numero) + u'\n' +
            QStringLiteral("Ses écritures sont effacées et son document redevient sans pièce ; son "
                           "numéro ne sera pas réattribué.")) != TPromptResult::Yes)
        return;
    auto q = TKvPgSql::CreateWrite(OperationsSqlSupprimer, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(Periode().Id);
    // The server function takes lists, so the single identifier and its version are each sent as
    // an array of one element. The version is the one shown by the grid, read from its hidden
    // column.
    q->ParamByName(QStringLiteral("pieces"))->SetAsString(ComptaJson::TableauUuid({piece}));
    q->ParamByName(QStringLiteral("versions"))
        ->SetAsString(
            ComptaJson::TableauTextes({ComptaLots::Champ(view(), ligne, QStringLiteral("version"))}));
    q->Execute();
    // An answer without a row is treated as an error, and the list is not reloaded in that case.
    if (q->Eof())
        throw Exception(QStringLiteral("Suppression sans réponse du serveur."));
    const QString resultat = q->AsString(0);
    const QString message = q->AsString(2);
    // The outcome and the message are copied out first, since the query is released here, before
    // Recharger runs queries of its own.
    q.reset();
    Recharger();
    // Everything except "supprimee" counts as a draft that was kept, and the server's message
    // gives the reason. The dialog comes after the reload, so the refresh does not wait for the
    // user to close it.
    if (resultat != QLatin1String("supprimee"))
        Prompts::ShowError(QStringLiteral("Brouillon ") + numero + QStringLiteral(" conservé : ") + message);
    else
        Prompts::ShowInformation(QStringLiteral("Brouillon ") + numero + QStringLiteral(" supprimé."));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaOperations::TFoComptaOperations(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — opérations"));
    resize(1180, 640);
}

// Names the frame class this window is built around; the static_cast in Operations relies on it,
// so the two must change together.
TFrBaseFicheClass TFoComptaOperations::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaOperations>();
}

TFrComptaOperations *TFoComptaOperations::Operations() const {
    return static_cast<TFrComptaOperations *>(Cadre());
}

// The owner argument is not used; the period alone is passed on.
void TFoComptaOperations::Executer(QWidget *, const TGUID &APeriode) {
    OuvrirFenetreCompta<TFoComptaOperations>(APeriode);
}

namespace {

// A namespace-scope object, constructed during static initialisation. Its function registers the
// window class and its parameter class under a fixed identifier, which has to stay the same for
// whatever opens the window by it.
const TInscription gInscriptionComptaOperations([] {
    InscrireFenetre("{4C14FE5A-7B70-4BB2-A9B8-46852E0AD64F}", FormeClasseOf<TFoComptaOperations>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});

} // namespace
