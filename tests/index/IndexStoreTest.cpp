/*
 * Checks the writing side of the store: creating and updating the file, replacing and removing
 * records, counting changes, batches that succeed or fail as a whole, and removals stopped
 * halfway. Tests act through IndexStore and then often look into the same file with a
 * RawConnection, which sees just what was committed. The change revision serves in many tests as a
 * measure of whether a call wrote anything. Several tests close the store and open the file again,
 * since updates of the layout happen on opening and unfinished work must be remembered in the
 * file.
 */
#include "index/IndexStore.h"

#include "common/Cancelled.h"
#include "index/IntelligenceError.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <stop_token>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace tamrel;

namespace {

// The root comes before the text here, so a record with text has to give its root as well. With no
// name passed, the last part of the path becomes the name, on which the test with the refused row
// relies.
FileRecord record(const std::string& path, Date modified, const std::string& root = "/r",
                  const std::string& content = "") {
    return FileRecord::make(path, std::nullopt, classify(path, false), 10, modified - 5, modified,
                            modified + 5, content, "Text indexed", std::nullopt, std::nullopt, root,
                            std::nullopt);
}

// A second connection to the same file, as another process would have.
class RawConnection {
public:
    // The timeout makes a statement wait up to five seconds for a lock held by the store, where it
    // would otherwise fail at once.
    explicit RawConnection(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawConnection() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* error = nullptr;
        // The assertion leaves exec() only, so a test goes on after a failed statement, with the
        // failure recorded.
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
    }
    // The first column of the first row as text ("" when NULL or no row).
    std::string scalar(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
        // The text is copied because SQLite's pointer is valid only until the statement is stepped
        // again or finalized.
        std::string value;
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr)
            value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the bits for the file type and keeps the permissions with the set-id and
    // sticky bits: a regular file with 0100600 gives 0600.
    return info.st_mode & 07777;
}

// Neither data nor data/Tamrel exists at the start. Opening a store creates them; a test that puts
// a file there first has to create them itself.
struct StoreTest : ::testing::Test {
    test::TempDir dir;
    std::string path = dir / "data/Tamrel/index.sqlite";
};

} // namespace

TEST_F(StoreTest, createsPrivateFolderAndFile) {
    IndexStore store(path);
    // The folder may be entered by its owner only and the file read by its owner only, whatever
    // the text of the indexed files contains.
    EXPECT_EQ(modeOf(dir / "data/Tamrel"), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
    RawConnection raw(path);
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), std::to_string(IndexStore::kLayoutVersion));
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
    // Columns are numbered from 0, so number 11 is the last of the twelve. The texts are not among
    // them; they have a table of their own with two columns.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM pragma_table_info('files')"), "12");
    EXPECT_EQ(raw.scalar("SELECT name FROM pragma_table_info('files') WHERE cid = 11"),
              "downloaded");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM pragma_table_info('file_texts')"), "2");
}

TEST_F(StoreTest, openFailuresAreReported) {
    dir.createFile("blocker", "x");
    // "blocker" is a regular file, so the folder for the index cannot be created. This fails
    // before SQLite is involved and arrives as a system_error.
    EXPECT_THROW(IndexStore(dir / "blocker/index.sqlite"), std::system_error);
    dir.createFolder("folder.sqlite");
    // Here the folder exists but a directory stands at the index's path, and the error is one of
    // the store's own, with the prefix its messages about the database carry.
    try {
        IndexStore store(dir / "folder.sqlite");
        FAIL() << "opened a folder as a database";
    } catch (const IntelligenceError& error) {
        EXPECT_EQ(error.kind(), IntelligenceError::Kind::database);
        EXPECT_TRUE(std::string(error.what()).starts_with("Index database: "));
    }
}

