#pragma once

// Every sentence the file-action service shows the user, in one place.
namespace tamrel::action_messages {

// Planning.
inline constexpr const char* kFileCount = "Select between 1 and 500 files to review.";
inline constexpr const char* kRenameOne = "Rename one file at a time.";
inline constexpr const char* kKeeperChanged =
    "The copy chosen to keep changed since duplicate analysis. Scan again.";
inline constexpr const char* kKeeperAlsoMoved = "A retained copy cannot also be moved to Trash.";
inline constexpr const char* kFileChangedSinceAnalysis =
    "This file changed since duplicate analysis. Scan again: "; // + path
inline constexpr const char* kNoRetainedCopy =
    "No verified retained copy exists for this duplicate.";
inline constexpr const char* kBadName =
    "Use a visible filename without slashes, colons or control characters.";
inline constexpr const char* kNameTooLong =
    "This filename is too long. Use a shorter name: a filename holds at most 255 bytes, fewer "
    "letters where they are accented or in other scripts.";
inline constexpr const char* kControlCharacter = "Filename contains a control character.";
inline constexpr const char* kNameTakenPrefix = "A file already exists at "; // + path
inline constexpr const char* kNameTakenSuffix = ". Nothing was replaced.";
inline constexpr const char* kTrashTitlePrefix = "Move ";
inline constexpr const char* kRenameTitle = "Rename file";
inline constexpr const char* kExplanation =
    "Review every path. Files are checked again before execution. Trash can be restored while "
    "its contents remain available; rename can be undone if the original name is free.";

// The file checks.
inline constexpr const char* kOutsideFolders = "Only files inside currently authorized folders "
                                               "can be changed. Symbolic links are excluded.";
inline constexpr const char* kProtected = "System, application and hidden paths are protected.";
inline constexpr const char* kNotUtf8 =
    "Only files whose paths are valid UTF-8 text can be changed.";
inline constexpr const char* kNotLocal = "This file is not available locally. No content was read.";
inline constexpr const char* kNoLongerExists =
    "This file no longer exists: its folder was moved or deleted.";
inline constexpr const char* kNotRegular =
    "Only regular files can be changed. Folders and symlinks are protected.";
inline constexpr const char* kSnapshotUnavailable =
    "File is unavailable locally or is a symbolic link.";
inline constexpr const char* kSnapshotNotRegular =
    "The file is unavailable or no longer a regular file.";
inline constexpr const char* kChangedWhileRead = "File changed while being reviewed.";

// Execution.
inline constexpr const char* kNotConfirmed = "This exact plan must be confirmed before execution.";
inline constexpr const char* kAlreadyExecuted = "This plan has already been executed.";
inline constexpr const char* kExpired = "The plan expired. Review a fresh plan.";
inline constexpr const char* kRetainedChanged =
    "The retained copy changed or disappeared. No further duplicates will be moved.";
inline constexpr const char* kChangedSinceReviewPrefix = "File changed since review: "; // + path
inline constexpr const char* kChangedSinceReviewSuffix = ". Create a fresh plan.";
inline constexpr const char* kDestinationTaken = "Rename destination changed or already exists.";
inline constexpr const char* kMissingDestination = "Missing rename destination.";
inline constexpr const char* kStoppedPrefix = "Stopped after ";            // + count
inline constexpr const char* kStoppedMiddle = " completed file actions: "; // + reason
// Why a run ended early: Tamrel quit and it stopped between two files, or Tamrel stopped in the
// middle (killed, or the computer lost power) and the run was settled at the next start.
inline constexpr const char* kQuitBeforeFinished = "Tamrel quit before the plan was finished.";
inline constexpr const char* kStoppedBeforeFinished =
    "Tamrel stopped before the plan was finished.";
// Why a run stopped when a disk had no room left: the disk of Tamrel's data, where the journal is
// written, or the disk of the file being moved, where its Trash is.
inline constexpr const char* kDataDiskFull = "The disk that holds Tamrel\u2019s data is full.";
inline constexpr const char* kFileDiskFullPrefix = "The disk that holds \u201c"; // + path
inline constexpr const char* kFileDiskFullSuffix = "\u201d is full.";
inline constexpr const char* kMoveLostPrefix = " Tamrel stopped while moving "; // + path
inline constexpr const char* kMoveLostSuffix =
    ", which is now neither where it was nor where it was going.";

// Undo.
inline constexpr const char* kNothingToRestore = "No restorable action was found.";
inline constexpr const char* kNoEntries = "This action has no completed files to restore.";
inline constexpr const char* kRestoreBlockedPrefix = "Restore stopped: "; // + path
inline constexpr const char* kRestoreBlockedSuffix = " already exists.";
inline constexpr const char* kMovedFileChanged =
    "The moved file changed or is no longer available. Review it in Files.";

// The journal.
inline constexpr const char* kJournalUnreadable =
    "The data couldn't be read because it isn't in the correct format.";

} // namespace tamrel::action_messages
