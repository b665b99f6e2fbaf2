#pragma once
// Find panel: hidden until opened (Ctrl+F); the text filters the rows and its matches are
// highlighted.
// Part of the grid table view (GridTableView.h), which it reaches as a friend.

#include "platform/grid/GridTableView.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class QLineEdit;
class QEvent;

class TGridFindPanel : public QWidget {
public:
    explicit TGridFindPanel(TGridTableView *view);
    void Apply();
    QLineEdit *FEdit;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    TGridTableView *FView;
    QTimer FTimer;
};
