#pragma once
// The data controller of a grid table view, without widgets: it owns the columns and the
// summary items, reads cells from the data source on demand, and keeps the two orders of the
// grid apart. The record index is the order of the source (focus by record, exports); the row
// index is the displayed order after sort, filter, find and grouping (printing, painting). The
// map between them is explicit: with no sort, filter or grouping it is the identity and costs
// nothing; otherwise one array of record indexes, plus the group rows when grouped.

#include "platform/grid/GridColumn.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

class TGridDataSource;

enum class TGridGroupFooters { Never, VisibleWhenExpanded, Always };
enum class TGridSummaryPosition { Footer, GroupRow, GroupFooter };

struct TGridSummaryItem {
    TGridColumn *Column = nullptr;
    TGridSummaryKind Kind = TGridSummaryKind::Sum;
    QString Format;
    TGridSummaryPosition Position = TGridSummaryPosition::Footer;
};

enum class TGridFilterOperator {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like,
    IsNull,
    NotNull,
    InList
};

struct TGridFilterCriterion {
    TGridColumn *Column = nullptr;
    TGridFilterOperator Operator = TGridFilterOperator::Equal;
    QVariant Value;      // Like: text with % and _ wildcards
    QVariantList Values; // InList
};

enum class TGridRowKind { Data, Group, GroupFooter };

// One displayed row.
struct TGridRowInfo {
    TGridRowKind Kind = TGridRowKind::Data;
    int Level = 0;        // grouping depth (0 without grouping)
    int RecordIndex = -1; // data rows
    int Group = -1;       // group and group footer rows: the group's id
};

// Options of the controller, named after what they change.
struct TGridControllerOptions {
    bool AssignGroupingValues = false;
    bool SaveExpanding = false; // expansion kept by group values across rebuilds
    bool FocusTopRowAfterSorting = false;
    bool MultiSelectionSyncGroupWithChildren = false;
    bool SummaryNullIgnore = true;
    bool SummaryMultipleSelectedRecords = false; // 2+ selected rows: summaries cover them
    bool GroupsAlwaysExpanded = false;
    bool MultiSelect = false;
    TGridGroupFooters GroupFooters = TGridGroupFooters::Never;
};

// Nulls first; numbers by value; texts without regard to case; -1, 0 or 1.
int GridCompareValues(const QVariant &a, const QVariant &b);

class TGridDataController {
public:
    TGridDataController();
    ~TGridDataController();
    TGridDataController(const TGridDataController &) = delete;
    TGridDataController &operator=(const TGridDataController &) = delete;

    // Provider mode: the source is not owned.
    void SetCustomDataSource(TGridDataSource *source);
    TGridDataSource *CustomDataSource() const { return FSource; }
    // The source's rows changed: count read again, rows rebuilt, edits of the grid gone.
    void DataChanged();
    // The source holds more records after its last ones (a list still arriving): they are shown
    // after the others, with the focus, the selection and the scroll position kept. While a
    // sort, filter or grouping is on, the rows shown wait for the end of the filling.
    void RecordsAppended();
    // Records still arrive (RecordsAppended): what needs every record waits for the end. Sorting,
    // filtering and grouping then apply when the filling ends, footer and group summaries read
    // nothing, and "select all" also selects the records still to come.
    void SetFilling(bool AFilling);
    bool Filling() const { return FFilling; }

    TGridControllerOptions &Options() { return FOptions; }
    // The view that shows this controller (set by the view).
    QObject *OwnerView() const { return FOwnerView; }
    void SetOwnerView(QObject *view) { FOwnerView = view; }

    // Columns (owned). The item index of a column is its index here.
    TGridColumn *CreateColumn();
    void DeleteColumn(TGridColumn *column);
    void ClearColumns();
    int ColumnCount() const { return int(FColumns.size()); }
    TGridColumn *Column(int index) const { return FColumns[index].get(); }
    int IndexOfColumn(const TGridColumn *column) const;
    // Columns in display order (positions), visible or not.
    const std::vector<TGridColumn *> &ColumnsByPosition() const { return FPositions; }
    void MoveColumn(TGridColumn *column, int position);

