/*
 * Follows mount information from text to the mount that holds a folder. parseMountInfo turns lines
 * into entries, and mountHolding chooses among them by device number and folder and returns a
 * pointer into the vector it was given. Both work on literal tables here, so their results do not
 * depend on the machine. The last test asks the machine's own probe and therefore compares its
 * answers with one another, not with fixed text.
 */
#include "platform/MountInfo.h"

#include "platform/MountProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tamrel;

namespace {

MountInfoEntry mountEntry(unsigned major, unsigned minor, std::string root, std::string mountPoint,
                          std::string type, std::string source) {
    return {
        major, minor, std::move(root), std::move(mountPoint), std::move(type), std::move(source)};
}

} // namespace

TEST(MountInfo, LinesGiveTheirDeviceFoldersTypeAndSource) {
    struct Case {
        const char* name;
        std::string line;
        // Empty where the line must be dropped without an error.
        std::vector<MountInfoEntry> expected;
    };
    // The number of optional fields before the lone "-" varies, so type and source have to be
    // found from that separator and not by counting from the start. Escapes are a backslash and
    // three octal digits: \040 is 32, a space, \011 a tab and \134 a backslash.
    const std::vector<Case> cases = {
        {"a disk",
         "36 35 8:17 / /media/me/USB rw,nosuid shared:1 - vfat /dev/sdb1 rw,fmask=0022",
         {mountEntry(8, 17, "/", "/media/me/USB", "vfat", "/dev/sdb1")}},
        {"no optional fields",
         "40 22 0:45 / /mnt/share rw,relatime - nfs4 server:/export rw,vers=4.2",
         {mountEntry(0, 45, "/", "/mnt/share", "nfs4", "server:/export")}},
        {"several optional fields",
         "41 22 0:46 / /mnt/t rw shared:5 master:2 propagate_from:1 - tmpfs tmpfs rw",
         {mountEntry(0, 46, "/", "/mnt/t", "tmpfs", "tmpfs")}},
        {"escaped spaces, tabs and backslashes",
         "42 22 0:47 /sub\\040dir /media/my\\040disk\\011x rw - fuse.sshfs me@host:/a\\134b rw",
         {mountEntry(0, 47, "/sub dir", "/media/my disk\tx", "fuse.sshfs", "me@host:/a\\b")}},
        {"a bind mount of a folder",
         "43 22 259:2 /home/me/photos /srv/photos rw - ext4 /dev/nvme0n1p2 rw",
         {mountEntry(259, 2, "/home/me/photos", "/srv/photos", "ext4", "/dev/nvme0n1p2")}},
        {"no separator", "44 22 8:1 / /mnt/x rw shared:1 ext4 /dev/sda1 rw", {}},
        {"nothing after the separator", "45 22 8:1 / /mnt/x rw - ext4", {}},
        {"a device that is no number", "46 22 8:x / /mnt/x rw - ext4 /dev/sda1 rw", {}},
        {"a device without its minor", "47 22 8 / /mnt/x rw - ext4 /dev/sda1 rw", {}},
        {"a mount point that is not absolute", "48 22 8:1 / mnt rw - ext4 /dev/sda1 rw", {}},
        {"too few fields", "49 22 8:1", {}},
        {"an empty line", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseMountInfo(c.line), c.expected);
        // A final newline must add no entry; for the empty line this also covers a text of just
        // one newline.
        EXPECT_EQ(parseMountInfo(c.line + "\n"), c.expected);
    }
}

TEST(MountInfo, TheMountHoldingAFolderIsTheDeepestOfItsFileSystem) {
    const std::vector<MountInfoEntry> mounts =
        parseMountInfo("1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
                       "2 1 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
                       "3 1 8:2 /srv /srv rw - ext4 /dev/sda2 rw\n"
                       "4 1 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
                       "5 1 0:50 / /mnt/other rw - tmpfs tmpfs rw\n");
    struct Case {
        unsigned major;
        unsigned minor;
        std::string folder;
        int expectedLine; // 0: none
    };
    const std::vector<Case> cases = {
        {8, 2, "/home/me", 1},
        {8, 2, "/srv/data", 3},
        {8, 2, "/srvdata", 1},
        // Mounted twice on one folder: the later mount is the one on top.
        {8, 17, "/media/usb/photos", 4},
        // A folder reached through a mount the table has no path for: the file system's first.
        {8, 17, "/elsewhere", 2},
        {0, 50, "/mnt/other", 5},
        {0, 51, "/mnt/other", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const MountInfoEntry* found = mountHolding(mounts, c.major, c.minor, c.folder);
        if (c.expectedLine == 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found - mounts.data(), c.expectedLine - 1);
    }
}

// The machine's own probe names a file system the same way whichever of its folders is asked and
// however often, and names nothing for a folder that is not there.
TEST(MountInfo, TheSystemProbeNamesOneFileSystemOneWay) {
    test::TempDir dir;
    const std::string inner = dir.createFolder("a/b");
    const auto probe = systemMountProbe();
    const std::string identity = probe->fileSystemIdentity(dir.path());
    EXPECT_FALSE(identity.empty());
    EXPECT_EQ(probe->fileSystemIdentity(inner), identity);
    EXPECT_EQ(probe->fileSystemIdentity(dir.path()), identity);
    EXPECT_EQ(probe->fileSystemIdentity(dir / "missing"), "");
}
