/*
 * Shows one of four personnel statements in a read-only grid and turns its rows into a summary,
 * export files and printed documents. The filter editors are read into the info parameters, which
 * choose an SQL function and its JSON argument; after each fill the column table decides what is
 * shown. Filter changes and the refresh button share one path: read the filters, clear the error
 * flag, refill. The exports first wait for the last rows, then read the grid's data, not the
 * database. The settlement button writes through an SQL function and then refills the grid.
 */
#include "payroll/statements/RhEtats.h"

#include "data/KvNotifications.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgRowStore.h"
#include "data/KvPgSql.h"
#include "data/KvPgTypes.h"
#include "framework/Formes.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "payroll/printouts/DocumentsRH.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace RhEtats;

namespace {

// ChargerFiltres reads this by position, id in column 0 and name in column 1, so the order of the
// selected columns matters. Employers carrying a deletion date are not offered.
const char *const RhEtatsSqlEmployeurs =
    "SELECT id, raisonsociale FROM employeur WHERE datesuppression IS NULL ORDER BY raisonsociale";
// The function's result is cast to text because IntegrerSTCClick reads one string and parses it as
// JSON itself. The casts give the parameters a definite type, which matters for the leave
// indemnity since it is sent as NULL.
const char *const RhEtatsSqlStc =
    "SELECT paie_stc_integrer_fiche(:employe, CAST(:periode AS date), CAST(:indemnite_conges AS numeric),\n"
    "CAST(:indemnite_depart AS numeric), :mode_base)::text";
// The right of the button that writes a final settlement into a pay slip.
const char *const RhEtatsActionStc = "charges.paie-stc";

// The captions in this source hold accented letters in UTF-8, so they must be decoded here;
// QLatin1String is kept for plain ASCII names.
QString RhEtatsU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// Months are held as the date of their first day, so two of them can be compared directly:
// 17/03/2024 and 02/03/2024 both become 01/03/2024.
TDateTime RhEtatsPremierJour(TDateTime ADate) {
    const QDate d = DateTime::ToQDate(ADate);
    return DateTime::FromQDate(QDate(d.year(), d.month(), 1));
}

TDateTime RhEtatsMoisCourant() {
    return RhEtatsPremierJour(DateTime::Today());
}

// Besides the summary, this text prefills the month of the settlement form, where MoisStc has to
// read it back.
QString RhEtatsMois(TDateTime ADate) {
    return DateTime::ToQDate(ADate).toString(QStringLiteral("MM/yyyy"));
}

// The statements a column is shown for (never: hidden and out of the customisation list).
enum : int { vDAC = 1, vIRG = 2, vREG = 4, vDAS = 8, vTous = 15, vJamais = 0 };

// One grid column: the result column it shows, its caption in UTF-8, its width, the mask of
// statements that show it, and the editor kind, which also decides how the constructor aligns and
// formats it.
struct TColonneEtatRh {
    const char *Champ;
    const char *Legende;
    int Largeur;
    int Etats;
    TGridEditorKind Genre;
};

// The single source for the grid's columns: the constructor creates them in this order and
// AjusterColonnes walks the same list to show or hide them. Etats is a mask: BRUT has vDAC | vIRG
// = 3, so 3 & vIRG gives 2 and it is shown for IRG, while 3 & vREG gives 0 and it is hidden for
// the register. A new result column needs a row here to be seen.
const std::vector<TColonneEtatRh> &RhEtatsColonnes() {
    using K = TGridEditorKind;
    static const std::vector<TColonneEtatRh> c = {
        {"ID", "Identifiant", 80, vJamais, K::Text},
        {"NUM_ORDRE", "N°", 50, vREG, K::Text},
        {"EMPLOYE_ID", "Employé", 80, vJamais, K::Text},
        {"EMPLOYEUR", "Employeur", 150, vTous, K::Text},
        {"EMPLOYEUR_ADHERENT", "N° CNAS Employeur", 120, vDAC | vDAS, K::Text},
        {"EMPLOYEUR_FISCAL", "NIF Employeur", 120, vIRG, K::Text},
        {"MATRICULE", "Matricule", 85, vTous, K::Text},
        {"NOM", "Nom", 140, vTous, K::Text},
        {"PRENOM", "Prénom", 130, vTous, K::Text},
        {"SEXE", "Sexe", 80, vREG, K::Text},
        {"NOSS", "N° Sécurité sociale", 130, vTous, K::Text},
        {"ADRESSE", "Adresse", 160, vIRG, K::Text},
        {"DATENAIS", "Date naiss.", 90, vDAC | vREG | vDAS, K::Date},
        {"LIEUNAIS", "Lieu naiss.", 110, vREG, K::Text},
        {"NATIONALITE", "Nationalité", 100, vREG, K::Text},
        {"ETATCIVIL", "Situation", 95, vIRG, K::Text},
        {"ENFANTS", "Enfants", 65, vIRG, K::Text},
        {"CATEGORIE", "Catégorie", 120, vREG, K::Text},
        {"QUALITE", "Poste / Qualité", 140, vIRG | vREG, K::Text},
        {"TYPECONTRAT", "Type contrat", 95, vREG, K::Text},
        {"NATURE_MVT", "Nature", 80, vREG, K::Text},
        {"DATEENTREE", "Entrée", 90, vTous, K::Date},
        {"DATESORTIE", "Sortie", 90, vTous, K::Date},
        {"DUREECONTRAT", "Durée (j)", 75, vREG, K::Text},
        {"MOTIF", "Motif", 140, vREG, K::Text},
        {"STATUT", "Statut", 90, vREG, K::Text},
        {"NB_FICHES", "Mois", 55, vDAC | vIRG, K::Text},
        {"JOURS_TRAVAILLES", "Jours trav.", 80, vDAC, K::Text},
        {"HEURES", "Heures", 75, vDAC, K::Calc},
        {"BRUT", "Salaire brut", 110, vDAC | vIRG, K::Calc},
        {"BASE_COTISABLE", "Base cotisable", 115, vDAC, K::Calc},
        {"COTISABLE", "Cotisable", 110, vIRG, K::Calc},
        {"J_T1", "J. T1", 60, vDAS, K::Text},
        {"ASSIETTE_T1", "Assiette T1", 100, vDAS, K::Calc},
        {"J_T2", "J. T2", 60, vDAS, K::Text},
        {"ASSIETTE_T2", "Assiette T2", 100, vDAS, K::Calc},
        {"J_T3", "J. T3", 60, vDAS, K::Text},
        {"ASSIETTE_T3", "Assiette T3", 100, vDAS, K::Calc},
        {"J_T4", "J. T4", 60, vDAS, K::Text},
        {"ASSIETTE_T4", "Assiette T4", 100, vDAS, K::Calc},
        {"TOTAL_JOURS", "Total jours", 80, vDAS, K::Text},
        {"TOTAL_ASSIETTE", "Assiette an.", 110, vDAS, K::Calc},
        {"PART_SALARIALE", "Part salariale", 110, vDAC | vDAS, K::Calc},
        {"PART_PATRONALE", "Part patronale", 115, vDAC | vDAS, K::Calc},
        {"TOTAL_COTISATION", "Total CNAS", 115, vDAC | vDAS, K::Calc},
        {"CNAS_SALARIE", "Ret. CNAS", 105, vIRG, K::Calc},
        {"IMPOSABLE", "Base imposable", 115, vIRG, K::Calc},
        {"IRG_RETENU", "IRG retenu", 110, vIRG, K::Calc},
        {"NET", "Net à payer", 110, vIRG, K::Calc},
    };
    return c;
}

// Statement types are consecutive positions in the combo, not masks, so they need this translation
// before being tested against Etats. A type without its own case falls back to the DAC bit, as
// SqlEtat falls back to the CNAS function.
int RhEtatsBit(int ATypeEtat) {
    switch (TypeEtatValide(ATypeEtat)) {
    case teIRG:
        return vIRG;
    case teRegistre:
        return vREG;
    case teDAS:
        return vDAS;
    default:
        return vDAC;
    }
}

// The cells of the grid's data as the files read them: every record in the statement's order,
// raw values, natures from the result columns' types.
class TSourceGrilleRh : public ISourceEtatRh {
public:
    // The view is borrowed, not owned: a source is built on the spot for one export or one value
    // and must not outlive the grid.
    explicit TSourceGrilleRh(TKv7PgSqlGridView *AView) : FView(AView) {}
    int Nombre() const override { return FView->DataController()->RecordCount(); }
    // Returns the column's index in the view, or -1 when the name is unknown or the column is
    // bound to no result column. Callers must test for -1 before passing the index to Valeur or
    // Nature, which do not check it.
    int Colonne(const QString &ANom) const override {
        TGridColumn *c = FView->ColByName(ANom);
        return c && c->DataBinding() >= 0 ? c->Index() : -1;
    }
    QVariant Valeur(int ARecord, int AColonne) const override {
        return FView->DataController()->Value(ARecord, AColonne);
    }
    // Two numberings meet here: AColonne is the column's index in the view, while the binding is
    // its position in the SQL result. The type has to be asked with the binding; a binding outside
    // the result's columns is treated as text.
    TNatureValeurRh Nature(int AColonne) const override {
        const int b = FView->Columns(AColonne)->DataBinding();
        if (b < 0 || b >= FView->Lignes().ColumnCount())
            return TNatureValeurRh::Texte;
        return NatureTypePg(FView->Lignes().ColumnType(b));
    }

private:
    TKv7PgSqlGridView *FView;
};

// The save dialog's filter in the prompts' form, and the chosen name with its default extension.
bool RhEtatsChoisirFichier(const QString &ATitre, const QString &AFiltre, const QString &ANom,
                           QString &AChoisi) {
    // The path goes in as the suggested name and comes back as the chosen one. AChoisi is written
    // only on success, so after a cancel or a blank name the caller's variable is untouched.
    QString chemin = ANom;
    if (!Prompts::ChoisirFichierEnregistrer(ATitre, AFiltre, chemin) || chemin.trimmed().isEmpty())
        return false;
    // A name typed without suffix gets .csv, so "etat" becomes "etat.csv"; a suffix already
    // present is kept, so "etat.txt" stays a text file.
    AChoisi = QFileInfo(chemin).suffix().isEmpty() ? chemin + QStringLiteral(".csv") : chemin;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TRhEtatsInfoParams::TRhEtatsInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame), Du(RhEtatsMoisCourant()), Au(RhEtatsMoisCourant()) {}

// Parameters of another class copy only their common part; the statement's own filters then keep
// their values. A field added to this class must be added here too, or it is lost when parameters
// are copied.
void TRhEtatsInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TRhEtatsInfoParams *>(&info)) {
        TypeEtat = p->TypeEtat;
        Du = p->Du;
        Au = p->Au;
        Employeur = p->Employeur;
        VerrouilleesSeulement = p->VerrouilleesSeulement;
    }
}

