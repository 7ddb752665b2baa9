// A cleanup whose journal is on a small file system that fills up while the run records its
// items: wherever the disk's free space ends among the run's lines, every item that moved is
// recorded once the journal is read again, on the full disk as once there is room; a run that
// stopped says that the disk is full, then and at every reading after.

#include "CleanupTrashServiceFixture.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "support/TinyFileSystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace tamrel::test {
namespace {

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

    // A cleanup's lines record each item's change time, whose nanoseconds are written as a number
    // of 1 to 9 digits, and every move renews it. Changing the item's mode to itself until those
    // nanoseconds take nine digits keeps every run's lines as long as every other's.
    static void giveChangeTimeNineDigits(const std::string& path) {
        for (;;) {
            struct stat info {};
            ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
            if (info.st_ctim.tv_nsec >= 100'000'000)
                return;
            ASSERT_EQ(::chmod(path.c_str(), info.st_mode & 07777), 0) << std::strerror(errno);
        }
    }

    // The desktop's Trash as the mover, with the moved item's change time given nine digits
    // before the run records it.
    static CleanupTrashService::Mover trashGivingNineDigits() {
        return [](const std::string& path, const CleanupMoveIntent& intent) {
            const std::string moved = CleanupTrashService::moveToTrash(path, intent);
            giveChangeTimeNineDigits(moved);
            return moved;
        };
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
    // Each run moves the same items, which go back where they were after it; their change times,
    // before and after each move, are given nine digits, so every run's lines are as long.
    std::vector<std::string> items;
    // A cleanup of six old downloads with room for `room` bytes after the history on the
    // journal's file system, then the next reading, once the user made room again.
    const auto cleanUpWithRoom = [&](std::size_t room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        RunWithRoom ran;
        std::filesystem::remove(journalPath());
        std::filesystem::remove(data + "/filler");
        const std::size_t historySize = historySizeLeaving(room);
        writeCleanupHistoryOfSize(historySize);
        fillLeavingPages(data, "filler", room / pageSize());
        if (testing::Test::HasFatalFailure())
            return ran;

        for (const std::string& item : items)
            giveChangeTimeNineDigits(item);
        if (testing::Test::HasFatalFailure())
            return ran;

        std::string id;
        {
            auto service = makeService(trashGivingNineDigits());
            const CleanupPlan plan = prepare(*service, items);
            id = plan.id;
            try {
                const CleanupReceipt receipt = execute(*service, plan);
                ran.stopped = static_cast<bool>(receipt.error);
                if (receipt.error)
                    ran.stopSaid.push_back(*receipt.error);
            } catch (const CleanupActionError&) {
                // The run could not begin: nothing moved.
                ran.stopped = true;
            }
        }
        const std::string written = readFile(journalPath());

        // The next reading, on the disk still full, then once the user made room.
        ran.lostAnItem = lostOnFullDiskOrWithRoom(data + "/filler", [&] {
            const std::vector<CleanupReceipt> history = historyOnDisk();
            const CleanupReceipt* receipt = history.front().id == id ? &history.front() : nullptr;
            if (receipt && receipt->error)
                ran.stopSaid.push_back(*receipt->error);
            return unaccountedItems(receipt, items);
        });
        // The user restores the items from the Trash.
        putBackFromTrash(trash, items);
        ran.appended = written.substr(std::min(written.size(), historySize));
        return ran;
    };

    // The downloads and the Trash on a file system of their own in memory too.
    sweepRoomsAmongJournalLines(
        dir.path(), data, items,
        [&](int n) {
            return oldDownload("d" + std::to_string(n) + ".zip", "download " + std::to_string(n));
        },
        cleanUpWithRoom, MoveJournalLimits{}.stopRoom);
}

} // namespace
} // namespace tamrel::test
