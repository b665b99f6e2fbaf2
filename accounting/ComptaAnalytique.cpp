/*
 * Drives one grid through six analytic accounting views, each described by a row of AnalytVues:
 * its server call, its totals and the SQL of twelve shared columns. SqlVue turns the row into a
 * statement, AppliquerVue sets captions and visible controls, and Actualiser binds the filters and
 * runs it. The ledger is sent without waiting and finishes in RecevoirGrandLivre; the other views
 * load on the spot. The frame is built first, and a refresh does nothing until Initialiser has
 * run. The combo boxes share their indexes with FAxes and FSections, so they are filled together.
 */
#include "accounting/ComptaAnalytique.h"

#include "accounting/ComptaSaisie.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/FormatSettings.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// The grid's fixed columns after the two ids: what each view puts in them.
constexpr int AnalytColonnesAffichees = 12;
// Index i means the same column here, in AnalytNomsColonnes and in the Colonnes of a view. Indexes
// 0 to 4 are descriptive columns and 5 to 11 are measures. Construire and AppliquerVue test that
// boundary as i >= 5, so a column inserted before col_m1 would also require a change there.
const char *const AnalytChamps[AnalytColonnesAffichees] = {
    "col_code", "col_libelle", "col_nature", "col_date", "col_piece", "col_m1",
    "col_m2",   "col_m3",      "col_m4",     "col_m5",   "col_m6",    "col_m7"};
// The grid column's full name is the view's object name followed by one of these. They are the SQL
// aliases above in upper case and have to keep the same order.
const char *const AnalytNomsColonnes[AnalytColonnesAffichees] = {
    "COL_CODE", "COL_LIBELLE", "COL_NATURE", "COL_DATE", "COL_PIECE", "COL_M1",
    "COL_M2",   "COL_M3",      "COL_M4",     "COL_M5",   "COL_M6",    "COL_M7"};

// One shown column of a view: its caption and the SQL of its value over the answer's item x.l
// (null: the column is hidden), and whether a measure column shows text.
struct TAnalytColonne {
    // Still applied when the column is hidden, so hidden slots carry an empty text and not a null
    // pointer.
    const char *Titre;
    // The expression is pasted into the SELECT as it stands. It reads x.l for a jsonb answer, but
    // the typed columns of l when the view sets ClesJson.
    const char *Valeur;
    // Needed by the ledger's Document column: it sits at index 9 (col_m5), a measure slot, and
    // would otherwise get the two-decimal number format.
    bool Texte = false;
};

// The position of a row in AnalytVues is the view's number. The combo box index, the result of
// VueDuCode and the digits in AnalytControles all refer to it, so rows cannot be reordered here
// alone.
struct TAnalytVue {
    // What the opening command passes as its report kind; VueDuCode looks it up.
    const char *Code;
    const char *Item;
    // Its :names are the parameters of the statement. Actualiser binds them by view, so a name
    // added or removed here needs the same change there.
    const char *Appel;
    // Key of the line's identifier, returned as the hidden field id. What it identifies changes
    // with the view (a section, an allocation, an entry, a production), so the actions check the
    // view before using it.
    const char *Id;
    // Null where a line has no voucher of its own; the field piece_id is then a NULL uuid. The
    // ledger and the control list are the two views that set it.
    const char *PieceId;
    // Keys found at the top level of the answer, beside its lines. They become tot_1 to tot_4 by
    // position, which is how EcrireStatut picks them; a null entry gives a NULL field.
    const char *Totaux[4];
    TAnalytColonne Colonnes[AnalytColonnesAffichees];
    // For an answer in json: the keys of its lines, read as text columns of l.
    const char *ClesJson = nullptr;
};

// The dates of the views, empty texts for NULL.
#define ANALYT_DATES "CAST(NULLIF(:debut::text, '') AS date), CAST(NULLIF(:fin::text, '') AS date)"
// ->> returns NULL for a missing key and for a JSON null, and both end as an empty text. The key
// is joined to its neighbours as adjacent string literals, so k has to be a literal.
#define ANALYT_TXT(k) "coalesce(x.l->>'" k "', '')"
// NULLIF comes before the cast because an empty text cannot be cast to a date. '2024-03-05' is
// shown as 05/03/2024, and an empty value stays NULL.
#define ANALYT_DATE(k) "to_char(CAST(NULLIF(x.l->>'" k "', '') AS date), 'DD/MM/YYYY')"
// btrim removes the joining space when one half is missing: journal 'AC' without a number gives
// 'AC'.
#define ANALYT_PIECE "btrim(coalesce(x.l->>'journal', '') || ' ' || coalesce(x.l->>'numero', ''))"