    // Cells.
    int RecordCount() const { return FRecordCount; }
    QVariant Value(int recordIndex, int itemIndex) const;
    void SetValue(int recordIndex, int itemIndex, const QVariant &value);
    QString DisplayText(int recordIndex, int itemIndex) const;

    // Rows.
    int RowCount() const;
    TGridRowInfo RowInfo(int rowIndex) const;
    int RowToRecord(int rowIndex) const; // -1 for group rows
    // The row showing a record; with makeVisible its collapsed groups are expanded first.
    int RecordToRow(int recordIndex, bool makeVisible = false);
    // Records passing the filter and find text, in displayed (sorted) order, groups ignored.
    std::vector<int> FilteredRecords() const;
    int FilteredRecordCount() const;

    // Sorting (by column sort order and sort index), filtering, find text.
    void SetSort(TGridColumn *column, TGridSortOrder order, bool add = false);
    void ClearSorting();
    std::vector<TGridColumn *> SortedColumns() const { return FSortColumns; }
    QList<TGridFilterCriterion> &FilterCriteria() { return FFilter; }
    void AddFilter(const TGridFilterCriterion &criterion); // replaces the column's criterion
    void RemoveFilter(TGridColumn *column);
    void ClearFilter();
    bool FilterActive() const { return FFilterActive; }
    void SetFilterActive(bool v);
    QString FilterText() const; // "Prix = 10 ET Client = Dupont"
    const QString &FindText() const { return FFindText; }
    void SetFindText(const QString &text);
    bool FindUseExtendedSyntax() const { return FFindExtended; }
    void SetFindUseExtendedSyntax(bool v);
    // The words of the find text (extended syntax: quoted phrases, '-' excludes).
    QStringList FindWords() const;

    // Grouping.
    void GroupBy(TGridColumn *column, int groupIndex = -1); // -1: appended as the last level
    void Ungroup(TGridColumn *column);
    void ClearGrouping();
    std::vector<TGridColumn *> GroupedColumns() const { return FGroupColumns; }
    int GroupCount() const { return int(FGroups.size()); }
    bool IsGroupExpanded(int group) const;
    void SetGroupExpanded(int group, bool expanded, bool recursive = false);
    void FullExpand();
    void FullCollapse();
    QVariant GroupValue(int group) const;
    int GroupLevel(int group) const;
    // Records of a group (after filter), in display order.
    std::vector<int> GroupRecords(int group) const;
    QString GroupRowText(int group) const;

    // Summaries.
    std::vector<TGridSummaryItem> &FooterSummaryItems() { return FFooterItems; }
    std::vector<TGridSummaryItem> &DefaultGroupSummaryItems() { return FGroupItems; }
    // The items of one column at one place (nullptr when none).
    TGridSummaryItem *SummaryItem(const TGridColumn *column, TGridSummaryPosition position);
    void SetSummaryItem(TGridColumn *column, TGridSummaryPosition position, TGridSummaryKind kind,
                        const QString *format);
    QVariant FooterSummaryValue(const TGridSummaryItem &item) const;
    QVariant GroupSummaryValue(int group, const TGridSummaryItem &item) const;
    QString SummaryText(const TGridSummaryItem &item, const QVariant &value) const;
    static QVariant Summarize(TGridSummaryKind kind, const std::vector<QVariant> &values, bool nullIgnore);
    // Sums and averages weigh each record by a sign read from a column of its own (the function
    // turns that column's value into the record's factor): a list of documents counts its credit
    // notes negative while showing their amounts as they stand. Minimum, maximum and count are
    // left as they are. A null column (or function) weighs every record 1.
    void SetSummarySign(TGridColumn *AColumn, std::function<double(double)> ASign);

    // Focus (row based; the record follows). A move to another record tells the source.
    int FocusedRowIndex() const { return FFocusedRow; }
    void SetFocusedRowIndex(int row);
    int FocusedRecordIndex() const;
    void SetFocusedRecordIndex(int record); // expands its groups

