/*
 * Shows the financial and tax statements of a period in one grid, drafts the VAT settlement entry
 * and exports the entries to a file. A constant table describes each statement: its server call,
 * its columns, its totals and its captions. The index chosen in the combo box selects the entry,
 * from which the SQL text, the grid's columns and the title are derived. Before a load the dates
 * and the view are recorded; the parameters and the summary then follow that record. The
 * settlement and the export read the dates again and send their own queries.
 */
#include "accounting/ComptaEtatsFinanciers.h"

#include "accounting/ComptaExportFec.h"
#include "accounting/ComptaJson.h"
#include "accounting/ComptaSaisie.h"
#include "accounting/HintComptes.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// The twenty columns every statement yields, in the grid's order.
const char *const EtatsColonnes[] = {"id",         "piece_id",   "col_groupe", "col_code", "col_libelle",
                                     "col_extra1", "col_extra2", "col_m1",     "col_m2",   "col_m3",
                                     "col_m4",     "col_m5",     "col_m6",     "niveau",   "tot_1",
                                     "tot_2",      "tot_3",      "tot_4",      "tot_5"};

// The form's captions and widths of the shown columns.
struct TEtatsColonneForme {
    const char *Colonne;
    const char *Titre;
    int Largeur;
    bool Visible;
};
// Starting state of the grid. AppliquerVue later replaces the captions and the visibility for each
// view but never touches the widths, so the widths given here serve all the views.
const TEtatsColonneForme EtatsColonnesForme[] = {
    {"col_groupe", "Section", 160, true},
    {"col_code", "Comptes SCF", 140, true},
    {"col_libelle", "Rubrique", 340, true},
    {"col_extra1", "Date", 110, false},
    {"col_extra2", "Référence", 120, false},
    {"col_m1", "Brut N", 135, true},
    {"col_m2", "Amort. & Dépréc. N", 135, true},
    {"col_m3", "Net N", 135, true},
    {"col_m4", "Net N-1", 135, true},
    {"col_m5", "Variation", 135, true},
    {"col_m6", "Validation", 110, false},
};

// A shown column of a view: grid column, caption, format (T text, A amount, W whole number) and
// the element's key it shows.
struct TEtatsColonneVue {
    const char *Colonne;
    const char *Titre;
    // Decides the column format in AppliquerVue; a letter other than A or W is treated as text.
    char Format;
    const char *Cle;
};

// One statement, described as data: SqlVue turns it into a query and AppliquerVue into captions
// and formats. Its place in the table is its view number, so the table, the combo box and the Vue…
// constants have to keep the same order.
struct TEtatsVue {
    // The name by which a caller asks for the view; VueDuCode compares it without regard to case.
    const char *Code;
    const char *Element;
    const char *Titre;
    // The call, its parameters written as the statement binds them.
    const char *Appel;
    // The row id, the level (SQL expressions over l, n); the piece of the row.
    const char *Id;
    const char *Niveau;
    // Null when the rows belong to no piece; the query then yields NULL::uuid as piece_id.
    const char *Piece;
    // Grid columns that are absent from this list are still selected, as NULL, and are hidden.
    std::vector<TEtatsColonneVue> Colonnes;
    // Keys of the answer's totals, by position: TexteResume reads them back as tot_1 to tot_5, so
    // changing their order here changes the meaning of the summary. A null entry gives a NULL
    // column.
    const char *Totaux[5];
    // The answer is json (its array read with json_array_elements), not jsonb.
    bool Json;
};

// Shared by the statements, the VAT settlement and the export, so that they all bind the period in
// the same way.
constexpr const char *EtatsPeriode = "NULLIF(:periode::uuid, '00000000-0000-0000-0000-000000000000'::uuid)";
// The date travels as text. LireDates leaves that text empty when no date is set, and NULLIF makes
// it NULL first, because casting an empty text to a date is an error.
constexpr const char *EtatsDebut = "CAST(NULLIF(:debut::text, '') AS date)";
constexpr const char *EtatsFin = "CAST(NULLIF(:fin::text, '') AS date)";
// The pattern is tested before the cast, so an odd level gives NULL instead of failing the whole
// query: "2" gives 2, while "1.5" or a missing level gives NULL. Nine digits at most keep the
// number within an integer, 999999999 being below 2147483647.
constexpr const char *EtatsNiveauElement =
    "CASE WHEN l->>'niveau' ~ '^-?[0-9]{1,9}$' THEN (l->>'niveau')::integer END";

