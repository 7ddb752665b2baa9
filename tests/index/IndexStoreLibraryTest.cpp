/*
 * Exercises the reads that return records without their text: a full read with a stamp, the
 * changes since that stamp, a single text by path, and a walk through a callback. Tests write
 * through one IndexStore into a fresh temporary file, then read back through the same store, a
 * read-only one or plain SQLite. Library order is newest first, ties by path, and allFiles() often
 * serves as the reference for it. The change tests depend on their sequence: full read for the
 * stamp, then writes, then the question what changed. The split tests compare a reader working in
 * several parts with the writer's own list.
 */
#include "index/IndexStore.h"
#include "index/IntelligenceError.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

using namespace tamrel;

namespace {

// Builds a record from the few values the tests vary. The three dates stay distinct, so a read
// that mixed up their columns would not compare equal: modified 200 gives created 195 and indexed
// 205.
FileRecord libraryRecord(const std::string& path, Date modified, const std::string& content = "",
                         const std::string& root = "/r") {
    return FileRecord::make(path, std::nullopt, classify(path, false), 10, modified - 5, modified,
                            modified + 5, content, "Text indexed", std::nullopt, std::nullopt, root,
                            std::nullopt);
}

// A template because the light records of a library read and the full records of a search page
// come in different containers; both have a path in each element.
template <typename Records> std::vector<std::string> pathsOf(const Records& records) {
    std::vector<std::string> paths;
    for (const auto& record : records)
        paths.push_back(record.path);
    return paths;
}

// GoogleTest builds a new fixture for each test, so no index is shared between them. The directory
// must stay declared before the path, whose initializer uses it.
class LibraryReadTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir / "index.sqlite";
};

} // namespace

TEST_F(LibraryReadTest, LightRecordsAreTheFullRecordsWithoutTheirText) {
    IndexStore store(path);
    // Every optional field is filled here, while the other two records leave theirs empty, so the
    // comparison below covers both forms. This record and c.txt share the date 300, so the path
    // decides between them and a.pdf comes first.
    FileRecord full =
        FileRecord::make("/r/a.pdf", "Shown", FileKind::pdf, 7, 1.5, 300, 301, "héllo wörld",
                         "PDF text indexed", "https://x.com/a", std::string(64, 'f'), "/r", 250.25);
    store.upsert({full, libraryRecord("/r/b.txt", 200), libraryRecord("/r/c.txt", 300, "text")});
    const auto read = store.libraryRecords();
    const auto all = store.allFiles();
    // Stops the test on a difference in length, because the loop indexes both lists with the same
    // position.
    ASSERT_EQ(read.records.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A light record plus its text must rebuild the full record exactly, so nothing but the
        // text may be missing from it.
        EXPECT_EQ(read.records[i].toFileRecord(all[i].content), all[i]) << all[i].path;
        EXPECT_EQ(read.records[i].textLength, codePointCount(all[i].content));
        EXPECT_EQ(read.records[i], LibraryRecord::from(all[i]));
    }
    // "héllo wörld" has 11 characters but takes 13 bytes in UTF-8, as é and ö need two bytes each.
    EXPECT_EQ(read.records[0].textLength, 11u); // code points, not bytes
    EXPECT_GT(read.stamp, 0);
}

