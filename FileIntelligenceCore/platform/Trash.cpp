#include "platform/Trash.h"

#include "common/AtomicFile.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "common/UniqueFd.h"
#include "platform/NoReplaceRename.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>

namespace tamrel::trash {

namespace {

// The longest name given to an item in the Trash, so that "<name>.trashinfo" still fits NAME_MAX.
constexpr std::size_t kMaximumNameBytes = 255 - std::char_traits<char>::length(".trashinfo");
constexpr int kMaximumNameAttempts = 10000;

// The mount an item lies on. Two items can be renamed into each other's folders only when they
// share it; the mount id tells bind mounts of one device apart, the device number serves where
// the kernel gives no mount id.
struct MountIdentity {
    dev_t device = 0;
    std::optional<std::uint64_t> mountId;

    bool sameAs(const MountIdentity& other) const {
        if (mountId && other.mountId)
            return *mountId == other.mountId;
        return device == other.device;
    }
};

std::optional<MountIdentity> mountOf(const std::string& path, bool followLastLink) {
    struct statx info {};
    unsigned mask = STATX_TYPE;
#ifdef STATX_MNT_ID
    mask |= STATX_MNT_ID;
#endif
    int flags = followLastLink ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(AT_FDCWD, path.c_str(), flags, mask, &info) != 0)
        return std::nullopt;
    MountIdentity identity;
    identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
#ifdef STATX_MNT_ID
    if (info.stx_mask & STATX_MNT_ID)
        identity.mountId = info.stx_mnt_id;
#endif
    return identity;
}

// The mount of the longest existing prefix of `path`: where a folder created there would lie.
std::optional<MountIdentity> mountOfExistingPrefix(std::string path) {
    for (;;) {
        if (auto mount = mountOf(path, true))
            return mount;
        if (path == "/")
            return std::nullopt;
        path = paths::parent(path);
    }
}

// The highest folder above `path` that is still on the item's mount.
std::string topDirectoryOf(const std::string& path, const MountIdentity& mount) {
    std::string top = paths::parent(path);
    while (top != "/") {
        std::string above = paths::parent(top);
        auto aboveMount = mountOf(above, true);
        if (!aboveMount || !aboveMount->sameAs(mount))
            break;
        top = above;
    }
    return top;
}

// Creates `folder` (0700) when missing; true when it is then a real folder owned by this user.
bool ensureOwnedFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid();
}

struct TrashLocation {
    std::string folder;
    std::optional<std::string> topdir; // set for a mount's own trash: Path is then relative
};

TrashLocation locate(const std::string& path) {
    auto itemMount = mountOf(path, false);
    if (!itemMount)
        throwErrno(path);
    std::string homeTrash = paths::standardize(paths::join(paths::xdgDataHome(), "Trash"));
    auto homeMount = mountOfExistingPrefix(homeTrash);
    if (homeMount && homeMount->sameAs(*itemMount)) {
        createDirectories(homeTrash, 0700);
        return {homeTrash, std::nullopt};
    }
    std::string topdir = topDirectoryOf(path, *itemMount);
    if (auto folder = topDirectoryTrash(topdir)) {
        auto trashMount = mountOf(*folder, false);
        if (trashMount && trashMount->sameAs(*itemMount))
            return {*folder, topdir};
    }
    throw TrashUnavailable(path);
}

