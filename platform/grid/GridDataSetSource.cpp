/*
 * Shows a dataset in the grid through FRows, a list giving the dataset row of each grid record.
 * Dataset events come in through the link and end in Sync, FocusCursor or a repaint; requests of
 * the grid go the other way through Operate, which runs them on the dataset and then lets the grid
 * catch up. FBusy holds Sync back while such an operation runs, and FFollowing keeps a focus move
 * made here from returning to the dataset as a cursor move. Only Sync replaces FRows, so a record
 * index keeps its meaning until the next one.
 */
#include "platform/grid/GridDataSetSource.h"

#include "platform/ErrorSink.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridDataController.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

class TGridDataSetSource::TLink : public TDataLink {
public:
    explicit TLink(TGridDataSetSource *owner) : FOwner(owner) {}

protected:
    void DataEvent(TDataEvent event, TField *) override {
        switch (event) {
        case deUpdateRecord:
            break; // what the grid edits is already in the fields
        // Not held back by FBusy: the list of rows is left alone here.
        case deFieldChange:
        case deRecordChange:
            FOwner->ValuesChanged();
            break;
        // A scroll during an operation is dropped without setting FPending, because Operate places
        // the focus itself once it ends.
        case deDataSetScroll:
            if (FOwner->FBusy == 0)
                FOwner->FocusCursor();
            break;
        case deDataSetChange:
        case deLayoutChange:
        case deUpdateState:
            FOwner->Sync();
            break;
        }
    }

private:
    TGridDataSetSource *FOwner;
};

TGridDataSetSource::TGridDataSetSource(TGridDataController *AController, TDataSource *ASource)
    : FLink(std::make_unique<TLink>(this)), FContext(std::make_unique<QObject>()) {
    // The controller is attached before the dataset, so that the Sync set off by SetDataSource
    // already has a grid to fill.
    if (AController)
        AController->SetCustomDataSource(this);
    SetDataSource(ASource);
}

TGridDataSetSource::~TGridDataSetSource() {
    // Detached in the body, while FRows and FLink still exist; the members are destroyed only
    // afterwards.
    if (DataController())
        DataController()->SetCustomDataSource(nullptr);
}

TDataSource *TGridDataSetSource::DataSource() const {
    return FLink->DataSource();
}

void TGridDataSetSource::SetDataSource(TDataSource *ASource) {
    FLink->SetDataSource(ASource); // tells the link deLayoutChange: the grid follows
}

TDataSet *TGridDataSetSource::DataSet() const {
    return FLink->DataSet();
}

// ---------------------------------------------------------------------------------------------
// Columns and rows

void TGridDataSetSource::CreateColumns() {
    TGridDataController *dc = DataController();
    TDataSet *ds = DataSet();
    if (!dc || !ds || !ds->Active())
        return;
    dc->BeginUpdate();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField *f = ds->Fields(i);
        bool shown = false;
        // ColumnCount grows as columns are added, so of two fields named "Prix" and "PRIX" only
        // the first gets a column, and a second call adds no duplicates.
        for (int c = 0; c < dc->ColumnCount() && !shown; ++c)
            shown = dc->Column(c)->FieldName().compare(f->FieldName(), Qt::CaseInsensitive) == 0;
        if (shown)
            continue;
        TGridColumn *col = dc->CreateColumn();
        col->SetName(f->FieldName());
        col->SetFieldName(f->FieldName());
        col->SetCaption(f->DisplayLabel());
        col->Properties().ReadOnly = f->ReadOnly();
        TGridEditorKind editor = TGridEditorKind::Text;
        TGridValueType type = TGridValueType::String;
        // Kinds without a case keep the text editor and the string type set above.
        switch (FieldKindOf(f->DataType())) {
        case TFieldKind::Boolean:
            editor = TGridEditorKind::CheckBox;
            type = TGridValueType::Boolean;
            col->Properties().ValueChecked = true;
            col->Properties().ValueUnchecked = false;
            col->SetAlignment(TGridAlign::Center);
            break;
        case TFieldKind::Integer:
            type = TGridValueType::Integer;
            col->SetAlignment(TGridAlign::Right);
            break;
        case TFieldKind::Large:
            type = TGridValueType::LargeInt;
            col->SetAlignment(TGridAlign::Right);
            break;
        case TFieldKind::Float:
            type = TGridValueType::Float;
            col->SetAlignment(TGridAlign::Right);
            break;
        case TFieldKind::Date:
            editor = TGridEditorKind::Date;
            type = TGridValueType::DateTime;
            break;
        case TFieldKind::DateTime:
            editor = TGridEditorKind::Date;
            type = TGridValueType::DateTime;
            col->Properties().ShowTime = true;
            break;
        case TFieldKind::Time:
            editor = TGridEditorKind::Time;
            type = TGridValueType::DateTime;
            break;
        case TFieldKind::Blob:
            editor = TGridEditorKind::None;
            type = TGridValueType::Blob;
            // Must come after the copy of the field's own ReadOnly, which it overrides.
            col->Properties().ReadOnly = true; // bytes are not typed in a cell
            break;
        default:
            break;
        }
        col->SetEditorKind(editor);
        col->SetValueType(type);
    }
    dc->EndUpdate();
}

