// A launch of Tamrel over a data folder that another Tamrel holds: the other one is in the
// middle of a cleanup while it quits, in a process of its own that holds the real lock. The
// launch shows its window and says why it opens no library, and reads and writes no file of that
// data folder, nor of the Trash the other Tamrel is moving items into.

#include "cleanup/CleanupCandidate.h"
#include "cleanup/CleanupTrashService.h"
#include "common/AtomicFile.h"
#include "common/Date.h"
#include "common/Digest.h"
#include "integration/SingleInstance.h"
#include "model/CleanupModel.h"
#include "model/CleanupWorkspaceRules.h"
#include "model/PosixFolderAccess.h"
#include "model/VaultModel.h"
#include "support/ModelHarness.h"
#include "support/PausingTrashMover.h"
#include "support/ScopedEnvironment.h"
#include "vault/VaultStore.h"
#include "view_support/RuntimeOptions.h"
#include "window/TamrelRuntime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel::test {
namespace {

constexpr const char* kHolderHome = "TAMREL_HOLDER_HOME";
constexpr const char* kHolderListens = "TAMREL_HOLDER_LISTENS";
constexpr int kHolderDownloads = 3;

std::string holderDownload(const std::string& home, int n) {
    return home + "/Downloads/d" + std::to_string(n) + ".zip";
}

// Run only as the child of the tests below: a Tamrel that holds the data folder of
// $TAMREL_HOLDER_HOME while it quits (it no longer answers later launches) or, with
// $TAMREL_HOLDER_LISTENS, while it still listens but no longer runs its event loop (frozen), and
// whose cleanup of three old downloads has just recorded where the second one goes, its place in
// the Trash reserved. It writes "reached" beside the data folder and stays there until it is
// killed.
TEST(DISABLED_QuittingHolder, HoldsTheDataFolderInTheMiddleOfACleanup) {
    const std::string home = qEnvironmentVariable(kHolderHome).toStdString();
    ASSERT_FALSE(home.empty());
    SingleInstance lock(QString::fromStdString(home + "/data"));
    ASSERT_TRUE(lock.isFirst());
    if (!qEnvironmentVariableIsSet(kHolderListens))
        lock.stopListening();
    CleanupTrashService::Options options;
    // The desktop's Trash, stopped once the second item's intent is recorded and its place
    // reserved, before it moves.
    options.mover = trashMoverHolding(holderDownload(home, 1), [&] {
        std::ofstream(home + "/reached") << "reached";
        for (;;)
            ::pause();
    });
    CleanupTrashService service(
        home + "/data/cleanup-actions.json",
        [](const std::string&) {
            return CleanupDiscoveryMetadata{false, std::nullopt};
        },
        std::move(options));
    std::vector<CleanupCandidate> candidates;
    for (int n = 0; n < kHolderDownloads; ++n) {
        const std::string path = holderDownload(home, n);
        const CleanupFileIdentity identity = CleanupFileIdentity::read(path);
        candidates.push_back(CleanupCandidate::make(
            path, std::nullopt, identity.size, identity.modifiedAt(), CleanupCategory::oldDownloads,
            identity, std::nullopt, std::nullopt));
    }
    const CleanupPlan plan = service.prepare(candidates, home, home, {});
    service.execute(plan, plan.id, home, home, {});
    ADD_FAILURE() << "the cleanup went to its end";
}

// Every regular file below `folders`, by path, with the digest of its bytes.
std::map<std::string, std::string> holderFiles(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> files;
    std::vector<std::string> pending = folders;
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        DIR* listing = ::opendir(folder.c_str());
        if (!listing)
            continue;
        while (const dirent* item = ::readdir(listing)) {
            const std::string name = item->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "/" + name;
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0)
                continue;
            if (S_ISDIR(info.st_mode))
                pending.push_back(path);
            else {
                Sha256 digest;
                digest.update(readFile(path));
                files[path] = hex(digest.finish());
            }
        }
        ::closedir(listing);
    }
    return files;
}

