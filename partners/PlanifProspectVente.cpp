/*
 * Plans recurring prospecting visits on a scheduler that has one resource per active user.
 * ChargerPlanning loads the users, then ChargerVisites turns the stored slots into all-day
 * recurring events and keeps each slot in FCreneaux, where the events' custom fields are read. The
 * scheduler's own edit, delete and drag are refused: the frame reads the visit back with
 * LireVisite or TexteChamp, tests the user's rights, opens the dialog or asks for confirmation,
 * writes through PlanVisite and reloads. The dialog works on its own copy of the data, which
 * changes only when the input is validated.
 */
#include "partners/PlanifProspectVente.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/TailleFenetre.h"
#include "partners/FicheProspects.h"
#include "partners/ListeProspects.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/editors/SaisieDate.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "platform/scheduler/Scheduler.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>

#include <cmath>
#include <optional>

namespace {

// The label is the trimmed name, or the username when the name is null or blank: TRIM turns "  "
// into '', NULLIF turns that into null and COALESCE moves on to username. The dialog's user list
// and the scheduler's resources share this query, so both show the same users in the same order.
const char *const SqlUtilisateurs =
    "SELECT id, COALESCE(NULLIF(TRIM(nom), ''), username) AS libelle, username, COALESCE(platform, '') AS "
    "platform\r\n"
    "FROM UTILISATEURS\r\n"
    "WHERE actif = TRUE\r\n"
    "ORDER BY libelle";

// A tour is deleted by filling datesuppression; such a tour is no longer offered in the dialog.
const char *const SqlTournees =
    "SELECT id, nom, COALESCE(observation, '') AS observation, COALESCE(useordre, FALSE) AS useordre\r\n"
    "FROM PROSPECVENTE\r\n"
    "WHERE datesuppression IS NULL\r\n"
    "ORDER BY nom";

// The custom fields of a visit's event, in their storage order.
enum TChamp {
    // The values index NomsChamps and are the AChamp that ValeurChamp switches on. A new field
    // needs the same position in the enum and in the list, and a case in ValeurChamp.
    chPlan,
    chJour,
    chUtilisateur,
    chProspec,
    chCycle,
    chSemaine,
    chJourSemaine,
    chDebut,
    chFin,
    chNom
};
// A function-local static, so the list exists by the time the constants below are initialised from
// it.
const QStringList &NomsChamps() {
    static const QStringList noms{QStringLiteral("plan_visite_id"), QStringLiteral("plan_visite_jour_id"),
                                  QStringLiteral("utilisateur_id"), QStringLiteral("codeprospec_id"),
                                  QStringLiteral("cycle_semaines"), QStringLiteral("semaine_cycle"),
                                  QStringLiteral("jour_semaine"),   QStringLiteral("date_debut"),
                                  QStringLiteral("date_fin"),       QStringLiteral("plan_nom")};
    return noms;
}
// The constants take their text from the list by enum index, so a field name is spelled in one
// place for both the storage and the readers.
const QString ChPlan = NomsChamps()[chPlan];
const QString ChJour = NomsChamps()[chJour];
const QString ChUtilisateur = NomsChamps()[chUtilisateur];
const QString ChProspec = NomsChamps()[chProspec];
const QString ChCycle = NomsChamps()[chCycle];
const QString ChSemaine = NomsChamps()[chSemaine];
const QString ChJourSemaine = NomsChamps()[chJourSemaine];
const QString ChDebut = NomsChamps()[chDebut];
const QString ChFin = NomsChamps()[chFin];
const QString ChNom = NomsChamps()[chNom];

// Counts an invalid variant, a null one and one with blank text as missing. A numeric 0 is not
// missing, since its text is "0".
bool Vide(const QVariant &AValeur) {
    return !AValeur.isValid() || AValeur.isNull() || AValeur.toString().trimmed().isEmpty();
}

// A GUID shown by the scheduler: the platform's text form, read back tolerantly.
QString TexteGuidPlateforme(const TGUID &AId) {
    return GUIDToString(AId);
}

// Text that cannot be read gives the empty GUID, so callers can test IsEmpty and need no error
// handling.
TGUID GuidDe(const QString &ATexte) {
    TGUID g;
    return TryTextToGuid(ATexte, g) ? g : TGUID::Empty();
}

// A custom field of a visit's event, from its slot: the GUIDs as the platform's text, the cycle,
// week and weekday as integers, the start as a day number, the end as a date or null.
QVariant ValeurChamp(const TCreneauVisite &c, int AChamp) {
    switch (AChamp) {
    case chPlan:
        return TexteGuidPlateforme(c.PlanId);
    case chJour:
        return TexteGuidPlateforme(c.JourId);
    case chUtilisateur:
        return TexteGuidPlateforme(c.UtilisateurId);
    case chProspec:
        return TexteGuidPlateforme(c.ProspecId);
    case chCycle:
        return c.Cycle;
    case chSemaine:
        return c.Semaine;
    case chJourSemaine:
        return c.Jour;
    case chDebut:
        return c.Debut;
    // An invalid variant, not 0, marks a plan without end: Vide is true for it, and LireVisite
    // then leaves HasDateFin false.
    case chFin:
        return c.HasFin ? QVariant(c.Fin) : QVariant();
    case chNom:
        return c.PlanNom;
    default:
        return {};
    }
}

// The ISO weekday (1 Monday .. 7 Sunday) in the scheduler's Sunday-first numbering.
int JourPlateforme(int AJourIso) {
    // Only Sunday changes: 7 % 7 is 0, while 1 to 6 stay as they are, so Wednesday is 3 in both
    // numberings.
    return AJourIso % 7;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TPlainifProspecVenteInfoParams::TPlainifProspecVenteInfoParams(IInfoParamsFrame *aFrame)
    : TCustomInfoParams(aFrame) {
    // Has to be set before GetAccAuto, which passes it to the rights lookup.
    FCompoType = TCT_CLIENT;
    GetAccAuto();
}

void TPlainifProspecVenteInfoParams::GetAccAuto() const {
    FAutorisation = GetAccessCompe(FCompoType, FCodeCat);
    // Set after the assignment above, which replaces the whole structure and this member with it.
    FAutorisation.Assigned = true;
}

// All the conditions have to hold: not opened from the journal, a writable exercise, the period of
// InfoUserDossier, bit 8 of the rights clear, and no id yet. Bit 8 works the other way round from
// bits 1, 2 and 4, which Autorise wants set.
bool TPlainifProspecVenteInfoParams::GetIsNewDoc() const {
    return !IsEditedFromJournal() && !ExerciceReadOnly() &&
           CodePeriode() == InfoUserDossier()->CodePeriode() && (Autorisation().Attrib & 8) == 0 &&
           FId.IsEmpty();
}

// ---------------------------------------------------------------------------------------------
// Dialog

TVisiteModalDialog::TVisiteModalDialog(QWidget *AOwner) : QDialog(AOwner) {}

// The order is fixed: Construire reads IsEdit from FData for the title, and Remplir needs the
// controls that Construire creates. The caller owns the dialog; EditerVisite holds it in a
// unique_ptr.
TVisiteModalDialog *TVisiteModalDialog::CreateDialog(QWidget *AOwner, const TVisiteDialogData &AInitialData) {
    auto *d = new TVisiteModalDialog(AOwner);
    d->FData = AInitialData;
    d->Construire();
    d->Remplir();
    return d;
}

// The combo entries hold raw pointers to heap objects inside a QVariant, which Qt does not delete.
// They are released here, while the combos still exist: as child widgets they are destroyed later,
// by the base class.
TVisiteModalDialog::~TVisiteModalDialog() {
    ViderObjets(FcbUtilisateur);
    ViderObjets(FcbProspect);
}

void TVisiteModalDialog::Construire() {
    setWindowTitle(FData.IsEdit ? QStringLiteral("Modifier la visite planifiée")
                                : QStringLiteral("Planifier une visite de prospection"));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    setFixedSize(520, 375);
    auto *panneau = new QWidget(this);
    panneau->setGeometry(0, 0, 520, 375);
    auto libelle = [&](const char *ATexte, int AHaut) {
        auto *l = new QLabel(QString::fromUtf8(ATexte), panneau);
        l->move(18, AHaut + 4);
        l->resize(165, l->sizeHint().height());
        return l;
    };
    auto liste = [&](int AHaut, int ALargeur) {
        auto *c = new QComboBox(panneau);
        c->setEditable(false);
        c->setGeometry(185, AHaut, ALargeur, 24);
        return c;
    };
    auto date = [&](int AHaut) {
        auto *e = new TKvDateEdit(panneau);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setGeometry(185, AHaut, 160, 24);
        return e;
    };
    libelle("Commercial / Utilisateur :", 18)->setBuddy(FcbUtilisateur = liste(18, 315));
    libelle("Nom du plan de visite :", 54);
    FedNomPlan = new QLineEdit(panneau);
    FedNomPlan->setGeometry(185, 54, 315, 24);
    libelle("Cycle de répétition :", 90);
    // Wide enough for the longest cycle caption whatever the font.
    FcbCycle = liste(90, 230);
    // The order is shared with CycleChoisi and AfficherCycle, where indexes 0, 1 and 2 stand for
    // 1, 2 and 4 weeks.
    FcbCycle->addItems({QStringLiteral("1 semaine (Hebdomadaire)"),
                        QStringLiteral("2 semaines (Bi-hebdomadaire)"),
                        QStringLiteral("4 semaines (Mensuel / 4 sem.)")});
    libelle("Date de début du plan :", 126);
    FdtDebut = date(126);
    FchkDateFin = new QCheckBox(QStringLiteral("Date de fin du plan :"), panneau);
    FchkDateFin->setGeometry(18, 164, 160, 20);
    FdtFin = date(162);
    libelle("Semaine dans le cycle :", 198);
    FcbSemaineCycle = liste(198, 160);
    libelle("Jour de la semaine :", 234);
    FcbJourSemaine = liste(234, 160);
    // Starts on Monday, so index + 1 is the ISO weekday; Remplir and btValiderClick count on it.
    FcbJourSemaine->addItems({QStringLiteral("1 - Lundi"), QStringLiteral("2 - Mardi"),
                              QStringLiteral("3 - Mercredi"), QStringLiteral("4 - Jeudi"),
                              QStringLiteral("5 - Vendredi"), QStringLiteral("6 - Samedi"),
                              QStringLiteral("7 - Dimanche")});
    libelle("Tournée de prospection :", 270);
    FcbProspect = liste(270, 247);
    auto petit = [&](const char *ATexte, int AX, const char *ABulle) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte), panneau);
        b->setGeometry(AX, 269, 30, 24);
        b->setToolTip(QString::fromUtf8(ABulle));
        // Push buttons in a QDialog are auto-default, so a focused one would take the Enter key.
        // Turning this off leaves Enter to "Valider".
        b->setAutoDefault(false);
        return b;
    };
    FbtAddProspect = petit("+", 436, "Nouvelle tournée de prospection");
    FbtEditProspect = petit("...", 470, "Modifier la tournée de prospection sélectionnée");
    const int bas = 375 - 42;
    FbtValider = new QPushButton(QStringLiteral("Valider"), panneau);
    FbtValider->setGeometry(314, bas, 90, 28);
    FbtValider->setDefault(true);
    FbtAnnuler = new QPushButton(QStringLiteral("Annuler"), panneau);
    FbtAnnuler->setGeometry(410, bas, 90, 28);
    FbtAnnuler->setAutoDefault(false);

    // The signals are connected once the lists have their entries: the first item added to an
    // empty combo moves its index, which would already call cbCycleChange during construction.
    connect(FcbUtilisateur, &QComboBox::currentIndexChanged, this,
            [this] { TraiterAction([this] { cbUtilisateurChange(); }); });
    // textEdited fires for typing but not for setText, so a name filled in by the code does not
    // count as the user's own.
    connect(FedNomPlan, &QLineEdit::textEdited, this, [this] { edNomPlanChange(); });
    connect(FcbCycle, &QComboBox::currentIndexChanged, this, [this] { cbCycleChange(); });
    connect(FdtDebut, &QDateEdit::dateChanged, this, [this] { dtDebutChange(); });
    connect(FchkDateFin, &QCheckBox::toggled, this, [this] { chkDateFinChange(); });
    connect(FbtAddProspect, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btAddProspectClick(); }); });
    connect(FbtEditProspect, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btEditProspectClick(); }); });
    connect(FbtValider, &QPushButton::clicked, this, [this] { btValiderClick(); });
    connect(FbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies FData into the controls while FUpdatingControls mutes the handlers. For a new visit
// ChargerPlanExistant comes last, because it may replace the name, cycle, dates and week that were
// just filled in.
void TVisiteModalDialog::Remplir() {
    FUpdatingControls = true;
    // Lowers the flag on every way out, including an exception from a query; otherwise the
    // handlers would stay mute for the rest of the dialog's life.
    struct TFin {
        bool &F;
        ~TFin() { F = false; }
    } fin{FUpdatingControls};
    ChargerUtilisateurs();
    SelectionnerGuid(FcbUtilisateur, FData.UtilisateurId);
    if (FcbUtilisateur->currentIndex() < 0 && FcbUtilisateur->count() > 0)
        FcbUtilisateur->setCurrentIndex(0);
    ChargerTournees(FData.CodeProspecId);
    // ChargerTournees leaves the list without a selection when the id is empty or unknown, so the
    // first tour is proposed here.
    if (FcbProspect->currentIndex() < 0 && FcbProspect->count() > 0)
        FcbProspect->setCurrentIndex(0);
    AfficherCycle(FData.CycleSemaines);
    // The cycle is read back from the combo and not from FData: a stored value of 3 is shown as
    // one week, and the week list has to match what is shown.
    RemplirSemaines(CycleChoisi(), FData.SemaineCycle);
    FdtDebut->SetDate(PlanVisite::Jour(FData.DateDebut));
    FchkDateFin->setChecked(FData.HasDateFin);
    FdtFin->setEnabled(FData.HasDateFin);
    if (FData.HasDateFin)
        FdtFin->SetDate(PlanVisite::Jour(FData.DateFin));
    else
        FdtFin->SetEditValue(QVariant());
    // A weekday of 3 selects index 2, "3 - Mercredi"; a value outside 1 to 7 falls back to Monday.
    FcbJourSemaine->setCurrentIndex(FData.JourSemaine >= 1 && FData.JourSemaine <= 7 ? FData.JourSemaine - 1
                                                                                     : 0);
    FedNomPlan->setText(FData.PlanNom);
    if (!FData.IsEdit)
        ChargerPlanExistant(GuidSelectionne(FcbUtilisateur), FData.ReferenceDate);
}

// Deletes the entries' objects before clear(), which drops the only pointers to them. A plain
// clear() on these combos would leak, so reloads and the destructor both come through here.
void TVisiteModalDialog::ViderObjets(QComboBox *ACombo) {
    if (!ACombo)
        return;
    for (int i = 0; i < ACombo->count(); ++i)
        delete ACombo->itemData(i).value<TGUIDItem *>();
    ACombo->clear();
}

// Each entry receives its own heap TGUIDItem, which belongs to the combo until ViderObjets
// releases it.
void TVisiteModalDialog::ChargerUtilisateurs() {
    ViderObjets(FcbUtilisateur);
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlUtilisateurs), true);
    q->Execute();
    for (; !q->Eof(); q->Next())
        FcbUtilisateur->addItem(q->AsString(QStringLiteral("libelle")).trimmed(),
                                QVariant::fromValue(new TGUIDItem(q->AsUuid(QStringLiteral("id")))));
}

