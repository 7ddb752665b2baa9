#include "scaffold/AppContext.h"
#include "support/ModelHarness.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace tamrel::test {
namespace {

// The window's first frame shows the window itself, in its colours: its columns and the menu
// bar's titles. The sidebar, the header, the menus' commands, the review sheet, the error alert
// and the workspace's glows are made right after it, so that a start does not wait for them; and
// then they are all there, with their shortcuts.
TEST(FirstFrameTest, WhatTheFirstFrameDoesNotShowIsMadeRightAfterIt) {
    ModelHarness models;
    AppModel& model = models.open();
    QmlHarness harness;
    AppContext::attach(harness.engine(), &model);
    auto* window = qobject_cast<QQuickWindow*>(harness.create(QStringLiteral("window/Main.qml")));
    ASSERT_NE(window, nullptr);

    const char* shown[] = {"sidebar-column", "menu-bar-file-menu", "menu-bar-navigate-menu"};
    const char* later[] = {"sidebar",        "header-bar",          "connect-computer", "quit",
                           "navigate-vault", "action-review-sheet", "error-alert"};
    // The workspace's faint glows are drawn from the second frame on.
    const char* glows[] = {"workspace-accent-glow", "workspace-decorative-glow"};
    const auto drawn = [&](const char* name) {
        QObject* glow = QmlHarness::find(window, QString::fromLatin1(name));
        return glow && glow->property("visible").toBool();
    };
    // What each name was at the first frame: made (for a glow, drawn) or not.
    std::map<std::string, bool> atFirstFrame;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (!atFirstFrame.empty())
                return;
            for (const char* name : shown)
                atFirstFrame[name] = QmlHarness::find(window, QString::fromLatin1(name)) != nullptr;
            for (const char* name : later)
                atFirstFrame[name] = QmlHarness::find(window, QString::fromLatin1(name)) != nullptr;
            for (const char* name : glows)
                atFirstFrame[name] = drawn(name);
        },
        Qt::DirectConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !atFirstFrame.empty(); })) << "no frame was drawn";
    for (const char* name : shown)
        EXPECT_TRUE(atFirstFrame[name]) << name << " was missing from the first frame";
    for (const char* name : later)
        EXPECT_FALSE(atFirstFrame[name]) << name << " was made before the first frame";
    for (const char* name : glows)
        EXPECT_FALSE(atFirstFrame[name]) << name << " was drawn in the first frame";

    ASSERT_TRUE(waitForFirstPage(window));
    for (const char* name : later)
        EXPECT_NE(QmlHarness::find(window, QString::fromLatin1(name)), nullptr)
            << name << " was not made after the first frame";
    for (const char* name : glows)
        EXPECT_TRUE(drawn(name)) << name << " was not drawn after the first frame";
    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+4")));
    EXPECT_EQ(model.section(), AppSection::timeline) << "a command's shortcut did nothing";
}

// The symbol font joins the font database before the window lays out any text: a font added
// later empties the font caches and has every text laid out again before the first frame.
// (Its own suite: the font is added once per process.)
TEST(FirstFrameFontsTest, TheWindowAddsNoFontWhileItIsBuilt) {
    ModelHarness models;
    AppModel& model = models.open();
    QmlHarness harness;
    AppContext::attach(harness.engine(), &model);
    int fontChanges = 0;
    const QMetaObject::Connection watching = QObject::connect(
        qGuiApp, &QGuiApplication::fontDatabaseChanged, [&fontChanges] { ++fontChanges; });
    auto* window = qobject_cast<QQuickWindow*>(harness.create(QStringLiteral("window/Main.qml")));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForFirstPage(window));
    QObject::disconnect(watching);
    EXPECT_EQ(fontChanges, 0) << "a font joined the database while the window was built";
}

} // namespace
} // namespace tamrel::test
