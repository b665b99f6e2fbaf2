/*
 * Reconciles the entries of one bank account with a bank statement: the user ticks rows, points or
 * unpoints them under a statement reference, validates the result, or creates a draft piece for
 * bank fees. The figures come from one server function, called with the same five parameters for
 * the grid rows and then for the labels. A write passes VerifierBouton first and ends in
 * Actualiser, which stores the statement date, refills the grid and, once the rows are in,
 * refreshes the labels, the closed flag and the buttons. Actualiser does nothing until the frame
 * is initialised, and the rights are read before that.
 */
#include "accounting/ComptaRapprochement.h"

#include "accounting/ComptaJson.h"
#include "accounting/ComptaMontant.h"
#include "accounting/ComptaSaisie.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "kit/GridViewState.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/editors/NumberEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// The call of the state function with its parameters, in this order, as every reading makes it.
const QString RapprochAppelEtat = QStringLiteral(
    "public.compta_rapproch_etat(NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
    ":compte::text,CAST(NULLIF(:date_releve::text,'') AS date),CAST(:solde_releve::text AS numeric),"
    ":filtre::text)");

// The rows of the grid: one per element of the state's lines, in the server's order, with the
// state's totals repeated on each; zero amounts are blanked so that each entry shows its side.
const QString RapprochSqlLignes =
    QStringLiteral("WITH res AS MATERIALIZED (SELECT ") + RapprochAppelEtat + QStringLiteral(" AS a)\n") +
    QStringLiteral(
        "SELECT (x.l->>'ecriture_id')::uuid AS id, NULLIF(x.l->>'piece_id','')::uuid AS piece_id,\n"
        " (x.l->>'date_comptable')::date AS date_comptable, x.l->>'journal' AS journal,\n"
        " x.l->>'numero' AS numero, x.l->>'document' AS document, x.l->>'libelle' AS libelle,\n"
        " NULLIF(x.l->>'debit','0.00') AS debit, NULLIF(x.l->>'credit','0.00') AS credit,\n"
        " x.l->>'etat' AS etat, x.l->>'reference_releve' AS reference_releve,\n"
        " NULLIF(x.l->>'date_releve','')::date AS date_releve, (x.l->>'pointee')::boolean AS pointee,\n"
        " res.a->>'solde_comptable' AS tot_compta, res.a->>'solde_pointe' AS tot_pointe,\n"
        " res.a->>'non_pointe_debit' AS tot_np_debit, res.a->>'non_pointe_credit' AS tot_np_credit,\n"
        " res.a->>'solde_releve' AS tot_releve, res.a->>'ecart' AS tot_ecart,\n"
        " (res.a->>'cloture')::boolean AS tot_cloture\n"
        "FROM res CROSS JOIN LATERAL jsonb_array_elements(res.a->'lignes') WITH ORDINALITY x(l, n)\n"
        "ORDER BY x.n");
// The labels read the same state once more; its lines stay on the server.
const QString RapprochSqlSynthese =
    QStringLiteral("SELECT (") + RapprochAppelEtat + QStringLiteral(" - 'lignes')::text");
// Answers one JSON array as text; ChargerComptesBancaires takes cpnumero and libelle from its
// elements.
const QString RapprochSqlComptes = QStringLiteral("SELECT public.compta_rapproch_comptes()::text");
// The column order matters: Initialiser reads column 0 as the right to consult and column 1 as the
// right to generate.
const QString RapprochSqlDroitGenerer =
    QStringLiteral("SELECT public.compta_droit('consulter'),public.compta_droit('generer')");
// Serves both pointing and validating, told apart by :valider alone. An all-zero period and an
// empty date reach the function as NULL, and the entry ids travel as one text cast to uuid[].
const QString RapprochSqlEnregistrer = QStringLiteral(
    "SELECT public.compta_rapproch_enregistrer("
    "NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid),:compte::text,:reference::text,"
    "CAST(NULLIF(:date_releve::text,'') AS date),CAST(:solde_releve::text AS numeric),"
    "CAST(CAST(:ecritures AS text) AS uuid[]),:valider::boolean)::text");
// Takes only the entry ids: neither the period, the account nor the statement reference takes part
// in unpointing.
const QString RapprochSqlDepointer =
    QStringLiteral("SELECT public.compta_rapproch_depointer(CAST(CAST(:ecritures AS text) AS uuid[]))::text");
// The amounts are bound as text and cast to numeric, so no binary floating value comes between the
// typed amount and the server. An all-zero journal becomes NULL.
const QString RapprochSqlFrais =
    QStringLiteral("SELECT public.compta_rapproch_generer_od_frais("
                   "NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid),:compte_banque::text,"
                   "CAST(NULLIF(:date::text,'') AS date),:libelle::text,CAST(:montant::text AS numeric),"
                   ":compte_charge::text,CAST(:tva::text AS numeric),"
                   "NULLIF(:journal::uuid,'00000000-0000-0000-0000-000000000000'::uuid))::text");

// Stands in the status line until the first reading of the state replaces it with the counts.
const QString RapprochInvite = QStringLiteral(
    "Cochez les opérations présentes sur le relevé bancaire puis cliquez sur Pointer la sélection.");
const QString RapprochSansReference =
    QStringLiteral("Saisissez une référence de relevé bancaire (ex. REL-2026-03).");
// The leading space of these three sentences lets TexteEtat append them straight after the counts;
// VerifierBouton trims it when one is raised alone as a refusal.
const QString RapprochClos = QStringLiteral(" Exercice clos en comptabilité : rapprochements figés.");
const QString RapprochSansLettrer = QStringLiteral(" Droit Lettrer requis pour pointer ou valider.");
const QString RapprochSansGenerer = QStringLiteral(" Droit Générer requis pour saisir les frais bancaires.");

