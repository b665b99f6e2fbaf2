#pragma once
// Model: column 0 is the indicator, then the visible columns in display order.
// Part of the grid table view (GridTableView.h), which it reaches as a friend.

#include "platform/grid/GridTableView.h"

#include <QtCore/QAbstractTableModel>

class TGridModel : public QAbstractTableModel {
public:
    explicit TGridModel(TGridTableView *view) : QAbstractTableModel(view), FView(view) {}
    void Reset();
    // Rows first..last were added after the others (the controller already counts them).
    void Appended(int first, int last);
    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    TGridTableView *FView;
    int FAvant = -1; // the row count views read while rows are being inserted
};
