/*
 * Checks the small records that a cleanup scan works with: categories, file identities,
 * candidates, reports, scan errors and digest text. Most tests turn a value into JSON and back and
 * then spoil one key to see the decoder refuse it. The identity tests work on real files in a
 * temporary folder, because they depend on what the file system records. One fixed sample identity
 * is shared by the JSON and candidate tests.
 */
#include "cleanup/CleanupCandidate.h"
#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupFileIdentity.h"
#include "cleanup/CleanupReport.h"
#include "cleanup/CleanupScanError.h"
#include "common/Digest.h"
#include "common/Json.h"
#include "support/TempDir.h"

#include <array>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace tamrel {
namespace {

// The seven values differ from one another, so two swapped fields would break a round trip. The
// device number is above the signed 64-bit maximum, so it also shows that large unsigned values
// survive JSON.
CleanupFileIdentity sampleIdentity() {
    return {.device = 0xFFFFFFFFFFFFFFF0ULL,
            .inode = 42,
            .size = 123,
            .modifiedSeconds = 1'700'000'000,
            .modifiedNanoseconds = 500'000'000,
            .changedSeconds = 1'700'000'001,
            .changedNanoseconds = 7};
}

// Touches `probe` until the change time the file system gives it is later than `identity`'s;
// false if that does not happen within five seconds.
bool changeClockPasses(const std::string& probe, const CleanupFileIdentity& identity) {
    // The steady clock keeps a change of the system time from shortening or stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat status {};
        // A null time pointer sets both file times to now, and the kernel renews the change time
        // along with them. A failing call ends the wait at once.
        if (::utimensat(AT_FDCWD, probe.c_str(), nullptr, 0) != 0 ||
            ::stat(probe.c_str(), &status) != 0)
            return false;
        // Pairs compare seconds first and nanoseconds only on a tie, so (11, 7) is later than (10,
        // 900).
        const std::pair<std::int64_t, std::int64_t> changed(status.st_ctim.tv_sec,
                                                            status.st_ctim.tv_nsec);
        if (changed > std::pair(identity.changedSeconds, identity.changedNanoseconds))
            return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(CleanupCategory, RawValuesRoundTripAndAreCaseSensitive) {
    // Adding or reordering categories has to be reflected here: the count, the first and the last
    // are fixed.
    ASSERT_EQ(kAllCleanupCategories.size(), 6u);
    EXPECT_EQ(kAllCleanupCategories.front(), CleanupCategory::largeFiles);
    EXPECT_EQ(kAllCleanupCategories.back(), CleanupCategory::cachesAndLogs);
    for (CleanupCategory category : kAllCleanupCategories) {
        EXPECT_EQ(cleanupCategoryFromRawValue(rawValue(category)), category);
        Json json = category;
        EXPECT_EQ(json.get<CleanupCategory>(), category);
    }
    // An unknown name gives an empty result from the plain lookup, but an exception when it comes
    // from JSON.
    EXPECT_EQ(cleanupCategoryFromRawValue("LargeFiles"), std::nullopt);
    EXPECT_ANY_THROW(Json("LargeFiles").get<CleanupCategory>());
    EXPECT_ANY_THROW(Json(3).get<CleanupCategory>());
}

TEST(CleanupCategory, TextsUseThisPlatformsWords) {
    EXPECT_EQ(title(CleanupCategory::cachesAndLogs), "Caches & logs");
    // These strings are compared in full, so a limit changed in the wording must be changed here
    // too.
    EXPECT_EQ(reason(CleanupCategory::installers),
              "DEB, RPM, DMG or PKG, last modified at least 30 days ago.");
    EXPECT_EQ(reason(CleanupCategory::unusedApps),
              "Not opened in 90 days, according to your computer. Check that you no longer need "
              "it.");
    EXPECT_EQ(reason(CleanupCategory::largeFiles), "At least 100 MB. Size does not mean unused.");
}

TEST(CleanupFileIdentity, ReadsRegularFilesOnly) {
    test::TempDir dir;
    auto file = dir.createFile("a.txt", "hello", 1'600'000'000.25);
    auto folder = dir.createFolder("folder");
    auto link = dir.createSymlink("link", file);

    auto identity = CleanupFileIdentity::read(file);
    EXPECT_EQ(identity.size, 5);
    EXPECT_EQ(identity.modifiedSeconds, 1'600'000'000);
    // A quarter second is exact in binary, so the fraction must come back from the nanoseconds
    // without loss.
    EXPECT_DOUBLE_EQ(identity.modifiedAt(), 1'600'000'000.25);

    // The link points to a good regular file, so its refusal shows that links are not followed.
    // The last item is a bare relative name.
    for (const std::string& bad : {link, folder, dir / "missing", std::string("a.txt")}) {
        try {
            CleanupFileIdentity::read(bad);
            ADD_FAILURE() << bad;
        } catch (const CleanupScanError& error) {
            EXPECT_EQ(error.kind(), CleanupScanError::Kind::unsafeFile);
            // The message carries the path exactly as it was passed in.
            EXPECT_EQ(std::string(error.what()),
                      "The file is unavailable, changed, or is not a regular file: " + bad);
        }
    }
}

TEST(CleanupFileIdentity, PermissionChangeMovesTheIdentity) {
    test::TempDir dir;
    auto file = dir.createFile("a.txt", "x");
    auto before = CleanupFileIdentity::read(file);
    // The change time cannot be set, so wait until the file system's clock has moved past it.
    ASSERT_TRUE(changeClockPasses(dir.createFile("probe", ""), before));
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // chmod leaves the content, size and modification time alone, so the difference has to come
    // from the change time.
    EXPECT_NE(CleanupFileIdentity::read(file), before);
}

TEST(CleanupFileIdentity, JsonHasSevenRequiredNumbers) {
    Json json = sampleIdentity();
    EXPECT_EQ(json.size(), 7u);
    EXPECT_EQ(json.get<CleanupFileIdentity>(), sampleIdentity());
    json.erase("changedNanoseconds");
    EXPECT_ANY_THROW(json.get<CleanupFileIdentity>());
    Json text = sampleIdentity();
    text["inode"] = "42";
    EXPECT_ANY_THROW(text.get<CleanupFileIdentity>());
    // JSON does not tell 123 from 123.0 by meaning, so whole numbers written as floating point are
    // accepted. A value such as 12.5 is refused below, not cut to 12.
    Json whole = sampleIdentity();
    whole["size"] = 123.0;
    whole["inode"] = 42.0;
    EXPECT_EQ(whole.get<CleanupFileIdentity>(), sampleIdentity());
    for (const char* key : {"size", "inode", "modifiedSeconds"}) {
        Json fraction = sampleIdentity();
        fraction[key] = 12.5;
        EXPECT_ANY_THROW(fraction.get<CleanupFileIdentity>()) << key;
    }
    // Converted without a check, -1 would wrap to a huge unsigned number and pass for a real
    // inode.
    Json negativeInode = sampleIdentity();
    negativeInode["inode"] = -1;
    EXPECT_ANY_THROW(negativeInode.get<CleanupFileIdentity>());
}

TEST(CleanupCandidate, NameDefaultsToLastComponentAndReasonBlocksTrash) {
    auto plain = CleanupCandidate::make("/home/a/Downloads/x.deb", std::nullopt, 10, 5,
                                        CleanupCategory::installers, sampleIdentity(), std::nullopt,
                                        std::nullopt);
    EXPECT_EQ(plain.name, "x.deb");
    EXPECT_TRUE(plain.canMoveToTrash());

    auto reviewOnly = CleanupCandidate::make("/home/a/Applications/Tool", "Tool", 10, 5,
                                             CleanupCategory::unusedApps, sampleIdentity(), 3.0,
                                             "Apps over 5 GB need to be reviewed in Files.");
    // The review-only reason is what withholds the move to Trash; the plain candidate above has
    // none.
    EXPECT_FALSE(reviewOnly.canMoveToTrash());
}

TEST(CleanupCandidate, JsonOmitsAbsentOptionalsAndRoundTrips) {
    auto plain = CleanupCandidate::make("/home/a/x.iso", std::nullopt, 100'000'000, 1e9,
                                        CleanupCategory::largeFiles, sampleIdentity(), std::nullopt,
                                        std::nullopt);
    Json json = plain;
    // The six keys are the ones present without optionals. Setting the two optional fields below
    // raises the count to eight.
    EXPECT_EQ(json.size(), 6u);
    EXPECT_EQ(json["category"], "largeFiles");
    // Times are shifted in JSON as in receipts: 1,000,000,000 is written as 21,692,800.
    EXPECT_DOUBLE_EQ(json["modifiedAt"].get<double>(), 1e9 - 978307200.0);
    EXPECT_EQ(json.get<CleanupCandidate>(), plain);

    auto app = plain;
    app.category = CleanupCategory::unusedApps;
    app.lastUsedAt = 1.5e9;
    app.reviewOnlyReason = "why";
    Json full = app;
    EXPECT_EQ(full.size(), 8u);
    EXPECT_EQ(full.get<CleanupCandidate>(), app);
}

TEST(CleanupReport, JsonRoundTrips) {
    CleanupReport report;
    report.rootPath = "/home/a";
    report.candidates.push_back(
        CleanupCandidate::make("/home/a/x", std::nullopt, 1, 2, CleanupCategory::largeFiles,
                               sampleIdentity(), std::nullopt, std::nullopt));
    report.scannedFiles = 3;
    report.issues = {"one"};
    report.isPartial = true;
    report.startedAt = 1e9;
    report.finishedAt = 1e9 + 1;
    Json json = report;
    EXPECT_EQ(json.get<CleanupReport>(), report);
}

TEST(CleanupScanError, DescriptionsEndWithThePathAsGiven) {
    // The path is not tidied first: "/a/../b" must not turn into "/b".
    EXPECT_STREQ(CleanupScanError::inaccessible("/a/../b").what(),
                 "This folder could not be scanned: /a/../b");
}

TEST(Digest, HexWritesTwoLowerCaseDigitsPerByte) {
    std::array<std::uint8_t, 32> digest{};
    // 10 needs a leading zero to fill two digits, and 0xAB shows the lower case. Byte 31 lands at
    // characters 62 and 63 of 64.
    digest[0] = 10;
    digest[31] = 0xAB;
    auto text = hex(digest);
    EXPECT_EQ(text.size(), 64u);
    EXPECT_EQ(text.substr(0, 2), "0a");
    EXPECT_EQ(text.substr(62), "ab");
}

} // namespace
} // namespace tamrel