// What happens to the files of some folders (opened, read, written, made, removed, renamed,
// changed in mode), as inotify tells it, from the moment the watch is made.
class FolderActivity {
public:
    explicit FolderActivity(const std::vector<std::string>& folders)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::string& folder : folders)
            watches_[::inotify_add_watch(fd_, folder.c_str(),
                                         IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB |
                                             IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                             IN_MOVED_FROM | IN_MOVED_TO)] = folder;
    }
    ~FolderActivity() { ::close(fd_); }
    FolderActivity(const FolderActivity&) = delete;
    FolderActivity& operator=(const FolderActivity&) = delete;

    // One line per event so far ("open /…/cleanup-actions.json"), leaving out `allowed` names.
    std::vector<std::string> events(const std::set<std::string>& allowed) {
        std::vector<std::string> lines;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t length; (length = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event) + event->len);
                const std::string name = event->len ? event->name : "";
                if (allowed.contains(name))
                    continue;
                std::ostringstream line;
                line << describe(event->mask) << ' ' << watches_[event->wd]
                     << (name.empty() ? "" : "/") << name;
                lines.push_back(line.str());
            }
        }
        return lines;
    }

private:
    static std::string describe(std::uint32_t mask) {
        std::string words;
        for (const auto& [bit, word] :
             std::vector<std::pair<std::uint32_t, const char*>>{{IN_OPEN, "open"},
                                                                {IN_ACCESS, "read"},
                                                                {IN_MODIFY, "write"},
                                                                {IN_ATTRIB, "attributes"},
                                                                {IN_CLOSE_WRITE, "closed"},
                                                                {IN_CREATE, "made"},
                                                                {IN_DELETE, "removed"},
                                                                {IN_MOVED_FROM, "moved away"},
                                                                {IN_MOVED_TO, "moved in"}})
            if (mask & bit)
                words += (words.empty() ? "" : "+") + std::string(word);
        return words;
    }

    int fd_;
    std::map<int, std::string> watches_;
};

// A vault made quickly: the key derivation's strength is no matter here.
class HolderVaultStore final : public VaultStore {
public:
    explicit HolderVaultStore(std::string directory)
        : VaultStore(std::move(directory), Tuning{1000, true}) {}
};

// The data folder of a running Tamrel that quits slowly, in a process of its own: settings with a
// connected folder, an index of it, a vault, a cleanup location and the journal of the cleanup it
// is in the middle of, with the Trash it moves into.
class QuittingHolderFolder : public ::testing::Test {
protected:
    // A frozen holder still listens, and is stopped (SIGSTOP) once it holds the folder: a later
    // launch connects to it, and its request stays unanswered.
    explicit QuittingHolderFolder(bool frozen = false) : frozen_(frozen) {}

    void SetUp() override {
        h.connect({"Docs"});
        h.home.createFile("Docs/kept.txt", "kept from before");
        h.open(/*automaticallyScan=*/true);
        h.settle();
        ASSERT_EQ(h.model->files()->size(), 1u);
        h.model.reset();
        h.settle();
        HolderVaultStore(data + "/Vault").create("a long enough password");
        const std::string pictures = h.home.createFolder("Pictures");
        writeFileAtomically(data + "/cleanup-settings.json",
                            encodeCleanupSettings(PosixFolderAccess().makeBookmark(pictures)),
                            0600);
        for (int n = 0; n < kHolderDownloads; ++n)
            h.home.createFile("Downloads/d" + std::to_string(n) + ".zip",
                              "download " + std::to_string(n), currentDate() - 100 * 86'400.0);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kHolderHome, QString::fromStdString(h.home.path()));
        if (frozen_)
            environment.insert(kHolderListens, "1");
        holder.setProcessEnvironment(environment);
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_filter=DISABLED_QuittingHolder.*", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(holder.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::ifstream(h.home / "reached").good() ||
                       holder.state() == QProcess::NotRunning;
            },
            120'000));
        ASSERT_TRUE(std::ifstream(h.home / "reached").good()) << holder.readAll().toStdString();
        if (frozen_) {
            ASSERT_EQ(::kill(pid_t(holder.processId()), SIGSTOP), 0);
        }
    }

