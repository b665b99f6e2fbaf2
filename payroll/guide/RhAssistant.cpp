/*
 * Shows a checklist of payroll and staff tasks for one month and employer, computed by a single
 * database function, and opens the screen behind each task. The filter controls are read into the
 * parameters object, LoadParams binds that object to the statement, and the filled grid then
 * supplies the title, totals and next-step texts from its first row. A grid row, the next-step
 * button and the shortcut buttons all end in ExecuterActionCode, which finds the code in
 * GuideRhEtapes, checks the user's right and opens the screen. FMajFiltres must be set while code
 * fills the filter controls, and after a failure flgError must be cleared before Actualiser does
 * anything again.
 */
#include "payroll/guide/RhAssistant.h"

#include "data/KvNotifications.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "payroll/run/FiltresPaie.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/OuvrirFenetreParClasse.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtCore/QDate>
#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// One result set carries two things: a row for each task, and the summary and next-step columns
// that AfficherSynthese reads from row 0.
const char *const GuideRhSql = "SELECT * FROM rh_assistant_guide_grille(:employeur, CAST(:periode AS date))";
// Employers with a deletion date are left out, so they cannot be picked in the filter.
const char *const GuideRhSqlEmployeurs =
    "SELECT id, raisonsociale FROM employeur WHERE datesuppression IS NULL ORDER BY raisonsociale";
// The fallback when the analysis names no next step. It must stay equal to a Code in
// GuideRhEtapes: ExecuterActionCode ignores unknown codes, so the next-step button would otherwise
// do nothing.
const char *const GuideRhAssistantPaie = "paie.assistant";
const char *const GuideRhCaptionProchaine = "Exécuter l'étape conseillée";

// For literals with accents or dashes: read as Latin-1, each of their UTF-8 bytes would show as a
// separate character.
QString GuideRhU(const char *s) {
    return QString::fromUtf8(s);
}

// Brings a date to the one form the guide uses for a month: 17/03/2024 at 14:30 becomes 01/03/2024
// at midnight. Two days of the same month therefore ask for the same analysis.
TDateTime GuideRhPremierJour(TDateTime ADate) {
    const QDate d = DateTime::ToQDate(ADate);
    return DateTime::FromQDate(QDate(d.year(), d.month(), 1));
}

// How a step's screen is reached and what it is told of the guide's month and employer.
enum class TOuvertureEtape {
    AssistantPaie,   // the payroll set-up wizard, modal
    Fenetre,         // a window opened by class through the window registry
    ActionCatalogue, // the handler of a catalogue action (its area's window)
};

// Classe and Remplir are filled only for steps of kind Fenetre and are null for the others.
// ExecuterActionCode calls Remplir without testing it, so a new Fenetre row needs both.
struct TEtapeGuideRh {
    // Compared exactly, case included, with the codes returned in ACTION_CODE and PROCHAINE_ACTION
    // and with those of the shortcut table.
    const char *Code;
    // The catalogue action whose right governs the step (and whose notice tells that its
    // feature is coming when nothing installed it).
    const char *Droit;
    TOuvertureEtape Ouverture;
    // The window class is given as text, so the compiler does not notice when the class is
    // renamed.
    const char *Classe;
    // Fills the fresh parameters of the window from the guide's month (first day) and employer.
    void (*Remplir)(TCustomInfoParams &AParams, TDateTime AMois, const TGUID &AEmployeur);
    // Ctrl held down opens another window even when one shows the same thing.
    bool CtrlNouvelle;
};

// Called even when the guide follows every employer: the screen then receives the text of the
// empty GUID rather than no preset at all.
void GuideRhEmployeur(TCustomInfoParams &p, const TGUID &AEmployeur) {
    p.SetChamp(QStringLiteral("employeur"), GuidToText(AEmployeur));
}

