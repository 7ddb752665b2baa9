// A journal line that cannot be written (a full disk, a failing device) in the middle of a Trash,
// a rename or an Undo: whatever the file did is found in the journal once it is opened again, and
// a run that cannot record stops before its next file moves.

#include "ActionTestFixture.h"
#include "support/FailingJournalWrites.h"

#include <map>
#include <system_error>

namespace tamrel::test {
namespace {

enum class Work { trash, rename, undo };

struct FailedRecordCase {
    const char* name;
    Work work;
    JournalWriteFailure failure;
};

class FailedRecordTest : public ActionTest, public testing::WithParamInterface<FailedRecordCase> {
protected:
    std::unique_ptr<FileActionService> serviceWriting(JournalFile::WriteHook hook) {
        FileActionJournalOptions options;
        options.writeHook = std::move(hook);
        auto service = std::make_unique<FileActionService>(FileActionService::Deferred{}, journal,
                                                           clockFunctions(), options);
        service->open();
        return service;
    }

    // Every file is where the receipt says: away at its entry's place while the entry is not
    // restored, else where it was; never at both, never at neither.
    void expectEveryFileAccountedFor(const ActionReceipt& receipt,
                                     const std::vector<std::string>& files) {
        std::map<std::string, std::string> away;
        for (const ActionEntry& entry : receipt.entries)
            if (!entry.restored)
                away[entry.originalPath] = entry.currentPath;
        for (const std::string& path : files) {
            SCOPED_TRACE(path);
            const auto entry = away.find(path);
            if (entry == away.end()) {
                EXPECT_TRUE(exists(path)) << "moved without an entry";
            } else {
                EXPECT_FALSE(exists(path));
                EXPECT_TRUE(exists(entry->second)) << "recorded where it is not";
            }
        }
    }
};

TEST_P(FailedRecordTest, WhatTheFileDidIsRecordedOnceTheJournalIsOpenedAgain) {
    const FailedRecordCase& test = GetParam();
    const std::vector<std::string> files =
        test.work == Work::rename
            ? std::vector<std::string>{file("a.txt", "alpha")}
            : std::vector<std::string>{file("a.txt", "alpha"), file("b.txt", "bravo"),
                                       file("c.txt", "charlie")};
    auto failed = std::make_shared<int>(0);
    std::vector<ActionReceipt> inMemory;
    {
        // An Undo writes no line of the Trash before it: the failure waits for the Undo.
        auto service = serviceWriting(failingJournalWrites(test.failure, failed));
        const bool renaming = test.work == Work::rename;
        const ActionPlan plan = service->plan(
            records(files), renaming ? FileOperation::rename : FileOperation::trash,
            renaming ? std::optional<std::string>("renamed.txt") : std::nullopt, roots());
        try {
            const ActionReceipt receipt = service->execute(plan, plan.id, roots());
            if (test.work != Work::undo) {
                ASSERT_TRUE(receipt.error);
                // The run stopped at the file it could not record: nothing after it moved.
                EXPECT_TRUE(exists(files.back()) || files.size() == 1);
            }
        } catch (const std::system_error&) {
            // Only when even the stopped receipt could not be written.
            EXPECT_TRUE(test.failure.diskStaysFull);
        }
        if (test.work == Work::undo) {
            // The Undo stops at the write that fails, and the user presses Undo once more.
            const std::string id = service->history().front().id;
            EXPECT_THROW(service->undo(id, roots()), std::system_error);
            try {
                service->undo(id, roots());
            } catch (const std::system_error&) {
                EXPECT_TRUE(test.failure.diskStaysFull);
            }
        }
        ASSERT_GT(*failed, 0) << "the write meant to fail never came";
        inMemory = service->history();
    }

    // The next start, with room on the disk again.
    auto reopened = makeService();
    const std::vector<ActionReceipt> history = reopened->history();
    ASSERT_EQ(history.size(), 1u);
    if (!test.failure.diskStaysFull) {
        EXPECT_EQ(history, inMemory);
    }
    expectEveryFileAccountedFor(history[0], files);

    // Whatever moved can still be brought back.
    if (!history[0].undone && !history[0].entries.empty()) {
        const ActionReceipt undone = reopened->undo(history[0].id, roots());
        EXPECT_TRUE(undone.undone);
        expectEveryFileAccountedFor(undone, files);
        EXPECT_EQ(makeService()->history(), std::vector<ActionReceipt>{undone});
    }
}

// A run whose first line cannot be written moves nothing, and its receipt, kept so that the plan
// is refused from now on, says why in words when the disk is full.
TEST_F(ActionTest, ARunThatCannotRecordItsBeginningMovesNothingAndSaysWhy) {
    struct Case {
        int error;
        std::string reason;
    };
    const Case cases[] = {
        {ENOSPC, "The disk that holds Tamrel\u2019s data is full."},
        {EDQUOT, "The disk that holds Tamrel\u2019s data is full."},
        {EIO, "journal: " + std::generic_category().message(EIO)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.error);
        const std::string path = file("first-" + std::to_string(test.error) + ".txt");
        FileActionJournalOptions options;
        // The disk refuses every write from the first on.
        options.writeHook = [error = test.error](std::string_view, const std::function<void()>&) {
            throw std::system_error(error, std::generic_category(), "journal");
        };
        FileActionService service(FileActionService::Deferred{}, journal, clockFunctions(),
                                  options);
        service.open();
        const ActionPlan plan =
            service.plan(records({path}), FileOperation::trash, std::nullopt, roots());
        EXPECT_THROW(service.execute(plan, plan.id, roots()), std::system_error);
        EXPECT_TRUE(exists(path));
        ASSERT_FALSE(service.history().empty());
        EXPECT_EQ(service.history().front().error,
                  "Stopped after 0 completed file actions: " + test.reason);
    }
}

std::string failedRecordName(const testing::TestParamInfo<FailedRecordCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Journal, FailedRecordTest,
    testing::Values(
        FailedRecordCase{"trashMovingFailsOnce", Work::trash, {"moving", 2}},
        FailedRecordCase{"trashMovedFailsOnce", Work::trash, {"moved", 2}},
        FailedRecordCase{"trashMovedFailsOnAFullDisk", Work::trash, {"moved", 2, true}},
        FailedRecordCase{"trashMovedFailsOnADevice", Work::trash, {"moved", 2, false, EIO}},
        FailedRecordCase{"renameMovingFailsOnce", Work::rename, {"moving", 1}},
        FailedRecordCase{"renameMovedFailsOnce", Work::rename, {"moved", 1}},
        FailedRecordCase{"renameMovedFailsOnAFullDisk", Work::rename, {"moved", 1, true}},
        FailedRecordCase{"undoRestoringFailsOnce", Work::undo, {"restoring", 2}},
        FailedRecordCase{"undoRestoredFailsOnce", Work::undo, {"restored", 2}},
        FailedRecordCase{"undoRestoredFailsOnAFullDisk", Work::undo, {"restored", 2, true}}),
    failedRecordName);

} // namespace
} // namespace tamrel::test
