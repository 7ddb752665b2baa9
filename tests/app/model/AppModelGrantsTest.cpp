/*
 * Checks what the app model does when a folder is connected: which folders it keeps, what it scans
 * and in what order, and which line the user reads. A test prepares folders and settings on disk,
 * opens the model, then acts through folders() and the harness's picker. Actions leave work
 * queued, so checks made before h.settle() see the state in between and checks after it see the
 * outcome. The scripted scan records the root of each call across runs, which lets a test tell one
 * run from two.
 */
#include "common/Json.h"
#include "index/IndexStore.h"
#include "model/ModelTexts.h"
#include "model/PosixFolderAccess.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/ScriptedScan.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::ScriptedScan;

// POSIX folder access whose home folder is one the test chose.
class HomeFolderAccess final : public FolderAccess {
public:
    // The model takes its platform when it is built, so a test that needs this class builds a new
    // AppModel instead of calling h.open().
    explicit HomeFolderAccess(std::optional<std::string> home) : home_(std::move(home)) {}
    std::string makeBookmark(const std::string& path) override { return posix_.makeBookmark(path); }
    std::optional<Resolved> resolveBookmark(const std::string& bookmark) override {
        return posix_.resolveBookmark(bookmark);
    }
    bool startAccessing(const std::string& path) override { return posix_.startAccessing(path); }
    void stopAccessing(const std::string& path) override { posix_.stopAccessing(path); }
    bool isReadable(const std::string& path) override { return posix_.isReadable(path); }
    // Only this answer is the test's. Bookmarks and readability still come from the real folders
    // on disk, so nullopt means no home folder can be found while other folders work as usual.
    std::optional<std::string> homeDirectory() override { return home_; }

private:
    std::optional<std::string> home_;
    PosixFolderAccess posix_;
};

// The base harness is complete before this member installs the scripted scan into it. A test that
// needs real files indexed uses plain ModelHarness instead.
struct GrantsHarness : ModelHarness {
    std::shared_ptr<ScriptedScan> script = ScriptedScan::install(*this);
    // Needs an open model, because the picker's completion is set by presenting it. Calling the
    // completion plays the user's choice at once; the connecting and scanning that follow still
    // wait for settle().
    void choose(const std::string& path) {
        model->folders()->presentFolderPicker(std::nullopt, false);
        picker->completion(std::vector<std::string>{path});
    }
};

// Three requests overlap before anything settles, and the last one decides the order of the single
// run that happens.
TEST(AppModelGrants, AConnectionMadeWhileAnotherWaitsWinsAlone) {
    GrantsHarness h;
    const auto roots = h.connect({"A"});
    const std::string b = h.home.createFolder("B");
    const std::string c = h.home.createFolder("C");
    h.open();
    h.model->folders()->rescan(); // a run is in progress
    h.choose(b);                  // waits for that run
    h.choose(c);                  // waits for the first restart, which then gives way
    EXPECT_TRUE(h.model->folders()->isIndexing());
    EXPECT_EQ(h.model->folders()->connectionMessage(), "Connecting C\u2026");
    h.settle();
    // Three calls for three folders mean that one run did all the work. C leads as the folder
    // connected last, then A and B follow in list order; had the rescan or B's restart also
    // scanned, A would appear twice.
    EXPECT_EQ(h.script->roots(), (std::vector<std::string>{c, roots[0], b}));
    EXPECT_FALSE(h.model->folders()->isIndexing());
    EXPECT_EQ(h.model->folders()->connectionMessage(), "Connected folders are up to date.");
}

TEST(AppModelGrants, PausingWhileARestartWaitsEndsPaused) {
    GrantsHarness h;
    h.connect({"A"});
    const std::string b = h.home.createFolder("B");
    h.open();
    h.model->folders()->pauseIndexing();
    h.model->folders()->rescan(); // ends the pause and runs
    h.choose(b);
    // pauseIndexing() works as a switch, so the pause must be over here for the next call to pause
    // and not resume.
    EXPECT_FALSE(h.model->folders()->isPaused());
    h.model->folders()->pauseIndexing();
    h.settle();
    // Nothing has settled before the pause, so neither the rescan nor the restart for B may reach
    // a folder.
    EXPECT_TRUE(h.script->calls.empty());
    EXPECT_TRUE(h.model->folders()->isPaused());
    EXPECT_FALSE(h.model->folders()->isIndexing());
    EXPECT_FALSE(h.model->folders()->activeScanRootPath());
    EXPECT_EQ(h.model->folders()->connectionMessage(), "Connected. Indexing is paused.");
}

