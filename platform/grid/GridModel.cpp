/*
 * Presents the controller's rows and the view's columns to Qt's table view. It stores no cell
 * data: a cell request finds its record through the controller and its column through the view.
 * Edits go back the same way through setData. Appended expects the controller to hold the new rows
 * already.
 */
#include "platform/grid/GridModel.h"

#include "platform/grid/GridDraw.h"
#include "platform/grid/GridTableView.h"

#include <QtGui/QBrush>

using namespace GridDraw;

void TGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

void TGridModel::Appended(int first, int last) {
    // The controller already counts the new rows, so rowCount must give the old count until
    // beginInsertRows has run. With 10 rows and 3 added, Appended(10, 12) shows 10 during that
    // call and 13 from then on.
    FAvant = first;
    beginInsertRows(QModelIndex(), first, last);
    FAvant = -1;
    endInsertRows();
}

int TGridModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    return FAvant >= 0 ? FAvant : FView->FController->RowCount();
}

int TGridModel::columnCount(const QModelIndex &parent) const {
    // One more than the columns, for the indicator at section 0.
    return parent.isValid() ? 0 : int(FView->FModelColumns.size()) + 1;
}

QVariant TGridModel::data(const QModelIndex &index, int role) const {
    TGridColumn *col = FView->ModelColumn(index.column());
    const TGridRowInfo info = FView->FController->RowInfo(index.row());
    // A group row gives its text in column 1 only; its other cells are empty, as is the indicator
    // on data rows.
    if (!col || info.Kind != TGridRowKind::Data)
        return role == Qt::DisplayRole && info.Kind == TGridRowKind::Group && index.column() == 1
                   ? QVariant(FView->FController->GroupRowText(info.Group))
                   : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return FView->CellText(info.RecordIndex, col);
    case Qt::EditRole:
        return FView->FController->Value(info.RecordIndex, col->Index());
    case Qt::TextAlignmentRole:
        return int(ToQt(col->Alignment()));
    default:
        return QVariant();
    }
}

bool TGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    TGridColumn *col = FView->ModelColumn(index.column());
    const int record = FView->FController->RowToRecord(index.row());
    if (!col || record < 0 || role != Qt::EditRole)
        return false;
    // An editor closed on the value it was opened with changes nothing: the record is neither
    // written nor reported as edited.
    const QVariant old = FView->FController->Value(record, col->Index());
    // isNull is compared as well because a null text equals an empty one under ==, and that change
    // must still be written.
    if (old.isNull() == value.isNull() && old == value)
        return true;
    FView->FController->SetValue(record, col->Index(), value);
    if (FView->OnEditValueChanged)
        FView->OnEditValueChanged(FView, col, record, FView->FController->Value(record, col->Index()));
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TGridColumn *col = FView->ModelColumn(index.column());
    // Check box and image cells are not opened in an editor; for the other kinds CanEditCell
    // decides last, cell by cell.
    if (col && FView->FOptionsData.Editing && col->Editing() && !col->Properties().ReadOnly &&
        col->EditorKind() != TGridEditorKind::CheckBox && col->EditorKind() != TGridEditorKind::Image &&
        FView->CanEditCell(FView->FController->RowToRecord(index.row()), col))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal)
        return QVariant();
    TGridColumn *col = FView->ModelColumn(section);
    if (!col)
        return QVariant();
    if (role == Qt::DisplayRole)
        return col->Caption();
    if (role == Qt::ToolTipRole && FView->FOptionsBehavior.ColumnHeaderHints && !col->HeaderHint().isEmpty())
        return col->HeaderHint();
    if (role == Qt::TextAlignmentRole)
        return int(ToQt(col->HeaderAlignment()));
    if ((role == Qt::ForegroundRole || role == Qt::FontRole) && FView->OnCustomDrawColumnHeader) {
        // The handler runs anew for each of the two roles, with a fresh d; only a valid colour or
        // a changed font overrides the default.
        TGridHeaderDrawInfo d;
        d.Column = col;
        FView->OnCustomDrawColumnHeader(FView, d);
        if (role == Qt::ForegroundRole && d.TextColor.isValid())
            return QBrush(d.TextColor);
        if (role == Qt::FontRole && d.FontChanged)
            return d.Font;
    }
    return QVariant();
}
