// A grid over rows kept in memory, as a month grid uses it: columns fixed at the left that stay in
// place when the grid scrolls sideways and are never edited, the screen's editing test, and a
// selection of cells made with the mouse or by code, read back as records and columns.

#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QItemSelectionModel>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

class GridCellSelection : public ::testing::Test {
protected:
    void SetUp() override {
        source = new TGridMemorySource(&view);
        view.DataController()->SetCustomDataSource(source);
        for (int c = 0; c < 12; ++c) {
            TGridColumn *col = view.CreateColumn();
            col->SetName(QStringLiteral("c%1").arg(c));
            col->SetCaption(QStringLiteral("C%1").arg(c));
            col->SetWidth(90);
            col->SetEditorKind(TGridEditorKind::Text);
        }
        source->SetRecordCount(6);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 12; ++c)
                source->SetValue(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
        view.DataController()->DataChanged();
        view.resize(500, 300);
    }
    TGridColumn *Col(int c) { return view.Columns(c); }
    // The model index of a record's cell in a column (display order, after the indicator).
    QModelIndex Cell(int record, int column) {
        const auto cols = view.VisibleColumns();
        const int visible = int(std::find(cols.begin(), cols.end(), Col(column)) - cols.begin()) + 1;
        return view.Table()->model()->index(view.DataController()->RecordToRow(record), visible);
    }
    std::vector<int> Colonnes() {
        std::vector<int> r;
        for (TGridColumn *c : view.SelectedCellColumns())
            r.push_back(c->Index());
        return r;
    }
    QTableView *Fixes() { return view.findChild<QTableView *>(QStringLiteral("FixedColumns")); }

    TGridTableView view;
    TGridMemorySource *source = nullptr;
};

} // namespace

TEST_F(GridCellSelection, FixedColumnsComeFirstStayInPlaceAndAreNotEdited) {
    Col(5)->SetFixed(true);
    Col(2)->SetFixed(true);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto cols = view.VisibleColumns();
    ASSERT_GE(cols.size(), 3u);
    EXPECT_EQ(cols[0], Col(2));
    EXPECT_EQ(cols[1], Col(5));
    EXPECT_EQ(cols[2], Col(0));
    EXPECT_EQ(view.FixedColumnCount(), 2);
    QTableView *fixes = Fixes();
    ASSERT_NE(fixes, nullptr);
    EXPECT_TRUE(fixes->isVisible());
    EXPECT_EQ(view.FixedColumnsWidth(), 180);
    EXPECT_FALSE(fixes->isColumnHidden(1));
    EXPECT_FALSE(fixes->isColumnHidden(2));
    EXPECT_TRUE(fixes->isColumnHidden(3));
    // Scrolled to the far right, the fixed part still shows at the left, and a cell brought into
    // view is placed to the right of it, not under it.
    QScrollBar *h = view.Table()->horizontalScrollBar();
    h->setValue(h->maximum());
    EXPECT_EQ(fixes->geometry().left(), view.Table()->frameWidth());
    view.Table()->scrollTo(Cell(0, 0));
    EXPECT_GE(view.Table()->visualRect(Cell(0, 0)).left(), view.FixedColumnsWidth());
    EXPECT_FALSE(view.Table()->model()->flags(Cell(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(view.Table()->model()->flags(Cell(0, 0)) & Qt::ItemIsEditable);
    // No column fixed any more: the fixed part goes.
    Col(5)->SetFixed(false);
    Col(2)->SetFixed(false);
    EXPECT_EQ(view.FixedColumnCount(), 0);
    EXPECT_FALSE(fixes->isVisible());
}

TEST_F(GridCellSelection, TheScreensEditingTestDecidesCellByCell) {
    view.OnEditing = [](TGridTableView *, int record, TGridColumn *column, bool &allow) {
        allow = record != 1 && column->Index() != 3;
    };
    struct Cas {
        int Record, Column;
        bool Editable;
    };
    for (const Cas &c : {Cas{0, 0, true}, Cas{1, 0, false}, Cas{0, 3, false}, Cas{2, 4, true}}) {
        SCOPED_TRACE(testing::Message() << c.Record << "/" << c.Column);
        EXPECT_EQ(bool(view.Table()->model()->flags(Cell(c.Record, c.Column)) & Qt::ItemIsEditable),
                  c.Editable);
    }
}

TEST_F(GridCellSelection, CellsSelectedByCodeOrWithTheMouseGiveTheirRecordsAndColumns) {
    // Without cell selection the focused cell stands for the selection.
    view.SetFocusedRecordIndex(2);
    view.SetFocusedColumn(Col(4));
    EXPECT_EQ(view.SelectedCellRecords(), std::vector<int>{2});
    EXPECT_EQ(Colonnes(), std::vector<int>{4});

    view.OptionsSelection().CellMultiSelect = true;
    view.OptionsSelection().MultiSelect = true;
    view.OptionsChanged();
    view.SelectCells(1, 2, Col(3), Col(1));
    view.SelectCells(4, 4, Col(6), Col(6), true);
    EXPECT_EQ(view.SelectedCellRecords(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(Colonnes(), (std::vector<int>{1, 2, 3, 6}));

    // A click selects its cell; Shift+click extends to a rectangle, even though the grid moves its
    // focus to the clicked row.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWidget *vp = view.Table()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, view.Table()->visualRect(Cell(0, 1)).center());
    EXPECT_EQ(view.SelectedCellRecords(), std::vector<int>{0});
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, view.Table()->visualRect(Cell(3, 2)).center());
    EXPECT_EQ(view.SelectedCellRecords(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Colonnes(), (std::vector<int>{1, 2}));
    EXPECT_EQ(view.FocusedRecordIndex(), 3);
}

// The record focused by code before the table ever had the focus is still the focused one once
// it has it, even without a visible column (the row indicator then holds the current cell).
TEST_F(GridCellSelection, TheRecordFocusedByCodeStaysFocusedWhenTheTableGetsTheFocus) {
    view.OptionsView().Indicator = true;
    view.OptionsChanged();
    for (int c = 0; c < 12; ++c)
        Col(c)->SetVisible(false);
    view.DataController()->DataChanged();
    view.DataController()->SetFocusedRecordIndex(4);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.Table()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.Table()->hasFocus());
    EXPECT_EQ(view.DataController()->FocusedRecordIndex(), 4);
}
