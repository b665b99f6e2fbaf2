#pragma once
// The grid table view: a table of columns over a data controller in provider mode, with group
// rows, group footers and a summary footer, check-box multi-selection in the indicator column,
// a find panel, filter criteria (by code, by Ctrl+click on a cell, by the header drop-downs), a
// navigator with its info panel, in-cell editing and the events the screens hook.

#include "platform/grid/GridDataController.h"

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <functional>

class QKeyEvent;
class QPainter;
class QTableView;
class TGridTableWidget;
class TGridModel;
class TGridHeader;
class TGridFooter;
class TGridGroupByBox;
class TGridFindPanel;
class TGridFilterBox;
class TGridNavigator;
class QVBoxLayout;

struct TGridOptionsView {
    QString NoDataToDisplayInfoText;
    bool GroupByBox = true;
    bool GroupByHeaderLayoutHorizontal = true;
    TGridGroupFooters GroupFooters = TGridGroupFooters::Never;
    bool CellAutoHeight = false; // rows grow to show wrapped cell texts
    bool CellEndEllipsis = false;
    bool FooterAutoHeight = false;
    bool HeaderAutoHeight = false;
    bool HeaderEndEllipsis = false;
    bool Indicator = false;
    bool Footer = false;
    bool GridLines = true;
};

struct TGridOptionsBehavior {
    bool AlwaysShowEditor = false;
    bool CellHints = false;
    bool NavigatorHints = false;
    bool ColumnHeaderHints = true;
    bool DragDropText = false;
    bool DragFocusing = false;
    bool FocusFirstCellOnNewRecord = false;
    bool GoToNextCellOnEnter = false;
    bool IncSearch = false;
    bool FocusCellOnCycle = false;
    bool RecordScrollByRecord = true;
    bool PullFocusing = false;
};

struct TGridOptionsCustomize {
    bool ColumnHiding = false;
    bool ColumnsQuickCustomization = false;
    bool ColumnsQuickCustomizationReordering = false;
    bool ColumnFiltering = true;
    bool ColumnGrouping = true;
    bool ColumnSorting = true;
    bool ColumnMoving = true;
};

struct TGridOptionsData {
    bool Appending = false;
    bool CancelOnExit = true;
    bool Deleting = true;
    bool DeletingConfirmation = true;
    bool Editing = true;
    bool Inserting = true;
};

enum class TGridMultiSelectMode { Standard, Persistent };

struct TGridOptionsSelection {
    bool CellMultiSelect = false;
    bool CellSelect = true;
    bool CheckBoxIndicator = false; // check boxes in the indicator column
    bool CheckBoxDataRows = false;
    bool CheckBoxGroupRows = false;
    bool CheckBoxColumnHeader = false;
    bool ClearPersistentSelectionOnOutsideClick = false;
    bool HideFocusRect = true;
    bool HideSelection = false;
    bool InvertSelect = true;
    bool MultiSelect = false;
    TGridMultiSelectMode MultiSelectMode = TGridMultiSelectMode::Standard;
    bool UnselectFocusedRecordOnExit = true;
    bool ShowCheckBoxesDynamically = false;
};

struct TGridFindPanelOptions {
    QString InfoText;
    bool UseExtendedSyntax = false;
    bool HighlightSearchResults = true;
};

struct TGridFilterRowOptions {
    QString InfoText;
    bool Visible = false;
};

// Navigator buttons by index: 0 first, 1 prior page, 2 prior, 3 next, 4 next page, 5 last,
// 6 insert, 7 append, 8 delete, 9 edit, 10 post, 11 cancel, 12 refresh.
struct TGridNavigatorOptions {
    bool Visible = false;
    bool ConfirmDelete = true;
    bool ButtonVisible[13] = {true, true, true, true, true, true, true, true, true, true, true, true, true};
    bool InfoPanelVisible = false;
    QString InfoPanelDisplayMask = QStringLiteral("[RecordIndex] of [RecordCount]");
};

// What the cell-draw hook receives: it may change the colours and font, or paint the cell
// itself and set Handled.
struct TGridCellDrawInfo {
    QPainter *Painter = nullptr;
    QRect Rect;
    TGridColumn *Column = nullptr;
    int RecordIndex = -1;
    int RowIndex = -1;
    bool Focused = false;  // the focused row
    bool Selected = false; // a selected record
    QString Text;
    QColor Background;
    QColor TextColor;
    QFont Font;
    bool Handled = false;
};

// What the column-header draw hook may change: the caption's colour and font.
struct TGridHeaderDrawInfo {
    TGridColumn *Column = nullptr;
    QColor TextColor; // invalid: the style's
    QFont Font;
    bool FontChanged = false;
};

