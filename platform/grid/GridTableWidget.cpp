#include "platform/grid/GridTableWidget.h"

#include "platform/grid/GridDraw.h"
#include "platform/grid/GridTableView.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QToolTip>
#include <utility>

using namespace GridDraw;

QModelIndex TGridTableWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    // The indicator holds no value: Home, Left and the like stop at the first column of data,
    // where what is typed next goes into a cell instead of nowhere.
    if (next.isValid() && !FView->ModelColumn(next.column()) && model()->columnCount() > 1)
        return model()->index(next.row(), 1);
    return next;
}

void TGridTableWidget::scrollTo(const QModelIndex &index, ScrollHint hint) {
    QTableView::scrollTo(index, hint);
    const int fixed = FView->FixedColumnsWidth();
    if (fixed <= 0 || !index.isValid() || index.column() <= FView->FixedColumnCount())
        return;
    const int left = visualRect(index).left();
    if (left < fixed)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (fixed - left));
}

bool TGridTableWidget::CommitOpenEditor() {
    if (state() != EditingState)
        return false;
    QWidget *editor = nullptr;
    for (QWidget *w : {QApplication::focusWidget(), window()->focusWidget()})
        if (w && w != this && viewport()->isAncestorOf(w)) {
            editor = w;
            break;
        }
    if (!editor)
        for (QWidget *c : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible()) {
                editor = c;
                break;
            }
    if (!editor)
        return false;
    // The editor is the viewport's child; the focus may be on a part of it.
    while (editor->parentWidget() && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void TGridTableWidget::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    if (FView->FSyncing)
        return;
    ++FView->FSyncing;
    if (current.isValid())
        FView->FController->SetFocusedRowIndex(current.row());
    --FView->FSyncing;
    TGridColumn *c = FView->ModelColumn(current.column());
    if (c != FView->FLastFocusedColumn) {
        TGridColumn *prev = FView->FLastFocusedColumn;
        FView->FLastFocusedColumn = c;
        if (FView->OnFocusedItemChanged)
            FView->OnFocusedItemChanged(FView, prev, c);
    }
    viewport()->update();
}

void TGridTableWidget::wheelEvent(QWheelEvent *e) {
    const int steps = -e->angleDelta().y() / 120;
    if (steps == 0 || FView->FController->RowCount() == 0) {
        QTableView::wheelEvent(e);
        return;
    }
    const int row =
        std::clamp(FView->FController->FocusedRowIndex() + steps, 0, FView->FController->RowCount() - 1);
    FView->FController->SetFocusedRowIndex(row);
    e->accept();
}

void TGridTableWidget::keyPressEvent(QKeyEvent *e) {
    bool handled = false;
    if (FView->OnKeyDown)
        FView->OnKeyDown(FView, e, handled);
    if (handled)
        return;
    TGridDataController *dc = FView->FController;
    const TGridRowInfo info = dc->RowInfo(dc->FocusedRowIndex());
    if (e->matches(QKeySequence::Find)) {
        FView->ShowFindPanel();
        return;
    }
    if (info.Kind == TGridRowKind::Group) {
        switch (e->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Right:
            dc->SetGroupExpanded(info.Group, true);
            return;
        case Qt::Key_Minus:
        case Qt::Key_Left:
            dc->SetGroupExpanded(info.Group, false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            dc->SetGroupExpanded(info.Group, !dc->IsGroupExpanded(info.Group));
            return;
        default:
            break;
        }
    }
    if (e->key() == Qt::Key_Space && FView->FOptionsSelection.MultiSelect && state() != EditingState &&
        (e->modifiers() & Qt::ControlModifier || FView->FOptionsSelection.CheckBoxIndicator)) {
        const int row = dc->FocusedRowIndex();
        dc->SetRowSelected(row, dc->RowCheckState(row) != 2);
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        FView->FOptionsBehavior.GoToNextCellOnEnter && state() != EditingState) {
        const QModelIndex next = model()->index(currentIndex().row(), currentIndex().column() + 1);
        if (next.isValid())
            setCurrentIndex(next);
        return;
    }
    if (e->key() == Qt::Key_A && e->modifiers() == Qt::ControlModifier &&
        FView->FOptionsSelection.MultiSelect) {
        dc->SelectAll();
        return;
    }
    // Down on the last row, or Insert, adds a row where the grid allows appending.
    if (e->modifiers() == Qt::NoModifier &&
        ((e->key() == Qt::Key_Down && dc->FocusedRowIndex() >= dc->RowCount() - 1) ||
         e->key() == Qt::Key_Insert)) {
        if (FView->AppendRow())
            return;
    }
    QTableView::keyPressEvent(e);
}

void TGridTableWidget::mousePressEvent(QMouseEvent *e) {
    const QModelIndex idx = indexAt(e->pos());
    TGridDataController *dc = FView->FController;
    if (!idx.isValid()) {
        if (FView->FOptionsSelection.ClearPersistentSelectionOnOutsideClick)
            dc->ClearSelection();
        QTableView::mousePressEvent(e);
        return;
    }
    const TGridRowInfo info = dc->RowInfo(idx.row());
    TGridColumn *col = FView->ModelColumn(idx.column());
    if (e->button() == Qt::LeftButton) {
        if (idx.column() == 0 && FView->FOptionsSelection.CheckBoxIndicator) {
            const bool box = (info.Kind == TGridRowKind::Data && FView->FOptionsSelection.CheckBoxDataRows) ||
                             (info.Kind == TGridRowKind::Group && FView->FOptionsSelection.CheckBoxGroupRows);
            if (box) {
                dc->SetRowSelected(idx.row(), dc->RowCheckState(idx.row()) != 2);
                setCurrentIndex(model()->index(idx.row(), std::max(1, currentIndex().column())));
                return;
            }
        }
        if (info.Kind == TGridRowKind::Group) {
            const QRect r = visualRect(idx);
            const int x0 = r.left() + 4 + info.Level * GroupIndent;
            if (e->pos().x() >= x0 - 2 && e->pos().x() <= x0 + 12) {
                dc->SetGroupExpanded(info.Group, !dc->IsGroupExpanded(info.Group));
                return;
            }
        }
        if (col && info.Kind == TGridRowKind::Data && (e->modifiers() & Qt::ControlModifier) &&
            col->Filtering()) {
            TGridFilterCriterion c;
            c.Column = col;
            const QVariant v = dc->Value(info.RecordIndex, col->Index());
            c.Operator =
                v.isValid() && !v.isNull() ? TGridFilterOperator::Equal : TGridFilterOperator::IsNull;
            c.Value = v;
            dc->AddFilter(c);
            return;
        }
        if (col && info.Kind == TGridRowKind::Data && col->EditorKind() == TGridEditorKind::CheckBox &&
            FView->FOptionsData.Editing && col->Editing() && !col->Properties().ReadOnly &&
            FView->CanEditCell(info.RecordIndex, col)) {
            const QVariant v = dc->Value(info.RecordIndex, col->Index());
            QTableView::mousePressEvent(e);
            const QVariant nv = v == col->Properties().ValueChecked ? col->Properties().ValueUnchecked
                                                                    : col->Properties().ValueChecked;
            dc->SetValue(info.RecordIndex, col->Index(), nv);
            if (FView->OnEditValueChanged)
                FView->OnEditValueChanged(FView, col, info.RecordIndex, nv);
            viewport()->update();
            return;
        }
    }
    QTableView::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && info.Kind == TGridRowKind::Data && FView->OnCellClick)
        FView->OnCellClick(FView, info.RecordIndex, col);
}

void TGridTableWidget::mouseDoubleClickEvent(QMouseEvent *e) {
    const QModelIndex idx = indexAt(e->pos());
    TGridDataController *dc = FView->FController;
    if (idx.isValid() && idx.column() > 0) {
        const TGridRowInfo info = dc->RowInfo(idx.row());
        if (info.Kind == TGridRowKind::Group) {
            dc->SetGroupExpanded(info.Group, !dc->IsGroupExpanded(info.Group));
            return;
        }
        if (info.Kind == TGridRowKind::Data && FView->OnCellDblClick) {
            FView->OnCellDblClick(FView, info.RecordIndex, FView->ModelColumn(idx.column()));
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(e);
}

bool TGridTableWidget::viewportEvent(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const QModelIndex idx = indexAt(he->pos());
        TGridColumn *col = FView->ModelColumn(idx.column());
        const int record = idx.isValid() ? FView->FController->RowToRecord(idx.row()) : -1;
        QString hint;
        if (col && record >= 0) {
            if (FView->FOptionsBehavior.CellHints) {
                const QString text = idx.data().toString();
                if (fontMetrics().horizontalAdvance(text) > visualRect(idx).width() - 6)
                    hint = text;
            }
            if (FView->OnGetCellHint)
                FView->OnGetCellHint(FView, col, record, hint);
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), hint, this, visualRect(idx));
        return true;
    }
    return QTableView::viewportEvent(e);
}

TGridTableWidget::TGridTableWidget(TGridTableView *view) : QTableView(view), FView(view) {
    SetLignesEnRectangles(true);
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

bool TGridTableWidget::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AEvent->type() == QEvent::Paint && FBarresEnImage &&
        (AWatched == horizontalScrollBar() || AWatched == verticalScrollBar()))
        return PeindreBarre(static_cast<QScrollBar *>(AWatched));
    return QTableView::eventFilter(AWatched, AEvent);
}

