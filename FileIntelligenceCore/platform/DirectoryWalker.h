#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tamrel {

// One item met by the walk.
struct WalkEntry {
    std::string path;            // absolute path (root + "/" + components)
    std::string name;            // last component
    int depth = 0;               // 1 for the root's children
    struct stat info {};         // fstatat(..., AT_SYMLINK_NOFOLLOW)
    bool nameIsValidUtf8 = true; // false: the caller must skip the item and count it

    bool isDirectory() const { return S_ISDIR(info.st_mode); }
    bool isRegularFile() const { return S_ISREG(info.st_mode); }
    bool isSymlink() const { return S_ISLNK(info.st_mode); }
};

enum class WalkAction {
    proceed,      // go on; enter this item when it is a folder
    skipChildren, // go on, but do not enter this folder
    stop,         // end the walk now
};

struct WalkOptions {
    // Stay on the root's file system. Folders on other devices are reported but not entered,
    // except those listed in `allowedDevices`.
    bool sameFileSystem = false;
    std::vector<dev_t> allowedDevices;
};

// A pre-order walk over openat/fdopendir/fstatat that never follows symbolic links (links are
// reported as links), never enters special file systems (proc, sysfs, devpts, cgroup, debugfs,
// tracefs, securityfs, bpf, pstore, configfs, efivarfs, mqueue, hugetlbfs, fusectl, binfmt_misc,
// autofs) or a tmpfs mounted under /run, /dev or /sys. Entries of one folder come in name order
// (byte order) so results are stable. A folder that cannot be opened or read is reported to
// `onProblem` as "<path>: <reason>" and the walk goes on. The stop token is tested between
// entries; a stop throws Cancelled. The root itself is not reported; it must be a folder, else
// std::system_error is thrown.
void walkDirectory(const std::string& root, const WalkOptions& options,
                   const std::function<WalkAction(const WalkEntry&)>& onEntry,
                   const std::function<void(const std::string& problem)>& onProblem,
                   std::stop_token stop = {});

// True when `path` is on a special file system that walks never enter (see above).
bool isOnSpecialFileSystem(const std::string& path);

} // namespace tamrel
