#pragma once
// The arithmetic of a charge payment and the amount items its frame shows, as plain values: the
// frame only reads the header into them and writes them back.

#include <cstdint>

// The three amounts of a charge payment that follow one another.
struct TMontantsCharge {
    double Ht = 0;
    double Tva = 0;
    double Ttc = 0;
};

enum class TChampCharge { Ht, Ttc, Tva };

// The amounts after the user changed AChamp: a new HT gives the TTC when none is known yet, else
// the VAT left between HT and TTC (nothing when the TTC is below the HT); a new TTC or VAT gives
// the HT.
TMontantsCharge RecalculerCharge(TMontantsCharge AMontants, TChampCharge AChamp);

// Which amount items a payment of kind ATypeX shows.
struct TPiedReglement {
    bool Remise = false;  // discount amount, percentage and the discounted HT
    bool Tva = false;     // VAT
    bool Timbre = false;  // stamp duty
    bool Paye = false;    // paid amount
    bool Especes = false; // cash handed over and change
};

// ACatRemiseHt, ACatTva, ACatTimbre: the category's switches; AModeCompte: the payment mode
// moves money in a treasury account; AModeEspeces: the mode is cash.
TPiedReglement PiedReglement(int32_t ATypeX, bool ACatRemiseHt, bool ACatTva, bool ACatTimbre,
                             bool AModeCompte, bool AModeEspeces);