// Sets a parameter from its name, in any letter case; names not known here go to the base class.
// The values are stored without cross-checks: the order of the two months is settled later by
// LireFiltres, and an out-of-range statement type by ChargerFiltres and TypeEtatValide.
void TRhEtatsInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    // A month arrives either as a QDate or as a number holding a TDateTime; both are brought to
    // the first day. The name "mois" sets both bounds, which gives a one-month period.
    const auto mois = [&AValeur] {
        return RhEtatsPremierJour(AValeur.typeId() == QMetaType::QDate ? DateTime::FromQDate(AValeur.toDate())
                                                                       : AValeur.toDouble());
    };
    if (nom == QLatin1String("du"))
        Du = mois();
    else if (nom == QLatin1String("au"))
        Au = mois();
    else if (nom == QLatin1String("mois"))
        Du = Au = mois();
    else if (nom == QLatin1String("employeur"))
        Employeur = VarVersGuid(AValeur);
    else if (nom == QLatin1String("typeetat"))
        TypeEtat = AValeur.toInt();
    else if (nom == QLatin1String("verrouillees"))
        VerrouilleesSeulement = AValeur.toBool();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvRhEtats::TFrKvRhEtats(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TRhEtatsInfoParams>()) {
    // The months are the window's own filters: no exercise, session nor period of the list frame.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    // The columns of all the statements are created once, hidden; changing statement later only
    // switches their visibility in AjusterColonnes, so no column is created or destroyed after
    // this.
    for (const TColonneEtatRh &c : RhEtatsColonnes()) {
        TGridColumn *col = v->CreateColumn();
        col->SetName(v->objectName() + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Legende));
        col->SetVisible(false);
        col->SetVisibleForCustomization(false);
        col->SetEditorKind(c.Genre);
        col->SetEditing(false);
        col->SetWidth(c.Largeur);
        // The Calc kind stands for amounts here, right-aligned with two decimals. Counts and days
        // keep the Text kind and are only right-aligned below, so they show no decimals; the J_T
        // prefix covers the four quarters' day columns.
        if (c.Genre == TGridEditorKind::Calc) {
            col->SetAlignment(TGridAlign::Right);
            col->SetDisplayFormat(QStringLiteral("#,0.00"));
        } else if (QByteArray(c.Champ).startsWith("J_T") ||
                   QByteArrayList{"NUM_ORDRE", "ENFANTS", "DUREECONTRAT", "NB_FICHES", "JOURS_TRAVAILLES",
                                  "TOTAL_JOURS"}
                       .contains(c.Champ)) {
            // counts and days
            col->SetAlignment(TGridAlign::Right);
        }
    }
    FitemKey = v->ColByName(QStringLiteral("ID"));
    GrilleEnLecture(v);

    // The list bar's two sort buttons by creation and modification date are hidden, as the column
    // table has no such dates. Each is looked up by name and skipped if absent.
    TBarManager *bm = dxBarManager();
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    // The filter group is reused when the base layout already has one of that name, and created
    // otherwise, so there are never two.
    TLayoutGroup *filtres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    if (!filtres)
        filtres = GrpRoot()->AddLigne(QStringLiteral("grpFiltres"), 0);
    filtres->SetWrap(true);
    TLayoutGroup *documents =
        GrpRoot()->AddGroup(QStringLiteral("grpDocuments"), RhEtatsU("Documents et solde de tout compte"), 1);
    documents->SetDirection(ldHorizontal);
    documents->SetWrap(true);

    // Each editor with its caption above it: a column of two items.
    auto editeur = [this, filtres](QWidget *AEditeur, const char *ALegende, const char *AAide) {
        // The names of the layout parts derive from the editor's: cbEmployeur gives
        // grpcbEmployeur, lbcbEmployeur and itmcbEmployeur. The editor must therefore have its
        // object name before it is passed in.
        const QString nom = AEditeur->objectName();
        TLayoutGroup *g = filtres->AddGroup(QStringLiteral("grp") + nom);
        g->SetShowCaption(false);
        g->SetShowBorder(false);
        g->SetDirection(ldVertical);
        auto *l = new QLabel(RhEtatsU(ALegende));
        l->setObjectName(QStringLiteral("lb") + nom);
        g->AddItem(QStringLiteral("itmlb") + nom, l)->SetShowCaption(false);
        g->AddItem(QStringLiteral("itm") + nom, AEditeur)->SetShowCaption(false);
        AEditeur->setToolTip(RhEtatsU(AAide));
        // The editor is paired with its whole group, not with its own item, so hiding the pair's
        // second member hides the caption along with the editor.
        FItems.append({AEditeur, g});
        return l;
    };
    auto combo = [](const char *ANom, int ALignes, int ALargeur) {
        auto *c = new TKvComboBox;
        c->setObjectName(QLatin1String(ANom));
        c->setMaxVisibleItems(ALignes);
        c->setMinimumWidth(ALargeur);
        return c;
    };
    // Only the month is displayed, but the editor still holds a full date, possibly with another
    // day than the first; LireFiltres brings it back to the first.
    auto mois = [](const char *ANom) {
        auto *e = new TKvDateEdit;
        e->setObjectName(QLatin1String(ANom));
        e->SetDisplayFormat(QStringLiteral("MM/yyyy"));
        e->setMinimumWidth(110);
        return e;
    };
    auto bouton = [this](TLayoutGroup *AGroupe, const char *ANom, const char *ATexte, int ALargeur,
                         const char *AAide, std::function<void()> AClic) {
        auto *b = new QPushButton(RhEtatsU(ATexte));
        b->setObjectName(QLatin1String(ANom));
        // In a dialog, Qt lets Enter press an auto-default button; turning that off keeps Enter in
        // a filter from starting a print or an export.
        b->setAutoDefault(false);
        b->setMinimumWidth(ALargeur);
        b->setToolTip(RhEtatsU(AAide));
        TLayoutItem *i = AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b);
        i->SetShowCaption(false);
        FItems.append({b, i});
        // The action is captured by copy because the click comes long after this function has
        // returned.
        connect(b, &QPushButton::clicked, this, [AClic] { TraiterAction(AClic); });
        return b;
    };

    // The position of an entry is the statement type: ChargerFiltres and LireFiltres pass from one
    // to the other without a table. The entries must stay in the order of teDAC to teDAS.
    FcbTypeEtat = combo("cbTypeEtat", 5, 250);
    for (const char *t : {"Déclaration CNAS (DAC)", "Déclaration IRG (G50 / 301 bis)",
                          "Registre légal du personnel", "Déclaration annuelle DAS CNAS (T1–T4)"})
        FcbTypeEtat->AddItem(RhEtatsU(t));
    editeur(FcbTypeEtat, "État / Déclaration",
            "Choisissez la déclaration ou l'état réglementaire RH à afficher");
    FcbEmployeur = combo("cbEmployeur", 20, 240);
    editeur(FcbEmployeur, "Employeur", "Filtrer par employeur");
    FedDu = mois("edDu");
    editeur(FedDu, "Du mois", "Premier mois de la période déclarée (mensuel, trimestriel ou annuel)");
    FedAu = mois("edAu");
    // The caption is kept because AjusterColonnes rewrites it: the annual statement takes only the
    // year from this editor.
    FlbAu = editeur(FedAu, "Au mois", "Dernier mois de la période déclarée");
    FchkVerrouillees = new QCheckBox(RhEtatsU("Verrouillées seules"));
    FchkVerrouillees->setObjectName(QStringLiteral("chkVerrouillees"));
    FchkVerrouillees->setMinimumWidth(140);
    FchkVerrouillees->setToolTip(
        RhEtatsU("N'inclure que les fiches de paye verrouillées dans la déclaration"));
    // The check box carries its own text, so it goes straight into the filter group without a
    // caption label, and is paired with its layout item instead of a group.
    FItems.append(
        {FchkVerrouillees, filtres->AddItem(QStringLiteral("itmchkVerrouillees"), FchkVerrouillees)});
    // This relies on the check box being the pair just appended; nothing may be added to FItems
    // between the two statements.
    FItems.last().second->SetShowCaption(false);
    // Each change of a filter refills the grid at once. ChargerFiltres also changes these editors
    // from code, which is why FiltreModifie tests FMajFiltres.
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{FcbTypeEtat, FcbEmployeur, FedDu, FedAu})
        e->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };
    connect(FchkVerrouillees, &QCheckBox::toggled, this,
            [this] { TraiterAction([this] { FiltreModifie(); }); });

    bouton(filtres, "btActualiser", "Actualiser", 110,
           "Recalcule l'état sélectionné à partir des fiches de paye et contrats en base",
           [this] { ActualiserClick(); });
    bouton(filtres, "btExportCsv", "Exporter CSV", 135,
           "Exporte l'état affiché au format CSV (UTF-8) pour tableur", [this] { ExportCsvClick(); });
    bouton(filtres, "btExportTeledecl", "Export télédéclaration", 175,
           "Génère un fichier normalisé prêt pour la télédéclaration CNAS (DAC / DAS T1–T4) ou DGI Jibayatic "
           "(301 bis)",
           [this] { ExportTeledeclClick(); });
    bouton(documents, "btAttestation", "Attestation de travail", 170,
           "Imprime l'attestation de travail du salarié sélectionné",
           [this] { DocumentClick(tdrAttestation); });
    bouton(documents, "btCertificat", "Certificat de travail", 160,
           "Imprime le certificat de travail récapitulant tous les contrats du salarié sélectionné",
           [this] { DocumentClick(tdrCertificat); });
    bouton(documents, "btATS", "Attestation de salaire (ATS)", 200,
           "Imprime l'attestation de travail et de salaire (relevé des 12 derniers mois)",
           [this] { DocumentClick(tdrATS); });
    bouton(documents, "btSTC", "Solde de tout compte", 175,
           "Imprime le reçu pour solde de tout compte (congés non pris, salaires dus, acomptes et prêts)",
           [this] { DocumentClick(tdrSTC); });
    bouton(documents, "btImprimerRegistre", "Imprimer registre", 150,
           "Imprime le registre légal du personnel en format paysage paginé (Loi 90-11)",
           [this] { ImprimerRegistreClick(); });
    bouton(documents, "btIntegrerSTC", "Intégrer STC en paie", 165,
           "Intègre les indemnités de solde de tout compte (1/12e ou 1/30e) dans le dernier bulletin non "
           "verrouillé pour calculer CNAS et IRG",
           [this] { IntegrerSTCClick(); });

    // This text holds until the first fill; afterwards the label shows the totals from
    // AfficherSynthese or the message of a failed fill.
    FlbSynthese = new QLabel(RhEtatsU("États et déclarations RH"));
    FlbSynthese->setObjectName(QStringLiteral("lbSynthese"));
    FlbSynthese->setWordWrap(true);
    GrpRoot()->AddItem(QStringLiteral("itmlbSynthese"), FlbSynthese)->SetShowCaption(false);
}

