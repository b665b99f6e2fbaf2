#pragma once
// The host windows of the category pages share one arrangement: the page beside (or above) a
// read-only grid of the page's rows, separated by a splitter, and under them the buttons
// "Ajouter", "Supprimer" and the window's "Valider".

#include <QtCore/QString>
#include <initializer_list>
#include <memory>

class QPushButton;
class TDataSource;
class TFoBase;
class TGridDataSetSource;
class TGridTableView;

struct TColonneCategories {
    const char *Champ;
    const char *Titre; // UTF-8
    bool Visible;
};

struct TDispositionCategories {
    TGridTableView *Grille = nullptr;
    std::unique_ptr<TGridDataSetSource> Source;
    QPushButton *Ajouter = nullptr;
    QPushButton *Supprimer = nullptr;
    // Out of line: the grid source is complete only there.
    TDispositionCategories();
    ~TDispositionCategories();
};

// Arranges a window whose frame is already placed (after TFoBase::Loaded). AVertical puts the
// grid under the page, with ATitreGrille above it when not empty.
void DisposerFenetreCategories(TFoBase &AFenetre, TDataSource *ASource,
                               std::initializer_list<TColonneCategories> AColonnes, bool AVertical,
                               const QString &ATitreGrille, TDispositionCategories &ADisposition);
