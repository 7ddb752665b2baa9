#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// One mount of the kernel's mount table as a process sees it (/proc/self/mountinfo).
struct MountInfoEntry {
    unsigned major = 0; // the file system's device number, as stat() reports it for its files
    unsigned minor = 0;
    std::string root;       // the folder of the file system that is mounted ("/" for all of it)
    std::string mountPoint; // where it is mounted
    std::string type;       // "ext4", "nfs4", "fuse.sshfs", "tmpfs"…
    std::string source;     // "/dev/sdb1", "server:/export", "tmpfs"…
    bool operator==(const MountInfoEntry&) const = default;
};

// The mounts `text` lists, in the format of /proc/<pid>/mountinfo, with their escapes undone. A
// line that does not have that format is left out.
std::vector<MountInfoEntry> parseMountInfo(std::string_view text);

// The mount that holds `folder` (absolute, links resolved) among the mounts of the file system
// with device number major:minor: the one mounted deepest at or above the folder, else the first
// mount of that file system. Null when no mount has that device number.
const MountInfoEntry* mountHolding(const std::vector<MountInfoEntry>& mounts, unsigned major,
                                   unsigned minor, std::string_view folder);

// Undoes the octal escapes of a mount table field ("\040" for a space): exactly three octal
// digits of a byte's value. Anything else ("\", "\8", "\9xx", "\777") stays as written.
std::string unescapeMountField(std::string_view field);

} // namespace tamrel