// What a hostile data folder may hold where the index or its journals belong: each is refused with
// a sentence naming the path, for the writer and for a reader, and nothing it points at is changed.
TEST_F(StoreTest, refusesAnIndexThatIsNotARegularFile) {
    // The file the links point to lies outside the data folder and has the mode 0644. If the store
    // followed a link, its own private mode or its content would show up here.
    const std::string target = dir.createFile("victim", "not a database");
    ::chmod(target.c_str(), 0644);
    struct Case {
        const char* name;
        std::string suffix; // "" for the index itself, else the journal's suffix
        std::function<int(const std::string&)> plant; // 0 when planted
    };
    // The first three stand in for the index itself, the last two for its journals beside a proper
    // index. Each function returns the result of the system call, so 0 means it is in place.
    const std::vector<Case> cases = {
        {"link to a file", "",
         [&](const std::string& at) { return ::symlink(target.c_str(), at.c_str()); }},
        {"link to a device", "",
         [](const std::string& at) { return ::symlink("/dev/zero", at.c_str()); }},
        {"pipe", "", [](const std::string& at) { return ::mkfifo(at.c_str(), 0600); }},
        {"link as the write-ahead log", "-wal",
         [&](const std::string& at) { return ::symlink(target.c_str(), at.c_str()); }},
        {"pipe as the shared memory", "-shm",
         [](const std::string& at) { return ::mkfifo(at.c_str(), 0600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case keeps the remains of one from deciding the next.
        test::TempDir data;
        const std::string index = data / "index.sqlite";
        if (!c.suffix.empty())
            IndexStore{index}; // a real index, so only the journal is wrong
        const std::string planted = index + c.suffix;
        // Clears the path for the object that follows; removing something that does not exist is
        // no error for this call.
        std::filesystem::remove(planted);
        ASSERT_EQ(c.plant(planted), 0);
        // Both ways of opening are tried against the same object, so the first refusal must also
        // leave it where it is.
        for (bool reading : {false, true}) {
            try {
                if (reading)
                    IndexStore(index, IndexStore::ReadOnly{});
                else
                    IndexStore{index};
                ADD_FAILURE() << "opened with " << c.name << (reading ? " (reading)" : "");
            } catch (const IntelligenceError& error) {
                // The sentence has to name the exact path, including a journal's suffix, so that
                // it is clear which of the files is meant.
                EXPECT_NE(std::string(error.what()).find(planted + " is not a regular file"),
                          std::string::npos)
                    << error.what();
            }
        }
        // Checked after both attempts: the file behind the link keeps its mode and its content.
        EXPECT_EQ(modeOf(target), 0644u);
        EXPECT_EQ(dir.read("victim"), "not a database");
    }
    struct stat zero {};
    ASSERT_EQ(::stat("/dev/zero", &zero), 0);
    // The device keeps its usual mode 0666, so opening did not apply the index's private mode
    // through the link.
    EXPECT_EQ(zero.st_mode & 07777, 0666u);
}

TEST_F(StoreTest, migratesOldLayoutOnce) {
    // The sample is copied in before any store has run, so the folders that a store would
    // otherwise create have to exist already.
    std::filesystem::create_directories(dir / "data/Tamrel");
    std::filesystem::copy_file(std::string(TAMREL_TEST_DATA_DIR) + "/index/old-layout.sqlite",
                               path);
    {
        // Opening is what brings the file up to date. The records must survive it, with the
        // download date, which the old file does not have, read as absent.
        IndexStore store(path);
        auto all = store.allFiles();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].path, "/Users/a/Notes/plan.txt");
        EXPECT_EQ(all[0].downloadedAt, std::nullopt);
        EXPECT_EQ(all[1].sourceURL, "https://github.com/x/report.pdf");
        // Old rows are found by words and by name substrings.
        EXPECT_EQ(store.search({.text = "budget"}, 10, 0).size(), 1u);
        // "port.p" runs from the middle of report into its ending, so it can be found as a part of
        // the name but not as a word.
        EXPECT_EQ(store.search({.text = "port.p"}, 10, 0).size(), 1u);
    }
    RawConnection raw(path);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM pragma_table_info('files')"), "12");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM file_texts"), "2");
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), std::to_string(IndexStore::kLayoutVersion));
    // The condition lets the trigger run only when the name changes. An old trigger that was left
    // in place would lack it, so the SQL text itself is checked.
    std::string update = raw.scalar("SELECT sql FROM sqlite_master WHERE name='files_update'");
    EXPECT_NE(update.find("WHEN old.name IS NOT new.name"), std::string::npos) << update;
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE name='files_insert'"), "0")
        << "the old trigger was kept";
    EXPECT_EQ(raw.scalar("INSERT INTO files_fts(files_fts) VALUES('integrity-check')"), "");

    // A second opening finds the current version and must not add the column or the texts again:
    // still 12 columns, the same version and two records.
    IndexStore again(path);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM pragma_table_info('files')"), "12");
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), std::to_string(IndexStore::kLayoutVersion));
    EXPECT_EQ(again.allFiles().size(), 2u);
}