// Built once, on the first call, and shared from then on. The references and pointers taken from
// it stay valid because nothing changes the table afterwards.
const std::vector<TEtatsVue> &EtatsVues() {
    static const std::vector<TEtatsVue> vues = [] {
        const QString p = QLatin1String(EtatsPeriode), d = QLatin1String(EtatsDebut),
                      f = QLatin1String(EtatsFin);
        // Static because the entries below keep bare pointers to their bytes. As local variables
        // they would be gone once the table is built, and each Appel would point to freed memory.
        static QByteArray bilan, tcr, agee, g50, e104, fec;
        // Both sides of the balance sheet use this call; the cote parameter, bound in LoadParams,
        // tells them apart.
        bilan = QStringLiteral("public.compta_etat_bilan(%1, %2, :cote::text)").arg(p, f).toUtf8();
        tcr = QStringLiteral("public.compta_etat_tcr(%1, %2, %3)").arg(p, d, f).toUtf8();
        agee = QStringLiteral("public.compta_balance_agee(%1, %2, :prefixe::text)").arg(p, f).toUtf8();
        g50 = QStringLiteral("public.compta_synthese_tva_g50(%1, %2, %3)").arg(p, d, f).toUtf8();
        e104 = QStringLiteral("public.compta_etat_104(%1, %2, %3, :type_tiers::text)").arg(p, d, f).toUtf8();
        fec = QStringLiteral("public.compta_export_fec(%1, %2, %3)").arg(p, d, f).toUtf8();
        const std::vector<TEtatsColonneVue> actif = {
            {"col_groupe", "Section", 'T', "section"},
            {"col_code", "Comptes SCF", 'T', "comptes"},
            {"col_libelle", "Rubrique Actif", 'T', "libelle"},
            {"col_m1", "Brut N", 'A', "brut"},
            {"col_m2", "Amort. & Dépréc. N", 'A', "amort"},
            {"col_m3", "Net N", 'A', "net"},
            {"col_m4", "Net N-1", 'A', "net_n1"},
            {"col_m5", "Variation N / N-1", 'A', "variation"},
        };
        // The liabilities side has neither gross nor depreciation, so col_m1 and col_m2 are left
        // out. The net amounts stay in col_m3 to col_m5, the same places as on the assets side.
        const std::vector<TEtatsColonneVue> passif = {
            {"col_groupe", "Section", 'T', "section"},
            {"col_code", "Comptes SCF", 'T', "comptes"},
            {"col_libelle", "Rubrique Passif", 'T', "libelle"},
            {"col_m3", "Net N", 'A', "net"},
            {"col_m4", "Net N-1", 'A', "net_n1"},
            {"col_m5", "Variation N / N-1", 'A', "variation"},
        };
        // The id comes from the line's code, so a line keeps its key when the statement is
        // calculated again; a line without a code uses its rank. The views that build their id
        // with concat do so from fields that may be null: concat skips a null, where || would make
        // the whole id null.
        const char *idBilan = "md5('bilan-' || coalesce(l->>'code', n::text))::uuid";
        return std::vector<TEtatsVue>{
            {"bilan_actif",
             "Bilan — Actif (SCF Algérie)",
             "Bilan Actif (SCF Algérie) — écritures validées",
             bilan.constData(),
             idBilan,
             EtatsNiveauElement,
             nullptr,
             actif,
             {"total_actif_net", "total_passif_net", "resultat_net", "ecart", "exercice_n1_nom"},
             false},
            {"bilan_passif",
             "Bilan — Passif (SCF Algérie)",
             "Bilan Passif (SCF Algérie) — écritures validées",
             bilan.constData(),
             idBilan,
             EtatsNiveauElement,
             nullptr,
             passif,
             {"total_actif_net", "total_passif_net", "resultat_net", "ecart", "exercice_n1_nom"},
             false},
            {"tcr",
             "Tableau des Comptes de Résultat (TCR par nature)",
             "Tableau des Comptes de Résultat (TCR par nature — SCF)",
             tcr.constData(),
             "md5('tcr-' || coalesce(l->>'code', n::text))::uuid",
             EtatsNiveauElement,
             nullptr,
             {{"col_code", "Comptes / Solde", 'T', "comptes"},
              {"col_libelle", "Rubrique TCR", 'T', "libelle"},
              {"col_m1", "Exercice N", 'A', "montant_n"},
              {"col_m2", "Exercice N-1", 'A', "montant_n1"},
              {"col_m3", "Variation", 'A', "variation"},
              {"col_m4", "% CA", 'A', "pct_ca"}},
             {"chiffre_affaires", "valeur_ajoutee", "ebe", "resultat_net", "exercice_n1_nom"},
             false},
            {"balance_agee",
             "Balance âgée des tiers (non lettrées)",
             "Balance âgée des tiers — écritures validées non lettrées",
             agee.constData(),
             "md5('agee-' || concat(l->>'compte', '-', l->>'auxiliaire', '-', n))::uuid",
             "1",
             nullptr,
             {{"col_groupe", "Auxiliaire", 'T', "auxiliaire"},
              {"col_code", "Compte", 'T', "compte"},
              {"col_libelle", "Tiers", 'T', "tiers"},
              {"col_extra1", "Plus ancienne", 'T', "plus_ancienne"},
              {"col_extra2", "Écritures", 'W', "nb_ecritures"},
              {"col_m1", "0 à 30 j", 'A', "t_0_30"},
              {"col_m2", "31 à 60 j", 'A', "t_31_60"},
              {"col_m3", "61 à 90 j", 'A', "t_61_90"},
              {"col_m4", "Plus de 90 j", 'A', "t_plus_90"},
              {"col_m5", "Total ouvert", 'A', "total"}},
             {"t_0_30", "t_31_60", "t_61_90", "t_plus_90", "total"},
             false},
            {"tva_g50",
             "Synthèse TVA & Préparation G50",
             "Synthèse TVA & Préparation déclaration mensuelle G50",
             g50.constData(),
             "md5('g50-' || coalesce(l->>'code', n::text))::uuid",
             EtatsNiveauElement,
             nullptr,
             {{"col_groupe", "Catégorie", 'T', "section"},
              {"col_code", "Comptes SCF", 'T', "comptes"},
              {"col_libelle", "Rubrique fiscale G50", 'T', "libelle"},
              {"col_m1", "Montant (DA)", 'A', "montant"}},
             {"tva_collectee", "tva_a_payer", "credit_tva_reporter", "total_g50_a_payer", "ca_ht"},
             false},
            {"etat_104",
             "Annexe fiscale — État 104",
             "Annexe fiscale — État 104 (Clients / Fournisseurs)",
             e104.constData(),
             "md5('e104-' || concat(l->>'codeclient', '-', n))::uuid",
             "1",
             nullptr,
             {{"col_groupe", "Registre de commerce", 'T', "rc"},
              {"col_code", "NIF", 'T', "nif"},
              {"col_libelle", "Raison sociale", 'T', "raisonsociale"},
              {"col_extra1", "NIS", 'T', "nis"},
              {"col_extra2", "Article imp.", 'T', "art_impos"},
              {"col_m1", "Pièces", 'W', "nb_pieces"},
              {"col_m2", "Montant HT", 'A', "montant_ht"},
              {"col_m3", "TVA", 'A', "montant_tva"},
              {"col_m4", "Montant TTC", 'A', "montant_ttc"},
              {"col_m5", "Adresse", 'T', "adresse"}},
             {"total_ht", "total_tva", "total_ttc", "nif_manquants", nullptr},
             false},
            {"export_fec",
             "Export légal FEC (18 colonnes) & CSV cabinet",
             "Export comptable légal — FEC (18 colonnes) et CSV cabinet",
             fec.constData(),
             "(l->>'ecriture_id')::uuid",
             "1",
             "NULLIF(l->>'piece_id', '')::uuid",
             {{"col_groupe", "Journal", 'T', "JournalCode"},
              {"col_code", "Compte", 'T', "CompteNum"},
              {"col_libelle", "Libellé écriture", 'T', "EcritureLib"},
              {"col_extra1", "Date (AAAAMMJJ)", 'T', "EcritureDate"},
              {"col_extra2", "N° Écriture", 'T', "EcritureNum"},
              {"col_m1", "Auxiliaire", 'T', "CompAuxNum"},
              {"col_m2", "Réf. pièce", 'T', "PieceRef"},
              {"col_m3", "Débit", 'A', "Debit"},
              {"col_m4", "Crédit", 'A', "Credit"},
              {"col_m5", "Lettrage", 'T', "EcritureLet"},
              {"col_m6", "Date valid.", 'T', "ValidDate"}},
             {"nombre_ecritures", "total_debit", "total_credit", "entreprise_nif", "date_cloture"},
             true},
        };
    }();
    return vues;
}

