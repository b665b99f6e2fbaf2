#pragma once
// The images of the actions, painted by the program itself: every action of the catalogue names a
// symbolic icon ("client", "doc_vente+liste", "compta+balance"): a base word drawn as a flat glyph
// in the colour of its business area, and modifiers drawn as small badges at its bottom-right
// (then top-right) corner. Icons are made once per name and skin, at 16 to 48 pixels and at twice
// those sizes for high-density screens. GUI thread only.

#include <QtCore/QString>

class QIcon;

// The icon of a symbolic name ("base" or "base+modifier(+modifier)"); ADark draws lighter strokes
// for dark skins. An empty name gives a null icon; an unknown base word gives a neutral tile with
// its first letter, an unknown modifier a dot of the base's colour.
QIcon IconeAction(const QString &AIcone, bool ADark = false);

// The icon of the catalogue action whose image index is AImageIndex (the index the ribbon and bar
// buttons carry); a null icon for -1, an index no action carries, or an action without icon name.
QIcon IconeImage(int AImageIndex, bool ADark = false);