void TVisiteModalDialog::ChargerTournees(const TGUID &AId) {
    // The previous state is restored instead of simply lowering the flag: Remplir calls this with
    // the flag up and still needs it up afterwards, while the tour buttons call it with the flag
    // down.
    const bool avant = FUpdatingControls;
    FUpdatingControls = true;
    ViderObjets(FcbProspect);
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlTournees), true);
    q->Execute();
    for (; !q->Eof(); q->Next())
        FcbProspect->addItem(q->AsString(QStringLiteral("nom")).trimmed(),
                             QVariant::fromValue(new TGUIDItem(q->AsUuid(QStringLiteral("id")))));
    // Adding to an empty combo selects its first entry. Going back to -1 makes an empty or unknown
    // AId end with nothing selected instead of a tour nobody chose.
    FcbProspect->setCurrentIndex(-1);
    SelectionnerGuid(FcbProspect, AId);
    FUpdatingControls = avant;
}

// Answers the empty GUID when nothing is selected (index -1) or when the entry carries no object.
TGUID TVisiteModalDialog::GuidSelectionne(const QComboBox *ACombo) {
    const int i = ACombo->currentIndex();
    if (i < 0 || i >= ACombo->count())
        return TGUID::Empty();
    const TGUIDItem *item = ACombo->itemData(i).value<TGUIDItem *>();
    return item ? item->Id : TGUID::Empty();
}

