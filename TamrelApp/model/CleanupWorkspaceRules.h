#pragma once

#include "cleanup/CleanupCandidate.h"
#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupProgress.h"
#include "cleanup/CleanupReport.h"
#include "model/CleanupOverview.h"
#include "model/FolderGrant.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

// The cleanup workspace's rules that need no model: which folders a cleanup covers, the one-line
// label of that scope, the settings file's text, the order and filter of candidates and the merge
// of several folders' scans into one report. Plain functions; the model calls them on and off
// the main thread.

namespace tamrel {

namespace cleanup_workspace_text {
inline constexpr const char* kSettingsFile = "cleanup-settings.json";
inline constexpr const char* kJournalFile = "cleanup-actions.json";
inline constexpr const char* kCapNote =
    "Showing the largest 20,000 cleanup candidates across connected folders.";
inline constexpr const char* kFinished = "Finished";
inline constexpr const char* kRestoreFailed = "Cleanup access could not be restored: ";
inline constexpr const char* kSavedUnavailable =
    "The saved location is unavailable. Connect it again to resume.";
inline constexpr const char* kConnectComputer =
    "Connect your computer to update library and cleanup together.";
inline constexpr const char* kLibraryUnreachable =
    "Your connected folders are unavailable. Reconnect the disk they are on, or choose another "
    "location.";
inline constexpr const char* kReplaceFailed = "Old cleanup access could not be replaced: ";
inline constexpr const char* kConnectFailed = "This location could not be connected: ";
inline constexpr const char* kRemoveFailed = "Cleanup access could not be removed: ";
inline constexpr const char* kUsesLibrary = "Cleanup uses your connected folders. Remove a folder "
                                            "under Folder permissions to disconnect it.";
inline constexpr const char* kRemoved =
    "Custom cleanup access removed. Your files and cleanup history were kept.";
inline constexpr const char* kStopping = "Stopping scan\u2026";
inline constexpr const char* kCancelledFirst = "Scan cancelled. Refresh when you're ready.";
inline constexpr const char* kCancelledLater = "Scan cancelled. Previous results are still shown.";
inline constexpr const char* kSelectionLimit = "Review up to 200 items at a time.";
inline constexpr const char* kNoService = "Cleanup history is unavailable, so files cannot be "
                                          "moved. Quit and reopen Tamrel to try again.";
inline constexpr const char* kReviewCancelled = "Review cancelled. No files were changed.";
inline constexpr const char* kHistoryArchived =
    "Cleanup history was full, so it was kept aside as ";
inline constexpr const char* kHistoryArchivedEnd = " and a new history was started.";
inline constexpr const char* kHistoryDamaged =
    "Cleanup history could not be read, so it was kept aside as ";
inline constexpr const char* kSettingsDamaged =
    "The saved cleanup location could not be read, so cleanup uses your connected folders; "
    "the damaged settings were kept as ";
inline constexpr const char* kNoScope = "Connect your computer once. Library and cleanup update "
                                        "together.";
// The scope of a scan of "/": the root file system (and the home folder's, when it is another).
inline constexpr const char* kWholeDisk = "Root file system \u00b7 updates automatically";
inline constexpr const char* kConnectedFolders = " connected folders \u00b7 updates automatically";
} // namespace cleanup_workspace_text

// The most candidates the workspace keeps over all its folders, and the most scan notes.
inline constexpr std::size_t kCleanupCandidateCap = 20'000;
inline constexpr std::size_t kCleanupIssueCap = 100;
// The most items one review may hold.
inline constexpr std::size_t kCleanupSelectionLimit = 200;

// The folders a cleanup of the library covers: the available connected folders, standardized,
// without repeats, sorted by plain comparison, and without any folder that lies inside another
// (a list holding "/" becomes just "/").
std::vector<std::string> cleanupLibraryRoots(const std::vector<FolderGrant>& grants);

// The one-line description of the scope whose first root is `rootPath` out of `rootCount` roots.
QString cleanupScopeLabel(const std::optional<std::string>& rootPath, std::size_t rootCount);

// The text of the settings file that remembers a custom location: {"bookmark":"<Base64>"}.
std::string encodeCleanupSettings(const std::string& bookmark);
// The bookmark bytes of a settings file's text. Throws DamagedFileError with a sentence when
// the text is not such an object.
std::string decodeCleanupSettings(const std::string& text);

// Candidate order: larger first, equal sizes by path in plain ascending order, stable.
bool cleanupCandidateBefore(const CleanupCandidate& a, const CleanupCandidate& b);
void sortCleanupCandidates(std::vector<CleanupCandidate>& candidates);

// Adds with saturation at the largest signed 64-bit value (both values non-negative).
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);