class TGridTableView : public QWidget {
public:
    explicit TGridTableView(QWidget *parent = nullptr);
    ~TGridTableView() override;

    TGridDataController *DataController() const { return FController; }
    // Before a work that reads every row (an export, a print): the rows still arriving are read
    // first (an SQL view whose statement is read progressively waits for its last rows).
    virtual void AttendreToutesLignes() {}

    // Columns (owned by the data controller).
    TGridColumn *CreateColumn();
    int ColumnCount() const { return FController->ColumnCount(); }
    TGridColumn *Columns(int index) const { return FController->Column(index); }
    // First column whose name or caption equals `name`, without regard to case.
    TGridColumn *FindColumn(const QString &name) const;

    TGridOptionsView &OptionsView() { return FOptionsView; }
    TGridOptionsBehavior &OptionsBehavior() { return FOptionsBehavior; }
    TGridOptionsCustomize &OptionsCustomize() { return FOptionsCustomize; }
    TGridOptionsData &OptionsData() { return FOptionsData; }
    TGridOptionsSelection &OptionsSelection() { return FOptionsSelection; }
    TGridFindPanelOptions &FindPanel() { return FFindPanel; }
    TGridFilterRowOptions &FilterRow() { return FFilterRow; }
    TGridNavigatorOptions &Navigator() { return FNavigator; }
    QString DateTimeFilterFormat() const { return FDateTimeFilterFormat; }
    void SetDateTimeFilterFormat(const QString &v) { FDateTimeFilterFormat = v; }
    // Applies option changes made through the structures above to the widgets.
    void OptionsChanged();

    // Focus.
    int FocusedRecordIndex() const { return FController->FocusedRecordIndex(); }
    void SetFocusedRecordIndex(int record);
    TGridColumn *FocusedColumn() const;
    void SetFocusedColumn(TGridColumn *column);
    // Focuses the first record (source order) whose cell of `column` equals `value` and scrolls it
    // into view; false, focus unchanged, when none does.
    bool FocusRecordByKey(TGridColumn *column, const QVariant &value);
    void MakeFocusedRowVisible();

    // Find panel.
    void ShowFindPanel();
    void HideFindPanel();
    bool FindPanelVisible() const;

    // Column widths from their contents: during a best-fit bracket the requests are merged and
    // run once at its end.
    void ApplyBestFit(TGridColumn *column = nullptr);
    void BeginBestFitUpdate();
    void EndBestFitUpdate();

    // The column chooser: a list of the offered columns with their visibility.
    void ShowColumnCustomization();

    // Update bracket of the whole view.
    void BeginUpdate();
    void EndUpdate();

    // Events.
    std::function<void(TGridTableView *, int recordIndex, TGridColumn *)> OnCellClick;
    std::function<void(TGridTableView *, int recordIndex, TGridColumn *)> OnCellDblClick;
    std::function<void(TGridTableView *, int prevRecord, int newRecord)> OnFocusedRecordChanged;
    // The persistent multi-selection changed (a row ticked or cleared, the header box, a clear).
    std::function<void(TGridTableView *)> OnSelectionChanged;
    std::function<void(TGridTableView *, TGridColumn *prev, TGridColumn *cur)> OnFocusedItemChanged;
    std::function<void(TGridTableView *, TGridColumn *, int recordIndex, const QVariant &)>
        OnEditValueChanged;
    std::function<void(TGridTableView *, QKeyEvent *, bool &handled)> OnKeyDown;
    std::function<void(TGridTableView *, TGridColumn *, int recordIndex, QString &text)> OnGetDisplayText;
    std::function<void(TGridTableView *, TGridCellDrawInfo &)> OnCustomDrawCell;
    std::function<void(TGridTableView *, TGridHeaderDrawInfo &)> OnCustomDrawColumnHeader;
    // Whether a cell may be edited now, asked before its editor opens (the column's and the
    // source's own settings already allow it); AAllow starts true.
    std::function<void(TGridTableView *, int recordIndex, TGridColumn *, bool &AAllow)> OnEditing;
    // A key typed in a cell's editor (before the editor handles it).
    std::function<void(TGridTableView *, TGridColumn *, QKeyEvent *)> OnEditKeyDown;
    std::function<void(TGridTableView *, TGridColumn *, int recordIndex, QString &hint)> OnGetCellHint;
    std::function<void(TGridTableView *)> OnNavigatorRefresh;
    // A navigator button (index as in TGridNavigatorOptions) before it acts; Handled skips its
    // own action.
    std::function<void(TGridTableView *, int button, bool &handled)> OnNavigatorButtonClick;
    // Runs a navigator button as a click on it would.
    void ClickNavigatorButton(int button) { NavigatorAction(button); }
    // Commits the value of the cell editor being typed in, if one is open (a command outside
    // the grid, such as a save, must see what the user typed).
    void CommitEdit();
    // Moves the focus ADelta rows up or down in the same column; down from the last row adds a
    // new row when the grid allows appending.
    void MoveFocusedRow(int ADelta);
    // Adds a new row at the end and focuses it, when the grid allows appending; false otherwise.
    bool AppendRow();

