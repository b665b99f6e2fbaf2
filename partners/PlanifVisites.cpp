/*
 * Keeps visit plans and their weekly slots in PostgreSQL and works out the days on which a slot
 * falls. Date helpers reduce everything to whole days counted from the plan's anchor, the Monday
 * of the week it starts in, and the schedule is computed from that anchor, the cycle, the week and
 * the weekday. Reads join live plans, slots and tours. Saving and removing a visit each run in one
 * transaction, so a plan and its slots change together or not at all. Slots are removed by setting
 * datesuppression, and a removed row can later be taken back into use.
 */
#include "partners/PlanifVisites.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/scheduler/SchedulerRecurrence.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ParcourirCreneaux reads these columns by position, 0 to 12, so a column added or moved here has
// to be moved there too. The inner joins leave out a plan with no live slot and a slot whose tour
// is deleted.
const char *const SqlCreneaux =
    "SELECT p.id AS plan_visite_id, p.utilisateur_id, p.nom AS plan_nom, p.cycle_semaines, p.date_debut,\r\n"
    "  p.date_fin, p.date_ancrage, j.id AS plan_visite_jour_id, j.semaine_cycle, j.jour_semaine,\r\n"
    "  j.codeprospec_id, pv.nom AS prospec_nom, COALESCE(pv.observation, '') AS prospec_obs\r\n"
    "FROM PLAN_VISITE p\r\n"
    "JOIN PLAN_VISITE_JOUR j ON j.plan_visite_id = p.id AND j.datesuppression IS NULL\r\n"
    "JOIN PROSPECVENTE pv ON pv.id = j.codeprospec_id AND pv.datesuppression IS NULL\r\n"
    "WHERE p.actif = TRUE AND p.datesuppression IS NULL\r\n"
    "ORDER BY p.date_debut, j.semaine_cycle, j.jour_semaine";

// The newest start comes first, and PlanCouvrant relies on it: when several plans cover a day, the
// first match is the one that started last.
const char *const SqlPlansActifs =
    "SELECT id, nom, cycle_semaines, date_debut, date_fin, date_ancrage, actif\r\n"
    "FROM PLAN_VISITE\r\n"
    "WHERE utilisateur_id = :utilisateur_id\r\n"
    "  AND actif = TRUE\r\n"
    "  AND datesuppression IS NULL\r\n"
    "ORDER BY date_debut DESC";

// The plan stays active and keeps its slots; it merely ends earlier, so its past visits still
// show.
const char *const SqlFermerPlan = "UPDATE PLAN_VISITE SET date_fin = :date_fin,\r\n"
                                  "  datemodif = CURRENT_TIMESTAMP\r\n"
                                  "WHERE id = :id";

// An inactive plan drops out of both the schedule and the list of active plans, yet neither it nor
// its slots are marked deleted.
const char *const SqlDesactiverPlan = "UPDATE PLAN_VISITE SET actif = FALSE,\r\n"
                                      "  datemodif = CURRENT_TIMESTAMP\r\n"
                                      "WHERE id = :id";

// Shortening a cycle leaves weeks that no longer exist: going from 4 weeks to 2 removes the slots
// of weeks 3 and 4.
const char *const SqlSupprimerSemaines =
    "UPDATE PLAN_VISITE_JOUR SET datesuppression = CURRENT_TIMESTAMP, datemodif = CURRENT_TIMESTAMP\r\n"
    "WHERE plan_visite_id = :plan_visite_id\r\n"
    "  AND semaine_cycle > :cycle_semaines\r\n"
    "  AND datesuppression IS NULL";

const char *const SqlMajPlan =
    "UPDATE PLAN_VISITE SET utilisateur_id = :utilisateur_id, nom = :nom, cycle_semaines = "
    ":cycle_semaines,\r\n"
    "  date_debut = :date_debut, date_fin = :date_fin, date_ancrage = :date_ancrage,\r\n"
    "  datemodif = CURRENT_TIMESTAMP\r\n"
    "WHERE id = :id";

// The creator (iduser_id) is the session's user, set by the table's trigger, which refuses the
// row when the connection has none.
const char *const SqlAjoutPlan =
    "INSERT INTO PLAN_VISITE (utilisateur_id, nom, cycle_semaines, date_debut, date_fin, date_ancrage, "
    "actif)\r\n"
    "VALUES (:utilisateur_id, :nom, :cycle_semaines, :date_debut, :date_fin, :date_ancrage, TRUE)\r\n"
    "RETURNING id";