TEST(AppModelGrants, ACoveredHomeFolderIsReindexedWithoutAChooser) {
    GrantsHarness h;
    const auto roots = h.connect({"me"});
    h.home.createFolder("me/inner");
    AppPlatform platform = h.platform();
    // The home folder lies inside the connected "me", so it is already covered and needs no grant
    // of its own.
    platform.folderAccess = std::make_shared<HomeFolderAccess>(h.home / "me/inner");
    AppModel::Options options;
    options.dataDirectory = h.dataDirectory;
    // Keeps a scan made at start from adding to the calls, so the recorded scan is the one
    // addHomeFolder() asks for.
    options.automaticallyScan = false;
    h.model = std::make_unique<AppModel>(platform, options);
    int told = 0;
    h.model->onLibraryAccessChanged = [&](const std::vector<FolderGrant>&) { ++told; };
    h.model->folders()->addHomeFolder();
    EXPECT_TRUE(h.picker->requests.empty());
    // Counted before settle(), so the listener is told within addHomeFolder() itself and not by
    // the end of the scan.
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(h.model->homeAccessOffered());
    h.settle();
    // The covering folder "me" is scanned, and "me/inner" gets no scan of its own.
    EXPECT_EQ(h.script->roots(), roots);
}

// Offering to connect a home folder that is already connected says so in a line that stays, and
// tells a scan under way or a pause apart from a fresh check.
TEST(AppModelGrants, ConnectingAConnectedHomeFolderAgainSaysSo) {
    // The before step brings the model into a state, now is the line read straight after
    // addHomeFolder(), and after is the line once all work has settled.
    struct Case {
        const char* name;
        std::function<void(GrantsHarness&)> before;
        QString now;
        QString after;
    };
    const QString checking = "Your Home folder is already connected. Checking it for changes\u2026";
    const QString upToDate = "Your Home folder is already connected and up to date.";
    const std::vector<Case> cases = {
        {"idle", [](GrantsHarness&) {}, checking, upToDate},
        {"scanning", [](GrantsHarness& h) { h.model->folders()->rescan(); },
         "Your Home folder is already connected. A scan is under way.", upToDate},
        {"pausing",
         [](GrantsHarness& h) {
             // Without a settle() the pause is still being carried out when the home folder is
             // added. It then stays in force, and the run ends on the paused line.
             h.model->folders()->rescan();
             h.model->folders()->pauseIndexing();
         },
         "Your Home folder is already connected. Indexing is paused.",
         "Connected. Indexing is paused."},
        {"paused",
         [](GrantsHarness& h) {
             h.model->folders()->rescan();
             h.model->folders()->pauseIndexing();
             // Here the pause has fully settled, and that makes the difference from the case
             // above: adding the home folder starts a fresh check and ends up to date.
             h.settle();
         },
         checking, upToDate},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GrantsHarness h;
        const auto roots = h.connect({"me"});
        AppPlatform platform = h.platform();
        platform.folderAccess = std::make_shared<HomeFolderAccess>(roots[0]);
        AppModel::Options options;
        options.dataDirectory = h.dataDirectory;
        options.automaticallyScan = false;
        h.model = std::make_unique<AppModel>(platform, options);
        // Finishes the opening first, so that each case starts from the same idle model.
        h.settle();
        test.before(h);

        h.model->folders()->addHomeFolder();
        EXPECT_TRUE(h.picker->requests.empty());
        EXPECT_EQ(h.model->folders()->connectionMessage(), test.now);
        h.settle();
        EXPECT_FALSE(h.model->folders()->isIndexing());
        EXPECT_EQ(h.model->folders()->connectionMessage(), test.after);

        // A later scan of its own speaks as before.
        h.model->folders()->rescan();
        // In the pausing case this rescan also ends the pause, so the same closing line is
        // expected in all four cases.
        h.settle();
        EXPECT_EQ(h.model->folders()->connectionMessage(), "Connected folders are up to date.");
    }
}

