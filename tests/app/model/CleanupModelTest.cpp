/*
 * Exercises CleanupModel from loading its saved files through scanning, filtering and review to
 * the move into the Trash, on real files in a temporary folder. CleanupHarness owns the model and
 * its surroundings: a clock and an executor that advance when a test says so, and fakes that
 * record what was asked of them. A test usually starts the model, connects folders and calls
 * settle before it looks at results. Where a state in between matters, it steps with deliver or
 * runFirst instead. Files planted in the data directory have to be there before load reads them.
 */
#include "model/CleanupModel.h"

#include "cleanup/CleanupJournal.h"
#include "common/AtomicFile.h"
#include "common/Date.h"
#include "common/SystemError.h"
#include "support/Fakes.h"
#include "support/ManualClock.h"
#include "support/ManualExecutor.h"
#include "support/TaskProbe.h"
#include "support/TempDir.h"
#include "support/TrashHome.h"

#include <QSignalSpy>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {
namespace {

using test::probe;

constexpr std::int64_t kLarge = 200'000'000; // a large file, without taking disk space

// Bookmarks that are the folder's path; a test can mark one stale or unresolvable.
class CleanupFakeAccess final : public FolderAccess {
public:
    // The prefix makes a bookmark differ from a bare path, so a test can tell which of the two was
    // saved.
    std::string makeBookmark(const std::string& path) override {
        if (refuseBookmarks)
            throw std::runtime_error("No bookmark today.");
        return "bm:" + path;
    }
    // Strips the three characters of the prefix, so "bm:/x" resolves to "/x". A bookmark whose
    // folder no longer exists, or text without the prefix, resolves to nothing.
    std::optional<Resolved> resolveBookmark(const std::string& bookmark) override {
        if (!bookmark.starts_with("bm:") || !std::filesystem::is_directory(bookmark.substr(3)))
            return std::nullopt;
        return Resolved{bookmark.substr(3), staleBookmarks};
    }
    bool startAccessing(const std::string& path) override {
        // The calls are recorded in order, so a test can check when access to a folder began and,
        // with the list of stopped paths, when it was given up.
        accessing.push_back(path);
        return true;
    }
    void stopAccessing(const std::string& path) override { stopped.push_back(path); }
    bool isReadable(const std::string& path) override { return ::access(path.c_str(), R_OK) == 0; }
    std::optional<std::string> homeDirectory() override { return std::nullopt; }

    bool refuseBookmarks = false;
    bool staleBookmarks = false;
    std::vector<std::string> accessing;
    std::vector<std::string> stopped;
};

struct CleanupHarness {
    // Declared first because the paths below are made from it; being destroyed last, it also
    // outlasts the members that use its folders.
    test::TempDir dir;
    std::string home = dir.createFolder("home");
    // A path and no more: the folder is not created here, so tests that plant files in it create
    // it first.
    std::string data = dir / "data";
    test::TrashHome trash{dir / "xdg"};
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<test::ManualExecutor> executor = std::make_shared<test::ManualExecutor>();
    std::shared_ptr<CleanupFakeAccess> access = std::make_shared<CleanupFakeAccess>();
    std::shared_ptr<test::FakeFolderPicker> picker = std::make_shared<test::FakeFolderPicker>();
    std::vector<std::string> volumeTargets;
    std::vector<std::string> log; // the maintenance hooks, in order
    // Called on the scan's thread whenever it asks about an image or an application.
    std::function<void(const std::string&)> onMetadata;
    CleanupMover mover; // none: the Trash
    std::unique_ptr<CleanupModel> model;

    CleanupHarness() { std::filesystem::create_directories(dir / "xdg"); }
    ~CleanupHarness() {
        // The model goes first, while the members its callbacks refer to still exist. Waking the
        // clock then releases work that was waiting for a time, and settling lets it run to its
        // end.
        model.reset();
        clock->wakeAll();
        settle();
    }