// Deleted rows are searched too, so a slot filled again reuses its old row instead of gaining
// another. TRUE sorts first in descending order, hence a live row wins over a deleted one, and
// among equals the latest created wins.
const char *const SqlCreneau = "SELECT id\r\n"
                               "FROM PLAN_VISITE_JOUR\r\n"
                               "WHERE plan_visite_id = :plan_visite_id\r\n"
                               "  AND semaine_cycle = :semaine_cycle\r\n"
                               "  AND jour_semaine = :jour_semaine\r\n"
                               "ORDER BY (datesuppression IS NULL) DESC, datecreation DESC\r\n"
                               "LIMIT 1";

const char *const SqlSupprimerCreneau =
    "UPDATE PLAN_VISITE_JOUR SET datesuppression = CURRENT_TIMESTAMP, datemodif = CURRENT_TIMESTAMP\r\n"
    "WHERE id = :id";

// Clearing datesuppression is what brings a deleted row back; EnregistrerVisite depends on it both
// when it reuses a row and when its own clean-up of weeks has just deleted the one being edited.
const char *const SqlMajCreneau =
    "UPDATE PLAN_VISITE_JOUR SET plan_visite_id = :plan_visite_id, semaine_cycle = :semaine_cycle,\r\n"
    "  jour_semaine = :jour_semaine, codeprospec_id = :codeprospec_id, datesuppression = NULL,\r\n"
    "  datemodif = CURRENT_TIMESTAMP\r\n"
    "WHERE id = :id";

const char *const SqlAjoutCreneau =
    "INSERT INTO PLAN_VISITE_JOUR (plan_visite_id, semaine_cycle, jour_semaine, codeprospec_id)\r\n"
    "VALUES (:plan_visite_id, :semaine_cycle, :jour_semaine, :codeprospec_id)\r\n"
    "RETURNING id";

// COUNT yields a bigint; the cast matches the AsInt32 that reads it.
const char *const SqlCreneauxVivants = "SELECT COUNT(*)::integer AS nb\r\n"
                                       "FROM PLAN_VISITE_JOUR\r\n"
                                       "WHERE plan_visite_id = :plan_visite_id\r\n"
                                       "  AND datesuppression IS NULL";

const char *const SqlCloturerPlan = "UPDATE PLAN_VISITE SET actif = FALSE,\r\n"
                                    "  datesuppression = CURRENT_TIMESTAMP,\r\n"
                                    "  datemodif = CURRENT_TIMESTAMP\r\n"
                                    "WHERE id = :id";

std::unique_ptr<TKvPgSql> Requete(TKvPgDataBase &ADb, const char *ASql, bool AEcriture) {
    return AEcriture ? TKvPgSql::CreateWrite(&ADb, QString::fromLatin1(ASql))
                     : TKvPgSql::CreateRead(&ADb, QString::fromLatin1(ASql));
}

TKvPgParam *P(TKvPgSql &AQ, const char *ANom) {
    return AQ.ParamByName(QLatin1String(ANom));
}

// A null date becomes 0, which is also a real day, so an optional end date must be tested through
// HasFin and not by its value.
TDateTime DateOuZero(const TKvPgSql &AQ, const char *AChamp) {
    const QString champ = QLatin1String(AChamp);
    return AQ.AsIsNull(champ) ? 0 : PlanVisite::Jour(AQ.AsDateTime(champ));
}

void RecrireCreneau(TKvPgDataBase &ADb, const TGUID &AId, const TGUID &APlan,
                    const TVisiteDialogData &AData) {
    auto q = Requete(ADb, SqlMajCreneau, true);
    P(*q, "plan_visite_id")->SetAsGuid(APlan);
    P(*q, "semaine_cycle")->SetAsInteger(AData.SemaineCycle);
    P(*q, "jour_semaine")->SetAsInteger(AData.JourSemaine);
    P(*q, "codeprospec_id")->SetAsGuid(AData.CodeProspecId);
    P(*q, "id")->SetAsGuid(AId);
    q->Execute();
}

// A slot's values within range: cycle at least 1, week 1..4, weekday 1..7 (else 1).
int CycleValide(int ACycle) {
    return ACycle < 1 ? 1 : ACycle;
}
int SemaineValide(int ASemaine) {
    return ASemaine < 1 || ASemaine > 4 ? 1 : ASemaine;
}
int JourValide(int AJour) {
    return AJour < 1 || AJour > 7 ? 1 : AJour;
}

