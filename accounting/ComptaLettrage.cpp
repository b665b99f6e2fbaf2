/*
 * Matches the validated entries of one account and third party against each other, and undoes such
 * matchings. The exercise, account, third party and state filters feed a grid query; ticked rows
 * are summed into a selection, and pure rules turn that selection plus the context into enabled
 * buttons. Each operation checks its button again, calls one server function, then goes through
 * ApresOperation, which reloads the third parties, the grid and the status line. The matching
 * itself is done by the server: the window sends ids or filters and shows the answer. Refreshes
 * must end with ActualiserSelection, since the grid handlers stay silent while rows are replaced.
 */
#include "accounting/ComptaLettrage.h"

#include "accounting/ComptaJson.h"
#include "accounting/ComptaSaisie.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "kit/GridViewState.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// When NULLIF yields NULL, COALESCE falls back on get_current_period_id(). IS TRUE turns a null
// closing flag into false, so the second column is a plain boolean.
const QString LettrageSqlPeriode =
    QStringLiteral("SELECT nom, compta_cloture IS TRUE FROM periodeclotures WHERE id = "
                   "COALESCE(NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
                   "public.get_current_period_id())");
const QString LettrageSqlComptes = QStringLiteral(
    "SELECT cpnumero, cpnumero || ' - ' || libcompte, estauxiliaire IS TRUE FROM comptacomptes "
    "WHERE estlettrable AND actif ORDER BY cpnumero");
// The casts to text here and below hand the JSON over as written, which lets ComptaJson keep the
// decimals of each amount.
const QString LettrageSqlTiers =
    QStringLiteral("SELECT public.compta_lettrage_tiers(:periode,:compte)::text");
// The ids travel as one text parameter holding an array literal from ComptaJson::TableauUuid,
// which the server casts to uuid[].
const QString LettrageSqlLettrer =
    QStringLiteral("SELECT public.compta_lettrer(CAST(:ecritures::text AS uuid[]))::text");
const QString LettrageSqlProposer = QStringLiteral(
    "SELECT "
    "public.compta_lettrage_proposer(NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
    ":compte,:auxiliaire)::text");
// Takes the same three filters as the proposal query, not the list of proposals shown to the user.
const QString LettrageSqlAppliquer = QStringLiteral(
    "SELECT public.compta_lettrage_appliquer_propositions("
    "NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid),:compte,:auxiliaire)::text");
const QString LettrageSqlPartiel =
    QStringLiteral("SELECT public.compta_lettrer_partiel(:ecriture1, :ecriture2)::text");
const QString LettrageSqlEcart = QStringLiteral(
    "SELECT public.compta_lettrer_avec_ecart(CAST(:ecritures::text AS uuid[]),NULLIF(:compte_ecart::text,''),"
    "NULLIF(:journal::uuid,'00000000-0000-0000-0000-000000000000'::uuid))::text");
const QString LettrageSqlDelettrer = QStringLiteral("SELECT public.compta_delettrer(:lettrage)::text");

// The rows of the grid: one per element of the answer's lines, in the server's order; zero
// amounts are blanked so that each entry shows its side.
const QString LettrageSqlLignes = QStringLiteral(
    "WITH resultat AS MATERIALIZED (SELECT "
    "public.compta_lettrage_lignes(:periode,:compte,:auxiliaire,:etat) AS a)\n"
    "SELECT (x.l->>'ecriture_id')::uuid AS id, (x.l->>'piece_id')::uuid AS piece_id,\n"
    " (x.l->>'date_comptable')::date AS date_comptable, x.l->>'journal' AS journal, x.l->>'numero' AS "
    "numero,\n"
    " x.l->>'document' AS document, x.l->>'libelle' AS libelle,\n"
    " NULLIF(x.l->>'debit','0.00') AS debit, NULLIF(x.l->>'credit','0.00') AS credit,\n"
    " x.l->>'code' AS code, NULLIF(x.l->>'date_lettrage','')::date AS date_lettrage,\n"
    " NULLIF(x.l->>'lettrage_id','')::uuid AS lettrage_id\n"
    "FROM resultat CROSS JOIN LATERAL jsonb_array_elements(resultat.a->'lignes') WITH ORDINALITY x(l, n)\n"
    "ORDER BY x.n");

const QString LettrageInvite =
    QStringLiteral("Cochez les écritures qui se compensent, puis « Lettrer la sélection ».");

// One choice of the state filter: the text shown and the code sent as :etat.
struct TEtatLettrage {
    const char *Item;
    const char *Cle;
};
// The combo box is filled in this order and EtatChoisi indexes the table by the chosen item, with
// a bound of 3 written there: a new row needs that bound changed as well. The first row is also
// the fallback when nothing is chosen.
constexpr TEtatLettrage LettrageEtats[] = {
    {"Non lettrées", "non_lettrees"},
    {"Lettrées", "lettrees"},
    {"Toutes", "toutes"},
};

QString LettrageMontant(TMontant AMontant) {
    return FormaterTexteMontant(AMontant.Texte(), 2);
}

// An amount of an answer, as the server wrote it, with the currency.
QString LettrageMontantReponse(const TJsonValue &AReponse, const char *ACle) {
    QString t = ComptaJson::Texte(AReponse, ACle);
    if (t.isEmpty())
        t = QStringLiteral("0.00");
    return FormaterTexteMontant(t, 2);
}

// A missing key, or a text such as "3.0" that is not a whole number, gives ADefaut instead of an
// error.
int LettrageEntier(const TJsonValue &AObjet, const char *ACle, int ADefaut) {
    bool ok = false;
    const int n = ComptaJson::Texte(AObjet, ACle).toInt(&ok);
    return ok ? n : ADefaut;
}

QString LettrageIdsTableau(const QList<TGUID> &AIds) {
    return ComptaJson::TableauUuid(AIds);
}

