#include "cleanup/CleanupTrashService.h"
#include "common/Digest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tamrel {
namespace {

using test::TempDir;

std::string snapshotMessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST(CleanupTrashServiceFileSnapshot, HashesTheWholeContentWithTheIdentityTakenByPath) {
    TempDir dir;
    // More than one piece, and not a multiple of it.
    std::string content(kHashPieceSize * 2 + 17, 'z');
    std::string path = dir.createFile("big.bin", content);
    std::string empty = dir.createFile("empty.bin");

    CleanupContentSnapshot snapshot = CleanupTrashService::fileSnapshot(path);
    EXPECT_EQ(snapshot.identity, CleanupFileIdentity::read(path));
    EXPECT_EQ(snapshot.sha256, hex(Sha256::of(content)));

    CleanupContentSnapshot nothing = CleanupTrashService::fileSnapshot(empty);
    EXPECT_EQ(nothing.identity.size, 0);
    EXPECT_EQ(nothing.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Kernel files report a size that differs from what a read returns: the check must notice.
TEST(CleanupTrashServiceFileSnapshot, ContentThatDiffersFromTheRecordedSizeIsRefused) {
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        // Reported as 0 bytes, yet reading gives more: it grew while being checked.
        {"/proc/version", "The selected file grew while being checked. Refresh and try again."},
        // Reported as 4096 bytes, yet reading gives fewer: it changed while being checked.
        {"/sys/kernel/mm/transparent_hugepage/enabled",
         "The selected file changed while being checked: "
         "/sys/kernel/mm/transparent_hugepage/enabled"},
    };
    for (const Case& c : cases) {
        struct stat info {};
        if (::lstat(c.path, &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        EXPECT_EQ(snapshotMessageOf([&] { CleanupTrashService::fileSnapshot(c.path); }), c.message);
    }
}

} // namespace
} // namespace tamrel
