#pragma once

#include "index/FileKind.h"
#include "model/AppSection.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// What the sidebar shows, read from the application model.
struct SidebarInput {
    struct Folder {
        std::string path;
        bool available = false;
    };
    struct Search {
        std::string id;
        std::string name;
        std::string query;
    };

    AppSection section = AppSection::overview;
    std::optional<FileKind> libraryKind;
    QString libraryPreset = QStringLiteral("all");
    // The library's search text: a saved search whose text it is is the page shown.
    QString query;
    std::int64_t itemCount = 0;
    std::int64_t largeFileCount = 0;
    std::int64_t screenshotCount = 0;
    std::map<FileKind, std::int64_t> categoryCounts;
    std::optional<QString> connectionMessage;
    std::vector<Folder> folders;
    std::optional<QString> activeScanRootPath;
    std::vector<Search> savedSearches;
    bool advancedExpanded = false;
    QLocale locale;
};

// One row of the sidebar: an entry, a folder, a saved search or a piece of structure.
struct SidebarRow {
    enum class Kind {
        brand,
        entry,
        divider,
        locationsHeader,
        connectionMessage,
        folder,
        moreToggle,
        savedSearch
    };
    // What choosing the row does.
    enum class Action { none, show, library, cleanUp, vault, folder, savedSearch, toggleMore };

    Kind kind = Kind::divider;
    QString title;      // entries, folders (the last path component), saved searches, message
    QString symbol;     // symbol name
    QString count;      // formatted count; empty when the entry shows none
    QString identifier; // accessibility identifier of an entry; empty for other rows
    bool active = false;
    QString path; // folders: the full path (also the tooltip)
    bool scanning = false;
    bool unavailable = false;
    bool expanded = false; // the More toggle
    QString key;           // tells rows apart across updates

    Action action = Action::none;
    AppSection section = AppSection::overview;
    std::optional<FileKind> fileKind;
    QString preset;
    QString query; // saved searches

    bool operator==(const SidebarRow&) const = default;
};

// The scrolling list: brand, entries, categories, workspaces, locations, More and saved searches.
std::vector<SidebarRow> sidebarRows(const SidebarInput& input);
// The entries pinned at the bottom: Settings, Privacy & access, Vault.
std::vector<SidebarRow> sidebarFooterRows(const SidebarInput& input);

// "navigation-<section>" for the titles of the navigation table, else "sidebar-" and the title in
// lower case with spaces as hyphens.
QString sidebarIdentifier(const QString& title);

// The status line under the footer entries.
QString sidebarStatusText(bool indexing, bool paused);

} // namespace tamrel