// Each row fills all twelve column slots, using an empty caption and a null expression for those
// it hides. Amounts stay the text the server sent. In the balance the section label is indented by
// two spaces per level, so a section at niveau 2 starts after four spaces.
const TAnalytVue AnalytVues[TFrComptaAnalytique::NombreVues] = {
    {"balance",
     "Balance & résultat analytique",
     "public.compta_analyt_balance(:periode::uuid, :axe::uuid, " ANALYT_DATES ", :avec_deversement::boolean)",
     "section_id",
     nullptr,
     {"total_charges", "total_produits", "total_resultat", "total_non_ventile"},
     {{"Code section", ANALYT_TXT("code")},
      {"Section analytique",
       "repeat('  ', coalesce(CAST(NULLIF(x.l->>'niveau', '') AS integer), 0)) || " ANALYT_TXT("libelle")},
      {"Nature", ANALYT_TXT("nature")},
      {"", nullptr},
      {"", nullptr},
      {"Débit", ANALYT_TXT("debit")},
      {"Crédit", ANALYT_TXT("credit")},
      {"Charges (cl. 6)", ANALYT_TXT("charges")},
      {"Produits (cl. 7)", ANALYT_TXT("produits")},
      {"Résultat", ANALYT_TXT("resultat")},
      {"Reçu (dévers.)", ANALYT_TXT("recu")},
      {"Cédé (dévers.)", ANALYT_TXT("cede")}}},
    // The ledger's answer is json (too large for jsonb): its lines are read once each into typed
    // columns (the l.key below), see SqlVue.
    {"grand_livre",
     "Grand livre analytique",
     "public.compta_analyt_grand_livre(:periode::uuid, :axe::uuid, :section::uuid, " ANALYT_DATES
     ", :inclure_enfants::boolean)",
     "ventilation_id",
     "piece_id",
     {"total_debit", "total_credit", nullptr, nullptr},
     {{"Section", "coalesce(l.section_code, '')"},
      {"Compte et libellé", "coalesce(l.compte, '') || ' - ' || coalesce(l.libelle, '')"},
      {"Origine", "coalesce(l.origine, '')"},
      {"Date comptable", "to_char(CAST(NULLIF(l.date_comptable, '') AS date), 'DD/MM/YYYY')"},
      {"Pièce", "btrim(coalesce(l.journal, '') || ' ' || coalesce(l.numero, ''))"},
      {"Débit", "coalesce(l.debit, '')"},
      {"Crédit", "coalesce(l.credit, '')"},
      {"Solde cumulé", "coalesce(l.solde_cumule, '')"},
      {"%", "coalesce(l.pourcentage, '')"},
      {"Document", "coalesce(l.document, '')", true},
      {"", nullptr},
      {"", nullptr}},
     "ventilation_id, piece_id, section_code, compte, libelle, origine, date_comptable, journal, numero, "
     "debit, credit, solde_cumule, pourcentage, document"},
    {"non_ventilees",
     "Contrôle : écritures non ventilées",
     "public.compta_analyt_non_ventilees(:periode::uuid, :axe::uuid, " ANALYT_DATES ")",
     "ecriture_id",
     "piece_id",
     {"nombre", nullptr, nullptr, nullptr},
     {{"Compte", ANALYT_TXT("compte")},
      {"Libellé écriture", ANALYT_TXT("libelle")},
      {"Compte libellé", ANALYT_TXT("libelle_compte")},
      {"Date comptable", ANALYT_DATE("date_comptable")},
      {"Pièce", ANALYT_PIECE},
      {"Débit", ANALYT_TXT("debit")},
      {"Crédit", ANALYT_TXT("credit")},
      {"Ventilé D", ANALYT_TXT("ventile_debit")},
      {"Ventilé C", ANALYT_TXT("ventile_credit")},
      {"", nullptr},
      {"", nullptr},
      {"", nullptr}}},
    {"cout_revient",
     "Coût de revient industriel (production)",
     "public.compta_analyt_cout_revient_prod(:periode::uuid, NULL, :axe::uuid, " ANALYT_DATES ")",
     "production_id",
     nullptr,
     {nullptr, nullptr, nullptr, nullptr},
     {{"N° Production", ANALYT_TXT("numprod")},
      {"Désignation", ANALYT_TXT("designation")},
      {"Qté produite", "coalesce(round(CAST(NULLIF(x.l->>'quantite_produite', '') AS numeric))::text, '')"},
      {"Date prod.", ANALYT_DATE("dateprod")},
      {"", nullptr},
      {"Matières", ANALYT_TXT("cout_matieres")},
      {"Charges prod.", ANALYT_TXT("cout_charges_prod")},
      {"MOD / Paie (63)", ANALYT_TXT("cout_mod_paie")},
      {"Indirects dév.", ANALYT_TXT("charges_indirectes_deversees")},
      {"Coût complet", ANALYT_TXT("cout_complet_total")},
      {"Coût unitaire", ANALYT_TXT("cout_unitaire_complet")},
      {"Autres analyt.", ANALYT_TXT("autres_charges_analyt")}}},
    {"rapprochement_prod",
     "Rapprochement production / comptabilité",
     "public.compta_prod_rapprochement(:periode::uuid, " ANALYT_DATES ")",
     "production_id",
     nullptr,
     {nullptr, nullptr, nullptr, nullptr},
     {{"N° Production", ANALYT_TXT("numprod")},
      {"Désignation", ANALYT_TXT("designation")},
      {"Catégorie", ANALYT_TXT("categorie")},
      {"Date prod.", ANALYT_DATE("dateprod")},
      {"", nullptr},
      {"Matières prod.", ANALYT_TXT("prod_matieres")},
      {"Conso. 60x", ANALYT_TXT("compta_conso_60")},
      {"Écart mat.", ANALYT_TXT("ecart_matieres")},
      {"Entrée stock", ANALYT_TXT("prod_stock_entree")},
      {"Stock 35x compta", ANALYT_TXT("compta_stock_35")},
      {"Écart stock", ANALYT_TXT("ecart_stock")},
      {"Écart charges", ANALYT_TXT("ecart_charges")}}},
    {"budget",
     "Suivi budgétaire analytique",
     "public.compta_analyt_suivi_budget(:periode::uuid, :axe::uuid, 1, 12)",
     "section_id",
     nullptr,
     {nullptr, nullptr, nullptr, nullptr},
     {{"Code section", ANALYT_TXT("code")},
      {"Section", ANALYT_TXT("libelle")},
      {"Nature", ANALYT_TXT("nature")},
      {"", nullptr},
      {"", nullptr},
      {"Budget charges", ANALYT_TXT("budget_charges")},
      {"Réalisé charges", ANALYT_TXT("realise_charges")},
      {"Écart charges", ANALYT_TXT("ecart_charges")},
      {"Conso. %", ANALYT_TXT("taux_charges_pct")},
      {"Budget produits", ANALYT_TXT("budget_produits")},
      {"Réalisé produits", ANALYT_TXT("realise_produits")},
      {"Résultat réalisé", ANALYT_TXT("realise_resultat")}}},
};

#undef ANALYT_DATES
#undef ANALYT_TXT
#undef ANALYT_DATE
#undef ANALYT_PIECE

// The controls each view shows, by layout item.
struct TAnalytControle {
    const char *Item;
    // One digit per view number: "125" shows the item in views 1, 2 and 5. The test looks for a
    // single character, so this coding holds for view numbers 0 to 9.
    const char *Vues;
};
// Items that are not listed, such as itmVue and itmActualiser, are left as they are in each view.
// The axis is hidden in view 4 alone, whose server call takes no axis.
const TAnalytControle AnalytControles[] = {
    {"itmAxe", "01235"},  {"itmSection", "125"}, {"itmOption", "01"},  {"itmPiece", "12"},
    {"itmVentiler", "2"}, {"itmBudget", "5"},    {"itmEncours", "34"}, {"itmAnnuler", "1"},
};

// Stored as UTF-8 because of its accents and arrows, and therefore read with fromUtf8.
const char *const AnalytTexteSansAxe =
    "Aucun axe analytique actif. Créez-en un dans Paramètres → Comptabilité → Comptabilité analytique.";

// A date of zero or below counts as not set and gives an empty text, which the NULLIF in the
// statements turns into NULL. The year-month-day form is read the same way by the server whatever
// its date style.
QString AnalytDateTexte(TDateTime ADate) {
    return ADate > 0 ? DateTime::ToQDate(ADate).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QPushButton *AnalytBouton(QWidget *AParent, const char *ANom, const QString &ACaption) {
    auto *b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(ANom));
    return b;
}

// The GUID a text holds, empty when it holds none.
TGUID AnalytGuid(const QString &ATexte) {
    TGUID g;
    return TryTextToGuid(ATexte.trimmed(), g) ? g : TGUID::Empty();
}

} // namespace

