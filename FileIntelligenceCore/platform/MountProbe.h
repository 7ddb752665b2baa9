#pragma once

#include <memory>
#include <string>

namespace tamrel {

// Tells whether a file system is mounted at a folder. The indexer asks it to notice a disk that
// was taken away from under a connected folder; tests give it a probe of their own.
class MountProbe {
public:
    virtual ~MountProbe() = default;

    // True when a file system is mounted at `folder` now (the folder is the root of a mount);
    // false for an ordinary folder and for a path that cannot be examined.
    virtual bool isMountPoint(const std::string& folder) const = 0;
};

// The probe of this machine: the kernel's mount-root attribute where it reports one (statx), else
// a device that differs from the parent folder's.
std::shared_ptr<const MountProbe> systemMountProbe();

} // namespace tamrel
