/*
 * Ties the controller, which holds the columns, rows, focus and filters, to a Qt table, its header
 * and the panels around it. The controller's callbacks lead to ColumnsChanged, RowsChanged and
 * FocusChanged, which bring the model, widths, spans and current cell in line. FSyncing is raised
 * around the view's own changes, so that the signals they cause are not taken for the user's.
 * FModelColumns maps model columns to grid columns: model column n shows entry n - 1, and 0 is the
 * indicator. Automatic widths come in two steps, the page on screen, then the rest after a paint.
 */
#include "platform/grid/GridTableView.h"

#include "platform/Visibilite.h"

#include <QtCore/QHash>

#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridDraw.h"
#include "platform/grid/GridFilterBox.h"
#include "platform/grid/GridFindPanel.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridGroupByBox.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridLargeurs.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/GridTableWidget.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QHash>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace GridDraw;

// The controller comes first because the widgets made here are given the view and work through it.
// The callbacks are set once these widgets exist, and the closing OptionsChanged brings everything
// in line for the first time.
TGridTableView::TGridTableView(QWidget *parent) : QWidget(parent), FController(new TGridDataController) {
    FController->SetOwnerView(this);
    FTable = new TGridTableWidget(this);
    FHeader = new TGridHeader(this);
    FTable->setHorizontalHeader(FHeader);
    FModel = new TGridModel(this);
    FTable->setModel(FModel);
    FTable->setItemDelegate(new TGridDelegate(this));
    FTable->setSelectionMode(QAbstractItemView::NoSelection);
    FTable->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::SelectedClicked);
    FTable->verticalHeader()->hide();
    FTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 6);
    FTable->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    FTable->setWordWrap(false);
    FFooter = new TGridFooter(this);
    // The group-by box, the find panel, the filter box and the navigator are made when first
    // shown: most grids show none of them.
    FPanneaux = new QVBoxLayout(this);
    FPanneaux->setContentsMargins(0, 0, 0, 0);
    FPanneaux->setSpacing(0);
    FPanneaux->addWidget(FTable, 1);
    FPanneaux->addWidget(FFooter);

    QObject::connect(FHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Widths set by the view itself arrive here too; only a resize from outside, such as a
        // drag of the header, may count as a chosen width.
        if (FSyncing)
            return;
        if (TGridColumn *c = ModelColumn(logical)) {
            ++FSyncing;
            c->SetWidth(size);
            // From here on the automatic widening leaves this column alone.
            GridLargeurs::MarquerChoisie(c);
            --FSyncing;
            if (c->Fixed())
                PlaceFixedView();
        }
        FFooter->update();
    });
    QObject::connect(FTable->horizontalScrollBar(), &QScrollBar::valueChanged, FFooter,
                     [this] { FFooter->update(); });
    FHeader->setSectionsMovable(true);
    QObject::connect(FHeader, &QHeaderView::sectionMoved, this,
                     [this](int logical, int oldVisual, int newVisual) {
                         if (FSyncing)
                             return;
                         // The drag is undone in the header, then done again as a move in the
                         // controller, so that logical and visual order stay equal. Dragging
                         // section 2 to place 4 puts it back at 2, then gives its column the
                         // position of the one standing at 4. A drop on the indicator's place, or
                         // a drag of the indicator, is only undone.
                         TGridColumn *c = ModelColumn(logical);
                         ++FSyncing;
                         FHeader->moveSection(newVisual, oldVisual); // the model order is the display order
                         --FSyncing;
                         if (!c || newVisual == 0 || !FOptionsCustomize.ColumnMoving)
                             return;
                         TGridColumn *target = ModelColumn(FHeader->logicalIndex(newVisual));
                         FController->MoveColumn(c, target ? target->Position() : c->Position());
                     });

    FController->OnColumnsChanged = [this] { ColumnsChanged(); };
    FController->OnLayoutChanged = [this] { RowsChanged(); };
    // Appended rows are inserted without a reset, so the current cell, the spans and the scroll
    // position are kept.
    FController->OnRowsAppended = [this](int first, int last) {
        FModel->Appended(first, last);
        UpdatePanels();
    };
    FController->OnFocusChanged = [this](int p, int n) { FocusChanged(p, n); };
    FController->OnSelectionChanged = [this] {
        FTable->viewport()->update();
        FHeader->viewport()->update();
        FFooter->update();
        if (OnSelectionChanged)
            OnSelectionChanged(this);
    };
    FController->OnDataValueChanged = [this] {
        FTable->viewport()->update();
        FFooter->update();
    };
    OptionsChanged();
}

TGridTableView::~TGridTableView() {
    // The callbacks lead into this view: they are cut before anything is taken down, so that a
    // late notice finds nothing to call.
    FController->OnColumnsChanged = nullptr;
    FController->OnLayoutChanged = nullptr;
    FController->OnRowsAppended = nullptr;
    FController->OnFocusChanged = nullptr;
    FController->OnSelectionChanged = nullptr;
    FController->OnDataValueChanged = nullptr;
    // The inner widgets still read columns while they go: they go first.
    FModelColumns.clear();
    // The fixed view is a child of the table and goes with it. The model is not a widget: it stays
    // until the base class deletes its children, after the tables that show it. The controller
    // goes after the widgets that read it.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete FController;
}

QTableView *TGridTableView::Table() const {
    return FTable;
}

TGridColumn *TGridTableView::CreateColumn() {
    return FController->CreateColumn();
}