TEST(AppModelGrants, WithoutAHomeFolderTheOfferSaysSo) {
    GrantsHarness h;
    AppPlatform platform = h.platform();
    platform.folderAccess = std::make_shared<HomeFolderAccess>(std::nullopt);
    AppModel::Options options;
    options.dataDirectory = h.dataDirectory;
    h.model = std::make_unique<AppModel>(platform, options);
    h.model->folders()->requestInitialHomeAccess();
    // Read without settling: the error is set during the request itself.
    EXPECT_EQ(h.model->errorMessage(),
              "Could not locate your Home folder. Use Add folder to choose it manually.");
    // The failed attempt does not use up the offer, and no chooser opens in its place.
    EXPECT_TRUE(h.model->homeAccessOffered());
    EXPECT_TRUE(h.picker->requests.empty());
}

TEST(AppModelGrants, AuthorizedFoldersAreTheAvailableOnesInOrder) {
    GrantsHarness h;
    const auto roots = h.connect({"A", "B", "C"});
    // Removed before the model opens, so B is still listed in the settings but cannot be read.
    std::filesystem::remove(roots[1]);
    h.open();
    h.settle(); // availability is checked off the main thread
    EXPECT_EQ(h.model->authorizedPaths(), (std::vector<std::string>{roots[0], roots[2]}));
    h.model->folders()->rescan();
    h.settle();
    EXPECT_EQ(h.script->roots(), (std::vector<std::string>{roots[0], roots[2]}))
        << "an unreadable folder is tested, not scanned";
}

TEST(AppModelGrants, AFolderInsideAnUnavailableOneIsConnectedUntilTheOuterOneReturns) {
    GrantsHarness h;
    const std::string me = h.home.createFolder("me");
    const std::string docs = h.home.createFolder("me/Docs");
    // Listed without a bookmark, the enclosing folder starts out unavailable.
    h.writePreferences(
        R"({"roots":[{"path":")" + me +
        R"(","available":false}],"spaces":[],"searches":[],"exclusions":"",)"
        R"("appearance":"light","developerMode":false,"shortcutChoice":"disabled"})");
    // The settings are read on opening, so they must be written before this. The path goes into
    // the JSON text as it is and must hold no quote or backslash.
    h.open();
    ASSERT_FALSE(h.model->folders()->roots()[0].available);
    h.choose(docs);
    // An available "me" would cover Docs and no second root would be added. While it is
    // unavailable it covers nothing.
    ASSERT_EQ(h.model->folders()->roots().size(), 2u);
    h.settle();
    // Docs comes first as the folder just chosen; "me" is tried in the same run although it was
    // marked unavailable.
    EXPECT_EQ(h.script->roots(), (std::vector<std::string>{docs, me}));
    EXPECT_TRUE(h.model->folders()->roots()[0].available); // the run found it readable
    h.model->folders()->rescan();
    h.settle();
    // From now on the enclosing folder covers it.
    EXPECT_EQ(h.script->roots(), (std::vector<std::string>{docs, me, me}));
}

// A link to a folder, marked in the chooser, connects the folder it points to: that folder is
// the one kept in the settings, indexed and listed.
TEST(AppModelGrants, ALinkToAFolderConnectsTheFolderItPointsTo) {
    // Uses the real scan, since the test expects plan.txt to be found through the folder behind
    // the link.
    ModelHarness h;
    // The model keeps the resolved path, so the expected one is resolved too in case the test's
    // home folder itself lies behind a link.
    const std::string target = std::filesystem::canonical(h.home.createFolder("Work/Real"));
    h.home.createFile("Work/Real/plan.txt", "plan");
    const std::string link = h.home / "Shortcut";
    std::filesystem::create_directory_symlink(target, link);
    auto& model = h.open();
    model.folders()->presentFolderPicker(std::nullopt, false);
    h.picker->completion(std::vector<std::string>{link});
    h.settle();
    ASSERT_EQ(model.folders()->roots().size(), 1u);
    EXPECT_EQ(model.folders()->roots()[0].path, target);
    EXPECT_EQ(Json::parse(h.readPreferences())["roots"][0]["path"], target);
    ASSERT_EQ(model.files()->size(), 1u);
    EXPECT_EQ(model.files()->front().path, target + "/plan.txt");
    EXPECT_EQ(model.folders()->connectionMessage().value_or("").toStdString(),
              "Connected folders are up to date.");
}