// Reads amounts typed by the user as well as those sent by the server with a dot. The dot is first
// replaced by the local separator, so where that is a comma both 1250.50 and 1250,50 give 1250.5.
// A text that does not parse gives 0 and raises nothing.
double ComptaAnalytLireMontant(const QString &ATexte) {
    QString t = ATexte.trimmed();
    t.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    double v = 0;
    return TryStrToFloat(t, v, FormatSettings()) ? v : 0.0;
}

TFrComptaAnalytique::TFrComptaAnalytique(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    // The handlers go through these two function members to open a voucher and to get today's
    // date, so either can be replaced without touching them.
    OuvreurPiece = OuvrirPieceComptable;
    Aujourdhui = [] { return QDate::currentDate(); };
    Construire();
}

TFrComptaAnalytique::~TFrComptaAnalytique() = default;

// Computed once from AnalytVues, so the position of a code in the list is also its view number.
const QStringList &TFrComptaAnalytique::CodesVues() {
    static const QStringList codes = [] {
        QStringList c;
        for (const TAnalytVue &v : AnalytVues)
            c << QLatin1String(v.Code);
        return c;
    }();
    return codes;
}

// Surrounding spaces and letter case are ignored: ' Budget ' gives 5. An empty or unknown code
// gives the balance, so the result is a valid view number in each case.
int TFrComptaAnalytique::VueDuCode(const QString &ACode) {
    const QString code = ACode.trimmed();
    for (int i = 0; i < NombreVues; ++i)
        if (code.compare(QLatin1String(AnalytVues[i].Code), Qt::CaseInsensitive) == 0)
            return i;
    return VueBalance;
}

// Builds the statement of one view. The result has the same eighteen fields whatever the view: id,
// piece_id, twelve columns and four totals. That fixed shape is what lets the grid columns created
// once in Construire serve all the views.
QString TFrComptaAnalytique::SqlVue(int AVue) {
    const TAnalytVue &v = AnalytVues[std::clamp(AVue, 0, NombreVues - 1)];
    const bool json = v.ClesJson != nullptr;
    // The key becomes part of the SQL text: piece_id gives CAST(NULLIF(l.piece_id, '') AS uuid) in
    // the ledger and reads x.l->>'piece_id' in the control list. An empty text must become NULL
    // first, because it cannot be cast to uuid.
    auto uuid = [json](const char *AKey) {
        if (!AKey)
            return QStringLiteral("CAST(NULL AS uuid)");
        return (json ? QStringLiteral("CAST(NULLIF(l.%1, '') AS uuid)")
                     : QStringLiteral("CAST(NULLIF(x.l->>'%1', '') AS uuid)"))
            .arg(QLatin1String(AKey));
    };
    QStringList colonnes{uuid(v.Id) + QStringLiteral(" AS id"),
                         uuid(v.PieceId) + QStringLiteral(" AS piece_id")};
    // A hidden column still produces a field, a NULL text, so the ones after it keep their place.
    for (int i = 0; i < AnalytColonnesAffichees; ++i)
        colonnes << QStringLiteral("%1 AS %2")
                        .arg(v.Colonnes[i].Valeur ? QString::fromUtf8(v.Colonnes[i].Valeur)
                                                  : QStringLiteral("CAST(NULL AS text)"),
                             QLatin1String(AnalytChamps[i]));
    // Totals are repeated on each row. The balance's third one becomes res.a->>'total_resultat' AS
    // tot_3, while the ledger reads its own from the one-row totaux step.
    for (int i = 0; i < 4; ++i)
        colonnes << (!v.Totaux[i] ? QStringLiteral("CAST(NULL AS text)")
                     : json       ? QStringLiteral("(SELECT t.tot_%1 FROM totaux t)").arg(i + 1)
                                  : QStringLiteral("res.a->>'%1'").arg(QLatin1String(v.Totaux[i]))) +
                        QStringLiteral(" AS tot_%1").arg(i + 1);
    // SqlListeDocument has to provide the aliases res.a and x.l, since the expressions collected
    // above are written against them.
    if (!json)
        return SqlListeDocument(QString::fromUtf8(v.Appel), colonnes.join(QStringLiteral(",\n       ")));
    // A json answer is read twice whatever its size (any operator on it reads all its text):
    // json_to_record splits it once into its totals and its array, the totals kept in a row of their
    // own (each line does not carry the array along), and json_to_recordset reads each line's keys
    // once (the per-key operators would read a line again for every column). The lines are the
    // outer side, the array their scalar argument and the totals scalars: the scan's ordinal is the
    // order of its rows and ORDER BY n sorts nothing.
    QStringList cles, types, totaux, champs;
    // The same list is used twice: with a type to declare the record set, and bare to name the
    // columns of l. Both uses must keep one order. json_to_recordset matches keys by name, so a
    // key the answer does not hold reads as NULL and not as an error.
    for (const QString &c : QString::fromLatin1(v.ClesJson).split(u','))
        cles << c.trimmed();
    for (const QString &c : cles)
        types << c + QStringLiteral(" text");
    // Declares the totals the view really has, while the alias keeps the original position. For
    // the ledger this gives p.total_debit AS tot_1 and p.total_credit AS tot_2.
    for (int i = 0; i < 4; ++i)
        if (v.Totaux[i]) {
            champs << QLatin1String(v.Totaux[i]) + QStringLiteral(" text");
            totaux << QStringLiteral("p.%1 AS tot_%2").arg(QLatin1String(v.Totaux[i])).arg(i + 1);
        }
    // Declared as json and not as text, because json_to_recordset takes the array from this field.
    champs << QStringLiteral("lignes json");
    // All the texts go in through a single arg call, which replaces the markers in one pass, so a
    // text already inserted is not searched for further markers.
    return QStringLiteral(
               "WITH res AS MATERIALIZED (SELECT %1 AS a),\n"
               "parties AS MATERIALIZED (SELECT p.* FROM res CROSS JOIN LATERAL json_to_record(res.a) AS "
               "p(%2)),\n"
               "totaux AS MATERIALIZED (SELECT %3 FROM parties p)\n"
               "SELECT %4\n"
               "FROM ROWS FROM (json_to_recordset((SELECT p.lignes FROM parties p)) AS (%5)) WITH ORDINALITY "
               "l(%6, n)\n"
               "ORDER BY l.n")
        .arg(QString::fromUtf8(v.Appel), champs.join(QStringLiteral(", ")), totaux.join(QStringLiteral(", ")),
             colonnes.join(QStringLiteral(",\n       ")), types.join(QStringLiteral(", ")),
             cles.join(QStringLiteral(", ")));
}

