#include "window/TamrelRuntime.h"

#include "integration/FakeGlobalShortcutsPortal.h"
#include "integration/FileOpener.h"
#include "integration/PortalHotKeyBackend.h"
#include "integration/PrivateSessionBus.h"
#include "screens/quicksearch/QuickSearchPanelController.h"
#include "support/ModelHarness.h"
#include "view_support/Eventually.h"
#include "view_support/QmlHarness.h"
#include "view_support/RuntimeOptions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace tamrel::test {
namespace {

struct RuntimeCase {
    const char* name;
    bool tray;
    bool hotKeyAvailable;
    bool hotKeyGranted;
    bool keepsRunning;
};

class TamrelRuntimeTest : public testing::TestWithParam<RuntimeCase> {
protected:
    void TearDown() override {
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QGuiApplication::setWindowIcon(QIcon());
    }
};

// The composition root itself: the tray where the desktop has one, the branding that gives the
// window its icon, and a window whose closing ends Tamrel only when nothing can bring it back.
TEST_P(TamrelRuntimeTest, WiresTrayBrandingAndHotKeyAndQuitsOnCloseOnlyWithNeither) {
    const RuntimeCase& c = GetParam();
    QGuiApplication::setWindowIcon(QIcon());
    ModelHarness h;
    TamrelRuntime::Options options = runtimeOptions(h, ColorScheme::dark);
    options.hotKeyBackend =
        std::make_unique<ScriptedHotKeyBackend>(c.hotKeyAvailable, c.hotKeyGranted);
    options.trayAvailable = [tray = c.tray] { return tray; };
    TamrelRuntime runtime(std::move(options));

    EXPECT_EQ(runtime.trayIcon() != nullptr, c.tray);
    if (runtime.trayIcon()) {
        EXPECT_TRUE(runtime.trayIcon()->isIconShown()) << "the tray shows Tamrel's icon";
    }
    EXPECT_TRUE(runtime.branding().appliedArtwork().has_value());
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull()) << "the window shows Tamrel's icon";

    ASSERT_TRUE(runtime.openMainWindow());
    QQuickWindow* window = runtime.mainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(runtime.hotKey().isRegistered(), c.hotKeyAvailable && c.hotKeyGranted);

    window->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(runtime.keepsRunningWithoutWindow(), c.keepsRunning);
    EXPECT_EQ(QGuiApplication::quitOnLastWindowClosed(), !c.keepsRunning);