// Finds a button by the object name given at its creation; the result is null when there is none
// of that name.
QPushButton *TFrKvRhEtats::Bouton(const char *ANom) const {
    return findChild<QPushButton *>(QLatin1String(ANom));
}

// Asks the layout item, not the widget: in Qt a widget counts as not visible as long as its window
// is not shown, whatever the filter's own setting. A widget that is not in FItems gives false.
bool TFrKvRhEtats::FiltreVisible(const QWidget *AFiltre) const {
    for (const auto &[w, i] : FItems)
        if (w == AFiltre)
            return i->Visible();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Opening and filters

void TFrKvRhEtats::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    FitemKey = v->ColByName(QStringLiteral("ID"));
    // Writing pay items is shown to those who may do it.
    for (const auto &[w, i] : FItems)
        if (w->objectName() == QLatin1String("btIntegrerSTC"))
            i->SetVisible(RegistreActions().Autorisee(QLatin1String(RhEtatsActionStc)));
    // Without a connection the frame stays built but empty: neither the filters nor the grid are
    // loaded.
    TKvPgDataBase *db = GetFactDatabase();
    if (!db || !db->Connected())
        return;
    // Filling the editors fires their change events. Without this flag, each assignment in
    // ChargerFiltres would start a refresh with filters only half loaded.
    FMajFiltres = true;
    try {
        ChargerFiltres();
    } catch (...) {
        // The flag must also fall when loading fails; left raised, it would make FiltreModifie
        // ignore the user's changes for the life of the frame.
        FMajFiltres = false;
        throw;
    }
    FMajFiltres = false;
    FPremiereActualisation = true;
    // The first fill comes after the filters, because ChargerFiltres ends by writing the choices
    // actually displayed back into the parameters that the query reads.
    Actualiser(TGUID::Empty());
}

