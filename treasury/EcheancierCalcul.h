#pragma once
// The arithmetic of a payment schedule, without widgets: the generation of instalments that
// share what the source document still owes, the paying and un-paying of an instalment by its
// payment mode, the recomputation that keeps each instalment's mode in line with its paid amount,
// and the totals with the recovery rate. Amounts are computed in whole cents (int64) so that the
// shares always add up to what was due, to the cent.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A payment mode as the schedule sees it: a mode without treasury account (Reel false) is
// payable at term, nothing is paid yet.
struct TModeEcheance {
    TGUID Id;
    QString Nom;     // modereglement
    QString Libelle; // libelle, else modereglement
    bool Reel = false;
};

// One instalment as the grid holds it; a null date is 0, a null amount nullopt (counts 0).
struct TEcheance {
    TGUID Id; // empty: not saved yet
    TDateTime DateEcheance = 0;
    TDateTime DatePaiement = 0;
    std::optional<double> MontantDu;
    std::optional<double> MontantPaye;
    TGUID CodeReglement;
    QString ModeReglement; // label
    QString CatReglement;  // mode name
    std::optional<double> MonaieVersee;
    std::optional<double> MonaieRendue;
    std::optional<int> Nordre;
    TGUID CodeFactColle;
    QString NumFact;
};

struct TTotauxEcheancier {
    double Du = 0;
    double Paye = 0;
    double Reste = 0;
    double Taux = 0; // percent; 0 when nothing is due
};

// What the rules need of the dossier: the deferred mode (an empty id when the dossier has no mode
// without treasury account: the instalment then has no mode at all), the default real mode (the
// first mode with a treasury account by name; empty id when none) and the server's clock, asked
// only when a payment date must be set.
struct TContexteEcheancier {
    TModeEcheance Differe;
    TModeEcheance ReelDefaut;
    std::function<TDateTime()> DateServeur;
};

namespace EcheancierCalcul {

// Whole cents of an amount (half-even); null counts 0.
int64_t Centimes(const std::optional<double> &AMontant);
double EnMontant(int64_t ACentimes);

// The share of ARestant (cents) for an instalment that leaves AInstalments - 1 after it: the
// whole-number share when it is at least 1, else the share to the nearest cent (ties to even);
// the last instalment takes all that remains.
int64_t Part(int64_t ARestant, int AInstalments);

// Appends instalments until there are ANombre: they share AMontantDu less what the rows already
// hold, dated every AJours days after the due date of the last dated row (ADateDoc when none),
// with the deferred mode, nothing paid, numbered after the largest order number.
void Generer(std::vector<TEcheance> &ALignes, double AMontantDu, int ANombre, int AJours, TDateTime ADateDoc,
             const TModeEcheance &ADiffere);

// The mode chosen in the "Cat règlement" cell of a row: nothing when it is the row's mode
// already; the deferred mode clears what was paid and its date; any other mode on an unpaid row
// pays the amount due at the server's date. Answers whether the row changed.
bool ChoisirMode(TEcheance &ALigne, const TModeEcheance &AMode, const TContexteEcheancier &AContexte);

// Keeps each row's mode in line with its paid amount: above 1 paid, an empty or deferred mode
// becomes the default real mode (and an empty payment date the server's date); under 1, the row
// goes back to the deferred mode without payment date. Exactly 1 changes nothing.
void Recalculer(std::vector<TEcheance> &ALignes, const TContexteEcheancier &AContexte);

TTotauxEcheancier Totaux(const std::vector<TEcheance> &ALignes);

// The order number saved for a row: its own, else its position from 1.
int NordreSauve(const TEcheance &ALigne, int APosition);

} // namespace EcheancierCalcul
