// Grid view state: focus, selection and expansion found again by key after a refill, and the
// "ViewState" XML document.

#include "kit/GridViewState.h"
#include "platform/Exception.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

namespace {

// One record; id is the key by which the tests follow it from one fill to the next, whatever its
// position.
struct Row {
    int id;
    QString ville;
    QString type;
};

class RowsSource : public TGridDataSource {
public:
    std::vector<Row> rows;
    int GetRecordCount() override { return int(rows.size()); }
    // Item numbers follow the order in which SetUp creates the columns: 0 is the key, 1 the town
    // and any other number the type.
    QVariant GetValue(int r, int item) override {
        const Row &row = rows[size_t(r)];
        return item == 0 ? QVariant(row.id) : item == 1 ? QVariant(row.ville) : QVariant(row.type);
    }
};

class GridViewStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This name identifies the view in the XML document, as its ComponentName, so the tests on
        // XML depend on it.
        view.setObjectName(QStringLiteral("tvListe"));
        for (const char *n : {"tvListeID", "tvListeVILLE", "tvListeTYPE"})
            view.CreateColumn()->SetName(QLatin1String(n));
        // Two towns appear twice, each time with different types, so that grouping by town then
        // type gives groups with more than one subgroup.
        Fill({{1, "Alger", "x"}, {2, "Blida", "y"}, {3, "Alger", "y"}, {4, "Oran", "x"}, {5, "Blida", "x"}});
        view.DataController()->SetCustomDataSource(&source);
    }
    // Replaces all the records and tells the grid. Record indexes taken before a fill mean nothing
    // after it, so the tests go through RecordOf again.
    void Fill(const std::vector<Row> &rows) {
        source.rows = rows;
        source.DataChanged();
    }
    TGridDataController *dc() { return view.DataController(); }
    // Finds a key's position in the current fill, or -1 when the key is no longer there.
    int RecordOf(int id) {
        for (size_t i = 0; i < source.rows.size(); ++i)
            if (source.rows[i].id == id)
                return int(i);
        return -1;
    }
    int FocusedId() {
        const int r = dc()->FocusedRecordIndex();
        return r < 0 ? -1 : source.rows[size_t(r)].id;
    }
    // Expanded groups by their value path ("Alger", "Alger/x").
    QStringList Expanded() {
        // The rows are walked from top to bottom with a parent group always ahead of its
        // subgroups, so path holds the ancestors of the current group.
        QStringList out, path;
        for (int row = 0; row < dc()->RowCount(); ++row) {
            const TGridRowInfo ri = dc()->RowInfo(row);
            if (ri.Kind != TGridRowKind::Group)
                continue;
            // Cuts the path back to the group's ancestors before adding its own value. After
            // "Alger/x", a group "y" of level 1 keeps only "Alger" and gives "Alger/y"; a group of
            // level 0 starts again from nothing.
            path.resize(ri.Level);
            path << dc()->GroupValue(ri.Group).toString();
            if (dc()->IsGroupExpanded(ri.Group))
                out << path.join(QLatin1Char('/'));
        }
        return out;
    }
    // The town is the outer level and the type the inner one. Everything is collapsed at the end
    // so that each test opens just the groups it is about.
    void GroupByVilleAndType() {
        dc()->GroupBy(view.Columns(1));
        dc()->GroupBy(view.Columns(2));
        dc()->FullCollapse();
    }
    // Returns the first matching row, or -1. A type such as "y" exists under several towns, so for
    // an inner level the answer depends on the order of the rows.
    int GroupRow(const QString &value, int level) {
        for (int row = 0; row < dc()->RowCount(); ++row) {
            const TGridRowInfo ri = dc()->RowInfo(row);
            if (ri.Kind == TGridRowKind::Group && ri.Level == level &&
                dc()->GroupValue(ri.Group).toString() == value)
                return row;
        }
        return -1;
    }

    // Declared before the view because members are destroyed in reverse order: the view goes
    // first, while the source it reads from still exists.
    RowsSource source;
    TGridTableView view;
    TcxTableGridViewStateStorage storage;
};

} // namespace

