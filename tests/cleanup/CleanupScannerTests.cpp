/*
 * Runs the cleanup scanner over folder trees built in a temporary directory and checks what it
 * proposes, counts, skips and reports. The fixture fixes the current time, the home folder and the
 * recorded use of applications, so results depend on the tree and the limits a test passes.
 * Progress goes into a recorder that the tests read afterwards. A replaceable clock in the scan
 * tuning makes the timing of progress reports predictable. Other tests compare the walk with the
 * single-file rules, stop it early, or start it at the root of the file system.
 */
#include "CleanupFixture.h"
#include "cleanup/CleanupApplicationBundle.h"
#include "cleanup/CleanupPolicy.h"
#include "cleanup/CleanupScanError.h"
#include "cleanup/CleanupScanner.h"
#include "common/Cancelled.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "support/AsNobody.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace tamrel {
namespace {

using test::daysAgo;
using test::kNow;

// A file of this size is proposed for its size even when it is one day old, so tests can use it
// wherever age should not matter.
constexpr std::int64_t kBig = 100'000'000;
// Expected as an issue when the scan leaves something out on purpose. Scans that skip nothing do
// not carry it, as the limit tests show.
constexpr const char* kOmitted =
    "Symbolic links, hidden or credential paths, Trash, Vault and Tamrel storage are excluded. "
    "Apps "
    "without old recorded-use evidence are omitted. Scans of the root file system also omit "
    "other mounted volumes.";

// Applications count as used 91 days ago; nothing else is known.
CleanupDiscoveryMetadata oldUse(const std::string& path) {
    // 91 days lies just past the 90 days named in the unused-apps text, so recorded use alone does
    // not keep an application off the list.
    if (CleanupApplicationBundle::isAppImageName(path) ||
        path.find("/Applications/") != std::string::npos)
        return {false, daysAgo(91)};
    return {};
}

struct Recorder {
    std::vector<CleanupProgress> reports;
    CleanupScanner::ProgressHandler handler() {
        // The handler holds a pointer to this recorder, so the recorder must stay in place until
        // the scan ends. Reports from several scans pile up unless a test clears them.
        return [this](const CleanupProgress& progress) { reports.push_back(progress); };
    }
};

class CleanupScannerTest : public ::testing::Test {
protected:
    // Must stay above `home`: members are initialized in order of declaration, and `home` is
    // created inside this directory.
    test::TempDir dir;
    std::string home = dir.createFolder("home");
    Recorder recorder;

    // Both limits default to 1000, far above what most trees here hold, so a test meets a limit
    // only when it passes its own.
    CleanupReport scan(const std::string& root, std::int64_t entryLimit = 1000,
                       std::int64_t candidateLimit = 1000, CleanupScanTuning tuning = {},
                       std::vector<std::string> excluded = {}) {
        CleanupScanner scanner(oldUse, std::move(tuning));
        return scanner.scan(root, home, excluded, entryLimit, candidateLimit, kNow,
                            recorder.handler());
    }

