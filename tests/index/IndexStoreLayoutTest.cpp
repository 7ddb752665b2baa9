#include "FullDisk.h"
#include "common/Cancelled.h"
#include "index/DownloadOrigin.h"
#include "index/IndexStore.h"
#include "index/IntelligenceError.h"
#include "index/LibraryRecord.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

using namespace tamrel;

namespace {

// The download-group function as the store registers it: checking the index's download-group
// index computes it again.
void layoutSourceGroup(sqlite3_context* context, int, sqlite3_value** argv) {
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const auto origin =
        text == nullptr ? std::nullopt : DownloadOrigin::from(reinterpret_cast<const char*>(text));
    if (origin)
        sqlite3_result_text(context, origin->id.c_str(), -1, SQLITE_TRANSIENT);
    else
        sqlite3_result_null(context);
}

// A connection of its own to an index file, for looking at what the store wrote.
class LayoutConnection {
public:
    explicit LayoutConnection(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_create_function(db_, "tamrel_source_group", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                nullptr, &layoutSourceGroup, nullptr, nullptr);
    }
    ~LayoutConnection() { sqlite3_close(db_); }
    LayoutConnection(const LayoutConnection&) = delete;
    LayoutConnection& operator=(const LayoutConnection&) = delete;

    // The first column of the first row as text ("" when NULL or no row).
    std::string scalar(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_) << " in " << sql;
        std::string value;
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr)
            value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return value;
    }

    std::vector<std::string> columns(const std::string& table) {
        std::vector<std::string> names;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info(?) ORDER BY cid", -1,
                                     &s, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return names;
    }

private:
    sqlite3* db_ = nullptr;
};

const std::vector<std::string> kRowColumns = {"path",    "name",     "kind",    "size",
                                              "created", "modified", "indexed", "status",
                                              "source",  "checksum", "root",    "downloaded"};

// The fixture `layout-3.sqlite` was written by the index store of layout 3, where each row of
// `files` held its text: these records, in this order (the last path written twice, under a new
// name and text), one more record written and removed, and the file system of "/home/u".
std::vector<FileRecord> layoutThreeRecords() {
    auto make = [](std::string path, std::string name, FileKind kind, std::int64_t size,
                   Date modified, std::string content, std::string status,
                   std::optional<std::string> source, std::optional<std::string> checksum,
                   std::optional<Date> downloaded) {
        return FileRecord::make(std::move(path), std::move(name), kind, size, modified - 100,
                                modified, modified + 10, std::move(content), std::move(status),
                                std::move(source), std::move(checksum), "/home/u", downloaded);
    };
    std::string longText;
    for (int i = 0; i < 1500; ++i)
        longText += "filler" + std::to_string(i % 10) + " ";
    longText += "needle at the end";
    return {
        make("/home/u/Notes/plan.txt", "plan.txt", FileKind::document, 120, 1700000300.5,
             "The budget plan for the quarter", "Text indexed", std::nullopt, std::nullopt,
             std::nullopt),
        make("/home/u/Downloads/report.pdf", "report.pdf", FileKind::pdf, 48213, 1700000200.25,
             "Annual report with figures and the budget", "PDF text indexed",
             "https://github.com/x/report.pdf", std::string(64, 'a'), 1700000150.0),
        make("/home/u/Pictures/Screenshot 2024-05-01.png", "Screenshot 2024-05-01.png",
             FileKind::image, 90210, 1700000100.0, "", "No text found in the image", std::nullopt,
             std::nullopt, std::nullopt),
        make("/home/u/Notes/r\xC3\xA9sum\xC3\xA9.txt", "r\xC3\xA9sum\xC3\xA9.txt",
             FileKind::document, 77, 1700000050.0,
             "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
             "e",
             "Text indexed", std::nullopt, std::nullopt, std::nullopt),
        make("/home/u/Notes/long.txt", "long.txt", FileKind::document, 9000, 1700000010.0, longText,
             "Text indexed", std::nullopt, std::nullopt, std::nullopt),
        make("/home/u/Notes/draft.txt", "final.txt", FileKind::document, 6, 1700000002.0,
             "final wording", "Text indexed", std::nullopt, std::nullopt, std::nullopt),
    };
}