// The candidates of one scan with their lookup by path and their totals per category (every
// candidate counts, review-only ones too; a category without candidates has no entry).
struct CleanupPresentation {
    std::vector<CleanupCandidate> candidates;
    std::unordered_map<std::string, CleanupCandidate> byID;
    std::map<CleanupCategory, CleanupCategorySummary> summaries;

    static CleanupPresentation build(std::vector<CleanupCandidate> candidates);
};

// The text a search compares: the query trimmed and lower-cased by the user's locale rules.
QString cleanupSearchKey(const QString& searchText);
// Whether `candidate` passes the category (none: any) and the search key (empty: any), which is
// looked for anywhere in the path, whatever the case.
bool cleanupFilterAccepts(const CleanupCandidate& candidate,
                          std::optional<CleanupCategory> category, const QString& searchKey);
// The candidates that pass, in their order; stops early (with what it has) once `stop` is asked.
std::vector<CleanupCandidate> filterCleanupCandidates(const std::vector<CleanupCandidate>& input,
                                                      std::optional<CleanupCategory> category,
                                                      const QString& searchKey,
                                                      std::stop_token stop = {});

// The selected candidates: those of `selected` (paths) still listed and not review-only, in plain
// path order, and their total size.
struct CleanupSelection {
    std::vector<CleanupCandidate> candidates;
    std::int64_t bytes = 0;
};
CleanupSelection cleanupSelection(const std::vector<std::string>& selected,
                                  const std::unordered_map<std::string, CleanupCandidate>& byID);

// The merged result of one scan over several folders.
struct CleanupScanOutput {
    CleanupReport report;
    CleanupPresentation presentation;
};

// Candidates a running scan has found since it last handed some over.
using CleanupFoundCandidates = std::function<void(std::vector<CleanupCandidate>)>;

// Scans one folder and reports progress and, when `found` is not empty, the candidates it meets;
// throws Cancelled when stopped and anything else when the folder cannot be scanned.
using CleanupRootScan = std::function<CleanupReport(
    const std::string& root, const std::function<void(const CleanupProgress&)>& progress,
    const CleanupFoundCandidates& found)>;

// What a scan shows before it ends. Whenever new candidates arrive and `due` (empty: always)
// agrees, `deliver` receives the candidates found so far over every folder as the merged list
// would hold them at that point: the later folder's candidate for a path, in candidate order, at
// most 20,000.
struct CleanupScanFeed {
    std::function<bool()> due;
    std::function<void(std::vector<CleanupCandidate>)> deliver;
};

// Scans `roots` one after another and merges their reports: counts summed (bytes saturating),
// a folder that fails becomes one issue ("<root>: <why>") and one skipped item, the same path
// found twice keeps the later folder's candidate, and the merged list is cut to the 20,000
// largest after every folder that pushes it past, with a note each time. Progress grows across
// folders. Throws Cancelled when `stop` is asked; nothing else. `feed` (may be empty) sees the
// candidates while the folders are scanned; the result is the same with or without it.
CleanupScanOutput mergeCleanupScans(const std::vector<std::string>& roots,
                                    const CleanupRootScan& scan,
                                    const std::function<void(const CleanupProgress&)>& progress,
                                    const std::function<Date()>& now, std::stop_token stop,
                                    const CleanupScanFeed& feed = {});

} // namespace tamrel
