#pragma once
// The tree list of the pickers: columns of text over nodes with their own data, a focused node,
// showing a node (its ancestors expanded, scrolled into view), moving the focus by visible nodes,
// the focus following the pointer, the hit of a mouse release on a node, and the node under a
// point for hints. Nodes are QTreeWidgetItem; while an update bracket is open, top-level nodes
// are gathered and added in one go at its end, so a tree of many thousand nodes loads quickly.

#include <QtWidgets/QTreeWidget>
#include <functional>
#include <vector>

class QStyleOptionViewItem;
class TKvTreeListDelegate;

using TKvTreeNode = QTreeWidgetItem;

// Where a mouse release fell on a node.
enum class TKvTreeHit { Nowhere, Cell, ExpandButton, Indent };

class TKvTreeList : public QTreeWidget {
public:
    explicit TKvTreeList(QWidget *parent = nullptr);

    // Appends a column; answers its index.
    int AddColumn(const QString &ACaption, int AWidth);

    // Nodes. A null parent makes a top-level node.
    TKvTreeNode *AddNode(TKvTreeNode *AParent);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdate > 0; }
    // Top-level nodes, the pending ones of an open bracket included.
    int RootCount() const;
    TKvTreeNode *Root(int i) const;

    TKvTreeNode *FocusedNode() const { return currentItem(); }
    void SetFocusedNode(TKvTreeNode *ANode);
    // Expands every ancestor, focuses and selects the node and scrolls it into view.
    void ShowNode(TKvTreeNode *ANode);
    // The visible node ADelta visible nodes away, stopping at the first or last one.
    TKvTreeNode *VisibleNodeFrom(TKvTreeNode *ANode, int ADelta) const;
    TKvTreeNode *FirstRoot() const { return RootCount() > 0 ? Root(0) : nullptr; }

    // Hit test of a viewport point.
    TKvTreeNode *NodeAt(const QPoint &APos) const { return itemAt(APos); }
    TKvTreeHit HitAt(const QPoint &APos) const;
    // The rectangle a node covers in the viewport.
    QRect NodeRect(TKvTreeNode *ANode) const;

    // The focus moves to the node under the pointer.
    bool FocusFollowsPointer() const { return FFollow; }
    void SetFocusFollowsPointer(bool v);
    // The columns share the tree's width in the proportions of their given widths.
    bool ColumnsAutoWidth() const { return FAutoWidth; }
    void SetColumnsAutoWidth(bool v);

    // A left-button release on a node, with where it fell.
    std::function<void(TKvTreeNode *, TKvTreeHit)> OnNodeMouseUp;

    // --- Check groups, multi-selection, drag and drop, custom drawing, filtering ---
    // Every node carries a check box; ticking a node ticks its children and a parent shows
    // whether none, some or all of its children are ticked. Set before adding nodes.
    bool CheckGroups() const { return FCheckGroups; }
    void SetCheckGroups(bool v);
    bool Checked(const TKvTreeNode *ANode) const;
    void SetChecked(TKvTreeNode *ANode, bool AChecked);
    // Without check groups for the whole tree: the children added under AParent from now on
    // carry a plain check box of their own (no tick passes between parent and children).
    void SetNodeCheckGroup(TKvTreeNode *AParent);
    static bool IsNodeCheckGroup(const TKvTreeNode *ANode);
    // A tick the user changed (pointer or space bar), never one made by code.
    std::function<void(TKvTreeNode *)> OnNodeCheckChanged;
    // Several nodes selected with Ctrl and Shift.
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool v);
    // Every node, in the tree's absolute order (a parent before its children), pending ones
    // of an open update bracket included.
    void ForEachNode(const std::function<void(TKvTreeNode *)> &AProc) const;
    // Dragging a node onto another one of the same tree, with a drop indicator on the target.
    // The tree itself moves nothing: the handlers decide. OnStartDrag says whether the node
    // may be dragged; OnDragOver whether the dragged node may fall on the target; OnDragDrop
    // does the work; OnEndDrag runs once the drag is over, dropped or not.
    bool AutoDrag() const { return FAutoDrag; }
    void SetAutoDrag(bool v);
    TKvTreeNode *DragNode() const { return FDragNode; }
    std::function<bool(TKvTreeNode *)> OnStartDrag;
    std::function<bool(TKvTreeNode *ASource, TKvTreeNode *ATarget)> OnDragOver;
    std::function<void(TKvTreeNode *ASource, TKvTreeNode *ATarget)> OnDragDrop;
    std::function<void()> OnEndDrag;
    // The drag's steps, also for tests (no drag session of the desktop).
    bool BeginNodeDrag(TKvTreeNode *ANode);
    bool DragOverNode(TKvTreeNode *ATarget);
    bool DropOnNode(TKvTreeNode *ATarget);
    void EndNodeDrag();
    TKvTreeNode *DropTarget() const { return FDropTarget; }
    // Adjusts how a cell is drawn (font, colours) before it is painted.
    std::function<void(TKvTreeNode *, int AColumn, QStyleOptionViewItem &)> OnCustomDraw;
    // Shows the nodes AVisible accepts and hides the others, children before their parent, so
    // that the test of a parent can look at its children (VisibleChildCount).
    void Filter(const std::function<bool(TKvTreeNode *)> &AVisible);
    static int VisibleChildCount(const TKvTreeNode *ANode);

    // Incremental search: the keys typed in quick succession make a text; the first node from
    // the focused one on, in tree order (collapsed branches included), whose cell of that column
    // begins with it (case ignored) is focused, its ancestors expanded. -1: the base search.
    int IncrementalSearchColumn() const { return FSearchColumn; }
    void SetIncrementalSearchColumn(int AColumn) { FSearchColumn = AColumn; }
    // Starts a new search text, as after a pause (the pause is keyboardInputInterval).
    void ResetIncrementalSearch() { FSearchText.clear(); }
    const QString &IncrementalSearchText() const { return FSearchText; }
    void keyboardSearch(const QString &ASearch) override;

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // Drag and drop.
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void FitColumns();
    std::vector<int> FWidths; // as the columns were given
    bool FAutoWidth = false;
    int FUpdate = 0;
    bool FFollow = false;
    QList<QTreeWidgetItem *> FPendingRoots;

    // Check groups, drag and drop, custom drawing.
    friend class TKvTreeListDelegate;
    void InstallDelegate();
    static void MarkCheckGroupNode(TKvTreeNode *ANode);
    void SetDropTarget(TKvTreeNode *ANode);
    bool FCheckGroups = false;
    bool FMultiSelect = false;
    bool FAutoDrag = false;
    TKvTreeNode *FDragNode = nullptr;
    TKvTreeNode *FDropTarget = nullptr;
    TKvTreeListDelegate *FDelegate = nullptr;
    int FSearchColumn = -1;
    QString FSearchText;
    qint64 FSearchLast = 0; // ms of the last typed key
};
