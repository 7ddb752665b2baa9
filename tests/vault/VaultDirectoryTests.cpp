/*
 * Checks how a vault directory is opened, locked and read on a real file system. Constructing a
 * LockedDirectory checks the path, tightens its mode and takes an flock on .vault-lock, which
 * lasts as long as the object; store operations report busy while another holder has that lock.
 * The tests compete for it through a second open description, a forked process, or a hook that
 * runs between opening and locking. The later tests cover what counts as an empty vault, and how
 * files are opened, read and published without replacing others.
 */
#include "VaultTestSupport.h"
#include "support/TempDir.h"
#include "vault/VaultFiles.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamrel {
namespace {

using Kind = VaultError::Kind;
using test::TempDir;
using test::vaultErrorOf;
using vaultfiles::LockedDirectory;

// lstat reports on the name itself, so a link would show its own mode and not its target's. The
// mask keeps the set-id and sticky bits too, so a stray one would fail the comparisons with 0700
// and 0600.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(VaultDirectory, RefusesWhatIsNotItsOwnRealDirectory) {
    TempDir temp;
    temp.createFolder("real");
    temp.createSymlink("link", temp / "real");
    temp.createFile("file", "x");
    // The second argument says whether a missing directory may be created. With false, a missing
    // path is refused with the same kind as a link or a plain file.
    for (const char* name : {"link", "file", "missing"})
        EXPECT_EQ(vaultErrorOf([&] { LockedDirectory(temp / name, false); }), Kind::unsafePath)
            << name;
    // A relative path is refused even where creation is allowed, since its meaning depends on the
    // working directory.
    EXPECT_EQ(vaultErrorOf([&] { LockedDirectory("relative/vault", true); }), Kind::unsafePath);
    if (::getuid() != 0) { // "/" belongs to root
        EXPECT_EQ(vaultErrorOf([&] { LockedDirectory("/", false); }), Kind::unsafePath);
    }
}

TEST(VaultDirectory, TightensPermissionsAndCreatesTheLockFile) {
    TempDir temp;
    const std::string vault = temp.createFolder("vault");
    ::chmod(vault.c_str(), 0755);
    { LockedDirectory directory(vault, false); }
    // The object is already gone here, so both the tightened mode and the lock file are seen to
    // outlast the lock.
    EXPECT_EQ(modeOf(vault), 0700u);
    EXPECT_EQ(modeOf(vault + "/.vault-lock"), 0600u);

    const std::string nested = temp / "a/b/vault";
    { LockedDirectory directory(nested, true); }
    EXPECT_EQ(modeOf(nested), 0700u);
    // The parents did not exist either, and one made on the way is as private as the vault itself.
    EXPECT_EQ(modeOf(temp / "a/b"), 0700u);
}