struct TFiltreRapproch {
    const char *Item;
    const char *Cle;
};
// The position in this table is the item index of the filter box, so the order must match on both
// sides. CleFiltre bounds the index by the literal 3, which has to follow if a row is added.
constexpr TFiltreRapproch RapprochFiltres[] = {
    {"Toutes les écritures", "toutes"},
    {"Non pointées uniquement", "non_pointees"},
    {"Pointées uniquement", "pointees"},
};

// An amount of the state as the labels show it: the server's text ("0.00" when absent) with the
// currency.
QString RapprochMontant(const TJsonValue &AEtat, const char *ACle) {
    QString t = ComptaJson::Texte(AEtat, ACle);
    if (t.isEmpty())
        t = QStringLiteral("0.00");
    return FormaterTexteMontant(t, 2);
}

// A count that is absent or not a whole number reads as 0, so the status sentence can still be
// built: "12" gives 12, an empty text gives 0.
int RapprochEntier(const TJsonValue &AEtat, const char *ACle) {
    bool ok = false;
    const int n = ComptaJson::Texte(AEtat, ACle).toInt(&ok);
    return ok ? n : 0;
}

QPushButton *RapprochBouton(QWidget *AParent, const char *ANom, const QString &ACaption,
                            const QString &AHint) {
    auto *b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(AHint);
    return b;
}

