#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/platform/GridTestSupport.h"
#include "tests/platform/RowsDataSet.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

// A grid over the in-memory dataset: rows A (1, yes), B (2, no), C (null, yes).
class GridDataSet : public ::testing::Test {
protected:
    void SetUp() override {
        ds.Open();
        source.CreateColumns();
    }

    TGridDataController *Dc() { return view.DataController(); }
    TField *Field(const char *name) { return ds.FieldByName(QString::fromLatin1(name)); }
    // The model index of a record's cell in the grid's item view (column 0 is the indicator).
    QModelIndex Cell(int record, const char *column) {
        const auto cols = view.VisibleColumns();
        TGridColumn *c = view.FindColumn(QString::fromLatin1(column));
        const int visible = int(std::find(cols.begin(), cols.end(), c) - cols.begin());
        return view.Table()->model()->index(Dc()->RecordToRow(record), visible + 1);
    }
    QString Text(int record, const char *column) {
        return view.CellText(record, view.FindColumn(QString::fromLatin1(column)));
    }

    TRecordingSink sink;
    TRowsDataSet ds;
    TDataSource dsrc{&ds};
    TGridTableView view;
    TGridDataSetSource source{view.DataController(), &dsrc};
};

TEST_F(GridDataSet, ShowsTheRowsWithColumnsMadeFromTheFields) {
    ASSERT_EQ(view.ColumnCount(), 3);
    ASSERT_EQ(Dc()->RecordCount(), 3);
    TGridColumn *qte = view.FindColumn(QStringLiteral("qte"));
    EXPECT_EQ(qte->FieldName(), QStringLiteral("qte"));
    EXPECT_EQ(qte->ValueType(), TGridValueType::Integer);
    EXPECT_EQ(qte->Alignment(), TGridAlign::Right);
    EXPECT_EQ(view.FindColumn(QStringLiteral("actif"))->EditorKind(), TGridEditorKind::CheckBox);
    EXPECT_EQ(Text(1, "code"), QStringLiteral("B"));
    EXPECT_EQ(Text(1, "qte"), QStringLiteral("2"));
    EXPECT_EQ(Text(2, "qte"), QString()); // null
    EXPECT_EQ(Dc()->Value(0, view.FindColumn(QStringLiteral("actif"))->Index()), QVariant(true));
    // Made once: a second call adds nothing.
    source.CreateColumns();
    EXPECT_EQ(view.ColumnCount(), 3);
}

TEST_F(GridDataSet, EditingACellEditsItsRowAndLeavingTheRowPostsIt) {
    QAbstractItemModel *model = view.Table()->model();
    ASSERT_TRUE(model->setData(Cell(2, "code"), QStringLiteral("Cx"), Qt::EditRole));
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 2); // the grid follows the dataset's cursor
    EXPECT_EQ(Text(2, "code"), QStringLiteral("Cx"));
    EXPECT_EQ(Text(0, "code"), QStringLiteral("A"));          // other rows show what they hold
    EXPECT_EQ(ds.Rows[2][0].toString(), QStringLiteral("C")); // not posted yet

    Dc()->SetFocusedRecordIndex(0);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.Rows[2][0].toString(), QStringLiteral("Cx"));
    QCoreApplication::processEvents(); // the grid's deferred follow-up
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 0);
    EXPECT_TRUE(sink.Shown.isEmpty());
}

TEST_F(GridDataSet, WhatTheDatasetRefusesIsShownAndNothingChanges) {
    QAbstractItemModel *model = view.Table()->model();
    // A value the field cannot take.
    EXPECT_TRUE(model->setData(Cell(1, "qte"), QStringLiteral("abc"), Qt::EditRole));
    ASSERT_EQ(sink.Shown.size(), 1);
    EXPECT_EQ(sink.Shown[0], QStringLiteral("'abc' n'est pas une valeur entière valide."));
    EXPECT_EQ(Field("qte")->AsInteger(), 2);

    // A post the dataset refuses: the grid's focus comes back to the row being edited.
    Field("code")->SetRequired(true);
    ASSERT_TRUE(model->setData(Cell(1, "code"), QVariant(), Qt::EditRole));
    ASSERT_EQ(ds.State(), dsEdit);
    Dc()->SetFocusedRecordIndex(0);
    ASSERT_EQ(sink.Shown.size(), 2);
    EXPECT_EQ(sink.Shown[1], QStringLiteral("Le champ 'code' doit avoir une valeur."));
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 1);
}