// The lock file holds no data: whatever stands in its place and is not a plain file of one name is
// kept aside as it is (a link itself, never followed), a new lock file is made and taken, and a
// vault with nothing else in it is still empty.
TEST(VaultDirectory, KeepsAStrangeLockFileAsideAndLocksANewOne) {
    TempDir temp;
    // plant puts something under the lock file's name, and type is the file type that must still
    // be found once that thing has been moved aside.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
        mode_t type;
    };
    const std::vector<Case> cases = {
        {"link",
         [&](const std::string& v) {
             // The target does not exist, so an open with O_CREAT that followed the link would
             // create it. The check on "elsewhere" after the loop looks for that.
             ASSERT_EQ(::symlink((temp / "elsewhere").c_str(), (v + "/.vault-lock").c_str()), 0);
         },
         S_IFLNK},
        {"folder",
         [](const std::string& v) { ASSERT_EQ(::mkdir((v + "/.vault-lock").c_str(), 0700), 0); },
         S_IFDIR},
        {"pipe",
         [](const std::string& v) { ASSERT_EQ(::mkfifo((v + "/.vault-lock").c_str(), 0600), 0); },
         S_IFIFO},
        {"second name of another file",
         [&](const std::string& v) {
             // A hard link is a regular file like any other, and only its link count of 2 tells it
             // apart. A change made through this name would show up in the other file.
             ASSERT_EQ(
                 ::link(temp.createFile("other", "kept").c_str(), (v + "/.vault-lock").c_str()), 0);
         },
         S_IFREG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string vault = temp.createFolder(std::string("vault-") + c.name);
        c.plant(vault);
        {
            LockedDirectory directory(vault, false);
            // Two entries exist by now, the new lock file and the one kept aside, and neither
            // counts as data.
            EXPECT_TRUE(vaultfiles::directoryHasNoData(directory.fd()));
            // Taken: another description of the new lock file cannot have it.
            UniqueFd other(::open((vault + "/.vault-lock").c_str(), O_RDWR | O_CLOEXEC));
            ASSERT_TRUE(other);
            // LOCK_NB turns a refused lock into an immediate error. A plain LOCK_EX would wait for
            // a lock that this same thread keeps, and would not return.
            EXPECT_NE(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
        }
        struct stat aside {};
        // lstat is needed for the link case: stat would follow it to a target that does not exist
        // and fail.
        ASSERT_EQ(::lstat((vault + "/.vault-lock-damaged").c_str(), &aside), 0);
        EXPECT_EQ(aside.st_mode & S_IFMT, c.type);
        struct stat lock {};
        ASSERT_EQ(::lstat((vault + "/.vault-lock").c_str(), &lock), 0);
        EXPECT_TRUE(S_ISREG(lock.st_mode));
        EXPECT_EQ(lock.st_nlink, 1u);
        EXPECT_EQ(modeOf(vault + "/.vault-lock"), 0600u);
    }
    EXPECT_FALSE(temp.exists("elsewhere")) << "a link is never followed to create its target";
    EXPECT_EQ(temp.read("other"), "kept");
}

TEST(VaultDirectory, ASecondHolderOfTheLockMakesEveryOperationBusy) {
    TempDir temp;
    const std::string vault = temp / "vault";
    test::TestVaultStore store(vault);
    // create leaves the lock file behind but not the lock; otherwise the flock below could not
    // succeed.
    store.create(test::kPassword);
    temp.createFile("plain.txt", "hello");

    // flock belongs to an open file description: a second description stands for a second
    // process (or a second store) on the same directory.
    UniqueFd other(::open((vault + "/.vault-lock").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
    // The lock comes before any look at the contents: the export names an id that this empty vault
    // does not have, and the answer is still busy, not itemNotFound.
    const std::vector<std::function<void()>> operations = {
        [&] { store.status(); },
        [&] { store.items(); },
        [&] { store.importFile(temp / "plain.txt"); },
        [&] { store.exportFile("0F8FAD5B-D9CB-469F-A165-70867728950E", temp / "out.txt"); },
        [&] { store.unlock(test::kPassword); }, // last: a failed unlock drops the key
    };
    for (const auto& operation : operations)
        EXPECT_EQ(vaultErrorOf(operation), Kind::busy);
    // The directory already holds a vault, yet create answers busy and not alreadyCreated, as it
    // too needs the lock first.
    test::TestVaultStore fresh(temp / "vault");
    EXPECT_EQ(vaultErrorOf([&] { fresh.create("another long password"); }), Kind::busy);
    ::flock(other.get(), LOCK_UN);
    // The failed unlock above left the store locked; the lock itself is free again.
    EXPECT_EQ(store.status(), VaultStatus::locked);
}

// Another process that holds the vault's lock, until it is released.
class LockHolderProcess {
public:
    // Two pipes carry one byte each: ready_ brings the child's y or n to the parent, and release_
    // tells the child to end. If a pipe or the fork fails, child_ stays below 0 and holds() is
    // false.
    explicit LockHolderProcess(const std::string& vault) {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            // Opened after the fork, so the description belongs to the child alone and the lock
            // goes when the child exits. O_CREAT covers a vault folder that has no lock file yet.
            const int fd = ::open((vault + "/.vault-lock").c_str(), O_RDWR | O_CREAT, 0600);
            const char byte = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            char ignored;
            // The child waits in this read with the lock held. It then leaves by _exit, which
            // skips the destructors and exit handlers of the test program it was forked from.
            const bool talked =
                ::write(ready_[1], &byte, 1) == 1 && ::read(release_[0], &ignored, 1) == 1;
            ::_exit(talked ? 0 : 1);
        }
    }
    ~LockHolderProcess() {
        // Comes before the closing because it still writes to a pipe. After an earlier release by
        // the test it does nothing.
        release();
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]})
            ::close(fd);
    }
    // Waits until it holds the lock; false when it could not take it.
    bool holds() {
        // The child sends a single byte, and this read consumes it, so ask once per holder: a
        // second call would wait for a byte that is not coming.
        char byte = 0;
        return child_ > 0 && ::read(ready_[0], &byte, 1) == 1 && byte == 'y';
    }
    // Returns after waitpid has collected the child. By then its descriptor is closed and the lock
    // dropped, so the next operation can take it at once.
    void release() {
        if (child_ <= 0)
            return;
        EXPECT_EQ(::write(release_[1], "x", 1), 1);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
    }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    // Above 0 only while there is a child to release and collect.
    pid_t child_ = -1;
};