// Leaves the current selection alone when the id is empty or not in the list, so the caller
// decides beforehand what that selection is.
void TVisiteModalDialog::SelectionnerGuid(QComboBox *ACombo, const TGUID &AId) {
    if (AId.IsEmpty())
        return;
    for (int i = 0; i < ACombo->count(); ++i) {
        const TGUIDItem *item = ACombo->itemData(i).value<TGUIDItem *>();
        if (item && item->Id == AId) {
            ACombo->setCurrentIndex(i);
            return;
        }
    }
}

// The reverse of AfficherCycle. No selection (-1) falls into the default and counts as one week.
int TVisiteModalDialog::CycleChoisi() const {
    switch (FcbCycle->currentIndex()) {
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 1;
    }
}

void TVisiteModalDialog::AfficherCycle(int ACycle) {
    FcbCycle->setCurrentIndex(ACycle == 2 ? 1 : ACycle == 4 ? 2 : 0);
}

// Offers one entry per week of the cycle. For a cycle of 4 and week 3 the list runs from "Semaine
// 1 / 4" to "Semaine 4 / 4" with index 2 selected; a week outside the cycle selects the first.
void TVisiteModalDialog::RemplirSemaines(int ACycle, int ASemaine) {
    FcbSemaineCycle->setUpdatesEnabled(false);
    FcbSemaineCycle->clear();
    for (int i = 1; i <= ACycle; ++i)
        FcbSemaineCycle->addItem(QStringLiteral("Semaine %1 / %2").arg(i).arg(ACycle));
    FcbSemaineCycle->setCurrentIndex(ASemaine >= 1 && ASemaine <= ACycle ? ASemaine - 1 : 0);
    FcbSemaineCycle->setUpdatesEnabled(true);
}

// Aligns a new visit with the plan that already covers the reference date for this user, taking
// over its name, cycle and dates. A covering plan replaces even a typed name; without one, only
// the default name is set, and only while the user has typed none. Both callers keep
// FUpdatingControls up, because the setters would otherwise run cbCycleChange, which computes the
// week from the start date.
void TVisiteModalDialog::ChargerPlanExistant(const TGUID &AUtilisateur, TDateTime AReference) {
    if (AUtilisateur.IsEmpty())
        return;
    TPlanExistant p;
    if (PlanVisite::PlanCouvrant(*GetFactDatabase(), AUtilisateur, AReference, p)) {
        FedNomPlan->setText(p.Nom);
        AfficherCycle(p.Cycle);
        FdtDebut->SetDate(p.Debut);
        FchkDateFin->setChecked(p.HasFin);
        FdtFin->setEnabled(p.HasFin);
        if (p.HasFin)
            FdtFin->SetDate(p.Fin);
        else
            FdtFin->SetEditValue(QVariant());
        // The week is counted from the plan's own anchor, not from the start date shown in the
        // dialog.
        RemplirSemaines(p.Cycle, PlanVisite::SemaineDansCycle(AReference, p.Ancrage, p.Cycle));
    } else if (!FPlanManuallyEdited) {
        FedNomPlan->setText(QStringLiteral("Plan ") + FcbUtilisateur->currentText());
    }
}