TEST_F(GridViewStateTest, SameRecordIsFocusedAndSelectedAfterARefillThatMovedIt) {
    storage.SetItemKey(view.Columns(0));
    // Focus and selection are put on two different records, so that finding one again can't pass
    // for finding the other.
    dc()->SetFocusedRecordIndex(RecordOf(3));
    dc()->SelectRecord(RecordOf(4), true);
    storage.SaveState(&view, false);

    // Record 3 goes from index 2 to index 3 and record 4 the other way, so a state restored by
    // index would swap them.
    Fill({{9, "Tlemcen", "x"}, {5, "Blida", "x"}, {4, "Oran", "x"}, {3, "Alger", "y"}, {2, "Blida", "y"}});
    // A precondition: had the refill itself left the focus on record 3, the check after LoadState
    // would prove nothing.
    ASSERT_NE(FocusedId(), 3);
    storage.LoadState(&view, false);
    EXPECT_EQ(FocusedId(), 3);
    EXPECT_TRUE(dc()->IsRecordSelected(RecordOf(4)));
    EXPECT_EQ(dc()->SelectedRecordCount(), 1);
}

TEST_F(GridViewStateTest, DeletedFocusedRecordLeavesNothingFocusedByTheStorage) {
    storage.SetItemKey(view.Columns(0));
    dc()->SetFocusedRecordIndex(RecordOf(3));
    storage.SaveState(&view, false);
    Fill({{1, "Alger", "x"}, {2, "Blida", "y"}});
    // After a refill the grid may have a focus of its own. The test compares with that focus
    // instead of expecting none, since the storage only has to leave it alone.
    const int before = FocusedId();
    EXPECT_NO_THROW(storage.LoadState(&view, false));
    EXPECT_EQ(FocusedId(), before);
}

TEST_F(GridViewStateTest, WithoutKeyColumnRowsAreFoundByRecordIndex) {
    // SetItemKey is not called here, so the record's index is what identifies it: index 1 was
    // record 2 and becomes record 8.
    dc()->SetFocusedRecordIndex(1);
    storage.SaveState(&view, false);
    Fill({{7, "Oran", "x"}, {8, "Oran", "y"}, {9, "Oran", "x"}});
    storage.LoadState(&view, false);
    EXPECT_EQ(dc()->FocusedRecordIndex(), 1);
}

TEST_F(GridViewStateTest, FullReloadExpandsOnlyTheSavedGroupsAndRefreshLeavesExpansion) {
    GroupByVilleAndType();
    dc()->SetGroupExpanded(dc()->RowInfo(GroupRow(QStringLiteral("Blida"), 0)).Group, true);
    ASSERT_EQ(Expanded(), QStringList{QStringLiteral("Blida")});
    storage.SaveState(&view, false);

    // Opens everything so that loading has to close groups as well as keep the saved one open.
    dc()->FullExpand();
    storage.LoadState(&view, false);
    EXPECT_EQ(Expanded(), QStringList{QStringLiteral("Blida")});

    // In place: the grid keeps its own expansion.
    storage.SaveState(&view, true);
    dc()->FullExpand();
    // Taken after the expansion, and so different from the state just saved, where only Blida was
    // open. A load that restored groups would show up in the comparison.
    const QStringList all = Expanded();
    storage.LoadState(&view, true);
    EXPECT_EQ(Expanded(), all);
}

