/*
 * Checks what the window's commands do, whether they are triggered as actions, by their shortcuts
 * or shown as menu entries. Most tests build their own fixture, run a command by its object name
 * or keys, then read the result from the model or from the fixture's counters and recorded
 * requests. Those results are read straight away, without polling, so the commands are expected to
 * act synchronously. The last two tests open menus for real, and they do wait, because they look
 * at what is drawn: the key labels beside the commands and the fill behind a title.
 */
#include "view_support/MainWindowFixture.h"

#include <QQuickItem>

namespace tamrel::test {
namespace {

// Runs the action without going through a menu or a key. A failed ASSERT leaves only this helper,
// not the test that called it, so the caller's own checks still run after a missing action.
void trigger(MainWindowFixture& fixture, const char* action) {
    QObject* found = fixture.find(action);
    ASSERT_NE(found, nullptr) << action;
    QMetaObject::invokeMethod(found, "trigger");
}

struct NavigateCase {
    const char* action;
    // The shortcut that must lead to the same section as the action.
    const char* keys;
    AppSection section;
    // True where showing the section also empties the search text, false where the text has to
    // survive.
    bool clearsQuery;
};

class NavigateTest : public ::testing::TestWithParam<NavigateCase> {};

// Each command shows its section as the sidebar's entry of it does (Overview and All Files without
// the search text, the vault too), and opens no window.
TEST_P(NavigateTest, ShowsItsSectionAndOpensNoWindow) {
    const NavigateCase& c = GetParam();
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    // Starts from a section no case leads to and with a search text set, so both a change of
    // section and a cleared or kept query can be seen.
    fixture.model.setSection(AppSection::downloads);
    fixture.model.setQuery(QStringLiteral("tax"));

    trigger(fixture, c.action);
    EXPECT_EQ(fixture.model.section(), c.section);
    EXPECT_EQ(fixture.model.query(), c.clearsQuery ? QString() : QStringLiteral("tax"));
    EXPECT_EQ(fixture.windowOpenings, 0);

    // The same through the keyboard.
    fixture.model.setSection(AppSection::downloads);
    // The section was put back to Downloads first, otherwise the check would pass on what the
    // trigger above had left behind.
    QTest::keySequence(fixture.window, QKeySequence(QString::fromLatin1(c.keys)));
    EXPECT_EQ(fixture.model.section(), c.section) << c.keys;
}

// The test names drop the nine characters of "navigate-", so "navigate-files" becomes "files".
// That also removes the hyphen, which GoogleTest does not accept in a parameterized test's name.
INSTANTIATE_TEST_SUITE_P(
    Navigate, NavigateTest,
    ::testing::Values(NavigateCase{"navigate-overview", "Ctrl+1", AppSection::overview, true},
                      NavigateCase{"navigate-files", "Ctrl+2", AppSection::files, true},
                      NavigateCase{"navigate-spaces", "Ctrl+3", AppSection::spaces, false},
                      NavigateCase{"navigate-timeline", "Ctrl+4", AppSection::timeline, false},
                      NavigateCase{"navigate-vault", "Ctrl+5", AppSection::vault, true}),
    [](const auto& testCase) { return std::string(testCase.param.action).substr(9); });

// All Files from a view the sidebar filtered (a kind, a preset, a folder) shows every file, by the
// menu and by its keys.
TEST(MenuCommandsTest, AllFilesFromAFilteredViewShowsEveryFile) {
    // Each view sets one filter and leaves the other at its neutral value (no kind, or the preset
    // "all"), so a failure points to the filter that was not reset.
    const struct {
        std::optional<FileKind> kind;
        const char* preset;
    } views[] = {
        {FileKind::image, "all"}, {std::nullopt, "screenshots"}, {std::nullopt, "folder:/h"}};
    for (const bool byKeys : {false, true}) {
        for (const auto& filtered : views) {
            SCOPED_TRACE(testing::Message() << filtered.preset << (byKeys ? " by Ctrl+2" : ""));
            MainWindowFixture fixture;
            ASSERT_NE(fixture.window, nullptr);
            // Files is already the current section, so the command has to reset the filters even
            // though the section itself does not change.
            fixture.model.setSection(AppSection::files);
            fixture.model.setLibraryKind(filtered.kind);
            fixture.model.setLibraryPreset(QString::fromLatin1(filtered.preset));
            if (byKeys)
                QTest::keySequence(fixture.window, QKeySequence(QStringLiteral("Ctrl+2")));
            else
                trigger(fixture, "navigate-files");
            EXPECT_EQ(fixture.model.section(), AppSection::files);
            EXPECT_EQ(fixture.model.libraryKind(), std::nullopt);
            EXPECT_EQ(fixture.model.libraryPreset(), QStringLiteral("all"));
        }
    }
}

TEST(MenuCommandsTest, SettingsSelectsItsSectionAndOpensTheWindow) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    trigger(fixture, "open-settings");
    EXPECT_EQ(fixture.model.section(), AppSection::settings);
    // Unlike the navigate commands, which must leave this counter at 0, Settings has to ask for
    // the window as well.
    EXPECT_EQ(fixture.windowOpenings, 1);
}

TEST(MenuCommandsTest, BothSearchCommandsAndTheirKeysToggleQuickSearch) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    trigger(fixture, "quick-search");
    trigger(fixture, "search-library");
    QTest::keySequence(fixture.window, QKeySequence(QStringLiteral("Ctrl+K")));
    QTest::keySequence(fixture.window, QKeySequence(QStringLiteral("Ctrl+F")));
    // Two triggers and two shortcuts, each counted once: a key that fired twice or not at all
    // would change the total.
    EXPECT_EQ(fixture.quickSearches, 4);
}

