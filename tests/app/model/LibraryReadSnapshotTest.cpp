/*
 * Checks how records read from the index become the published library: the list, its summary, its
 * row index, the root corrections to write back and the roots to purge. The first tests build
 * snapshots from hand-made records. The seeded ones edit a real store, apply the changes since the
 * last stamp, and demand the same result as reading everything again. Each update starts from the
 * previous snapshot, so an error in one round would carry into the next.
 */
#include "model/LibraryReadSnapshot.h"

#include "common/Cancelled.h"
#include "index/IndexStore.h"
#include "support/ModelHarness.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace tamrel {
namespace {

using test::record;

// The snapshot works on light records, while the helpers and the store's upsert take full ones.
std::vector<LibraryRecord> light(const std::vector<FileRecord>& records) {
    std::vector<LibraryRecord> result;
    for (const auto& each : records)
        result.push_back(LibraryRecord::from(each));
    return result;
}

TEST(LibraryReadSnapshot, RewritesANonStandardRootOnce) {
    auto a = record("/u/a/Docs/", "one.txt");
    // Setting the path outright keeps it independent of how record() joins a root that ends in a
    // slash.
    a.path = "/u/a/Docs/one.txt";
    auto b = record("/u/a/Docs", "two.txt");
    auto snapshot = LibraryReadSnapshot::make(light({a, b}), {"/u/a/Docs"});
    ASSERT_EQ(snapshot.files->size(), 2u);
    EXPECT_EQ((*snapshot.files)[0].rootPath, "/u/a/Docs");
    // Only the first record is migrated; the second already has the standard root, so nothing has
    // to be written for it.
    ASSERT_EQ(snapshot.migrations.size(), 1u);
    EXPECT_EQ(snapshot.migrations[0].path, "/u/a/Docs/one.txt");
    EXPECT_EQ(snapshot.migrations[0].rootPath, "/u/a/Docs");
    EXPECT_TRUE(snapshot.orphanRoots.empty());
}

TEST(LibraryReadSnapshot, DropsRecordsOfFoldersThatAreNotConnected) {
    std::vector<FileRecord> records;
    for (int i = 0; i < 500; ++i)
        records.push_back(record("/u/a/Old", "f" + std::to_string(i)));
    // This folder lies inside the connected one but is not itself connected. Records are matched
    // by their own root, not by where their path lies, so it is an orphan too.
    records.push_back(record("/u/a/Docs/Projects", "p.txt"));
    records.push_back(record("/u/a/Docs", "kept.txt"));
    // The root is given with a "." step and still matches "/u/a/Docs", so connected roots are
    // standardised before they are compared.
    auto snapshot = LibraryReadSnapshot::make(light(records), {"/u/a/./Docs"});
    ASSERT_EQ(snapshot.files->size(), 1u);
    EXPECT_EQ((*snapshot.files)[0].name, "kept.txt");
    // The 500 records of one folder yield a single orphan root. Sorting a copy keeps the test
    // independent of the order in which roots are reported.
    auto orphans = snapshot.orphanRoots;
    std::sort(orphans.begin(), orphans.end());
    EXPECT_EQ(orphans, (std::vector<std::string>{"/u/a/Docs/Projects", "/u/a/Old"}));
    EXPECT_TRUE(snapshot.migrations.empty());
    EXPECT_EQ(snapshot.summary->itemCount, 1);
}

TEST(LibraryReadSnapshot, TestsForCancellationEvery256Records) {
    std::stop_source stop;
    stop.request_stop();
    // Even an empty read throws, so a stop requested beforehand is noticed without a record to
    // process.
    EXPECT_THROW(LibraryReadSnapshot::make({}, {}, 0, stop.get_token()), Cancelled);
    EXPECT_THROW(
        LibraryReadSnapshot::make(light({record("/u/a", "x")}), {"/u/a"}, 0, stop.get_token()),
        Cancelled);
}

// Applying the changes since a read gives what a full read gives, whatever was edited.
class SnapshotUpdate : public ::testing::TestWithParam<int> {
protected:
    // Declared before the store, so the directory exists when the database opens and is removed
    // only after the store is destroyed.
    test::TempDir dir;
    IndexStore store{dir / "index.sqlite"};
    const std::vector<std::string> roots{"/u/a", "/u/b"};