// An amount cell of the grid. The server writes "1234.50" (or nothing for a zero): read here
// without building intermediate texts, as the sums of thousands of ticked rows follow every tick;
// any other form goes through the general reader.
TMontant LettrageMontantCellule(const QVariant &AValeur) {
    const QString t = AValeur.toString();
    const qsizetype n = t.size();
    // The grid query blanks zero amounts, so an empty cell counts as zero.
    if (n == 0)
        return {};
    qsizetype i = 0;
    const bool negatif = t.at(0) == u'-';
    if (negatif)
        ++i;
    // Accumulates ten-thousandths, the unit DepuisUnites takes here. "1234.50" gives 1234, then
    // 123450 after two decimals, then 12345000 once the loop below has added the two missing
    // places.
    int64_t unites = 0;
    int chiffres = 0;
    for (; i < n && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i, ++chiffres)
        unites = unites * 10 + (t.at(i).unicode() - u'0');
    int decimales = 0;
    if (i < n && t.at(i) == u'.')
        for (++i; i < n && decimales < 4 && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i, ++decimales)
            unites = unites * 10 + (t.at(i).unicode() - u'0');
    // Leftover characters (a fifth decimal, a comma, a space), no whole digit, or more than 14
    // whole digits go to the general reader. Fourteen digits plus four decimals make at most 18,
    // which an int64_t holds.
    if (i != n || chiffres == 0 || chiffres > 14)
        return TMontant::Lire(t);
    for (; decimales < 4; ++decimales)
        unites *= 10;
    return TMontant::DepuisUnites(negatif ? -unites : unites);
}

QPushButton *LettrageBouton(QWidget *AParent, const char *ANom, const QString &ACaption,
                            const QString &AHint) {
    auto *b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(AHint);
    return b;
}

// Runs a statement whose single value is a JSON object cast to text and answers the object.
TJsonValue LettrageAppel(TKvPgSql &AQuery, const QString &AMessage) {
    AQuery.Execute();
    // No row gives an empty text, which is not a JSON object, so LireObjet raises AMessage for
    // that case as well.
    const QString texte = AQuery.Eof() ? QString() : AQuery.AsString(0);
    return ComptaJson::LireObjet(texte, AMessage);
}

} // namespace

TFrComptaLettrage::TFrComptaLettrage(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    Construire();
}

TFrComptaLettrage::~TFrComptaLettrage() {
    // Both callbacks capture this frame. They are dropped here so that the view, still in use by
    // the base class during its own destruction, cannot call into a part already destroyed.
    if (view()) {
        view()->OnSelectionChanged = nullptr;
        view()->OnFocusedRecordChanged = nullptr;
    }
}