void TFrKvRhEtats::Initialisation() {
    TKvPgDataBase *db = GetFactDatabase();
    if (db && db->Connected())
        TFrBasekvSqlGrid::Initialisation();
}

// Brings the parameters into the editors, rebuilds the employer list, then reads everything back.
// It must run with FMajFiltres raised, as CreateFrame does.
void TFrKvRhEtats::ChargerFiltres() {
    const TRhEtatsInfoParams *p = GetInfoParams();
    // The combo has an entry only for types from teDAC to teDAS; a parameter outside that range
    // selects DAC instead of leaving the combo without a choice.
    FcbTypeEtat->SetItemIndex(p->TypeEtat >= teDAC && p->TypeEtat <= teDAS ? p->TypeEtat : teDAC);
    FedDu->SetDate(p->Du);
    FedAu->SetDate(p->Au);
    FchkVerrouillees->setChecked(p->VerrouilleesSeulement);
    // FEmployeurs runs parallel to the combo's items: the id at position i belongs to item i. Both
    // are emptied and filled together, and position 0 is the empty id, meaning all employers.
    FEmployeurs.clear();
    FcbEmployeur->BeginUpdate();
    FcbEmployeur->ClearItems();
    FEmployeurs << TGUID::Empty();
    FcbEmployeur->AddItem(QStringLiteral("Tous les employeurs"));
    {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(RhEtatsSqlEmployeurs), true);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            FEmployeurs << q->AsUuid(0);
            FcbEmployeur->AddItem(q->AsString(1));
        }
    }
    // The empty id is found at 0 and an unknown or deleted employer gives -1. With one employer in
    // the database the list has two entries, so either result becomes 1; with three employers it
    // has four, and -1 ends at 0, all employers.
    int i = int(FEmployeurs.indexOf(p->Employeur));
    // A dossier's only employer is chosen for the user.
    if (i < 1 && FEmployeurs.size() == 2)
        i = 1;
    FcbEmployeur->SetItemIndex(i < 0 ? 0 : i);
    FcbEmployeur->EndUpdate();
    // Reading back matters because the editors may now differ from the parameters, for instance
    // when the sole employer was just selected or the type was out of range.
    LireFiltres();
}