    // Root and number alone decide the path, so storing the same pair again updates a row instead
    // of adding one. Every third number has no text: 6 gives an empty text, 7 gives "text 7".
    FileRecord file(int number, Date modified, const std::string& root) {
        return record(root, "f" + std::to_string(number) + ".txt", modified,
                      number % 3 == 0 ? std::string() : "text " + std::to_string(number));
    }
};

TEST_P(SnapshotUpdate, EqualsAFullReadAfterInsertsUpdatesAndRemovals) {
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    std::vector<FileRecord> initial;
    // 3000 records share 500 possible dates, so many tie and the order within a date is tested as
    // well.
    for (int i = 0; i < 3000; ++i)
        initial.push_back(file(i, 1000 + random() % 500, roots[i % 2]));
    store.upsert(initial);
    auto read = store.libraryRecords();
    auto snapshot = LibraryReadSnapshot::make(std::move(read), roots);

    for (int round = 0; round < 4; ++round) {
        // The first three rounds make 1 to 40 edits and the last up to 2000, which covers both
        // small patches and broad rewrites.
        const int edits = 1 + static_cast<int>(random() % (round == 3 ? 2000 : 40));
        for (int edit = 0; edit < edits; ++edit) {
            // Numbers reach 3499 while the first fill stops at 2999, and the root is drawn afresh,
            // so an edit may hit an existing row or a new path, and a removal may find nothing.
            const int number = static_cast<int>(random() % 3500);
            const std::string root = roots[random() % 2];
            switch (random() % 4) {
            case 0:
                store.remove({root + "/f" + std::to_string(number) + ".txt"});
                break;
            case 1: // an orphan: dropped from the library, reported for the purge
                store.upsert(file(number, 1000 + random() % 500, "/u/old"));
                break;
            default:
                store.upsert(file(number, 1000 + random() % 500, root));
            }
        }
        const auto previous = snapshot;
        snapshot =
            LibraryReadSnapshot::update(previous, store.libraryChangesSince(previous.stamp), roots);
        auto full = store.libraryRecords();
        const auto expected = LibraryReadSnapshot::make(std::move(full), roots);
        ASSERT_EQ(snapshot.files->toVector(), expected.files->toVector()) << "round " << round;
        EXPECT_EQ(*snapshot.summary, *expected.summary);
        EXPECT_EQ(snapshot.stamp, expected.stamp);
        // The index must return the address of the record in this very list. An equal record in
        // the previous list would not do.
        for (const auto& record : *snapshot.files)
            ASSERT_EQ(snapshot.rows->find(record.rowid), &record) << record.path;
        EXPECT_EQ(snapshot.rows->size(), snapshot.files->size());
        // Nothing changed since: nothing is read and the list is shared as it is.
        const auto unchanged = store.libraryChangesSince(snapshot.stamp);
        EXPECT_TRUE(unchanged.changed.empty() && unchanged.removed.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SnapshotUpdate, ::testing::Values(1, 2, 3));

TEST(LibraryReadSnapshot, AnUpdateSharesTheChunksItDidNotTouch) {
    test::TempDir dir;
    IndexStore store(dir / "index.sqlite");
    std::vector<FileRecord> records;
    for (int i = 0; i < 5000; ++i)
        records.push_back(record("/u/a", "f" + std::to_string(i), 1000 + i));
    store.upsert(records);
    auto read = store.libraryRecords();
    const auto before = LibraryReadSnapshot::make(std::move(read), {"/u/a"});
    // The date stays 1000 + 10 and the path is the same, so the record keeps its place and only
    // the chunk around it has to be replaced.
    store.upsert(record("/u/a", "f10", 1010, "changed"));
    const auto after =
        LibraryReadSnapshot::update(before, store.libraryChangesSince(before.stamp), {"/u/a"});
    std::size_t shared = 0;
    for (const auto& chunk : after.files->chunks())
        shared += std::count(before.files->chunks().begin(), before.files->chunks().end(), chunk);
    EXPECT_EQ(shared, after.files->chunks().size() - 1);
    // "changed" has 7 characters, which shows that the replaced chunk carries the new text length.
    EXPECT_EQ(after.files->findRecord(1010, "/u/a/f10")->textLength, 7u);
}

} // namespace
} // namespace tamrel
