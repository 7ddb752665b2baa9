/*
 * Drives the settings and privacy controllers directly, with no page loaded, and checks what
 * reaches the model, its signals and the settings file. Each harness connects its folders, opens
 * the model and settles it before the controller gets the model, so a test starts from an idle
 * library. Time moves when a test advances the harness's clock, and queued background work runs
 * when it calls settle(). A check placed before settle() therefore sees work still in progress,
 * and one placed after it sees the result. The item model testers watch the controllers' lists
 * throughout.
 */
#include "screens/settings/SettingsController.h"

#include "PrivacyCleanupFixture.h"
#include "index/IndexStore.h"
#include "screens/settings/PrivacyController.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// A controller that runs its pauses in typing on the harness's clock.
class ManualSettingsController final : public SettingsController {
public:
    using ScreenController::useServices;
};

// Ids, names and queries are numbered from 0, so right after loading row 3 holds ID-3. The tests
// that remove a search by its row rely on this.
std::vector<SavedSearch> numberedSearches(int count) {
    std::vector<SavedSearch> searches;
    for (int n = 0; n < count; ++n)
        searches.push_back(
            {"ID-" + std::to_string(n), "Search " + std::to_string(n), "pdf " + std::to_string(n)});
    return searches;
}

std::vector<std::string> numberedNotices(int count) {
    std::vector<std::string> notices;
    for (int n = 0; n < count; ++n)
        notices.push_back("/home/ana/Docs/locked-" + std::to_string(n) + ": Permission denied");
    return notices;
}

// A model with a settings controller on top. The tester is declared after the controller, so it is
// destroyed first, and in Fatal mode it aborts the run when the list of searches breaks the rules
// for item models.
struct SettingsHarness : ModelHarness {
    ManualSettingsController settings;
    QAbstractItemModelTester searchesTester{settings.savedSearches(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal};

    explicit SettingsHarness(bool connected = true) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (connected)
            connect({"Docs"});
        open();
        settle();
        // Puts the typing pause on the harness's clock. Without this, advance() could not end the
        // pause and the tests would depend on real time.
        settings.useServices({clock, executor});
        settings.setModel(model.get());
    }
    // The default locale belongs to the whole process, so it is put back to C for the tests that
    // follow.
    ~SettingsHarness() { QLocale::setDefault(QLocale::c()); }

    // Makes every later save of the settings file fail: a folder takes its name.
    void breakSettingsFile() {
        const std::filesystem::path file =
            std::filesystem::path(dataDirectory) / "preferences.json";
        // The file has to go first, because create_directory() reports an error when a regular
        // file has that name. remove() accepts a file that does not exist yet.
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
    }
};

TEST(SettingsController, SkippedFilesAreSavedOnceTypingPauses) {
    SettingsHarness h;
    // The whole file is kept as text, so a write that changes any setting while typing goes on is
    // noticed.
    const std::string before = h.readPreferences();
    for (const char* text : {"n", "no", "nod", "node", "node_", "node_modules"})
        h.settings.editExclusions(QString::fromLatin1(text));
    // Nothing is stored or written while the user types.
    EXPECT_EQ(h.model->settings()->exclusions(), QString());
    EXPECT_EQ(h.readPreferences(), before);
    // The pause lasts half a second: after 0.4 s nothing may be stored, and the further 0.1 s
    // below completes it.
    h.clock->advance(0.4);
    h.settle();
    EXPECT_EQ(h.model->settings()->exclusions(), QString());
    h.clock->advance(0.1);
    h.settle();
    EXPECT_EQ(h.model->settings()->exclusions(), QStringLiteral("node_modules"));
    EXPECT_NE(h.readPreferences().find("node_modules"), std::string::npos);
}

// No time passes and nothing settles between the commit and the first check, so commitExclusions()
// must store the text before it returns.
TEST(SettingsController, LeavingTheEditorSavesAtOnce) {
    SettingsHarness h;
    h.settings.editExclusions(QStringLiteral("build\n/home/ana/tmp"));
    h.settings.commitExclusions();
    EXPECT_EQ(h.model->settings()->exclusions(), QStringLiteral("build\n/home/ana/tmp"));
    // The pause ending later writes nothing more.
    QSignalSpy changed(h.model->settings(), &AppSettings::exclusionsChanged);
    // A full second is twice the typing pause, which gives a save still pending from the edit its
    // chance to run.
    h.clock->advance(1);
    h.settle();
    EXPECT_EQ(changed.count(), 0);
}

