/*
 * Builds the sidebar's rows as plain values from a SidebarInput, without touching the application
 * model. One function assembles the scrolling list from top to bottom, another the entries pinned
 * below it; both rely on small helpers that set a row's key, action and active state. The input is
 * only read, so the same input gives the same rows. The list model recognises rows by key across
 * updates, which is why a key must be distinct within its list and stay the same for the same
 * thing.
 */
#include "window/SidebarRows.h"

#include "kit/DisplayFormat.h"

#include <array>
#include <utility>

namespace tamrel {

namespace {

using Action = SidebarRow::Action;
using Kind = SidebarRow::Kind;

// Ties an entry's title to the end of its identifier. The title must match the one the row
// functions pass, letter for letter; if only one side is reworded, sidebarIdentifier() falls back
// to its other form, and the row's key changes with it.
struct NavigationKey {
    const char* title;
    const char* key;
};

// Entries that open a section of their own are identified by that section.
constexpr std::array<NavigationKey, 14> kNavigationKeys = {{
    {"Home", "overview"},
    {"All files", "files"},
    {"Project spaces", "spaces"},
    {"Memory timeline", "timeline"},
    {"Connections", "graph"},
    {"Evidence search", "search"},
    {"Activity", "activity"},
    {"Local processing", "models"},
    {"Downloaded from", "downloads"},
    {"Duplicates", "duplicates"},
    {"Clean up", "storage"},
    {"Settings", "settings"},
    {"Privacy & access", "privacy"},
    {"Vault", "vault"},
}};

// The kind does double duty: it is the filter the row applies to the library and the key under
// which its count is looked up.
struct Category {
    const char* title;
    const char* symbol;
    FileKind kind;
};

// The file categories of the home page, in their order.
constexpr std::array<Category, 6> kCategories = {{
    {"Images", "photo", FileKind::image},
    {"Videos", "play.rectangle", FileKind::video},
    {"Music", "music.note", FileKind::audio},
    {"Documents", "doc.text", FileKind::document},
    {"Archives", "archivebox", FileKind::archive},
    {"Apps", "square.grid.2x2", FileKind::application},
}};

// The key is the identifier, which comes from the title, so two entries in one list must not share
// a title.
SidebarRow sidebarEntry(const QString& title, const char* symbol, bool active, Action action,
                        AppSection section) {
    SidebarRow row;
    row.kind = Kind::entry;
    row.title = title;
    row.symbol = QString::fromLatin1(symbol);
    row.identifier = sidebarIdentifier(title);
    row.key = row.identifier;
    row.active = active;
    row.action = action;
    row.section = section;
    return row;
}

// The entry is active whenever its section is shown. Clean up and Vault pass an action of their
// own, which changes what choosing them does but not how they are marked.
SidebarRow showEntry(const SidebarInput& input, const char* title, const char* symbol,
                     AppSection section, Action action = Action::show) {
    return sidebarEntry(QString::fromUtf8(title), symbol, input.section == section, action,
                        section);
}

// These entries all lead to the files section, so the section cannot tell which of them is active
// and the caller has to decide. An absent count leaves the text unset, while a count of 0 is
// formatted like any other number.
SidebarRow libraryEntry(const SidebarInput& input, const QString& title, const char* symbol,
                        std::optional<FileKind> kind, const QString& preset, bool active,
                        std::optional<std::int64_t> count) {
    SidebarRow row = sidebarEntry(title, symbol, active, Action::library, AppSection::files);
    row.fileKind = kind;
    row.preset = preset;
    if (count)
        row.count = DisplayFormat::integer(*count, input.locale);
    return row;
}

bool inLibraryWithPreset(const SidebarInput& input, const QString& preset) {
    return input.section == AppSection::files && input.libraryPreset == preset;
}

// The saved search the library shows: the first whose text is the search text.
const SidebarInput::Search* shownSavedSearch(const SidebarInput& input) {
    // A blank search text matches nothing, so a saved search with an empty text is never marked.
    if (input.section != AppSection::files || input.query.trimmed().isEmpty())
        return nullptr;
    const std::string query = input.query.trimmed().toStdString();
    // Both sides are trimmed but case counts: " tax " matches a saved "tax", not "Tax". The result
    // points into `input.savedSearches` and is valid only as long as that list is.
    for (const SidebarInput::Search& search : input.savedSearches)
        if (QString::fromStdString(search.query).trimmed().toStdString() == query)
            return &search;
    return nullptr;
}

// Starts a row that is not a navigation entry and so has no title to derive a key from. The caller
// must supply a distinct one, which is why the three dividers have different keys.
SidebarRow structure(Kind kind, QString key) {
    SidebarRow row;
    row.kind = kind;
    row.key = std::move(key);
    return row;
}

std::int64_t categoryCount(const SidebarInput& input, FileKind kind) {
    // PDFs are counted among the documents.
    const FileKind counted = kind == FileKind::pdf ? FileKind::document : kind;
    const auto found = input.categoryCounts.find(counted);
    return found == input.categoryCounts.end() ? 0 : found->second;
}

// Takes the text after the last slash: "/home/me/Photos" gives "Photos", and a path without a
// slash is returned whole. It expects no slash at the end.
QString lastComponent(const std::string& path) {
    const QString text = QString::fromStdString(path);
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.mid(slash + 1);
}

} // namespace

std::vector<SidebarRow> sidebarRows(const SidebarInput& input) {
    std::vector<SidebarRow> rows;
    const QString all = QStringLiteral("all");
    const SidebarInput::Search* savedShown = shownSavedSearch(input);

    SidebarRow brand = structure(Kind::brand, QStringLiteral("brand"));
    brand.title = QStringLiteral("Tamrel");
    rows.push_back(brand);

    rows.push_back(showEntry(input, "Home", "house", AppSection::overview));
    rows.push_back(libraryEntry(
        input, QStringLiteral("Recents"), "clock", std::nullopt, QStringLiteral("recent"),
        inLibraryWithPreset(input, QStringLiteral("recent")), std::nullopt));
    rows.push_back(showEntry(input, "Clean up", "sparkles", AppSection::storage, Action::cleanUp));
    rows.push_back(showEntry(input, "Project spaces", "rectangle.3.group", AppSection::spaces));

    for (const Category& category : kCategories) {
        // Goes by the kind alone, whatever the preset, so a library filtered to images marks
        // Images under another preset as well.
        const bool active =
            input.section == AppSection::files && input.libraryKind == category.kind;
        rows.push_back(libraryEntry(input, QString::fromLatin1(category.title), category.symbol,
                                    category.kind, all, active,
                                    categoryCount(input, category.kind)));
    }

    rows.push_back(structure(Kind::divider, QStringLiteral("divider-categories")));
    // Active only when nothing narrower describes the view: a kind marks its category, and a
    // search text equal to a saved search marks that search. A search text that was not saved
    // leaves this row active.
    rows.push_back(libraryEntry(
        input, QStringLiteral("All files"), "square.grid.2x2", std::nullopt, all,
        inLibraryWithPreset(input, all) && !input.libraryKind && !savedShown, input.itemCount));
    rows.push_back(showEntry(input, "Duplicates", "square.on.square", AppSection::duplicates));
    rows.push_back(showEntry(input, "Downloaded from", "arrow.down.circle", AppSection::downloads));
    rows.push_back(structure(Kind::divider, QStringLiteral("divider-locations")));

    SidebarRow locations = structure(Kind::locationsHeader, QStringLiteral("locations"));
    locations.title = QStringLiteral("Locations");
    locations.symbol = QStringLiteral("plus");
    rows.push_back(locations);
    // This row exists only while there is a message, and pushes the folders down by one. Code that
    // needs a folder's place should ask folderRow() instead of counting.
    if (input.connectionMessage) {
        SidebarRow message = structure(Kind::connectionMessage, QStringLiteral("connection"));
        message.title = *input.connectionMessage;
        message.identifier = QStringLiteral("connection-status");
        rows.push_back(message);
    }
    for (const SidebarInput::Folder& folder : input.folders) {
        SidebarRow row = structure(Kind::folder, QString());
        row.path = QString::fromStdString(folder.path);
        // The key uses the whole path because titles can repeat: /a/Photos and /b/Photos are both
        // shown as "Photos".
        row.key = QStringLiteral("folder:") + row.path;
        row.title = lastComponent(folder.path);
        row.symbol = QStringLiteral("folder.fill");
        row.scanning = input.activeScanRootPath == row.path;
        // The scanning mark takes the place of the unavailable one.
        row.unavailable = !folder.available && !row.scanning;
        row.action = Action::folder;
        row.section = AppSection::files;
        row.preset = QStringLiteral("folder:") + row.path;
        rows.push_back(row);
    }
    rows.push_back(structure(Kind::divider, QStringLiteral("divider-more")));

    SidebarRow more = structure(Kind::moreToggle, QStringLiteral("more"));
    more.title = QStringLiteral("More");
    more.symbol =
        input.advancedExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    more.identifier = QStringLiteral("toggle-more");
    more.expanded = input.advancedExpanded;
    more.action = Action::toggleMore;
    rows.push_back(more);
    // SidebarModel::lastMoreRow() finds the end of this group by walking over entries, so a row of
    // another kind between these would cut it short. The saved searches that follow are of another
    // kind and end the walk.
    if (input.advancedExpanded) {
        rows.push_back(libraryEntry(input, QStringLiteral("Large files"), "externaldrive",
                                    std::nullopt, QStringLiteral("large"),
                                    inLibraryWithPreset(input, QStringLiteral("large")),
                                    input.largeFileCount));
        rows.push_back(libraryEntry(input, QStringLiteral("Screenshots"), "viewfinder",
                                    std::nullopt, QStringLiteral("screenshots"),
                                    inLibraryWithPreset(input, QStringLiteral("screenshots")),
                                    input.screenshotCount));
        rows.push_back(
            showEntry(input, "Memory timeline", "clock.arrow.circlepath", AppSection::timeline));
        rows.push_back(showEntry(input, "Connections", "point.3.connected.trianglepath.dotted",
                                 AppSection::graph));
        // The screens nothing else leads to: without these rows the evidence search, the
        // activity history with its Undo and the local processing page could not be opened.
        rows.push_back(
            showEntry(input, "Evidence search", "text.magnifyingglass", AppSection::search));
        rows.push_back(showEntry(input, "Activity", "list.clipboard", AppSection::activity));
        rows.push_back(showEntry(input, "Local processing", "internaldrive", AppSection::models));
    }

    // Keyed by id, so a renamed search remains the same row with a new title.
    for (const SidebarInput::Search& search : input.savedSearches) {
        SidebarRow row = structure(Kind::savedSearch,
                                   QStringLiteral("search:") + QString::fromStdString(search.id));
        row.title = QString::fromStdString(search.name);
        row.symbol = QStringLiteral("bookmark");
        row.query = QString::fromStdString(search.query);
        row.action = Action::savedSearch;
        row.section = AppSection::files;
        // Compares addresses, not texts, so of two saved searches with the same text only the
        // first is marked. The loop must go by reference for this to work, since a copy would have
        // another address.
        row.active = &search == savedShown;
        rows.push_back(row);
    }
    return rows;
}

// Only the current section is read from the input, so counts, folders and searches have no effect
// on these rows.
std::vector<SidebarRow> sidebarFooterRows(const SidebarInput& input) {
    return {
        showEntry(input, "Settings", "gearshape", AppSection::settings),
        showEntry(input, "Privacy & access", "lock.shield", AppSection::privacy),
        showEntry(input, "Vault", "lock.shield.fill", AppSection::vault, Action::vault),
    };
}

// A title from the table gives a name based on its section: "Clean up" becomes
// "navigation-storage". Any other is lowercased with hyphens for spaces: "Large files" becomes
// "sidebar-large-files".
QString sidebarIdentifier(const QString& title) {
    for (const NavigationKey& entry : kNavigationKeys)
        if (title == QLatin1String(entry.title))
            return QStringLiteral("navigation-") + QLatin1String(entry.key);
    return QStringLiteral("sidebar-") + title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

// Indexing takes precedence: when both flags are true, the text speaks of indexing and not of the
// pause.
QString sidebarStatusText(bool indexing, bool paused) {
    if (indexing)
        return QStringLiteral("Indexing locally…");
    if (paused)
        return QStringLiteral("Index paused");
    return QStringLiteral("On this computer");
}

} // namespace tamrel
