#include "platform/WaitCursor.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

namespace {

// The widgets library installs the hourglass when it is loaded; nested scopes stack.
TEST(WaitCursor, ShowsTheHourglassForAsLongAsTheScopeLives) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TWaitCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { TWaitCursor inner; }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