// Normalises the editors into the parameters, so that the query, the summary and the file names
// all use the same values. An empty first month means the current one, and an empty last month
// means the first.
void TFrKvRhEtats::LireFiltres() {
    TRhEtatsInfoParams *p = GetInfoParams();
    const int t = FcbTypeEtat->ItemIndex();
    p->TypeEtat = t < 0 ? teDAC : t;
    p->Du = RhEtatsPremierJour(FedDu->IsNull() ? DateTime::Today() : FedDu->Date());
    p->Au = FedAu->IsNull() ? p->Du : RhEtatsPremierJour(FedAu->Date());
    // A reversed period is reduced to its first month: from 05/2024 to 02/2024 becomes 05/2024 to
    // 05/2024. The editor keeps what the user entered; only the parameter is corrected.
    if (p->Du > p->Au)
        p->Au = p->Du;
    const int e = FcbEmployeur->ItemIndex();
    // Position 0 and the -1 of an empty choice both give the empty id, that is, no employer
    // filter.
    p->Employeur = e >= 1 && e < FEmployeurs.size() ? FEmployeurs.at(e) : TGUID::Empty();
    p->VerrouilleesSeulement = FchkVerrouillees->isChecked();
}

void TFrKvRhEtats::FiltreModifie() {
    if (FMajFiltres || flgDataChg())
        return;
    ActualiserClick();
}

// The error flag must be cleared before the refresh: Actualiser returns at once while it is set,
// so after one failure neither the button nor a filter change would do anything.
void TFrKvRhEtats::ActualiserClick() {
    LireFiltres();
    GetInfoParams()->flgError = false;
    Actualiser(TGUID::Empty());
}

// The employer goes through FiltreListeGuid when saving and when restoring alike, with the current
// choice as the starting value, and the result is put back into the parameters in both cases.
void TFrKvRhEtats::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TRhEtatsInfoParams *p = GetInfoParams();
    p->Employeur = FiltreListeGuid(QStringLiteral("Employeur"), p->Employeur, ARestore);
}

// The four functions take the same single JSON parameter, so LoadParams can bind them alike; what
// differs between statements is the keys that ParametreEtat puts in it.
QString TFrKvRhEtats::SqlEtat(int ATypeEtat) {
    switch (TypeEtatValide(ATypeEtat)) {
    case teIRG:
        return QStringLiteral("SELECT * FROM rh_etat_irg(:param::jsonb)");
    case teRegistre:
        return QStringLiteral("SELECT * FROM rh_registre_personnel(:param::jsonb)");
    case teDAS:
        return QStringLiteral("SELECT * FROM rh_etat_das_annuelle(:param::jsonb)");
    default:
        return QStringLiteral("SELECT * FROM rh_etat_cnas(:param::jsonb)");
    }
}

// Sends only the keys the chosen statement uses. The register gets no dates and no lock filter.
// The annual statement gets the year of the last month: with 11/2023 to 02/2024 it is asked for
// 2024, and the first month plays no part. AjusterColonnes hides the matching editors, so the two
// must be changed together.
QString TFrKvRhEtats::ParametreEtat(const TRhEtatsInfoParams &AInfo) {
    TKvPgJsonParams json;
    json.Add(QStringLiteral("employeur"), AInfo.Employeur);
    switch (TypeEtatValide(AInfo.TypeEtat)) {
    case teRegistre:
        json.Add(QStringLiteral("etat"), QStringLiteral("T"));
        break;
    case teDAS:
        json.Add(QStringLiteral("annee"), DateTime::ToQDate(AInfo.Au).year());
        json.Add(QStringLiteral("verrouillees_seulement"), AInfo.VerrouilleesSeulement);
        break;
    default:
        json.Add(QStringLiteral("du"), AInfo.Du, false);
        json.Add(QStringLiteral("au"), AInfo.Au, false);
        json.Add(QStringLiteral("verrouillees_seulement"), AInfo.VerrouilleesSeulement);
        break;
    }
    return json.ToJson();
}

void TFrKvRhEtats::LoadParams() {
    TKv7PgSqlGridView *v = view();
    const QString sql = SqlEtat(GetInfoParams()->TypeEtat);
    // The SQL is replaced only when the statement type changes its text; a change of month or
    // employer goes through the parameter alone.
    if (v->GetSQL().join(QLatin1Char('\n')) != sql)
        v->SetSQL({sql});
    // The JSON is built inside the callback from the current parameters, so it reflects the
    // filters as they are when the view asks for the value, not when the callback was handed over.
    v->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("param"))->SetAsString(ParametreEtat(*GetInfoParams()));
    });
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvRhEtats::Actualiser(const TGUID &AId) {
    // After a failure, refreshes stop here until ActualiserClick or a settlement clears the flag,
    // so the same error message is not raised again and again by automatic refreshes.
    if (GetInfoParams()->flgError)
        return;
    TEtapesRemplissage etapes;
    // The old result is closed before the SQL may change, since another statement returns other
    // columns.
    etapes.Avant = [this] {
        view()->CloseSql();
        LoadParams();
    };
    // Visibility is set after the fill because it depends on the statement type just loaded, and
    // it applies to each refill, even when the type is unchanged.
    etapes.Apres = [this] {
        AjusterColonnes();
        // The sums need every row: the summary waits for the last ones.
        view()->ApresRemplissage([this] { AfficherSynthese(); });
    };
    // The flag is raised first, so that a refresh arriving while the error message is open returns
    // at once. The message also replaces the summary, which would otherwise still show the totals
    // of the previous fill.
    etapes.Echec = [this](const std::exception &e) {
        TKv7PgSqlGridView *v = view();
        GetInfoParams()->flgError = true;
        JournaliserEchec(QStringLiteral("TFrKvRhEtats.Actualiser"), [v] { v->CloseSql(); });
        FlbSynthese->setText(MessageUtilisateur(e));
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvRhEtats.Actualiser"));
        Prompts::ShowError(MessageUtilisateur(e));
    };
    // An empty id means staying on the row that has the focus: its id is read now, before the grid
    // is emptied, so the refill can return to it.
    RemplirGrilleAuRetour(AId.IsEmpty() ? GuidFocus(QStringLiteral("ID")) : AId,
                          QStringLiteral("TFrKvRhEtats"), etapes);
}

