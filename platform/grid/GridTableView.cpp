#include "platform/grid/GridTableView.h"

#include "platform/grid/GridDataSource.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include "platform/DateTime.h"
#include "platform/FormatFloat.h"

namespace {

constexpr int IndicatorWidth = 22;
constexpr int GroupIndent = 16;
const char *ColumnMime = "application/x-velmor-grid-column";

Qt::Alignment ToQt(TGridAlign a) {
    switch (a) {
    case TGridAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TGridAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString ColumnTitle(const TGridColumn *c) {
    return c->Caption().isEmpty() ? c->Name() : c->Caption();
}

void DrawCheck(QPainter *p, const QRect &cell, int state, const QWidget *w) {
    QStyleOptionButton opt;
    const int s = 13;
    opt.rect = QRect(cell.center().x() - s / 2, cell.center().y() - s / 2, s, s);
    opt.state = QStyle::State_Enabled | (state == 2   ? QStyle::State_On
                                         : state == 1 ? QStyle::State_NoChange
                                                      : QStyle::State_Off);
    w->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, p, w);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Model: column 0 is the indicator, then the visible columns in display order.

class TGridModel : public QAbstractTableModel {
public:
    explicit TGridModel(TGridTableView *view) : QAbstractTableModel(view), FView(view) {}
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : FView->FController->RowCount();
    }
    int columnCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : int(FView->FModelColumns.size()) + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override {
        TGridColumn *col = FView->ModelColumn(index.column());
        const TGridRowInfo info = FView->FController->RowInfo(index.row());
        if (!col || info.Kind != TGridRowKind::Data)
            return role == Qt::DisplayRole && info.Kind == TGridRowKind::Group && index.column() == 1
                       ? QVariant(FView->FController->GroupRowText(info.Group))
                       : QVariant();
        switch (role) {
        case Qt::DisplayRole:
            return FView->CellText(info.RecordIndex, col);
        case Qt::EditRole:
            return FView->FController->Value(info.RecordIndex, col->Index());
        case Qt::TextAlignmentRole:
            return int(ToQt(col->Alignment()));
        default:
            return QVariant();
        }
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override {
        TGridColumn *col = FView->ModelColumn(index.column());
        const int record = FView->FController->RowToRecord(index.row());
        if (!col || record < 0 || role != Qt::EditRole)
            return false;
        FView->FController->SetValue(record, col->Index(), value);
        if (FView->OnEditValueChanged)
            FView->OnEditValueChanged(FView, col, record, FView->FController->Value(record, col->Index()));
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        TGridColumn *col = FView->ModelColumn(index.column());
        if (col && FView->FOptionsData.Editing && col->Editing() && !col->Properties().ReadOnly &&
            col->EditorKind() != TGridEditorKind::CheckBox && col->EditorKind() != TGridEditorKind::Image &&
            FView->FController->RowToRecord(index.row()) >= 0)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal)
            return QVariant();
        TGridColumn *col = FView->ModelColumn(section);
        if (!col)
            return QVariant();
        if (role == Qt::DisplayRole)
            return col->Caption();
        if (role == Qt::ToolTipRole && FView->FOptionsBehavior.ColumnHeaderHints &&
            !col->HeaderHint().isEmpty())
            return col->HeaderHint();
        if (role == Qt::TextAlignmentRole)
            return int(ToQt(col->HeaderAlignment()));
        return QVariant();
    }

private:
    TGridTableView *FView;
};

// ---------------------------------------------------------------------------------------------
// Delegate: every cell is painted here (focus, selection, group rows, footers, check boxes,
// find highlights, the cell-draw hook) and edited with a plain editor of its kind.

class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TGridTableView *view) : QStyledItemDelegate(view), FView(view) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        TGridDataController *dc = FView->FController;
        const int row = index.row();
        const TGridRowInfo info = dc->RowInfo(row);
        const bool focused = row == dc->FocusedRowIndex();
        const QPalette &pal = option.palette;
        const QRect r = option.rect;
        p->save();
        if (index.column() == 0) { // indicator
            p->fillRect(r, pal.color(QPalette::Button));
            if (focused) {
                p->setPen(Qt::NoPen);
                p->setBrush(pal.color(QPalette::ButtonText));
                const QPoint c = r.center();
                QPolygon tri;
                tri << QPoint(c.x() - 7, c.y() - 4) << QPoint(c.x() - 3, c.y())
                    << QPoint(c.x() - 7, c.y() + 4);
                p->drawPolygon(tri);
            }
            const TGridOptionsSelection &s = FView->FOptionsSelection;
            const bool box =
                s.CheckBoxIndicator && ((info.Kind == TGridRowKind::Data && s.CheckBoxDataRows) ||
                                        (info.Kind == TGridRowKind::Group && s.CheckBoxGroupRows));
            if (box)
                DrawCheck(p, r.adjusted(6, 0, 0, 0), dc->RowCheckState(row), FView);
            p->restore();
            return;
        }
        if (info.Kind == TGridRowKind::Group) {
            QColor bg = pal.color(QPalette::AlternateBase).darker(104);
            if (focused)
                bg = pal.color(QPalette::Highlight).lighter(170);
            p->fillRect(r, bg);
            const int x0 = r.left() + 4 + info.Level * GroupIndent;
            const QRect box(x0, r.center().y() - 5, 10, 10);
            p->setPen(pal.color(QPalette::Dark));
            p->drawRect(box);
            p->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
            if (!dc->IsGroupExpanded(info.Group))
                p->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            p->setPen(pal.color(QPalette::Text));
            p->drawText(QRect(box.right() + 8, r.top(), r.width() - (box.right() + 8 - r.left()), r.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            p->restore();
            return;
        }
        TGridColumn *col = FView->ModelColumn(index.column());
        if (info.Kind == TGridRowKind::GroupFooter) {
            p->fillRect(r, pal.color(QPalette::Window));
            if (const TGridSummaryItem *it = dc->SummaryItem(col, TGridSummaryPosition::GroupFooter)) {
                const QString t = dc->SummaryText(*it, dc->GroupSummaryValue(info.Group, *it));
                p->setPen(pal.color(QPalette::Text));
                p->drawText(r.adjusted(3, 0, -3, 0), int(ToQt(col->FooterAlignment())), t);
            }
            p->restore();
            return;
        }
        // Data cell.
        TGridCellDrawInfo d;
        d.Painter = p;
        d.Rect = r;
        d.Column = col;
        d.RecordIndex = info.RecordIndex;
        d.RowIndex = row;
        d.Focused = focused;
        d.Selected = dc->IsRecordSelected(info.RecordIndex);
        d.Text = index.data().toString();
        d.Font = option.font;
        d.Background = pal.color(QPalette::Base);
        d.TextColor = pal.color(QPalette::Text);
        const bool hasFocus = FView->Table()->hasFocus() || !FView->FOptionsSelection.HideSelection;
        if (d.Selected && hasFocus) {
            d.Background = pal.color(QPalette::Highlight).lighter(150);
        }
        if (focused && hasFocus) {
            d.Background = pal.color(QPalette::Highlight);
            d.TextColor = pal.color(QPalette::HighlightedText);
        }
        if (FView->OnCustomDrawCell)
            FView->OnCustomDrawCell(FView, d);
        if (!d.Handled) {
            p->fillRect(r, d.Background);
            p->setFont(d.Font);
            p->setPen(d.TextColor);
            const QRect tr = r.adjusted(3 + (index.column() == 1 ? info.Level * GroupIndent : 0), 0, -3, 0);
            if (col->EditorKind() == TGridEditorKind::CheckBox) {
                const QVariant v = dc->Value(info.RecordIndex, col->Index());
                if (v.isValid() && !v.isNull())
                    DrawCheck(p, r, v == col->Properties().ValueChecked ? 2 : 0, FView);
            } else if (col->EditorKind() == TGridEditorKind::Image) {
                const QVariant v = dc->Value(info.RecordIndex, col->Index());
                QImage img;
                if (v.typeId() == QMetaType::QByteArray && img.loadFromData(v.toByteArray())) {
                    const QImage scaled =
                        img.scaled(tr.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    const QPoint at = col->Properties().PictureCentered
                                          ? tr.center() - QPoint(scaled.width() / 2, scaled.height() / 2)
                                          : tr.topLeft();
                    p->drawImage(at, scaled);
                } else {
                    p->drawText(tr, Qt::AlignCenter, d.Text);
                }
            } else {
                const Qt::Alignment al = ToQt(col->Alignment());
                const QString shown = FView->FOptionsView.CellEndEllipsis
                                          ? p->fontMetrics().elidedText(d.Text, Qt::ElideRight, tr.width())
                                          : d.Text;
                if (FView->FFindPanel.HighlightSearchResults)
                    PaintHighlights(p, tr, al, shown);
                p->setPen(d.TextColor);
                p->drawText(tr, int(al), shown);
            }
        }
        p->restore();
    }

    // Yellow marks under the parts of the text that match the find words.
    void PaintHighlights(QPainter *p, const QRect &tr, Qt::Alignment al, const QString &text) const {
        const QStringList words = FView->FController->FindWords();
        if (words.isEmpty() || text.isEmpty())
            return;
        const QFontMetrics fm = p->fontMetrics();
        const int full = fm.horizontalAdvance(text);
        int x0 = tr.left();
        if (al & Qt::AlignRight)
            x0 = tr.right() - full;
        else if (al & Qt::AlignHCenter)
            x0 = tr.left() + (tr.width() - full) / 2;
        for (QString w : words) {
            if (w.size() > 1 && (w.startsWith(QLatin1Char('-')) || w.startsWith(QLatin1Char('+')))) {
                if (w.startsWith(QLatin1Char('-')))
                    continue;
                w = w.mid(1);
            }
            int at = 0;
            while ((at = text.indexOf(w, at, Qt::CaseInsensitive)) >= 0) {
                const int x = x0 + fm.horizontalAdvance(text.left(at));
                const int wd = fm.horizontalAdvance(text.mid(at, w.size()));
                p->fillRect(QRect(x, tr.top() + 2, wd, tr.height() - 4), QColor(255, 230, 80));
                at += w.size();
            }
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override {
        TGridColumn *col = FView->ModelColumn(index.column());
        if (!col)
            return nullptr;
        if (col->EditorKind() == TGridEditorKind::Date || col->EditorKind() == TGridEditorKind::Time) {
            auto *e = new QDateTimeEdit(parent);
            e->setCalendarPopup(col->EditorKind() == TGridEditorKind::Date);
            e->setDisplayFormat(col->EditorKind() == TGridEditorKind::Time ? QStringLiteral("HH:mm:ss")
                                : col->Properties().ShowTime ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                             : QStringLiteral("dd/MM/yyyy"));
            return e;
        }
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAlignment(ToQt(col->Alignment()));
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        TGridColumn *col = FView->ModelColumn(index.column());
        const QVariant v = index.data(Qt::EditRole);
        if (auto *de = qobject_cast<QDateTimeEdit *>(editor)) {
            de->setDateTime(DateTime::ToQDateTime(v.toDouble()));
            return;
        }
        auto *e = static_cast<QLineEdit *>(editor);
        if (!v.isValid() || v.isNull())
            e->clear();
        else if (col && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float))
            e->setText(col->Properties().EditFormat.isEmpty()
                           ? FloatToStr(v.toDouble())
                           : FormatFloat(col->Properties().EditFormat, v.toDouble()));
        else
            e->setText(v.toString());
        e->selectAll();
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        TGridColumn *col = FView->ModelColumn(index.column());
        if (!col)
            return;
        QVariant value;
        if (auto *de = qobject_cast<QDateTimeEdit *>(editor)) {
            value = DateTime::FromQDateTime(de->dateTime());
        } else {
            const QString t = static_cast<QLineEdit *>(editor)->text();
            switch (col->ValueType()) {
            case TGridValueType::Integer:
            case TGridValueType::LargeInt:
            case TGridValueType::Float: {
                double d = 0;
                if (t.trimmed().isEmpty())
                    value = QVariant();
                else if (TryStrToFloat(t, d))
                    value = col->ValueType() == TGridValueType::Float ? QVariant(d)
                                                                      : QVariant(qint64(std::llround(d)));
                else {
                    QMessageBox::warning(editor, QString(),
                                         QStringLiteral("Valeur numérique non valide : %1").arg(t));
                    return; // the cell keeps its value
                }
                break;
            }
            default:
                value = t;
            }
        }
        model->setData(index, value, Qt::EditRole);
    }

private:
    TGridTableView *FView;
};

// ---------------------------------------------------------------------------------------------
// Header: sort marks, the "all" check box of the indicator, filter drop-down buttons, dragging
// a column to the group-by box.

class TGridHeader : public QHeaderView {
public:
    explicit TGridHeader(TGridTableView *view) : QHeaderView(Qt::Horizontal), FView(view) {
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    QRect FilterButtonRect(const QRect &section) const {
        return QRect(section.right() - 16, section.top() + (section.height() - 14) / 2, 14, 14);
    }
    bool HasFilterButton(TGridColumn *c) const {
        return c && c->Filtering() && FView->FOptionsCustomize.ColumnFiltering;
    }
    void paintSection(QPainter *p, const QRect &rect, int logical) const override {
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
            for (const TGridFilterCriterion &f : FView->FController->FilterCriteria())
                active |= f.Column == c;
            p->setPen(active ? QColor(30, 90, 200) : palette().color(QPalette::Mid));
            p->setBrush(active ? QColor(30, 90, 200) : Qt::NoBrush);
            QPolygon tri;
            tri << QPoint(b.left() + 3, b.top() + 5) << QPoint(b.right() - 3, b.top() + 5)
                << QPoint(b.center().x(), b.bottom() - 4);
            p->drawPolygon(tri);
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
    void mousePressEvent(QMouseEvent *e) override {
        const int logical = logicalIndexAt(e->pos());
        FPressPos = e->pos();
        FPressLogical = logical;
        FDragStarted = false;
        if (e->button() == Qt::LeftButton) {
            TGridColumn *c = FView->ModelColumn(logical);
            if (logical == 0 && FView->FOptionsSelection.CheckBoxIndicator &&
                FView->FOptionsSelection.CheckBoxColumnHeader) {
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
    void mouseMoveEvent(QMouseEvent *e) override {
        TGridColumn *c = FView->ModelColumn(FPressLogical);
        if ((e->buttons() & Qt::LeftButton) && c && !FDragStarted &&
            FView->FOptionsCustomize.ColumnGrouping && c->Grouping() &&
            std::abs(e->pos().y() - FPressPos.y()) > height()) {
            FDragStarted = true;
            auto *drag = new QDrag(this);
            auto *mime = new QMimeData;
            mime->setData(ColumnMime, QByteArray::number(c->Index()));
            drag->setMimeData(mime);
            drag->exec(Qt::MoveAction);
            FPressLogical = -1;
            return;
        }
        QHeaderView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        const int logical = logicalIndexAt(e->pos());
        const bool click =
            !FDragStarted && logical == FPressLogical && (e->pos() - FPressPos).manhattanLength() < 4;
        QHeaderView::mouseReleaseEvent(e);
        TGridColumn *c = FView->ModelColumn(logical);
        if (click && c && e->button() == Qt::LeftButton && c->Sorting() &&
            FView->FOptionsCustomize.ColumnSorting) {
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

private:
    TGridTableView *FView;
    QPoint FPressPos;
    int FPressLogical = -1;
    bool FDragStarted = false;
};

// ---------------------------------------------------------------------------------------------
// The inner table: focus kept in the controller, wheel moves the focused row, keys and mouse
// map onto the grid's behaviour.

class TGridTableWidget : public QTableView {
public:
    explicit TGridTableWidget(TGridTableView *view) : QTableView(view), FView(view) {}

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        return QTableView::moveCursor(action, modifiers);
    }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override {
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
    void wheelEvent(QWheelEvent *e) override {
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
    void keyPressEvent(QKeyEvent *e) override {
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
        QTableView::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override {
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
                const bool box =
                    (info.Kind == TGridRowKind::Data && FView->FOptionsSelection.CheckBoxDataRows) ||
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
                FView->FOptionsData.Editing && col->Editing() && !col->Properties().ReadOnly) {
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
    void mouseDoubleClickEvent(QMouseEvent *e) override {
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
    bool viewportEvent(QEvent *e) override {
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
    void paintEvent(QPaintEvent *e) override {
        QTableView::paintEvent(e);
        if (FView->FController->RowCount() == 0 && !FView->FOptionsView.NoDataToDisplayInfoText.isEmpty()) {
            QPainter p(viewport());
            p.setPen(palette().color(QPalette::PlaceholderText));
            p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                       FView->FOptionsView.NoDataToDisplayInfoText);
        }
    }
    void focusOutEvent(QFocusEvent *e) override {
        QTableView::focusOutEvent(e);
        viewport()->update();
    }
    void focusInEvent(QFocusEvent *e) override {
        QTableView::focusInEvent(e);
        viewport()->update();
    }

private:
    TGridTableView *FView;
};

// ---------------------------------------------------------------------------------------------
// Footer: the summaries under their columns.

class TGridFooter : public QWidget {
public:
    explicit TGridFooter(TGridTableView *view) : QWidget(view), FView(view) { setFixedHeight(22); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QTableView *t = FView->FTable;
        const int x0 = t->viewport()->mapTo(FView, QPoint(0, 0)).x() - pos().x();
        TGridDataController *dc = FView->FController;
        for (const TGridSummaryItem &item : dc->FooterSummaryItems()) {
            const int mc = FView->ModelColumnOf(item.Column);
            if (mc < 0)
                continue;
            const int x = x0 + t->columnViewportPosition(mc);
            const QRect r(x + 3, 2, t->columnWidth(mc) - 6, height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(-2, 0, 1, -1));
            p.setPen(palette().color(QPalette::Text));
            p.drawText(r, int(ToQt(item.Column->FooterAlignment())) | Qt::AlignVCenter,
                       dc->SummaryText(item, dc->FooterSummaryValue(item)));
        }
    }

private:
    TGridTableView *FView;
};

// ---------------------------------------------------------------------------------------------
// Group-by box: drop a column header here to group by it; the grouped columns show as buttons
// (click: sort order of the group; x: ungroup).

class TGridGroupByBox : public QWidget {
public:
    explicit TGridGroupByBox(TGridTableView *view) : QWidget(view), FView(view) {
        setAcceptDrops(true);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(6, 4, 6, 4);
        l->setSpacing(4);
        FCustomize = new QToolButton(this);
        FCustomize->setText(QStringLiteral("☰"));
        FCustomize->setToolTip(QStringLiteral("Choisir les colonnes"));
        FCustomize->setAutoRaise(true);
        QObject::connect(FCustomize, &QToolButton::clicked, this,
                         [this] { FView->ShowColumnCustomization(); });
        l->addWidget(FCustomize);
        FInfo = new QLabel(
            QStringLiteral("Faites glisser un en-tête de colonne ici pour grouper par cette colonne"), this);
        FInfo->setForegroundRole(QPalette::PlaceholderText);
        l->addWidget(FInfo);
        l->addStretch(1);
    }
    void Refresh() {
        auto *l = static_cast<QHBoxLayout *>(layout());
        for (QWidget *b : FButtons)
            delete b;
        FButtons.clear();
        FCustomize->setVisible(FView->FOptionsCustomize.ColumnsQuickCustomization);
        const auto cols = FView->FController->GroupedColumns();
        FInfo->setVisible(cols.empty());
        int at = 2;
        for (TGridColumn *c : cols) {
            auto *b = new QToolButton(this);
            const QString arrow =
                c->SortOrder() == TGridSortOrder::Descending ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
            b->setText(ColumnTitle(c) + arrow + QStringLiteral("   ✕"));
            b->setToolTip(QStringLiteral("Clic : ordre du groupe ; clic droit : dégrouper"));
            b->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(b, &QToolButton::clicked, this, [this, c, b] {
                const QPoint p = b->mapFromGlobal(QCursor::pos());
                if (p.x() > b->width() - 18)
                    FView->FController->Ungroup(c);
                else
                    c->SetSortOrder(c->SortOrder() == TGridSortOrder::Descending
                                        ? TGridSortOrder::Ascending
                                        : TGridSortOrder::Descending);
            });
            QObject::connect(b, &QToolButton::customContextMenuRequested, this,
                             [this, c] { FView->FController->Ungroup(c); });
            l->insertWidget(at++, b);
            FButtons.push_back(b);
        }
    }

protected:
    void dragEnterEvent(QDragEnterEvent *e) override {
        if (e->mimeData()->hasFormat(ColumnMime))
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent *e) override {
        const int idx = e->mimeData()->data(ColumnMime).toInt();
        if (idx >= 0 && idx < FView->ColumnCount()) {
            FView->FController->GroupBy(FView->Columns(idx));
            e->acceptProposedAction();
        }
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window).darker(103));
    }

private:
    TGridTableView *FView;
    QToolButton *FCustomize;
    QLabel *FInfo;
    std::vector<QWidget *> FButtons;
};

// ---------------------------------------------------------------------------------------------
// Find panel: hidden until opened (Ctrl+F); the text filters the rows and its matches are
// highlighted.

class TGridFindPanel : public QWidget {
public:
    explicit TGridFindPanel(TGridTableView *view) : QWidget(view), FView(view) {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(6, 3, 6, 3);
        auto *close = new QToolButton(this);
        close->setText(QStringLiteral("✕"));
        close->setAutoRaise(true);
        l->addWidget(close);
        FEdit = new QLineEdit(this);
        FEdit->setClearButtonEnabled(true);
        l->addWidget(FEdit, 1);
        auto *find = new QToolButton(this);
        find->setText(QStringLiteral("Rechercher"));
        auto *clear = new QToolButton(this);
        clear->setText(QStringLiteral("Effacer"));
        l->addWidget(find);
        l->addWidget(clear);
        FTimer.setSingleShot(true);
        FTimer.setInterval(300);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Apply(); });
        QObject::connect(FEdit, &QLineEdit::textEdited, this, [this] { FTimer.start(); });
        QObject::connect(FEdit, &QLineEdit::returnPressed, this, [this] { Apply(); });
        QObject::connect(find, &QToolButton::clicked, this, [this] { Apply(); });
        QObject::connect(clear, &QToolButton::clicked, this, [this] {
            FEdit->clear();
            Apply();
        });
        QObject::connect(close, &QToolButton::clicked, this, [this] { FView->HideFindPanel(); });
        FEdit->installEventFilter(this);
    }
    void Apply() {
        FTimer.stop();
        FView->FController->SetFindUseExtendedSyntax(FView->FFindPanel.UseExtendedSyntax);
        FView->FController->SetFindText(FEdit->text());
    }
    QLineEdit *FEdit;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == FEdit && e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Escape) {
                FView->HideFindPanel();
                return true;
            }
            if (k->key() == Qt::Key_Down) {
                FView->FTable->setFocus();
                return true;
            }
        }
        return QWidget::eventFilter(o, e);
    }

private:
    TGridTableView *FView;
    QTimer FTimer;
};

// ---------------------------------------------------------------------------------------------
// Filter box: the active criteria as text, a check box to switch them off and a clear button.

class TGridFilterBox : public QWidget {
public:
    explicit TGridFilterBox(TGridTableView *view) : QWidget(view), FView(view) {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(6, 2, 6, 2);
        auto *clear = new QToolButton(this);
        clear->setText(QStringLiteral("✕"));
        clear->setAutoRaise(true);
        clear->setToolTip(QStringLiteral("Effacer le filtre"));
        FActive = new QCheckBox(this);
        FText = new QLabel(this);
        l->addWidget(clear);
        l->addWidget(FActive);
        l->addWidget(FText, 1);
        QObject::connect(clear, &QToolButton::clicked, this, [this] { FView->FController->ClearFilter(); });
        QObject::connect(FActive, &QCheckBox::toggled, this,
                         [this](bool on) { FView->FController->SetFilterActive(on); });
    }
    void Refresh() {
        TGridDataController *dc = FView->FController;
        setVisible(!dc->FilterCriteria().isEmpty());
        FActive->blockSignals(true);
        FActive->setChecked(dc->FilterActive());
        FActive->blockSignals(false);
        FText->setText(dc->FilterText());
    }

private:
    TGridTableView *FView;
    QCheckBox *FActive;
    QLabel *FText;
};

// ---------------------------------------------------------------------------------------------
// Navigator: move, append, delete, edit, post, cancel, refresh, and the info panel.

class TGridNavigator : public QWidget {
public:
    explicit TGridNavigator(TGridTableView *view) : QWidget(view), FView(view) {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(2, 1, 2, 1);
        l->setSpacing(1);
        static const QStyle::StandardPixmap icons[13] = {
            QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
            QStyle::SP_ArrowLeft,         QStyle::SP_ArrowRight,
            QStyle::SP_MediaSeekForward,  QStyle::SP_MediaSkipForward,
            QStyle::SP_FileIcon,          QStyle::SP_FileDialogNewFolder,
            QStyle::SP_TrashIcon,         QStyle::SP_FileDialogDetailedView,
            QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton,
            QStyle::SP_BrowserReload};
        static const char *hints[13] = {
            "Premier", "Page précédente", "Précédent", "Suivant", "Page suivante", "Dernier",   "Insérer",
            "Ajouter", "Supprimer",       "Modifier",  "Valider", "Annuler",       "Actualiser"};
        for (int i = 0; i < 13; ++i) {
            auto *b = new QToolButton(this);
            b->setIcon(style()->standardIcon(icons[i]));
            b->setProperty("hintText", QString::fromUtf8(hints[i]));
            b->setAutoRaise(true);
            QObject::connect(b, &QToolButton::clicked, this, [this, i] { FView->NavigatorAction(i); });
            l->addWidget(b);
            FButtons[i] = b;
        }
        FInfo = new QLabel(this);
        FInfo->setContentsMargins(8, 0, 8, 0);
        l->addWidget(FInfo);
        l->addStretch(1);
    }
    void Refresh() {
        const TGridNavigatorOptions &o = FView->FNavigator;
        TGridDataSource *src = FView->FController->CustomDataSource();
        for (int i = 0; i < 13; ++i) {
            FButtons[i]->setVisible(o.ButtonVisible[i]);
            FButtons[i]->setToolTip(FView->FOptionsBehavior.NavigatorHints
                                        ? FButtons[i]->property("hintText").toString()
                                        : QString());
        }
        const bool modify = src && src->CanAppendDelete();
        FButtons[6]->setEnabled(modify && FView->FOptionsData.Inserting);
        FButtons[7]->setEnabled(modify && FView->FOptionsData.Appending);
        FButtons[8]->setEnabled(modify && FView->FOptionsData.Deleting && FView->FocusedRecordIndex() >= 0);
        FInfo->setVisible(o.InfoPanelVisible);
        TGridDataController *dc = FView->FController;
        const int record = dc->FocusedRecordIndex();
        int pos = 0;
        if (record >= 0) {
            // The focused record's place among the displayed records.
            int n = 0;
            for (int r = 0; r <= dc->FocusedRowIndex(); ++r)
                if (dc->RowInfo(r).Kind == TGridRowKind::Data)
                    ++n;
            pos =
                dc->CustomDataSource() && dc->RowCount() == dc->RecordCount() && dc->GroupedColumns().empty()
                    ? dc->FocusedRowIndex() + 1
                    : n;
        }
        QString t = o.InfoPanelDisplayMask;
        t.replace(QStringLiteral("[RecordIndex]"), QString::number(pos));
        t.replace(QStringLiteral("[RecordCount]"), QString::number(dc->FilteredRecordCount()));
        FInfo->setText(t);
    }

private:
    TGridTableView *FView;
    QToolButton *FButtons[13];
    QLabel *FInfo;
};

// ---------------------------------------------------------------------------------------------
// The view

TGridTableView::TGridTableView(QWidget *parent) : QWidget(parent), FController(new TGridDataController) {
    FController->SetOwnerView(this);
    FGroupBox = new TGridGroupByBox(this);
    FFindPanelWidget = new TGridFindPanel(this);
    FFindPanelWidget->hide();
    FTable = new TGridTableWidget(this);
    FHeader = new TGridHeader(this);
    FTable->setHorizontalHeader(FHeader);
    FModel = new TGridModel(this);
    FTable->setModel(FModel);
    FTable->setItemDelegate(new TGridDelegate(this));
    FTable->setSelectionMode(QAbstractItemView::NoSelection);
    FTable->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::SelectedClicked);
    FTable->verticalHeader()->hide();
    FTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 6);
    FTable->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    FTable->setWordWrap(false);
    FFooter = new TGridFooter(this);
    FFilterBox = new TGridFilterBox(this);
    FNavigatorWidget = new TGridNavigator(this);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(FGroupBox);
    l->addWidget(FFindPanelWidget);
    l->addWidget(FTable, 1);
    l->addWidget(FFooter);
    l->addWidget(FFilterBox);
    l->addWidget(FNavigatorWidget);

    QObject::connect(FHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (FSyncing)
            return;
        if (TGridColumn *c = ModelColumn(logical)) {
            ++FSyncing;
            c->SetWidth(size);
            --FSyncing;
        }
        FFooter->update();
    });
    QObject::connect(FTable->horizontalScrollBar(), &QScrollBar::valueChanged, FFooter,
                     [this] { FFooter->update(); });
    FHeader->setSectionsMovable(true);
    QObject::connect(FHeader, &QHeaderView::sectionMoved, this,
                     [this](int logical, int oldVisual, int newVisual) {
                         if (FSyncing)
                             return;
                         TGridColumn *c = ModelColumn(logical);
                         ++FSyncing;
                         FHeader->moveSection(newVisual, oldVisual); // the model order is the display order
                         --FSyncing;
                         if (!c || newVisual == 0 || !FOptionsCustomize.ColumnMoving)
                             return;
                         TGridColumn *target = ModelColumn(FHeader->logicalIndex(newVisual));
                         FController->MoveColumn(c, target ? target->Position() : c->Position());
                     });

    FController->OnColumnsChanged = [this] { ColumnsChanged(); };
    FController->OnLayoutChanged = [this] { RowsChanged(); };
    FController->OnFocusChanged = [this](int p, int n) { FocusChanged(p, n); };
    FController->OnSelectionChanged = [this] {
        FTable->viewport()->update();
        FHeader->viewport()->update();
        FFooter->update();
    };
    FController->OnDataValueChanged = [this] { FFooter->update(); };
    OptionsChanged();
}

TGridTableView::~TGridTableView() {
    FController->OnColumnsChanged = nullptr;
    FController->OnLayoutChanged = nullptr;
    FController->OnFocusChanged = nullptr;
    FController->OnSelectionChanged = nullptr;
    FController->OnDataValueChanged = nullptr;
    // The inner widgets still read columns while they go: they go first.
    FModelColumns.clear();
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete FController;
}

QTableView *TGridTableView::Table() const {
    return FTable;
}

TGridColumn *TGridTableView::CreateColumn() {
    return FController->CreateColumn();
}

TGridColumn *TGridTableView::FindColumn(const QString &name) const {
    for (int i = 0; i < ColumnCount(); ++i) {
        TGridColumn *c = Columns(i);
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0 ||
            c->Caption().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

TGridColumn *TGridTableView::ModelColumn(int mc) const {
    return mc >= 1 && mc <= int(FModelColumns.size()) ? FModelColumns[mc - 1] : nullptr;
}

int TGridTableView::ModelColumnOf(const TGridColumn *column) const {
    for (size_t i = 0; i < FModelColumns.size(); ++i)
        if (FModelColumns[i] == column)
            return int(i) + 1;
    return -1;
}

std::vector<TGridColumn *> TGridTableView::VisibleColumns() const {
    return FModelColumns;
}

QString TGridTableView::CellText(int record, TGridColumn *column) const {
    if (!column)
        return QString();
    QString t = FController->DisplayText(record, column->Index());
    if (OnGetDisplayText)
        OnGetDisplayText(const_cast<TGridTableView *>(this), column, record, t);
    return t;
}

void TGridTableView::OptionsChanged() {
    TGridControllerOptions &o = FController->Options();
    o.GroupFooters = FOptionsView.GroupFooters;
    o.MultiSelect = FOptionsSelection.MultiSelect;
    FController->SetFindUseExtendedSyntax(FFindPanel.UseExtendedSyntax);
    FFindPanelWidget->FEdit->setPlaceholderText(FFindPanel.InfoText);
    FTable->setShowGrid(FOptionsView.GridLines);
    FTable->setTextElideMode(FOptionsView.CellEndEllipsis ? Qt::ElideRight : Qt::ElideNone);
    FHeader->setTextElideMode(FOptionsView.HeaderEndEllipsis ? Qt::ElideRight : Qt::ElideNone);
    ColumnsChanged();
}

void TGridTableView::UpdatePanels() {
    FGroupBox->setVisible(FOptionsView.GroupByBox);
    FGroupBox->Refresh();
    FFooter->setVisible(FOptionsView.Footer);
    FFooter->update();
    FFilterBox->Refresh();
    FNavigatorWidget->setVisible(FNavigator.Visible);
    FNavigatorWidget->Refresh();
}

void TGridTableView::ColumnsChanged() {
    if (FSyncing)
        return;
    std::vector<TGridColumn *> cols;
    for (TGridColumn *c : FController->ColumnsByPosition())
        if (c->Visible() && c->GroupIndex() < 0) // a grouped column shows in its group rows
            cols.push_back(c);
    ++FSyncing;
    if (cols != FModelColumns) {
        const int hscroll = FTable->horizontalScrollBar()->value();
        FModelColumns = cols;
        FModel->Reset();
        SyncCurrentIndex();
        FTable->horizontalScrollBar()->setValue(hscroll);
        for (int r = 0; r < FController->RowCount(); ++r) // spans go with a reset
            if (FController->RowInfo(r).Kind == TGridRowKind::Group)
                FTable->setSpan(r, 1, 1, int(FModelColumns.size()));
    } else {
        emit FModel->headerDataChanged(Qt::Horizontal, 0, int(cols.size()));
        FTable->viewport()->update();
    }
    FTable->setColumnHidden(0, !FOptionsView.Indicator && !FOptionsSelection.CheckBoxIndicator);
    FTable->setColumnWidth(0, FOptionsSelection.CheckBoxIndicator ? IndicatorWidth + 12 : IndicatorWidth);
    for (size_t i = 0; i < cols.size(); ++i)
        if (FTable->columnWidth(int(i) + 1) != cols[i]->Width())
            FTable->setColumnWidth(int(i) + 1, cols[i]->Width());
    --FSyncing;
    FHeader->viewport()->update();
    UpdatePanels();
}

void TGridTableView::RowsChanged() {
    ColumnsChanged();
    ++FSyncing;
    FModel->Reset();
    FTable->clearSpans();
    if (!FController->GroupedColumns().empty())
        for (int r = 0; r < FController->RowCount(); ++r)
            if (FController->RowInfo(r).Kind == TGridRowKind::Group)
                FTable->setSpan(r, 1, 1, int(FModelColumns.size()));
    --FSyncing;
    SyncCurrentIndex();
    FHeader->viewport()->update();
    UpdatePanels();
}

void TGridTableView::SyncCurrentIndex() {
    const int row = FController->FocusedRowIndex();
    ++FSyncing;
    if (row < 0) {
        FTable->setCurrentIndex(QModelIndex());
    } else {
        int col = FTable->currentIndex().isValid() ? FTable->currentIndex().column() : 1;
        col = std::clamp(col, 1, std::max(1, int(FModelColumns.size())));
        FTable->setCurrentIndex(FModel->index(row, col));
    }
    --FSyncing;
    FTable->viewport()->update();
}

void TGridTableView::FocusChanged(int, int newRow) {
    SyncCurrentIndex();
    if (newRow >= 0 && !FSyncing)
        FTable->scrollTo(FModel->index(newRow, std::max(1, FTable->currentIndex().column())));
    const int record = FController->FocusedRecordIndex();
    if (record != FLastFocusedRecord) {
        const int prev = FLastFocusedRecord;
        FLastFocusedRecord = record;
        if (OnFocusedRecordChanged)
            OnFocusedRecordChanged(this, prev, record);
    }
    FNavigatorWidget->Refresh();
}

void TGridTableView::SetFocusedRecordIndex(int record) {
    FController->SetFocusedRecordIndex(record);
}

TGridColumn *TGridTableView::FocusedColumn() const {
    return ModelColumn(FTable->currentIndex().column());
}

void TGridTableView::SetFocusedColumn(TGridColumn *column) {
    const int mc = ModelColumnOf(column);
    const int row = FController->FocusedRowIndex();
    if (mc > 0 && row >= 0)
        FTable->setCurrentIndex(FModel->index(row, mc));
}

bool TGridTableView::FocusRecordByKey(TGridColumn *column, const QVariant &value) {
    if (!column || !value.isValid() || value.isNull())
        return false;
    const int item = column->Index();
    for (int r = 0; r < FController->RecordCount(); ++r)
        if (GridCompareValues(FController->Value(r, item), value) == 0) {
            const int row = FController->RecordToRow(r, true);
            if (row < 0)
                return false; // filtered out
            FController->SetFocusedRowIndex(row);
            MakeFocusedRowVisible();
            return true;
        }
    return false;
}

void TGridTableView::MakeFocusedRowVisible() {
    const int row = FController->FocusedRowIndex();
    if (row >= 0)
        FTable->scrollTo(FModel->index(row, std::max(1, FTable->currentIndex().column())));
}

void TGridTableView::ShowFindPanel() {
    FFindPanelWidget->FEdit->setText(FController->FindText());
    FFindPanelWidget->show();
    FFindPanelWidget->FEdit->setFocus();
    FFindPanelWidget->FEdit->selectAll();
}

void TGridTableView::HideFindPanel() {
    FFindPanelWidget->FEdit->clear();
    FFindPanelWidget->Apply();
    FFindPanelWidget->hide();
    FTable->setFocus();
}

bool TGridTableView::FindPanelVisible() const {
    return FFindPanelWidget->isVisible();
}

void TGridTableView::ApplyBestFit(TGridColumn *column) {
    if (FBestFitLock > 0) {
        if (!column)
            FBestFitAll = true;
        else if (std::find(FBestFitPending.begin(), FBestFitPending.end(), column) == FBestFitPending.end())
            FBestFitPending.push_back(column);
        return;
    }
    DoBestFit(column ? std::vector<TGridColumn *>{column} : FModelColumns);
}

void TGridTableView::BeginBestFitUpdate() {
    ++FBestFitLock;
}

void TGridTableView::EndBestFitUpdate() {
    if (FBestFitLock == 0 || --FBestFitLock > 0)
        return;
    std::vector<TGridColumn *> cols = FBestFitAll ? FModelColumns : FBestFitPending;
    FBestFitAll = false;
    FBestFitPending.clear();
    if (!cols.empty())
        DoBestFit(cols);
}

void TGridTableView::DoBestFit(const std::vector<TGridColumn *> &cols) {
    const QFontMetrics fm = FTable->fontMetrics();
    QFont bold = FHeader->font();
    const QFontMetrics hm(bold);
    const int rows = std::min(FController->RowCount(), 1000); // the first rows speak for the column
    for (TGridColumn *c : cols) {
        int w = hm.horizontalAdvance(c->Caption()) + 34;
        for (int r = 0; r < rows; ++r) {
            const int record = FController->RowToRecord(r);
            if (record >= 0)
                w = std::max(w, fm.horizontalAdvance(CellText(record, c)) + 12);
        }
        c->SetWidth(std::min(w, 600));
    }
}

void TGridTableView::ShowColumnCustomization() {
    QMenu menu(this);
    for (TGridColumn *c : FController->ColumnsByPosition()) {
        if (!c->VisibleForCustomization())
            continue;
        QAction *a = menu.addAction(ColumnTitle(c));
        a->setCheckable(true);
        a->setChecked(c->Visible());
        a->setEnabled(FOptionsCustomize.ColumnHiding);
        QObject::connect(a, &QAction::toggled, this, [c](bool on) { c->SetVisible(on); });
    }
    menu.exec(QCursor::pos());
}

void TGridTableView::HeaderFilterMenu(TGridColumn *column, const QPoint &globalPos) {
    // The column's distinct values among the records (first 100,000 for huge results).
    std::vector<QVariant> values;
    const int n = std::min(FController->RecordCount(), 100000);
    const int item = column->Index();
    for (int r = 0; r < n; ++r)
        values.push_back(FController->Value(r, item));
    std::sort(values.begin(), values.end(),
              [](const QVariant &a, const QVariant &b) { return GridCompareValues(a, b) < 0; });
    values.erase(
        std::unique(values.begin(), values.end(),
                    [](const QVariant &a, const QVariant &b) { return GridCompareValues(a, b) == 0; }),
        values.end());
    QVariantList current;
    for (const TGridFilterCriterion &f : FController->FilterCriteria())
        if (f.Column == column)
            current = f.Operator == TGridFilterOperator::InList ? f.Values : QVariantList{f.Value};
    QMenu menu(this);
    QAction *all = menu.addAction(QStringLiteral("(Tous)"));
    menu.addSeparator();
    std::vector<std::pair<QAction *, QVariant>> items;
    for (const QVariant &v : values) {
        const QString t = column->FormatValue(v);
        QAction *a = menu.addAction(t.isEmpty() ? QStringLiteral("(Vides)") : t);
        a->setCheckable(true);
        for (const QVariant &c : current)
            if (GridCompareValues(c, v) == 0)
                a->setChecked(true);
        items.emplace_back(a, v);
        if (items.size() >= 500)
            break;
    }
    QObject::connect(all, &QAction::triggered, this, [this, column] { FController->RemoveFilter(column); });
    QAction *chosen = menu.exec(globalPos);
    if (!chosen || chosen == all)
        return;
    QVariantList selected;
    for (auto &[a, v] : items)
        if (a->isChecked())
            selected << v;
    if (selected.isEmpty()) {
        FController->RemoveFilter(column);
        return;
    }
    TGridFilterCriterion c;
    c.Column = column;
    c.Operator = TGridFilterOperator::InList;
    c.Values = selected;
    FController->AddFilter(c);
}

void TGridTableView::NavigatorAction(int button) {
    TGridDataController *dc = FController;
    const int rows = dc->RowCount();
    const int page = std::max(1, FTable->viewport()->height() /
                                     std::max(1, FTable->verticalHeader()->defaultSectionSize()));
    const int cur = dc->FocusedRowIndex();
    switch (button) {
    case 0:
        dc->SetFocusedRowIndex(0);
        break;
    case 1:
        dc->SetFocusedRowIndex(std::max(0, cur - page));
        break;
    case 2:
        dc->SetFocusedRowIndex(std::max(0, cur - 1));
        break;
    case 3:
        dc->SetFocusedRowIndex(std::min(rows - 1, cur + 1));
        break;
    case 4:
        dc->SetFocusedRowIndex(std::min(rows - 1, cur + page));
        break;
    case 5:
        dc->SetFocusedRowIndex(rows - 1);
        break;
    case 6:
    case 7:
        if (dc->CustomDataSource() && dc->CustomDataSource()->CanAppendDelete()) {
            dc->CustomDataSource()->AppendRecord();
            dc->CustomDataSource()->DataChanged();
            dc->SetFocusedRowIndex(dc->RowCount() - 1);
        }
        break;
    case 8: {
        const int record = dc->FocusedRecordIndex();
        if (record < 0 || !dc->CustomDataSource() || !dc->CustomDataSource()->CanAppendDelete())
            break;
        if (FNavigator.ConfirmDelete &&
            QMessageBox::question(this, QString(), QStringLiteral("Supprimer l'enregistrement ?")) !=
                QMessageBox::Yes)
            break;
        dc->CustomDataSource()->DeleteRecord(record);
        dc->CustomDataSource()->DataChanged();
        break;
    }
    case 9:
        FTable->edit(FTable->currentIndex());
        break;
    case 10:
        // Leaving the open editor commits its value.
        if (QWidget *ed = QApplication::focusWidget(); ed && ed != FTable && FTable->isAncestorOf(ed))
            FTable->setFocus();
        break;
    case 11:
        // Closing the open editor without committing it.
        if (QWidget *ed = QApplication::focusWidget(); ed && ed != FTable && FTable->isAncestorOf(ed)) {
            emit FTable->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
            FTable->setFocus();
        }
        break;
    case 12:
        if (OnNavigatorRefresh)
            OnNavigatorRefresh(this);
        else if (dc->CustomDataSource())
            dc->CustomDataSource()->DataChanged();
        break;
    default:
        break;
    }
}

void TGridTableView::BeginUpdate() {
    FController->BeginUpdate();
}

void TGridTableView::EndUpdate() {
    FController->EndUpdate();
}

void TGridTableView::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    UpdatePanels();
}