TEST_F(StoreTest, upsertRoundTripsEveryField) {
    IndexStore store(path);
    // Chosen to lose something if a column were narrowed: a negative size, dates with fractions,
    // and all optional fields present. The second record leaves the optional ones empty.
    FileRecord full = FileRecord::make(
        "/r/a.pdf", "Shown name", FileKind::pdf, -7, 1.25, 1700000000.123456, 1700000001.5, "text",
        "PDF text indexed", "https://x.com/a", std::string(64, 'f'), "/r", 1600000000.75);
    FileRecord bare = record("/r/b.txt", 1700000000.0);
    store.upsert(full);
    store.upsert(bare);
    auto all = store.allFiles();
    ASSERT_EQ(all.size(), 2u);
    // The two dates differ by 0.123456 alone, so this order also depends on the fraction being
    // stored.
    EXPECT_EQ(all[0], full);
    EXPECT_EQ(all[1], bare);
}

TEST_F(StoreTest, textIsStoredUpToNul) {
    IndexStore store(path);
    // The length 12 is given because the constructor would otherwise stop at the zero byte itself:
    // 6 letters, the zero byte and 5 more letters. What is stored ends before that byte.
    auto r = record("/r/n.txt", 1, "/r", std::string("before\0after", 12));
    store.upsert(r);
    EXPECT_EQ(store.allFiles().at(0).content, "before");
}

TEST_F(StoreTest, upsertReplacesInPlace) {
    IndexStore store(path);
    auto start = store.changeRevision();
    auto r = record("/r/a.txt", 100, "/r", "alpha");
    store.upsert(r);
    // Writing the same record again adds no row but still counts as a change, hence start + 2 with
    // one row in the table.
    store.upsert(r);
    EXPECT_EQ(store.changeRevision(), start + 2);
    RawConnection raw(path);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM files"), "1");
    // Remembered in order to show that the next write updates the row. Deleting and inserting
    // would not promise the same id, and texts and change reports refer to rows by it.
    std::string rowid = raw.scalar("SELECT rowid FROM files");
    r.content = "omega";
    r.name = "renamed.txt";
    store.upsert(r);
    EXPECT_EQ(raw.scalar("SELECT rowid FROM files"), rowid);
    // The word index must lose the old word as well as gain the new one, otherwise a search would
    // find a record by text it no longer has.
    EXPECT_TRUE(store.search({.text = "alpha"}, 10, 0).empty());
    EXPECT_EQ(store.search({.text = "omega"}, 10, 0).size(), 1u);
    EXPECT_EQ(store.search({.text = "renamed"}, 10, 0).size(), 1u);
    // The path is still /r/a.txt and just the name has changed, so an empty result shows that the
    // name is what gets searched here.
    EXPECT_TRUE(store.search({.text = "a.txt"}, 10, 0).empty());
    EXPECT_EQ(raw.scalar("INSERT INTO files_fts(files_fts) VALUES('integrity-check')"), "");
}

TEST_F(StoreTest, revisionCountsOtherConnections) {
    IndexStore store(path);
    store.upsert(record("/r/a.txt", 1));
    auto first = store.changeRevision();
    EXPECT_EQ(first, 1u); // the first call only records the data version
    EXPECT_EQ(store.changeRevision(), first);
    RawConnection raw(path);
    // A change made past the store, as by another process. It raises the revision by one at the
    // next question, and asking again adds nothing.
    raw.exec("UPDATE files SET size = 99");
    EXPECT_EQ(store.changeRevision(), first + 1);
    EXPECT_EQ(store.changeRevision(), first + 1);
}

TEST_F(StoreTest, removals) {
    IndexStore store(path);
    store.upsert(record("/Users/a/x.txt", 3, "/Users/a"));
    // Lies below /Users/a on disk but belongs to a root of its own, which matters for the removal
    // at the end.
    store.upsert(record("/Users/a/b/y.txt", 2, "/Users/a/b"));
    store.upsert(record("/Users/a/z.txt", 1, "/Users/a"));
    auto start = store.changeRevision();

    // Four calls that match no record: an empty list, paths that are not stored (one of them a
    // root and not a file), an unknown root and an unknown file. None may raise the revision, or
    // readers would reload for nothing.
    store.remove({});
    store.remove({"/nowhere", "/Users/a"});
    store.removeRoot("/nowhere");
    store.updateDownloadMetadata("/nowhere", "https://a.com", 5.0);
    EXPECT_EQ(store.changeRevision(), start);

    // One of the two paths exists, which is enough for a change, and the missing one is passed
    // over without an error.
    store.remove({"/Users/a/z.txt", "/nowhere"});
    EXPECT_EQ(store.changeRevision(), start + 1);
    // The root is compared as a whole and not as the beginning of a path, so y.txt stays although
    // its path starts with /Users/a.
    store.removeRoot("/Users/a");
    EXPECT_EQ(store.changeRevision(), start + 2);
    auto left = store.allFiles();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, "/Users/a/b/y.txt");
}