// Codes must be unique, since the lookup stops at the first match; the order of the rows has no
// other effect. A step's code and its right may differ: "paie.assistant" is governed by
// "dossiers.assistants", and "comptabilite.generation-lot" by "comptabilite.generer". The lambdas
// capture nothing, which is what lets them convert to the plain function pointer Remplir.
const TEtapeGuideRh GuideRhEtapes[] = {
    {"paie.assistant", "dossiers.assistants", TOuvertureEtape::AssistantPaie, nullptr, nullptr, false},
    {"charges.liste-employes", "charges.liste-employes", TOuvertureEtape::Fenetre, "TFoKvListeEmployes",
     [](TCustomInfoParams &p, TDateTime, const TGUID &e) { GuideRhEmployeur(p, e); }, false},
    {"charges.pointage", "charges.pointage", TOuvertureEtape::Fenetre, "TFoKvPointage",
     [](TCustomInfoParams &p, TDateTime m, const TGUID &e) {
         p.SetChamp(QStringLiteral("mois"), m);
         GuideRhEmployeur(p, e);
     },
     false},
    {"charges.conges", "charges.conges", TOuvertureEtape::Fenetre, "TFoKvListeConges",
     [](TCustomInfoParams &p, TDateTime m, const TGUID &e) {
         // The counters at the very end of the month's last day.
         const QDate d = DateTime::ToQDate(m);
         // The guide's month arrives as its first day, and daysInMonth follows leap years:
         // 01/02/2024 gives 29/02/2024 23:59:59.999.
         p.SetChamp(QStringLiteral("au"),
                    DateTime::EncodeDateTime(d.year(), d.month(), d.daysInMonth(), 23, 59, 59, 999));
         GuideRhEmployeur(p, e);
     },
     false},
    {"charges.paie-preparation", "charges.paie-preparation", TOuvertureEtape::Fenetre, "TFoKvPaiePreparation",
     [](TCustomInfoParams &p, TDateTime m, const TGUID &e) {
         p.SetChamp(QStringLiteral("periode"), m);
         GuideRhEmployeur(p, e);
     },
     false},
    {"charges.livre-paie", "charges.livre-paie", TOuvertureEtape::Fenetre, "TFoKvPaieLivre",
     [](TCustomInfoParams &p, TDateTime m, const TGUID &e) {
         // Both bounds receive the month's first day: for March 2024, 01/03/2024 is sent twice.
         p.SetChamp(QStringLiteral("du"), m);
         p.SetChamp(QStringLiteral("au"), m);
         GuideRhEmployeur(p, e);
     },
     false},
    {"charges.rh-etats", "charges.rh-etats", TOuvertureEtape::Fenetre, "TFoKvRhEtats",
     [](TCustomInfoParams &p, TDateTime m, const TGUID &e) {
         p.SetChamp(QStringLiteral("du"), m);
         p.SetChamp(QStringLiteral("au"), m);
         GuideRhEmployeur(p, e);
     },
     false},
    // The employees' accounts: third parties of kind 7.
    {"charges.comptes-employes", "charges.comptes-employes", TOuvertureEtape::Fenetre,
     "TFoKvListeComptesTiers", [](TCustomInfoParams &p, TDateTime, const TGUID &) { p.SetTypeOper(7); },
     true},
    {"comptabilite.generation-lot", "comptabilite.generer", TOuvertureEtape::ActionCatalogue, nullptr,
     nullptr, false},
};

// The result points into the static table, so it stays valid and lambdas may keep it. An empty or
// unknown code gives nullptr.
const TEtapeGuideRh *GuideRhEtape(const QString &ACode) {
    for (const TEtapeGuideRh &e : GuideRhEtapes)
        if (ACode == QLatin1String(e.Code))
            return &e;
    return nullptr;
}

// Throws instead of returning null, so callers can use the reference directly. A Droit value that
// the catalogue does not contain is treated as a programming error, not as a missing right.
const TVelmorDefinitionAction &GuideRhDefinition(const char *AId) {
    const TVelmorDefinitionAction *d = RegistreActions().Definition(QLatin1String(AId));
    if (!d)
        throw Exception(QStringLiteral("Erreur interne : l'action ") + QLatin1String(AId) +
                        QStringLiteral(" n'est pas au catalogue"));
    return *d;
}

// The shortcut buttons: name, caption, hint and the code each runs.
const char *const GuideRhRaccourcis[][4] = {
    {"btParametrage", "Paramétrage de la paie…",
     "Lance l'assistant de mise en place de la paie (employeur, constantes, barème IRG, rubriques, modèle)",
     "paie.assistant"},
    {"btEmployes", "Employés", "Ouvre la liste des employés et leurs dossiers contrats",
     "charges.liste-employes"},
    {"btPointage", "Pointage", "Ouvre la grille de pointage mensuel pour ce mois et cet employeur",
     "charges.pointage"},
    {"btPreparation", "Préparation paie",
     "Ouvre la préparation de la paie (calcul, bulletins, verrouillage, règlement)",
     "charges.paie-preparation"},
    // "&&" shows one ampersand: a single one would mark a mnemonic.
    {"btEtats", "États && Déclarations",
     "Ouvre les déclarations CNAS, IRG, le registre du personnel et les documents salariés",
     "charges.rh-etats"},
};

