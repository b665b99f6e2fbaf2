// The SQL dataset of the data layer shown and edited in the grid, over a dossier's own table: what
// a document's line grid does.

#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "tests/platform/GridTestSupport.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

// Seeds two facture rows on a real server and wires them through the dataset and data source into
// a grid view. An edit passes from the grid model to the dataset's record, then to its cache on
// post, and reaches the table when ApplyUpdates runs the insert or update statement set here.
class GridPgDataSet : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        // A skip or fatal failure raised inside the base SetUp returns from that function alone,
        // so it has to be tested here before a connection is asked for.
        if (IsSkipped() || HasFatalFailure())
            return;
        db = Connect();
        // The table is emptied first, so the record counts and indexes in the tests hold: sorted
        // by numfact, F001 is record 0 and F002 is record 1.
        db->ExecuteDirect(QStringLiteral("DELETE FROM facture;"
                                         "INSERT INTO facture(typex, numfact, designation, montantht) VALUES "
                                         "(1, 'F001', 'Bureau', 100), (1, 'F002', 'Chaise', 25.5)"));
        ds.SetDatabase(db.get());
        ds.SetSQL(QStringLiteral("SELECT id, numfact, designation, montantht FROM facture ORDER BY numfact"));
        // A line typed in the grid has no id, so COALESCE lets the server generate one, and
        // RETURNING id hands the key back. typex is fixed at 1 because the select does not carry
        // it.
        ds.SetSQLInsert(
            QStringLiteral("INSERT INTO facture(id, typex, numfact, designation, montantht) "
                           "VALUES (COALESCE(:id, uuidv7()), 1, :numfact, :designation, :montantht) "
                           "RETURNING id"));
        // Rows are matched by id, so numfact itself can be edited. This is why id stays in the
        // select although its column is hidden.
        ds.SetSQLUpdate(QStringLiteral("UPDATE facture SET numfact = :numfact, designation = :designation, "
                                       "montantht = :montantht WHERE id = :id"));
        ds.SetSQLDelete(QStringLiteral("DELETE FROM facture WHERE id = :id"));
        ds.Open();
        // Columns are created once the dataset is open, and before FindColumn looks one up.
        source.CreateColumns();
        view.FindColumn(QStringLiteral("id"))->SetVisible(false);
    }

    // designation and montantht of a document, read back from the database.
    QString Stored(const QString &numfact) {
        // Reads with a separate query, so pending changes in the dataset's cache do not appear.
        // The cast fixes two decimals: 25.5 comes back as "Chaise 25.50". "<aucune>" means no row
        // has that numfact.
        TKvPgSql q;
        q.SetDatabase(db.get());
        q.SetSQL({QStringLiteral(
            "SELECT designation || ' ' || montantht::numeric(18, 2)::text FROM facture WHERE numfact = :n")});
        q.ParamByName(QStringLiteral("n"))->SetAsString(numfact);
        q.Execute();
        return q.Eof() ? QStringLiteral("<aucune>") : q.AsString(0);
    }

    // Gives the model index of a record's cell. Model columns run one ahead of the visible ones:
    // with numfact, designation and montantht visible in that order, designation is at 1 and so in
    // model column 2. A hidden column is not found and lands past the last visible one.
    QModelIndex Cell(int record, const char *column) {
        const auto cols = view.VisibleColumns();
        TGridColumn *c = view.FindColumn(QString::fromLatin1(column));
        const int at = int(std::find(cols.begin(), cols.end(), c) - cols.begin());
        return view.Table()->model()->index(view.DataController()->RecordToRow(record), at + 1);
    }

    TRecordingSink sink;
    // Members are destroyed in reverse order: the grid source goes before the view and the data
    // source, those before the dataset, and the dataset before its connection. The sink, declared
    // first, is still installed while they are torn down.
    std::unique_ptr<TKvPgDataBase> db;
    TKvPgDataSet ds;
    TDataSource dsrc{&ds};
    TGridTableView view;
    TGridDataSetSource source{view.DataController(), &dsrc};
};