struct LayoutTest : ::testing::Test {
    test::TempDir dir;
    std::string path = dir / "index.sqlite";

    void copyLayoutThree() {
        std::filesystem::copy_file(std::string(TAMREL_TEST_DATA_DIR) + "/index/layout-3.sqlite",
                                   path);
    }
};

std::vector<std::string> foundPaths(IndexStore& store, const SearchQuery& query) {
    std::vector<std::string> paths;
    for (const auto& record : store.search(query, 100, 0))
        paths.push_back(record.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// What every search of the fixture's records finds, whatever layout holds them.
void expectLayoutThreeSearches(IndexStore& store) {
    struct Case {
        SearchQuery query;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases = {
        {{.text = "budget"}, {"/home/u/Downloads/report.pdf", "/home/u/Notes/plan.txt"}},
        {{.text = "needle"}, {"/home/u/Notes/long.txt"}},
        {{.text = "creme brulee"}, {"/home/u/Notes/r\xC3\xA9sum\xC3\xA9.txt"}},
        {{.text = "final"}, {"/home/u/Notes/draft.txt"}},
        {{.text = "wording"}, {"/home/u/Notes/draft.txt"}},
        {{.text = "draft"}, {}}, // the name before the rename, and its earlier text, are gone
        {{.text = "first"}, {}},
        {{.text = "vanished"}, {}}, // the removed record's text
        {{.text = "shot 2024"}, {"/home/u/Pictures/Screenshot 2024-05-01.png"}},
        {{.text = "port.p"}, {"/home/u/Downloads/report.pdf"}},
        {{.source = "github.com"}, {"/home/u/Downloads/report.pdf"}},
        {{.text = "the", .kind = FileKind::pdf}, {"/home/u/Downloads/report.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.text + " " + c.query.source.value_or(""));
        EXPECT_EQ(foundPaths(store, c.query), c.paths);
    }
}

} // namespace

TEST_F(LayoutTest, aNewIndexKeepsEachTextApartFromItsRow) {
    IndexStore store(path);
    const std::string text(100000, 'w');
    store.upsert(FileRecord::make("/r/a.txt", std::nullopt, FileKind::document, 1, 1, 2, 3, text,
                                  "Text indexed", std::nullopt, std::nullopt, "/r", std::nullopt));
    LayoutConnection raw(path);
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), std::to_string(IndexStore::kLayoutVersion));
    EXPECT_EQ(raw.columns("files"), kRowColumns);
    EXPECT_EQ(raw.columns("file_texts"), (std::vector<std::string>{"file", "content"}));
    EXPECT_EQ(raw.scalar("SELECT length(t.content) FROM files AS f JOIN file_texts AS t "
                         "ON t.file = f.rowid WHERE f.path = '/r/a.txt'"),
              "100000");
    EXPECT_EQ(store.text("/r/a.txt"), text);
    EXPECT_EQ(store.search({.text = text.substr(0, 50)}, 10, 0).size(), 1u);
}

// An index an earlier Tamrel wrote, with each text inside its row, is brought to the current
// layout when the store opens it: every record, text, change stamp and kept file system is there
// as before, the word index keeps its entries (nothing is indexed again), nothing of the earlier
// table is left in the file, and the index goes on being written and read as a new one is.
TEST_F(LayoutTest, anIndexOfTheEarlierLayoutIsUpgradedInPlace) {
    copyLayoutThree();
    std::string wordEntries;
    std::string nameEntries;
    {
        LayoutConnection before(path);
        ASSERT_EQ(before.scalar("PRAGMA user_version"), "3");
        wordEntries = before.scalar("SELECT group_concat(hex(block)) FROM files_fts_data");
        nameEntries = before.scalar("SELECT group_concat(hex(block)) FROM files_names_data");
    }
    const std::vector<FileRecord> expected = layoutThreeRecords();
    {
        IndexStore store(path);
        const auto all = store.allFiles();
        ASSERT_EQ(all.size(), expected.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i], expected[i]) << expected[i].path;
        for (const FileRecord& record : expected)
            EXPECT_EQ(store.text(record.path), record.content) << record.path;
        expectLayoutThreeSearches(store);

        const auto changes = store.libraryChangesSince(0);
        EXPECT_EQ(changes.stamp, 9);
        EXPECT_EQ(changes.removed, std::vector<std::int64_t>{6});
        std::map<std::string, std::uint32_t> lengths;
        for (const auto& record : changes.changed)
            lengths[std::string(record.path)] = record.textLength;
        EXPECT_EQ(lengths.size(), expected.size());
        for (const FileRecord& record : expected)
            EXPECT_EQ(lengths[record.path], codePointCount(record.content)) << record.path;
        EXPECT_EQ(store.rootFileSystem("/home/u"),
                  (IndexStore::RootFileSystem{42, std::string("/home")}));
    }
    LayoutConnection raw(path);
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), std::to_string(IndexStore::kLayoutVersion));
    EXPECT_EQ(raw.columns("files"), kRowColumns);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM file_texts"), "6");
    EXPECT_EQ(raw.scalar("SELECT group_concat(hex(block)) FROM files_fts_data"), wordEntries);
    EXPECT_EQ(raw.scalar("SELECT group_concat(hex(block)) FROM files_names_data"), nameEntries);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'earlier_files'"),
              "0");
    EXPECT_EQ(raw.scalar("PRAGMA freelist_count"), "0");
    EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.scalar("INSERT INTO files_fts(files_fts) VALUES('integrity-check')"), "");
    EXPECT_EQ(raw.scalar("INSERT INTO files_names(files_names) VALUES('integrity-check')"), "");

    // Opened again, it is current: nothing is written.
    const std::string schema = raw.scalar("PRAGMA schema_version");
    const std::string pages = raw.scalar("PRAGMA page_count");
    {
        IndexStore again(path);
        EXPECT_EQ(again.allFiles().size(), expected.size());
    }
    EXPECT_EQ(raw.scalar("PRAGMA schema_version"), schema);
    EXPECT_EQ(raw.scalar("PRAGMA page_count"), pages);

    // Written and read as a new index is: a reader opens it, renames, new texts and removals keep
    // both indexes whole.
    IndexStore store(path);
    IndexStore reader(path, IndexStore::ReadOnly{});
    FileRecord renamed = expected[0];
    renamed.name = "budget-notes.txt";
    renamed.content = "Spending for the next quarter";
    store.upsert(renamed);
    store.upsert(FileRecord::make("/home/u/new.md", std::nullopt, FileKind::document, 3,
                                  1700000400.0, 1700000400.0, 1700000401.0, "quokka sightings",
                                  "Text indexed", std::nullopt, std::nullopt, "/home/u",
                                  std::nullopt));
    store.remove({"/home/u/Notes/long.txt"});
    EXPECT_EQ(foundPaths(reader, {.text = "quokka"}), std::vector<std::string>{"/home/u/new.md"});
    EXPECT_EQ(foundPaths(reader, {.text = "spending"}),
              std::vector<std::string>{"/home/u/Notes/plan.txt"});
    EXPECT_EQ(foundPaths(reader, {.text = "budget"}),
              (std::vector<std::string>{"/home/u/Downloads/report.pdf", "/home/u/Notes/plan.txt"}));
    EXPECT_TRUE(foundPaths(reader, {.text = "needle"}).empty());
    EXPECT_EQ(reader.text("/home/u/Notes/plan.txt"), renamed.content);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM file_texts"), "6");
    EXPECT_EQ(raw.scalar("INSERT INTO files_fts(files_fts) VALUES('integrity-check')"), "");
    EXPECT_EQ(raw.scalar("INSERT INTO files_names(files_names) VALUES('integrity-check')"), "");
}

