#pragma once
// Between a row of the lines dataset and the engine's line record: the fields are found once per
// pass, a row is read into a record, and after the computation only the fields whose value
// changed are written back (a NULL the computation leaves at 0 stays NULL, and an unchanged row
// is not marked modified).

#include "framework/documents/engine/CalculDocument.h"

class TDataSet;
class TField;

class TLigneChamps {
public:
    explicit TLigneChamps(const TDataSet &ADataSet);

    // The current row as a record.
    void Lire(TLigneCalcul &L) const;
    TLigneCalcul Lire() const {
        TLigneCalcul L;
        Lire(L);
        return L;
    }
    // Writes the fields of AApres that differ from AAvant into the current row (in edit mode).
    void Ecrire(const TLigneCalcul &AAvant, const TLigneCalcul &AApres) const;

private:
    struct TChamp {
        TField *Field;
        double TLigneCalcul::*Membre;
    };
    std::vector<TChamp> FNombres;
    TField *FCodeart = nullptr;
    TField *FTypeart = nullptr;
    TField *FCodetva = nullptr;
    TField *FCompos = nullptr;
};
