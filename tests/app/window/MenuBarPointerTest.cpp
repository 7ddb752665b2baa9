// The menu bar by pointer: one click on a closed menu's title opens it, however the menu last
// closed. Qt's menu bar stays in its "menu open" mode when a menu closes while the pointer rests
// on its title (Escape, a command's shortcut, the window closing), and took the next click on
// that title for one that closes the menu.
#include "view_support/MainWindowFixture.h"

#include <QQuickItem>

namespace tamrel::test {
namespace {

QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

struct MenuClosing {
    const char* name;
    std::function<void(MainWindowFixture&, QObject* menu)> close;
};

void PrintTo(const MenuClosing& closing, std::ostream* out) {
    *out << closing.name;
}

class MenuBarPointerTest : public ::testing::TestWithParam<MenuClosing> {};

TEST_P(MenuBarPointerTest, OneClickOpensAMenuThatClosedUnderThePointer) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    QQuickWindow* window = fixture.window;
    auto* title = qobject_cast<QQuickItem*>(fixture.find("menu-bar-file-menu"));
    QObject* menu = fixture.find("file-menu");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(menu, nullptr);
    const auto visible = [menu] { return menu->property("visible").toBool(); };

    // The offscreen platform turns hover effects off; a desktop with a pointer has them on.
    title->setProperty("hoverEnabled", true);
    QTest::mouseMove(window, centreOf(title));
    ASSERT_TRUE(QTest::qWaitFor([title] { return title->property("hovered").toBool(); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(title));
    ASSERT_TRUE(QTest::qWaitFor(visible)) << "the first click opens the menu";

    GetParam().close(fixture, menu);
    MainWindowFixture::settleEvents(); // a person's next click never comes in the same event
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible(); }))
        << "the menu is closed after " << GetParam().name;

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(title));
    EXPECT_TRUE(QTest::qWaitFor(visible)) << "one click opens it again after " << GetParam().name;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(title));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visible(); })) << "and the next click closes it";
}

// After a menu closed under the pointer and a click in the page, one click on another title opens
// that title's menu: the bar left its "a menu is open" mode when the menu closed.
TEST_P(MenuBarPointerTest, OneClickOpensAnotherMenuAfterAClickInThePage) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    QQuickWindow* window = fixture.window;
    auto* fileTitle = qobject_cast<QQuickItem*>(fixture.find("menu-bar-file-menu"));
    auto* navigateTitle = qobject_cast<QQuickItem*>(fixture.find("menu-bar-navigate-menu"));
    auto* page = qobject_cast<QQuickItem*>(fixture.find("section-page"));
    QObject* fileMenu = fixture.find("file-menu");
    QObject* navigateMenu = fixture.find("navigate-menu");
    ASSERT_TRUE(fileTitle && navigateTitle && page && fileMenu && navigateMenu);
    const auto visible = [](QObject* menu) { return menu->property("visible").toBool(); };
    for (QQuickItem* title : {fileTitle, navigateTitle})
        title->setProperty("hoverEnabled", true);

    QTest::mouseMove(window, centreOf(fileTitle));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileTitle->property("hovered").toBool(); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(fileTitle));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(fileMenu); }));
    GetParam().close(fixture, fileMenu);
    MainWindowFixture::settleEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible(fileMenu); }));

    // A corner of the page, away from its controls.
    const QPoint inPage =
        page->mapToScene(QPointF(page->width() - 8, page->height() - 8)).toPoint();
    QTest::mouseMove(window, inPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileTitle->property("hovered").toBool(); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inPage);
    MainWindowFixture::settleEvents();
    QTest::mouseMove(window, centreOf(navigateTitle));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigateTitle->property("hovered").toBool(); }));
    MainWindowFixture::settleEvents();
    EXPECT_FALSE(visible(navigateMenu)) << "a title under the pointer opens nothing by itself";
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(navigateTitle));
    EXPECT_TRUE(QTest::qWaitFor([&] { return visible(navigateMenu); }))
        << "one click opens Navigate after " << GetParam().name;
    EXPECT_FALSE(visible(fileMenu));
}

INSTANTIATE_TEST_SUITE_P(Closings, MenuBarPointerTest,
                         ::testing::Values(MenuClosing{"Escape",
                                                       [](MainWindowFixture& f, QObject*) {
                                                           QTest::keyClick(f.window,
                                                                           Qt::Key_Escape);
                                                       }},
                                           MenuClosing{"WindowClosedAndShownAgain",
                                                       [](MainWindowFixture& f, QObject*) {
                                                           f.window->close();
                                                           MainWindowFixture::settleEvents();
                                                           f.window->show();
                                                           f.window->requestActivate();
                                                           EXPECT_TRUE(QTest::qWaitForWindowExposed(
                                                               f.window));
                                                       }},
                                           MenuClosing{"ClosedByItsOwner",
                                                       [](MainWindowFixture&, QObject* menu) {
                                                           QMetaObject::invokeMethod(menu, "close");
                                                       }}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
