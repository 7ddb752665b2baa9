/*
 * Tests the cleanup page's controller without any QML, against a real cleanup workspace over files
 * in a temporary home. The harness builds the workspace with the test harness's clock, executor
 * and folder picker, so an action first shows its pending state and finishes when the test calls
 * settle(). The tests drive the controller, settle, and then read its texts, its list models and
 * the signals it sent. Most begin with scan(), because the candidates and the report exist after a
 * folder has been made available and walked. Values the tests vary, such as the volume, are
 * harness members that the workspace reads through callbacks.
 */
#include "screens/cleanup/CleanupController.h"

#include "kit/DisplayFormat.h"
#include "model/CleanupModel.h"
#include "screens/cleanup/CleanupScreenTexts.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::probe;

// The length in bytes of film0. The other two are one and two bytes longer, 150,000,001 and
// 150,000,002, so a list ordered by size has no ties and the tests can name the file in each row.
constexpr std::int64_t kControllerLarge = 150'000'000;

// A cleanup workspace over the harness's home with a folder "Big" of three large files, and the
// page's controller over both.
struct CleanupControllerHarness : ModelHarness {
    // Takes a path under the base's home, which exists by now because a base is built before the
    // members. The folder itself is created in the constructor's body.
    test::TrashHome trash{home / "xdg"};
    std::string folder;
    std::unique_ptr<CleanupModel> cleanup;
    // Declared after the workspace and before the tester: members die in reverse order, so the
    // tester goes before the list model it watches.
    CleanupController controller;
    // Checks the candidates model on every change the tests cause. In Fatal mode a broken model
    // rule, such as rows changed without the matching begin and end calls, aborts the run instead
    // of being logged.
    QAbstractItemModelTester candidatesTester{
        controller.candidates(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::vector<QString> revealed;
    // Total, then available bytes. Emptying the optional stands for a disk that cannot be read.
    std::optional<CleanupVolume> volume = CleanupVolume{"Data", 1'000'000, 250'000};

    CleanupControllerHarness() {
        // The default locale belongs to the whole process, so the destructor puts the system's
        // back for tests that run later.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        home.createFolder("xdg");
        folder = home.createFolder("Big");
        for (int index = 0; index < 3; ++index) {
            const std::string path = home.createFile("Big/film" + std::to_string(index) + ".mov");
            // Gives the file its length without writing any content, so three files of 150 MB cost
            // next to no time or disk space.
            EXPECT_EQ(::truncate(path.c_str(), kControllerLarge + index), 0);
        }
        open();
        CleanupModel::Environment environment;
        environment.dataDirectory = home / "cleanup-data";
        environment.home = home.path();
        environment.metadata = [](const std::string&) { return CleanupDiscoveryMetadata{}; };
        environment.clock = clock;
        // Both kinds of background work go to the harness's executor, which is why a test can look
        // at a state such as scanning() before settle() lets the work run.
        environment.executor = executor;
        environment.serviceExecutor = executor;
        environment.folderPicker = picker;
        // Captures the harness and not a copy of the value, so a test can change the volume
        // between two scans and the next read sees it.
        environment.readVolume = [this](const std::string&) { return volume; };
        environment.runningExclusions = [] { return std::vector<std::string>{}; };
        cleanup = std::make_unique<CleanupModel>(std::move(environment));
        controller.setModel(model.get());
        controller.setCleanup(cleanup.get());
        // Records the path instead of opening a file manager, so a test can check what would have
        // been shown.
        controller.revealPath = [this](const QString& path) { revealed.push_back(path); };
    }
    ~CleanupControllerHarness() {
        // The controller lets go of the workspace before it is destroyed, since it holds a plain
        // pointer to it. settle() comes next, while the harness's members that the callbacks use
        // are still alive.
        controller.setCleanup(nullptr);
        cleanup.reset();
        settle();
        QLocale::setDefault(QLocale::system());
    }
    void scan() {
        controller.load();
        settle();
        // The last field says whether the folder can be reached now. With true, the workspace has
        // a report once this settles.
        cleanup->updateLibraryAccess({{folder, std::nullopt, true}});
        settle();
    }
    QString film(int index) const {
        return QString::fromStdString(folder + "/film" + std::to_string(index) + ".mov");
    }
    QVariant candidate(int row, const char* role) {
        const QAbstractItemModel* rows = controller.candidates();
        // Looks the role up by its QML name. A name the model lacks gives key 0, which is
        // Qt::DisplayRole, so a misspelt role reads a different value and raises no error.
        return rows->data(rows->index(row, 0), rows->roleNames().key(role));
    }
};

// Which of the page's section signals an action sends.
struct SectionSpies {
    explicit SectionSpies(CleanupController& controller) {
        // Signals missing from this table go unwatched: a new section of the controller has to be
        // added here before the tests can notice it firing when it should stay quiet.
        const std::vector<std::pair<const char*, void (CleanupController::*)()>> sections = {
            {"activity", &CleanupController::activityChanged},
            {"scope", &CleanupController::scopeChanged},
            {"storage", &CleanupController::storageChanged},
            {"progress", &CleanupController::progressChanged},
            {"summary", &CleanupController::summaryChanged},
            {"messages", &CleanupController::messagesChanged},
            {"list", &CleanupController::listChanged},
            {"applications", &CleanupController::applicationsChanged},
        };
        for (const auto& [name, signal] : sections)
            spies.emplace(name, std::make_unique<QSignalSpy>(&controller, signal));
    }
    // A section that fired several times appears once: the tests compare which sections spoke, not
    // how often.
    std::set<std::string> fired() const {
        std::set<std::string> names;
        for (const auto& [name, spy] : spies)
            if (!spy->isEmpty())
                names.insert(name);
        return names;
    }
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
};

TEST(CleanupControllerTest, WithoutAWorkspaceThePageShowsItsRulesAndDoesNothing) {
    CleanupController controller;
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(controller.scopeButtonText(), "Connect your computer");
    EXPECT_EQ(controller.volumeName(), cleanup_screen_text::kStorageFallback);
    EXPECT_EQ(controller.availableText(), cleanup_screen_text::kStorageUnavailable);
    EXPECT_EQ(controller.categories()->rowCount(), 6);
    EXPECT_EQ(controller.candidates()->rowCount(), 0);
    // With no workspace set these calls must return without using one. The indexes and the path
    // are ordinary arguments, so it is the absent workspace that is being tried.
    controller.scanMac();
    controller.toggleCategory(0);
    controller.setSelected(QStringLiteral("/x"), true);
    controller.revealReceipt(0);
    EXPECT_FALSE(controller.needsApplications());
}

TEST(CleanupControllerTest, EachSectionTellsOnlyOfItsOwnChanges) {
    CleanupControllerHarness h;
    h.scan();
    ASSERT_TRUE(h.controller.hasReport());
    // Each action names the sections it changes; every other section stays quiet.
    struct Case {
        const char* action;
        std::function<void()> run;
        std::set<std::string> fired;
    };
    // The cases share one controller and run in this order. "search again" expects silence because
    // the text is already film1, and "clear the search" expects a signal because there is still
    // text to clear.
    const std::vector<Case> cases = {
        {"search", [&] { h.controller.setSearchText(QStringLiteral("film1")); }, {"list"}},
        {"search again", [&] { h.controller.setSearchText(QStringLiteral("film1")); }, {}},
        {"clear the search", [&] { h.controller.setSearchText(QString()); }, {"list"}},
        {"select", [&] { h.controller.setSelected(h.film(0), true); }, {"list"}},
        {"category", [&] { h.controller.toggleCategory(0); }, {"list"}},
        {"show all", [&] { h.controller.showAll(); }, {"list"}},
        {"show more", [&] { h.controller.showMore(); }, {"list"}},
        {"a tick of nothing",
         [&] { h.controller.setSelected(QStringLiteral("/nowhere"), true); },
         {}},
    };
    for (const Case& test : cases) {
        // Fresh spies for every case, so signals from the case before do not count. settle() comes
        // before the comparison to catch signals sent by background work too.
        SectionSpies spies(h.controller);
        test.run();
        h.settle();
        EXPECT_EQ(spies.fired(), test.fired) << test.action;
    }

    // A scan tells of its activity and progress; the storage card and the scope stay as they are.
    SectionSpies spies(h.controller);
    h.controller.rescan();
    EXPECT_TRUE(h.controller.scanning());
    h.settle();
    // Checked by membership and not as a whole set, which leaves the summary, messages and list
    // sections free to fire or not. The volume reads the same as in the first scan, so the storage
    // section has nothing to tell.
    const std::set<std::string> fired = spies.fired();
    EXPECT_TRUE(fired.contains("activity"));
    EXPECT_TRUE(fired.contains("progress"));
    EXPECT_FALSE(fired.contains("storage"));
    EXPECT_FALSE(fired.contains("scope"));
    EXPECT_FALSE(fired.contains("applications"));
}

// Before a scan the empty state invites a connection; with the only connected folder unavailable
// it says so instead of asking to connect the computer.
TEST(CleanupControllerTest, TheEmptyStateSaysWhenTheConnectedFolderIsUnavailable) {
    CleanupControllerHarness h;
    h.controller.load();
    h.settle();
    EXPECT_EQ(h.controller.emptyMessage(), cleanup_screen_text::kEmptyMessage);
    // The same folder as below with just the last field different, so the message is shown to
    // follow availability and not a change of scope.
    h.cleanup->updateLibraryAccess({{h.folder, std::nullopt, false}});
    h.settle();
    EXPECT_FALSE(h.controller.hasReport());
    EXPECT_EQ(h.controller.emptyMessage().toStdString(),
              "Your connected folders are unavailable. Reconnect the disk they are on, or "
              "choose another location.");
    h.cleanup->updateLibraryAccess({{h.folder, std::nullopt, true}});
    h.settle();
    EXPECT_EQ(h.controller.emptyMessage(), cleanup_screen_text::kEmptyMessage);
}

TEST(CleanupControllerTest, TheSectionsReadTheWorkspace) {
    CleanupControllerHarness h;
    EXPECT_FALSE(h.controller.hasRoot());
    h.scan();
    EXPECT_TRUE(h.controller.scopeAvailable());
    EXPECT_TRUE(h.controller.hasRoot());
    EXPECT_EQ(h.controller.scopeButtonText(), "Refresh");
    EXPECT_EQ(h.controller.scopeButtonSymbol(), "arrow.clockwise");
    EXPECT_EQ(h.controller.volumeName(), "Data");
    EXPECT_EQ(h.controller.availableText(), DisplayFormat::byteCount(250'000) + " available");
    // Used space is total less available: 1,000,000 - 250,000 = 750,000, and 750,000 / 1,000,000 =
    // 0.75.
    EXPECT_DOUBLE_EQ(h.controller.usage(), 0.75);
    EXPECT_EQ(h.controller.usageValue(), DisplayFormat::byteCount(750'000) + " used of " +
                                             DisplayFormat::byteCount(1'000'000));
    EXPECT_EQ(h.controller.summaryTitle(), "Scan complete");
    EXPECT_TRUE(h.controller.summaryFigures().startsWith("3 items checked"));
    // The scan's time as every other time is shown: short, without seconds.
    EXPECT_EQ(h.controller.summaryTime(),
              DisplayFormat::shortTime(h.cleanup->report()->finishedAt));
    EXPECT_TRUE(h.controller.showsCandidates());
    EXPECT_EQ(h.controller.filteredCountText(), "3");
    EXPECT_EQ(h.controller.sectionTitle(), "Items to review");
    EXPECT_FALSE(h.controller.hasMore());

    // The rows, largest first, and the selection in them.
    ASSERT_EQ(h.controller.candidates()->rowCount(), 3);
    // film2 is the longest by one byte, so it leads, and film0 ends up in row 2, the row marked as
    // last.
    EXPECT_EQ(h.candidate(0, "path").toString(), h.film(2));
    EXPECT_EQ(h.candidate(0, "folder").toString(), "Big");
    EXPECT_TRUE(h.candidate(2, "last").toBool());
    h.controller.setSelected(h.film(2), true);
    EXPECT_TRUE(h.candidate(0, "selected").toBool());
    EXPECT_TRUE(h.controller.hasSelection());
    EXPECT_EQ(h.controller.selectionText(),
              "1 selected \u00b7 " + DisplayFormat::byteCount(kControllerLarge + 2));

    // A category card filters; the selected card clears the filter again.
    h.controller.toggleCategory(0);
    h.settle();
    EXPECT_TRUE(h.controller.categorySelected());
    EXPECT_EQ(h.controller.sectionTitle(), "Large files");
    const QAbstractItemModel* cards = h.controller.categories();
    EXPECT_TRUE(cards->data(cards->index(0, 0), cards->roleNames().key("selected")).toBool());
    h.controller.toggleCategory(0);
    // Follows the call that cleared the filter, so the check below fails if an index beyond the
    // cards sets one.
    h.controller.toggleCategory(42); // no such card
    h.settle();
    EXPECT_FALSE(h.controller.categorySelected());
    h.controller.setSearchText(QStringLiteral("no such file"));
    h.settle();
    EXPECT_FALSE(h.controller.hasFiltered());
    EXPECT_EQ(h.controller.emptyListMessage(), cleanup_screen_text::kNothingSearch);

    // Storage that cannot be read is said so.
    h.volume.reset();
    // The new value reaches the controller when the workspace reads the volume again, which this
    // scan makes it do.
    h.controller.rescan();
    h.settle();
    EXPECT_FALSE(h.controller.hasVolume());
    EXPECT_EQ(h.controller.availableText(), cleanup_screen_text::kStorageUnavailable);
}

TEST(CleanupControllerTest, AMovedItemLeavesTheListAndItsReceiptShowsWhereItWent) {
    CleanupControllerHarness h;
    h.scan();
    h.controller.setSelected(h.film(1), true);
    h.controller.prepareReview();
    // Preparing is visible at once, while the sheet is presented only after the work has settled.
    EXPECT_TRUE(h.controller.preparing());
    EXPECT_TRUE(h.controller.busy());
    h.settle();
    ReviewSheetState* review = h.controller.review();
    ASSERT_TRUE(review->presented());
    EXPECT_EQ(review->confirmLabel(), "Move 1 to Trash");
    // This harness sets no hook to run before the move, so a single settle() carries it through to
    // the receipt.
    review->confirm();
    h.settle();
    EXPECT_FALSE(review->presented());
    EXPECT_FALSE(h.controller.trashing());
    EXPECT_EQ(h.controller.notice(),
              "1 item moved to Trash. Space stays occupied until Trash is emptied.");
    EXPECT_EQ(h.controller.candidates()->rowCount(), 2);
    const QAbstractItemModel* receipts = h.controller.receipts();
    ASSERT_EQ(receipts->rowCount(), 1);
    EXPECT_EQ(receipts->data(receipts->index(0, 0), receipts->roleNames().key("header")).toString(),
              "1 item moved to Trash");
    h.controller.revealReceipt(0);
    h.controller.revealReceipt(3); // no such receipt
    // One entry after two calls shows that the index without a receipt revealed nothing, and it
    // guards the read of the first entry below.
    ASSERT_EQ(h.revealed.size(), 1u);
    EXPECT_TRUE(h.revealed[0].endsWith("/Trash/files/film1.mov")) << h.revealed[0].toStdString();
}

TEST(CleanupControllerTest, ApplicationsAreAskedForUntilTheirFolderIsConnected) {
    CleanupControllerHarness h;
    EXPECT_TRUE(h.controller.needsApplications());
    QSignalSpy changed(&h.controller, &CleanupController::applicationsChanged);
    // Created before the request, so the chooser has an existing folder to start in.
    const std::string applications = h.home.createFolder("Applications");
    h.controller.connectApplications(); // the chooser opens at the folder
    ASSERT_EQ(h.picker->requests.size(), 1u);
    EXPECT_EQ(h.picker->requests[0].initialPath, applications);
    // Plays the user's answer: the picker keeps the request open until the test calls its
    // completion with the chosen paths.
    h.picker->completion(std::vector<std::string>{applications});
    h.settle();
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_FALSE(h.controller.needsApplications());
}

} // namespace
} // namespace tamrel