// The button is created without a parent; the caller has to place it in a layout item.
QPushButton *GuideRhBouton(const QString &ANom, const QString &ATexte, const QString &AAide) {
    auto *b = new QPushButton(ATexte);
    b->setObjectName(ANom);
    // In a dialog Qt makes push buttons auto-default, and Enter pressed in a filter could then
    // click one of them.
    b->setAutoDefault(false);
    b->setToolTip(AAide);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TRhAssistantInfoParams::TRhAssistantInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame), Periode(GuideRhPremierJour(DateTime::Today())) {}

// The cast lets the parameters of another list be assigned too: only the base part is copied then,
// and the month and employer keep their values.
void TRhAssistantInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TRhAssistantInfoParams *>(&info)) {
        Periode = p->Periode;
        Employeur = p->Employeur;
    }
}

void TRhAssistantInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    // Names are matched without regard to case. "periode" and "mois" mean the same field, and any
    // day of the month is accepted because it is brought back to the first.
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("periode") || nom == QLatin1String("mois"))
        Periode =
            GuideRhPremierJour(AValeur.typeId() == QMetaType::QDate ? DateTime::FromQDate(AValeur.toDate())
                                                                    : AValeur.toDouble());
    else if (nom == QLatin1String("employeur"))
        Employeur = VarVersGuid(AValeur);
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvRhAssistant::TFrKvRhAssistant(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TRhAssistantInfoParams>()) {
    // The month is the guide's own filter: no exercise, session nor period of the list frame.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    using enum TColonneListe::TVue;
    // The names must match the columns returned by the function, because values are read back from
    // the grid by name. Many columns marked Jamais are still needed: ACTION_CODE drives the
    // opening of a row, and SCORE through PROCHAINE_LIBELLE feed the texts above the grid.
    CreerColonnesListe(v, {
                              {"ID", "ID", Jamais, TGridEditorKind::Text, 50},
                              {"ORDRE", "N°", Montree, TGridEditorKind::Text, 45},
                              {"CODE", "Code", Cachee, TGridEditorKind::Text, 120},
                              {"PHASE", "Phase", Montree, TGridEditorKind::Text, 160},
                              {"TITRE", "Tâche à accomplir", Montree, TGridEditorKind::Text, 240},
                              {"STATUT", "Statut brut", Jamais, TGridEditorKind::Text, 80},
                              {"STATUT_LIBELLE", "Statut", Montree, TGridEditorKind::Text, 90},
                              {"NOMBRE", "À traiter", Montree, TGridEditorKind::Text, 75},
                              {"DETAIL", "Situation actuelle", Montree, TGridEditorKind::Text, 300},
                              {"EXPLICATION", "Guide et conseil", Montree, TGridEditorKind::Text, 320},
                              {"ACTION_CODE", "Code action", Jamais, TGridEditorKind::Text, 100},
                              {"ACTION_LIBELLE", "Action directe", Montree, TGridEditorKind::Text, 180},
                              {"SCORE", "", Jamais, TGridEditorKind::Text, 0},
                              {"EMPLOYEUR_NOM", "", Jamais, TGridEditorKind::Text, 0},
                              {"PERIODE_VERROUILLEE", "", Jamais, TGridEditorKind::Text, 0},
                              {"NB_SOUS_CONTRAT", "", Jamais, TGridEditorKind::Text, 0},
                              {"NB_POINTES", "", Jamais, TGridEditorKind::Text, 0},
                              {"NB_FICHES", "", Jamais, TGridEditorKind::Text, 0},
                              {"NB_VERROUILLEES", "", Jamais, TGridEditorKind::Text, 0},
                              {"NB_REGLEES", "", Jamais, TGridEditorKind::Text, 0},
                              {"TOTAL_BRUT", "", Jamais, TGridEditorKind::Text, 0},
                              {"TOTAL_NET", "", Jamais, TGridEditorKind::Text, 0},
                              {"TOTAL_CNAS", "", Jamais, TGridEditorKind::Text, 0},
                              {"TOTAL_IRG", "", Jamais, TGridEditorKind::Text, 0},
                              {"TOTAL_RESTE", "", Jamais, TGridEditorKind::Text, 0},
                              {"PROCHAINE_TITRE", "", Jamais, TGridEditorKind::Text, 0},
                              {"PROCHAINE_DETAIL", "", Jamais, TGridEditorKind::Text, 0},
                              {"PROCHAINE_ACTION", "", Jamais, TGridEditorKind::Text, 0},
                              {"PROCHAINE_LIBELLE", "", Jamais, TGridEditorKind::Text, 0},
                          });
    v->ColByName(QStringLiteral("NOMBRE"))->SetAlignment(TGridAlign::Right);
    FitemKey = v->ColByName(QStringLiteral("ID"));
    GrilleEnLecture(v);

    TBarManager *bm = dxBarManager();
    // The guide's rows have no creation or modification date to sort by, so these two commands are
    // hidden where the bar has them.
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    // The filter row: the month, the employer and the new analysis.
    TLayoutGroup *filtres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    // The row is created only if the layout does not already have one of that name, so the filters
    // join an existing group instead of making a second one.
    if (!filtres)
        filtres = GrpRoot()->AddLigne(QStringLiteral("grpFiltres"));
    FedMois = new TKvDateEdit;
    FedMois->setObjectName(QStringLiteral("edMois"));
    // Only the month and year are displayed, but the editor still holds a full date; LireFiltres
    // brings it back to the first day.
    FedMois->SetDisplayFormat(QStringLiteral("MM/yyyy"));
    FedMois->setMinimumWidth(110);
    FedMois->setToolTip(GuideRhU("Mois de paie et de suivi RH analysé par l'assistant"));
    AjouterFiltrePaie(filtres, FedMois, QStringLiteral("Mois de suivi"));
    FcbEmployeur = new TKvComboBox;
    FcbEmployeur->setObjectName(QStringLiteral("cbEmployeur"));
    FcbEmployeur->setMaxVisibleItems(20);
    FcbEmployeur->setMinimumWidth(240);
    FcbEmployeur->setToolTip(GuideRhU("Employeur à contrôler (ou tous les employeurs)"));
    AjouterFiltrePaie(filtres, FcbEmployeur, QStringLiteral("Employeur"));
    // Both editors share one handler. It fires for changes made by code as well, which is why
    // ChargerFiltres is called with FMajFiltres set.
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{FedMois, FcbEmployeur})
        e->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { FiltreModifie(); }); };
    FbtRelancer = GuideRhBouton(QStringLiteral("btRelancer"), GuideRhU("Relancer l'analyse"),
                                GuideRhU("Relance l'audit complet des 6 phases RH et met à jour le score de "
                                         "préparation"));
    TLayoutItem *itmRelancer = filtres->AddItem(QStringLiteral("itmbtRelancer"), FbtRelancer);
    itmRelancer->SetShowCaption(false);
    itmRelancer->SetAlignVert(avBottom);
    connect(FbtRelancer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { ActualiserClick(); }); });

    // Between the filters and the grid: the title, the summary, the next step and the shortcuts.
    TLayoutGroup *root = GrpRoot();
    // The blocks go just below the filter row when it sits directly under the root, otherwise at
    // the top. With the filters at index 2, the title takes 3, the summary 4, the next step 5 and
    // the shortcuts 6.
    int position = filtres->Parent() == root ? filtres->Index() + 1 : 0;
    // Captures position by reference and advances it at each call, so the order of the calls is
    // the order on screen.
    auto ligneTexte = [&](const char *ANom, const QString &ATexte) {
        auto *l = new QLabel(ATexte);
        l->setObjectName(QLatin1String(ANom));
        l->setWordWrap(true);
        root->AddItem(QStringLiteral("itm") + QLatin1String(ANom), l, QString(), position++)
            ->SetShowCaption(false);
        return l;
    };
    FlbTitre = ligneTexte("lbTitre", QStringLiteral("Assistant Ressources Humaines"));
    QFont gras = FlbTitre->font();
    gras.setBold(true);
    FlbTitre->setFont(gras);
    // A waiting text, replaced by AfficherSynthese once the rows are in the grid.
    FlbSynthese = ligneTexte("lbSynthese", GuideRhU("Analyse de votre dossier RH en cours…"));

    FgrpProchaine =
        root->AddGroup(QStringLiteral("grpProchaine"), GuideRhU("Prochaine étape conseillée"), position++);
    FgrpProchaine->SetDirection(ldHorizontal);
    FlbProchaine =
        new QLabel(GuideRhU("Double-cliquez sur une étape de la liste ou cliquez sur le bouton ci-contre."));
    FlbProchaine->setObjectName(QStringLiteral("lbProchaine"));
    FlbProchaine->setWordWrap(true);
    TLayoutItem *itmProchaine = FgrpProchaine->AddItem(QStringLiteral("itmlbProchaine"), FlbProchaine);
    itmProchaine->SetShowCaption(false);
    itmProchaine->SetAlignHorz(ahClient);
    FbtProchaine =
        GuideRhBouton(QStringLiteral("btProchaine"), GuideRhU(GuideRhCaptionProchaine),
                      GuideRhU("Ouvre directement l'écran correspondant à la prochaine étape recommandée"));
    FbtProchaine->setMinimumWidth(220);
    FgrpProchaine->AddItem(QStringLiteral("itmbtProchaine"), FbtProchaine)->SetShowCaption(false);
    connect(FbtProchaine, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { ExecuterProchaineClick(); }); });

    TLayoutGroup *raccourcis = root->AddLigne(QStringLiteral("grpRaccourcis"), position++);
    raccourcis->SetShowBorder(false);
    FbtOuvrirEtape =
        GuideRhBouton(QStringLiteral("btOuvrirEtape"), GuideRhU("Ouvrir l'étape sélectionnée"),
                      GuideRhU("Ouvre l'écran correspondant à la ligne sélectionnée dans la liste "
                               "des tâches"));
    raccourcis->AddItem(QStringLiteral("itmbtOuvrirEtape"), FbtOuvrirEtape)->SetShowCaption(false);
    connect(FbtOuvrirEtape, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { OuvrirEtapeClick(); }); });
    // The buttons are made from the table, so a new shortcut needs only a new row there, with a
    // code known to GuideRhEtapes.
    for (const auto &r : GuideRhRaccourcis) {
        QPushButton *b = GuideRhBouton(QLatin1String(r[0]), GuideRhU(r[1]), GuideRhU(r[2]));
        raccourcis->AddItem(QStringLiteral("itm") + QLatin1String(r[0]), b)->SetShowCaption(false);
        // The button is captured by value: b is a local of the loop, and a reference to it would
        // dangle by the time of the click.
        connect(b, &QPushButton::clicked, this,
                [this, b] { TraiterAction([this, b] { RaccourciClick(b); }); });
        // Appended in table order. RaccourciClick uses the position in this list as the row number
        // in GuideRhRaccourcis, so nothing else may be inserted here.
        FRaccourcis << b;
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and filters

namespace {
// A missing database object and a closed connection count alike as not connected.
bool GuideRhConnecte() {
    TKvPgDataBase *db = GetFactDatabase();
    return db && db->Connected();
}
} // namespace

// The base initialisation is skipped without a connected dossier, by the same test that makes
// CreateFrame stop before its first read.
void TFrKvRhAssistant::Initialisation() {
    if (GuideRhConnecte())
        TFrBasekvSqlGrid::Initialisation();
}

void TFrKvRhAssistant::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TKv7PgSqlGridView *v = view();
    // Set again after the base has built its frame, so that the guide's own key column holds
    // whatever the base put there.
    v->SetKeyFieldName(QStringLiteral("id"));
    FitemKey = v->ColByName(QStringLiteral("ID"));
    v->SetSQL({QString::fromLatin1(GuideRhSql)});
    // Without a connected dossier nothing is read and nothing analysed.
    if (!GuideRhConnecte())
        return;
    {
        // Filling the controls raises their change events, and each would start its own analysis.
        // The block ends before Actualiser, and the rollback restores the flag even if reading the
        // employers throws.
        const QScopedValueRollback remplissage(FMajFiltres, true);
        ChargerFiltres();
    }
    FPremiereActualisation = true;
    Actualiser(TGUID::Empty());
}

