#pragma once
// The inner table: focus kept in the controller, wheel moves the focused row, keys and mouse
// map onto the grid's behaviour.
// Part of the grid table view (GridTableView.h), which it reaches as a friend.

#include "platform/grid/GridTableView.h"

#include <QtWidgets/QTableView>

class QMouseEvent;
class QKeyEvent;
class QWheelEvent;
class QFocusEvent;
class QPaintEvent;
class QEvent;

class TGridTableWidget : public QTableView {
public:
    explicit TGridTableWidget(TGridTableView *view) : QTableView(view), FView(view) {}

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Keeps a cell out from under the fixed columns.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // Commits and closes the open cell editor; false when none is open.
    bool CommitOpenEditor();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    TGridTableView *FView;
};
