/*
 * Runs a TKv7PgSqlGridView against a live PostgreSQL connection and checks what reaches its
 * columns, cells, footers and focus. A test usually sets a text, lets FillColwWithSqlField create
 * the columns from the result's fields, then calls FillGrid to load the rows the data controller
 * serves. The fixtures build on one another: the plain one fills in one go, the progressive one
 * shows a first page and lets the event loop bring the rest, and the last one reads that first
 * page apart in a snapshot shared with the rest. One connection serves both the view and the
 * test's own commands, so many of the later checks are about who may use it while rows are still
 * arriving. Failures met inside the event loop have no caller to catch them, and are observed
 * through a replaced error sink.
 */
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgRowStore.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/grid/GridDataController.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

// Owns the connection and the view that each test starts from. The view is given only the raw
// pointer of the connection, so the connection has to outlive it.
class SqlGridView : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        db = Connect();
        view = std::make_unique<TKv7PgSqlGridView>();
        // The object name is the prefix of the column names: a field b becomes the column viewB,
        // and designed columns must be named the same way to be bound.
        view->setObjectName("view");
        view->SetDatabase(db.get());
    }
    void TearDown() override {
        // The view goes first because it still holds the raw pointer to the connection and may
        // have a reading open on it.
        view.reset();
        db.reset();
    }
    // Gives null when no column carries the field's name, so a test that dereferences the result
    // relies on FillColwWithSqlField having created the column.
    TGridColumn *Col(const char *name) { return view->ColByName(QString::fromUtf8(name)); }
    std::unique_ptr<TKvPgDataBase> db;
    std::unique_ptr<TKv7PgSqlGridView> view;
};

// One expected outcome of column typing. The column member is an alias of TypesSql, and the other
// members are compared as they stand with what the created column reports.
struct TypeCase {
    const char *column;
    TGridEditorKind kind;
    TGridValueType type;
    int width;
    const char *format;
};
// GoogleTest finds this by argument-dependent lookup and prints the alias in place of the raw
// bytes of the struct, so it has to stay in the namespace of TypeCase.
void PrintTo(const TypeCase &c, std::ostream *os) {
    *os << c.column;
}

// One row with one column for each case of the table below; a case whose alias is missing here
// stops at the null check. Several aliases share a type on purpose: prixvente and tauxtva are both
// float8 but expect #,0.00 and #,0.####, which shows that the field's name takes part in choosing
// the format.
const char *TypesSql =
    "SELECT true AS b, '\\x01'::bytea AS img, 'x'::varchar(10) AS v10, 'x'::varchar(11) AS v11,"
    " 'x'::varchar(30) AS v30, 'x'::varchar(61) AS v61, 'x'::char(3) AS c3, 'x'::text AS t, 1::int8 AS i8,"
    " 1::int2 AS i2, 1::int4 AS i4, '{}'::jsonb AS j, 1.5::float8 AS prixvente, 1.5::float4 AS qtestock,"
    " 1.5::float8 AS tauxtva, 1.5::float8 AS latitude, 7::numeric(12,0) AS n0, 2024::int4 AS annee_exercice,"
    " 1.5::numeric AS montant, 1.5::numeric(10,3) AS poids, current_date AS d, '10:00'::time AS tm,"
    " now()::timestamp AS ts, now() AS tstz, gen_random_uuid() AS id, 1::oid AS other";

// Combines the fixture with the parameter, so each case gets a connection and a view of its own.
class SqlGridTyping : public SqlGridView, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(SqlGridTyping, ColumnsFromTheResultAreTypedByOid) {
    view->SetSQL({TypesSql});
    // No FillGrid follows: the types come from the description of the result, and the columns are
    // complete before any row is loaded into the grid.
    view->FillColwWithSqlField();
    const TypeCase c = GetParam();
    TGridColumn *col = Col(c.column);
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(col->Name(), QStringLiteral("view") + QString::fromUtf8(c.column).toUpper());
    EXPECT_EQ(col->EditorKind(), c.kind);
    EXPECT_EQ(col->ValueType(), c.type);
    EXPECT_EQ(col->Width(), c.width);
    EXPECT_EQ(col->DisplayFormat(), QString::fromUtf8(c.format));
    // Columns created from the result start hidden and are not offered for customization either,
    // so a screen shows nothing until something makes them visible.
    EXPECT_FALSE(col->Visible());
    EXPECT_FALSE(col->VisibleForCustomization());
    // Being auto-typed is a property of designed columns left without an editor, as
    // DesignedColumnsBindByNameAndKeepTheirEditors shows; columns made from the result do not
    // count, although their type was deduced too.
    EXPECT_FALSE(view->EstColonneAutoTypee(col));
}
using K = TGridEditorKind;
using V = TGridValueType;
// The varchar cases sit around the width steps: length 10 gives 80, 11 and 30 give 140, 61 gives
// 250. A numeric without decimals, n0, becomes a LargeInt, while numeric(10,3) stays a Float.
// annee_exercice is an int4 like i4 but expects the format 0, so that 2024 shows without a
// thousands separator.
INSTANTIATE_TEST_SUITE_P(
    Table, SqlGridTyping,
    ::testing::Values(
        TypeCase{"b", K::CheckBox, V::Boolean, 64, ""}, TypeCase{"img", K::Image, V::Blob, 200, ""},
        TypeCase{"v10", K::Text, V::String, 80, ""}, TypeCase{"v11", K::Text, V::String, 140, ""},
        TypeCase{"v30", K::Text, V::String, 140, ""}, TypeCase{"v61", K::Text, V::String, 250, ""},
        TypeCase{"c3", K::Text, V::String, 80, ""}, TypeCase{"t", K::Text, V::String, 200, ""},
        TypeCase{"i8", K::Spin, V::LargeInt, 100, "#,0"}, TypeCase{"i2", K::Spin, V::Integer, 80, "#,0"},
        TypeCase{"i4", K::Spin, V::Integer, 80, "#,0"}, TypeCase{"j", K::Text, V::String, 200, ""},
        TypeCase{"prixvente", K::Calc, V::Float, 120, "#,0.00"},
        TypeCase{"qtestock", K::Calc, V::Float, 120, "#,0.###"},
        TypeCase{"tauxtva", K::Calc, V::Float, 120, "#,0.####"},
        TypeCase{"latitude", K::Calc, V::Float, 120, "#,0.00"},
        TypeCase{"n0", K::Calc, V::LargeInt, 100, "#,0"},
        TypeCase{"annee_exercice", K::Spin, V::Integer, 80, "0"},
        TypeCase{"montant", K::Calc, V::Float, 120, "#,0.00"},
        TypeCase{"poids", K::Calc, V::Float, 120, "#,0.###"}, TypeCase{"d", K::Date, V::DateTime, 100, ""},
        TypeCase{"tm", K::Time, V::DateTime, 80, ""}, TypeCase{"ts", K::Date, V::DateTime, 140, ""},
        TypeCase{"tstz", K::Date, V::DateTime, 140, ""}, TypeCase{"id", K::Text, V::String, 260, ""},
        TypeCase{"other", K::Text, V::String, 200, ""}));