// Writes the parameters into the controls, then reads the controls back into the parameters.
// Callers must hold FMajFiltres during the call.
void TFrKvRhAssistant::ChargerFiltres() {
    const TRhAssistantInfoParams *p = GetInfoParams();
    FedMois->SetDate(p->Periode);
    // A dossier's only employer is the one to follow, even when all employers were asked for.
    RemplirComboFiltre(FcbEmployeur, FEmployeurs, QStringLiteral("Tous les employeurs"), GuideRhSqlEmployeurs,
                       p->Employeur, true);
    // The combo may have settled on another employer than the one asked for, such as the dossier's
    // only one. Without this reading back, the analysis would run on a choice the user does not
    // see.
    LireFiltres();
}

void TFrKvRhAssistant::LireFiltres() {
    TRhAssistantInfoParams *p = GetInfoParams();
    // An emptied month editor means the current month, so the statement always receives a real
    // date.
    p->Periode = GuideRhPremierJour(FedMois->IsNull() ? DateTime::Today() : FedMois->Date());
    const int e = FcbEmployeur->ItemIndex();
    // Item 0 is the entry for all employers and -1 means no selection; both give the empty GUID.
    // FEmployeurs is indexed like the combo, so item 2 takes FEmployeurs.at(2), and the upper
    // bound guards against a list shorter than the combo.
    p->Employeur = e >= 1 && e < FEmployeurs.size() ? FEmployeurs.at(e) : TGUID::Empty();
}

