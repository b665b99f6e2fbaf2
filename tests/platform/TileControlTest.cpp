// The tile control: groups one under the other, tiles flowing in rows of MaxColumns regular
// tiles by their sizes, the tile under a point, clicks by mouse and keyboard, and moving tiles
// only when the editor switches it on.

#include "platform/tiles/TileControl.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a freshly built control, so group numbers and counts start from zero. The item
// size and indents are fixed in SetUp because the geometry tests compare exact pixels: with 128 x
// 88 tiles and a gap of 8, columns start every 136 pixels and rows every 96.
class TileControl : public ::testing::Test {
protected:
    void SetUp() override {
        tuiles.resize(900, 600);
        tuiles.SetItemSize(128, 88);
        tuiles.SetIndents(8, 12, 12);
        tuiles.show();
    }
    TTileGroup *Groupe(std::initializer_list<TTileItemSize> ATailles) {
        TTileGroup *g = tuiles.CreateGroup();
        // GroupCount() is read after CreateGroup(), so the caption's number counts the group being
        // built.
        g->SetCaption(QStringLiteral("Groupe %1").arg(tuiles.GroupCount()));
        for (TTileItemSize t : ATailles)
            g->CreateItem()->SetSize(t);
        return g;
    }
    TTileControl tuiles;
};

TEST_F(TileControl, TilesFlowInRowsOfTheMaxColumnsBySize) {
    tuiles.SetMaxColumns(3);
    // The sizes are chosen to force wraps at three columns. Regular plus large fills the first row
    // (1 + 2). The next regular and the pair of small tiles take two columns, which leaves one,
    // too few for the extra large tile, so it opens a third row.
    TTileGroup *g = Groupe({tisRegular, tisLarge, tisRegular, tisSmall, tisSmall, tisExtraLarge});
    // Sizes follow from the tile and the gap: large is 2 * 128 + 8 = 264 wide, small is (128 - 8)
    // / 2 = 60, extra large is 2 * 88 + 8 = 184 high. Rows start at 26, 122 and 218.
    const struct {
        int x, y, w, h;
    } attendu[] = {
        {0, 26, 128, 88},   {136, 26, 264, 88},                     // a large one takes two columns
        {0, 122, 128, 88},  {136, 122, 60, 88}, {204, 122, 60, 88}, // two small ones share a column
        {0, 218, 264, 184},
    };
    for (int i = 0; i < g->Count(); ++i) {
        // Adds the tile's index to a failure message, as the comparison alone would not tell which
        // tile is misplaced.
        SCOPED_TRACE(i);
        const QRect r = g->Item(i)->geometry();
        EXPECT_EQ(r, QRect(attendu[i].x, attendu[i].y, attendu[i].w, attendu[i].h));
    }
    TTileGroup *second = Groupe({tisRegular});
    EXPECT_GT(second->y(), g->y() + g->height()) << "groups stand one under the other";
    tuiles.SetMaxColumns(8);
    // With eight columns the third tile no longer wraps: it follows the regular and the large one
    // at 128 + 8 + 264 + 8 = 408.
    EXPECT_EQ(g->Item(2)->geometry().topLeft(), QPoint(408, 26)) << "a wider control takes more per row";
}

TEST_F(TileControl, TheTileAndGroupUnderAPoint) {
    TTileGroup *g = Groupe({tisRegular, tisRegular});
    // ItemAt and GroupAt are given viewport coordinates, so a point inside the tile has to be
    // mapped there first.
    const QPoint dansSecond = g->Item(1)->mapTo(tuiles.viewport(), QPoint(5, 5));
    EXPECT_EQ(tuiles.ItemAt(dansSecond), g->Item(1));
    EXPECT_EQ(tuiles.GroupAt(dansSecond), g);
    EXPECT_EQ(tuiles.ItemAt(QPoint(1, 1)), nullptr) << "the margin holds no tile";
    // Near the bottom right corner of the 900 x 600 control, well beyond a single row of two
    // tiles.
    EXPECT_EQ(tuiles.ItemAt(QPoint(880, 580)), nullptr);
}

