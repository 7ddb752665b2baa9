/*
 * Turns a CleanupModel pointer into plain value structs, one for each section of the cleanup page,
 * with flags and text already formatted for display. Each function only reads the model and
 * accepts a null pointer, which gives a default or fallback section instead of a failure. They
 * share no state, so they can be called in any order. Figures go through DisplayFormat and the
 * cleanup text helpers, and the structs carry finished strings rather than raw sizes.
 */
#include "screens/cleanup/CleanupPageState.h"

#include "kit/DisplayFormat.h"
#include "model/CleanupModel.h"
#include "screens/cleanup/CleanupScreenTexts.h"

namespace tamrel {

namespace text = cleanup_screen_text;

CleanupActivityState cleanupActivityState(const CleanupModel* cleanup) {
    if (!cleanup)
        return {};
    // The values fill the struct by position. All four are bool, so a swapped pair would still
    // compile and would light the wrong state.
    return {cleanup->isBusy(), cleanup->scanning(), cleanup->isPreparing(), cleanup->isTrashing()};
}

CleanupScopeState cleanupScopeState(const CleanupModel* cleanup) {
    const bool available = cleanup && cleanup->scopeAvailable();
    // Without a model the label comes from cleanupScopeLabel with no root and a count of zero, so
    // there is still a label to show. The unreachable message needs a model that has no root path;
    // once a root is set the ordinary empty message is used.
    return {
        available,
        cleanup && cleanup->rootPath(),
        available ? text::kRefresh : text::kConnectComputer,
        available ? QStringLiteral("arrow.clockwise") : QStringLiteral("desktopcomputer"),
        cleanup ? cleanup->scopeLabel() : cleanupScopeLabel(std::nullopt, 0),
        cleanup && !cleanup->rootPath() && cleanup->libraryUnreachable()
            ? QString::fromUtf8(cleanup_workspace_text::kLibraryUnreachable)
            : text::kEmptyMessage,
    };
}

CleanupStorageState cleanupStorageState(const CleanupModel* cleanup) {
    // The fallback still fills the name and the available line, so the card has something to say;
    // the bar stays at 0 and the three usage figures stay empty.
    if (!cleanup || !cleanup->volume())
        return {false, text::kStorageFallback, text::kStorageUnavailable, 0, {}, {}, {}};
    const CleanupVolume& volume = *cleanup->volume();
    // Used space is derived from the volume, not read: a total of 500 and 200 available give 300
    // used and a fraction of 0.6.
    const CleanupStorageUse use = cleanupStorageUse(volume);
    return {
        true,
        volume.name,
        DisplayFormat::byteCount(volume.available) + QStringLiteral(" available"),
        use.fraction,
        DisplayFormat::byteCount(use.used) + QStringLiteral(" used"),
        DisplayFormat::byteCount(volume.total) + QStringLiteral(" total"),
        DisplayFormat::byteCount(use.used) + QStringLiteral(" used of ") +
            DisplayFormat::byteCount(volume.total),
    };
}

CleanupProgressState cleanupProgressState(const CleanupModel* cleanup) {
    if (!cleanup)
        return {};
    const std::string& path = cleanup->progressPath();
    return {
        DisplayFormat::countOf(cleanup->progressCount(), QStringLiteral("item"),
                               QStringLiteral("items")) +
            QStringLiteral(" \u00b7 ") + DisplayFormat::byteCount(cleanup->progressBytes()) +
            QStringLiteral(" checked so far"),
        path.empty() ? QString() : cleanupLastComponent(path),
        QString::fromStdString(path),
    };
}

CleanupSummaryState cleanupSummaryState(const CleanupModel* cleanup) {
    CleanupSummaryState state;
    state.hasReport = cleanup && cleanup->hasReport();
    // A scan's result, or what a first scan has found so far.
    state.showsCandidates = state.hasReport || (cleanup && !cleanup->candidates().empty());
    state.partial = state.hasReport && cleanup->report()->isPartial;
    // This is set before the early return, so without a report the title already reads as complete
    // while time, figures and issues are empty. hasReport tells whether the title means anything.
    state.summaryTitle = state.partial ? text::kScanPartial : text::kScanComplete;
    if (!state.hasReport)
        return state;
    const CleanupReport& report = *cleanup->report();
    state.summaryTime = DisplayFormat::shortTime(report.finishedAt);
    state.summaryFigures = DisplayFormat::countOf(report.scannedFiles, QStringLiteral("item"),
                                                  QStringLiteral("items")) +
                           QStringLiteral(" checked \u00b7 ") +
                           DisplayFormat::byteCount(report.scannedBytes) +
                           QStringLiteral(" \u00b7 ") +
                           DisplayFormat::integer(report.skippedCount) + QStringLiteral(" skipped");
    for (const std::string& issue : report.issues)
        state.issues << QString::fromStdString(issue);
    return state;
}

CleanupMessagesState cleanupMessagesState(const CleanupModel* cleanup) {
    if (!cleanup)
        return {};
    // An absent message becomes an empty string, so an empty string here means there is nothing to
    // say.
    return {cleanup->notice().value_or(QString()), cleanup->errorMessage().value_or(QString())};
}

CleanupListState cleanupListState(const CleanupModel* cleanup) {
    CleanupListState state;
    const std::optional<CleanupCategory> category =
        cleanup ? cleanup->selectedCategory() : std::nullopt;
    // Counted once, so the heading, hasFiltered, hasMore and the paging text agree with each
    // other.
    const std::int64_t filtered =
        cleanup ? static_cast<std::int64_t>(cleanup->filteredCandidates().size()) : 0;
    state.sectionTitle = cleanupSectionTitle(category);
    state.filteredCountText = DisplayFormat::integer(filtered);
    state.categorySelected = category.has_value();
    // An empty optional never equals a category, so no selection gives false without a separate
    // check.
    state.unusedAppsSelected = category == CleanupCategory::unusedApps;
    state.searchText = cleanup ? cleanup->searchText() : QString();
    state.selectionText =
        cleanup ? cleanupSelectionText(cleanup->selectedIDs().size(), cleanup->selectedBytes())
                : cleanupSelectionText(0, 0);
    state.hasSelection = cleanup && !cleanup->selectedIDs().empty();
    state.hasFiltered = filtered > 0;
    state.emptyListMessage =
        state.searchText.isEmpty() ? text::kNothingCategory : text::kNothingSearch;
    // With 120 filtered items and a limit of 100 this is true and the text names 100 of 120. The
    // text is built even when the limit is above the count, so it belongs with hasMore.
    state.hasMore = cleanup && filtered > cleanup->visibleLimit();
    if (cleanup)
        state.pagingText =
            QStringLiteral("Showing ") + DisplayFormat::integer(cleanup->visibleLimit()) +
            QStringLiteral(" of ") +
            DisplayFormat::countOf(filtered, QStringLiteral("item"), QStringLiteral("items"));
    return state;
}

} // namespace tamrel
