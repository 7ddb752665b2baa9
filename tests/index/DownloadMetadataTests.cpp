/*
 * Writes origin and referrer addresses as extended attributes on temporary files, then checks
 * which address and date are read back. The fixture skips its tests where the file system cannot
 * hold such attributes. Expected dates come straight from the kernel's file birth time.
 */
#include "index/DownloadMetadata.h"
#include "platform/ExtendedAttributes.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tamrel {
namespace {

using test::TempDir;

class DownloadMetadataTest : public ::testing::Test {
protected:
    // Skipping here also keeps the test body from running, so the bodies may rely on attributes
    // being stored.
    void SetUp() override {
        if (!xattr::supported(dir.path()))
            GTEST_SKIP() << "this machine lacks user extended attributes in its temporary folder";
    }

    // An absent value leaves its attribute unset, which differs from writing an empty one.
    std::string fileWith(const std::string& name, std::optional<std::string> origin,
                         std::optional<std::string> referrer) {
        const std::string path = dir.createFile(name, "data");
        if (origin)
            xattr::write(path, xattr::kOriginUrl, *origin);
        if (referrer)
            xattr::write(path, xattr::kReferrerUrl, *referrer);
        return path;
    }

    static std::optional<Date> birthTime(const std::string& path) {
        // The call can succeed on a file system that keeps no birth time, so the returned mask
        // must be checked before the field is read.
        struct statx info {};
        if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 ||
            !(info.stx_mask & STATX_BTIME))
            return std::nullopt;
        return info.stx_btime.tv_sec + info.stx_btime.tv_nsec / 1e9;
    }

    TempDir dir;
};

TEST_F(DownloadMetadataTest, ChoosesAmongOriginAndReferrer) {
    struct Case {
        std::optional<std::string> origin;
        std::optional<std::string> referrer;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"https://example.org/a.zip", std::nullopt, "https://example.org/a.zip"},
        {"https://cdn.example.net/x.pdf", "https://github.com/owner/repo",
         "https://github.com/owner/repo"}, // a known service wins
        {"ftp://old.example.org/x", "https://example.org/page", "https://example.org/page"},
        {"not an address", std::nullopt, std::nullopt},
        {std::string("https://example.org/\xFF"), std::nullopt, std::nullopt}, // not UTF-8
        {std::nullopt, std::nullopt, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case a new file, so no attribute carries over from the one
        // before.
        const std::string path = fileWith("f" + std::to_string(n++), c.origin, c.referrer);
        DownloadMetadata metadata = DownloadMetadata::read(path);
        EXPECT_EQ(metadata.sourceURL, c.expected) << path;
        if (!c.expected) {
            EXPECT_FALSE(metadata.downloadedAt);
        }
    }
}

TEST_F(DownloadMetadataTest, DownloadedDateIsTheBirthTimeWhenAnAddressExists) {
    const std::string path = fileWith("a.zip", "https://example.org/a.zip", std::nullopt);
    // Where no birth time is kept, both sides are expected to be empty and the test still holds.
    EXPECT_EQ(DownloadMetadata::read(path).downloadedAt, birthTime(path));
}

TEST_F(DownloadMetadataTest, LinksAndMissingFilesHaveNoMetadata) {
    // The target has a usable address, so the empty result shows that the link is not followed.
    const std::string target = fileWith("t.zip", "https://example.org/t.zip", std::nullopt);
    const std::string link = dir.createSymlink("link.zip", target);
    EXPECT_EQ(DownloadMetadata::read(link), DownloadMetadata{});
    EXPECT_EQ(DownloadMetadata::read(dir / "missing"), DownloadMetadata{});
}

} // namespace
} // namespace tamrel
