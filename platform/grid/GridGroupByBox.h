#pragma once
// Group-by box: drop a column header here to group by it; the grouped columns show as buttons
// (click: sort order of the group; x: ungroup).
// Part of the grid table view (GridTableView.h), which it reaches as a friend.

#include "platform/grid/GridTableView.h"

#include <QtWidgets/QWidget>
#include <vector>

class QLabel;
class QToolButton;
class QPaintEvent;
class QDragEnterEvent;
class QDropEvent;

class TGridGroupByBox : public QWidget {
public:
    explicit TGridGroupByBox(TGridTableView *view);
    void Refresh();

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    TGridTableView *FView;
    QToolButton *FCustomize;
    QLabel *FInfo;
    std::vector<QWidget *> FButtons;
};