    // Cell selection (OptionsSelection().CellMultiSelect): the records of the rows holding a
    // selected cell, in row order, and the columns holding one, in display order. Without cell
    // selection: the focused record and column.
    std::vector<int> SelectedCellRecords() const;
    std::vector<TGridColumn *> SelectedCellColumns() const;
    // Selects the cells of the records shown in rows AFirstRow to ALastRow and of the visible
    // columns AFirst to ALast (display order), added to the cells selected when AAdd.
    void SelectCells(int AFirstRow, int ALastRow, TGridColumn *AFirst, TGridColumn *ALast, bool AAdd = false);
    // The number of visible columns fixed at the left.
    int FixedColumnCount() const { return FFixedCount; }
    // The width the fixed columns cover at the left of the table (0 without).
    int FixedColumnsWidth() const;

    // The inner item view (tests and printing look at it).
    QTableView *Table() const;
    // The text a cell shows (display format, column hook, view hook).
    QString CellText(int recordIndex, TGridColumn *column) const;
    // The visible columns in display order.
    std::vector<TGridColumn *> VisibleColumns() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *AObjet, QEvent *AEvent) override;

private:
    friend class TGridTableWidget;
    friend class TGridModel;
    friend class TGridHeader;
    friend class TGridFooter;
    friend class TGridGroupByBox;
    friend class TGridFindPanel;
    friend class TGridFilterBox;
    friend class TGridNavigator;
    friend class TGridDelegate;

    void ColumnsChanged();
    void RowsChanged();
    void FocusChanged(int prevRow, int newRow);
    void SyncCurrentIndex();
    void UpdatePanels();
    void DoBestFit(const std::vector<TGridColumn *> &cols);
    // The automatic widths: the rows the table shows at once (0 while it is not shown), a
    // column widened to the texts of rows ADebut to AFin, and the rows measured once the first
    // page is painted.
    static constexpr int LargeursRangs = 100;
    int RangsALEcran() const;
    void ElargirColonnes(const std::vector<TGridColumn *> &AColonnes, int ADebut, int AFin);
    void ElargirSuite();
    int LargeurEntete(int ALogical, const TGridColumn *AColumn);
    void NavigatorAction(int button);
    void HeaderFilterMenu(TGridColumn *column, const QPoint &globalPos);
    TGridColumn *ModelColumn(int modelColumn) const;         // nullptr for the indicator
    bool CanEditCells(const TGridColumn *column) const;      // as far as the data source allows
    bool CanEditCell(int record, TGridColumn *column) const; // and the screen's editing test
    void PlaceFixedView();
    int ModelColumnOf(const TGridColumn *column) const;

    TGridDataController *FController;
    TGridOptionsView FOptionsView;
    TGridOptionsBehavior FOptionsBehavior;
    TGridOptionsCustomize FOptionsCustomize;
    TGridOptionsData FOptionsData;
    TGridOptionsSelection FOptionsSelection;
    TGridFindPanelOptions FFindPanel;
    TGridFilterRowOptions FFilterRow;
    TGridNavigatorOptions FNavigator;
    QString FDateTimeFilterFormat;

    TGridTableWidget *FTable;
    QTableView *FFixedView = nullptr; // over the left of FTable while columns are fixed
    int FFixedCount = 0;
    TGridModel *FModel;
    TGridHeader *FHeader;
    TGridFooter *FFooter;
    QVBoxLayout *FPanneaux;
    TGridGroupByBox *FGroupBox = nullptr;
    TGridFindPanel *FFindPanelWidget = nullptr;
    TGridFilterBox *FFilterBox = nullptr;
    TGridNavigator *FNavigatorWidget = nullptr;
    std::vector<TGridColumn *> FModelColumns; // visible columns by position
    int FSyncing = 0;
    int FBestFitLock = 0;
    bool FBestFitAll = false;
    std::vector<TGridColumn *> FBestFitPending;
    // The widths best fit measured, by text, for the font they were measured in: a refill that
    // brings back mostly the same texts (a line added to a piece) measures only the new ones.
    QHash<QString, int> FLargeursTextes;
    QString FLargeursPolice;
    // The columns still to measure once the first page is painted, from which row.
    std::vector<std::pair<TGridColumn *, int>> FLargeursSuite;
    QHash<QString, int> FLargeursEntetes; // the headers' size hints, by caption and look
    int FLastFocusedRecord = -1;
    TGridColumn *FLastFocusedColumn = nullptr;
};
