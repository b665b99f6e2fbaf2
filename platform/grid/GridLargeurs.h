#pragma once
// How wide a grid column is drawn. A width the user chose (resizing the header, or a saved
// layout) is kept as it is; any other width is the least the column takes: the grid widens it to
// show its header whole and, once, its first rows.

class TGridColumn;

namespace GridLargeurs {
void MarquerChoisie(const TGridColumn *AColumn);
bool Choisie(const TGridColumn *AColumn);
// The content fit is done once per column, so that a refill does not make the columns jump.
void MarquerAjustee(const TGridColumn *AColumn);
bool Ajustee(const TGridColumn *AColumn);
// A column forgets its marks when it goes (its destructor calls it).
void Oublier(const TGridColumn *AColumn);
} // namespace GridLargeurs
