/*
 * Checks the functions that turn a SidebarInput into sidebar rows: which rows appear and in what
 * order, which are highlighted, and what counts, marks and texts they carry. No model or window
 * takes part: a test sets the input fields it is about, leaves the others at their defaults and
 * reads the returned rows. The list and the footer come from two separate calls on the same input,
 * and allRows joins them where a test needs the whole sidebar.
 */
#include "window/SidebarRows.h"

#include <gtest/gtest.h>
#include <set>

namespace tamrel::test {
namespace {

// The footer's rows follow the list's, so the joined order is the one seen from top to bottom.
std::vector<SidebarRow> allRows(const SidebarInput& input) {
    std::vector<SidebarRow> rows = sidebarRows(input);
    const std::vector<SidebarRow> footer = sidebarFooterRows(input);
    rows.insert(rows.end(), footer.begin(), footer.end());
    return rows;
}

// Headers, dividers, folders and the More toggle are of other kinds and are skipped.
std::vector<std::string> entryIdentifiers(const std::vector<SidebarRow>& rows) {
    std::vector<std::string> ids;
    for (const SidebarRow& row : rows)
        if (row.kind == SidebarRow::Kind::entry)
            ids.push_back(row.identifier.toStdString());
    return ids;
}

// The pointer leads into `rows` and holds only while that vector lives unchanged. It is null when
// no row has the identifier.
const SidebarRow* rowWithId(const std::vector<SidebarRow>& rows, const char* identifier) {
    for (const SidebarRow& row : rows)
        if (row.identifier == QLatin1String(identifier))
            return &row;
    return nullptr;
}

TEST(SidebarRowsTest, EntriesCarryTheirIdentifiersInListOrder) {
    SidebarInput input;
    // Seven of the identifiers below belong to More and are present only while it is open.
    input.advancedExpanded = true;
    EXPECT_EQ(entryIdentifiers(allRows(input)),
              (std::vector<std::string>{
                  "navigation-overview",  "sidebar-recents",     "navigation-storage",
                  "navigation-spaces",    "sidebar-images",      "sidebar-videos",
                  "sidebar-music",        "sidebar-documents",   "sidebar-archives",
                  "sidebar-apps",         "navigation-files",    "navigation-duplicates",
                  "navigation-downloads", "sidebar-large-files", "sidebar-screenshots",
                  "navigation-timeline",  "navigation-graph",    "navigation-search",
                  "navigation-activity",  "navigation-models",   "navigation-settings",
                  "navigation-privacy",   "navigation-vault"}));
}

// Every screen of the window can be opened from the sidebar, so none is left without a way in.
TEST(SidebarRowsTest, EverySectionHasAnEntry) {
    SidebarInput input;
    input.advancedExpanded = true;
    std::set<AppSection> reached;
    for (const SidebarRow& row : allRows(input))
        if (row.kind == SidebarRow::Kind::entry)
            reached.insert(row.section);
    // Walks the raw values, so it relies on overview being the first section, vault the last and
    // no gaps between them. A section declared after vault would escape this check.
    for (int raw = static_cast<int>(AppSection::overview);
         raw <= static_cast<int>(AppSection::vault); ++raw)
        EXPECT_TRUE(reached.count(static_cast<AppSection>(raw)))
            << "no entry opens section " << raw;
}

// A default input has More closed. The footer is not asked for here, so the last row is the last
// one of the list itself.
TEST(SidebarRowsTest, CollapsedMoreHidesItsEntries) {
    SidebarInput input;
    const std::vector<std::string> ids = entryIdentifiers(sidebarRows(input));
    for (const char* hidden :
         {"sidebar-large-files", "sidebar-screenshots", "navigation-timeline", "navigation-graph",
          "navigation-search", "navigation-activity", "navigation-models"})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), hidden), 0) << hidden;
    const std::vector<SidebarRow> rows = sidebarRows(input);
    EXPECT_EQ(rows.back().kind, SidebarRow::Kind::moreToggle)
        << "without saved searches nothing follows the toggle";
    EXPECT_EQ(rows.back().symbol, QStringLiteral("chevron.right"));
    EXPECT_FALSE(rows.back().expanded);
}

// "Privacy & access" has a fixed identifier in a table. "Large files" has its own name turned to
// lower case, joined with hyphens and prefixed with sidebar-. "home" in lower case misses the
// table and takes that second way too.
TEST(SidebarRowsTest, IdentifierRule) {
    EXPECT_EQ(sidebarIdentifier(QStringLiteral("Privacy & access")),
              QStringLiteral("navigation-privacy"));
    EXPECT_EQ(sidebarIdentifier(QStringLiteral("Large files")),
              QStringLiteral("sidebar-large-files"));
    EXPECT_EQ(sidebarIdentifier(QStringLiteral("home")), QStringLiteral("sidebar-home"))
        << "the table is matched exactly";
}

struct ActiveCase {
    const char* name;
    AppSection section;
    std::optional<FileKind> kind;
    const char* preset;
    // The complete set of highlighted rows; an empty set means that nothing is highlighted.
    std::set<std::string> active;
    // Last and with a default, so that cases without a search can leave it out.
    const char* query = ""; // the library's search text
};