// A removal is made of batches, each a transaction of its own: a stop between two batches (or
// before the first) ends it with Cancelled, and what the batches before it removed stays removed
// while the rest stays whole, rows and word indexes alike. Removing again finishes the work, and
// only then is the folder's file system forgotten.
TEST_F(StoreTest, aRemovalStoppedBetweenItsBatchesKeepsWhatItRemoved) {
    IndexStore store(path);
    std::vector<std::string> rows;
    for (int i = 0; i < 7; ++i) {
        rows.push_back("/r/f" + std::to_string(i) + ".txt");
        store.upsert(record(rows.back(), i + 1, "/r", "alpha " + std::to_string(i)));
    }
    store.upsert(record("/other/kept.txt", 1, "/other", "alpha kept"));
    store.setRootFileSystem("/r", {.identity = 7, .mountPoint = "/r"});
    // With batches of 3 the seven rows of /r need more than two rounds, so the state in between
    // can be looked at.
    store.setRemovalBatch(3);
    auto rowsOf = [&](const std::string& root) { return store.scanRecords(root).size(); };

    // One call is one batch and returns how many rows it removed: 7 - 3 leaves 4.
    EXPECT_EQ(store.removeRootBatch("/r"), 3u);
    EXPECT_EQ(rowsOf("/r"), 4u);
    EXPECT_TRUE(store.rootFileSystem("/r")) << "forgotten before the rows were gone";

    // The stop is requested before any of the calls below, so each of them must end before its
    // first batch.
    std::stop_source quit;
    quit.request_stop();
    // The four ways to remove rows all take a token and are held to the same rule.
    const std::vector<std::pair<const char*, std::function<void()>>> stopped = {
        {"a batch of the folder", [&] { store.removeRootBatch("/r", quit.get_token()); }},
        {"the folder", [&] { store.removeRoot("/r", quit.get_token()); }},
        {"listed rows", [&] { store.remove(rows, quit.get_token()); }},
        {"every row", [&] { store.clear(quit.get_token()); }},
    };
    for (const auto& [name, removal] : stopped) {
        SCOPED_TRACE(name);
        EXPECT_THROW(removal(), Cancelled);
        // Each case must leave the same 4 + 1 rows, which is also why the cases can share one
        // store.
        EXPECT_EQ(rowsOf("/r"), 4u);
        EXPECT_EQ(rowsOf("/other"), 1u);
        EXPECT_EQ(store.search({.text = "alpha"}, 10, 0).size(), 5u);
        RawConnection raw(path);
        // These tables hold one row for each indexed document. Five in both shows that the indexes
        // of texts and of names still match the rows.
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM files_fts_docsize"), "5");
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM files_names_docsize"), "5");
    }

    // Without a stop the call goes through the remaining 4 rows in batches of 3 and 1, and then
    // drops the folder's file system.
    store.removeRoot("/r");
    EXPECT_EQ(rowsOf("/r"), 0u);
    EXPECT_FALSE(store.rootFileSystem("/r"));
    ASSERT_EQ(store.search({.text = "alpha"}, 10, 0).size(), 1u);
    EXPECT_EQ(store.search({.text = "alpha"}, 10, 0)[0].path, "/other/kept.txt");
}