bool TGridTableWidget::PeindreBarre(QScrollBar *ABar) {
    // Pressed or hovered, its look depends on what QScrollBar alone knows.
    if (ABar->isSliderDown() || ABar->testAttribute(Qt::WA_UnderMouse) ||
        QApplication::mouseButtons() != Qt::NoButton)
        return false;
    QStyle *st = ABar->style();
    if (st->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, ABar))
        return false;
    // The option QScrollBar paints with, at rest.
    QStyleOptionSlider o;
    o.initFrom(ABar);
    o.orientation = ABar->orientation();
    o.minimum = ABar->minimum();
    o.maximum = ABar->maximum();
    o.sliderPosition = ABar->sliderPosition();
    o.sliderValue = ABar->value();
    o.singleStep = ABar->singleStep();
    o.pageStep = ABar->pageStep();
    o.upsideDown = ABar->invertedAppearance();
    if (o.orientation == Qt::Horizontal)
        o.state |= QStyle::State_Horizontal;
    o.subControls = QStyle::SC_All;
    o.activeSubControls = QStyle::SC_None;
    const qreal dpr = ABar->devicePixelRatioF();
    const QString cle = QStringLiteral("velmor-barre-%1-%2x%3@%4-%5-%6:%7:%8:%9-%10:%11-%12-%13-%14-%15")
                            .arg(int(o.orientation))
                            .arg(o.rect.width())
                            .arg(o.rect.height())
                            .arg(dpr)
                            .arg(int(o.state))
                            .arg(o.minimum)
                            .arg(o.maximum)
                            .arg(o.sliderPosition)
                            .arg(o.sliderValue)
                            .arg(o.singleStep)
                            .arg(o.pageStep)
                            .arg(int(o.upsideDown) + 2 * int(o.direction))
                            .arg(o.palette.cacheKey())
                            .arg(quintptr(st))
                            .arg(o.fontMetrics.height());
    QPixmap image;
    if (!QPixmapCache::find(cle, &image)) {
        image = QPixmap(o.rect.size() * dpr);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter pi(&image);
        st->drawComplexControl(QStyle::CC_ScrollBar, &o, &pi, ABar);
        pi.end();
        QPixmapCache::insert(cle, image);
    }
    QPainter p(ABar);
    p.drawPixmap(0, 0, image);
    return true;
}