// Fits the grid and the filters to the statement type. Columns and filters follow the normalised
// type, as the SQL does, so what is shown matches what was asked.
void TFrKvRhEtats::AjusterColonnes() {
    const TRhEtatsInfoParams *p = GetInfoParams();
    const int type = TypeEtatValide(p->TypeEtat);
    const int bit = RhEtatsBit(type);
    TKv7PgSqlGridView *v = view();
    v->BeginUpdate();
    for (const TColonneEtatRh &c : RhEtatsColonnes()) {
        TGridColumn *col = v->ColByName(QLatin1String(c.Champ));
        bool montree = (c.Etats & bit) != 0;
        // The employer's name would be the same on each row once one employer is chosen, so this
        // column is shown only when the statement covers them all, in spite of its vTous mask.
        if (qstrcmp(c.Champ, "EMPLOYEUR") == 0)
            montree = p->Employeur.IsEmpty();
        col->SetVisible(montree);
        // A column belonging to another statement is hidden but stays in the customisation list;
        // only the technical ids, with an empty mask, are kept out of it.
        col->SetVisibleForCustomization(c.Etats != vJamais);
    }
    v->EndUpdate();
    // The editors left visible are those ParametreEtat uses: both months for DAC and IRG, the last
    // month alone for the annual statement, neither for the register. The lock filter follows the
    // last month.
    for (const auto &[w, i] : FItems) {
        if (w == FedDu)
            i->SetVisible(type != teRegistre && type != teDAS);
        else if (w == FedAu || w == FchkVerrouillees)
            i->SetVisible(type != teRegistre);
    }
    FlbAu->setText(type == teDAS ? RhEtatsU("Année (mois)") : RhEtatsU("Au mois"));
}

// Adds up a column over all the records present in the data controller, so the total is complete
// only once the last row has arrived. Nulls are skipped, and a missing column counts as 0 instead
// of failing.
double TFrKvRhEtats::SommeColonne(const QString &AColonne) const {
    TKv7PgSqlGridView *v = view();
    const TGridColumn *c = v->ColByName(AColonne);
    if (!c)
        return 0;
    const TGridDataController *dc = v->DataController();
    double s = 0;
    for (int i = 0, n = dc->RecordCount(); i < n; ++i) {
        const QVariant x = dc->Value(i, c->Index());
        if (x.isValid() && !x.isNull())
            s += x.toDouble();
    }
    return s;
}

// Must run after the last row has arrived, which Actualiser ensures through ApresRemplissage. The
// totals are those of the grid's rows, recomputed here and not asked from the database.
void TFrKvRhEtats::AfficherSynthese() {
    const TRhEtatsInfoParams *p = GetInfoParams();
    const int n = view()->DataController()->RecordCount();
    const auto m = [this](const char *AColonne) {
        return DocRH::Montant(SommeColonne(QLatin1String(AColonne)));
    };
    QString t;
    switch (TypeEtatValide(p->TypeEtat)) {
    case teIRG:
        // Passing all the strings in one arg call replaces the markers in a single pass, so a
        // percent sign inside a value cannot be taken for a marker. That form takes strings, hence
        // the conversion of the count.
        t = RhEtatsU("Déclaration IRG / G50 / 301 bis (%1 à %2) : %3 salarié(s) — Brut : %4 DA | Imposable : "
                     "%5 DA | "
                     "IRG RETENU : %6 DA | Net : %7 DA.")
                .arg(RhEtatsMois(p->Du), RhEtatsMois(p->Au), QString::number(n), m("BRUT"), m("IMPOSABLE"),
                     m("IRG_RETENU"), m("NET"));
        break;
    case teRegistre:
        t = RhEtatsU(
                "Registre légal du personnel : %1 mouvement(s) de contrat. Utilisez « Imprimer registre » ou "
                "sélectionnez un salarié pour éditer ses documents ou intégrer son STC en paie.")
                .arg(n);
        break;
    case teDAS:
        t = RhEtatsU("Déclaration annuelle DAS CNAS (%1, T1–T4) : %2 salarié(s) — Assiette annuelle : %3 DA "
                     "| Part "
                     "salariale : %4 DA | Part patronale : %5 DA | TOTAL CNAS : %6 DA.")
                .arg(QString::number(DateTime::ToQDate(p->Au).year()), QString::number(n),
                     m("TOTAL_ASSIETTE"), m("PART_SALARIALE"), m("PART_PATRONALE"), m("TOTAL_COTISATION"));
        break;
    default:
        t = RhEtatsU("Déclaration CNAS (%1 à %2) : %3 salarié(s) — Assiette cotisable : %4 DA | Part "
                     "salariale : %5 "
                     "DA | Part patronale : %6 DA | TOTAL À DÉCLARER : %7 DA.")
                .arg(RhEtatsMois(p->Du), RhEtatsMois(p->Au), QString::number(n), m("BASE_COTISABLE"),
                     m("PART_SALARIALE"), m("PART_PATRONALE"), m("TOTAL_COTISATION"));
        break;
    }
    FlbSynthese->setText(t);
}

void TFrKvRhEtats::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {3, 6});
}

