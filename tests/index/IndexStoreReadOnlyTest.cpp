#include "index/IndexStore.h"
#include "index/IntelligenceError.h"
#include "support/AsNobody.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace tamrel;

namespace {

FileRecord readOnlyRecord(const std::string& path, const std::string& content) {
    return FileRecord::make(path, std::nullopt, classify(path, false), 10, 100, 200, 300, content,
                            "Text indexed", std::nullopt, std::nullopt, "/r", std::nullopt);
}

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

    static FileState of(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return {bytesOf(path), info.st_mtim, info.st_ctim};
    }
    bool operator==(const FileState& other) const {
        return bytes == other.bytes && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct ReadOnlyStoreTest : ::testing::Test {
    test::TempDir dir;
    std::string folder = dir / "data";
    std::string path = dir / "data/index.sqlite";

    void SetUp() override {
        IndexStore store(path);
        store.upsert(readOnlyRecord("/r/plans/garden.txt", "tomatoes and beans"));
        store.upsert(readOnlyRecord("/r/plans/budget.txt", "rent and food"));
    }
};

TEST_F(ReadOnlyStoreTest, OpeningACurrentIndexWritesNothing) {
    const FileState before = FileState::of(path);
    {
        IndexStore store(path);
        EXPECT_EQ(store.search({.text = "tomatoes"}, 10, 0).size(), 1u);
        EXPECT_EQ(store.search({.text = "budg"}, 10, 0).size(), 1u);
    }
    const FileState after = FileState::of(path);
    EXPECT_TRUE(after == before) << "opening and searching changed the database: bytes "
                                 << (after.bytes == before.bytes) << " mtime "
                                 << after.modified.tv_nsec << " " << before.modified.tv_nsec
                                 << " ctime " << after.changed.tv_nsec << " "
                                 << before.changed.tv_nsec;
}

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
    const FileState before = FileState::of(path);
    {
        test::AsNobody nobody;
        if (!nobody.possible())
            GTEST_SKIP() << "permissions do not bind this process";
        IndexStore store(path);
        auto found = store.search({.text = "tomatoes"}, 10, 0);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].path, "/r/plans/garden.txt");
        EXPECT_EQ(store.search({.text = "garden"}, 10, 0).size(), 1u);
        EXPECT_EQ(store.allFiles().size(), 2u);
        try {
            store.upsert(readOnlyRecord("/r/plans/new.txt", "more"));
            ADD_FAILURE() << "wrote to an index that cannot be written";
        } catch (const IntelligenceError& error) {
            EXPECT_EQ(error.kind(), IntelligenceError::Kind::database);
        }
    }
    EXPECT_TRUE(FileState::of(path) == before);
}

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
    std::filesystem::copy_file(std::string(TAMREL_TEST_DATA_DIR) + "/index/old-layout.sqlite",
                               path);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    ::chmod(path.c_str(), 0444);
    const std::string before = bytesOf(path);
    test::AsNobody nobody;
    if (!nobody.possible())
        GTEST_SKIP() << "permissions do not bind this process";
    try {
        IndexStore store(path);
        FAIL() << "opened an index that needs updating without updating it";
    } catch (const IntelligenceError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot write to its folder"), std::string::npos)
            << error.what();
    }
    nobody.restore();
    EXPECT_EQ(bytesOf(path), before);
}

} // namespace