// Looks for a covering plan only when the visit is new. Giving an existing visit to another user
// leaves its name, cycle and dates as they are.
void TVisiteModalDialog::cbUtilisateurChange() {
    if (FUpdatingControls)
        return;
    FUpdatingControls = true;
    struct TFin {
        bool &F;
        ~TFin() { F = false; }
    } fin{FUpdatingControls};
    if (!FData.IsEdit)
        ChargerPlanExistant(GuidSelectionne(FcbUtilisateur), FData.ReferenceDate);
}

// Once set, the default "Plan" name no longer replaces what the user typed when another user is
// picked.
void TVisiteModalDialog::edNomPlanChange() {
    if (!FUpdatingControls)
        FPlanManuallyEdited = true;
}

// Rebuilds the week list for the chosen cycle and selects the week where the reference date falls,
// counted from the week of the start date. Without a start date there is nothing to count from,
// and the list stays as it is.
void TVisiteModalDialog::cbCycleChange() {
    if (FUpdatingControls || FdtDebut->IsNull())
        return;
    FUpdatingControls = true;
    struct TFin {
        bool &F;
        ~TFin() { F = false; }
    } fin{FUpdatingControls};
    const int cycle = CycleChoisi();
    RemplirSemaines(cycle, PlanVisite::SemaineDansCycle(FData.ReferenceDate,
                                                        PlanVisite::DebutSemaine(FdtDebut->Date()), cycle));
}

// The start date is the origin of the week count, so moving it calls for the same computation as a
// new cycle.
void TVisiteModalDialog::dtDebutChange() {
    cbCycleChange();
}

// The field follows the box even while the code fills the controls, so that line comes before the
// flag test. A date is proposed only when the user ticks the box.
void TVisiteModalDialog::chkDateFinChange() {
    FdtFin->setEnabled(FchkDateFin->isChecked());
    if (FUpdatingControls)
        return;
    // Keeps an end date that is already there; otherwise proposes one three months after the
    // start.
    if (FchkDateFin->isChecked() && FdtFin->IsNull() && !FdtDebut->IsNull())
        FdtFin->SetDate(PlanVisite::AjouterMois(FdtDebut->Date(), 3));
}

// The first callback gives the form its id, the second reads the id back from the same parameters.
// The local is captured by reference, so both have to run before execute returns; if the second
// does not run, the answer is the empty GUID.
TGUID TVisiteModalDialog::OuvrirTournee(const TGUID &AId) {
    TGUID enregistree;
    Formes().execute(
        FormeClasseOf<TFoKvFicheProspects>(), [&](TCustomInfoParams &p) { p.SetId(AId); },
        [&](TCustomInfoParams &p) { enregistree = p.Id(); });
    return enregistree;
}

// The list is reloaded after the form, so that a new tour appears in it and is selected by the id
// it received. An empty id leaves nothing selected.
void TVisiteModalDialog::btAddProspectClick() {
    ChargerTournees(OuvrirTournee(TGUID::Empty()));
}

// With no tour selected this acts like the "+" button. Otherwise the id is already known, so the
// answer of OuvrirTournee is not needed, and the reload shows a changed name with the same tour
// selected.
void TVisiteModalDialog::btEditProspectClick() {
    const TGUID id = GuidSelectionne(FcbProspect);
    if (id.IsEmpty()) {
        btAddProspectClick();
        return;
    }
    OuvrirTournee(id);
    ChargerTournees(id);
}

// Returns void, which lets btValiderClick leave with "return Refuser(...)" and keep the dialog
// open. The focus goes only to an enabled control.
void TVisiteModalDialog::Refuser(const QString &AMessage, QWidget *AFocus) {
    Prompts::ShowError(AMessage);
    if (AFocus && AFocus->isEnabled())
        AFocus->setFocus();
}

// Checks the user, the tour, the start and the end in that order and stops at the first failure.
// FData is written only after the last check, so Data() does not expose half-checked input.
void TVisiteModalDialog::btValiderClick() {
    const TGUID utilisateur = GuidSelectionne(FcbUtilisateur);
    if (utilisateur.IsEmpty())
        return Refuser(QStringLiteral("Veuillez sélectionner un commercial / utilisateur."), FcbUtilisateur);
    const TGUID tournee = GuidSelectionne(FcbProspect);
    if (tournee.IsEmpty())
        return Refuser(QStringLiteral("Veuillez sélectionner une tournée de prospection."), FcbProspect);
    // A blank name is not refused: it takes the same default as in ChargerPlanExistant.
    QString nom = FedNomPlan->text().trimmed();
    if (nom.isEmpty())
        nom = QStringLiteral("Plan ") + FcbUtilisateur->currentText();
    if (FdtDebut->IsNull())
        return Refuser(QStringLiteral("Veuillez renseigner la date de début du plan."), FdtDebut);
    const TDateTime debut = PlanVisite::Jour(FdtDebut->Date());
    // A ticked box with an empty date counts as a plan without end. The end is then stored as 0,
    // which has a meaning only together with HasDateFin.
    const bool aFin = FchkDateFin->isChecked() && !FdtFin->IsNull();
    const TDateTime fin = aFin ? PlanVisite::Jour(FdtFin->Date()) : 0;
    // Equal dates pass, so a plan may start and end on the same day.
    if (aFin && fin < debut)
        return Refuser(QStringLiteral("La date de fin doit être postérieure ou égale à la date de début."),
                       FdtFin);
    const int cycle = CycleChoisi();
    FData.UtilisateurId = utilisateur;
    FData.CodeProspecId = tournee;
    FData.PlanNom = nom;
    FData.CycleSemaines = cycle;
    const int semaine = FcbSemaineCycle->currentIndex() + 1;
    // Keeps the week within 1 to the cycle length. With no selection the index is -1, which gives
    // 0 and so week 1; the weekday below is bounded to 1 to 7 in the same way.
    FData.SemaineCycle = semaine < 1 || semaine > cycle ? 1 : semaine;
    const int jour = FcbJourSemaine->currentIndex() + 1;
    FData.JourSemaine = jour < 1 || jour > 7 ? 1 : jour;
    FData.DateDebut = debut;
    FData.HasDateFin = aFin;
    FData.DateFin = fin;
    accept();
}