void TFrKvRhAssistant::FiltreModifie() {
    // While ChargerFiltres runs, the month is set before the employer list is filled; reacting
    // then would analyse the new month with the old employer.
    if (FMajFiltres || flgDataChg())
        return;
    ActualiserClick();
}

// The way back after a failure: the controls are read first so that the new analysis matches the
// screen, then flgError is cleared, without which Actualiser would return at once.
void TFrKvRhAssistant::ActualiserClick() {
    LireFiltres();
    GetInfoParams()->flgError = false;
    Actualiser(TGUID::Empty());
}

// Only the employer is added to what the base stores; the month is not kept here. The parameter is
// passed in and assigned back in both directions, saving and restoring.
void TFrKvRhAssistant::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TRhAssistantInfoParams *p = GetInfoParams();
    p->Employeur = FiltreListeGuid(QStringLiteral("Employeur"), p->Employeur, ARestore);
}

// Binds what the parameters hold, not what the controls show, so LireFiltres must have run since
// the last change of a filter.
void TFrKvRhAssistant::LoadParams() {
    view()->NeedParam([this](TKvPgSql &q) {
        const TRhAssistantInfoParams *p = GetInfoParams();
        // The empty GUID is a NULL uuid: every employer.
        q.ParamByName(QStringLiteral("employeur"))->SetAsGuid(p->Employeur);
        q.ParamByName(QStringLiteral("periode"))->SetAsDate(p->Periode);
    });
}