TEST_F(TileControl, ClicksAndEnterRunTheTile) {
    TTileGroup *g = Groupe({tisRegular, tisRegular});
    // The handlers hold this local by reference while the tiles belong to the fixture and outlive
    // it, so no click may be sent after the test body ends.
    QList<TTileItem *> cliques;
    for (int i = 0; i < g->Count(); ++i)
        g->Item(i)->OnClick = [&](TTileItem *t) { cliques << t; };
    QTest::mouseClick(g->Item(1), Qt::LeftButton);
    EXPECT_EQ(cliques, QList<TTileItem *>{g->Item(1)});
    // The click also moves the focus to the tile. The keyboard steps depend on it: Left goes from
    // tile 1 to tile 0, and Return then runs tile 0.
    EXPECT_EQ(tuiles.FocusedItem(), g->Item(1));
    QTest::keyClick(&tuiles, Qt::Key_Left);
    QTest::keyClick(&tuiles, Qt::Key_Return);
    EXPECT_EQ(cliques.last(), g->Item(0));
    // a press released away from the tile is no click
    QTest::mousePress(g->Item(0), Qt::LeftButton, {}, QPoint(5, 5));
    // The position is relative to the tile, so (-20, -20) lies outside it. The count stays at 2,
    // one click from the mouse and one from Return.
    QTest::mouseRelease(g->Item(0), Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(cliques.size(), 2);
}

TEST_F(TileControl, TilesMoveByDraggingOnlyWhenAllowed) {
    TTileGroup *a = Groupe({tisRegular, tisRegular});
    TTileGroup *b = Groupe({tisRegular});
    TTileItem *premier = a->Item(0);
    int changements = 0;
    tuiles.OnArrangementChanged = [&] { ++changements; };
    // Plays a whole drag: press, one move, release over the target. The same gesture serves with
    // moving off and on, so the setting alone accounts for the different results.
    auto glisser = [&](TTileItem *AItem, TTileItem *ACible) {
        QTest::mousePress(AItem, Qt::LeftButton, {}, QPoint(10, 10));
        // Built by hand to state that the left button is held during the move. Going from (10, 10)
        // to (40, 40) is well beyond Qt's default drag start distance of 10 pixels.
        QMouseEvent bouge(QEvent::MouseMove, QPointF(40, 40), AItem->mapToGlobal(QPointF(40, 40)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(AItem, &bouge);
        // The release is sent to the dragged tile, not to the target, so the target's point goes
        // through global coordinates into the dragged tile's own.
        const QPoint cible = AItem->mapFromGlobal(ACible->mapToGlobal(QPoint(10, 10)));
        QTest::mouseRelease(AItem, Qt::LeftButton, {}, cible);
    };
    glisser(premier, b->Item(0));
    EXPECT_EQ(premier->Group(), a) << "moving is off by default";
    EXPECT_EQ(changements, 0);
    tuiles.SetAllowItemMoving(true);
    glisser(premier, b->Item(0));
    EXPECT_EQ(premier->Group(), b);
    EXPECT_EQ(b->IndexOf(premier), 0) << "dropped before the tile under the mouse";
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(changements, 1);
}

TEST_F(TileControl, ClearForgetsEveryGroupAndTheFocus) {
    TTileGroup *g = Groupe({tisRegular});
    // Focus is set first, so that the null found at the end is the work of Clear(). The group and
    // its tile are not touched after that call.
    tuiles.SetFocusedItem(g->Item(0));
    tuiles.Clear();
    EXPECT_EQ(tuiles.GroupCount(), 0);
    EXPECT_TRUE(tuiles.Items().isEmpty());
    EXPECT_EQ(tuiles.FocusedItem(), nullptr);
}

} // namespace

namespace {

// The rows of the tile's picture where a colour is painted, inside its border and focus frame:
// (first, last), (-1, -1) when none.
std::pair<int, int> LignesEncre(const QImage &AImage, const QColor &AEncre) {
    // Rows are scanned from top to bottom and one matching pixel is enough for a row, so the first
    // hit fixes premiere and each later one pushes derniere down. Gaps between are not reported:
    // ink on rows 40 to 50 and 60 to 70 gives (40, 70). Only the exact colour counts, so blended
    // edge pixels are ignored, and an image less than 11 pixels high gives (-1, -1).
    int premiere = -1, derniere = -1;
    for (int y = 5; y < AImage.height() - 5; ++y)
        for (int x = 5; x < AImage.width() - 5; ++x)
            if (AImage.pixelColor(x, y) == AEncre) {
                if (premiere < 0)
                    premiere = y;
                derniere = y;
                break;
            }
    return {premiere, derniere};
}

} // namespace

TEST_F(TileControl, ACaptionOfThreeLinesIsReadWholeInsideTheTile) {
    TTileGroup *g = Groupe({tisRegular});
    TTileItem *t = g->Item(0);
    // Text and picture get different pure colours so that LignesEncre can locate each one
    // separately in the same image.
    const QColor encre(200, 0, 0);
    t->SetTextColor(encre);
    QPixmap icone(32, 32);
    icone.fill(Qt::blue);
    t->SetGlyph(QIcon(icone));
    t->SetText(QStringLiteral("Factures\nde vente\nà régler"));
    QCoreApplication::processEvents();
    const QImage img = t->grab().toImage();
    const auto [premiere, derniere] = LignesEncre(img, encre);
    const int ligne = t->fontMetrics().height();
    ASSERT_GE(premiere, 0) << "the caption is painted";
    const int basImage = LignesEncre(img, QColor(Qt::blue)).second;
    EXPECT_GT(premiere, basImage) << "its first line is below the picture, neither under nor above it";
    // Two lines span at most 2 * ligne rows, a difference of 2 * ligne - 1 between first and last,
    // so reaching 2 * ligne takes ink from a third line. With a line height of 16, the difference
    // must be at least 32.
    EXPECT_GE(derniere - premiere, 2 * ligne) << "three lines are there";
    EXPECT_LT(derniere, img.height());
}