TEST(MenuCommandsTest, PauseEntryFollowsThePauseAndToggles) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    // The same action object is kept throughout, so its text has to follow the model's pause state
    // in place.
    QObject* pause = fixture.find("pause-indexing");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->property("text").toString(), QStringLiteral("Pause Indexing"));
    trigger(fixture, "pause-indexing");
    EXPECT_TRUE(fixture.model.folders()->isPaused());
    EXPECT_EQ(pause->property("text").toString(), QStringLiteral("Resume Indexing"));
    trigger(fixture, "pause-indexing");
    EXPECT_FALSE(fixture.model.folders()->isPaused());
    EXPECT_EQ(pause->property("text").toString(), QStringLiteral("Pause Indexing"));
}

TEST(MenuCommandsTest, AddFolderOpensTheChooserWithItsOrdinaryTexts) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    QTest::keySequence(fixture.window, QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    // Has to be an ASSERT, since the next lines index the first request.
    ASSERT_EQ(fixture.models.picker->requests.size(), 1u);
    EXPECT_EQ(fixture.models.picker->requests[0].title, "Choose a folder for Tamrel");
    // No starting path is passed on, which leaves the choice of the first folder shown to the
    // chooser.
    EXPECT_EQ(fixture.models.picker->requests[0].initialPath, std::nullopt);
}

TEST(MenuCommandsTest, FileMenuNamesTheComputerAndHoldsSettingsAndQuit) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    QObject* connect = fixture.find("connect-computer");
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->property("text").toString(), QStringLiteral("Connect Your Computer\u2026"));
    QObject* quit = fixture.find("quit");
    ASSERT_NE(quit, nullptr);
    // The shortcut is read from the action and never pressed, so the test does not quit anything.
    EXPECT_EQ(quit->property("shortcut").value<QKeySequence>(),
              QKeySequence(QStringLiteral("Ctrl+Q")));
}

} // namespace
} // namespace tamrel::test

namespace tamrel::test {
namespace {

// Every command with keys shows them beside its title, also those whose keys are application-wide.
TEST(MenuCommandsTest, MenusShowTheKeysOfTheirCommands) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    QObject* menu = fixture.find("file-menu");
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    // Waits for the menu to be fully open, because an item inside a closed popup reports itself as
    // not visible and the checks below would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
    const std::pair<const char*, const char*> expected[] = {
        {"menu-command-add-folder", "Ctrl+Shift+O"}, {"menu-command-quick-search", "Ctrl+K"},
        {"menu-command-search-library", "Ctrl+F"},   {"menu-command-refresh-index", "Ctrl+Shift+R"},
        {"menu-command-open-settings", "Ctrl+,"},    {"menu-command-quit", "Ctrl+Q"}};
    for (const auto& [entry, keys] : expected) {
        QObject* item = fixture.find(entry);
        ASSERT_NE(item, nullptr) << entry;
        // Searched from the entry and not from the window, because the key label has the same
        // object name in each entry.
        QObject* shown = QmlHarness::find(item, QStringLiteral("menu-command-keys"));
        ASSERT_NE(shown, nullptr) << entry;
        EXPECT_EQ(shown->property("text").toString(), QString::fromLatin1(keys)) << entry;
        EXPECT_TRUE(shown->property("visible").toBool()) << entry;
    }
    QObject* connect = fixture.find("menu-command-connect-computer");
    ASSERT_NE(connect, nullptr);
    // A command without keys still has the label, but hidden, so visibility is what gets checked.
    EXPECT_FALSE(QmlHarness::find(connect, QStringLiteral("menu-command-keys"))
                     ->property("visible")
                     .toBool());
}

// A menu closed with Escape leaves its title in the bar unhighlighted.
TEST(MenuCommandsTest, EscapeLeavesNoMenuTitleHighlighted) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    auto* title = qobject_cast<QQuickItem*>(fixture.find("menu-bar-navigate-menu"));
    ASSERT_NE(title, nullptr);
    QObject* menu = fixture.find("navigate-menu");
    const QPointF centre = title->mapToScene(QPointF(title->width() / 2, title->height() / 2));
    // The click also leaves the pointer on the title, so a hover tint may remain after the menu
    // closes.
    QTest::mouseClick(fixture.window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
    // Looks the background up and reads its colour anew on each call, so the same helper serves
    // before and after the menu closes.
    const auto fill = [&] {
        return QmlHarness::find(title, QStringLiteral("menu-bar-entry-background"))
            ->property("color")
            .value<QColor>();
    };
    // Taken while the menu is open, as the highlighted colour to compare against.
    const QColor open = fill();
    QTest::keyClick(fixture.window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }));
    MainWindowFixture::settleEvents();
    // Two checks, because a different colour could still be a strong one: the fill must have
    // changed and also be nearly transparent. An alpha of 0.1 passes, while 0.5 fails even in a
    // new colour.
    EXPECT_NE(fill(), open);
    EXPECT_LT(fill().alphaF(), 0.2) << "at most the pointer's faint tint stays";
}

} // namespace
} // namespace tamrel::test
