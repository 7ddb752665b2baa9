/*
 * Checks the rules that turn folder scans into one cleanup list: which roots count, how candidates
 * are ordered, filtered, selected and totalled, and how the settings text is written and read
 * back. The larger part drives mergeCleanupScans with scripted folders instead of a disk. A
 * RulesScript holds a report or a failure for each root, its scan() plays them back through the
 * found and progress callbacks, and rulesMerge runs the merge under a fixed clock. Because that
 * clock does not move, whole reports from two runs can be compared with one another.
 */
#include "model/CleanupWorkspaceRules.h"

#include "common/Cancelled.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace tamrel {
namespace {

// Sizes near this limit show that sums stop at the largest value instead of overflowing, which
// would be undefined for a signed type.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

CleanupCandidate rulesCandidate(std::string path, std::int64_t size,
                                CleanupCategory category = CleanupCategory::largeFiles,
                                std::optional<std::string> reviewOnly = std::nullopt) {
    CleanupCandidate candidate;
    // The name has to be cut out before the next line moves the path away. Without a slash, rfind
    // gives npos, and npos + 1 wraps to 0, so the whole path becomes the name.
    candidate.name = path.substr(path.rfind('/') + 1);
    candidate.path = std::move(path);
    candidate.size = size;
    candidate.category = category;
    candidate.reviewOnlyReason = std::move(reviewOnly);
    return candidate;
}

std::vector<std::string> pathsOf(const std::vector<CleanupCandidate>& candidates) {
    std::vector<std::string> paths;
    for (const auto& candidate : candidates)
        paths.push_back(candidate.path);
    return paths;
}

TEST(CleanupWorkspaceRules, LibraryRootsKeepOnlyOutermostAvailableFolders) {
    struct Case {
        std::vector<FolderGrant> grants;
        std::vector<std::string> roots;
    };
    // The flag in each grant says whether the folder is available; unavailable ones give no root.
    // Nesting goes by whole path components, so /home/ab is not inside /home/a, and differing
    // spellings of one folder collapse to one root. In the case with six grants, space, '-' and
    // '.' all sort before '/', so plain order puts "/home/a b", /home/a-c and /home/a.d between
    // /home/a and /home/a/x. Comparing a folder only with the last root kept would then let
    // /home/a/x through.
    const std::vector<Case> cases = {
        {{{"/home/a/Docs", {}, true}, {"/home/a", {}, true}, {"/home/b", {}, false}}, {"/home/a"}},
        {{{"/home/ab", {}, true}, {"/home/a", {}, true}}, {"/home/a", "/home/ab"}},
        {{{"/home/a", {}, true}, {"/", {}, true}, {"/srv/x", {}, true}}, {"/"}},
        {{{"/home/a/", {}, true}, {"/home/a/./", {}, true}}, {"/home/a"}},
        {{{"/home/a", {}, false}}, {}},
        // Names that sort between a folder and its subfolders in plain order.
        {{{"/home/a/x", {}, true},
          {"/home/a b", {}, true},
          {"/home/a-c/y", {}, true},
          {"/home/a", {}, true},
          {"/home/a.d", {}, true},
          {"/home/a-c", {}, true}},
         {"/home/a", "/home/a b", "/home/a-c", "/home/a.d"}},
        {{{"/srv/x/y/z", {}, true}, {"/srv/x/y", {}, true}, {"/srv/w", {}, true}},
         {"/srv/w", "/srv/x/y"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(cleanupLibraryRoots(test.grants), test.roots);
}

TEST(CleanupWorkspaceRules, ScopeLabelNamesTheScope) {
    // The wording depends on both arguments: no path gives the invitation to connect, "/" has a
    // name of its own, a single folder is shown as its path, and with several the count replaces
    // the path.
    EXPECT_EQ(cleanupScopeLabel(std::nullopt, 0),
              "Connect your computer once. Library and cleanup update together.");
    EXPECT_EQ(cleanupScopeLabel("/", 1), "Root file system \u00b7 updates automatically");
    EXPECT_EQ(cleanupScopeLabel("/home/a/Pictures", 1), "/home/a/Pictures");
    EXPECT_EQ(cleanupScopeLabel("/home/a", 3), "3 connected folders \u00b7 updates automatically");
}

TEST(CleanupWorkspaceRules, SettingsTextRoundTripsAndRefusesOtherText) {
    // The explicit length of 15 keeps the zero byte and the 0xff that follow the 13 visible
    // characters. A bookmark is arbitrary bytes, not text, and has to survive the JSON round trip,
    // hence the base64 inside.
    const std::string bookmark = std::string("{\"path\":\"/x\"}\0\xff", 15);
    const std::string encoded = encodeCleanupSettings(bookmark);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(encoded.rfind("{\"bookmark\":\"", 0), 0u);
    EXPECT_EQ(decodeCleanupSettings(encoded), bookmark);
    // eA== is base64 for "x"; keys other than the bookmark are ignored.
    EXPECT_EQ(decodeCleanupSettings(R"({"bookmark":"eA==","other":1})"), "x");
    // In turn: no JSON at all, an array instead of an object, a missing key, a value that is not a
    // string, and a string that is not base64.
    for (const char* bad : {"", "[]", "{}", R"({"bookmark":3})", R"({"bookmark":"***"})"})
        EXPECT_THROW(decodeCleanupSettings(bad), std::runtime_error) << bad;
}

TEST(CleanupWorkspaceRules, PresentationCountsEveryCandidateAndSaturates) {
    auto presentation = CleanupPresentation::build({
        rulesCandidate("/a", kMax - 1),
        rulesCandidate("/b", 5),
        rulesCandidate("/a", 7, CleanupCategory::largeFiles), // same path: the later one wins
        rulesCandidate("/app", 9, CleanupCategory::unusedApps, "Too large"),
    });
    EXPECT_EQ(presentation.byID.at("/a").size, 7);
    EXPECT_EQ(presentation.byID.size(), 3u);
    // The summaries count candidates, not distinct paths: /a is counted twice here although byID
    // holds it once. The byte total, kMax - 1 + 5 + 7, stops at kMax.
    EXPECT_EQ(presentation.summaries.at(CleanupCategory::largeFiles).count, 3);
    EXPECT_EQ(presentation.summaries.at(CleanupCategory::largeFiles).bytes, kMax);
    EXPECT_EQ(presentation.summaries.at(CleanupCategory::unusedApps).count, 1);
    // A category without candidates has no entry at all rather than a zero one, so callers must
    // look it up before reading it.
    EXPECT_FALSE(presentation.summaries.contains(CleanupCategory::installers));
}

TEST(CleanupWorkspaceRules, CandidateOrderIsSizeThenCodePoints) {
    std::vector<CleanupCandidate> list = {rulesCandidate("/b", 1), rulesCandidate("/a", 1),
                                          rulesCandidate("/B", 1), rulesCandidate("/z", 9)};
    sortCleanupCandidates(list);
    // The largest comes first; equal sizes are ordered by code point, which puts upper case "/B"
    // ahead of "/a". No locale takes part, so the order is the same on every machine.
    EXPECT_EQ(pathsOf(list), (std::vector<std::string>{"/z", "/B", "/a", "/b"}));
}

TEST(CleanupWorkspaceRules, FilterMatchesCategoryAndAnyPartOfThePathWhateverTheCase) {
    const std::vector<CleanupCandidate> list = {
        rulesCandidate("/home/a/Projects/film.mov", 3),
        rulesCandidate("/home/a/Downloads/setup.deb", 2, CleanupCategory::installers),
        rulesCandidate("/home/a/ÉTÉ/photo.png", 1),
    };
    struct Case {
        std::optional<CleanupCategory> category;
        QString search;
        std::vector<std::string> kept;
    };
    // A search of nothing but white space keeps everything. Case is ignored beyond ASCII as well,
    // as the accented folder shows, and a candidate has to satisfy the category and the search
    // together: "film" exists, but not among the installers.
    const std::vector<Case> cases = {
        {std::nullopt, " \n\t ", pathsOf(list)},
        {std::nullopt, "projects", {"/home/a/Projects/film.mov"}},
        {std::nullopt, "été", {"/home/a/ÉTÉ/photo.png"}},
        {CleanupCategory::installers, "", {"/home/a/Downloads/setup.deb"}},
        {CleanupCategory::installers, "film", {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(
            pathsOf(filterCleanupCandidates(list, test.category, cleanupSearchKey(test.search))),
            test.kept)
            << test.search.toStdString();
}

TEST(CleanupWorkspaceRules, SelectionKeepsListedMovableItemsInPathOrder) {
    auto presentation = CleanupPresentation::build({
        rulesCandidate("/b", kMax),
        rulesCandidate("/a", 10),
        rulesCandidate("/app", 9, CleanupCategory::unusedApps, "Too large"),
    });
    // /gone is not in byID and /app carries a review-only reason, so both drop out without an
    // error. The total of the other two, kMax + 10, stops at kMax.
    auto selection = cleanupSelection({"/b", "/gone", "/app", "/a"}, presentation.byID);
    EXPECT_EQ(pathsOf(selection.candidates), (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(selection.bytes, kMax);
}

// A scan of synthetic folders: each root's report, or the error it throws.
struct RulesScript {
    std::map<std::string, CleanupReport> reports;
    std::map<std::string, std::string> failures;
    // Found candidates are handed over in this many batches before "Finished".
    std::size_t batches = 3;
    // The returned function keeps a pointer to this script, so the script must outlive it. The
    // maps are read when a root is scanned, which lets a test add roots between merges.
    CleanupRootScan scan() const {
        return [this](const std::string& root,
                      const std::function<void(const CleanupProgress&)>& progress,
                      const CleanupFoundCandidates& found) {
            // Failures are looked up first and throw before either callback runs, so a failing
            // root hands over no candidates and reports no progress.
            if (failures.contains(root))
                throw std::runtime_error(failures.at(root));
            const CleanupReport& report = reports.at(root);
            if (found) {
                // Multiplying before dividing makes the batches meet without gaps and the last one
                // end exactly at total: 15,000 in 3 batches is cut at 5,000 and 10,000. With fewer
                // candidates than batches, some batches are empty.
                const std::size_t total = report.candidates.size();
                for (std::size_t batch = 0; batch < batches; ++batch)
                    found(std::vector<CleanupCandidate>(
                        report.candidates.begin() +
                            static_cast<std::ptrdiff_t>(total * batch / batches),
                        report.candidates.begin() +
                            static_cast<std::ptrdiff_t>(total * (batch + 1) / batches)));
            }
            progress({report.scannedFiles, report.scannedBytes, "Finished"});
            return report;
        };
    }
};

// Builds a report whose candidates have the sizes sizeOffset to sizeOffset + count - 1, so a test
// can work out which ones survive a cap.
CleanupReport rulesReport(const std::string& root, int count, std::int64_t sizeOffset) {
    CleanupReport report;
    report.rootPath = root;
    report.scannedFiles = count;
    // This is 2^62, so the sum for two roots is one more than kMax and has to saturate.
    report.scannedBytes = kMax / 2 + 1;
    for (int index = 0; index < count; ++index)
        report.candidates.push_back(
            rulesCandidate(root + "/" + std::to_string(index), sizeOffset + index));
    return report;
}

CleanupScanOutput rulesMerge(const RulesScript& script, const std::vector<std::string>& roots,
                             std::vector<CleanupProgress>* progress = nullptr) {
    // The empty last argument is a stop token without a source, which can never ask for a stop.
    return mergeCleanupScans(
        roots, script.scan(),
        [progress](const CleanupProgress& value) {
            if (progress)
                progress->push_back(value);
        },
        [] { return Date(100); }, {});
}

TEST(CleanupWorkspaceRules, MergeKeepsTheLargestTwentyThousandWithOneNotePerTrim) {
    RulesScript script;
    script.reports["/r1"] = rulesReport("/r1", 15'000, 0);
    script.reports["/r2"] = rulesReport("/r2", 15'000, 10'000);
    std::vector<CleanupProgress> progress;
    // Sizes run from 0 to 14,999 in /r1 and from 10,000 to 24,999 in /r2. Of these 30,000 the
    // merge drops 10,000, exactly the sizes 0 to 9,999 of /r1, so both candidates of size 10,000
    // stay.
    auto output = rulesMerge(script, {"/r1", "/r2"}, &progress);
    const CleanupReport& report = output.report;
    ASSERT_EQ(report.candidates.size(), 20'000u);
    EXPECT_EQ(report.candidates.front().path, "/r2/14999");
    EXPECT_EQ(report.candidates.back().size, 10'000); // the 10,000 smallest left
    EXPECT_EQ(
        std::count(report.issues.begin(), report.issues.end(), cleanup_workspace_text::kCapNote),
        1);
    EXPECT_TRUE(report.isPartial);
    EXPECT_TRUE(report.reachedLimit);
    EXPECT_EQ(report.scannedBytes, kMax); // saturates
    EXPECT_EQ(output.presentation.byID.size(), 20'000u);
    // Progress grows across roots.
    ASSERT_EQ(progress.size(), 2u);
    // Counts scanned files, so candidates dropped by the cap are still included.
    EXPECT_EQ(progress[1].count, 30'000);

    script.reports["/r3"] = rulesReport("/r3", 21'000, 50'000);
    script.reports["/r4"] = rulesReport("/r4", 21'000, 90'000);
    // /r1 alone fits under the cap; adding each of the other three roots goes over it again, which
    // makes three trims and three notes.
    auto four = rulesMerge(script, {"/r1", "/r2", "/r3", "/r4"});
    EXPECT_EQ(std::count(four.report.issues.begin(), four.report.issues.end(),
                         cleanup_workspace_text::kCapNote),
              3);
}

TEST(CleanupWorkspaceRules, MergeKeepsTheLaterRootAndTurnsFailuresIntoIssues) {
    RulesScript script;
    script.reports["/a"] = rulesReport("/a", 1, 0);
    script.reports["/a"].candidates[0].path = "/shared";
    script.reports["/b"] = rulesReport("/b", 1, 100);
    script.reports["/b"].candidates[0].path = "/shared";
    script.failures["/gone"] = "This folder could not be scanned: /gone";
    auto output = rulesMerge(script, {"/a", "/gone", "/b"});
    ASSERT_EQ(output.report.candidates.size(), 1u);
    // /a gave this path size 0 and /b gave it 100: a path found under two roots is listed once,
    // with the later root's data.
    EXPECT_EQ(output.report.candidates[0].size, 100);
    EXPECT_EQ(output.report.issues,
              (std::vector<std::string>{"/gone: This folder could not be scanned: /gone"}));
    EXPECT_EQ(output.report.skippedCount, 1);
    EXPECT_TRUE(output.report.isPartial);
    // A failed root makes the result partial, but only the cap sets reachedLimit.
    EXPECT_FALSE(output.report.reachedLimit);
    EXPECT_EQ(output.report.rootPath, "/a");

    // With 100 notes already, a failing root still counts as skipped but adds none.
    script.reports["/noisy"] = rulesReport("/noisy", 0, 0);
    script.reports["/noisy"].issues.assign(100, "note");
    auto full = rulesMerge(script, {"/noisy", "/gone"});
    EXPECT_EQ(full.report.issues.size(), 100u);
    EXPECT_EQ(full.report.skippedCount, 1);

    // No roots is a valid input that gives an empty, complete report, not an error.
    auto empty = rulesMerge(script, {});
    EXPECT_EQ(empty.report.rootPath, "");
    EXPECT_TRUE(empty.report.candidates.empty());
    EXPECT_FALSE(empty.report.isPartial);
}

TEST(CleanupWorkspaceRules, MergeShowsWhatItFoundSoFarAndEndsAsWithoutAFeed) {
    RulesScript script;
    script.reports["/r1"] = rulesReport("/r1", 15'000, 0);
    script.reports["/r1"].candidates[0].path = "/shared";
    script.reports["/r2"] = rulesReport("/r2", 15'000, 10'000);
    script.reports["/r2"].candidates[0].path = "/shared";
    script.failures["/gone"] = "This folder could not be scanned: /gone";
    const std::vector<std::string> roots{"/r1", "/gone", "/r2"};
    std::vector<std::vector<CleanupCandidate>> shown;
    // With no due function set, a list is delivered for every batch.
    CleanupScanFeed feed;
    feed.deliver = [&](std::vector<CleanupCandidate> list) { shown.push_back(std::move(list)); };
    auto fed = mergeCleanupScans(
        roots, script.scan(), {}, [] { return Date(100); }, {}, feed);
    auto plain = rulesMerge(script, roots);

    EXPECT_EQ(fed.report, plain.report);
    EXPECT_EQ(fed.presentation.candidates, plain.presentation.candidates);
    EXPECT_EQ(fed.presentation.summaries, plain.presentation.summaries);
    // One list per batch, each ordered, capped, one entry per path, the later root's for a
    // path both found; the last one is the final list.
    ASSERT_EQ(shown.size(), 2 * script.batches);
    for (std::size_t index = 0; index < shown.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& list = shown[index];
        EXPECT_LE(list.size(), kCleanupCandidateCap);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), cleanupCandidateBefore));
        std::set<std::string> paths;
        // insert reports false in second when the path was already there, so a repeated path fails
        // here.
        for (const auto& candidate : list)
            EXPECT_TRUE(paths.insert(candidate.path).second) << candidate.path;
        if (index > 0) {
            EXPECT_GE(list.size(), shown[index - 1].size());
        }
    }
    EXPECT_EQ(shown[0].size(), 5'000u);
    // r1 and the first third of r2, whose first candidate replaces r1's of the same path.
    EXPECT_EQ(shown[script.batches].size(), 19'999u);
    const auto shared = std::find_if(shown[script.batches].begin(), shown[script.batches].end(),
                                     [](const auto& c) { return c.path == "/shared"; });
    ASSERT_NE(shared, shown[script.batches].end());
    EXPECT_EQ(shared->size, 10'000);
    EXPECT_EQ(shown.back(), plain.report.candidates);

    // A feed that is never due is asked with every batch and, while some went unseen, every
    // progress report; it sees nothing and changes nothing.
    int asked = 0;
    feed.due = [&] {
        ++asked;
        return false;
    };
    shown.clear();
    auto quiet = mergeCleanupScans(
        roots, script.scan(), {}, [] { return Date(100); }, {}, feed);
    // Six batches and one progress report from each of the two roots that can be scanned; /gone
    // throws before it reports.
    EXPECT_EQ(asked, 8);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(quiet.report, plain.report);
}

TEST(CleanupWorkspaceRules, MergeLetsOnlyCancellationThrough) {
    RulesScript script;
    std::stop_source stop;
    const CleanupRootScan cancelling =
        [&](const std::string&, const std::function<void(const CleanupProgress&)>&,
            const CleanupFoundCandidates&) -> CleanupReport { throw Cancelled(); };
    // Other exceptions become issues of the report, as for /gone above; Cancelled has to reach the
    // caller even though no stop was requested.
    EXPECT_THROW(mergeCleanupScans({"/a"}, cancelling, {}, [] { return Date(0); }, {}), Cancelled);
    // The scripted scan never looks at the token and would succeed, so the exception expected
    // below comes from the merge's own check.
    stop.request_stop();
    script.reports["/a"] = rulesReport("/a", 1, 0);
    EXPECT_THROW(mergeCleanupScans(
                     {"/a"}, script.scan(), {}, [] { return Date(0); }, stop.get_token()),
                 Cancelled);
}

} // namespace
} // namespace tamrel
