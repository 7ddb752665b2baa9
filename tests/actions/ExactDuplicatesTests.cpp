/*
 * Checks how files with identical contents are found, using real files in a temporary folder and
 * records built from their current state on disk. The tests index files, sometimes disturb them
 * afterwards, then compare the returned groups by path and digest. The callback passed as the last
 * argument receives a path while files are hashed; here it counts pieces, alters a file halfway or
 * requests a stop. Expected groups are written in order, so both the order of groups and the order
 * inside them are part of what is checked.
 */
#include "actions/ExactDuplicates.h"
#include "common/Cancelled.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tamrel;
using tamrel::test::TempDir;

namespace {

// The SHA-256 digest of empty input, expected for the group of files without contents.
constexpr const char* kEmptyDigest =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// A record as the index would have written it for the file as it is now.
FileRecord indexed(const std::string& path, FileKind kind = FileKind::document) {
    // Uses lstat so that a link would be described itself and not its target. The check is EXPECT
    // because the ASSERT macros return without a value and so cannot be used in a function that
    // returns a record.
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    FileRecord record;
    record.path = path;
    record.name = path.substr(path.rfind('/') + 1);
    record.kind = kind;
    record.size = info.st_size;
    // Seconds and nanoseconds are joined in one double. Around 1.7 billion seconds a double has
    // steps of about 0.24 microseconds, so the last digits of the nanoseconds are lost and tests
    // must shift dates by more than that.
    record.modifiedAt =
        static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    return record;
}

// Keeps the order of groups and members, so that comparing the result with a literal also checks
// the sorting.
std::vector<std::vector<std::string>>
pathGroups(const std::vector<std::vector<FileRecord>>& groups) {
    std::vector<std::vector<std::string>> result;
    for (const auto& group : groups) {
        result.emplace_back();
        for (const auto& record : group)
            result.back().push_back(record.path);
    }
    return result;
}

// Deterministic data: the same count and fill give the same bytes, which is how tests make copies.
// The pattern repeats after 61 bytes. When differAt is below count, that one byte is changed and
// the length stays the same; the default, npos, changes nothing.
std::string bytes(std::size_t count, char fill, std::size_t differAt = std::string::npos) {
    std::string data(count, fill);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = static_cast<char>(fill + (i * 7919) % 61);
    // XOR with a value other than zero is certain to change the byte.
    if (differAt < count)
        data[differAt] ^= 0x5a;
    return data;
}

// Append mode keeps the existing bytes, and the stream closes on return, so the file has already
// grown when the caller goes on.
void append(const std::string& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << data;
}

} // namespace

TEST(ExactDuplicates, NothingToCompareOpensNothing) {
    TempDir dir;
    int pieces = 0;
    auto count = [&](const std::string&) { ++pieces; };
    EXPECT_TRUE(exactDuplicates({}, {}, count).empty());
    // Sizes 1, 2 and 3: no two files share a size, so none can have a copy and the callback must
    // not be called at all.
    std::vector<FileRecord> unique = {indexed(dir.createFile("a", "1")),
                                      indexed(dir.createFile("b", "22")),
                                      indexed(dir.createFile("c", "333"))};
    EXPECT_TRUE(exactDuplicates(unique, {}, count).empty());
    EXPECT_EQ(pieces, 0);
}

