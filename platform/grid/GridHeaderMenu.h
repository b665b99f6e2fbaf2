#pragma once
// The pop-up menu of a grid table view's column headers: sorting, grouping, the group-by box,
// alignment, best fit, removing the column, the column chooser, the footer and the find panel.
// The menu class is kept in one place so that the component kit puts its own extension of it
// there at load, and every grid shows that one.

#include <QtWidgets/QMenu>
#include <functional>
#include <memory>

class TGridTableView;
class TGridColumn;

class TGridStdHeaderMenu : public QMenu {
public:
    // AColumn is the column whose header was clicked (null: the indicator or empty space).
    TGridStdHeaderMenu(TGridTableView *AView, TGridColumn *AColumn, QWidget *AParent = nullptr);
    // Fills the menu; called once by the menu class before the menu is shown.
    void Construire() { AjouterOperations(); }
    TGridTableView *View() const { return FView; }
    TGridColumn *Column() const { return FColumn; }
    // The item of that caption, or null (tests and extensions find items by caption).
    QAction *Item(const QString &ACaption) const;

protected:
    // The standard items; an extension adds its own after calling this.
    virtual void AjouterOperations();

    TGridTableView *FView;
    TGridColumn *FColumn;
};

// Makes the header menu of a view for a column (built, ready to show).
using TGridHeaderMenuClass =
    std::function<std::unique_ptr<TGridStdHeaderMenu>(TGridTableView *AView, TGridColumn *AColumn)>;
// The header menu class every grid uses; the standard menu until an extension is put in place.
TGridHeaderMenuClass &GridHeaderMenuClass();
// The menu for a right click on AColumn's header.
std::unique_ptr<TGridStdHeaderMenu> CreerMenuEntete(TGridTableView *AView, TGridColumn *AColumn);