class SidebarActiveTest : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(SidebarActiveTest, HighlightsExactlyTheMatchingEntries) {
    const ActiveCase& c = GetParam();
    SidebarInput input;
    input.advancedExpanded = true;
    input.section = c.section;
    input.libraryKind = c.kind;
    input.libraryPreset = QString::fromUtf8(c.preset);
    input.query = QString::fromUtf8(c.query);
    // Present in every case, so the folder_preset case points at a folder that really has a row.
    input.folders = {{"/home/ada/Work", true}};
    // Also present in every case: only a query equal to tax or holiday can bring one of them into
    // play.
    input.savedSearches = {{"A", "Taxes", "tax"}, {"B", "Trips", "holiday"}};
    std::set<std::string> active;
    for (const SidebarRow& row : allRows(input)) {
        // A saved search's row has no identifier of its own: it is named by its key.
        if (row.active)
            active.insert((row.identifier.isEmpty() ? row.key : row.identifier).toStdString());
        if (row.kind == SidebarRow::Kind::folder) {
            EXPECT_FALSE(row.active) << "folders are never highlighted";
        }
    }
    // Comparing whole sets catches a highlight too many as well as one missing.
    EXPECT_EQ(active, c.active);
}

// Category and preset are judged separately: audio with the preset large lights both Music and
// Large files. A category without an entry, such as pdf, lights nothing, not even All files.
// Outside the library neither preset nor search text counts, so downloads with recent, or with the
// text tax, lights Downloads alone. A saved search matches on its whole text: holiday lights
// search:B in place of All files, while holiday 2024 is an ordinary search and leaves All files
// lit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarActiveTest,
    ::testing::Values(
        ActiveCase{"home", AppSection::overview, std::nullopt, "all", {"navigation-overview"}},
        ActiveCase{"recents", AppSection::files, std::nullopt, "recent", {"sidebar-recents"}},
        ActiveCase{"all_files", AppSection::files, std::nullopt, "all", {"navigation-files"}},
        ActiveCase{"category", AppSection::files, FileKind::image, "all", {"sidebar-images"}},
        ActiveCase{"category_ignores_preset",
                   AppSection::files,
                   FileKind::audio,
                   "large",
                   {"sidebar-music", "sidebar-large-files"}},
        ActiveCase{"pdf_kind_has_no_entry", AppSection::files, FileKind::pdf, "all", {}},
        ActiveCase{"folder_preset", AppSection::files, std::nullopt, "folder:/home/ada/Work", {}},
        ActiveCase{
            "screenshots", AppSection::files, std::nullopt, "screenshots", {"sidebar-screenshots"}},
        ActiveCase{"preset_outside_library",
                   AppSection::downloads,
                   std::nullopt,
                   "recent",
                   {"navigation-downloads"}},
        ActiveCase{"clean_up", AppSection::storage, std::nullopt, "all", {"navigation-storage"}},
        ActiveCase{"connections", AppSection::graph, std::nullopt, "all", {"navigation-graph"}},
        ActiveCase{"vault", AppSection::vault, FileKind::image, "all", {"navigation-vault"}},
        ActiveCase{
            "evidence_search", AppSection::search, std::nullopt, "all", {"navigation-search"}},
        // A saved search shown in the library is the page, not All files.
        ActiveCase{"saved_search", AppSection::files, std::nullopt, "all", {"search:B"}, "holiday"},
        ActiveCase{"search_of_the_moment",
                   AppSection::files,
                   std::nullopt,
                   "all",
                   {"navigation-files"},
                   "holiday 2024"},
        ActiveCase{"saved_search_text_elsewhere",
                   AppSection::downloads,
                   std::nullopt,
                   "all",
                   {"navigation-downloads"},
                   "tax"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SidebarRowsTest, CountsAreGroupedAndMissingCategoriesReadZero) {
    SidebarInput input;
    // The rows for large files, screenshots and the timeline exist only with More open.
    input.advancedExpanded = true;
    // Fixed so that 12345 reads 12,345 whatever the locale of the machine.
    input.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    input.itemCount = 12345;
    input.largeFileCount = 7;
    input.categoryCounts = {{FileKind::image, 1200}, {FileKind::document, 3}};
    const std::vector<SidebarRow> rows = allRows(input);
    const auto count = [&](const char* id) {
        const SidebarRow* row = rowWithId(rows, id);
        // A missing row gets a text of its own, so it cannot pass for a row with an empty count.
        return row ? row->count.toStdString() : std::string("<no row>");
    };
    EXPECT_EQ(count("navigation-files"), "12,345");
    EXPECT_EQ(count("sidebar-images"), "1,200");
    EXPECT_EQ(count("sidebar-documents"), "3");
    // Videos are not in categoryCounts and screenshots were given no number, yet both rows show 0,
    // not an empty text.
    EXPECT_EQ(count("sidebar-videos"), "0");
    EXPECT_EQ(count("sidebar-large-files"), "7");
    EXPECT_EQ(count("sidebar-screenshots"), "0");
    // These entries have no count at all, so theirs is empty, not 0.
    for (const char* none : {"navigation-overview", "sidebar-recents", "navigation-storage",
                             "navigation-duplicates", "navigation-timeline", "navigation-vault"})
        EXPECT_EQ(count(none), "") << none;
}

TEST(SidebarRowsTest, FolderRowsShowNameScanningAndUnavailableMarks) {
    SidebarInput input;
    // The flag tells whether the folder is available. The first two share their last component,
    // and the third is unavailable and being scanned at once.
    input.folders = {{"/home/ada/Work/Reports", true},
                     {"/media/disk/Reports", false},
                     {"/media/usb/Photos", false}};
    // The scan is tied to its folder by the full path.
    input.activeScanRootPath = QStringLiteral("/media/usb/Photos");
    input.connectionMessage = QStringLiteral("Connecting your folders…");
    const std::vector<SidebarRow> rows = sidebarRows(input);

    std::vector<const SidebarRow*> folders;
    std::size_t header = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == SidebarRow::Kind::locationsHeader)
            header = i;
        if (rows[i].kind == SidebarRow::Kind::folder)
            folders.push_back(&rows[i]);
    }
    ASSERT_EQ(rows[header + 1].kind, SidebarRow::Kind::connectionMessage)
        << "the message sits between the header and the first folder";
    EXPECT_EQ(rows[header + 1].title, QStringLiteral("Connecting your folders…"));
    EXPECT_EQ(rows[header + 1].identifier, QStringLiteral("connection-status"));
    ASSERT_EQ(folders.size(), 3u);
    // Comparing addresses shows that the first folder is the very row after the message, with
    // nothing between them.
    EXPECT_EQ(folders[0], &rows[header + 2]);

    EXPECT_EQ(folders[0]->title, QStringLiteral("Reports"));
    EXPECT_EQ(folders[1]->title, QStringLiteral("Reports")) << "same name, told apart by path";
    EXPECT_EQ(folders[1]->path, QStringLiteral("/media/disk/Reports"));
    // The preset takes the full path, so choosing either Reports row shows the right folder.
    EXPECT_EQ(folders[1]->preset, QStringLiteral("folder:/media/disk/Reports"));
    EXPECT_FALSE(folders[0]->scanning || folders[0]->unavailable);
    EXPECT_TRUE(folders[1]->unavailable);
    EXPECT_FALSE(folders[1]->scanning);
    EXPECT_TRUE(folders[2]->scanning) << "scanning shows even for an unavailable folder";
    EXPECT_FALSE(folders[2]->unavailable) << "the scanning mark replaces the orange one";
}

