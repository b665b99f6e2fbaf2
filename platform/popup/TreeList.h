#pragma once
// The tree list of the pickers: columns of text over nodes with their own data, a focused node,
// showing a node (its ancestors expanded, scrolled into view), moving the focus by visible nodes,
// the focus following the pointer, the hit of a mouse release on a node, and the node under a
// point for hints. Nodes are QTreeWidgetItem; while an update bracket is open, top-level nodes
// are gathered and added in one go at its end, so a tree of many thousand nodes loads quickly.

#include <QtWidgets/QTreeWidget>
#include <functional>
#include <vector>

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

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void FitColumns();
    std::vector<int> FWidths; // as the columns were given
    bool FAutoWidth = false;
    int FUpdate = 0;
    bool FFollow = false;
    QList<QTreeWidgetItem *> FPendingRoots;
};
