/*
 * Checks the plain rules behind the Home page, those that need neither a model nor a window: the
 * greeting for an hour, the columns for a width, the category colours and the text of a cleanup
 * card. Most are tables that pair an input with its expected result, and the larger two run as
 * parameterised suites, so each row passes or fails by itself. A new rule usually means a new row,
 * placed right at the edge where the result changes.
 */
#include "screens/home/HomeCategory.h"
#include "screens/home/HomeCleanupCard.h"
#include "screens/home/HomeGreeting.h"
#include "screens/home/HomeLayout.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

// The hours sit on both sides of each change, 11 and 12, then 16 and 17, with 0 and 23 as the ends
// of the day.
TEST(HomeGreeting, FollowsTheHour) {
    const std::vector<std::pair<int, const char*>> table{
        {0, "Good morning"},    {11, "Good morning"}, {12, "Good afternoon"},
        {16, "Good afternoon"}, {17, "Good evening"}, {23, "Good evening"},
    };
    for (const auto& [hour, text] : table)
        EXPECT_EQ(homeGreeting(hour), QString::fromUtf8(text)) << hour;
}

// The expected layout is filled by position, so {3, 4, true, 288} depends on the order in which
// HomeLayout declares its fields.
struct LayoutCase {
    double width;
    HomeLayout layout;
};

class HomeLayoutBreakpoints : public testing::TestWithParam<LayoutCase> {};

// Compares field by field, so a failure names the value that is wrong. The sources width is a
// computed double and is compared with a tolerance for rounding.
TEST_P(HomeLayoutBreakpoints, ChangeOnlyPastEachWidth) {
    const HomeLayout layout = HomeLayout::forWidth(GetParam().width);
    const HomeLayout& expected = GetParam().layout;
    EXPECT_EQ(layout.libraryColumns, expected.libraryColumns);
    EXPECT_EQ(layout.cleanupColumns, expected.cleanupColumns);
    EXPECT_EQ(layout.sourcesBesideRecent, expected.sourcesBesideRecent);
    EXPECT_DOUBLE_EQ(layout.sourcesWidth, expected.sourcesWidth);
}

// Both changes come just past the limit: 800 keeps the narrow layout and 801 leaves it, 970 has
// three library columns and 971 has six. Beside the recent files, the sources take 0.32 of the
// width, so 900 gives 288, up to a ceiling of 320: 1500 would give 480 but stays at 320. Stacked,
// the width is 0.
INSTANTIATE_TEST_SUITE_P(
    Widths, HomeLayoutBreakpoints,
    testing::Values(LayoutCase{700, {3, 2, false, 0}}, LayoutCase{800, {3, 2, false, 0}},
                    LayoutCase{801, {3, 4, true, 256.32}}, LayoutCase{900, {3, 4, true, 288}},
                    LayoutCase{970, {3, 4, true, 310.4}}, LayoutCase{971, {6, 4, true, 310.72}},
                    LayoutCase{1000, {6, 4, true, 320}}, LayoutCase{1500, {6, 4, true, 320}}));

TEST(HomeCategory, TakesTheThemeColourAtItsPosition) {
    const auto& all = HomeCategory::all();
    // Has to stop the test on failure, since entries 3 and 5 are read below.
    ASSERT_EQ(all.size(), 6u);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(HomeCategory::decorativeIndex(all[i].title), int(i)) << i;
    // A title that is no category falls back to index 0, the same colour as the first category.
    EXPECT_EQ(HomeCategory::decorativeIndex(QStringLiteral("Fonts")), 0);
    // The kinds the cards filter by; PDFs reach Documents through the summary.
    EXPECT_EQ(all[3].kind, FileKind::document);
    EXPECT_EQ(all[5].kind, FileKind::application);
}

struct CardCase {
    const char* name;
    std::optional<CleanupCategorySummary> summary;
    bool hasReport;
    bool isScanning;
    CleanupCardText text;
    // Comes last and has a default, so cases that do not concern folders can leave it out. The
    // default stands for no connected folder, which is why the first case reads "Not connected".
    FolderReach folders = {};
};

// Sizes and counts are formatted with the default locale, so it is fixed for each case; "2.5 MB"
// and "1,204 items" would differ elsewhere.
class CleanupCardValues : public testing::TestWithParam<CardCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(CleanupCardValues, FollowTheScanAndTheSummary) {
    const CardCase& c = GetParam();
    EXPECT_EQ(cleanupCardText(c.summary, c.hasReport, c.isScanning, c.folders), c.text);
}

