/*
 * Edits the rows and elements of a configuration in memory. Up, down, left, right and alone are
 * all turned into one call of DeplacerElementTdb, while width, height, duplicate and delete act
 * directly on the row. EtatMenuConfigTdb answers separately which of these would have a visible
 * effect, and nothing here makes the commands consult it.
 */
#include "dashboards/windows/TdbDisposition.h"

#include <algorithm>

bool PlaceTdbValide(const TTdbConfig &AConfig, int ALigne, int ARang) {
    return ALigne >= 0 && ALigne < AConfig.Lignes.size() && ARang >= 0 &&
           ARang < AConfig.Lignes.at(ALigne).Elements.size();
}

bool DeplacerElementTdb(TTdbConfig &AConfig, int L, int R, int LC, int RC, bool ANouvelleLigne) {
    if (!PlaceTdbValide(AConfig, L, R))
        return false;
    const int n = AConfig.Lignes.size();
    if (!ANouvelleLigne && (LC < 0 || LC >= n))
        return false;
    // The element leaves its row before the target rank is used, so RC counts the row without it.
    // In [A, B, C], moving A right passes RC = 1: the row becomes [B, C], then [B, A, C].
    const TTdbElement e = AConfig.Lignes[L].Elements.takeAt(R);
    if (ANouvelleLigne) {
        TTdbLigne ligne;
        ligne.Elements.append(e);
        const int position = std::clamp(LC, 0, n);
        AConfig.Lignes.insert(position, ligne);
        if (position <= L)
            ++L; // the row left moved down by one
    } else {
        QList<TTdbElement> &cible = AConfig.Lignes[LC].Elements;
        cible.insert(std::clamp(RC, 0, int(cible.size())), e);
    }
    // L must still designate the row the element came from, hence the shift above: with L = 1 and
    // a new row inserted at 1, the old row is now 2. The receiving row holds the element, so only
    // the old row can be empty.
    if (AConfig.Lignes.at(L).Elements.isEmpty())
        AConfig.Lignes.removeAt(L);
    return true;
}

bool AppliquerCommandeTdb(TTdbConfig &AConfig, int L, int R, int ACommande, int ASous) {
    if (!PlaceTdbValide(AConfig, L, R))
        return false;
    const int n = AConfig.Lignes.size();
    QList<TTdbElement> &ligne = AConfig.Lignes[L].Elements;
    switch (ACommande) {
    case tccLargeur:
        ligne[R].Largeur = TdbLargeurs().at(std::clamp(ASous, 0, int(TdbLargeurs().size()) - 1));
        return true;
    case tccHauteur:
        ligne[R].Hauteur = TTdbHauteur(std::clamp(ASous, int(thPetite), int(thGrande)));
        return true;
    case tccGauche:
        // At rank 0 this passes -1, which is clamped back to 0: the order stays the same and the
        // result is still true.
        return DeplacerElementTdb(AConfig, L, R, L, R - 1, false);
    case tccDroite:
        return DeplacerElementTdb(AConfig, L, R, L, R + 1, false);
    case tccMonter:
        // to the end of the row above; from the first row, alone on a new first row
        if (L > 0)
            return DeplacerElementTdb(AConfig, L, R, L - 1, AConfig.Lignes.at(L - 1).Elements.size(), false);
        return DeplacerElementTdb(AConfig, L, R, 0, 0, true);
    case tccDescendre:
        // to the start of the row below; from the last row, alone on a new last row
        return DeplacerElementTdb(AConfig, L, R, L + 1, 0, L == n - 1);
    case tccSeul:
        return DeplacerElementTdb(AConfig, L, R, L + 1, 0, true);
    case tccDupliquer:
        ligne.insert(R + 1, ligne.at(R));
        return true;
    case tccSupprimer:
        ligne.removeAt(R);
        if (ligne.isEmpty())
            AConfig.Lignes.removeAt(L);
        return true;
    default:
        return false;
    }
}

void InsererElementTdb(TTdbConfig &AConfig, int ALigne, int ARang, const TTdbElement &AElement) {
    if (ALigne < 0 || ALigne >= AConfig.Lignes.size()) {
        TTdbLigne ligne;
        ligne.Elements.append(AElement);
        AConfig.Lignes.append(ligne);
        return;
    }
    QList<TTdbElement> &elements = AConfig.Lignes[ALigne].Elements;
    elements.insert(std::clamp(ARang + 1, 0, int(elements.size())), AElement);
}

TTdbEtatMenuConfig EtatMenuConfigTdb(const TTdbConfig &AConfig, int ALigne, int ARang) {
    TTdbEtatMenuConfig r;
    if (!PlaceTdbValide(AConfig, ALigne, ARang))
        return r;
    const int n = AConfig.Lignes.size();
    const int m = AConfig.Lignes.at(ALigne).Elements.size();
    const TTdbElement &e = AConfig.Lignes.at(ALigne).Elements.at(ARang);
    r.Hauteur = e.TypeElement != teKpi;
    r.Gauche = ARang > 0;
    r.Droite = ARang < m - 1;
    // An element alone on the first row is excluded: it would get a new first row, its old one
    // would be removed, and the layout would be unchanged.
    r.Monter = ALigne > 0 || m > 1;
    r.Descendre = ALigne < n - 1 || m > 1;
    r.Seul = m > 1;
    r.LargeurCochee = TdbLargeurs().indexOf(e.Largeur);
    r.HauteurCochee = e.Hauteur;
    return r;
}