    // Builds the model without loading it, so a test can plant files, set hooks or watch the load
    // step by step.
    CleanupModel& open(double interval = 60) {
        CleanupModel::Environment environment;
        environment.dataDirectory = data;
        environment.home = home;
        environment.minimumRefreshInterval = interval;
        // The hook is looked up at the moment of the call, so a test can set or clear onMetadata
        // after the model was opened.
        environment.metadata = [this](const std::string& path) {
            if (onMetadata)
                onMetadata(path);
            return CleanupDiscoveryMetadata{};
        };
        environment.clock = clock;
        environment.executor = executor;
        // Service calls and background work share one queue, so settle() drains both and a test
        // can step through them in a fixed order.
        environment.serviceExecutor = executor;
        environment.folderAccess = access;
        environment.folderPicker = picker;
        // Records which path was asked about and answers with fixed numbers, so no result depends
        // on the disk the test runs on.
        environment.readVolume = [this](const std::string& path) -> std::optional<CleanupVolume> {
            volumeTargets.push_back(path);
            return CleanupVolume{"Data", 1000, 400};
        };
        environment.runningExclusions = [] { return std::vector<std::string>{}; };
        // The mover is handed over here, so a test that wants its own has to set it before opening
        // the model.
        environment.mover = mover;
        model = std::make_unique<CleanupModel>(std::move(environment));
        // The two hooks write to one log, which shows whether both ran and in which order; the
        // second adds how many paths were moved.
        model->onBeforeTrash = [this]() -> QCoro::Task<> {
            log.push_back("before");
            co_return;
        };
        model->onAfterTrash = [this](std::vector<std::string> paths) -> QCoro::Task<> {
            log.push_back("after:" + std::to_string(paths.size()));
            co_return;
        };
        return *model;
    }
    void load() {
        auto loading = probe(model->load());
        settle();
        // A failed assertion leaves this helper but not the test that called it; the failure is
        // still recorded.
        ASSERT_TRUE(loading->done);
    }
    // A loaded model.
    CleanupModel& start(double interval = 60) {
        open(interval);
        load();
        return *model;
    }
    // A loaded model whose library is `folders`, after its first scan.
    CleanupModel& scanned(const std::vector<std::string>& folders) {
        start();
        connect(folders);
        settle();
        return *model;
    }
    // The qualified name is needed, since this member hides the free function of the same name.
    void settle() { test::settle(*executor); }
    // A folder of `count` large files under the home folder.
    std::string largeFolder(const std::string& name, int count, std::int64_t base = kLarge) {
        const std::string folder = dir.createFolder("home/" + name);
        for (int index = 0; index < count; ++index) {
            const std::string path =
                dir.createFile("home/" + name + "/file" + std::to_string(1000 + index) + ".bin");
            // Growing an empty file this way sets its size without writing data. Sizes rise by one
            // byte per index, so file1001.bin is larger than file1000.bin and an order by size has
            // no ties within a folder.
            EXPECT_EQ(::truncate(path.c_str(), base + index), 0);
        }
        return folder;
    }
    // Hands over the whole set of connected folders, all marked available, in place of the set
    // before. It does not settle, so a test can look at the switch while it is under way.
    void connect(const std::vector<std::string>& folders) {
        std::vector<FolderGrant> grants;
        for (const auto& folder : folders)
            grants.push_back({folder, std::nullopt, true});
        model->updateLibraryAccess(grants);
    }
};

TEST(CleanupModel, LoadOpensTheHistoryOnceAndReadsTheStartupVolume) {
    CleanupHarness h;
    h.open();
    EXPECT_EQ(h.model->minimumRefreshInterval(), 60);
    h.load();
    EXPECT_TRUE(h.model->hasService());
    EXPECT_FALSE(h.model->errorMessage());
    EXPECT_FALSE(h.model->notice());
    EXPECT_TRUE(h.model->receipts().empty());
    // With no folder connected, the volume of the file system root is the one read.
    EXPECT_EQ(h.volumeTargets, (std::vector<std::string>{"/"}));
    ASSERT_TRUE(h.model->volume());
    EXPECT_EQ(h.model->volume()->available, 400);
    EXPECT_EQ(h.model->scopeLabel(),
              "Connect your computer once. Library and cleanup update together.");
    // The second load is done without any settling and reads no volume again, so calling load
    // twice costs nothing.
    auto second = probe(h.model->load());
    EXPECT_TRUE(second->done);
    EXPECT_EQ(h.volumeTargets.size(), 1u);
    // Intervals that make no sense are none.
    CleanupHarness negative;
    // A negative interval becomes zero.
    EXPECT_EQ(negative.open(-5).minimumRefreshInterval(), 0);
    CleanupHarness nan;
    // NaN needs a case of its own because each ordered comparison with it is false, so a plain
    // "less than zero" test would let it through.
    EXPECT_EQ(nan.open(std::nan("")).minimumRefreshInterval(), 0);
}

// Connected folders that cannot be reached are said to be unavailable, never that the computer
// is to be connected; once one is back it is the scope.
TEST(CleanupModel, ConnectedFoldersOutOfReachAreSaidToBeUnavailable) {
    const QString unavailable = QStringLiteral(
        "Your connected folders are unavailable. Reconnect the disk they are on, or choose "
        "another location.");
    const QString connect =
        QStringLiteral("Connect your computer to update library and cleanup together.");
    CleanupHarness h;
    h.start();
    const std::string docs = h.largeFolder("Docs", 1);
    // The last value marks the folder as connected but out of reach. The model still knows of it,
    // which is why the text differs from the one for an empty list.
    h.model->updateLibraryAccess({{docs, std::nullopt, false}});
    h.settle();
    EXPECT_EQ(h.model->scopeLabel(), unavailable);
    EXPECT_EQ(h.model->notice().value_or(""), unavailable);
    h.model->updateLibraryAccess({{docs, std::nullopt, true}});
    h.settle();
    // With a single folder in reach the label is that folder's path.
    EXPECT_EQ(h.model->scopeLabel().toStdString(), docs);
    // An empty list means nothing is connected any more, so the label returns to the invitation
    // instead of staying at "unavailable".
    h.model->updateLibraryAccess({});
    h.settle();
    EXPECT_EQ(h.model->scopeLabel(),
              "Connect your computer once. Library and cleanup update together.");
    EXPECT_EQ(h.model->notice().value_or(""), connect);
}

TEST(CleanupModel, ExcludedLocationsAreListedOnce) {
    CleanupHarness h;
    h.open();
    // The list without any running programs serves as the baseline for the count below.
    const std::vector<std::string> own = h.model->effectiveExcludedPaths();
    CleanupHarness busy;
    busy.open();
    // open() installs an empty list of running exclusions, so its model is dropped and another is
    // built by hand with a list that has duplicates.
    busy.model.reset();
    CleanupModel::Environment environment;
    environment.dataDirectory = busy.data;
    environment.home = busy.home;
    environment.clock = busy.clock;
    environment.executor = busy.executor;
    environment.serviceExecutor = busy.executor;
    environment.folderAccess = busy.access;
    environment.runningExclusions = [&] {
        // Of these four entries one repeats its neighbour and one is the data directory, which the
        // model excludes by itself. That leaves two new ones.
        return std::vector<std::string>{"/opt/tool/bin/tool", "/opt/tool/bin/tool",
                                        "/home/a/.cache/tool", busy.data};
    };
    busy.model = std::make_unique<CleanupModel>(std::move(environment));
    const std::vector<std::string> paths = busy.model->effectiveExcludedPaths();
    // The baseline comes from another harness with other folders, so the lengths are compared and
    // not the paths.
    ASSERT_EQ(paths.size(), own.size() + 2);
    EXPECT_EQ(paths.front(), busy.data);
    // The new entries stand at the end in the order they were reported, after the model's own.
    EXPECT_EQ(paths[paths.size() - 2], "/opt/tool/bin/tool");
    EXPECT_EQ(paths.back(), "/home/a/.cache/tool");
}

// A link in the journal's place is kept aside as a damaged journal (never followed), and the saved
// location is restored as ever.
TEST(CleanupModel, AJournalInTheWayIsKeptAsideAndTheSavedLocationRestored) {
    CleanupHarness h;
    const std::string pictures = h.dir.createFolder("home/Pictures");
    std::filesystem::create_directories(h.data);
    h.dir.createFile("elsewhere.json", "[]");
    // Planted before the start, since loading is what opens the journal.
    std::filesystem::create_symlink(h.dir / "elsewhere.json", h.data + "/cleanup-actions.json");
    writeFileAtomically(h.data + "/cleanup-settings.json", encodeCleanupSettings("bm:" + pictures));
    h.start();
    EXPECT_FALSE(h.model->errorMessage()) << h.model->errorMessage()->toStdString();
    EXPECT_TRUE(h.model->hasService());
    EXPECT_EQ(h.model->rootPath().value_or(""), pictures);
    // What was moved aside is the link itself. Its target still holds the same two bytes, so
    // nothing was written through the link.
    EXPECT_TRUE(std::filesystem::is_symlink(h.data + "/cleanup-actions-damaged.json"));
    EXPECT_EQ(h.dir.read("elsewhere.json"), "[]");
    EXPECT_TRUE(std::filesystem::exists(h.data + "/cleanup-settings.json"));
}

TEST(CleanupModel, AFullJournalIsKeptAsideAndCleanupGoesOn) {
    CleanupHarness h;
    std::filesystem::create_directories(h.data);
    const std::string journal = h.data + "/cleanup-actions.json";
    { std::ofstream(journal) << "[]"; }
    // Stretches the file to one byte over the limit, the smallest size that counts as full.
    ASSERT_EQ(::truncate(journal.c_str(), CleanupJournal::maximumSize + 1), 0);
    h.start();
    EXPECT_TRUE(h.model->hasService());
    EXPECT_FALSE(h.model->errorMessage());
    // Just the beginning is compared, because the archive's name goes on after the dash.
    EXPECT_TRUE(h.model->notice().value_or("").startsWith(
        "Cleanup history was full, so it was kept aside as cleanup-actions-"));
    int archives = 0;
    // The comparison adds one for a match and zero otherwise, so this counts the archives; exactly
    // one is expected.
    for (const auto& entry : std::filesystem::directory_iterator(h.data))
        archives += entry.path().filename().string().starts_with("cleanup-actions-");
    EXPECT_EQ(archives, 1);
}

// A journal or settings file whose contents cannot be read is kept aside under a name of its own
// and cleanup goes on with a new one: never an error that locks cleanup out.
TEST(CleanupModel, DamagedCleanupFilesAreKeptAsideAndCleanupGoesOn) {
    struct DamagedCleanupCase {
        const char* file;
        std::string bytes;
        std::string notice;
    };
    const std::string journalNotice = "Cleanup history could not be read, so it was kept aside as "
                                      "cleanup-actions-damaged.json and a new history was "
                                      "started.";
    const std::string settingsNotice =
        "The saved cleanup location could not be read, so cleanup uses your connected folders; "
        "the damaged settings were kept as cleanup-settings-damaged.json.";
    // This is a well-formed history with one receipt. The first case cuts it after 40 characters,
    // as a write that broke off would leave it.
    const std::string receipts = R"([{"id":"A","title":"Clean up","date":1000,"rootPath":"/x",)"
                                 R"("entries":[],"undone":false}])";
    // Both files meet the same kinds of damage: cut short, not JSON, JSON of the wrong shape, and
    // empty.
    const std::vector<DamagedCleanupCase> cases = {
        {"cleanup-actions.json", receipts.substr(0, 40), journalNotice},
        {"cleanup-actions.json", "\x7f garbage {[", journalNotice},
        {"cleanup-actions.json", R"({"receipts":3})", journalNotice},
        {"cleanup-actions.json", "", journalNotice},
        {"cleanup-settings.json", R"({"bookmark":"bW)", settingsNotice},
        {"cleanup-settings.json", "\x7f garbage {[", settingsNotice},
        {"cleanup-settings.json", R"({"bookmark":7})", settingsNotice},
        {"cleanup-settings.json", "", settingsNotice},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(std::string(damaged.file) + " holding " + damaged.bytes);
        // A new harness per case gives each its own data directory, so a file kept aside by one
        // case cannot meet the next.
        CleanupHarness h;
        std::filesystem::create_directories(h.data);
        writeFileAtomically(h.data + "/" + damaged.file, damaged.bytes);
        h.start();
        EXPECT_FALSE(h.model->errorMessage()) << h.model->errorMessage()->toStdString();
        EXPECT_TRUE(h.model->hasService());
        EXPECT_EQ(h.model->notice().value_or("").toStdString(), damaged.notice);
        // Drops the five characters of ".json", so "cleanup-actions.json" becomes
        // "cleanup-actions" and the file kept aside is "cleanup-actions-damaged.json".
        const std::string stem = std::string(damaged.file).substr(0, std::strlen(damaged.file) - 5);
        // The bytes have to survive unchanged, so that whatever is left of the user's data can
        // still be recovered by hand.
        EXPECT_EQ(h.dir.read("data/" + stem + "-damaged.json"), damaged.bytes);
        // Holds for both kinds of case: damaged settings were moved away, and a damaged journal
        // does not lead to settings being written.
        EXPECT_FALSE(std::filesystem::exists(h.data + "/cleanup-settings.json"));
        // Connected folders become the scope; the notice stays beside the first scan's results.
        const std::string docs = h.largeFolder("Docs", 1);
        h.connect({docs});
        h.settle();
        EXPECT_EQ(h.model->rootPath().value_or(""), docs);
        EXPECT_TRUE(h.model->report().has_value());
        EXPECT_EQ(h.model->notice().value_or("").toStdString(), damaged.notice);
    }
}

// A folder, pipe, link or oversized file where the cleanup settings belong is kept aside as it is
// (a link itself, never what it points at), like a damaged file: cleanup follows the connected
// folders and is never left asking to connect the computer.
TEST(CleanupModel, SettingsThatAreNoSettingsFileAreKeptAsideAndCleanupGoesOn) {
    enum class Intruder { folder, pipe, link, oversized };
    const std::pair<const char*, Intruder> intruders[] = {
        {"folder", Intruder::folder},
        {"pipe", Intruder::pipe},
        {"link to valid settings", Intruder::link},
        {"file over 64 MiB", Intruder::oversized}};
    for (const auto& [name, intruder] : intruders) {
        SCOPED_TRACE(name);
        CleanupHarness h;
        std::filesystem::create_directories(h.data);
        const std::string pictures = h.largeFolder("Pictures", 1);
        const std::string valid = encodeCleanupSettings("bm:" + pictures);
        // The link's target holds settings that would work. If the model followed the link, it
        // would restore Pictures and the checks below would fail.
        const std::string target = h.dir.createFile("elsewhere.json", valid);
        const std::string settings = h.data + "/cleanup-settings.json";
        switch (intruder) {
        case Intruder::folder:
            ASSERT_EQ(::mkdir(settings.c_str(), 0700), 0);
            break;
        case Intruder::pipe:
            // Opening a pipe for reading normally waits until someone writes to it. Nobody does
            // here, so a load that simply opened the file would hang.
            ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
            break;
        case Intruder::link:
            ASSERT_EQ(::symlink(target.c_str(), settings.c_str()), 0);
            break;
        case Intruder::oversized:
            writeFileAtomically(settings, "");
            // 64 << 20 is 67,108,864 bytes; one more puts the file just over the limit, again
            // without filling the disk.
            ASSERT_EQ(::truncate(settings.c_str(), (64 << 20) + 1), 0);
            break;
        }
        struct stat planted {};
        // Looks at the entry itself and not at a link's target, so that the type noted here can be
        // compared with the type of what is kept aside.
        ASSERT_EQ(::lstat(settings.c_str(), &planted), 0);

        h.start();
        EXPECT_FALSE(h.model->errorMessage()) << h.model->errorMessage()->toStdString();
        EXPECT_TRUE(h.model->hasService());
        EXPECT_EQ(h.model->notice().value_or("").toStdString(),
                  "The saved cleanup location could not be read, so cleanup uses your connected "
                  "folders; the damaged settings were kept as cleanup-settings-damaged.json.");
        struct stat aside {};
        ASSERT_EQ(::lstat((h.data + "/cleanup-settings-damaged.json").c_str(), &aside), 0);
        // Masks out the permission bits and compares the type alone: a pipe has to remain a pipe,
        // and a link a link.
        EXPECT_EQ(aside.st_mode & S_IFMT, planted.st_mode & S_IFMT);
        // The plain existence check follows links; asking for the link's own status also catches a
        // link left behind in the old place.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(settings)));
        EXPECT_EQ(h.dir.read("elsewhere.json"), valid);

        const std::string docs = h.largeFolder("Docs", 1);
        h.connect({docs});
        h.settle();
        // Docs and not Pictures is the scope, so nothing was taken from the planted settings.
        EXPECT_EQ(h.model->rootPath().value_or(""), docs);
        EXPECT_EQ(h.model->scopeLabel().toStdString(), docs);
        EXPECT_TRUE(h.model->report().has_value());
    }
}

TEST(CleanupModel, ARestoredLocationIsTheScopeUntilConnectedFoldersArrive) {
    CleanupHarness h;
    const std::string pictures = h.largeFolder("Pictures", 1);
    std::filesystem::create_directories(h.data);
    writeFileAtomically(h.data + "/cleanup-settings.json", encodeCleanupSettings("bm:" + pictures));
    // The bookmark still resolves but is reported as stale, so the load has to cope with that and
    // keep the location.
    h.access->staleBookmarks = true;
    h.start();
    EXPECT_EQ(h.model->rootPath().value_or(""), pictures);
    EXPECT_TRUE(h.model->scopeAvailable());
    EXPECT_FALSE(h.model->usesLibraryAccess());
    // Access to the restored folder was started exactly once.
    EXPECT_EQ(h.access->accessing, (std::vector<std::string>{pictures}));
    struct stat info {};
    ASSERT_EQ(::stat((h.data + "/cleanup-settings.json").c_str(), &info), 0);
    // Just the owner may read and write the settings file after the load.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // An empty library keeps the restored location and scans it.
    h.connect({});
    h.settle();
    // An empty list of connected folders does not push out a location the user had saved; a filled
    // one does, as the next test shows.
    EXPECT_EQ(h.model->rootPath().value_or(""), pictures);
    ASSERT_TRUE(h.model->report());
    EXPECT_EQ(h.model->candidates().size(), 1u);
}

TEST(CleanupModel, ASwitchWaitsForEarlierWorkBeforeGivingUpAccess) {
    CleanupHarness h;
    const std::string pictures = h.largeFolder("Pictures", 1);
    const std::string a = h.largeFolder("A", 2);
    const std::string b = h.largeFolder("B", 3);
    std::filesystem::create_directories(h.data);
    writeFileAtomically(h.data + "/cleanup-settings.json", encodeCleanupSettings("bm:" + pictures));
    h.open();
    auto loading = probe(h.model->load());
    // Steps by hand from here, because settle() would also run the scan to its end. Running one
    // job and then delivering its result brings the load just far enough that the scan is queued.
    test::deliver();
    h.executor->runFirst(); // the service opens
    test::deliver();
    h.executor->runFirst(); // the history
    test::deliver();
    ASSERT_TRUE(loading->done);
    ASSERT_TRUE(h.model->scanning()); // the restored location is being scanned
    // The connected folders arrive twice while that scan runs: the first switch is superseded.
    h.connect({a});
    EXPECT_TRUE(h.model->isSwitchingAccess());
    EXPECT_TRUE(h.model->isBusy());
    // The old scope disappears from view at once, although its access is given up later, when the
    // earlier work has ended.
    EXPECT_FALSE(h.model->rootPath());
    EXPECT_TRUE(h.access->stopped.empty()); // the running scan keeps its access
    // Arrives while the first switch still waits, so the list holding A alone is replaced before
    // it takes effect.
    h.connect({a, b});
    h.settle();
    // Pictures is released once even though two switches were asked for, and A does not appear
    // because its access was not started and stopped in between.
    EXPECT_EQ(h.access->stopped, (std::vector<std::string>{pictures}));
    EXPECT_EQ(h.model->rootPaths(), (std::vector<std::string>{a, b}));
    EXPECT_TRUE(h.model->usesLibraryAccess());
    EXPECT_FALSE(h.model->isSwitchingAccess());
    EXPECT_EQ(h.model->scopeLabel(), "2 connected folders \u00b7 updates automatically");
    // Two files from A and three from B; the one in Pictures no longer counts.
    EXPECT_EQ(h.model->candidates().size(), 5u);
    // With connected folders as the scope the saved location is dropped, so the next start would
    // not restore it.
    EXPECT_FALSE(std::filesystem::exists(h.data + "/cleanup-settings.json"));
    // The chooser makes another location the scope and remembers it.
    h.model->chooseFolder();
    ASSERT_EQ(h.picker->requests.size(), 1u);
    EXPECT_EQ(h.picker->requests[0].title, "Choose another cleanup location");
    // The fake picker keeps the callback, and the test plays the user's answer by calling it.
    h.picker->completion(std::vector<std::string>{pictures});
    h.settle();
    EXPECT_EQ(h.model->rootPaths(), (std::vector<std::string>{pictures}));
    EXPECT_FALSE(h.model->usesLibraryAccess());
    EXPECT_TRUE(std::filesystem::exists(h.data + "/cleanup-settings.json"));
}

// A link to a folder chosen as the cleanup location makes the folder it points to the location:
// that is what is kept and scanned.
TEST(CleanupModel, ALinkChosenAsTheLocationScansTheFolderItPointsTo) {
    CleanupHarness h;
    // Resolved beforehand, so the comparison below also holds where the temporary folder itself
    // lies behind a link.
    const std::string pictures = std::filesystem::canonical(h.largeFolder("Pictures", 2));
    const std::string link = h.dir / "home/Shortcut";
    std::filesystem::create_directory_symlink(pictures, link);
    h.start();
    h.model->chooseFolder();
    ASSERT_EQ(h.picker->requests.size(), 1u);
    h.picker->completion(std::vector<std::string>{link});
    h.settle();
    EXPECT_EQ(h.model->rootPaths(), (std::vector<std::string>{pictures}));
    EXPECT_TRUE(h.model->scopeAvailable());
    EXPECT_FALSE(h.model->errorMessage());
    EXPECT_EQ(h.model->candidates().size(), 2u);
    // The saved bookmark names the real folder, so the location still holds if the link is later
    // removed.
    EXPECT_EQ(decodeCleanupSettings(readFile(h.data + "/cleanup-settings.json")), "bm:" + pictures);
}

TEST(CleanupModel, AScanMergesRootsAndThrottlesItsProgress) {
    CleanupHarness h;
    const std::string a = h.largeFolder("A", 3);
    // Twice the base size puts both files of B, at 400,000,000 bytes and up, ahead of those in A.
    const std::string b = h.largeFolder("B", 2, kLarge * 2);
    h.start();
    std::vector<std::string> shown;
    // Connected before the folders, so the first progress value of the scan is recorded too.
    QObject::connect(h.model.get(), &CleanupModel::progressChanged,
                     [&] { shown.push_back(h.model->progressPath()); });
    h.connect({a, b});
    h.settle();
    ASSERT_TRUE(h.model->report());
    EXPECT_FALSE(h.model->scanning());
    // The report covers both folders but names the first as its root, and the volume is read for
    // that one as well.
    EXPECT_EQ(h.model->report()->rootPath, a);
    ASSERT_EQ(h.model->candidates().size(), 5u);
    // The merged list runs from the largest file down across both folders: 400,000,001 bytes comes
    // first.
    EXPECT_EQ(h.model->candidates()[0].path, b + "/file1001.bin");
    EXPECT_EQ(h.model->summary(CleanupCategory::largeFiles)->count, 5);
    EXPECT_EQ(h.model->filteredCandidates().size(), 5u);
    EXPECT_EQ(h.volumeTargets.back(), a);
    // The clock stood still: besides the first value, only the ends of the folders passed.
    int others = 0;
    for (const auto& path : shown)
        others += path != "Finished" && !path.empty();
    // Paths are limited by time, and the clock does not move during the scan, so at most one path
    // can get through. The ends of folders are exempt from that limit.
    EXPECT_LE(others, 1);
    EXPECT_GE(std::count(shown.begin(), shown.end(), "Finished"), 1);
    EXPECT_EQ(h.model->progressCount(), h.model->report()->scannedFiles);
}

TEST(CleanupModel, StoppingAScanKeepsWhatWasShownAndPausesRefreshes) {
    CleanupHarness h;
    const std::string a = h.largeFolder("A", 2);
    h.start();
    h.connect({a});
    // Ends the switch and starts the scan without running the queued work, so the cancel arrives
    // while the scan is under way.
    test::deliver();
    ASSERT_TRUE(h.model->scanning());
    h.model->cancelScan();
    EXPECT_EQ(h.model->notice().value_or(""), "Stopping scan\u2026");
    h.settle();
    EXPECT_FALSE(h.model->scanning());
    EXPECT_EQ(h.model->notice().value_or(""), "Scan cancelled. Refresh when you're ready.");
    EXPECT_FALSE(h.model->report());
    // Requests do nothing until the user scans again.
    h.clock->advance(600);
    h.model->requestAutomaticRefresh();
    h.settle();
    EXPECT_FALSE(h.model->report());
    // An explicit scan by the user lifts the pause.
    h.model->scanMac();
    h.settle();
    ASSERT_TRUE(h.model->report());
    h.clock->advance(60);
    h.model->startScan();
    test::deliver();
    h.model->cancelScan();
    h.settle();
    // The wording differs from the first cancel because a finished report exists now, and its two
    // candidates stay in place.
    EXPECT_EQ(h.model->notice().value_or(""), "Scan cancelled. Previous results are still shown.");
    EXPECT_EQ(h.model->candidates().size(), 2u);
}

// What the candidate list showed each time it changed.
struct CleanupShownList {
    // One snapshot per signal. Keeping the list's length beside the count from the summary shows
    // whether the two were updated together.
    bool scanning = false;
    bool hasReport = false;
    std::size_t candidates = 0;
    std::int64_t summarized = 0;
};

TEST(CleanupModel, AFirstScanShowsCandidatesBeforeItEndsAndARefreshDoesNot) {
    CleanupHarness h;
    const std::string a = h.largeFolder("A", 3);
    const std::string b = h.largeFolder("B", 2, kLarge * 2);
    h.start();
    h.connect({a, b}); // empties the list at once; the scan starts when the switch has ended
    // The recording starts after connect(), so the signal for the emptied list is not among the
    // snapshots.
    std::vector<CleanupShownList> shown;
    QObject::connect(h.model.get(), &CleanupModel::candidatesChanged, [&] {
        const auto summary = h.model->summary(CleanupCategory::largeFiles);
        shown.push_back({h.model->scanning(), h.model->hasReport(), h.model->candidates().size(),
                         summary ? summary->count : 0});
    });
    h.settle();
    // Some candidates and their totals showed while the scan ran, then its result.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_TRUE(shown.front().scanning);
    EXPECT_FALSE(shown.front().hasReport);
    EXPECT_GE(shown.front().candidates, 1u);
    // Fewer than the five files in total, which proves that the snapshot was taken before the scan
    // had seen everything.
    EXPECT_LT(shown.front().candidates, 5u);
    // The totals match the partial list; they do not run ahead of it or lag behind.
    EXPECT_EQ(shown.front().summarized, static_cast<std::int64_t>(shown.front().candidates));
    EXPECT_TRUE(shown.back().hasReport);
    ASSERT_EQ(h.model->candidates().size(), 5u);
    EXPECT_EQ(h.model->candidates()[0].path, b + "/file1001.bin");
    EXPECT_EQ(h.model->candidates()[4].path, a + "/file1000.bin");
    // Without a category or a search text, the filtered list is the whole list in the same order.
    EXPECT_EQ(h.model->filteredCandidates(), h.model->candidates());
    EXPECT_EQ(h.model->summary(CleanupCategory::largeFiles)->count, 5);

    // A refresh keeps the previous results until its own are installed.
    shown.clear();
    h.clock->advance(60);
    h.model->startScan();
    h.settle();
    // A single change means no partial list replaced the earlier results while the refresh ran.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].candidates, 5u);
}

TEST(CleanupModel, StoppingAFirstScanTakesBackTheCandidatesItShowed) {
    CleanupHarness h;
    const std::string a = h.largeFolder("A", 3);
    const std::string b = h.largeFolder("B", 1);
    // The scan asks for metadata when it meets an image, so this file makes the hook below fire in
    // B, after A has been walked.
    h.dir.createFile("home/B/picture.png", "png");
    h.start();
    std::size_t shownWhileScanning = 0;
    // The executor runs its jobs when the test settles, so this hook is called from inside
    // settle() and may itself deliver what the scan has sent so far. That brings the first
    // candidates into the model before the cancel.
    h.onMetadata = [&](const std::string&) {
        // Once candidates have been seen, later calls do nothing, so a further scan question does
        // not overwrite the count.
        if (shownWhileScanning > 0)
            return;
        // The main thread catches up while the second folder is being walked; the user stops.
        test::deliver();
        shownWhileScanning = h.model->scanning() ? h.model->candidates().size() : 0;
        h.model->cancelScan();
    };
    h.connect({a, b});
    h.settle();
    EXPECT_GE(shownWhileScanning, 1u);
    EXPECT_FALSE(h.model->scanning());
    EXPECT_FALSE(h.model->report());
    // There was no earlier report to fall back on, so the partial list, its filtered copy and its
    // totals all have to go.
    EXPECT_TRUE(h.model->candidates().empty());
    EXPECT_TRUE(h.model->filteredCandidates().empty());
    EXPECT_TRUE(h.model->categorySummaries().empty());
    EXPECT_FALSE(h.model->summary(CleanupCategory::largeFiles));
    EXPECT_EQ(h.model->notice().value_or(""), "Scan cancelled. Refresh when you're ready.");
    // The next scan shows everything.
    h.onMetadata = nullptr;
    h.model->scanMac();
    h.settle();
    // Three files in A and one in B; the small picture is not a candidate.
    EXPECT_EQ(h.model->candidates().size(), 4u);
}

TEST(CleanupModel, AutomaticRefreshesKeepTheirSpacingAndWaitForTheSelection) {
    CleanupHarness h;
    const std::string a = h.largeFolder("A", 2);
    h.scanned({a});
    // Created after the first scan, so it counts the refreshes alone.
    QSignalSpy reports(h.model.get(), &CleanupModel::reportChanged);
    h.clock->advance(10);
    h.model->requestAutomaticRefresh(); // 10 s after the last start: waits 50 s more
    h.settle();
    EXPECT_EQ(reports.count(), 0);
    // 59 seconds after the last start, still one short of the interval; the next second completes
    // it.
    h.clock->advance(49);
    h.settle();
    EXPECT_EQ(reports.count(), 0);
    h.clock->advance(1);
    h.settle();
    EXPECT_EQ(reports.count(), 1);
    // A selection holds a request back until it is cleared.
    h.model->setSelected(a + "/file1000.bin", true);
    // Long past the interval, so the selection is the one thing that can hold this request back.
    h.clock->advance(300);
    h.model->requestAutomaticRefresh();
    h.settle();
    EXPECT_EQ(reports.count(), 1);
    h.model->clearSelection();
    // The held request runs by itself once the selection is gone, without being asked for again.
    h.settle();
    EXPECT_EQ(reports.count(), 2);
}

// A file a cleanup moved to the Trash and the user put back into a connected folder counts again
// a moment after the folders report the change, not at the next timed refresh; a report a moment
// after a scan waits for a quiet spell, and an automatic refresh that waits is brought forward.
TEST(CleanupModel, AFilePutBackIntoAConnectedFolderCountsAgainSoonAfterTheReport) {
    CleanupHarness h;
    const std::string a = h.largeFolder("A", 2);
    h.scanned({a});
    const std::string path = a + "/file1000.bin";
    // Gives zero where the category has no summary at all, so a test can compare numbers either
    // way.
    const auto counted = [&] {
        const auto summary = h.model->summary(CleanupCategory::largeFiles);
        return summary ? summary->count : 0;
    };
    ASSERT_EQ(counted(), 2);
    h.clock->advance(120); // the user reads before choosing
    h.model->setSelected(path, true);
    h.model->prepareReview();
    h.settle();
    ASSERT_TRUE(h.model->review());
    auto confirming = probe(h.model->confirmReview(h.model->review()->id));
    h.settle();
    ASSERT_TRUE(confirming->done);
    ASSERT_FALSE(std::filesystem::exists(path));
    // The index's run after the cleanup reports the folders changed: the scope is scanned again.
    QSignalSpy reports(h.model.get(), &CleanupModel::reportChanged);
    // The last scan was over two minutes ago, so this report is served at once and not after a
    // wait.
    h.model->connectedFilesChanged();
    h.settle();
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(counted(), 1);

    // Put back from the Trash by hand, as a file manager does.
    std::filesystem::rename(h.dir / "xdg/Trash/files/file1000.bin", path);
    std::filesystem::remove(h.dir / "xdg/Trash/info/file1000.bin.trashinfo");
    h.clock->advance(1);
    h.model->connectedFilesChanged(); // a second after the scan: waits for a quiet spell
    h.settle();
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(counted(), 1);
    // Three seconds after the last scan in all, and the postponed scan has run. The minimum
    // interval of 60 seconds does not apply to it.
    h.clock->advance(2);
    h.settle();
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(counted(), 2) << "the file put back is not counted";
    EXPECT_TRUE(h.model->summary(CleanupCategory::largeFiles));

    // A timed request waits for the minimum interval; a change in the folders brings it forward.
    h.clock->advance(10);
    h.model->requestAutomaticRefresh();
    h.settle();
    EXPECT_EQ(reports.count(), 2);
    // At 1000 bytes the file no longer counts as large, so the refresh that follows has a visible
    // effect: the count falls from two to one.
    ASSERT_EQ(::truncate((a + "/file1001.bin").c_str(), 1000), 0);
    h.model->connectedFilesChanged();
    h.settle();
    EXPECT_EQ(reports.count(), 3);
    EXPECT_EQ(counted(), 1);
    // The postponed refresh would have been due within this minute. The report that came first has
    // used it up.
    h.clock->advance(60);
    h.settle();
    EXPECT_EQ(reports.count(), 3) << "the timed request was served twice";
}

TEST(CleanupModel, FiltersByCategoryAndTextOffTheMainThread) {
    CleanupHarness h;
    const std::string a = h.largeFolder("Projects", 2);
    const std::string b = h.largeFolder("Other", 1);
    // The home folder is one root holding both folders, so the search has to tell files apart by
    // their path: the file names alone do not contain the search text.
    h.scanned({h.home});
    ASSERT_EQ(h.model->candidates().size(), 3u);
    // Raised first, so the check below shows that a new search text sets the limit back to 100.
    h.model->setVisibleLimit(300);
    h.model->setSearchText("PROJECTS");
    EXPECT_EQ(h.model->visibleLimit(), 100);
    EXPECT_EQ(h.model->filteredCandidates().size(), 3u); // not yet: the filter runs in the back
    h.settle();
    EXPECT_EQ(h.model->filteredCandidates().size(), 2u);
    // The search text is still set here; no candidate is an installer, so the list becomes empty.
    h.model->selectCategory(CleanupCategory::installers);
    h.settle();
    EXPECT_TRUE(h.model->filteredCandidates().empty());
    h.model->selectCategory(std::nullopt);
    // Blanks alone count as no search. With nothing to filter by, the full list is back without
    // waiting for the background work.
    h.model->setSearchText("  ");
    EXPECT_EQ(h.model->filteredCandidates().size(), 3u); // at once
    (void)b;
}

TEST(CleanupModel, TheSelectionStopsAtTwoHundred) {
    CleanupHarness h;
    // One file more than a selection may hold.
    const std::string a = h.largeFolder("Many", 201);
    h.scanned({a});
    ASSERT_EQ(h.model->candidates().size(), 201u);
    // Raised above 201 so that it is the selection's own limit that stops at 200, not the number
    // of rows shown.
    h.model->setVisibleLimit(300);
    h.model->selectVisible();
    EXPECT_EQ(h.model->selectedIDs().size(), 200u);
    // Selecting what is visible stops quietly at the limit; adding one more item by hand is what
    // brings the message.
    EXPECT_FALSE(h.model->errorMessage());
    // The list runs from the largest file down, so the last candidate is the one that was left
    // out.
    const std::string left = h.model->candidates().back().path;
    h.model->setSelected(left, true);
    EXPECT_EQ(h.model->errorMessage().value_or(""), "Review up to 200 items at a time.");
    EXPECT_EQ(h.model->selectedIDs().size(), 200u);
    EXPECT_EQ(h.model->selectedCandidates().size(), 200u);
}

TEST(CleanupModel, APreparationCanBeCancelled) {
    CleanupHarness h;
    const std::string a = h.largeFolder("A", 2);
    h.scanned({a});
    h.model->setSelected(a + "/file1000.bin", true);
    h.model->prepareReview();
    EXPECT_TRUE(h.model->isPreparing());
    h.model->cancelPreparation();
    EXPECT_TRUE(h.model->isPreparing()); // until the service call has ended
    h.settle();
    EXPECT_FALSE(h.model->isPreparing());
    EXPECT_FALSE(h.model->review());
    EXPECT_EQ(h.model->notice().value_or(""), "Review cancelled. No files were changed.");
    // The selection survived the cancel, so a review can be prepared again without choosing anew.
    h.model->prepareReview();
    h.settle();
    ASSERT_TRUE(h.model->review());
    EXPECT_EQ(h.model->review()->title, "Move 1 item to Trash");
}

TEST(CleanupModel, ConfirmingMovesToTheTrashInsideTheMaintenanceWindow) {
    CleanupHarness h;
    const std::string a = h.largeFolder("A", 3);
    h.scanned({a});
    const std::string first = a + "/file1000.bin";
    const std::string second = a + "/file1001.bin";
    h.model->setSelected(first, true);
    h.model->setSelected(second, true);
    h.model->prepareReview();
    h.settle();
    ASSERT_TRUE(h.model->review());
    // Another plan id is not the review: nothing happens.
    auto wrong = probe(h.model->confirmReview("OTHER"));
    // Finished without settling, so an unknown id ends the call before any hook or move.
    EXPECT_TRUE(wrong->done);
    EXPECT_TRUE(h.log.empty());
    auto confirming = probe(h.model->confirmReview(h.model->review()->id));
    // Checked before settling: the review is taken away as soon as it is confirmed, so the same
    // plan cannot be confirmed twice.
    EXPECT_TRUE(h.model->isTrashing());
    EXPECT_FALSE(h.model->review());
    h.settle();
    ASSERT_TRUE(confirming->done);
    // Both hooks ran around the move, and the second was given the two moved paths.
    EXPECT_EQ(h.log, (std::vector<std::string>{"before", "after:2"}));
    EXPECT_FALSE(h.model->isTrashing());
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(h.dir / "xdg/Trash/files/file1000.bin"));
    // The Trash keeps a file and a separate info record; without the record a file manager would
    // not know where to restore the file.
    EXPECT_TRUE(std::filesystem::exists(h.dir / "xdg/Trash/info/file1000.bin.trashinfo"));
    ASSERT_EQ(h.model->receipts().size(), 1u);
    EXPECT_EQ(h.model->receipts()[0].entries.size(), 2u);
    EXPECT_EQ(h.model->notice().value_or(""),
              "2 items moved to Trash. Space stays occupied until Trash is emptied.");
    EXPECT_EQ(h.model->candidates().size(), 1u);
    EXPECT_TRUE(h.model->selectedIDs().empty());
    EXPECT_FALSE(h.model->errorMessage());
}