TEST(ExactDuplicates, GroupsIdenticalContentsAndCarriesTheDigest) {
    TempDir dir;
    // 3,145,745 bytes. The variants below differ from it in one byte, at 10, at 1,572,872 or at
    // the last position, 3,145,744. Since all five big files have the same size, only their
    // contents can tell them apart, wherever the difference lies.
    const std::string big = bytes(3 * 1024 * 1024 + 17, 'a');
    std::vector<FileRecord> files = {
        indexed(dir.createFile("z/empty", "")),
        indexed(dir.createFile("b/three-1", "abc")),
        indexed(dir.createFile("a/empty", "")),
        indexed(dir.createFile("three-other", "xyz")),
        indexed(dir.createFile("c/three-2", "abc")),
        indexed(dir.createFile("big-1", big)),
        indexed(dir.createFile("big-2", big)),
        indexed(dir.createFile("big-late-difference", bytes(big.size(), 'a', big.size() - 1))),
        indexed(dir.createFile("big-early-difference", bytes(big.size(), 'a', 10))),
        indexed(dir.createFile("big-middle-difference", bytes(big.size(), 'a', big.size() / 2))),
    };
    auto groups = exactDuplicates(files);
    // Records go in unsorted, with z/empty first, yet a/empty must lead its group. Groups follow
    // their first paths; b/three-1 comes before big-1 because '/' sorts before 'i'. "three-other"
    // has the size of "abc" but other contents, so it is in no group.
    EXPECT_EQ(pathGroups(groups), (std::vector<std::vector<std::string>>{
                                      {dir / "a/empty", dir / "z/empty"},
                                      {dir / "b/three-1", dir / "c/three-2"},
                                      {dir / "big-1", dir / "big-2"},
                                  }));
    // Stops here if the number of groups is wrong, because the lines below index into them.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0][0].sha256, kEmptyDigest);
    EXPECT_EQ(groups[1][0].sha256,
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(groups[2][0].sha256, groups[2][1].sha256);
    // files[5] is big-1, the first member of the third group. With the digest filled in, the input
    // record must equal the returned one.
    FileRecord expected = files[5];
    expected.sha256 = groups[2][0].sha256;
    EXPECT_EQ(groups[2][0], expected); // every other field unchanged
}

TEST(ExactDuplicates, FoldersAndApplicationsAreNeverCandidates) {
    TempDir dir;
    // All three have the same contents, but only "c" is of a kind that may be compared, and one
    // file alone makes no group.
    std::vector<FileRecord> files = {indexed(dir.createFile("a", "same"), FileKind::folder),
                                     indexed(dir.createFile("b", "same"), FileKind::application),
                                     indexed(dir.createFile("c", "same"), FileKind::image)};
    EXPECT_TRUE(exactDuplicates(files).empty());
}

// Each case makes the third of three identical files disagree with its record. The other two must
// still be grouped, which shows that one stale record is left out without spoiling the rest.
TEST(ExactDuplicates, SkipsFilesThatNoLongerMatchTheirRecord) {
    struct Case {
        std::string name;
        std::function<void(TempDir&, FileRecord&)> disturb;
    };
    // The first case changes the record and not the file: moving the recorded date back by two
    // microseconds makes the file look that much newer. The size case writes five bytes where the
    // record says four.
    const std::vector<Case> cases = {
        {"modified two microseconds later",
         [](TempDir&, FileRecord& r) { r.modifiedAt -= 0.000002; }},
        {"size changed", [](TempDir& d, FileRecord&) { d.createFile("c", "same!"); }},
        {"missing", [](TempDir& d, FileRecord&) { ::unlink((d / "c").c_str()); }},
        {"now a symbolic link",
         [](TempDir& d, FileRecord&) {
             ::unlink((d / "c").c_str());
             // The link leads to a file with the very same contents, so following it would wrongly
             // produce a third copy.
             d.createSymlink("c", d / "a");
         }},
        {"now a folder",
         [](TempDir& d, FileRecord&) {
             ::unlink((d / "c").c_str());
             d.createFolder("c");
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<FileRecord> files = {indexed(dir.createFile("a", "same")),
                                         indexed(dir.createFile("b", "same")),
                                         indexed(dir.createFile("c", "same"))};
        // Runs after all three files were indexed, so the record of "c" describes a state that no
        // longer holds.
        c.disturb(dir, files[2]);
        EXPECT_EQ(pathGroups(exactDuplicates(files)),
                  (std::vector<std::vector<std::string>>{{dir / "a", dir / "b"}}))
            << c.name;
    }
}

// The file changes after its record was taken and while hashing is under way, so a check made only
// beforehand would miss it. Tried with a tiny file and with one of 2,097,155 bytes.
TEST(ExactDuplicates, FileAppendedWhileHashedIsSkipped) {
    for (std::size_t size : {std::size_t{5}, std::size_t{2 * 1024 * 1024 + 3}}) {
        TempDir dir;
        const std::string data = bytes(size, 'q');
        std::vector<FileRecord> files = {indexed(dir.createFile("a", data)),
                                         indexed(dir.createFile("b", data)),
                                         indexed(dir.createFile("c", data))};
        // The callback may come several times for one file; the flag limits the change to the
        // first call and later proves that it took place.
        bool appended = false;
        auto disturb = [&](const std::string& path) {
            if (path == dir / "b" && !appended) {
                append(path, "more");
                appended = true;
            }
        };
        EXPECT_EQ(pathGroups(exactDuplicates(files, {}, disturb)),
                  (std::vector<std::vector<std::string>>{{dir / "a", dir / "c"}}))
            << size;
        EXPECT_TRUE(appended);
    }
}

TEST(ExactDuplicates, HardLinksAreGroupedLikeCopies) {
    TempDir dir;
    const std::string data = bytes(200 * 1024, 'h');
    dir.createFile("a", data);
    // "a" and "b" are two names of one file, while "c" is a separate copy. All three must share
    // one group.
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "b").c_str()), 0);
    std::vector<FileRecord> files = {indexed(dir / "a"), indexed(dir / "b"),
                                     indexed(dir.createFile("c", data))};
    EXPECT_EQ(pathGroups(exactDuplicates(files)),
              (std::vector<std::vector<std::string>>{{dir / "a", dir / "b", dir / "c"}}));
}

