/*
 * Checks that a snapshot pairs a file's identity with the SHA-256 of its whole content, and that
 * links, missing paths, folders and cancelled reads end in exceptions.
 */
#include "CleanupFixture.h"
#include "cleanup/CleanupActionError.h"
#include "cleanup/CleanupScanError.h"
#include "cleanup/FileContentSnapshot.h"
#include "common/Cancelled.h"
#include "common/Digest.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

TEST(FileContentSnapshot, DigestsExactlyTheBytes) {
    test::TempDir dir;
    const std::string empty = dir.createFile("empty");
    auto snapshot = fileContentSnapshot(empty);
    EXPECT_EQ(snapshot.identity.size, 0);
    EXPECT_EQ(snapshot.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    // The odd 17 bytes after 3 MiB make the last read a short one; losing it would change the
    // digest.
    std::string content(3 * 1'048'576 + 17, 'x');
    const std::string file = dir.createFile("big", content);
    snapshot = fileContentSnapshot(file);
    EXPECT_EQ(snapshot.sha256, hex(Sha256::of(content)));
    EXPECT_EQ(snapshot.identity, CleanupFileIdentity::read(file));
}

TEST(FileContentSnapshot, RefusesWhatIsNotALocalRegularFile) {
    test::TempDir dir;
    const std::string file = dir.createFile("a.txt", "a");
    const std::string link = dir.createSymlink("link", file);
    const std::string folder = dir.createFolder("folder");
    // EXPECT_THROW sees only the type, so the inner handler checks the text and then rethrows.
    EXPECT_THROW(
        {
            try {
                fileContentSnapshot(link);
            } catch (const CleanupActionError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "This file is not fully available locally: " + link);
                throw;
            }
        },
        CleanupActionError);
    EXPECT_THROW(fileContentSnapshot(dir / "missing"), CleanupActionError);
    // A folder is refused with a different type from a link or a missing path, so a caller has to
    // handle both.
    EXPECT_THROW(fileContentSnapshot(folder), CleanupScanError);
}

TEST(FileContentSnapshot, StopsWhenCancelled) {
    test::TempDir dir;
    const std::string file = dir.createFile("a.txt", "a");
    std::stop_source stop;
    // Requested up front, so even a one-byte file must notice it.
    stop.request_stop();
    EXPECT_THROW(fileContentSnapshot(file, stop.get_token()), Cancelled);
}

} // namespace
} // namespace tamrel
