#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tamrel {

// The sentences of the settings, privacy and local-processing pages that speak of the desktop or
// the product, kept together so they read right for Linux in one place.
namespace settingsTexts {
inline constexpr const char* kSettingsSubtitle =
    "A few thoughtful controls. Your files stay on this computer.";
inline constexpr const char* kQuickSearchNote =
    "Quick Search is also available with Ctrl+K in Tamrel and from the tray icon.";
// Where the desktop shows no tray.
inline constexpr const char* kQuickSearchNoteWithoutTray =
    "Quick Search is also available with Ctrl+K in Tamrel.";
inline constexpr const char* kFooter = "Tamrel for Linux";
inline constexpr const char* kPrivacySubtitle =
    "Choose what Tamrel can read and remove what it remembers.";
inline constexpr const char* kFolderAccessNote =
    "Only explicitly selected folders are scanned. Tamrel reads only the folders you connect; "
    "folders it cannot read are listed in the scan notices.";
inline constexpr const char* kWhatStaysTitle = "What stays on this computer";
inline constexpr const char* kIndexSensitivity =
    "The local index stores filenames, paths, metadata, and extracted text. Treat it as sensitive "
    "data: use your account's protections and full-disk encryption.";
inline constexpr const char* kNotDownloaded =
    "Files that are not on this computer are never downloaded for indexing";
inline constexpr const char* kResetTitle = "Clear Tamrel\u2019s local index?";
inline constexpr const char* kTextRecognition = "Tesseract OCR";
} // namespace settingsTexts

// One theme as its choice card shows it.
struct ThemeCardText {
    const char* raw;
    const char* name;
    const char* description;
};
inline constexpr std::array<ThemeCardText, 3> kThemeCards = {{
    {"minimal", "Minimal", "Clear glass. Familiar blue."},
    {"lilac", "Lilac", "A soft, luminous lavender."},
    {"midnight", "Midnight", "Smoked glass. A quiet glow."},
}};

// The status line of the library updates card.
QString libraryUpdatesStatus(bool indexing, bool paused);

// The rows a list shows of `total` entries under `limit`: min(max(total, 0), max(limit, 0)).
std::int64_t shownRows(std::int64_t total, std::int64_t limit);

// "Showing 50 of 120 searches": both numbers with the locale's digit grouping.
QString showingCountText(std::int64_t shown, std::int64_t total, const QString& noun);

// "Scan notices (1500)": the count without grouping.
QString scanNoticesTitle(std::int64_t count);

// The last component of a folder's path ("/home/ana/Docs/" gives "Docs"; "/" gives "/").
QString folderDisplayName(const QString& path);

// The position of `value` among `values`; none for a value the list does not hold (a
// hand-edited settings file), which leaves every choice unmarked.
std::optional<int> choicePosition(const QStringList& values, const QString& value);

// The cleanup scope when cleanup uses the connected folders: the available folders' paths,
// standardized, unique, sorted, nested folders dropped.
std::vector<QString> libraryCleanupRoots(const std::vector<std::pair<QString, bool>>& grants);

// The one-line description of a cleanup scope of `roots`.
QString cleanupScopeLabel(const std::vector<QString>& roots);

} // namespace tamrel
