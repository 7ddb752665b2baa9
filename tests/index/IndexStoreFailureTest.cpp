// How the index reports a file it cannot use and a disk without room, and how it lets go of its
// file so that the file can be moved away.

#include "FullDisk.h"
#include "WriteAheadLog.h"
#include "index/IndexStore.h"
#include "index/IntelligenceError.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {
namespace {

FileRecord failureRecord(const std::string& path, const std::string& content = "some words") {
    return FileRecord::make(path, std::nullopt, classify(path, false), 10, 100, 200, 300, content,
                            "Text indexed", std::nullopt, std::nullopt, "/r", std::nullopt);
}

// Fills `path` with a store of `count` records and closes it.
void writeIndex(const std::string& path, int count) {
    IndexStore store(path);
    std::vector<FileRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back(failureRecord("/r/file" + std::to_string(i) + ".txt",
                                        std::string(200, static_cast<char>('a' + i % 26))));
    store.upsert(records);
}

// Overwrites every page of the file after the first with the same junk byte.
void scribbleOverPages(const std::string& path) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string junk(4096, '\x5a');
    for (off_t offset = 4096; offset < info.st_size; offset += 4096)
        ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), offset), 4096);
    ::close(fd);
}

// Opens the index and reads all of it, as the application does at start.
void openAndRead(const std::string& path) {
    IndexStore store(path);
    store.libraryRecords();
    store.allFiles();
    SearchQuery query;
    query.text = "words";
    store.search(query, 10, 0);
}

// Whatever SQLite says about a damaged file ("file is not a database", "database disk image is
// malformed", a full-text table it cannot construct), the index reports it as damaged, with the
// one sentence a person can act on.
TEST(IndexStoreFailure, aDamagedFileIsReportedAsDamaged) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
    };
    const std::vector<Case> cases = {
        {"text instead of a database",
         [](const std::string& path) {
             FILE* file = std::fopen(path.c_str(), "w");
             ASSERT_NE(file, nullptr);
             for (int i = 0; i < 200; ++i)
                 std::fputs("these are not the pages of a database\n", file);
             std::fclose(file);
         }},
        {"malformed pages",
         [](const std::string& path) {
             writeIndex(path, 300);
             scribbleOverPages(path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir / "index.sqlite";
        c.damage(path);
        try {
            openAndRead(path);
            ADD_FAILURE() << "the damaged index was read";
        } catch (const IntelligenceError& error) {
            EXPECT_EQ(error.kind(), IntelligenceError::Kind::damaged) << error.what();
            EXPECT_STREQ(error.what(), IntelligenceError::kDamagedSentence);
            EXPECT_FALSE(error.message().empty());
        }
    }
}

TEST(IndexStoreFailure, aFullDiskIsReportedAsFullUntilThereIsRoomAgain) {
    test::FullDisk disk;
    test::TempDir dir;
    IndexStore store(dir / "index.sqlite");
    store.upsert(failureRecord("/r/before.txt"));
    disk.fill();
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { store.upsert(failureRecord("/r/one.txt", std::string(100000, 'x'))); },
             [&] {
                 store.upsert(std::vector{failureRecord("/r/two.txt", std::string(100000, 'y'))});
             },
         }) {
        try {
            write();
            ADD_FAILURE() << "a write went through on a full disk";
        } catch (const IntelligenceError& error) {
            EXPECT_EQ(error.kind(), IntelligenceError::Kind::diskFull) << error.what();
            EXPECT_STREQ(error.what(), IntelligenceError::kDiskFullSentence);
        }
    }
    EXPECT_GT(disk.refusedWrites(), 0);
    disk.free();
    store.upsert(failureRecord("/r/file-after.txt"));
    EXPECT_EQ(store.allFiles().size(), 2u);
}

