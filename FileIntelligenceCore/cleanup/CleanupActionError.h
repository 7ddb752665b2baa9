#pragma once

#include <stdexcept>
#include <string>

namespace tamrel {

// The error of the cleanup trash service and of its fingerprints. what() is one complete sentence
// for the user, unchanged; a sentence about one item ends with the item's path.
class CleanupActionError : public std::runtime_error {
public:
    static CleanupActionError invalid(const std::string& sentence) {
        return CleanupActionError(sentence);
    }

private:
    explicit CleanupActionError(const std::string& sentence) : std::runtime_error(sentence) {}
};

// Every sentence the trash service shows, kept together so the wording can be reviewed at once.
namespace cleanup_text {

// Journal.
inline constexpr const char* historyUnavailable =
    "The cleanup history is unavailable. No files were changed.";
inline constexpr const char* historyFull = "Cleanup history has reached its storage limit. "
                                           "Preserve the history before starting another cleanup.";
inline constexpr const char* noTrashLocation =
    "Linux did not return a Trash location. Stop and inspect the Trash in Files before trying "
    "again.";

// Preparation.
inline constexpr const char* selectionSize =
    "Select between 1 and 200 items for each cleanup review.";
inline constexpr const char* reconnectFolder =
    "Reconnect an approved folder before reviewing cleanup.";
inline constexpr const char* noLongerEligibleScanAgain =
    "A selected file changed or is no longer eligible. Scan again: ";
inline constexpr const char* changedWhilePreparing =
    "A selected file changed while preparing review: ";
inline constexpr const char* planExplanation =
    "Review the selected items. Large or old does not mean unnecessary. Removing an app does not "
    "remove its settings or other files. Close the related apps before removing caches or logs; "
    "caches may be rebuilt and logs contain diagnostic history. Trash is not emptied, so this "
    "does not immediately free disk space.";

// Execution gates.
inline constexpr const char* confirmExactPlan =
    "Review and confirm this exact cleanup plan before moving files.";
inline constexpr const char* rootsChanged =
    "The authorized scan locations changed. Review a fresh cleanup plan.";
inline constexpr const char* alreadyAttempted =
    "This cleanup plan has already been attempted. Review a fresh plan.";
inline constexpr const char* reviewExpired = "The cleanup review expired. Review a fresh plan.";
inline constexpr const char* noLongerEligibleStop =
    "A selected file changed or is no longer eligible. No further files will be moved: ";
inline constexpr const char* historyNotSaved =
    "Cleanup history could not be saved. Nothing was moved: ";

// Execution, per item.
inline constexpr const char* cancelled = "Cleanup was cancelled.";
inline constexpr const char* changedBeforeMove =
    "A selected file changed before it could be moved: ";
inline constexpr const char* appRunningOrChanged =
    "This app is running or changed since review. Nothing else will be moved.";
inline constexpr const char* movedNotVerified =
    "A moved file could not be verified. Review its location in the Trash in Files.";
inline constexpr const char* restoreFromTrash = " Use the Trash in Files to restore moved files.";
// Why a run ended early when Tamrel stopped in the middle (killed, or the computer lost power),
// settled at the next start.
inline constexpr const char* stoppedBeforeFinished =
    "Tamrel stopped before the cleanup was finished.";
// Why a run stopped when the disk of Tamrel's data, where the journal is written, had no room.
inline constexpr const char* dataDiskFull = "The disk that holds Tamrel\u2019s data is full.";
inline constexpr const char* moveLostPrefix = " Tamrel stopped while moving "; // + path
inline constexpr const char* moveLostSuffix =
    ", which is now neither where it was nor in the Trash.";
inline constexpr const char* recoveryNotSaved =
    " The recovery history could not be saved; use Files to inspect Trash.";

// File fingerprints.
inline constexpr const char* notAvailableLocally = "This file is not fully available locally: ";
inline constexpr const char* couldNotRead = "The selected file could not be read: ";
inline constexpr const char* changedWhileOpening = "The selected file changed while opening it: ";
inline constexpr const char* grewWhileChecking =
    "The selected file grew while being checked. Refresh and try again.";
inline constexpr const char* changedWhileChecking =
    "The selected file changed while being checked: ";
inline constexpr const char* onlyRegularFiles =
    "Cleanup only moves regular files. Folders and symbolic links are protected.";

} // namespace cleanup_text

} // namespace tamrel
