#include "platform/MountProbe.h"

#include "common/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tamrel {

namespace {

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
};

} // namespace

std::shared_ptr<const MountProbe> systemMountProbe() {
    static const auto probe = std::make_shared<const SystemMountProbe>();
    return probe;
}

} // namespace tamrel
