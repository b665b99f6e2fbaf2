#pragma once
// The columns of a read-only list, declared as a table: field, caption, whether the user sees it,
// may show it from the customisation menu or never, its editor kind and its width.

#include "platform/grid/GridColumn.h"

#include <initializer_list>

class TKv7PgSqlGridView;

struct TColonneListe {
    enum TVue { Jamais, Cachee, Montree };
    const char *Champ;
    const char *Legende; // UTF-8
    TVue Vue;
    TGridEditorKind Genre;
    int Largeur = 0; // 0: the view's default width
};

// Creates the columns in order, named after the view and the field, none of them editable.
void CreerColonnesListe(TKv7PgSqlGridView *AView, std::initializer_list<TColonneListe> AColonnes);

// No editing, inserting, deleting or appending in the grid; the view is told of its options.
void GrilleEnLecture(TKv7PgSqlGridView *AView);

// Cells typed in place (the columns say which), no row added or deleted, Enter and Tab going on
// to the next cell; the view is told of its options.
void GrilleEnSaisie(TKv7PgSqlGridView *AView);
