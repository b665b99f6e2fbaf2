#pragma once
// Header: sort marks, the "all" check box of the indicator, filter drop-down buttons, dragging
// a column to the group-by box.
// Part of the grid table view (GridTableView.h), which it reaches as a friend.

#include "platform/grid/GridTableView.h"

#include <QtWidgets/QHeaderView>

class TGridColumn;
class QPainter;
class QMouseEvent;
class QContextMenuEvent;

class TGridHeader : public QHeaderView {
public:
    explicit TGridHeader(TGridTableView *view);

protected:
    QRect FilterButtonRect(const QRect &section) const;
    bool HasFilterButton(TGridColumn *c) const;
    void paintSection(QPainter *p, const QRect &rect, int logical) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    TGridTableView *FView;
    QPoint FPressPos;
    int FPressLogical = -1;
    bool FDragStarted = false;
};