// Together the rows fix which state wins. An unavailable library beats even a finished report. A
// report beats a running scan, so a zero count while rescanning still reads "All clear". A running
// scan beats unreachable folders, and the folder texts show only when there is neither report nor
// scan. The count decides, not the bytes: 0 items with 5,000 bytes is "All clear".
INSTANTIATE_TEST_SUITE_P(
    Table, CleanupCardValues,
    testing::Values(
        CardCase{"BeforeTheFirstScan",
                 std::nullopt,
                 false,
                 false,
                 {"Not connected", "Connect your computer to start"}},
        // Connected folders are never said to be not connected, even when no scan could run.
        CardCase{"BeforeTheFirstScanWithAnAvailableFolder",
                 std::nullopt,
                 false,
                 false,
                 {"Not scanned yet", "Open Cleanup to scan"},
                 {.connected = 2, .available = 1}},
        CardCase{"BeforeTheFirstScanWithItsOnlyFolder",
                 std::nullopt,
                 false,
                 false,
                 {"Not scanned yet", "Open Cleanup to scan"},
                 {.connected = 1, .available = 1}},
        // Connected folders that cannot be reached are said to be unavailable.
        CardCase{"TheOnlyFolderIsUnavailable",
                 std::nullopt,
                 false,
                 false,
                 {"Unavailable", "Your connected folder is unavailable"},
                 {.connected = 1, .available = 0}},
        CardCase{"EveryFolderIsUnavailable",
                 std::nullopt,
                 false,
                 false,
                 {"Unavailable", "Your connected folders are unavailable"},
                 {.connected = 3, .available = 0}},
        CardCase{"ScanningWhileUnavailable",
                 std::nullopt,
                 false,
                 true,
                 {"Scanning…", "Results appear here"},
                 {.connected = 1, .available = 0}},
        CardCase{"AReportStandsWhileUnavailable",
                 CleanupCategorySummary{0, 0},
                 true,
                 false,
                 {"All clear", "Nothing to review"},
                 {.connected = 1, .available = 0}},
        // A library that could not open, or whose index is damaged, is never "All clear".
        CardCase{"ALibraryThatCouldNotOpen",
                 CleanupCategorySummary{0, 0},
                 true,
                 false,
                 {"Unavailable", "Your library is unavailable"},
                 {.connected = 1, .available = 1, .libraryUnavailable = true}},
        CardCase{"ADamagedIndexBeforeAScan",
                 std::nullopt,
                 false,
                 false,
                 {"Unavailable", "Your library is unavailable"},
                 {.connected = 0, .available = 0, .libraryUnavailable = true}},
        // A summary without a report is a scan still running, not a result.
        CardCase{"WhileTheFirstScanRuns",
                 CleanupCategorySummary{3, 900},
                 false,
                 true,
                 {"Scanning…", "Results appear here"}},
        CardCase{
            "NoEntryAfterAScan", std::nullopt, true, false, {"All clear", "Nothing to review"}},
        CardCase{"ZeroCountAfterAScan",
                 CleanupCategorySummary{0, 5000},
                 true,
                 true,
                 {"All clear", "Nothing to review"}},
        CardCase{"OneItem",
                 CleanupCategorySummary{1, 2'500'000},
                 true,
                 false,
                 {"2.5 MB", "1 item to review"}},
        CardCase{"GroupedCount",
                 CleanupCategorySummary{1204, 3'000'000'000},
                 true,
                 false,
                 {"3 GB", "1,204 items to review"}}),
    [](const testing::TestParamInfo<CardCase>& testCase) {
        // The name becomes part of the test's name, so it must be unique in the table and hold
        // only letters, digits or underscores.
        return std::string(testCase.param.name);
    });

// The order is part of the contract: the controller opens a cleanup card by its row, so moving an
// entry changes which category a click selects. The first two cards take colours 1 and 0, so the
// colour index does not simply follow the position.
TEST(HomeCleanupCard, ShowsFourCategoriesInOrder) {
    const auto& cards = HomeCleanupCard::all();
    EXPECT_EQ(cards[0].category, CleanupCategory::oldDownloads);
    EXPECT_EQ(cards[0].decorativeIndex, 1);
    EXPECT_EQ(cards[1].category, CleanupCategory::largeFiles);
    EXPECT_EQ(cards[1].decorativeIndex, 0);
    EXPECT_EQ(cards[2].category, CleanupCategory::oldScreenshots);
    EXPECT_EQ(cards[3].category, CleanupCategory::unusedApps);
}

} // namespace
} // namespace tamrel
