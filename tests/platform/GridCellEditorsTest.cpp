// The grid's cell editors beyond a plain line (combos whose items carry objects, lists refilled
// when they open, ellipsis buttons, editors a screen makes itself), and the hooks a screen uses
// on a dataset grid: an unchanged cell, the header colour and the navigator's buttons.

#include "platform/dataset/DataSet.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridEditors.h"
#include "platform/grid/GridTableView.h"
#include "tests/platform/GridTestSupport.h"
#include "tests/platform/RowsDataSet.h"

#include <QtGui/QAction>
#include <QtGui/QBrush>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

// Drives a dataset grid through its item model and delegate, without showing a window, and checks
// what reaches the dataset. SetUp opens the rows and creates the columns; each test then sets an
// editor kind or a hook on a column or on the view. Editer makes and loads an editor as the item
// view would, and Valider writes its value back and destroys it, so a test that uses both covers
// the whole path from field to widget and back. The written value is read from the dataset's
// field, and the dataset's state tells whether a row was put in edit or insert.
class GridCellEditors : public ::testing::Test {
protected:
    void SetUp() override {
        ds.Open();
        source.CreateColumns();
    }
    TGridColumn *Col(const char *name) { return view.FindColumn(QString::fromLatin1(name)); }
    // Records and columns are turned into what the model expects: the record's current row, and
    // the column's place among the visible ones plus one, since model column 0 is the row
    // indicator. The first visible column is therefore model column 1. The column must be visible,
    // otherwise the search ends past the last one.
    QModelIndex Cell(int record, const char *column) {
        const auto cols = view.VisibleColumns();
        const int visible = int(std::find(cols.begin(), cols.end(), Col(column)) - cols.begin());
        return view.Table()->model()->index(view.DataController()->RecordToRow(record), visible + 1);
    }
    QAbstractItemDelegate *Delegate() { return view.Table()->itemDelegate(); }
    // An editor of the cell as the item view makes it, loaded with the cell's value.
    QWidget *Editer(int record, const char *column) {
        const QModelIndex i = Cell(record, column);
        QWidget *e = Delegate()->createEditor(view.Table()->viewport(), QStyleOptionViewItem(), i);
        if (e)
            Delegate()->setEditorData(e, i);
        return e;
    }
    // Deletes the editor after the write, so the caller's pointer is dead once this returns.
    void Valider(QWidget *e, int record, const char *column) {
        Delegate()->setModelData(e, view.Table()->model(), Cell(record, column));
        delete e;
    }

    // Order matters here: dsrc takes the address of ds, and source uses both view and dsrc.
    // Members are destroyed in reverse, so source goes before the objects it was given.
    TRecordingSink sink;
    TRowsDataSet ds;
    TDataSource dsrc{&ds};
    TGridTableView view;
    TGridDataSetSource source{view.DataController(), &dsrc};
};

// Each kind: the editor made, the value shown in it, and the value a choice writes.
TEST_F(GridCellEditors, CombosWithObjectsShowTheItemAndWriteTheObject) {
    for (const TGridEditorKind kind : {TGridEditorKind::ComboBox, TGridEditorKind::Lookup}) {
        SCOPED_TRACE(int(kind));
        TGridColumn *qte = Col("qte");
        qte->SetEditorKind(kind);
        qte->Properties().Items = {QStringLiteral("Un"), QStringLiteral("Deux")};
        // Objects pair with Items by position: 1 with "Un", 2 with "Deux". Record 1 holds 2 in
        // qte, so its cell reads "Deux".
        qte->Properties().ItemObjects = {1, 2};
        EXPECT_EQ(view.CellText(1, qte), QStringLiteral("Deux"));
        EXPECT_EQ(view.CellText(0, qte), QStringLiteral("Un"));
        auto *c = qobject_cast<QComboBox *>(Editer(1, "qte"));
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->isEditable());
        EXPECT_EQ(c->currentText(), QStringLiteral("Deux"));
        // Index 0 is "Un", whose object is 1: a write of the index would give 0.
        c->setCurrentIndex(0);
        Valider(c, 1, "qte");
        EXPECT_EQ(ds.FieldByName(QStringLiteral("qte"))->AsInteger(), 1) << "the object, not the text";
        // Drops the pending edit so that the second kind starts again from 2; with 1 left in the
        // row, the cell would read "Un".
        ds.Cancel();
    }
}

