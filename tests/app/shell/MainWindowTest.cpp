#include "view_support/QmlHarness.h"

#include <QQuickWindow>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

TEST(MainWindowTest, OpensAtItsDefaultSizeAndKeepsItsMinimum) {
    QmlHarness harness;
    auto* window = qobject_cast<QQuickWindow*>(harness.create(QStringLiteral("shell/Main.qml")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width(), 1400);
    EXPECT_EQ(window->height(), 880);
    EXPECT_EQ(window->minimumSize(), QSize(900, 620));
}

} // namespace
} // namespace tamrel::test
