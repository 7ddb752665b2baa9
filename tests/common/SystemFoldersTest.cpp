/*
 * Runs one table of paths through system_folders::contains and compares each answer with the
 * expected one; a failure prints the path it concerns.
 */
#include "common/SystemFolders.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

TEST(SystemFoldersTest, LinuxSystemFoldersAndWhatLiesBelowThem) {
    struct Case {
        const char* path;
        bool system;
    };
    // Whole components count, in exact case: "/usr/share/doc" lies below "/usr", while "/usrdata"
    // only begins with the same letters and "/USR" is another name. The folder must also sit at
    // the top, so "/home/me/usr" is ordinary, and "/" is not a system folder although it holds
    // them.
    const Case cases[] = {
        {"/proc", true},
        {"/proc/1", true},
        {"/sys/kernel", true},
        {"/dev/shm", true},
        {"/run/user/1000", true},
        {"/boot", true},
        {"/etc/fstab", true},
        {"/usr", true},
        {"/usr/share/doc", true},
        {"/var/log", true},
        {"/bin", true},
        {"/sbin/init", true},
        {"/opt/app", true},
        {"/snap", true},
        {"/srv/data", true},
        {"/root", true},
        {"/lib", true},
        {"/lib64", true},
        {"/libx32/x", true},
        {"/lib/x86_64-linux-gnu", true},
        {"/", false},
        {"/home", false},
        {"/home/me", false},
        {"/usrdata", false},
        {"/etcetera", false},
        {"/rooted", false},
        {"/USR", false},
        {"/tmp", false},
        {"/media/me", false},
        {"/mnt/disk", false},
        // The other platform's folders are ordinary folders on Linux.
        {"/System", false},
        {"/Library", false},
        {"/Applications", false},
        {"/private/var", false},
        {"/Users", false},
        {"/home/me/usr", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(system_folders::contains(c.path), c.system) << c.path;
}

} // namespace
} // namespace tamrel