TEST_F(GridCellEditors, AnMruListIsReadAgainEachTimeItOpensAndKeepsTheTypedText) {
    TGridColumn *code = Col("code");
    code->SetEditorKind(TGridEditorKind::MRU);
    int lectures = 0;
    code->Properties().OnInitPopup = [&](TGridColumn *c) {
        ++lectures;
        c->Properties().Items = {QStringLiteral("Valeur %1").arg(lectures)};
    };
    auto *c = dynamic_cast<TGridPopupCombo *>(Editer(0, "code"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isEditable());
    EXPECT_EQ(c->currentText(), QStringLiteral("A"));
    // The second opening must replace "Valeur 1" with "Valeur 2", hence a count of 1 both times.
    // "A" is in neither list, yet refilling must not change the edit text.
    for (int i = 1; i <= 2; ++i) {
        c->showPopup();
        c->hidePopup();
        EXPECT_EQ(lectures, i);
        ASSERT_EQ(c->count(), 1);
        EXPECT_EQ(c->itemText(0), QStringLiteral("Valeur %1").arg(i));
        EXPECT_EQ(c->currentText(), QStringLiteral("A"));
    }
    c->setEditText(QStringLiteral("Zed"));
    Valider(c, 0, "code");
    EXPECT_EQ(ds.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("Zed"));
}

TEST_F(GridCellEditors, TheEllipsisButtonGetsTheRecordAndTheTypedText) {
    TGridColumn *code = Col("code");
    code->SetEditorKind(TGridEditorKind::Button);
    int record = -1;
    QString texte;
    code->Properties().OnButtonClick = [&](TGridColumn *, int r, const QString &t) {
        record = r;
        texte = t;
    };
    auto *e = dynamic_cast<TGridButtonEdit *>(Editer(2, "code"));
    ASSERT_NE(e, nullptr);
    // The text is only in the editor at this point; the click must pass it on, not the value
    // stored in the dataset.
    e->setText(QStringLiteral("cha"));
    ASSERT_FALSE(e->actions().isEmpty());
    e->actions().first()->trigger();
    EXPECT_EQ(record, 2);
    EXPECT_EQ(texte, QStringLiteral("cha"));
    // Deleted directly, not through Valider, as this test stores nothing.
    delete e;
}

TEST_F(GridCellEditors, ACustomEditorMovesTheValueThroughItsOwnFunctions) {
    TGridColumn *qte = Col("qte");
    qte->SetEditorKind(TGridEditorKind::Custom);
    qte->Properties().CreateEditor = [](TGridColumn *, QWidget *parent) { return new QSpinBox(parent); };
    qte->Properties().SetEditorValue = [](QWidget *e, const QVariant &v) {
        static_cast<QSpinBox *>(e)->setValue(v.toInt());
    };
    // The factor of ten shows which way the value went out: 2 is loaded and 20 must be stored,
    // whereas a write that bypassed this function would not give 20.
    qte->Properties().EditorValue = [](QWidget *e) {
        return QVariant(static_cast<QSpinBox *>(e)->value() * 10);
    };
    auto *s = qobject_cast<QSpinBox *>(Editer(1, "qte"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->value(), 2);
    Valider(s, 1, "qte");
    EXPECT_EQ(ds.FieldByName(QStringLiteral("qte"))->AsInteger(), 20);
}

// A cell left with the value it had is neither written (the row is not put in edit) nor reported
// as an edit.
TEST_F(GridCellEditors, AnUnchangedCellIsNotAnEdit) {
    int editions = 0;
    view.OnEditValueChanged = [&](TGridTableView *, TGridColumn *, int, const QVariant &) { ++editions; };
    QAbstractItemModel *m = view.Table()->model();
    ASSERT_TRUE(m->setData(Cell(1, "code"), QStringLiteral("B"), Qt::EditRole));
    // Record 2 has no qte, so an empty value over an empty one counts as unchanged. setData still
    // answers true in both unchanged cases.
    ASSERT_TRUE(m->setData(Cell(2, "qte"), QVariant(), Qt::EditRole));
    EXPECT_EQ(editions, 0);
    EXPECT_EQ(ds.State(), dsBrowse);
    ASSERT_TRUE(m->setData(Cell(1, "code"), QStringLiteral("b"), Qt::EditRole));
    EXPECT_EQ(editions, 1) << "a change of case is a change";
    EXPECT_EQ(ds.State(), dsEdit);
}

TEST_F(GridCellEditors, HeaderColourAndNavigatorButtonsFollowTheScreensHooks) {
    QAbstractItemModel *m = view.Table()->model();
    const int qte = Cell(0, "qte").column();
    // Without a hook the model gives no colour at all, which leaves the header its default one.
    EXPECT_FALSE(m->headerData(qte, Qt::Horizontal, Qt::ForegroundRole).isValid());
    view.OnCustomDrawColumnHeader = [](TGridTableView *, TGridHeaderDrawInfo &h) {
        if (h.Column->Name() == QLatin1String("qte"))
            h.TextColor = QColor(Qt::red);
    };
    EXPECT_EQ(m->headerData(qte, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::red));
    // The hook runs for this column too but leaves TextColor alone, so the answer stays invalid.
    EXPECT_FALSE(m->headerData(Cell(0, "code").column(), Qt::Horizontal, Qt::ForegroundRole).isValid());

    view.OptionsData().Appending = true;
    std::vector<int> boutons;
    bool traite = true;
    // traite is captured by reference, so one hook serves both clicks: first it claims the button,
    // then it lets the grid act.
    view.OnNavigatorButtonClick = [&](TGridTableView *, int b, bool &handled) {
        boutons.push_back(b);
        handled = traite;
    };
    view.ClickNavigatorButton(7);
    EXPECT_EQ(ds.State(), dsBrowse) << "a handled button does nothing of its own";
    traite = false;
    view.ClickNavigatorButton(7);
    EXPECT_EQ(ds.State(), dsInsert);
    // The hook is called for both clicks, including the one where the grid then acts itself.
    EXPECT_EQ(boutons, (std::vector<int>{7, 7}));
    ds.Cancel();
}

} // namespace