    // The tray or the window menu brings the same window back.
    runtime.shell().hooks().openMainWindow();
    EXPECT_TRUE(window->isVisible());
    h.settle();
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, TamrelRuntimeTest,
    testing::Values(RuntimeCase{"TrayAndHotKey", true, true, true, true},
                    RuntimeCase{"HotKeyWithoutTray", false, true, true, true},
                    RuntimeCase{"TrayWithoutSystemKeys", true, false, false, true},
                    RuntimeCase{"TrayWithTheKeyTaken", true, true, false, true},
                    RuntimeCase{"NeitherTrayNorKeys", false, false, false, false},
                    RuntimeCase{"KeyTakenAndNoTray", false, true, false, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A panel that goes away just before the window is closed: closing asks for the tray there now,
// so Tamrel quits instead of running on with no window and no icon; and a panel that came back
// keeps it running.
TEST(TamrelRuntimeLateTrayTest, ClosingFollowsTheTrayThereNow) {
    QGuiApplication::setWindowIcon(QIcon());
    ModelHarness h;
    TamrelRuntime::Options options = runtimeOptions(h);
    bool trayThere = true;
    options.trayAvailable = [&trayThere] { return trayThere; };
    options.trayRecheckMilliseconds = 3'600'000; // no timed look during the test
    TamrelRuntime runtime(std::move(options));
    ASSERT_TRUE(runtime.openMainWindow());
    QQuickWindow* window = runtime.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_NE(runtime.trayIcon(), nullptr);
    ASSERT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    for (const bool there : {false, true}) {
        SCOPED_TRACE(there ? "tray back" : "tray gone");
        trayThere = there;
        // What the toolkit reads as the window goes: whether the last window closing quits.
        std::optional<bool> quitsAtClose;
        const QMetaObject::Connection watching =
            QObject::connect(window, &QWindow::visibleChanged, [&quitsAtClose](bool visible) {
                if (!visible)
                    quitsAtClose = QGuiApplication::quitOnLastWindowClosed();
            });
        window->close();
        QCoreApplication::processEvents();
        QObject::disconnect(watching);
        EXPECT_FALSE(window->isVisible());
        ASSERT_TRUE(quitsAtClose.has_value());
        EXPECT_EQ(*quitsAtClose, !there);
        EXPECT_EQ(runtime.keepsRunningWithoutWindow(), there);
        runtime.shell().hooks().openMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QGuiApplication::setWindowIcon(QIcon());
    h.settle();
}

// The window brought back from the tray (or by a second launch) comes back inside its screen,
// wherever its frame had gone.
TEST(TamrelRuntimeReshowTest, AWindowShownAgainComesBackInsideTheScreen) {
    ModelHarness h;
    TamrelRuntime::Options options = runtimeOptions(h);
    options.trayAvailable = [] { return true; };
    TamrelRuntime runtime(std::move(options));
    ASSERT_TRUE(runtime.openMainWindow());
    QQuickWindow* window = runtime.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect available = window->screen()->availableGeometry();
    window->setFramePosition(QPoint(available.x(), available.bottom() + 1 - window->height() / 2));
    QCoreApplication::processEvents();
    window->close();
    QCoreApplication::processEvents();
    runtime.shell().hooks().openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(available.contains(frame))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
        << frame.height() << " on " << available.width() << "x" << available.height();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    h.settle();
}

// A panel that starts after Tamrel (both autostarted at login): Tamrel puts its icon in the tray
// once the tray is there, and closing the window follows the tray present now.
TEST(TamrelRuntimeLateTrayTest, ATrayThatAppearsAfterTamrelIsUsed) {
    QGuiApplication::setWindowIcon(QIcon());
    ModelHarness h;
    TamrelRuntime::Options options = runtimeOptions(h);
    bool trayThere = false;
    options.trayAvailable = [&trayThere] { return trayThere; };
    options.trayRecheckMilliseconds = 20;
    TamrelRuntime runtime(std::move(options));
    ASSERT_TRUE(runtime.openMainWindow());
    EXPECT_EQ(runtime.trayIcon(), nullptr);
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());

    trayThere = true;
    ASSERT_EVENTUALLY(runtime.trayIcon() != nullptr);
    EXPECT_TRUE(runtime.trayIcon()->isIconShown()) << "the icon enters with the artwork in force";
    EXPECT_TRUE(runtime.keepsRunningWithoutWindow());
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    // The panel goes: closing the window quits again.
    trayThere = false;
    ASSERT_EVENTUALLY(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_FALSE(runtime.keepsRunningWithoutWindow());
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QGuiApplication::setWindowIcon(QIcon());
    h.settle();
}

// A theme card on the settings page changes the whole window, the window icon and the tray's at
// once: the palette every view reads, and the artwork the icons are drawn from.
TEST(TamrelRuntimeThemeTest, ThemeCardRestylesWindowAndIconsAtOnce) {
    QGuiApplication::setWindowIcon(QIcon());
    ModelHarness h;
    TamrelRuntime::Options options = runtimeOptions(h);
    options.trayAvailable = [] { return true; };
    TamrelRuntime runtime(std::move(options));
    runtime.model().settings()->setAppearance(QStringLiteral("light"));
    ASSERT_TRUE(runtime.openMainWindow());
    QQuickWindow* window = runtime.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(runtime.branding().appliedArtwork(), BrandArtwork::minimalLight);

    runtime.model().setSection(AppSection::settings);
    QQuickItem* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        card = qobject_cast<QQuickItem*>(QmlHarness::find(window, QStringLiteral("theme-lilac")));
        // The second card is beside or below the first once the page has placed its cards.
        return card && card->isVisible() && card->width() > 0 && (card->x() > 0 || card->y() > 0);
    }));
    const qint64 iconBefore = QGuiApplication::windowIcon().cacheKey();
    const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());

