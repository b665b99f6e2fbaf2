// The tree list's check groups, drag and drop, filtering and custom drawing.

#include "platform/popup/TreeList.h"

#include <QtTest/QTest>
#include <QtWidgets/QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

// A tree of three levels with check groups on: app holds classes A and B, and each class holds
// three models. Everything is expanded and shown, so key presses and painting reach real rows.
struct TreeListGroupesFixture : ::testing::Test {
    TKvTreeList tree;
    TKvTreeNode *app = nullptr, *classeA = nullptr, *classeB = nullptr;
    // The index matches the label: modelesA[1] is "a1", modelesB[2] is "b2".
    std::vector<TKvTreeNode *> modelesA, modelesB;

    void SetUp() override {
        tree.AddColumn("Modèles", 200);
        tree.SetCheckGroups(true);
        tree.BeginUpdate();
        app = tree.AddNode(nullptr);
        app->setText(0, "app");
        classeA = tree.AddNode(app);
        classeA->setText(0, "A");
        classeB = tree.AddNode(app);
        classeB->setText(0, "B");
        for (int i = 0; i < 3; ++i) {
            modelesA.push_back(tree.AddNode(classeA));
            modelesA.back()->setText(0, QStringLiteral("a%1").arg(i));
            modelesB.push_back(tree.AddNode(classeB));
            modelesB.back()->setText(0, QStringLiteral("b%1").arg(i));
        }
        tree.EndUpdate();
        tree.expandAll();
        tree.resize(300, 400);
        tree.show();
    }
};

TEST_F(TreeListGroupesFixture, TickingANodeTicksItsChildrenAndParentsShowTheMixedState) {
    std::vector<TKvTreeNode *> changes;
    tree.OnNodeCheckChanged = [&](TKvTreeNode *n) { changes.push_back(n); };
    // The tick goes both ways from the class: down to its three models, and up to app, which is
    // only partly checked because class B stays unticked.
    tree.SetChecked(classeA, true);
    for (TKvTreeNode *m : modelesA)
        EXPECT_TRUE(tree.Checked(m));
    EXPECT_EQ(app->checkState(0), Qt::PartiallyChecked);
    EXPECT_TRUE(changes.empty()) << "a tick made by code is not the user's";

    // The user unticks one model with the space bar.
    tree.setFocus();
    // The space bar acts on the focused node, so the focus must be on the model before the key is
    // sent. Two of the three models stay ticked, which turns class A to the mixed state.
    tree.SetFocusedNode(modelesA[1]);
    QTest::keyClick(tree.viewport(), Qt::Key_Space);
    EXPECT_FALSE(tree.Checked(modelesA[1]));
    EXPECT_EQ(classeA->checkState(0), Qt::PartiallyChecked);
    // One entry only: class A and app change state as a result, but the handler hears just of the
    // node the user toggled. The ASSERT protects the changes[0] read that follows.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], modelesA[1]);

    // Starts from a mixed tree, with two models of class A still ticked, so unticking the root has
    // to reach down two levels. The count then covers all nine nodes, not only the models.
    tree.SetChecked(app, false);
    int ticked = 0;
    tree.ForEachNode([&](TKvTreeNode *n) { ticked += tree.Checked(n) ? 1 : 0; });
    EXPECT_EQ(ticked, 0);
}

