#pragma once
// A pivot table over the grid table view: records of a row key, a column key (whole numbers; a
// column key may be null) and a number, summed per cell. Rows and columns follow their keys in
// ascending order, their headers' texts come from the owner's hooks, and the grand totals
// (last row, last column) are optional. The field header areas are not shown; the user neither
// filters, hides nor moves the fields. Fill it between BeginRecords and EndRecords.

#include "platform/grid/GridTableView.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <vector>

class TGridPivotSource;

struct TGridPivotField {
    QString Caption;
    // The data field: the number mask of its cells and totals.
    QString DisplayFormat;
    // The row and column fields: the text of a key (not called for a null key).
    std::function<void(TGridPivotField *AField, const QVariant &AValue, QString &AText)> OnGetGroupText;
};

class TGridPivotGrid : public TGridTableView {
public:
    explicit TGridPivotGrid(QWidget *AParent = nullptr);
    ~TGridPivotGrid() override;

    TGridPivotField &RowField() { return FRowField; }
    TGridPivotField &ColumnField() { return FColumnField; }
    TGridPivotField &DataField() { return FDataField; }
    // Grand totals: a last row of the column sums, a last column of the row sums.
    bool RowGrandTotals() const { return FRowTotals; }
    void SetRowGrandTotals(bool v) { FRowTotals = v; }
    bool ColumnGrandTotals() const { return FColumnTotals; }
    void SetColumnGrandTotals(bool v) { FColumnTotals = v; }

    // Records: their count, then each one's keys and value; EndRecords sums and shows them.
    void BeginRecords();
    void SetRecordCount(int ACount);
    int RecordCount() const { return int(FRowKeys.size()); }
    // A null column key or value: the record adds nothing to a cell (its row still shows).
    void SetRecord(int AIndex, int ARowKey, const QVariant &AColumnKey, const QVariant &AValue);
    // The same without variants: AColumnKey < 0 for a null column key.
    void SetRecord(int AIndex, int ARowKey, int AColumnKey, double AValue, bool AValueNull);
    void EndRecords();

    // What is shown: keys of the rows and columns in order (a null column key first, as
    // QVariant()), and the sum of a cell (null when no record falls in it).
    const std::vector<int> &RowKeys() const { return FRows; }
    const std::vector<QVariant> &ColumnKeys() const { return FColumns; }
    QVariant CellValue(int ARow, int AColumn) const;
    QVariant RowTotal(int ARow) const;
    QVariant ColumnTotal(int AColumn) const;
    QVariant GrandTotal() const;
    // The texts of a row's and of a column's header.
    QString RowText(int ARow) const;
    QString ColumnText(int AColumn) const;

private:
    friend class TGridPivotSource;
    void Rebuild();

    TGridPivotField FRowField, FColumnField, FDataField;
    bool FRowTotals = true, FColumnTotals = true;
    // the records
    std::vector<int> FRowKeys;
    std::vector<int> FColKeys;
    std::vector<char> FColNull;
    std::vector<double> FValues;
    std::vector<char> FValueNull;
    // the sums shown
    std::vector<int> FRows;
    std::vector<QVariant> FColumns;
    std::vector<double> FCells; // rows × columns
    std::vector<char> FFilled;
    std::vector<double> FRowSums, FColumnSums;
    std::vector<char> FRowFilled, FColumnFilled;
    double FGrandSum = 0;
    bool FGrandFilled = false;
    TGridPivotSource *FSource;
    int FUpdating = 0;
};
