// The window icon on a real X server: what the window manager reads (_NET_WM_ICON) follows the
// theme in every window that is already open.

#include "integration/SystemColorScheme.h"
#include "screens/quicksearch/QuickSearchPanelController.h"
#include "support/ModelHarness.h"
#include "view_support/RuntimeOptions.h"
#include "window/TamrelRuntime.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace tamrel::test {
namespace {

// The icon the X server holds for `window`, as the window manager reads it; empty when none.
QByteArray iconOnTheServer(const QWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window)
        return {};
    xcb_connection_t* connection = x11->connection();
    const char name[] = "_NET_WM_ICON";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name),
                              nullptr),
        &std::free);
    if (!atom)
        return {};
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0,
                                                static_cast<xcb_window_t>(window->winId()),
                                                atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 22),
                               nullptr),
        &std::free);
    if (!reply)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

TEST(WindowIconDesktop, EveryOpenWindowsIconFollowsTheTheme) {
    ModelHarness h;
    TamrelRuntime::Options options = runtimeOptions(h);
    TamrelRuntime runtime(std::move(options));
    runtime.model().settings()->setAppearance(QStringLiteral("light"));
    ASSERT_TRUE(runtime.openMainWindow());
    QQuickWindow* window = runtime.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    runtime.quickSearch().present();
    QQuickWindow* panel = runtime.quickSearch().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));

    QByteArray light;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        light = iconOnTheServer(window);
        return !light.isEmpty() && iconOnTheServer(panel) == light;
    })) << "the windows show the light artwork";

    // Each theme draws its own artwork (Midnight the dark one): every open window changes with
    // each choice, and they agree.
    QByteArray shown = light;
    for (const char* theme : {"midnight", "lilac", "minimal", "midnight"}) {
        runtime.model().settings()->setThemeChoice(QString::fromLatin1(theme));
        QByteArray now;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            now = iconOnTheServer(window);
            return !now.isEmpty() && now != shown && iconOnTheServer(panel) == now;
        })) << theme
            << ": the open windows kept the icon they had";
        shown = now;
    }

    window->close();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QGuiApplication::setWindowIcon(QIcon());
    h.settle();
}

} // namespace
} // namespace tamrel::test
