#pragma once

#include <memory>
#include <string>

namespace tamrel {

// Tells where file systems are mounted and which file system a folder lies on. The indexer asks
// it to notice a disk that was taken away from under a connected folder, or another one put in
// its place; tests give it a probe of their own.
class MountProbe {
public:
    virtual ~MountProbe() = default;

    // True when a file system is mounted at `folder` now (the folder is the root of a mount);
    // false for an ordinary folder and for a path that cannot be examined.
    virtual bool isMountPoint(const std::string& folder) const = 0;

    // A name of the file system `folder` lies on that stays the same from one mount of it to the
    // next, whatever device the disk is plugged in as; empty when the folder cannot be examined.
    virtual std::string fileSystemIdentity(const std::string& folder) const = 0;
};

// The probe of this machine. A mount point: the kernel's mount-root attribute where it reports
// one (statx), else a device that differs from the parent folder's. A file system's identity: the
// UUID of its disk (/dev/disk/by-uuid); without a disk of its own (a network share, FUSE, memory),
// its type and source; else the identity the kernel gives it (statfs), else its device number.
std::shared_ptr<const MountProbe> systemMountProbe();

} // namespace tamrel