// Searches the index at `path` on a reading store as the window does, cuts the file to `cut(size)`
// bytes and searches again, then ends the process: status 0 and "damaged" on the error stream when
// the second search threw the damaged-index error. Meant to run in a child process, since a read of
// a page past the file's new end through a memory map ends the process with SIGBUS.
[[noreturn]] void searchAcrossACut(const std::string& path, off_t (*cut)(off_t size),
                                   bool writerOpen) {
    std::unique_ptr<IndexStore> writer;
    if (writerOpen) {
        // Its last commit waits in the write-ahead log, which then gives the file's length.
        writer = std::make_unique<IndexStore>(path);
        writer->upsert(failureRecord("/r/latest.txt"));
    }
    IndexStore reader(path, IndexStore::ReadOnly{});
    SearchQuery query;
    query.text = "file";
    if (reader.searchLibrary(query, 100000, 0).empty()) {
        std::fputs("the first search found nothing\n", stderr);
        std::_Exit(3);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || ::truncate(path.c_str(), cut(info.st_size)) != 0) {
        std::fputs("the file could not be cut\n", stderr);
        std::_Exit(3);
    }
    try {
        reader.searchLibrary(query, 100000, 0);
        std::fputs("the search of the cut file answered\n", stderr);
        std::_Exit(1);
    } catch (const IntelligenceError& error) {
        const bool damaged = error.kind() == IntelligenceError::Kind::damaged &&
                             std::string(error.what()) == IntelligenceError::kDamagedSentence;
        std::fprintf(stderr, "%s: %s (%s)\n", damaged ? "damaged" : "another error", error.what(),
                     error.message().c_str());
        std::_Exit(damaged ? 0 : 2);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "another exception: %s\n", error.what());
        std::_Exit(2);
    }
}