TEST_F(GridDataSet, TheGridFollowsTheDatasetsCursorRowsAndFilter) {
    ds.SetRecNo(3);
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 2);
    ds.Prior();
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 1);

    // A record being appended is the last record of the grid, focused; cancelling removes it.
    ds.Append();
    ASSERT_EQ(Dc()->RecordCount(), 4);
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 3);
    Field("code")->SetAsString(QStringLiteral("D"));
    EXPECT_EQ(Text(3, "code"), QStringLiteral("D"));
    ds.Cancel();
    EXPECT_EQ(Dc()->RecordCount(), 3);

    // The dataset's filter decides which rows the grid shows.
    ds.OnFilterRecord = [](TDataSet *d, bool &accept) {
        accept = d->FieldByName(QStringLiteral("actif"))->AsBoolean();
    };
    ds.SetFiltered(true);
    ASSERT_EQ(Dc()->RecordCount(), 2);
    EXPECT_EQ(Text(1, "code"), QStringLiteral("C"));
    EXPECT_EQ(source.RowOfRecord(1), 2);

    // Closing empties the grid.
    ds.Close();
    EXPECT_EQ(Dc()->RecordCount(), 0);
}

TEST_F(GridDataSet, AnUntouchedNewRecordGoesWhenTheUserLeavesIt) {
    ds.Append();
    ASSERT_EQ(Dc()->RecordCount(), 4);
    view.Table()->setCurrentIndex(Cell(0, "code")); // as a click on the first row does
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecNo(), 1);
    // The grid drops the record once the focus change that cancelled it is over.
    QCoreApplication::processEvents();
    EXPECT_EQ(Dc()->RecordCount(), 3);
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 0);
    EXPECT_EQ(Text(2, "code"), QStringLiteral("C"));
}

TEST_F(GridDataSet, ReadOnlyFieldsAndDatasetsAreNotEditable) {
    QAbstractItemModel *model = view.Table()->model();
    EXPECT_TRUE(model->flags(Cell(0, "code")) & Qt::ItemIsEditable);
    Field("code")->SetReadOnly(true);
    EXPECT_FALSE(model->flags(Cell(0, "code")) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(Cell(0, "qte")) & Qt::ItemIsEditable);
    ds.ReadOnlySet = true;
    EXPECT_FALSE(model->flags(Cell(0, "qte")) & Qt::ItemIsEditable);
    EXPECT_FALSE(source.CanAppendDelete());
}

TEST_F(GridDataSet, TheNavigatorAppendsPostsAndDeletesThroughTheDataset) {
    view.Navigator().Visible = true;
    view.OptionsData().Appending = true;
    view.OptionsChanged();
    NavigatorButton(view, "Ajouter")->click();
    ASSERT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 3);
    ASSERT_TRUE(view.Table()->model()->setData(Cell(3, "code"), QStringLiteral("D"), Qt::EditRole));
    NavigatorButton(view, "Valider")->click();
    EXPECT_EQ(ds.State(), dsBrowse);
    ASSERT_EQ(ds.Rows.size(), 4);
    EXPECT_EQ(ds.Rows[3][0].toString(), QStringLiteral("D"));
    EXPECT_EQ(Dc()->RecordCount(), 4);

    // Deleting asks first; No keeps the row, Yes deletes it.
    TScriptedPrompts prompts({TPromptResult::No, TPromptResult::Yes});
    Dc()->SetFocusedRecordIndex(1);
    NavigatorButton(view, "Supprimer")->click();
    EXPECT_EQ(ds.Rows.size(), 4);
    NavigatorButton(view, "Supprimer")->click();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("Supprimer l'enregistrement ?"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
    ASSERT_EQ(ds.Rows.size(), 3);
    EXPECT_EQ(ds.Rows[1][0].toString(), QStringLiteral("C"));
    EXPECT_EQ(Dc()->RecordCount(), 3);
    EXPECT_EQ(Dc()->FocusedRecordIndex(), source.CurrentRecord());
}

