/*
 * Drives two SidebarModel instances, the main list and the footer, over one shared AppModel and
 * checks the navigation state that activating a row leaves in it. Most tests first move the model
 * away from home, then find a row by identifier or title across both lists, activate it and read
 * section, query, filters and selection back as one value. The later tests also watch the main
 * list's signals, to see that its rows change in place and that Clean up announces itself before
 * it navigates.
 */
#include "window/SidebarModel.h"

#include "model/ModelTexts.h"
#include "support/ModelHarness.h"
#include "window/HeaderController.h"
#include "window/ShellCommands.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The navigation state a sidebar row leaves behind.
struct Navigated {
    AppSection section;
    QString query;
    std::optional<FileKind> kind;
    QString preset;
    // True while a file is selected and exactly one ID is, which is the selection leaveHome sets
    // up.
    bool selectionKept;
};

class SidebarModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The connected path is kept because the preset of a folder row is built from it.
        folder = h.connect({"Work"}).front();
        h.open();
        h.settle();
        sidebar.setModel(h.model.get());
        // With More closed, rows such as sidebar-large-files and navigation-timeline are not in
        // the list, and choose would not find them.
        sidebar.setAdvancedExpanded(true);
        footer.setFooter(true);
        footer.setModel(h.model.get());
    }

    // Somewhere away from home, with a search, both filters and a selection.
    void leaveHome(const QString& query = QStringLiteral("old")) {
        AppModel& model = *h.model;
        // The text goes first because a new search text may clear the category and the preset. Set
        // in this order, both filters stand at the end, and the selection, set last, cannot be
        // dropped by a step before it.
        model.setQuery(query);
        model.setLibraryKind(FileKind::image);
        model.setLibraryPreset(QStringLiteral("large"));
        model.setSection(AppSection::downloads);
        const FileRecord file = record(folder, "a.txt");
        // One record gives both the selected file and the single selected ID, the pair that
        // state() looks for.
        model.setSelectedFile(file);
        model.setSelectedIDs({file.path});
    }

    // Activates the row whose identifier (or, for folders and searches, title) is `name`.
    void choose(const QString& name) {
        // The main list is searched before the footer and the first match wins, so a folder or
        // saved search in a test needs a name that no earlier row has as its title or identifier.
        for (SidebarModel* list : {&sidebar, &footer}) {
            for (int row = 0; row < list->rowCount(); ++row) {
                const QModelIndex index = list->index(row);
                if (index.data(SidebarModel::IdentifierRole).toString() == name ||
                    index.data(SidebarModel::TitleRole).toString() == name) {
                    list->activate(row);
                    // Leaves at once, since activating a row may add or remove rows (toggle-more
                    // does) and the loop's index would no longer fit.
                    return;
                }
            }
        }
        // FAIL records a fatal failure but returns from this helper only; the calling test goes on
        // to its own checks.
        FAIL() << "no sidebar row " << name.toStdString();
    }

    Navigated state() const {
        const AppModel& model = *h.model;
        return {model.section(), model.query(), model.libraryKind(), model.libraryPreset(),
                model.selectedFile().has_value() && model.selectedIDs().size() == 1};
    }

    // Declared first and so destroyed last: the two lists and the tester go before the model they
    // watch.
    ModelHarness h;
    std::string folder;
    SidebarModel sidebar;
    SidebarModel footer;
    // Attached before SetUp gives the list its model, so it checks the row signals from the first
    // one on. In Fatal mode a broken item-model rule ends the test program instead of being
    // logged.
    QAbstractItemModelTester sidebarTester{&sidebar,
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};
};

struct ActionCase {
    const char* name;
    // Handed to choose, so it may be an identifier or a title.
    const char* row;
    Navigated expected;
};

class SidebarActionTest : public SidebarModelTest,
                          public ::testing::WithParamInterface<ActionCase> {};

const QString old = QStringLiteral("old");
// A null QString equals an empty one, so this matches a cleared query in either form.
const QString noText;
const QString all = QStringLiteral("all");
const QString large = QStringLiteral("large");

// The fields are compared one by one, so a failure names the part of the state that differs.
TEST_P(SidebarActionTest, LeavesTheNavigationStateOfTheEntry) {
    const ActionCase& c = GetParam();
    leaveHome();
    choose(QString::fromUtf8(c.row));
    const Navigated now = state();
    EXPECT_EQ(now.section, c.expected.section);
    EXPECT_EQ(now.query, c.expected.query);
    EXPECT_EQ(now.kind, c.expected.kind);
    EXPECT_EQ(now.preset, c.expected.preset);
    EXPECT_EQ(now.selectionKept, c.expected.selectionKept);
}

