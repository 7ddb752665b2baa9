#pragma once

#include <string_view>

// Every sentence the application model shows, in one place.
namespace tamrel::texts {

inline constexpr std::string_view kInitialStatus = "Choose a folder to build your private index";
inline constexpr std::string_view kModelStatus =
    "Local extraction and lexical retrieval \u00b7 no generative or embedding model installed";
inline constexpr std::string_view kLibraryOpenFailed = "Could not open the local library: ";
inline constexpr std::string_view kSettingsNotSaved = "Settings could not be saved: ";
inline constexpr std::string_view kLibraryNotOpen =
    "Folders can\u2019t be connected because the local library is not open. Fix the problem "
    "above, then reopen Tamrel.";

inline constexpr std::string_view kCopyNothing =
    "No readable text yet. Wait for scanning to finish, or choose a different file.";
inline constexpr std::string_view kCopyRefused = "Couldn\u2019t copy text. Please try again.";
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
    "Choose a personal work folder. System, hidden and Library folders are excluded.";
inline constexpr std::string_view kAlreadyIncluded = " is already included in ";
inline constexpr std::string_view kConnecting = "Connecting ";
inline constexpr std::string_view kUpdatingFor = "Updating files and cleanup for ";

} // namespace tamrel::texts