// ISO form for the date parameters. An invalid date gives an empty text, which the queries turn
// into NULL through NULLIF.
QString RapprochTexteDate(const QDate &ADate) {
    return ADate.isValid() ? ADate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

// The current date goes through a replaceable function, so the proposed date and reference, and
// the fallback date of the writes, can be computed for a chosen day.
std::function<QDate()> TFrComptaRapprochement::Aujourdhui = [] { return QDate::currentDate(); };

// The piece opener is set to its default here and can be replaced afterwards; its callers test it
// before use, so it may also be empty.
TFrComptaRapprochement::TFrComptaRapprochement(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    OuvreurPiece = OuvrirPieceComptable;
    Construire();
}

// The view's two callbacks hold this frame. They are cut here because the view belongs to the base
// and outlives this class's own members: a selection or focus event during the teardown would
// otherwise reach buttons and lists already gone.
TFrComptaRapprochement::~TFrComptaRapprochement() {
    if (view()) {
        view()->OnSelectionChanged = nullptr;
        view()->OnFocusedRecordChanged = nullptr;
    }
}

// Builds the editors and buttons, then the columns, and attaches the change handlers and button
// actions last, so that filling the boxes and setting their first values here starts no refresh.
void TFrComptaRapprochement::Construire() {
    TLayoutGroup *root = GrpRoot();
    int position = 0;
    TLayoutGroup *ligneExercice = nullptr;
    FlbTitre = TitreSurExercice(QStringLiteral("Rapprochement bancaire"), position, ligneExercice);

    // Beside the exercise, the account, the display filter and the reload; then the statement.
    FcbCompte = new TKvComboBox(this);
    FcbCompte->setObjectName(QStringLiteral("cbCompte"));
    FcbCompte->setToolTip(QStringLiteral("Compte bancaire rapprochable (512x) à rapprocher"));
    FcbCompte->setMinimumWidth(240);
    FcbFiltre = new TKvComboBox(this);
    FcbFiltre->setObjectName(QStringLiteral("cbFiltre"));
    FcbFiltre->setToolTip(
        QStringLiteral("Filtrer les écritures affichées : toutes, non pointées ou pointées"));
    for (const TFiltreRapproch &f : RapprochFiltres)
        FcbFiltre->AddItem(QString::fromUtf8(f.Item));
    // Left without a choice so that InitialiserListe can tell that no filter was picked yet and
    // select the first one; until then CleFiltre reads -1 as "toutes".
    FcbFiltre->SetItemIndex(-1);
    FbtActualiser = RapprochBouton(
        this, "btActualiser", QStringLiteral("Actualiser"),
        QStringLiteral("Recharger les écritures validées et recalculer l'écart de rapprochement"));
    // When the title has no exercise row to share, the account, filter and reload button get a row
    // of their own, which then takes the next position.
    TLayoutGroup *ligneFiltre =
        ligneExercice ? ligneExercice : root->AddLigne(QStringLiteral("grpRapprochFiltre"), ++position);
    ligneFiltre->AddItem(QStringLiteral("itmCompte"), FcbCompte, QStringLiteral("Compte bancaire"));
    ligneFiltre->AddItem(QStringLiteral("itmFiltre"), FcbFiltre, QStringLiteral("Affichage"));
    ligneFiltre->AddItem(QStringLiteral("itmActualiser"), FbtActualiser)->SetShowCaption(false);

    TLayoutGroup *releve = root->AddLigne(QStringLiteral("grpRapprochReleve"), ++position);
    FedReference = new TKvTextEdit(this);
    FedReference->setObjectName(QStringLiteral("edReference"));
    FedReference->setToolTip(QStringLiteral("Référence du relevé bancaire (ex. REL-2026-03)"));
    FedReference->setMinimumWidth(130);
    releve->AddItem(QStringLiteral("itmReference"), FedReference, QStringLiteral("Référence relevé"));
    FedDateReleve = new TKvDateEdit(this);
    FedDateReleve->setObjectName(QStringLiteral("edDateReleve"));
    FedDateReleve->setToolTip(QStringLiteral("Date de fin du relevé bancaire"));
    releve->AddItem(QStringLiteral("itmDateReleve"), FedDateReleve, QStringLiteral("Date relevé"));
    FedSoldeReleve = new TCurrencyEdit(this);
    FedSoldeReleve->setObjectName(QStringLiteral("edSoldeReleve"));
    FedSoldeReleve->setToolTip(QStringLiteral("Solde final figurant sur votre relevé bancaire (en DA)"));
    FedSoldeReleve->SetDisplayFormat(QStringLiteral(",0.00"));
    FedSoldeReleve->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FedSoldeReleve->setMinimumWidth(130);
    releve->AddItem(QStringLiteral("itmSoldeReleve"), FedSoldeReleve, QStringLiteral("Solde relevé (DA)"));

    TLayoutGroup *boutons = root->AddLigne(QStringLiteral("grpRapprochBoutons"), ++position);
    FbtPointer =
        RapprochBouton(this, "btPointer", QStringLiteral("Pointer la sélection"),
                       QStringLiteral("Pointer les écritures sélectionnées sur le relevé bancaire en cours"));
    FbtDepointer = RapprochBouton(
        this, "btDepointer", QStringLiteral("Dépointer"),
        QStringLiteral("Annuler le pointage des écritures sélectionnées (relevé non encore validé)"));
    FbtValider = RapprochBouton(
        this, "btValider", QStringLiteral("Valider le rapprochement"),
        QStringLiteral("Valider et figer le rapprochement bancaire lorsque l'écart est égal à 0,00 DA"));
    FbtFrais = RapprochBouton(
        this, "btFrais", QStringLiteral("Saisir frais / agios"),
        QStringLiteral("Générer rapidement une OD de frais bancaires ou agios (627 + TVA 44566 -> banque)"));
    FbtPiece =
        RapprochBouton(this, "btPiece", QStringLiteral("Ouvrir la pièce"),
                       QStringLiteral("Ouvrir la pièce comptable correspondant à l'écriture sélectionnée"));
    int n = 0;
    // The item names follow the order of this list, from itmBouton1 to itmBouton5: inserting a
    // button in the middle renames those after it.
    for (QPushButton *b : {FbtPointer, FbtDepointer, FbtValider, FbtFrais, FbtPiece}) {
        boutons->AddItem(QStringLiteral("itmBouton%1").arg(++n), b)->SetShowCaption(false);
    }
    // These stay disabled until ActualiserBoutons has computed their state from the rights, the
    // account and the selection.
    for (QPushButton *b : {FbtPointer, FbtDepointer, FbtValider, FbtPiece})
        b->setEnabled(false);

    FlbSynthese = new QLabel(QStringLiteral("Solde comptable : 0,00 DA — Écart : 0,00 DA"), this);
    FlbSynthese->setObjectName(QStringLiteral("lbSynthese"));
    FlbSynthese->setWordWrap(true);
    root->AddItem(QStringLiteral("itmSynthese"), FlbSynthese, {}, ++position)->SetShowCaption(false);

    // Under the grid, the status line.
    FlbEtat = new QLabel(RapprochInvite, this);
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmLbEtat"), FlbEtat)->SetShowCaption(false);

    // The grid.
    TKv7PgSqlGridView *v = view();
    // A column is tied to its data by name: the view's object name followed by the field. The
    // field must be an alias selected by RapprochSqlLignes, and a renamed alias has to be renamed
    // here too, as well as in the ColByName lookups.
    auto colonne = [v](const char *ANom, const QString &ACaption) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(ANom));
        c->SetCaption(ACaption);
        return c;
    };
    // Hidden columns carry data for the code. They are withheld from the customisation list as
    // well, so the user cannot bring them into view.
    auto cachee = [&](const char *ANom, const QString &ACaption) {
        TGridColumn *c = colonne(ANom, ACaption);
        c->SetVisible(false);
        c->SetVisibleForCustomization(false);
        return c;
    };
    // The entry id identifies a row when ChargerGrille saves and restores the grid's state around
    // a reload, since row positions can change between two readings.
    FitemKey = cachee("id", QStringLiteral("Identifiant"));
    cachee("piece_id", QStringLiteral("Pièce source"));
    colonne("date_comptable", QStringLiteral("Date comptable"));
    colonne("journal", QStringLiteral("Journal"));
    colonne("numero", QStringLiteral("Pièce"));
    colonne("document", QStringLiteral("Document"));
    colonne("libelle", QStringLiteral("Libellé"));
    // The first letter picks the caption, so the two field names must keep different initials. The
    // query extracts both amounts as text, in which "100.00" comes before "20.00"; sorting is
    // switched off on these columns.
    for (const char *nom : {"debit", "credit"}) {
        TGridColumn *c = colonne(nom, nom[0] == 'd' ? QStringLiteral("Débit (Entrée)")
                                                    : QStringLiteral("Crédit (Sortie)"));
        c->SetSorting(false);
        AppliquerFormatNombreColonne(c, 2);
    }
    colonne("etat", QStringLiteral("Pointage"));
    colonne("reference_releve", QStringLiteral("Relevé"));
    colonne("date_releve", QStringLiteral("Date relevé"));
    for (const char *nom : {"pointee", "tot_compta", "tot_pointe", "tot_np_debit", "tot_np_credit",
                            "tot_releve", "tot_ecart", "tot_cloture"})
        cachee(nom, QString::fromLatin1(nom));
    // The parameters are bound when the view asks for them, not when the query text is set, so a
    // refill uses what the editors hold at that moment.
    v->NeedParam([this](TKvPgSql &q) { LierParametresEtat(q); });
    v->OnSelectionChanged = [this](TGridTableView *) { SelectionModifiee(); };
    // The list base keeps the previously focused record: it hears of the move first.
    v->OnFocusedRecordChanged = [this, base = v->OnFocusedRecordChanged](TGridTableView *AVue, int APrec,
                                                                         int ANouv) {
        if (base)
            base(AVue, APrec, ANouv);
        SelectionModifiee();
    };

    // Every change of the account, the date, the balance or the filter refreshes; the reference
    // alone does not (it is only sent with the writes).
    FcbCompte->OnEditValueChanged = [this](QObject *) { FiltreReleveModifie(); };
    FedDateReleve->OnEditValueChanged = [this](QObject *) { FiltreReleveModifie(); };
    FedSoldeReleve->OnEditValueChanged = [this](TNumberEdit *) { FiltreReleveModifie(); };
    FcbFiltre->OnEditValueChanged = [this](QObject *) { FiltreReleveModifie(); };
    // Wraps the handlers the same way: they raise their refusals as exceptions and
    // ExecuterActionCompta is the one place that receives them. Passing this as the context drops
    // the connection with the frame.
    auto action = [this](QPushButton *b, void (TFrComptaRapprochement::*AHandler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, AHandler] { ExecuterActionCompta([&] { (this->*AHandler)(); }); });
    };
    action(FbtActualiser, &TFrComptaRapprochement::Charger);
    action(FbtPointer, &TFrComptaRapprochement::PointerSelection);
    action(FbtDepointer, &TFrComptaRapprochement::DepointerSelection);
    action(FbtValider, &TFrComptaRapprochement::ValiderRapprochement);
    action(FbtFrais, &TFrComptaRapprochement::SaisirFraisBancaires);
    action(FbtPiece, &TFrComptaRapprochement::OuvrirPiece);
}