// An index outside the table is brought back to its nearest end: -1 gives the first view, and 99
// the last one.
const TEtatsVue &EtatsVueDe(int AVue) {
    return EtatsVues().at(size_t(std::clamp(AVue, 0, int(EtatsVues().size()) - 1)));
}

// Tells which views have a :debut in their call. AppliquerVue shows the start date by it and
// LoadParams binds the parameter by it, so the answer must agree with the Appel of each view: the
// balance sheets and the aged balance take an end date only.
bool EtatsEnvoieDebut(int AVue) {
    using V = TFrComptaEtatsFinanciers;
    return AVue == V::VueTcr || AVue == V::VueTvaG50 || AVue == V::VueEtat104 || AVue == V::VueExportFec;
}

// The button belongs to its Qt parent, which deletes it. The object name also gives the name of
// its layout item in Construire.
QPushButton *EtatsBouton(QWidget *AParent, const char *ANom, const QString &ACaption, const QString &AHint) {
    auto *b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(AHint);
    return b;
}

// An amount text with two decimals and the currency symbol; a missing one reads "0.00".
QString EtatsMontant(const QString &ATexte) {
    return FormaterTexteMontant(ATexte.trimmed().isEmpty() ? QStringLiteral("0.00") : ATexte, 2);
}

// Same rule as EtatsMontant for a count: blank text reads as 0, and no decimals are shown.
QString EtatsEntier(const QString &ATexte) {
    return FormaterTexteNombre(ATexte.trimmed().isEmpty() ? QStringLiteral("0") : ATexte, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

TFrComptaEtatsFinanciers::TFrComptaEtatsFinanciers(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    // Both functions are held in members and called through them, so they can be replaced.
    // Aujourdhui only dates the name of an export that has no closing date; the default end of the
    // range uses DateTime::Today instead.
    OuvreurPiece = OuvrirPieceComptable;
    Aujourdhui = [] { return QDate::currentDate(); };
    Construire();
}

TFrComptaEtatsFinanciers::~TFrComptaEtatsFinanciers() = default;

// Spaces around the code and its case do not matter: " TCR " gives 2, the place of tcr in the
// table. An unknown or blank code falls back on the assets side of the balance sheet.
int TFrComptaEtatsFinanciers::VueDuCode(const QString &ACode) {
    const QString code = ACode.trimmed();
    const std::vector<TEtatsVue> &vues = EtatsVues();
    for (size_t i = 0; i < vues.size(); ++i)
        if (code.compare(QLatin1String(vues[i].Code), Qt::CaseInsensitive) == 0)
            return int(i);
    return VueBilanActif;
}

// Level 1 is the ordinary line and stays plain; any other whole number is bold. So "0" and "2"
// give true, while "1", a null, a blank or a text that is not a number gives false. The views
// whose level is the constant 1 therefore show no bold line.
bool TFrComptaEtatsFinanciers::NiveauEnGras(const QVariant &ANiveau) {
    if (!ANiveau.isValid() || ANiveau.isNull())
        return false;
    const QString texte = ANiveau.toString().trimmed();
    if (texte.isEmpty())
        return false;
    bool ok = false;
    const int niveau = texte.toInt(&ok);
    return ok && niveau != 1;
}

// Builds the widgets, then the columns, and connects the handlers only after the combo box has its
// items and its first choice, so filling it calls none of them. AppliquerVue comes last because it
// needs the buttons, the labels and the columns to exist.
void TFrComptaEtatsFinanciers::Construire() {
    TLayoutGroup *root = GrpRoot();
    int grille = 0;
    // Finds the grid's place among the root's children; without a child of that name the index
    // ends up after the last one.
    while (grille < root->Count() && root->Child(grille)->Name() != QLatin1String("Grid"))
        ++grille;

    FlbTitre = new QLabel(QStringLiteral("États financiers SCF, TVA / G50 et export comptable"), this);
    FlbTitre->setObjectName(QStringLiteral("lbTitre"));
    QFont police = FlbTitre->font();
    police.setBold(true);
    FlbTitre->setFont(police);
    root->AddItem(QStringLiteral("itmTitre"), FlbTitre, {}, 0)->SetShowCaption(false);
    // The title went in at 0 and pushed the grid down by one. With the grid first found at 2, it
    // is now at 3; the filter row takes 3 and the grid moves to 4, which is the value left after
    // the next addition.
    ++grille;

    TLayoutGroup *filtres = root->AddLigne(QStringLiteral("grpEtats"), grille++);
    filtres->SetWrap(true);
    FcbVue = new TKvComboBox(this);
    FcbVue->setObjectName(QStringLiteral("cbVue"));
    FcbVue->setToolTip(
        QStringLiteral("Choisissez l'état financier, fiscal ou l'export comptable à afficher"));
    FcbVue->setMinimumWidth(360);
    // The items follow the order of the table, which is what lets an item index serve as a view
    // number.
    for (const TEtatsVue &v : EtatsVues())
        FcbVue->AddItem(QString::fromUtf8(v.Element));
    FcbVue->SetItemIndex(VueBilanActif);
    filtres->AddItem(QStringLiteral("itmVue"), FcbVue, QStringLiteral("État à consulter"));
    FcbOption = new TKvComboBox(this);
    FcbOption->setObjectName(QStringLiteral("cbOption"));
    FcbOption->setToolTip(QStringLiteral("Filtrer la catégorie de tiers (Clients ou Fournisseurs)"));
    FcbOption->setMinimumWidth(200);
    filtres->AddItem(QStringLiteral("itmOption"), FcbOption, QStringLiteral("Filtre"));
    FbtActualiser =
        EtatsBouton(this, "btActualiser", QStringLiteral("Actualiser"),
                    QStringLiteral("Recalculer et actualiser l'état affiché sur la période sélectionnée"));
    // Created without a hint: AppliquerDroitsActions sets it according to the user's rights.
    FbtOdTva = EtatsBouton(this, "btOdTva", QStringLiteral("Générer OD liquidation TVA"), QString());
    FbtExporterFec = EtatsBouton(
        this, "btExporterFec", QStringLiteral("Exporter FEC (.txt)"),
        QStringLiteral(
            "Enregistrer le Fichier des Écritures Comptables (FEC 18 colonnes, séparateur TAB, UTF-8)"));
    FbtExporterCsv = EtatsBouton(
        this, "btExporterCsv", QStringLiteral("Exporter CSV cabinet"),
        QStringLiteral(
            "Exporter les écritures au format CSV point-virgule pour Excel, PC Compta, DLG ou Sage"));
    FbtPiece =
        EtatsBouton(this, "btPiece", QStringLiteral("Ouvrir la pièce"),
                    QStringLiteral("Ouvrir la pièce comptable correspondant à l'écriture sélectionnée"));
    // The first two letters of the object name are dropped, so btActualiser gives itmActualiser.
    for (QPushButton *b : {FbtActualiser, FbtOdTva, FbtExporterFec, FbtExporterCsv, FbtPiece})
        filtres->AddItem(QStringLiteral("itm") + b->objectName().mid(2), b)->SetShowCaption(false);

    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmControlCession")))
        i->SetVisible(false);
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmDateDeb")))
        i->SetCaption(QStringLiteral("Du (inclus)"));

    // Steps past the grid, so that the status label lands just below it: with the grid at 4, the
    // label goes in at 5.
    ++grille;
    FlbEtat =
        new QLabel(QStringLiteral("Sélectionnez un état et actualisez pour calculer les montants."), this);
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmEtat"), FlbEtat, {}, grille)->SetShowCaption(false);

    TKv7PgSqlGridView *v = view();
    TGridColumn *code = nullptr;
    // One column for each field of the query, whatever the view, so that changing the view never
    // creates or removes a column. The name is the view's object name followed by the field, and
    // the later FindColumn calls rebuild it in the same way.
    for (const char *champ : EtatsColonnes) {
        TGridColumn *col = v->CreateColumn();
        col->SetName(v->objectName() + QLatin1String(champ));
        col->SetCaption(QLatin1String(champ));
        col->SetVisible(false);
        const QByteArray nom(champ);
        if (nom == "id")
            FitemKey = col;
        // Fields that serve the code alone, for the key, the piece, the bold lines and the
        // summary, are kept out of the user's choice of columns.
        if (nom == "id" || nom == "piece_id" || nom == "niveau" || nom.startsWith("tot_"))
            col->SetVisibleForCustomization(false);
        // These values leave the query as text through ->>, and in text order "1000" comes before
        // "9"; sorting is switched off on them.
        if (nom.startsWith("col_m"))
            col->SetSorting(false);
        if (nom == "col_code")
            code = col;
    }
    for (const TEtatsColonneForme &c : EtatsColonnesForme)
        if (TGridColumn *col = v->FindColumn(v->objectName() + QLatin1String(c.Colonne))) {
            col->SetCaption(QString::fromUtf8(c.Titre));
            col->SetWidth(c.Largeur);
            col->SetVisible(c.Visible);
        }
    // The account hints are attached to col_code, the column that shows the account numbers in the
    // views that have them.
    TComptaHintComptes::Brancher({code});
    v->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &cell) {
        viewCustomDrawCellEtats(cell);
    };

    FcbVue->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { VueModifiee(); }); };
    FcbOption->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { OptionModifiee(); }); };
    connect(FbtActualiser, &QPushButton::clicked, this, [this] { TraiterAction([this] { Charger(); }); });
    // This click and the two export clicks call handlers that enter ExecuterActionCompta
    // themselves. OuvrirPiece does not, so both of its callers wrap it.
    connect(FbtOdTva, &QPushButton::clicked, this, [this] { GenererOdTvaClick(); });
    connect(FbtExporterFec, &QPushButton::clicked, this, [this] { ExporterFecClick(); });
    connect(FbtExporterCsv, &QPushButton::clicked, this, [this] { ExporterCsvClick(); });
    connect(FbtPiece, &QPushButton::clicked, this,
            [this] { ExecuterActionCompta([this] { OuvrirPiece(); }); });
    AppliquerVue();
}