    void TearDown() override { endHolder(); }

    // The holder ends as a killed Tamrel does (a stopped one too): the system releases its lock.
    void endHolder() {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
    }

    // The runtime of a launch that may not use the data folder yet, its window open.
    std::unique_ptr<TamrelRuntime> refusedRuntime(const QString& refusal) {
        TamrelRuntime::Options options = runtimeOptions(h);
        options.model.automaticallyScan = true;
        options.model.refusal = refusal.toStdString();
        auto runtime = std::make_unique<TamrelRuntime>(std::move(options));
        EXPECT_TRUE(runtime->openMainWindow());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(runtime->mainWindow()));
        return runtime;
    }

    void leavesTheDataFolderAndTrashAlone();
    void takesTheLibraryOnceTheLockFrees();

    const bool frozen_;
    ModelHarness h;
    const std::string data = h.dataDirectory;
    const std::string xdg = h.home.createFolder("xdg");
    const ScopedEnvironment dataHome{"XDG_DATA_HOME", xdg};
    QProcess holder;
};

// The same data folder, its Tamrel frozen in the middle of its cleanup.
class FrozenHolderFolder : public QuittingHolderFolder {
protected:
    FrozenHolderFolder() : QuittingHolderFolder(/*frozen=*/true) {}
};

// A launch while the running Tamrel quits, or while it is frozen, shows its window with the
// sentence at once, its request to that Tamrel pending, and until it may, leaves every file of that
// data folder and of the Trash as it was: not read, not written, whichever page opens.
void QuittingHolderFolder::leavesTheDataFolderAndTrashAlone() {
    const std::vector<std::string> kept = {data, xdg + "/Trash"};
    const std::map<std::string, std::string> before = holderFiles(kept);
    ASSERT_TRUE(before.contains(data + "/cleanup-actions.json"));
    ASSERT_TRUE(before.contains(xdg + "/Trash/info/d1.zip.trashinfo")) << "no place reserved";

    SingleInstance launch(QString::fromStdString(data),
                          SingleInstance::Timing{.answerMilliseconds = 100});
    ASSERT_TRUE(launch.isHeldElsewhere());
    FolderActivity activity(
        {data, data + "/Vault", xdg + "/Trash", xdg + "/Trash/files", xdg + "/Trash/info"});
    ASSERT_EQ(launch.handOver({}), SingleInstance::HandOver::waiting);
    ASSERT_TRUE(launch.refusal());
    const QString refusal = *launch.refusal();
    {
        std::unique_ptr<TamrelRuntime> runtime = refusedRuntime(refusal);
        launch.waitForLock({});
        // Every page that reads something of the data folder when it opens.
        for (const AppSection section :
             {AppSection::storage, AppSection::vault, AppSection::privacy, AppSection::overview}) {
            runtime->model().setSection(section);
            QCoreApplication::processEvents();
            h.settle();
        }
        const std::string sentence = refusal.toStdString();
        EXPECT_EQ(runtime->model().errorMessage().value_or(QString()).toStdString(), sentence);
        EXPECT_EQ(runtime->cleanup().errorMessage().value_or(QString()).toStdString(), sentence);
        EXPECT_FALSE(runtime->cleanup().hasService());
        EXPECT_EQ(runtime->vault().phase(), VaultModel::Phase::Unavailable);
        EXPECT_EQ(runtime->vault().errorMessage().toStdString(), sentence);
    }
    // The workspace and the vault have finished whatever they had begun.
    h.settle();
    const std::vector<std::string> touched = activity.events({"tamrel.lock"});
    EXPECT_TRUE(touched.empty()) << ::testing::PrintToString(touched);
    EXPECT_EQ(holderFiles(kept), before);
}

