// "Refresh your files" on Home, pressed from the keyboard: a screen reader hears the scan start
// and end once each, from the sidebar's status line, and the keyboard stays on the button all
// along, with nothing between.

#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

TEST(RefreshFromHome, IsHeardStartingAndEndingOnceAndKeepsTheKeyboard) {
    AccessibilityRecorder accessibility;
    ModelHarness models;
    models.connect({"Docs"});
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        models.home.createFile(std::string("Docs/") + name, "words");
    AppModel& model = models.open();
    model.folders()->rescan();
    models.settle();
    model.setSection(AppSection::overview);
    AppShell shell(model, AppShell::Hooks{});
    QmlHarness harness;
    QQuickWindow* window = showMainWindow(harness, &model, &shell);
    ASSERT_NE(window, nullptr);
    window->resize(1400, 900);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QQuickItem* refresh = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        models.settle();
        refresh =
            qobject_cast<QQuickItem*>(QmlHarness::find(window, QStringLiteral("home-refresh")));
        return refresh && refresh->isVisible() && refresh->isEnabled();
    }));
    refresh->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(drawFrames(window));

    accessibility.events.clear();
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(model.folders()->isIndexing()) << "the press started no scan";
    const QDeadlineTimer deadline(60'000);
    while (model.folders()->isIndexing() && !deadline.hasExpired()) {
        models.settle();
        QTest::qWait(5);
    }
    ASSERT_FALSE(model.folders()->isIndexing());
    for (int i = 0; i < 4; ++i) {
        MainWindowFixture::settleEvents();
        models.settle();
        QTest::qWait(0);
    }
    ASSERT_TRUE(drawFrames(window));

    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(),
              "Indexing locally\u2026 | " + model.statusMessage().toStdString());
    EXPECT_EQ(accessibility.told()
                  .filter(QRegularExpression(QStringLiteral("^focus ")))
                  .join(u" | ")
                  .toStdString(),
              "")
        << "the keyboard moved";
    EXPECT_TRUE(refresh->hasActiveFocus());
}

} // namespace
} // namespace tamrel::test