// The argument is ignored on purpose of form: whatever state is asked for, the grid is put back to
// read-only, since its rows are results of functions and not editable records.
void TFrKvRhEtats::AppliquerLectureSeule(bool) {
    GrilleEnLecture(view());
}

// A modal window is only hidden and keeps its data open; otherwise the window is freed and its
// data is closed first.
void TFrKvRhEtats::BoutonCancel(TCloseAction &Action) {
    Action = FlgModale ? caHide : caFree;
    if (Action == caFree)
        FermerDonnees();
}

// ---------------------------------------------------------------------------------------------
// The employee of the focused row and its documents

TGUID TFrKvRhEtats::SalarieSelectionne() const {
    // The register lists contract movements, so its row id is not an employee's and the employee
    // has a column of its own. In the other statements a row is an employee and its ID serves
    // directly. The callers treat an empty id as no selection.
    return GuidFocus(TypeEtatValide(GetInfoParams()->TypeEtat) == teRegistre ? QStringLiteral("EMPLOYE_ID")
                                                                             : QStringLiteral("ID"));
}

void TFrKvRhEtats::DocumentClick(int ADocument) {
    const TGUID salarie = SalarieSelectionne();
    if (salarie.IsEmpty()) {
        Prompts::ShowInformation(
            RhEtatsU("Sélectionnez un salarié dans la grille avant d'imprimer son document."));
        return;
    }
    // Failures are logged and shown here, so a document that cannot be printed leaves the window
    // and its grid as they were.
    try {
        ImprimerDocumentRH(salarie, TTypeDocRH(ADocument), 0, this);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvRhEtats.DocumentClick"));
        Prompts::ShowError(MessageUtilisateur(e));
    }
}

// Prints from the employer filter and not from the grid's rows, so it works whichever statement is
// displayed. The filters are read first because the grid is not refreshed here.
void TFrKvRhEtats::ImprimerRegistreClick() {
    LireFiltres();
    try {
        ImprimerRegistrePersonnel(GetInfoParams()->Employeur, QStringLiteral("T"), this);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvRhEtats.ImprimerRegistreClick"));
        Prompts::ShowError(MessageUtilisateur(e));
    }
}

// ---------------------------------------------------------------------------------------------
// Files

QString TFrKvRhEtats::ValeurTeledeclaration(int ARecord, const QString &AColonne) const {
    const TSourceGrilleRh source(view());
    const int c = source.Colonne(AColonne);
    // The namespace must be written out: inside this method the plain name would find the member
    // itself. A column that is missing or unbound gives an empty string.
    return c < 0 ? QString() : RhEtats::ValeurTeledeclaration(source.Valeur(ARecord, c), source.Nature(c));
}

QStringList TFrKvRhEtats::LignesTeledeclaration() const {
    const TRhEtatsInfoParams *p = GetInfoParams();
    return RhEtats::LignesTeledeclaration(p->TypeEtat, p->Du, p->Au, TSourceGrilleRh(view()));
}

// Exports what the user sees: the visible columns in the view's order, with the text of their
// cells. Hiding or moving a column in the grid therefore changes the file, unlike the declaration
// file. An empty grid would give the header line alone.
QStringList TFrKvRhEtats::LignesTableur() const {
    TKv7PgSqlGridView *v = view();
    const TSourceGrilleRh source(v);
    const std::vector<TGridColumn *> colonnes = v->VisibleColumns();
    std::vector<TNatureValeurRh> natures;
    QStringList champs;
    for (TGridColumn *c : colonnes) {
        // The natures are kept in the same order as the visible columns, to be worked out once and
        // not for each cell. A column without binding has no result type and is taken as text.
        natures.push_back(c->DataBinding() >= 0 ? source.Nature(c->Index()) : TNatureValeurRh::Texte);
        champs << ChampTableur(c->Caption(), TNatureValeurRh::Decimal);
    }
    QStringList lignes;
    lignes << champs.join(QLatin1Char(';'));
    for (int r = 0, n = v->DataController()->RecordCount(); r < n; ++r) {
        champs.clear();
        for (size_t i = 0; i < colonnes.size(); ++i)
            champs << ChampTableur(v->CellText(r, colonnes[i]), natures[i]);
        lignes << champs.join(QLatin1Char(';'));
    }
    return lignes;
}

// The rows may still be arriving when the button is pressed. Both waits must come before the
// count, or the file could stop in the middle of the statement, or a grid still filling could be
// called empty.
void TFrKvRhEtats::ExportCsvClick() {
    TerminerChargement();
    view()->TerminerRemplissage();
    if (view()->DataController()->RecordCount() == 0) {
        Prompts::ShowInformation(RhEtatsU("Aucune ligne à exporter."));
        return;
    }
    const TRhEtatsInfoParams *p = GetInfoParams();
    QString nom;
    if (!RhEtatsChoisirFichier(RhEtatsU("Exporter CSV"), QStringLiteral("Fichiers CSV (*.csv)"),
                               NomFichierTableur(p->TypeEtat, p->Du, p->Au), nom))
        return;
    EcrireFichierRh(nom, LignesTableur());
    Prompts::ShowInformation(RhEtatsU("Export CSV enregistré : ") + nom);
}

void TFrKvRhEtats::ExportTeledeclClick() {
    const TRhEtatsInfoParams *p = GetInfoParams();
    // The register is refused before anything is loaded or asked, as there is no declaration file
    // for it.
    if (TypeEtatValide(p->TypeEtat) == teRegistre) {
        Prompts::ShowInformation(
            RhEtatsU("Le registre du personnel ne fait pas l'objet d'une télédéclaration : "
                     "utilisez « Imprimer registre » ou « Exporter CSV »."));
        return;
    }
    TerminerChargement();
    view()->TerminerRemplissage();
    if (view()->DataController()->RecordCount() == 0) {
        Prompts::ShowInformation(RhEtatsU("Aucune ligne à exporter pour la télédéclaration."));
        return;
    }
    QString nom;
    if (!RhEtatsChoisirFichier(RhEtatsU("Export télédéclaration"),
                               RhEtatsU("Fichier télédéclaration CSV (*.csv);;Fichier texte (*.txt)"),
                               NomFichierTeledeclaration(p->TypeEtat, p->Du, p->Au), nom))
        return;
    // These lines are built from raw values and result types through TSourceGrilleRh, so display
    // formats and hidden columns do not affect the file.
    EcrireFichierRh(nom, LignesTeledeclaration());
    Prompts::ShowInformation(RhEtatsU("Fichier de télédéclaration généré : ") + nom);
}