    // Persistent multi-selection of records, kept in the order of selection.
    int SelectedRecordCount() const { return int(FSelectedOrder.size()); }
    int SelectedRecordIndex(int i) const { return FSelectedOrder[i]; }
    bool IsRecordSelected(int record) const;
    void SelectRecord(int record, bool selected);
    void ClearSelection();
    void SelectAll(); // every record passing the filter
    // Row-level selection: a group row (de)selects its data rows.
    bool IsRowSelected(int row) const;
    // 0 none, 1 some, 2 all of a group's data rows (or a data row's own state).
    int RowCheckState(int row) const;
    void SetRowSelected(int row, bool selected);
    // The header check box: 0 none, 1 some, 2 all filtered records selected.
    int AllCheckState() const;

    // Update bracket: nothing is rebuilt or notified until the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FLockCount > 0; }

    // Notifications to the view.
    std::function<void()> OnLayoutChanged;                   // rows or columns changed
    std::function<void(int first, int last)> OnRowsAppended; // rows added at the end, nothing else
    std::function<void()> OnColumnsChanged;                  // column set, order or look changed
    std::function<void(int prevRow, int newRow)> OnFocusChanged;
    std::function<void()> OnSelectionChanged;
    std::function<void()> OnDataValueChanged; // a cell was edited, or the source's values changed

    // Internal: a column's setting changed.
    void ColumnChanged(TGridColumn *column, bool layout);
    void ColumnSortChanged(TGridColumn *column);
    void ColumnGroupChanged(TGridColumn *column);

private:
    struct TGroup {
        int Level = 0;
        int Parent = -1;
        int First = 0, Last = -1; // range in FOrdered
        QVariant Value;
        std::vector<int> Children;
        bool Expanded = false;
    };

    void Rebuild();
    void RebuildRows();
    bool NeedsOrder() const; // a sort, filter, find text or grouping is asked for
    void Changed();
    bool PassesFilter(int record, const QStringList &findWords, const std::vector<bool> &findNeg) const;
    bool MatchCriterion(const TGridFilterCriterion &c, const QVariant &v) const;
    int CompareRecords(int a, int b, const std::vector<std::pair<int, bool>> &keys,
                       const std::vector<std::vector<QVariant>> &cache) const;
    QStringList GroupPath(int group) const;
    void AppendGroupRows(int group);
    std::vector<int> SummaryRecords(const std::vector<int> &scope) const;
    // The summary of item over ARecords (every record when nullptr).
    QVariant SummarizeRecords(const TGridSummaryItem &item, const std::vector<int> *ARecords) const;

    TGridDataSource *FSource = nullptr;
    QObject *FOwnerView = nullptr;
    TGridControllerOptions FOptions;
    std::vector<std::unique_ptr<TGridColumn>> FColumns;
    std::vector<TGridColumn *> FPositions;
    std::vector<TGridColumn *> FSortColumns;
    std::vector<TGridColumn *> FGroupColumns;
    std::vector<TGridSummaryItem> FFooterItems, FGroupItems;
    TGridColumn *FSignColumn = nullptr;
    std::function<double(double)> FSign;
    QList<TGridFilterCriterion> FFilter;
    bool FFilterActive = true;
    QString FFindText;
    bool FFindExtended = false;

    int FRecordCount = 0;
    bool FIdentity = true;       // rows are the records in source order
    std::vector<int> FOrdered;   // filtered records in display order (unless identity)
    std::vector<TGroup> FGroups; // grouping tree (roots have Parent -1)
    std::vector<int> FRootGroups;
    std::vector<TGridRowInfo> FRows; // displayed rows when grouped
    QSet<QString> FExpandedPaths;    // saved expansion

    int FFocusedRow = -1;
    std::vector<int> FSelectedOrder;
    std::vector<bool> FSelected;

    int FLockCount = 0;
    bool FPending = false;
    bool FFilling = false;
    bool FDeferred = false;  // a rebuild waits for the end of the filling
    bool FSelectAll = false; // records still to come are selected as they arrive
    bool FInDestructor = false;
};
