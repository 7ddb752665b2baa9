/*
 * Holds the fixed table of cleanup cards and picks the value and detail text that a card shows for
 * a given workspace state.
 */
#include "library/HomeCleanupCard.h"

#include "library/HomeTexts.h"
#include "shell/DisplayFormat.h"

namespace tamrel {

// Built on the first call and shared afterwards. HomeCleanupCards uses the array order as its row
// order.
const std::array<HomeCleanupCard, 4>& HomeCleanupCard::all() {
    static const std::array<HomeCleanupCard, 4> cards{{
        {CleanupCategory::oldDownloads, QStringLiteral("Old downloads"),
         QStringLiteral("arrow.down.circle"), 1},
        {CleanupCategory::largeFiles, QStringLiteral("Large files"),
         QStringLiteral("externaldrive"), 0},
        {CleanupCategory::oldScreenshots, QStringLiteral("Old screenshots"),
         QStringLiteral("camera.viewfinder"), 2},
        {CleanupCategory::unusedApps, QStringLiteral("Unused apps"), QStringLiteral("app.dashed"),
         3},
    }};
    return cards;
}

CleanupCardText cleanupCardText(std::optional<CleanupCategorySummary> summary, bool hasReport,
                                bool isScanning) {
    // A report outranks a running scan: while a new scan runs over an existing report, the card
    // keeps showing that report's figures.
    if (!hasReport) {
        if (isScanning)
            return {home::texts::scanning(), home::texts::resultsAppearHere()};
        return {home::texts::notConnected(), home::texts::connectToStart()};
    }
    // With a report at hand, a category without a summary counts as zero items and reads as all
    // clear.
    const CleanupCategorySummary found = summary.value_or(CleanupCategorySummary{});
    if (found.count == 0)
        return {home::texts::allClear(), home::texts::nothingToReview()};
    return {DisplayFormat::byteCount(found.bytes),
            DisplayFormat::integer(found.count) + home::texts::itemsToReviewSuffix()};
}

} // namespace tamrel
