/*
 * Keeps a Qt table in step with a dataset by caching which records are visible and how many
 * columns there are. The nested link turns dataset events into a model reset, a dataChanged signal
 * or a current-row signal, and Rebuild refreshes the cache that the counts and row mapping read.
 * Cell values are not cached: data() fetches them by record number. Writes move the dataset first,
 * then edit it and set the field; setData emits no dataChanged itself and leaves that to the
 * events coming back.
 */
#include "platform/dataset/DataSetModel.h"

#include "platform/dataset/DataSet.h"

class TDataSetModel::TLink : public TDataLink {
public:
    explicit TLink(TDataSetModel *model) : FModel(model) {}

protected:
    void DataEvent(TDataEvent event, TField *field) override {
        switch (event) {
        // Forced, because a new layout can have the same row and column counts, which Rebuild's
        // size comparison cannot tell apart.
        case deLayoutChange:
            FModel->Rebuild(true);
            break;
        // A state change needs a rebuild too: entering or leaving dsInsert adds or removes the
        // extra last row.
        case deDataSetChange:
        case deUpdateState:
            FModel->Rebuild(false);
            break;
        case deDataSetScroll:
            emit FModel->CurrentRowChanged(FModel->CurrentRow());
            break;
        case deRecordChange:
        case deFieldChange: {
            // The whole row is announced whichever field changed. CurrentRow is -1 when the active
            // record is not among the visible rows, and then there is no cell to refresh.
            const int row = FModel->CurrentRow();
            if (row >= 0 && FModel->FColumns > 0)
                emit FModel->dataChanged(FModel->index(row, 0), FModel->index(row, FModel->FColumns - 1));
            break;
        }
        case deUpdateRecord:
            break;
        }
    }

private:
    TDataSetModel *FModel;
};

TDataSetModel::TDataSetModel(TDataSource *source, QObject *parent)
    : QAbstractTableModel(parent), FLink(std::make_unique<TLink>(this)) {
    FLink->SetDataSource(source);
}

// Defined here because TLink is incomplete in the header, and unique_ptr needs the full type to
// delete it.
TDataSetModel::~TDataSetModel() = default;

TDataSource *TDataSetModel::DataSource() const {
    return FLink->DataSource();
}
TDataSet *TDataSetModel::DataSet() const {
    return FLink->DataSet();
}

TField *TDataSetModel::FieldOfColumn(int column) const {
    TDataSet *ds = DataSet();
    if (!ds || column < 0 || column >= ds->FieldCount())
        return nullptr;
    return ds->Fields(column);
}

QList<int> TDataSetModel::ComputeRows() const {
    QList<int> rows;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return rows;
    const int n = ds->RecordCount();
    rows.reserve(n + 1);
    for (int r = 0; r < n; ++r)
        if (!ds->Filtered() || ds->FilterAccepts(r))
            rows.append(r);
    // The new record skips the filter test. With 5 records of which 1 and 3 are rejected, the list
    // is 0, 2, 4, and an insert makes it 0, 2, 4, 5.
    if (ds->State() == dsInsert)
        rows.append(n);
    return rows;
}

void TDataSetModel::Rebuild(bool forceReset) {
    QList<int> rows = ComputeRows();
    TDataSet *ds = DataSet();
    const int columns = ds && ds->Active() ? ds->FieldCount() : 0;
    // A reset makes views drop their selection, so it is kept for changes of shape or layout.
    if (forceReset || rows.size() != FRows.size() || columns != FColumns) {
        beginResetModel();
        FRows = std::move(rows);
        FColumns = columns;
        endResetModel();
    } else {
        // Equal counts can still hide different records, so the mapping is replaced and all cells
        // are announced as changed.
        FRows = std::move(rows);
        if (!FRows.isEmpty() && FColumns > 0)
            emit dataChanged(index(0, 0), index(int(FRows.size()) - 1, FColumns - 1));
    }
    emit CurrentRowChanged(CurrentRow());
}

int TDataSetModel::RecordOfRow(int row) const {
    return row >= 0 && row < FRows.size() ? FRows[row] : -1;
}

int TDataSetModel::RowOfRecord(int record) const {
    return int(FRows.indexOf(record));
}

int TDataSetModel::CurrentRow() const {
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return -1;
    if (ds->State() == dsInsert)
        return int(FRows.size()) - 1;
    return RowOfRecord(ds->ActiveRow());
}

bool TDataSetModel::SetCurrentRow(int row) {
    TDataSet *ds = DataSet();
    const int record = RecordOfRow(row);
    if (!ds || record < 0)
        return false;
    // Returning early keeps an edit in progress alive, so several cells of one row can be changed
    // within the same edit.
    if (row == CurrentRow())
        return true;
    try {
        // SetRecNo counts from 1, the cached records from 0.
        ds->SetRecNo(record + 1);
        return true;
    } catch (const Exception &e) {
        emit Error(e.Message());
        return false;
    }
}

int TDataSetModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(FRows.size());
}

int TDataSetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : FColumns;
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const {
    TField *field = FieldOfColumn(index.column());
    const int record = RecordOfRow(index.row());
    if (!field || record < 0)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole)
        return QVariant();
    const bool boolean = field->DataType() == ftBoolean;
    QVariant out;
    try {
        // The field getters take no record number, so the value is read inside the callback, while
        // ReadRow has the record in place.
        DataSet()->ReadRow(record, [&] {
            // A Boolean answers only the check state, so no text appears beside the box; other
            // types leave that role empty, or the view would draw a box for them.
            if (boolean) {
                if (role == Qt::CheckStateRole)
                    out = field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
            } else if (role == Qt::DisplayRole) {
                out = field->DisplayText();
            } else if (role == Qt::EditRole) {
                out = field->Text();
            }
        });
    } catch (const Exception &) {
        // Views call this while painting, so a failed read gives an empty cell and emits no Error.
        return QVariant();
    }
    return out;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    TField *field = FieldOfColumn(index.column());
    TDataSet *ds = DataSet();
    if (field && ds && ds->CanModify() && !field->ReadOnly())
        f |= field->DataType() == ftBoolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    TField *field = FieldOfColumn(index.column());
    TDataSet *ds = DataSet();
    if (!field || !ds || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    // The move comes before Edit, which works on the dataset's active record. SetCurrentRow has
    // already emitted Error if the dataset refused.
    if (!SetCurrentRow(index.row()))
        return false;
    try {
        ds->Edit();
        if (role == Qt::CheckStateRole)
            field->SetAsBoolean(value.toInt() == Qt::Checked);
        else if (role == Qt::EditRole)
            field->SetText(value.toString());
        else
            return false;
        return true;
    } catch (const Exception &e) {
        emit Error(e.Message());
        return false;
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        TField *field = FieldOfColumn(section);
        return field ? QVariant(field->DisplayLabel()) : QVariant();
    }
    // Numbers the visible rows from 1; these are not record numbers once a filter hides some.
    return section + 1;
}
