#pragma once
// The look of the whole program: a skin (a set of named colours) and one of its palettes,
// applied to the application's QPalette and style sheet. Until a skin is applied the program
// keeps the platform's own look and asking a skin colour gives an invalid colour (the
// "default colour" of the caller's control).

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <functional>

// The default colours of the current look: controls, content, content text, selection, header.
struct TSkinDefaultColors {
    QColor Control, Content, ContentText, Selection, SelectionText, Header, HeaderText;
};

namespace Theme {
// The skins the program offers, and the palettes of one skin ("Default" first).
QStringList SkinNames();
QStringList PaletteNames(const QString &ASkin);

// The names a user reads for a skin and a palette (the stored names stay as they are).
QString LibelleSkin(const QString &ASkin);
QString LibellePalette(const QString &APalette);

// Applies a skin and a palette (names compared without case); an unknown palette gives
// "Default". False, and nothing changed, for an unknown skin.
bool AppliquerTheme(const QString &ASkin, const QString &APalette = QString());
// Back to the platform's look.
void RetirerTheme();

// The active skin and palette, empty without a skin.
QString SkinName();
QString PaletteName();
// The active skin is a dark one (light text on dark content).
bool IsDark();

// The colour of that name in the active skin palette (name without case); invalid when no skin
// is applied or the skin has no such colour.
QColor CouleurSkin(const QString &AName);
// Every colour name of the active skin palette, in order (empty without a skin).
QStringList NomsCouleurs();
// The default colours of the current look (the platform palette's without a skin).
TSkinDefaultColors CouleursParDefaut();

// Called after every change of skin or palette; the id removes it.
int AjouterEcouteur(std::function<void()> AProc);
void RetirerEcouteur(int AId);
} // namespace Theme
