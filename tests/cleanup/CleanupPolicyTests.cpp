/*
 * Checks how CleanupPolicy decides whether a file may be offered for cleanup, and in which
 * category. The fixture's tests make real sparse files in a temporary home with ages counted back
 * from kNow, so the results do not depend on the clock; the system folder tests pass a made-up
 * identity and need no file. One form of candidate() takes the root, home and exclusions directly,
 * the other an identity and a CleanupContext made beforehand. An empty result means the file is
 * not offered, while a link or a folder given as the item itself throws.
 */
#include "CleanupFixture.h"
#include "cleanup/CleanupPolicy.h"
#include "cleanup/CleanupScanError.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::daysAgo;
using test::kNow;

// An empty `expected` means that the file must not become a candidate. Ages may be fractions of a
// day, to come just under a limit.
struct FileCase {
    std::string relative;
    std::int64_t size;
    double ageDays;
    std::optional<CleanupCategory> expected;
};

class CleanupPolicyFiles : public ::testing::Test {
protected:
    test::TempDir dir;
    // Declared after `dir`, because members are initialized in order and this one creates its
    // folder inside it.
    std::string home = dir.createFolder("home");

    // Makes the file below home and judges it with home as both the scanned root and the home
    // folder. Files stay until the test ends, so each case needs a path of its own.
    std::optional<CleanupCandidate> judge(const std::string& relative, std::int64_t size,
                                          double ageDays,
                                          const std::vector<std::string>& excluded = {}) {
        const std::string path = test::sparseFile(dir, "home/" + relative, size, daysAgo(ageDays));
        return CleanupPolicy::candidate(path, home, home, excluded, kNow, std::nullopt);
    }
};

// Some files fit several rules, and the rows fix which one wins. Downloads/x.dmg at 400 days is an
// installer, not an old download, and a screenshot in Downloads is an old screenshot. A rule that
// fits by name but not by age lets a later one decide: fresh-but-big.deb is too young for an
// installer at 1 day, but its size still makes it a large file. Hidden and private names refuse a
// file of any size.
TEST_F(CleanupPolicyFiles, RulesThresholdsAndOrder) {
    using enum CleanupCategory;
    // Rows sit on both sides of each limit. 100,000,000 bytes is large at any age, and 99,999,999
    // is not, even at 400 days. Old downloads start at 90 days, installers at 30 and cache files
    // at 7; fresh.pkg is 30 days less one second. A date in a screenshot's name only helps to
    // recognize it: the "recent" row names a day long past, yet is refused because it was modified
    // 29 days ago.
    const std::vector<FileCase> cases = {
        {"big.bin", 100'000'000, 0, largeFiles},
        {"almost.bin", 99'999'999, 400, std::nullopt},
        {"empty.dmg", 0, 400, std::nullopt},
        {"Downloads/old.txt", 10, 90, oldDownloads},
        {"Downloads/recent.txt", 10, 89.99, std::nullopt},
        {"disk.dmg", 10, 30, installers},
        {"package.deb", 10, 30, installers},
        {"package.RPM", 10, 31, installers},
        {"fresh.pkg", 10, 30 - 1.0 / 86'400, std::nullopt},
        {"fresh-but-big.deb", 100'000'000, 1, largeFiles},
        {"Downloads/x.dmg", 10, 400, installers},
        {"Downloads/Old.AppImage", 10, 100, oldDownloads},
        {"Downloads/Screenshot 2024-05-01 at 10.11.12.png", 10, 400, oldScreenshots},
        {"SCREEN SHOT 2024-05-01_x.PNG", 10, 31, oldScreenshots},
        {"screenshot-2024-05-01.jpg", 10, 31, oldScreenshots},
        {"Screenshot from 2024-05-01 10-11-12.png", 10, 31, oldScreenshots},
        {"Screenshot_20240501_101112.png", 10, 31, oldScreenshots},
        {"Screenshot 2024-5-01.png", 10, 31, std::nullopt},
        {"Screenshot 2024-05-01.txt", 10, 31, std::nullopt},
        {"Screenshot 2024-05-01 recent.png", 10, 29, std::nullopt},
        {"Pictures/Screenshots/capture.png", 10, 31, oldScreenshots},
        {"Pictures/Screenshots/capture2.png", 10, 29, std::nullopt},
        {"Pictures/holiday.png", 10, 400, std::nullopt},
        {".cache/tool/data.bin", 10, 7, cachesAndLogs},
        {".cache/tool/fresh.bin", 10, 6.9, std::nullopt},
        {".cache/.hidden/data.bin", 10, 8, std::nullopt},
        // The other platform's identifiers are ordinary names in a Linux cache.
        {".cache/com.apple.Safari/data.bin", 10, 8, cachesAndLogs},
        {".cache/tool/CloudKit/data.bin", 10, 8, cachesAndLogs},
        // Its cache and log folders are no cache roots, and a "Library" folder protects nothing.
        {"Library/Caches/tool/data.bin", 10, 8, std::nullopt},
        {"Library/Logs/tool.log", 10, 8, std::nullopt},
        {"Library/Developer/Xcode/DerivedData/x/data.bin", 10, 8, std::nullopt},
        {"Library/Preferences/big.plist", 100'000'000, 400, largeFiles},
        {"work/library/big.bin", 100'000'000, 400, largeFiles},
        {".local/state/tool/old.log", 10, 400, std::nullopt},
        {".local/share/big.bin", 100'000'000, 400, std::nullopt},
        {"Vault/big.bin", 100'000'000, 400, std::nullopt},
        {"projects/VAULT/big.bin", 100'000'000, 400, std::nullopt},
        {"my-secrets/big.bin", 100'000'000, 400, std::nullopt},
        {"id_rsa", 100'000'000, 400, std::nullopt},
        {"server.pem", 100'000'000, 400, std::nullopt},
        {"Tool.app/big.bin", 100'000'000, 400, std::nullopt},
        {"Photos.photoslibrary/big.bin", 100'000'000, 400, largeFiles},
        {"Tool.xcodeproj/big.bin", 100'000'000, 400, largeFiles},
        {"Songs.musiclibrary/big.bin", 100'000'000, 400, largeFiles},
    };
    for (const FileCase& c : cases) {
        auto candidate = judge(c.relative, c.size, c.ageDays);
        // Fatal, because the lines below read both optionals: past this check and the next, both
        // hold a value.
        ASSERT_EQ(candidate.has_value(), c.expected.has_value()) << c.relative;
        if (!candidate)
            continue;
        EXPECT_EQ(candidate->category, *c.expected) << c.relative;
        EXPECT_EQ(candidate->path, home + "/" + c.relative);
        EXPECT_EQ(candidate->size, c.size);
        EXPECT_DOUBLE_EQ(candidate->modifiedAt, daysAgo(c.ageDays)) << c.relative;
        // The file does have an access time, but it is not taken for a last use.
        EXPECT_FALSE(candidate->lastUsedAt.has_value());
        EXPECT_TRUE(candidate->canMoveToTrash());
    }
}

TEST_F(CleanupPolicyFiles, ScreenCaptureMetadataMarksAnOldImage) {
    const std::string path = test::sparseFile(dir, "home/capture.png", 10, daysAgo(31));
    // Neither the name nor the folder of capture.png marks it as a screenshot, so the category can
    // only come from the flag in the metadata.
    auto candidate = CleanupPolicy::candidate(path, home, home, {}, kNow,
                                              CleanupDiscoveryMetadata{true, std::nullopt});
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->category, CleanupCategory::oldScreenshots);
}