// A settings file that cannot be written used to raise its alert on every keystroke.
TEST(SettingsController, AFailingSaveRaisesOneAlertWhileTyping) {
    SettingsHarness h;
    h.breakSettingsFile();
    // Counts changes of the message, so a later failure that leaves the same message standing adds
    // nothing.
    QSignalSpy alerts(h.model.get(), &AppModel::errorMessageChanged);
    for (const char* text : {"c", "ca", "cac", "cach", "cache"})
        h.settings.editExclusions(QString::fromLatin1(text));
    h.clock->advance(0.5);
    h.settle();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_TRUE(
        h.model->errorMessage()->startsWith(QStringLiteral("Settings could not be saved: ")))
        << h.model->errorMessage()->toStdString();
    // More typing while the alert shows, then the editor loses the focus: no second alert.
    for (const char* text : {"caches", "caches/"})
        h.settings.editExclusions(QString::fromLatin1(text));
    // This ends the pause for "caches/". With the commit of "caches/x" and the repeated commit
    // below, saving gets three more occasions to fail, and the count must stay at 1.
    h.clock->advance(0.5);
    h.settle();
    h.settings.editExclusions(QStringLiteral("caches/x"));
    h.settings.commitExclusions();
    h.settings.commitExclusions();
    EXPECT_EQ(alerts.count(), 1);
    // The setting in memory follows the typing although the file cannot be written.
    EXPECT_EQ(h.model->settings()->exclusions(), QStringLiteral("caches/x"));
}

// The controls work with indexes and the settings hold strings. Each pair is checked both ways:
// choosing index 1 must store "light", and the stored "light" must read back as index 1.
TEST(SettingsController, ChoicesAreWrittenAsTheirStoredValues) {
    SettingsHarness h;
    AppSettings& stored = *h.model->settings();
    h.settings.chooseTheme(QStringLiteral("lilac"));
    EXPECT_EQ(stored.themeChoice(), QStringLiteral("lilac"));
    EXPECT_TRUE(h.settings.appearanceEnabled());
    h.settings.chooseTheme(QStringLiteral("midnight"));
    // Midnight is the theme that turns the appearance choice off; lilac above leaves it on.
    EXPECT_FALSE(h.settings.appearanceEnabled());

    const std::pair<int, const char*> appearances[] = {{0, "system"}, {1, "light"}, {2, "dark"}};
    for (const auto& [index, value] : appearances) {
        h.settings.chooseAppearance(index);
        EXPECT_EQ(stored.appearance(), QString::fromLatin1(value));
        EXPECT_EQ(h.settings.appearanceIndex(), index);
    }
    const std::pair<int, const char*> shortcuts[] = {
        {0, "commandShiftSpace"}, {1, "controlOptionSpace"}, {2, "disabled"}};
    for (const auto& [index, value] : shortcuts) {
        h.settings.chooseShortcut(index);
        EXPECT_EQ(stored.shortcutChoice(), QString::fromLatin1(value));
        EXPECT_EQ(h.settings.shortcutIndex(), index);
    }
    // A hand-edited value marks nothing and is left alone.
    stored.setShortcutChoice(QStringLiteral("hyperSpace"));
    stored.setAppearance(QStringLiteral("sepia"));
    EXPECT_EQ(h.settings.shortcutIndex(), -1);
    EXPECT_EQ(h.settings.appearanceIndex(), -1);
    // The last valid index is 2, so 7 is ignored and the unknown value stays stored.
    h.settings.chooseShortcut(7);
    EXPECT_EQ(stored.shortcutChoice(), QStringLiteral("hyperSpace"));
}

