#pragma once
// A Qt table model over a data source: one row per record the dataset shows (rows rejected by
// its filter callback are left out; a record being appended shows as an extra last row), one
// column per field. Cells are read on demand through the fields (DisplayText, Text; Booleans as
// check states). Editing a cell moves the dataset to that row, starts an edit and sets the field
// through its text; the dataset stays in edit until it moves to another row, as in any grid.

#include <QtCore/QAbstractTableModel>
#include <memory>

class TDataSet;
class TDataSource;
class TField;

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSource *source, QObject *parent = nullptr);
    ~TDataSetModel() override;

    TDataSource *DataSource() const;
    TDataSet *DataSet() const;
    TField *FieldOfColumn(int column) const;
    // Dataset row of a model row, and back (-1 when none; the new record is RecordCount()).
    int RecordOfRow(int row) const;
    int RowOfRecord(int record) const;
    // The model row of the dataset's active record (-1 for none).
    int CurrentRow() const;
    // Moves the dataset to the record of a model row (posting or cancelling an edit first);
    // false with Error emitted when the dataset refuses.
    bool SetCurrentRow(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void CurrentRowChanged(int row);
    // A dataset error met while editing through the model (French text for the user).
    void Error(const QString &message);

private:
    class TLink;
    void Rebuild(bool forceReset);
    QList<int> ComputeRows() const;

    std::unique_ptr<TLink> FLink;
    QList<int> FRows; // dataset row of each model row
    int FColumns = 0;
};