TEST_F(TreeListGroupesFixture, ADropAsksTheAcceptTestAndLeavesTheWorkToItsHandler) {
    tree.SetAutoDrag(true);
    std::vector<std::pair<TKvTreeNode *, TKvTreeNode *>> drops;
    int fins = 0;
    // Answers whether a node may be dragged at all; here anything but the root.
    tree.OnStartDrag = [&](TKvTreeNode *n) { return n != app; };
    // Accepts a target only when its parent is app, that is class A or class B. Models and the
    // root itself are refused.
    tree.OnDragOver = [&](TKvTreeNode *, TKvTreeNode *t) { return t->parent() == app; };
    tree.OnDragDrop = [&](TKvTreeNode *s, TKvTreeNode *t) { drops.emplace_back(s, t); };
    tree.OnEndDrag = [&] { ++fins; };

    EXPECT_FALSE(tree.BeginNodeDrag(app));
    EXPECT_EQ(tree.DragNode(), nullptr);
    // An ASSERT, since the steps below make sense only with a drag under way.
    ASSERT_TRUE(tree.BeginNodeDrag(modelesA[0]));
    EXPECT_FALSE(tree.DragOverNode(modelesB[0]));
    EXPECT_EQ(tree.DropTarget(), nullptr);
    EXPECT_TRUE(tree.DragOverNode(classeB));
    EXPECT_EQ(tree.DropTarget(), classeB) << "the indicator marks an accepted target";
    // classeB is still the marked target here, yet the drop is refused: DropOnNode judges the node
    // it is given, not the last one accepted. The drag goes on, and the next drop succeeds.
    EXPECT_FALSE(tree.DropOnNode(modelesB[1]));
    EXPECT_TRUE(drops.empty());
    EXPECT_TRUE(tree.DropOnNode(classeB));
    // The drop does not replace this call. OnEndDrag has run once after both, and the dragged node
    // and the target are then cleared.
    tree.EndNodeDrag();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, modelesA[0]);
    EXPECT_EQ(drops[0].second, classeB);
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(tree.DragNode(), nullptr);
    EXPECT_EQ(tree.DropTarget(), nullptr);
    EXPECT_EQ(classeA->childCount(), 3) << "the tree moves nothing by itself";
}

TEST_F(TreeListGroupesFixture, AFilterSeesTheChildrenOfANodeBeforeTheNodeAndDrawingIsAdjustable) {
    // The test on a parent reads the visibility of its children, so it works only because Filter
    // visits children first. Only "b2" passes among the models, so class B counts 1 and stays,
    // class A counts 0 and is hidden, and app stays through class B.
    tree.Filter([&](TKvTreeNode *n) {
        // childCount() includes hidden children, so a class whose models have all been filtered
        // out is still treated as a parent and not compared with "b2".
        if (n->childCount() > 0)
            return TKvTreeList::VisibleChildCount(n) > 0;
        return n->text(0) == "b2";
    });
    EXPECT_TRUE(classeA->isHidden());
    EXPECT_FALSE(classeB->isHidden());
    EXPECT_FALSE(app->isHidden());
    EXPECT_EQ(TKvTreeList::VisibleChildCount(classeB), 1);
    // Hidden nodes are tested again on each call, so a filter that accepts everything brings them
    // back.
    tree.Filter([](TKvTreeNode *) { return true; });
    EXPECT_FALSE(classeA->isHidden());
    EXPECT_FALSE(modelesA[0]->isHidden());

    tree.SetMultiSelect(true);
    EXPECT_EQ(tree.selectionMode(), QAbstractItemView::ExtendedSelection);
    std::vector<TKvTreeNode *> dessines;
    tree.OnCustomDraw = [&](TKvTreeNode *n, int, QStyleOptionViewItem &o) {
        dessines.push_back(n);
        o.font.setBold(true);
    };
    // grab() paints the widget at once, which runs OnCustomDraw without waiting for the event
    // loop. The rows must be shown again by then, as "b2" is looked for among those drawn.
    tree.grab();
    EXPECT_NE(std::find(dessines.begin(), dessines.end(), modelesB[2]), dessines.end());
}

// A tree of settings: only the rows under a marked parent carry a check box, and typing finds a
// row in a collapsed branch.
struct TreeListRubriquesFixture : ::testing::Test {
    TKvTreeList tree;
    TKvTreeNode *articles = nullptr, *type1 = nullptr, *tva = nullptr;
    // In tree order: 0 is "TVA 19" under tva, 1 is "BLOCS" and 2 is "BRIQUES" under type1. The
    // search tests rely on this order.
    std::vector<TKvTreeNode *> rows;