// Builds the filters, buttons, labels and columns, and connects the handlers last, so that filling
// the state list does not start a refresh. No data is read here: the accounts come with
// InitialiserListe and the rows with Actualiser.
void TFrComptaLettrage::Construire() {
    TLayoutGroup *root = GrpRoot();
    int position = 0;
    TLayoutGroup *ligneExercice = nullptr;
    FlbTitre = TitreSurExercice(QStringLiteral("Lettrage"), position, ligneExercice);

    // Beside the exercise, which entries and the reload; then the account and the third party.
    FcbEtat = new TKvComboBox(this);
    FcbEtat->setObjectName(QStringLiteral("cbEtat"));
    for (const TEtatLettrage &e : LettrageEtats)
        FcbEtat->AddItem(QString::fromUtf8(e.Item));
    // Left without a choice until InitialiserListe, which picks the first item only if there is
    // still none.
    FcbEtat->SetItemIndex(-1);
    FbtActualiser =
        LettrageBouton(this, "btActualiser", QStringLiteral("Actualiser"),
                       QStringLiteral("Recharger les écritures validées du compte et du tiers sélectionnés"));
    // If TitreSurExercice hands back no row, the state filter and the reload button get a row of
    // their own.
    TLayoutGroup *ligneEtat =
        ligneExercice ? ligneExercice : root->AddLigne(QStringLiteral("grpLettrageEtat"), ++position);
    ligneEtat->AddItem(QStringLiteral("itmEtat"), FcbEtat, QStringLiteral("Écritures"));
    ligneEtat->AddItem(QStringLiteral("itmActualiser"), FbtActualiser)->SetShowCaption(false);

    TLayoutGroup *filtres = root->AddLigne(QStringLiteral("grpLettrageFiltres"), ++position);
    FcbCompte = new TKvComboBox(this);
    FcbCompte->setObjectName(QStringLiteral("cbCompte"));
    FcbCompte->setMaxVisibleItems(20);
    FcbCompte->setMinimumWidth(240);
    filtres->AddItem(QStringLiteral("itmCompte"), FcbCompte, QStringLiteral("Compte lettrable"));
    FcbTiers = new TKvComboBox(this);
    FcbTiers->setObjectName(QStringLiteral("cbTiers"));
    FcbTiers->setMaxVisibleItems(25);
    FcbTiers->setMinimumWidth(300);
    filtres->AddItem(QStringLiteral("itmTiers"), FcbTiers, QStringLiteral("Tiers (auxiliaire)"))
        ->SetAlignHorz(ahClient);

    TLayoutGroup *boutons = root->AddLigne(QStringLiteral("grpLettrageBoutons"), ++position);
    FbtLettrer = LettrageBouton(
        this, "btLettrer", QStringLiteral("Lettrer la sélection"),
        QStringLiteral("Lettrer ensemble les écritures cochées (écart débit/crédit obligatoirement nul)"));
    FbtProposer =
        LettrageBouton(this, "btProposer", QStringLiteral("Lettrage auto…"),
                       QStringLiteral("Rechercher et appliquer automatiquement les lettrages exacts "
                                      "(liaisons factures/règlements et montants identiques)"));
    FbtLettrerPartiel = LettrageBouton(
        this, "btLettrerPartiel", QStringLiteral("Lettrage partiel"),
        QStringLiteral("Lettrer partiellement deux écritures de sens opposés (acompte / règlement partiel)"));
    FbtLettrerEcart = LettrageBouton(
        this, "btLettrerEcart", QStringLiteral("Lettrer avec écart"),
        QStringLiteral(
            "Solder un petit écart de règlement par OD (658/758) et lettrer ensemble en une opération"));
    FbtDelettrer =
        LettrageBouton(this, "btDelettrer", QStringLiteral("Délettrer"),
                       QStringLiteral("Annuler entièrement le code de lettrage de la ligne sélectionnée"));
    FbtPiece = LettrageBouton(this, "btPiece", QStringLiteral("Ouvrir la pièce"),
                              QStringLiteral("Ouvrir la pièce comptable de l'écriture sélectionnée"));
    int n = 0;
    for (QPushButton *b :
         {FbtLettrer, FbtProposer, FbtLettrerPartiel, FbtLettrerEcart, FbtDelettrer, FbtPiece}) {
        // Disabled until ActualiserSelection has a selection and a context to judge. The item
        // names follow the order of the list above, itmBouton1 for FbtLettrer up to itmBouton6 for
        // FbtPiece, so reordering the buttons renames their layout items.
        b->setEnabled(false);
        boutons->AddItem(QStringLiteral("itmBouton%1").arg(++n), b)->SetShowCaption(false);
    }

    FlbSelection = new QLabel(LettrageInvite, this);
    FlbSelection->setObjectName(QStringLiteral("lbSelection"));
    root->AddItem(QStringLiteral("itmSelection"), FlbSelection, {}, ++position)->SetShowCaption(false);

    // Under the grid, the status line.
    FlbEtat = new QLabel(QStringLiteral("Écritures validées du compte et du tiers choisis."), this);
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmLbEtat"), FlbEtat)->SetShowCaption(false);

    // The grid.
    TKv7PgSqlGridView *v = view();
    // A column's name is the view's object name followed by an alias of LettrageSqlLignes, while
    // lookups elsewhere pass the alias alone. Renaming an alias therefore means changing the
    // query, this list and the ColByName calls together.
    auto colonne = [v](const char *ANom, const QString &ACaption) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(ANom));
        c->SetCaption(ACaption);
        return c;
    };
    // Hidden from the user and from the customization list, yet still read by the code: id by
    // LireSelection, piece_id by OuvrirPiece, lettrage_id by Delettrer.
    auto cachee = [&](const char *ANom, const QString &ACaption) {
        TGridColumn *c = colonne(ANom, ACaption);
        c->SetVisible(false);
        c->SetVisibleForCustomization(false);
        return c;
    };
    FitemKey = cachee("id", QStringLiteral("Identifiant"));
    cachee("piece_id", QStringLiteral("Pièce source"));
    colonne("date_comptable", QStringLiteral("Date comptable"));
    colonne("journal", QStringLiteral("Journal"));
    colonne("numero", QStringLiteral("Pièce"));
    colonne("document", QStringLiteral("Document"));
    colonne("libelle", QStringLiteral("Libellé"));
    for (const char *nom : {"debit", "credit"}) {
        TGridColumn *c = colonne(nom, nom[0] == 'd' ? QStringLiteral("Débit") : QStringLiteral("Crédit"));
        // The query returns these amounts as text, and in text order "1000.00" comes before
        // "200.00".
        c->SetSorting(false);
        AppliquerFormatNombreColonne(c, 2);
    }
    colonne("code", QStringLiteral("Lettrage"));
    colonne("date_lettrage", QStringLiteral("Date du lettrage"));
    cachee("lettrage_id", QStringLiteral("Identifiant du lettrage"));
    // The closure reads the filters when it is called, not when it is created, so each binding
    // takes the choices of that moment. The names must match the parameters of LettrageSqlLignes.
    v->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
        q.ParamByName(QStringLiteral("compte"))->SetAsString(CompteChoisi());
        q.ParamByName(QStringLiteral("auxiliaire"))->SetAsString(AuxiliaireChoisi());
        q.ParamByName(QStringLiteral("etat"))->SetAsString(EtatChoisi());
    });
    v->OnSelectionChanged = [this](TGridTableView *) { SelectionModifiee(); };
    // The list base keeps the previously focused record: it hears of the move first.
    v->OnFocusedRecordChanged = [this, base = v->OnFocusedRecordChanged](TGridTableView *AVue, int APrec,
                                                                         int ANouv) {
        if (base)
            base(AVue, APrec, ANouv);
        LigneActiveModifiee();
    };

    FcbCompte->OnEditValueChanged = [this](QObject *) { CompteModifie(); };
    FcbTiers->OnEditValueChanged = [this](QObject *) { FiltreLettrageModifie(); };
    FcbEtat->OnEditValueChanged = [this](QObject *) { FiltreLettrageModifie(); };
    // The handlers refuse by throwing, so the clicks go through ExecuterActionCompta instead of
    // calling them directly.
    auto action = [this](QPushButton *b, void (TFrComptaLettrage::*AHandler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, AHandler] { ExecuterActionCompta([&] { (this->*AHandler)(); }); });
    };
    action(FbtActualiser, &TFrComptaLettrage::Charger);
    action(FbtLettrer, &TFrComptaLettrage::Lettrer);
    action(FbtProposer, &TFrComptaLettrage::ProposerLettrageAuto);
    action(FbtLettrerPartiel, &TFrComptaLettrage::LettrerPartiel);
    action(FbtLettrerEcart, &TFrComptaLettrage::LettrerAvecEcart);
    action(FbtDelettrer, &TFrComptaLettrage::Delettrer);
    action(FbtPiece, &TFrComptaLettrage::OuvrirPiece);
}

QString TFrComptaLettrage::GetTitleNode() {
    return QStringLiteral("Lettrage");
}

int TFrComptaLettrage::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(QStringLiteral("date_comptable"));
    // Looked up at each call instead of being kept; -1 when the column does not exist.
    return c ? c->Index() : -1;
}

// ---------------------------------------------------------------------------------------------
// Pure rules