void TFrComptaEtatsFinanciers::StockerFiltres(bool ARestore) {
    // Noeud only carries the view a caller asked for: it is neither kept nor put back.
    TBasekvSqlGridInfoParams *p = InfoParams();
    const QString demandee = p->Noeud();
    if (!ARestore)
        p->SetNoeud(QString());
    // The node is blank while the base class saves, which keeps the requested view out of what is
    // stored. It is put back afterwards in both directions, so a restore cannot replace the
    // caller's request either.
    TFrComptaListeBase::StockerFiltres(ARestore);
    p->SetNoeud(demandee);
}

void TFrComptaEtatsFinanciers::CreateFrame() {
    TFrComptaListeBase::CreateFrame();
    view()->setFocus();
}

QString TFrComptaEtatsFinanciers::GetTitleNode() {
    return QStringLiteral("États financiers SCF, TVA / G50 et export comptable");
}

// A combo box without a selection counts as the assets side of the balance sheet, so the callers
// always get a usable view number.
int TFrComptaEtatsFinanciers::Vue() const {
    const int i = FcbVue->ItemIndex();
    return i < 0 ? int(VueBilanActif) : i;
}

// The requested view is selected before the base class goes on, so whatever it does next already
// sees the right one.
void TFrComptaEtatsFinanciers::Initialiser(const TGUID &APeriode, const QString &AVue) {
    MettreAJourFiltres([&] { FcbVue->SetItemIndex(VueDuCode(AVue)); });
    // No view has the number -1, so the next AppliquerVue fills the option list again and returns
    // to its first choice.
    FVueOptionChargee = -1;
    TFrComptaListeBase::Initialiser(APeriode, AVue);
}

void TFrComptaEtatsFinanciers::InitialiserListe() {
    // The range starts as the exercise: its first day, and its last (today for one without end).
    TBasekvSqlGridInfoParams *p = InfoParams();
    // A text shorter than ten characters counts as no date. Without a start the parameters keep
    // the one they had; without an end, today is used.
    const TDateTime debut = Periode().DateDeb.size() >= 10 ? ComptaJson::Date(Periode().DateDeb) : 0;
    const TDateTime fin = Periode().DateFin.size() >= 10 ? ComptaJson::Date(Periode().DateFin) : 0;
    if (debut > 0)
        p->Datedeb = debut;
    p->DateFin = fin > 0 ? fin : DateTime::Today();
    // The editors are brought in line with the parameters, because LireDates later reads the
    // editors and overwrites the parameters from them.
    AvecDataChg([&] {
        Datedeb()->SetDate(p->Datedeb);
        DateFin()->SetDate(p->DateFin);
    });
    FVueOptionChargee = -1;
    AppliquerVue();
}