void TGridTableWidget::SetLignesEnRectangles(bool AOui) {
    if (AOui == FLignesEnRectangles)
        return;
    FLignesEnRectangles = AOui;
    // QTableView keeps its cells' room for the lines (showGrid) and draws them with no pen.
    setGridStyle(AOui ? Qt::NoPen : Qt::SolidLine);
}

void TGridTableWidget::PeindreLignes(const QRegion &ARegion) {
    QHeaderView *vh = verticalHeader();
    QHeaderView *hh = horizontalHeader();
    if (hh->count() == 0 || vh->count() == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor couleur = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rtl = isRightToLeft();
    const int finX = hh->length() - hh->offset() - (rtl ? 0 : 1);
    const int finY = vh->length() - vh->offset() - 1;
    QPainter p(viewport());
    for (QRect zone : ARegion) {
        zone.setBottom(qMin(zone.bottom(), finY));
        if (rtl)
            zone.setLeft(qMax(zone.left(), viewport()->width() - finX));
        else
            zone.setRight(qMin(zone.right(), finX));
        if (!zone.isValid())
            continue;
        int gauche = hh->visualIndexAt(zone.left());
        int droite = hh->visualIndexAt(zone.right());
        if (rtl)
            std::swap(gauche, droite);
        if (gauche == -1)
            gauche = 0;
        if (droite == -1)
            droite = hh->count() - 1;
        int bas = vh->visualIndexAt(zone.bottom());
        if (bas == -1)
            bas = vh->count() - 1;
        const int haut = vh->visualIndexAt(zone.top());
        if (haut == -1 || haut > bas)
            continue;
        while (bas >= 0 && vh->isSectionHidden(vh->logicalIndex(bas)))
            --bas;
        for (int v = haut; v <= bas; ++v) {
            const int row = vh->logicalIndex(v);
            if (vh->isSectionHidden(row))
                continue;
            p.fillRect(QRect(zone.left(), rowViewportPosition(row) + rowHeight(row) - 1, zone.width(), 1),
                       couleur);
        }
        for (int h = gauche; h <= droite; ++h) {
            const int col = hh->logicalIndex(h);
            if (hh->isSectionHidden(col))
                continue;
            const int x = columnViewportPosition(col) + (rtl ? 0 : columnWidth(col) - 1);
            p.fillRect(QRect(x, zone.top(), 1, zone.height()), couleur);
        }
    }
}

void TGridTableWidget::paintEvent(QPaintEvent *e) {
    QTableView::paintEvent(e);
    if (FLignesEnRectangles && showGrid())
        PeindreLignes(e->region());
    if (FView->FController->RowCount() == 0 && !FView->FOptionsView.NoDataToDisplayInfoText.isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   FView->FOptionsView.NoDataToDisplayInfoText);
    }
}

void TGridTableWidget::focusOutEvent(QFocusEvent *e) {
    QTableView::focusOutEvent(e);
    viewport()->update();
}

void TGridTableWidget::focusInEvent(QFocusEvent *e) {
    QTableView::focusInEvent(e);
    viewport()->update();
}
