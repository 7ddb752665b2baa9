#include "platform/DirectoryWalker.h"

#include "common/Cancelled.h"
#include "common/SystemError.h"
#include "common/Unicode.h"
#include "common/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tamrel {
namespace {

constexpr long kCgroup2Magic = 0x63677270;
constexpr long kTracefsMagic = 0x74726163;
constexpr long kBpfMagic = 0xcafe4a11;
constexpr long kBinfmtMagic = 0x42494e4d;
constexpr long kEfivarfsMagic = 0xde5e81e4;
constexpr long kConfigfsMagic = 0x62656570;
constexpr long kFusectlMagic = 0x65735543;
constexpr long kMqueueMagic = 0x19800202;

bool isSpecialType(long type) {
    switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case kCgroup2Magic:
    case DEBUGFS_MAGIC:
    case kTracefsMagic:
    case SECURITYFS_MAGIC:
    case kBpfMagic:
    case PSTOREFS_MAGIC:
    case kConfigfsMagic:
    case kEfivarfsMagic:
    case kMqueueMagic:
    case HUGETLBFS_MAGIC:
    case kFusectlMagic:
    case kBinfmtMagic:
    case AUTOFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool startsWithFolder(const std::string& path, const char* folder) {
    std::string prefix = folder;
    return path == prefix || path.starts_with(prefix + "/");
}

// Whether a folder of file system type `type` at `path` is special: a special file system, or a
// tmpfs that holds runtime state rather than files.
bool isSpecialFolder(long type, const std::string& path) {
    if (isSpecialType(type))
        return true;
    return type == TMPFS_MAGIC &&
           (startsWithFolder(path, "/run") || startsWithFolder(path, "/dev") ||
            startsWithFolder(path, "/sys"));
}

// The type of the file system the open folder is on; nothing when it cannot be told.
std::optional<long> fileSystemType(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return std::nullopt;
    return static_cast<long>(info.f_type);
}

bool isSpecialFolder(int fd, const std::string& path) {
    const std::optional<long> type = fileSystemType(fd);
    return type && isSpecialFolder(*type, path);
}

// Bytes of directory entries read at a time.
constexpr std::size_t kListingBuffer = 64 * 1024;

struct Walker {
    const WalkOptions& options;
    const std::function<WalkAction(const WalkEntry&)>& onEntry;
    const std::function<void(const std::string&)>& onProblem;
    std::stop_token stop;
    dev_t rootDevice = 0;
    bool stopped = false;
    // One buffer for every listing: a folder is listed whole before the walk goes below it.
    std::vector<char> listing = std::vector<char>(kListingBuffer);

    bool deviceAllowed(dev_t device) const {
        return device == rootDevice ||
               std::find(options.allowedDevices.begin(), options.allowedDevices.end(), device) !=
                   options.allowedDevices.end();
    }

    // The names of one folder: their bytes one after another, and views of them in name order.
    struct Names {
        std::string bytes;
        std::vector<std::string_view> sorted;
    };

    // The names in the open folder, sorted; problems reading it go to onProblem. Kept in one
    // string rather than one string each: a walk lists every folder it meets.
    Names namesIn(int fd, const std::string& path) {
        Names names;
        std::vector<std::pair<std::size_t, std::size_t>> spans; // offset and length in bytes
        for (;;) {
            const ssize_t got = ::getdents64(fd, listing.data(), listing.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                onProblem(path + ": " + errorText(errno));
                break;
            }
            if (got == 0)
                break;
            for (std::size_t offset = 0; offset < static_cast<std::size_t>(got);) {
                const auto* entry = reinterpret_cast<const dirent64*>(listing.data() + offset);
                offset += entry->d_reclen;
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..") {
                    spans.emplace_back(names.bytes.size(), name.size());
                    names.bytes.append(name);
                }
            }
        }
        names.sorted.reserve(spans.size());
        for (const auto& [offset, length] : spans)
            names.sorted.push_back(std::string_view(names.bytes).substr(offset, length));
        std::sort(names.sorted.begin(), names.sorted.end());
        return names;
    }

    // Walks the folder open at `fd` (owned), whose path is `path`, on a device of file system
    // type `type` (nothing when unknown).
    void walk(UniqueFd fd, const std::string& path, dev_t device, std::optional<long> type,
              int depth) {
        const Names names = namesIn(fd.get(), path);
        // One entry for the whole folder: its path and name keep their room from item to item.
        const std::string prefix = path == "/" ? path : path + "/";
        WalkEntry item;
        item.depth = depth;
        for (const std::string_view listed : names.sorted) {
            throwIfCancelled(stop);
            item.name.assign(listed);
            const std::string& name = item.name;
            item.path.assign(prefix).append(name);
            item.nameIsValidUtf8 = unicode::isValidUtf8(name);
            if (::fstatat(fd.get(), name.c_str(), &item.info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) // vanished since the listing: nothing to report
                    onProblem(item.path + ": " + errorText(errno));
                continue;
            }
            WalkAction action = onEntry(item);
            if (action == WalkAction::stop) {
                stopped = true;
                return;
            }
            if (action == WalkAction::skipChildren || !item.isDirectory() || !item.nameIsValidUtf8)
                continue;
            if (options.sameFileSystem && !deviceAllowed(item.info.st_dev))
                continue;
            UniqueFd child(
                ::openat(fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child) {
                onProblem(item.path + ": " + errorText(errno));
                continue;
            }
            // A folder on its parent's device is on the parent's file system: only one on
            // another device (a mount point) needs asking.
            const std::optional<long> childType =
                item.info.st_dev == device && type ? type : fileSystemType(child.get());
            if (childType && isSpecialFolder(*childType, item.path))
                continue;
            walk(std::move(child), item.path, item.info.st_dev, childType, depth + 1);
            if (stopped)
                return;
        }
    }
};

} // namespace

bool isOnSpecialFileSystem(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_PATH | O_CLOEXEC));
    return fd && isSpecialFolder(fd.get(), path);
}

void walkDirectory(const std::string& root, const WalkOptions& options,
                   const std::function<WalkAction(const WalkEntry&)>& onEntry,
                   const std::function<void(const std::string& problem)>& onProblem,
                   std::stop_token stop) {
    UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        throwErrno(root);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throwErrno(root);
    const std::optional<long> type = fileSystemType(fd.get());
    if (type && isSpecialFolder(*type, root))
        return;
    Walker walker{options, onEntry, onProblem, stop};
    walker.rootDevice = info.st_dev;
    std::string start =
        root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    walker.walk(std::move(fd), start, info.st_dev, type, 1);
}

} // namespace tamrel
