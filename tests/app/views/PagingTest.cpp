/*
 * Checks the arithmetic that decides how much of a long list is shown, and the footer that offers
 * the next part. The tables drive a plain window value, which holds a page size and a limit,
 * through presses and jumps to an entry. The last test puts the QML footer on a page object and
 * presses its button, so the same steps are seen as text and visibility. A growing limit moves by
 * whole pages and is cut at the total, and a total smaller than the limit does not shrink it.
 */
#include "view_support/QmlHarness.h"
#include "views/FilePageWindow.h"
#include "views/PageWindow.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// One list and the limits expected while its button is pressed. The presses must reach the end of
// the list, since the test then expects nothing more to load. A repeated last value checks that a
// further press changes nothing.
struct LoadMoreCase {
    const char* name;
    std::int64_t pageSize;
    std::int64_t total;
    std::vector<std::int64_t> limitsAfterEachPress; // the window's limit after 1, 2 … presses
};

class LoadMoreTest : public ::testing::TestWithParam<LoadMoreCase> {};

// With pages of 200 and a total of 450 the limit goes from 200 to 400, then to 450 instead of 600,
// and stays there. With a total of 37 it stays at 200, although only 37 entries count as visible.
// A negative total counts as an empty list.
TEST_P(LoadMoreTest, WidensByWholePagesAndStopsAtTheEnd) {
    const LoadMoreCase& c = GetParam();
    FilePageWindow window = FilePageWindow::ofPageSize(c.pageSize);
    for (std::int64_t expected : c.limitsAfterEachPress) {
        window.loadMore(c.total);
        EXPECT_EQ(window.limit, expected);
    }
    EXPECT_FALSE(window.hasMore(c.total));
    EXPECT_EQ(window.visibleCount(c.total), std::max<std::int64_t>(c.total, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LoadMoreTest,
    ::testing::Values(LoadMoreCase{"empty", 200, 0, {200}},
                      LoadMoreCase{"lessThanAPage", 200, 37, {200}},
                      LoadMoreCase{"onePastAPage", 200, 201, {201, 201}},
                      LoadMoreCase{"severalPages", 200, 450, {400, 450, 450}},
                      LoadMoreCase{"negativeTotal", 100, -5, {100}},
                      // A page of 0 (or less) still shows entries and still widens.
                      LoadMoreCase{"zeroPage", 0, 3, {2, 3}},
                      LoadMoreCase{"negativePage", -10, 2, {2}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// An equal limit before and after means that the jump must leave the window alone.
struct ShowEntryCase {
    const char* name;
    std::int64_t pageSize;
    std::int64_t limitBefore;
    std::int64_t index;
    std::int64_t total;
    std::int64_t limitAfter;
};

class ShowEntryTest : public ::testing::TestWithParam<ShowEntryCase> {};

// A file shown from elsewhere far down a long list: the window widens by whole pages to it,
// never past the end, and leaves a window that shows it already as it is.
TEST_P(ShowEntryTest, WidensByWholePagesToTheEntry) {
    const ShowEntryCase& c = GetParam();
    FilePageWindow window{c.pageSize, c.limitBefore};
    // The return value tells whether the limit moved, so a caller can learn of a change without
    // comparing limits itself.
    EXPECT_EQ(window.showEntry(c.index, c.total), c.limitAfter != c.limitBefore);
    EXPECT_EQ(window.limit, c.limitAfter);
    if (c.index >= 0 && c.index < c.total) {
        EXPECT_LT(c.index, window.visibleCount(c.total));
    }
}

// Entry 829 needs the limit to pass 829, so 200 grows by pages to 1000. Entry 229 of 230 would
// need 400, which is cut to 230. Indexes count from 0, so 230 in a list of 230 is already outside
// and changes nothing. A page of 0 steps by one: from 1 to 3 for entry 2.
INSTANTIATE_TEST_SUITE_P(
    Windows, ShowEntryTest,
    ::testing::Values(ShowEntryCase{"alreadyShown", 200, 200, 199, 1000, 200},
                      ShowEntryCase{"firstOfTheNextPage", 200, 200, 200, 1000, 400},
                      ShowEntryCase{"lastOfTheNextPage", 200, 200, 399, 1000, 400},
                      ShowEntryCase{"severalPagesOn", 200, 200, 829, 1000, 1000},
                      ShowEntryCase{"pastThePageInAWiderWindow", 200, 600, 650, 1000, 800},
                      ShowEntryCase{"theLastEntryOfAShortLastPage", 200, 200, 229, 230, 230},
                      ShowEntryCase{"outsideTheList", 200, 200, 230, 230, 200},
                      ShowEntryCase{"noEntry", 200, 200, -1, 230, 200},
                      ShowEntryCase{"zeroPage", 0, 1, 2, 5, 3}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FilePageWindowTest, ShrunkCollectionShowsAllAndOffersNothingMore) {
    FilePageWindow window = FilePageWindow::ofPageSize(200);
    window.loadMore(1000);
    EXPECT_EQ(window.visibleCount(150), 150);
    EXPECT_FALSE(window.hasMore(150));
    window.loadMore(150);
    // The press made while the list held 150 entries neither widened nor shrank the limit of 400.
    // Only a reset goes back to the first page.
    EXPECT_EQ(window.limit, 400);
    window.reset();
    EXPECT_EQ(window.limit, 200);
}

// Equality must include the page size: both windows show 200 entries now, but in a long list the
// next press would lead to 300 in one and 400 in the other.
TEST(FilePageWindowTest, WindowsWithTheSameLimitButOtherPagesDiffer) {
    EXPECT_NE((FilePageWindow{100, 200}), (FilePageWindow{200, 200}));
}

TEST(PagingFooterTest, LoadMoreShowsTheNextPageAndGoesAwayAtTheEnd) {
    // The expected texts contain 1,234 with a comma, so the locale is fixed here and does not
    // depend on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Declared before the harness, so it outlives the footer that holds a pointer to it.
    PageWindow page;
    page.setPageSize(200);
    page.setNoun(QStringLiteral("files"));
    page.setTotal(1234);
    QmlHarness harness;
    QObject* footer =
        harness.create(QStringLiteral("views/PagingFooter.qml"),
                       {{QStringLiteral("page"), QVariant::fromValue(&page)},
                        {QStringLiteral("identifier"), QStringLiteral("timeline-load-more")}});
    ASSERT_NE(footer, nullptr);
    QObject* count = QmlHarness::find(footer, QStringLiteral("timeline-load-more-count"));
    QObject* button = QmlHarness::find(footer, QStringLiteral("timeline-load-more"));
    ASSERT_NE(count, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(count->property("text").toString(), QStringLiteral("200 of 1,234 files"));

    // Six presses are exactly enough: five take the limit from 200 to 1200, and the sixth ends at
    // 1234. The button must still be visible before each of them.
    for (int press = 0; press < 6; ++press) {
        ASSERT_TRUE(button->property("visible").toBool()) << press;
        QMetaObject::invokeMethod(button, "clicked");
    }
    EXPECT_EQ(count->property("text").toString(), QStringLiteral("1,234 of 1,234 files"));
    EXPECT_FALSE(button->property("visible").toBool());

    page.reset();
    EXPECT_EQ(count->property("text").toString(), QStringLiteral("200 of 1,234 files"));
    EXPECT_TRUE(button->property("visible").toBool());
}

} // namespace
} // namespace tamrel::test