TEST_F(GridViewStateTest, XmlDocumentGetsItsRootAndOneComponentPerView) {
    QDomDocument never;
    storage.LoadStateFromXmlDoc(&view, view.Columns(0), never);
    EXPECT_TRUE(never.isNull()) << "a document that was never opened is left alone";

    QDomDocument empty;
    // Parsing empty content fails but leaves the document no longer null, which is the difference
    // between this case and the one above.
    empty.setContent(QByteArray());
    ASSERT_FALSE(empty.isNull());
    storage.LoadStateFromXmlDoc(&view, view.Columns(0), empty);
    EXPECT_EQ(empty.firstChild().nodeName(), QStringLiteral("ViewState"));

    QDomDocument doc;
    storage.SaveStateToXmlDoc(&view, view.Columns(0), doc);
    QDomElement root = doc.documentElement();
    ASSERT_EQ(root.tagName(), QStringLiteral("ViewState"));
    QDomElement other = doc.createElement(QStringLiteral("Component"));
    other.setAttribute(QStringLiteral("ComponentName"), QStringLiteral("tvAutre"));
    root.appendChild(other);
    // The second save must replace the view's own component, not add another: two remain and not
    // three. The other view's component is kept and now comes first, as the new one is appended.
    storage.SaveStateToXmlDoc(&view, view.Columns(0), doc);
    const QDomNodeList comps = root.elementsByTagName(QStringLiteral("Component"));
    ASSERT_EQ(comps.size(), 2);
    EXPECT_EQ(comps.at(0).toElement().attribute(QStringLiteral("ComponentName")), QStringLiteral("tvAutre"));
    EXPECT_EQ(comps.at(1).toElement().attribute(QStringLiteral("ComponentName")), QStringLiteral("tvListe"));
}

TEST_F(GridViewStateTest, StateSurvivesTheXmlTextWithKeysAndGroupPaths) {
    GroupByVilleAndType();
    // The town is opened before its type is looked for, so that the type's row is there to be
    // found beneath it.
    dc()->SetGroupExpanded(dc()->RowInfo(GroupRow(QStringLiteral("Alger"), 0)).Group, true);
    dc()->SetGroupExpanded(dc()->RowInfo(GroupRow(QStringLiteral("y"), 1)).Group, true);
    dc()->SetFocusedRecordIndex(RecordOf(3));
    QDomDocument doc;
    storage.SaveStateToXmlDoc(&view, view.Columns(0), doc);
    const QByteArray text = doc.toByteArray();
    // A group's key is its value path from the innermost level outwards, each value preceded by a
    // semicolon: y within Alger gives ";y;Alger".
    EXPECT_TRUE(text.contains("KeyValue=\";y;Alger\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("KeyValue=\"3\"") && text.contains("KeyValueType=\"3\"")) << text.toStdString();

    // Record 3 moves from index 2 to index 0 and record 1 disappears, so both the focus and the
    // groups have to be found by value.
    Fill({{3, "Alger", "y"}, {6, "Alger", "x"}, {2, "Blida", "y"}});
    dc()->FullExpand();
    QDomDocument back;
    ASSERT_TRUE(back.setContent("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text));
    // A separate storage object, so that what comes back can only have come from the XML text.
    TcxTableGridViewStateStorage other;
    other.LoadStateFromXmlDoc(&view, view.Columns(0), back);
    EXPECT_EQ(Expanded(), (QStringList{QStringLiteral("Alger"), QStringLiteral("Alger/y")}));
    EXPECT_EQ(FocusedId(), 3);
}

TEST_F(GridViewStateTest, MalformedXmlValuesReachTheCaller) {
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QByteArray(
        "<ViewState><Component ComponentName=\"tvListe\"><View FocusedItemIndex=\"0\" IsFocused=\"false\" "
        "FindPanelVisible=\"false\"><Record KeyValue=\"abc\" KeyValueType=\"3\" IsData=\"true\" "
        "IsSelected=\"false\" "
        "IsFocused=\"true\" IsExpanded=\"false\" isTopIndex=\"false\" "
        "Level=\"0\"/></View></Component></ViewState>")));
    // The record has the key type that the previous test sees written for a numeric key, but "abc"
    // can't be converted to a number. The load lets the conversion error out to its caller.
    EXPECT_THROW(storage.LoadStateFromXmlDoc(&view, view.Columns(0), doc), EConvertError);
}