void TFrComptaEtatsFinanciers::AppliquerDroitsActions() {
    // The settlement is drafted only by a group that may generate; the server checks again.
    FbtOdTva->setEnabled(PeutGenerer());
    FbtOdTva->setToolTip(PeutGenerer() ? QString() : QStringLiteral("Génération comptable non autorisée."));
}

// Brings the filters, buttons, title and columns in line with the selected view. It runs at
// construction, at initialisation, before each load and after it, so calling it again for the same
// view must leave the user's choices alone.
void TFrComptaEtatsFinanciers::AppliquerVue() {
    const int vue = Vue();
    // The option list is filled only when the view has changed. Without this test each load would
    // put the filter back on its first item, and a choice such as the suppliers would be lost.
    if (vue != FVueOptionChargee) {
        MettreAJourFiltres([&] {
            FVueOptionChargee = vue;
            FcbOption->BeginUpdate();
            FcbOption->ClearItems();
            TLayoutItem *item = LayoutBase()->FindItem(QStringLiteral("itmOption"));
            if (vue == VueBalanceAgee) {
                // LoadParams goes by the position of these items: 0 binds 411, 1 binds 401 and 2
                // binds 4. A change of order here has to be made there too.
                for (const char *o : {"Clients (411)", "Fournisseurs (401)", "Tous les tiers (classe 4)"})
                    FcbOption->AddItem(QString::fromUtf8(o));
                if (item)
                    item->SetCaption(QStringLiteral("Catégorie de tiers"));
            } else if (vue == VueEtat104) {
                // Here too the position counts: 1 binds fournisseurs, and anything else binds
                // clients.
                for (const char *o : {"Clients (ventes)", "Fournisseurs (achats)"})
                    FcbOption->AddItem(QString::fromUtf8(o));
                if (item)
                    item->SetCaption(QStringLiteral("Annexe État 104"));
            }
            FcbOption->EndUpdate();
            // Views without an option keep an empty list, and the index becomes -1.
            FcbOption->SetItemIndex(FcbOption->ItemCount() > 0 ? 0 : -1);
        });
    }
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmDateDeb")))
        i->SetVisible(EtatsEnvoieDebut(vue));
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("ItmDateFin")))
        i->SetCaption(vue == VueBilanActif || vue == VueBilanPassif ? QStringLiteral("Arrêté au")
                      : vue == VueBalanceAgee                       ? QStringLiteral("Date de référence")
                                                                    : QStringLiteral("Au (inclus)"));
    if (TLayoutItem *i = LayoutBase()->FindItem(QStringLiteral("itmOption")))
        i->SetVisible(vue == VueBalanceAgee || vue == VueEtat104);
    FbtOdTva->setVisible(vue == VueTvaG50);
    FbtExporterFec->setVisible(vue == VueExportFec);
    FbtExporterCsv->setVisible(vue == VueExportFec);
    FbtPiece->setVisible(vue == VueExportFec);

    const TEtatsVue &d = EtatsVueDe(vue);
    FlbTitre->setText(QString::fromUtf8(d.Titre));
    TKv7PgSqlGridView *v = view();
    for (const char *champ : EtatsColonnes) {
        const QByteArray nom(champ);
        if (!nom.startsWith("col_"))
            continue;
        TGridColumn *col = v->FindColumn(v->objectName() + QLatin1String(champ));
        if (!col)
            continue;
        // Stays null when the view does not use this column, which is then hidden and keeps its
        // old caption and format.
        const TEtatsColonneVue *c = nullptr;
        for (const TEtatsColonneVue &x : d.Colonnes)
            if (nom == x.Colonne)
                c = &x;
        col->SetVisible(c != nullptr);
        if (!c)
            continue;
        col->SetCaption(QString::fromUtf8(c->Titre));
        // The format is set every time, text included, because a column changes its nature between
        // views: col_m1 is an amount in the balance sheet, a whole number in État 104 and an
        // auxiliary account in the FEC export.
        if (c->Format == 'A')
            AppliquerFormatNombreColonne(col, 2);
        else if (c->Format == 'W')
            AppliquerFormatNombreColonne(col, 0);
        else
            AppliquerFormatTexteColonne(col);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

QString TFrComptaEtatsFinanciers::SqlVue(int AVue) {
    // Builds the same list of fields for every view, in the grid's order: id, piece, the col_
    // fields, the level and the five totals. The columns created once in Construire can thus
    // receive any statement.
    const TEtatsVue &d = EtatsVueDe(AVue);
    QStringList colonnes;
    colonnes << QStringLiteral("%1 AS id").arg(QLatin1String(d.Id))
             << QStringLiteral("%1 AS piece_id")
                    .arg(d.Piece ? QLatin1String(d.Piece) : QLatin1String("NULL::uuid"));
    for (const char *champ : EtatsColonnes) {
        const QByteArray nom(champ);
        if (!nom.startsWith("col_"))
            continue;
        const TEtatsColonneVue *c = nullptr;
        for (const TEtatsColonneVue &x : d.Colonnes)
            if (nom == x.Colonne)
                c = &x;
        // For the tcr view, col_m1 becomes l->>'montant_n' AS col_m1, and col_groupe, which that
        // view does not use, becomes NULL::text AS col_groupe.
        colonnes << (c ? QStringLiteral("l->>'%1' AS %2").arg(QLatin1String(c->Cle), QLatin1String(champ))
                       : QStringLiteral("NULL::text AS %1").arg(QLatin1String(champ)));
    }
    colonnes << QStringLiteral("%1 AS niveau").arg(QLatin1String(d.Niveau));
    // Two lists grow together: the totaux read each total from the answer inside the t step, and
    // the colonnes pick it up again as t.tot_1 to t.tot_5 on each row. For etat_104, which names
    // four totals, tot_5 is NULL.
    QStringList totaux;
    for (int i = 0; i < 5; ++i) {
        colonnes << QStringLiteral("t.tot_%1").arg(i + 1);
        totaux << (d.Totaux[i]
                       ? QStringLiteral("res.a->>'%1' AS tot_%2").arg(QLatin1String(d.Totaux[i])).arg(i + 1)
                       : QStringLiteral("NULL::text AS tot_%1").arg(i + 1));
    }
    // The totals are read once from the answer, not again for every row: an export's answer is
    // a year of entries.
    return QStringLiteral("WITH res AS MATERIALIZED (SELECT %1 AS a),\n"
                          "t AS MATERIALIZED (SELECT %2, res.a->'lignes' AS lignes FROM res)\n"
                          "SELECT %3\n"
                          "FROM t CROSS JOIN LATERAL %4(CASE WHEN %5(t.lignes) = 'array' THEN t.lignes END) "
                          "WITH ORDINALITY x(l, n)\n"
                          "ORDER BY n")
        .arg(QLatin1String(d.Appel), totaux.join(QStringLiteral(", ")),
             colonnes.join(QStringLiteral(",\n       ")),
             d.Json ? QStringLiteral("json_array_elements") : QStringLiteral("jsonb_array_elements"),
             d.Json ? QStringLiteral("json_typeof") : QStringLiteral("jsonb_typeof"));
}

QString TFrComptaEtatsFinanciers::RequeteListe() {
    return SqlVue(Vue());
}

// Reads the range from the editors into the parameters and into the texts that the queries bind.
// The load, the settlement and the export each call it first, so they work on the dates shown at
// that moment. A date of zero or less counts as none and gives an empty text.
void TFrComptaEtatsFinanciers::LireDates() {
    TBasekvSqlGridInfoParams *p = InfoParams();
    const TDateTime debut = Datedeb()->Date(), fin = DateFin()->Date();
    p->Datedeb = debut > 0 ? debut : NullDate;
    p->DateFin = fin > 0 ? fin : NullDate;
    // Rounding down drops the time of day, so only the day is turned into text.
    FDebutTexte = debut > 0 ? ComptaJson::TexteDate(std::floor(debut)) : QString();
    FFinTexte = fin > 0 ? ComptaJson::TexteDate(std::floor(fin)) : QString();
}

// Fixes what the load is about. LoadParams and TexteResume go by FVueChargee and not by the combo
// box, so the totals are described as those of the view that was loaded.
void TFrComptaEtatsFinanciers::PreparerChargement() {
    AppliquerVue();
    LireDates();
    FVueChargee = Vue();
}

// Hands over a closure that binds the parameters when a query needs them. The parameters bound for
// a view must be those written in its Appel, so each branch below mirrors the table.
void TFrComptaEtatsFinanciers::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        const int vue = FVueChargee;
        const QString debut = FDebutTexte, fin = FFinTexte;
        const int option = FcbOption->ItemIndex();
        // Keeps a trace of the dates bound last, such as "fin=" followed by the text sent; it
        // starts again at each binding.
        FDernieresDates.clear();
        q.ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
        // The other calls contain no :debut, so there is nothing to bind for them.
        if (EtatsEnvoieDebut(vue)) {
            q.ParamByName(QStringLiteral("debut"))->SetAsString(debut);
            FDernieresDates << QStringLiteral("debut=") + debut;
        }
        q.ParamByName(QStringLiteral("fin"))->SetAsString(fin);
        FDernieresDates << QStringLiteral("fin=") + fin;
        if (vue == VueBilanActif || vue == VueBilanPassif)
            q.ParamByName(QStringLiteral("cote"))
                ->SetAsString(vue == VueBilanActif ? QStringLiteral("actif") : QStringLiteral("passif"));
        else if (vue == VueBalanceAgee)
            q.ParamByName(QStringLiteral("prefixe"))
                ->SetAsString(option == 1   ? QStringLiteral("401")
                              : option == 2 ? QStringLiteral("4")
                                            : QStringLiteral("411"));
        else if (vue == VueEtat104)
            q.ParamByName(QStringLiteral("type_tiers"))
                ->SetAsString(option == 1 ? QStringLiteral("fournisseurs") : QStringLiteral("clients"));
    });
}