// An upgrade that cannot finish (here the disk fills at one write or another of it) leaves the
// index as the earlier Tamrel wrote it, whole: a later open upgrades it from there.
TEST_F(LayoutTest, anUpgradeThatCannotFinishLeavesTheEarlierLayoutWhole) {
    test::FullDisk disk;
    // How many writes a whole upgrade takes, counted on a copy of its own.
    int upgradeWrites = 0;
    {
        const std::string copy = dir / "counted.sqlite";
        std::filesystem::copy_file(std::string(TAMREL_TEST_DATA_DIR) + "/index/layout-3.sqlite",
                                   copy);
        const int before = disk.writes();
        IndexStore counted(copy);
        upgradeWrites = disk.writes() - before;
    }
    ASSERT_GT(upgradeWrites, 4);
    copyLayoutThree();
    for (int writes : {0, 1, upgradeWrites / 2, upgradeWrites - 1}) {
        SCOPED_TRACE(writes);
        disk.fillAfter(writes);
        try {
            IndexStore store(path);
            ADD_FAILURE() << "the upgrade went through on a full disk";
        } catch (const IntelligenceError& error) {
            EXPECT_EQ(error.kind(), IntelligenceError::Kind::diskFull) << error.what();
        }
        disk.free();
        LayoutConnection raw(path);
        EXPECT_EQ(raw.scalar("PRAGMA user_version"), "3");
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM files WHERE length(content) > 0"), "5");
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'file_texts'"), "0");
        EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
    }
    IndexStore store(path);
    const auto all = store.allFiles();
    EXPECT_EQ(all, layoutThreeRecords());
    expectLayoutThreeSearches(store);
}

