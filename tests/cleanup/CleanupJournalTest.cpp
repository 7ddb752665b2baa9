/*
 * Checks how the cleanup history is stored as a file: what load() accepts, what save() writes, and
 * how archive() sets a history aside. Each test works in its own TempDir, builds or writes a
 * journal there, and reads it back through load(), at times with a second CleanupJournal on the
 * same path or on an archive. Refusals are checked by exception type, or by exact text through
 * messageOf(). After a save that fails, the file is loaded again to show that the earlier history
 * is still there.
 */
#include "cleanup/CleanupJournal.h"

#include "cleanup/CleanupActionError.h"
#include "platform/DamagedFile.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace tamrel {
namespace {

using test::TempDir;

CleanupReceipt receipt(const std::string& id, const std::string& title) {
    return {.id = id, .title = title, .date = 1'733'000'000, .rootPath = "/home/a"};
}

// The mask drops the file type, so a regular file gives 0600 and not 0100600. A path that cannot
// be read fails the test and gives 0, because the struct starts zeroed.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The text returned when nothing is thrown makes a missing refusal show up as a plain mismatch in
// the caller's EXPECT_EQ.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST(CleanupJournal, MissingFileIsAnEmptyHistoryAndSavesAre0600) {
    TempDir dir;
    CleanupJournal journal(dir / "data/./cleanup-actions.json");
    EXPECT_EQ(journal.path(), dir / "data/cleanup-actions.json");
    journal.createFolder();
    EXPECT_EQ(modeOf(dir / "data"), 0700u);
    // The folder exists but the file does not: that is a first run, not an error.
    EXPECT_TRUE(journal.load().empty());

    std::vector<CleanupReceipt> receipts{receipt("11111111-2222-4333-8444-555555555555", "A"),
                                         receipt("21111111-2222-4333-8444-555555555555", "B")};
    ::umask(0);
    // With the umask at 0 the process removes no permission bits, so the 0600 checked below has to
    // come from save() itself.
    journal.save(receipts);
    ::umask(022);
    EXPECT_EQ(modeOf(journal.path()), 0600u);
    EXPECT_EQ(journal.load(), receipts);
    EXPECT_EQ(dir.read("data/cleanup-actions.json").front(), '[');
    // A saved history is one line. In a journal with a run under way, a newline ends this array
    // and the run's records follow it, one to a line.
    EXPECT_EQ(dir.read("data/cleanup-actions.json").find('\n'), std::string::npos);
}

TEST(CleanupJournal, ExistingFolderModeIsKept) {
    TempDir dir;
    dir.createFolder("data");
    ::chmod((dir / "data").c_str(), 0755);
    CleanupJournal(dir / "data/cleanup-actions.json").createFolder();
    EXPECT_EQ(modeOf(dir / "data"), 0755u);
}

// What is not a plain journal is never read or followed: it is damaged, so the caller keeps it
// aside as it keeps a journal it cannot decode.
TEST(CleanupJournal, WhatIsNotAPlainJournalIsDamaged) {
    TempDir dir;
    dir.createFile("real.json", "[]");
    dir.createSymlink("linked.json", dir / "real.json");
    dir.createFolder("folder.json");
    // Opening a pipe to read waits for a writer, so a load() that simply opened it would hang here
    // instead of failing.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    for (const char* name : {"linked.json", "folder.json", "pipe.json"}) {
        CleanupJournal journal(dir / name);
        EXPECT_THROW(journal.load(), DamagedFileError) << name;
        EXPECT_EQ(messageOf([&] { journal.load(); }), dir / name + " is not a regular file.")
            << name;
    }
    EXPECT_EQ(dir.read("real.json"), "[]");
}