TEST_F(GridDataSet, ANumberTypedWrongIsRefusedWithAWarning) {
    TScriptedPrompts prompts({TPromptResult::OK});
    QAbstractItemDelegate *delegate = view.Table()->itemDelegate();
    QLineEdit editor;
    editor.setText(QStringLiteral("douze"));
    delegate->setModelData(&editor, view.Table()->model(), Cell(0, "qte"));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    TGridColumn *qte = view.FindColumn(QStringLiteral("qte"));
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Valeur numérique non valide pour « %1 » : douze").arg(qte->Caption()));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(Field("qte")->AsInteger(), 1);

    // A column's own check refuses a number it does not take, with its message.
    qte->Properties().Validate = [](TGridColumn *, const QVariant &v) {
        return v.toDouble() < 0 ? QStringLiteral("Négatif refusé") : QString();
    };
    TScriptedPrompts refus({TPromptResult::OK});
    editor.setText(QStringLiteral("-3"));
    delegate->setModelData(&editor, view.Table()->model(), Cell(0, "qte"));
    ASSERT_EQ(refus.Asked().size(), 1);
    EXPECT_EQ(refus.Asked()[0].Text, QStringLiteral("Négatif refusé"));
    EXPECT_EQ(Field("qte")->AsInteger(), 1);
    editor.setText(QStringLiteral("4"));
    delegate->setModelData(&editor, view.Table()->model(), Cell(0, "qte"));
    EXPECT_EQ(refus.Asked().size(), 1);
    EXPECT_EQ(Field("qte")->AsInteger(), 4);
}

} // namespace

namespace {

// Up and Down in a cell editor move between rows and change no value, a closed combo included;
// Down on the last row, or Insert, adds one new row where the grid allows appending, and not a
// second one while the new row is untouched.
TEST_F(GridDataSet, ArrowKeysMoveBetweenRowsAndDownOnTheLastRowAppends) {
    TGridColumn *code = view.FindColumn(QStringLiteral("code"));
    code->SetEditorKind(TGridEditorKind::ComboBox);
    code->Properties().Items = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    view.OptionsData().Appending = true;
    view.OptionsChanged();
    view.resize(600, 300);
    view.show();
    QTableView *table = view.Table();
    auto editer = [&](int ARecord) -> QWidget * {
        table->setCurrentIndex(Cell(ARecord, "code"));
        table->edit(Cell(ARecord, "code"));
        QCoreApplication::processEvents();
        for (QWidget *w : table->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                return w;
        return nullptr;
    };
    struct Cas {
        const char *nom;
        int ligne;
        Qt::Key touche;
        int ligneApres;
        int lignesApres;
    };
    const Cas cas[] = {
        {"Down in a closed combo", 0, Qt::Key_Down, 1, 3},
        {"Up in a closed combo", 2, Qt::Key_Up, 1, 3},
        {"Down on the last row adds one", 2, Qt::Key_Down, 3, 4},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QWidget *editeur = editer(c.ligne);
        ASSERT_NE(editeur, nullptr);
        QTest::keyClick(editeur, c.touche);
        QCoreApplication::processEvents();
        EXPECT_EQ(Dc()->FocusedRecordIndex(), c.ligneApres);
        EXPECT_EQ(Dc()->RecordCount(), c.lignesApres);
        EXPECT_EQ(ds.Rows[0][0].toString(), QStringLiteral("A"));
        EXPECT_EQ(ds.Rows[1][0].toString(), QStringLiteral("B"));
        EXPECT_EQ(ds.Rows[2][0].toString(), QStringLiteral("C"));
    }
    ASSERT_EQ(ds.State(), dsInsert);
    // The new row is untouched: neither Down nor Insert adds another.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Insert);
    EXPECT_EQ(Dc()->RecordCount(), 4);
    ds.Cancel();
    QCoreApplication::processEvents();
    Dc()->SetFocusedRecordIndex(0);
    QTest::keyClick(table, Qt::Key_Insert);
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(Dc()->RecordCount(), 4);
    EXPECT_EQ(Dc()->FocusedRecordIndex(), 3);
    EXPECT_TRUE(sink.Shown.isEmpty());
}

} // namespace
