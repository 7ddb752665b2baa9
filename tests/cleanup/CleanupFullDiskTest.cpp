// A cleanup whose journal is on a small file system that fills up while the run records its
// items: wherever the disk's free space ends among the run's lines, every item that moved is
// recorded once the journal is read again, on the full disk as once there is room.

#include "CleanupTrashServiceFixture.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "support/TinyFileSystem.h"

#include <filesystem>

namespace tamrel::test {
namespace {

constexpr int kFullDiskItems = 6;

class CleanupFullDisk : public CleanupTrashServiceTest {
protected:
    // An earlier history of exactly `bytes` bytes: one receipt whose title takes up the rest.
    void writeCleanupHistoryOfSize(std::size_t bytes) {
        CleanupReceipt earlier{.id = "1A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",
                               .title = "",
                               .date = wall - kDay,
                               .rootPath = home()};
        const std::size_t base = Json(std::vector<CleanupReceipt>{earlier}).dump().size();
        ASSERT_GE(bytes, base);
        earlier.title.assign(bytes - base, 't');
        const std::string text = Json(std::vector<CleanupReceipt>{earlier}).dump();
        ASSERT_EQ(text.size(), bytes);
        writeFileAtomically(journalPath(), text, 0600);
    }

    // The items the receipt does not account for: moved without an entry, or recorded where
    // they are not.
    std::vector<std::string> unaccountedItems(const CleanupReceipt* receipt,
                                              const std::vector<std::string>& items) {
        const auto present = [](const std::string& path) {
            struct stat info {};
            return ::lstat(path.c_str(), &info) == 0;
        };
        std::vector<std::string> missing;
        for (const std::string& path : items) {
            const CleanupActionEntry* entry = nullptr;
            if (receipt)
                for (const CleanupActionEntry& each : receipt->entries)
                    if (each.originalPath == path)
                        entry = &each;
            if (entry ? present(path) || !present(entry->currentPath) : !present(path))
                missing.push_back(path);
        }
        return missing;
    }
};

TEST_F(CleanupFullDisk, EveryMovedItemIsRecordedWhereverTheDiskFillsUp) {
    const std::string data = dir / "data";
    const std::string trash = dir / "xdg-data/Trash";
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t historyBytes = 2 * page;
    int stopped = 0;
    int lostRuns = 0; // runs after which a moved item had no entry
    // Each run moves the same items, which go back where they were after it: their lines are as
    // long in every run.
    std::vector<std::string> items;
    // A cleanup of six old downloads with room for `room` bytes after the history on the
    // journal's file system, then the next reading, once the user made room again. Returns what
    // the run appended to the journal.
    const auto cleanUpWithRoom = [&](std::size_t room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        std::filesystem::remove(journalPath());
        std::filesystem::remove(data + "/filler");
        // The history ends `room % page` bytes before the end of its last page, and `room / page`
        // pages are left free after it.
        const std::size_t historySize = historyBytes + page - room % page;
        writeCleanupHistoryOfSize(historySize);
        fillLeavingPages(data, "filler", room / page);
        if (testing::Test::HasFatalFailure())
            return std::string();

        std::string id;
        {
            auto service = makeService();
            const CleanupPlan plan = prepare(*service, items);
            id = plan.id;
            try {
                if (execute(*service, plan).error)
                    ++stopped;
            } catch (const CleanupActionError&) {
                // The run could not begin: nothing moved.
                ++stopped;
            }
        }
        const std::string written = readFile(journalPath());

        // The next reading, on the disk still full, then once the user made room.
        std::vector<std::string> lost;
        for (const bool madeRoom : {false, true}) {
            SCOPED_TRACE(madeRoom ? "room made" : "disk still full");
            if (madeRoom)
                std::filesystem::remove(data + "/filler");
            const std::vector<CleanupReceipt> history = historyOnDisk();
            const CleanupReceipt* receipt = history.front().id == id ? &history.front() : nullptr;
            lost = unaccountedItems(receipt, items);
            EXPECT_EQ(lost, std::vector<std::string>{});
        }
        lostRuns += lost.empty() ? 0 : 1;
        // The user restores the items from the Trash, so the next run starts as this one did.
        for (const std::string& path : items) {
            const std::string name = paths::lastComponent(path);
            if (::rename((trash + "/files/" + name).c_str(), path.c_str()) == 0)
                ::unlink((trash + "/info/" + name + ".trashinfo").c_str());
        }
        return written.substr(std::min(written.size(), historySize));
    };

    // The downloads and the Trash on a file system of their own in memory too, so the runs wait
    // on no disk.
    const TinyFileSystemRun run =
        runOnTinyFileSystems({{dir.path(), std::nullopt}, {data, 16 * page}}, [&] {
            for (int n = 0; n < kFullDiskItems; ++n)
                items.push_back(
                    oldDownload("d" + std::to_string(n) + ".zip", "download " + std::to_string(n)));
            // A run with room enough says where its lines end; the free space is then made to end
            // in each of them, just before, at and just after each end.
            const std::vector<std::size_t> rooms = roomsAmongLines(cleanUpWithRoom(2 * page));
            ASSERT_GT(rooms.size(), 20u);
            ASSERT_EQ(stopped, 0);
            for (const std::size_t room : rooms)
                cleanUpWithRoom(room);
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