// ---------------------------------------------------------------------------------------------
// Analysis

void TFrKvRhAssistant::Actualiser(const TGUID &AId) {
    // After a failure the list stays as it is until a filter changes or a new analysis is asked.
    if (GetInfoParams()->flgError)
        return;
    // LoadParams goes before the fill because the statement needs its values. AfficherSynthese
    // goes after it because it reads the grid, and run earlier it would show the previous
    // analysis.
    TEtapesRemplissage etapes;
    etapes.Avant = [this] { LoadParams(); };
    etapes.Apres = [this] { AfficherSynthese(); };
    etapes.Echec = EchecListePaie(this, FlbSynthese, QStringLiteral("TFrKvRhAssistant.Actualiser"));
    // Without a requested row, the ID of the focused one is passed, so that a refresh can bring
    // the user back to the same step.
    RemplirGrilleAuRetour(AId.IsEmpty() ? GuidFocus(QStringLiteral("ID")) : AId,
                          QStringLiteral("TFrKvRhAssistant"), etapes);
}

void TFrKvRhAssistant::AfficherSynthese() {
    TKv7PgSqlGridView *v = view();
    if (v->DataController()->RecordCount() == 0) {
        FlbTitre->setText(QStringLiteral("Assistant Ressources Humaines"));
        FlbSynthese->setText(GuideRhU("Aucune donnée d'analyse disponible."));
        FlbProchaine->setText(QStringLiteral("Cliquez sur Actualiser pour relancer l'analyse."));
        // With no rows there is no advice to follow, so the next-step button leads to the payroll
        // set-up wizard.
        FProchaineAction = QLatin1String(GuideRhAssistantPaie);
        return;
    }
    const auto texte = [v](const char *AColonne) {
        const QVariant x = v->GetValueByColName(QLatin1String(AColonne), 0);
        return x.isNull() ? QString() : x.toString();
    };
    // An amount of the first row; an empty one is written "0,00" whatever the decimal mark.
    const auto montant = [v](const char *AColonne) {
        const QVariant x = v->GetValueByColName(QLatin1String(AColonne), 0);
        bool ok = false;
        const double d = x.isNull() ? 0 : x.toDouble(&ok);
        return ok ? FormatFloat(QStringLiteral(",0.00"), d) : QStringLiteral("0,00");
    };
    const QVariant verrou = v->GetValueByColName(QStringLiteral("PERIODE_VERROUILLEE"), 0);
    // The four values go into a single arg call, which replaces all the markers at once: an
    // employer name containing "%2" is left as it is. A locked month reads "(03/2024 — Mois
    // verrouillé)"; a null lock flag counts as unlocked.
    FlbTitre->setText(
        GuideRhU("Assistant Ressources Humaines — %1 (%2%3) — Score de préparation : %4 / 100")
            .arg(texte("EMPLOYEUR_NOM"),
                 DateTime::ToQDate(GetInfoParams()->Periode).toString(QStringLiteral("MM/yyyy")),
                 !verrou.isNull() && verrou.toBool() ? GuideRhU(" — Mois verrouillé") : QString(),
                 texte("SCORE")));
    // The first arg call fills %1 to %9 and leaves %10 for the second. The markers are matched by
    // number, so a new figure must be added in the text and in the argument list at the same rank.
    FlbSynthese->setText(
        GuideRhU("Effectif sous contrat : %1 | Pointés : %2 | Fiches : %3 (verrouillées : %4, "
                 "réglées : %5) — Brut : %6 DA | Net : %7 DA | CNAS : %8 DA | IRG : %9 DA | "
                 "Reste à payer : %10 DA")
            .arg(texte("NB_SOUS_CONTRAT"), texte("NB_POINTES"), texte("NB_FICHES"), texte("NB_VERROUILLEES"),
                 texte("NB_REGLEES"), montant("TOTAL_BRUT"), montant("TOTAL_NET"), montant("TOTAL_CNAS"),
                 montant("TOTAL_IRG"))
            .arg(montant("TOTAL_RESTE")));
    FlbProchaine->setText(texte("PROCHAINE_TITRE") + GuideRhU(" — ") + texte("PROCHAINE_DETAIL"));
    // Kept for the next-step button, which may be clicked long after the analysis. An empty value
    // is accepted, because ExecuterProchaineClick then falls back on the wizard.
    FProchaineAction = texte("PROCHAINE_ACTION");
    const QString libelle = texte("PROCHAINE_LIBELLE");
    // The default caption is put back explicitly; otherwise the button would keep the label of an
    // earlier analysis.
    FbtProchaine->setText(libelle.isEmpty() ? GuideRhU(GuideRhCaptionProchaine) : libelle);
}