TEST_F(CleanupPolicyFiles, ExcludedFoldersIgnoreLetterCase) {
    dir.createFolder("home/Keep");
    // The folder on disk is spelled Keep, so the exclusion has to match by comparing path text
    // without regard to case.
    EXPECT_FALSE(judge("Keep/big.bin", 100'000'000, 0, {home + "/KEEP"}));
    // Same size and age in another folder, so the refusal above comes from the exclusion alone.
    EXPECT_TRUE(judge("Other/big.bin", 100'000'000, 0, {home + "/KEEP"}));
}

TEST_F(CleanupPolicyFiles, LinksAreNeverFollowed) {
    test::sparseFile(dir, "home/real/big.bin", 100'000'000, daysAgo(1));
    dir.createSymlink("home/linked", home + "/real");
    const std::string throughLink = home + "/linked/big.bin";
    EXPECT_FALSE(CleanupPolicy::candidate(throughLink, home, home, {}, kNow, std::nullopt));
    const auto context = CleanupContext::make(home, home, {});
    // The link is a parent folder, so the identity is that of an ordinary large file. The policy
    // has to find the link in the path itself.
    EXPECT_FALSE(CleanupPolicy::candidate(throughLink, CleanupFileIdentity::read(throughLink),
                                          context, kNow, std::nullopt));

    const std::string link = dir.createSymlink("home/big-link.bin", home + "/real/big.bin");
    // When the item itself is a link or a folder, the caller gets an exception and not an empty
    // result.
    EXPECT_THROW(CleanupPolicy::candidate(link, home, home, {}, kNow, std::nullopt),
                 CleanupScanError);
    EXPECT_THROW(CleanupPolicy::candidate(home + "/real", home, home, {}, kNow, std::nullopt),
                 CleanupScanError);
}

