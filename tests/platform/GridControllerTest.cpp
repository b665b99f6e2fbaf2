/*
 * Checks how a grid data controller turns stored records into displayed rows: sorting, filtering,
 * grouping, summaries, selection and change notices. The fixture builds three columns over a
 * five-record source before each test. The tests change the controller, then compare the record
 * behind each row with the expected list. A record index is a place in the source's vector, while
 * a row index is a place on display, so group and footer rows shift rows but not records.
 */
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridDataSource.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

// Rows held in memory: (name, category, amount) per record.
class MemorySource : public TGridDataSource {
public:
    // The inner position is the column number passed to GetValue, so each record must list its
    // values in the order SetUp creates the columns.
    std::vector<std::vector<QVariant>> rows;
    int GetRecordCount() override { return int(rows.size()); }
    QVariant GetValue(int r, int c) override { return rows[r][c]; }
    // Writes the value and notifies nobody.
    void SetValue(int r, int c, const QVariant &v) override { rows[r][c] = v; }
};

class GridController : public ::testing::Test {
protected:
    void SetUp() override {
        src.rows = {{"Dattes", "Fruits", 30.0},
                    {"Bananes", "Fruits", 10.0},
                    {"Lait", "Laitages", QVariant()},
                    {"Beurre", "Laitages", 5.5},
                    {"Abricots", "Fruits", 20.0}};
        name = dc.CreateColumn();
        cat = dc.CreateColumn();
        amount = dc.CreateColumn();
        name->SetCaption("Nom");
        cat->SetCaption("Catégorie");
        amount->SetCaption("Montant");
        dc.SetCustomDataSource(&src);
    }
    // Maps each displayed row back to its record, so one comparison covers both order and
    // filtering. It suits ungrouped layouts, where each row is a record.
    std::vector<int> RowRecords() {
        std::vector<int> out;
        for (int r = 0; r < dc.RowCount(); ++r)
            out.push_back(dc.RowToRecord(r));
        return out;
    }
    // Declared before the controller, which is given its address: members are destroyed in reverse
    // order, so the source outlives it.
    MemorySource src;
    TGridDataController dc;
    TGridColumn *name = nullptr, *cat = nullptr, *amount = nullptr;
};