// Whether an index needs the long upgrade is told without writing it, so an application can run
// the upgrade on a worker first: only an index of the earlier layout does.
TEST_F(LayoutTest, onlyAnIndexOfTheEarlierLayoutNeedsUpgrading) {
    struct Case {
        const char* name;
        std::function<void()> make;
        bool needs;
    };
    const std::vector<Case> cases = {
        {"no index", [] {}, false},
        {"earlier layout", [&] { copyLayoutThree(); }, true},
        {"current layout", [&] { IndexStore created(path); }, false},
        {"empty file", [&] { std::ofstream(path).flush(); }, false},
        {"not a database", [&] { std::ofstream(path) << std::string(4096, 'j'); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        c.make();
        EXPECT_EQ(IndexStore::needsUpgrade(path), c.needs);
    }
}

// An upgrade stopped before it is whole (Tamrel quitting while it runs) leaves the earlier index
// as it was, with nothing built beside it; the next start upgrades it from there.
TEST_F(LayoutTest, anUpgradeStoppedBeforeItIsWholeLeavesTheEarlierLayoutWhole) {
    copyLayoutThree();
    {
        // Enough rows that copying them takes many of SQLite's steps, where the stop is seen.
        LayoutConnection raw(path);
        raw.scalar(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)\n"
            "INSERT INTO files(path, name, kind, size, created, modified, indexed, content,\n"
            "  status, source, checksum, root, downloaded)\n"
            "SELECT '/home/u/bulk/' || i, 'bulk' || i, 'document', i, 1, 2, 3,\n"
            "  'bulk text ' || i, 'Text indexed', NULL, NULL, '/home/u', NULL FROM n");
        ASSERT_EQ(raw.scalar("SELECT count(*) FROM files"), "2006");
    }
    std::stop_source quitting;
    quitting.request_stop();
    EXPECT_THROW(IndexStore::upgrade(path, quitting.get_token()), Cancelled);
    {
        LayoutConnection raw(path);
        EXPECT_EQ(raw.scalar("PRAGMA user_version"), "3");
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM files WHERE length(content) > 0"), "2005");
        EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
    }
    EXPECT_FALSE(std::filesystem::exists(path + "-upgrade"));
    EXPECT_TRUE(IndexStore::needsUpgrade(path));

    IndexStore::upgrade(path, {});
    EXPECT_FALSE(IndexStore::needsUpgrade(path));
    EXPECT_FALSE(std::filesystem::exists(path + "-upgrade"));
    IndexStore store(path);
    EXPECT_EQ(store.allFiles().size(), 2006u);
    EXPECT_EQ(foundPaths(store, {.text = "bulk1999"}),
              std::vector<std::string>{"/home/u/bulk/1999"});
    expectLayoutThreeSearches(store);
}