// Matches the name or the caption, ignoring case. The first column in index order wins, even if
// its caption matches and a later column has that very name.
TGridColumn *TGridTableView::FindColumn(const QString &name) const {
    for (int i = 0; i < ColumnCount(); ++i) {
        TGridColumn *c = Columns(i);
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0 ||
            c->Caption().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

// Null for the indicator (0), for no column (-1) and past the last one. With 3 visible columns, 1
// to 3 give a column and 4 gives null.
TGridColumn *TGridTableView::ModelColumn(int mc) const {
    return mc >= 1 && mc <= int(FModelColumns.size()) ? FModelColumns[mc - 1] : nullptr;
}

// A grid without a data source counts as editable. The column must not be null.
bool TGridTableView::CanEditCells(const TGridColumn *column) const {
    const TGridDataSource *src = FController->CustomDataSource();
    return !src || src->CanEditItem(column->Index());
}

// The hook is asked last and can only refuse: it is not called for a cell that is already ruled
// out, such as one in a fixed column.
bool TGridTableView::CanEditCell(int record, TGridColumn *column) const {
    if (record < 0 || !column || column->Fixed() || !CanEditCells(column))
        return false;
    bool allow = true;
    if (OnEditing)
        OnEditing(const_cast<TGridTableView *>(this), record, column, allow);
    return allow;
}

// Without cell multi-selection, the focused record is the answer. Otherwise the selected cells are
// reduced to rows, each taken once and in display order: cells in rows 5, 3 and 3 give the records
// of rows 3 and 5.
std::vector<int> TGridTableView::SelectedCellRecords() const {
    std::vector<int> records;
    if (!FOptionsSelection.CellMultiSelect) {
        if (FocusedRecordIndex() >= 0)
            records.push_back(FocusedRecordIndex());
        return records;
    }
    std::vector<bool> seen(size_t(std::max(0, FController->RowCount())), false);
    for (const QModelIndex &i : FTable->selectionModel()->selectedIndexes())
        if (i.column() > 0 && i.row() < int(seen.size()))
            seen[size_t(i.row())] = true;
    // Rows without a record, such as group rows, give a negative number and are left out.
    for (size_t r = 0; r < seen.size(); ++r)
        if (seen[r])
            if (const int record = FController->RowToRecord(int(r)); record >= 0)
                records.push_back(record);
    return records;
}

// The column counterpart of SelectedCellRecords: each column once, in display order, without the
// indicator. The flags are indexed by model column, hence the extra slot for 0.
std::vector<TGridColumn *> TGridTableView::SelectedCellColumns() const {
    std::vector<TGridColumn *> cols;
    if (!FOptionsSelection.CellMultiSelect) {
        if (TGridColumn *c = FocusedColumn())
            cols.push_back(c);
        return cols;
    }
    std::vector<bool> seen(FModelColumns.size() + 1, false);
    for (const QModelIndex &i : FTable->selectionModel()->selectedIndexes())
        if (i.column() > 0 && i.column() < int(seen.size()))
            seen[size_t(i.column())] = true;
    for (size_t c = 1; c < seen.size(); ++c)
        if (seen[c])
            cols.push_back(FModelColumns[c - 1]);
    return cols;
}

// Selects the rectangle between two corners, given in either order. Rows out of range are brought
// back to the nearest one; if a column is not shown or there is no row, the selection is left as
// it is.
void TGridTableView::SelectCells(int AFirstRow, int ALastRow, TGridColumn *AFirst, TGridColumn *ALast,
                                 bool AAdd) {
    const int c1 = ModelColumnOf(AFirst), c2 = ModelColumnOf(ALast);
    const int last = FController->RowCount() - 1;
    AFirstRow = std::clamp(AFirstRow, 0, std::max(0, last));
    ALastRow = std::clamp(ALastRow, 0, std::max(0, last));
    if (c1 < 1 || c2 < 1 || last < 0)
        return;
    const QItemSelection sel(FModel->index(std::min(AFirstRow, ALastRow), std::min(c1, c2)),
                             FModel->index(std::max(AFirstRow, ALastRow), std::max(c1, c2)));
    FTable->selectionModel()->select(sel, AAdd ? QItemSelectionModel::Select
                                               : QItemSelectionModel::ClearAndSelect);
    FTable->viewport()->update();
}

// The inverse of ModelColumn. A null, hidden or grouped column gives -1, so callers must test for
// at least 1 before building an index.
int TGridTableView::ModelColumnOf(const TGridColumn *column) const {
    for (size_t i = 0; i < FModelColumns.size(); ++i)
        if (FModelColumns[i] == column)
            return int(i) + 1;
    return -1;
}

std::vector<TGridColumn *> TGridTableView::VisibleColumns() const {
    return FModelColumns;
}

// The hook gets the controller's text and may replace it. Width measuring goes through here as
// well, so it sees the text the hook gives.
QString TGridTableView::CellText(int record, TGridColumn *column) const {
    if (!column)
        return QString();
    QString t = FController->DisplayText(record, column->Index());
    if (OnGetDisplayText)
        OnGetDisplayText(const_cast<TGridTableView *>(this), column, record, t);
    return t;
}

// Carries the options over to the controller, the table and the header. Whoever changes the option
// structures calls this afterwards, as the pivot grid does. It ends in ColumnsChanged, which also
// updates the panels.
void TGridTableView::OptionsChanged() {
    TGridControllerOptions &o = FController->Options();
    o.GroupFooters = FOptionsView.GroupFooters;
    o.MultiSelect = FOptionsSelection.MultiSelect;
    FController->SetFindUseExtendedSyntax(FFindPanel.UseExtendedSyntax);
    if (FFindPanelWidget)
        FFindPanelWidget->FEdit->setPlaceholderText(FFindPanel.InfoText);
    FTable->setShowGrid(FOptionsView.GridLines);
    FTable->setTextElideMode(FOptionsView.CellEndEllipsis ? Qt::ElideRight : Qt::ElideNone);
    FHeader->setTextElideMode(FOptionsView.HeaderEndEllipsis ? Qt::ElideRight : Qt::ElideNone);
    FTable->setWordWrap(FOptionsView.CellAutoHeight);
    FTable->setSelectionMode(FOptionsSelection.CellMultiSelect ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::NoSelection);
    FTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    ColumnsChanged();
}

// A panel is made the first time it is wanted and then kept; later calls show, hide or refresh it.
// The footer exists from the start, so it serves as the mark for placing the filter box.
void TGridTableView::UpdatePanels() {
    // Above the rows, from the top: the group-by box, the find panel; below: the footer, the
    // filter box, the navigator.
    if (!FGroupBox && FOptionsView.GroupByBox) {
        FGroupBox = new TGridGroupByBox(this);
        FPanneaux->insertWidget(0, FGroupBox);
    }
    if (FGroupBox) {
        MontrerWidget(FGroupBox, FOptionsView.GroupByBox);
        FGroupBox->Refresh();
    }
    MontrerWidget(FFooter, FOptionsView.Footer);
    FFooter->update();
    if (!FFilterBox && !FController->FilterCriteria().isEmpty()) {
        FFilterBox = new TGridFilterBox(this);
        FPanneaux->insertWidget(FPanneaux->indexOf(FFooter) + 1, FFilterBox);
    }
    if (FFilterBox)
        FFilterBox->Refresh();
    if (!FNavigatorWidget && FNavigator.Visible) {
        FNavigatorWidget = new TGridNavigator(this);
        FPanneaux->addWidget(FNavigatorWidget);
    }
    if (FNavigatorWidget) {
        MontrerWidget(FNavigatorWidget, FNavigator.Visible);
        FNavigatorWidget->Refresh();
    }
}

// Rebuilds the list of shown columns and compares it with the current one. A different list needs
// a model reset; the same list only needs its headers and cells redrawn. Changes the controller
// announces while FSyncing is raised are dropped, so code that raises it must call this itself
// afterwards if columns changed.
void TGridTableView::ColumnsChanged() {
    if (FSyncing)
        return;
    std::vector<TGridColumn *> cols;
    for (TGridColumn *c : FController->ColumnsByPosition())
        if (c->Visible() && c->GroupIndex() < 0) // a grouped column shows in its group rows
            cols.push_back(c);
    // Fixed columns come first, in their order.
    std::stable_partition(cols.begin(), cols.end(), [](const TGridColumn *c) { return c->Fixed(); });
    // With A, fixed B, C and fixed D in position order, the display order becomes B, D, A, C and
    // the count is 2. PlaceFixedView relies on the fixed ones being model columns 1 to that count.
    FFixedCount =
        int(std::count_if(cols.begin(), cols.end(), [](const TGridColumn *c) { return c->Fixed(); }));
    ++FSyncing;
    if (cols != FModelColumns) {
        // A reset loses the scroll position, the current cell and the spans: each is put back
        // below.
        const int hscroll = FTable->horizontalScrollBar()->value();
        FModelColumns = cols;
        FModel->Reset();
        SyncCurrentIndex();
        FTable->horizontalScrollBar()->setValue(hscroll);
        bool spans = false;
        for (int r = 0; r < FController->RowCount(); ++r) // spans go with a reset
            if (FController->RowInfo(r).Kind == TGridRowKind::Group) {
                // A group row becomes one cell across all the columns, starting at 1 so that the
                // indicator keeps its own cell.
                FTable->setSpan(r, 1, 1, int(FModelColumns.size()));
                spans = true;
            }
        FTable->SetLignesEnRectangles(!spans);
    } else {
        // The columns are the same, but their captions or other settings may have changed.
        emit FModel->headerDataChanged(Qt::Horizontal, 0, int(cols.size()));
        FTable->viewport()->update();
    }
    // Set again at every change of columns or rows: only when it differs (the header lays its
    // sections out again each time).
    if (const bool cache = !FOptionsView.Indicator && !FOptionsSelection.CheckBoxIndicator;
        FTable->isColumnHidden(0) != cache)
        FTable->setColumnHidden(0, cache);
    if (const int largeur = FOptionsSelection.CheckBoxIndicator ? IndicatorWidth + 12 : IndicatorWidth;
        FTable->columnWidth(0) != largeur)
        FTable->setColumnWidth(0, largeur);
    // What the header of a column needs to show its caption whole, with its filter button and
    // sort mark: a width nobody chose is never less.
    auto entete = [this](int ALogical, TGridColumn *c) {
        // The filter button takes 18 and the sort mark 10: a header measured at 60 needs 88 when
        // the column offers both.
        int w = LargeurEntete(ALogical, c);
        if (w <= 0)
            w = FHeader->fontMetrics().horizontalAdvance(ColumnTitle(c)) + 12;
        if (c->Filtering() && FOptionsCustomize.ColumnFiltering)
            w += 18;
        if (c->Sorting() && FOptionsCustomize.ColumnSorting)
            w += 10;
        return w;
    };
    for (size_t i = 0; i < cols.size(); ++i) {
        TGridColumn *c = cols[i];
        // Automatic widths only grow here, up to what the header needs. A chosen width may be
        // narrower than its caption.
        if (!GridLargeurs::Choisie(c)) {
            const int w = entete(int(i) + 1, c);
            if (w > c->Width())
                c->SetWidth(w);
        }
        if (FTable->columnWidth(int(i) + 1) != c->Width())
            FTable->setColumnWidth(int(i) + 1, c->Width());
    }
    --FSyncing;
    // Comes after the widths and the indicator's visibility are settled, because the fixed view
    // copies them from the table.
    PlaceFixedView();
    FHeader->viewport()->update();
    UpdatePanels();
}

int TGridTableView::LargeurEntete(int ALogical, const TGridColumn *AColumn) {
    // The style lays the caption out to size a section: a caption is measured once for the
    // header's font and style, unless a screen draws its headers in fonts of its own.
    if (OnCustomDrawColumnHeader)
        return FHeader->sectionSizeHint(ALogical);
    // The key holds what the measure depends on: caption, font, style and the sort indicator. The
    // null characters keep the parts apart, so a caption cannot run into the font's description.
    const QString cle = AColumn->Caption() + QChar(0) + FHeader->font().key() + QChar(0) +
                        QString::number(quintptr(FHeader->style())) +
                        (FHeader->isSortIndicatorShown() ? QLatin1Char('1') : QLatin1Char('0'));
    auto it = FLargeursEntetes.constFind(cle);
    if (it == FLargeursEntetes.constEnd()) {
        // Clearing makes the iterator above invalid; the insertion that follows gives a new one.
        if (FLargeursEntetes.size() > 1000)
            FLargeursEntetes.clear();
        it = FLargeursEntetes.insert(cle, FHeader->sectionSizeHint(ALogical));
    }
    return *it;
}

// Places the overlay that keeps the fixed columns in sight while the table scrolls sideways. It is
// outside any layout, so this must run again after a change of size, widths, visibility or
// options. With no fixed column the overlay is hidden, not deleted.
void TGridTableView::PlaceFixedView() {
    if (FFixedCount == 0) {
        if (FFixedView)
            FFixedView->hide();
        return;
    }
    if (!FFixedView) {
        // A second view of the same model and selection over the left of the table: it shows the
        // indicator and the fixed columns only, and scrolls with the table vertically.
        FFixedView = new QTableView(FTable);
        FFixedView->setObjectName(QStringLiteral("FixedColumns"));
        FFixedView->setModel(FModel);
        // One selection model for both views: the current cell and the selected cells are the same
        // in each.
        FFixedView->setSelectionModel(FTable->selectionModel());
        FFixedView->setItemDelegate(FTable->itemDelegate());
        FFixedView->setFocusPolicy(Qt::NoFocus);
        FFixedView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FFixedView->verticalHeader()->hide();
        FFixedView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        FFixedView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        FFixedView->horizontalHeader()->setSectionsClickable(false);
        FFixedView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFixedView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFixedView->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        FFixedView->setFrameShape(QFrame::NoFrame);
        FFixedView->setWordWrap(false);
        // Either view can be scrolled and the other follows. The two links do not loop, since a
        // scroll bar set to the value it already has emits nothing.
        QObject::connect(FTable->verticalScrollBar(), &QScrollBar::valueChanged,
                         FFixedView->verticalScrollBar(), &QScrollBar::setValue);
        QObject::connect(FFixedView->verticalScrollBar(), &QScrollBar::valueChanged,
                         FTable->verticalScrollBar(), &QScrollBar::setValue);
        // A click in a fixed cell focuses its row as a click in the table would.
        QObject::connect(FFixedView, &QAbstractItemView::pressed, FTable, [this](const QModelIndex &i) {
            // The overlay takes no keyboard focus, so the table gets it. The index can be passed
            // on as it is because both views share the model.
            FTable->setFocus();
            FTable->setCurrentIndex(i);
        });
        QObject::connect(FFixedView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
            const int record = FController->RowToRecord(i.row());
            if (record >= 0 && OnCellDblClick)
                OnCellDblClick(this, record, ModelColumn(i.column()));
        });
    }
    FFixedView->setSelectionMode(FTable->selectionMode());
    FFixedView->setShowGrid(FTable->showGrid());
    FFixedView->verticalHeader()->setDefaultSectionSize(FTable->verticalHeader()->defaultSectionSize());
    int width = 0;
    for (int mc = 0; mc < FModel->columnCount(QModelIndex()); ++mc) {
        // The overlay sees all the model's columns and hides those past the fixed ones. An
        // indicator hidden in the table is hidden here as well and adds no width.
        const bool shown = mc <= FFixedCount && !FTable->isColumnHidden(mc);
        FFixedView->setColumnHidden(mc, !shown);
        if (shown) {
            FFixedView->setColumnWidth(mc, FTable->columnWidth(mc));
            width += FTable->columnWidth(mc);
        }
    }
    FFixedView->horizontalHeader()->setFixedHeight(FHeader->height());
    // Starts inside the table's frame and covers the header's height plus the rows'. With an
    // indicator of 20 and fixed columns of 100 and 80, it is 200 wide.
    FFixedView->setGeometry(FTable->frameWidth(), FTable->frameWidth(), width,
                            FTable->viewport()->height() + FHeader->height());
    // The links only carry changes: a view made after the table was scrolled has to be given the
    // current position.
    FFixedView->verticalScrollBar()->setValue(FTable->verticalScrollBar()->value());
    FFixedView->show();
    FFixedView->raise();
}

int TGridTableView::FixedColumnsWidth() const {
    // Tests for hidden rather than visible: within a window not shown yet, the overlay still
    // counts with its width.
    if (!FFixedView || FFixedView->isHidden())
        return 0;
    return FFixedView->width();
}

// Answers a new set of rows: widens columns not measured yet, brings the columns in line, then
// resets the model, the spans and the current cell.
void TGridTableView::RowsChanged() {
    // Once rows are there, a column whose width nobody chose is widened to show them; the first
    // rows speak for the column. The cells on screen are measured before they are painted; the
    // other columns, and the rows further down, once the page is painted: a longer text there
    // widens its column a moment later.
    if (const int rows = std::min(FController->RowCount(), LargeursRangs); rows > 0) {
        std::vector<TGridColumn *> mesurees;
        for (TGridColumn *c : FController->ColumnsByPosition()) {
            if (!c->Visible() || GridLargeurs::Choisie(c) || GridLargeurs::Ajustee(c))
                continue;
            // Marked before the editor kind is looked at, so a check box or image column is passed
            // over for good too. Each column is measured for one filling only, not at every
            // refresh.
            GridLargeurs::MarquerAjustee(c);
            if (c->EditorKind() != TGridEditorKind::CheckBox && c->EditorKind() != TGridEditorKind::Image)
                mesurees.push_back(c);
        }
        const int page = std::min(rows, RangsALEcran());
        // Without this, a width change announced by the controller could run ColumnsChanged for
        // each column; one call after the block does the work for all.
        ++FSyncing;
        // There is no page to favour, so all the rows allowed by LargeursRangs are measured at
        // once.
        if (page <= 0) {
            ElargirColonnes(mesurees, 0, rows);
        } else {
            // The columns in display order, from the left of the scrolled part of the table.
            const int gauche = FTable->horizontalScrollBar()->value();
            const int droite = gauche + FTable->viewport()->width();
            int x = FTable->isColumnHidden(0) ? 0 : FTable->columnWidth(0);
            std::vector<TGridColumn *> ecran;
            for (TGridColumn *c : FModelColumns) {
                const auto it = std::find(mesurees.begin(), mesurees.end(), c);
                // A column counts as on screen if part of it lies between both edges. With the
                // edges at 0 and 500, a column of 100 at 480 is measured now and one at 520 later.
                // Fixed columns do not scroll, so they are measured now in any case.
                if (it != mesurees.end() && (c->Fixed() || (x < droite && x + c->Width() > gauche))) {
                    ElargirColonnes({c}, 0, page);
                    ecran.push_back(c);
                    mesurees.erase(it);
                }
                // Uses the width after widening: a column that grew may push the next ones off the
                // screen and so spare their measuring.
                x += c->Width();
            }
            // Columns on screen are done down to the end of the page and go on from there; the
            // others start at row 0.
            for (TGridColumn *c : ecran)
                if (page < rows)
                    FLargeursSuite.emplace_back(c, page);
            for (TGridColumn *c : mesurees)
                FLargeursSuite.emplace_back(c, 0);
            // The filter waits for the next paint of the rows, which starts ElargirSuite.
            if (!FLargeursSuite.empty())
                FTable->viewport()->installEventFilter(this);
        }
        --FSyncing;
    }
    ColumnsChanged();
    ++FSyncing;
    // Needed even if ColumnsChanged has just reset the model: with the same columns it did not,
    // and the rows are new.
    FModel->Reset();
    FTable->clearSpans();
    bool spans = false;
    // Only grouping brings group rows, so an ungrouped grid is spared a walk through its rows.
    if (!FController->GroupedColumns().empty())
        for (int r = 0; r < FController->RowCount(); ++r)
            if (FController->RowInfo(r).Kind == TGridRowKind::Group) {
                FTable->setSpan(r, 1, 1, int(FModelColumns.size()));
                spans = true;
            }
    FTable->SetLignesEnRectangles(!spans);
    --FSyncing;
    // The reset dropped the current cell; the controller still knows the focused row and it is
    // restored from there.
    SyncCurrentIndex();
    FHeader->viewport()->update();
    UpdatePanels();
}

// Counts a row cut off at the bottom as well: a height of 400 with rows of 22 gives 18 + 1 = 19.
// Zero means there is no page yet, which RowsChanged takes as a sign to measure everything.
int TGridTableView::RangsALEcran() const {
    // A table not laid out yet has no page.
    if (!FTable->isVisible())
        return 0;
    const int hauteur = std::max(1, FTable->verticalHeader()->defaultSectionSize());
    return FTable->viewport()->height() / hauteur + 1;
}

// Widens columns to fit the texts of rows ADebut up to, but not including, AFin. It does not
// narrow a column, and an empty range does nothing. Callers raise FSyncing around it and call
// ColumnsChanged afterwards.
void TGridTableView::ElargirColonnes(const std::vector<TGridColumn *> &AColonnes, int ADebut, int AFin) {
    if (AColonnes.empty() || ADebut >= AFin)
        return;
    const QFontMetrics fm = FTable->fontMetrics();
    // Measuring a text costs far more than formatting it: each text is measured once for the
    // font (the cache outlives the grid: the next list in that font finds its texts there), and
    // when the font's digits are all as wide (the usual case) numbers of one shape ("#,##0.00")
    // are as wide too, so one of them speaks for the others.
    struct TMesures {
        QString Police;
        bool ChiffresEgaux = true;
        QHash<QString, int> Largeurs;
    };
    // Shared by all the grids, so it holds one font at a time: a grid with another font or screen
    // resolution empties it. It is also emptied past 100,000 texts to limit its size.
    static TMesures cache;
    const QString police = FTable->font().key() + QLatin1Char('@') + QString::number(FTable->logicalDpiX());
    if (cache.Police != police || cache.Largeurs.size() > 100000) {
        cache.Largeurs.clear();
        cache.Police = police;
        cache.ChiffresEgaux = true;
        // Compares each digit with 0 and stops at the first one of another width; texts are then
        // cached as they are, without merging their digits.
        for (char d = '1'; d <= '9' && cache.ChiffresEgaux; ++d)
            cache.ChiffresEgaux =
                fm.horizontalAdvance(QLatin1Char(d)) == fm.horizontalAdvance(QLatin1Char('0'));
    }
    const auto largeur = [&](const QString &ATexte) {
        // With equal digits, "1 234,50" and "9 876,10" both become "0 000,00", and only the first
        // of them is measured. Letters and separators stay in the key since their widths differ.
        QString forme = ATexte;
        if (cache.ChiffresEgaux)
            for (QChar &ch : forme)
                if (ch >= QLatin1Char('1') && ch <= QLatin1Char('9'))
                    ch = QLatin1Char('0');
        auto it = cache.Largeurs.constFind(forme);
        if (it == cache.Largeurs.constEnd())
            it = cache.Largeurs.insert(forme, fm.horizontalAdvance(ATexte));
        return *it;
    };
    for (TGridColumn *c : AColonnes) {
        int w = 0;
        for (int r = ADebut; r < AFin; ++r) {
            const int record = FController->RowToRecord(r);
            if (record >= 0)
                w = std::max(w, largeur(CellText(record, c)) + 12);
        }
        // The text's width plus 12 of margin, 600 at most: a text of 700 asks for 712 and gets
        // 600. A column already wider than that stays as it is.
        if (std::min(w, 600) > c->Width())
            c->SetWidth(std::min(w, 600));
    }
}

// Second step of the widening, run from the event loop after the page was painted.
void TGridTableView::ElargirSuite() {
    // The list is emptied first, so entries added by a later filling belong to a new round.
    const std::vector<std::pair<TGridColumn *, int>> suite = std::exchange(FLargeursSuite, {});
    // Columns gone meanwhile, or sized by the user since, are left out.
    const std::vector<TGridColumn *> vivantes = FController->ColumnsByPosition();
    const int rows = std::min(FController->RowCount(), LargeursRangs);
    bool elargie = false;
    ++FSyncing;
    for (const auto &[c, debut] : suite) {
        // The search must come first: it only compares pointers, while Choisie is given the column
        // itself, which may have been deleted since it was listed.
        if (std::find(vivantes.begin(), vivantes.end(), c) == vivantes.end() || GridLargeurs::Choisie(c))
            continue;
        const int avant = c->Width();
        // The rows may be fewer than when the column was listed. The start is then brought down to
        // the end and nothing is measured.
        ElargirColonnes({c}, std::min(debut, rows), rows);
        elargie = elargie || c->Width() != avant;
    }
    --FSyncing;
    // ColumnsChanged was held off by FSyncing. It runs once for all the columns, and not at all if
    // no width changed.
    if (elargie)
        ColumnsChanged();
}

bool TGridTableView::eventFilter(QObject *AObjet, QEvent *AEvent) {
    // The filter also sees the viewport's other events; only a paint with widening left to do
    // matters here.
    if (AObjet == FTable->viewport() && AEvent->type() == QEvent::Paint && !FLargeursSuite.empty()) {
        // Once this page is on screen.
        FTable->viewport()->removeEventFilter(this);
        // Queued, because the filter runs before the viewport handles the event: a direct call
        // would measure everything before the page appears. The event itself is passed on.
        QMetaObject::invokeMethod(
            this, [this] { ElargirSuite(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(AObjet, AEvent);
}

// Moves the table's current cell to the controller's focused row, keeping its column where
// possible. FSyncing is raised so that the move is not mistaken for one made by the user.
void TGridTableView::SyncCurrentIndex() {
    const int row = FController->FocusedRowIndex();
    ++FSyncing;
    if (row < 0) {
        FTable->setCurrentIndex(QModelIndex());
    } else {
        // Without a visible column the row indicator holds it: a table without a current cell
        // takes the first row when it gets the focus.
        int col = FTable->currentIndex().isValid() ? FTable->currentIndex().column() : 1;
        // A current cell in column 5 goes to 3 when only 3 columns remain, and one in the
        // indicator goes to 1.
        col = FModelColumns.empty() ? 0 : std::clamp(col, 1, int(FModelColumns.size()));
        // Setting the same cell again would select it alone, dropping a selection of cells.
        if (FTable->currentIndex() != FModel->index(row, col))
            FTable->setCurrentIndex(FModel->index(row, col));
    }
    --FSyncing;
    FTable->viewport()->update();
}

void TGridTableView::FocusChanged(int, int newRow) {
    SyncCurrentIndex();
    // A table not shown yet has no width: scrolling it would leave its first columns hidden
    // once it is shown.
    if (newRow >= 0 && !FSyncing && FTable->isVisible())
        FTable->scrollTo(FModel->index(newRow, std::max(1, FTable->currentIndex().column())));
    // The row may change while the record stays the same, for instance when rows are sorted or
    // grouped again. The hook is told of record changes only.
    const int record = FController->FocusedRecordIndex();
    if (record != FLastFocusedRecord) {
        const int prev = FLastFocusedRecord;
        // Stored before the hook is called: if the hook moves the focus, the nested call compares
        // with the right record.
        FLastFocusedRecord = record;
        if (OnFocusedRecordChanged)
            OnFocusedRecordChanged(this, prev, record);
    }
    if (FNavigatorWidget)
        FNavigatorWidget->Refresh();
}

void TGridTableView::SetFocusedRecordIndex(int record) {
    FController->SetFocusedRecordIndex(record);
}

TGridColumn *TGridTableView::FocusedColumn() const {
    // Null when there is no current cell or when it is in the indicator.
    return ModelColumn(FTable->currentIndex().column());
}

void TGridTableView::SetFocusedColumn(TGridColumn *column) {
    const int mc = ModelColumnOf(column);
    const int row = FController->FocusedRowIndex();
    // Does nothing for a column not shown or without a focused row, as there is no cell to go to.
    if (mc > 0 && row >= 0)
        FTable->setCurrentIndex(FModel->index(row, mc));
}

// Looks for the first record whose value in the column equals the one given, going through the
// records rather than the rows. If that record has no row, the search ends with false, even if a
// later record has the same value. A null value matches nothing.
bool TGridTableView::FocusRecordByKey(TGridColumn *column, const QVariant &value) {
    if (!column || !value.isValid() || value.isNull())
        return false;
    const int item = column->Index();
    for (int r = 0; r < FController->RecordCount(); ++r)
        if (GridCompareValues(FController->Value(r, item), value) == 0) {
            const int row = FController->RecordToRow(r, true);
            if (row < 0)
                return false; // filtered out
            FController->SetFocusedRowIndex(row);
            MakeFocusedRowVisible();
            return true;
        }
    return false;
}

void TGridTableView::MakeFocusedRowVisible() {
    const int row = FController->FocusedRowIndex();
    if (row >= 0)
        FTable->scrollTo(FModel->index(row, std::max(1, FTable->currentIndex().column())));
}

void TGridTableView::ShowFindPanel() {
    if (!FFindPanelWidget) {
        FFindPanelWidget = new TGridFindPanel(this);
        FFindPanelWidget->FEdit->setPlaceholderText(FFindPanel.InfoText);
        // Placed just above the rows, and so below the group-by box when there is one.
        FPanneaux->insertWidget(FPanneaux->indexOf(FTable), FFindPanelWidget);
    }
    // The search text may have been set without the panel, so the box is filled from the
    // controller.
    FFindPanelWidget->FEdit->setText(FController->FindText());
    FFindPanelWidget->show();
    FFindPanelWidget->FEdit->setFocus();
    FFindPanelWidget->FEdit->selectAll();
}

// Hiding the panel also drops the search, so rows are not left filtered by a text nobody sees.
// Without a panel the text is cleared in the controller directly.
void TGridTableView::HideFindPanel() {
    if (FFindPanelWidget) {
        FFindPanelWidget->FEdit->clear();
        FFindPanelWidget->Apply();
        FFindPanelWidget->hide();
    } else {
        FController->SetFindText(QString());
    }
    FTable->setFocus();
}

bool TGridTableView::FindPanelVisible() const {
    return FFindPanelWidget && FFindPanelWidget->isVisible();
}

// A null column stands for all the shown ones. Between BeginBestFitUpdate and EndBestFitUpdate the
// request is only noted, each column once.
void TGridTableView::ApplyBestFit(TGridColumn *column) {
    if (FBestFitLock > 0) {
        if (!column)
            FBestFitAll = true;
        else if (std::find(FBestFitPending.begin(), FBestFitPending.end(), column) == FBestFitPending.end())
            FBestFitPending.push_back(column);
        return;
    }
    DoBestFit(column ? std::vector<TGridColumn *>{column} : FModelColumns);
}

void TGridTableView::BeginBestFitUpdate() {
    ++FBestFitLock;
}

void TGridTableView::EndBestFitUpdate() {
    // Calls nest: only the last one does the fitting, and an extra one does nothing.
    if (FBestFitLock == 0 || --FBestFitLock > 0)
        return;
    // A request for all columns covers the single ones. It takes the columns shown now, not those
    // shown when the request was made.
    std::vector<TGridColumn *> cols = FBestFitAll ? FModelColumns : FBestFitPending;
    FBestFitAll = false;
    FBestFitPending.clear();
    if (!cols.empty())
        DoBestFit(cols);
}

// Unlike ElargirColonnes, this sets the width outright and can narrow a column. A caption of 50
// asks for 50 + 34 = 84 and a widest text of 120 for 132, so the column gets 132; 600 is the
// limit.
void TGridTableView::DoBestFit(const std::vector<TGridColumn *> &cols) {
    const QFontMetrics fm = FTable->fontMetrics();
    QFont bold = FHeader->font();
    const QFontMetrics hm(bold);
    const int rows = std::min(FController->RowCount(), 1000); // the first rows speak for the column
    const QString police = FTable->font().key() + QLatin1Char('@') + QString::number(FTable->logicalDpiX());
    // This cache belongs to the grid and keeps exact texts. Widths from another font or resolution
    // would be wrong, so a change of either empties it.
    if (police != FLargeursPolice || FLargeursTextes.size() > 100000) {
        FLargeursTextes.clear();
        FLargeursPolice = police;
    }
    for (TGridColumn *c : cols) {
        int w = hm.horizontalAdvance(c->Caption()) + 34;
        for (int r = 0; r < rows; ++r) {
            const int record = FController->RowToRecord(r);
            if (record < 0)
                continue;
            const QString texte = CellText(record, c);
            auto it = FLargeursTextes.constFind(texte);
            if (it == FLargeursTextes.constEnd())
                it = FLargeursTextes.insert(texte, fm.horizontalAdvance(texte));
            w = std::max(w, *it + 12);
        }
        c->SetWidth(std::min(w, 600));
    }
}

// Lists the columns offered to the user, hidden ones included. The entries still show which
// columns are visible when hiding is not allowed, but cannot be changed.
void TGridTableView::ShowColumnCustomization() {
    QMenu menu(this);
    for (TGridColumn *c : FController->ColumnsByPosition()) {
        if (!c->VisibleForCustomization())
            continue;
        QAction *a = menu.addAction(ColumnTitle(c));
        a->setCheckable(true);
        a->setChecked(c->Visible());
        a->setEnabled(FOptionsCustomize.ColumnHiding);
        QObject::connect(a, &QAction::toggled, this, [c](bool on) { c->SetVisible(on); });
    }
    menu.exec(QCursor::pos());
}

void TGridTableView::HeaderFilterMenu(TGridColumn *column, const QPoint &globalPos) {
    // The column's distinct values among the records (first 100,000 for huge results).
    std::vector<QVariant> values;
    // Reads records, not rows: values the present filter leaves out are offered too, so they can
    // be chosen again.
    const int n = std::min(FController->RecordCount(), 100000);
    const int item = column->Index();
    for (int r = 0; r < n; ++r)
        values.push_back(FController->Value(r, item));
    std::sort(values.begin(), values.end(),
              [](const QVariant &a, const QVariant &b) { return GridCompareValues(a, b) < 0; });
    // Works because the values were sorted by the same comparison, which puts equal ones side by
    // side.
    values.erase(
        std::unique(values.begin(), values.end(),
                    [](const QVariant &a, const QVariant &b) { return GridCompareValues(a, b) == 0; }),
        values.end());
    // The values the column is filtered on now, to be shown checked; a filter on a single value
    // becomes a list of one.
    QVariantList current;
    for (const TGridFilterCriterion &f : FController->FilterCriteria())
        if (f.Column == column)
            current = f.Operator == TGridFilterOperator::InList ? f.Values : QVariantList{f.Value};
    QMenu menu(this);
    QAction *all = menu.addAction(QStringLiteral("(Tous)"));
    menu.addSeparator();
    std::vector<std::pair<QAction *, QVariant>> items;
    for (const QVariant &v : values) {
        const QString t = column->FormatValue(v);
        QAction *a = menu.addAction(t.isEmpty() ? QStringLiteral("(Vides)") : t);
        a->setCheckable(true);
        for (const QVariant &c : current)
            if (GridCompareValues(c, v) == 0)
                a->setChecked(true);
        items.emplace_back(a, v);
        // The menu stops at 500 values, the lowest ones since the list is sorted.
        if (items.size() >= 500)
            break;
    }
    QObject::connect(all, &QAction::triggered, this, [this, column] { FController->RemoveFilter(column); });
    QAction *chosen = menu.exec(globalPos);
    // The menu was closed without a choice, or the filter was already removed by the connection
    // above.
    if (!chosen || chosen == all)
        return;
    QVariantList selected;
    // Picking an entry toggles it and closes the menu, so one opening changes one value. With A
    // and B checked, picking C filters on A, B and C, while picking A leaves B. Unchecking the
    // last one removes the filter.
    for (auto &[a, v] : items)
        if (a->isChecked())
            selected << v;
    if (selected.isEmpty()) {
        FController->RemoveFilter(column);
        return;
    }
    TGridFilterCriterion c;
    c.Column = column;
    c.Operator = TGridFilterOperator::InList;
    c.Values = selected;
    FController->AddFilter(c);
}

// Carries out a navigator button by its index. The hook comes first and, by setting handled,
// replaces the action below.
void TGridTableView::NavigatorAction(int button) {
    if (OnNavigatorButtonClick) {
        bool handled = false;
        OnNavigatorButtonClick(this, button, handled);
        if (handled)
            return;
    }
    TGridDataController *dc = FController;
    const int rows = dc->RowCount();
    // At least one row, even if the table is lower than a row, so that the page buttons still
    // move.
    const int page = std::max(1, FTable->viewport()->height() /
                                     std::max(1, FTable->verticalHeader()->defaultSectionSize()));
    const int cur = dc->FocusedRowIndex();
    switch (button) {
    case 0:
        dc->SetFocusedRowIndex(0);
        break;
    case 1:
        // Moves stop at the ends: with 10 rows and a page of 5, going back from row 3 gives 0 and
        // going forward from row 8 gives 9.
        dc->SetFocusedRowIndex(std::max(0, cur - page));
        break;
    case 2:
        dc->SetFocusedRowIndex(std::max(0, cur - 1));
        break;
    case 3:
        dc->SetFocusedRowIndex(std::min(rows - 1, cur + 1));
        break;
    case 4:
        dc->SetFocusedRowIndex(std::min(rows - 1, cur + page));
        break;
    case 5:
        dc->SetFocusedRowIndex(rows - 1);
        break;
    case 6:
    case 7:
        // Inserting and appending do the same thing: the source has a single way to add a record.
        if (dc->CustomDataSource() && dc->CustomDataSource()->CanAppendDelete())
            dc->CustomDataSource()->AppendRecord();
        break;
    case 8: {
        const int record = dc->FocusedRecordIndex();
        // Checked before the question is put, so the user is not asked about a deletion that
        // cannot take place.
        if (record < 0 || !dc->CustomDataSource() || !dc->CustomDataSource()->CanAppendDelete())
            break;
        if (FNavigator.ConfirmDelete &&
            Prompts::Confirm(QStringLiteral("Supprimer l'enregistrement ?")) != TPromptResult::Yes)
            break;
        dc->CustomDataSource()->DeleteRecord(record);
        break;
    }
    case 9:
        FTable->edit(FTable->currentIndex());
        break;
    case 10:
        // The open editor's value is committed; then the record is posted.
        FTable->CommitOpenEditor();
        // The focus leaves the editor before the post below, so that whatever was typed has
        // reached the record by then.
        if (QWidget *ed = QApplication::focusWidget(); ed && ed != FTable && FTable->isAncestorOf(ed))
            FTable->setFocus();
        if (dc->CustomDataSource())
            dc->CustomDataSource()->PostRecord();
        break;
    case 11:
        // Closing the open editor without committing it; then the record's edit is cancelled.
        if (QWidget *ed = QApplication::focusWidget(); ed && ed != FTable && FTable->isAncestorOf(ed)) {
            // The editor is the focused widget inside the table; the revert hint tells the view to
            // drop its value.
            emit FTable->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
            FTable->setFocus();
        }
        if (dc->CustomDataSource())
            dc->CustomDataSource()->CancelRecord();
        break;
    case 12:
        // The owner's refresh replaces the source's own; they do not both run.
        if (OnNavigatorRefresh)
            OnNavigatorRefresh(this);
        else if (dc->CustomDataSource())
            dc->CustomDataSource()->RefreshRecords();
        break;
    default:
        break;
    }
}

void TGridTableView::CommitEdit() {
    FTable->CommitOpenEditor();
}

// Moves the focus by ADelta rows, within the rows. Going down from the last row appends one
// instead, and the focus stays put if that is refused. With 10 rows, 5 down from row 7 stops at 9;
// another step appends. An empty grid counts as being on its last row.
void TGridTableView::MoveFocusedRow(int ADelta) {
    TGridDataController *dc = FController;
    const int cur = dc->FocusedRowIndex();
    if (ADelta > 0 && cur >= dc->RowCount() - 1) {
        AppendRow();
        return;
    }
    const int row = std::clamp(cur + ADelta, 0, std::max(0, dc->RowCount() - 1));
    const int column = std::max(0, FTable->currentIndex().column());
    // Going through the table's current cell keeps the column. Without a valid cell the controller
    // is given the row directly.
    const QModelIndex next = FTable->model()->index(row, column);
    if (next.isValid())
        FTable->setCurrentIndex(next);
    else
        dc->SetFocusedRowIndex(row);
}

// Adds a record and moves to it; false, with nothing changed, if the options or the source do not
// allow it.
bool TGridTableView::AppendRow() {
    TGridDataController *dc = FController;
    TGridDataSource *src = dc->CustomDataSource();
    if (!FOptionsData.Appending || !src || !src->CanAppendDelete() || !src->CanAppendAnother())
        return false;
    // The open editor belongs to the row being left: its value is committed before the new row
    // arrives.
    FTable->CommitOpenEditor();
    src->AppendRecord();
    // Counted after the append: the last displayed row is taken to be the new one.
    const int last = dc->RowCount() - 1;
    int column = std::max(0, FTable->currentIndex().column());
    if (FOptionsBehavior.FocusFirstCellOnNewRecord) {
        // The first column in display order, thus a fixed one if there is any. Otherwise the focus
        // keeps its column.
        const std::vector<TGridColumn *> vis = VisibleColumns();
        for (int m = 0; m < FTable->model()->columnCount(); ++m)
            if (TGridColumn *c = ModelColumn(m); c && !vis.empty() && c == vis.front()) {
                column = m;
                break;
            }
    }
    const QModelIndex at = FTable->model()->index(last, column);
    if (at.isValid())
        FTable->setCurrentIndex(at);
    else
        dc->SetFocusedRowIndex(last);
    return true;
}

void TGridTableView::BeginUpdate() {
    FController->BeginUpdate();
}

void TGridTableView::EndUpdate() {
    FController->EndUpdate();
}

void TGridTableView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // The overlay is not in the layout, so it does not follow the table's size by itself.
    PlaceFixedView();
}

void TGridTableView::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Sizes taken before the first showing may not be final, so the overlay is placed again and
    // the panels are updated.
    PlaceFixedView();
    UpdatePanels();
}