    TKvTreeNode *Add(TKvTreeNode *AParent, const char *AText) {
        TKvTreeNode *n = tree.AddNode(AParent);
        n->setText(0, QString::fromUtf8(AText));
        return n;
    }
    void SetUp() override {
        tree.AddColumn("CONFIGURATION", 200);
        tree.SetIncrementalSearchColumn(0);
        articles = Add(nullptr, "Articles");
        tva = Add(articles, "Categorie TVA");
        rows.push_back(Add(tva, "TVA 19"));
        type1 = Add(articles, "01-Marchandises");
        // The mark is set before the children are added, and they still receive their check boxes.
        // It concerns the children alone: type1 itself shows none.
        tree.SetNodeCheckGroup(type1);
        rows.push_back(Add(type1, "BLOCS"));
        rows.push_back(Add(type1, "BRIQUES"));
        // The tests start with closed branches, so an expanded parent afterwards proves that the
        // search opened it.
        tree.collapseAll();
        tree.resize(300, 400);
        tree.show();
    }
};

TEST_F(TreeListRubriquesFixture, OnlyTheRowsOfAMarkedParentCarryACheckBox) {
    // An invalid value for this role means that the item has no check box, which differs from a
    // box left unticked.
    EXPECT_FALSE(rows[0]->data(0, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(type1->data(0, Qt::CheckStateRole).isValid());
    EXPECT_TRUE(rows[1]->data(0, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(rows[1]->flags() & Qt::ItemIsAutoTristate);
    EXPECT_FALSE(TKvTreeList::IsNodeCheckGroup(tva));

    std::vector<TKvTreeNode *> changes;
    tree.OnNodeCheckChanged = [&](TKvTreeNode *n) { changes.push_back(n); };
    // Also puts the focus on the row, as the space key below ticks it with no call to
    // SetFocusedNode.
    tree.ShowNode(rows[2]);
    tree.setFocus();
    QTest::keyClick(tree.viewport(), Qt::Key_Space);
    EXPECT_TRUE(tree.Checked(rows[2]));
    EXPECT_FALSE(tree.Checked(rows[1])) << "no tick passes to a sibling";
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], rows[2]);
}

TEST_F(TreeListRubriquesFixture, TypingFindsANodeOfACollapsedBranch) {
    tree.SetFocusedNode(articles);
    // Nodes are taken in tree order whether their branch is open or not. After "Articles" come
    // "Categorie TVA", "TVA 19" and "01-Marchandises", so "BLOCS" is the first to begin with "b".
    tree.keyboardSearch(QStringLiteral("b"));
    EXPECT_EQ(tree.FocusedNode(), rows[1]) << "the first node beginning with the text, case ignored";
    EXPECT_TRUE(type1->isExpanded());
    EXPECT_TRUE(articles->isExpanded());
    // The letter is added to the text, giving "br". "BLOCS" no longer fits, so the search moves on
    // to "BRIQUES".
    tree.keyboardSearch(QStringLiteral("r"));
    EXPECT_EQ(tree.FocusedNode(), rows[2]) << "a growing text goes on from the found node";
    EXPECT_EQ(tree.IncrementalSearchText(), QStringLiteral("br"));

    // Without the reset the next letter would make "brt". The focus is on the last node, so the
    // search for "t" wraps to the top and reaches "TVA 19".
    tree.ResetIncrementalSearch();
    tree.keyboardSearch(QStringLiteral("t"));
    EXPECT_EQ(tree.FocusedNode(), rows[0]) << "a new text starts after the focused node and wraps";
    EXPECT_TRUE(tva->isExpanded());
    tree.ResetIncrementalSearch();
    tree.keyboardSearch(QStringLiteral("z"));
    EXPECT_EQ(tree.FocusedNode(), rows[0]) << "nothing found: the focus stays";
}

} // namespace