    std::vector<std::string> candidatePaths(const CleanupReport& report) {
        std::vector<std::string> result;
        for (const auto& candidate : report.candidates)
            result.push_back(candidate.path.substr(dir.path().size()));
        return result;
    }
};

TEST_F(CleanupScannerTest, FindsCandidatesLargestFirstAndCountsWhatItSaw) {
    // b.bin is created before a.bin although both have the same size, so the expected order has to
    // come from the path and not from creation.
    test::sparseFile(dir, "home/b.bin", kBig, daysAgo(1));
    test::sparseFile(dir, "home/a.bin", kBig, daysAgo(1));
    test::sparseFile(dir, "home/huge.iso", 3 * kBig, daysAgo(1));
    test::sparseFile(dir, "home/Downloads/old.zip", 10, daysAgo(100));
    test::sparseFile(dir, "home/.cache/tool/blob", 20, daysAgo(10));
    test::sparseFile(dir, "home/.hidden/big.bin", kBig, daysAgo(1));
    dir.createFile("home/small.txt", "hello");
    dir.createSymlink("home/link.bin", dir / "home/huge.iso");

    auto report = scan(home);
    EXPECT_EQ(candidatePaths(report),
              (std::vector<std::string>{"/home/huge.iso", "/home/a.bin", "/home/b.bin",
                                        "/home/.cache/tool/blob", "/home/Downloads/old.zip"}));
    EXPECT_EQ(report.rootPath, home);
    // The six are the three large files, old.zip, blob and small.txt. What lies in .hidden is not
    // counted, while .cache is entered although its name is hidden.
    EXPECT_EQ(report.scannedFiles, 6);
    // Three large files make 5 * kBig; the remaining 35 bytes are 10 for old.zip, 20 for blob and
    // 5 for "hello".
    EXPECT_EQ(report.scannedBytes, 5 * kBig + 35);
    EXPECT_EQ(report.skippedCount, 2); // .hidden and the link
    EXPECT_EQ(report.issues, std::vector<std::string>{kOmitted});
    // Leaving things out is enough to make a report partial, even though no limit was reached.
    EXPECT_TRUE(report.isPartial);
    EXPECT_FALSE(report.reachedLimit);
    EXPECT_LE(report.startedAt, report.finishedAt);
    EXPECT_EQ(report.candidates[3].category, CleanupCategory::cachesAndLogs);
    EXPECT_EQ(report.candidates[4].category, CleanupCategory::oldDownloads);
}

// The walk tests each name once, as it meets it, and leaves the rest of each path to what it
// found for the folders above: every file must still be judged as the rules judge that one file
// on its own, whatever hides, names or exempts a folder on its way.
TEST_F(CleanupScannerTest, TheWalkJudgesEveryFileAsTheSingleFileRulesDo) {
    // The second number is the age in days.
    const std::vector<std::pair<const char*, double>> files = {
        {"home/.local/cache/tool/blob", 10},  // a cache root below a hidden folder
        {"home/.local/cache/.tool/blob", 10}, // hidden below the cache root
        {"home/.local/share/big.iso", 1},     // hidden beside the cache root
        {"home/.local/big.iso", 1},
        {"home/Library/Caches/tool/blob", 10},
        {"home/Library/Caches/com.apple.x/b", 10},
        {"home/Library/Other/big.iso", 1},
        {"home/Projects/Vault/big.iso", 1}, // private folder names
        {"home/Projects/vault", 1},
        {"home/Projects/VAULTS/big.iso", 1},
        {"home/keys/secret-notes/big.iso", 1},
        {"home/keys/Credentials/deep/big.iso", 1},
        {"home/keys/id_rsa", 1},
        {"home/docs/credentials.iso", 1},
        {"home/docs/My.app/inner.iso", 1}, // inside a package
        {"home/docs/My.APP.d/inner.iso", 1},
        {"home/a/b/c/d/e/f/deep.iso", 1},
        {"home/Über/Groß.iso", 1}, // names outside ASCII
        {"home/Pictures/Screenshot 2024-05-01 at 10.11.12.png", 40},
        {"home/Pictures/SCREENSHOT_20240501_101112.PNG", 40},
        {"home/Pictures/ſcreenshot 2024-05-01 10.11.12.png", 40},
        {"home/Pictures/Scréenshot 2024-05-01.png", 40},
        {"home/Pictures/screen.png", 40},
        {"home/Pictures/scr.png", 40},
        {"home/Pictures/Screenshots/capture.png", 40},
        {"home/Downloads/setup.deb", 40},
        {"home/Downloads/old.zip", 100},
        {"home/Downloads/new.zip", 10},
    };
    // Being large enough to be proposed by size, a file missing from the result was left out
    // because of its path, not because it was too small.
    for (const auto& [relative, age] : files)
        test::sparseFile(dir, relative, kBig, daysAgo(age));
    dir.createFile("home/docs/small.txt", "hello");
    // The cache root is placed below the hidden folder .local, so a walk that gave up at .local
    // would lose the blob beneath it.
    CleanupLocations locations{dir / "home/Downloads", dir / "home/Pictures/Screenshots",
                               dir / "home/.local/cache"};
    const CleanupContext context = CleanupContext::make(home, home, {}, locations);
    using Judged = std::tuple<std::string, CleanupCategory, std::int64_t>;
    std::vector<Judged> expected;
    // This iteration prunes nothing, so files in hidden or private folders also reach the
    // single-file rules. That makes it an independent answer to hold the walk against.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        struct stat info {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        if (!S_ISREG(info.st_mode))
            continue;
        const std::string path = entry.path().string();
        if (auto candidate = CleanupPolicy::candidate(path, CleanupFileIdentity::fromStat(info),
                                                      context, kNow, oldUse(path)))
            expected.emplace_back(candidate->path, candidate->category, candidate->size);
    }
    // The iterator gives no fixed order and the scanner puts the largest first, so both lists are
    // sorted before they are compared.
    std::sort(expected.begin(), expected.end());
    // Without a minimum, two empty lists would count as agreement.
    ASSERT_GE(expected.size(), 8u);