// The cases fall into groups. Home and the entries that open the library drop the old search, the
// category and the selection, and set their own preset. The other sections keep all that leaveHome
// set: old, image, large and the selection. The vault drops the search text alone. For large_files
// the preset is the one leaveHome already chose, so there the cleared query, category and
// selection show that the row did its work.
INSTANTIATE_TEST_SUITE_P(
    Entries, SidebarActionTest,
    ::testing::Values(
        ActionCase{"home",
                   "navigation-overview",
                   {AppSection::overview, noText, std::nullopt, all, false}},
        ActionCase{"recents",
                   "sidebar-recents",
                   {AppSection::files, noText, std::nullopt, QStringLiteral("recent"), false}},
        ActionCase{"clean_up",
                   "navigation-storage",
                   {AppSection::storage, old, FileKind::image, large, true}},
        ActionCase{"project_spaces",
                   "navigation-spaces",
                   {AppSection::spaces, old, FileKind::image, large, true}},
        ActionCase{
            "category", "sidebar-videos", {AppSection::files, noText, FileKind::video, all, false}},
        ActionCase{
            "all_files", "navigation-files", {AppSection::files, noText, std::nullopt, all, false}},
        ActionCase{"duplicates",
                   "navigation-duplicates",
                   {AppSection::duplicates, old, FileKind::image, large, true}},
        ActionCase{"large_files",
                   "sidebar-large-files",
                   {AppSection::files, noText, std::nullopt, large, false}},
        ActionCase{"screenshots",
                   "sidebar-screenshots",
                   {AppSection::files, noText, std::nullopt, QStringLiteral("screenshots"), false}},
        ActionCase{"timeline",
                   "navigation-timeline",
                   {AppSection::timeline, old, FileKind::image, large, true}},
        ActionCase{"settings",
                   "navigation-settings",
                   {AppSection::settings, old, FileKind::image, large, true}},
        ActionCase{"vault_clears_only_the_search",
                   "navigation-vault",
                   {AppSection::vault, noText, FileKind::image, large, true}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A Navigate command and the sidebar's entry of its section are two ways into one place: from
// the same state they leave the same search, filters and selection behind (All Files opens clean,
// without the search the header held).
TEST_F(SidebarModelTest, EachNavigateCommandLeavesWhatItsEntryLeaves) {
    ShellCommands commands(h.model.get(), nullptr);
    const std::pair<AppSection, const char*> ways[] = {
        {AppSection::overview, "navigation-overview"},
        {AppSection::files, "navigation-files"},
        {AppSection::spaces, "navigation-spaces"},
        {AppSection::timeline, "navigation-timeline"},
        {AppSection::vault, "navigation-vault"}};
    for (const auto& [section, entry] : ways) {
        SCOPED_TRACE(entry);
        leaveHome(QStringLiteral("invoice"));
        choose(QString::fromLatin1(entry));
        const Navigated byEntry = state();
        // The starting state is built again. Without this the command would run on what the entry
        // had just left, and could pass by changing nothing.
        leaveHome(QStringLiteral("invoice"));
        commands.navigate(static_cast<int>(section));
        const Navigated byCommand = state();
        EXPECT_EQ(byCommand.section, byEntry.section);
        EXPECT_EQ(byCommand.query, byEntry.query);
        EXPECT_EQ(byCommand.kind, byEntry.kind);
        EXPECT_EQ(byCommand.preset, byEntry.preset);
        EXPECT_EQ(byCommand.selectionKept, byEntry.selectionKept);
    }
}

TEST_F(SidebarModelTest, FolderRowShowsTheLibraryOfThatFolder) {
    leaveHome();
    choose(QStringLiteral("Work"));
    const Navigated now = state();
    EXPECT_EQ(now.section, AppSection::files);
    EXPECT_EQ(now.query, noText);
    EXPECT_EQ(now.kind, std::nullopt);
    // The preset holds the whole path although the row was found by its title, Work.
    EXPECT_EQ(now.preset, QStringLiteral("folder:") + QString::fromStdString(folder));
    EXPECT_FALSE(now.selectionKept);
}

// A saved search is a new search text: like every other one it clears the category and the
// preset, so the highlighted entry is the saved search itself, never the category chosen before
// nor "All files".
TEST_F(SidebarModelTest, SavedSearchWithAnotherTextClearsTheCategory) {
    h.model->setQuery(QStringLiteral("tax"));
    // Only a title is passed: the text that is saved is the model's current query, so setQuery has
    // to come first.
    h.model->projects()->saveSearch(QStringLiteral("Taxes"));
    leaveHome(QStringLiteral("old"));
    choose(QStringLiteral("Taxes"));
    const Navigated now = state();
    EXPECT_EQ(now.section, AppSection::files);
    EXPECT_EQ(now.query, QStringLiteral("tax"));
    EXPECT_EQ(now.kind, std::nullopt);
    EXPECT_EQ(now.preset, all);
    // Unlike All Files or a category, a saved search leaves the selection alone.
    EXPECT_TRUE(now.selectionKept);
    QStringList active;
    for (int row = 0; row < sidebar.rowCount(); ++row) {
        const QModelIndex index = sidebar.index(row);
        if (index.data(SidebarModel::ActiveRole).toBool())
            active << index.data(SidebarModel::TitleRole).toString();
    }
    // The whole list is compared, so a second highlight next to Taxes fails as well.
    EXPECT_EQ(active, QStringList{QStringLiteral("Taxes")});
}

// With the text already at tax, choosing Taxes changes the section from downloads to files and
// leaves image and large as they were.
TEST_F(SidebarModelTest, SavedSearchWithTheCurrentTextLeavesTheFilters) {
    h.model->setQuery(QStringLiteral("tax"));
    h.model->projects()->saveSearch(QStringLiteral("Taxes"));
    leaveHome(QStringLiteral("tax"));
    HeaderController header; // watching as in the window: the text does not change, so no reset
    header.setModel(h.model.get());
    choose(QStringLiteral("Taxes"));
    EXPECT_EQ(h.model->section(), AppSection::files);
    EXPECT_EQ(h.model->libraryKind(), FileKind::image);
    EXPECT_EQ(h.model->libraryPreset(), large);
}

TEST_F(SidebarModelTest, CleanUpAsksTheCleanupWorkspaceToDropItsCategoryFirst) {
    QSignalSpy chosen(&sidebar, &SidebarModel::cleanUpChosen);
    // Starts as true so that the test also fails if the signal never comes.
    bool sectionWasStorage = true;
    // The lambda runs inside the emit, so it reads the section as it is at that moment, before the
    // row's own navigation.
    QObject::connect(&sidebar, &SidebarModel::cleanUpChosen,
                     [&] { sectionWasStorage = h.model->section() == AppSection::storage; });
    choose(QStringLiteral("navigation-storage"));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(sectionWasStorage);
}

TEST_F(SidebarModelTest, RowsFollowTheModelInPlace) {
    const auto activeIds = [&] {
        std::vector<QString> ids;
        for (int row = 0; row < sidebar.rowCount(); ++row)
            if (sidebar.index(row).data(SidebarModel::ActiveRole).toBool())
                ids.push_back(sidebar.index(row).data(SidebarModel::IdentifierRole).toString());
        return ids;
    };
    EXPECT_EQ(activeIds(), std::vector{QStringLiteral("navigation-overview")});

    QSignalSpy changed(&sidebar, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&sidebar, &QAbstractItemModel::modelReset);
    h.model->setSection(AppSection::duplicates);
    EXPECT_EQ(activeIds(), std::vector{QStringLiteral("navigation-duplicates")});
    // One dataChanged for navigation-overview losing the highlight and one for
    // navigation-duplicates gaining it.
    EXPECT_EQ(changed.count(), 2) << "the old and the new highlight";

    const int before = sidebar.rowCount();
    QSignalSpy inserted(&sidebar, &QAbstractItemModel::rowsInserted);
    h.model->setQuery(QStringLiteral("tax"));
    h.model->projects()->saveSearch(QStringLiteral("Taxes"));
    EXPECT_EQ(sidebar.rowCount(), before + 1);
    ASSERT_EQ(inserted.count(), 1);
    // The signal carries parent, first and last. First equals the old row count, so the saved
    // search was added at the end.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), before);

    QSignalSpy removed(&sidebar, &QAbstractItemModel::rowsRemoved);
    choose(QStringLiteral("toggle-more"));
    EXPECT_FALSE(sidebar.advancedExpanded());
    // One row more for the saved search, seven fewer for More's entries, from large files to
    // models. They are adjacent, so a single removal covers them.
    EXPECT_EQ(sidebar.rowCount(), before + 1 - 7);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0) << "rows are never reset, so the list keeps its place";
}

TEST_F(SidebarModelTest, LocationsPlusOpensTheFolderChooserForOtherFolders) {
    sidebar.connectFolder();
    // Stops the test when there is no request, as front() on an empty list is undefined.
    ASSERT_EQ(h.picker->requests.size(), 1u);
    EXPECT_EQ(h.picker->requests.front().title, texts::kPickerTitle);
    EXPECT_FALSE(h.picker->requests.front().initialPath);
}

TEST_F(SidebarModelTest, StatusLineStartsOnThisComputer) {
    EXPECT_EQ(footer.statusText(), QStringLiteral("On this computer"));
    EXPECT_FALSE(footer.indexing());
}

} // namespace
} // namespace tamrel::test
