/*
 * Holds the English labels as plain C strings; inline constexpr lets any number of source files
 * include the header and share one definition of each.
 */
#pragma once

// Every sentence of the shared file views (rows, context menu, inspector), in one place.
namespace tamrel::fileViewTexts {

// From here to kReviewTrash the labels follow the order of FileMenuEntry::Action, with
// kShowInFiles standing beside reveal. Nothing in the code ties the two lists together, so a new
// action needs its label added by hand.
inline constexpr const char* kOpen = "Open";
inline constexpr const char* kShowInFiles = "Show in Files";
inline constexpr const char* kInspect = "Inspect";
inline constexpr const char* kCopyPath = "Copy path";
inline constexpr const char* kCopyText = "Copy text";
inline constexpr const char* kCopySelectedText = "Copy text from selected files";
inline constexpr const char* kAddToSpace = "Add to space";
// The escape is a single ellipsis character outside ASCII, so the text has to be decoded as UTF-8,
// the usual encoding here; read as Latin-1 it would come out garbled.
inline constexpr const char* kReviewTrash = "Review move to Trash\u2026";
inline constexpr const char* kOpenFileAction = "Open file";

inline constexpr const char* kFileDetails = "FILE DETAILS";
inline constexpr const char* kCloseInspector = "Close inspector";
inline constexpr const char* kRenameFile = "Rename file";
inline constexpr const char* kKind = "Kind";
inline constexpr const char* kSize = "Size";
inline constexpr const char* kCreated = "Created";
inline constexpr const char* kLastChanged = "Last changed";
inline constexpr const char* kDownloadedFrom = "Downloaded from";
inline constexpr const char* kDownloadedOrAdded = "Downloaded or added";
inline constexpr const char* kNotSavedWithFile = "Not saved with this file";
inline constexpr const char* kMoreDetails = "More details";
inline constexpr const char* kAddedToTamrel = "Added to Tamrel";
inline constexpr const char* kSourceAddress = "Source address";
inline constexpr const char* kNotAvailable = "Not available";
inline constexpr const char* kTextRecognition = "Text recognition";
inline constexpr const char* kTextInFile = "Text in this file";
// The number is typed into the sentence and not computed, so it has to be edited whenever the
// preview's limit changes.
inline constexpr const char* kPreviewLimitNote = "Preview shows the first 6,000 characters.";
inline constexpr const char* kNewFilename = "New filename";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kReviewRename = "Review rename";

} // namespace tamrel::fileViewTexts
