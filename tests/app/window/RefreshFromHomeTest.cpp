// "Refresh your files" on Home, pressed from the keyboard: a screen reader hears the scan from
// the sidebar's status line, its start once it has gone on a moment and its end, each once (a
// refresh that ends at once by its end alone, never by two lines that cut into each other), and
// the keyboard stays on the button all along, with nothing between.

#include "scaffold/TaskServices.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"
#include "window/SidebarModel.h"

#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

struct RefreshCase {
    const char* name;
    // How long the scan goes on before its files are read.
    double goesOnFor;
    bool startHeard;
};

void PrintTo(const RefreshCase& refresh, std::ostream* out) {
    *out << refresh.name;
}

class RefreshFromHome : public testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshFromHome, IsHeardOnceAndKeepsTheKeyboard) {
    const RefreshCase& c = GetParam();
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
    TaskServices::attach(harness.engine(), {models.clock, models.executor});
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
    if (c.goesOnFor > 0) {
        models.clock->advance(c.goesOnFor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !accessibility.heardAlerts().isEmpty(); }))
            << "the start of a scan that goes on was not heard";
    }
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
    // However long after it ended, nothing more is heard of it.
    models.clock->advance(10 * SidebarModel::kStartToldAfter);
    ASSERT_TRUE(drawFrames(window));

    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(),
              (c.startHeard ? "Indexing locally\u2026 | " : "") +
                  model.statusMessage().toStdString());
    EXPECT_EQ(accessibility.told()
                  .filter(QRegularExpression(QStringLiteral("^focus ")))
                  .join(u" | ")
                  .toStdString(),
              "")
        << "the keyboard moved";
    EXPECT_TRUE(refresh->hasActiveFocus());
}

INSTANTIATE_TEST_SUITE_P(Scans, RefreshFromHome,
                         testing::Values(RefreshCase{"EndingAtOnce", 0, false},
                                         RefreshCase{"GoingOn", SidebarModel::kStartToldAfter,
                                                     true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