TEST_F(CleanupPolicyFiles, ItemsOutsideRootOrHomeOfAWholeDiskScanAreRefused) {
    const std::string outside = test::sparseFile(dir, "elsewhere/big.bin", 100'000'000, 0);
    EXPECT_FALSE(CleanupPolicy::candidate(outside, home, home, {}, kNow, std::nullopt));
    // The same file is accepted once the root includes it, although it is still outside home.
    EXPECT_TRUE(CleanupPolicy::candidate(outside, dir.path(), home, {}, kNow, std::nullopt));
    // A scan of "/" is the exception: it contains the file, but only items in home are offered.
    EXPECT_FALSE(CleanupPolicy::candidate(outside, "/", home, {}, kNow, std::nullopt));
    const std::string inside = test::sparseFile(dir, "home/big.bin", 100'000'000, 0);
    EXPECT_TRUE(CleanupPolicy::candidate(inside, "/", home, {}, kNow, std::nullopt));
}

// Nothing in Linux's system folders is ever a candidate, even when the home folder pretends to
// be there.
TEST(CleanupPolicy, SystemFoldersAreNeverCandidates) {
    CleanupFileIdentity identity;
    // Above the 100,000,000 byte limit, so size alone would make each of these a large file.
    identity.size = 200'000'000;
    for (const std::string folder :
         {"/proc", "/sys", "/dev", "/run", "/usr", "/var", "/etc", "/opt", "/boot", "/snap", "/srv",
          "/root", "/lib64", "/bin", "/sbin"}) {
        // Home is the system folder itself, so the rule that a scan of "/" stays within home
        // cannot be what refuses the file.
        const auto context = CleanupContext::make("/", folder, {});
        EXPECT_FALSE(CleanupPolicy::candidate(folder + "/x/big.bin", identity, context, kNow,
                                              CleanupDiscoveryMetadata{}))
            << folder;
    }
    // The file is within the scanned root, but under /home and outside the home folder given, and
    // is refused too.
    const auto other = CleanupContext::make("/home", "/tmp/nobody", {});
    EXPECT_FALSE(CleanupPolicy::candidate("/home/someone/big.bin", identity, other, kNow,
                                          CleanupDiscoveryMetadata{}));
}

// The system folders are Linux's, compared byte for byte; the other platform's folder names are
// ordinary folders.
TEST(CleanupPolicy, SystemFolderTable) {
    struct Case {
        const char* path;
        bool system;
    };
    // /private/var/x shows that a system folder's name counts only at the top of the path.
    const Case cases[] = {
        {"/usr/share/x", true},     {"/var/cache/x", true},    {"/lib/x", true},
        {"/root/big.bin", true},    {"/System/x", false},      {"/Library/x", false},
        {"/Applications/x", false}, {"/private/var/x", false}, {"/USR/x", false},
        {"/Users/me/x", false},     {"/home/me/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanupPolicy::isInSystemFolder(c.path), c.system) << c.path;
}

TEST(CleanupPolicy, CacheRootsAreNotHiddenButNamesBelowThemAre) {
    // Hidden names are allowed on the way down to one of these roots and checked again below it.
    // So /h/.local passes because it leads to /h/.local/cache, while /h/.local/share/x leaves that
    // way and is private.
    const std::vector<std::string> roots = {"/h/.cache", "/h/.local/cache"};
    struct Case {
        std::string path;
        bool isPrivate;
    };
    for (const Case& c : std::vector<Case>{
             {"/h/.cache", false},
             {"/h/.cache/tool/x", false},
             {"/h/.cache/.tool/x", true},
             {"/h/.cache/Vault/x", true},
             {"/h/.local", false},
             {"/h/.local/cache/x", false},
             {"/h/.local/share/x", true},
             {"/h/.config/x", true},
             {"/h/docs/credentials.txt", true},
             {"/h/docs/report.txt", false},
         }) {
        EXPECT_EQ(CleanupPolicy::hasPrivateComponent(c.path, roots), c.isPrivate) << c.path;
    }
    // Without any roots, .cache is a hidden name like the others.
    EXPECT_TRUE(CleanupPolicy::hasPrivateComponent("/h/.cache/tool/x"));
}

TEST(CleanupPolicy, ProtectedContainsIgnoresCase) {
    EXPECT_TRUE(CleanupPolicy::protectedContains("/Users/A/x", "/users/a"));
    EXPECT_TRUE(CleanupPolicy::protectedContains("/anything", "/"));
    // "/users/ab" starts with the text "/users/a", but the match has to end at a whole folder
    // name.
    EXPECT_FALSE(CleanupPolicy::protectedContains("/users/ab", "/users/a"));
    // The same pair as in the first check: liesWithin, unlike protectedContains, tells upper from
    // lower case.
    EXPECT_FALSE(CleanupPolicy::liesWithin("/Users/A/x", "/users/a"));
}

} // namespace
} // namespace tamrel
