#include "platform/MountProbe.h"

#include "common/Paths.h"
#include "platform/MountInfo.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace tamrel {

namespace {

constexpr const char* kMountTable = "/proc/self/mountinfo";
constexpr const char* kDisksByUuid = "/dev/disk/by-uuid";

// The UUID udev names the block device `device` by, if any.
std::optional<std::string> uuidOfDisk(dev_t device) {
    DIR* folder = ::opendir(kDisksByUuid);
    if (folder == nullptr)
        return std::nullopt;
    std::optional<std::string> uuid;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat disk {};
        if (::fstatat(::dirfd(folder), entry->d_name, &disk, 0) == 0 && S_ISBLK(disk.st_mode) &&
            disk.st_rdev == device) {
            uuid = entry->d_name;
            break;
        }
    }
    ::closedir(folder);
    return uuid;
}

// The block device a mount's source names, if it is one.
std::optional<dev_t> blockDeviceOf(const std::string& source) {
    struct stat device {};
    if (!source.starts_with("/dev/") || ::stat(source.c_str(), &device) != 0 ||
        !S_ISBLK(device.st_mode))
        return std::nullopt;
    return device.st_rdev;
}

class SystemMountProbe final : public MountProbe {
public:
    bool isMountPoint(const std::string& folder) const override {
        struct statx own {};
        if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &own) != 0)
            return false;
        if (own.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
            return (own.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        // Older kernels: a mount shows as a change of device between the folder and its parent.
        struct stat self {
        }, above{};
        if (::lstat(folder.c_str(), &self) != 0 ||
            ::stat(paths::parent(folder).c_str(), &above) != 0)
            return false;
        return self.st_dev != above.st_dev || self.st_ino == above.st_ino;
    }

    std::string fileSystemIdentity(const std::string& folder) const override {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0)
            return {};
        // Without /proc the table is empty: what statfs and stat tell serves.
        std::ostringstream table;
        table << std::ifstream(kMountTable).rdbuf();
        const std::vector<MountInfoEntry> mounts = parseMountInfo(table.view());
        if (const MountInfoEntry* mount =
                mountHolding(mounts, ::major(info.st_dev), ::minor(info.st_dev),
                             paths::resolveSymlinks(folder))) {
            // A file system may report a device number of its own (btrfs), so the disk is also
            // looked up by the device its source names.
            const std::optional<dev_t> disk = blockDeviceOf(mount->source);
            if (auto uuid = uuidOfDisk(disk.value_or(info.st_dev)))
                return "uuid:" + *uuid;
            if (!disk)
                return "mount:" + mount->type + ":" + mount->source;
        }
        struct statfs fileSystem {};
        if (::statfs(folder.c_str(), &fileSystem) == 0) {
            std::uint32_t halves[2] = {};
            static_assert(sizeof halves == sizeof fileSystem.f_fsid);
            std::memcpy(halves, &fileSystem.f_fsid, sizeof halves);
            if (halves[0] != 0 || halves[1] != 0) {
                char text[32];
                std::snprintf(text, sizeof text, "fsid:%08" PRIx32 "%08" PRIx32, halves[0],
                              halves[1]);
                return text;
            }
        }
        return "device:" + std::to_string(::major(info.st_dev)) + ":" +
               std::to_string(::minor(info.st_dev));
    }
};

} // namespace

std::shared_ptr<const MountProbe> systemMountProbe() {
    static const auto probe = std::make_shared<const SystemMountProbe>();
    return probe;
}

} // namespace tamrel