TEST(CleanupJournal, EmptyListReadsButEmptyOrBrokenFilesFail) {
    TempDir dir;
    dir.createFile("empty-list.json", "[]");
    EXPECT_TRUE(CleanupJournal(dir / "empty-list.json").load().empty());

    // A file of zero bytes is broken, unlike a missing file, which is an empty history. The third
    // text is valid JSON, so decoding the receipt has to refuse it.
    const std::pair<const char*, const char*> broken[] = {
        {"zero.json", ""},
        {"object.json", "{}"},
        {"no-undone.json",
         R"([{"id":"11111111-2222-4333-8444-555555555555","title":"t","date":1,"rootPath":"/",
              "entries":[]}])"},
        {"truncated.json", "[{\"id\":"},
    };
    for (auto [name, text] : broken) {
        dir.createFile(name, text);
        EXPECT_THROW(CleanupJournal(dir / name).load(), std::runtime_error) << name;
    }
}

TEST(CleanupJournal, SizeLimitHoldsOnReading) {
    TempDir dir;
    // Two brackets and maximumSize - 2 spaces make exactly maximumSize bytes, and still decode to
    // an empty list.
    std::string atLimit = "[" + std::string(CleanupJournal::maximumSize - 2, ' ') + "]";
    dir.createFile("limit.json", atLimit);
    EXPECT_TRUE(CleanupJournal(dir / "limit.json").load().empty());

    // One more space is still valid JSON, so only the size can be the reason for refusal.
    dir.createFile("over.json", atLimit + " ");
    EXPECT_EQ(messageOf([&] { CleanupJournal(dir / "over.json").load(); }),
              "The cleanup history is unavailable. No files were changed.");
}

TEST(CleanupJournal, SaveOverTheLimitWritesNothing) {
    TempDir dir;
    CleanupJournal journal(dir / "cleanup-actions.json");
    std::vector<CleanupReceipt> before{receipt("11111111-2222-4333-8444-555555555555", "A")};
    journal.save(before);

    std::vector<CleanupReceipt> huge = before;
    // The title alone is as long as the limit, so the field names and quotes around it push the
    // text over.
    huge.push_back(receipt("21111111-2222-4333-8444-555555555555",
                           std::string(CleanupJournal::maximumSize, 'x')));
    EXPECT_EQ(messageOf([&] { journal.save(huge); }),
              "Cleanup history has reached its storage limit. Preserve the history before "
              "starting another cleanup.");
    EXPECT_EQ(journal.load(), before);
}

TEST(CleanupJournal, WriterFailureLeavesTheOldFile) {
    TempDir dir;
    CleanupJournal good(dir / "cleanup-actions.json");
    std::vector<CleanupReceipt> before{receipt("11111111-2222-4333-8444-555555555555", "A")};
    good.save(before);

    // This writer throws without calling the function that would do the write, as a full disk
    // would.
    CleanupJournal failing(dir / "cleanup-actions.json", [&](std::string_view, const auto&) {
        throw std::system_error(ENOSPC, std::generic_category(), dir / "cleanup-actions.json");
    });
    EXPECT_THROW(failing.save({}), std::system_error);
    EXPECT_EQ(good.load(), before);
}

TEST(CleanupJournal, ArchiveMovesTheHistoryAsideAndStartsAnEmptyOne) {
    TempDir dir;
    CleanupJournal journal(dir / "cleanup-actions.json");
    EXPECT_EQ(journal.archive(1'733'000'000), std::nullopt);

    std::vector<CleanupReceipt> before{receipt("11111111-2222-4333-8444-555555555555", "A")};
    journal.save(before);
    auto first = journal.archive(1'733'000'000);
    ASSERT_TRUE(first);
    EXPECT_EQ(std::filesystem::path(*first).parent_path(), dir.path());
    EXPECT_TRUE(std::filesystem::path(*first).filename().string().starts_with("cleanup-actions-"));
    EXPECT_TRUE(first->ends_with(".json"));
    EXPECT_EQ(modeOf(*first), 0600u);
    EXPECT_EQ(CleanupJournal(*first).load(), before);
    EXPECT_TRUE(journal.load().empty());
    // A missing file would also load as empty, so the mode shows that archive() left a real file
    // in place.
    EXPECT_EQ(modeOf(journal.path()), 0600u);

    // The same second again never replaces the first archive.
    journal.save(before);
    auto second = journal.archive(1'733'000'000);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(CleanupJournal(*first).load(), before);
    EXPECT_EQ(CleanupJournal(*second).load(), before);
}

} // namespace
} // namespace tamrel
