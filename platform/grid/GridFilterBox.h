#pragma once
// Filter box: the active criteria as text, a check box to switch them off and a clear button.
// Part of the grid table view (GridTableView.h), which it reaches as a friend.

#include "platform/grid/GridTableView.h"

#include <QtWidgets/QWidget>

class QLabel;
class QCheckBox;

class TGridFilterBox : public QWidget {
public:
    explicit TGridFilterBox(TGridTableView *view);
    void Refresh();

private:
    TGridTableView *FView;
    QCheckBox *FActive;
    QLabel *FText;
};
