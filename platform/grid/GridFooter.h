#pragma once
// Footer: the summaries under their columns.
// Part of the grid table view (GridTableView.h), which it reaches as a friend.

#include "platform/grid/GridTableView.h"

#include <QtWidgets/QWidget>

class QPaintEvent;

class TGridFooter : public QWidget {
public:
    explicit TGridFooter(TGridTableView *view) : QWidget(view), FView(view) { setFixedHeight(22); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TGridTableView *FView;
};