QString TFrComptaRapprochement::GetTitleNode() {
    return QStringLiteral("Rapprochement bancaire");
}

// The account, reference, date, balance and filter are criteria of the reading and values of the
// statement, not fields of an opened record, so they are reopened after the base has applied its
// own state. The order matters: the base call must not come after these lines. Whether a write is
// possible is decided by the buttons.
void TFrComptaRapprochement::AppliquerLectureSeule(bool Value) {
    TFrComptaListeBase::AppliquerLectureSeule(Value);
    for (TCustomEdit *e :
         std::initializer_list<TCustomEdit *>{FcbCompte, FedReference, FedDateReleve, FcbFiltre})
        e->SetReadOnly(false);
    FedSoldeReleve->setReadOnly(false);
}

// Answers -1 when the column does not exist, so the caller must test the index before using it.
int TFrComptaRapprochement::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(QStringLiteral("date_comptable"));
    return c ? c->Index() : -1;
}

// ---------------------------------------------------------------------------------------------
// Pure rules

QString TFrComptaRapprochement::CleFiltre(int AIndex) {
    // An index outside the table falls back to the first row: -1, when nothing is chosen, gives
    // "toutes", while 2 gives "pointees".
    return QString::fromUtf8(RapprochFiltres[AIndex >= 0 && AIndex < 3 ? AIndex : 0].Cle);
}

// Works only on the context it receives, without touching a widget. With the right to letter, an
// open exercise, an account and no tick, Valider is enabled while Pointer and Depointer are not.
// One tick enables all three; a closed exercise disables them whatever the ticks.
TRapprochementBoutons TFrComptaRapprochement::EtatBoutons(const TRapprochementContexte &c) {
    const bool p = c.PeutLettrer && !c.Clos && c.CompteChoisi;
    TRapprochementBoutons b;
    b.Pointer = p && c.Coches > 0;
    b.Depointer = p && c.Coches > 0;
    b.Valider = p;
    // The fee operation is a draft piece: the right to generate, not the right to letter.
    b.Frais = !c.Clos && c.CompteChoisi && c.PeutGenerer;
    // Opening a piece only reads, so it depends on the focused row alone and stays possible in a
    // closed exercise or without the right to letter.
    b.Piece = c.Focus;
    return b;
}

QString TFrComptaRapprochement::TexteTitre(const QString &ACompte, const QDate &ADate) {
    // Without a valid date the title ends in a dash, the same case in which the state is asked for
    // without a date.
    return QStringLiteral("Rapprochement bancaire — compte ") + ACompte + QStringLiteral(" au ") +
           (ADate.isValid() ? ADate.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("—"));
}

// A proposal the user can overwrite, built from the year and month alone: 14 March 2026 gives
// REL-2026-03, and so does any other day of that month.
QString TFrComptaRapprochement::ReferenceInitiale(const QDate &ADate) {
    return QStringLiteral("REL-") + ADate.toString(QStringLiteral("yyyy-MM"));
}

// The balanced or unbalanced ending follows the server's "equilibre" flag and is not recomputed
// from the gap shown just before it. A missing flag reads as unbalanced, and a missing amount
// shows as zero.
QString TFrComptaRapprochement::TexteSynthese(const TJsonValue &e) {
    const QString separateur = QStringLiteral("  |  ");
    return QStringLiteral("Solde comptable : ") + RapprochMontant(e, "solde_comptable") + separateur +
           QStringLiteral("Solde pointé : ") + RapprochMontant(e, "solde_pointe") + separateur +
           QStringLiteral("Non pointés D : ") + RapprochMontant(e, "non_pointe_debit") +
           QStringLiteral(" / C : ") + RapprochMontant(e, "non_pointe_credit") + separateur +
           QStringLiteral("Solde relevé : ") + RapprochMontant(e, "solde_releve") + separateur +
           QStringLiteral("ÉCART : ") + RapprochMontant(e, "ecart") +
           (ComptaJson::Texte(e, "equilibre") == QLatin1String("true") ? QStringLiteral(" (ÉQUILIBRÉ)")
                                                                       : QStringLiteral(" (À RAPPROCHER)"));
}

// The reasons add up rather than exclude one another. With 12 pointed, 3 not pointed and a closed
// exercise, the text gives both counts, then the closed sentence, then a sentence for each right
// the user lacks.
QString TFrComptaRapprochement::TexteEtat(const TJsonValue &e, bool AClos, bool APeutLettrer,
                                          bool APeutGenerer) {
    QString t = QStringLiteral("%1 écriture(s) pointée(s), %2 non pointée(s).")
                    .arg(RapprochEntier(e, "nb_pointees"))
                    .arg(RapprochEntier(e, "nb_non_pointees"));
    if (AClos)
        t += RapprochClos;
    if (!APeutLettrer)
        t += RapprochSansLettrer;
    if (!APeutGenerer)
        t += RapprochSansGenerer;
    return t;
}

