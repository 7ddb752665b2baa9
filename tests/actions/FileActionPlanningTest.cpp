/*
 * Checks how trash and rename plans are built, which inputs planning refuses, and what a file
 * snapshot holds. Most tests create files under the fixture's root, turn them into records and
 * pass them to plan on a service from makeService. Refused calls go through refusal, which hands
 * back the message, so the exact wording is part of what is tested. Containment and snapshots are
 * also checked by calling FileActionService's functions directly, without a service. No plan is
 * executed here, so files stay where the tests put them.
 */
#include "ActionTestFixture.h"
#include "common/Digest.h"
#include "common/Encoding.h"
#include "support/ScopedEnvironment.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tamrel::test {
namespace {

// Messages are compared in full, so a change of wording in the service has to be repeated here.
// The undo tests hold this same sentence under a name of their own.
const std::string kPlanningOutside =
    "Only files inside currently authorized folders can be changed. Symbolic links are excluded.";
const std::string kProtected = "System, application and hidden paths are protected.";
const std::string kBadName =
    "Use a visible filename without slashes, colons or control characters.";
const std::string kTooLong =
    "This filename is too long. Use a shorter name: a filename holds at most 255 bytes, fewer "
    "letters where they are accented or in other scripts.";
// The digest expected for a file of zero bytes. It is written out, so the check on the empty file
// does not depend on Sha256::of being right.
const std::string kPlanningEmptyDigest =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

using PlanningTest = ActionTest;

// The records b, a, b must give the items b, a: the first appearance of a path sets its position,
// and the list is not sorted, or a.txt would come first.
TEST_F(PlanningTest, TrashPlanHoldsOneVerifiedItemPerDistinctPathInInputOrder) {
    auto service = makeService();
    std::string b = file("b.txt", "bravo");
    std::string a = file("a.txt", "alpha");
    ActionPlan plan =
        service->plan(records({b, a, b}), FileOperation::trash, std::nullopt, roots());

    EXPECT_EQ(plan.title, "Move 2 files to Trash");
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(plan.items[0].sourcePath, b);
    EXPECT_EQ(plan.items[1].sourcePath, a);
    EXPECT_EQ(plan.items[0].operation, FileOperation::trash);
    // A trash item names no destination; only a rename plan carries one.
    EXPECT_FALSE(plan.items[0].destinationPath);
    EXPECT_EQ(plan.items[0].snapshot.digest, hex(Sha256::of("bravo")));
    EXPECT_EQ(plan.explanation,
              "Review every path. Files are checked again before execution. Trash can be restored "
              "while its contents remain available; rename can be undone if the original name is "
              "free.");
    // Both times can be compared exactly because the service reads them from the fixture's clock,
    // which this test does not advance.
    EXPECT_EQ(plan.createdAt, clock->wall);
    EXPECT_EQ(plan.monotonicCreatedAt, clock->monotonic);
    EXPECT_TRUE(plan.retainedFiles.empty());
    // canonicalUuid returns the id unchanged, so the plan already carries it in canonical form.
    // The next check shows that a second plan gets an id of its own.
    EXPECT_EQ(canonicalUuid(plan.id), plan.id);
    EXPECT_NE(service->plan(records({a}), FileOperation::trash, std::nullopt, roots()).id, plan.id);
    // Planning touches nothing on disk.
    EXPECT_TRUE(exists(a));
    EXPECT_FALSE(exists(journal));
}

// The title counts the items left after repeats are dropped, not the records passed in: three
// records of a.txt read as "1 file".
TEST_F(PlanningTest, RepeatedRecordsOfOnePathGiveTheSingularTitle) {
    auto service = makeService();
    std::string a = file("a.txt");
    ActionPlan plan =
        service->plan(records({a, a, a}), FileOperation::trash, std::nullopt, roots());
    EXPECT_EQ(plan.title, "Move 1 file to Trash");
    EXPECT_EQ(plan.items.size(), 1u);
}

// The limit applies to the records as passed. 500 records of one file are accepted and shrink to a
// single item, while the same 500 plus one of b.txt are refused, although only two distinct paths
// are among them.
TEST_F(PlanningTest, RecordCountMustLieBetweenOneAndFiveHundredBeforeDeduplication) {
    auto service = makeService();
    std::string a = file("a.txt");
    std::string b = file("b.txt");
    std::vector<FileRecord> fiveHundred = records(std::vector<std::string>(500, a));
    std::vector<FileRecord> tooMany = records(std::vector<std::string>(500, a));
    tooMany.push_back(record(b));

    EXPECT_EQ(refusal([&] { service->plan({}, FileOperation::trash, std::nullopt, roots()); }),
              "Select between 1 and 500 files to review.");
    EXPECT_EQ(refusal([&] { service->plan(tooMany, FileOperation::trash, std::nullopt, roots()); }),
              "Select between 1 and 500 files to review.");
    EXPECT_EQ(service->plan(fiveHundred, FileOperation::trash, std::nullopt, roots()).items.size(),
              1u);
    // Two records of the same file would shrink to one item, yet the rename is refused: its limit
    // of one also counts records before repeats are dropped.
    EXPECT_EQ(refusal([&] {
                  service->plan(records({a, a}), FileOperation::rename, "b.txt", roots());
              }),
              "Rename one file at a time.");
}

// One row of the rename table. An absent newName means that no name was given at all, which is
// tried separately from an empty one.
struct NameCase {
    std::optional<std::string> newName;
    std::string expected; // the planned destination's name, or the refusal
};

TEST_F(PlanningTest, NewNameRules) {
    // One letter that takes two bytes in UTF-8, so the table can tell a limit in bytes from a
    // limit in letters.
    const std::string twoByteLetter = "\xC3\xA9"; // é
    std::string maxUtf8;
    // 127 letters make 254 bytes. One x more gives 255, which still fits; one more two-byte letter
    // gives 256, which is too long although the name has only 128 letters.
    for (int i = 0; i < 127; ++i)
        maxUtf8 += twoByteLetter;
    // Whitespace at both ends is trimmed before the rules apply, so a trailing newline is accepted
    // while a tab inside the name is refused. The name with a NUL needs its explicit length of 3,
    // or the string would end after the a. The zero-width space is split from the b that follows,
    // since b is a hex digit and would be read as part of the escape.
    const std::vector<NameCase> cases = {
        {"  report.txt\n", "report.txt"},
        {"\treport.txt\t", "report.txt"},
        {std::string(255, 'x'), std::string(255, 'x')},
        {maxUtf8 + "x", maxUtf8 + "x"},
        {std::nullopt, kBadName},
        {"", kBadName},
        {" \n ", kBadName},
        {".hidden", kBadName},
        {"a/b", kBadName},
        {"a:b", kBadName},
        {std::string("a\0b", 3), kBadName},
        {std::string(256, 'x'), kTooLong},
        {std::string(264, 'x'), kTooLong},
        {maxUtf8 + twoByteLetter, kTooLong},
        {"bad\xFFname", kBadName},
        {"a\tb", "Filename contains a control character."},
        {"a\xE2\x80\x8B"
         "b",
         "Filename contains a control character."}, // zero-width space
    };
    // One service and one source file serve all rows, because planning a rename leaves old.txt in
    // place.
    auto service = makeService();
    std::string source = file("old.txt");
    for (const NameCase& test : cases) {
        std::string outcome;
        // An accepted name and a refusal both end up in outcome, so one comparison covers both
        // kinds of row. An exception of another type than ActionError is not caught and fails the
        // test.
        try {
            ActionPlan plan =
                service->plan(records({source}), FileOperation::rename, test.newName, roots());
            ASSERT_EQ(plan.items.size(), 1u);
            EXPECT_EQ(plan.title, "Rename file");
            EXPECT_EQ(plan.items[0].operation, FileOperation::rename);
            ASSERT_TRUE(plan.items[0].destinationPath);
            // The destination must lie in the source's own folder, which is root here; a new name
            // never moves the file elsewhere.
            EXPECT_EQ(paths::parent(*plan.items[0].destinationPath), root);
            outcome = paths::lastComponent(*plan.items[0].destinationPath);
        } catch (const ActionError& error) {
            outcome = error.what();
        }
        // The placeholder keeps the row without a name apart from the row with an empty one in a
        // failure message.
        EXPECT_EQ(outcome, test.expected) << "new name: " << test.newName.value_or("(absent)");
    }
}

// The first name is the source's own, so renaming a file to the name it already has is refused
// like any other taken name.
TEST_F(PlanningTest, RenameNeverTargetsAnExistingItem) {
    auto service = makeService();
    std::string source = file("old.txt");
    file("taken.txt");
    // The link's target does not exist. A check that follows links would find nothing there and
    // call the name free, so the name itself has to be looked at.
    dir.createSymlink("root/dangling", dir / "nowhere");
    for (std::string name : {"old.txt", "taken.txt", "dangling"})
        EXPECT_EQ(refusal([&] {
                      service->plan(records({source}), FileOperation::rename, name, roots());
                  }),
                  "A file already exists at " + root + "/" + name + ". Nothing was replaced.");
}

// One row of a containment table. Each row brings its own list of authorized folders, so a path
// can be tried against none, one or several.
struct ContainmentCase {
    std::string path;
    std::vector<std::string> roots;
    std::string expected; // "" when contained
};

// Most of these paths are never created, so the answer cannot depend on the file being there.
// Whether a file exists and is regular is tested separately, through plan.
TEST_F(PlanningTest, ContainmentTable) {
    // Two links with different roles: root/link lies inside the authorized folder and leads to
    // another folder inside it, while rootlink lies beside root and leads to it.
    dir.createFolder("root/real");
    dir.createSymlink("root/link", root + "/real");
    dir.createSymlink("rootlink", root);
    const std::string r = root;
    // A link is resolved in an authorized folder but refused in the file's path, even where its
    // target lies inside. The row with "2" after the root catches a plain prefix comparison, which
    // would take a sibling folder for a child. The root itself is not a file inside it, and "/"
    // authorizes nothing. Hidden parts, ".." and system folders are refused even when the folder
    // given as root contains them.
    const std::vector<ContainmentCase> cases = {
        {r + "/a.txt", {r}, ""},
        {r + "/Docs/deep/a.txt", {r}, ""},
        {r + "/Libraries/x", {r}, ""},
        {r + "/a.txt", {dir / "elsewhere", r}, ""},
        {r + "/a.txt", {dir / "rootlink"}, ""}, // a root given through a link is resolved
        {dir / "rootlink/a.txt", {dir / "rootlink"}, kPlanningOutside},
        {r + "/link/a.txt", {r}, kPlanningOutside},
        {r + "/link", {r}, kPlanningOutside},
        {r, {r}, kPlanningOutside},
        {r + "2/a.txt", {r}, kPlanningOutside},
        {r + "/a.txt", {}, kPlanningOutside},
        {r + "/a.txt", {"/"}, kPlanningOutside},
        {r + "/Library/Caches/x", {r}, ""}, // an ordinary folder name on Linux
        {"/System/Library/x", {"/System"}, ""},
        {"/Applications/Tool/x", {"/Applications"}, ""},
        {r + "/.ssh/config", {r}, kProtected},
        {r + "/Docs/.env", {r}, kProtected},
        {r + "/Docs/../a.txt", {r}, kProtected},
        {"/usr/share/doc/x", {"/usr"}, kProtected},
        {"/etc/x/y", {"/etc"}, kProtected},
        {"/var/lib/x", {"/var"}, kProtected},
        {"/libx32/x", {"/libx32"}, kProtected},
        {"/home/other/x", {"/home"}, ""},
        {r + "/bad\xFF.txt", {r}, "Only files whose paths are valid UTF-8 text can be changed."},
    };
    // An empty expectation is turned into "no error", the text refusal gives when nothing was
    // thrown. The path is added to the message to show which row failed.
    for (const ContainmentCase& test : cases)
        EXPECT_EQ(refusal([&] { FileActionService::validateContainment(test.path, test.roots); }),
                  test.expected.empty() ? "no error" : test.expected)
            << test.path;
}

// The applications folder in the home folder holds what the cleanup reviews as applications; a
// file action never touches it.
TEST_F(PlanningTest, HomeApplicationsAreProtected) {
    // HOME points to a folder of the test's own, so the rule is tried without touching the real
    // home folder.
    const std::string home = dir.createFolder("home");
    ScopedEnvironment homeVariable("HOME", home);
    // The home folder itself is the authorized root in each row, so a refusal can only come from
    // the protection. It covers just the folder named Applications directly in home:
    // ApplicationsOld shares the prefix and Documents/Applications the name, and both are allowed.
    const std::vector<ContainmentCase> cases = {
        {home + "/Applications/Tool.AppImage", {home}, kProtected},
        {home + "/Applications/Tool/bin/tool", {home}, kProtected},
        {home + "/ApplicationsOld/Tool.AppImage", {home}, ""},
        {home + "/Documents/Applications/x", {home}, ""},
    };
    for (const ContainmentCase& test : cases)
        EXPECT_EQ(refusal([&] { FileActionService::validateContainment(test.path, test.roots); }),
                  test.expected.empty() ? "no error" : test.expected)
            << test.path;
}

// A missing file in a folder that still exists is reported as not available locally. The test
// after this one covers a file whose folder is gone too, which gets another message.
TEST_F(PlanningTest, OnlyLocalRegularFilesArePlanned) {
    auto service = makeService();
    std::string folder = dir.createFolder("root/folder");
    std::string missing = root + "/missing.txt";
    auto plan = [&](const std::string& path) {
        return refusal(
            [&] { service->plan(records({path}), FileOperation::trash, std::nullopt, roots()); });
    };
    EXPECT_EQ(plan(folder),
              "Only regular files can be changed. Folders and symlinks are protected.");
    EXPECT_EQ(plan(missing), "This file is not available locally. No content was read.");
    std::string fifo = root + "/pipe";
    // Opening a pipe for reading can wait without end for a writer, so the type has to be settled
    // before content is read, or this test could hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(plan(fifo), "Only regular files can be changed. Folders and symlinks are protected.");
}

// A connected folder deleted from disk is no longer among the authorized folders: a review of its
// files says they no longer exist, not that they lie outside the connected folders. A file outside
// them that does exist is still refused as outside.
TEST_F(PlanningTest, FilesOfADeletedFolderAreSaidToBeGone) {
    auto service = makeService();
    // This folder is never created, and its path lies outside root, which is how a deleted folder
    // looks to planning once it has left the authorized list.
    const std::string gone = dir / "deleted-folder/report.txt";
    // This file lies beside root, not in it. It differs from the one above in that it exists, and
    // that alone decides which message is given.
    const std::string present = dir.createFile("elsewhere.txt", "contents");
    auto plan = [&](const std::string& path) {
        return refusal(
            [&] { service->plan(records({path}), FileOperation::trash, std::nullopt, roots()); });
    };
    EXPECT_EQ(plan(gone), "This file no longer exists: its folder was moved or deleted.");
    EXPECT_EQ(plan(present), kPlanningOutside);
}

TEST_F(PlanningTest, SnapshotReadsTheWholeFileInChunks) {
    std::string empty = file("empty.txt", "");
    FileSnapshot zero = FileActionService::snapshot(empty);
    EXPECT_EQ(zero.size, 0u);
    EXPECT_EQ(zero.digest, kPlanningEmptyDigest);

    // The size is two full mebibytes and 123 bytes, 2,097,275 in all, so a reader that takes the
    // file piece by piece also meets a last piece that is not full.
    std::string big(2 * 1'048'576 + 123, 'q');
    // The one different byte is the first of the second mebibyte. Without it the two full blocks
    // would be identical, and reading one of them twice in place of the other would give the same
    // digest.
    big[1'048'576] = 'x';
    std::string path = file("big.bin", big);
    FileSnapshot snapshot = FileActionService::snapshot(path);
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(snapshot.size, big.size());
    EXPECT_EQ(snapshot.digest, hex(Sha256::of(big)));
    EXPECT_EQ(snapshot.inode, info.st_ino);
    EXPECT_EQ(snapshot.device, info.st_dev);
    // The time is held in a floating-point number of seconds. At present-day values its steps are
    // about a quarter of a microsecond, so nanoseconds do not survive and the comparison needs a
    // tolerance.
    EXPECT_NEAR(snapshot.modified, info.st_mtim.tv_sec + info.st_mtim.tv_nsec * 1e-9, 1e-6);

    // The link leads to the regular file that was just read without trouble, so it is refused for
    // being a link and not for what it points to.
    std::string link = dir.createSymlink("root/link.txt", path);
    EXPECT_EQ(refusal([&] { FileActionService::snapshot(link); }),
              "File is unavailable locally or is a symbolic link.");
    EXPECT_EQ(refusal([&] { FileActionService::snapshot(root); }),
              "The file is unavailable or no longer a regular file.");
}

TEST_F(PlanningTest, SnapshotEqualityToleratesLessThanAMicrosecond) {
    const FileSnapshot base{10, kReferenceDateOffset + 7'000'000.25, 5, 9, kPlanningEmptyDigest};
    // Applies one change to a copy and leaves base as it was, so each line below tests a single
    // field.
    auto with = [&](auto change) {
        FileSnapshot copy = base;
        change(copy);
        return copy;
    };
    // Half a microsecond still counts as the same time, while two microseconds in either direction
    // do not. Size, inode, device and digest have no such tolerance: the smallest difference makes
    // the snapshots unequal.
    EXPECT_EQ(base, with([](FileSnapshot& s) { s.modified += 0.0000005; }));
    EXPECT_NE(base, with([](FileSnapshot& s) { s.modified += 0.000002; }));
    EXPECT_NE(base, with([](FileSnapshot& s) { s.modified -= 0.000002; }));
    EXPECT_NE(base, with([](FileSnapshot& s) { s.size = 11; }));
    EXPECT_NE(base, with([](FileSnapshot& s) { s.inode = 6; }));
    EXPECT_NE(base, with([](FileSnapshot& s) { s.device = 8; }));
    EXPECT_NE(base, with([](FileSnapshot& s) { s.digest = std::string(64, '0'); }));
}

TEST_F(PlanningTest, RecordDigestsAreCheckedAgainstTheContent) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    // The file holds "alpha" but its record carries the digest of "older", as if it had been
    // edited after the scan. The same file with the digest of its present content is planned
    // below.
    EXPECT_EQ(refusal([&] {
                  service->plan({record(a, hex(Sha256::of("older")))}, FileOperation::trash,
                                std::nullopt, roots());
              }),
              "This file changed since duplicate analysis. Scan again: " + a);
    EXPECT_EQ(service
                  ->plan({record(a, hex(Sha256::of("alpha")))}, FileOperation::trash, std::nullopt,
                         roots())
                  .items.size(),
              1u);
}

