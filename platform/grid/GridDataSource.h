#pragma once
// The provider of a grid's cells: the grid never copies rows, it asks its data source for the
// record count and for each cell it paints, sorts, filters or sums. A record is identified by
// its index in the source's own order (the record index); an item is a column's index.
// TGridDataSetSource (GridDataSetSource.h) is the source that shows and edits a dataset.

#include <QtCore/QVariant>

class TGridDataController;

class TGridDataSource {
public:
    virtual ~TGridDataSource();

    virtual int GetRecordCount() = 0;
    virtual QVariant GetValue(int recordIndex, int itemIndex) = 0;
    // The numbers of an item's cells in ACount records (ARecords, or the first ACount when
    // nullptr) into AValues, with ANulls telling the null ones, for the footer's sums that read
    // every record: false when the source has no faster way than GetValue (the grid then reads
    // the values one by one).
    virtual bool GetNumbers(int itemIndex, const int *ARecords, int ACount, double *AValues, bool *ANulls) {
        return false;
    }
    // An edit made in the grid; the default keeps nothing.
    virtual void SetValue(int recordIndex, int itemIndex, const QVariant &value);
    // Whether the cells of an item may be edited in the grid (the column's own settings aside).
    virtual bool CanEditItem(int itemIndex) const { return true; }
    // Whether the navigator may append and delete records through AppendRecord/DeleteRecord;
    // those tell the grid what changed themselves (DataChanged) and where the focus goes.
    virtual bool CanAppendDelete() const { return false; }
    virtual void AppendRecord() {}
    // Whether a row added now would be a new one: false while the record being appended is
    // still untouched (adding again would only post an empty record).
    virtual bool CanAppendAnother() const { return true; }
    virtual void DeleteRecord(int recordIndex) {}
    // The navigator's post and cancel of the record being edited, and its refresh (by default the
    // grid reads the rows again).
    virtual void PostRecord() {}
    virtual void CancelRecord() {}
    virtual void RefreshRecords() { DataChanged(); }
    // The grid's focus moved to a record, by the user or by code (not when the grid rebuilds its
    // rows after a change of the data, a sort or a filter).
    virtual void FocusedRecordChanged(int recordIndex) {}

    // The source tells its grid that its rows changed: the grid reads the count again and
    // rebuilds its rows (sort, filter, grouping) and repaints.
    void DataChanged();
    // The source tells its grid that values of its records changed, not the records themselves:
    // the grid repaints them (a sorted order follows at the next change of the rows).
    void ValuesChanged();

    TGridDataController *DataController() const { return FController; }

private:
    friend class TGridDataController;
    TGridDataController *FController = nullptr;
};