// Once the quitting (or frozen) Tamrel has gone, the waiting launch takes the library as a launch
// does at start: settings, index and connected folders, the cleanup workspace (which settles the
// cleanup the other Tamrel left open) and the vault, and the sentence goes.
void QuittingHolderFolder::takesTheLibraryOnceTheLockFrees() {
    SingleInstance launch(QString::fromStdString(data),
                          SingleInstance::Timing{.answerMilliseconds = 100});
    ASSERT_EQ(launch.handOver({}), SingleInstance::HandOver::waiting);
    ASSERT_TRUE(launch.refusal());
    EXPECT_EQ(launch.refusal()->toStdString(),
              "Another Tamrel still holds the data folder " + data +
                  " and does not answer, so this one opens its library there once the other "
                  "Tamrel has quit.");
    std::unique_ptr<TamrelRuntime> runtime = refusedRuntime(*launch.refusal());
    TamrelRuntime& waiting = *runtime;
    QObject::connect(&launch, &SingleInstance::lockTaken, &waiting.model(),
                     [&waiting] { waiting.takeDataFolder(); });
    launch.waitForLock({});
    waiting.model().setSection(AppSection::vault); // asks for the vault while it is held
    QCoreApplication::processEvents();
    h.settle();
    EXPECT_FALSE(waiting.model().isLoaded());
    EXPECT_TRUE(waiting.model().files()->empty());

    // This test's vault is made quickly, which a real store refuses: without it, the vault the
    // page asked for reads as not made yet once it opens.
    std::filesystem::remove_all(data + "/Vault");
    endHolder();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launch.isFirst(); }, 60'000))
        << "the lock was not taken";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            h.settle();
            return waiting.model().files()->size() == 1u &&
                   waiting.vault().phase() == VaultModel::Phase::NotCreated &&
                   waiting.cleanup().receipts().size() == 1u;
        },
        60'000))
        << "files " << waiting.model().files()->size() << ", vault phase "
        << int(waiting.vault().phase()) << " " << waiting.vault().errorMessage().toStdString()
        << ", cleanup receipts " << waiting.cleanup().receipts().size() << ", error "
        << waiting.model().errorMessage().value_or("").toStdString() << ", cleanup error "
        << waiting.cleanup().errorMessage().value_or("").toStdString();
    EXPECT_TRUE(waiting.model().isLoaded());
    EXPECT_FALSE(waiting.model().errorMessage());
    EXPECT_EQ(waiting.model().folders()->roots().size(), 1u);
    EXPECT_TRUE(waiting.cleanup().hasService());
    EXPECT_FALSE(waiting.cleanup().errorMessage());
    ASSERT_TRUE(waiting.cleanup().receipts().front().stop);
    EXPECT_EQ(waiting.cleanup().receipts().front().stop->reason,
              "Tamrel stopped before the cleanup was finished.");
    EXPECT_FALSE(launch.refusal());
}

TEST_F(QuittingHolderFolder, ALaunchWithoutTheLockLeavesTheDataFolderAndTrashAlone) {
    leavesTheDataFolderAndTrashAlone();
}

TEST_F(QuittingHolderFolder, AWaitingLaunchTakesTheLibraryOnceTheLockFrees) {
    takesTheLibraryOnceTheLockFrees();
}

TEST_F(FrozenHolderFolder, ALaunchWithoutTheLockLeavesTheDataFolderAndTrashAlone) {
    leavesTheDataFolderAndTrashAlone();
}

TEST_F(FrozenHolderFolder, AWaitingLaunchTakesTheLibraryOnceTheLockFrees) {
    takesTheLibraryOnceTheLockFrees();
}

} // namespace
} // namespace tamrel::test