// The field is looked up by name at each call; no field pointer is kept between calls.
TField *TGridDataSetSource::FieldOfItem(int itemIndex) const {
    TGridDataController *dc = DataController();
    TDataSet *ds = DataSet();
    if (!dc || !ds || !ds->Active() || itemIndex < 0 || itemIndex >= dc->ColumnCount())
        return nullptr;
    const QString &name = dc->Column(itemIndex)->FieldName();
    return name.isEmpty() ? nullptr : ds->FindField(name);
}

// With 4 dataset rows of which the filter keeps 0 and 2, the result is [0, 2], and [0, 2, 4]
// during an insert: the appended row is added without asking the filter.
QList<int> TGridDataSetSource::ComputeRows() const {
    QList<int> rows;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return rows;
    const int n = ds->RecordCount();
    rows.reserve(n + 1);
    for (int r = 0; r < n; ++r)
        if (!ds->Filtered() || ds->FilterAccepts(r))
            rows.append(r);
    if (ds->State() == dsInsert)
        rows.append(n); // the record being appended reads its new values there
    return rows;
}

// With FRows = [0, 2, 4], record 1 gives row 2 and record 3 gives -1.
int TGridDataSetSource::RowOfRecord(int recordIndex) const {
    return recordIndex >= 0 && recordIndex < FRows.size() ? FRows[recordIndex] : -1;
}

int TGridDataSetSource::CurrentRecord() const {
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || FRows.isEmpty())
        return -1;
    // The appended record is the last entry of FRows, so ActiveRow is not consulted. Otherwise a
    // current row that the filter hides gives -1.
    if (ds->State() == dsInsert)
        return int(FRows.size()) - 1;
    return int(FRows.indexOf(ds->ActiveRow()));
}

// ---------------------------------------------------------------------------------------------
// Following the dataset

void TGridDataSetSource::Sync() {
    // However many events arrive during an operation, the single flag makes them one Sync.
    if (FBusy > 0) {
        FPending = true;
        return;
    }
    FPending = false;
    QList<int> rows = ComputeRows();
    // Equal lists spare a rebuild. Without a filter, appending to 3 rows gives [0, 1, 2, 3]; once
    // posted, the 4 rows give the same list and only the values are refreshed.
    if (rows != FRows || !DataController() || DataController()->RecordCount() != rows.size()) {
        FRows = std::move(rows);
        // Cleared before DataChanged, so that a read failing during the rebuild is logged again.
        FReadFailed = false;
        ++FFollowing; // the rebuild focuses a row of its own choosing: the dataset stays
        DataChanged();
        --FFollowing;
    } else {
        ValuesChanged();
    }
    FocusCursor();
}

// Without a current record the grid's focus stays where it is.
void TGridDataSetSource::FocusCursor() {
    TGridDataController *dc = DataController();
    const int record = CurrentRecord();
    if (!dc || record < 0 || dc->FocusedRecordIndex() == record)
        return;
    ++FFollowing;
    dc->SetFocusedRecordIndex(record);
    --FFollowing;
}

// Operations may nest: only the outermost one, when FBusy is back to 0, brings the grid up to
// date. Exceptions stop here and are not passed on, so callers do not learn of a failure; the
// decrement after the handlers has to run, or each later Sync would stay pending.
template <typename F> void TGridDataSetSource::Operate(TSync AWhen, F &&f) {
    ++FBusy;
    try {
        f();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    } catch (...) {
        ErrorSink::Traiter(nullptr);
    }
    --FBusy;
    if (FBusy > 0)
        return;
    if (!FPending) {
        FocusCursor(); // a refused move leaves the grid's focus where the dataset stayed
        return;
    }
    // Later only matters when the rows differ; with the same rows Sync rebuilds nothing on their
    // account and can run at once.
    if (AWhen == TSync::Now || ComputeRows() == FRows) {
        Sync(); // a repaint and the focus, or the rows when the grid asked for it
        return;
    }
    // Rebuilding the grid's rows from inside the item view's own edit or focus change would pull
    // the model away under it: the rows follow once that event is over.
    QMetaObject::invokeMethod(
        FContext.get(),
        [this] {
            // Another Sync may have run since this was queued and cleared the flag; several queued
            // calls thus end in one Sync.
            if (FPending)
                Sync();
        },
        Qt::QueuedConnection);
}