QString TFrComptaRapprochement::TexteMontantSql(double AMontant) {
    // Through the exact amount, so that the text is the one the server reads back.
    return TMontant::Lire(QString::number(AMontant, 'f', 4)).Texte();
}

// ---------------------------------------------------------------------------------------------
// What the calls send

QString TFrComptaRapprochement::CompteChoisi() const {
    // The item index of the box is also the index in FComptes, which ChargerComptesBancaires fills
    // in step. An empty text means that no account is chosen, and Contexte and VerifierBouton rely
    // on that.
    const int i = FcbCompte->ItemIndex();
    return i >= 0 && i < FComptes.size() ? FComptes.at(i) : QString();
}

QString TFrComptaRapprochement::FiltreChoisi() const {
    return CleFiltre(FcbFiltre->ItemIndex());
}

QString TFrComptaRapprochement::SoldeReleveTexte() const {
    return TexteMontantSql(FedSoldeReleve->Value());
}

// For the readings only: an empty editor gives an empty text, so the state is asked for without a
// date. DateEcritureTexte treats the same case differently.
QString TFrComptaRapprochement::DateEtatTexte() const {
    return FedDateReleve->IsNull() ? QString() : RapprochTexteDate(FedDateReleve->date());
}

// For the writes: an empty editor falls back to the current date, so that a statement or a fee
// piece is sent with a date even when the state on screen was read without one.
QString TFrComptaRapprochement::DateEcritureTexte() const {
    return FedDateReleve->IsNull() ? RapprochTexteDate(Aujourdhui())
                                   : RapprochTexteDate(FedDateReleve->date());
}

// Shared by the grid and the labels, so both ask for the same state. The date is the text
// Actualiser stored in FDateEtat, not the editor's present content; the account, balance and
// filter are read when the parameters are bound.
void TFrComptaRapprochement::LierParametresEtat(TKvPgSql &q) const {
    q.ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q.ParamByName(QStringLiteral("compte"))->SetAsString(CompteChoisi());
    q.ParamByName(QStringLiteral("date_releve"))->SetAsString(FDateEtat);
    q.ParamByName(QStringLiteral("solde_releve"))->SetAsString(SoldeReleveTexte());
    q.ParamByName(QStringLiteral("filtre"))->SetAsString(FiltreChoisi());
}

// Answers the entry ids of the selected rows. Rows without a readable id are left out, so the list
// can be shorter than the selection; it is empty when the id column is missing.
QList<TGUID> TFrComptaRapprochement::IdsSelectionnes() const {
    QList<TGUID> ids;
    TKv7PgSqlGridView *v = view();
    TGridColumn *id = v->ColByName(QStringLiteral("id"));
    if (!id)
        return ids;
    const TGridDataController *dc = v->DataController();
    const int n = dc->SelectedRecordCount();
    ids.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TGUID guid = VarVersGuid(dc->Value(dc->SelectedRecordIndex(i), id->Index()));
        if (!guid.IsEmpty())
            ids << guid;
    }
    return ids;
}

// ---------------------------------------------------------------------------------------------
// Opening

void TFrComptaRapprochement::Initialiser(const TGUID &APeriode, const QString &AVue) {
    // The rights before the period, so that a group that may not consult is told so; the fee
    // operation also needs the right to generate.
    auto q = TKvPgSql::CreateRead(RapprochSqlDroitGenerer, true);
    // No row is treated like a refused right. The exception leaves before the base initialisation,
    // so nothing is listed for such a group.
    q->Execute();
    if (q->Eof() || !q->AsBoolean(0))
        throw Exception(QStringLiteral("Consultation comptable interdite pour ce groupe."));
    FPeutGenerer = q->AsBoolean(1);
    q.reset();
    TFrComptaListeBase::Initialiser(APeriode, AVue);
}

// Proposes the current date and its month's reference on each initialisation, but sets the filter
// only when none is chosen, so an earlier choice survives. The accounts are loaded last.
void TFrComptaRapprochement::InitialiserListe() {
    const QDate aujourdhui = Aujourdhui();
    FedDateReleve->SetDate(DateTime::FromQDate(aujourdhui));
    FedReference->setText(ReferenceInitiale(aujourdhui));
    if (FcbFiltre->ItemIndex() < 0)
        FcbFiltre->SetItemIndex(0);
    ChargerComptesBancaires();
}

