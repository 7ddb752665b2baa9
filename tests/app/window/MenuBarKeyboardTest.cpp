/*
 * Drives a real main window with key presses and checks which menu opens, which command the arrows
 * reach and what that command does. The walks are rows of data: one parameterized test plays each
 * row, and the row's own predicate decides whether its command took effect. A separate test covers
 * Escape with three openers. Menus open and close over several turns of the event loop, so both
 * tests poll with qWaitFor between steps. The next key must not be sent until the menu it is meant
 * for reports that it is open.
 */
#include "view_support/MainWindowFixture.h"

#include <QQuickItem>
#include <functional>

namespace tamrel::test {
namespace {

// The menu bar by keyboard alone: a title's mnemonic or F10 opens a menu, the arrows move between
// menus and commands, Return runs the current command and Escape closes without running anything.
struct MenuWalk {
    const char* name;
    const char* opener;         // the keys that open a menu
    const char* openedMenu;     // the menu they open
    std::vector<Qt::Key> moves; // the arrows pressed while it is open
    const char* finalMenu;      // the menu open after the arrows
    const char* current;        // the command the arrows land on
    // Looks for the command's effect in the fixture, such as a changed section or a counter. It is
    // polled after Return, so it must only read state and stay false until the command has run.
    std::function<bool(const MainWindowFixture&)> ran;
};

// GoogleTest finds this overload by its name and prints the walk's name in failure messages, where
// it would otherwise dump the struct's bytes.
void PrintTo(const MenuWalk& walk, std::ostream* out) {
    *out << walk.name;
}

// Asks the menu for the item at its current index through the meta-object system, since the menu
// is only known here as a QObject. The result stays null when the menu has no current item, so
// callers check it first.
QObject* currentCommand(QObject* menu) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item),
                              Q_ARG(int, menu->property("currentIndex").toInt()));
    return item;
}

// A menu that cannot be found counts as not open, which lets callers poll this without a null
// check of their own.
bool opened(const MainWindowFixture& fixture, const char* menu) {
    QObject* found = fixture.find(menu);
    return found && found->property("opened").toBool();
}

class MenuBarKeyboardTest : public ::testing::TestWithParam<MenuWalk> {};

TEST_P(MenuBarKeyboardTest, OpensMovesAndRunsTheCurrentCommand) {
    const MenuWalk& walk = GetParam();
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    // Downloads is the target of no walk, so reaching Files or Overview has to be a change made by
    // the command.
    fixture.model.setSection(AppSection::downloads);

    QTest::keySequence(fixture.window, QKeySequence(QString::fromLatin1(walk.opener)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened(fixture, walk.openedMenu); }))
        << walk.opener << " opens " << walk.openedMenu;

    // Sent without waiting in between. Left and Right may switch menus, so the final menu is
    // awaited and looked up only after the last arrow.
    for (Qt::Key key : walk.moves)
        QTest::keyClick(fixture.window, key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened(fixture, walk.finalMenu); }));
    QObject* menu = fixture.find(walk.finalMenu);
    // Read before Return, because running the command closes the menu.
    QObject* current = currentCommand(menu);
    ASSERT_NE(current, nullptr) << "the arrows leave a command current";
    EXPECT_EQ(current->objectName().toStdString(), walk.current);

    QTest::keyClick(fixture.window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return walk.ran(fixture); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }))
        << "running a command closes its menu";
}

// Opening a menu already makes its first command current, so the counts of Down start from there.
// F10 then Right reaches Overview with no Down, while Alt+N needs one Down for Files. In the File
// menu one Down gives Add Folder, two give Quick Search and three give Search Library, whether the
// menu was opened directly or reached by Left or Right.
INSTANTIATE_TEST_SUITE_P(
    Walks, MenuBarKeyboardTest,
    ::testing::Values(
        MenuWalk{"AltNDown",
                 "Alt+N",
                 "navigate-menu",
                 {Qt::Key_Down},
                 "navigate-menu",
                 "menu-command-navigate-files",
                 [](const MainWindowFixture& f) { return f.model.section() == AppSection::files; }},
        MenuWalk{"AltFDownPastSeparators",
                 "Alt+F",
                 "file-menu",
                 {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
                 "file-menu",
                 "menu-command-pause-indexing",
                 [](const MainWindowFixture& f) { return f.model.folders()->isPaused(); }},
        MenuWalk{"F10DownAndUp",
                 "F10",
                 "file-menu",
                 {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up},
                 "file-menu",
                 "menu-command-add-folder",
                 [](const MainWindowFixture& f) { return f.models.picker->requests.size() == 1; }},
        MenuWalk{
            "F10RightToNavigate",
            "F10",
            "file-menu",
            {Qt::Key_Right},
            "navigate-menu",
            "menu-command-navigate-overview",
            [](const MainWindowFixture& f) { return f.model.section() == AppSection::overview; }},
        MenuWalk{"AltNLeftToFile",
                 "Alt+N",
                 "navigate-menu",
                 {Qt::Key_Left, Qt::Key_Down, Qt::Key_Down},
                 "file-menu",
                 "menu-command-quick-search",
                 [](const MainWindowFixture& f) { return f.quickSearches == 1; }},
        MenuWalk{"AltNRightWrapsToFile",
                 "Alt+N",
                 "navigate-menu",
                 {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
                 "file-menu",
                 "menu-command-search-library",
                 [](const MainWindowFixture& f) { return f.quickSearches == 1; }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Escape closes the open menu, runs nothing and gives the focus back to where it was.
TEST(MenuBarKeyboardFocusTest, EscapeClosesTheMenuAndGivesTheFocusBack) {
    // A new window for each opener keeps focus and counters from one round out of the next.
    for (const char* opener : {"Alt+F", "F10", "Alt+N"}) {
        MainWindowFixture fixture;
        ASSERT_NE(fixture.window, nullptr);
        auto* search = qobject_cast<QQuickItem*>(fixture.find("global-search"));
        ASSERT_NE(search, nullptr);
        search->forceActiveFocus();
        // Without the focus here at the start, finding it here at the end would prove nothing
        // about its return.
        ASSERT_TRUE(search->hasActiveFocus());
        const AppSection before = fixture.model.section();

        QTest::keySequence(fixture.window, QKeySequence(QString::fromLatin1(opener)));
        const char* menuName = QByteArray(opener) == "Alt+N" ? "navigate-menu" : "file-menu";
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened(fixture, menuName); })) << opener;
        // Moves within the menu first, so Escape is pressed while a command is current.
        QTest::keyClick(fixture.window, Qt::Key_Down);
        QTest::keyClick(fixture.window, Qt::Key_Escape);
        QObject* menu = fixture.find(menuName);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); })) << opener;
        EXPECT_TRUE(QTest::qWaitFor([&] { return search->hasActiveFocus(); }))
            << opener << ": the search field has the focus again, not "
            << (fixture.window->activeFocusItem()
                    ? fixture.window->activeFocusItem()->metaObject()->className()
                    : "nothing");
        EXPECT_EQ(fixture.model.section(), before) << opener;
        EXPECT_EQ(fixture.quickSearches, 0) << opener;
        EXPECT_FALSE(fixture.model.folders()->isPaused()) << opener;
    }
}

} // namespace
} // namespace tamrel::test