// The rules on connecting folders apply to the folder a link points to, not to the link's name.
TEST(AppModelGrants, ALinkIsJudgedByTheFolderItPointsTo) {
    struct Case {
        const char* name;
        std::string target;             // under the test's home folder
        std::string linkName;           // made beside the folders
        std::vector<std::string> roots; // connected afterwards, under the home folder
        std::string error;
        // Empty means the connection line is not checked, whereas an empty error means that no
        // error may show.
        std::string connection;
    };
    const std::string refused(texts::kRefusedFolder);
    // In the first case the target .secret is refused despite its plain link name, leaving Outer
    // alone. In the second the hidden link name does no harm and Plain is added after Outer. In
    // the third Outer already covers the target, which is reported as a connection line and not as
    // an error.
    const std::vector<Case> cases = {
        {"a hidden folder behind a plain name", ".secret", "Plain", {"Outer"}, refused, ""},
        {"a plain folder behind a hidden name",
         "Plain",
         ".hidden-link",
         {"Outer", "Plain"},
         "",
         ""},
        {"a folder inside a connected one",
         "Outer/Inner",
         "Inner-link",
         {"Outer"},
         "",
         "Inner is already included in Outer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrantsHarness h;
        h.connect({"Outer"});
        const std::string target = h.home.createFolder(c.target);
        std::filesystem::create_directory_symlink(target, h.home / c.linkName);
        h.open();
        h.settle();
        h.choose(h.home / c.linkName);
        h.settle();
        std::vector<std::string> roots;
        for (const FolderGrant& grant : h.model->folders()->roots())
            roots.push_back(grant.path);
        std::vector<std::string> expected;
        for (const std::string& root : c.roots)
            expected.push_back(std::filesystem::canonical(h.home / root));
        EXPECT_EQ(roots, expected);
        EXPECT_EQ(h.model->errorMessage().value_or("").toStdString(), c.error);
        if (!c.connection.empty()) {
            EXPECT_EQ(h.model->folders()->connectionMessage().value_or("").toStdString(),
                      c.connection);
        }
    }
}

TEST(AppModelGrants, AFailedLiveReadBecomesAnIssue) {
    GrantsHarness h;
    h.connect({"A"});
    h.open();
    h.script->body = [&](const std::string&, IndexStore&, const ScanProgress& progress,
                         std::stop_token) {
        // The index breaks in the middle of the run, after the model has opened it, so the next
        // live read is what fails.
        test::breakIndex(h.dataDirectory);
        progress(1, "a.txt");
        // Lets the model handle the report, and so read the library, while the scan is still under
        // way.
        h.settle();
        // The report carries no errors of its own, so the issue found below comes from the live
        // read.
        return ScanReport{1, 0, {}};
    };
    h.model->folders()->rescan();
    h.settle();
    ASSERT_FALSE(h.model->folders()->scanIssues().empty());
    EXPECT_TRUE(
        h.model->folders()->scanIssues()[0].starts_with("Could not update the live library: "))
        << h.model->folders()->scanIssues()[0];
}

TEST(AppModelGrants, AnUndoDuringARunSilencesItsProgressButNotItsEnd) {
    GrantsHarness h;
    h.connect({"A"});
    h.open();
    h.script->body = [&](const std::string&, IndexStore&, const ScanProgress& progress,
                         std::stop_token) {
        // Stands in for the undo. It comes before both reports, so neither of them may reach the
        // model.
        AppModelTestAccess::invalidateLibraryReads(*h.model);
        progress(1, "a.txt");
        progress(1, "Finished");
        h.settle();
        return ScanReport{1, 0, {}};
    };
    h.model->folders()->rescan();
    h.settle();
    // Both reports said 1; a count of 0 shows they were dropped.
    EXPECT_EQ(h.model->folders()->indexedCount(), 0);
    // The run still writes its closing line. It says 0 because the scripted scan stored no record,
    // whatever its report claims.
    EXPECT_EQ(h.model->statusMessage(), "0 files indexed locally");
}

} // namespace
} // namespace tamrel