// ---------------------------------------------------------------------------------------------
// Frame

QColor TFrPlanifProspecVente::CouleurSemaine(int ASemaine) {
    // One colour for each week of the longest cycle offered, so that weeks can be told apart on
    // the schedule. Week 1 and any value outside 2 to 4 take the default.
    switch (ASemaine) {
    case 2:
        return QColor(104, 200, 120);
    case 3:
        return QColor(240, 176, 88);
    case 4:
        return QColor(216, 136, 184);
    default:
        return QColor(88, 168, 232);
    }
}

TFrPlanifProspecVente::TFrPlanifProspecVente(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TPlainifProspecVenteInfoParams>()) {
    Construire();
}

TFrPlanifProspecVente::~TFrPlanifProspecVente() = default;

void TFrPlanifProspecVente::Construire() {
    FScheduler = new TScheduler(this);
    FScheduler->setObjectName(QStringLiteral("planificateur"));
    FScheduler->Storage().SetCustomFieldNames(NomsChamps());
    // The events do not hold copies of their custom fields: this finds the slot by the row that
    // ChargerVisites gave the event. FCreneaux therefore has to keep its order for as long as
    // those events exist.
    FScheduler->Storage().SetCustomFieldSource(
        [this](qint64 ARow, int AChamp) { return ValeurChamp(FCreneaux[size_t(ARow)], AChamp); });
    FScheduler->SetView(TSchedulerView::Week);
    FScheduler->SetGroupBy(TSchedulerGroupBy::Resource);
    FScheduler->OnBeforeEditing = [this](const TSchedulerOccurrence *o, bool &allow) {
        // The refusal is set before the work starts, so the scheduler's built-in editor stays out
        // whatever the action does. The handler's own answer goes to a local and is dropped.
        allow = false;
        // The pointer may be null, which later means a new visit. The copy gives the action its
        // own occurrence, independent of the one the scheduler passed in.
        const std::optional<TSchedulerOccurrence> copie =
            o ? std::optional<TSchedulerOccurrence>(*o) : std::nullopt;
        TraiterAction([this, copie] {
            bool a = false;
            planificateurBeforeEditing(copie ? &*copie : nullptr, a);
        });
    };
    FScheduler->OnBeforeDeleting = [this](const TSchedulerOccurrence &o, bool &allow) {
        // Refused here even when the deletion goes through: the event leaves the screen with the
        // reload that follows.
        allow = false;
        TraiterAction([this, o] {
            bool a = false;
            planificateurBeforeDeleting(o, a);
        });
    };
    FScheduler->OnAfterDragEvent = [this](const TSchedulerOccurrence &o, TDateTime t, const QString &r,
                                          bool &accept) {
        // The scheduler's own move is refused. An accepted drop becomes a write to the database,
        // and the event changes place when the visits are read again.
        accept = false;
        TraiterAction([this, o, t, r] {
            bool a = false;
            planificateurAfterDragEvent(o, t, r, a);
        });
    };
    ConstruireBarres();
    // The base layout area is not used by this frame, so it is hidden and the scheduler takes the
    // free space.
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        LayoutBase()->hide();
        box->addWidget(FScheduler, 1);
    }
}

void TFrPlanifProspecVente::ConstruireBarres() {
    FBarManager = new TBarManager(this, QStringLiteral("dxBarManager"));
    // Creates a button and adds it to a bar. The click closure holds AClic by value, because it
    // outlives this function and its parameters.
    auto bouton = [this](TBar *ABarre, const char *ANom, const char *ACaption, const char *AHint,
                         std::function<void()> AClic, bool AGroupe = false) {
        auto *b = new TBarButton(FBarManager, QLatin1String(ANom));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        b->OnClick = [AClic](QObject *) { TraiterAction(AClic); };
        ABarre->AddItem(b, AGroupe);
        return b;
    };
    TScheduler *s = FScheduler;
    TBar *prospection = FBarManager->AddBar(QStringLiteral("Prospection"), QStringLiteral("Prospection"));
    bouton(prospection, "btActualiserPlanif", "Actualiser", "Actualiser la planification",
           [this] { ChargerPlanning(); });
    bouton(prospection, "btGererProspects", "Gérer les prospections",
           "Ouvrir la liste des tournées de prospection", [this] { btGererProspectsClick(); });
    bouton(prospection, "btNouvelleProspection", "Nouvelle prospection",
           "Créer une nouvelle tournée de prospection", [this] { btNouvelleProspectionClick(); });
    TBar *visites = FBarManager->AddBar(QStringLiteral("Visites"), QStringLiteral("Visites"));
    bouton(visites, "dxSchedulerNewEvent", "Nouvelle visite", "Planifier une visite de prospection",
           [this] { dxSchedulerNewEventExecute(); });
    // Runs the same action as "Nouvelle visite", since the cycle is chosen in the dialog.
    bouton(visites, "dxSchedulerNewRecurringEvent", "Planifier un cycle", "Planifier une visite cyclique",
           [this] { dxSchedulerNewEventExecute(); });
    bouton(visites, "btModifierVisite", "Modifier", "Modifier la visite sélectionnée",
           [this] { btModifierVisiteClick(); });
    bouton(visites, "btSupprimerVisite", "Supprimer", "Supprimer la visite sélectionnée",
           [this] { btSupprimerVisiteClick(); });
    TBar *navigation = FBarManager->AddBar(QStringLiteral("Navigation"), QStringLiteral("Navigation"));
    bouton(navigation, "dxSchedulerGoBackward", "Précédent", "Période précédente", [s] { s->GoBackward(); });
    bouton(navigation, "dxSchedulerGoForward", "Suivant", "Période suivante", [s] { s->GoForward(); });
    bouton(navigation, "dxSchedulerGoToToday", "Aujourd'hui", "Aller à aujourd'hui", [s] { s->GoToToday(); });
    // The field opens on the scheduler's selected day. Closing the dialog without OK leaves the
    // view where it was.
    bouton(navigation, "dxSchedulerGoToDate", "Aller à la date", "Aller à une date", [this, s] {
        QDateEdit *e = nullptr;
        QDialog d(this);
        d.setWindowTitle(QStringLiteral("Aller à la date"));
        auto *l = new QVBoxLayout(&d);
        e = new QDateEdit(DateTime::ToQDate(s->SelectedStart()), &d);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        SaisieDate::Equiper(e);
        auto *ok = new QPushButton(QStringLiteral("OK"), &d);
        l->addWidget(e);
        l->addWidget(ok);
        connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
        if (d.exec() == QDialog::Accepted)
            s->GoToDate(DateTime::FromQDate(e->date()));
    });
    bouton(navigation, "dxSchedulerNextSevenDays", "7 prochains jours", "Afficher les sept prochains jours",
           [s] { s->ShowNextSevenDays(); });
    TBar *vues = FBarManager->AddBar(QStringLiteral("Arrange"), QStringLiteral("Arrange"));
    bouton(vues, "dxSchedulerDayView", "Jour", "Vue jour", [s] { s->SetView(TSchedulerView::Day); });
    bouton(vues, "dxSchedulerWorkWeekView", "Semaine de travail", "Vue semaine de travail",
           [s] { s->SetView(TSchedulerView::WorkWeek); });
    bouton(vues, "dxSchedulerWeekView", "Semaine", "Vue semaine", [s] { s->SetView(TSchedulerView::Week); });
    bouton(vues, "dxSchedulerMonthView", "Mois", "Vue mois", [s] { s->SetView(TSchedulerView::Month); });
    TBar *groupes = FBarManager->AddBar(QStringLiteral("Group By"), QStringLiteral("Group By"));
    bouton(groupes, "dxSchedulerGroupByNone", "Aucun groupe", "Ne pas grouper",
           [s] { s->SetGroupBy(TSchedulerGroupBy::None); });
    bouton(groupes, "dxSchedulerGroupByDate", "Par date", "Grouper par date",
           [s] { s->SetGroupBy(TSchedulerGroupBy::Date); });
    bouton(groupes, "dxSchedulerGroupByResource", "Par utilisateur", "Grouper par utilisateur",
           [s] { s->SetGroupBy(TSchedulerGroupBy::Resource); });
    TBar *impression = FBarManager->AddBar(QStringLiteral("Print"), QStringLiteral("Print"));
    bouton(impression, "dxSchedulerPrint", "Imprimer", "Imprimer la vue affichée", [s] { s->PrintDialog(); });
    bouton(impression, "dxSchedulerPrintPreview", "Aperçu", "Aperçu avant impression",
           [s] { s->PrintPreview(); });
    bouton(impression, "dxSchedulerPageSetup", "Mise en page", "Mise en page", [s] { s->PageSetup(); });

    // The bars in three rows above the scheduler, so that they fit a 1024-pixel screen.
    auto *conteneur = new QWidget(this);
    auto *lignes = new QVBoxLayout(conteneur);
    lignes->setContentsMargins(0, 0, 0, 0);
    lignes->setSpacing(0);
    for (const std::vector<TBar *> &rang :
         {std::vector<TBar *>{prospection, visites}, std::vector<TBar *>{navigation, impression},
          std::vector<TBar *>{vues, groupes}}) {
        auto *h = new QHBoxLayout;
        h->setSpacing(8);
        for (TBar *b : rang)
            h->addWidget(b->ToolBar());
        // The trailing stretch keeps the bars of a row together on the left.
        h->addStretch(1);
        lignes->addLayout(h);
    }
    // Index 0 puts the bars above whatever the layout already holds; Construire adds the scheduler
    // below them afterwards.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, conteneur);
}