// Another process holds the lock: every operation is busy, and a second name made for its lock
// file meanwhile (a backup made with links) leaves the file where it is, its lock with its holder.
TEST(VaultDirectory, AnotherProcessHoldingTheLockMakesOperationsBusy) {
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "its lock file has a second name" : "one name");
        TempDir temp;
        const std::string vault = temp.createFolder("vault");
        LockHolderProcess holder(vault);
        ASSERT_TRUE(holder.holds());
        // A second name is enough to get a free lock file moved aside, as the planted hard link
        // shows. With a live holder that must not happen: a new file could then be made and locked
        // while the holder still has the old one.
        if (secondName) {
            ASSERT_EQ(::link((vault + "/.vault-lock").c_str(), (temp / "backup-lock").c_str()), 0);
        }
        // The inode number identifies the file itself. Checking only that the name exists would
        // miss a new file put in its place.
        struct stat before {};
        ASSERT_EQ(::lstat((vault + "/.vault-lock").c_str(), &before), 0);
        test::TestVaultStore store(vault);
        EXPECT_EQ(vaultErrorOf([&] { store.status(); }), Kind::busy);
        EXPECT_EQ(vaultErrorOf([&] { store.create(test::kPassword); }), Kind::busy);
        struct stat after {};
        ASSERT_EQ(::lstat((vault + "/.vault-lock").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the held lock file was moved";
        EXPECT_FALSE(temp.exists("vault/.vault-lock-damaged"));
        holder.release();
        // A directory with only lock files in it is not a vault, so the status is notCreated and
        // not locked.
        EXPECT_EQ(store.status(), VaultStatus::notCreated);
    }
}

// Between an operation's opening of the lock file and its lock, the file is moved away and another
// takes its place: the operation holds the lock on the file the vault names, or is busy when
// another store holds that one.
TEST(VaultDirectory, ALockFileReplacedBeforeItIsLockedIsNotTheLock) {
    // busy tells which outcome is due. replace is handed other so that a rival lock taken inside
    // the hook can outlive the hook.
    struct Case {
        const char* name;
        bool busy;
        std::function<void(TempDir&, const std::string& vault,
                           std::unique_ptr<LockedDirectory>& other)>
            replace;
    };
    const std::vector<Case> cases = {
        {"a copy put back in its place", false,
         [](TempDir& temp, const std::string& vault, std::unique_ptr<LockedDirectory>&) {
             ASSERT_EQ(::rename((vault + "/.vault-lock").c_str(), (temp / "moved-lock").c_str()),
                       0);
             // This new file is free, so the operation must end up holding it and let go of the
             // one that was moved.
             temp.createFile("vault/.vault-lock");
         }},
        {"the lock file of another store that locked it meanwhile", true,
         [](TempDir& temp, const std::string& vault, std::unique_ptr<LockedDirectory>& other) {
             ASSERT_EQ(::rename((vault + "/.vault-lock").c_str(), (temp / "moved-lock").c_str()),
                       0);
             // The vault has no lock file at this moment, so this object makes and locks one while
             // the outer constructor still has the moved file open.
             other = std::make_unique<LockedDirectory>(vault, false);
         }},
    };
    // A lock won here is dropped when fd closes on return, so asking does not change the answer
    // for a later call.
    const auto freeToLock = [](const std::string& path) {
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        return fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        // A holder that comes and goes leaves a lock file behind, which gives the hook something
        // to rename.
        const std::string vault = temp.createFolder("vault");
        { LockedDirectory earlier(vault, false); }
        std::unique_ptr<LockedDirectory> other;
        int replaced = 0;
        const auto replace = [&] {
            // Only the first call swaps the file. An attempt that starts over calls the hook
            // again, and another swap would take the file away from it once more.
            if (replaced++ == 0)
                c.replace(temp, vault, other);
        };
        if (c.busy) {
            EXPECT_EQ(vaultErrorOf([&] { LockedDirectory(vault, false, replace); }), Kind::busy);
        } else {
            // flock follows the file and not its name: a descriptor opened before the rename still
            // refers to moved-lock. A lock on that file would exclude nobody, since the next store
            // opens whatever the vault now names.
            LockedDirectory directory(vault, false, replace);
            EXPECT_FALSE(freeToLock(vault + "/.vault-lock")) << "the vault's lock file is free";
            EXPECT_TRUE(freeToLock(temp / "moved-lock")) << "the file moved away is still locked";
        }
        EXPECT_GE(replaced, 1) << "the lock was taken without the hook";
    }
}

TEST(VaultDirectory, EmptyMeansNothingButTheLockFile) {
    TempDir temp;
    const std::string vault = temp.createFolder("vault");
    {
        // The inner block gives up this lock before the loop starts; a second LockedDirectory on
        // the vault would otherwise be busy.
        LockedDirectory directory(vault, false);
        EXPECT_TRUE(vaultfiles::directoryHasNoData(directory.fd()));
        EXPECT_TRUE(vaultfiles::directoryHasNoData(directory.fd()))
            << "asking twice gives the same";
    }
    // The files are written with no content, so it is the entry that counts and not its size. Each
    // is removed again so that the next one is judged alone.
    for (const char* name : {".hidden", ".import-0F8FAD5B-D9CB-469F-A165-70867728950E", "x"}) {
        test::writeWhole(vault + "/" + name, "");
        LockedDirectory directory(vault, false);
        EXPECT_FALSE(vaultfiles::directoryHasNoData(directory.fd())) << name;
        ::unlink((vault + "/" + name).c_str());
    }
}