TEST_F(SqlGridView, DontChangeWidthColKeepsTheWidths) {
    // Has to be set before the columns are created. The same varchar(61) gets 250 in the typing
    // table; here the column stays at 64.
    view->SetDontChangeWidthCol(true);
    view->SetSQL({"SELECT 'x'::varchar(61) AS v"});
    view->FillColwWithSqlField();
    EXPECT_EQ(Col("v")->Width(), 64);
    EXPECT_EQ(Col("annee_exercice"), nullptr);
}

TEST_F(SqlGridView, CellsDecodeFromTheBinaryResult) {
    // One row that brings together the values whose binary form is easiest to misread: negative
    // integers, an int8 beyond 32 bits, a bytea holding 0xff, an infinite date, the time 24:00,
    // and a null.
    view->SetSQL(
        {"SELECT true AS b, '\\x0102ff'::bytea AS img, -5000000000::int8 AS i8, -7::int2 AS i2, 123456::int4 "
         "AS i4,"
         " 1.25::float4 AS f4, -2.5::float8 AS f8, 1234.5678::numeric(12,4) AS n, '2024-03-01'::date AS d,"
         " 'infinity'::date AS dinf, '24:00'::time AS t24, '12:00'::time AS t12,"
         " '2024-03-01 06:00'::timestamp AS ts, '2024-03-01 06:00+00'::timestamptz AS tz,"
         " '01234567-89ab-cdef-0123-456789abcdef'::uuid AS id, '{\"a\": 1}'::jsonb AS j, 'Durée'::text AS "
         "txt,"
         " NULL::int4 AS nul"});
    view->FillColwWithSqlField();
    view->FillGrid();
    ASSERT_EQ(view->DataController()->RecordCount(), 1);
    // Reads record 0 by field name; the result is an invalid QVariant both for a null cell and for
    // a name that is not in the result.
    auto v = [&](const char *n) { return view->GetValueByColName(QString::fromUtf8(n), 0); };
    EXPECT_EQ(v("b"), QVariant(true));
    // The length is passed explicitly so that the comparison covers exactly three raw bytes,
    // whatever their values.
    EXPECT_EQ(v("img").toByteArray(), QByteArray("\x01\x02\xff", 3));
    EXPECT_EQ(v("i8").toLongLong(), -5000000000LL);
    EXPECT_EQ(v("i2").toInt(), -7);
    EXPECT_EQ(v("i4").toInt(), 123456);
    EXPECT_DOUBLE_EQ(v("f4").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(v("f8").toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(v("n").toDouble(), 1234.5678);
    EXPECT_DOUBLE_EQ(v("d").toDouble(), DateTime::EncodeDate(2024, 3, 1));
    // An infinite date has no day number, and the grid gives 0 for it.
    EXPECT_DOUBLE_EQ(v("dinf").toDouble(), 0.0);
    // Times are fractions of a day, so 12:00 is 0.5. 24:00 would be 1.0, a whole day, but is
    // expected to wrap to 0.
    EXPECT_DOUBLE_EQ(v("t24").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(v("t12").toDouble(), 0.5);
    EXPECT_NEAR(v("ts").toDouble(), DateTime::EncodeDateTime(2024, 3, 1, 6, 0, 0), 1e-9);
    const QDateTime utc(QDate(2024, 3, 1), QTime(6, 0), Qt::UTC);
    // A timestamptz is shown in local time. The expected value goes through the machine's own
    // zone, so the test holds wherever it runs; 1e-6 of a day is a little under a tenth of a
    // second.
    EXPECT_NEAR(v("tz").toDouble(), DateTime::FromQDateTime(utc.toLocalTime()), 1e-6);
    // The server sends sixteen bytes; the grid's text form is upper case and in braces, unlike the
    // lower case text of the query.
    EXPECT_EQ(v("id").toString(), QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    EXPECT_EQ(v("j").toString(), QStringLiteral("{\"a\": 1}"));
    EXPECT_EQ(v("txt").toString(), QStringLiteral("Durée"));
    EXPECT_FALSE(v("nul").isValid());
    EXPECT_FALSE(v("absent").isValid());
    // The displayed texts.
    EXPECT_EQ(view->CellText(0, Col("n")), QStringLiteral("1 234.57"));
    EXPECT_EQ(view->CellText(0, Col("d")), QStringLiteral("01/03/2024"));
    EXPECT_EQ(view->GetGuidByColName("id", 0), TextToGuid("01234567-89ab-cdef-0123-456789abcdef"));
    // A text that is not a GUID and a column that does not exist both give the empty GUID instead
    // of raising.
    EXPECT_TRUE(view->GetGuidByColName("txt", 0).IsEmpty());
    EXPECT_TRUE(view->GetGuidByColName("absent", 0).IsEmpty());
}

TEST_F(SqlGridView, DesignedColumnsBindByNameAndKeepTheirEditors) {
    TGridColumn *code = view->CreateColumn();
    // Bound to the field codefact: the prefix is the view's object name, and the rest is matched
    // without regard to case.
    code->SetName("viewCODEFACT");
    code->SetWidth(77);
    TGridColumn *ghost = view->CreateColumn();
    // No field bears this name. The column stays in the view with binding -1, and reading it gives
    // an invalid value.
    ghost->SetName("viewNOPE");
    TGridColumn *total = view->CreateColumn();
    total->SetName("viewMONTANT");
    // An editor chosen here takes the column out of automatic typing: the numeric(12,2) field
    // would otherwise give a Calc editor, as montant does in the typing table.
    total->SetEditorKind(TGridEditorKind::Currency);
    // The text after the number pattern does not survive the filling: the format read back below
    // is #,0.00.
    total->SetDisplayFormat("#,0.00 DA");
    TGridColumn *ok = view->CreateColumn();
    ok->SetName("viewVALIDE");
    ok->SetEditorKind(TGridEditorKind::CheckBox);
    // The checked value is given as the integer 1 while the field is boolean. Filling turns it
    // into true; otherwise the cell's true would be compared with a value of another type.
    ok->Properties().ValueChecked = 1;
    view->SetKeyFieldName("codefact");
    view->SetSQL({"SELECT 'F1'::varchar(20) AS codefact, 12.5::numeric(12,2) AS montant, true AS valide"});
    view->FillGrid();
    EXPECT_EQ(view->KeyFieldCol(), code);
    EXPECT_EQ(code->EditorKind(), TGridEditorKind::Text);
    EXPECT_EQ(code->Width(), 77) << "designed columns keep their widths";
    EXPECT_TRUE(view->EstColonneAutoTypee(code));
    EXPECT_EQ(ghost->DataBinding(), -1);
    EXPECT_FALSE(view->GetValueAtRecordIndex(ghost, 0).isValid());
    EXPECT_EQ(total->EditorKind(), TGridEditorKind::Currency);
    EXPECT_EQ(total->DisplayFormat(), QStringLiteral("#,0.00"));
    EXPECT_EQ(ok->Properties().ValueChecked, QVariant(true));
    EXPECT_EQ(view->GetValueAtRecordIndex(code, 0).toString(), QStringLiteral("F1"));
    // The result has a single row, so record 1 is just past the end and -1 just before the start;
    // both give an invalid value.
    EXPECT_FALSE(view->GetValueAtRecordIndex(code, 1).isValid());
    EXPECT_FALSE(view->GetValueAtRecordIndex(code, -1).isValid());

    // A new text whose column changes type retypes the auto-typed column.
    view->OpenSql("SELECT 42::int4 AS codefact");
    // The column had no editor of its own, so it follows the field from varchar to int4, and takes
    // the format that goes with it.
    EXPECT_EQ(code->EditorKind(), TGridEditorKind::Spin);
    EXPECT_EQ(code->DisplayFormat(), QStringLiteral("#,0"));
    // The new text has no montant field, so the earlier binding is dropped instead of pointing at
    // whatever field now has that position.
    EXPECT_EQ(total->DataBinding(), -1);
    delete view.release(); // columns leave the auto-typed list when the view goes
}

TEST_F(SqlGridView, ParametersAreFilledBeforeEachRunAndRefillClearsEdits) {
    int runs = 0;
    // Captured by reference below, so changing it between two fillings changes the parameter of
    // the next one without setting the text again.
    int wanted = 2;
    // Two hooks are set at once: this one gives :n its value, the one below only counts its calls.
    // Neither replaces the other.
    view->NeedParam([&](TKvPgSql &sql) { sql.ParamByName("n")->SetAsInteger(wanted); });
    view->NeedParameter = [&](QObject *sender, TKvPgParams &) {
        EXPECT_EQ(sender, view.get());
        ++runs;
    };
    view->SetSQL({"SELECT g AS num, 'L' || g AS lib FROM generate_series(1, :n) g"});
    view->FillColwWithSqlField();
    view->FillGrid();
    EXPECT_EQ(view->DataController()->RecordCount(), 2);
    TGridColumn *lib = Col("lib");
    // SetValue writes to the focused record, so the focus decides which row the edit lands on:
    // record 1, the second row.
    view->DataController()->SetFocusedRecordIndex(1);
    view->SetValue(lib, "changé");
    EXPECT_TRUE(view->IsValueEdited(1, lib));
    EXPECT_FALSE(view->IsValueEdited(0, lib));
    EXPECT_EQ(view->GetValue(lib).toString(), QStringLiteral("changé"));
    wanted = 5;
    view->FillGrid();
    // Two fillings, two calls: FillColwWithSqlField, which also works on the statement, does not
    // call the hook.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(view->DataController()->RecordCount(), 5);
    // Edits are kept beside the result and belong to one filling. After the refill the cell reads
    // L2 from the server again, not the typed text.
    EXPECT_FALSE(view->IsValueEdited(1, lib));
    EXPECT_EQ(view->GetValueAtRecordIndex(lib, 1).toString(), QStringLiteral("L2"));

    view->CloseSql();
    EXPECT_EQ(view->DataController()->RecordCount(), 0);
    EXPECT_TRUE(view->SQLQuery()->IsPrepared()) << "columns stay bound";
    // Bindings are zero-based field positions: lib is the second field of the text. As the binding
    // outlives CloseSql, FillGrid below works without creating the columns again.
    EXPECT_EQ(lib->DataBinding(), 1);
    view->FillGrid();
    EXPECT_EQ(view->DataController()->RecordCount(), 5);
}

// The footer reads its numbers straight from the result: every numeric type, nulls, a filter,
// a selection and a cell edited in the grid give what the cells' values give.
TEST_F(SqlGridView, FooterSummariesReadTheResultsNumbers) {
    // The columns cover int4, int2, int8, float4, float8, numeric and text. n is null for g = 3, 6
    // and 9; the text column is there to check summaries over values that are not numbers.
    view->SetSQL({"SELECT g, g::int2 AS i2, g::int8 * 1000000000 AS i8, (g / 4.0)::float4 AS f4,"
                  " (g / 3.0)::float8 AS f8, CASE WHEN g % 3 = 0 THEN NULL ELSE g * 1.25 END::numeric AS n,"
                  " g::text AS t FROM generate_series(1, 9) g"});
    view->FillColwWithSqlField();
    view->FillGrid();
    TGridDataController *dc = view->DataController();
    ASSERT_EQ(dc->RecordCount(), 9);
    // What the cells say, one value at a time.
    auto attendu = [&](const char *colonne, TGridSummaryKind kind, const std::vector<int> &records) {
        std::vector<QVariant> values;
        for (int r : records)
            values.push_back(dc->Value(r, Col(colonne)->Index()));
        // The reference result: the same summary computed from cell values taken one by one, under
        // the same rule for nulls as the controller uses.
        return TGridDataController::Summarize(kind, values, dc->Options().SummaryNullIgnore);
    };
    // Compares footer and reference for seven columns and three kinds of summary, over the records
    // the footer is supposed to cover at that moment.
    auto verifier = [&](const std::vector<int> &records, const char *quand) {
        for (const char *colonne : {"g", "i2", "i8", "f4", "f8", "n", "t"})
            for (TGridSummaryKind kind :
                 {TGridSummaryKind::Sum, TGridSummaryKind::Average, TGridSummaryKind::Count}) {
                TGridSummaryItem item;
                item.Column = Col(colonne);
                item.Kind = kind;
                const QVariant v = dc->FooterSummaryValue(item), e = attendu(colonne, kind, records);
                // Checked apart from the number, because a null QVariant converts to 0 and would
                // pass for a sum of zero.
                EXPECT_EQ(v.isNull(), e.isNull()) << quand << " " << colonne << " " << int(kind);
                // The tolerance grows with the value: the i8 column sums to 45000000000, where an
                // absolute 1e-6 would be out of proportion, while small sums keep 1e-6.
                EXPECT_NEAR(v.toDouble(), e.toDouble(), 1e-6 * std::max(1.0, std::abs(e.toDouble())))
                    << quand << " " << colonne << " " << int(kind);
            }
    };
    verifier({0, 1, 2, 3, 4, 5, 6, 7, 8}, "every row");
    TGridSummaryItem n;
    n.Column = Col("n");
    n.Kind = TGridSummaryKind::Sum;
    // Written out from the rows that are not null: 1 + 2 + 4 + 5 + 7 + 8 = 27, times 1.25, is
    // 33.75. It does not depend on the reference lambda, so an error shared by both paths would
    // still show.
    EXPECT_DOUBLE_EQ(dc->FooterSummaryValue(n).toDouble(), 1.25 * (1 + 2 + 4 + 5 + 7 + 8));
    n.Kind = TGridSummaryKind::Count;
    EXPECT_EQ(dc->FooterSummaryValue(n).toLongLong(), 6) << "null amounts are not counted";

    TGridFilterCriterion pair;
    pair.Column = Col("g");
    pair.Operator = TGridFilterOperator::Greater;
    // g > 6 keeps 7, 8 and 9, which are records 6, 7 and 8 since records count from zero.
    pair.Value = 6;
    dc->AddFilter(pair);
    dc->SetFilterActive(true);
    verifier({6, 7, 8}, "filtered");
    dc->ClearFilter();
    dc->SetFilterActive(false);

    // With this option a selection of several records narrows the footers to those records;
    // clearing it below brings every row back for the last check.
    dc->Options().SummaryMultipleSelectedRecords = true;
    dc->SelectRecord(1, true);
    dc->SelectRecord(4, true);
    verifier({1, 4}, "two rows selected");
    dc->ClearSelection();

    // An edited cell is summed as edited.
    dc->SetFocusedRecordIndex(0);
    // Replaces 1/3 in record 0 by 100. The other rows add (2 + ... + 9) / 3 = 44/3, so the footer
    // must give about 114.67; reading only the server's result would give 15.
    view->SetValue(Col("f8"), 100.0);
    verifier({0, 1, 2, 3, 4, 5, 6, 7, 8}, "one cell edited");
    TGridSummaryItem f8;
    f8.Column = Col("f8");
    f8.Kind = TGridSummaryKind::Sum;
    EXPECT_NEAR(dc->FooterSummaryValue(f8).toDouble(), 100.0 + 44.0 / 3.0, 1e-9);
}

// The footers' numbers are read once per result, all summed columns together: a refill with
// other rows, or a column summed later, shows its own.
TEST_F(SqlGridView, FooterNumbersFollowTheResult) {
    // A temporary table exists only for the session that made it, which works here because the
    // view reads through this same connection.
    db->ExecuteDirect("CREATE TEMP TABLE pied (m numeric, q int4, t text)");
    db->ExecuteDirect("INSERT INTO pied VALUES (1.5, 2, 'a'), (2.5, 3, 'b')");
    view->SetSQL({"SELECT m, q, t FROM pied ORDER BY q"});
    view->FillColwWithSqlField();
    Col("m")->SetFooterSummary(TGridSummaryKind::Sum);
    Col("t")->SetFooterSummary(TGridSummaryKind::Count);
    view->FillGrid();
    TGridDataController *dc = view->DataController();
    // Builds its own summary item, so it can ask for a column or a kind that has no footer set on
    // the view, such as the sum of q.
    auto somme = [&](const char *colonne, TGridSummaryKind kind = TGridSummaryKind::Sum) {
        TGridSummaryItem item;
        item.Column = Col(colonne);
        item.Kind = kind;
        return dc->FooterSummaryValue(item).toDouble();
    };
    EXPECT_DOUBLE_EQ(somme("m"), 4.0);
    EXPECT_DOUBLE_EQ(somme("q"), 5.0) << "a column without a footer of its own";
    EXPECT_DOUBLE_EQ(somme("t", TGridSummaryKind::Count), 2.0);

    // After this m holds 15, 25 and null, and q holds 2, 3 and 7. The new sums are 40 and 12, and
    // the counts of m and t stay at 2 because the added row is null in both.
    db->ExecuteDirect("UPDATE pied SET m = m * 10; INSERT INTO pied VALUES (NULL, 7, NULL)");
    view->FillGrid();
    EXPECT_DOUBLE_EQ(somme("m"), 40.0);
    EXPECT_DOUBLE_EQ(somme("m", TGridSummaryKind::Count), 2.0);
    EXPECT_DOUBLE_EQ(somme("q"), 12.0);
    EXPECT_DOUBLE_EQ(somme("t", TGridSummaryKind::Count), 2.0);
}

TEST_F(SqlGridView, FocusByValueUsesTheResultOrder) {
    view->SetSQL({"SELECT * FROM (VALUES (1, 'b'), (2, 'a'), (3, 'b')) v(num, lib)"});
    view->FillColwWithSqlField();
    view->FillGrid();
    TGridColumn *num = Col("num"), *lib = Col("lib");
    view->DataController()->SetSort(lib, TGridSortOrder::Descending); // rows: 1 b, 3 b, 2 a
    // The sort moves rows on screen but not records: record 1, the row (2, 'a'), is now shown at
    // row 2.
    EXPECT_EQ(view->DataController()->RowToRecord(2), 1);
    view->DataController()->SetFocusedRecordIndex(1);
    // A null or unknown value returns false and leaves the focus on record 1, where the line above
    // put it.
    EXPECT_FALSE(view->SetFocusRecordAt(lib, QVariant()));
    EXPECT_FALSE(view->SetFocusRecordAt(lib, "zz"));
    EXPECT_EQ(view->FocusedRecordIndex(), 1);
    // The search ignores case: B finds the stored b.
    EXPECT_TRUE(view->SetFocusRecordAt(lib, "B"));
    EXPECT_EQ(view->FocusedRecordIndex(), 0) << "the first in the result, not on screen";
    EXPECT_EQ(view->GetValue(num).toInt(), 1);
    // The second argument is a record, not a screen row: record 2 is the row numbered 3, whereas
    // screen row 2 shows 2.
    EXPECT_EQ(view->GetValueByColName("num", 2).toInt(), 3);
}

TEST_F(SqlGridView, ErrorsReachTheScreen) {
    try {
        // No text was set. FillGrid raises before anything is run, and FAIL is reached only if it
        // returns normally.
        view->FillGrid();
        FAIL() << "an empty text must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Requête SQL vide."));
    }
    view->SetSQL({"SELECT * FROM table_absente"});
    // Without progressive filling the server's error comes straight out of FillGrid, so the caller
    // can catch it; the progressive tests get it through the error sink when it happens later.
    EXPECT_THROW(view->FillGrid(), EKvPostgreSQLError);
    EXPECT_EQ(view->DataController()->RecordCount(), 0);
}

// Reads a view that has had no text and no filling, so the values are those it has once created
// and given a connection.
TEST_F(SqlGridView, DefaultOptions) {
    EXPECT_EQ(view->FindPanel().InfoText, QStringLiteral("Entrer le texte à rechercher"));
    EXPECT_EQ(view->Navigator().InfoPanelDisplayMask, QStringLiteral("[RecordIndex]/[RecordCount]"));
    EXPECT_FALSE(view->Navigator().ButtonVisible[6]);
    EXPECT_TRUE(view->Navigator().ButtonVisible[8]);
    EXPECT_EQ(view->OptionsView().NoDataToDisplayInfoText, QStringLiteral("Pas de données à afficher"));
    EXPECT_EQ(view->OptionsSelection().MultiSelectMode, TGridMultiSelectMode::Persistent);
    EXPECT_TRUE(view->DataController()->Options().SummaryMultipleSelectedRecords);
    EXPECT_FALSE(view->OptionsData().Inserting);
    EXPECT_EQ(KvGridViewRegistry::Description("TKv7PgSqlGridView"), QStringLiteral("Table KvPgSql"));
}

// Progressive filling: a list of ANombre rows read forward, its first page at once.
class SqlGridProgressif : public SqlGridView {
protected:
    // The view is really shown: a child label reports itself visible only if its parents are, and
    // the scroll bar needs a laid out table to have a range.
    void SetUp() override {
        SqlGridView::SetUp();
        view->SetRemplissageProgressif(true);
        view->resize(600, 400);
        view->show();
    }
    // APas multiplies montant, which lets a test tell the rows of one filling from those of
    // another.
    void Remplir(int ANombre, int APas = 1) {
        // The series stands in the select list of the subquery, where PostgreSQL produces it row
        // by row; as a function in FROM it would be stored whole before the first row came out.
        // The arguments go in by number, so %1 is the count although %2 comes first in the text.
        view->SetSQL({QStringLiteral("SELECT g AS num, (g * %2)::numeric(12,2) AS montant, 'L' || g AS nom "
                                     "FROM (SELECT generate_series(1, %1) AS g) s")
                          .arg(ANombre)
                          .arg(APas)});
        view->FillColwWithSqlField();
        view->FillGrid();
    }
    // The batches come from the event loop, as the socket says rows have come.
    void AttendreFin() {
        // Sleeps until an event comes instead of spinning. It ends only when the view says the
        // filling is over, by success or by failure.
        while (view->EnRemplissage())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    TGridDataController *dc() { return view->DataController(); }
};

// Keeps the messages of the errors handed over for the user and ignores those that are only
// logged. ErrorSink::Installer returns the former sink, which the tests put back once done, since
// this one lives on their stack.
class SinkTraites : public IErrorSink {
public:
    void Journaliser(const std::exception &, const QString &) override {}
    void Traiter(const std::exception *E) override { Messages << QString::fromUtf8(E ? E->what() : "?"); }
    QStringList Messages;
};

TEST_F(SqlGridProgressif, RowsAppendedInBatchesKeepFocusSelectionAndScroll) {
    Remplir(20000);
    // Holds whatever the speed of the server: the test has not yet let the event loop run, so no
    // batch can have been added after the first page.
    ASSERT_TRUE(view->EnRemplissage());
    EXPECT_EQ(dc()->RecordCount(), TKv7PgSqlGridView::PremierePage);
    EXPECT_EQ(dc()->FocusedRecordIndex(), 0);
    EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("Progression"))->isVisible());
    // The user moves, selects and scrolls while the rest arrives.
    dc()->SetFocusedRecordIndex(57);
    dc()->SelectRecord(12, true);
    // Away from the top, so that a model reset during a batch would show as a jump of the scroll
    // bar.
    view->Table()->verticalScrollBar()->setValue(40);
    bool finVue = false;
    view->ApresRemplissage([&] {
        finVue = true;
        EXPECT_EQ(dc()->RecordCount(), 20000) << "every row is in before";
    });
    // Batches are counted by the changes of the record count. How many there are depends on how
    // the rows arrive, so only one is required in the end.
    int lots = 0, avant = dc()->RecordCount();
    while (view->EnRemplissage()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (dc()->RecordCount() != avant) {
            ++lots;
            avant = dc()->RecordCount();
            // The table's model has to follow the controller at each batch; a difference here
            // would mean that rows were added without telling the view.
            ASSERT_EQ(view->Table()->model()->rowCount(), avant);
        }
        // Checked after each round of events, so a batch that disturbs the focus or the scroll
        // position is caught at once and not hidden by a later one.
        ASSERT_EQ(dc()->FocusedRecordIndex(), 57);
        ASSERT_EQ(view->Table()->verticalScrollBar()->value(), 40);
    }
    EXPECT_TRUE(finVue);
    EXPECT_GE(lots, 1);
    EXPECT_EQ(dc()->RecordCount(), 20000);
    EXPECT_EQ(dc()->FocusedRecordIndex(), 57);
    ASSERT_EQ(dc()->SelectedRecordCount(), 1);
    EXPECT_EQ(dc()->SelectedRecordIndex(0), 12);
    EXPECT_EQ(view->GetValueByColName(QStringLiteral("nom"), 19999).toString(), QStringLiteral("L20000"));
    EXPECT_FALSE(view->findChild<QLabel *>(QStringLiteral("Progression"))->isVisible());
    // Limits what the row store may hold after growing batch by batch: twice its payload plus 4096
    // bytes.
    EXPECT_LE(view->Lignes().MemoryBytes(), 2 * view->Lignes().PayloadBytes() + 4096);
}

TEST_F(SqlGridProgressif, RowsReadBeforeTheServerPausesShowWithoutWaitingForMore) {
    // The rows of the first part come at once, then the server works for seconds.
    view->SetSQL({QStringLiteral("SELECT g AS num FROM generate_series(1, 20000) g "
                                 "UNION ALL SELECT 0 FROM pg_sleep(5)")});
    view->FillColwWithSqlField();
    view->FillGrid();
    ASSERT_TRUE(view->EnRemplissage());
    QElapsedTimer t;
    t.start();
    // Runs the event loop for 1.5 seconds, well within the five the server sleeps, so the filling
    // is still open at the checks below.
    while (t.elapsed() < 1500) {
        // Does not wait for an event: with the server silent, WaitForMoreEvents could block until
        // the sleep ends and the deadline would be missed.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    ASSERT_TRUE(view->EnRemplissage()) << "the server still works";
    // No exact count is asked for, as the last rows may still be held in a buffer. What matters is
    // that those read are shown, which the next check compares.
    EXPECT_GT(view->Lignes().RowCount(), TKv7PgSqlGridView::PremierePage);
    EXPECT_EQ(dc()->RecordCount(), view->Lignes().RowCount()) << "every row read is shown";
    EXPECT_EQ(view->Table()->model()->rowCount(), dc()->RecordCount());
    view->CloseSql();
}

TEST_F(SqlGridProgressif, SortFooterAndSelectAllWaitForTheEnd) {
    Remplir(10000);
    TGridColumn *num = Col("num"), *montant = Col("montant");
    dc()->SetSummaryItem(montant, TGridSummaryPosition::Footer, TGridSummaryKind::Sum, nullptr);
    ASSERT_TRUE(view->EnRemplissage());
    // A sum over part of the rows would look like a total, so the footer has no value until the
    // filling ends.
    EXPECT_FALSE(
        dc()->FooterSummaryValue(*dc()->SummaryItem(montant, TGridSummaryPosition::Footer)).isValid());
    // Both requests are made while only the first page is in. They are kept and take effect at the
    // end, on all 10000 rows.
    dc()->SetSort(num, TGridSortOrder::Descending);
    dc()->SelectAll();
    // Meanwhile the rows keep the order they came in.
    EXPECT_EQ(dc()->RowToRecord(0), 0);
    AttendreFin();
    EXPECT_EQ(dc()->RowCount(), 10000);
    // The descending sort has now been applied: the first screen row leads to the record numbered
    // 10000.
    EXPECT_EQ(dc()->Value(dc()->RowToRecord(0), num->Index()).toInt(), 10000);
    EXPECT_EQ(dc()->SelectedRecordCount(), 10000) << "the rows still to come were selected too";
    // montant equals num here because APas is 1, so the total is 10000 * 10001 / 2 = 50005000.
    EXPECT_DOUBLE_EQ(
        dc()->FooterSummaryValue(*dc()->SummaryItem(montant, TGridSummaryPosition::Footer)).toDouble(),
        10000.0 * 10001 / 2);
}

TEST_F(SqlGridProgressif, ANewFillingDropsTheRowsStillComing) {
    // Large enough that reading it to the end before the refill would be felt; the test relies on
    // it being dropped instead.
    Remplir(2000000);
    ASSERT_TRUE(view->EnRemplissage());
    bool ancienne = false;
    view->ApresRemplissage([&] { ancienne = true; });
    // Refilled at once: the first reading is cancelled on the server, not read to its end.
    Remplir(3000, 2);
    AttendreFin();
    // The callback belonged to the filling that was dropped, so it must not run at the end of the
    // one that replaced it.
    EXPECT_FALSE(ancienne);
    EXPECT_EQ(dc()->RecordCount(), 3000);
    // Record 2999 is the row 3000, and 3000 * 2 = 6000 can only come from the second filling; a
    // leftover row of the first would give 3000.
    EXPECT_EQ(view->GetValueByColName(QStringLiteral("montant"), 2999).toDouble(), 6000.0);
    // Closing while rows arrive frees the connection as well.
    Remplir(2000000);
    view->CloseSql();
    EXPECT_FALSE(view->EnRemplissage());
    EXPECT_EQ(dc()->RecordCount(), 0);
    Remplir(10);
    EXPECT_FALSE(view->EnRemplissage()) << "a list shorter than a page is read at once";
    EXPECT_EQ(dc()->RecordCount(), 10);
}

TEST_F(SqlGridProgressif, AFailureMidwayReachesTheUserAndKeepsTheRowsRead) {
    // Read forward as one statement, or its first page apart and the rest in a transaction of its
    // own, which the failure ends.
    for (const bool aPart : {false, true}) {
        SCOPED_TRACE(aPart);
        view->SetPremierePageAPart(aPart);
        SinkTraites sink;
        // The sink has to be in place before the filling starts, as the error appears while the
        // event loop runs.
        IErrorSink *avant = ErrorSink::Installer(&sink);
        // The division fails at g = 5000, past the first page, so FillGrid itself succeeds and
        // 4999 good rows come before the error.
        view->SetSQL(
            {QStringLiteral("SELECT g AS num, 1 / (g - 5000) AS k FROM generate_series(1, 9000) g")});
        view->FillColwWithSqlField();
        view->FillGrid();
        EXPECT_EQ(dc()->RecordCount(), TKv7PgSqlGridView::PremierePage);
        bool fin = false;
        view->ApresRemplissage([&] { fin = true; });
        AttendreFin();
        // Put back before the ASSERT below, which could leave the test while the sink on the stack
        // is still installed.
        ErrorSink::Installer(avant);
        ASSERT_EQ(sink.Messages.size(), 1);
        EXPECT_TRUE(sink.Messages[0].contains(QStringLiteral("division"))) << sink.Messages[0].toStdString();
        EXPECT_FALSE(fin) << "what waits for every row does not run on a part of them";
        EXPECT_EQ(dc()->RecordCount(), 4999);
        EXPECT_EQ(view->GetValueByColName(QStringLiteral("num"), 4998).toInt(), 4999);
        // The failure must not leave a broken transaction open, or the next command on this
        // connection would be refused.
        EXPECT_TRUE(db->Idle());
        // The connection serves the next filling.
        Remplir(5);
        EXPECT_EQ(dc()->RecordCount(), 5);
    }
}

TEST_F(SqlGridProgressif, AnotherCommandOnTheConnectionReadsTheRestFirst) {
    // A document opened while the list arrives: its reads run, the list gets every row.
    Remplir(30000);
    ASSERT_TRUE(view->EnRemplissage());
    auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT 42::int4"));
    // The same connection can carry one result at a time, so this command first makes the view
    // take in the rest of its rows.
    q->Execute();
    EXPECT_EQ(q->AsInt32(0), 42);
    // The row store is already complete, before the event loop has run again; the controller's
    // count is checked only after AttendreFin.
    EXPECT_EQ(view->Lignes().RowCount(), 30000);
    AttendreFin();
    EXPECT_EQ(dc()->RecordCount(), 30000);
    EXPECT_EQ(view->GetValueByColName(QStringLiteral("num"), 29999).toInt(), 30000);
    // Met while doing so, a failure reaches the user as when the grid reads it.
    SinkTraites sink;
    IErrorSink *avant = ErrorSink::Installer(&sink);
    view->SetSQL({QStringLiteral(
        "SELECT g AS num, 1 / (g - 5000) AS k FROM (SELECT generate_series(1, 9000) AS g) s")});
    view->FillGrid();
    ASSERT_TRUE(view->EnRemplissage());
    // The division error belongs to the grid's reading, not to this query: it goes to the sink
    // once, and Execute does not raise it.
    q->Execute();
    AttendreFin();
    ErrorSink::Installer(avant);
    EXPECT_EQ(sink.Messages.size(), 1);
    EXPECT_EQ(dc()->RecordCount(), 4999);
}

TEST_F(SqlGridProgressif, WaitingForEveryRowReadsTheRest) {
    Remplir(5000);
    ASSERT_TRUE(view->EnRemplissage());
    // Reads the rest within the call: the test does not run the event loop, yet the controller
    // holds all 5000 rows on return.
    view->AttendreToutesLignes();
    EXPECT_FALSE(view->EnRemplissage());
    EXPECT_EQ(dc()->RecordCount(), 5000);
}

// The first page read apart and the rest past it, in one snapshot: a list of numbered rows in a
// table of its own, ordered by their key.
class SqlGridPremierePage : public SqlGridProgressif {
protected:
    void SetUp() override {
        SqlGridProgressif::SetUp();
        view->SetPremierePageAPart(true);
        // A real table, not a temporary one, because a second connection changes it during the
        // tests. Dropping it first clears what an earlier test left behind.
        ExecAdmin(QStringLiteral("DROP TABLE IF EXISTS liste_essai;"
                                 "CREATE TABLE liste_essai (num integer PRIMARY KEY, nom text NOT NULL);"
                                 "INSERT INTO liste_essai SELECT g, 'L' || g FROM generate_series(1, 5000) g;"
                                 "ANALYZE liste_essai;"));
    }
    // The rows of the list up to ANombre, with what tells the transaction they were read in.
    void Ouvrir(int ANombre) {
        Preparer(ANombre);
        view->FillGrid();
    }
    void Preparer(int ANombre) {
        // now() is fixed for the length of a transaction in PostgreSQL, so equal debut values in
        // the first and last rows show that both were read in the same one.
        view->SetSQL(
            {QStringLiteral("SELECT num, nom, now() AS debut, current_setting('transaction_isolation') "
                            "AS isolation FROM liste_essai WHERE num <= :n ORDER BY num;")});
        view->FillColwWithSqlField();
        // ANombre is captured by value because the view calls this later, when the statement is
        // run and Preparer has returned.
        view->NeedParam(
            [ANombre](TKvPgSql &q) { q.ParamByName(QStringLiteral("n"))->SetAsInteger(ANombre); });
    }
    // The same list's first page sent ahead; what the view told once the wait ended goes to AFins.
    void Envoyer(int ANombre, std::vector<bool> &AFins) {
        Preparer(ANombre);
        AFins.clear();
        // The callback is told how the wait ended: true when an answer came, false when the wait
        // was given up. Receiving the page does not show it; that takes the call to
        // MontrerPremierePage.
        ASSERT_TRUE(view->EnvoyerPremierePage([this, &AFins](bool ARecue) {
            AFins.push_back(ARecue);
            if (ARecue)
                view->MontrerPremierePage();
        }));
        EXPECT_TRUE(view->EnAttentePremierePage());
        EXPECT_EQ(dc()->RecordCount(), 0) << "nothing shows before the answer";
    }
    void AttendrePremiere() {
        while (view->EnAttentePremierePage())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The numbers the grid holds, in order.
    std::vector<int> Numeros() {
        std::vector<int> n;
        for (int r = 0; r < dc()->RecordCount(); ++r)
            n.push_back(view->GetValueByColName(QStringLiteral("num"), r).toInt());
        return n;
    }
    // The expected list 1 to ANombre, empty for 0. The std::max keeps a negative count from
    // turning into a huge size_t.
    static std::vector<int> DeUnA(int ANombre) {
        std::vector<int> n(size_t(std::max(ANombre, 0)));
        for (int i = 0; i < ANombre; ++i)
            n[size_t(i)] = i + 1;
        return n;
    }
    void AttendreConnexionLibre() {
        // Both are needed: the level is the connection object's own count, and Idle tells that no
        // command or transaction is still open.
        EXPECT_EQ(db->TransactionLevel(), 0);
        EXPECT_TRUE(db->Idle()) << "the reading's transaction ended with it";
    }
};

TEST_F(SqlGridPremierePage, TheFirstPageAndTheRestAreTheWholeListOnceInOneSnapshot) {
    // Shorter than a page, exactly a page, one row past it, many pages.
    for (const int nombre :
         {0, 10, TKv7PgSqlGridView::PremierePage, TKv7PgSqlGridView::PremierePage + 1, 5000}) {
        SCOPED_TRACE(nombre);
        Ouvrir(nombre);
        // A page that is not full proves there is nothing after it. With exactly PremierePage rows
        // the view cannot know yet, so it is still filling, which is why that count takes the
        // other branch.
        if (nombre < TKv7PgSqlGridView::PremierePage) {
            EXPECT_FALSE(view->EnRemplissage()) << "a list shorter than a page is in at once";
        } else {
            ASSERT_TRUE(view->EnRemplissage());
            EXPECT_EQ(dc()->RecordCount(), TKv7PgSqlGridView::PremierePage) << "the first page shows at once";
            // Another user changes the list meanwhile: a row before all, one of the first page gone.
            auto autre = Connect();
            // Both changes are committed by another session between the first page and the rest.
            // Only a snapshot taken with the first page keeps row 0 out and the list unchanged.
            autre->ExecuteDirect(QStringLiteral("INSERT INTO liste_essai VALUES (0, 'L0');"
                                                "DELETE FROM liste_essai WHERE num = 150;"));
            AttendreFin();
            // Puts the table back to 1 to 5000, as the next count of the loop starts from it.
            autre->ExecuteDirect(QStringLiteral("DELETE FROM liste_essai WHERE num = 0;"
                                                "INSERT INTO liste_essai VALUES (150, 'L150');"));
        }
        EXPECT_EQ(Numeros(), DeUnA(nombre)) << "no row twice, none missing at the seam";
        // The empty list has no row from which to read the isolation level or the start time.
        if (nombre > 0) {
            EXPECT_EQ(
                view->GetValueByColName(QStringLiteral("isolation"), nombre - 1).toString().toStdString(),
                "repeatable read");
            EXPECT_EQ(view->GetValueByColName(QStringLiteral("debut"), 0),
                      view->GetValueByColName(QStringLiteral("debut"), nombre - 1))
                << "the rest is read in the first page's transaction";
        }
        AttendreConnexionLibre();
    }
    // Within the caller's transaction the statement is read as a whole, in that transaction.
    db->BeginTransaction();
    Ouvrir(3000);
    AttendreFin();
    EXPECT_EQ(Numeros(), DeUnA(3000));
    // The view neither ends the caller's transaction nor leaves a level of its own on top of it,
    // so the caller's Rollback still matches its BeginTransaction.
    EXPECT_EQ(db->TransactionLevel(), 1);
    EXPECT_TRUE(db->EnTransactionSaine());
    db->Rollback();
}

TEST_F(SqlGridPremierePage, CommandsRefillingAndClosingWhileTheRestArrivesFindTheConnectionFree) {
    // A save while the rest comes: the rest is read first, then the save runs in its own transaction.
    Ouvrir(5000);
    ASSERT_TRUE(view->EnRemplissage());
    {
        // Opening this transaction on the view's connection makes the view read its remaining rows
        // and end its own transaction first.
        TKvPgTransaction tr(*db);
        db->ExecuteDirect(QStringLiteral("UPDATE liste_essai SET nom = 'modifié' WHERE num = 1"));
        tr.Commit();
    }
    // The rows were all taken in by the time the save was committed, without the event loop having
    // run.
    EXPECT_EQ(view->Lignes().RowCount(), 5000);
    AttendreFin();
    EXPECT_EQ(Numeros(), DeUnA(5000));
    EXPECT_EQ(view->GetValueByColName(QStringLiteral("nom"), 0).toString(), QStringLiteral("L1"))
        << "the list is the one read before the save";
    // A new filling, then closing, while the rest comes: what is still coming is dropped.
    Ouvrir(5000);
    ASSERT_TRUE(view->EnRemplissage());
    bool ancienne = false;
    view->ApresRemplissage([&] { ancienne = true; });
    Ouvrir(300);
    AttendreFin();
    EXPECT_FALSE(ancienne);
    EXPECT_EQ(Numeros(), DeUnA(300));
    // A new filling takes a new snapshot, so it sees the saved name that the earlier list rightly
    // did not show.
    EXPECT_EQ(view->GetValueByColName(QStringLiteral("nom"), 0).toString(), QStringLiteral("modifié"));
    Ouvrir(5000);
    ASSERT_TRUE(view->EnRemplissage());
    view->CloseSql();
    EXPECT_FALSE(view->EnRemplissage());
    AttendreConnexionLibre();
    // Running a query after closing in the middle of a reading shows that the connection answers
    // again, and the count that no row was lost.
    auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT count(*)::int4 FROM liste_essai"));
    q->Execute();
    EXPECT_EQ(q->AsInt32(0), 5000);
}

TEST_F(SqlGridPremierePage, AFirstPageSentAheadShowsOnArrivalAndNoOtherCommandRunsInItsSnapshot) {
    std::vector<bool> fins;
    // A list that fits in the first page, and one whose rest has to follow it.
    for (const int nombre : {10, 5000}) {
        SCOPED_TRACE(nombre);
        Envoyer(nombre, fins);
        AttendrePremiere();
        // Told exactly once, and with true, since the answer arrived.
        EXPECT_EQ(fins, std::vector<bool>{true});
        AttendreFin();
        EXPECT_EQ(Numeros(), DeUnA(nombre));
        EXPECT_EQ(view->GetValueByColName(QStringLiteral("isolation"), nombre - 1).toString().toStdString(),
                  "repeatable read");
        EXPECT_EQ(view->GetValueByColName(QStringLiteral("debut"), 0),
                  view->GetValueByColName(QStringLiteral("debut"), nombre - 1))
            << "the rest is read in the first page's transaction";
        AttendreConnexionLibre();
    }
    // A save before the answer: it waits for the list, then runs in a transaction of its own
    // (inside the list's read-only snapshot it would be refused).
    Envoyer(5000, fins);
    {
        TKvPgTransaction tr(*db);
        db->ExecuteDirect(QStringLiteral("UPDATE liste_essai SET nom = 'modifié' WHERE num = 1"));
        tr.Commit();
    }
    AttendrePremiere();
    AttendreFin();
    // The save forced the reading to its end, yet the callback is still called once with true, as
    // if the answer had come through the event loop.
    EXPECT_EQ(fins, std::vector<bool>{true});
    EXPECT_EQ(Numeros(), DeUnA(5000));
    EXPECT_EQ(view->GetValueByColName(QStringLiteral("nom"), 0).toString(), QStringLiteral("L1"))
        << "the list is the one read before the save";
    // A new filling, closing, or the view's end before the answer: the wait ends, told once, and
    // the connection is free.
    Envoyer(5000, fins);
    Ouvrir(300);
    AttendreFin();
    // The refill ends the pending wait: its callback gets false and must not show a page, and the
    // rows are those of the new list alone.
    EXPECT_EQ(fins, std::vector<bool>{false});
    EXPECT_EQ(Numeros(), DeUnA(300));
    AttendreConnexionLibre();
    Envoyer(5000, fins);
    view->CloseSql();
    EXPECT_EQ(fins, std::vector<bool>{false});
    EXPECT_FALSE(view->EnRemplissage());
    AttendreConnexionLibre();
    // A failure of the first page reaches the user once; the list is empty, the connection free.
    SinkTraites sink;
    IErrorSink *avant = ErrorSink::Installer(&sink);
    // The text below has no :n, so the hook set by Preparer is removed; it would ask for a
    // parameter that is not there.
    view->NeedParam({});
    // Row 5 makes the division fail inside the first page, so there is no partial list to keep,
    // unlike a failure at row 5000.
    view->SetSQL({QStringLiteral("SELECT num, 1 / (num - 5) AS k FROM liste_essai ORDER BY num")});
    view->FillColwWithSqlField();
    ASSERT_TRUE(view->EnvoyerPremierePage([&fins](bool ARecue) { fins.push_back(ARecue); }));
    // Drops the false left by the CloseSql above. Nothing of the new wait is lost, as its answer
    // comes only once the event loop runs.
    fins.clear();
    AttendrePremiere();
    ErrorSink::Installer(avant);
    ASSERT_EQ(sink.Messages.size(), 1);
    EXPECT_TRUE(sink.Messages[0].contains(QStringLiteral("division"))) << sink.Messages[0].toStdString();
    // True means that an answer came, even when it is an error. A caller cannot take it as proof
    // that there are rows.
    EXPECT_EQ(fins, std::vector<bool>{true});
    EXPECT_EQ(dc()->RecordCount(), 0);
    EXPECT_FALSE(view->EnRemplissage());
    AttendreConnexionLibre();
    Envoyer(5000, fins);
    // Destroying the view during the wait has to end its transaction on a connection that lives
    // on; fins is still in scope for the callback, and TearDown then finds an empty pointer.
    view.reset();
    AttendreConnexionLibre();
}

} // namespace
