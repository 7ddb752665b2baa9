#include "screens/quicksearch/QuickSearchPlacement.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

const QSize kPanel(660, 498);

// A screen of `geometry` whose free area leaves a bar of 32 at the top.
ScreenArea screenWithTopBar(QRect geometry) {
    return {geometry, geometry.adjusted(0, 32, 0, 0)};
}

TEST(QuickSearchPlacement, OpensOnTheScreenUnderTheCursor) {
    const ScreenArea left = screenWithTopBar({0, 0, 1920, 1080});
    const ScreenArea right = screenWithTopBar({1920, 0, 2560, 1440});
    const std::vector<ScreenArea> screens{left, right};
    // Free heights 1048 and 1408: both put the top 150 below the free area's top.
    EXPECT_EQ(quickSearchPanelOrigin({100, 100}, screens, left, kPanel),
              QPoint((1920 - 660) / 2, 32 + 150));
    EXPECT_EQ(quickSearchPanelOrigin({3000, 1200}, screens, left, kPanel),
              QPoint(1920 + (2560 - 660) / 2, 32 + 150));
}

TEST(QuickSearchPlacement, FallsBackToThePrimaryScreenOrToCentring) {
    const ScreenArea left = screenWithTopBar({0, 0, 1920, 1080});
    const ScreenArea right = screenWithTopBar({1920, 0, 2560, 1440});
    // A cursor in the gap below the shorter screen is on no screen.
    EXPECT_EQ(quickSearchPanelOrigin({100, 1300}, {left, right}, right, kPanel),
              QPoint(1920 + (2560 - 660) / 2, 32 + 150));
    EXPECT_EQ(quickSearchPanelOrigin({100, 100}, {}, std::nullopt, kPanel), std::nullopt);
}

struct OffsetCase {
    int freeHeight;
    int topBelowFreeTop;
};

class QuickSearchPlacementOffset : public testing::TestWithParam<OffsetCase> {};

// The top sits 18 % of the free height below its top, at most 150; a screen too short for the
// panel at that offset has it moved up so that it stays whole.
TEST_P(QuickSearchPlacementOffset, KeepsTheTopNearTheFreeAreasTop) {
    const auto [freeHeight, expected] = GetParam();
    const ScreenArea screen{{0, 0, 1200, freeHeight + 40}, {0, 40, 1200, freeHeight}};
    const auto origin = quickSearchPanelOrigin({10, 50}, {screen}, screen, kPanel);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->y() - 40, expected);
    EXPECT_EQ(origin->x(), 270);
}

INSTANTIATE_TEST_SUITE_P(Heights, QuickSearchPlacementOffset,
                         testing::Values(OffsetCase{700, 126}, OffsetCase{1000, 150},
                                         OffsetCase{2000, 150},
                                         // 108 + 498 would end 6 below a free area of 600.
                                         OffsetCase{600, 102}, OffsetCase{498, 0},
                                         // Taller than the area: the top (the field) stays.
                                         OffsetCase{400, 0}));

TEST(QuickSearchPlacement, StaysInsideANarrowScreen) {
    const ScreenArea narrow{{500, 0, 700, 900}, {500, 0, 700, 900}};
    EXPECT_EQ(quickSearchPanelOrigin({600, 10}, {narrow}, narrow, kPanel)->x(), 520);
    const ScreenArea tooNarrow{{500, 0, 600, 900}, {500, 0, 600, 900}};
    EXPECT_EQ(quickSearchPanelOrigin({600, 10}, {tooNarrow}, tooNarrow, kPanel)->x(), 500);
}

} // namespace
} // namespace tamrel
