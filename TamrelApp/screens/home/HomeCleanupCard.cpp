/*
 * Decides what the Home screen's cleanup cards say. homeCleanupFaces walks the fixed card list,
 * gets the two lines of each card from cleanupCardText and joins them with the title into the
 * spoken label. The text depends on the overview's report and scan state and on FolderReach, so
 * the caller has to rebuild the faces when either changes.
 */
#include "screens/home/HomeCleanupCard.h"

#include "kit/DisplayFormat.h"

namespace tamrel {

// HomeController::openCleanupCard indexes this array with the clicked row, so the faces must keep
// its order. The colour index is set by hand, not by position: the first card has 1, the second 0.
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
                                bool isScanning, FolderReach folders) {
    // Never "All clear" over a library that cannot be read.
    if (folders.libraryUnavailable)
        return {QStringLiteral("Unavailable"), QStringLiteral("Your library is unavailable")};
    // The checks run by precedence: a running first scan hides unavailable folders, and once a
    // report exists its figures show whatever state the folders are in.
    if (!hasReport) {
        if (isScanning)
            return {QStringLiteral("Scanning…"), QStringLiteral("Results appear here")};
        // Two connected folders with none available end here; with one of them available the card
        // says "Not scanned yet" instead.
        if (folders.allUnavailable())
            return {QStringLiteral("Unavailable"),
                    folders.connected == 1
                        ? QStringLiteral("Your connected folder is unavailable")
                        : QStringLiteral("Your connected folders are unavailable")};
        // Folders are connected and reachable: what is missing is a scan, not a connection.
        if (folders.connected > 0)
            return {QStringLiteral("Not scanned yet"), QStringLiteral("Open Cleanup to scan")};
        return {QStringLiteral("Not connected"), QStringLiteral("Connect your computer to start")};
    }
    const CleanupCategorySummary found = summary.value_or(CleanupCategorySummary{});
    // Tests the count and not the size, so candidates that add up to zero bytes are still listed
    // for review.
    if (found.count == 0)
        return {QStringLiteral("All clear"), QStringLiteral("Nothing to review")};
    return {DisplayFormat::byteCount(found.bytes),
            DisplayFormat::countOf(found.count, QStringLiteral("item"), QStringLiteral("items")) +
                QStringLiteral(" to review")};
}

std::vector<HomeCardFace> homeCleanupFaces(const CleanupOverview* overview, FolderReach folders) {
    std::vector<HomeCardFace> faces;
    for (const HomeCleanupCard& card : HomeCleanupCard::all()) {
        // Without an overview there is neither a report nor a scan, so the folders alone decide
        // the text and "All clear" cannot appear.
        const CleanupCardText text =
            overview ? cleanupCardText(overview->summary(card.category), overview->hasReport(),
                                       overview->isScanning(), folders)
                     : cleanupCardText(std::nullopt, false, false, folders);
        faces.push_back({
            .title = card.title,
            .symbol = card.symbol,
            .decorativeIndex = card.decorativeIndex,
            .value = text.value,
            .detail = text.detail,
            .accessibleLabel =
                card.title + QStringLiteral(", ") + text.value + QStringLiteral(", ") + text.detail,
        });
    }
    return faces;
}

} // namespace tamrel
