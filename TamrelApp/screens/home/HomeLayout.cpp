/*
 * Derives the column counts and the sources' width from fixed thresholds; a width exactly at one
 * still gets the narrower arrangement.
 */
#include "screens/home/HomeLayout.h"

#include <algorithm>

namespace tamrel {

namespace {

constexpr double kWideLibrary = 970;
constexpr double kWideCleanup = 800;
constexpr double kSourcesShare = 0.32;
constexpr double kWidestSources = 320;

} // namespace

HomeLayout HomeLayout::forWidth(double width) {
    HomeLayout layout;
    layout.libraryColumns = width > kWideLibrary ? 6 : 3;
    layout.cleanupColumns = width > kWideCleanup ? 4 : 2;
    layout.sourcesBesideRecent = width > kWideCleanup;
    // A width of 900 gives 288; from 1000 on the cap of 320 applies.
    if (layout.sourcesBesideRecent)
        layout.sourcesWidth = std::min(width * kSourcesShare, kWidestSources);
    return layout;
}

} // namespace tamrel
