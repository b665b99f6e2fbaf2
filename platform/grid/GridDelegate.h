#pragma once
// Delegate: every cell is painted here (focus, selection, group rows, footers, check boxes,
// find highlights, the cell-draw hook) and edited with a plain editor of its kind.
// Part of the grid table view (GridTableView.h), which it reaches as a friend.

#include "platform/grid/GridTableView.h"

#include <QtWidgets/QStyledItemDelegate>

class QPainter;

class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TGridTableView *view) : QStyledItemDelegate(view), FView(view) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Yellow marks under the parts of the text that match the find words.
    void PaintHighlights(QPainter *p, const QRect &tr, Qt::Alignment al, const QString &text) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    // Tells the view of keys typed in a cell editor; Enter moves on when the view asks for it.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    TGridTableView *FView;
};