// Reloads the accounts and keeps the chosen one by number, not by position. If 512200 was second
// and a new account now precedes it, it is found again at index 2. When it has gone, the first
// account is chosen, and -1 when the list is empty.
void TFrComptaRapprochement::ChargerComptesBancaires() {
    const QString avant = CompteChoisi();
    FComptes.clear();
    FcbCompte->BeginUpdate();
    FcbCompte->ClearItems();
    try {
        auto q = TKvPgSql::CreateRead(RapprochSqlComptes, true);
        q->Execute();
        if (!q->Eof()) {
            const TJsonValue comptes = ComptaJson::Lire(q->AsString(0));
            if (comptes.is_array())
                for (const TJsonValue &c : comptes) {
                    // The number and the label are added together: skipping one of them would
                    // shift each later item away from its account, and CompteChoisi would answer
                    // the wrong number.
                    FComptes << ComptaJson::Texte(c, "cpnumero");
                    FcbCompte->AddItem(ComptaJson::Texte(c, "libelle"));
                }
        }
    } catch (...) {
        // BeginUpdate must be matched on the failing path too, otherwise the box would stay in its
        // update state after the error.
        FcbCompte->EndUpdate();
        throw;
    }
    const int i = FComptes.indexOf(avant);
    FcbCompte->SetItemIndex(i >= 0 ? i : (FComptes.isEmpty() ? -1 : 0));
    FcbCompte->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrComptaRapprochement::FiltreReleveModifie() {
    FiltreModifie();
}

void TFrComptaRapprochement::Charger() {
    Actualiser(TGUID::Empty());
}

// Closes the grid before showing the message, so that rows read for earlier criteria do not remain
// beside the new account, date or balance.
void TFrComptaRapprochement::ErreurActualisation(const QString &AMessage) {
    view()->CloseSql();
    FlbEtat->setText(AMessage);
    Prompts::ShowError(AMessage);
}

// Errors of the reading are logged and shown here instead of being raised. A caller that has just
// written therefore goes on normally: its write stands even if the refresh after it fails. The id
// received is not used, since the whole state is read again.
void TFrComptaRapprochement::Actualiser(const TGUID &) {
    if (!Initialise())
        return;
    try {
        // Must come before ChargerGrille, whose query binds FDateEtat through LierParametresEtat.
        FDateEtat = DateEtatTexte();
        FlbTitre->setText(
            TexteTitre(CompteChoisi(), FedDateReleve->IsNull() ? QDate() : FedDateReleve->date()));
        ChargerGrille();
    } catch (const Exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrComptaRapprochement.Actualiser"));
        ErreurActualisation(MessageUtilisateur(e));
    }
    // Also runs after a failed reading, because the closed grid has changed the selection and the
    // focus.
    ActualiserBoutons();
}

// Refills the grid while keeping its state, then leaves the labels and buttons to a callback run
// after the fill. The saved state is held by a shared pointer because that callback can run after
// this method has returned.
void TFrComptaRapprochement::ChargerGrille() {
    TKv7PgSqlGridView *v = view();
    auto etat = std::make_shared<TcxTableGridViewStateStorage>();
    etat->SetItemKey(FitemKey);
    const bool avaitLignes = v->DataController()->RecordCount() > 0;
    // The best-fit update is closed on both paths, by the catch block on an error and by the call
    // after it otherwise.
    v->BeginBestFitUpdate();
    try {
        if (avaitLignes)
            etat->SaveState(v, true);
        // While this guard lives, flgDataChg tells SelectionModifiee to ignore the events caused
        // by closing, filling and clearing the grid; without it the buttons would be recomputed on
        // half-loaded rows.
        const TDataChgGuard garde(CompteurDataChg());
        v->CloseSql();
        // SetSQL takes the query as a list of lines, hence the split on the line breaks embedded
        // in the constant.
        v->SetSQL(RapprochSqlLignes.split(u'\n'));
        v->FillGrid(true);
        v->DataController()->ClearSelection();
    } catch (...) {
        v->EndBestFitUpdate();
        throw;
    }
    v->EndBestFitUpdate();
    if (FPremierRemplissage) {
        // Cleared before the stored layout is applied, so the attempt is made once even if it
        // fails. Later reloads use the state saved just before them.
        FPremierRemplissage = false;
        JournaliserEchec(QStringLiteral("Rapprochement : état de la grille"),
                         [&] { etat->LoadStateFromXmlDoc(v, FitemKey, FxmlDocViewState()); });
    }
    // The labels come from a second reading of the state once the grid has every row, so that
    // the first page shows without waiting for it (the connection serves the grid meanwhile).
    v->ApresRemplissage([this, v, etat, avaitLignes] {
        // Only a state that was saved can be restored: on a grid that was empty before the fill,
        // SaveState was not called.
        if (avaitLignes) {
            JournaliserEchec(QStringLiteral("Rapprochement : état de la grille"),
                             [&] { etat->LoadState(v, true); });
            // The layout comes back, not the ticks: what was pointed is no longer to point.
            const TDataChgGuard garde(CompteurDataChg());
            v->DataController()->ClearSelection();
        }
        // This runs from the fill's callback, possibly outside the try block of Actualiser, so it
        // needs its own handling to log and show the error.
        try {
            AfficherSyntheseRapprochement();
        } catch (const Exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("TFrComptaRapprochement.AfficherSyntheseRapprochement"));
            ErreurActualisation(MessageUtilisateur(e));
        }
        // Comes after the labels because reading them updates FClos, on which the Pointer,
        // Dépointer, Valider and Frais buttons depend.
        ActualiserBoutons();
    });
}

void TFrComptaRapprochement::AfficherSyntheseRapprochement() {
    auto q = TKvPgSql::CreateRead(RapprochSqlSynthese, true);
    LierParametresEtat(*q);
    q->Execute();
    TJsonValue etat;
    // Without a row or a JSON object the method leaves the labels and FClos as the previous
    // reading set them.
    if (q->Eof() || !ComptaJson::EssayerObjet(q->AsString(0), etat))
        return;
    FClos = ComptaJson::Texte(etat, "cloture") == QLatin1String("true");
    FlbSynthese->setText(TexteSynthese(etat));
    FlbEtat->setText(TexteEtat(etat, FClos, PeutLettrer(), FPeutGenerer));
}

// ---------------------------------------------------------------------------------------------
// Buttons

TRapprochementContexte TFrComptaRapprochement::Contexte() const {
    // Gathers at one moment what EtatBoutons needs. Coches counts the usable ids rather than the
    // selected rows, so a row without an id does not enable pointing.
    TRapprochementContexte c;
    c.PeutLettrer = PeutLettrer();
    c.PeutGenerer = FPeutGenerer;
    c.Clos = FClos;
    c.CompteChoisi = !CompteChoisi().isEmpty();
    c.Coches = int(IdsSelectionnes().size());
    int index = -1;
    // GetIndexFocus is not callable on a const frame, hence the cast. Both its answer and a
    // non-negative index are required before a row counts as focused.
    c.Focus = const_cast<TFrComptaRapprochement *>(this)->GetIndexFocus(index) && index >= 0;
    return c;
}

