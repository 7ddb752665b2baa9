/*
 * Checks the plain functions that turn settings values into what the screen shows: status and
 * count texts, list lengths, folder names, choice positions and cleanup roots. Each test calls
 * them with fixed values and compares the results, mostly through tables of cases, so no screen or
 * model is built. The only process-wide state touched is the default locale, in the test of count
 * texts. The last test reads the hot key table itself.
 */
#include "screens/settings/SettingsRules.h"

#include "integration/GlobalHotKey.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Indexing outranks a pause: with both flags set the line still tells of the check.
TEST(SettingsRules, StatusLineFollowsIndexingThenPause) {
    struct Case {
        bool indexing;
        bool paused;
        const char* expected;
    };
    for (const Case& c :
         {Case{true, true, "Checking your files\u2026"},
          Case{true, false, "Checking your files\u2026"}, Case{false, true, "Updates paused"},
          Case{false, false, "Ready for changes"}})
        EXPECT_EQ(libraryUpdatesStatus(c.indexing, c.paused), QString::fromUtf8(c.expected))
            << c.indexing << c.paused;
}

TEST(SettingsRules, ListsShowAtMostTheirLimit) {
    struct Case {
        std::int64_t total, limit, shown;
    };
    // The smaller of total and limit wins, so 120 rows under a limit of 150 show 120. A negative
    // total or limit gives 0, never a negative row count.
    for (const Case& c : {Case{0, 50, 0}, Case{37, 50, 37}, Case{50, 50, 50}, Case{120, 50, 50},
                          Case{120, 150, 120}, Case{-3, 50, 0}, Case{10, -1, 0}})
        EXPECT_EQ(shownRows(c.total, c.limit), c.shown) << c.total << " " << c.limit;
}

TEST(SettingsRules, CountsAreGroupedInTheRowAndPlainInTheTitle) {
    // Grouping follows the default locale, so it is fixed before any text is built; US English
    // gives "1,500".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(showingCountText(50, 120, QStringLiteral("searches")),
              QStringLiteral("Showing 50 of 120 searches"));
    EXPECT_EQ(showingCountText(100, 1500, QStringLiteral("notices")),
              QStringLiteral("Showing 100 of 1,500 notices"));
    EXPECT_EQ(scanNoticesTitle(1500), QStringLiteral("Scan notices (1500)"));
    EXPECT_EQ(scanNoticesTitle(250), QStringLiteral("Scan notices (250)"));
    // Later tests in this process get the C locale. A failed EXPECT does not leave the test, so
    // this line still runs.
    QLocale::setDefault(QLocale::c());
}

TEST(SettingsRules, FolderNameIsTheLastComponent) {
    // A trailing slash does not yield an empty name, and the root, having no last component,
    // stands for itself.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ana/Docs", "Docs"},
        {"/home/ana/Docs/", "Docs"},
        {"/", "/"},
        {"/home/ana/Ünïcode folder", "Ünïcode folder"},
        {"relative", "relative"}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ(folderDisplayName(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
}

TEST(SettingsRules, UnknownStoredValuesMarkNoChoice) {
    const QStringList values{QStringLiteral("system"), QStringLiteral("light"),
                             QStringLiteral("dark")};
    // Positions count from zero and the match is case-sensitive, so "Dark" finds nothing.
    EXPECT_EQ(choicePosition(values, QStringLiteral("dark")), 2);
    EXPECT_EQ(choicePosition(values, QStringLiteral("Dark")), std::nullopt);
    EXPECT_EQ(choicePosition(values, QString()), std::nullopt);
}

TEST(SettingsRules, CleanupScopeOfTheConnectedFolders) {
    struct Case {
        std::vector<std::pair<QString, bool>> grants;
        std::vector<QString> roots;
        const char* label;
    };
    // A grant flagged false yields no root. Trailing slashes go, a folder inside another granted
    // one folds into it, duplicates merge, and the roots come out sorted: Pictures, Docs, Docs
    // becomes Docs, Pictures.
    const Case cases[] = {
        {{}, {}, "Connect your computer once. Library and cleanup update together."},
        {{{"/home/ana/Docs", false}}, {}, nullptr},
        {{{"/home/ana/Docs/", true}}, {"/home/ana/Docs"}, "/home/ana/Docs"},
        {{{"/", true}, {"/home/ana", true}},
         {"/"},
         "Root file system \u00b7 updates automatically"},
        {{{"/home/ana/Docs", true}, {"/home/ana", true}, {"/home/ana/Docs2", true}},
         {"/home/ana"},
         "/home/ana"},
        {{{"/home/ana/Pictures", true}, {"/home/ana/Docs", true}, {"/home/ana/Docs", true}},
         {"/home/ana/Docs", "/home/ana/Pictures"},
         "2 connected folders \u00b7 updates automatically"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(libraryCleanupRoots(c.grants), c.roots);
        if (c.label) {
            // The label is built from the expected roots, so a wrong root list does not also fail
            // this check.
            EXPECT_EQ(cleanupScopeLabel(c.roots), QString::fromUtf8(c.label));
        }
    }
}

// The settings show the texts of the same table that registration reads.
TEST(SettingsRules, HotKeyTextsComeFromTheRegistrationTable) {
    // An ASSERT, since the indexing below needs three entries.
    ASSERT_EQ(GlobalHotKey::kChoices.size(), 3u);
    EXPECT_STREQ(GlobalHotKey::kChoices[0].label, "Ctrl+Shift+Space");
    EXPECT_STREQ(GlobalHotKey::kChoices[1].label, "Ctrl+Alt+Space");
    EXPECT_STREQ(GlobalHotKey::kChoices[2].label, "Disabled");
    EXPECT_EQ(GlobalHotKey::modifiersFor(QStringLiteral("commandShiftSpace")),
              GlobalHotKey::kControlShift);
    EXPECT_EQ(GlobalHotKey::modifiersFor(QStringLiteral("controlOptionSpace")),
              GlobalHotKey::kControlAlt);
    // An unknown stored value registers the default.
    EXPECT_EQ(GlobalHotKey::modifiersFor(QStringLiteral("hyperSpace")),
              GlobalHotKey::kControlShift);
    for (const auto& choice : GlobalHotKey::kChoices)
        if (choice.registers) {
            EXPECT_EQ(GlobalHotKey::modifiersFor(QString::fromLatin1(choice.value)),
                      choice.modifiers);
        }
}

} // namespace
} // namespace tamrel::test