TLettrageBoutons TFrComptaLettrage::EtatBoutons(const TLettrageSelection &s, const TLettrageContexte &c) {
    // Rights and an open exercise are required for the five operations that write. Opening a piece
    // needs neither, only a focused row.
    const bool lettrage = c.PeutLettrer && !c.Clos;
    const int n = s.Nombre();
    const TMontant ecart = s.Ecart();
    TLettrageBoutons b;
    // Exact matching. Two entries of 120 on opposite sides qualify: no gap, a debit that is not
    // zero, none already matched. The debit test rejects a selection whose amounts are all zero,
    // which would also have no gap.
    b.Lettrer = lettrage && n >= 2 && ecart.EstNul() && !s.Debit.EstNul() && s.Lettrees == 0;
    b.Proposer = lettrage && c.CompteChoisi;
    // Exactly two entries with an amount on each side and a gap, such as 100 in debit and 60 in
    // credit. Unlike the rules around it, this one does not look at Lettrees, so an entry that
    // already carries a code can take part.
    b.Partiel = lettrage && n == 2 && !ecart.EstNul() && s.Debit > TMontant() && s.Credit > TMontant();
    // The complement of Lettrer on the gap: for unmatched entries the two are never enabled
    // together. The 100 and 60 pair allows this one and the partial matching.
    b.Ecart = lettrage && n >= 2 && !ecart.EstNul() && s.Lettrees == 0;
    // Follows the focused row, not the ticked ones, as Delettrer does.
    b.Delettrer = lettrage && c.FocusLettre;
    b.Piece = c.FocusLigne;
    return b;
}

// Turns the selection into the line above the grid. The remark on entries already matched takes
// precedence over "équilibrée": with 120 against 120 and one of them matched, the text says so and
// does not call the selection balanced, in line with Lettrer being disabled.
QString TFrComptaLettrage::TexteSelection(const TLettrageSelection &s) {
    const int n = s.Nombre();
    if (n == 0)
        return LettrageInvite;
    QString t = QStringLiteral("Sélection : %1 écriture(s) — débit %2 — crédit %3 — écart %4")
                    .arg(n)
                    .arg(LettrageMontant(s.Debit), LettrageMontant(s.Credit), LettrageMontant(s.Ecart()));
    if (s.Lettrees >= 1)
        t += QStringLiteral(" — dont %1 déjà lettrée(s)").arg(s.Lettrees);
    else if (n >= 2 && s.Ecart().EstNul())
        t += QStringLiteral(" — équilibrée");
    return t + u'.';
}

QString TFrComptaLettrage::LibelleTiers(const QString &AAuxiliaire, const QString &ANom, int ANonLettrees,
                                        TMontant ASolde) {
    // An auxiliary "C001" without a name and with 3 open entries reads "C001 (3 non lettrée(s),
    // solde …)". An empty auxiliary is a real choice, the entries without a third party, and gets
    // its own wording.
    QString t = AAuxiliaire.isEmpty() ? QStringLiteral("(sans auxiliaire)") : AAuxiliaire;
    if (!ANom.isEmpty())
        t += QStringLiteral(" — ") + ANom;
    return t +
           QStringLiteral(" (%1 non lettrée(s), solde %2)").arg(ANonLettrees).arg(LettrageMontant(ASolde));
}

QStringList TFrComptaLettrage::LignesPropositions(const TJsonValue &AReponse) {
    QStringList lignes;
    // An answer without an array of proposals gives no line rather than an error.
    if (!AReponse.is_object() || !AReponse.contains("propositions") ||
        !AReponse.at("propositions").is_array())
        return lignes;
    const TJsonValue &propositions = AReponse.at("propositions");
    const int total = int(propositions.size());
    // At most eight proposals are listed, to keep the question readable. With 11, the box shows
    // eight lines and then "… et 3 autre(s) proposition(s).".
    for (int i = 0; i < total && i < 8; ++i) {
        const TJsonValue &p = propositions.at(size_t(i));
        QString auxiliaire = ComptaJson::Texte(p, "auxiliaire");
        if (auxiliaire.isEmpty())
            auxiliaire = QStringLiteral("(sans aux.)");
        // A missing count is shown as 2, the smallest number of entries Lettrer accepts.
        lignes << QStringLiteral("• %1 : %2 (%3 écritures, %4)")
                      .arg(auxiliaire, LettrageMontantReponse(p, "montant"))
                      .arg(LettrageEntier(p, "nombre", 2))
                      .arg(ComptaJson::Texte(p, "origine"));
    }
    if (total > 8)
        lignes << QStringLiteral("… et %1 autre(s) proposition(s).").arg(total - 8);
    return lignes;
}

// The sign of the gap picks the account: +40 gives 658, -40 gives 758. Zero would give 758 as
// well, but LettrerAvecEcart refuses a zero gap before asking.
QString TFrComptaLettrage::CompteEcart(TMontant AEcart) {
    return AEcart > TMontant() ? QStringLiteral("658") : QStringLiteral("758");
}

// ---------------------------------------------------------------------------------------------
// Filters

QString TFrComptaLettrage::CompteChoisi() const {
    // FComptes runs parallel to the items of the combo box. The range test gives an empty text
    // when nothing is chosen, and also while ChargerComptes has emptied the list before the box.
    const int i = FcbCompte->ItemIndex();
    return i >= 0 && i < FComptes.size() ? FComptes.at(i) : QString();
}

// An empty result has two meanings: no third party chosen, or the entries without an auxiliary.
// Code that must tell them apart looks at ItemIndex, as ChargerTiers does.
QString TFrComptaLettrage::AuxiliaireChoisi() const {
    const int i = FcbTiers->ItemIndex();
    return i >= 0 && i < FTiers.size() ? FTiers.at(i) : QString();
}

QString TFrComptaLettrage::EtatChoisi() const {
    const int i = FcbEtat->ItemIndex();
    // Anything outside the table, -1 included, is read as the first state.
    return QString::fromUtf8(LettrageEtats[i >= 0 && i < 3 ? i : 0].Cle);
}

// Stores a one-character text holding the null character, which no account number equals. An empty
// text would not do, because ChargerTiers stores exactly that when no account is chosen; the next
// Actualiser would then see no difference and skip the reload.
void TFrComptaLettrage::MarquerTiersPerime() {
    FCompteTiers = QString(QChar(0));
}