TEST(ExactDuplicates, CancellationInsideAFileStopsAtOnce) {
    TempDir dir;
    const std::string data = bytes(6 * 1024 * 1024, 'c');
    std::vector<FileRecord> files = {indexed(dir.createFile("a", data)),
                                     indexed(dir.createFile("b", data))};
    std::stop_source source;
    int piecesAfterStop = 0;
    // The first call finds no stop requested, so it is not counted; it then requests one. Only
    // calls after that are counted, and at most one more is tolerated for the 6 MiB files.
    auto observe = [&](const std::string&) {
        if (source.stop_requested())
            ++piecesAfterStop;
        source.request_stop();
    };
    EXPECT_THROW(exactDuplicates(files, source.get_token(), observe), Cancelled);
    EXPECT_LE(piecesAfterStop, 1);

    // A token stopped before the call must also end in Cancelled, not in an empty result.
    std::stop_source before;
    before.request_stop();
    EXPECT_THROW(exactDuplicates(files, before.get_token()), Cancelled);
}

TEST(ExactDuplicates, PositionsOfBorrowedCandidatesNameTheSameGroupsAsRecords) {
    TempDir dir;
    const std::string big = bytes(200 * 1024, 'q');
    std::vector<FileRecord> files = {
        indexed(dir.createFile("d/copy-2", "abc")), indexed(dir.createFile("unique", "xyz1")),
        indexed(dir.createFile("big-2", big)),      indexed(dir.createFile("a/copy-1", "abc")),
        indexed(dir.createFile("big-1", big)),      indexed(dir.createFile("other", "xyz")),
    };
    // Candidates point at the path strings inside `files`, so that vector must stay alive and
    // unchanged while they are in use.
    std::vector<DuplicateCandidate> candidates;
    for (const FileRecord& file : files)
        candidates.push_back({&file.path, file.size, file.modifiedAt});

    const auto positions = exactDuplicatePositions(candidates);
    // Groups in order of their first path, files by path, each with the digest of its contents.
    std::vector<std::vector<std::size_t>> found;
    for (const auto& group : positions) {
        found.emplace_back();
        for (const DuplicateMember& member : group) {
            found.back().push_back(member.position);
            EXPECT_EQ(member.sha256, group.front().sha256);
        }
    }
    // Positions index the candidates, which stand in the order of `files`: 3 is a/copy-1 and 0 is
    // d/copy-2, then 4 is big-1 and 2 is big-2. "other" has three bytes like the copies but
    // different contents, so position 5 is missing.
    EXPECT_EQ(found, (std::vector<std::vector<std::size_t>>{{3, 0}, {4, 2}}));
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0][0].sha256,
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The record form reports the same groups with the same digests.
    const auto records = exactDuplicates(files);
    ASSERT_EQ(records.size(), positions.size());
    for (std::size_t group = 0; group < records.size(); ++group)
        for (std::size_t at = 0; at < records[group].size(); ++at) {
            EXPECT_EQ(records[group][at].path, files[positions[group][at].position].path);
            EXPECT_EQ(records[group][at].sha256, positions[group][at].sha256);
        }
}
