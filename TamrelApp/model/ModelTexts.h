#pragma once

#include <string_view>

// Every sentence the application model shows, in one place.
namespace tamrel::texts {

// The inline keyword lets many source files include this header and share one object for each
// constant.
inline constexpr std::string_view kInitialStatus = "Choose a folder to build your private index";
inline constexpr std::string_view kModelStatus =
    "Local extraction and lexical retrieval \u00b7 no generative or embedding model installed";
// Ends in a colon and a space, leaving room for the reason straight after it.
inline constexpr std::string_view kLibraryOpenFailed = "Could not open the local library: ";
inline constexpr std::string_view kSettingsNotSaved = "Settings could not be saved: ";
// The three settings fragments read in this order, with a reason in the first gap and a file name
// in the second. The second fragment starts with a space because it opens a new sentence after the
// reason.
inline constexpr std::string_view kSettingsDamagedLead =
    "The settings file preferences.json is damaged: ";
inline constexpr std::string_view kSettingsKeptLead = " It was kept as ";
inline constexpr std::string_view kSettingsKeptEnd =
    " and Tamrel started with its default settings and the folders it had indexed.";
// A file name fits between this and the next fragment, which supplies the space after the name and
// the full stop.
inline constexpr std::string_view kJournalKeptLead =
    "Earlier activity could not be read, so it was kept as ";
inline constexpr std::string_view kJournalKeptEnd = " and a new history was started.";
inline constexpr std::string_view kJournalArchivedLead =
    "Activity history grew long, so its older part was kept as ";
// Starts with the semicolon and no space, so that it sits tight against the name before it.
inline constexpr std::string_view kJournalArchivedEnd =
    "; recent actions can still be undone here.";
// Adjacent literals are joined with nothing between them, so the space before the closing quote is
// what separates "can" from "write".
inline constexpr std::string_view kJournalNeeded =
    "Tamrel changes no file while its activity history cannot be opened; make sure Tamrel can "
    "write to its data folder, then open it again.";
inline constexpr std::string_view kJournalUnavailable =
    "Activity history is unavailable, so actions cannot be undone: ";
inline constexpr std::string_view kLibraryNotOpen =
    "Folders can\u2019t be connected because the local library is not open. Fix the problem "
    "above, then reopen Tamrel.";

inline constexpr std::string_view kCopyNothing =
    "No readable text yet. Wait for scanning to finish, or choose a different file.";
inline constexpr std::string_view kCopyRefused = "Couldn\u2019t copy text. Please try again.";
// The copy fragments split the punctuation between them: this one ends in a space for what
// follows, " skipped" begins with one to follow a number or name, and the last two bring the
// closing full stop.
inline constexpr std::string_view kCopySuccessLead = "Text copied from ";
inline constexpr std::string_view kCopySkipped = " skipped";
inline constexpr std::string_view kCopyLimited = "; choose fewer files to copy more.";
inline constexpr std::string_view kCopyNoText = " because no readable text was found.";

inline constexpr std::string_view kPickerHomeTitle = "Connect your personal files";
inline constexpr std::string_view kPickerHomeMessage = "Connect once for your files and cleanup.";
inline constexpr std::string_view kPickerHomePrompt = "Connect this folder";
inline constexpr std::string_view kPickerTitle = "Choose a folder for Tamrel";
inline constexpr std::string_view kPickerMessage =
    "Add folders for your library and automatic cleanup.";
inline constexpr std::string_view kPickerPrompt = "Allow this folder";
inline constexpr std::string_view kHomeNotFound =
    "Could not locate your Home folder. Use Add folder to choose it manually.";

inline constexpr std::string_view kRefusedFolder =
    "Choose a personal work folder. System, hidden and cache folders are excluded.";
// Spaces at both ends, to stand between two folder names: "Reports is already included in
// Documents".
inline constexpr std::string_view kAlreadyIncluded = " is already included in ";
inline constexpr std::string_view kConnecting = "Connecting ";
inline constexpr std::string_view kUpdatingFor = "Updating files and cleanup for ";

inline constexpr std::string_view kScanning = "Scanning ";
// Closes a progress text after a name, as in "Scanning " + "Documents" + this, with no space
// before it.
inline constexpr std::string_view kEllipsis = "\u2026";
inline constexpr std::string_view kUnavailableFolder = "Unavailable folder: ";
// Begins with a full stop because it ends the sentence that a folder's path left open:
// "Unavailable folder: /data/work. Previous index retained."
inline constexpr std::string_view kPreviousIndexRetained = ". Previous index retained.";
inline constexpr std::string_view kIndexingPausedStatus =
    "Indexing paused \u00b7 existing results remain searchable";
// Begins with a space to follow a count. With the separator and the issues fragment it can read
// "1200 files indexed locally · 3 scan issues".
inline constexpr std::string_view kFilesIndexedLocally = " files indexed locally";
inline constexpr std::string_view kSeparator = " \u00b7 ";
inline constexpr std::string_view kScanIssues = " scan issues";
inline constexpr std::string_view kConnectedPaused = "Connected. Indexing is paused.";
inline constexpr std::string_view kConnectedUpToDate = "Connected folders are up to date.";
// Connecting the home folder again, when it is already connected.
inline constexpr std::string_view kHomeChecking =
    "Your Home folder is already connected. Checking it for changes\u2026";
inline constexpr std::string_view kHomeScanning =
    "Your Home folder is already connected. A scan is under way.";
inline constexpr std::string_view kHomePaused =
    "Your Home folder is already connected. Indexing is paused.";
inline constexpr std::string_view kHomeUpToDate =
    "Your Home folder is already connected and up to date.";
inline constexpr std::string_view kConnectedWithIssues =
    "Connected \u00b7 some files could not be read.";
// A lone space that sets the count apart from the sentence before it, giving " 3 more folders are
// unavailable." with the tail.
inline constexpr std::string_view kMoreUnavailableLead = " ";
inline constexpr std::string_view kMoreUnavailableTail = " more folders are unavailable.";
// The leading space lets this sentence follow another one directly.
inline constexpr std::string_view kSomeFilesUnread = " Some files could not be read.";
inline constexpr std::string_view kIndexingProgress = "Indexing \u00b7 ";
inline constexpr std::string_view kFinished = "Finished";
inline constexpr std::string_view kLiveLibraryFailed = "Could not update the live library: ";
inline constexpr std::string_view kPausingIndexing = "Pausing indexing\u2026";

inline constexpr std::string_view kCleanupRefused =
    "Another file operation is still finishing. Try cleanup again in a moment.";
inline constexpr std::string_view kCleanupIndexFailed =
    "Cleanup finished, but the search index could not refresh: ";
inline constexpr std::string_view kClearingIndex = "Clearing the local index\u2026";
inline constexpr std::string_view kIndexCleared = "Index cleared \u00b7 resume to rebuild";
inline constexpr std::string_view kRebuildingIndex = "Rebuilding the local index\u2026";
inline constexpr std::string_view kUpdatingIndex =
    "Updating the local index for this version of Tamrel\u2026";
// Has no matching end fragment, so a message built from it finishes with the file name.
inline constexpr std::string_view kDamagedIndexKeptLead =
    "Index rebuilt \u00b7 the damaged index was kept as ";
inline constexpr std::string_view kRebuildFailed = "The index could not be rebuilt: ";

inline constexpr std::string_view kRemovingFolder =
    "Removing folder access and cached content\u2026";
// Ends in the dot separator and a space, so a count and the next fragment can follow: "Folder
// access removed · 1200 files remain indexed".
inline constexpr std::string_view kFolderRemovedLead = "Folder access removed \u00b7 ";
inline constexpr std::string_view kFilesRemainIndexed = " files remain indexed";

inline constexpr std::string_view kVaultOriginalsOutside =
    "Your encrypted copies are saved. To remove originals outside your connected folders, use "
    "Files. Originals and files in Trash are not encrypted.";
// Quotes the two plan forms word for word, so it has to change together with the forms that are
// accepted.
inline constexpr std::string_view kAgentRefusal =
    "Supported plans: \u2018trash selected\u2019 or \u2018rename selected to "
    "filename.ext\u2019. Select files in the library first. Arbitrary AI commands and unattended "
    "actions are not enabled.";
inline constexpr std::string_view kMetadataOnly = "Metadata only";
inline constexpr std::string_view kPlanChanged =
    "The reviewed plan changed. Review the current paths before confirming.";

} // namespace tamrel::texts
