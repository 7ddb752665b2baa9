/*
 * These tests check how stored records are matched to the connected folders when a snapshot is
 * made. Records under a connected folder are kept, with the root's spelling corrected and noted as
 * a migration where it differs; the rest are dropped and their roots listed as orphans. The input
 * list is shared and constant, so a new one is needed only when something changes.
 */
#include "library/LibraryReadSnapshot.h"

#include "common/Cancelled.h"
#include "support/ModelHarness.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::record;

SharedRecords shared(std::vector<FileRecord> records) {
    return std::make_shared<const std::vector<FileRecord>>(std::move(records));
}

TEST(LibraryReadSnapshot, RewritesANonStandardRootOnce) {
    auto a = record("/u/a/Docs/", "one.txt");
    // Set by hand so that only the root has the extra slash.
    a.path = "/u/a/Docs/one.txt";
    auto b = record("/u/a/Docs", "two.txt");
    auto snapshot = LibraryReadSnapshot::make(shared({a, b}), {"/u/a/Docs"});
    ASSERT_EQ(snapshot.files->size(), 2u);
    EXPECT_EQ((*snapshot.files)[0].rootPath, "/u/a/Docs");
    ASSERT_EQ(snapshot.migrations.size(), 1u);
    EXPECT_EQ(snapshot.migrations[0].path, "/u/a/Docs/one.txt");
    EXPECT_EQ(snapshot.migrations[0].rootPath, "/u/a/Docs");
    EXPECT_TRUE(snapshot.orphanRoots.empty());
}

TEST(LibraryReadSnapshot, DropsRecordsOfFoldersThatAreNotConnected) {
    std::vector<FileRecord> records;
    for (int i = 0; i < 500; ++i)
        records.push_back(record("/u/a/Old", "f" + std::to_string(i)));
    records.push_back(record("/u/a/Docs/Projects", "p.txt"));
    records.push_back(record("/u/a/Docs", "kept.txt"));
    // The dot in the connected path makes no difference, but a root below a connected folder is
    // not itself connected. The 500 dropped records share one root, which is listed once.
    auto snapshot = LibraryReadSnapshot::make(shared(records), {"/u/a/./Docs"});
    ASSERT_EQ(snapshot.files->size(), 1u);
    EXPECT_EQ((*snapshot.files)[0].name, "kept.txt");
    auto orphans = snapshot.orphanRoots;
    std::sort(orphans.begin(), orphans.end());
    EXPECT_EQ(orphans, (std::vector<std::string>{"/u/a/Docs/Projects", "/u/a/Old"}));
    EXPECT_TRUE(snapshot.migrations.empty());
    EXPECT_EQ(snapshot.summary->itemCount, 1);
}

TEST(LibraryReadSnapshot, SharesTheRecordListWhenNothingChanges) {
    auto records = shared({record("/u/a", "x"), record("/u/b", "y")});
    auto snapshot = LibraryReadSnapshot::make(records, {"/u/b", "/u/a"});
    EXPECT_EQ(snapshot.files.get(), records.get());
}

TEST(LibraryReadSnapshot, TestsForCancellationEvery256Records) {
    std::stop_source stop;
    stop.request_stop();
    // With no records the stop goes unnoticed; with one it throws, so the first record is already
    // checked.
    EXPECT_NO_THROW(LibraryReadSnapshot::make(shared({}), {}, stop.get_token()));
    EXPECT_THROW(
        LibraryReadSnapshot::make(shared({record("/u/a", "x")}), {"/u/a"}, stop.get_token()),
        Cancelled);
}

} // namespace
} // namespace tamrel
