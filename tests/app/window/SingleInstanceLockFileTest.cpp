// The lock file of a data folder is the lock only while the folder names it. A second name made
// for it elsewhere (a backup made with links, a tool that links identical files) leaves the lock
// with the Tamrel that holds it, and a launch that finds the file replaced between opening it and
// locking it, or while it waits, takes only the lock on the file the folder names now: two
// Tamrels never run on one data folder.

#include "integration/SingleInstance.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace tamrel::test {
namespace {

constexpr const char* kHolderDirectory = "TAMREL_LOCK_HOLDER_DIR";

// Run only as the child of the tests below: a running Tamrel, in a process of its own, that holds
// the data folder $TAMREL_LOCK_HOLDER_DIR and answers later launches until it is killed.
TEST(DISABLED_LockHolder, HoldsTheDataFolderUntilKilled) {
    const QString dataDirectory = qEnvironmentVariable(kHolderDirectory);
    ASSERT_FALSE(dataDirectory.isEmpty());
    SingleInstance lock(dataDirectory);
    ASSERT_TRUE(lock.isFirst());
    std::cout << "holding" << std::endl;
    QEventLoop().exec();
}

// The running Tamrel of `dataDirectory`, in a process of its own.
struct RunningTamrel {
    QProcess process;

    explicit RunningTamrel(const std::string& dataDirectory) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kHolderDirectory, QString::fromStdString(dataDirectory));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_filter=DISABLED_LockHolder.*", "--gtest_also_run_disabled_tests"});
    }
    ~RunningTamrel() {
        process.kill();
        process.waitForFinished();
    }
    // Waits until it holds the lock; what it printed when it could not.
    std::optional<std::string> holds() {
        std::string output;
        while (output.find("holding\n") == std::string::npos) {
            if (!process.waitForReadyRead(120'000))
                return output + process.readAll().toStdString();
            output += process.readAll().toStdString();
        }
        return std::nullopt;
    }
    pid_t pid() const { return pid_t(process.processId()); }
};

// Which processes hold a lock of flock's on the files in `folder`, by file name, as the system
// lists them (/proc/locks).
std::map<std::string, std::set<pid_t>> lockHolders(const std::string& folder) {
    std::map<std::pair<dev_t, ino_t>, std::string> names;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* item = ::readdir(listing)) {
            struct stat info {};
            if (::lstat((folder + "/" + item->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
                names[{info.st_dev, info.st_ino}] = item->d_name;
        }
        ::closedir(listing);
    }
    std::map<std::string, std::set<pid_t>> holders;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        char kind[16] = {};
        int pid = 0;
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long inode = 0;
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:56789 0 EOF"
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %d %x:%x:%lu", kind, &pid, &major, &minor,
                        &inode) != 5 ||
            std::string(kind) != "FLOCK")
            continue;
        const auto found = names.find({makedev(major, minor), ino_t(inode)});
        if (found != names.end())
            holders[found->second].insert(pid_t(pid));
    }
    return holders;
}

struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether another open file description can have the lock on the file at `path` now.
bool freeToLock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// `ln DATA/tamrel.lock BACKUP/tamrel.lock` while Tamrel runs, then a launch: it finds the lock
// held, leaves the file where it is and hands over to the running Tamrel, which keeps the one lock
// there is.
TEST(SingleInstanceLockFile, ASecondNameOfAHeldLockLeavesItWithTheRunningTamrel) {
    TempDir dir;
    const std::string data = dir.createFolder("data");
    const std::string lockPath = data + "/tamrel.lock";
    RunningTamrel running(data);
    const std::optional<std::string> failed = running.holds();
    ASSERT_FALSE(failed) << *failed;
    const std::map<std::string, std::set<pid_t>> heldBefore = lockHolders(data);
    ASSERT_EQ(heldBefore,
              (std::map<std::string, std::set<pid_t>>{{"tamrel.lock", {running.pid()}}}));
    dir.createFolder("backup");
    ASSERT_EQ(::link(lockPath.c_str(), (dir / "backup/tamrel.lock").c_str()), 0);
    const struct stat before = statusOf(lockPath);

    SingleInstance launch(QString::fromStdString(data),
                          SingleInstance::Timing{.answerMilliseconds = 120'000});
    EXPECT_FALSE(launch.isFirst()) << "a second Tamrel runs on the data folder";
    EXPECT_TRUE(launch.isHeldElsewhere());
    EXPECT_FALSE(launch.refusal());
    EXPECT_TRUE(sameFile(statusOf(lockPath), before)) << "the lock file was moved aside";
    EXPECT_EQ(statusOf(lockPath).st_nlink, 2u);
    EXPECT_EQ(lockHolders(data), heldBefore);

    EXPECT_EQ(launch.handOver({}), SingleInstance::HandOver::shown);
    EXPECT_FALSE(launch.isFirst());
    EXPECT_EQ(lockHolders(data), heldBefore);
    EXPECT_EQ(statusOf(lockPath).st_nlink, 2u);
}

// A second name of a lock file nobody holds: the launch runs, on a lock file of its own that it
// may write, and the other name's file stays as it was.
TEST(SingleInstanceLockFile, ASecondNameOfAFreeLockIsKeptAsideUnwritten) {
    TempDir dir;
    const std::string data = dir.createFolder("data");
    const std::string lockPath = data + "/tamrel.lock";
    { SingleInstance earlier(QString::fromStdString(data)); }
    ASSERT_EQ(::link(lockPath.c_str(), (dir / "empty-notes.txt").c_str()), 0);
    const struct stat other = statusOf(dir / "empty-notes.txt");

    SingleInstance launch(QString::fromStdString(data));
    ASSERT_TRUE(launch.isFirst());
    const struct stat lock = statusOf(lockPath);
    EXPECT_FALSE(sameFile(lock, other));
    EXPECT_EQ(lock.st_nlink, 1u);
    EXPECT_GT(lock.st_size, 0) << "the socket's name is not in the lock file";
    EXPECT_EQ(dir.read("empty-notes.txt"), "") << "the other name's file was written";
    EXPECT_TRUE(sameFile(statusOf(data + "/tamrel-damaged.lock"), other));
    EXPECT_FALSE(freeToLock(lockPath));
    EXPECT_EQ(lockHolders(data),
              (std::map<std::string, std::set<pid_t>>{{"tamrel.lock", {::getpid()}}}));
}

// Between the launch's opening of the lock file and its lock, the file is moved away and another
// takes its place. The launch runs only holding the lock on the file the folder names, and never
// where another Tamrel holds that file.
TEST(SingleInstanceLockFile, ALockFileReplacedBeforeItIsLockedIsNotTheLock) {
    struct Case {
        const char* name;
        bool heldElsewhere;
        // Puts a file in the place of the lock file the launch has just opened.
        std::function<void(TempDir&, const std::string& data,
                           std::unique_ptr<SingleInstance>& other)>
            replace;
    };
    const std::vector<Case> cases = {
        {"a copy put back in its place", false,
         [](TempDir& dir, const std::string& data, std::unique_ptr<SingleInstance>&) {
             std::filesystem::rename(data + "/tamrel.lock", dir / "moved.lock");
             dir.createFile("data/tamrel.lock");
         }},
        {"the lock file of a Tamrel that started meanwhile", true,
         [](TempDir& dir, const std::string& data, std::unique_ptr<SingleInstance>& other) {
             std::filesystem::rename(data + "/tamrel.lock", dir / "moved.lock");
             other = std::make_unique<SingleInstance>(QString::fromStdString(data));
             ASSERT_TRUE(other->isFirst());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string data = dir.createFolder("data");
        const std::string lockPath = data + "/tamrel.lock";
        { SingleInstance earlier(QString::fromStdString(data)); }
        std::unique_ptr<SingleInstance> other;
        int replaced = 0;
        SingleInstance::Hooks hooks;
        hooks.beforeLock = [&] {
            if (replaced++ == 0)
                c.replace(dir, data, other);
        };
        SingleInstance launch(QString::fromStdString(data), SingleInstance::Timing{},
                              std::move(hooks));
        ASSERT_GE(replaced, 1) << "the lock was taken without the hook";
        EXPECT_FALSE(freeToLock(lockPath)) << "the file the folder names is nobody's lock";
        EXPECT_EQ(launch.isFirst(), !c.heldElsewhere);
        EXPECT_EQ(launch.isHeldElsewhere(), c.heldElsewhere);
        EXPECT_FALSE(launch.refusal());
        EXPECT_TRUE(freeToLock(dir / "moved.lock")) << "the file moved away is still locked";
        EXPECT_EQ(lockHolders(data),
                  (std::map<std::string, std::set<pid_t>>{{"tamrel.lock", {::getpid()}}}));
    }
}

// A launch waits for a Tamrel that does not answer; that Tamrel quits, a backup links the lock
// file, and another launch takes the data folder first, keeping the linked file aside. The waiting
// launch finds the file it opened free, but it is no longer the lock: it hands over to the Tamrel
// that holds the file the folder names now, whether it was still asking or already waiting.
TEST(SingleInstanceLockFile, AWaitingLaunchTakesOnlyTheLockTheFolderNames) {
    for (const bool asking : {true, false}) {
        SCOPED_TRACE(asking ? "asking" : "waiting");
        TempDir dir;
        const std::string data = dir.createFolder("data");
        const std::string lockPath = data + "/tamrel.lock";
        auto quitting = std::make_unique<SingleInstance>(QString::fromStdString(data));
        ASSERT_TRUE(quitting->isFirst());
        quitting->stopListening();
        SingleInstance launch(QString::fromStdString(data),
                              SingleInstance::Timing{.answerMilliseconds = 100});
        ASSERT_TRUE(launch.isHeldElsewhere());
        const auto takeOver = [&] {
            quitting.reset();
            EXPECT_EQ(::link(lockPath.c_str(), (dir / "backup.lock").c_str()), 0);
            return std::make_unique<SingleInstance>(QString::fromStdString(data));
        };
        std::unique_ptr<SingleInstance> next;
        if (asking)
            next = takeOver();
        // The one that took over does not answer while the launch asks from this thread.
        ASSERT_EQ(launch.handOver({}), SingleInstance::HandOver::waiting);
        if (!asking)
            next = takeOver();
        ASSERT_TRUE(next->isFirst());
        EXPECT_FALSE(launch.isFirst()) << "two Tamrels run on the data folder";

        bool shown = false;
        bool taken = false;
        QObject::connect(&launch, &SingleInstance::shownElsewhere, [&] { shown = true; });
        QObject::connect(&launch, &SingleInstance::lockTaken, [&] { taken = true; });
        launch.waitForLock({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown || taken; }, 120'000));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(taken) << "two Tamrels run on the data folder";
        EXPECT_FALSE(launch.isFirst());
        EXPECT_EQ(lockHolders(data),
                  (std::map<std::string, std::set<pid_t>>{{"tamrel.lock", {::getpid()}}}));
    }
}

} // namespace
} // namespace tamrel::test
