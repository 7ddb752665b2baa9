/*
 * Checks that opening and searching an index leaves its file untouched, and that searching works
 * where the file or its folder cannot be written. The fixture writes a small index and closes it;
 * the tests then record the file's state, open the index and compare the state afterwards. One
 * test keeps a reader open while writers come and go and the file changes size. The permission
 * tests set the modes first and do their work under another identity, skipping themselves where
 * that is not possible.
 */
#include "WriteAheadLog.h"
#include "index/IndexStore.h"
#include "index/IntelligenceError.h"
#include "support/AsNobody.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>

using namespace tamrel;

namespace {

// Size, dates and root are the same for all records here; the tests tell them apart by path and
// text alone.
FileRecord readOnlyRecord(const std::string& path, const std::string& content) {
    return FileRecord::make(path, std::nullopt, classify(path, false), 10, 100, 200, 300, content,
                            "Text indexed", std::nullopt, std::nullopt, "/r", std::nullopt);
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string and no error.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What a write to the file would change: its bytes, its modification time and its change time
// (which a change of mode moves too).
struct FileState {
    std::string bytes;
    timespec modified{};
    timespec changed{};

    // A failed stat is recorded but does not stop the test; the zeroed struct then gives zero
    // times. Reading the bytes can move the access time, which is left out of the comparison.
    static FileState of(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return {bytesOf(path), info.st_mtim, info.st_ctim};
    }
    // timespec has no comparison of its own, so seconds and nanoseconds are compared one by one.
    // Without the nanoseconds, a write within the same second would go unnoticed.
    bool operator==(const FileState& other) const {
        return bytes == other.bytes && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// The index sits in a folder of its own inside the temporary directory, so a test can take away
// write permission from that folder alone.
struct ReadOnlyStoreTest : ::testing::Test {
    test::TempDir dir;
    std::string folder = dir / "data";
    std::string path = dir / "data/index.sqlite";

    void SetUp() override {
        // The store is destroyed when SetUp returns, so each test starts from a closed index with
        // two records.
        IndexStore store(path);
        store.upsert(readOnlyRecord("/r/plans/garden.txt", "tomatoes and beans"));
        store.upsert(readOnlyRecord("/r/plans/budget.txt", "rent and food"));
    }
};

TEST_F(ReadOnlyStoreTest, OpeningACurrentIndexWritesNothing) {
    // Taken after SetUp has closed its store and before the next one opens, so any difference
    // comes from the block below.
    const FileState before = FileState::of(path);
    {
        // This is the ordinary store, able to write, and not the read-only one. Opening it on a
        // file whose layout is current must still write nothing.
        IndexStore store(path);
        EXPECT_EQ(store.search({.text = "tomatoes"}, 10, 0).size(), 1u);
        // "budg" is just the beginning of a word in the name budget.txt, so this is a different
        // kind of match from the whole word above.
        EXPECT_EQ(store.search({.text = "budg"}, 10, 0).size(), 1u);
    }
    // The store's scope has ended by now, so anything written while closing would be noticed as
    // well.
    const FileState after = FileState::of(path);
    EXPECT_TRUE(after == before) << "opening and searching changed the database: bytes "
                                 << (after.bytes == before.bytes) << " mtime "
                                 << after.modified.tv_nsec << " " << before.modified.tv_nsec
                                 << " ctime " << after.changed.tv_nsec << " "
                                 << before.changed.tv_nsec;
}

// The lengths of this process's memory maps of the file at `path`.
std::vector<std::uint64_t> mapLengthsOfFile(const std::string& path) {
    // The kernel lists mapped files by their resolved path, so a link in the temporary path would
    // otherwise keep the lines from matching.
    const std::string wanted = std::filesystem::canonical(path).string();
    std::ifstream maps("/proc/self/maps");
    std::vector<std::uint64_t> lengths;
    std::string line;
    while (std::getline(maps, line)) {
        // In a line of this list the first slash begins the file's path. Lines without one belong
        // to memory that has no file behind it.
        const auto slash = line.find('/');
        if (slash == std::string::npos || line.substr(slash) != wanted)
            continue;
        const auto dash = line.find('-');
        // Each line starts with two hexadecimal addresses joined by a dash, and stoull stops at
        // the first character that is not a digit. "1000-3000 r--p" gives 0x3000 - 0x1000, a
        // length of 8192.
        const std::uint64_t start = std::stoull(line.substr(0, dash), nullptr, 16);
        const std::uint64_t end = std::stoull(line.substr(dash + 1), nullptr, 16);
        lengths.push_back(end - start);
    }
    return lengths;
}

// The reader follows the file as it grows and shrinks, and never maps it: a map of a file cut
// short under it would end the process on the next page past the end.
TEST_F(ReadOnlyStoreTest, AReaderNeverMapsTheFileAndFollowsItAsItGrowsAndShrinks) {
    // Opened once and kept through all the steps, since the point is how an open reader copes with
    // the changes.
    IndexStore reader(path, IndexStore::ReadOnly{});
    // Words from harvest0 upwards until the text passes 6000 bytes, which ends at harvest555.
    // Texts of that size make the file grow clearly with each record.
    const std::string filler = [] {
        std::string text;
        for (int i = 0; text.size() < 6000; ++i)
            text += "harvest" + std::to_string(i) + " ";
        return text;
    }();
    struct Step {
        const char* name;
        int added;    // records the writer adds, each with "pumpkin" in its text
        bool cleared; // the writer first deletes every row and compacts the file
        std::size_t pumpkins;
        std::size_t tomatoes;
    };
    // The expected counts are running totals: 300, then 300 + 200 = 500, then 0 after the clear,
    // then 40. The tomatoes record from SetUp disappears with the clear and is not written again.
    const Step steps[] = {
        {"as written", 0, false, 0, 1},
        {"grown", 300, false, 300, 1},
        {"grown again", 200, false, 500, 1},
        {"shrunk", 0, true, 0, 0},
        {"grown after shrinking", 40, false, 40, 0},
    };
    // Counts on across the steps and is not reset by the clear, so each added record has a path
    // not used before; the last step starts at pumpkin500.txt.
    int written = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        {
            // The writer is gone before the reader searches: every map of the file is the
            // reader's.
            IndexStore writer(path);
            if (step.cleared)
                writer.clear();
            for (int i = 0; i < step.added; ++i, ++written)
                writer.upsert(readOnlyRecord("/r/crops/pumpkin" + std::to_string(written) + ".txt",
                                             "pumpkin " + filler));
        }
        // The reader is still connected, so the writer's close is not the last one and its commits
        // can remain in the write-ahead log. The database file changes size only once they are
        // copied back.
        test::copyWriteAheadLogBack(path);
        // The limit lies far above 500, so the size of the page is the full number of matches.
        EXPECT_EQ(reader.search({.text = "pumpkin"}, 100000, 0).size(), step.pumpkins);
        EXPECT_EQ(reader.search({.text = "tomatoes"}, 10, 0).size(), step.tomatoes);
        // This word stands about 2000 bytes into each text, so it shows that more than the
        // beginning of a text is found.
        EXPECT_EQ(reader.search({.text = "harvest199"}, 100000, 0).size(), step.pumpkins);
        EXPECT_TRUE(mapLengthsOfFile(path).empty());
    }
}

// The modes are octal as for chmod; the name becomes part of the test's name.
struct Permissions {
    const char* name;
    mode_t folder;
    mode_t file;
};

class ReadOnlyPlaceTest : public ReadOnlyStoreTest,
                          public ::testing::WithParamInterface<Permissions> {};

TEST_P(ReadOnlyPlaceTest, AnIndexThatCannotBeWrittenIsStillSearched) {
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), GetParam().folder);
    ::chmod(path.c_str(), GetParam().file);
    // Must come after the chmod calls, because a change of mode moves the change time that is
    // compared at the end.
    const FileState before = FileState::of(path);
    {
        // Permission bits do not hold back root, so the test works under another identity inside
        // this block. Its end ends the guard before the state is read again.
        test::AsNobody nobody;
        if (!nobody.possible())
            GTEST_SKIP() << test::AsNobody::kUnavailable;
        // Opened the ordinary way, without asking for reading only: the store has to cope by
        // itself with a place it cannot write to.
        IndexStore store(path);
        auto found = store.search({.text = "tomatoes"}, 10, 0);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].path, "/r/plans/garden.txt");
        // "garden" appears in the file's name and not in its text, so this covers the search by
        // name.
        EXPECT_EQ(store.search({.text = "garden"}, 10, 0).size(), 1u);
        EXPECT_EQ(store.allFiles().size(), 2u);
        // Opening succeeds, so the failure has to come with the first write, as a database error.
        try {
            store.upsert(readOnlyRecord("/r/plans/new.txt", "more"));
            ADD_FAILURE() << "wrote to an index that cannot be written";
        } catch (const IntelligenceError& error) {
            EXPECT_EQ(error.kind(), IntelligenceError::Kind::database);
        }
    }
    EXPECT_TRUE(FileState::of(path) == before);
}