// Extends the layout the base frame has built: a filter row and a button row go above the grid and
// a status line below it, then the columns are created and the handlers connected.
void TFrComptaAnalytique::Construire() {
    TLayoutGroup *root = GrpRoot();
    int grille = 0;
    // Looks for the base frame's grid to place the new items around it. With the grid at 2, the
    // filters go in at 2 and the buttons at 3, which moves the grid to 4; the later increment puts
    // the status line at 5.
    while (grille < root->Count() && root->Child(grille)->Name() != QLatin1String("Grid"))
        ++grille;

    TLayoutGroup *filtres = root->AddLigne(QStringLiteral("grpAnalytique"), grille++);
    filtres->SetWrap(true);
    FcbVue = new TKvComboBox(this);
    FcbVue->setObjectName(QStringLiteral("cbVue"));
    for (const TAnalytVue &v : AnalytVues)
        FcbVue->AddItem(QString::fromUtf8(v.Item));
    // Selected before the handlers are connected, so this first choice starts nothing.
    FcbVue->SetItemIndex(VueBalance);
    FcbVue->setMinimumWidth(280);
    filtres->AddItem(QStringLiteral("itmVue"), FcbVue, QStringLiteral("Vue"));
    FcbAxe = new TKvComboBox(this);
    FcbAxe->setObjectName(QStringLiteral("cbAxe"));
    FcbAxe->setMinimumWidth(200);
    filtres->AddItem(QStringLiteral("itmAxe"), FcbAxe, QStringLiteral("Axe analytique"));
    FcbSection = new TKvComboBox(this);
    FcbSection->setObjectName(QStringLiteral("cbSection"));
    FcbSection->setMinimumWidth(220);
    filtres->AddItem(QStringLiteral("itmSection"), FcbSection, QStringLiteral("Section analytique"));
    FchOption = new TKvCheckBox(this);
    FchOption->setObjectName(QStringLiteral("chOption"));
    filtres->AddItem(QStringLiteral("itmOption"), FchOption)->SetShowCaption(false);

    TLayoutGroup *boutons = root->AddLigne(QStringLiteral("grpActions"), grille++);
    boutons->SetWrap(true);
    FbtActualiser = AnalytBouton(this, "btActualiser", QStringLiteral("Actualiser"));
    FbtPiece = AnalytBouton(this, "btPiece", QStringLiteral("Ouvrir la pièce"));
    FbtVentiler = AnalytBouton(this, "btVentiler", QStringLiteral("Ventiler sur section"));
    FbtBudget = AnalytBouton(this, "btBudget", QStringLiteral("Saisir budget annuel"));
    FbtEncours = AnalytBouton(this, "btEncours", QStringLiteral("En-cours (331/723)"));
    // The ledger of a busy exercise takes the server a while: its load can be stopped.
    FbtAnnuler = AnalytBouton(this, "btAnnuler", QStringLiteral("Annuler"));
    FbtAnnuler->setToolTip(QStringLiteral("Arrêter le chargement en cours"));
    // There is nothing to stop until a load is being waited for. The base class reaches this
    // button through BoutonAnnulerChargement.
    FbtAnnuler->setEnabled(false);
    boutons->AddItem(QStringLiteral("itmActualiser"), FbtActualiser)->SetShowCaption(false);
    boutons->AddItem(QStringLiteral("itmAnnuler"), FbtAnnuler)->SetShowCaption(false);
    boutons->AddItem(QStringLiteral("itmPiece"), FbtPiece)->SetShowCaption(false);
    boutons->AddItem(QStringLiteral("itmVentiler"), FbtVentiler)->SetShowCaption(false);
    boutons->AddItem(QStringLiteral("itmBudget"), FbtBudget)->SetShowCaption(false);
    boutons->AddItem(QStringLiteral("itmEncours"), FbtEncours)->SetShowCaption(false);

    // The workspace knows no cession sessions.
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmControlCession")))
        i->SetVisible(false);
    // The date items belong to the base layout, so each is looked up by name and skipped if it is
    // not there. Both bounds are part of the range, which the new captions say.
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmDateDeb")))
        i->SetCaption(QStringLiteral("Du (inclus)"));
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("ItmDateFin")))
        i->SetCaption(QStringLiteral("Au (inclus)"));

    ++grille;
    FlbEtat = new QLabel(QStringLiteral("Sélectionnez un axe et actualisez pour afficher l'analyse."), this);
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmEtat"), FlbEtat, {}, grille)->SetShowCaption(false);

    TKv7PgSqlGridView *v = view();
    // The name is prefixed with the view's object name, and AppliquerVue finds the column again by
    // the same composed name. Hidden columns are also kept out of the customization list, so the
    // user cannot bring the ids or the raw totals on screen.
    auto colonne = [&](const QString &ANom, bool ACachee) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + ANom);
        c->SetCaption(ANom);
        if (ACachee) {
            c->SetVisible(false);
            c->SetVisibleForCustomization(false);
        }
        return c;
    };
    // Columns are created in the order of the SELECT in SqlVue: the two ids, the twelve shown
    // columns, then the four totals.
    FitemKey = colonne(QStringLiteral("ID"), true);
    colonne(QStringLiteral("PIECE_ID"), true);
    for (int i = 0; i < AnalytColonnesAffichees; ++i) {
        TGridColumn *c = colonne(QLatin1String(AnalytNomsColonnes[i]), false);
        if (i >= 5)
            AppliquerFormatNombreColonne(c, 2);
    }
    for (int i = 1; i <= 4; ++i)
        colonne(QStringLiteral("TOT_%1").arg(i), true);
    // The status line needs every row, and a failed refresh keeps the rows shown before: the
    // answer is read whole.
    v->SetRemplissageProgressif(false);
    v->SetGarderLignesSurEchec(true);
    // Nothing runs before Initialiser; the balance's text stands until then.
    v->SetSQL(SqlVue(VueBalance).split(u'\n'));
    AppliquerVue();

    // Connected last, after the initial selection and AppliquerVue, so that building the frame
    // sets off none of these handlers.
    FcbVue->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };
    FcbAxe->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { AxeModifie(); }); };
    FcbSection->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { SectionModifiee(); }); };
    connect(FchOption, &QCheckBox::toggled, this, [this] { TraiterAction([this] { FiltreModifie(); }); });
    connect(FbtActualiser, &QPushButton::clicked, this, [this] { TraiterAction([this] { Charger(); }); });
    connect(FbtPiece, &QPushButton::clicked, this,
            [this] { ExecuterActionCompta([this] { OuvrirPiece(); }); });
    connect(FbtAnnuler, &QPushButton::clicked, this, [this] { AnnulerChargement(); });
    connect(FbtVentiler, &QPushButton::clicked, this,
            [this] { ExecuterActionCompta([this] { VentilerSelection(); }); });
    connect(FbtBudget, &QPushButton::clicked, this,
            [this] { ExecuterActionCompta([this] { SaisirBudget(); }); });
    connect(FbtEncours, &QPushButton::clicked, this,
            [this] { ExecuterActionCompta([this] { CalculerEncoursProd(); }); });
}

QString TFrComptaAnalytique::GetTitleNode() {
    return QStringLiteral("Comptabilité analytique et production");
}