TEST_F(GridPgDataSet, CellsEditedInTheGridAreSavedByApplyUpdates) {
    TGridDataController *dc = view.DataController();
    ASSERT_EQ(dc->RecordCount(), 2);
    EXPECT_EQ(view.FindColumn(QStringLiteral("montantht"))->ValueType(), TGridValueType::Float);
    EXPECT_EQ(view.CellText(1, view.FindColumn(QStringLiteral("designation"))), QStringLiteral("Chaise"));

    QAbstractItemModel *model = view.Table()->model();
    ASSERT_TRUE(model->setData(Cell(1, "designation"), QStringLiteral("Chaise pliante"), Qt::EditRole));
    // Typed in the cell's editor, as the user does: the text becomes the column's number.
    QLineEdit editor;
    editor.setText(QStringLiteral("30.25"));
    view.Table()->itemDelegate()->setModelData(&editor, model, Cell(1, "montantht"));
    EXPECT_EQ(ds.State(), dsEdit);
    dc->SetFocusedRecordIndex(0); // leaving the row posts it into the cache
    EXPECT_EQ(ds.State(), dsBrowse);
    // Two cells were edited but one change is counted, since the cache counts the record.
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(Stored(QStringLiteral("F002")), QStringLiteral("Chaise 25.50")); // only cached so far

    ds.ApplyUpdates();
    EXPECT_EQ(Stored(QStringLiteral("F002")), QStringLiteral("Chaise pliante 30.25"));
    EXPECT_EQ(Stored(QStringLiteral("F001")), QStringLiteral("Bureau 100.00"));
    // Lets refreshes queued on the event loop run before the cell text is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.CellText(1, view.FindColumn(QStringLiteral("designation"))),
              QStringLiteral("Chaise pliante"));
    // An error handed to the sink does not throw, so this check is what reveals it.
    EXPECT_TRUE(sink.Shown.isEmpty());
}

TEST_F(GridPgDataSet, ALineAppendedInTheGridIsInsertedAndFocusedAfterSaving) {
    // The options are changed in place on the view, then announced with OptionsChanged before a
    // button is looked up, as NavigatorButton returns null when no button carries the hint.
    view.Navigator().Visible = true;
    view.OptionsData().Appending = true;
    view.OptionsChanged();
    NavigatorButton(view, "Ajouter")->click();
    ASSERT_EQ(ds.State(), dsInsert);
    // Records 0 and 1 are the seeded rows, so the appended line is record 2.
    ASSERT_EQ(view.DataController()->FocusedRecordIndex(), 2);
    QAbstractItemModel *model = view.Table()->model();
    ASSERT_TRUE(model->setData(Cell(2, "numfact"), QStringLiteral("F003"), Qt::EditRole));
    ASSERT_TRUE(model->setData(Cell(2, "designation"), QStringLiteral("Lampe"), Qt::EditRole));
    ASSERT_TRUE(model->setData(Cell(2, "montantht"), 12.0, Qt::EditRole));
    // This button posts the line into the cache; the insert waits for ApplyUpdates.
    NavigatorButton(view, "Valider")->click();
    EXPECT_EQ(ds.ChangeCount(), 1);

    ds.ApplyUpdates();
    EXPECT_EQ(Stored(QStringLiteral("F003")), QStringLiteral("Lampe 12.00"));
    // The rows were read again; the grid shows them with the saved line focused.
    ASSERT_EQ(view.DataController()->RecordCount(), 3);
    // The focused index is asked for again because the rows were reread, and the line is then
    // recognised by its numfact.
    const int focused = view.DataController()->FocusedRecordIndex();
    EXPECT_EQ(view.CellText(focused, view.FindColumn(QStringLiteral("numfact"))), QStringLiteral("F003"));
    EXPECT_TRUE(sink.Shown.isEmpty());
}

TEST_F(GridPgDataSet, AFailedSaveKeepsTheEditsTheGridShows) {
    // numfact is NOT NULL: a line saved without it is refused by the server.
    ASSERT_TRUE(view.Table()->model()->setData(Cell(0, "numfact"), QVariant(), Qt::EditRole));
    ASSERT_TRUE(
        view.Table()->model()->setData(Cell(0, "designation"), QStringLiteral("Armoire"), Qt::EditRole));
    // Post accepts the null numfact into the cache. The constraint is met later, when ApplyUpdates
    // sends the row.
    ds.Post();
    EXPECT_THROW(ds.ApplyUpdates(), EKvPostgreSQLError);
    // The refused change is still pending, so the edit is not lost with the error.
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(view.CellText(0, view.FindColumn(QStringLiteral("designation"))), QStringLiteral("Armoire"));
    // The row is still found under F001: neither the null numfact nor the new designation reached
    // the table.
    EXPECT_EQ(Stored(QStringLiteral("F001")), QStringLiteral("Bureau 100.00"));
}

} // namespace