// The file systems mounted inside a connected folder are kept beside its own, replaced whole, and
// forgotten with it: once the folder's rows are gone, or when the index is cleared. An index made
// before their table gains it when a writer opens it, with its rows and kept file systems as they
// were; a reader of such an index finds none kept.
TEST_F(StoreTest, innerMountsAreKeptAndForgottenWithTheFoldersFileSystem) {
    using Mounts = std::vector<IndexStore::InnerMount>;
    {
        IndexStore store(path);
        store.upsert(record("/r/usb/a.txt", 1));
        store.upsert(record("/other/b.txt", 1, "/other"));
        store.setRootFileSystem("/r", {.identity = 7, .mountPoint = std::nullopt});
        // A mount may have no known identity. That is stored as such and must not turn into a
        // number.
        store.setInnerMounts("/r", {{"/r/usb", 5}, {"/r/net", std::nullopt}});
        store.setInnerMounts("/other", {{"/other/disk", 1}});
        // They come back ordered by path, so /r/net precedes /r/usb although it was given second.
        EXPECT_EQ(store.innerMounts("/r"), (Mounts{{"/r/net", std::nullopt}, {"/r/usb", 5}}));
        // The new list takes the place of the old one and is not merged into it: /r/net is gone
        // and /r/usb has its new identity.
        store.setInnerMounts("/r", {{"/r/usb", 6}});
        EXPECT_EQ(store.innerMounts("/r"), (Mounts{{"/r/usb", 6}}));
        // Forgets the mounts of this folder and leaves those of /other, which the clear below then
        // removes.
        store.removeRoot("/r");
        EXPECT_EQ(store.innerMounts("/r"), Mounts{});
        EXPECT_EQ(store.innerMounts("/other"), (Mounts{{"/other/disk", 1}}));
        store.clear();
        EXPECT_EQ(store.innerMounts("/other"), Mounts{});

        // Written again after the clear, so the file that loses its table still has a row and a
        // file system that must survive.
        store.upsert(record("/r/usb/a.txt", 1));
        store.setRootFileSystem("/r", {.identity = 7, .mountPoint = std::nullopt});
    }
    // The connection is a temporary and closes at the end of this statement, before the next store
    // opens the file.
    RawConnection(path).exec("DROP TABLE root_inner_mounts");
    {
        IndexStore reader(path, IndexStore::ReadOnly{});
        // A reader cannot create the missing table, so it has to treat its absence as no mounts
        // kept.
        EXPECT_EQ(reader.innerMounts("/r"), Mounts{});
    }
    IndexStore store(path);
    // Opening for writing adds the table beside the existing data: the record and the file system
    // are still there, and mounts can be stored at once.
    EXPECT_EQ(store.allFiles().size(), 1u);
    EXPECT_TRUE(store.rootFileSystem("/r"));
    store.setInnerMounts("/r", {{"/r/usb", 5}});
    EXPECT_EQ(store.innerMounts("/r"), (Mounts{{"/r/usb", 5}}));
}

// A clear stopped between its batches leaves part of the old rows and the text of all of them in
// the word index, and says so to whoever opens the index next, until a clear finishes: then no
// row, no text and none of the old words are left.
TEST_F(StoreTest, aClearStoppedBetweenItsBatchesIsKnownUntilOneFinishes) {
    // Looks for the word's bytes in the raw blocks of the word index. A search would not show them
    // once the rows are gone, though the bytes could still be in the file.
    const std::string oldWords =
        "SELECT count(*) FROM files_fts_data WHERE instr(block, CAST('hedgehog' AS BLOB)) > 0";
    {
        IndexStore store(path);
        for (int i = 0; i < 5; ++i)
            store.upsert(
                record("/r/f" + std::to_string(i) + ".txt", i + 1, "/r", "hedgehog sightings"));
        EXPECT_FALSE(store.clearUnfinished());
        store.setRemovalBatch(2);
        // One batch of a clear: two of the five rows go and three stay, and from here on the index
        // counts as partly cleared.
        EXPECT_EQ(store.clearBatch(), 2u);
        EXPECT_TRUE(store.clearUnfinished());
    }
    IndexStore store(path);
    // A new store on the same file knows about it, so the mark is kept in the file and not in the
    // object that began the work.
    EXPECT_TRUE(store.clearUnfinished());
    EXPECT_EQ(store.allFiles().size(), 3u);
    // The old word is still in the index's blocks at this point, which shows that the same query
    // finding none at the end means something.
    EXPECT_NE(RawConnection(path).scalar(oldWords), "0");
    store.clear();
    EXPECT_FALSE(store.clearUnfinished());
    EXPECT_TRUE(store.allFiles().empty());
    RawConnection raw(path);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM file_texts"), "0");
    EXPECT_EQ(raw.scalar(oldWords), "0");
}