    CleanupScanTuning tuning;
    tuning.locations = locations;
    std::vector<Judged> found;
    // The loop binds to a member of the returned report, which keeps the whole temporary report
    // alive until the loop ends.
    for (const auto& candidate : scan(home, 1000, 1000, tuning).candidates)
        found.emplace_back(candidate.path, candidate.category, candidate.size);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

TEST_F(CleanupScannerTest, RefusesRootsThatAreNotPlainReadableFolders) {
    dir.createFolder("home/real");
    const std::string link = dir.createSymlink("home/link", dir / "home/real");
    const std::string file = dir.createFile("home/file.txt", "x");
    // In order: a link to a valid folder, a regular file, a missing path and a relative path.
    for (const std::string& root : {link, file, dir / "home/missing", std::string("relative")}) {
        try {
            scan(root);
            ADD_FAILURE() << root;
        } catch (const CleanupScanError& error) {
            EXPECT_EQ(std::string(error.what()), "This folder could not be scanned: " + root);
        }
    }
    // A refused root must not produce even a first progress report. This has to be checked before
    // the successful scan below, which adds reports to the same recorder.
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_NO_THROW(scan(dir / "home/real"));
}

TEST_F(CleanupScannerTest, RootInsideHiddenOrVaultFolderSkipsEverything) {
    for (const std::string folder : {"home/.secret-stuff", "home/Projects/vault"}) {
        test::sparseFile(dir, folder + "/big.bin", kBig, daysAgo(1));
        dir.createFolder(folder + "/sub");
        auto report = scan(dir / folder);
        EXPECT_TRUE(report.candidates.empty());
        // The root itself is accepted, but both items in it, big.bin and sub, are skipped because
        // of the folder they are in.
        EXPECT_EQ(report.skippedCount, 2);
        EXPECT_EQ(report.issues, std::vector<std::string>{kOmitted});
    }
}

TEST_F(CleanupScannerTest, EntryLimit) {
    // Five entries: folder, its two files, and two more files.
    test::sparseFile(dir, "home/d/x.bin", kBig, daysAgo(1));
    test::sparseFile(dir, "home/d/y.bin", kBig, daysAgo(1));
    test::sparseFile(dir, "home/e.bin", kBig, daysAgo(1));
    test::sparseFile(dir, "home/f.bin", kBig, daysAgo(1));

    auto none = scan(home, 0);
    EXPECT_TRUE(none.candidates.empty());
    EXPECT_TRUE(none.reachedLimit);
    EXPECT_TRUE(none.isPartial);
    // Nothing was examined, so nothing was skipped on purpose, and the limit message stands alone.
    EXPECT_EQ(none.issues, std::vector<std::string>{"Scan stopped at the 0-entry limit. Choose a "
                                                    "narrower folder to inspect the rest."});

    // Using up the limit with the last entry is not reaching it; there has to be a further entry.
    auto exact = scan(home, 5);
    EXPECT_FALSE(exact.reachedLimit);
    EXPECT_EQ(exact.candidates.size(), 4u);

    auto over = scan(home, 4);
    EXPECT_TRUE(over.reachedLimit);
    // Folder d is counted before its contents, so the fifth entry is a file in whatever order the
    // walk goes. Four entries are then the folder and three files.
    EXPECT_EQ(over.candidates.size(), 3u);
    EXPECT_EQ(over.issues.size(), 1u);
}

TEST_F(CleanupScannerTest, CandidateLimitKeepsTheLargestAndBreaksTiesByPath) {
    test::sparseFile(dir, "home/x", kBig + 5, daysAgo(1));
    test::sparseFile(dir, "home/y", kBig + 7, daysAgo(1));
    test::sparseFile(dir, "home/z", kBig + 7, daysAgo(1));

    // y and z are 2 bytes larger than x, so x is the one dropped and counted as "1 more".
    auto two = scan(home, 1000, 2);
    EXPECT_EQ(candidatePaths(two), (std::vector<std::string>{"/home/y", "/home/z"}));
    EXPECT_EQ(two.issues, std::vector<std::string>{"Showing the largest 2 review candidates; 1 "
                                                   "more matched. Choose a narrower folder to "
                                                   "see them."});
    EXPECT_TRUE(two.isPartial);

    // y and z have the same size, so the smaller path decides which one stays.
    auto one = scan(home, 1000, 1);
    EXPECT_EQ(candidatePaths(one), (std::vector<std::string>{"/home/y"}));

    // With no room for candidates the scan still counts the three matches for its message.
    auto zero = scan(home, 1000, 0);
    EXPECT_TRUE(zero.candidates.empty());
    EXPECT_TRUE(zero.isPartial);
    EXPECT_EQ(zero.issues, std::vector<std::string>{"Showing the largest 0 review candidates; 3 "
                                                    "more matched. Choose a narrower folder to "
                                                    "see them."});
}

TEST_F(CleanupScannerTest, NamesThatAreNotUtf8AreSkippedWithCappedIssues) {
    // The byte ff cannot occur in UTF-8, so these names are invalid however large the files are.
    for (int i = 0; i < 150; ++i)
        test::sparseFile(dir, "home/bad-" + std::to_string(i) + "-\xff.bin", kBig, daysAgo(1));
    test::sparseFile(dir, "home/good.bin", kBig, daysAgo(1));

    auto report = scan(home);
    ASSERT_EQ(report.candidates.size(), 1u);
    EXPECT_EQ(report.candidates[0].name, "good.bin");
    // The skipped count covers all 150 names, while the list of issues stops at 100.
    EXPECT_EQ(report.skippedCount, 150);
    EXPECT_EQ(report.issues.size(), 100u);
    EXPECT_TRUE(report.isPartial);
    // EF BF BD is the UTF-8 form of the replacement character, put in place of the bad byte.
    EXPECT_EQ(report.issues[0], home + "/bad-0-\xEF\xBF\xBD.bin: this name is not valid UTF-8, so "
                                       "it was skipped.");
    // Writing JSON text throws on invalid UTF-8, so a raw file name in an issue would make the
    // whole report impossible to save.
    EXPECT_NO_THROW(Json(report).dump());
}

TEST_F(CleanupScannerTest, UnreadableFoldersBecomeCappedIssuesWithoutCountingAsSkipped) {
    // The scan runs as another user below, who needs to pass through both folders to reach the
    // locked ones.
    for (const std::string& folder : {dir.path(), home})
        ::chmod(folder.c_str(), 0755);
    for (int i = 0; i < 150; ++i) {
        const std::string folder = dir.createFolder("home/locked-" + std::to_string(i));
        ::chmod(folder.c_str(), 0);
    }
    // Mode 0 does not stop root from reading a folder, so the test is skipped where the user
    // cannot be switched.
    test::AsNobody nobody;
    if (!nobody.possible())
        GTEST_SKIP() << test::AsNobody::kUnavailable;
    auto report = scan(home);
    nobody.restore();
    EXPECT_EQ(report.issues.size(), 100u);
    EXPECT_TRUE(report.isPartial);
    // A folder that could not be read is a problem to report, not something left out by rule, so
    // it does not raise this count. Names with bad bytes do.
    EXPECT_EQ(report.skippedCount, 0);
}

TEST_F(CleanupScannerTest, ProgressIsThrottledByCountAndTime) {
    for (int i = 0; i < 600; ++i)
        dir.createFile("home/f" + std::to_string(1000 + i), "x");
    double clock = 0;
    CleanupScanTuning ticking;
    // Each reading moves the clock on by a second, so time does not hold reports back and the file
    // count decides when they come.
    ticking.uptime = [&] { return clock += 1; };
    scan(home, 10'000, 10, ticking);
    std::vector<std::int64_t> counts;
    for (const auto& report : recorder.reports)
        counts.push_back(report.count);
    // One report before the first file, one at the first, one at each 250 files and a last one at
    // the end.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{0, 1, 250, 500, 600}));
    EXPECT_EQ(recorder.reports.front().path, home);
    EXPECT_EQ(recorder.reports.back().path, "Finished");

    recorder.reports.clear();
    CleanupScanTuning frozen;
    // Time now stands still, which suppresses the reports at 250 and 500 and leaves three of the
    // five.
    frozen.uptime = [] { return 5.0; };
    scan(home, 10'000, 10, frozen);
    EXPECT_EQ(recorder.reports.size(), 3u);
}

TEST_F(CleanupScannerTest, CandidatesAreHandedOverInBatchesBeforeEachProgressReport) {
    for (int i = 0; i < 600; ++i) {
        const std::string name = "home/f" + std::to_string(1000 + i);
        // Every third file is large, which gives 200 candidates out of 600. Their sizes grow with
        // i, so under a small limit later files push out ones already held.
        if (i % 3 == 0)
            test::sparseFile(dir, name + ".bin", kBig + i, daysAgo(1));
        else
            dir.createFile(name, "x");
    }
    struct Case {
        std::int64_t candidateLimit;
        std::size_t held;
    };
    // The first limit has room for all 200 candidates; the second keeps 5, so some handed-over
    // candidates are missing from the report.
    for (const Case& c : {Case{1000, 200}, Case{5, 5}}) {
        SCOPED_TRACE(c.candidateLimit);
        double clock = 0;
        CleanupScanTuning ticking;
        ticking.uptime = [&] { return clock += 1; };
        std::vector<std::string> events;
        std::set<std::string> handedOver;
        CleanupScanner scanner(oldUse, ticking);
        const CleanupReport report = scanner.scan(
            home, home, {}, 10'000, c.candidateLimit, kNow,
            [&](const CleanupProgress& progress) { events.push_back(progress.path); }, {},
            [&](std::vector<CleanupCandidate> batch) {
                EXPECT_FALSE(batch.empty());
                events.push_back("batch");
                for (const auto& candidate : batch)
                    EXPECT_TRUE(handedOver.insert(candidate.path).second) << candidate.path;
            });
        ASSERT_EQ(report.candidates.size(), c.held);
        // Several batches, each followed by a progress report; none after "Finished".
        ASSERT_GE(std::count(events.begin(), events.end(), "batch"), 3);
        EXPECT_EQ(events.back(), "Finished");
        // Writing the bound as i + 1 avoids subtracting from an unsigned size.
        for (std::size_t i = 0; i + 1 < events.size(); ++i) {
            if (events[i] == "batch") {
                EXPECT_NE(events[i + 1], "batch");
            }
        }
        // Every candidate of the report was handed over; under the limit, exactly those.
        for (const auto& candidate : report.candidates)
            EXPECT_TRUE(handedOver.contains(candidate.path)) << candidate.path;
        // Under the smaller limit the set may be larger than the report, because a batch cannot be
        // taken back once a bigger file displaces its candidates.
        if (c.candidateLimit > 200) {
            EXPECT_EQ(handedOver.size(), report.candidates.size());
        }
    }
}

TEST_F(CleanupScannerTest, CancellationEndsWithoutReport) {
    for (int i = 0; i < 20; ++i)
        dir.createFile("home/f" + std::to_string(i), "x");
    std::stop_source stop;
    CleanupScanner scanner(oldUse);
    // The stop is requested from inside the scan, after the first of 20 files, so the scanner has
    // to notice it on the way. The expected outcome is an exception, not a partial report.
    auto cancelOnFirstFile = [&](const CleanupProgress& progress) {
        if (progress.count == 1)
            stop.request_stop();
    };
    EXPECT_THROW(
        scanner.scan(home, home, {}, 1000, 1000, kNow, cancelOnFirstFile, stop.get_token()),
        Cancelled);
}

TEST_F(CleanupScannerTest, ApplicationsBecomeCandidatesWithTheirMeasuredSize) {
    dir.createFile("home/Applications/Tool/bin/tool", "program");
    dir.createFile("home/Applications/Tool/tool.desktop",
                   "[Desktop Entry]\nType=Application\nExec=bin/tool\n");
    // Set after the files are in place, because creating something in a folder renews that
    // folder's modification time.
    dir.setModified("home/Applications/Tool", daysAgo(40));
    // The header is split into two literals because E is a hex digit: written together, it would
    // be read as part of the \x7f escape.
    dir.createFile("home/Applications/Editor.AppImage",
                   "\x7f"
                   "ELF...",
                   daysAgo(40));
    dir.createFile("home/Applications/Linky/bin/tool", "program");
    // The link leads out of the application folder, which makes Linky a candidate for review only.
    dir.createSymlink("home/Applications/Linky/bin/link", "/etc/hostname");
    dir.createFile("home/Applications/Linky/tool.desktop",
                   "[Desktop Entry]\nType=Application\nExec=bin/tool\n");
    dir.setModified("home/Applications/Linky/bin", daysAgo(40));
    dir.setModified("home/Applications/Linky", daysAgo(40));
    dir.createFile("home/Applications/Fresh.AppImage",
                   "\x7f"
                   "ELF...",
                   daysAgo(3));
    // Plain has no desktop entry, so it is an ordinary folder and its large file is judged on its
    // own.
    test::sparseFile(dir, "home/Applications/Plain/big.bin", kBig, daysAgo(1));
    // Recently changed, so not proposed; its big file is not proposed on its own either.
    dir.createFile("home/Applications/Recent/bin/tool", "program");
    test::sparseFile(dir, "home/Applications/Recent/big.bin", kBig, daysAgo(1));
    dir.createFile("home/Applications/Recent/tool.desktop",
                   "[Desktop Entry]\nType=Application\nExec=bin/tool\n");
    dir.setModified("home/Applications/Recent", daysAgo(3));

    auto report = scan(home);
    std::vector<std::string> names;
    for (const auto& candidate : report.candidates)
        names.push_back(candidate.name);
    // Largest first: big.bin, then the folders with 7 + 47 = 54 bytes of files, then
    // Editor.AppImage with 7. Linky holds the same two files as Tool and comes first by path even
    // on a tie.
    EXPECT_EQ(names, (std::vector<std::string>{"big.bin", "Linky", "Tool", "Editor.AppImage"}));
    const auto& linky = report.candidates[1];
    EXPECT_EQ(linky.category, CleanupCategory::unusedApps);
    EXPECT_EQ(linky.reviewOnlyReason, CleanupApplicationBundle::text::reasonLinked);
    EXPECT_EQ(linky.lastUsedAt, daysAgo(91));
    EXPECT_EQ(report.skippedCount, 2); // the fresh AppImage and the recent folder
    // An application counts once, not once per file inside it: big.bin, Linky, Tool and
    // Editor.AppImage.
    EXPECT_EQ(report.scannedFiles, 4);
    ASSERT_EQ(report.issues.size(), 2u);
    EXPECT_EQ(report.issues[0],
              home + "/Applications/Linky: " + CleanupApplicationBundle::text::reasonLinked +
                  " The shown size includes only components that were measured.");
    EXPECT_EQ(report.issues[1], kOmitted);
}

TEST_F(CleanupScannerTest, ApplicationWalkThatReachesTheLimitStopsTheScan) {
    dir.createFile("home/Applications/Tool/bin/tool", "program");
    dir.createFile("home/Applications/Tool/tool.desktop",
                   "[Desktop Entry]\nType=Application\nExec=bin/tool\n");
    dir.setModified("home/Applications/Tool", daysAgo(40));
    // Entries: Applications, Tool, then Tool's three items.
    auto report = scan(home, 5);
    // Unlike in the plain walk, using up the limit exactly while measuring an application does
    // count as reaching it. The application is still reported.
    EXPECT_TRUE(report.reachedLimit);
    ASSERT_EQ(report.candidates.size(), 1u);
    EXPECT_EQ(report.candidates[0].name, "Tool");
}

// A scan of "/" walks the home folder first, passes over it later, stays on the root file system
// and never enters the kernel's file systems.
TEST_F(CleanupScannerTest, WholeDiskScanWalksHomeFirstAndNeverEntersSystemFileSystems) {
    test::sparseFile(dir, "home/big.bin", kBig, daysAgo(1));
    // Same size and age as the file in home, but outside it; the expected result does not contain
    // it.
    test::sparseFile(dir, "outside/big.bin", kBig, daysAgo(1));
    CleanupScanTuning everyFile;
    double clock = 0;
    everyFile.uptime = [&] { return clock += 1; };
    // With the ticking clock, this gives a report for each file, so the recorded paths show where
    // the walk went.
    everyFile.progressEveryFiles = 1;
    // Keep the walk small: everything but the kernel's file systems and this test's folder is
    // excluded.
    std::vector<std::string> excluded;
    const std::string base = paths::parent(dir.path());
    // Two levels are listed: the root and the folder holding the temporary directory. With a
    // temporary directory /tmp/t, /usr and /tmp/other are excluded while /tmp stays open as the
    // way in.
    for (const std::string& folder : {std::string("/"), base}) {
        for (const auto& item : std::filesystem::directory_iterator(folder)) {
            const std::string path = item.path().string();
            const std::string name = paths::lastComponent(path);
            // These four are left in on purpose, so that keeping out of them is up to the scanner
            // and not to the exclusion list.
            const bool kernel = folder == "/" &&
                                (name == "proc" || name == "sys" || name == "dev" || name == "run");
            if (!kernel && !paths::isSameOrInside(dir.path(), path))
                excluded.push_back(path);
        }
    }
    auto report = scan("/", 200'000, 1000, everyFile, excluded);

    EXPECT_EQ(candidatePaths(report), std::vector<std::string>{"/home/big.bin"});
    // Must stop the test on failure, since the next lines read the first two reports by index.
    ASSERT_GE(recorder.reports.size(), 3u);
    EXPECT_EQ(recorder.reports[0].path, "/");
    // The first file reported is the one in home, although the scan started at "/".
    EXPECT_EQ(recorder.reports[1].path, home + "/big.bin");
    int homeVisits = 0;
    for (const auto& progress : recorder.reports) {
        for (const std::string system : {"/proc/", "/sys/", "/dev/", "/run/"})
            EXPECT_FALSE(progress.path.starts_with(system)) << progress.path;
        // The comparison adds 1 for each report that names the file. A second visit, when the walk
        // from "/" comes to the home folder, would make it 2.
        homeVisits += progress.path == home + "/big.bin";
    }
    EXPECT_EQ(homeVisits, 1);
    // Reaching the limit would cut the walk short, and the checks above could then pass without
    // the later folders having been visited.
    EXPECT_FALSE(report.reachedLimit);
}

} // namespace
} // namespace tamrel
