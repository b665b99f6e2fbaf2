#pragma once
// The provider of a grid's cells: the grid never copies rows, it asks its data source for the
// record count and for each cell it paints, sorts, filters or sums. A record is identified by
// its index in the source's own order (the record index); an item is a column's index.

#include <QtCore/QVariant>

class TGridDataController;

class TGridDataSource {
public:
    virtual ~TGridDataSource();

    virtual int GetRecordCount() = 0;
    virtual QVariant GetValue(int recordIndex, int itemIndex) = 0;
    // An edit made in the grid; the default keeps nothing.
    virtual void SetValue(int recordIndex, int itemIndex, const QVariant &value);
    // Whether the navigator may append and delete records through AppendRecord/DeleteRecord.
    virtual bool CanAppendDelete() const { return false; }
    virtual void AppendRecord() {}
    virtual void DeleteRecord(int recordIndex) {}

    // The source tells its grid that its rows changed: the grid reads the count again and
    // rebuilds its rows (sort, filter, grouping) and repaints.
    void DataChanged();

    TGridDataController *DataController() const { return FController; }

private:
    friend class TGridDataController;
    TGridDataController *FController = nullptr;
};
