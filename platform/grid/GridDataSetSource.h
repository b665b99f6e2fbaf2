#pragma once
// The one way a grid shows a dataset and edits it: the data source of a grid table view over a
// TDataSource, for editable grids such as a document's line grid over the SQL dataset.
//
// The grid's records are the dataset's rows in the dataset's order (the rows its filter keeps),
// followed by the record being appended while the dataset inserts one. A column shows the field
// its FieldName names. Moving the grid's focus moves the dataset's cursor, which posts the edit
// of the row that is left (or cancels it when nothing was changed); moves of the cursor made by
// code move the grid's focus. A cell edited in the grid puts its row in edit and writes the field
// at once; the navigator appends, deletes, posts, cancels and refreshes through the dataset.
// Whatever the dataset refuses (a value, a post) is reported to the user through the error sink
// and the grid shows the dataset as it stayed.

#include "platform/grid/GridDataSource.h"

#include <QtCore/QList>
#include <memory>

class QObject;
class TDataSet;
class TDataSource;
class TField;
class TGridColumn;

class TGridDataSetSource : public TGridDataSource {
public:
    // Becomes the data source of AController's grid and shows ASource (neither is owned).
    explicit TGridDataSetSource(TGridDataController *AController, TDataSource *ASource = nullptr);
    ~TGridDataSetSource() override;
    TGridDataSetSource(const TGridDataSetSource &) = delete;
    TGridDataSetSource &operator=(const TGridDataSetSource &) = delete;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *ASource);
    TDataSet *DataSet() const;

    // Adds a column for each field that no column shows yet: named after the field, with its
    // DisplayLabel as caption, and the editor, value type, alignment and read-only state of the
    // field's type.
    void CreateColumns();
    // The field an item's column shows (nullptr when it names none of the dataset's fields).
    TField *FieldOfItem(int itemIndex) const;
    // The dataset row a grid record shows (the row after the last for the record being
    // appended; -1 for none), and the grid record of the dataset's current row (-1 for none).
    int RowOfRecord(int recordIndex) const;
    int CurrentRecord() const;

    int GetRecordCount() override;
    QVariant GetValue(int recordIndex, int itemIndex) override;
    void SetValue(int recordIndex, int itemIndex, const QVariant &value) override;
    bool CanEditItem(int itemIndex) const override;
    bool CanAppendDelete() const override;
    void AppendRecord() override;
    void DeleteRecord(int recordIndex) override;
    void PostRecord() override;
    bool CanAppendAnother() const override;
    void CancelRecord() override;
    void RefreshRecords() override;
    void FocusedRecordChanged(int recordIndex) override;

private:
    class TLink;
    friend class TLink;
    enum class TSync { Now, Later };

    QList<int> ComputeRows() const;
    // Brings the grid up to the dataset: its rows when they changed, else a repaint; then the
    // focus on the dataset's current row.
    void Sync();
    void FocusCursor();
    // Runs an operation of the grid on the dataset: the dataset's notifications wait until it
    // ends, a failure is reported, then the grid follows; a change of its rows that an edit or a
    // focus change of the item view caused waits until that event is over.
    template <typename F> void Operate(TSync AWhen, F &&f);
    void MoveTo(int recordIndex);

    std::unique_ptr<TLink> FLink;
    std::unique_ptr<QObject> FContext; // receiver of the deferred syncs; they go with it
    QList<int> FRows;                  // dataset row of each grid record
    int FBusy = 0;
    bool FPending = false;
    int FFollowing = 0;       // the grid's focus is being moved to the dataset's cursor
    bool FReadFailed = false; // a cell could not be read since the rows last changed
};
