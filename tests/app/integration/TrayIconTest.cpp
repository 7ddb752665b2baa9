/*
 * Exercises the tray icon and its popup with a real QML engine but without depending on a tray
 * host: clicks on the icon are imitated by emitting the `activated` signal of `QSystemTrayIcon`.
 * The tests cover the popup's buttons and callbacks, toggling, the two kinds of tray, and when the
 * icon first appears. Each builds a model harness, then a view host whose engine the `TrayIcon`
 * uses, so the host must outlive the icon.
 */
#include "integration/TrayIcon.h"

#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QQuickItem>
#include <QSystemTrayIcon>
#include <QUrl>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The menu the window gives the icon.
const QUrl trayIconMenu(QStringLiteral("qrc:/Tamrel/window/TrayMenu.qml"));

TEST(TrayIconTest, PopupOffersItsThreeActionsAndClosesAfterEach) {
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    std::vector<std::string> calls;
    TrayIcon tray(host.harness.engine(), trayIconMenu,
                  {.openMain = [&] { calls.push_back("open"); },
                   .search = [&] { calls.push_back("search"); },
                   .quit = [&] { calls.push_back("quit"); }});

    for (const char* button : {"tray-open-main", "menu-quick-search", "tray-quit"}) {
        // Opens the popup anew in each round, which works because the previous round's click
        // closed it.
        tray.togglePopup();
        QQuickWindow* popup = tray.popupWindow();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        auto* item =
            qobject_cast<QQuickItem*>(QmlHarness::find(popup, QString::fromLatin1(button)));
        ASSERT_NE(item, nullptr) << button;
        // `mouseClick` takes a position in the window, so the item's centre is mapped to the
        // scene: for an item of 100 by 20, its local point (50, 10).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(popup, Qt::LeftButton, {}, centre.toPoint());
        EXPECT_FALSE(tray.isPopupVisible()) << button;
    }
    // The order matches the buttons clicked, so each one ran its own callback exactly once.
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "search", "quit"}));
}

TEST(TrayIconTest, ClickingTheIconAgainClosesThePopup) {
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    TrayIcon tray(host.harness.engine(), trayIconMenu, {});
    tray.togglePopup();
    EXPECT_TRUE(tray.isPopupVisible());
    tray.togglePopup();
    EXPECT_FALSE(tray.isPopupVisible());
}

// Under an XEmbed tray the toolkit would draw the context menu itself, unthemed and without the
// downloads: there both buttons drop the downloads menu. A StatusNotifierItem host keeps the
// context menu it draws, and its click drops the downloads menu.
TEST(TrayIconTest, EveryTrayGivesTheDownloadsMenuWithItsSettings) {
    struct Case {
        const char* name;
        TrayIcon::Kind kind;
        bool contextMenu;
        bool rightButtonDropsTheMenu;
    };
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    for (const Case& c : {Case{"xembed", TrayIcon::Kind::xembed, false, true},
                          Case{"statusNotifier", TrayIcon::Kind::statusNotifier, true, false}}) {
        TrayIcon tray(host.harness.engine(), trayIconMenu, {}, c.kind);
        auto* icon = tray.findChild<QSystemTrayIcon*>();
        ASSERT_NE(icon, nullptr) << c.name;
        EXPECT_EQ(icon->contextMenu() != nullptr, c.contextMenu) << c.name;

        emit icon->activated(QSystemTrayIcon::Context);
        EXPECT_EQ(tray.isPopupVisible(), c.rightButtonDropsTheMenu) << c.name;
        // The xembed case has the popup open at this point. It is hidden first so that the next
        // click starts from a closed popup in both cases.
        tray.hidePopup();
        emit icon->activated(QSystemTrayIcon::Trigger);
        ASSERT_TRUE(tray.isPopupVisible()) << c.name;
        EXPECT_NE(QmlHarness::find(tray.popupWindow(), QStringLiteral("tray-settings")), nullptr)
            << c.name;
        EXPECT_NE(QmlHarness::find(tray.popupWindow(), QStringLiteral("tray-downloads-empty")),
                  nullptr)
            << c.name;
        tray.hidePopup();
    }
}

// The icon enters the tray with its picture, never empty before it.
TEST(TrayIconTest, TheIconIsShownOnceItHasItsPicture) {
    ModelHarness h;
    ViewHost host(h.model.get());
    TrayIcon tray(host.harness.engine(), trayIconMenu, {});
    EXPECT_FALSE(tray.isIconShown());
    // A null image must not count as a picture; only the filled one below brings the icon into the
    // tray.
    tray.setImage(QImage());
    EXPECT_FALSE(tray.isIconShown()) << "an empty picture showed the icon";
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    tray.setImage(picture);
    EXPECT_TRUE(tray.isIconShown());
}

} // namespace
} // namespace tamrel::test