// Messages and the final summary share this label; ApresChargement replaces the last message with
// the totals.
void TFrComptaEtatsFinanciers::AfficherStatut(const QString &ATexte) {
    FlbEtat->setText(ATexte);
}

QString TFrComptaEtatsFinanciers::TexteChargement() const {
    return QStringLiteral("Calcul de l'état financier en cours…");
}

void TFrComptaEtatsFinanciers::ApresChargement() {
    // The statement's columns win over any saved layout.
    AppliquerVue();
    FlbEtat->setText(TexteResume());
}

// Turns the five totals into one sentence. Each row carries them, so row 0 is enough, and the case
// chosen gives each position its meaning: t[0] is the net assets for a balance sheet but the
// turnover for the tcr view.
QString TFrComptaEtatsFinanciers::TexteResume() const {
    TKv7PgSqlGridView *v = view();
    const int lignes = v->DataController()->RecordCount();
    // The totals come only with rows, so a statement without lines has none to show and gets its
    // own message.
    if (lignes == 0)
        return QStringLiteral("Aucune donnée validée sur la période sélectionnée.");
    QString t[5];
    for (int i = 0; i < 5; ++i)
        t[i] = v->GetValueByColName(QStringLiteral("tot_%1").arg(i + 1), 0).toString();
    const auto A = EtatsMontant;
    switch (FVueChargee) {
    case VueBilanActif:
    case VueBilanPassif:
        return QStringLiteral("Total Actif Net : ") + A(t[0]) + QStringLiteral(" — Total Passif Net : ") +
               A(t[1]) + QStringLiteral(" — Résultat net : ") + A(t[2]) + QStringLiteral(" — Écart : ") +
               A(t[3]) +
               (t[4].isEmpty() ? QStringLiteral(" (aucun exercice N-1)")
                               : QStringLiteral(" (comparatif N-1 : ") + t[4] + QStringLiteral(")"));
    case VueTcr:
        return QStringLiteral("Chiffre d'affaires : ") + A(t[0]) + QStringLiteral(" — Valeur ajoutée : ") +
               A(t[1]) + QStringLiteral(" — EBE : ") + A(t[2]) + QStringLiteral(" — Résultat net : ") +
               A(t[3]) +
               (t[4].isEmpty() ? QString()
                               : QStringLiteral(" (comparatif N-1 : ") + t[4] + QStringLiteral(")"));
    // The first four totals are the age bands and the fifth is their overall total, which the
    // sentence puts first.
    case VueBalanceAgee:
        return QStringLiteral("Solde ouvert total : ") + A(t[4]) + QStringLiteral(" (0-30 j : ") + A(t[0]) +
               QStringLiteral(" — 31-60 j : ") + A(t[1]) + QStringLiteral(" — 61-90 j : ") + A(t[2]) +
               QStringLiteral(" — +90 j : ") + A(t[3]) + QStringLiteral(")");
    case VueTvaG50:
        return QStringLiteral("CA HT : ") + A(t[4]) + QStringLiteral(" — TVA collectée : ") + A(t[0]) +
               QStringLiteral(" — TVA à payer : ") + A(t[1]) + QStringLiteral(" — Crédit à reporter : ") +
               A(t[2]) + QStringLiteral(" — Total estimé G50 : ") + A(t[3]) + QStringLiteral(".");
    // The number of third parties is the count of rows on screen; the missing NIFs are a count
    // too, and so are shown without decimals or currency.
    case VueEtat104:
        return QString::number(lignes) + QStringLiteral(" tiers — Total HT : ") + A(t[0]) +
               QStringLiteral(" — TVA : ") + A(t[1]) + QStringLiteral(" — TTC : ") + A(t[2]) +
               QStringLiteral(" — NIF manquants : ") + EtatsEntier(t[3]) + QStringLiteral(".");
    // The FEC export. The number of entries comes from the answer's own total, and the fifth
    // total, the closing date, is not mentioned.
    default:
        return EtatsEntier(t[0]) + QStringLiteral(" écriture(s) validée(s) prêtes à l'export — Débit : ") +
               A(t[1]) + QStringLiteral(" — Crédit : ") + A(t[2]) +
               (t[3].isEmpty() ? QStringLiteral(" — NIF entreprise non renseigné")
                               : QStringLiteral(" — NIF entreprise : ") + t[3]);
    }
}