TEST_F(GridController, RecordOrderStaysApartFromRowOrderAfterSort) {
    EXPECT_EQ(RowRecords(), (std::vector<int>{0, 1, 2, 3, 4})); // identity before any sort
    dc.SetFocusedRecordIndex(3);
    dc.SetSort(name, TGridSortOrder::Ascending);
    // Abricots, Bananes, Beurre, Dattes, Lait: record 0 (Dattes) lands on row 3 and record 3
    // (Beurre) on row 2.
    EXPECT_EQ(RowRecords(), (std::vector<int>{4, 1, 3, 0, 2}));
    EXPECT_EQ(dc.RecordToRow(0), 3);
    EXPECT_EQ(dc.FocusedRecordIndex(), 3) << "the focused record follows the sort";
    EXPECT_EQ(dc.FocusedRowIndex(), 2);
    // Values are still read by record index.
    EXPECT_EQ(dc.Value(0, name->Index()).toString(), "Dattes");

    dc.SetSort(amount, TGridSortOrder::Descending);
    EXPECT_EQ(RowRecords(), (std::vector<int>{0, 4, 1, 3, 2})) << "nulls sort first, so last descending";
    dc.ClearSorting();
    EXPECT_EQ(RowRecords(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(GridController, FilterCriteriaFindTextAndTheirText) {
    TGridFilterCriterion c;
    c.Column = cat;
    c.Value = "laitages"; // compared without regard to case
    dc.AddFilter(c);
    EXPECT_EQ(RowRecords(), (std::vector<int>{2, 3}));
    EXPECT_EQ(dc.FilterText(), QStringLiteral("Catégorie = laitages"));
    dc.SetFilterActive(false);
    // Switching the filter off brings all rows back without removing the criterion.
    EXPECT_EQ(dc.RowCount(), 5);
    dc.SetFilterActive(true);
    // Without this the category criterion would still hide the fruits that the searches below
    // expect.
    dc.ClearFilter();
    dc.SetFindUseExtendedSyntax(true);
    dc.SetFindText("fruits -ban");
    // "fruits" matches records 0, 1 and 4 through their category; "-ban" then removes Bananes,
    // record 1.
    EXPECT_EQ(RowRecords(), (std::vector<int>{0, 4}));
    dc.SetFindText("\"dat\"");
    // The quoted text still matches inside a word: "dat" finds Dattes.
    EXPECT_EQ(RowRecords(), (std::vector<int>{0}));
}

TEST_F(GridController, FooterSummariesIgnoreNullsAndCoverTheSelection) {
    amount->SetFooterSummary(TGridSummaryKind::Sum, "#,0.00");
    amount->SetGroupFooterSummary(TGridSummaryKind::Count);
    dc.Options().SummaryMultipleSelectedRecords = true;
    const TGridSummaryItem &sum = dc.FooterSummaryItems().front();
    // 30 + 10 + 5.5 + 20, the null amount adding nothing.
    EXPECT_DOUBLE_EQ(dc.FooterSummaryValue(sum).toDouble(), 65.5);
    // Built by hand and never added to the column: FooterSummaryValue computes whatever item it is
    // given.
    TGridSummaryItem count{amount, TGridSummaryKind::Count, {}, TGridSummaryPosition::Footer};
    EXPECT_EQ(dc.FooterSummaryValue(count).toLongLong(), 4) << "the null amount is not counted";
    TGridSummaryItem max{amount, TGridSummaryKind::Max, {}, TGridSummaryPosition::Footer};
    EXPECT_DOUBLE_EQ(dc.FooterSummaryValue(max).toDouble(), 30.0);

    dc.SelectRecord(1, true);
    EXPECT_DOUBLE_EQ(dc.FooterSummaryValue(sum).toDouble(), 65.5) << "one selected row: all rows";
    dc.SelectRecord(3, true);
    // Records 1 and 3: 10 + 5.5.
    EXPECT_DOUBLE_EQ(dc.FooterSummaryValue(sum).toDouble(), 15.5) << "two selected rows: the selection";
    EXPECT_EQ(dc.SummaryText(sum, dc.FooterSummaryValue(sum)), QStringLiteral("15.50"));
    dc.Options().SummaryMultipleSelectedRecords = false;
    // Both records are still selected, but with the option off the sum covers all rows again.
    EXPECT_DOUBLE_EQ(dc.FooterSummaryValue(sum).toDouble(), 65.5);
}

TEST_F(GridController, GroupRowsFootersAndGroupCheckBoxSelection) {
    dc.Options().MultiSelectionSyncGroupWithChildren = true;
    dc.Options().GroupFooters = TGridGroupFooters::VisibleWhenExpanded;
    amount->SetGroupSummary(TGridSummaryKind::Sum, "0.00");
    amount->SetGroupFooterSummary(TGridSummaryKind::Sum);
    // The name order survives the grouping and applies inside each group, hence records 4, 1, 0
    // under Fruits.
    dc.SetSort(name, TGridSortOrder::Ascending);
    dc.GroupBy(cat);
    ASSERT_EQ(dc.RowCount(), 2) << "groups start collapsed";
    EXPECT_EQ(dc.RowInfo(0).Kind, TGridRowKind::Group);
    // The group row's text carries its sum, 30 + 10 + 20, in the "0.00" format.
    EXPECT_EQ(dc.GroupRowText(dc.RowInfo(0).Group), QStringLiteral("Catégorie : Fruits (60.00)"));

    dc.SetGroupExpanded(dc.RowInfo(0).Group, true);
    // Fruits, Abricots, Bananes, Dattes, footer, Laitages
    ASSERT_EQ(dc.RowCount(), 6);
    EXPECT_EQ(dc.RowToRecord(1), 4);
    EXPECT_EQ(dc.RowToRecord(3), 0);
    EXPECT_EQ(dc.RowInfo(4).Kind, TGridRowKind::GroupFooter);
    EXPECT_EQ(dc.RowInfo(5).Kind, TGridRowKind::Group);

    // Checking the Laitages group row selects its (hidden) children.
    dc.SetRowSelected(5, true);
    // Check states are 0 for none selected, 1 for some and 2 for all.
    EXPECT_EQ(dc.RowCheckState(5), 2);
    EXPECT_EQ(dc.RowCheckState(0), 0);
    dc.SetRowSelected(2, true); // Bananes
    EXPECT_EQ(dc.RowCheckState(0), 1) << "some children selected";
    // Walking the selection: data records only, in the order they were selected.
    std::vector<int> walked;
    for (int i = 0; i < dc.SelectedRecordCount(); ++i)
        walked.push_back(dc.SelectedRecordIndex(i));
    // Checking Laitages added its children in sorted order, Beurre (3) then Lait (2); Bananes (1)
    // came later.
    EXPECT_EQ(walked, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(dc.AllCheckState(), 1);
    dc.SelectAll();
    EXPECT_EQ(dc.AllCheckState(), 2);

    // Focusing a record inside a collapsed group expands it.
    dc.SetFocusedRecordIndex(2);
    // Laitages is still at row 5, since its children open below it.
    EXPECT_TRUE(dc.IsGroupExpanded(dc.RowInfo(5).Group));
    EXPECT_EQ(dc.FocusedRecordIndex(), 2);
    dc.FullCollapse();
    EXPECT_EQ(dc.RowCount(), 2);
    dc.FullExpand();
    // Two group rows, three fruits, two dairy records and two footers.
    EXPECT_EQ(dc.RowCount(), 2 + 3 + 2 + 2);
}

TEST_F(GridController, DataChangedRereadsCountAndDropsSelection) {
    dc.SelectRecord(0, true);
    src.rows.push_back({"Miel", "Epicerie", 12.0});
    // Growing the vector is invisible to the controller until the source announces it.
    src.DataChanged();
    EXPECT_EQ(dc.RecordCount(), 6);
    EXPECT_EQ(dc.SelectedRecordCount(), 0);
    EXPECT_EQ(dc.FocusedRowIndex(), 0);
    src.rows.clear();
    src.DataChanged();
    // With no rows left, there is no focus to keep and the index becomes -1.
    EXPECT_EQ(dc.FocusedRowIndex(), -1);
}

TEST_F(GridController, UpdateBracketRebuildsOnce) {
    int layouts = 0;
    // Hooked up after SetUp, so the notices raised while the fixture was built are not counted.
    dc.OnLayoutChanged = [&] { ++layouts; };
    dc.BeginUpdate();
    dc.SetSort(name, TGridSortOrder::Ascending);
    dc.GroupBy(cat);
    dc.SetFindText("a");
    EXPECT_EQ(layouts, 0);
    dc.EndUpdate();
    EXPECT_EQ(layouts, 1);
}

// Columns made, moved or given a sum inside a bracket tell the view once, at its end; outside,
// at once.
TEST_F(GridController, UpdateBracketTellsColumnChangesOnce) {
    int changes = 0;
    dc.OnColumnsChanged = [&] { ++changes; };
    dc.BeginUpdate();
    TGridColumn *extra = dc.CreateColumn();
    extra->SetWidth(70);
    dc.MoveColumn(extra, 0);
    amount->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("0.00"));
    EXPECT_EQ(changes, 0);
    dc.EndUpdate();
    EXPECT_EQ(changes, 1);
    // The move made inside the bracket has taken effect; what was held back is the notice.
    EXPECT_EQ(dc.ColumnsByPosition().front(), extra);

    // The element type is spelled out because each lambda has its own type and a plain braced list
    // could not be deduced.
    for (const std::function<void()> &change : std::initializer_list<std::function<void()>>{
             [&] { dc.CreateColumn(); }, [&] { dc.MoveColumn(extra, 2); },
             [&] { cat->SetFooterSummary(TGridSummaryKind::Count, {}); }}) {
        // Reset before each change, so one that notified twice could not hide behind one that
        // stayed silent.
        changes = 0;
        change();
        EXPECT_EQ(changes, 1);
    }
}

} // namespace
