#pragma once
// The document the engine's tests compute: one kind, its lines and the computation over them, with
// the article kinds the dossier's registry answers (1, 2, 4 and 6 are stocked, 5 and 6 charges).

#include "framework/documents/engine/CalculDocument.h"

#include <cstdint>
#include <vector>

struct TDocCalculTest {
    TContexteCalcul ctx;
    std::vector<TLigneCalcul> lignes;
    TCalculDocument calc{ctx, lignes};

    static bool Stockable(int32_t t) { return t == 1 || t == 2 || t == 4 || t == 6; }
    static bool Charge(int32_t t) { return t == 5 || t == 6; }

    explicit TDocCalculTest(int32_t kind) {
        ctx.Categorie = TCategorieCalcul(kind);
        ctx.TypeX = kind;
        ctx.TypeListfact = kind;
        ctx.IsTypeArtStockable = Stockable;
        ctx.IsTypeArtCharge = Charge;
        lignes.reserve(8); // references to lines stay valid while a case adds a few
    }
    TLigneCalcul &AjouterLigne(double quantite, double prix, int32_t typeart = 2, double tva = 0) {
        TLigneCalcul l;
        l.codeart_id = TGUID::New();
        l.typeart = typeart;
        l.quantite = quantite;
        l.prixuht = prix;
        l.tva = tva;
        lignes.push_back(l);
        return lignes.back();
    }
};
