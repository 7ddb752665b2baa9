// A Trash whose data folder is on a small file system that fills up while the run records its
// files: wherever the disk's free space ends among the run's lines, every file that moved is
// recorded once Tamrel starts again, on the full disk as once there is room, and Undo brings it
// back; a run that stopped says that the disk is full, then and at every start after.

#include "ActionTestFixture.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "support/TinyFileSystem.h"

#include <filesystem>
#include <system_error>

namespace tamrel::test {
namespace {

class FullDiskTest : public ActionTest {
protected:
    // An earlier history of exactly `bytes` bytes: one receipt whose title takes up the rest.
    void writeHistoryOfSize(std::size_t bytes) {
        ActionReceipt earlier{
            "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "", clock->wall, {}, false, std::nullopt};
        const std::size_t base = Json(std::vector<ActionReceipt>{earlier}).dump().size();
        ASSERT_GE(bytes, base);
        earlier.title.assign(bytes - base, 't');
        const std::string text = Json(std::vector<ActionReceipt>{earlier}).dump();
        ASSERT_EQ(text.size(), bytes);
        writeFileAtomically(journal, text, 0600);
    }

    // The files the receipt does not account for: moved without an entry, or recorded where
    // they are not.
    std::vector<std::string> unaccounted(const ActionReceipt* receipt,
                                         const std::vector<std::string>& files) {
        std::vector<std::string> missing;
        for (const std::string& path : files) {
            const ActionEntry* entry = nullptr;
            if (receipt)
                for (const ActionEntry& each : receipt->entries)
                    if (each.originalPath == path && !each.restored)
                        entry = &each;
            if (entry ? exists(path) || !exists(entry->currentPath) : !exists(path))
                missing.push_back(path);
        }
        return missing;
    }
};

TEST_F(FullDiskTest, EveryMovedFileIsRecordedWhereverTheDiskFillsUp) {
    const std::string data = dir / "data";
    // Each run moves the same files, which Undo brings back: their lines record nothing that
    // changes between runs (the files' modification times, inodes and digests, and deletion dates
    // of a fixed width), so they are as long in every run.
    std::vector<std::string> files;
    // A Trash of six files with room for `room` bytes after the history on the data folder's
    // file system, then the next start, once the user made room again.
    const auto trashWithRoom = [&](std::size_t room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        RunWithRoom ran;
        std::filesystem::remove_all(data + "/Tamrel");
        std::filesystem::remove(data + "/filler");
        createDirectories(data + "/Tamrel", 0700);
        const std::size_t historySize = historySizeLeaving(room);
        writeHistoryOfSize(historySize);
        fillLeavingPages(data, "filler", room / pageSize());
        if (testing::Test::HasFatalFailure())
            return ran;

        std::string id;
        {
            auto service = makeService();
            const ActionPlan plan =
                service->plan(records(files), FileOperation::trash, std::nullopt, roots());
            id = plan.id;
            try {
                const ActionReceipt receipt = service->execute(plan, plan.id, roots());
                ran.stopped = static_cast<bool>(receipt.error);
                if (receipt.error)
                    ran.stopSaid.push_back(*receipt.error);
            } catch (const std::system_error&) {
                // The run could not begin: nothing moved.
                ran.stopped = true;
            }
        }
        const std::string written = readFile(journal);

        // The next start, on the disk still full, then once the user made room.
        std::unique_ptr<FileActionService> reopened;
        const ActionReceipt* receipt = nullptr;
        std::vector<ActionReceipt> history;
        ran.lostAnItem = lostOnFullDiskOrWithRoom(data + "/filler", [&] {
            reopened = makeService();
            history = reopened->history();
            receipt = history.front().id == id ? &history.front() : nullptr;
            if (receipt && receipt->error)
                ran.stopSaid.push_back(*receipt->error);
            return unaccounted(receipt, files);
        });
        if (receipt && !receipt->entries.empty() && !ran.lostAnItem) {
            reopened->undo(id, roots());
            for (const std::string& path : files)
                EXPECT_TRUE(exists(path)) << path;
        }
        // What no receipt brings back goes back by hand.
        putBackFromTrash(dir / "xdg/Trash", files);
        ran.appended = written.substr(std::min(written.size(), historySize));
        return ran;
    };

    // The files and the Trash on a file system of their own in memory too.
    sweepRoomsAmongJournalLines(
        dir.path(), data, files,
        [&](int n) { return file("f" + std::to_string(n) + ".txt", "file " + std::to_string(n)); },
        trashWithRoom, MoveJournalLimits{}.stopRoom);
}

} // namespace
} // namespace tamrel::test