void TFrComptaLettrage::InitialiserListe() {
    // Keeps a state chosen earlier. The accounts are loaded next, while the third parties wait for
    // the first Actualiser, since they depend on the account.
    if (FcbEtat->ItemIndex() < 0)
        FcbEtat->SetItemIndex(0);
    ChargerComptes();
}

// Rebuilds the account list and keeps the chosen account by its number, not its position. If that
// account is no longer there the first one is taken, and with an empty list nothing is selected.
void TFrComptaLettrage::ChargerComptes() {
    const QString avant = CompteChoisi();
    FComptes.clear();
    FcbCompte->BeginUpdate();
    FcbCompte->ClearItems();
    try {
        auto q = TKvPgSql::CreateRead(LettrageSqlComptes, true);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            FComptes << q->AsString(0);
            FcbCompte->AddItem(q->AsString(1));
        }
    } catch (...) {
        // BeginUpdate must be matched on the failure path too, or the combo box would remain in
        // its update state.
        FcbCompte->EndUpdate();
        throw;
    }
    const int i = FComptes.indexOf(avant);
    FcbCompte->SetItemIndex(i >= 0 ? i : (FComptes.isEmpty() ? -1 : 0));
    FcbCompte->EndUpdate();
    // The same account may still be selected, so comparing numbers would not reveal that the third
    // parties need reading again.
    MarquerTiersPerime();
}

void TFrComptaLettrage::ChargerTiers() {
    // Both are read before the lists are cleared. The index tells "nothing chosen" from "(sans
    // auxiliaire)", since each gives an empty text here.
    const QString avant = AuxiliaireChoisi();
    const bool avaitChoix = FcbTiers->ItemIndex() >= 0;
    FTiers.clear();
    FcbTiers->BeginUpdate();
    FcbTiers->ClearItems();
    // Records which period and account the list stands for; Actualiser compares these two with the
    // current filters to decide on a reload.
    FPeriodeTiers = InfoParams()->CodePeriode();
    FCompteTiers = CompteChoisi();
    try {
        // Without an account there is nothing to ask the server: the list is left empty and no
        // query runs.
        if (!FCompteTiers.isEmpty()) {
            auto q = TKvPgSql::CreateRead(LettrageSqlTiers, true);
            q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FPeriodeTiers);
            q->ParamByName(QStringLiteral("compte"))->SetAsString(FCompteTiers);
            q->Execute();
            const TJsonValue tiers = ComptaJson::Lire(q->Eof() ? QStringLiteral("[]") : q->AsString(0));
            // A valid JSON answer that is not an array leaves the list empty.
            if (tiers.is_array())
                for (const TJsonValue &t : tiers) {
                    const QString auxiliaire = ComptaJson::Texte(t, "auxiliaire");
                    FTiers << auxiliaire;
                    FcbTiers->AddItem(LibelleTiers(auxiliaire, ComptaJson::Texte(t, "nom"),
                                                   LettrageEntier(t, "non_lettrees", 0),
                                                   ComptaJson::Montant(t, "solde")));
                }
        }
    } catch (...) {
        // Read again at the next refresh rather than left empty for this account.
        MarquerTiersPerime();
        FcbTiers->EndUpdate();
        throw;
    }
    // The former third party is kept when it also exists under the new account, so moving from one
    // account to another can stay on the same auxiliary. Otherwise the first one is chosen.
    const int i = avaitChoix ? FTiers.indexOf(avant) : -1;
    FcbTiers->SetItemIndex(i >= 0 ? i : (FTiers.isEmpty() ? -1 : 0));
    FcbTiers->EndUpdate();
}

// The third parties are not reloaded here: Actualiser notices that FCompteTiers no longer equals
// the chosen account and does it.
void TFrComptaLettrage::CompteModifie() {
    FiltreModifie();
}

void TFrComptaLettrage::FiltreLettrageModifie() {
    FiltreModifie();
}

