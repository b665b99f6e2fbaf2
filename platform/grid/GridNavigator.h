#pragma once
// Navigator: move, append, delete, edit, post, cancel, refresh, and the info panel.
// Part of the grid table view (GridTableView.h), which it reaches as a friend.

#include "platform/grid/GridTableView.h"

#include <QtWidgets/QWidget>

class QLabel;
class QToolButton;

class TGridNavigator : public QWidget {
public:
    explicit TGridNavigator(TGridTableView *view);
    void Refresh();

private:
    TGridTableView *FView;
    QToolButton *FButtons[13];
    QLabel *FInfo;
    int FConseils = -1; // whether the buttons show their hints (-1: not set yet)
};