void SupprimerCreneau(TKvPgDataBase &ADb, const TGUID &AId) {
    auto q = Requete(ADb, SqlSupprimerCreneau, true);
    P(*q, "id")->SetAsGuid(AId);
    q->Execute();
}

} // namespace

// Hashes the fields alone, so equal keys hash alike. The first half of the GUID is packed into 64
// bits and multiplied before the rest is mixed in: * binds tighter than ^. The shifts and the
// second multiplication then spread the high bits into the low ones.
size_t qHash(const TCleGuid &ACle, size_t ASeed) noexcept {
    quint64 fin = 0;
    std::memcpy(&fin, ACle.Id.D4, sizeof fin);
    quint64 x = (quint64(ACle.Id.D1) | (quint64(ACle.Id.D2) << 32) | (quint64(ACle.Id.D3) << 48)) *
                    0x9E3779B97F4A7C15ull ^
                fin ^ (quint64(quint32(ACle.A)) << 32 | quint32(ACle.B));
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return size_t(x) ^ ASeed;
}

namespace PlanVisite {

// The whole part of a date is the day and the fraction the time. Rounding down, not towards zero,
// also holds before day 0: -0.25 gives -1.
TDateTime Jour(TDateTime ADate) {
    return std::floor(ADate);
}

int JourIso(TDateTime ADate) {
    // Day 0 (1899-12-30) was a Saturday.
    const long long d = static_cast<long long>(Jour(ADate));
    // Monday is 1 and Sunday 7. Day 0 gives 5 + 1 = 6, a Saturday. The second + 7 and % 7 are for
    // dates before day 0, where % may be negative: day -6 gives -1, then 6, then 7, a Sunday.
    return int(((d + 5) % 7 + 7) % 7) + 1;
}

// The Monday on or before the date: a Thursday is weekday 4, so three days are taken off.
TDateTime DebutSemaine(TDateTime ADate) {
    return Jour(ADate) - (JourIso(ADate) - 1);
}

// Weeks are counted from the anchor and wrap at the cycle. Seventeen days after it, two full weeks
// have passed: week 3 of a 4-week cycle, but week 1 of a 2-week one, since 2 % 2 is 0. The anchor
// has to be a Monday for the number to change on Mondays.
int SemaineDansCycle(TDateTime AReference, TDateTime AAncrage, int ACycle) {
    if (ACycle <= 1)
        return 1;
    const long long d = static_cast<long long>(Jour(AReference) - Jour(AAncrage));
    // Before the anchor the division would give zero or negative weeks, so these dates count as
    // week 1.
    if (d < 0)
        return 1;
    return int((d / 7) % ACycle) + 1;
}

// The time of day is dropped. Qt keeps the result within the target month: 31 January plus one
// month is the last day of February.
TDateTime AjouterMois(TDateTime ADate, int AMois) {
    return DateTime::FromQDate(DateTime::ToQDate(Jour(ADate)).addMonths(AMois));
}

void Normaliser(TCreneauVisite &ACreneau) {
    ACreneau.Cycle = CycleValide(ACreneau.Cycle);
    ACreneau.Semaine = SemaineValide(ACreneau.Semaine);
    ACreneau.Jour = JourValide(ACreneau.Jour);
}

// Finds the slot's first day on or after the plan's start. False means the plan ends before the
// slot ever comes round, and APremiere is then left untouched.
bool PremiereOccurrence(const TCreneauVisite &ACreneau, TDateTime &APremiere) {
    // The values brought within range as Normaliser does, without copying the slot's texts.
    const TCreneauVisite &c = ACreneau;
    const int cycle = CycleValide(c.Cycle);
    const int semaine = SemaineValide(c.Semaine);
    const int jour = JourValide(c.Jour);
    const TDateTime debut = Jour(c.Debut);
    // The slot's day in the first cycle, counted from the anchor: week 2, Wednesday is 7 + 2 = 9
    // days after it. This may fall before the start when the plan begins in mid-week.
    TDateTime premiere = Jour(c.Ancrage) + (semaine - 1) * 7 + (jour - 1);
    if (debut > premiere) {
        // Whole cycles at once: the same day the step-by-step walk reaches.
        const double pas = cycle * 7.0;
        // Steps are whole cycles so that week and weekday are kept. With a 2-week cycle, a slot at
        // anchor + 9 and a start at anchor + 10, ceil(1 / 14) is 1 and the first visit falls at
        // anchor + 23, again the Wednesday of week 2.
        premiere += std::ceil((debut - premiere) / pas) * pas;
    }
    // The end date is included: a first visit on that very day still counts.
    if (c.HasFin && premiere > Jour(c.Fin))
        return false;
    APremiere = premiere;
    return true;
}

// The week is shown only when the cycle has several: a tour "Nord" in week 2 of 4 reads "Nord
// (S2/4)", and just "Nord" in a weekly plan.
QString Legende(const QString &ANomTournee, int ASemaine, int ACycle) {
    if (ACycle < 2)
        return ANomTournee;
    return QStringLiteral("%1 (S%2/%3)").arg(ANomTournee).arg(ASemaine).arg(ACycle);
}

std::vector<TDateTime> Occurrences(const TCreneauVisite &ACreneau, TDateTime ADu, TDateTime AAu) {
    TDateTime premiere = 0;
    if (!PremiereOccurrence(ACreneau, premiere))
        return {};
    // The first day already carries week and weekday, so the recurrence only needs a step in days:
    // 14 for a 2-week cycle. The lower bound of 1 matches CycleValide, for slots that did not go
    // through Normaliser.
    return SchedulerRecurrence::Occurrences(premiere, std::max(1, ACreneau.Cycle) * 7, ACreneau.HasFin,
                                            ACreneau.Fin, -1, ADu, AAu);
}

QString RequeteCreneaux() {
    return QString::fromLatin1(SqlCreneaux);
}

void ParcourirCreneaux(TKvPgDataBase &ADb, const std::function<void(const TCreneauVisite &)> &AVisiter) {
    auto q = Requete(ADb, SqlCreneaux, false);
    q->Execute();
    // A plan's name comes back on each of its slots, a tour's name and observation on each of its
    // visits, and within one result the same id always brings the same texts: each is read once,
    // and the slots share that copy. The rows a caller keeps then hold a few hundred texts rather
    // than thousands.
    QHash<TCleGuid, QString> plans;
    QHash<TCleGuid, std::pair<QString, QString>> tournees;
    // One slot serves for all rows and every field is set again on each. The visitor gets a
    // reference to it, valid for the call only, and must copy what it keeps, as LireCreneaux does.
    TCreneauVisite c;
    for (; !q->Eof(); q->Next()) {
        c.PlanId = q->AsUuid(0);
        c.UtilisateurId = q->AsUuid(1);
        auto plan = plans.constFind(TCleGuid{c.PlanId});
        if (plan == plans.constEnd())
            plan = plans.insert(TCleGuid{c.PlanId}, q->AsString(2));
        c.PlanNom = *plan;
        c.Cycle = q->AsInt32(3);
        c.Debut = q->AsIsNull(4) ? 0 : Jour(q->AsDateTime(4));
        c.HasFin = !q->AsIsNull(5);
        c.Fin = c.HasFin ? Jour(q->AsDateTime(5)) : 0;
        c.Ancrage = q->AsIsNull(6) ? 0 : Jour(q->AsDateTime(6));
        c.JourId = q->AsUuid(7);
        c.Semaine = q->AsInt32(8);
        c.Jour = q->AsInt32(9);
        c.ProspecId = q->AsUuid(10);
        auto tournee = tournees.constFind(TCleGuid{c.ProspecId});
        if (tournee == tournees.constEnd())
            tournee = tournees.insert(TCleGuid{c.ProspecId}, {q->AsString(11), q->AsString(12)});
        c.ProspecNom = tournee->first;
        c.ProspecObs = tournee->second;
        // Visitors therefore get a cycle of at least 1, a week from 1 to 4 and a weekday from 1 to
        // 7, whatever the row holds.
        Normaliser(c);
        AVisiter(c);
    }
}

std::vector<TCreneauVisite> LireCreneaux(TKvPgDataBase &ADb) {
    std::vector<TCreneauVisite> r;
    r.reserve(1024);
    ParcourirCreneaux(ADb, [&](const TCreneauVisite &c) { r.push_back(c); });
    return r;
}

std::vector<TPlanExistant> PlansActifs(TKvPgDataBase &ADb, const TGUID &AUtilisateur) {
    std::vector<TPlanExistant> r;
    auto q = Requete(ADb, SqlPlansActifs, false);
    P(*q, "utilisateur_id")->SetAsGuid(AUtilisateur);
    q->Execute();
    for (; !q->Eof(); q->Next()) {
        TPlanExistant p;
        p.Id = q->AsUuid(QStringLiteral("id"));
        p.Nom = q->AsString(QStringLiteral("nom"));
        p.Cycle = q->AsInt32(QStringLiteral("cycle_semaines"));
        p.Debut = DateOuZero(*q, "date_debut");
        p.HasFin = !q->AsIsNull(QStringLiteral("date_fin"));
        p.Fin = DateOuZero(*q, "date_fin");
        p.Ancrage = DateOuZero(*q, "date_ancrage");
        r.push_back(std::move(p));
    }
    return r;
}

// Start and end days both count as covered, and a plan without an end covers everything from its
// start. APlan is written only when the result is true.
bool PlanCouvrant(TKvPgDataBase &ADb, const TGUID &AUtilisateur, TDateTime AReference, TPlanExistant &APlan) {
    if (AUtilisateur.IsEmpty())
        return false;
    const TDateTime ref = Jour(AReference);
    for (const TPlanExistant &p : PlansActifs(ADb, AUtilisateur)) {
        if (p.Debut <= ref && (!p.HasFin || p.Fin >= ref)) {
            APlan = p;
            return true;
        }
    }
    return false;
}

// Works in order: choose the plan to write, make room for its period among the user's other plans,
// write the plan, then write the slot. Name, cycle and dates belong to the plan, so saving one
// visit changes them for all the plan's slots.
bool EnregistrerVisite(TKvPgDataBase &ADb, TVisiteDialogData &AData) {
    // Week 1 is the calendar week the plan starts in, even from mid-week. Starting on a Wednesday
    // with a 2-week cycle, a Monday slot of week 1 first falls 12 days later. The anchor is worked
    // out again on each save, so moving the start to another week shifts the whole cycle.
    const TDateTime ancrage = DebutSemaine(AData.DateDebut);
    const TDateTime debut = Jour(AData.DateDebut);
    const TDateTime fin = AData.HasDateFin ? Jour(AData.DateFin) : 0;
    // A slot being edited always carries its id; without one it is written as a new slot.
    const bool edition = AData.IsEdit && !AData.PlanVisiteJourId.IsEmpty();

    TKvPgTransaction tr(ADb);
    const std::vector<TPlanExistant> plans = PlansActifs(ADb, AData.UtilisateurId);
    TGUID plan;
    // The plan being edited is kept only if it is still among the active plans of the user chosen.
    // When the visit goes to another user it is not found, and the search below goes on among that
    // user's plans.
    if (AData.IsEdit && !AData.PlanVisiteId.IsEmpty()) {
        for (const TPlanExistant &p : plans)
            if (p.Id == AData.PlanVisiteId)
                plan = p.Id;
    }
    if (plan.IsEmpty()) {
        // A plan of this user starting the same day is reused rather than doubled.
        for (const TPlanExistant &p : plans) {
            if (p.Debut == debut) {
                plan = p.Id;
                break;
            }
        }
    }

    // The user keeps one plan a day: the others that meet the new period end the day before
    // it, or stop counting when they start within it.
    for (const TPlanExistant &p : plans) {
        if (p.Id == plan)
            continue;
        // Periods that do not touch are left alone. For a new period from 10 to 31 March, a plan
        // ending on 9 March or starting on 1 April stays as it is.
        if ((p.HasFin && p.Fin < debut) || (AData.HasDateFin && fin < p.Debut))
            continue;
        // With a new start on 10 March, an open plan from 1 January now ends on 9 March; one from
        // 20 March cannot be cut that way, as its end would precede its start, and is switched
        // off.
        if (p.Debut < debut) {
            auto q = Requete(ADb, SqlFermerPlan, true);
            P(*q, "date_fin")->SetAsDate(debut - 1);
            P(*q, "id")->SetAsGuid(p.Id);
            q->Execute();
        } else {
            auto q = Requete(ADb, SqlDesactiverPlan, true);
            P(*q, "id")->SetAsGuid(p.Id);
            q->Execute();
        }
    }

    // Shared by the update and the insert, whose parameters are the same but for the id. A missing
    // end is written as null, not as the 0 held in fin.
    auto valeursPlan = [&](TKvPgSql &q) {
        P(q, "utilisateur_id")->SetAsGuid(AData.UtilisateurId);
        P(q, "nom")->SetAsString(AData.PlanNom);
        P(q, "cycle_semaines")->SetAsInteger(AData.CycleSemaines);
        P(q, "date_debut")->SetAsDate(debut);
        if (AData.HasDateFin)
            P(q, "date_fin")->SetAsDate(fin);
        else
            P(q, "date_fin")->SetNull();
        P(q, "date_ancrage")->SetAsDate(ancrage);
    };
    if (!plan.IsEmpty()) {
        // This must come before the slot is written. If the edited visit moves from week 4 to week
        // 2 while the cycle drops to 2, its row is deleted here and brought back by RecrireCreneau
        // below; the other way round, the check would no longer see the old week.
        auto s = Requete(ADb, SqlSupprimerSemaines, true);
        P(*s, "plan_visite_id")->SetAsGuid(plan);
        P(*s, "cycle_semaines")->SetAsInteger(AData.CycleSemaines);
        s->Execute();
        auto q = Requete(ADb, SqlMajPlan, true);
        valeursPlan(*q);
        P(*q, "id")->SetAsGuid(plan);
        q->Execute();
    } else {
        auto q = Requete(ADb, SqlAjoutPlan, true);
        valeursPlan(*q);
        q->Execute();
        if (!q->Eof())
            plan = q->AsUuid(0);
        if (plan.IsEmpty())
            return false; // rolled back by the transaction's end
    }

    // Looks for a row already standing at the target week and weekday of the plan, live or
    // deleted, which decides between the four cases below.
    auto s = Requete(ADb, SqlCreneau, false);
    P(*s, "plan_visite_id")->SetAsGuid(plan);
    P(*s, "semaine_cycle")->SetAsInteger(AData.SemaineCycle);
    P(*s, "jour_semaine")->SetAsInteger(AData.JourSemaine);
    s->Execute();
    const TGUID existant = s->Eof() ? TGUID::Empty() : s->AsUuid(0);
    s.reset();

    TGUID creneau;
    if (edition && !existant.IsEmpty() && existant != AData.PlanVisiteJourId) {
        // The slot moves onto one that has a row already: that row takes it over.
        SupprimerCreneau(ADb, AData.PlanVisiteJourId);
        RecrireCreneau(ADb, existant, plan, AData);
        creneau = existant;
    } else if (edition) {
        // The slot keeps its row, and its plan is written as well, so a visit given to another
        // plan or user moves with its id.
        RecrireCreneau(ADb, AData.PlanVisiteJourId, plan, AData);
        creneau = AData.PlanVisiteJourId;
    } else if (!existant.IsEmpty()) {
        // A new visit on a taken day replaces the tour there; on a day whose row was deleted, it
        // revives that row.
        RecrireCreneau(ADb, existant, plan, AData);
        creneau = existant;
    } else {
        auto q = Requete(ADb, SqlAjoutCreneau, true);
        P(*q, "plan_visite_id")->SetAsGuid(plan);
        P(*q, "semaine_cycle")->SetAsInteger(AData.SemaineCycle);
        P(*q, "jour_semaine")->SetAsInteger(AData.JourSemaine);
        P(*q, "codeprospec_id")->SetAsGuid(AData.CodeProspecId);
        q->Execute();
        if (!q->Eof())
            creneau = q->AsUuid(0);
        if (creneau.IsEmpty())
            return false;
    }
    tr.Commit();
    // The ids are handed back only after the commit, so a save that returns false leaves the
    // caller's data as it was.
    AData.PlanVisiteId = plan;
    AData.PlanVisiteJourId = creneau;
    return true;
}

// Removes one slot, and closes its plan when that was the last one. Without a plan id only the
// slot is removed.
bool SupprimerVisite(TKvPgDataBase &ADb, const TGUID &AJourId, const TGUID &APlanId) {
    if (AJourId.IsEmpty())
        return false;
    TKvPgTransaction tr(ADb);
    SupprimerCreneau(ADb, AJourId);
    if (!APlanId.IsEmpty()) {
        // Counted after the deletion, so that the slot just removed is no longer included; counted
        // before, the last slot would keep its plan open.
        auto n = Requete(ADb, SqlCreneauxVivants, false);
        P(*n, "plan_visite_id")->SetAsGuid(APlanId);
        n->Execute();
        // A COUNT without grouping returns one row even when nothing matches, so no test for an
        // empty result is needed.
        if (n->AsInt32(0) == 0) {
            auto q = Requete(ADb, SqlCloturerPlan, true);
            P(*q, "id")->SetAsGuid(APlanId);
            q->Execute();
        }
    }
    tr.Commit();
    return true;
}

} // namespace PlanVisite