void TFrPlanifProspecVente::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    {
        // The inner block ends the guard before SetModifiedByUser, which comes last so that the
        // frame does not start out marked as modified by its own loading.
        TResponseTimer mesure = BeginResponseTime(QStringLiteral("chargement"));
        const TDataChgGuard garde(CompteurDataChg());
        Actualiser(TGUID::Empty());
        mesure.Finish();
    }
    SetModifiedByUser(false);
}

// The id is ignored: the whole schedule is reloaded, not one record.
void TFrPlanifProspecVente::Actualiser(const TGUID &) {
    ChargerPlanning();
}

void TFrPlanifProspecVente::ActualiseGrille(THandleCodeEvent &AcodeEvent) {
    TFrBaseFiche::ActualiseGrille(AcodeEvent);
    ChargerVisites();
}

// The users come first, because the visit events refer to them through ResourceId.
void TFrPlanifProspecVente::ChargerPlanning() {
    ChargerRessources();
    ChargerVisites();
}

void TFrPlanifProspecVente::ChargerRessources() {
    FScheduler->BeginUpdateResources();
    // Pairs EndUpdateResources with the call above even if the query throws.
    struct TFin {
        TScheduler *S;
        ~TFin() { S->EndUpdateResources(); }
    } fin{FScheduler};
    FScheduler->ClearResources();
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlUtilisateurs), true);
    q->Execute();
    for (; !q->Eof(); q->Next()) {
        TSchedulerResource r;
        // Has to be the same text form as the ResourceId that ChargerVisites writes, since this
        // text links an event to its user.
        r.Id = TexteGuidPlateforme(q->AsUuid(QStringLiteral("id")));
        r.Name = q->AsString(QStringLiteral("libelle")).trimmed();
        // Every user gets a working week from Sunday to Thursday, which leaves Friday and Saturday
        // out.
        r.WorkDays = {sdSunday, sdMonday, sdTuesday, sdWednesday, sdThursday};
        r.Visible = true;
        FScheduler->AddResource(r);
    }
}

