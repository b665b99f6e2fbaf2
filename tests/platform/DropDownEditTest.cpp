/*
 * Drives a drop-down editor with key events and checks which reason it reports on closing, whether
 * a key ends in the text or in the list, and where the frame opens. The fixture puts a list picker
 * on a shown form, and the picker logs its openings and close reasons for the tests to compare.
 * The tree test needs no fixture: it checks that nodes added inside an update bracket reach the
 * widget when the bracket ends, and that moves step over folded nodes.
 */
#include "platform/popup/DropDownEdit.h"
#include "platform/popup/TreeList.h"

#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A picker over a list: records what the frame asked of it.
class TListPicker : public TKvDropDownEdit {
public:
    // PopupWindow() is called while the members are initialised, so the frame must be available
    // once the base constructor has run. The frame is the list's Qt parent and deletes it.
    explicit TListPicker(QWidget *parent) : TKvDropDownEdit(parent), list(new QListWidget(PopupWindow())) {
        list->addItems({"un", "deux", "trois"});
        PopupWindow()->ClientLayout()->addWidget(list);
    }
    QListWidget *list;
    std::vector<TDropDownCloseReason> closes;
    int inits = 0;

protected:
    void InitPopup() override { ++inits; }
    void DoCloseUp(TDropDownCloseReason r) override { closes.push_back(r); }
    // True means the key is used up here; any key but Down is left to the base editor.
    bool DropDownKey(QKeyEvent *e) override {
        if (e->key() != Qt::Key_Down)
            return false;
        SendKeyToPopup(list, Qt::Key_Down, Qt::NoModifier);
        return true;
    }
};

class DropDownEdit : public ::testing::Test {
protected:
    void SetUp() override {
        form.resize(300, 200);
        // The form is a member of the fixture and the editor's parent, so it deletes the editor
        // when the fixture goes.
        edit = new TListPicker(&form);
        edit->setGeometry(10, 10, 150, 24);
        form.show();
    }
    QWidget form;
    TListPicker *edit = nullptr;
};

TEST_F(DropDownEdit, EveryWayOfClosingGivesItsReason) {
    using R = TDropDownCloseReason;
    struct Case {
        int key;
        R reason;
    };
    for (const Case c : {Case{Qt::Key_Return, R::Enter}, Case{Qt::Key_Enter, R::Enter},
                         Case{Qt::Key_Tab, R::Tab}, Case{Qt::Key_Escape, R::Cancel}}) {
        // One editor serves the four rounds. With the log emptied first, comparing with a
        // one-element vector also catches a close reported twice.
        edit->closes.clear();
        edit->DropDown();
        ASSERT_TRUE(edit->PopupWindow()->isVisible());
        QTest::keyClick(edit->list, Qt::Key(c.key)); // a key in the frame belongs to the editor
        EXPECT_FALSE(edit->DroppedDown()) << c.key;
        EXPECT_FALSE(edit->PopupWindow()->isVisible());
        EXPECT_EQ(edit->closes, std::vector<R>{c.reason}) << c.key;
    }
    // Hidden by the window system (a click outside): a cancel, handled once.
    edit->closes.clear();
    edit->DropDown();
    edit->PopupWindow()->hide();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->closes, std::vector<R>{R::Cancel});
}

TEST_F(DropDownEdit, KeysReachTheTextOrTheFrameControl) {
    edit->DropDown();
    QTest::keyClicks(edit->list, "ab");
    EXPECT_EQ(edit->text(), QStringLiteral("ab")) << "typing goes on in the editor";
    edit->list->setCurrentRow(0);
    QTest::keyClick(edit->PopupWindow(), Qt::Key_Down);
    EXPECT_EQ(edit->list->currentRow(), 1) << "passed to the list without coming back";
    QTest::keyClick(edit->PopupWindow(), Qt::Key_Escape);

    // Closed: a printable key opens the frame first, F4 opens it, read-only never does.
    edit->setFocus();
    // The text still holds "ab" from the first opening, so "abc" shows that the key that opens the
    // frame is typed as well.
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    QTest::keyClick(edit->PopupWindow(), Qt::Key_Escape);
    edit->SetImmediateDropDownWhenKeyPressed(false);
    QTest::keyClick(edit, Qt::Key_D);
    EXPECT_FALSE(edit->DroppedDown());
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_TRUE(edit->DroppedDown());
    QTest::keyClick(edit->PopupWindow(), Qt::Key_Escape);
    edit->SetReadOnly(true);
    // Taken just before the refused opening: an unchanged count shows that InitPopup was not even
    // called.
    const int inits = edit->inits;
    edit->DropDown();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->inits, inits);
}

TEST_F(DropDownEdit, FrameOpensUnderTheEditorAtLeastAtItsMinimumSize) {
    // The editor is 150 pixels wide, so a frame of 200 can only come from the minimum size.
    edit->SetPopupMinSize(QSize(200, 120));
    edit->DropDown();
    const QRect r = edit->PopupWindow()->geometry();
    EXPECT_EQ(r.topLeft(), edit->mapToGlobal(QPoint(0, edit->height())));
    EXPECT_GE(r.width(), 200);
    EXPECT_GE(r.height(), 120);
    // isVisibleTo leaves the frame's own state out of the answer, so the check below still means
    // something once the frame is closed.
    EXPECT_TRUE(edit->PopupWindow()->SysPanel()->isVisibleTo(edit->PopupWindow()));
    edit->CloseUp(TDropDownCloseReason::Cancel);
    edit->SetPopupSizeable(false);
    EXPECT_FALSE(edit->PopupWindow()->SysPanel()->isVisibleTo(edit->PopupWindow()));
}

TEST(TreeList, MovesByVisibleNodesAndShowsHiddenOnes) {
    TKvTreeList tree;
    tree.AddColumn("N°", 80);
    tree.BeginUpdate();
    TKvTreeNode *a = tree.AddNode(nullptr);
    a->setText(0, "a");
    TKvTreeNode *a1 = tree.AddNode(a);
    a1->setText(0, "a1");
    TKvTreeNode *b = tree.AddNode(nullptr);
    b->setText(0, "b");
    // RootCount already includes the two waiting nodes while the widget itself still has none.
    EXPECT_EQ(tree.topLevelItemCount(), 0) << "top-level nodes wait for the end of the bracket";
    EXPECT_EQ(tree.RootCount(), 2);
    tree.EndUpdate();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    tree.resize(200, 200);
    tree.show();
    // a1 is folded away: one step down from a is b; the ends hold.
    EXPECT_EQ(tree.VisibleNodeFrom(a, 1), b);
    EXPECT_EQ(tree.VisibleNodeFrom(a, 10), b);
    EXPECT_EQ(tree.VisibleNodeFrom(b, -10), a);
    // Showing a1 unfolds its parent and focuses it. The visible order becomes a, a1, b, so the
    // same single step from a now gives a1 instead of b.
    tree.ShowNode(a1);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_EQ(tree.FocusedNode(), a1);
    EXPECT_EQ(tree.VisibleNodeFrom(a, 1), a1);
    tree.Clear();
    EXPECT_EQ(tree.RootCount(), 0);
}

} // namespace
