#pragma once
// The layout of a dashboard being configured, on its definition alone: an element's place is its
// row and its rank in the row (both from 0); elements move inside a row or between rows, go alone
// on a new row, are duplicated, deleted or added after another, and change width and height. No
// operation leaves an empty row behind: a row it empties is removed. Nothing here draws or saves;
// the dashboard window applies these to its working copy and redraws.

#include "dashboards/definition/TdbConfig.h"

// The commands of the configuration menu; an item's tag is its command × 100 + its sub-index.
enum TTdbCommandeConfig {
    tccAucune = 0,
    tccModifier = 1,
    tccLargeur = 2,
    tccHauteur = 3,
    tccGauche = 4,
    tccDroite = 5,
    tccMonter = 6,
    tccDescendre = 7,
    tccSeul = 8,
    tccDupliquer = 9,
    tccSupprimer = 10,
    tccAjouterApres = 11
};

// Whether (ALigne, ARang) still designates an element of AConfig.
bool PlaceTdbValide(const TTdbConfig &AConfig, int ALigne, int ARang);

// Moves the element at (L, R): alone on a new row inserted at position LC (ANouvelleLigne), or
// into row LC at rank RC; both positions are clamped to what exists. False, and nothing changed,
// when (L, R) is no element or LC is no row to move into.
bool DeplacerElementTdb(TTdbConfig &AConfig, int L, int R, int LC, int RC, bool ANouvelleLigne);

// Runs a layout command (width, height, left, right, up, down, alone, duplicate, delete) on the
// element at (ALigne, ARang); ASous is the chosen width or height. False when the place is stale
// or the command is none of these.
bool AppliquerCommandeTdb(TTdbConfig &AConfig, int ALigne, int ARang, int ACommande, int ASous);

// Places a new element after (ALigne, ARang): a new last row when ALigne is no row, else in that
// row at rank ARang + 1 (at most its end).
void InsererElementTdb(TTdbConfig &AConfig, int ALigne, int ARang, const TTdbElement &AElement);

// What the configuration menu of the element at (ALigne, ARang) offers.
struct TTdbEtatMenuConfig {
    bool Hauteur = false; // not on a card
    bool Gauche = false;
    bool Droite = false;
    bool Monter = false;
    bool Descendre = false;
    bool Seul = false;
    int LargeurCochee = -1; // index in TdbLargeurs, -1 for a width none of them
    int HauteurCochee = -1;
};
TTdbEtatMenuConfig EtatMenuConfigTdb(const TTdbConfig &AConfig, int ALigne, int ARang);
