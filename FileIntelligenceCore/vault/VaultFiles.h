#pragma once

#include "common/UniqueFd.h"
#include "vault/VaultError.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Descriptor-relative file access inside the vault directory. Every descriptor is close-on-exec
// and nothing follows a symbolic link. Failures are VaultErrors.
namespace tamrel::vaultfiles {

// The vault directory held open, with the exclusive ".vault-lock" advisory lock taken, for the
// length of one store operation. Construction checks, in order: the directory opens without
// following a link (else unsafePath), belongs to the process's user (else unsafePath), gets mode
// 0700 (else io); a lock file that is not a regular file is kept aside (it holds no data) as
// ".vault-lock-damaged", then ".vault-lock-damaged-2", …; the lock file opens or is created 0600
// without following a link and is a regular file (else unsafePath); the lock is free (else busy,
// without waiting, whatever other names the file has); once locked, it is still the file the
// vault names, with one name (one with a second name is kept aside, and the lock taken again on
// a new one; else unsafePath). With `create`, a missing directory and its parents are made first
// (mode 0700; that failure passes through as std::system_error). Destruction unlocks and closes
// everything.
class LockedDirectory {
public:
    // `beforeLock` runs after the lock file is opened, just before each try to lock it (tests
    // replace the file there).
    LockedDirectory(const std::string& path, bool create,
                    const std::function<void()>& beforeLock = {});
    ~LockedDirectory();
    LockedDirectory(const LockedDirectory&) = delete;
    LockedDirectory& operator=(const LockedDirectory&) = delete;

    int fd() const { return directory_.get(); }

private:
    UniqueFd directory_;
    UniqueFd lock_;
};

// True when the directory holds nothing but ".", ".." and ".vault-lock" and lock files kept aside
// (other hidden names count).
bool directoryHasNoData(int directoryFd);

// Removes what a store operation that was killed left in the vault directory: the partial item
// file of an import (".import-<UUID>") and the temporary manifest of a manifest write
// (".metadata-<UUID>"), regular files only. Only with the directory's lock held: every import and
// manifest write holds it for its whole length, so none of those files is another operation's
// work in progress. What cannot be removed stays until the next time.
void removeInterruptedWork(int directoryFd);

// The ids (upper case) of what the vault directory holds under an item file's name: an id in lower
// case followed by ".tvault" (what it is, a file or not, is not looked at). Nothing when the
// directory cannot be read.
std::vector<std::string> itemFileIds(int directoryFd);

// Opens a file of the vault read-only. Missing or a symbolic link: invalidFormat. Not a regular
// file with exactly one link: unsafePath.
UniqueFd openRegular(int directoryFd, const std::string& name);

// Reads exactly `count` bytes, repeating interrupted reads. A read error: io; the end of the file
// before `count` bytes: a VaultError of kind `atEnd` (what an early end means depends on the file).
void readExactly(int fd, std::uint8_t* out, std::size_t count, VaultError::Kind atEnd);

// After a reader took everything a file should hold: true when at least one more byte follows.
bool hasMoreBytes(int fd);

// Writes the whole buffer, repeating interrupted writes; a failure or a write of 0 bytes: io.
void writeAll(int fd, std::span<const std::uint8_t> bytes);

// Asks the kernel to start writing the given range of `fd` to disk now, without waiting, so the
// final fsync of a large file finds little left to do. Best effort: failures are ignored.
void startWriteback(int fd, std::uint64_t offset, std::uint64_t length);

// A file being written before it takes its final name in the same directory. Either named
// (created exclusively 0600 under a fresh name) or, where the file system allows it, unnamed
// (O_TMPFILE: it has no name at all until it is published, so an interrupted writer leaves
// nothing behind). Unless published, it is closed and its name removed on destruction.
class TemporaryFile {
public:
    // Named temporary; a failure: io.
    static TemporaryFile named(int directoryFd, std::string name);
    // Unnamed temporary, or a named one under `fallbackName` where the file system has none.
    static TemporaryFile unnamedOr(int directoryFd, std::string fallbackName);

    TemporaryFile(TemporaryFile&&) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile();

    int fd() const { return fd_.get(); }
    bool isUnnamed() const { return name_.empty(); }

    // fsync; failure: io.
    void sync();

    // Gives the file `finalName` in its directory without ever replacing an existing name.
    // Returns 0 or the errno of the failure (EEXIST when the name is taken).
    int publishExclusive(const std::string& finalName);

    // Renames a named temporary over `finalName` (the manifest); failure: io.
    void publishReplacing(const std::string& finalName);

private:
    TemporaryFile(int directoryFd, UniqueFd fd, std::string name);

    int directoryFd_;
    UniqueFd fd_;
    std::string name_;
    bool published_ = false;
};

} // namespace tamrel::vaultfiles