TEST_F(LibraryReadTest, TextIsReadOnDemandExactlyAsStored) {
    IndexStore store(path);
    // A long text beside a short one and an empty one, so a cut at some buffer size would show as
    // a difference.
    const std::string long_(250'000, 'x');
    store.upsert({libraryRecord("/r/a.txt", 1, "first\nline ✓"),
                  libraryRecord("/r/b.txt", 2, long_), libraryRecord("/r/c.txt", 3)});
    // Opened while the writer is still open, so the texts are read through a second store on the
    // same file.
    IndexStore reader(path, IndexStore::ReadOnly{});
    EXPECT_EQ(reader.text("/r/a.txt"), "first\nline ✓");
    EXPECT_EQ(reader.text("/r/b.txt"), long_);
    // A stored record without text answers with an empty string, while a path that is not in the
    // index answers with nullopt. Callers can tell the two apart.
    EXPECT_EQ(reader.text("/r/c.txt"), "");
    EXPECT_EQ(reader.text("/r/missing.txt"), std::nullopt);
    std::stop_source stop;
    // The stop is requested before the call, so the read must notice it even though the path
    // exists and its text is short.
    stop.request_stop();
    EXPECT_THROW(reader.text("/r/a.txt", stop.get_token()), std::exception);
}

TEST_F(LibraryReadTest, ChangeStampsPickUpUpdatesAndRemovalsAndNothingElse) {
    IndexStore store(path);
    store.upsert(
        {libraryRecord("/r/a.txt", 1), libraryRecord("/r/b.txt", 2), libraryRecord("/r/c.txt", 3)});
    // Records come newest first, so positions 0, 1 and 2 hold c.txt, b.txt and a.txt. The row id
    // used further down is taken from this list, since c.txt is gone by then.
    const auto first = store.libraryRecords();

    // With no write in between, the answer is empty and hands back the same stamp, so a reader may
    // ask repeatedly without its stamp drifting.
    const auto none = store.libraryChangesSince(first.stamp);
    EXPECT_TRUE(none.changed.empty());
    EXPECT_TRUE(none.removed.empty());
    EXPECT_EQ(none.stamp, first.stamp);

    // Three kinds of write, one for each row: a replaced record, a removal, and a change of
    // download details alone. Each must show up in the one answer below.
    store.upsert(libraryRecord("/r/b.txt", 9, "new text"));
    store.remove({"/r/c.txt"});
    store.updateDownloadMetadata("/r/a.txt", "https://example.com/a", 5.0);
    const auto changes = store.libraryChangesSince(first.stamp);
    // b.txt now has the date 9 and was also written before a.txt, which keeps the date 1. The
    // removed c.txt must not appear among the changed records.
    EXPECT_EQ(pathsOf(changes.changed), (std::vector<std::string>{"/r/b.txt", "/r/a.txt"}));
    EXPECT_EQ(changes.changed[0].textLength, 8u);
    EXPECT_EQ(changes.changed[1].sourceURL(), "https://example.com/a");
    const auto removedRow = first.records[0].rowid; // c.txt, the newest
    // A removal is reported by row id, because the row and its path no longer exist. A reader
    // therefore has to keep the row ids of the records it holds.
    EXPECT_EQ(changes.removed, std::vector<std::int64_t>{removedRow});
    EXPECT_GT(changes.stamp, first.stamp);
    // Continuing from the returned stamp gives nothing already reported, which is what lets a
    // reader chain these calls.
    EXPECT_TRUE(store.libraryChangesSince(changes.stamp).changed.empty());
}

TEST_F(LibraryReadTest, AReusedRowIdIsReportedAsAChangeOfThatRow) {
    IndexStore store(path);
    store.upsert({libraryRecord("/r/a.txt", 1), libraryRecord("/r/b.txt", 2)});
    // The row id of b.txt is remembered here: with dates 2 and 1 it stands at position 0.
    const auto first = store.libraryRecords();
    store.remove({"/r/b.txt"}); // the highest row id: SQLite hands it out again
    // The new record takes the freed row id. Both writes fall after the first stamp, and what
    // counts is the state at the end: one changed row holding z.txt.
    store.upsert(libraryRecord("/r/z.txt", 3));
    const auto changes = store.libraryChangesSince(first.stamp);
    ASSERT_EQ(changes.changed.size(), 1u);
    EXPECT_EQ(changes.changed[0].path, "/r/z.txt");
    // The reader replaces whatever it held under that row id.
    EXPECT_EQ(changes.changed[0].rowid, first.records[0].rowid);
}

TEST_F(LibraryReadTest, ClearingLeavesAStampForEveryRemovedRow) {
    IndexStore store(path);
    store.upsert({libraryRecord("/r/a.txt", 1), libraryRecord("/r/b.txt", 2)});
    const auto first = store.libraryRecords();
    // Clearing must leave a trace for each row it deletes. Without that, a reader holding the two
    // old records would learn nothing from the next question and keep showing them.
    store.clear();
    const auto changes = store.libraryChangesSince(first.stamp);
    EXPECT_EQ(changes.removed.size(), 2u);
    EXPECT_TRUE(store.libraryRecords().records.empty());
}

TEST_F(LibraryReadTest, TheCursorWalksEveryRecordInLibraryOrderAndStopsWhenAsked) {
    IndexStore store(path);
    store.upsert({libraryRecord("/r/b.txt", 2, "b"), libraryRecord("/r/a.txt", 2, "a"),
                  libraryRecord("/r/c.txt", 1), libraryRecord("/r/d.txt", 5, "d")});
    std::vector<FileRecord> walked;
    // The callback receives each record as an rvalue and may move it away. Its return value
    // decides whether the walk goes on.
    store.forEachRecord([&](FileRecord&& next) {
        walked.push_back(std::move(next));
        return true;
    });
    // Both must give d, a, b, c: the date 5 first, then the two records of date 2 by path, then
    // the date 1.
    EXPECT_EQ(walked, store.allFiles());
    int visited = 0;
    // The first call returns true (1 < 2) and the second returns false (2 < 2), so the record that
    // ends the walk has still been visited and the count is 2.
    store.forEachRecord([&](FileRecord&&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);
}

TEST_F(LibraryReadTest, TheReadOnlyStoreSeesTheWritersCommitsAndCannotWrite) {
    IndexStore writer(path);
    IndexStore reader(path, IndexStore::ReadOnly{});
    // Must be read before the write: it is the baseline against which the writer's commit shows up
    // as a different number.
    const auto before = reader.changeRevision();
    writer.upsert(libraryRecord("/r/a.txt", 1, "alpha words"));
    EXPECT_NE(reader.changeRevision(), before);
    // The reader was opened before the commit, so finding the word shows that an open reader
    // follows the file without being opened again.
    EXPECT_EQ(reader.search({.text = "alpha"}, 10, 0).size(), 1u);
    EXPECT_EQ(reader.libraryRecords().records.size(), 1u);
    // The read-only store reports the refused write as an exception and does not ignore it.
    EXPECT_THROW(reader.upsert(libraryRecord("/r/b.txt", 1)), IntelligenceError);
}

// A full read gives back the pages it mapped; the reader keeps answering from the file after it.
TEST_F(LibraryReadTest, TheReaderStillSearchesAndReadsAfterAFullRead) {
    IndexStore writer(path);
    writer.upsert(
        {libraryRecord("/r/alpha.txt", 1, "alpha words"), libraryRecord("/r/beta.txt", 2, "beta")});
    IndexStore reader(path, IndexStore::ReadOnly{});
    // The second round repeats the same questions after a full read has already happened and after
    // the file has changed under the reader.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(pathsOf(reader.libraryRecords().records),
                  (std::vector<std::string>{"/r/beta.txt", "/r/alpha.txt"}));
        EXPECT_EQ(pathsOf(reader.search({.text = "alpha"}, 10, 0)),
                  std::vector<std::string>{"/r/alpha.txt"});
        EXPECT_EQ(reader.text("/r/beta.txt"), "beta");
        // Adding and removing gamma.txt commits twice but leaves the same two records, so the
        // expected lists hold for both rounds while the reader still has new commits to take in.
        writer.upsert(libraryRecord("/r/gamma.txt", 0, "gamma"));
        writer.remove({"/r/gamma.txt"});
    }
}