// The base class draws first and the bold is added after it, so a font it may set does not undo
// the bold. A negative record index is not a data row and has no level to read.
void TFrComptaEtatsFinanciers::viewCustomDrawCellEtats(TGridCellDrawInfo &ACell) {
    viewCustomDrawCell(ACell);
    if (ACell.RecordIndex < 0)
        return;
    if (NiveauEnGras(view()->GetValueByColName(QStringLiteral("niveau"), ACell.RecordIndex)))
        ACell.Font.setBold(true);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrComptaEtatsFinanciers::Charger() {
    Actualiser(TGUID::Empty());
}

void TFrComptaEtatsFinanciers::VueModifiee() {
    FiltreModifie();
}

void TFrComptaEtatsFinanciers::OptionModifiee() {
    FiltreModifie();
}

// Asks for confirmation, has the server draft the settlement entry, offers to open it and reloads
// the list. It stops early outside the G50 view, before initialisation is complete or without the
// right to generate, and nothing is sent unless the answer is yes.
void TFrComptaEtatsFinanciers::GenererOdTvaClick() {
    if (!Initialise() || Vue() != VueTvaG50)
        return;
    if (!PeutGenerer()) {
        Prompts::ShowWarning(QStringLiteral("Génération comptable non autorisée."));
        return;
    }
    // Read before the question is asked, so the texts bound further down are those of the range on
    // screen when the user confirms.
    LireDates();
    if (Prompts::Confirm(QStringLiteral(
            "Générer le brouillon d'opération diverse de liquidation de TVA (G50) sur la "
            "période affichée ?\nLes comptes de TVA collectée (4457*) et déductible (4456*) "
            "seront soldés vers 4455 (TVA à décaisser) ou 44567 (Crédit à reporter).")) != TPromptResult::Yes)
        return;
    ExecuterActionCompta([this] {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("SELECT public.compta_generer_od_tva(%1, %2, %3, "
                           "NULLIF(:journal::uuid, '00000000-0000-0000-0000-000000000000'::uuid))::text")
                .arg(QLatin1String(EtatsPeriode), QLatin1String(EtatsDebut), QLatin1String(EtatsFin)),
            true);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
        q->ParamByName(QStringLiteral("debut"))->SetAsString(FDebutTexte);
        q->ParamByName(QStringLiteral("fin"))->SetAsString(FFinTexte);
        q->ParamByName(QStringLiteral("journal"))->SetAsGuid(TGUID::Empty());
        q->Execute();
        // An answer without a row is treated as a failure, and the exception also skips the reload
        // below.
        if (q->Eof())
            throw Exception(QStringLiteral("Aucune pièce retournée par le serveur."));
        TJsonValue r;
        ComptaJson::EssayerObjet(q->AsString(0), r);
        // The query is released before the question appears, so it is not held open for as long as
        // the user takes to answer.
        q.reset();
        const TGUID piece = ComptaJson::Guid(r, "piece_id");
        // Without a piece in the answer no message is shown, but the list is still reloaded.
        if (!piece.IsEmpty()) {
            const auto montant = [&r](const char *ACle) { return EtatsMontant(ComptaJson::Texte(r, ACle)); };
            const QString texte =
                QStringLiteral("OD de liquidation TVA créée en brouillon : ") +
                ComptaJson::Texte(r, "numero") + QStringLiteral("\nTVA collectée : ") +
                montant("tva_collectee") + QStringLiteral("\nTVA déductible : ") + montant("tva_deductible") +
                QStringLiteral("\nTVA nette à payer (4455) : ") + montant("tva_a_payer") +
                QStringLiteral("\nCrédit à reporter (44567) : ") + montant("credit_a_reporter") +
                QStringLiteral("\n\nVoulez-vous ouvrir la pièce comptable pour la vérifier et la valider ?");
            if (Prompts::Ask(TPromptKind::Information, texte, pbYesNo) == TPromptResult::Yes)
                OuvreurPiece(this, piece, InfoParams()->CodePeriode());
        }
        Actualiser(TGUID::Empty());
    });
}

// Opens the piece of the focused entry. Another view, no focused row and an entry without a piece
// all leave the identifier empty and end in the same message.
void TFrComptaEtatsFinanciers::OuvrirPiece() {
    TGUID piece = TGUID::Empty();
    int index = -1;
    // The view is tested first because piece_id is NULL in all the other views.
    if (Vue() == VueExportFec && GetIndexFocus(index))
        piece = view()->GetGuidByColName(QStringLiteral("piece_id"), index);
    if (piece.IsEmpty()) {
        Prompts::ShowInformation(
            QStringLiteral("Sélectionnez une écriture de la vue Export FEC pour ouvrir sa pièce comptable."));
        return;
    }
    OuvreurPiece(this, piece, InfoParams()->CodePeriode());
}

