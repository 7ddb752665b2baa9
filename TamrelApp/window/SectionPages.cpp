/*
 * Describes each application section once, in a constant table of raw name, title and QML page,
 * and answers lookups from it. The free functions take a section and index the table with its
 * numeric value. The SectionPages methods take the plain integer QML passes, check its range
 * first, and fall back to the overview section when it is outside. The reverse lookup from a raw
 * name scans the same table.
 */
#include "window/SectionPages.h"

#include <array>

namespace tamrel {

namespace {

struct SectionEntry {
    AppSection section;
    const char* raw;
    const char* title;
    const char* page; // the screen's module file
};

// The rows must stand in the order of AppSection's values: entry() uses the value as an index and
// does not compare the `section` field. Two rows swapped here would give each section the other's
// title and page.
constexpr std::array<SectionEntry, 14> kSections = {{
    {AppSection::overview, "overview", "Home", "screens/home/HomePage.qml"},
    {AppSection::files, "files", "All files", "screens/library/LibraryPage.qml"},
    {AppSection::search, "search", "Search", "screens/evidence/EvidencePage.qml"},
    {AppSection::spaces, "spaces", "Project spaces", "screens/projects/ProjectsPage.qml"},
    {AppSection::timeline, "timeline", "Memory timeline", "screens/timeline/TimelinePage.qml"},
    {AppSection::graph, "graph", "Connections", "screens/connections/ConnectionsPage.qml"},
    {AppSection::downloads, "downloads", "Downloaded from", "screens/downloads/DownloadsPage.qml"},
    {AppSection::duplicates, "duplicates", "Duplicates", "screens/duplicates/DuplicatesPage.qml"},
    {AppSection::storage, "storage", "Clean up", "screens/cleanup/CleanupPage.qml"},
    {AppSection::activity, "activity", "Activity", "screens/activity/ActivityPage.qml"},
    {AppSection::settings, "settings", "Settings", "screens/settings/SettingsPage.qml"},
    {AppSection::models, "models", "Local processing", "screens/settings/LocalProcessingPage.qml"},
    {AppSection::privacy, "privacy", "Privacy & access", "screens/settings/PrivacyPage.qml"},
    {AppSection::vault, "vault", "Vault", "screens/vault/VaultPage.qml"},
}};

// There is no range check here, so an integer from outside has to pass through sectionFromValue()
// first.
const SectionEntry& entry(AppSection section) {
    return kSections[static_cast<std::size_t>(section)];
}

const QString kModuleRoot = QStringLiteral("qrc:/Tamrel/");

} // namespace

QString sectionRawValue(AppSection section) {
    return QString::fromLatin1(entry(section).raw);
}

// The comparison is exact, including case: "files" finds the library, "Files" finds nothing.
std::optional<AppSection> sectionFromRawValue(const QString& raw) {
    for (const SectionEntry& candidate : kSections)
        if (raw == QLatin1String(candidate.raw))
            return candidate.section;
    return std::nullopt;
}

// The table's size sets the range: with 14 rows, 0 to 13 pass, while -1 and 14 give nothing.
std::optional<AppSection> sectionFromValue(int value) {
    if (value < 0 || value >= static_cast<int>(kSections.size()))
        return std::nullopt;
    return static_cast<AppSection>(value);
}

QString sectionTitle(AppSection section) {
    return QString::fromUtf8(entry(section).title);
}

QUrl sectionPageUrl(AppSection section) {
    return QUrl(kModuleRoot + QLatin1String(entry(section).page));
}

QUrl SectionPages::pageUrl(int section) const {
    return sectionPageUrl(sectionFromValue(section).value_or(AppSection::overview));
}

QString SectionPages::title(int section) const {
    return sectionTitle(sectionFromValue(section).value_or(AppSection::overview));
}

QString SectionPages::rawValue(int section) const {
    return sectionRawValue(sectionFromValue(section).value_or(AppSection::overview));
}

} // namespace tamrel

namespace tamrel {

// No section has the value -1, and pageUrl(-1) falls back to the home page.
int SectionPages::valueOf(const QString& raw) const {
    const auto section = sectionFromRawValue(raw);
    return section ? static_cast<int>(*section) : -1;
}

} // namespace tamrel

#include "moc_SectionPages.cpp"