// Opens (creating 0700 when missing) a subfolder of an open trash folder, never through a link.
UniqueFd openSubfolder(int parent, const std::string& parentPath, const char* name) {
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        throwErrno(paths::join(parentPath, name));
    UniqueFd fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        throwErrno(paths::join(parentPath, name));
    return fd;
}

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 sequence.
std::string truncatedUtf8(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The attempt-th name for `name` in the Trash: "report.pdf", then "report 2.pdf", "report 3.pdf"…
// always short enough for its info file.
std::string candidateName(const std::string& name, int attempt) {
    const std::string extension = paths::extension(name);
    std::string suffix;
    if (!extension.empty() && extension.size() <= 32)
        suffix.append(".").append(extension);
    std::string stem = name.substr(0, name.size() - suffix.size());
    std::string number;
    if (attempt > 1)
        number.append(" ").append(std::to_string(attempt));
    if (stem.size() + number.size() + suffix.size() > kMaximumNameBytes)
        stem = truncatedUtf8(stem, kMaximumNameBytes - number.size() - suffix.size());
    return stem + number + suffix;
}

std::string localDeletionDate(Date date) {
    std::time_t seconds = static_cast<std::time_t>(std::floor(date));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string infoContents(const std::string& path, const TrashLocation& location, Date date) {
    std::string recorded = path;
    if (location.topdir) {
        std::string prefix = paths::rootPrefix(*location.topdir);
        if (recorded.starts_with(prefix))
            recorded = recorded.substr(prefix.size());
    }
    return "[Trash Info]\nPath=" + encodeInfoPath(recorded) +
           "\nDeletionDate=" + localDeletionDate(date) + "\n";
}

// Links an unnamed info file holding `contents` (written and synced) to info/<name>.trashinfo,
// never replacing one, so the name holds the whole of it from its first moment. False when the
// name is taken; nothing when the file system has no unnamed files.
std::optional<bool> reserveWholeInfo(int infoFolder, const std::string& infoPath,
                                     const std::string& infoName, const std::string& contents) {
    // An unnamed file gets its name through /proc.
    if (::access("/proc/self/fd", X_OK) != 0)
        return std::nullopt;
    UniqueFd fd(::openat(infoFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return std::nullopt;
        throwErrno(infoPath);
    }
    writeAll(fd.get(), contents, infoPath);
    if (::fsync(fd.get()) != 0)
        throwErrno(infoPath);
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    if (::linkat(AT_FDCWD, self.c_str(), infoFolder, infoName.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throwErrno(infoPath);
}

// Creates info/<name>.trashinfo with `contents`, synced: whole where the file system allows,
// else exclusively and then written. False when the name is taken.
bool reserveInfo(int infoFolder, const std::string& infoPath, const std::string& infoName,
                 const std::string& contents) {
    if (const std::optional<bool> reserved =
            reserveWholeInfo(infoFolder, infoPath, infoName, contents))
        return *reserved;
    UniqueFd fd(::openat(infoFolder, infoName.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        if (errno == EEXIST)
            return false;
        throwErrno(infoPath);
    }
    try {
        writeAll(fd.get(), contents, infoPath);
        // Synced so that a crash after the move never leaves an empty info file behind.
        if (::fsync(fd.get()) != 0)
            throwErrno(infoPath);
    } catch (...) {
        ::unlinkat(infoFolder, infoName.c_str(), 0);
        throw;
    }
    return true;
}

} // namespace

TrashUnavailable::TrashUnavailable(const std::string& path)
    : std::runtime_error("No Trash is available on the disk that holds " + path +
                         ". Nothing was moved.") {}

std::string encodeInfoPath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                    (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                    byte == '~' || byte == '/';
        if (keep) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        }
    }
    return encoded;
}

std::optional<std::string> topDirectoryTrash(const std::string& topdir) {
    const std::string uid = std::to_string(::getuid());
    const std::string shared = paths::join(topdir, ".Trash");
    struct stat info {};
    if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        std::string own = paths::join(shared, uid);
        if (ensureOwnedFolder(own))
            return own;
    }
    std::string own = paths::join(topdir, ".Trash-" + uid);
    if (ensureOwnedFolder(own))
        return own;
    return std::nullopt;
}

std::string trashDirectoryFor(const std::string& path) {
    return locate(paths::standardize(path)).folder;
}

TrashedItem moveToTrash(const std::string& path, const MoveOptions& options) {
    const std::string source = paths::standardize(path);
    const std::string name = paths::lastComponent(source);
    if (source == "/" || name.empty())
        throwSystemError(source, EINVAL);
    const TrashLocation location = locate(source);

    // A mount's own trash was checked not to be a link; the home trash may be one.
    const int noFollow = location.topdir ? O_NOFOLLOW : 0;
    UniqueFd trashFolder(
        ::open(location.folder.c_str(), O_RDONLY | O_DIRECTORY | noFollow | O_CLOEXEC));
    if (!trashFolder)
        throwErrno(location.folder);
    if (location.topdir) {
        // Checked by path before it was opened: make sure the folder opened is still the
        // user's own, so a swap in between cannot send the item into someone else's folder.
        struct stat opened {};
        if (::fstat(trashFolder.get(), &opened) != 0)
            throwErrno(location.folder);
        if (!S_ISDIR(opened.st_mode) || opened.st_uid != ::getuid())
            throw TrashUnavailable(source);
    }
    const std::string filesPath = paths::join(location.folder, "files");
    const std::string infoPath = paths::join(location.folder, "info");
    UniqueFd files = openSubfolder(trashFolder.get(), location.folder, "files");
    UniqueFd info = openSubfolder(trashFolder.get(), location.folder, "info");

    const std::string contents =
        infoContents(source, location, options.deletionDate.value_or(currentDate()));
    for (int attempt = 1; attempt <= kMaximumNameAttempts; ++attempt) {
        const std::string trashName = candidateName(name, attempt);
        const std::string infoName = trashName + ".trashinfo";
        struct stat taken {};
        if (::fstatat(info.get(), infoName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0 ||
            ::fstatat(files.get(), trashName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        TrashedItem item{source, paths::join(filesPath, trashName),
                         paths::join(infoPath, infoName)};
        if (options.beforeReserve)
            options.beforeReserve(item, contents);
        if (!reserveInfo(info.get(), item.infoPath, infoName, contents))
            continue;
        try {
            if (options.beforeMove)
                options.beforeMove(item);
            renameNoReplaceAt(AT_FDCWD, source, files.get(), trashName);
            return item;
        } catch (const std::system_error& error) {
            ::unlinkat(info.get(), infoName.c_str(), 0);
            // Something already lies under that name in files/: try the next name.
            if (error.code() == std::errc::file_exists)
                continue;
            throw;
        } catch (...) {
            ::unlinkat(info.get(), infoName.c_str(), 0);
            throw;
        }
    }
    throwSystemError(source, EEXIST);
}

void restoreFromTrash(const std::string& trashedPath, const std::string& originalPath) {
    renameNoReplace(trashedPath, originalPath);
    // The item is back; a leftover info file would only list a ghost in the Trash.
    forgetInfoWithoutItem(trashedPath);
}

namespace {

// The info file of `trashedPath` when that lies in a trash's files/ folder and nothing is there.
std::optional<std::string> infoWithoutItem(const std::string& trashedPath) {
    const std::string filesFolder = paths::parent(trashedPath);
    if (paths::lastComponent(filesFolder) != "files")
        return std::nullopt;
    struct stat item {};
    if (::lstat(trashedPath.c_str(), &item) == 0 || errno != ENOENT)
        return std::nullopt;
    return paths::join(paths::join(paths::parent(filesFolder), "info"),
                       paths::lastComponent(trashedPath) + ".trashinfo");
}

} // namespace

void forgetInfoWithoutItem(const std::string& trashedPath) {
    if (const std::optional<std::string> info = infoWithoutItem(trashedPath))
        ::unlink(info->c_str());
}

void forgetReservation(const std::string& trashedPath, const std::string& info) {
    const std::optional<std::string> infoPath = infoWithoutItem(trashedPath);
    if (!infoPath)
        return;
    // Read without following a link, and no more than the text it must hold.
    const UniqueFd fd(::open(infoPath->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) != info.size())
        return;
    std::string held(info.size() + 1, '\0');
    std::size_t got = 0;
    while (got < held.size()) {
        const ssize_t read = ::read(fd.get(), held.data() + got, held.size() - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    held.resize(got);
    if (held == info)
        ::unlink(infoPath->c_str());
}

} // namespace tamrel::trash