// Rebuilds every visit event from the stored slots inside one storage update, which the local
// destructor closes on failure too. Events and FCreneaux are emptied and refilled together,
// because each event refers to its slot by position.
void TFrPlanifProspecVente::ChargerVisites() {
    TSchedulerStorage &st = FScheduler->Storage();
    st.BeginUpdate();
    struct TFin {
        TSchedulerStorage &S;
        ~TFin() { S.EndUpdate(); }
    } fin{st};
    // The events go only once the statement ran: on a failure the schedule keeps those it shows.
    bool vide = true;
    auto viderUneFois = [&] {
        if (vide) {
            // The events go before the slots they read their custom fields from.
            st.Clear();
            FCreneaux.clear();
        }
        vide = false;
    };
    // The users recur from slot to slot: their texts are made once.
    QHash<TCleGuid, QString> textes;
    // Answers a reference into the hash, to be copied at once: a later insertion may move the
    // entries.
    auto texte = [&](const TGUID &AId) -> const QString & {
        auto it = textes.constFind(TCleGuid{AId});
        if (it == textes.constEnd())
            it = textes.insert(TCleGuid{AId}, TexteGuidPlateforme(AId));
        return *it;
    };
    // So do the captions: a tour in a given week of a given cycle reads the same on every plan.
    QHash<TCleGuid, QString> legendes;
    auto legende = [&](const TCreneauVisite &c) -> const QString & {
        // A weekly visit has no week to tell apart, so its caption is the tour's name alone.
        // Otherwise the key joins tour, week and cycle, which keeps week 2 of 2 apart from week 2
        // of 4.
        if (c.Cycle < 2)
            return c.ProspecNom;
        const TCleGuid cle{c.ProspecId, c.Semaine, c.Cycle};
        auto it = legendes.constFind(cle);
        if (it == legendes.constEnd())
            it = legendes.insert(cle, PlanVisite::Legende(c.ProspecNom, c.Semaine, c.Cycle));
        return *it;
    };
    PlanVisite::ParcourirCreneaux(*GetFactDatabase(), [&](const TCreneauVisite &c) {
        viderUneFois();
        // A slot without a first occurrence gets no event and no place in FCreneaux, so the rows
        // count only the slots that are shown.
        TDateTime premiere = 0;
        if (!PlanVisite::PremiereOccurrence(c, premiere))
            return;
        TSchedulerEvent *e = st.CreateEvent();
        e->ResourceId = texte(c.UtilisateurId);
        e->Caption = legende(c);
        e->Location = c.PlanNom;
        e->Message = c.ProspecObs;
        e->AllDay = true;
        e->Start = premiere;
        // Date-times count in days, so adding 1 makes the event last exactly one day.
        e->Finish = premiere + 1;
        e->EventType = TSchedulerEventType::Pattern;
        e->LabelColor = CouleurSemaine(c.Semaine);
        // The repetition step is the length of the cycle in weeks: 2 brings the visit back every
        // second week.
        e->Recurrence.Periodicity = c.Cycle;
        e->Recurrence.Day = JourPlateforme(c.Jour);
        // A plan with an end has a count of 0 and is bounded by Finish; an open one has -1 and no
        // finish date.
        e->Recurrence.OccurrenceCount = c.HasFin ? 0 : -1;
        e->Recurrence.Finish = c.HasFin ? c.Fin : 0;
        // The custom fields are read from the slot when asked (ValeurChamp).
        e->SetCustomFieldRow(qint64(FCreneaux.size()));
        // The row set just above is the size before this line, hence the index the slot receives
        // here. The slot is stored before Post, so the event's fields can be read as soon as the
        // storage has it.
        FCreneaux.push_back(c);
        st.Post(e);
    });
    // Needed when the query returned no slot at all: the callback never ran, and the old events
    // still have to go. After at least one slot it does nothing.
    viderUneFois();
}

// Takes the selected resource, then the first one, and answers the empty GUID when the schedule
// has no resource.
TGUID TFrPlanifProspecVente::UtilisateurCourant() const {
    const TGUID choisi = GuidDe(FScheduler->SelectedResourceId());
    if (!choisi.IsEmpty())
        return choisi;
    return FScheduler->ResourceCount() > 0 ? GuidDe(FScheduler->Resource(0).Id) : TGUID::Empty();
}

QString TFrPlanifProspecVente::TexteChamp(const TSchedulerOccurrence &AOccurrence, const QString &ANom) {
    // An occurrence carries the fields of the event it repeats.
    if (!AOccurrence.Pattern)
        return {};
    const QVariant v = AOccurrence.Pattern->CustomField(ANom);
    return Vide(v) ? QString() : v.toString().trimmed();
}

// A missing or non-numeric field gives ADefaut, because toInt fails on it; a stored 0 is returned
// as 0.
int TFrPlanifProspecVente::EntierChamp(const TSchedulerOccurrence &AOccurrence, const QString &ANom,
                                       int ADefaut) {
    bool ok = false;
    const int v = TexteChamp(AOccurrence, ANom).toInt(&ok);
    return ok ? v : ADefaut;
}

// Rebuilds the dialog's data from the custom fields of an occurrence. The slot id is the one field
// it cannot do without: if it is missing the answer is false and AData is untouched. The user,
// cycle, week, weekday and start date have fallbacks instead.
bool TFrPlanifProspecVente::LireVisite(const TSchedulerOccurrence *AOccurrence,
                                       TVisiteDialogData &AData) const {
    if (!AOccurrence || !AOccurrence->Pattern)
        return false;
    TGUID jour;
    if (!TryTextToGuid(TexteChamp(*AOccurrence, ChJour), jour) || jour.IsEmpty())
        return false;
    const TSchedulerOccurrence &o = *AOccurrence;
    TVisiteDialogData d;
    d.IsEdit = true;
    d.PlanVisiteId = GuidDe(TexteChamp(o, ChPlan));
    d.PlanVisiteJourId = jour;
    d.UtilisateurId = GuidDe(TexteChamp(o, ChUtilisateur));
    if (d.UtilisateurId.IsEmpty())
        d.UtilisateurId = UtilisateurCourant();
    d.CodeProspecId = GuidDe(TexteChamp(o, ChProspec));
    d.PlanNom = TexteChamp(o, ChNom);
    d.CycleSemaines = EntierChamp(o, ChCycle, 1);
    d.SemaineCycle = EntierChamp(o, ChSemaine, 1);
    // Without a stored weekday, the day of the occurrence itself is used.
    d.JourSemaine = EntierChamp(o, ChJourSemaine, PlanVisite::JourIso(o.Start));
    const QVariant debut = o.Pattern->CustomField(ChDebut);
    d.DateDebut = Vide(debut) ? PlanVisite::Jour(o.Start) : PlanVisite::Jour(debut.toDouble());
    const QVariant fin = o.Pattern->CustomField(ChFin);
    d.HasDateFin = !Vide(fin);
    d.DateFin = d.HasDateFin ? PlanVisite::Jour(fin.toDouble()) : 0;
    // The reference is the occurrence the user acted on, not the start of the plan: on the third
    // repetition the two dates differ.
    d.ReferenceDate = PlanVisite::Jour(o.Start);
    AData = d;
    return true;
}

TVisiteDialogData TFrPlanifProspecVente::NouvelleVisite() const {
    TVisiteDialogData d;
    d.UtilisateurId = UtilisateurCourant();
    TDateTime jour = PlanVisite::Jour(FScheduler->SelectedStart());
    // A scheduler without a usable selected date gives 0 or less, and today is taken instead.
    if (jour <= 0)
        jour = PlanVisite::Jour(DateTime::Today());
    // The plan starts on the chosen day and the weekday is derived from it, so the three values
    // agree when the dialog opens.
    d.ReferenceDate = d.DateDebut = jour;
    d.JourSemaine = PlanVisite::JourIso(jour);
    return d;
}

// AData changes only when the dialog is accepted; on cancel the caller's values stay as they were.
bool TFrPlanifProspecVente::EditerVisite(TVisiteDialogData &AData) {
    std::unique_ptr<TVisiteModalDialog> d(TVisiteModalDialog::CreateDialog(this, AData));
    if (d->exec() != QDialog::Accepted)
        return false;
    AData = d->Data();
    return true;
}