    EXPECT_EQ(runtime.model().settings()->themeChoice(), QStringLiteral("lilac"));
    EXPECT_EQ(runtime.branding().appliedArtwork(), BrandArtwork::lilacLight);
    EXPECT_NE(QGuiApplication::windowIcon().cacheKey(), iconBefore);
    QObject* appPalette =
        runtime.engine().singletonInstance<QObject*>(qmlTypeId("Tamrel", 1, 0, "AppPalette"));
    ASSERT_NE(appPalette, nullptr);
    EXPECT_EQ(appPalette->property("theme").toString(), QStringLiteral("lilac"));

    // Midnight: dark artwork and a dark palette, whatever the appearance.
    runtime.model().settings()->setThemeChoice(QStringLiteral("midnight"));
    EXPECT_EQ(runtime.branding().appliedArtwork(), BrandArtwork::dark);
    EXPECT_TRUE(appPalette->property("dark").toBool());
    window->close();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QGuiApplication::setWindowIcon(QIcon());
    h.settle();
}

// Any opener (a page's, a menu's) says in the window that a file is gone.
TEST(TamrelRuntimeOpenerTest, OpeningAGoneFileFromAPageIsSaidInTheWindow) {
    ModelHarness h;
    TamrelRuntime::Options options = runtimeOptions(h);
    TamrelRuntime runtime(std::move(options));
    FileOpener pageOpener;
    pageOpener.open(QString::fromStdString(h.home / "Gone/plan.pdf"));
    ASSERT_TRUE(runtime.model().errorMessage());
    EXPECT_EQ(*runtime.model().errorMessage(),
              QStringLiteral("This file no longer exists: its folder was moved or deleted."));
    h.settle();
}

// Every change of section makes a fresh page; what the old one left to the script engine is
// collected once it is gone, not only when the engine runs short (a long session grew by hundreds
// of megabytes).
TEST(TamrelRuntimeMemoryTest, LeavingASectionCollectsWhatItsPageLeftBehind) {
    ModelHarness h;
    TamrelRuntime::Options options = runtimeOptions(h);
    TamrelRuntime runtime(std::move(options));
    ASSERT_TRUE(runtime.openMainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(runtime.mainWindow()));

    // An object only the script engine holds, and nothing refers to: garbage.
    auto* left = new QObject;
    QQmlEngine::setObjectOwnership(left, QQmlEngine::JavaScriptOwnership);
    runtime.engine().newQObject(left);
    QPointer<QObject> watched(left);
    QCoreApplication::processEvents();
    ASSERT_FALSE(watched.isNull());

    runtime.model().setSection(AppSection::settings);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 2000))
        << "the engine kept its garbage after the page changed";
    runtime.mainWindow()->close();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QGuiApplication::setWindowIcon(QIcon());
    h.settle();
}

// On a Wayland desktop the hot key comes from the portal: the window's start-up binds it, its
// answer keeps Tamrel running without the window, and an activation shows Quick Search.
TEST(TamrelRuntimePortalTest, ThePortalsShortcutShowsQuickSearchAndKeepsTamrelRunning) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeGlobalShortcutsPortal portal(bus.connect());
    ModelHarness h;
    TamrelRuntime::Options options = runtimeOptions(h);
    options.hotKeyBackend = std::make_unique<PortalHotKeyBackend>(bus.connect());
    TamrelRuntime runtime(std::move(options));

    ASSERT_TRUE(runtime.openMainWindow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.hotKey().isRegistered(); }, 10'000));
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    ASSERT_EQ(portal.sessions.size(), 1);

    runtime.mainWindow()->close();
    portal.activate(portal.sessions.at(0));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return runtime.quickSearch().panel() && runtime.quickSearch().panel()->isVisible(); },
        10'000));
    h.settle();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QGuiApplication::setWindowIcon(QIcon());
}

} // namespace
} // namespace tamrel::test
