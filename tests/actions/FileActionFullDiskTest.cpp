// A Trash whose data folder is on a small file system that fills up while the run records its
// files: wherever the disk's free space ends among the run's lines, every file that moved is
// recorded once Tamrel starts again, on the full disk as once there is room, and Undo brings it
// back.

#include "ActionTestFixture.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "support/TinyFileSystem.h"

#include <filesystem>
#include <system_error>

namespace tamrel::test {
namespace {

constexpr int kFullDiskFiles = 6;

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
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t historyBytes = 2 * page;
    int stopped = 0;
    int lostRuns = 0; // runs after which a moved file had no entry
    // Each run moves the same files, which Undo brings back: their lines are as long in every
    // run.
    std::vector<std::string> files;
    // A Trash of six files with room for `room` bytes after the history on the data folder's
    // file system, then the next start, once the user made room again. Returns what the run
    // appended to the journal.
    const auto trashWithRoom = [&](std::size_t room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        std::filesystem::remove_all(data + "/Tamrel");
        std::filesystem::remove(data + "/filler");
        createDirectories(data + "/Tamrel", 0700);
        // The history ends `room % page` bytes before the end of its last page, and `room / page`
        // pages are left free after it.
        writeHistoryOfSize(historyBytes + page - room % page);
        fillLeavingPages(data, "filler", room / page);
        if (testing::Test::HasFatalFailure())
            return std::string();

        std::string id;
        {
            auto service = makeService();
            const ActionPlan plan =
                service->plan(records(files), FileOperation::trash, std::nullopt, roots());
            id = plan.id;
            try {
                if (service->execute(plan, plan.id, roots()).error)
                    ++stopped;
            } catch (const std::system_error&) {
                // Not even the stop could be written; the next start says how far it got.
                ++stopped;
            }
        }
        const std::string written = readFile(journal);

        // The next start, on the disk still full, then once the user made room.
        std::unique_ptr<FileActionService> reopened;
        std::vector<std::string> lost;
        const ActionReceipt* receipt = nullptr;
        std::vector<ActionReceipt> history;
        for (const bool madeRoom : {false, true}) {
            SCOPED_TRACE(madeRoom ? "room made" : "disk still full");
            if (madeRoom)
                std::filesystem::remove(data + "/filler");
            reopened = makeService();
            history = reopened->history();
            receipt = history.front().id == id ? &history.front() : nullptr;
            lost = unaccounted(receipt, files);
            EXPECT_EQ(lost, std::vector<std::string>{});
        }
        lostRuns += lost.empty() ? 0 : 1;
        if (receipt && !receipt->entries.empty() && lost.empty()) {
            reopened->undo(id, roots());
            for (const std::string& path : files)
                EXPECT_TRUE(exists(path)) << path;
        }
        // What no receipt brings back goes back by hand, so the next run starts as this one did.
        for (const std::string& path : files) {
            const std::string name = paths::lastComponent(path);
            if (!exists(path) && ::rename((trashFiles + "/" + name).c_str(), path.c_str()) == 0)
                ::unlink((trashInfo + "/" + name + ".trashinfo").c_str());
        }
        return written.substr(std::min(written.size(), historyBytes + page - room % page));
    };

    // The files and the Trash on a file system of their own in memory too, so the runs wait on
    // no disk.
    const TinyFileSystemRun run =
        runOnTinyFileSystems({{dir.path(), std::nullopt}, {data, 16 * page}}, [&] {
            for (int n = 0; n < kFullDiskFiles; ++n)
                files.push_back(
                    file("f" + std::to_string(n) + ".txt", "file " + std::to_string(n)));
            // A run with room enough says where its lines end; the free space is then made to end
            // in each of them, just before, at and just after each end.
            const std::vector<std::size_t> rooms = roomsAmongLines(trashWithRoom(2 * page));
            ASSERT_GT(rooms.size(), 20u);
            ASSERT_EQ(stopped, 0);
            for (const std::size_t room : rooms)
                trashWithRoom(room);
            EXPECT_EQ(lostRuns, 0) << "of " << rooms.size() << " runs";
            // The runs that met the full disk, and the last ones, which had room enough.
            EXPECT_GT(stopped, 20);
            EXPECT_LT(stopped, static_cast<int>(rooms.size()));
        });
    if (run.notMounted)
        GTEST_SKIP() << "Small file systems could not be mounted for the test's folders: "
                     << *run.notMounted;
    EXPECT_TRUE(run.passed) << "the checks made on the small file systems failed (above)";
}

} // namespace
} // namespace tamrel::test