// Plans with keepers, the copies that stay when duplicates go to the Trash. The keeper and the
// copy hold the same bytes, the other file differs, and the hidden one matches in content but has
// a protected name.
TEST_F(PlanningTest, KeepersAreVerifiedAndRetained) {
    auto service = makeService();
    const std::string digest = hex(Sha256::of("same"));
    std::string keeper = file("keep.txt", "same");
    std::string copy = file("copy.txt", "same");
    std::string other = file("other.txt", "different");
    std::string hidden = file(".keep.txt", "same");

    ActionPlan plan = service->plan({record(copy, digest)}, FileOperation::trash, std::nullopt,
                                    roots(), {record(keeper, digest)});
    ASSERT_EQ(plan.retainedFiles.size(), 1u);
    EXPECT_EQ(plan.retainedFiles[0].path, keeper);
    EXPECT_EQ(plan.retainedFiles[0].snapshot.digest, digest);

    auto refusalOf = [&](std::vector<FileRecord> files, std::vector<FileRecord> keepers) {
        return refusal(
            [&] { service->plan(files, FileOperation::trash, std::nullopt, roots(), keepers); });
    };
    // Neither record is given a digest here. The keeper is then refused as changed although nobody
    // touched it, so a keeper has to come with the digest from the analysis.
    EXPECT_EQ(refusalOf({record(copy)}, {record(keeper)}),
              "The copy chosen to keep changed since duplicate analysis. Scan again.");
    // The keeper is also among the files to trash. Accepting that would remove the very copy that
    // is meant to remain.
    EXPECT_EQ(refusalOf({record(copy), record(keeper)}, {record(keeper, digest)}),
              "A retained copy cannot also be moved to Trash.");
    // A keeper that fails its own checks reports that, not the overlap.
    EXPECT_EQ(refusalOf({record(hidden)}, {record(hidden, digest)}), kProtected);
    // Its own record's digest matches, but no keeper holds the same content.
    EXPECT_EQ(refusalOf({record(other, hex(Sha256::of("different")))}, {record(keeper, digest)}),
              "No verified retained copy exists for this duplicate.");
}

} // namespace
} // namespace tamrel::test