void TGridDataSetSource::MoveTo(int recordIndex) {
    TDataSet *ds = DataSet();
    const int row = RowOfRecord(recordIndex);
    // Moving to the record that is already current must do nothing, since SetRecNo would end the
    // edit in progress there.
    if (!ds || !ds->Active() || row < 0 || recordIndex == CurrentRecord())
        return;
    if (row >= ds->RecordCount())
        return;            // the record being appended, which a post or a cancel has just ended
    // Rows count from 0 and RecNo from 1: row 2 is RecNo 3.
    ds->SetRecNo(row + 1); // posts or cancels the edit of the row that is left
}

// ---------------------------------------------------------------------------------------------
// What the grid asks

int TGridDataSetSource::GetRecordCount() {
    // Answers from FRows rather than the dataset, so that the count agrees with the indexes
    // GetValue accepts, even while a Sync is pending.
    return int(FRows.size());
}

QVariant TGridDataSetSource::GetValue(int recordIndex, int itemIndex) {
    TField *field = FieldOfItem(itemIndex);
    const int row = RowOfRecord(recordIndex);
    if (!field || row < 0)
        return QVariant();
    QVariant out;
    try {
        // ReadRow runs the callback for the given row, and the value is copied out through the
        // captured variable. A failed read shows as an empty cell.
        DataSet()->ReadRow(row, [&] { out = field->Value(); });
    } catch (const std::exception &e) {
        // Painting asks again and again: one record in the error log until the rows change.
        if (!FReadFailed) {
            FReadFailed = true;
            ErrorSink::Journaliser(
                e, QStringLiteral("Lecture du champ %1 dans la grille").arg(field->FieldName()));
        }
        return QVariant();
    }
    return out;
}

void TGridDataSetSource::SetValue(int recordIndex, int itemIndex, const QVariant &value) {
    TField *field = FieldOfItem(itemIndex);
    TDataSet *ds = DataSet();
    if (!field || !ds)
        return;
    Operate(TSync::Later, [&] {
        MoveTo(recordIndex);
        // The move may not have taken place; without this test the value would be written into
        // whichever row is current.
        if (CurrentRecord() != recordIndex)
            return;
        ds->Edit();
        field->SetValue(value);
    });
}

bool TGridDataSetSource::CanEditItem(int itemIndex) const {
    TField *field = FieldOfItem(itemIndex);
    // A field is found only in an active dataset, so DataSet() needs no test of its own here.
    return field && !field->ReadOnly() && DataSet()->CanModify();
}

bool TGridDataSetSource::CanAppendDelete() const {
    TDataSet *ds = DataSet();
    return ds && ds->CanModify();
}

bool TGridDataSetSource::CanAppendAnother() const {
    const TDataSet *ds = DataSet();
    // False only while the record being inserted is still untouched: it has to be filled before
    // another is added.
    return !(ds && ds->State() == dsInsert && !ds->Modified());
}

void TGridDataSetSource::AppendRecord() {
    if (TDataSet *ds = DataSet())
        Operate(TSync::Now, [&] { ds->Append(); });
}

void TGridDataSetSource::DeleteRecord(int recordIndex) {
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    Operate(TSync::Now, [&] {
        MoveTo(recordIndex);
        // If leaving the edited row throws, Operate ends the whole step before this test; if the
        // cursor is elsewhere for another reason, the test keeps the wrong row from being deleted.
        if (CurrentRecord() == recordIndex)
            ds->Delete();
    });
}

void TGridDataSetSource::PostRecord() {
    if (TDataSet *ds = DataSet(); ds && ds->Active())
        Operate(TSync::Now, [&] { ds->Post(); });
}

void TGridDataSetSource::CancelRecord() {
    if (TDataSet *ds = DataSet(); ds && ds->Active())
        Operate(TSync::Now, [&] { ds->Cancel(); });
}

void TGridDataSetSource::RefreshRecords() {
    if (TDataSet *ds = DataSet(); ds && ds->Active())
        Operate(TSync::Now, [&] { ds->Refresh(); });
}

void TGridDataSetSource::FocusedRecordChanged(int recordIndex) {
    // Focus changes caused by FocusCursor, by a rebuild or by a running operation are not the
    // user's moves and must not move the cursor.
    if (FFollowing > 0 || FBusy > 0)
        return;
    // Leaving a row can change the list, as when an untouched appended record is cancelled, hence
    // Later. If the dataset refuses, Operate puts the focus back on its current row.
    Operate(TSync::Later, [&] { MoveTo(recordIndex); });
}
