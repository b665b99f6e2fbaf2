// The tree list's check groups, multi-selection, drag and drop, custom drawing and filtering.

#include "platform/popup/TreeList.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyledItemDelegate>

// Draws the cells through the tree's drawing handler and reports the ticks the user changes.
class TKvTreeListDelegate : public QStyledItemDelegate {
public:
    // Parented to the tree, so Qt deletes the delegate together with it.
    explicit TKvTreeListDelegate(TKvTreeList *ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override {
        // The base fills in text, font and colours first, so the handler finds a complete option
        // and what it changes wins.
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (FTree->OnCustomDraw)
            if (TKvTreeNode *node = FTree->itemFromIndex(AIndex))
                FTree->OnCustomDraw(node, AIndex.column(), *AOption);
    }

    bool editorEvent(QEvent *AEvent, QAbstractItemModel *AModel, const QStyleOptionViewItem &AOption,
                     const QModelIndex &AIndex) override {
        // Read before the base runs, because the base writes the new tick into the model itself.
        const QVariant before = AIndex.data(Qt::CheckStateRole);
        const bool done = QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
        // A handled event need not change the tick, so the two states are compared. Only the
        // clicked node is reported, even when its tick spreads to children.
        if (done && FTree->OnNodeCheckChanged && AIndex.data(Qt::CheckStateRole) != before)
            if (TKvTreeNode *node = FTree->itemFromIndex(AIndex))
                FTree->OnNodeCheckChanged(node);
        return done;
    }

private:
    TKvTreeList *FTree;
};

void TKvTreeList::InstallDelegate() {
    if (!FDelegate) {
        FDelegate = new TKvTreeListDelegate(this);
        setItemDelegate(FDelegate);
    }
}

void TKvTreeList::MarkCheckGroupNode(TKvTreeNode *ANode) {
    // With auto-tristate a group follows its children: all ticked gives Checked, none Unchecked, a
    // mixture PartiallyChecked.
    ANode->setFlags(ANode->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    // A view draws a check box only where a check state has been stored, so one is set at once.
    ANode->setCheckState(0, Qt::Unchecked);
}

void TKvTreeList::SetCheckGroups(bool v) {
    FCheckGroups = v;
    InstallDelegate();
}

bool TKvTreeList::Checked(const TKvTreeNode *ANode) const {
    // A partly ticked group counts as not checked, and so does a null node.
    return ANode && ANode->checkState(0) == Qt::Checked;
}

// Writes the state without going through the delegate, so the delegate does not report this change
// to OnNodeCheckChanged.
void TKvTreeList::SetChecked(TKvTreeNode *ANode, bool AChecked) {
    if (ANode)
        ANode->setCheckState(0, AChecked ? Qt::Checked : Qt::Unchecked);
}

void TKvTreeList::SetMultiSelect(bool v) {
    FMultiSelect = v;
    setSelectionMode(v ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

namespace {
// Parent before children. The node is used again after AProc returns, so AProc must not delete it.
void TreeListVisitNode(TKvTreeNode *ANode, const std::function<void(TKvTreeNode *)> &AProc) {
    AProc(ANode);
    for (int i = 0; i < ANode->childCount(); ++i)
        TreeListVisitNode(ANode->child(i), AProc);
}

// Children are settled before their parent, so AVisible can rely on VisibleChildCount, for
// instance to hide a group with nothing left in it. A child's answer does not by itself keep its
// parent in sight.
bool TreeListFilterNode(TKvTreeNode *ANode, const std::function<bool(TKvTreeNode *)> &AVisible) {
    for (int i = 0; i < ANode->childCount(); ++i)
        TreeListFilterNode(ANode->child(i), AVisible);
    const bool visible = AVisible(ANode);
    // Equality here means the flag is the wrong way round; nodes already right are not touched.
    if (ANode->isHidden() == visible)
        ANode->setHidden(!visible);
    return visible;
}

// What a drag of the tree carries: nothing but its own mark (the node stays in the tree).
const char *const kTreeListDragFormat = "application/x-velmor-treelist-node";
} // namespace

void TKvTreeList::ForEachNode(const std::function<void(TKvTreeNode *)> &AProc) const {
    for (int i = 0; i < RootCount(); ++i)
        TreeListVisitNode(Root(i), AProc);
}

void TKvTreeList::Filter(const std::function<bool(TKvTreeNode *)> &AVisible) {
    BeginUpdate();
    for (int i = 0; i < RootCount(); ++i)
        TreeListFilterNode(Root(i), AVisible);
    EndUpdate();
}

// Counts direct children by their own hidden flag: three children with one hidden give 2. A null
// node gives 0.
int TKvTreeList::VisibleChildCount(const TKvTreeNode *ANode) {
    int n = 0;
    for (int i = 0; ANode && i < ANode->childCount(); ++i)
        n += ANode->child(i)->isHidden() ? 0 : 1;
    return n;
}

void TKvTreeList::SetAutoDrag(bool v) {
    FAutoDrag = v;
    setDragEnabled(v);
    setAcceptDrops(v);
    viewport()->setAcceptDrops(v);
    // The indicator is the tree's own frame around the target (paintEvent).
    setDropIndicatorShown(false);
    setDragDropMode(v ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

// The old source is cleared first, so a refusal leaves no drag under way. Without an OnStartDrag
// handler every node may be dragged.
bool TKvTreeList::BeginNodeDrag(TKvTreeNode *ANode) {
    FDragNode = nullptr;
    if (!FAutoDrag || !ANode || (OnStartDrag && !OnStartDrag(ANode)))
        return false;
    FDragNode = ANode;
    return true;
}

// Answers whether a drop is allowed and moves the frame to match. Without a source set by
// BeginNodeDrag the answer is no; whether a node may land on itself is left to OnDragOver.
bool TKvTreeList::DragOverNode(TKvTreeNode *ATarget) {
    const bool ok = FDragNode && ATarget && (!OnDragOver || OnDragOver(FDragNode, ATarget));
    SetDropTarget(ok ? ATarget : nullptr);
    return ok;
}

bool TKvTreeList::DropOnNode(TKvTreeNode *ATarget) {
    // The target is judged afresh at the drop, and the frame is removed before the handler can
    // delete the node it surrounds.
    const bool ok = DragOverNode(ATarget);
    SetDropTarget(nullptr);
    if (ok && OnDragDrop) {
        TKvTreeNode *source = FDragNode;
        // The handler may rebuild the tree: the nodes are not looked at afterwards.
        FDragNode = nullptr;
        OnDragDrop(source, ATarget);
    }
    return ok;
}

void TKvTreeList::EndNodeDrag() {
    SetDropTarget(nullptr);
    FDragNode = nullptr;
    if (OnEndDrag)
        OnEndDrag();
}

void TKvTreeList::SetDropTarget(TKvTreeNode *ANode) {
    // Drag moves arrive in a stream; only a change of target costs a repaint.
    if (FDropTarget == ANode)
        return;
    FDropTarget = ANode;
    viewport()->update();
}

void TKvTreeList::startDrag(Qt::DropActions) {
    // The current node alone is dragged, even when several are selected.
    if (!BeginNodeDrag(currentItem()))
        return;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kTreeListDragFormat), QByteArray());
    drag->setMimeData(data);
    // Blocks until the drop or the cancel, so EndNodeDrag follows dropEvent. The base startDrag is
    // not called, so the view does not remove the moved rows itself.
    drag->exec(Qt::MoveAction);
    EndNodeDrag();
}

void TKvTreeList::dragEnterEvent(QDragEnterEvent *e) {
    if (FDragNode && e->source() == this &&
        e->mimeData()->hasFormat(QString::fromLatin1(kTreeListDragFormat)))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TKvTreeList::dragMoveEvent(QDragMoveEvent *e) {
    // The base scrolls near the edges; what may be dropped is decided here.
    QTreeWidget::dragMoveEvent(e);
    // Over empty space itemAt gives null, which refuses the drop and clears the frame.
    if (e->source() == this && DragOverNode(itemAt(e->position().toPoint())))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TKvTreeList::dragLeaveEvent(QDragLeaveEvent *e) {
    // FDragNode is kept, since the pointer may come back during the same drag.
    SetDropTarget(nullptr);
    QTreeWidget::dragLeaveEvent(e);
}

void TKvTreeList::dropEvent(QDropEvent *e) {
    // The base is left out, so Qt moves no item; any change to the tree is up to OnDragDrop.
    if (e->source() == this && DropOnNode(itemAt(e->position().toPoint())))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TKvTreeList::paintEvent(QPaintEvent *e) {
    QTreeWidget::paintEvent(e);
    if (!FDropTarget)
        return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidth(2);
    painter.setPen(pen);
    // The inset keeps the two-pixel pen inside the node: for a rectangle 100 wide at 0, the line
    // runs from 1 to 98 and the ink covers 0 to 99.
    painter.drawRect(NodeRect(FDropTarget).adjusted(1, 1, -2, -2));
}
