#pragma once
// The rules of the visit planner, without widgets: the week arithmetic of the cycles, where a
// plan slot first falls, the rows the planner shows, and the writing of a visit (a plan and one
// of its slots) and of its removal, each in one transaction on the dossier connection.
//
// A plan (PLAN_VISITE) belongs to one field user and runs from its start to its end (none: open
// ended) in cycles of 1, 2 or 4 weeks; week 1 of every cycle starts on its anchor, the Monday of
// the start's week, plus a multiple of the cycle. A slot (PLAN_VISITE_JOUR) says which tour is
// visited on which weekday (1 Monday to 7 Sunday) of which week of the cycle. A user has at most
// one plan covering a day: a save closes or deactivates the plans it would overlap.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <functional>
#include <vector>

class TKvPgDataBase;

// One visit slot as the planner and its dialog exchange it.
struct TVisiteDialogData {
    bool IsEdit = false;         // an existing slot is edited
    TGUID PlanVisiteId;          // plan of the edited slot; after a save, the plan written
    TGUID PlanVisiteJourId;      // the edited slot; after a save of a new slot, its new id
    TGUID UtilisateurId;         // field user
    TGUID CodeProspecId;         // prospection tour
    QString PlanNom;             // plan name
    int CycleSemaines = 1;       // 1, 2 or 4
    int SemaineCycle = 1;        // week of the cycle
    int JourSemaine = 1;         // weekday 1 (Monday) to 7 (Sunday)
    TDateTime DateDebut = 0;     // plan start
    bool HasDateFin = false;     // the plan has an end
    TDateTime DateFin = 0;       // plan end (0 without end)
    TDateTime ReferenceDate = 0; // the day the user worked from
};

// A live plan of a user, as read before a save or by the dialog.
struct TPlanExistant {
    TGUID Id;
    QString Nom;
    int Cycle = 1;
    TDateTime Debut = 0;
    bool HasFin = false;
    TDateTime Fin = 0;
    TDateTime Ancrage = 0;
};

// One live slot of an active plan with its tour: a row of the planner.
struct TCreneauVisite {
    TGUID PlanId, JourId, UtilisateurId, ProspecId;
    QString PlanNom, ProspecNom, ProspecObs;
    int Cycle = 1, Semaine = 1, Jour = 1;
    TDateTime Debut = 0, Ancrage = 0;
    bool HasFin = false;
    TDateTime Fin = 0;
};

// A GUID with two small numbers, the key of the planner's tables of texts made once per read.
// Hashed by a few multiplications: cheaper, at each of thousands of slots, than hashing its bytes.
struct TCleGuid {
    TGUID Id;
    int A = 0;
    int B = 0;
    friend bool operator==(const TCleGuid &, const TCleGuid &) = default;
};
size_t qHash(const TCleGuid &ACle, size_t ASeed = 0) noexcept;

namespace PlanVisite {

// The day without its time.
TDateTime Jour(TDateTime ADate);
// 1 Monday to 7 Sunday.
int JourIso(TDateTime ADate);
// The Monday of the date's week.
TDateTime DebutSemaine(TDateTime ADate);
// The week of the cycle the reference falls in, counted from the anchor; 1 before the anchor.
int SemaineDansCycle(TDateTime AReference, TDateTime AAncrage, int ACycle);
// The date plus whole calendar months (the end of a shorter month when the day is missing).
TDateTime AjouterMois(TDateTime ADate, int AMois);

// A slot's values brought within range: cycle at least 1, week 1..4, weekday 1..7 (else 1).
void Normaliser(TCreneauVisite &ACreneau);
// The first day the slot is visited on or after the plan's start; false when the plan ends
// before it (the slot then shows nothing).
bool PremiereOccurrence(const TCreneauVisite &ACreneau, TDateTime &APremiere);
// The caption of the slot's visits: the tour name, with "(Sw/c)" for cycles of 2 weeks or more.
QString Legende(const QString &ANomTournee, int ASemaine, int ACycle);
// The days the slot is visited between ADu and AAu included.
std::vector<TDateTime> Occurrences(const TCreneauVisite &ACreneau, TDateTime ADu, TDateTime AAu);

// The live slots of the active plans with their live tours, by plan start, week and weekday;
// Parcourir hands each to AVisiter in turn without keeping them, once the statement has run (a
// failing statement raises before any visit).
std::vector<TCreneauVisite> LireCreneaux(TKvPgDataBase &ADb);
void ParcourirCreneaux(TKvPgDataBase &ADb, const std::function<void(const TCreneauVisite &)> &AVisiter);
// The statement LireCreneaux runs (what the benchmark reads bare).
QString RequeteCreneaux();
// The user's active plans, latest start first.
std::vector<TPlanExistant> PlansActifs(TKvPgDataBase &ADb, const TGUID &AUtilisateur);
// The user's active plan covering the reference day (start <= day <= end), if any.
bool PlanCouvrant(TKvPgDataBase &ADb, const TGUID &AUtilisateur, TDateTime AReference, TPlanExistant &APlan);

// Writes the visit: the plan (reused, rewritten or inserted, the user's overlapping plans closed
// or deactivated) and its slot (rewritten, revived or inserted), in one transaction. On success
// the data carries the plan and slot written. A database error rolls everything back and
// propagates.
bool EnregistrerVisite(TKvPgDataBase &ADb, TVisiteDialogData &AData);
// Removes the slot from every week of its plan; a plan left without live slot is closed.
// Nothing without a slot id. One transaction.
bool SupprimerVisite(TKvPgDataBase &ADb, const TGUID &AJourId, const TGUID &APlanId);

} // namespace PlanVisite
