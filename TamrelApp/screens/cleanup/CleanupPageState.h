#pragma once

#include <QString>
#include <QStringList>

namespace tamrel {

class CleanupModel;

// What each section of the cleanup page shows, read from the workspace at once. The controller
// keeps one of each and tells the page about a section only when its own values change.

// The workspace's work under way; every section's controls follow it.
struct CleanupActivityState {
    bool busy = false;
    bool scanning = false;
    bool preparing = false;
    bool trashing = false;
    bool operator==(const CleanupActivityState&) const = default;
};

// The heading's scope button and the storage card's location line.
struct CleanupScopeState {
    bool scopeAvailable = false;
    bool hasRoot = false;
    QString scopeButtonText;
    QString scopeButtonSymbol;
    QString scopeLabel;
    // The empty state's message before a scan: an invitation to connect, or, when the connected
    // folders cannot be read, that they are unavailable.
    QString emptyMessage;
    bool operator==(const CleanupScopeState&) const = default;
};

// The storage card's figures.
struct CleanupStorageState {
    bool hasVolume = false;
    QString volumeName;
    QString availableText;
    double usage = 0;
    QString usedText;
    QString totalText;
    QString usageValue;
    bool operator==(const CleanupStorageState&) const = default;
};

// The running scan's figures.
struct CleanupProgressState {
    QString progressText;
    QString progressName;
    QString progressPath;
    bool operator==(const CleanupProgressState&) const = default;
};

// The last scan's summary, and whether the list shows candidates.
struct CleanupSummaryState {
    bool hasReport = false;
    bool showsCandidates = false;
    bool partial = false;
    QString summaryTitle;
    QString summaryTime;
    QString summaryFigures;
    QStringList issues;
    bool operator==(const CleanupSummaryState&) const = default;
};

// The notice and error lines.
struct CleanupMessagesState {
    QString notice;
    QString error;
    bool operator==(const CleanupMessagesState&) const = default;
};

// The candidate list's heading, notes, action bar, empty state and paging.
struct CleanupListState {
    QString sectionTitle;
    QString filteredCountText;
    bool categorySelected = false;
    bool unusedAppsSelected = false;
    QString searchText;
    QString selectionText;
    bool hasSelection = false;
    bool hasFiltered = false;
    QString emptyListMessage;
    bool hasMore = false;
    QString pagingText;
    bool operator==(const CleanupListState&) const = default;
};

CleanupActivityState cleanupActivityState(const CleanupModel* cleanup);
CleanupScopeState cleanupScopeState(const CleanupModel* cleanup);
CleanupStorageState cleanupStorageState(const CleanupModel* cleanup);
CleanupProgressState cleanupProgressState(const CleanupModel* cleanup);
CleanupSummaryState cleanupSummaryState(const CleanupModel* cleanup);
CleanupMessagesState cleanupMessagesState(const CleanupModel* cleanup);
CleanupListState cleanupListState(const CleanupModel* cleanup);

} // namespace tamrel
