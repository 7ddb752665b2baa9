#include "integration/TrayIcon.h"

#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QQuickItem>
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
        tray.togglePopup();
        QQuickWindow* popup = tray.popupWindow();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        auto* item =
            qobject_cast<QQuickItem*>(QmlHarness::find(popup, QString::fromLatin1(button)));
        ASSERT_NE(item, nullptr) << button;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(popup, Qt::LeftButton, {}, centre.toPoint());
        EXPECT_FALSE(tray.isPopupVisible()) << button;
    }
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

// The icon enters the tray with its picture, never empty before it.
TEST(TrayIconTest, TheIconIsShownOnceItHasItsPicture) {
    ModelHarness h;
    ViewHost host(h.model.get());
    TrayIcon tray(host.harness.engine(), trayIconMenu, {});
    EXPECT_FALSE(tray.isIconShown());
    tray.setImage(QImage());
    EXPECT_FALSE(tray.isIconShown()) << "an empty picture showed the icon";
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    tray.setImage(picture);
    EXPECT_TRUE(tray.isIconShown());
}

} // namespace
} // namespace tamrel::test