void TFrComptaLettrage::Charger() {
    // Forces the third parties to be read again even though account and period are unchanged,
    // because their counts and balances may have moved on the server.
    MarquerTiersPerime();
    Actualiser(TGUID::Empty());
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrComptaLettrage::LirePeriode() {
    auto q = TKvPgSql::CreateRead(LettrageSqlPeriode, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->Execute();
    // With no row found, the name is empty and the exercise counts as open. FClos feeds the button
    // rules, so it must be read before ActualiserSelection.
    FExercice = q->Eof() ? QString() : q->AsString(0);
    FClos = !q->Eof() && q->AsBoolean(1);
    QString titre = QStringLiteral("Lettrage — exercice ") + FExercice;
    if (FClos)
        titre += QStringLiteral(" (clos en comptabilité : lettrages figés)");
    FlbTitre->setText(titre);
}

// The single refresh path: third parties if stale, then the period, then the grid, then the
// buttons. The order matters because the grid query binds the third party that ChargerTiers may
// just have changed. The id received is ignored.
void TFrComptaLettrage::Actualiser(const TGUID &) {
    if (!Initialise())
        return;
    try {
        MettreAJourFiltres([this] {
            if (FCompteTiers != CompteChoisi() || FPeriodeTiers != InfoParams()->CodePeriode())
                ChargerTiers();
        });
        LirePeriode();
        ChargerGrille();
    } catch (const Exception &e) {
        // On failure the message of an earlier operation is dropped, so that it does not turn up
        // in front of a later total, and the grid is closed so that old rows do not stay under new
        // filters.
        FPrefixeEtat.clear();
        view()->CloseSql();
        ErrorSink::Journaliser(e, QStringLiteral("TFrComptaLettrage.Actualiser"));
        const QString message = MessageUtilisateur(e);
        FlbEtat->setText(message);
        Prompts::ShowError(message);
    }
    // Runs after a failure too, so the buttons match what the grid now holds.
    ActualiserSelection();
}

void TFrComptaLettrage::ChargerGrille() {
    TKv7PgSqlGridView *v = view();
    // Shared because the callback given to ApresRemplissage may run after this method has
    // returned, and it still needs the saved state.
    auto etat = std::make_shared<TcxTableGridViewStateStorage>();
    etat->SetItemKey(FitemKey);
    // Tested before CloseSql, as it tells whether there was a state worth saving and, later,
    // restoring.
    const bool avaitLignes = v->DataController()->RecordCount() > 0;
    v->BeginBestFitUpdate();
    try {
        if (avaitLignes)
            etat->SaveState(v, true);
        // Covers the replacement of the rows: SelectionModifiee and LigneActiveModifiee return at
        // once while flgDataChg() is set, instead of recomputing on a half-filled grid. The guard
        // ends with the block, also when an exception leaves it.
        const TDataChgGuard garde(CompteurDataChg());
        v->CloseSql();
        v->SetSQL(LettrageSqlLignes.split(u'\n'));
        v->FillGrid(true);
        v->DataController()->ClearSelection();
    } catch (...) {
        v->EndBestFitUpdate();
        throw;
    }
    v->EndBestFitUpdate();
    // The saved layout comes with the first page; the sums and the status line once every row is
    // in (at once when the list came whole).
    if (FPremierRemplissage) {
        // Cleared before the load, so the saved layout is tried once per frame even if the attempt
        // fails.
        FPremierRemplissage = false;
        JournaliserEchec(QStringLiteral("Lettrage : état de la grille"),
                         [&] { etat->LoadStateFromXmlDoc(v, FitemKey, FxmlDocViewState()); });
    }
    // The view state is restored first and the totals are computed next, when every row is
    // present.
    v->ApresRemplissage([this, v, etat, avaitLignes] {
        if (avaitLignes)
            JournaliserEchec(QStringLiteral("Lettrage : état de la grille"),
                             [&] { etat->LoadState(v, true); });
        ApresRemplissageLettrage();
    });
}

// Writes the status line from the rows of the grid. Without any account to match, it shows how to
// declare one instead of a row of zero totals.
void TFrComptaLettrage::ApresRemplissageLettrage() {
    if (FComptes.isEmpty()) {
        FlbEtat->setText(
            QStringLiteral("Aucun compte lettrable : cochez « Compte lettrable » dans Paramètres → "
                           "Comptabilité → Plan comptable (par exemple 411 et 401)."));
        return;
    }
    TKv7PgSqlGridView *v = view();
    const int debit =
        v->ColByName(QStringLiteral("debit")) ? v->ColByName(QStringLiteral("debit"))->Index() : -1;
    const int credit =
        v->ColByName(QStringLiteral("credit")) ? v->ColByName(QStringLiteral("credit"))->Index() : -1;
    TGridDataController *dc = v->DataController();
    TMontant d, c;
    const int n = dc->RecordCount();
    // Adds up all the rows shown, ticked or not, in exact amounts. Debits of 1200 and credits of
    // 950 give a balance of 250, and a negative result means the credits are larger.
    for (int r = 0; r < n; ++r) {
        d += LettrageMontantCellule(dc->Value(r, debit));
        c += LettrageMontantCellule(dc->Value(r, credit));
    }
    QString t = QStringLiteral("%1 écriture(s) validée(s) affichée(s) — débit %2 — crédit %3 — solde %4.")
                    .arg(n)
                    .arg(LettrageMontant(d), LettrageMontant(c), LettrageMontant(d - c));
    if (!PeutLettrer())
        t += QStringLiteral(" Votre groupe peut consulter mais pas lettrer.");
    // FPrefixeEtat carries the result of the last operation across the refresh it caused. Clearing
    // it afterwards makes it appear once: the next change of filter shows the totals alone.
    FlbEtat->setText(FPrefixeEtat + t);
    FPrefixeEtat.clear();
}

// ---------------------------------------------------------------------------------------------
// Selection

TLettrageSelection TFrComptaLettrage::LireSelection() const {
    TLettrageSelection s;
    TKv7PgSqlGridView *v = view();
    TGridColumn *id = v->ColByName(QStringLiteral("id"));
    TGridColumn *debit = v->ColByName(QStringLiteral("debit"));
    TGridColumn *credit = v->ColByName(QStringLiteral("credit"));
    TGridColumn *code = v->ColByName(QStringLiteral("code"));
    // Without these columns the selection is empty, which leaves the matching operations disabled.
    if (!id || !debit || !credit || !code)
        return s;
    const TGridDataController *dc = v->DataController();
    const int n = dc->SelectedRecordCount();
    s.Ids.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int r = dc->SelectedRecordIndex(i);
        const TGUID guid = VarVersGuid(dc->Value(r, id->Index()));
        // A record without an entry id is left out altogether, so that Ids, the sums and the count
        // of matched entries describe the same rows.
        if (guid.IsEmpty())
            continue;
        s.Ids << guid;
        s.Debit += LettrageMontantCellule(dc->Value(r, debit->Index()));
        s.Credit += LettrageMontantCellule(dc->Value(r, credit->Index()));
        // A code in the cell is what marks an entry as already matched.
        if (!dc->Value(r, code->Index()).toString().isEmpty())
            ++s.Lettrees;
    }
    return s;
}

TLettrageContexte TFrComptaLettrage::Contexte() const {
    TLettrageContexte c;
    c.CompteChoisi = !CompteChoisi().isEmpty();
    c.PeutLettrer = PeutLettrer();
    c.Clos = FClos;
    int index = -1;
    // GetIndexFocus is not const, hence the cast. Without a focused row both focus flags remain
    // false, and so do Delettrer and Piece.
    if (const_cast<TFrComptaLettrage *>(this)->GetIndexFocus(index) && index >= 0) {
        c.FocusLigne = true;
        c.FocusLettre = !view()->GetValueByColName(QStringLiteral("code"), index).toString().isEmpty();
    }
    return c;
}

void TFrComptaLettrage::ActualiserSelection() {
    // Recomputed in full from the grid each time instead of being adjusted tick by tick, so it
    // cannot drift from what is ticked. The text and the buttons come from the same reading.
    const TLettrageSelection s = LireSelection();
    FlbSelection->setText(TexteSelection(s));
    const TLettrageBoutons b = EtatBoutons(s, Contexte());
    FbtLettrer->setEnabled(b.Lettrer);
    FbtProposer->setEnabled(b.Proposer);
    FbtLettrerPartiel->setEnabled(b.Partiel);
    FbtLettrerEcart->setEnabled(b.Ecart);
    FbtDelettrer->setEnabled(b.Delettrer);
    FbtPiece->setEnabled(b.Piece);
}

void TFrComptaLettrage::SelectionModifiee() {
    // Nothing is lost by returning: Actualiser calls ActualiserSelection once the rows have been
    // replaced.
    if (flgDataChg())
        return;
    ActualiserSelection();
}

void TFrComptaLettrage::LigneActiveModifiee() {
    if (flgDataChg())
        return;
    ActualiserSelection();
}

// ---------------------------------------------------------------------------------------------
// Operations

void TFrComptaLettrage::VerifierBouton(QPushButton *ABouton) {
    // Recomputes the state first, so the decision rests on the current ticks and not on the last
    // event received. The handlers that write call this before sending anything.
    ActualiserSelection();
    if (ABouton->isEnabled())
        return;
    // The broadest cause is named first: rights, then the closed exercise, and only then the
    // ticked entries.
    if (!PeutLettrer())
        throw Exception(QStringLiteral("Votre groupe peut consulter mais pas lettrer."));
    if (FClos)
        throw Exception(QStringLiteral("Exercice clos en comptabilité : lettrages figés."));
    throw Exception(QStringLiteral("Cette opération ne s'applique pas aux écritures cochées."));
}

// An operation changes the open counts and balances shown beside the third parties, so that list
// is marked stale along with the reload of the rows.
void TFrComptaLettrage::ApresOperation() {
    MarquerTiersPerime();
    Actualiser(TGUID::Empty());
}

void TFrComptaLettrage::Lettrer() {
    const TLettrageSelection s = LireSelection();
    // Tested before VerifierBouton, which would refuse as well but with a more general message.
    if (s.Nombre() < 2)
        throw Exception(QStringLiteral("Cochez au moins deux écritures qui se compensent."));
    VerifierBouton(FbtLettrer);
    auto q = TKvPgSql::CreateWrite(LettrageSqlLettrer, true);
    q->ParamByName(QStringLiteral("ecritures"))->SetAsString(LettrageIdsTableau(s.Ids));
    const QString code =
        ComptaJson::Texte(LettrageAppel(*q, QStringLiteral("Réponse de lettrage invalide.")), "code");
    // The query is released before ApresOperation starts the reads of the refresh.
    q.reset();
    // Must be set before ApresOperation, whose refresh consumes it. With no gap the debit equals
    // the credit, so either total is the matched amount.
    FPrefixeEtat = QStringLiteral("Lettrage %1 : %2 écriture(s) pour %3. ")
                       .arg(code)
                       .arg(s.Nombre())
                       .arg(LettrageMontant(s.Debit));
    ApresOperation();
}

void TFrComptaLettrage::ProposerLettrageAuto() {
    const QString compte = CompteChoisi();
    // Nothing to propose without an account, so the call ends quietly.
    if (compte.isEmpty())
        return;
    VerifierBouton(FbtProposer);
    // The empty auxiliary is the entries without one, never every third party of the account.
    const QString auxiliaire = AuxiliaireChoisi().trimmed();
    // Binds both calls from the same values, so what is applied covers the same period, account
    // and third party as what was proposed.
    auto lier = [&](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
        q.ParamByName(QStringLiteral("compte"))->SetAsString(compte);
        q.ParamByName(QStringLiteral("auxiliaire"))->SetAsString(auxiliaire);
    };
    auto proposer = TKvPgSql::CreateRead(LettrageSqlProposer, true);
    lier(*proposer);
    const TJsonValue reponse =
        LettrageAppel(*proposer, QStringLiteral("Réponse de lettrage automatique invalide."));
    proposer.reset();
    // A missing count is taken as zero and ends here, before any question.
    const int nombre = LettrageEntier(reponse, "nombre_propositions", 0);
    if (nombre == 0) {
        Prompts::ShowInformation(
            QStringLiteral("Aucune proposition automatique de lettrage trouvée sur ce compte / tiers."));
        return;
    }
    const QString question = QStringLiteral("%1 proposition(s) automatique(s) trouvée(s) :\r\n").arg(nombre) +
                             LignesPropositions(reponse).join(QStringLiteral("\r\n")) +
                             QStringLiteral("\r\n\r\nAppliquer automatiquement ces lettrages maintenant ?");
    // Up to this point the work has only read; any answer other than Yes leaves the entries as
    // they were.
    if (Prompts::Confirm(question) != TPromptResult::Yes)
        return;
    auto appliquer = TKvPgSql::CreateWrite(LettrageSqlAppliquer, true);
    lier(*appliquer);
    const TJsonValue fait =
        LettrageAppel(*appliquer, QStringLiteral("Réponse de lettrage automatique invalide."));
    appliquer.reset();
    // These figures come from the second answer. The server received filters and not the list
    // shown, so the number applied is the one to report, not the number proposed.
    Prompts::ShowInformation(QStringLiteral("%1 lettrage(s) appliqué(s) pour un total de %2.")
                                 .arg(LettrageEntier(fait, "nombre_lettrages", 0))
                                 .arg(LettrageMontantReponse(fait, "montant_total")));
    ApresOperation();
}

void TFrComptaLettrage::LettrerPartiel() {
    const TLettrageSelection s = LireSelection();
    if (s.Nombre() != 2)
        throw Exception(
            QStringLiteral("Cochez exactement deux écritures de sens opposés pour un lettrage partiel."));
    VerifierBouton(FbtLettrerPartiel);
    auto q = TKvPgSql::CreateWrite(LettrageSqlPartiel, true);
    // The two entries go in the order of the selection, not debit first: the rule of the button
    // guarantees an amount on each side, but not which comes first.
    q->ParamByName(QStringLiteral("ecriture1"))->SetAsGuid(s.Ids.at(0));
    q->ParamByName(QStringLiteral("ecriture2"))->SetAsGuid(s.Ids.at(1));
    const TJsonValue r = LettrageAppel(*q, QStringLiteral("Réponse de lettrage partiel invalide."));
    q.reset();
    // The amount matched is the server's, read from the answer and not computed here.
    Prompts::ShowInformation(QStringLiteral("Lettrage partiel %1 enregistré pour %2.")
                                 .arg(ComptaJson::Texte(r, "code"), LettrageMontantReponse(r, "montant")));
    ApresOperation();
}

// Settles the gap with an entry on the account given by its sign, and matches the whole selection
// in the same server call.
void TFrComptaLettrage::LettrerAvecEcart() {
    const TLettrageSelection s = LireSelection();
    const TMontant ecart = s.Ecart();
    if (s.Nombre() < 2 || ecart.EstNul())
        throw Exception(QStringLiteral("Cochez au moins deux écritures présentant un écart non nul."));
    VerifierBouton(FbtLettrerEcart);
    const QString compte = CompteEcart(ecart);
    // The account already expresses the direction, so the question shows the size alone: a gap of
    // -40 is announced as 40 on account 758.
    const TMontant absolu = ecart > TMontant() ? ecart : -ecart;
    if (Prompts::Confirm(QStringLiteral("Solder l'écart de %1 via une OD validée sur le compte %2 et lettrer "
                                        "immédiatement la sélection ?")
                             .arg(LettrageMontant(absolu), compte)) != TPromptResult::Yes)
        return;
    auto q = TKvPgSql::CreateWrite(LettrageSqlEcart, true);
    q->ParamByName(QStringLiteral("ecritures"))->SetAsString(LettrageIdsTableau(s.Ids));
    q->ParamByName(QStringLiteral("compte_ecart"))->SetAsString(compte);
    // The server chooses the journal.
    q->ParamByName(QStringLiteral("journal"))->SetAsGuid(TGUID::Empty());
    const TJsonValue r = LettrageAppel(*q, QStringLiteral("Réponse de lettrage avec écart invalide."));
    q.reset();
    Prompts::ShowInformation(
        QStringLiteral("Lettrage %1 effectué avec OD d'écart %2 (%3 sur %4).")
            .arg(ComptaJson::Texte(r, "code"), ComptaJson::Texte(r, "piece_ecart_numero"),
                 LettrageMontantReponse(r, "montant_ecart"), ComptaJson::Texte(r, "compte_ecart")));
    ApresOperation();
}

// Works on the focused row and not on the ticks. One row is enough, because the id sent is that of
// the matching, which covers all its entries.
void TFrComptaLettrage::Delettrer() {
    int index = -1;
    QString code;
    TGUID lettrage;
    if (GetIndexFocus(index) && index >= 0) {
        code = view()->GetValueByColName(QStringLiteral("code"), index).toString();
        // The code is for the user to read; the hidden id is what the server receives.
        lettrage = view()->GetGuidByColName(QStringLiteral("lettrage_id"), index);
    }
    if (code.isEmpty())
        throw Exception(QStringLiteral("Placez-vous sur une écriture lettrée pour délettrer son lettrage."));
    VerifierBouton(FbtDelettrer);
    if (Prompts::Confirm(QStringLiteral("Délettrer le lettrage %1 ?\r\nToutes ses écritures redeviennent non "
                                        "lettrées.")
                             .arg(code)) != TPromptResult::Yes)
        return;
    auto q = TKvPgSql::CreateWrite(LettrageSqlDelettrer, true);
    q->ParamByName(QStringLiteral("lettrage"))->SetAsGuid(lettrage);
    // The answer is not read: a failure is expected as an exception, and the code for the message
    // is already known.
    q->Execute();
    q.reset();
    FPrefixeEtat = QStringLiteral("Lettrage %1 délettré. ").arg(code);
    ApresOperation();
}

// Opens the piece of the focused row. Rights and closure are not tested, as in EtatBoutons, and a
// missing row is answered with a plain message instead of an exception.
void TFrComptaLettrage::OuvrirPiece() {
    int index = -1;
    TGUID piece;
    if (GetIndexFocus(index) && index >= 0)
        piece = view()->GetGuidByColName(QStringLiteral("piece_id"), index);
    if (piece.IsEmpty()) {
        Prompts::ShowInformation(QStringLiteral("Sélectionnez une écriture pour ouvrir sa pièce."));
        return;
    }
    OuvrirPieceComptable(FormParent(), piece, InfoParams()->CodePeriode());
}

// Opening a row of the list means opening its piece, whichever button was used. It answers true
// even when no piece could be opened, so the request counts as handled.
bool TFrComptaLettrage::OuvrirEnregistrement(int) {
    ExecuterActionCompta([this] { OuvrirPiece(); });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaLettrage::TFoComptaLettrage(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — lettrage"));
    resize(1180, 700);
}

TFrBaseFicheClass TFoComptaLettrage::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaLettrage>();
}

TFrComptaLettrage *TFoComptaLettrage::Lettrage() const {
    // The cast relies on GetFrameClass naming this frame class: the two must change together.
    return static_cast<TFrComptaLettrage *>(Cadre());
}

void TFoComptaLettrage::FormShow() {
    // The base goes first, then the focus moves to the grid; the test covers a window that has no
    // frame.
    TFoComptaBase::FormShow();
    if (TFrComptaLettrage *f = Lettrage())
        f->view()->setFocus();
}

// The owner is not used; the window is opened from the period alone.
void TFoComptaLettrage::Executer(QWidget *, const TGUID &APeriode) {
    OuvrirFenetreCompta<TFoComptaLettrage>(APeriode);
}

namespace {
// A namespace-level object, so its construction at program start is what declares the window, with
// no explicit call elsewhere in this code. The identifier ties the registration to this form and
// its parameter class.
const TInscription gInscriptionLettrage([] {
    InscrireFenetre("{45F13389-610B-4993-88B2-751891B1CA6D}", FormeClasseOf<TFoComptaLettrage>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});
} // namespace