void TFrComptaRapprochement::ActualiserBoutons() {
    const TRapprochementBoutons b = EtatBoutons(Contexte());
    FbtPointer->setEnabled(b.Pointer);
    FbtDepointer->setEnabled(b.Depointer);
    FbtValider->setEnabled(b.Valider);
    FbtFrais->setEnabled(b.Frais);
    FbtPiece->setEnabled(b.Piece);
}

void TFrComptaRapprochement::SelectionModifiee() {
    // During a load the events are dropped; ActualiserBoutons is called again at the end of the
    // fill.
    if (flgDataChg())
        return;
    ActualiserBoutons();
}

// Recomputes the buttons rather than trusting their last state, then explains a disabled one by
// the first cause that applies: the missing right, the closed exercise, no account, and lastly no
// tick. A user without the right to letter in a closed exercise is thus told about the right.
void TFrComptaRapprochement::VerifierBouton(QPushButton *ABouton) {
    ActualiserBoutons();
    if (ABouton->isEnabled())
        return;
    // The fee button answers to the right to generate, the other buttons checked here to the right
    // to letter; the refusal has to name the same right as the test.
    if (ABouton == FbtFrais ? !FPeutGenerer : !PeutLettrer())
        throw Exception((ABouton == FbtFrais ? RapprochSansGenerer : RapprochSansLettrer).trimmed());
    if (FClos)
        throw Exception(RapprochClos.trimmed());
    if (CompteChoisi().isEmpty())
        throw Exception(QStringLiteral("Choisissez le compte bancaire à rapprocher."));
    throw Exception(QStringLiteral("Cochez les écritures du relevé à traiter."));
}

// ---------------------------------------------------------------------------------------------
// Operations

bool TFrComptaRapprochement::EnregistrerReleve(const QList<TGUID> &AIds, bool AValider) {
    // Common to pointing and validating. A blank reference stops before any call, with a warning.
    // A refusal by the server is logged and shown here, so the caller only receives false; true
    // means the write went through. The gap is not tested on this side, even when validating.
    const QString reference = FedReference->text().trimmed();
    if (reference.isEmpty()) {
        Prompts::ShowWarning(RapprochSansReference);
        return false;
    }
    try {
        auto q = TKvPgSql::CreateWrite(RapprochSqlEnregistrer, true);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
        q->ParamByName(QStringLiteral("compte"))->SetAsString(CompteChoisi());
        q->ParamByName(QStringLiteral("reference"))->SetAsString(reference);
        q->ParamByName(QStringLiteral("date_releve"))->SetAsString(DateEcritureTexte());
        q->ParamByName(QStringLiteral("solde_releve"))->SetAsString(SoldeReleveTexte());
        q->ParamByName(QStringLiteral("ecritures"))->SetAsString(ComptaJson::TableauUuid(AIds));
        q->ParamByName(QStringLiteral("valider"))->SetAsBoolean(AValider);
        q->Execute();
    } catch (const Exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrComptaRapprochement.EnregistrerReleve"));
        Prompts::ShowError(MessageUtilisateur(e));
        return false;
    }
    // Reached only after a successful write. The reload also clears the ticks, so the same entries
    // are not sent again by the next click.
    Actualiser(TGUID::Empty());
    return true;
}

// The ids are taken before VerifierBouton and the same list is sent afterwards. With no usable id
// the method ends without a message.
void TFrComptaRapprochement::PointerSelection() {
    const QList<TGUID> ids = IdsSelectionnes();
    if (ids.isEmpty())
        return;
    VerifierBouton(FbtPointer);
    EnregistrerReleve(ids, false);
}

void TFrComptaRapprochement::DepointerSelection() {
    const QList<TGUID> ids = IdsSelectionnes();
    if (ids.isEmpty())
        return;
    VerifierBouton(FbtDepointer);
    auto q = TKvPgSql::CreateWrite(RapprochSqlDepointer, true);
    q->ParamByName(QStringLiteral("ecritures"))->SetAsString(ComptaJson::TableauUuid(ids));
    // An error is not caught here: it passes to the action wrapper of the button, and the reload
    // below is then skipped.
    q->Execute();
    // The query object is released before the reload starts queries of its own.
    q.reset();
    Actualiser(TGUID::Empty());
}

void TFrComptaRapprochement::ValiderRapprochement() {
    // Checked before the question, so that the user does not confirm an operation that would then
    // be refused.
    VerifierBouton(FbtValider);
    const QString question = QStringLiteral("Valider définitivement le rapprochement bancaire « ") +
                             FedReference->text().trimmed() + QStringLiteral(" » ?\r\n") +
                             QStringLiteral("La validation exige un écart de rapprochement égal à ") +
                             FormaterMontant(0, 2) + QStringLiteral(" et fige les écritures pointées.");
    if (Prompts::Confirm(question) != TPromptResult::Yes)
        return;
    // The rows still ticked go along with the validation, and the list may be empty, since Valider
    // does not require a tick. The success message waits for a true answer, so a blank reference
    // or a server error is not followed by it.
    if (EnregistrerReleve(IdsSelectionnes(), true))
        Prompts::ShowInformation(QStringLiteral("Rapprochement bancaire validé avec succès."));
}

