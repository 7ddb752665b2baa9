// The cleanup journal over a long life: recording a move never rewrites the history, and a move a
// stopped process left open is settled from where the item is.

#include "CleanupTrashServiceFixture.h"
#include "cleanup/CleanupJournal.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "support/FailingJournalWrites.h"

#include <filesystem>
#include <sys/stat.h>

namespace tamrel::test {
namespace {

using CleanupRecovery = CleanupTrashServiceTest;

ino_t cleanupJournalInode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

CleanupReceipt earlierCleanup(std::size_t n) {
    char id[37];
    std::snprintf(id, sizeof id, "%08zX-1111-4000-8000-000000000000", n);
    return CleanupReceipt{
        .id = id,
        .title = "Move 1 item to Trash",
        .date = 1'700'000'000 + static_cast<double>(n),
        .rootPath = "/home/u",
        .entries = {CleanupActionEntry{.originalPath = "/home/u/old.zip",
                                       .currentPath = "/t/old.zip",
                                       .size = 5,
                                       .category = CleanupCategory::oldDownloads}}};
}

// Recording each moved item appends to the journal: the history before it is never written
// again.
TEST_F(CleanupRecovery, RecordingMovesNeverRewritesTheHistory) {
    std::vector<CleanupReceipt> earlier;
    for (std::size_t n = 0; n < 1000; ++n)
        earlier.push_back(earlierCleanup(n));
    writeFileAtomically(journalPath(), Json(earlier).dump());
    const ino_t before = cleanupJournalInode(journalPath());

    std::string a = oldDownload("a.zip", "alpha");
    std::string b = oldDownload("b.zip", "bravo");
    auto service = makeService();
    CleanupReceipt receipt = execute(*service, prepare(*service, {a, b}));
    ASSERT_FALSE(receipt.error) << *receipt.error;
    ASSERT_EQ(receipt.entries.size(), 2u);
    EXPECT_TRUE(receipt.entries[1].snapshot);

    EXPECT_EQ(cleanupJournalInode(journalPath()), before) << "the journal was written whole";
    std::vector<CleanupReceipt> onDisk = historyOnDisk();
    ASSERT_EQ(onDisk.size(), 1001u);
    EXPECT_EQ(onDisk.front(), receipt);
    EXPECT_EQ(onDisk.back(), earlier.front());
}

// A kill after an item's intent was written: the next reading finds the item in the Trash, or
// where it was, and records the run as it went.
TEST_F(CleanupRecovery, AMoveLeftOpenIsSettledFromWhereTheItemIs) {
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved" : "not moved");
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(dir / "xdg-data/Trash");
        dir.createFolder("data");
        std::string a = oldDownload("a.zip", "alpha");
        const CleanupFileIdentity identity = CleanupFileIdentity::read(a);
        const std::string destination = dir / "xdg-data/Trash/files/a.zip";
        dir.createFile("xdg-data/Trash/info/a.zip.trashinfo", "[Trash Info]\n");
        dir.createFolder("xdg-data/Trash/files");
        if (moved) {
            ASSERT_EQ(::rename(a.c_str(), destination.c_str()), 0);
        }
        CleanupReceipt begun = earlierCleanup(7);
        begun.entries.clear();
        const CleanupActionEntry intended{.originalPath = a,
                                          .currentPath = destination,
                                          .size = identity.size,
                                          .category = CleanupCategory::oldDownloads};
        writeFileAtomically(
            journalPath(),
            "[]\n" + Json{{"begin", Json{{"receipt", begun}, {"items", 2}}}}.dump() + "\n" +
                Json{
                    {"moving", Json{{"id", begun.id}, {"entry", intended}, {"identity", identity}}}}
                    .dump());

        const std::vector<CleanupReceipt> history = historyOnDisk();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].entries, moved ? std::vector<CleanupActionEntry>{intended}
                                            : std::vector<CleanupActionEntry>{});
        EXPECT_EQ(history[0].error, std::string("Stopped after ") +
                                        (moved ? "1 completed move" : "0 completed moves") +
                                        ". Tamrel stopped before the cleanup was finished. Use "
                                        "the Trash in Files to restore moved files.");
        EXPECT_EQ(dir.exists("xdg-data/Trash/info/a.zip.trashinfo"), moved);
        EXPECT_EQ(dir.exists("Downloads/a.zip"), !moved);
        EXPECT_EQ(dir.read("data/cleanup-actions.json").find('\n'), std::string::npos);
    }
}

// A journal an earlier Tamrel left when a full disk refused the line that recorded a moved item
// (it cut the line off) and the shorter line that stopped the run still fit: the item's intent is
// still open, and the stop never closes it. The next reading finds the item in the Trash.
TEST_F(CleanupRecovery, AMoveWhoseLineWasLostBeforeTheStopIsSettledFromWhereTheItemIs) {
    const std::vector<std::string> items{oldDownload("a.zip", "alpha"),
                                         oldDownload("b.zip", "bravo"),
                                         oldDownload("c.zip", "charlie")};
    CleanupReceipt receipt;
    {
        int movedLines = 0;
        int moves = 0;
        auto service = makeService(
            [&](const std::string& path, const CleanupMoveIntent& intent) {
                if (++moves == 3)
                    throw CleanupActionError::invalid("cut off");
                return CleanupTrashService::moveToTrash(path, intent);
            },
            [&](std::string_view text, const std::function<void()>& write) {
                if (!(isJournalLine(text, "moved") && ++movedLines == 2))
                    write();
            });
        receipt = execute(*service, prepare(*service, items));
    }
    ASSERT_EQ(receipt.entries.size(), 2u);

    const std::vector<CleanupReceipt> history = historyOnDisk();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].error, receipt.error);
    ASSERT_EQ(history[0].entries.size(), 2u);
    EXPECT_EQ(history[0].entries[1].originalPath, items[1]);
    EXPECT_EQ(history[0].entries[1].currentPath, dir / "xdg-data/Trash/files/b.zip");
    EXPECT_TRUE(dir.exists("xdg-data/Trash/files/b.zip"));
    EXPECT_TRUE(dir.exists("xdg-data/Trash/info/b.zip.trashinfo"));
    EXPECT_TRUE(dir.exists("Downloads/c.zip"));
}

} // namespace
} // namespace tamrel::test
