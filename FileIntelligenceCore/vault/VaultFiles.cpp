#include "vault/VaultFiles.h"

#include "common/AtomicFile.h"
#include "common/Encoding.h"
#include "common/SystemError.h"
#include "platform/NoReplaceRename.h"
#include "vault/VaultFormat.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tamrel::vaultfiles {
namespace {

using Kind = VaultError::Kind;

[[noreturn]] void fail(Kind kind) {
    throw VaultError(kind);
}
[[noreturn]] void failErrno() {
    throw VaultError::ioErrno(errno);
}

// Damaged lock files kept aside in the vault directory are named after the lock file.
constexpr std::string_view kDamagedLockPrefix = ".vault-lock-damaged";

// Tries for the lock file that the vault names until it is the one locked.
constexpr int kLockRounds = 4;

// The lock file holds no data: what stands at its name is kept aside under a name of its own (a
// link itself, never followed), so a new lock file can be made. What cannot be moved is left for
// the lock's own checks to refuse.
void keepLockAside(int directoryFd) {
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string aside =
            std::string(kDamagedLockPrefix) + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        try {
            renameNoReplaceAt(directoryFd, vaultformat::kLockName, directoryFd, aside);
            return;
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::file_exists)
                return;
        }
    }
}

} // namespace

LockedDirectory::LockedDirectory(const std::string& path, bool create,
                                 const std::function<void()>& beforeLock) {
    using Cause = VaultError::Cause;
    const auto refuse = [&path](Cause cause, std::string detail = {}) {
        throw VaultError(Kind::unsafePath, cause, detail.empty() ? path : path + ": " + detail);
    };
    if (path.empty() || path.front() != '/')
        refuse(Cause::storageNotAFolder);
    if (create) {
        struct stat existing {};
        if (::stat(path.c_str(), &existing) != 0)
            createDirectories(path, 0700);
    }
    directory_.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory_) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR)
            refuse(Cause::storageNotAFolder);
        if (error == ENOENT)
            refuse(Cause::storageMissing);
        refuse(Cause::storageUnopenable, errorText(error));
    }
    struct stat status {};
    if (::fstat(directory_.get(), &status) != 0)
        refuse(Cause::storageUnopenable, errorText(errno));
    if (status.st_uid != ::getuid())
        refuse(Cause::storageOwner);
    if (::fchmod(directory_.get(), 0700) != 0)
        failErrno();
    for (int round = 0; round < kLockRounds; ++round) {
        // A folder, link or pipe there is nobody's lock: never opened, never followed.
        struct stat seen {};
        if (::fstatat(directory_.get(), vaultformat::kLockName, &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(seen.st_mode))
            keepLockAside(directory_.get());
        lock_.reset(::openat(directory_.get(), vaultformat::kLockName,
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!lock_)
            refuse(Cause::lockFile);
        if (::fstat(lock_.get(), &status) != 0 || !S_ISREG(status.st_mode))
            refuse(Cause::lockFile);
        if (beforeLock)
            beforeLock();
        // flock belongs to the open file description: a second store in this process, or another
        // process, is refused at once rather than queued, whatever other names its file has.
        if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0)
            fail(Kind::busy);
        struct stat named {};
        if (::fstatat(directory_.get(), vaultformat::kLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == status.st_dev && named.st_ino == status.st_ino) {
            if (named.st_nlink == 1)
                return;
            // A second name (a backup made with links): nobody else holds this file now, so it
            // is kept aside with its other names, and a new one made.
            keepLockAside(directory_.get());
        }
        // The vault names another lock file now, or none: the one locked is let go, and that one
        // tried.
        lock_.reset();
    }
    refuse(Cause::lockFile);
}

LockedDirectory::~LockedDirectory() {
    if (lock_)
        ::flock(lock_.get(), LOCK_UN);
}

bool directoryHasNoData(int directoryFd) {
    UniqueFd duplicate(::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0));
    if (!duplicate)
        failErrno();
    DIR* stream = ::fdopendir(duplicate.get());
    if (!stream)
        failErrno();
    duplicate.release(); // now owned by the stream
    ::rewinddir(stream); // the duplicate shares its offset with the directory descriptor
    bool empty = true;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || name == vaultformat::kLockName ||
            name.starts_with(kDamagedLockPrefix))
            continue;
        empty = false;
        break;
    }
    ::closedir(stream);
    return empty;
}