TEST(SidebarRowsTest, WithoutFoldersOrMessageTheLocationsHeaderStandsAlone) {
    const std::vector<SidebarRow> rows = sidebarRows(SidebarInput{});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NE(rows[i].kind, SidebarRow::Kind::folder);
        EXPECT_NE(rows[i].kind, SidebarRow::Kind::connectionMessage);
        if (rows[i].kind == SidebarRow::Kind::locationsHeader) {
            // Guards the read of the next row in case the header were the last one.
            ASSERT_LT(i + 1, rows.size());
            EXPECT_EQ(rows[i + 1].kind, SidebarRow::Kind::divider);
        }
    }
}

TEST(SidebarRowsTest, SavedSearchesFollowTheMoreGroup) {
    SidebarInput input;
    input.advancedExpanded = true;
    input.savedSearches = {{"A", "Taxes", "tax 2024"}, {"B", "Trips", "holiday"}};
    const std::vector<SidebarRow> rows = sidebarRows(input);
    // The indexes below count back from the end; with fewer than three rows the unsigned
    // subtraction would wrap round.
    ASSERT_GE(rows.size(), 3u);
    // The last three rows are the end of More, then Taxes, then Trips: saved searches keep the
    // order of the input.
    EXPECT_EQ(rows[rows.size() - 3].identifier, QStringLiteral("navigation-models"));
    EXPECT_EQ(rows[rows.size() - 2].title, QStringLiteral("Taxes"));
    EXPECT_EQ(rows[rows.size() - 2].query, QStringLiteral("tax 2024"));
    EXPECT_EQ(rows.back().title, QStringLiteral("Trips"));
    EXPECT_EQ(rows.back().symbol, QStringLiteral("bookmark"));
}

struct StatusCase {
    bool indexing;
    bool paused;
    const char* text;
};

TEST(SidebarRowsTest, StatusLineTexts) {
    // All four combinations are covered. Indexing wins over paused: with both set, the text is
    // that of a running index.
    for (const StatusCase& c :
         {StatusCase{false, false, "On this computer"}, StatusCase{false, true, "Index paused"},
          StatusCase{true, false, "Indexing locally…"},
          StatusCase{true, true, "Indexing locally…"}})
        EXPECT_EQ(sidebarStatusText(c.indexing, c.paused), QString::fromUtf8(c.text))
            << c.indexing << c.paused;
}

} // namespace
} // namespace tamrel::test
