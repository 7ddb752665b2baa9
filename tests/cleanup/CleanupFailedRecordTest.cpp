// A journal line that cannot be written (a full disk, a failing device) in the middle of a
// cleanup: every item that moved is found in the journal once it is read again, and the run stops
// before its next item moves.

#include "CleanupTrashServiceFixture.h"
#include "support/FailingJournalWrites.h"

#include <map>

namespace tamrel::test {
namespace {

struct CleanupFailedRecordCase {
    const char* name;
    JournalWriteFailure failure;
};

class CleanupFailedRecord : public CleanupTrashServiceTest,
                            public testing::WithParamInterface<CleanupFailedRecordCase> {};

TEST_P(CleanupFailedRecord, EveryMovedItemIsRecordedOnceTheJournalIsReadAgain) {
    const CleanupFailedRecordCase& test = GetParam();
    const std::vector<std::string> items{oldDownload("a.zip", "alpha"),
                                         oldDownload("b.zip", "bravo"),
                                         oldDownload("c.zip", "charlie")};
    auto failed = std::make_shared<int>(0);
    CleanupReceipt receipt;
    {
        auto service = makeService({}, failingJournalWrites(test.failure, failed));
        receipt = execute(*service, prepare(*service, items));
        ASSERT_GT(*failed, 0) << "the write meant to fail never came";
    }
    ASSERT_TRUE(receipt.error);
    // The run stopped at the item it could not record: nothing after it moved.
    EXPECT_TRUE(dir.exists("Downloads/c.zip"));

    const std::vector<CleanupReceipt> history = historyOnDisk();
    ASSERT_EQ(history.size(), 1u);
    if (!test.failure.diskStaysFull) {
        EXPECT_EQ(history[0], receipt);
    }
    EXPECT_EQ(history[0].entries.size(), receipt.entries.size());
    std::map<std::string, std::string> away;
    for (const CleanupActionEntry& entry : history[0].entries)
        away[entry.originalPath] = entry.currentPath;
    for (const std::string& path : items) {
        SCOPED_TRACE(path);
        const auto entry = away.find(path);
        if (entry == away.end()) {
            EXPECT_TRUE(dir.exists(path.substr(dir.path().size() + 1))) << "moved without an entry";
        } else {
            EXPECT_FALSE(dir.exists(path.substr(dir.path().size() + 1)));
            EXPECT_TRUE(dir.exists(entry->second.substr(dir.path().size() + 1)))
                << "recorded where it is not";
        }
    }
}

std::string cleanupFailedRecordName(const testing::TestParamInfo<CleanupFailedRecordCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Journal, CleanupFailedRecord,
    testing::Values(CleanupFailedRecordCase{"movingFailsOnce", {"moving", 2}},
                    CleanupFailedRecordCase{"movedFailsOnce", {"moved", 2}},
                    CleanupFailedRecordCase{"movedFailsOnAFullDisk", {"moved", 2, true}},
                    CleanupFailedRecordCase{"movedFailsOnADevice", {"moved", 2, false, EIO}}),
    cleanupFailedRecordName);

} // namespace
} // namespace tamrel::test