void removeInterruptedWork(int directoryFd) {
    UniqueFd duplicate(::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0));
    if (!duplicate)
        return;
    DIR* stream = ::fdopendir(duplicate.get());
    if (!stream)
        return;
    duplicate.release(); // now owned by the stream
    ::rewinddir(stream); // the duplicate shares its offset with the directory descriptor
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        for (const std::string_view prefix :
             {vaultformat::kImportPrefix, vaultformat::kMetadataPrefix})
            if (name.starts_with(prefix) && canonicalUuid(name.substr(prefix.size())))
                leftovers.emplace_back(name);
    }
    ::closedir(stream);
    for (const std::string& name : leftovers) {
        struct stat status {};
        if (::fstatat(directoryFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            ::unlinkat(directoryFd, name.c_str(), 0);
    }
}

std::vector<std::string> itemFileIds(int directoryFd) {
    UniqueFd duplicate(::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0));
    if (!duplicate)
        return {};
    DIR* stream = ::fdopendir(duplicate.get());
    if (!stream)
        return {};
    duplicate.release(); // now owned by the stream
    ::rewinddir(stream); // the duplicate shares its offset with the directory descriptor
    const std::string_view suffix = vaultformat::kItemSuffix;
    std::vector<std::string> ids;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (!name.ends_with(suffix))
            continue;
        const auto id = canonicalUuid(name.substr(0, name.size() - suffix.size()));
        if (id && vaultformat::itemFileName(*id) == name)
            ids.push_back(*id);
    }
    ::closedir(stream);
    return ids;
}

UniqueFd openRegular(int directoryFd, const std::string& name) {
    UniqueFd fd(
        ::openat(directoryFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        fail(Kind::invalidFormat);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1)
        throw VaultError(Kind::unsafePath, name == vaultformat::kManifestName
                                               ? VaultError::Cause::manifestFile
                                               : VaultError::Cause::itemFile);
    return fd;
}

void readExactly(int fd, std::uint8_t* out, std::size_t count, VaultError::Kind atEnd) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, out + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failErrno();
        }
        if (got == 0)
            fail(atEnd);
        done += static_cast<std::size_t>(got);
    }
}

bool hasMoreBytes(int fd) {
    std::uint8_t byte = 0;
    for (;;) {
        const ssize_t got = ::read(fd, &byte, 1);
        if (got >= 0)
            return got > 0;
        if (errno != EINTR)
            failErrno();
    }
}

void writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            failErrno();
        }
        if (wrote == 0)
            failErrno();
        done += static_cast<std::size_t>(wrote);
    }
}

void startWriteback(int fd, std::uint64_t offset, std::uint64_t length) {
    ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                      SYNC_FILE_RANGE_WRITE);
}

TemporaryFile::TemporaryFile(int directoryFd, UniqueFd fd, std::string name)
    : directoryFd_(directoryFd), fd_(std::move(fd)), name_(std::move(name)) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : directoryFd_(other.directoryFd_), fd_(std::move(other.fd_)), name_(std::move(other.name_)),
      published_(std::exchange(other.published_, true)) {}

TemporaryFile TemporaryFile::named(int directoryFd, std::string name) {
    UniqueFd fd(::openat(directoryFd, name.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        failErrno();
    return TemporaryFile(directoryFd, std::move(fd), std::move(name));
}

TemporaryFile TemporaryFile::unnamedOr(int directoryFd, std::string fallbackName) {
    // Publishing an unnamed file links it through /proc; without /proc it cannot get a name.
    if (::access("/proc/self/fd", X_OK) == 0) {
        UniqueFd fd(::openat(directoryFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (fd)
            return TemporaryFile(directoryFd, std::move(fd), {});
        // EOPNOTSUPP, EISDIR or EINVAL: the file system has no unnamed files; any other failure
        // is reported by the named attempt below in the same way.
    }
    return named(directoryFd, std::move(fallbackName));
}

TemporaryFile::~TemporaryFile() {
    fd_.reset();
    if (!published_ && !name_.empty())
        ::unlinkat(directoryFd_, name_.c_str(), 0);
}

void TemporaryFile::sync() {
    if (::fsync(fd_.get()) != 0)
        failErrno();
}

int TemporaryFile::publishExclusive(const std::string& finalName) {
    if (isUnnamed()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        // linkat never replaces: an existing name fails with EEXIST.
        if (::linkat(AT_FDCWD, self.c_str(), directoryFd_, finalName.c_str(), AT_SYMLINK_FOLLOW) !=
            0)
            return errno;
        published_ = true;
        return 0;
    }
    try {
        renameNoReplaceAt(directoryFd_, name_, directoryFd_, finalName);
    } catch (const std::system_error& error) {
        return error.code().value() != 0 ? error.code().value() : EIO;
    }
    published_ = true;
    return 0;
}

void TemporaryFile::publishReplacing(const std::string& finalName) {
    if (::renameat(directoryFd_, name_.c_str(), directoryFd_, finalName.c_str()) != 0)
        failErrno();
    published_ = true;
}

} // namespace tamrel::vaultfiles