TEST(VaultDirectory, OpensOnlyPlainSingleLinkFiles) {
    TempDir temp;
    const std::string vault = temp.createFolder("vault");
    test::writeWhole(vault + "/plain", "x");
    test::writeWhole(vault + "/linked", "x");
    // The second name lies outside the vault, so inside it the link count is the only trace.
    ASSERT_EQ(::link((vault + "/linked").c_str(), (temp / "second-link").c_str()), 0);
    ::mkdir((vault + "/folder").c_str(), 0700);
    ASSERT_EQ(::symlink((vault + "/plain").c_str(), (vault + "/symlink").c_str()), 0);
    LockedDirectory directory(vault, false);
    EXPECT_TRUE(vaultfiles::openRegular(directory.fd(), "plain").valid());
    // The refusals fall into two kinds: a name that is absent or a symbolic link gives
    // invalidFormat, while a folder or a file with two names gives unsafePath.
    const std::pair<const char*, Kind> table[] = {
        {"missing", Kind::invalidFormat},
        {"symlink", Kind::invalidFormat},
        {"linked", Kind::unsafePath},
        {"folder", Kind::unsafePath},
    };
    for (const auto& [name, kind] : table)
        EXPECT_EQ(vaultErrorOf([&] { vaultfiles::openRegular(directory.fd(), name); }), kind)
            << name;
}

TEST(VaultDirectory, ReadsExactlyAndNoticesMore) {
    TempDir temp;
    const std::string path = temp.createFile("data", "abcdef");
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::uint8_t buffer[8] = {};
    vaultfiles::readExactly(fd.get(), buffer, 5, Kind::damagedFile);
    // Five of six bytes are read, so one is left. The first question uses it up, which is why the
    // second gets the opposite answer: the call moves the file position.
    EXPECT_TRUE(vaultfiles::hasMoreBytes(fd.get()));
    EXPECT_FALSE(vaultfiles::hasMoreBytes(fd.get()));
    ::lseek(fd.get(), 0, SEEK_SET);
    // Seven bytes are asked of six. The error has the kind that the caller passed, so each caller
    // decides what a short read means.
    EXPECT_EQ(
        vaultErrorOf([&] { vaultfiles::readExactly(fd.get(), buffer, 7, Kind::sourceChanged); }),
        Kind::sourceChanged);
}

TEST(VaultDirectory, TemporariesVanishUnlessPublished) {
    TempDir temp;
    const std::string folder = temp.createFolder("out");
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    {
        auto named = vaultfiles::TemporaryFile::named(folderFd.get(), ".tmp-a");
        // An unnamed temporary has no directory entry until it is published, so the listing shows
        // .tmp-a alone.
        auto unnamed = vaultfiles::TemporaryFile::unnamedOr(folderFd.get(), ".tmp-b");
        EXPECT_TRUE(unnamed.isUnnamed()) << "ext4 and tmpfs have unnamed temporaries";
        EXPECT_EQ(test::namesIn(folder), std::vector<std::string>{".tmp-a"});
    }
    EXPECT_TRUE(test::namesIn(folder).empty());

    test::writeWhole(folder + "/taken", "old");
    for (bool unnamed : {true, false}) {
        auto file = unnamed ? vaultfiles::TemporaryFile::unnamedOr(folderFd.get(), ".tmp-c")
                            : vaultfiles::TemporaryFile::named(folderFd.get(), ".tmp-c");
        vaultfiles::writeAll(file.fd(), test::bytesOf("new"));
        // The result is an errno value, with 0 for success. A refused name leaves the old file
        // untouched and the temporary usable, so the same object can be published under another
        // name next.
        EXPECT_EQ(file.publishExclusive("taken"), EEXIST);
        EXPECT_EQ(test::readWhole(folder + "/taken"), "old");
        EXPECT_EQ(file.publishExclusive(unnamed ? "fresh-1" : "fresh-2"), 0);
    }
    // No .tmp-c is listed, so a named temporary does not stay behind under its old name after
    // publishing.
    EXPECT_EQ(test::namesIn(folder), (std::vector<std::string>{"fresh-1", "fresh-2", "taken"}));
    EXPECT_EQ(modeOf(folder + "/fresh-1"), 0600u);
    EXPECT_EQ(test::readWhole(folder + "/fresh-2"), "new");
}

} // namespace
} // namespace tamrel
