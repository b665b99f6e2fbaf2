/*
 * Turns a table of TColonneListe entries into the columns of a grid view, and sets that view's
 * options for reading or for typing in place. CreerColonnesListe makes its columns non-editable,
 * while GrilleEnLecture and GrilleEnSaisie touch only the options of the view.
 */
#include "kit/ColonnesListe.h"

#include "kit/Kv7PgSqlGridView.h"

void CreerColonnesListe(TKv7PgSqlGridView *AView, std::initializer_list<TColonneListe> AColonnes) {
    // The grid lays its columns out once, at the end, rather than after each setting of each column.
    AView->BeginUpdate();
    for (const TColonneListe &c : AColonnes) {
        TGridColumn *col = AView->CreateColumn();
        // A view named "Vue" and a field "nom" give the column name "Vuenom".
        col->SetName(AView->objectName() + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Legende));
        col->SetVisible(c.Vue == TColonneListe::Montree);
        // A Cachee column starts out of sight but stays offered for customisation; only Jamais
        // withholds it there.
        col->SetVisibleForCustomization(c.Vue != TColonneListe::Jamais);
        col->SetEditorKind(c.Genre);
        col->SetEditing(false);
        if (c.Largeur > 0)
            col->SetWidth(c.Largeur);
    }
    AView->EndUpdate();
}

void GrilleEnLecture(TKv7PgSqlGridView *AView) {
    TGridOptionsData &d = AView->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    AView->OptionsChanged();
}

void GrilleEnSaisie(TKv7PgSqlGridView *AView) {
    TGridOptionsData &d = AView->OptionsData();
    d.Editing = true;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    AView->OptionsSelection().CellSelect = true;
    AView->OptionsBehavior().GoToNextCellOnEnter = true;
    AView->OptionsBehavior().FocusCellOnCycle = true;
    AView->OptionsBehavior().FocusFirstCellOnNewRecord = true;
    AView->OptionsChanged();
}