TLayoutItem *TFrComptaAnalytique::Item(const QString &ANom) const {
    return LayoutBase()->FindItem(ANom);
}

// With nothing selected the index is -1 and is clamped to 0, the balance, so callers can use the
// result directly as an index into AnalytVues.
int TFrComptaAnalytique::Vue() const {
    return std::clamp(FcbVue->ItemIndex(), 0, NombreVues - 1);
}

// The combo box holds texts only; the GUID is taken from FAxes at the same index. No selection
// gives an empty GUID, which Actualiser treats as having no axis.
TGUID TFrComptaAnalytique::Axe() const {
    const int i = FcbAxe->ItemIndex();
    return i >= 0 && i < FAxes.size() ? FAxes.at(i) : TGUID::Empty();
}

// Entry 0 is '(Toutes les sections)' and carries an empty GUID, so choosing it and choosing
// nothing give the same answer.
TGUID TFrComptaAnalytique::Section() const {
    const int i = FcbSection->ItemIndex();
    return i >= 0 && i < FSections.size() ? FSections.at(i) : TGUID::Empty();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TFrComptaAnalytique::Initialiser(const TGUID &APeriode, const QString &AVue) {
    // The view is set before the base class does its part because InitialiserListe reads Vue() to
    // decide the default of the option box. MettreAJourFiltres marks the change as the program's
    // own.
    MettreAJourFiltres([&] { FcbVue->SetItemIndex(VueDuCode(AVue)); });
    TFrComptaListeBase::Initialiser(APeriode, AVue);
}

// Prepares the filters for a new period. The axes come first, and loading them also loads the
// sections. Both dates are emptied in the parameters and in the editors, so the two agree and the
// server receives NULL bounds.
void TFrComptaAnalytique::InitialiserListe() {
    ChargerAxes();
    TBasekvSqlGridInfoParams *p = InfoParams();
    p->Datedeb = NullDate;
    p->DateFin = NullDate;
    AvecDataChg([&] {
        Datedeb()->SetDate(NullDate);
        DateFin()->SetDate(NullDate);
    });
    // Sub-sections are included by default in the ledger. In the balance the same box means 'Après
    // déversement' and starts unticked. AppliquerVue later changes its caption, not its state.
    FchOption->setChecked(Vue() == VueGrandLivre);
    AppliquerVue();
}

// Reloads the active axes, selects the first and reloads the sections that depend on it. All of it
// runs under MettreAJourFiltres, so AxeModifie does not react to the selection made here.
void TFrComptaAnalytique::ChargerAxes() {
    MettreAJourFiltres([this] {
        FAxes.clear();
        FcbAxe->BeginUpdate();
        FcbAxe->ClearItems();
        // BeginUpdate has to be matched on the failure path too; the exception then goes on to the
        // caller.
        try {
            auto q = TKvPgSql::CreateRead(
                QStringLiteral("SELECT public.compta_analyt_lister_axes(:actifs_seulement)::text"), true);
            q->ParamByName(QStringLiteral("actifs_seulement"))->SetAsBoolean(true);
            q->Execute();
            if (!q->Eof())
                for (const TJsonValue &a : Json::Parse(q->AsString(0))) {
                    // An id that cannot be read as a GUID still adds an empty entry, because FAxes
                    // and the combo box must keep one entry per axis at the same index.
                    FAxes << AnalytGuid(Json::GetString(a, QStringLiteral("id")));
                    FcbAxe->AddItem(Json::GetString(a, QStringLiteral("code")) + QStringLiteral(" — ") +
                                    Json::GetString(a, QStringLiteral("libelle")));
                }
        } catch (...) {
            FcbAxe->EndUpdate();
            throw;
        }
        FcbAxe->EndUpdate();
        // With no axis the selection is -1, Axe() returns an empty GUID and ChargerSections sends
        // no query.
        FcbAxe->SetItemIndex(FAxes.isEmpty() ? -1 : 0);
        ChargerSections();
    });
}

// Rebuilds the section list for the axis selected now, so the axis has to be set before the call.
void TFrComptaAnalytique::ChargerSections() {
    MettreAJourFiltres([this] {
        FSections.clear();
        FcbSection->BeginUpdate();
        FcbSection->ClearItems();
        // The entry for all sections goes into both lists before the server's answer, which shifts
        // the real sections to index 1 and up. Without an axis it is the sole entry.
        FSections << TGUID::Empty();
        FcbSection->AddItem(QStringLiteral("(Toutes les sections)"));
        const TGUID axe = Axe();
        try {
            if (!axe.IsEmpty()) {
                auto q = TKvPgSql::CreateRead(
                    QStringLiteral(
                        "SELECT public.compta_analyt_lister_sections(:axe, :actifs_seulement)::text"),
                    true);
                q->ParamByName(QStringLiteral("axe"))->SetAsGuid(axe);
                q->ParamByName(QStringLiteral("actifs_seulement"))->SetAsBoolean(true);
                q->Execute();
                if (!q->Eof())
                    for (const TJsonValue &s : Json::Parse(q->AsString(0))) {
                        FSections << AnalytGuid(Json::GetString(s, QStringLiteral("id")));
                        FcbSection->AddItem(Json::GetString(s, QStringLiteral("code")) +
                                            QStringLiteral(" — ") +
                                            Json::GetString(s, QStringLiteral("libelle")));
                    }
            }
        } catch (...) {
            FcbSection->EndUpdate();
            throw;
        }
        FcbSection->EndUpdate();
        // Goes back to all sections, since the section chosen before may belong to another axis.
        FcbSection->SetItemIndex(0);
    });
}

// Makes the controls, captions and formats fit the selected view. It reads nothing from the server
// and can be called again freely; construction, set-up and each refresh do so.
void TFrComptaAnalytique::AppliquerVue() {
    const int vue = Vue();
    const QChar chiffre = QLatin1Char(char('0' + vue));
    for (const TAnalytControle &c : AnalytControles)
        if (TLayoutItem *i = Item(QLatin1String(c.Item)))
            i->SetVisible(QLatin1String(c.Vues).contains(chiffre));
    // The other views hide the option box, so its old caption can stay.
    if (vue == VueBalance)
        FchOption->setText(QStringLiteral("Après déversement"));
    else if (vue == VueGrandLivre)
        FchOption->setText(QStringLiteral("Inclure sous-sections"));

    TKv7PgSqlGridView *v = view();
    const TAnalytVue &def = AnalytVues[vue];
    for (int i = 0; i < AnalytColonnesAffichees; ++i) {
        TGridColumn *c = v->FindColumn(v->objectName() + QLatin1String(AnalytNomsColonnes[i]));
        if (!c)
            continue;
        const TAnalytColonne &col = def.Colonnes[i];
        c->SetVisible(col.Valeur != nullptr);
        c->SetCaption(QString::fromUtf8(col.Titre));
        // The format is set again in both directions because the column objects are shared: the
        // ledger turns col_m5 into text, and the next view needs it back as a number.
        if (i >= 5) {
            if (col.Texte)
                AppliquerFormatTexteColonne(c);
            else
                AppliquerFormatNombreColonne(c, 2);
        }
    }
}

// Covers the three actions that lead to a write. Their handlers test the same right again through
// ExigerGeneration, so a button's state is not what protects the data.
void TFrComptaAnalytique::AppliquerDroitsActions() {
    for (QPushButton *b : {FbtVentiler, FbtBudget, FbtEncours})
        b->setEnabled(PeutGenerer());
}

void TFrComptaAnalytique::AfficherStatut(const QString &ATexte) {
    FlbEtat->setText(ATexte);
}

QWidget *TFrComptaAnalytique::BoutonAnnulerChargement() const {
    return FbtAnnuler;
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrComptaAnalytique::LoadParams() {
    // The grid's parameters are those of the view in force when it refreshes (Actualiser).
}

// Runs the selected view with the filters as they stand; the GUID argument is ignored. A failure
// of a view loaded on the spot is handled here, while the ledger's outcome comes later, in
// RecevoirGrandLivre.
void TFrComptaAnalytique::Actualiser(const TGUID &) {
    if (!Initialise())
        return;
    // A ledger still loading gives way to this refresh (its statement is cancelled on the server,
    // its rows and status gone).
    if (AbandonnerAttente())
        FlbEtat->clear();
    AppliquerVue();
    const int vue = Vue();
    TKv7PgSqlGridView *v = view();
    // The two production views run without an axis: the reconciliation takes none and the cost
    // view may pass an empty one. For the others the grid is closed, so rows of an earlier query
    // do not stand beside the message.
    if (vue != VueCoutRevient && vue != VueRapprochement && Axe().IsEmpty()) {
        v->CloseSql();
        FlbEtat->setText(QString::fromUtf8(AnalytTexteSansAxe));
        return;
    }
    const TGUID periode = InfoParams()->CodePeriode();
    const TGUID axe = Axe();
    const TGUID section = Section();
    const QString debut = AnalytDateTexte(Datedeb()->Date());
    const QString fin = AnalytDateTexte(DateFin()->Date());
    const bool option = FchOption->isChecked();
    // Kept because SetSQL replaces the statement before it is known whether the new one works.
    const QStringList ancienSql = v->GetSQL();
    const QString ancienStatut = FlbEtat->text();
    try {
        // The filter values are captured by copy, so the callback does not depend on these locals
        // when the grid calls it. The tests follow the :names of each Appel: the reconciliation
        // has no axis, the budget has no dates, and the option box feeds a different parameter in
        // the balance and the ledger.
        v->NeedParam([=](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("periode"))->SetAsGuid(periode);
            if (vue != VueRapprochement)
                q.ParamByName(QStringLiteral("axe"))->SetAsGuid(axe);
            if (vue != VueBudget) {
                q.ParamByName(QStringLiteral("debut"))->SetAsString(debut);
                q.ParamByName(QStringLiteral("fin"))->SetAsString(fin);
            }
            if (vue == VueBalance)
                q.ParamByName(QStringLiteral("avec_deversement"))->SetAsBoolean(option);
            if (vue == VueGrandLivre) {
                q.ParamByName(QStringLiteral("section"))->SetAsGuid(section);
                q.ParamByName(QStringLiteral("inclure_enfants"))->SetAsBoolean(option);
            }
        });
        if (vue == VueGrandLivre) {
            // A year of allocations takes the server a while: the statement is sent and the
            // window stays alive (the other windows too); the rows of before stay shown until
            // the answer replaces them, or stay if it fails.
            v->SetSQL(SqlVue(vue).split(u'\n'));
            // From here the answer is pending. The branch returns without reaching EcrireStatut,
            // since there are no new rows to count yet.
            v->EnvoyerAvance();
            MontrerAttente(true);
            FlbEtat->setText(QStringLiteral("Chargement des mouvements analytiques…"));
            // The former statement and status text travel with the callback, because a failure
            // will be known after this method has ended.
            v->SQLQuery()->WhenReceived(
                this, [this, ancienSql, ancienStatut] { RecevoirGrandLivre(ancienSql, ancienStatut); });
            return;
        }
        // The guard lasts until the end of the try block and is also released when an exception
        // leaves it.
        const TDataChgGuard garde(CompteurDataChg());
        v->SetSQL(SqlVue(vue).split(u'\n'));
        v->FillGrid(true);
        // EcrireStatut counts the rows and reads the totals from the first one, so the fill has to
        // be complete before the block ends.
        v->TerminerRemplissage();
    } catch (const Exception &e) {
        // The list stays as it was: its statement, its rows and its status line.
        v->SetSQL(ancienSql);
        ErrorSink::Journaliser(e, QStringLiteral("TFrComptaAnalytique.Actualiser"));
        Prompts::ShowError(MessageUtilisateur(e));
        return;
    }
    EcrireStatut();
}

// Finishes the load started by Actualiser, with one function for success and one for failure. The
// catch in Actualiser has been left long before, so the recovery has to be done again here.
void TFrComptaAnalytique::RecevoirGrandLivre(const QStringList &ASql, const QString &AStatut) {
    RecueillirAttente([this] { EcrireStatut(); },
                      [this, ASql, AStatut](const Exception &e) {
                          // the list stays as it was: its statement, its rows and its status line
                          view()->SetSQL(ASql);
                          // The status text is restored here because the loading message replaced
                          // it; the views loaded on the spot do not touch it before they succeed.
                          FlbEtat->setText(AStatut);
                          ErrorSink::Journaliser(e, QStringLiteral("TFrComptaAnalytique.Actualiser"));
                          Prompts::ShowError(MessageUtilisateur(e));
                      });
}

void TFrComptaAnalytique::EcrireStatut() {
    TKv7PgSqlGridView *v = view();
    const int n = v->DataController()->RecordCount();
    // The totals are fields of the rows, so an empty answer has none to read and gets its own
    // message.
    if (n == 0) {
        FlbEtat->setText(QStringLiteral("Aucune ligne pour les critères sélectionnés."));
        return;
    }
    // Each row repeats the same totals, so row 0 is enough: total(3) reads tot_3, the balance's
    // result. They arrive as text and are formatted to two decimals.
    auto total = [&](int i) {
        return FormaterTexteMontant(v->GetValueByColName(QStringLiteral("tot_%1").arg(i), 0).toString(), 2);
    };
    QString texte;
    switch (Vue()) {
    case VueBalance:
        texte = QStringLiteral(
                    "Charges : %1 | Produits : %2 | Résultat : %3 | Non ventilé (écart compta générale) : %4")
                    .arg(total(1), total(2), total(3), total(4));
        break;
    case VueGrandLivre:
        // The first arg call puts the count in %1; the second fills the two markers that remain,
        // %2 and %3.
        texte = QStringLiteral("%1 mouvement(s) analytique(s) — Total Débit : %2 | Total Crédit : %3")
                    .arg(n)
                    .arg(total(1), total(2));
        break;
    case VueNonVentilees:
        texte = QStringLiteral("%1 écriture(s) analytique(s) à ventiler sur cet axe.").arg(n);
        break;
    case VueCoutRevient:
        texte = QStringLiteral("%1 fiche(s) de production analysée(s) en coût de revient complet.").arg(n);
        break;
    case VueRapprochement:
        texte = QStringLiteral("%1 fiche(s) de production rapprochée(s) avec la comptabilité.").arg(n);
        break;
    // The budget is the one view left for this branch.
    default:
        texte = QStringLiteral("%1 section(s) suivie(s) en budget annuel.").arg(n);
        break;
    }
    FlbEtat->setText(texte);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrComptaAnalytique::Charger() {
    Actualiser(TGUID::Empty());
}

// ChargerAxes and ChargerSections change the combo boxes themselves. Without the test, those
// changes would come back here and load the sections a second time.
void TFrComptaAnalytique::AxeModifie() {
    if (MiseAJourFiltres())
        return;
    // The sections come before FiltreModifie, so that what follows does not see a section of the
    // former axis.
    ChargerSections();
    FiltreModifie();
}

void TFrComptaAnalytique::SectionModifiee() {
    // In the control list and the budgets the section is the target of an action, not a filter.
    if (Vue() == VueNonVentilees || Vue() == VueBudget)
        return;
    FiltreModifie();
}

// Reads a field of the focused row as text, hidden fields included; with no focused row it gives
// an empty text.
QString TFrComptaAnalytique::ValeurFocus(const char *AChamp) const {
    const int i = view()->DataController()->FocusedRecordIndex();
    return i >= 0 ? view()->GetValueByColName(QLatin1String(AChamp), i).toString() : QString();
}

// Called by the writing actions before they prompt or send a statement. It throws, so an action
// cannot go on by forgetting to test a result.
void TFrComptaAnalytique::ExigerGeneration() const {
    if (!PeutGenerer())
        throw Exception(QStringLiteral("Génération comptable non autorisée."));
}

// A line that yields no voucher id opens nothing. The voucher is opened in the period of the list.
void TFrComptaAnalytique::OuvrirPiece() {
    const TGUID piece = GuidFocus(QStringLiteral("piece_id"));
    if (!piece.IsEmpty())
        OuvreurPiece(this, piece, InfoParams()->CodePeriode());
}

// The two views tested are those whose lines carry a voucher id. The result is true in the others
// as well, where nothing opens.
bool TFrComptaAnalytique::OuvrirEnregistrement(int) {
    if (Vue() == VueGrandLivre || Vue() == VueNonVentilees)
        ExecuterActionCompta([this] { OuvrirPiece(); });
    return true;
}

// Allocates the focused entry in full to the section selected in the combo box, then reloads the
// control list.
void TFrComptaAnalytique::VentilerSelection() {
    // The view is checked first because id means an entry in the control list alone; elsewhere it
    // would be a section, an allocation or a production.
    if (Vue() != VueNonVentilees || view()->DataController()->FocusedRecordIndex() < 0)
        return;
    ExigerGeneration();
    const TGUID section = Section();
    if (section.IsEmpty()) {
        Prompts::ShowInformation(QStringLiteral(
            "Choisissez d'abord une section analytique dans la liste Section avant de ventiler."));
        return;
    }
    // The whole entry goes to the one section, its amounts as the grid shows them.
    TJsonValue ligne = TJsonValue::object();
    ligne["section_id"] = GuidToText(section).toUpper().toStdString();
    // In this view col_m1 is the debit and col_m2 the credit. They are sent as the text received,
    // so the amounts do not pass through a double and lose no digit.
    ligne["debit"] = ValeurFocus("col_m1").toStdString();
    ligne["credit"] = ValeurFocus("col_m2").toStdString();
    TJsonValue lignes = TJsonValue::array();
    lignes.push_back(ligne);
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral(
            "SELECT public.compta_analyt_ventiler_ecriture(:ecriture, :axe, CAST(:lignes AS jsonb), "
            ":origine, NULLIF(btrim(:motif::text), ''))::text"),
        true);
    q->ParamByName(QStringLiteral("ecriture"))->SetAsGuid(GuidFocus(QStringLiteral("id")));
    q->ParamByName(QStringLiteral("axe"))->SetAsGuid(Axe());
    // The server function expects an array of lines, so the single line is wrapped in one, written
    // out as text and cast to jsonb in the statement.
    q->ParamByName(QStringLiteral("lignes"))->SetAsString(QString::fromStdString(lignes.dump()));
    q->ParamByName(QStringLiteral("origine"))->SetAsString(QStringLiteral("saisie"));
    q->ParamByName(QStringLiteral("motif"))
        ->SetAsString(QStringLiteral("Ventilation depuis le contrôle analytique"));
    q->Execute();
    Actualiser(TGUID::Empty());
}

// Asks for the yearly charges and income of one section and lets the server function spread them.
void TFrComptaAnalytique::SaisirBudget() {
    if (Vue() != VueBudget)
        return;
    ExigerGeneration();
    // A section chosen in the combo box wins. When it stands on all sections the focused row is
    // used, whose id is a section in this view.
    TGUID section = Section();
    if (section.IsEmpty())
        section = GuidFocus(QStringLiteral("id"));
    if (section.IsEmpty()) {
        Prompts::ShowInformation(
            QStringLiteral("Sélectionnez une section analytique pour saisir son budget annuel."));
        return;
    }
    const QString titre = QStringLiteral("Budget annuel analytique");
    // Both amounts are asked for before any statement is created, so cancelling the second prompt
    // also leaves the first amount unsaved.
    QString charges = QStringLiteral("0");
    if (!Prompts::InputText(titre, QStringLiteral("Montant annuel des charges (DA) :"), charges))
        return;
    QString produits = QStringLiteral("0");
    if (!Prompts::InputText(titre, QStringLiteral("Montant annuel des produits (DA) :"), produits))
        return;
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("SELECT public.compta_analyt_repartir_budget_annuel(:periode, :axe, :section, "
                       "NULLIF(btrim(:cpnumero::text), ''), :charge_annuelle, :produit_annuel)::text"),
        true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->ParamByName(QStringLiteral("axe"))->SetAsGuid(Axe());
    q->ParamByName(QStringLiteral("section"))->SetAsGuid(section);
    // The statement's NULLIF makes this empty text a NULL, so the function receives no value for
    // that argument.
    q->ParamByName(QStringLiteral("cpnumero"))->SetAsString(QString());
    q->ParamByName(QStringLiteral("charge_annuelle"))->SetAsDouble(ComptaAnalytLireMontant(charges));
    q->ParamByName(QStringLiteral("produit_annuel"))->SetAsDouble(ComptaAnalytLireMontant(produits));
    q->Execute();
    Actualiser(TGUID::Empty());
}

// Works in two stages: a read computes the work in progress and shows its total, then, if the user
// agrees, a write generates the draft entry. Both use the same period and date, read once at the
// start, so the filters cannot shift between them.
void TFrComptaAnalytique::CalculerEncoursProd() {
    if (Vue() != VueCoutRevient && Vue() != VueRapprochement)
        return;
    ExigerGeneration();
    const TDateTime fin = DateFin()->Date();
    // Without an end date today is used, so date is not empty here, neither in the statements nor
    // in the messages.
    const QString date = fin > 0 ? AnalytDateTexte(fin) : Aujourdhui().toString(QStringLiteral("yyyy-MM-dd"));
    const TGUID periode = InfoParams()->CodePeriode();

    auto calcul = TKvPgSql::CreateRead(QStringLiteral("SELECT public.compta_prod_calculer_encours(:periode, "
                                                      "CAST(NULLIF(:date::text, '') AS date))::text"),
                                       true);
    calcul->ParamByName(QStringLiteral("periode"))->SetAsGuid(periode);
    calcul->ParamByName(QStringLiteral("date"))->SetAsString(date);
    calcul->Execute();
    // No row or a NULL answer becomes an empty object. The reads below then give their defaults, a
    // total of "0" and no lines, and the method stops at the information message.
    const TJsonValue reponse =
        calcul->Eof() || calcul->AsIsNull(0) ? TJsonValue::object() : Json::Parse(calcul->AsString(0));
    const QString total = Json::GetString(reponse, QStringLiteral("total_encours"), QStringLiteral("0"));
    // The key is tested before at(), which throws when it is missing, and a value that is not an
    // array counts as no lines.
    const int nombre =
        reponse.contains("lignes") && reponse.at("lignes").is_array() ? int(reponse.at("lignes").size()) : 0;
    // Written as a negated comparison so that a zero, a negative or an unreadable total, which is
    // read as 0, stops here as well as an empty list.
    if (nombre == 0 || !(ComptaAnalytLireMontant(total) > 0)) {
        Prompts::ShowInformation(
            QStringLiteral("Aucun en-cours de production non clôturé valorisable au %1.").arg(date));
        return;
    }
    if (Prompts::Confirm(
            QStringLiteral("En-cours de production détectés au %1 : %2 fiche(s) pour un total de %3 DA.")
                    .arg(date)
                    .arg(nombre)
                    .arg(total) +
                QStringLiteral("\nVoulez-vous générer le brouillon comptable d'en-cours (Débit 331 / "
                               "Crédit 723) ?"),
            pbYesNo) != TPromptResult::Yes)
        return;

    // In a descending sort true comes before false, so type 10 journals come first and type 5 is
    // the fallback; the code decides between journals of one type. With one of each, the type 10
    // journal is taken whatever its code.
    auto journaux = TKvPgSql::CreateRead(
        QStringLiteral("SELECT id FROM comptajournaux WHERE typex IN (10, 5) ORDER BY (typex = 10) DESC, "
                       "codejournal LIMIT 1"),
        true);
    journaux->Execute();
    if (journaux->Eof()) {
        Prompts::ShowError(QStringLiteral(
            "Aucun journal Stocks (type 10) ou Opérations diverses (type 5) n'est configuré."));
        return;
    }
    const TGUID journal = journaux->AsUuid(0);

    auto generer = TKvPgSql::CreateWrite(
        QStringLiteral(
            "SELECT public.compta_prod_generer_encours(:periode, CAST(NULLIF(:date::text, '') AS date), "
            ":journal, NULLIF(btrim(:compte_encours::text), ''), "
            "NULLIF(btrim(:compte_variation::text), ''), "
            "CAST(NULLIF(:date_extourne::text, '') AS date), :periode_extourne)::text"),
        true);
    generer->ParamByName(QStringLiteral("periode"))->SetAsGuid(periode);
    generer->ParamByName(QStringLiteral("date"))->SetAsString(date);
    generer->ParamByName(QStringLiteral("journal"))->SetAsGuid(journal);
    // These two accounts are also written out in the confirmation text, so a change here has to be
    // made there too.
    generer->ParamByName(QStringLiteral("compte_encours"))->SetAsString(QStringLiteral("331"));
    generer->ParamByName(QStringLiteral("compte_variation"))->SetAsString(QStringLiteral("723"));
    // Becomes NULL in the statement, so no date is passed for this argument; the period after it
    // is left empty likewise.
    generer->ParamByName(QStringLiteral("date_extourne"))->SetAsString(QString());
    generer->ParamByName(QStringLiteral("periode_extourne"))->SetAsGuid(TGUID::Empty());
    generer->Execute();
    // No row, a NULL answer or an id that is not a GUID all give an empty id, and the voucher
    // window is then not opened.
    const TGUID piece =
        generer->Eof() || generer->AsIsNull(0)
            ? TGUID::Empty()
            : AnalytGuid(Json::GetString(Json::Parse(generer->AsString(0)), QStringLiteral("piece_id")));
    // The list is refreshed before the voucher opens over it. The voucher gets the period read at
    // the start, the one it was generated for.
    Actualiser(TGUID::Empty());
    if (!piece.IsEmpty())
        OuvreurPiece(this, piece, periode);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaAnalytique::TFoComptaAnalytique(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — analytique et production"));
    resize(1180, 700);
}

// Names the frame class the window is to host. The static_cast in Analytique() relies on it, so
// the two must name the same class.
TFrBaseFicheClass TFoComptaAnalytique::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaAnalytique>();
}

TFrComptaAnalytique *TFoComptaAnalytique::Analytique() const {
    // An unchecked cast: it holds as long as GetFrameClass names this same frame class.
    return static_cast<TFrComptaAnalytique *>(Cadre());
}

// The parent widget is ignored; the period and the report kind are passed on, and the kind ends up
// in VueDuCode.
void TFoComptaAnalytique::Executer(QWidget *, const TGUID &APeriode, const QString &AVue) {
    OuvrirFenetreCompta<TFoComptaAnalytique>(APeriode, AVue);
}

namespace {

// Makes the window known along with its parameter class, TBasekvSqlGridInfoParams, the type
// through which InitialiserListe sets the dates.
const TInscription gInscriptionAnalytique([] {
    InscrireFenetre("{C7F39A41-6B2E-4D15-9A84-2E6F0C5B18D2}", FormeClasseOf<TFoComptaAnalytique>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});

} // namespace