// Only the FEC view has pieces to open; the other views return false and do nothing.
bool TFrComptaEtatsFinanciers::OuvrirEnregistrement(int) {
    if (Vue() != VueExportFec)
        return false;
    ExecuterActionCompta([this] { OuvrirPiece(); });
    return true;
}

void TFrComptaEtatsFinanciers::ExporterFecClick() {
    ExecuterActionCompta([this] { ExporterEcritures(false); });
}

void TFrComptaEtatsFinanciers::ExporterCsvClick() {
    ExecuterActionCompta([this] { ExporterEcritures(true); });
}

// Writes the validated entries of the range, as CSV when ACsv is true and as FEC otherwise. It
// queries the server again instead of reading the grid, builds the whole content in memory, and
// asks for a file name only once it knows there is something to write.
void TFrComptaEtatsFinanciers::ExporterEcritures(bool ACsv) {
    if (!Initialise())
        return;
    LireDates();
    // The answer afresh, its text read as it came (a year of entries: no copy of it is made).
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT public.compta_export_fec(%1, %2, %3)::text")
            .arg(QLatin1String(EtatsPeriode), QLatin1String(EtatsDebut), QLatin1String(EtatsFin)),
        true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->ParamByName(QStringLiteral("debut"))->SetAsString(FDebutTexte);
    q->ParamByName(QStringLiteral("fin"))->SetAsString(FFinTexte);
    q->Execute();
    // Both an answer without a row and a null answer stop the export here, before any file is
    // chosen.
    if (q->Eof() || q->AsIsNull(0))
        throw Exception(QStringLiteral("Impossible de lire les données d'export comptable."));
    const QChar separateur = FormatSettings().ListSeparator;
    ComptaExportFec::TContenu contenu;
    {
        // The view points into the query's own memory and must not outlive it. The inner block
        // ends it before the query is released; contenu is what remains.
        const QByteArrayView texte = q->AsTexteBrut(0);
        contenu = ComptaExportFec::Construire(texte.data(), texte.size(), ACsv, separateur);
    }
    // Frees the answer, which can be large, before the dialogs wait for the user.
    q.reset();
    if (contenu.NombreLignes == 0) {
        Prompts::ShowInformation(QStringLiteral("Aucune écriture validée à exporter sur cette période."));
        return;
    }
    // The number appears only in the FEC file name; when the answer has none, a fixed text takes
    // its place.
    const QString nif = contenu.Nif.isEmpty() ? QStringLiteral("VELMOR7") : contenu.Nif;
    // The closing date is preferred; today's date serves only when the content has none.
    const QString date =
        contenu.AvecDateCloture ? contenu.DateCloture : Aujourdhui().toString(QStringLiteral("yyyyMMdd"));
    // With the number 123 and the date 20241231, the proposed name is 123FEC20241231.txt for the
    // FEC and ecritures_comptables_20241231.csv for the CSV, before NomFichierSur is applied.
    QString chemin = ComptaExportFec::NomFichierSur(
        ACsv ? QStringLiteral("ecritures_comptables_") + date + QStringLiteral(".csv")
             : nif + QStringLiteral("FEC") + date + QStringLiteral(".txt"));
    const QString extension = ACsv ? QStringLiteral("csv") : QStringLiteral("txt");
    // The dialog asks before replacing a file that exists.
    if (!Prompts::ChoisirFichierEnregistrer(
            ACsv ? QStringLiteral("Exporter les écritures au format CSV cabinet comptable")
                 : QStringLiteral("Exporter le Fichier des Écritures Comptables (FEC — 18 colonnes)"),
            ACsv ? QStringLiteral("Fichier CSV (*.csv);;Tous les fichiers (*.*)")
                 : QStringLiteral("Fichier FEC (*.txt);;Tous les fichiers (*.*)"),
            chemin) ||
        chemin.isEmpty())
        return;
    // A name typed without an extension receives the one of the format: "export" becomes
    // "export.csv" for a CSV. An extension the user typed is kept, whatever it is.
    if (QFileInfo(chemin).suffix().isEmpty())
        chemin += QLatin1Char('.') + extension;
    // Written whole to a temporary file that then takes the chosen name: an existing file is
    // replaced only by a complete export.
    QSaveFile fichier(chemin);
    // The steps run in this order and the first failure stops them; a write shorter than the
    // content counts as one. Without a successful commit the target file keeps its earlier
    // content.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(contenu.Octets) != contenu.Octets.size() ||
        !fichier.commit())
        throw Exception(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2")
                            .arg(QDir::toNativeSeparators(chemin), fichier.errorString()));
    // The count is filled in first, then the path and both totals in one pass, so a path that
    // contains %3 or %4 is shown as it is.
    Prompts::ShowInformation(
        QStringLiteral("Export réussi : %1 écriture(s) enregistrée(s) dans :\n%2\nTotal Débit : %3 — "
                       "Total Crédit : %4.")
            .arg(contenu.NombreLignes)
            .arg(QDir::toNativeSeparators(QFileInfo(chemin).absoluteFilePath()),
                 EtatsMontant(contenu.TotalDebit), EtatsMontant(contenu.TotalCredit)));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaEtatsFinanciers::TFoComptaEtatsFinanciers(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — états financiers SCF, TVA / G50 et export"));
    resize(1180, 700);
}

TFrBaseFicheClass TFoComptaEtatsFinanciers::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaEtatsFinanciers>();
}

// The cast is not checked at run time: it holds because GetFrameClass gives this window a
// TFrComptaEtatsFinanciers as its frame.
TFrComptaEtatsFinanciers *TFoComptaEtatsFinanciers::Etats() const {
    return static_cast<TFrComptaEtatsFinanciers *>(Cadre());
}

// The owner is ignored. The view is passed on as a code such as "tcr", the form that VueDuCode
// understands.
void TFoComptaEtatsFinanciers::Executer(QWidget *, const TGUID &APeriode, const QString &AVue) {
    OuvrirFenetreCompta<TFoComptaEtatsFinanciers>(APeriode, AVue);
}

namespace {

// Constructed during static initialisation, which hands over the registration of the window
// without any call from the code above.
const TInscription gInscriptionEtatsFinanciers([] {
    InscrireFenetre("{E4B92C18-7F3A-4C61-A82D-9E15B604F2C7}", FormeClasseOf<TFoComptaEtatsFinanciers>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});

} // namespace
