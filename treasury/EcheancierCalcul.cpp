/*
 * Turns amounts into whole cents, does the schedule's arithmetic on them and converts back only to
 * store a result. Generer walks the existing rows for what is already planned, then deals out the
 * rest through Part. ChoisirMode starts from the mode and adjusts the payment, while Recalculer
 * starts from the payment and adjusts the mode; both write the mode through PrendreModeEch. No
 * state is kept between calls.
 */
#include "treasury/EcheancierCalcul.h"

#include <algorithm>
#include <cmath>

namespace EcheancierCalcul {

int64_t Centimes(const std::optional<double> &AMontant) {
    // NaN and infinities count 0 like a null, since converting them to int64_t would be undefined.
    if (!AMontant || !std::isfinite(*AMontant))
        return 0;
    return int64_t(std::nearbyint(*AMontant * 100.0)); // the default rounding mode is half-even
}

double EnMontant(int64_t ACentimes) {
    return double(ACentimes) / 100.0;
}

int64_t Part(int64_t ARestant, int AInstalments) {
    if (AInstalments <= 1)
        return ARestant;
    // Held in 64 bits so that 100 * c cannot overflow an int.
    const int64_t c = AInstalments;
    // |x| >= 1 DA: truncated toward zero to whole dinars (integer division truncates).
    if (ARestant >= 100 * c || ARestant <= -100 * c)
        return ARestant / (100 * c) * 100;
    // Below 1 DA: to the nearest cent, ties to even.
    int64_t q = ARestant / c, r = ARestant % c;
    // C++ gives a negative remainder for a negative amount. Moving to the floor makes one rounding
    // rule serve both signs: -5 over 2 gives q = -3 and r = 1, a tie on an odd q, so -2.
    if (r < 0) {
        r += c;
        --q;
    }
    if (2 * r > c || (2 * r == c && (q & 1) != 0))
        ++q;
    return q;
}

void Generer(std::vector<TEcheance> &ALignes, double AMontantDu, int ANombre, int AJours, TDateTime ADateDoc,
             const TModeEcheance &ADiffere) {
    int64_t prevu = 0;
    TDateTime date = ADateDoc;
    int nordre = 0;
    for (const TEcheance &e : ALignes) {
        prevu += Centimes(e.MontantDu);
        // Keeps the date of the last dated row in list order, which need not be the latest date.
        if (e.DateEcheance > 0)
            date = e.DateEcheance;
        nordre = std::max(nordre, e.Nordre.value_or(0));
    }
    int64_t restant = Centimes(AMontantDu) - prevu;
    const int presentes = int(ALignes.size());
    for (int ordinal = presentes; ordinal < ANombre; ++ordinal) {
        date += AJours;
        TEcheance e;
        e.DateEcheance = date;
        // Each share is taken from what is still left, so the last row absorbs the rounding. For
        // 100.00 in 3: 33.00, then 33.00 of the remaining 67.00, then 34.00.
        const int64_t x = Part(restant, ANombre - ordinal);
        e.MontantDu = EnMontant(x);
        restant -= x;
        e.CodeReglement = ADiffere.Id;
        e.ModeReglement = ADiffere.Nom;
        e.CatReglement = ADiffere.Nom;
        e.MontantPaye = 0;
        e.MonaieVersee = 0;
        e.MonaieRendue = 0;
        e.Nordre = ++nordre;
        ALignes.push_back(e);
    }
}

namespace {

void PrendreModeEch(TEcheance &ALigne, const TModeEcheance &AMode, const QString &ALibelle) {
    ALigne.CodeReglement = AMode.Id;
    ALigne.ModeReglement = ALibelle;
    ALigne.CatReglement = AMode.Nom;
}

} // namespace

bool ChoisirMode(TEcheance &ALigne, const TModeEcheance &AMode, const TContexteEcheancier &AContexte) {
    if (AMode.Id == ALigne.CodeReglement)
        return false;
    const bool differe = AMode.Id == AContexte.Differe.Id;
    if (differe) {
        if (Centimes(ALigne.MontantPaye) != 0) {
            ALigne.MontantPaye = 0;
            ALigne.DatePaiement = 0;
        }
    } else if (Centimes(ALigne.MontantPaye) == 0) {
        ALigne.MontantPaye = EnMontant(Centimes(ALigne.MontantDu));
        ALigne.DatePaiement = AContexte.DateServeur ? AContexte.DateServeur() : DateTime::Now();
    }
    PrendreModeEch(ALigne, AMode, AMode.Libelle.isEmpty() ? AMode.Nom : AMode.Libelle);
    return true;
}

void Recalculer(std::vector<TEcheance> &ALignes, const TContexteEcheancier &AContexte) {
    for (TEcheance &e : ALignes) {
        const int64_t paye = Centimes(e.MontantPaye);
        // These are cents, so 100 is an amount of 1.00.
        if (paye > 100) {
            const bool sansMode = e.CodeReglement.IsEmpty() || e.CodeReglement == AContexte.Differe.Id;
            // A row that already has a real mode keeps it, and without a default real mode nothing
            // is changed.
            if (sansMode && !AContexte.ReelDefaut.Id.IsEmpty()) {
                PrendreModeEch(e, AContexte.ReelDefaut, AContexte.ReelDefaut.Nom);
                if (e.DatePaiement <= 0)
                    e.DatePaiement = AContexte.DateServeur ? AContexte.DateServeur() : DateTime::Now();
            }
        } else if (paye < 100) {
            PrendreModeEch(e, AContexte.Differe, AContexte.Differe.Nom);
            e.DatePaiement = 0;
        }
    }
}

TTotauxEcheancier Totaux(const std::vector<TEcheance> &ALignes) {
    int64_t du = 0, paye = 0;
    for (const TEcheance &e : ALignes) {
        du += Centimes(e.MontantDu);
        paye += Centimes(e.MontantPaye);
    }
    TTotauxEcheancier t;
    t.Du = EnMontant(du);
    t.Paye = EnMontant(paye);
    t.Reste = EnMontant(du - paye);
    // Guards the division. With 200.00 due and 50.00 paid, the rate is 25.
    t.Taux = du == 0 ? 0 : double(paye) / double(du) * 100.0;
    return t;
}

int NordreSauve(const TEcheance &ALigne, int APosition) {
    return ALigne.Nordre.value_or(APosition);
}

} // namespace EcheancierCalcul