// ---------------------------------------------------------------------------------------------
// Final settlement

void TFrKvRhEtats::IntegrerSTCClick() {
    // The right is tested again at the click, because CreateFrame uses it only to set the button's
    // visibility.
    if (!RegistreActions().Autorisee(QLatin1String(RhEtatsActionStc))) {
        Prompts::ShowWarning(RhEtatsU(
            "Votre groupe d'utilisateurs n'a pas le droit d'intégrer un solde de tout compte en paie."));
        return;
    }
    const TGUID salarie = SalarieSelectionne();
    if (salarie.IsEmpty()) {
        Prompts::ShowInformation(
            RhEtatsU("Sélectionnez le salarié concerné dans la grille avant d'intégrer son STC "
                     "dans une fiche de paye."));
        return;
    }
    // This list goes in as the proposed answers and comes back as the entered ones, in the order
    // of the three captions below. It proposes the last month of the period, the MAX base and no
    // departure indemnity.
    QStringList valeurs{RhEtatsMois(GetInfoParams()->Au), QStringLiteral("MAX"), QStringLiteral("0")};
    if (!Prompts::InputForm(RhEtatsU("Intégrer le STC dans le dernier bulletin de paie"),
                            {RhEtatsU("Mois de la fiche de paye (MM/AAAA)"),
                             RhEtatsU("Base indemnité congés (MAX, DOUZIEME ou TRENTIEME)"),
                             RhEtatsU("Indemnité de départ / licenciement (DA, facultatif)")},
                            valeurs))
        return;
    // The entries are checked before the database is touched: an unreadable month or a refused
    // amount stops here with nothing written.
    const std::optional<TDateTime> periode = MoisStc(valeurs.value(0));
    if (!periode) {
        Prompts::ShowWarning(RhEtatsU("Mois invalide. Saisissez un mois au format MM/AAAA."));
        return;
    }
    const QString mode = ModeBaseStc(valeurs.value(1));
    const std::optional<double> depart = IndemniteStc(valeurs.value(2));
    if (!depart) {
        Prompts::ShowWarning(RhEtatsU("L'indemnité de départ doit être un nombre positif ou nul."));
        return;
    }
    QString reponse;
    bool ligne = false;
    try {
        auto q = TKvPgSql::CreateWrite(QString::fromLatin1(RhEtatsSqlStc), true);
        q->Prepare();
        q->ParamByName(QStringLiteral("employe"))->SetAsGuid(salarie);
        q->ParamByName(QStringLiteral("periode"))->SetAsDate(*periode);
        // The form does not ask for the leave indemnity, so it is sent as NULL; the amount shown
        // to the user afterwards is the one found in the function's reply.
        q->ParamByName(QStringLiteral("indemnite_conges"))->SetNull();
        q->ParamByName(QStringLiteral("indemnite_depart"))->SetAsDouble(*depart);
        q->ParamByName(QStringLiteral("mode_base"))->SetAsString(mode);
        q->Execute();
        // The reply counts only if there is a row whose first cell is not null; otherwise no
        // confirmation is shown, though the grid is still refreshed below.
        ligne = q->RecordCount() > 0 && !q->IsNull(0, 0);
        if (ligne)
            reponse = q->AsString(0);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvRhEtats.IntegrerSTCClick"));
        Prompts::ShowError(MessageUtilisateur(e));
        return;
    }
    if (ligne) {
        // With exceptions turned off, a malformed reply yields a discarded value instead of
        // throwing. The SQL function has already run by then, so an unreadable reply costs the
        // user the message and not an error.
        const TJsonValue json = TJsonValue::parse(Json::ToStd(reponse), nullptr, false);
        if (!json.is_discarded() && json.is_object()) {
            const QString rendu = DocRH::Texte(json, "mode_base", mode);
            const auto m = [&json](const char *ACle) { return DocRH::Montant(DocRH::Nombre(json, ACle)); };
            Prompts::ShowInformation(RhEtatsU("STC intégré dans la fiche de paye de %1 (mode %2) :\r\n"
                                              "• Indemnité congés (INDCP) : %3 DA\r\n"
                                              "• Indemnité départ (INDDEP) : %4 DA\r\n"
                                              "• Nouveau salaire brut : %5 DA\r\n"
                                              "• Nouveau net à payer (CNAS / IRG recalculés) : %6 DA")
                                         .arg(RhEtatsMois(*periode), rendu, m("indemnite_conges"),
                                              m("indemnite_depart"), m("brut"), m("net")));
        }
    }
    // The settlement may have changed the amounts the statement is computed from, so the grid is
    // refilled. Clearing the flag lets this happen even after an earlier failed fill.
    GetInfoParams()->flgError = false;
    Actualiser(TGUID::Empty());
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvRhEtats::TFoKvRhEtats(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(RhEtatsU("États et déclarations RH (CNAS, IRG, Registre, Documents)"));
    resize(1240, 700);
    SetFormStyle(fsMDIChild);
}

TFrBaseFicheClass TFoKvRhEtats::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvRhEtats>();
}

void TFoKvRhEtats::FormCreate() {
    TFoBase::FormCreate();
    // The validation button is of use only when the window was opened modally; a statement opened
    // as an ordinary window has nothing to validate.
    ItmValider()->SetVisible(IsModal());
    // The frame is asked for after the base class has run and may be null, so it is tested before
    // the focus goes to its grid.
    if (TFrKvRhEtats *f = Frame())
        f->view()->setFocus();
}

namespace {
// Nothing refers to this constant by name: its initialisation registers the window, its parameters
// class and its identifier when the program's static objects are built, before the window can be
// asked for.
const TInscription gInscriptionRhEtats([] {
    InscrireFenetre("{9A3C7E42-8D15-4F09-B6E1-2C4A8D91F502}", FormeClasseOf<TFoKvRhEtats>(),
                    InfoParamsClassOf<TRhEtatsInfoParams>(), true);
});
} // namespace