// ADroit is one bit of Attrib: the callers pass 1 to add, 2 to modify and 4 to delete. With Attrib
// at 5, adding and deleting pass and modifying is refused, since 5 & 2 is 0. A read-only frame
// refuses whatever the bits say. The message is shown here, so callers just return.
bool TFrPlanifProspecVente::Autorise(int ADroit, const QString &AAction) {
    const TPlainifProspecVenteInfoParams *p = InfoParams();
    if (!p->IsAlwaysReadOnly() && (p->Autorisation().Attrib & ADroit))
        return true;
    Prompts::ShowInformation(QStringLiteral("Vous n'avez pas l'autorisation de %1.").arg(AAction));
    return false;
}

bool TFrPlanifProspecVente::EnregistrerVisite(TVisiteDialogData &AData) {
    return PlanVisite::EnregistrerVisite(*GetFactDatabase(), AData);
}

// The right is tested before the question, so that a user who may not delete is not asked to
// confirm. A missing slot id, a refusal and a "no" all answer false, and the callers then skip the
// reload.
bool TFrPlanifProspecVente::SupprimerVisite(const TSchedulerOccurrence &AOccurrence) {
    const TGUID jour = GuidDe(TexteChamp(AOccurrence, ChJour));
    if (jour.IsEmpty())
        return false;
    if (!Autorise(4, QStringLiteral("supprimer une visite")))
        return false;
    if (Prompts::Confirm(QStringLiteral("Confirmez-vous la suppression de cette visite planifiée ?")) !=
        TPromptResult::Yes)
        return false;
    return PlanVisite::SupprimerVisite(*GetFactDatabase(), jour, GuidDe(TexteChamp(AOccurrence, ChPlan)));
}

void TFrPlanifProspecVente::EditerEtEnregistrer(TVisiteDialogData AData) {
    // A new slot needs the right to add, a change the right to modify; asked before the dialog.
    if (!(AData.IsEdit ? Autorise(2, QStringLiteral("modifier une visite"))
                       : Autorise(1, QStringLiteral("planifier une visite"))))
        return;
    // Cancelling the dialog writes nothing, and a save that answers false leaves the schedule as
    // displayed.
    if (EditerVisite(AData) && EnregistrerVisite(AData))
        ChargerVisites();
}

void TFrPlanifProspecVente::planificateurBeforeEditing(const TSchedulerOccurrence *AOccurrence, bool &Allow) {
    Allow = false;
    TVisiteDialogData d;
    // A null occurrence, or one without a slot id, is taken as a request for a new visit at the
    // selected place.
    if (!LireVisite(AOccurrence, d))
        d = NouvelleVisite();
    EditerEtEnregistrer(d);
}

void TFrPlanifProspecVente::planificateurBeforeDeleting(const TSchedulerOccurrence &AOccurrence,
                                                        bool &Allow) {
    Allow = false;
    if (SupprimerVisite(AOccurrence))
        ChargerVisites();
}

// Translates a drop into a weekday, a week of the cycle and possibly another user. The plan's
// name, cycle, start and end are sent back as they were read.
void TFrPlanifProspecVente::planificateurAfterDragEvent(const TSchedulerOccurrence &AOccurrence,
                                                        TDateTime ANewStart, const QString &ANewResource,
                                                        bool &Accept) {
    Accept = false;
    TVisiteDialogData d;
    if (FScheduler->SelectedEventCount() == 0 || !LireVisite(&AOccurrence, d))
        return;
    if (!Autorise(2, QStringLiteral("déplacer une visite")))
        return;
    const TDateTime t = PlanVisite::Jour(ANewStart);
    d.JourSemaine = PlanVisite::JourIso(t);
    // The week comes from the new day, counted from the week in which the plan starts, as in
    // cbCycleChange.
    d.SemaineCycle = PlanVisite::SemaineDansCycle(t, PlanVisite::DebutSemaine(d.DateDebut), d.CycleSemaines);
    const TGUID utilisateur = GuidDe(ANewResource);
    // A drop whose resource gives no readable id keeps the current user.
    if (!utilisateur.IsEmpty())
        d.UtilisateurId = utilisateur;
    if (EnregistrerVisite(d))
        ChargerVisites();
}

void TFrPlanifProspecVente::dxSchedulerNewEventExecute() {
    EditerEtEnregistrer(NouvelleVisite());
}

// With nothing selected, or a selection that cannot be read, this opens a new visit, whereas the
// delete button asks for a selection.
void TFrPlanifProspecVente::btModifierVisiteClick() {
    TVisiteDialogData d;
    if (FScheduler->SelectedEventCount() == 0) {
        d = NouvelleVisite();
    } else {
        const TSchedulerOccurrence o = FScheduler->SelectedEvent(0);
        if (!LireVisite(&o, d))
            d = NouvelleVisite();
    }
    EditerEtEnregistrer(d);
}

void TFrPlanifProspecVente::btSupprimerVisiteClick() {
    if (FScheduler->SelectedEventCount() == 0) {
        Prompts::ShowInformation(QStringLiteral("Veuillez sélectionner une visite à supprimer."));
        return;
    }
    if (SupprimerVisite(FScheduler->SelectedEvent(0)))
        ChargerVisites();
}

void TFrPlanifProspecVente::btGererProspectsClick() {
    Formes().execute(FormeClasseOf<TFoKvListeProspects>());
}

void TFrPlanifProspecVente::btNouvelleProspectionClick() {
    // The empty id opens the form on a new tour, as OuvrirTournee does for the dialog's "+"
    // button.
    Formes().execute(FormeClasseOf<TFoKvFicheProspects>(),
                     [](TCustomInfoParams &p) { p.SetId(TGUID::Empty()); });
    ChargerVisites();
}

// ---------------------------------------------------------------------------------------------
// Window

TFoPlanifprospectVente::TFoPlanifprospectVente(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Planificateur de visite clients"));
    resize(TailleDansEcran(QSize(1445, 800)));
}

TFrBaseFicheClass TFoPlanifprospectVente::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrPlanifProspecVente>();
}

namespace {
// Registers the window with its parameters class, whose constructor looks up the access rights
// that Autorise tests later.
const TInscription gInscription([] {
    InscrireFenetre("{771D6A51-1BE7-4180-AE8E-6D9EF89625F4}", FormeClasseOf<TFoPlanifprospectVente>(),
                    InfoParamsClassOf<TPlainifProspecVenteInfoParams>(), true);
});
} // namespace