void TFrKvRhAssistant::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {3, 6});
}

// The argument is ignored: the rows are computed by the server, so the grid stays read-only even
// when editing is switched on.
void TFrKvRhAssistant::AppliquerLectureSeule(bool) {
    GrilleEnLecture(view());
}

void TFrKvRhAssistant::BoutonCancel(TCloseAction &Action) {
    // The guide closes at once: nothing in it is ever to save.
    Action = FlgModale ? caHide : caFree;
    // The data are closed only when the window is about to be freed; a modal window is merely
    // hidden and keeps its rows.
    if (Action == caFree)
        FermerDonnees();
}

// ---------------------------------------------------------------------------------------------
// Steps

bool TFrKvRhAssistant::OuvrirEnregistrement(int AButton) {
    // Only the left button opens the step; the result is true for the others as well.
    if (AButton == Qt::LeftButton)
        OuvrirEtapeClick();
    return true;
}

void TFrKvRhAssistant::ExecuterProchaineClick() {
    // The field is empty until a first analysis has run, and again whenever the first row names no
    // next action.
    ExecuterActionCode(FProchaineAction.isEmpty() ? QLatin1String(GuideRhAssistantPaie) : FProchaineAction);
}

void TFrKvRhAssistant::OuvrirEtapeClick() {
    const int r = view()->DataController()->FocusedRecordIndex();
    // With no focused row, for instance in an empty list, the button acts like the next-step
    // button instead of doing nothing.
    if (r < 0) {
        ExecuterProchaineClick();
        return;
    }
    const QVariant code = view()->GetValueByColName(QStringLiteral("ACTION_CODE"), r);
    // A task without an action code passes an empty string, which matches no step, so nothing
    // opens and no message appears.
    ExecuterActionCode(code.isNull() ? QString() : code.toString());
}

