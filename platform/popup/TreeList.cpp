/*
 * Extends QTreeWidget with batched loading, proportional columns, pointer tracking and a typed
 * search on one column. Between BeginUpdate and EndUpdate new top-level nodes wait in
 * FPendingRoots, outside the widget, while children attach to their parent at once; RootCount and
 * Root present both sets as one sequence. Column widths are kept as given in FWidths, and
 * FitColumns derives the real widths from them on each resize. The search gathers keys in
 * FSearchText and hands the match to ShowNode.
 */
#include "platform/popup/TreeList.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <algorithm>

TKvTreeList::TKvTreeList(QWidget *parent) : QTreeWidget(parent) {
    // QTreeWidget starts with one column; from zero, the first AddColumn answers 0 and the indexes
    // match those of FWidths.
    setColumnCount(0);
    // Lets the view measure a single row instead of all of them, which holds only while rows have
    // the same height.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int TKvTreeList::AddColumn(const QString &ACaption, int AWidth) {
    const int index = columnCount();
    setColumnCount(index + 1);
    QTreeWidgetItem *h = headerItem();
    h->setText(index, ACaption);
    h->setTextAlignment(index, Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(index, AWidth);
    FWidths.push_back(AWidth);
    FitColumns();
    return index;
}

TKvTreeNode *TKvTreeList::AddNode(TKvTreeNode *AParent) {
    if (AParent) {
        auto *child = new QTreeWidgetItem(AParent);
        // Check groups for the whole tree take precedence over a mark on the parent.
        if (FCheckGroups)
            MarkCheckGroupNode(child);
        else if (IsNodeCheckGroup(AParent)) {
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            // The flag alone shows no box: Qt draws one once the item has a check state.
            child->setCheckState(0, Qt::Unchecked);
        }
        return child;
    }
    auto *node = new QTreeWidgetItem;
    if (FCheckGroups)
        MarkCheckGroupNode(node);
    if (FUpdate > 0)
        FPendingRoots.append(node);
    else
        addTopLevelItem(node);
    return node;
}

void TKvTreeList::Clear() {
    // The drag pointers refer to nodes about to be deleted, so they are dropped first.
    FDragNode = nullptr;
    FDropTarget = nullptr;
    qDeleteAll(FPendingRoots);
    FPendingRoots.clear();
    clear();
}

void TKvTreeList::BeginUpdate() {
    if (FUpdate++ == 0)
        setUpdatesEnabled(false);
}

void TKvTreeList::EndUpdate() {
    // Brackets nest: after two BeginUpdate calls the first EndUpdate only lowers the count to 1,
    // and the second adds the nodes. A surplus call does nothing.
    if (FUpdate == 0 || --FUpdate > 0)
        return;
    if (!FPendingRoots.isEmpty()) {
        addTopLevelItems(FPendingRoots);
        // The widget now owns the nodes, so the list is emptied without deleting them.
        FPendingRoots.clear();
    }
    setUpdatesEnabled(true);
}

int TKvTreeList::RootCount() const {
    return topLevelItemCount() + int(FPendingRoots.size());
}

TKvTreeNode *TKvTreeList::Root(int i) const {
    const int n = topLevelItemCount();
    // Pending nodes follow those in the widget: with 3 added and 2 pending, Root(4) is pending
    // node 1. An index past the end gives null.
    return i < n ? topLevelItem(i) : FPendingRoots.value(i - n);
}

void TKvTreeList::SetFocusedNode(TKvTreeNode *ANode) {
    setCurrentItem(ANode);
}

void TKvTreeList::ShowNode(TKvTreeNode *ANode) {
    if (!ANode)
        return;
    for (QTreeWidgetItem *p = ANode->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(ANode);
    ANode->setSelected(true);
    scrollToItem(ANode);
}

TKvTreeNode *TKvTreeList::VisibleNodeFrom(TKvTreeNode *ANode, int ADelta) const {
    TKvTreeNode *node = ANode;
    // The sign of ADelta decides which loop runs; zero returns the node itself and null stays
    // null.
    for (; node && ADelta > 0; --ADelta) {
        TKvTreeNode *next = itemBelow(node);
        if (!next)
            break;
        node = next;
    }
    for (; node && ADelta < 0; ++ADelta) {
        TKvTreeNode *prev = itemAbove(node);
        if (!prev)
            break;
        node = prev;
    }
    return node;
}

TKvTreeHit TKvTreeList::HitAt(const QPoint &APos) const {
    const QModelIndex index = indexAt(APos);
    if (!index.isValid())
        return TKvTreeHit::Nowhere;
    // Left of the first column's cell lie the indent and the expand button.
    const QRect cell = visualRect(index.siblingAtColumn(0));
    // A column shown after the first has no indent, so a hit there counts as a cell wherever
    // column 0 has been moved.
    if (APos.x() >= cell.left() || header()->visualIndex(index.column()) > 0)
        return TKvTreeHit::Cell;
    // The button fills the last indent step before the cell. With the cell at 40 and an
    // indentation of 20, x from 20 to 39 is the button if the node has children; anything further
    // left is indent.
    const int buttonLeft = cell.left() - indentation();
    QTreeWidgetItem *node = itemFromIndex(index);
    const bool button = node && node->childCount() > 0 && APos.x() >= buttonLeft;
    return button ? TKvTreeHit::ExpandButton : TKvTreeHit::Indent;
}

QRect TKvTreeList::NodeRect(TKvTreeNode *ANode) const {
    QRect r = visualItemRect(ANode);
    // Widened to the whole viewport, so the indent and the space after the last column belong to
    // the node too.
    r.setLeft(0);
    r.setRight(viewport()->width());
    return r;
}

void TKvTreeList::SetFocusFollowsPointer(bool v) {
    FFollow = v;
    // Without tracking, moves arrive only while a button is held. Turning the option off leaves
    // tracking as it is, since something else may rely on it.
    setMouseTracking(v || hasMouseTracking());
}

void TKvTreeList::mouseMoveEvent(QMouseEvent *e) {
    if (FFollow)
        if (TKvTreeNode *node = itemAt(e->position().toPoint()); node && node != currentItem())
            setCurrentItem(node);
    QTreeWidget::mouseMoveEvent(e);
}

void TKvTreeList::mouseReleaseEvent(QMouseEvent *e) {
    // The base class finishes its own work on the release before the handler is told.
    QTreeWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && OnNodeMouseUp)
        if (TKvTreeNode *node = itemAt(e->position().toPoint()))
            OnNodeMouseUp(node, HitAt(e->position().toPoint()));
}

void TKvTreeList::SetColumnsAutoWidth(bool v) {
    FAutoWidth = v;
    // The fitted columns fill the viewport, so no horizontal scrolling is needed, and FitColumns
    // sizes the last column itself.
    setHorizontalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(!v);
    FitColumns();
}

void TKvTreeList::FitColumns() {
    if (!FAutoWidth || FWidths.empty())
        return;
    int sum = 0;
    for (int w : FWidths)
        sum += std::max(w, 1);
    // Integer division rounds down and the last column takes the rest: widths 100, 50, 50 in 401
    // pixels become 200, 100 and 101. Counting each width as at least 1 keeps the sum above zero.
    const int total = viewport()->width();
    int used = 0;
    for (size_t i = 0; i + 1 < FWidths.size(); ++i) {
        const int w = std::max(FWidths[i], 1) * total / sum;
        setColumnWidth(int(i), w);
        used += w;
    }
    setColumnWidth(int(FWidths.size()) - 1, std::max(total - used, 1));
}

void TKvTreeList::resizeEvent(QResizeEvent *e) {
    QTreeWidget::resizeEvent(e);
    FitColumns();
}

namespace {
// Marks a node whose children carry check boxes of their own.
constexpr int kTreeListCheckGroupRole = Qt::UserRole + 0x4B1;
} // namespace

void TKvTreeList::SetNodeCheckGroup(TKvTreeNode *AParent) {
    if (!AParent)
        return;
    // The mark is kept in the node's own data, so it disappears with the node.
    AParent->setData(0, kTreeListCheckGroupRole, true);
    InstallDelegate(); // reports the ticks the user changes
}

bool TKvTreeList::IsNodeCheckGroup(const TKvTreeNode *ANode) {
    return ANode && ANode->data(0, kTreeListCheckGroupRole).toBool();
}

void TKvTreeList::keyboardSearch(const QString &ASearch) {
    if (FSearchColumn < 0 || FSearchColumn >= columnCount()) {
        QTreeWidget::keyboardSearch(ASearch);
        return;
    }
    if (ASearch.isEmpty())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - FSearchLast > QApplication::keyboardInputInterval())
        FSearchText.clear();
    FSearchLast = now;
    // A text that grows is searched from the focused node itself, a new one from the next node.
    const bool suite = !FSearchText.isEmpty();
    FSearchText += ASearch;
    std::vector<TKvTreeNode *> nodes;
    ForEachNode([&](TKvTreeNode *n) { nodes.push_back(n); });
    if (nodes.empty())
        return;
    size_t start = 0;
    if (TKvTreeNode *current = currentItem()) {
        const auto at = std::find(nodes.begin(), nodes.end(), current);
        if (at != nodes.end())
            start = size_t(at - nodes.begin()) + (suite ? 0 : 1);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The modulo wraps the search round: with 5 nodes and the last one focused, a new search
        // starts at 5 % 5 = 0. Without a match the focus stays and the text is kept for the next
        // key.
        TKvTreeNode *n = nodes[(start + i) % nodes.size()];
        if (!n->isHidden() && n->text(FSearchColumn).startsWith(FSearchText, Qt::CaseInsensitive)) {
            ShowNode(n);
            return;
        }
    }
}