// An index file cut short under a reader that has already mapped it (by another program, a full
// disk, a copy written back short): the next search reports the index as damaged, so the window
// offers to rebuild it, instead of the process dying on a page that is no longer there.
TEST(IndexStoreFailure, aFileCutShortUnderAReaderIsReportedAsDamaged) {
    struct Case {
        const char* name;
        off_t (*cut)(off_t size);
        bool writerOpen; // the writing store holds the file, as the window does
    };
    const Case cases[] = {
        {"cut to 1 MB", [](off_t) -> off_t { return 1 << 20; }, false},
        {"cut to its first page, writer open", [](off_t) -> off_t { return 4096; }, true},
        {"cut to 1 MB, writer open", [](off_t) -> off_t { return 1 << 20; }, true},
        {"cut in half, writer open", [](off_t size) -> off_t { return size / 2; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir / "index.sqlite";
        writeIndex(path, 20000);
        test::copyWriteAheadLogBack(path);
        ASSERT_GT(std::filesystem::file_size(path), 2u << 20);
        EXPECT_EXIT(searchAcrossACut(path, c.cut, c.writerOpen), ::testing::ExitedWithCode(0),
                    "^damaged: ");
    }
}

// Cuts the file at `path` to its first megabyte; ends the process when it cannot.
void cutToOneMegabyte(const std::string& path) {
    if (::truncate(path.c_str(), 1 << 20) != 0) {
        std::fputs("the file could not be cut\n", stderr);
        std::_Exit(3);
    }
}

// Runs `work`, then ends the process: status 0 and "damaged" on the error stream when the work
// threw the damaged-index error. Meant to run in a child process, since a page past the file's
// new end read through a memory map raises SIGBUS.
[[noreturn]] void expectDamagedFrom(const std::function<void()>& work) {
    try {
        work();
        std::fputs("the work on the cut file answered\n", stderr);
        std::_Exit(1);
    } catch (const IntelligenceError& error) {
        const bool damaged = error.kind() == IntelligenceError::Kind::damaged &&
                             std::string(error.what()) == IntelligenceError::kDamagedSentence;
        std::fprintf(stderr, "%s: %s (%s)\n", damaged ? "damaged" : "another error", error.what(),
                     error.message().c_str());
        std::_Exit(damaged ? 0 : 2);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "another exception: %s\n", error.what());
        std::_Exit(2);
    }
}

// Reads every full row on `store`, cutting the file short once the first row is in: the rest of
// the read meets pages that are no longer there. Each row has a date of its own, so the rows come
// one by one as the read walks the table, not all at once after a sort.
void readAcrossACut(IndexStore& store, const std::string& path) {
    bool cut = false;
    store.forEachRecord([&](FileRecord&&) {
        if (!cut)
            cutToOneMegabyte(path);
        cut = true;
        return true;
    });
}

// The file cut short under any connection at any moment (the writer's scan of a folder, a read
// in the middle of its transaction, on the writing or the reading connection): the work reports
// the index as damaged, so the window offers to rebuild it, and the process never dies of it.
TEST(IndexStoreFailure, aFileCutShortDuringAScanOrAReadIsReportedAsDamaged) {
    struct Case {
        const char* name;
        std::function<void(IndexStore& writer, IndexStore& reader, const std::string& path)> work;
    };
    const Case cases[] = {
        {"the writer scans the next folder after the cut",
         [](IndexStore& writer, IndexStore&, const std::string& path) {
             writer.scanRecords("/r");
             cutToOneMegabyte(path);
             writer.scanRecords("/s");
         }},
        {"the writer lists the library again after the cut",
         [](IndexStore& writer, IndexStore&, const std::string& path) {
             writer.allFiles();
             cutToOneMegabyte(path);
             writer.allFiles();
         }},
        {"a read on the writer is cut in the middle",
         [](IndexStore& writer, IndexStore&, const std::string& path) {
             writer.allFiles();
             readAcrossACut(writer, path);
         }},
        {"a read on the reader is cut in the middle",
         [](IndexStore&, IndexStore& reader, const std::string& path) {
             reader.allFiles();
             readAcrossACut(reader, path);
         }},
    };
    test::TempDir dir;
    const std::string written = dir / "written.sqlite";
    {
        IndexStore store(written);
        std::vector<FileRecord> records;
        for (int i = 0; i < 20000; ++i) {
            records.push_back(failureRecord("/r/file" + std::to_string(i) + ".txt",
                                            std::string(200, static_cast<char>('a' + i % 26))));
            records.back().modifiedAt = 1000 + i;
            // Two connected folders: a scan of the second reads pages the first never read.
            records.back().rootPath = i % 2 == 0 ? "/r" : "/s";
        }
        store.upsert(records);
    }
    test::copyWriteAheadLogBack(written);
    ASSERT_GT(std::filesystem::file_size(written), 2u << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "index.sqlite";
        std::filesystem::copy_file(written, path,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EXIT(
            {
                // The writer holds its latest commit in the write-ahead log, as the window's does
                // during a scan; the log then gives the file's length.
                IndexStore writer(path);
                writer.upsert(failureRecord("/r/latest.txt"));
                IndexStore reader(path, IndexStore::ReadOnly{});
                expectDamagedFrom([&] { c.work(writer, reader, path); });
            },
            ::testing::ExitedWithCode(0), "^damaged: ");
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
    }
}

// A file that only gets shorter through the store's own clearing (which compacts it) is no
// damage: the writer and a reader that read it before, with its pages still in their caches, go on
// reading and writing it.
TEST(IndexStoreFailure, aFileTheStoreCompactsItselfIsNoDamage) {
    test::TempDir dir;
    const std::string path = dir / "index.sqlite";
    writeIndex(path, 20000);
    test::copyWriteAheadLogBack(path);
    IndexStore writer(path);
    IndexStore reader(path, IndexStore::ReadOnly{});
    SearchQuery query;
    query.text = "file";
    EXPECT_EQ(reader.searchLibrary(query, 100000, 0).size(), 20000u);
    EXPECT_EQ(writer.allFiles().size(), 20000u);
    const auto before = std::filesystem::file_size(path);
    writer.clear();
    writer.upsert(failureRecord("/r/file-after.txt"));
    {
        // The log copied back in full: the file is then cut to the database's new size.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    ASSERT_LT(std::filesystem::file_size(path), before / 4);
    EXPECT_EQ(reader.searchLibrary(query, 100000, 0).size(), 1u);
    EXPECT_EQ(reader.allFiles().size(), 1u);
    writer.upsert(failureRecord("/r/file-again.txt"));
    EXPECT_EQ(writer.allFiles().size(), 2u);
    EXPECT_EQ(reader.allFiles().size(), 2u);
}

// A closed store refuses every operation, and the file it held can be moved away and replaced by
// a new index while the closed store is still alive: its going later touches nothing of the new
// one (SQLite removes a database's journals by name when its last connection closes).
TEST(IndexStoreFailure, aClosedStoreLetsGoOfItsFile) {
    test::TempDir dir;
    const std::string path = dir / "index.sqlite";
    auto old = std::make_unique<IndexStore>(path);
    old->upsert(failureRecord("/r/old.txt"));
    old->libraryRecords();
    old->close();
    EXPECT_THROW(old->allFiles(), IntelligenceError);
    EXPECT_THROW(old->upsert(failureRecord("/r/late.txt")), IntelligenceError);
    ASSERT_EQ(::rename(path.c_str(), (dir / "aside.sqlite").c_str()), 0);

    IndexStore fresh(path);
    fresh.upsert(failureRecord("/r/new.txt"));
    IndexStore reader(path, IndexStore::ReadOnly{});
    old.reset();
    fresh.upsert(failureRecord("/r/newer.txt"));
    EXPECT_EQ(reader.allFiles().size(), 2u);
    EXPECT_TRUE(dir.exists("index.sqlite-wal"));
    EXPECT_EQ(IndexStore(dir / "aside.sqlite").allFiles().size(), 1u);
}

} // namespace
} // namespace tamrel