TEST_F(LibraryReadTest, AnIndexOfANewerLayoutIsRefusedAndLeftAsItIs) {
    { IndexStore store(path); }
    // A plain SQLite connection, so the test can alter the file without the store's own checks. It
    // stays open during both attempts and reads the result at the end.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The dropped trigger is a marker. A store that repaired its schema before looking at the
    // version would create it again, and the count at the end would be 1.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=9; DROP TRIGGER file_changes_insert;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Attempt 0 opens for writing and attempt 1 for reading only; both must refuse the file with
    // the same kind of error and message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                IndexStore store(path);
            else
                IndexStore reader(path, IndexStore::ReadOnly{});
            FAIL() << "opened an index of a newer layout";
        } catch (const IntelligenceError& error) {
            EXPECT_EQ(error.kind(), IntelligenceError::Kind::database);
            EXPECT_NE(std::string(error.what()).find("newer version of Tamrel"), std::string::npos)
                << error.what();
        }
    }
    sqlite3_stmt* s = nullptr;
    // Reads the version and the number of triggers of that name in one row, straight from the
    // file, so the answer does not depend on the store.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT user_version FROM pragma_user_version), "
                                 "(SELECT count(*) FROM sqlite_master WHERE "
                                 "name='file_changes_insert')",
                                 -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 9);
    EXPECT_EQ(sqlite3_column_int(s, 1), 0); // nothing was recreated
    // The statement has to be finalized first: sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// An index of a layout before the change stamps (each text still inside its row) gets a stamp for