TEST_F(StoreTest, scanRecordsAndDownloadMetadata) {
    IndexStore store(path);
    store.upsert(record("/r/a.txt", 10, "/r", "big text"));
    store.upsert(record("/r/sub/b.txt", 20, "/r/sub"));
    auto start = store.changeRevision();
    store.updateDownloadMetadata("/r/a.txt", "https://github.com/a", 12.5);
    // Setting the address and the date together counts as one change.
    EXPECT_EQ(store.changeRevision(), start + 1);

    auto scanned = store.scanRecords("/r");
    // b.txt has the root /r/sub and is left out, although its path also lies below /r.
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0].path, "/r/a.txt");
    EXPECT_EQ(scanned[0].size, 10);
    EXPECT_EQ(scanned[0].modifiedAt, 10);
    EXPECT_EQ(scanned[0].contentStatus, "Text indexed");
    EXPECT_EQ(scanned[0].sourceURL, "https://github.com/a");
    EXPECT_EQ(scanned[0].downloadedAt, 12.5);

    // Absent values erase what was stored; they do not mean that the old address and date should
    // be kept.
    store.updateDownloadMetadata("/r/a.txt", std::nullopt, std::nullopt);
    scanned = store.scanRecords("/r");
    EXPECT_EQ(scanned.at(0).sourceURL, std::nullopt);
    EXPECT_EQ(scanned.at(0).downloadedAt, std::nullopt);
    // "/r/s" is the beginning of "/r/sub" but no root of its own, so it finds nothing.
    EXPECT_TRUE(store.scanRecords("/r/s").empty());
}

TEST_F(StoreTest, clearEmptiesEverything) {
    IndexStore store(path);
    for (int i = 0; i < 50; ++i)
        store.upsert(
            record("/r/f" + std::to_string(i) + ".txt", i, "/r", "word" + std::to_string(i)));
    auto start = store.changeRevision();
    store.clear();
    // Clearing counts as one change however many rows it removes, here 50.
    EXPECT_EQ(store.changeRevision(), start + 1);
    EXPECT_TRUE(store.allFiles().empty());
    EXPECT_TRUE(store.search({.text = "word1"}, 10, 0).empty());
    RawConnection raw(path);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM files_fts_docsize"), "0");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM files_names_docsize"), "0");
    // The emptied index must take new records straight away, and the word finds the new one alone,
    // with nothing left of the old.
    store.upsert(record("/r/again.txt", 1, "/r", "word1"));
    EXPECT_EQ(store.search({.text = "word1"}, 10, 0).size(), 1u);
}

TEST_F(StoreTest, cancelledReadsThrowCancelled) {
    IndexStore store(path);
    store.upsert(record("/r/a.txt", 1));
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(store.allFiles(source.get_token()), Cancelled);
    // A read that was already told to stop must throw and not return an empty or partial list,
    // which a caller could mistake for an empty index.
    EXPECT_THROW(store.scanRecords("/r", source.get_token()), Cancelled);
    EXPECT_THROW(store.search({}, 10, 0, source.get_token()), Cancelled);
    EXPECT_EQ(store.allFiles().size(), 1u); // the store stays usable
}

TEST_F(StoreTest, batchUpsertWritesEveryRecordAndCountsEach) {
    IndexStore store(path);
    store.upsert(record("/r/old.txt", 1, "/r", "before"));
    RawConnection raw(path);
    // Kept to compare later: a batch has to update an existing row in place, as a single write
    // does.
    const std::string oldRowid = raw.scalar("SELECT rowid FROM files WHERE path = '/r/old.txt'");
    auto start = store.changeRevision();

    // An empty batch writes nothing, so it must not raise the revision.
    store.upsert(std::vector<FileRecord>{});
    EXPECT_EQ(store.changeRevision(), start);

    // a.txt appears twice and old.txt exists already, so the batch holds a duplicate within itself
    // as well as a replacement.
    std::vector<FileRecord> batch = {
        record("/r/a.txt", 3, "/r", "quokka berries"), record("/r/old.txt", 2, "/r", "after"),
        record("/r/b.txt", 4, "/r", "wombat"), record("/r/a.txt", 5, "/r", "quokka jam")};
    store.upsert(batch);
    // As four single upserts: the last write of a path wins, an existing row keeps its rowid.
    EXPECT_EQ(store.changeRevision(), start + 4);
    auto all = store.allFiles();
    ASSERT_EQ(all.size(), 3u);
    // Newest first: the dates 5, 4 and 2 belong to positions 3, 2 and 1 of the batch. Position 0
    // was overwritten by the later record of the same path.
    EXPECT_EQ(all[0], batch[3]);
    EXPECT_EQ(all[1], batch[2]);
    EXPECT_EQ(all[2], batch[1]);
    EXPECT_EQ(raw.scalar("SELECT rowid FROM files WHERE path = '/r/old.txt'"), oldRowid);

    EXPECT_EQ(store.search({.text = "quokka"}, 10, 0).size(), 1u);
    // The text that was replaced within the same batch must not stay in the word index, nor may
    // the text stored before the batch.
    EXPECT_TRUE(store.search({.text = "berries"}, 10, 0).empty());
    EXPECT_TRUE(store.search({.text = "before"}, 10, 0).empty());
    EXPECT_EQ(store.search({.text = "after"}, 10, 0).size(), 1u);
    EXPECT_EQ(store.search({.text = "b.tx"}, 10, 0).size(), 1u);
    EXPECT_EQ(raw.scalar("INSERT INTO files_fts(files_fts) VALUES('integrity-check')"), "");
    EXPECT_EQ(raw.scalar("INSERT INTO files_names(files_names) VALUES('integrity-check')"), "");
}

