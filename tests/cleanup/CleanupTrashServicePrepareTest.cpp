/*
 * Runs the prepare step of the cleanup service against files in a temporary folder. Candidates
 * describe files as they stood when scanned; prepare checks them against the disk again and
 * returns a plan that holds the identity and SHA-256 of each file. That plan becomes the pending
 * one, which execute accepts. Tests that call prepare a second time therefore use execute on the
 * earlier plan to see whether it survived. Refusals are compared by their full text through
 * messageOf, so a change of wording fails here too.
 */
#include "CleanupTrashServiceFixture.h"
#include "cleanup/CleanupJournal.h"
#include "common/Cancelled.h"
#include "common/Digest.h"
#include "common/Json.h"

namespace tamrel::test {
namespace {

using Prepare = CleanupTrashServiceTest;

// The text execute refuses with once the plan it is given is no longer pending.
constexpr const char* kPrepareConfirmExact =
    "Review and confirm this exact cleanup plan before moving files.";

TEST_F(Prepare, BuildsThePlanFromTheDiskAndMakesItPending) {
    std::string a = oldDownload("a.zip", "alpha");
    std::string b = oldDownload("b.zip", "bravo!");
    auto service = makeService();
    // The path a is selected twice, yet the plan keeps one item for it, in first place, followed
    // by b.
    CleanupPlan plan = prepare(*service, {a, b, a});

    // canonicalUuid returns the upper-case form, so equality shows that the id was already
    // canonical.
    EXPECT_EQ(canonicalUuid(plan.id), plan.id);
    EXPECT_EQ(plan.title, "Move 2 items to Trash");
    EXPECT_EQ(plan.createdAt, wall);
    EXPECT_EQ(plan.rootPath, home());
    EXPECT_EQ(plan.rootPaths, std::vector<std::string>{home()});
    EXPECT_EQ(plan.explanation, cleanup_text::planExplanation);
    // Stops the test on a wrong count, because the lines below index the items and would read past
    // the end.
    ASSERT_EQ(plan.items.size(), 2u);
    const CleanupPlannedItem& first = plan.items[0];
    EXPECT_EQ(first.sourcePath, a);
    EXPECT_EQ(first.name, "a.zip");
    EXPECT_EQ(first.size, 5);
    EXPECT_EQ(first.category, CleanupCategory::oldDownloads);
    EXPECT_EQ(first.snapshot.identity, CleanupFileIdentity::read(a));
    EXPECT_EQ(first.snapshot.sha256, hex(Sha256::of("alpha")));
    EXPECT_EQ(plan.items[1].sourcePath, b);

    // Nothing on disk changed, and the plan is the one that can be executed.
    EXPECT_FALSE(dir.exists("data/cleanup-actions.json"));
    EXPECT_TRUE(dir.exists("Downloads/a.zip"));
    // Executing comes last, since the checks above need the files still in place.
    EXPECT_TRUE(execute(*service, plan).error == std::nullopt);
}

TEST_F(Prepare, TitleCountsDistinctItems) {
    std::string a = oldDownload("a.zip");
    auto service = makeService();
    EXPECT_EQ(prepare(*service, {a, a, a}).title, "Move 1 item to Trash");
}

TEST_F(Prepare, SelectionMustHoldOneToTwoHundredCandidates) {
    std::string a = oldDownload("a.zip");
    auto service = makeService();
    // Both sizes lie just outside the range. The 201 entries are copies of one candidate, so the
    // count must be taken before repeats are dropped; taken afterwards it would be 1 and pass.
    const std::vector<std::vector<CleanupCandidate>> selections{
        {}, std::vector<CleanupCandidate>(201, candidateFor(a))};
    for (const auto& selection : selections)
        EXPECT_EQ(messageOf([&] { service->prepare(selection, home(), home(), {}); }),
                  "Select between 1 and 200 items for each cleanup review.")
            << selection.size();
    // 200 is still accepted, so the upper limit is inclusive.
    EXPECT_NO_THROW(
        service->prepare(std::vector<CleanupCandidate>(200, candidateFor(a)), home(), home(), {}));
}

TEST_F(Prepare, FoldersMustBeAbsolute) {
    std::string a = oldDownload("a.zip");
    auto service = makeService();
    // The last set pairs a good folder with a relative one: a single bad entry refuses the whole
    // call.
    const std::vector<std::vector<std::string>> rootSets{
        {}, {""}, {"relative/folder"}, {home(), "x"}};
    for (const auto& roots : rootSets)
        EXPECT_EQ(messageOf([&] { service->prepare(candidatesFor({a}), roots, home(), {}); }),
                  "Reconnect an approved folder before reviewing cleanup.");
}

TEST_F(Prepare, RootsAreCanonicalSortedAndWithoutRepeats) {
    std::string a = oldDownload("a.zip");
    dir.createFolder("zeta");
    dir.createSymlink("link-to-home", home());
    auto service = makeService();
    // Four folders go in and three come out. The dot parts reduce to Downloads although this test
    // never creates x, and the link resolves to home() and merges with it. rootPath is the first
    // of the sorted list, not the first one passed.
    CleanupPlan plan = service->prepare(
        candidatesFor({a}), {dir / "zeta", dir / "Downloads/./x/..", home(), dir / "link-to-home"},
        home(), {});
    EXPECT_EQ(plan.rootPath, home());
    EXPECT_EQ(plan.rootPaths, (std::vector<std::string>{home(), dir / "Downloads", dir / "zeta"}));
}

TEST_F(Prepare, TheWholeDiskHoldsEveryPath) {
    std::string a = oldDownload("a.zip");
    auto service = makeService();
    // A containment check that appends a slash to the root would look for "//" here and match
    // nothing, so "/" is the edge case.
    CleanupPlan plan = service->prepare(candidatesFor({a}), "/", home(), {});
    EXPECT_EQ(plan.rootPaths, std::vector<std::string>{"/"});
}

TEST_F(Prepare, RefusesItemsThatNoLongerQualify) {
    std::string a = oldDownload("a.zip");
    std::string touched = oldDownload("touched.zip");
    std::string grown = oldDownload("grown.zip");
    std::string gone = oldDownload("gone.zip");
    std::string excluded = oldDownload("excluded/e.zip");
    std::string outside = dir.createFile("elsewhere/o.zip", "x", wall - 100 * kDay);
    // An old package would be an installer anywhere else.
    std::string inJournalFolder = dir.createFile("data/old.deb", "x", wall - 100 * kDay);

    auto scanned = [&](const std::string& path) { return candidateFor(path); };
    // These three are captured before their files are altered below. Captured later, they would
    // agree with the disk and prepare would have no change to notice.
    CleanupCandidate touchedCandidate = scanned(touched);
    CleanupCandidate grownCandidate = scanned(grown);
    CleanupCandidate goneCandidate = scanned(gone);
    // This candidate and the next describe an untouched file and are wrong in one field each, so
    // prepare must compare the candidate's own claims with what it finds.
    CleanupCandidate wrongCategory = candidateFor(a, CleanupCategory::largeFiles);
    CleanupCandidate wrongSize = scanned(a);
    wrongSize.size += 1;
    // Both altered files stay dated far in the past. One differs from its candidate by time alone,
    // the other by its content.
    dir.setModified("Downloads/touched.zip", wall - 95 * kDay);
    dir.createFile("Downloads/grown.zip", "content plus", wall - 100 * kDay);
    ::unlink(gone.c_str());

    const std::string scanAgain = "A selected file changed or is no longer eligible. Scan again: ";
    struct Case {
        const char* name;
        CleanupCandidate candidate;
        std::vector<std::string> roots;
        std::vector<std::string> excluded;
        std::string message;
    };
    // The excluded case passes Downloads/EXCLUDED while the folder on disk is Downloads/excluded,
    // so exclusion has to ignore case. The vanished file has a message of its own, because there
    // is nothing left to compare.
    const Case cases[] = {
        {"modified since the scan", touchedCandidate, {home()}, {}, scanAgain + touched},
        {"rewritten since the scan", grownCandidate, {home()}, {}, scanAgain + grown},
        {"another category", wrongCategory, {home()}, {}, scanAgain + a},
        {"another size", wrongSize, {home()}, {}, scanAgain + a},
        {"outside every folder", scanned(outside), {dir / "Downloads"}, {}, scanAgain + outside},
        {"excluded",
         scanned(excluded),
         {home()},
         {dir / "Downloads/EXCLUDED"},
         scanAgain + excluded},
        {"in the journal's folder",
         candidateFor(inJournalFolder, CleanupCategory::installers),
         {home()},
         {},
         scanAgain + inJournalFolder},
        {"vanished",
         goneCandidate,
         {home()},
         {},
         "The file is unavailable, changed, or is not a regular file: " + gone},
    };
    for (const Case& c : cases) {
        // A new service for each case keeps one refusal from influencing the next.
        auto service = makeService();
        EXPECT_EQ(messageOf([&] { service->prepare({c.candidate}, c.roots, home(), c.excluded); }),
                  c.message)
            << c.name;
    }
}

TEST_F(Prepare, AFailureDropsTheEarlierPendingPlan) {
    std::string a = oldDownload("a.zip");
    auto service = makeService();
    CleanupPlan earlier = prepare(*service, {a});

    CleanupCandidate reviewOnly = candidateFor(a);
    reviewOnly.reviewOnlyReason = "This app is signed by another developer. Handle it in Files.";
    EXPECT_EQ(messageOf([&] {
                  // A valid candidate beside the review-only one does not rescue the call, and the
                  // reason is passed on unchanged as the error.
                  service->prepare({reviewOnly, candidateFor(a)}, home(), home(), {});
              }),
              "This app is signed by another developer. Handle it in Files.");
    // The plan object is still intact in the caller's hands, but the refused prepare cleared it as
    // the pending one.
    EXPECT_EQ(messageOf([&] { execute(*service, earlier); }), kPrepareConfirmExact);
    EXPECT_TRUE(dir.exists("Downloads/a.zip"));
}

TEST_F(Prepare, CancellationLeavesNoPlan) {
    std::string a = oldDownload("a.zip");
    auto service = makeService();
    CleanupPlan earlier = prepare(*service, {a});
    std::stop_source stop;
    // Stopping before the call makes the result independent of timing.
    stop.request_stop();
    EXPECT_THROW(service->prepare(candidatesFor({a}), home(), home(), {}, stop.get_token()),
                 Cancelled);
    EXPECT_EQ(messageOf([&] { execute(*service, earlier); }), kPrepareConfirmExact);
}

} // namespace
} // namespace tamrel::test