// Asks for the label, the amount before tax and the tax, then makes a single write. Cancelling any
// of the three prompts leaves before that write, so nothing has to be undone.
void TFrComptaRapprochement::SaisirFraisBancaires() {
    VerifierBouton(FbtFrais);
    const QString devise = FormatSettings().CurrencyString;
    QString libelle = QStringLiteral("Frais bancaires et commissions — ") + FedReference->text().trimmed();
    if (!Prompts::InputText(QStringLiteral("Frais bancaires / agios (1/3)"),
                            QStringLiteral("Libellé de l'opération :"), libelle))
        return;
    QString texteHt = QStringLiteral("0");
    if (!Prompts::InputText(QStringLiteral("Frais bancaires / agios (2/3)"),
                            QStringLiteral("Montant HT des frais (") + devise + QStringLiteral(") :"),
                            texteHt))
        return;
    QString texteTva = QStringLiteral("0");
    if (!Prompts::InputText(QStringLiteral("Frais bancaires / agios (3/3)"),
                            QStringLiteral("Montant TVA déductible 44566 (") + devise +
                                QStringLiteral(", 0 si exonéré) :"),
                            texteTva))
        return;
    // Both texts are read before the amount is judged, so a tax that cannot be read stops the
    // operation as well.
    const TMontant ht = TMontant::LireSaisieStricte(texteHt);
    const TMontant tva = TMontant::LireSaisieStricte(texteTva);
    // Zero is refused along with negative amounts, so simply accepting the proposed "0" at the
    // second prompt ends in this warning without a write.
    if (ht <= TMontant()) {
        Prompts::ShowWarning(QStringLiteral("Le montant HT des frais doit être strictement positif."));
        return;
    }
    auto q = TKvPgSql::CreateWrite(RapprochSqlFrais, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->ParamByName(QStringLiteral("compte_banque"))->SetAsString(CompteChoisi());
    q->ParamByName(QStringLiteral("date"))->SetAsString(DateEcritureTexte());
    q->ParamByName(QStringLiteral("libelle"))->SetAsString(libelle);
    q->ParamByName(QStringLiteral("montant"))->SetAsString(ht.Texte());
    q->ParamByName(QStringLiteral("compte_charge"))->SetAsString(QStringLiteral("627"));
    q->ParamByName(QStringLiteral("tva"))->SetAsString(tva.Texte());
    // The server chooses the bank journal.
    q->ParamByName(QStringLiteral("journal"))->SetAsGuid(TGUID::Empty());
    q->Execute();
    TJsonValue reponse;
    const bool objet = !q->Eof() && ComptaJson::EssayerObjet(q->AsString(0), reponse);
    // Released before the question and the piece's window, which can stay open for a long time.
    q.reset();
    const TGUID piece = objet ? ComptaJson::Guid(reponse, "piece_id") : TGUID::Empty();
    // The offer to open the piece needs an id in the answer. Without one, the question is skipped
    // and the list is simply reloaded.
    if (!piece.IsEmpty()) {
        const QString question = QStringLiteral("OD de frais bancaires créée en brouillon (") +
                                 ComptaJson::Texte(reponse, "numero") + QStringLiteral(" — ") +
                                 RapprochMontant(reponse, "montant_ttc") + QStringLiteral(" TTC).\r\n") +
                                 QStringLiteral("Voulez-vous l'ouvrir pour la valider immédiatement ?");
        // The period goes with the piece, because the opener needs both. The question is asked
        // first and an empty opener is tested after it.
        if (Prompts::Confirm(question) == TPromptResult::Yes && OuvreurPiece)
            OuvreurPiece(this, piece, InfoParams()->CodePeriode());
    }
    // Runs whether or not the piece was opened, and after its window call returns, so the state
    // read takes in what was done there.
    Actualiser(TGUID::Empty());
}

void TFrComptaRapprochement::OuvrirPiece() {
    int index = -1;
    TGUID piece;
    // No focused row and a row without a piece id both leave the id empty, and end in the same
    // message.
    if (GetIndexFocus(index) && index >= 0)
        piece = view()->GetGuidByColName(QStringLiteral("piece_id"), index);
    if (piece.IsEmpty()) {
        Prompts::ShowInformation(QStringLiteral("Sélectionnez une écriture pour ouvrir sa pièce comptable."));
        return;
    }
    // The list is not reloaded when the piece's window closes.
    if (OuvreurPiece)
        OuvreurPiece(this, piece, InfoParams()->CodePeriode());
}

bool TFrComptaRapprochement::OuvrirEnregistrement(int) {
    // This entry does not come through a button connection, so it wraps the call itself to give
    // errors the same treatment. It answers true even when no piece was opened.
    ExecuterActionCompta([this] { OuvrirPiece(); });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaRapprochement::TFoComptaRapprochement(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — rapprochement bancaire"));
    resize(1180, 700);
}

TFrBaseFicheClass TFoComptaRapprochement::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaRapprochement>();
}

TFrComptaRapprochement *TFoComptaRapprochement::Rapprochement() const {
    // The cast holds because GetFrameClass names no other frame class for this window. The result
    // can be null, which FormShow tests.
    return static_cast<TFrComptaRapprochement *>(Cadre());
}

void TFoComptaRapprochement::FormShow() {
    // The base shows the window first; the focus then goes to the grid so that the keyboard works
    // on the entries at once.
    TFoComptaBase::FormShow();
    if (TFrComptaRapprochement *f = Rapprochement())
        f->view()->setFocus();
}

// The owner is not used: the window is opened from the period alone.
void TFoComptaRapprochement::Executer(QWidget *, const TGUID &APeriode) {
    OuvrirFenetreCompta<TFoComptaRapprochement>(APeriode);
}

namespace {
// Nothing refers to this constant: constructing it during static initialisation is what hands over
// the registration of the window class and its parameter class.
const TInscription gInscriptionRapprochement([] {
    InscrireFenetre("{D1A48F72-5E19-4B3C-8D24-7F9A31C6E405}", FormeClasseOf<TFoComptaRapprochement>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});
} // namespace