TEST(CleanupModel, TheWindowClosesAlsoWhenTheServiceRefuses) {
    CleanupHarness h;
    const std::string a = h.largeFolder("A", 2);
    h.scanned({a});
    const std::string path = a + "/file1000.bin";
    h.model->setSelected(path, true);
    h.model->prepareReview();
    h.settle();
    ASSERT_TRUE(h.model->review());
    // The reviewed size was 200,000,000 bytes. Five more make the file differ from what the user
    // agreed to, so it has to stay where it is.
    ASSERT_EQ(::truncate(path.c_str(), kLarge + 5), 0); // changed after review
    auto confirming = probe(h.model->confirmReview(h.model->review()->id));
    h.settle();
    ASSERT_TRUE(confirming->done);
    // The closing hook ran with no paths, so whatever the first hook paused is resumed even after
    // a refusal.
    EXPECT_EQ(h.log, (std::vector<std::string>{"before", "after:0"}));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(h.model->errorMessage().value_or("").contains(QString::fromStdString(path)));
    EXPECT_FALSE(h.model->isTrashing());
    // The item stays selected, so the user can review it again.
    EXPECT_EQ(h.model->selectedIDs().size(), 1u);

    // A refused maintenance window moves nothing and closes nothing.
    h.log.clear();
    // The refused file is still selected, so it is dropped first and the next review covers just
    // the other one.
    h.model->clearSelection();
    h.model->setSelected(a + "/file1001.bin", true);
    h.model->onBeforeTrash = [&h]() -> QCoro::Task<> {
        h.log.push_back("refused");
        throw std::runtime_error(
            "Another file operation is still finishing. Try cleanup again in a moment.");
        // Not reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of arriving through the awaited task.
        co_return;
    };
    h.model->prepareReview();
    h.settle();
    ASSERT_TRUE(h.model->review());
    auto refused = probe(h.model->confirmReview(h.model->review()->id));
    h.settle();
    // The window did not open, so the closing hook is not called and nothing else is logged.
    EXPECT_EQ(h.log, (std::vector<std::string>{"refused"}));
    EXPECT_EQ(h.model->errorMessage().value_or(""),
              "Another file operation is still finishing. Try cleanup again in a moment.");
    EXPECT_FALSE(h.model->review());
}

