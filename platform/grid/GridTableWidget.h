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
class QScrollBar;

class TGridTableWidget : public QTableView {
public:
    explicit TGridTableWidget(TGridTableView *view);

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Keeps a cell out from under the fixed columns.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // Commits and closes the open cell editor; false when none is open.
    bool CommitOpenEditor();
    // Whether the grid lines are drawn by the table itself, as rectangles (the default), or by
    // QTableView, which draws a column's line pixel by pixel and hands those to the GUI thread
    // pool hundreds at a time. Rows spanning several columns (group rows) leave them to QTableView,
    // which keeps its lines out of the spans.
    void SetLignesEnRectangles(bool AOui);
    bool LignesEnRectangles() const { return FLignesEnRectangles; }
    // Whether the scroll bars at rest (not pressed nor under the mouse) are painted from a picture
    // of how they last looked in that state (the default): the style draws their long lines pixel
    // by pixel, handed to the GUI thread pool, for every list that opens.
    void SetBarresEnImage(bool AOui) { FBarresEnImage = AOui; }

    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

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
    // The grid lines QTableView would draw over the region ARegion, in the same places.
    void PeindreLignes(const QRegion &ARegion);

    // Paints the scroll bar ABar at rest from its picture; false when it must paint itself.
    bool PeindreBarre(QScrollBar *ABar);

    TGridTableView *FView;
    bool FLignesEnRectangles = false;
    bool FBarresEnImage = true;
};