// every row when it is opened, and each row's text length from its text.
TEST_F(LibraryReadTest, AnOlderIndexGetsStampsForItsRowsOnce) {
    std::filesystem::copy_file(std::string(TAMREL_TEST_DATA_DIR) + "/index/layout-3.sqlite", path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Takes the stamp table and its triggers out of the sample and lowers the version to 2, so
    // opening it has to build the stamps for rows that already exist.
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TABLE file_changes; DROP TRIGGER IF EXISTS file_changes_insert; "
                           "DROP TRIGGER IF EXISTS file_changes_update; DROP TRIGGER IF EXISTS "
                           "file_changes_delete; PRAGMA user_version=2;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the store opens the file, so the update of the layout does not meet another
    // connection.
    sqlite3_close(db);
    IndexStore store(path);
    const auto read = store.libraryRecords();
    const std::vector<std::string> newestFirst = {"/home/u/Notes/plan.txt",
                                                  "/home/u/Downloads/report.pdf",
                                                  "/home/u/Pictures/Screenshot 2024-05-01.png",
                                                  "/home/u/Notes/r\xC3\xA9sum\xC3\xA9.txt",
                                                  "/home/u/Notes/long.txt",
                                                  "/home/u/Notes/draft.txt"};
    EXPECT_EQ(pathsOf(read.records), newestFirst);
    // Dereferencing the result relies on each listed path having a stored text. The length kept
    // with the row must match the length counted from that text.
    for (const auto& record : read.records)
        EXPECT_EQ(record.textLength, codePointCount(*store.text(std::string(record.path))))
            << record.path;
    // Position 4 is long.txt in the list above; its expected length is written out, so the check
    // does not rest on codePointCount alone.
    EXPECT_EQ(read.records[4].textLength, 12017u);
    // Only this record may count as changed. If the rows had been given stamps above the one the
    // read returned, the other five would be listed too.
    store.upsert(libraryRecord("/home/u/Notes/long.txt", 3));
    EXPECT_EQ(pathsOf(store.libraryChangesSince(read.stamp).changed),
              std::vector<std::string>{"/home/u/Notes/long.txt"});
}

namespace {

// Parts of a split read, and whether some row ids lie far beyond the rest.
struct SplitCase {
    int parts;
    // Adds one row with the id 900000000000 to ids that otherwise stay in the thousands. Cutting
    // that span into three equal ranges would put all the other rows into the first one.
    bool farRowIds;
};

class LibraryReadSplit : public LibraryReadTest, public ::testing::WithParamInterface<SplitCase> {
protected:
    // What a read must give: every row, newest first, ties by path.
    static std::vector<LibraryRecord> expected(IndexStore& store) {
        // Called with the writer, on which these tests set no split, so the reference does not
        // come from the store whose split is being tested.
        std::vector<LibraryRecord> records;
        for (const auto& each : store.allFiles())
            records.push_back(LibraryRecord::from(each));
        return records;
    }

    static void expectRead(IndexStore& reader, IndexStore& writer) {
        const auto read = reader.libraryRecords();
        const auto want = expected(writer);
        // A fatal assertion in a helper leaves only the helper; the calling test goes on with its
        // next step.
        ASSERT_EQ(read.records.size(), want.size());
        // Compared before the whole records, so a wrong order shows up as a plain list of paths.
        EXPECT_EQ(pathsOf(read.records), pathsOf(want));
        EXPECT_EQ(read.records.toVector(), want);
        // The read also returns pairs of row id and date. They are rebuilt here from the records
        // and sorted, because that list is expected in ascending row id and not in library order.
        std::vector<std::pair<std::int64_t, Date>> rows;
        for (const auto& record : read.records)
            rows.emplace_back(record.rowid, record.modifiedAt);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(read.rows, rows);
    }
};

// Every part reads its own range of rows on its own connection; the merged result is exactly the
// single read's, ties of one date across ranges included.
TEST_P(LibraryReadSplit, GivesEveryRowInLibraryOrder) {
    IndexStore writer(path);
    // A fixed seed gives the same sequence of numbers in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<FileRecord> records;
    // About 60 records share each of the 40 dates from 1000 to 1039, so ties occur across the
    // ranges. A path may be drawn twice; the later record then replaces the earlier one.
    for (int i = 0; i < 2500; ++i)
        records.push_back(libraryRecord("/r/f" + std::to_string(random() % 100000) + ".txt",
                                        1000 + random() % 40, i % 3 == 0 ? "text" : ""));
    writer.upsert(records);
    std::vector<std::string> gone;
    // The removals leave gaps in the row ids, so ranges of equal width need not hold equal numbers
    // of rows. A path drawn twice is already gone the second time, which remove() accepts.
    for (int i = 0; i < 400; ++i)
        gone.push_back(records[random() % records.size()].path);
    writer.remove(gone);
    if (GetParam().farRowIds) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The index's download-group expression needs its function; the row has no address.
        sqlite3_create_function(
            db, "tamrel_source_group", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
            [](sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_null(context); },
            nullptr, nullptr);
        // The date 1020 lies in the middle of the others, so the row with the highest id has to be
        // merged into the middle of the list and not just appended. Its text goes into a table of
        // its own, keyed by the row id.
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO files(rowid, path, name, kind, size, created, "
                               "modified, indexed, status, root) VALUES "
                               "(900000000000, '/r/far.txt', 'far.txt', 'document', 1, 1, 1020, 1, "
                               "'Text indexed', '/r');"
                               "INSERT INTO file_texts(file, content) VALUES "
                               "(900000000000, 'far text')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    IndexStore reader(path, IndexStore::ReadOnly{});
    // Set before the first read, so both reads below use the given number of parts.
    reader.setLibraryReadSplit(GetParam().parts, 1);
    expectRead(reader, writer);

    // The connections of the split stay open and follow the writer's commits.
    records.clear();
    // These dates fall into the same span as before, so the new rows must be mixed in among the
    // old ones on the second read.
    for (int i = 0; i < 300; ++i)
        records.push_back(libraryRecord("/r/g" + std::to_string(i) + ".txt", 1000 + random() % 40));
    writer.upsert(records);
    writer.remove({records[5].path, records[9].path});
    expectRead(reader, writer);
}

// Records of one date come out in byte order of their paths, whether the date has a few records
// inside one chunk or more than a chunk holds (across the ranges a split read orders side by
// side); names and paths of any bytes or length come back as stored.
TEST_P(LibraryReadSplit, RecordsOfOneDateAreInByteOrderOfTheirPaths) {
    IndexStore writer(path);
    std::mt19937 random(11);
    // The names mix capitals, small letters, a space, multi-byte characters and a length of 3000.
    // In byte order "Zeta" comes before "zeta", and "~" before names that start with a multi-byte
    // character, unlike in an alphabetical order of a language.
    const std::string names[] = {
        "\xC3\xA9t\xC3\xA9.txt",       "Zeta.txt", "zeta.txt", "a b.txt", std::string(3000, 'n'),
        "\xE6\x97\xA5\xE6\x9C\xAC.md", "~.txt"};
    std::vector<FileRecord> records;
    for (int i = 0; i < 1500; ++i) {
        const std::string& name = names[random() % std::size(names)];
        // One record in five gets a date from 900 to 906, about 43 for each date; the remaining
        // 1200 or so all share the date 1000. That gives both small groups and one very large
        // group of ties.
        auto each = libraryRecord("/r/" + std::to_string(random() % 100000) + "/" + name,
                                  i % 5 == 0 ? 900 + i % 7 : 1000);
        // An empty name is a value of its own and must come back empty, not filled in from the
        // path.
        if (i % 11 == 0)
            each.name = "";
        records.push_back(each);
    }
    writer.upsert(records);
    IndexStore reader(path, IndexStore::ReadOnly{});
    reader.setLibraryReadSplit(GetParam().parts, 1);
    expectRead(reader, writer);
    const auto read = reader.libraryRecords();
    // Checks neighbours directly, without the writer's list, so a wrong order that both stores
    // shared would still be found. The strict comparison also rejects a path that appears twice.
    for (std::size_t i = 1; i < read.records.size(); ++i) {
        if (read.records[i].modifiedAt == read.records[i - 1].modifiedAt) {
            ASSERT_LT(read.records[i - 1].path, read.records[i].path) << i;
        }
    }
}

// One part is the undivided read; the others split it, two of them with the distant row id.
INSTANTIATE_TEST_SUITE_P(Parts, LibraryReadSplit,
                         ::testing::Values(SplitCase{1, false}, SplitCase{2, false},
                                           SplitCase{3, true}, SplitCase{4, false},
                                           SplitCase{7, true}),
                         [](const ::testing::TestParamInfo<SplitCase>& testCase) {
                             // Gives names such as 3PartsWithFarRowIds. GoogleTest wants them
                             // unique and made of letters, digits and underscores.
                             return std::to_string(testCase.param.parts) + "Parts" +
                                    (testCase.param.farRowIds ? "WithFarRowIds" : "");
                         });

TEST_F(LibraryReadTest, ASplitReadOfAnEmptyIndexIsEmpty) {
    IndexStore store(path);
    // With no rows there is no lowest or highest row id to divide, and the read must still end
    // normally with two empty lists.
    store.setLibraryReadSplit(4, 1);
    const auto read = store.libraryRecords();
    EXPECT_TRUE(read.records.empty());
    EXPECT_TRUE(read.rows.empty());
}

} // namespace

// Every way of reading whole records (all files, a search's page, the walk over every record)
// gives back each of the thirteen fields as it was written, absent optionals included.
TEST_F(LibraryReadTest, EveryWholeRecordReadGivesBackEveryField) {
    IndexStore store(path);
    // The dates 300, 200 and 100 fall, so the order written is also the order read. The second
    // record has zeros, empty strings and absent optionals; the third has a size of -1 and a
    // download date of 0, which must stay present and not turn into an absent one.
    const std::vector<FileRecord> written = {
        FileRecord::make("/r/a.pdf", "Shown", FileKind::pdf, 7, 1.5, 300, 301, "h\xc3\xa9llo",
                         "PDF text indexed", "https://x.com/a", std::string(64, 'f'), "/r", 250.25),
        FileRecord::make("/r/b.bin", std::nullopt, FileKind::other, 0, 0, 200, 0, "", "",
                         std::nullopt, std::nullopt, "/r", std::nullopt),
        FileRecord::make("/s/c.png", std::nullopt, FileKind::image, -1, 2.25, 100, 102.5, "",
                         "Skipped", std::nullopt, std::string(64, '0'), "/s", 0),
    };
    store.upsert(written);

    std::vector<FileRecord> walked;
    store.forEachRecord([&](FileRecord&& record) {
        walked.push_back(std::move(record));
        return true;
    });
    // An empty query matches all records, and the limit of 10 is above the three written, so the
    // search page must equal the full list.
    const std::vector<std::pair<const char*, std::vector<FileRecord>>> reads = {
        {"allFiles", store.allFiles()},
        {"search", store.search(SearchQuery{}, 10, 0)},
        {"forEachRecord", walked},
    };
    for (const auto& [name, read] : reads)
        EXPECT_EQ(read, written) << name; // newest first, as written
}