void TFrKvRhAssistant::RaccourciClick(QObject *ASender) {
    // The third button, btPointage, has index 2, and row 2 of the table ends with
    // "charges.pointage". A sender that is not one of these buttons gives -1 and is ignored.
    const int i = int(FRaccourcis.indexOf(qobject_cast<QPushButton *>(ASender)));
    if (i >= 0 && ASender)
        ExecuterActionCode(QLatin1String(GuideRhRaccourcis[i][3]));
}

void TFrKvRhAssistant::ExecuterActionCode(const QString &ACode) {
    // The screens open on the month and employer shown, even before a new analysis ran.
    LireFiltres();
    const TEtapeGuideRh *etape = GuideRhEtape(ACode);
    if (!etape)
        return;
    // The right tested is Droit, not the code received. The check comes before the switch so that
    // it covers the wizard, the windows and the catalogue actions alike.
    if (!RegistreActions().Autorisee(QLatin1String(etape->Droit))) {
        Prompts::ShowWarning(GuideRhU("Votre groupe d'utilisateurs n'a pas accès à cette étape."));
        return;
    }
    // Local copies, captured by value below, so the callback that fills the window does not depend
    // on the guide's parameters or on this frame.
    const TDateTime mois = GetInfoParams()->Periode;
    const TGUID employeur = GetInfoParams()->Employeur;
    switch (etape->Ouverture) {
    case TOuvertureEtape::AssistantPaie: {
        // The wizard is reached through a replaceable service; when none is installed, the user
        // gets the notice for a feature still to come.
        const auto &assistant = ServicesCommandes().AssistantPaie;
        if (!assistant) {
            ExecutionNonMigree(GuideRhDefinition(etape->Droit));
            return;
        }
        // A false result leaves the filters and the analysis as they are.
        if (!assistant(FormParent()))
            return;
        // The wizard may have created an employer: the filters are read again.
        {
            const QScopedValueRollback remplissage(FMajFiltres, true);
            // The month survives because LireFiltres stored it at the start of this method. If the
            // wizard has just created the dossier's first employer, the combo now settles on it.
            ChargerFiltres();
        }
        GetInfoParams()->flgError = false;
        Actualiser(TGUID::Empty());
        return;
    }
    case TOuvertureEtape::Fenetre:
        // Ctrl counts only for a step that allows it, which in the table is the employees'
        // accounts alone; for the others it is ignored.
        OuvrirFenetreRemplie(
            GuideRhDefinition(etape->Droit), QLatin1String(etape->Classe),
            [etape, mois, employeur](TCustomInfoParams &p) { etape->Remplir(p, mois, employeur); },
            etape->CtrlNouvelle && ToucheCtrlEnfoncee());
        return;
    case TOuvertureEtape::ActionCatalogue: {
        // This kind of step receives neither month nor employer: the catalogue handler gets only
        // its own definition. If no handler is installed, the same notice appears as for the
        // wizard.
        const TVelmorDefinitionAction &d = GuideRhDefinition(etape->Droit);
        if (const TVelmorExecution execution = RegistreActions().ExecutionDe(d.Id()))
            execution(d);
        else
            ExecutionNonMigree(d);
        return;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvRhAssistant::TFoKvRhAssistant(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(GuideRhU("Assistant Ressources Humaines — Guide interactif des tâches"));
    resize(1240, 700);
    SetFormStyle(fsMDIChild);
}

// The frame is the same whatever parameters are given, so the argument is not used.
TFrBaseFicheClass TFoKvRhAssistant::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvRhAssistant>();
}

void TFoKvRhAssistant::FormCreate() {
    TFoBase::FormCreate();
    // The validation button has a purpose only when the guide runs as a dialog; in an ordinary
    // window it is hidden.
    ItmValider()->SetVisible(IsModal());
    // Both settings are needed: a button that is not the default can still become it through
    // auto-default when it takes the focus, and Enter would then press it.
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
}

namespace {
// A static object carries the registration, so the window can be opened through the registry
// without other code naming its class. It also ties the window to its parameters class, whose
// SetChamp takes the presets.
const TInscription gInscriptionRhAssistant([] {
    InscrireFenetre("{F62C8E45-9D3B-4B27-9F56-4C0D2E83A704}", FormeClasseOf<TFoKvRhAssistant>(),
                    InfoParamsClassOf<TRhAssistantInfoParams>(), true);
});
} // namespace
