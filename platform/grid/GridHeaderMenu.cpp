/*
 * Builds the header pop-up menu for one column and hands it to the caller, who owns it.
 * CreerMenuEntete calls the function held by GridHeaderMenuClass; the standard one makes the menu
 * object and then fills it through Construire. Check marks and enabled states are read once, while
 * the menu is built, so a new menu is needed for each opening. The actions work directly on the
 * controller, the view or the column.
 */
#include "platform/grid/GridHeaderMenu.h"

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"

#include <QtGui/QActionGroup>

TGridStdHeaderMenu::TGridStdHeaderMenu(TGridTableView *AView, TGridColumn *AColumn, QWidget *AParent)
    : QMenu(AParent), FView(AView), FColumn(AColumn) {
    setObjectName(QStringLiteral("GridHeaderMenu"));
}

QAction *TGridStdHeaderMenu::Item(const QString &ACaption) const {
    // The search goes into submenus, so "Centrer" is found too; with equal captions the first one
    // found is returned.
    const QList<QAction *> list = findChildren<QAction *>();
    for (QAction *a : list)
        if (a->text() == ACaption)
            return a;
    return nullptr;
}

void TGridStdHeaderMenu::AjouterOperations() {
    TGridTableView *v = FView;
    TGridColumn *c = FColumn;
    TGridDataController *dc = v->DataController();
    // Several actions use c without a null test: they rely on AEnabled being false when c is null,
    // as a disabled action does not emit triggered.
    auto item = [this](const QString &ACaption, std::function<void()> f, bool AEnabled = true) {
        QAction *a = addAction(ACaption);
        a->setEnabled(AEnabled);
        connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    auto coche = [](QAction *a, bool ACheck) {
        a->setCheckable(true);
        a->setChecked(ACheck);
        return a;
    };
    const bool tri = c && c->Sorting() && v->OptionsCustomize().ColumnSorting;
    coche(item(
              QStringLiteral("Trier par ordre croissant"),
              [dc, c] { dc->SetSort(c, TGridSortOrder::Ascending); }, tri),
          c && c->SortOrder() == TGridSortOrder::Ascending);
    coche(item(
              QStringLiteral("Trier par ordre décroissant"),
              [dc, c] { dc->SetSort(c, TGridSortOrder::Descending); }, tri),
          c && c->SortOrder() == TGridSortOrder::Descending);
    item(
        QStringLiteral("Effacer le tri"), [dc] { dc->ClearSorting(); }, !dc->SortedColumns().empty());
    addSeparator();
    const bool groupe = c && c->GroupIndex() >= 0;
    if (groupe)
        item(QStringLiteral("Dégrouper"), [dc, c] { dc->Ungroup(c); });
    else
        item(
            QStringLiteral("Grouper selon cette colonne"), [dc, c] { dc->GroupBy(c); },
            c && c->Grouping() && v->OptionsCustomize().ColumnGrouping);
    coche(item(QStringLiteral("Zone de regroupement"),
               [v] {
                   v->OptionsView().GroupByBox = !v->OptionsView().GroupByBox;
                   v->OptionsChanged();
               }),
          v->OptionsView().GroupByBox);
    addSeparator();
    QMenu *alignement = addMenu(QStringLiteral("Alignement"));
    alignement->setEnabled(c != nullptr);
    // The group is exclusive by default, so choosing one alignment unchecks the others.
    auto *groupeAlign = new QActionGroup(alignement);
    const std::pair<const char *, TGridAlign> aligns[] = {{"Aligner à gauche", TGridAlign::Left},
                                                          {"Centrer", TGridAlign::Center},
                                                          {"Aligner à droite", TGridAlign::Right}};
    for (const auto &[texte, align] : aligns) {
        QAction *a = alignement->addAction(QString::fromUtf8(texte));
        a->setCheckable(true);
        a->setChecked(c && c->Alignment() == align);
        groupeAlign->addAction(a);
        connect(a, &QAction::triggered, this, [c, align = align] {
            if (c)
                c->SetAlignment(align);
        });
    }
    item(
        QStringLiteral("Ajustement optimal"), [v, c] { v->ApplyBestFit(c); }, c != nullptr);
    item(QStringLiteral("Ajustement optimal (toutes les colonnes)"), [v] { v->ApplyBestFit(); });
    addSeparator();
    // The last visible column cannot be removed: where ColumnHiding allows it, the item is enabled
    // with two visible columns and disabled with one.
    item(
        QStringLiteral("Retirer cette colonne"), [c] { c->SetVisible(false); },
        c && v->OptionsCustomize().ColumnHiding && v->VisibleColumns().size() > 1);
    item(QStringLiteral("Sélecteur de colonnes"), [v] { v->ShowColumnCustomization(); });
    addSeparator();
    coche(item(QStringLiteral("Pied de grille"),
               [v] {
                   v->OptionsView().Footer = !v->OptionsView().Footer;
                   v->OptionsChanged();
               }),
          v->OptionsView().Footer);
    coche(item(QStringLiteral("Panneau de recherche"),
               [v] {
                   if (v->FindPanelVisible())
                       v->HideFindPanel();
                   else
                       v->ShowFindPanel();
               }),
          v->FindPanelVisible());
}

namespace {
// Construire runs after the constructor, because a virtual call made inside the base constructor
// would not reach an extension's AjouterOperations. A replacement function must fill its menu too,
// since CreerMenuEntete does not.
std::unique_ptr<TGridStdHeaderMenu> MenuStandard(TGridTableView *v, TGridColumn *c) {
    auto m = std::make_unique<TGridStdHeaderMenu>(v, c);
    m->Construire();
    return m;
}
} // namespace

TGridHeaderMenuClass &GridHeaderMenuClass() {
    // Being local, the static is made at the first call, so an extension can be assigned through
    // the returned reference even during the static initialisation of another source file.
    static TGridHeaderMenuClass classe = MenuStandard;
    return classe;
}

std::unique_ptr<TGridStdHeaderMenu> CreerMenuEntete(TGridTableView *AView, TGridColumn *AColumn) {
    // An emptied function falls back to the standard menu instead of throwing bad_function_call.
    return GridHeaderMenuClass() ? GridHeaderMenuClass()(AView, AColumn) : MenuStandard(AView, AColumn);
}
