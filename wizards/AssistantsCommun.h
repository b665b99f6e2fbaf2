#pragma once
// What every set-up wizard shares: only administrators of the open dossier run one; the grids
// whose rows a wizard builds itself (kinds of columns, rows replaced in one update), the flag
// raised while code fills editors, and the placing of a wizard's window on the screen.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <vector>

class QWidget;
class TGridMemorySource;
class TGridTableView;

// Whether the session's user may run a set-up wizard.
bool AssistantAutorise();
// The warning shown to the others.
QString TexteAssistantsReserves();

// ---- grids of rows the wizard builds

enum class TGenreColonneAssistant {
    Texte,   // read-only text
    Saisie,  // editable text
    Coche,   // check box
    Nombre,  // count: right-aligned, header centred, "#,0", read-only
    Liste,   // drop-down of a fixed list (the column's Items)
    Libre,   // drop-down of the column's Items, free text allowed
    Entier,  // editable integer
    Decimal, // editable number, shown with two decimals
    Cache    // hidden field
};

struct TColonneGrilleAssistant {
    const char *Titre; // empty for hidden fields
    TGenreColonneAssistant Genre;
    int Largeur;
};

// A grid over rows kept in memory, without grouping, appending, inserting or deleting, named
// ANom; its columns, when given, are made as AjouterColonnesAssistant makes them.
TGridTableView *GrilleAssistant(const char *ANom, const std::vector<TColonneGrilleAssistant> &AColonnes = {});
// Appends the columns, named after the grid, filtering and grouping off.
void AjouterColonnesAssistant(TGridTableView *AView, const std::vector<TColonneGrilleAssistant> &AColonnes);
TGridMemorySource *SourceAssistant(TGridTableView *AView);
// Replaces the rows inside one update: the row count, then every cell.
void RemplirGrilleAssistant(TGridTableView *AView, const std::vector<std::vector<QVariant>> &ALignes);

// Sets a flag for the time of a block, whatever leaves it (editors filled by code).
class TDrapeauAssistant {
public:
    explicit TDrapeauAssistant(bool &AFlag) : FFlag(AFlag), FAvant(AFlag) { FFlag = true; }
    ~TDrapeauAssistant() { FFlag = FAvant; }
    TDrapeauAssistant(const TDrapeauAssistant &) = delete;
    TDrapeauAssistant &operator=(const TDrapeauAssistant &) = delete;

private:
    bool &FFlag;
    bool FAvant;
};

// Centres a wizard's window on AOwner's screen (the primary one without owner), no larger than it.
void CentrerAssistant(QWidget *AFenetre, QWidget *AOwner);