// The list shows as many rows as the limit allows, and each loadMoreSearches() raises the limit by
// 50. With 120 searches the limits 50, 100 and 150 give 50, 100 and 120 rows.
TEST(SettingsController, SavedSearchesArePagedByFifty) {
    SettingsHarness h;
    EXPECT_EQ(h.settings.savedSearches()->count(), 0);
    EXPECT_FALSE(h.settings.hasMoreSearches());

    // Exactly one full page is the boundary case: all 50 rows show and there is nothing more to
    // load.
    h.model->projects()->load({}, numberedSearches(50), std::nullopt);
    EXPECT_EQ(h.settings.savedSearches()->count(), 50);
    EXPECT_FALSE(h.settings.hasMoreSearches());

    h.model->projects()->load({}, numberedSearches(120), std::nullopt);
    EXPECT_EQ(h.settings.savedSearches()->count(), 50);
    EXPECT_TRUE(h.settings.hasMoreSearches());
    EXPECT_EQ(h.settings.searchesShowingText(), QStringLiteral("Showing 50 of 120 searches"));
    h.settings.loadMoreSearches();
    EXPECT_EQ(h.settings.savedSearches()->count(), 100);
    EXPECT_EQ(h.settings.searchesShowingText(), QStringLiteral("Showing 100 of 120 searches"));
    h.settings.loadMoreSearches();
    EXPECT_EQ(h.settings.savedSearches()->count(), 120);
    EXPECT_FALSE(h.settings.hasMoreSearches());

    // Removing acts at once and saves; the limit stays where it was.
    h.settings.removeSearch(3);
    EXPECT_EQ(h.settings.savedSearchCount(), 119);
    // Three steps of 50. The limit is not cut down to the number of searches.
    EXPECT_EQ(h.settings.savedSearchLimit(), 150);
    // The closing quote is part of the text looked for. Without it, ID-3 would also match ID-30 to
    // ID-39, which are still in the file.
    EXPECT_EQ(h.readPreferences().find("ID-3\""), std::string::npos);
    EXPECT_NE(h.readPreferences().find("ID-4\""), std::string::npos);
}

// Row 3 is a copy of row 1, so both carry ID-1. Removing row 3 takes both away, and of the four
// rows ID-0 and ID-2 remain.
TEST(SettingsController, RemovingOneSearchRemovesEveryCopyOfItsId) {
    SettingsHarness h;
    auto searches = numberedSearches(3);
    searches.push_back(searches[1]);
    h.model->projects()->load({}, searches, std::nullopt);
    EXPECT_EQ(h.settings.savedSearches()->count(), 4);
    h.settings.removeSearch(3);
    EXPECT_EQ(h.settings.savedSearchCount(), 2);
}

TEST(SettingsController, RescanButtonFollowsIndexing) {
    SettingsHarness h;
    EXPECT_TRUE(h.settings.hasRoots());
    EXPECT_EQ(h.settings.statusLine(), QStringLiteral("Ready for changes"));
    test::settle(*h.executor);

    AppModelTestAccess::setIsPaused(*h.model, true);
    EXPECT_EQ(h.settings.statusLine(), QStringLiteral("Updates paused"));
    // Rescan on a paused, idle model ends the pause and scans.
    h.settings.rescanOrPause();
    // Checked before anything settles, so the scan has begun and its work is still waiting. That
    // is what lets the next press arrive in the middle of a scan.
    EXPECT_TRUE(h.model->folders()->isIndexing());
    EXPECT_FALSE(h.model->folders()->isPaused());
    EXPECT_EQ(h.settings.statusLine(), QStringLiteral("Checking your files\u2026"));
    // During a scan it pauses.
    h.settings.rescanOrPause();
    EXPECT_TRUE(h.model->folders()->isPaused());
    // Lets the interrupted scan wind up before the harness is destroyed.
    h.settle();
}

// The clock is not advanced here, so "vendor" can reach the file only because applyAndRescan() or
// rescanOrPause() saves the pending text, even with no folder to scan.
TEST(SettingsController, WithoutFoldersNothingRescansButSettingsStillSave) {
    SettingsHarness h(false);
    EXPECT_FALSE(h.settings.hasRoots());
    h.settings.setDeveloperMode(true);
    h.settings.editExclusions(QStringLiteral("vendor"));
    h.settings.applyAndRescan();
    h.settings.rescanOrPause();
    EXPECT_FALSE(h.model->folders()->isIndexing());
    EXPECT_TRUE(h.model->settings()->developerMode());
    EXPECT_NE(h.readPreferences().find("vendor"), std::string::npos);
}

