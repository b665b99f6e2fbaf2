/*
 * Paints the marks over the standard header sections and turns mouse actions into sorting,
 * selecting, filtering and grouping. A press records its place and section; the move and release
 * handlers compare against that record to tell a drag from a click. Setting FPressLogical to -1
 * marks the press as already dealt with, so that its release does not sort. Section 0 is the
 * indicator and has no column, so the result of ModelColumn is tested for null before use.
 */
#include "platform/grid/GridHeader.h"

#include "platform/grid/GridHeaderMenu.h"
#include <QtGui/QContextMenuEvent>

#include "platform/grid/GridDraw.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace GridDraw;

TGridHeader::TGridHeader(TGridTableView *view) : QHeaderView(Qt::Horizontal), FView(view) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QRect TGridHeader::FilterButtonRect(const QRect &section) const {
    // For a section from x 0 to 99 and 24 high, the button covers x 83 to 96 and y 5 to 18.
    // Painting and the press test both use this, so what is drawn is what reacts.
    return QRect(section.right() - 16, section.top() + (section.height() - 14) / 2, 14, 14);
}

bool TGridHeader::HasFilterButton(TGridColumn *c) const {
    return c && c->Filtering() && FView->FOptionsCustomize.ColumnFiltering;
}

void TGridHeader::paintSection(QPainter *p, const QRect &rect, int logical) const {
    p->save();
    QHeaderView::paintSection(p, rect, logical);
    p->restore();
    TGridColumn *c = FView->ModelColumn(logical);
    if (!c) {
        if (FView->FOptionsSelection.CheckBoxIndicator && FView->FOptionsSelection.CheckBoxColumnHeader)
            DrawCheck(p, rect.adjusted(4, 0, 0, 0), FView->FController->AllCheckState(), this);
        return;
    }
    p->save();
    int right = rect.right() - 4;
    if (HasFilterButton(c)) {
        const QRect b = FilterButtonRect(rect);
        bool active = false;
        // The mark turns blue for a criterion on this column even while the filter is switched
        // off, as FilterActive is not asked.
        for (const TGridFilterCriterion &f : FView->FController->FilterCriteria())
            active |= f.Column == c;
        p->setPen(active ? QColor(30, 90, 200) : palette().color(QPalette::Mid));
        p->setBrush(active ? QColor(30, 90, 200) : Qt::NoBrush);
        QPolygon tri;
        tri << QPoint(b.left() + 3, b.top() + 5) << QPoint(b.right() - 3, b.top() + 5)
            << QPoint(b.center().x(), b.bottom() - 4);
        p->drawPolygon(tri);
        // The sort mark moves left of the filter button: with the button at 83, right is 81 and
        // the arrow spans 72 to 80.
        right = b.left() - 2;
    }
    if (c->SortOrder() != TGridSortOrder::None) {
        p->setPen(palette().color(QPalette::ButtonText));
        p->setBrush(palette().color(QPalette::ButtonText));
        const int cx = right - 5, cy = rect.center().y();
        QPolygon tri;
        if (c->SortOrder() == TGridSortOrder::Ascending)
            tri << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
        else
            tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        p->drawPolygon(tri);
    }
    p->restore();
}

void TGridHeader::mousePressEvent(QMouseEvent *e) {
    const int logical = logicalIndexAt(e->pos());
    FPressPos = e->pos();
    FPressLogical = logical;
    FDragStarted = false;
    if (e->button() == Qt::LeftButton) {
        TGridColumn *c = FView->ModelColumn(logical);
        if (logical == 0 && FView->FOptionsSelection.CheckBoxIndicator &&
            FView->FOptionsSelection.CheckBoxColumnHeader) {
            // State 2 means all are checked; from none or partly checked, the press selects all.
            if (FView->FController->AllCheckState() == 2)
                FView->FController->ClearSelection();
            else
                FView->FController->SelectAll();
            FPressLogical = -1;
            return;
        }
        if (c && HasFilterButton(c)) {
            const QRect sec(sectionViewportPosition(logical), 0, sectionSize(logical), height());
            if (FilterButtonRect(sec).contains(e->pos())) {
                FPressLogical = -1;
                FView->HeaderFilterMenu(c, mapToGlobal(QPoint(sec.left(), sec.bottom())));
                return;
            }
        }
    }
    QHeaderView::mousePressEvent(e);
}

void TGridHeader::mouseMoveEvent(QMouseEvent *e) {
    TGridColumn *c = FView->ModelColumn(FPressLogical);
    // Only a vertical move of more than the header's height starts a drag; other moves go to
    // QHeaderView, which needs them for resizing.
    if ((e->buttons() & Qt::LeftButton) && c && !FDragStarted && FView->FOptionsCustomize.ColumnGrouping &&
        c->Grouping() && std::abs(e->pos().y() - FPressPos.y()) > height()) {
        FDragStarted = true;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setData(ColumnMime, QByteArray::number(c->Index()));
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        // exec returns only when the drag has ended, and the press is then used up.
        FPressLogical = -1;
        return;
    }
    QHeaderView::mouseMoveEvent(e);
}

void TGridHeader::mouseReleaseEvent(QMouseEvent *e) {
    const int logical = logicalIndexAt(e->pos());
    // A small tremble still counts as a click: 2 right and 1 down make 3, below 4, while 3 right
    // and 1 down make 4 and do not sort.
    const bool click =
        !FDragStarted && logical == FPressLogical && (e->pos() - FPressPos).manhattanLength() < 4;
    // The base class gets the release whether or not it is a click, so that it can end a resize it
    // began.
    QHeaderView::mouseReleaseEvent(e);
    TGridColumn *c = FView->ModelColumn(logical);
    if (click && c && e->button() == Qt::LeftButton && c->Sorting() &&
        FView->FOptionsCustomize.ColumnSorting) {
        // Without Ctrl, clicks go from None to Ascending, then to Descending and back to
        // Ascending; Ctrl is the way back to None.
        const Qt::KeyboardModifiers m = e->modifiers();
        if (m & Qt::ControlModifier)
            c->SetSortOrder(TGridSortOrder::None);
        else
            FView->FController->SetSort(c,
                                        c->SortOrder() == TGridSortOrder::Ascending
                                            ? TGridSortOrder::Descending
                                            : TGridSortOrder::Ascending,
                                        m & Qt::ShiftModifier);
    }
    FPressLogical = -1;
}

void TGridHeader::contextMenuEvent(QContextMenuEvent *e) {
    // the menu of the column under the mouse (the indicator has none of its own)
    TGridColumn *c = FView->ModelColumn(logicalIndexAt(e->pos()));
    // A menu class may return null, and then nothing is shown.
    if (auto menu = CreerMenuEntete(FView, c))
        menu->exec(e->globalPos());
}