TEST_F(StoreTest, failedBatchUpsertWritesNothing) {
    IndexStore store(path);
    store.upsert(record("/r/kept.txt", 1, "/r", "original"));
    RawConnection raw(path);
    // A row the database refuses, wherever it stands in the batch.
    raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON files WHEN new.name = 'bad.txt' "
             "BEGIN SELECT RAISE(ABORT, 'row refused'); END;");
    // The refused row stands first, in the middle and last, so records before it have to be undone
    // and records after it must not be written. kept.txt is in each batch to show that an update
    // is undone too.
    const std::vector<std::vector<std::string>> cases = {
        {"/r/bad.txt", "/r/a.txt", "/r/kept.txt"},
        {"/r/a.txt", "/r/bad.txt", "/r/kept.txt"},
        {"/r/a.txt", "/r/kept.txt", "/r/bad.txt"},
    };
    for (const auto& paths : cases) {
        SCOPED_TRACE(paths[0] + " " + paths[1] + " " + paths[2]);
        std::vector<FileRecord> batch;
        for (const std::string& p : paths)
            batch.push_back(record(p, 9, "/r", "changed"));
        // Read before the attempt; a batch that failed must not count as a change, not even for
        // the records ahead of the refused one.
        auto start = store.changeRevision();
        try {
            store.upsert(batch);
            FAIL() << "the refused row was written";
        } catch (const IntelligenceError& error) {
            EXPECT_EQ(error.kind(), IntelligenceError::Kind::database);
            // The database's own message comes through behind the store's prefix.
            EXPECT_STREQ(error.what(), "Index database: row refused");
        }
        EXPECT_EQ(store.changeRevision(), start);
        auto all = store.allFiles();
        // Just the record from before is left, with its old text, and the word index knows nothing
        // of the new one.
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].content, "original");
        EXPECT_TRUE(store.search({.text = "changed"}, 10, 0).empty());
    }
    // No transaction is left open: the next writes go through and other connections see them.
    store.upsert(std::vector<FileRecord>{record("/r/a.txt", 9, "/r", "changed")});
    store.upsert(record("/r/c.txt", 9));
    // kept.txt, a.txt and c.txt, counted by the other connection, which would not see rows of a
    // transaction still open.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM files"), "3");
}