// The same arrangement for the privacy controller, with a tester for each of its two lists.
// Nothing here waits for a pause in typing, so the controller is given no clock.
struct PrivacyHarness : ModelHarness {
    PrivacyController privacy;
    QAbstractItemModelTester foldersTester{privacy.folders(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester noticesTester{privacy.notices(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};
    // The paths that connect() returned. The tests match them to the rows by position, with "Docs"
    // at 0 and "Pictures" at 1; the vector stays empty when no names are given.
    std::vector<std::string> folders;

    explicit PrivacyHarness(std::vector<std::string> names = {"Docs", "Pictures"}) {
        // Fixes how numbers are grouped: 1500 notices must read "1,500" whatever the locale of the
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (!names.empty())
            folders = connect(names);
        open();
        settle();
        privacy.setModel(model.get());
    }
    ~PrivacyHarness() { QLocale::setDefault(QLocale::c()); }
};

// The limit starts at 100 and grows by 100, so 250 notices show as 100, 200 and then 250 rows. It
// goes back to 100 when indexing starts.
TEST(PrivacyController, NoticesArePagedByAHundredAndStartOverWithAScan) {
    PrivacyHarness h;
    AppModelTestAccess::setScanIssues(*h.model, numberedNotices(250));
    EXPECT_EQ(h.privacy.noticesTitle(), QStringLiteral("Scan notices (250)"));
    EXPECT_EQ(h.privacy.notices()->count(), 100);
    EXPECT_EQ(h.privacy.noticesShowingText(), QStringLiteral("Showing 100 of 250 notices"));
    h.privacy.loadMoreNotices();
    EXPECT_EQ(h.privacy.notices()->count(), 200);
    EXPECT_EQ(h.privacy.noticesShowingText(), QStringLiteral("Showing 200 of 250 notices"));
    h.privacy.loadMoreNotices();
    EXPECT_EQ(h.privacy.notices()->count(), 250);
    EXPECT_FALSE(h.privacy.hasMoreNotices());

    // Indexing turning true brings the limit back; turning false does nothing.
    AppModelTestAccess::setIsIndexing(*h.model, true);
    EXPECT_EQ(h.privacy.noticeLimit(), 100);
    EXPECT_EQ(h.privacy.notices()->count(), 100);
    h.privacy.loadMoreNotices();
    AppModelTestAccess::setIsIndexing(*h.model, false);
    EXPECT_EQ(h.privacy.noticeLimit(), 200);

    // A new list of notices does not touch the limit by itself, so the 200 reached above still
    // applies to the 1500.
    AppModelTestAccess::setScanIssues(*h.model, numberedNotices(1500));
    EXPECT_EQ(h.privacy.noticesTitle(), QStringLiteral("Scan notices (1500)"));
    EXPECT_EQ(h.privacy.noticesShowingText(), QStringLiteral("Showing 200 of 1,500 notices"));
}

// No cleanup workspace is attached in this test, so the cleanup label and location follow the
// library's own folders.
TEST(PrivacyController, FoldersListTheirAccessAndGoAtOnce) {
    PrivacyHarness h;
    ASSERT_EQ(h.privacy.folders()->count(), 2);
    const QModelIndex first = h.privacy.folders()->index(0);
    EXPECT_EQ(first.data(PrivacyFolderRows::NameRole).toString(), QStringLiteral("Docs"));
    EXPECT_EQ(first.data(PrivacyFolderRows::PathRole).toString(),
              QString::fromStdString(h.folders[0]));
    EXPECT_TRUE(first.data(PrivacyFolderRows::AvailableRole).toBool());
    EXPECT_EQ(h.privacy.cleanupScopeLabel(),
              QStringLiteral("2 connected folders \u00b7 updates automatically"));

    // The row and the label must change before settle(). With one folder left, the label is that
    // folder's path instead of a count.
    h.privacy.removeFolder(0);
    EXPECT_EQ(h.privacy.folders()->count(), 1);
    EXPECT_EQ(h.privacy.cleanupScopeLabel(), QString::fromStdString(h.folders[1]));
    h.settle();
    // "Pictures" has moved up to row 0, so the same index now removes the second folder.
    h.privacy.removeFolder(0);
    EXPECT_FALSE(h.privacy.hasRoots());
    EXPECT_FALSE(h.privacy.hasCleanupLocation());
    h.settle();
}

// Takes the cleanup card through three states: no location, the library's folders, and a folder
// chosen for cleanup alone. Removal has an effect in the last state, once the switch to that
// folder is done.
TEST(PrivacyController, CleanupScopeIsTheWorkspacesAndItsOwnLocationCanBeRemoved) {
    PrivacyHarness h;
    auto picker = std::make_shared<test::FakeFolderPicker>();
    std::unique_ptr<CleanupModel> cleanup = test::privacyCleanupWorkspace(h, picker);
    h.privacy.setCleanup(cleanup.get());
    h.privacy.loadCleanup();
    h.settle();
    // Not connected to the library yet: no location, nothing to remove.
    EXPECT_FALSE(h.privacy.hasCleanupLocation());
    h.privacy.removeCleanupAccess();
    h.settle();
    EXPECT_FALSE(cleanup->notice().has_value());

    // Scoped to the connected folders: the workspace's label, and no access of its own to remove.
    std::vector<FolderGrant> grants;
    // Hands the workspace one grant for each connected folder, in the library's order.
    for (const std::string& folder : h.folders)
        grants.push_back({folder, std::nullopt, true});
    cleanup->updateLibraryAccess(grants);
    h.settle();
    EXPECT_TRUE(h.privacy.hasCleanupLocation());
    EXPECT_TRUE(h.privacy.cleanupUsesLibraryAccess());
    EXPECT_EQ(h.privacy.cleanupScopeLabel(), cleanup->scopeLabel());
    EXPECT_EQ(h.privacy.cleanupScopeLabel(),
              QStringLiteral("2 connected folders \u00b7 updates automatically"));
    h.privacy.removeCleanupAccess();
    h.settle();
    EXPECT_EQ(cleanup->rootPaths().size(), 2u);

    // Another location chosen for cleanup alone.
    const std::string other = h.home.createFolder("Elsewhere");
    const std::filesystem::path settingsFile =
        std::filesystem::path(h.home / "cleanup-data") / "cleanup-settings.json";
    // The faked chooser keeps the request open until the test calls its completion, which stands
    // for the user picking a folder.
    cleanup->chooseFolder();
    ASSERT_EQ(picker->requests.size(), 1u);
    QSignalSpy scope(&h.privacy, &PrivacyController::cleanupScopeChanged);
    picker->completion(std::vector<std::string>{other});
    EXPECT_TRUE(h.privacy.cleanupBusy()) << "switching to the new location";
    EXPECT_GT(scope.count(), 0);
    // Refused while the workspace is busy.
    h.privacy.removeCleanupAccess();
    h.settle();
    EXPECT_FALSE(h.privacy.cleanupBusy());
    EXPECT_FALSE(h.privacy.cleanupUsesLibraryAccess());
    EXPECT_EQ(h.privacy.cleanupScopeLabel(), QString::fromStdString(other));
    // The file must exist at this point, or its absence after the removal below would prove
    // nothing.
    ASSERT_TRUE(std::filesystem::exists(settingsFile));

    h.privacy.removeCleanupAccess();
    h.settle();
    EXPECT_FALSE(cleanup->rootPath().has_value());
    EXPECT_FALSE(h.privacy.hasCleanupLocation());
    EXPECT_FALSE(std::filesystem::exists(settingsFile));
    EXPECT_TRUE(cleanup->notice().has_value());
    // The library's folders are untouched.
    EXPECT_EQ(h.model->folders()->roots().size(), 2u);
    // The workspace is declared after the harness and so is destroyed first. Detaching it keeps
    // the controller from holding a pointer to a destroyed object.
    h.privacy.setCleanup(nullptr);
}

TEST(PrivacyController, OpenCleanupLeavesTheSectionAloneWhenAlreadyThere) {
    PrivacyHarness h(std::vector<std::string>{});
    QSignalSpy sections(h.model.get(), &AppModel::sectionChanged);
    h.privacy.openCleanup();
    EXPECT_EQ(h.model->section(), AppSection::storage);
    h.privacy.openCleanup();
    // Two calls give one change: the first switches to storage, the second finds the section
    // already there.
    EXPECT_EQ(sections.count(), 1);
}

// The record goes straight into the store and refresh() brings it into the model, so the reset has
// something to clear. Until settle() the reset is running and counts as indexing; afterwards the
// index is empty, indexing is paused and both folders are still connected.
TEST(PrivacyController, ResetRunsInTheModelAndLeavesIndexingPaused) {
    PrivacyHarness h;
    h.store().upsert(test::record(h.folders[0], "Notes.txt", 1000, "hello"));
    h.model->refresh();
    h.settle();
    ASSERT_EQ(h.model->files()->size(), 1u);

    QSignalSpy running(&h.privacy, &PrivacyController::resetRunningChanged);
    h.privacy.resetIndex();
    EXPECT_TRUE(h.privacy.resetRunning());
    EXPECT_TRUE(h.privacy.indexing());
    EXPECT_EQ(h.privacy.indexButtonTitle(), QStringLiteral("Pause indexing"));
    h.settle();
    EXPECT_FALSE(h.privacy.resetRunning());
    // Once when the reset starts and once when it ends.
    EXPECT_EQ(running.count(), 2);
    EXPECT_EQ(h.model->statusMessage(), QStringLiteral("Index cleared \u00b7 resume to rebuild"));
    EXPECT_TRUE(h.model->folders()->isPaused());
    EXPECT_EQ(h.privacy.indexButtonTitle(), QStringLiteral("Rescan folders"));
    EXPECT_EQ(h.store().allFiles().size(), 0u);
    EXPECT_EQ(h.model->folders()->roots().size(), 2u);
}

} // namespace
} // namespace tamrel