// In each case the other identity cannot write the file: 0644 allows that to the owner alone. The
// cases differ in the folder, which with 0777 would accept new files beside the index and with
// 0555 would not.
INSTANTIATE_TEST_SUITE_P(Places, ReadOnlyPlaceTest,
                         ::testing::Values(Permissions{"ReadOnlyFolder", 0555, 0644},
                                           Permissions{"ReadOnlyFile", 0777, 0444},
                                           Permissions{"BothReadOnly", 0555, 0444}),
                         [](const ::testing::TestParamInfo<Permissions>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST(ReadOnlyStaleStoreTest, AnIndexThatNeedsUpdatingInAReadOnlyFolderIsRefusedClearly) {
    test::TempDir dir;
    const std::string folder = dir.createFolder("data");
    const std::string path = folder + "/index.sqlite";
    // The sample has an old layout, which the store updates when it opens a file. That needs
    // writing, so it cannot fall back to plain searching here.
    std::filesystem::copy_file(std::string(TAMREL_TEST_DATA_DIR) + "/index/old-layout.sqlite",
                               path);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    ::chmod(path.c_str(), 0444);
    // Just the bytes are kept, since the message and an unaltered content are what this test is
    // about.
    const std::string before = bytesOf(path);
    test::AsNobody nobody;
    if (!nobody.possible())
        GTEST_SKIP() << test::AsNobody::kUnavailable;
    try {
        IndexStore store(path);
        FAIL() << "opened an index that needs updating without updating it";
    } catch (const IntelligenceError& error) {
        // The message must name the cause, the folder without write permission, so that a user can
        // act on it.
        EXPECT_NE(std::string(error.what()).find("cannot write to its folder"), std::string::npos)
            << error.what();
    }
    // The guard shares its scope with the final check, so it is ended by hand before the file is
    // read again.
    nobody.restore();
    EXPECT_EQ(bytesOf(path), before);
}

} // namespace