// A batch larger than one write statement holds: every field of every record lands in its own
// row and column, the word indexes stay whole, and a refused record anywhere makes the whole batch
// write nothing.
TEST_F(StoreTest, largeBatchUpsertKeepsEveryFieldOfEveryRecord) {
    IndexStore store(path);
    std::vector<FileRecord> batch;
    for (int i = 0; i < 2345; ++i) {
        const std::string n = std::to_string(i);
        // Nearly every value is derived from i, with optionals missing in different rhythms, so a
        // value that slipped into a neighbouring row or column would differ. Record 0 has no
        // address, hash or download date; record 1 has its address, 64 times the letter b and the
        // date 4001.
        batch.push_back(FileRecord::make(
            "/r/f" + n + ".pdf", "name" + n, i % 2 ? FileKind::pdf : FileKind::document, i,
            1000.0 + i, 2000.0 + i, 3000.0 + i, "word" + n, "status" + n,
            i % 3 ? std::optional<std::string>("https://x.com/" + n) : std::nullopt,
            i % 5 ? std::optional<std::string>(std::string(64, static_cast<char>('a' + i % 6)))
                  : std::nullopt,
            "/r", i % 3 ? std::optional<Date>(4000.0 + i) : std::nullopt));
    }
    store.upsert(batch);
    // Keyed by path because the dates rise with i, so the store lists the records in the reverse
    // of the batch's order.
    std::map<std::string, FileRecord> byPath;
    for (FileRecord& row : store.allFiles())
        byPath.emplace(row.path, std::move(row));
    ASSERT_EQ(byPath.size(), batch.size());
    for (const FileRecord& written : batch)
        EXPECT_EQ(byPath.at(written.path), written) << written.path;
    // The last record of the batch must be searchable too, not just stored.
    EXPECT_EQ(store.search({.text = "word2344"}, 10, 0).size(), 1u);
    RawConnection raw(path);
    EXPECT_EQ(raw.scalar("INSERT INTO files_fts(files_fts) VALUES('integrity-check')"), "");
    EXPECT_EQ(raw.scalar("INSERT INTO files_names(files_names) VALUES('integrity-check')"), "");

    // Created by the other connection but part of the file's schema, so it also applies to the
    // store's next writes.
    raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON files WHEN new.name = 'refused' "
             "BEGIN SELECT RAISE(ABORT, 'row refused'); END;");
    for (FileRecord& changed : batch)
        changed.content = "changed";
    // Far from either end of the batch, so many records come before and after it. The new path
    // makes this one a new row, while the other records update theirs.
    batch[1500].name = "refused";
    batch[1500].path = "/r/new.pdf";
    EXPECT_THROW(store.upsert(batch), IntelligenceError);
    // No record may have taken the new text, including those ahead of the refused one, and no row
    // may have been added.
    EXPECT_TRUE(store.search({.text = "changed"}, 10, 0).empty());
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM files"), "2345");
}

// The download-group index holds what the group function answered when each row was written, so
// one made by an earlier mapping, or over a function the store no longer provides, is built
// afresh; the source filter stays right and rows with an address can still be written.
TEST_F(StoreTest, staleDownloadGroupIndexIsReplaced) {
    // One over a plain column and one over a function that the store does not provide. Both have
    // to go, the second because a write that needs its function could not succeed.
    const std::vector<std::string> earlierIndexes = {
        "CREATE INDEX files_source_group_0 ON files(source)",
        "CREATE INDEX files_source_group_1 ON files(retired_source_group(source), modified) "
        "WHERE source IS NOT NULL",
    };
    for (const std::string& earlier : earlierIndexes) {
        SCOPED_TRACE(earlier);
        // Removes the previous round's index together with its journals; a journal left behind
        // would belong to a database that no longer exists.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
        {
            IndexStore store(path);
            // One record with an address and one without, so the filter at the end has something
            // to leave out.
            store.upsert(FileRecord::make("/r/a.zip", std::nullopt, FileKind::archive, 1, 0, 2, 0,
                                          "", "", "https://github.com/a.zip", std::nullopt, "/r",
                                          std::nullopt));
            store.upsert(record("/r/b.txt", 1));
        }
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            // Only this connection knows the retired function; the store never registers it.
            sqlite3_create_function(
                db, "retired_source_group", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                [](sqlite3_context* context, int, sqlite3_value**) {
                    sqlite3_result_null(context);
                },
                nullptr, nullptr);
            // Puts the file into its earlier state: the current index is taken out and the older
            // one is built over the rows already there.
            ASSERT_EQ(
                sqlite3_exec(db, "DROP INDEX files_source_group_2", nullptr, nullptr, nullptr),
                SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, earlier.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // Opening has to notice the older index by itself and build the current one from the
        // stored rows, a.zip among them.
        IndexStore store(path);
        // A write with an address has to maintain the group index, so it would fail if the one
        // over the retired function were still there.
        store.upsert(FileRecord::make("/r/c.zip", std::nullopt, FileKind::archive, 1, 0, 3, 0, "",
                                      "", "https://github.com/c.zip", std::nullopt, "/r",
                                      std::nullopt));
        RawConnection raw(path);
        // The underscore is a wildcard in LIKE and is therefore escaped. The joined list must be
        // exactly one name, so an old index left beside the new one would show.
        EXPECT_EQ(raw.scalar("SELECT group_concat(name) FROM sqlite_master WHERE name LIKE "
                             "'files\\_source\\_group\\_%' ESCAPE '\\'"),
                  "files_source_group_2");
        // Finds both the record from before the rebuild and the one written after it, newest first
        // with the dates 3 and 2; b.txt has no address and stays out.
        auto found = store.search({.source = "github.com"}, 10, 0);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].path, "/r/c.zip");
        EXPECT_EQ(found[1].path, "/r/a.zip");
    }
}
