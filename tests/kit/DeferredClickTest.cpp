/*
 * Puts a deferred click and a text drag object through their paces, the former with real widgets
 * and a real event loop. The click tests share a window with two editors: DoClick only leaves a
 * click pending, and the command runs when processEvents turns the loop, so the tests pump events
 * before they count runs. The drag tests need no window and look at the cursor, the stacked image
 * and the object kept beside a text.
 */
#include "kit/KvDeferredClick.h"
#include "platform/editors/Editors.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class DeferredClickTest : public ::testing::Test {
protected:
    // The window has to be active before setFocus, or the editor would not become the
    // application's focus widget. A failed ASSERT here also skips the test body, so the body can
    // count on the focus.
    void SetUp() override {
        window.resize(200, 100);
        auto *layout = new QVBoxLayout(&window);
        editor = new TKvTextEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(editor);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
        QCoreApplication::processEvents();
    }

    // Held by value; both editors are its children and are destroyed with it.
    QWidget window;
    TKvTextEdit *editor = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(DeferredClickTest, CommandSeesTheTypedValueAfterTheEditIsPosted) {
    QVariant posted;
    editor->OnEditValueChanged = [&](QObject *) { posted = editor->EditValue(); };
    bool validated = false;
    editor->OnValidate = [&](QObject *, QVariant &, QString &, bool &) { validated = true; };
    QTest::keyClicks(editor, "1500");
    // Typing may already have called the validation handler, so the flag is cleared: from here on
    // it can only report what the click causes.
    validated = false;

    TKvDeferredClick click;
    QString seen;
    bool validatedBeforeCommand = false;
    click.OnClick = [&] {
        seen = editor->EditValue().toString();
        validatedBeforeCommand = validated;
    };
    click.DoClick();
    EXPECT_TRUE(seen.isEmpty()) << "the command waits for the next turn of the event loop";
    EXPECT_TRUE(click.Pending());
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, "1500");
    EXPECT_TRUE(validatedBeforeCommand) << "the editor's exit handling runs before the command";
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the user keeps the focus";
    EXPECT_FALSE(click.Pending());
}

TEST_F(DeferredClickTest, SeveralClicksBeforeTheLoopTurnsRunOnce) {
    TKvDeferredClick click;
    int runs = 0;
    click.OnClick = [&] { ++runs; };
    click.DoClick();
    click.DoClick();
    click.DoClick();
    QCoreApplication::processEvents();
    // A second turn of the loop would expose a run that was queued twice.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    click.DoClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "a later click runs again";
}

TEST_F(DeferredClickTest, ExceptionGoesToTheHandlerAndTheButtonStaysUsable) {
    TKvDeferredClick click;
    int runs = 0;
    click.OnClick = [&] {
        // The count goes up before the throw, so a total of 2 means the failing run and the one
        // after it both took place.
        if (++runs == 1)
            throw std::runtime_error("échec");
    };
    click.DoClick();
    EXPECT_NO_THROW(QCoreApplication::processEvents());
    click.DoClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
}

TEST_F(DeferredClickTest, WithoutFocusTheCommandStillRuns) {
    // A hidden window leaves its editors without the focus, so there is no edit to post before the
    // command.
    window.hide();
    QCoreApplication::processEvents();
    TKvDeferredClick click;
    int runs = 0;
    click.OnClick = [&] { ++runs; };
    click.DoClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

struct TCursorCase {
    const char *name;
    QStringList items;
    bool accepted;
    Qt::CursorShape cursor;
};

TEST(TextDragObjectTest, CursorFollowsTheNumberOfTexts) {
    const TCursorCase cases[] = {
        {"two accepted", {"A", "B"}, true, Qt::DragCopyCursor},
        {"two refused", {"A", "B"}, false, Qt::ForbiddenCursor},
        {"one accepted", {"A"}, true, Qt::DragMoveCursor},
        {"one refused", {"A"}, false, Qt::ForbiddenCursor},
        {"none accepted", {}, true, Qt::ForbiddenCursor},
    };
    // The number of texts decides first: with none, even an accepted drop shows the forbidden
    // cursor. Otherwise acceptance gives copy for two texts and move for one.
    for (const auto &c : cases) {
        TTextDragObject drag;
        drag.Items() = c.items;
        EXPECT_EQ(drag.DragCursor(c.accepted), c.cursor) << c.name;
    }
}

TEST(TextDragObjectTest, ImageStacksTheTexts) {
    TTextDragObject none;
    EXPECT_TRUE(none.DragImage().isNull());

    TTextDragObject drag;
    drag.Items() = {"Court", "Un texte bien plus long"};
    const QPixmap image = drag.DragImage();
    const QFontMetrics fm(QApplication::font());
    EXPECT_EQ(image.width(), fm.horizontalAdvance("Un texte bien plus long"));
    // Each text takes the font height plus one pixel: with a height of 15, two texts give 32. The
    // width is that of the longest text.
    EXPECT_EQ(image.height(), 2 * (fm.height() + 1));
}

TEST(TextDragObjectTest, ItemsKeepTheirObjectsByPosition) {
    // A text appended without an object (a list's plain texts) leaves the others in place.
    TTextDragObject drag;
    drag.Items().append(QStringLiteral("Sans objet"));
    drag.AddItem(QStringLiteral("BLOCS"), QVariant(7));
    drag.AddItem(QStringLiteral("CIMENT"), QVariant(QStringLiteral("cle")));
    ASSERT_EQ(drag.Items(), QStringList({"Sans objet", "BLOCS", "CIMENT"}));
    // Position 0 was appended straight to the list and has no object; 3 and -1 lie outside it. All
    // three answer with an invalid QVariant instead of failing or shifting the 7 of position 1.
    EXPECT_FALSE(drag.Object(0).isValid());
    EXPECT_EQ(drag.Object(1).toInt(), 7);
    EXPECT_EQ(drag.Object(2).toString(), QStringLiteral("cle"));
    EXPECT_FALSE(drag.Object(3).isValid());
    EXPECT_FALSE(drag.Object(-1).isValid());
    EXPECT_EQ(drag.DragCursor(true), Qt::DragCopyCursor);
}

} // namespace