// A run that stops before its first move says nothing was moved, and why, in words.
TEST(CleanupModel, ARunThatMovedNothingSaysSoInWords) {
    CleanupHarness h;
    // Set before the model is opened, since open() hands the mover over to it. It fails on the
    // first file, before anything has moved.
    h.mover = [](const std::string& path, const CleanupMoveIntent&) -> std::string {
        throw SystemError(EPERM, path); // as the platform's move throws
    };
    const std::string a = h.largeFolder("A", 2);
    h.scanned({a});
    const std::string path = a + "/file1000.bin";
    h.model->setSelected(path, true);
    h.model->prepareReview();
    h.settle();
    ASSERT_TRUE(h.model->review());
    auto confirming = probe(h.model->confirmReview(h.model->review()->id));
    h.settle();
    ASSERT_TRUE(confirming->done);
    EXPECT_TRUE(std::filesystem::exists(path));
    // Nothing was moved, so there is no success notice; the error carries the whole message.
    EXPECT_FALSE(h.model->notice());
    // The error code is turned into a sentence that names the file, with no code number shown to
    // the user.
    EXPECT_EQ(h.model->errorMessage().value_or(""),
              QString::fromStdString("Nothing was moved to the Trash. Tamrel is not allowed to "
                                     "change \u201c" +
                                     path + "\u201d."));
    EXPECT_EQ(h.model->selectedIDs().size(), 1u);
}

} // namespace
} // namespace tamrel
