/*
 * Works out the amounts of a charge and which footer items a document shows, from its arguments
 * alone, without touching a dataset or an editor.
 */
#include "treasury/ReglementMontants.h"

#include <initializer_list>

namespace {

bool TypeReglementParmi(int32_t ATypeX, std::initializer_list<int32_t> ATypes) {
    for (int32_t t : ATypes)
        if (t == ATypeX)
            return true;
    return false;
}

} // namespace

TMontantsCharge RecalculerCharge(TMontantsCharge m, TChampCharge AChamp) {
    switch (AChamp) {
    case TChampCharge::Ht:
        // HT 100 and TVA 19 without TTC give 119. With TTC already 119, HT 110 gives TVA 9.
        if (m.Ttc == 0)
            m.Ttc = m.Ht + m.Tva;
        else if (m.Ttc >= m.Ht)
            m.Tva = m.Ttc - m.Ht;
        break;
    case TChampCharge::Ttc:
    case TChampCharge::Tva:
        // TTC and TVA are kept, and HT gives way.
        m.Ht = m.Ttc - m.Tva;
        break;
    }
    return m;
}

TPiedReglement PiedReglement(int32_t t, bool ACatRemiseHt, bool ACatTva, bool ACatTimbre, bool AModeCompte,
                             bool AModeEspeces) {
    TPiedReglement p;
    p.Remise = ACatRemiseHt &&
               TypeReglementParmi(t, {1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 22, 26, 27, 29, 30, 31, 32, 33});
    // Kind 5 shows TVA whatever its category says.
    p.Tva = t == 5 || (ACatTva && TypeReglementParmi(t, {1, 2, 3, 4, 15, 21, 22, 26, 27, 29, 30, 32}));
    p.Timbre = ACatTimbre && AModeEspeces && TypeReglementParmi(t, {1, 2, 3, 4, 21, 22, 29, 30, 32});
    p.Paye = AModeCompte;
    p.Especes = AModeEspeces;
    return p;
}
