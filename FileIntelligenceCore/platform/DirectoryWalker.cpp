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
#include <sys/statfs.h>
#include <unistd.h>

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

// A folder on a special file system, or a tmpfs that holds runtime state rather than files.
bool isSpecialFolder(int fd, const std::string& path) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    auto type = static_cast<long>(info.f_type);
    if (isSpecialType(type))
        return true;
    return type == TMPFS_MAGIC &&
           (startsWithFolder(path, "/run") || startsWithFolder(path, "/dev") ||
            startsWithFolder(path, "/sys"));
}

struct Walker {
    const WalkOptions& options;
    const std::function<WalkAction(const WalkEntry&)>& onEntry;
    const std::function<void(const std::string&)>& onProblem;
    std::stop_token stop;
    dev_t rootDevice = 0;
    bool stopped = false;

    bool deviceAllowed(dev_t device) const {
        return device == rootDevice ||
               std::find(options.allowedDevices.begin(), options.allowedDevices.end(), device) !=
                   options.allowedDevices.end();
    }

    // Walks the folder open at `dirFd` (owned), whose path is `path`.
    void walk(UniqueFd dirFd, const std::string& path, int depth) {
        DIR* stream = ::fdopendir(dirFd.get());
        if (!stream) {
            onProblem(path + ": " + errorText(errno));
            return;
        }
        dirFd.release();
        std::unique_ptr<DIR, int (*)(DIR*)> dir(stream, &::closedir);
        std::vector<std::string> names;
        for (;;) {
            errno = 0;
            dirent* entry = ::readdir(stream);
            if (!entry) {
                if (errno != 0)
                    onProblem(path + ": " + errorText(errno));
                break;
            }
            std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            names.emplace_back(name);
        }
        std::sort(names.begin(), names.end());

        const int fd = ::dirfd(stream);
        for (const std::string& name : names) {
            throwIfCancelled(stop);
            WalkEntry item;
            item.path = path == "/" ? "/" + name : path + "/" + name;
            item.name = name;
            item.depth = depth;
            item.nameIsValidUtf8 = unicode::isValidUtf8(name);
            if (::fstatat(fd, name.c_str(), &item.info, AT_SYMLINK_NOFOLLOW) != 0) {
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
                ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child) {
                onProblem(item.path + ": " + errorText(errno));
                continue;
            }
            if (isSpecialFolder(child.get(), item.path))
                continue;
            walk(std::move(child), item.path, depth + 1);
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
    if (isSpecialFolder(fd.get(), root))
        return;
    Walker walker{options, onEntry, onProblem, stop};
    walker.rootDevice = info.st_dev;
    std::string start =
        root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    walker.walk(std::move(fd), start, 1);
}

} // namespace tamrel
