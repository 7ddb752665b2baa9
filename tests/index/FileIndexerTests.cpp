#include "FullDisk.h"
#include "TestParserWorker.h"
#include "common/Cancelled.h"
#include "common/Paths.h"
#include "common/UniqueFd.h"
#include "index/FileIndexer.h"
#include "index/IndexStore.h"
#include "index/IntelligenceError.h"
#include "index/TextExtractor.h"
#include "platform/ExtendedAttributes.h"
#include "platform/MountProbe.h"
#include "platform/TestPdf.h"
#include "support/AsNobody.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/TinyFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sched.h>
#include <set>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tamrel {
namespace {

using test::TempDir;

using ProgressCalls = std::vector<std::pair<std::int64_t, std::string>>;

class FileIndexerTest : public ::testing::Test {
protected:
    FileIndexerTest() : store(data / "index.sqlite") {}

    FileIndexerOptions options() const {
        FileIndexerOptions result;
        result.worker = test::testParserWorker();
        result.homeDirectory = home;
        result.cacheDirectory = tree / "cache";
        result.mountTable = data / "fstab";
        return result;
    }

    ScanReport scan(const std::vector<std::string>& exclusions = {}, bool includeCode = false,
                    std::stop_token stop = {}) {
        calls.clear();
        return indexer.scan(
            tree.path(), store, exclusions, includeCode,
            [&](std::int64_t count, const std::string& text) { calls.emplace_back(count, text); },
            stop);
    }

    // Scans, asking to stop once `count` files were reported; the scan must end as cancelled.
    ProgressCalls scanStoppedAt(std::int64_t count) {
        std::stop_source source;
        ProgressCalls seen;
        EXPECT_THROW(indexer.scan(
                         tree.path(), store, {}, false,
                         [&](std::int64_t reported, const std::string& text) {
                             seen.emplace_back(reported, text);
                             if (reported == count)
                                 source.request_stop();
                         },
                         source.get_token()),
                     Cancelled);
        return seen;
    }

    std::map<std::string, FileRecord> rows() {
        std::map<std::string, FileRecord> result;
        for (FileRecord& record : store.allFiles())
            result.emplace(record.path.substr(tree.path().size() + 1), std::move(record));
        return result;
    }

    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (const auto& [relative, record] : rows())
            names.push_back(relative);
        return names;
    }

    // Makes the index refuse to insert or update (`operation`) the row of the file named `name`.
    void refuseRows(const std::string& operation, const std::string& name) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data / "index.sqlite").c_str(), &db), SQLITE_OK);
        const std::string trigger = "CREATE TRIGGER refuse BEFORE " + operation +
                                    " ON files WHEN new.name = '" + name +
                                    "' BEGIN SELECT RAISE(ABORT, 'row refused'); END;";
        EXPECT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    void setModifiedNanoseconds(const std::string& relative, time_t seconds, long nanoseconds) {
        timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (tree / relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    TempDir tree;
    TempDir data;
    std::string home = "/nonexistent-home";
    IndexStore store;
    FileIndexer indexer{options()};
    ProgressCalls calls;
};

TEST_F(FileIndexerTest, RefusesRootsThatAreNotReadableLocalFolders) {
    const std::string file = tree.createFile("file.txt", "x");
    const std::string link = tree.createSymlink("link", tree.createFolder("real"));
    for (const std::string& root : {file, link, tree / "missing"}) {
        try {
            indexer.scan(root, store, {}, false, [](std::int64_t, const std::string&) {});
            FAIL() << root;
        } catch (const IntelligenceError& error) {
            EXPECT_EQ(error.kind(), IntelligenceError::Kind::inaccessible);
            EXPECT_EQ(error.message(), root);
        }
    }
}

TEST_F(FileIndexerTest, RefusesSystemHiddenCacheAndSensitiveFolders) {
    std::vector<std::string> roots = {"/usr", "/etc", "/proc", "/var/log"};
    for (const char* relative :
         {"node_modules", "cache/app", ".config", "secrets", ".hidden/inner"})
        roots.push_back(tree.createFolder(relative));
    for (const std::string& root : roots) {
        try {
            indexer.scan(root, store, {}, false, [](std::int64_t, const std::string&) {});
            FAIL() << root;
        } catch (const IntelligenceError& error) {
            EXPECT_STREQ(
                error.what(),
                "Folder is unavailable: System, hidden, and cache folders cannot be indexed")
                << root;
        }
    }
}

TEST_F(FileIndexerTest, HomeFolderWhoseOwnPathHoldsAnExcludedNameIsIndexed) {
    const std::string buildHome = tree.createFolder("build");
    tree.createFile("build/notes.txt", "hello");
    FileIndexerOptions homeOptions = options();
    homeOptions.homeDirectory = buildHome;
    FileIndexer homeIndexer(homeOptions);
    ScanReport report =
        homeIndexer.scan(buildHome, store, {}, false, [](std::int64_t, const std::string&) {});
    EXPECT_EQ(report.indexed, 1);
}

TEST_F(FileIndexerTest, EmptyFolderRemovesEveryStoredRowAndReportsOnlyFinished) {
    FileRecord old =
        FileRecord::make(tree / "gone.txt", std::nullopt, FileKind::document, 1, 0, 0, 0, "",
                         "Text indexed", std::nullopt, std::nullopt, tree.path(), std::nullopt);
    store.upsert(old);
    ScanReport report = scan();
    EXPECT_EQ(report.indexed, 0);
    EXPECT_EQ(report.skipped, 0);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(calls, (ProgressCalls{{0, "Finished"}}));
    EXPECT_TRUE(rows().empty());
}

TEST_F(FileIndexerTest, ProgressAfterTheFirstAndEveryTenthRecord) {
    for (int i = 1; i <= 25; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        tree.createFile(name, "text " + std::to_string(i));
    }
    ScanReport report = scan();
    EXPECT_EQ(report.indexed, 25);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].first, 1);
    EXPECT_EQ(calls[1].first, 10);
    EXPECT_EQ(calls[2].first, 20);
    EXPECT_EQ(calls[3], (std::pair<std::int64_t, std::string>{25, "Finished"}));
    const FileRecord record = rows().at("f07.txt");
    EXPECT_EQ(record.name, "f07.txt");
    EXPECT_EQ(record.kind, FileKind::document);
    EXPECT_EQ(record.content, "text 7");
    EXPECT_EQ(record.contentStatus, "Text indexed");
    EXPECT_EQ(record.rootPath, tree.path());
    EXPECT_FALSE(record.sha256);
}

TEST_F(FileIndexerTest, UnchangedSecondScanWritesNothing) {
    tree.createFile("a.txt", "a");
    tree.createFile("sub/b.md", "b");
    ASSERT_EQ(scan().indexed, 3); // a.txt, sub and sub/b.md
    store.changeRevision();
    const std::uint64_t revision = store.changeRevision();
    ScanReport again = scan();
    EXPECT_EQ(again.indexed, 0);
    EXPECT_EQ(again.skipped, 3);
    EXPECT_EQ(calls, (ProgressCalls{{0, "Finished"}}));
    EXPECT_EQ(store.changeRevision(), revision);
}

TEST_F(FileIndexerTest, ChangeTestToleratesLessThanAMicrosecond) {
    tree.createFile("a.txt", "one");
    setModifiedNanoseconds("a.txt", 1'700'000'000, 100'000);
    scan();
    setModifiedNanoseconds("a.txt", 1'700'000'000, 100'500);
    EXPECT_EQ(scan().indexed, 0);
    setModifiedNanoseconds("a.txt", 1'700'000'000, 102'000);
    EXPECT_EQ(scan().indexed, 1);
    tree.createFile("a.txt", "two!");
    setModifiedNanoseconds("a.txt", 1'700'000'000, 102'000);
    EXPECT_EQ(scan().indexed, 1);
    EXPECT_EQ(rows().at("a.txt").content, "two!");
}

TEST_F(FileIndexerTest, CodeContentFollowsTheSetting) {
    tree.createFile("main.py", "print('hi')");
    scan({}, false);
    EXPECT_EQ(rows().at("main.py").contentStatus, ContentStatus::sourceDisabled);
    EXPECT_EQ(rows().at("main.py").content, "");
    EXPECT_EQ(scan({}, false).indexed, 0);
    EXPECT_EQ(scan({}, true).indexed, 1);
    EXPECT_EQ(rows().at("main.py").content, "print('hi')");
    EXPECT_EQ(scan({}, true).indexed, 0);
    EXPECT_EQ(scan({}, false).indexed, 1);
    EXPECT_EQ(rows().at("main.py").contentStatus, ContentStatus::sourceDisabled);
}

TEST_F(FileIndexerTest, ExclusionsIgnoreFilesAndNameRules) {
    tree.createFile("keep.txt", "k");
    tree.createFile("app.log", "l");
    tree.createFile("deep/more/trace.log", "l");
    tree.createFile("node_modules/pkg/index.js", "x");
    tree.createFile("secret-plans.txt", "s");
    tree.createFile(".hidden.txt", "h");
    tree.createFile("docs/draft.txt", "d");
    tree.createFile("docs/final.txt", "f");
    tree.createFile("Tool.app/Contents/Info.txt", "i");
    tree.createSymlink("link.txt", tree / "keep.txt");
    scan();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Tool.app", "app.log", "deep", "deep/more",
                                                    "deep/more/trace.log", "docs", "docs/draft.txt",
                                                    "docs/final.txt", "keep.txt"}));
    EXPECT_EQ(rows().at("Tool.app").kind, FileKind::application);
    EXPECT_EQ(rows().at("deep").kind, FileKind::folder);

    // A new pattern takes rows out before the walk; an ignore file as the walk reaches it.
    tree.createFile("docs/.gitignore", "draft.txt\n");
    ScanReport report = scan({"*.log", "  "});
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Tool.app", "deep", "deep/more", "docs",
                                                    "docs/final.txt", "keep.txt"}));
    EXPECT_TRUE(report.errors.empty());

    // An excluded folder loses its own row and those below it.
    scan({"*.log", tree / "deep"});
    EXPECT_EQ(rowNames(),
              (std::vector<std::string>{"Tool.app", "docs", "docs/final.txt", "keep.txt"}));
}

// Folders named as the other platform's system, cache and build folders are ordinary folders
// here; the user's cache folder is skipped even when its name is not hidden, and its rows go.
TEST_F(FileIndexerTest, OrdinaryFolderNamesAreIndexedAndTheCacheFolderIsNot) {
    for (const char* file : {"Music/Library/song.txt", "project/System/boot.txt", "Caches/a.txt",
                             "Pods/b.txt", "DerivedData/c.txt", "keychains/d.txt"})
        tree.createFile(file, "x");
    tree.createFile("cache/app/blob.txt", "c");
    scan();
    const auto indexed = rows();
    for (const char* file : {"Music/Library/song.txt", "project/System/boot.txt", "Caches/a.txt",
                             "Pods/b.txt", "DerivedData/c.txt", "keychains/d.txt"})
        EXPECT_TRUE(indexed.contains(file)) << file;
    EXPECT_FALSE(indexed.contains("cache"));
    EXPECT_FALSE(indexed.contains("cache/app/blob.txt"));

    // Rows written before the folder became the cache folder are taken out.
    FileIndexerOptions elsewhere = options();
    elsewhere.cacheDirectory = data / "cache";
    FileIndexer before(elsewhere);
    before.scan(tree.path(), store, {}, false, [](std::int64_t, const std::string&) {});
    ASSERT_TRUE(rows().contains("cache/app/blob.txt"));
    scan();
    EXPECT_FALSE(rows().contains("cache/app/blob.txt"));
    EXPECT_FALSE(rows().contains("cache"));
}

TEST_F(FileIndexerTest, LinkReplacingAFileLosesItsRow) {
    tree.createFile("target.txt", "t");
    tree.createFile("a.txt", "a");
    scan();
    ASSERT_TRUE(rows().contains("a.txt"));
    ::unlink((tree / "a.txt").c_str());
    tree.createSymlink("a.txt", tree / "target.txt");
    scan();
    EXPECT_FALSE(rows().contains("a.txt"));
}

TEST_F(FileIndexerTest, ProvenanceChangeOnlyRefreshesTheDownloadColumns) {
    if (!xattr::supported(tree.path()))
        GTEST_SKIP() << "this machine lacks user extended attributes in its temporary folder";
    const std::string path = tree.createFile("a.zip", "zip");
    scan();
    xattr::write(path, xattr::kOriginUrl, "https://github.com/o/r/a.zip");
    ScanReport report = scan();
    EXPECT_EQ(report.indexed, 0);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(rows().at("a.zip").sourceURL, "https://github.com/o/r/a.zip");
}

TEST_F(FileIndexerTest, ExtractionFailureIsRecordedAndDoesNotKeepVanishedRows) {
    tree.createFile("crash.pdf", "TAMREL-WORKER-TEST:crash");
    tree.createFile("doomed.txt", "d");
    tree.createFile("fine.pdf", test::makePdf({{"Fine document"}}));
    scan();
    ::unlink((tree / "doomed.txt").c_str());
    ScanReport report = scan();
    const FileRecord crashed = rows().at("crash.pdf");
    EXPECT_TRUE(crashed.contentStatus.starts_with("Extraction failed: The file parser stopped"))
        << crashed.contentStatus;
    EXPECT_EQ(crashed.content, "");
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_TRUE(report.errors[0].starts_with("crash.pdf: The file parser stopped"));
    EXPECT_EQ(report.indexed, 1); // the failed file is read again by every scan
    EXPECT_FALSE(rows().contains("doomed.txt"));
    EXPECT_EQ(rows().at("fine.pdf").contentStatus, "PDF text indexed");
}

TEST_F(FileIndexerTest, ParallelParsingKeepsTheWalkOrder) {
    // Documents parsed several at once are written as they finish, but their failures are still
    // reported in walk (name) order, and progress still counts the first and every tenth.
    for (int i = 1; i <= 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "d%02d.", i);
        if (i == 4 || i == 15)
            tree.createFile(std::string(name) + "pdf", "TAMREL-WORKER-TEST:crash");
        else if (i % 3 == 0)
            tree.createFile(std::string(name) + "txt", "plain " + std::to_string(i));
        else
            tree.createFile(std::string(name) + "pdf",
                            test::makePdf({{"Document " + std::to_string(i)}}));
    }
    FileIndexerOptions parallel = options();
    parallel.parallelParsers = 3;
    FileIndexer parallelIndexer(parallel);
    ProgressCalls seen;
    ScanReport report = parallelIndexer.scan(
        tree.path(), store, {}, false,
        [&](std::int64_t count, const std::string& text) { seen.emplace_back(count, text); });
    EXPECT_EQ(report.indexed, 20);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ((std::vector<std::int64_t>{seen[0].first, seen[1].first, seen[2].first}),
              (std::vector<std::int64_t>{1, 10, 20}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(rows().contains(seen[i].second)) << seen[i].second;
    EXPECT_EQ(seen.back(), (std::pair<std::int64_t, std::string>{20, "Finished"}));
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_TRUE(report.errors[0].starts_with("d04.pdf: ")) << report.errors[0];
    EXPECT_TRUE(report.errors[1].starts_with("d15.pdf: ")) << report.errors[1];
    auto all = rows();
    EXPECT_NE(all.at("d08.pdf").content.find("Document 8"), std::string::npos);
    EXPECT_EQ(all.at("d09.txt").content, "plain 9");
    EXPECT_TRUE(all.at("d15.pdf").contentStatus.starts_with("Extraction failed: "));
}

TEST_F(FileIndexerTest, TheLargestDocumentIsParsedFirst) {
    // The longest parse is given out first, so it never starts last and sets the scan's end
    // while the other parsers sit idle. With one parser the records are written in the order
    // the parses were given out; the report still follows the walk.
    tree.createFile("a-small.pdf", test::makePdf({{"Small"}}));
    tree.createFile("b-broken.pdf", "not a document");
    std::vector<std::vector<std::string>> pages(40, {"A page of the large document"});
    tree.createFile("c-large.pdf", test::makePdf(pages));
    tree.createFile("d-medium.pdf", test::makePdf({{"Medium"}, {"Medium"}, {"Medium"}}));
    FileIndexerOptions single = options();
    single.parallelParsers = 1;
    FileIndexer singleIndexer(single);
    ProgressCalls seen;
    ScanReport report = singleIndexer.scan(
        tree.path(), store, {}, false,
        [&](std::int64_t count, const std::string& text) { seen.emplace_back(count, text); });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (std::pair<std::int64_t, std::string>{1, "c-large.pdf"}));
    EXPECT_EQ(report.indexed, 4);
    EXPECT_EQ(report.errors, (std::vector<std::string>{"b-broken.pdf: Invalid PDF"}));
    EXPECT_NE(rows().at("c-large.pdf").content.find("large document"), std::string::npos);
}

// Whether the folder's index holds a committed row for `path`, as another connection sees it.
bool hasCommittedRow(const std::string& database, const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT 1 FROM files WHERE path = ?", -1, &query, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(query, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(query) == SQLITE_ROW;
    sqlite3_finalize(query);
    sqlite3_close(db);
    return found;
}

std::int64_t committedRows(const std::string& database, const std::string& root);

// A parse that takes long (first in walk order) lets every plain text behind it be written
// first; its own record is written once it ends, and its failure is still reported.
TEST_F(FileIndexerTest, SlowParseHoldsBackNoLaterRecordAndIsStillWritten) {
    tree.createFile("a-slow.pdf", "TAMREL-WORKER-TEST:burn");
    for (int i = 0; i < 20; ++i)
        tree.createFile("b" + std::to_string(100 + i) + ".txt", "text " + std::to_string(i));
    const std::string slow = tree / "a-slow.pdf";
    std::optional<bool> slowWrittenAtTwenty;
    ScanReport report =
        indexer.scan(tree.path(), store, {}, false, [&](std::int64_t count, const std::string&) {
            EXPECT_GE(committedRows(data / "index.sqlite", tree.path()), count);
            if (count == 20)
                slowWrittenAtTwenty = hasCommittedRow(data / "index.sqlite", slow);
        });
    ASSERT_TRUE(slowWrittenAtTwenty.has_value());
    EXPECT_FALSE(*slowWrittenAtTwenty) << "the texts waited behind the slow parse";
    EXPECT_EQ(report.indexed, 21);
    EXPECT_EQ(report.errors, (std::vector<std::string>{"a-slow.pdf: Invalid PDF"}));
    EXPECT_EQ(rows().at("a-slow.pdf").contentStatus, "Extraction failed: Invalid PDF");
    EXPECT_EQ(rows().at("b119.txt").content, "text 19");
}

// A stop while a parse never ends: the records already read are written, the unfinished parse
// writes nothing, and the scan ends at once without "Finished".
TEST_F(FileIndexerTest, StopDuringAParseThatNeverEndsWritesOnlyWhatWasRead) {
    tree.createFile("a-hang.pdf", "TAMREL-WORKER-TEST:hang");
    for (int i = 0; i < 20; ++i)
        tree.createFile("b" + std::to_string(100 + i) + ".txt", "text " + std::to_string(i));
    const ProgressCalls seen = scanStoppedAt(20);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, 20);
    EXPECT_NE(seen.back().second, "Finished");
    EXPECT_EQ(rows().size(), 20u);
    EXPECT_FALSE(rows().contains("a-hang.pdf"));
}

// The parser worker processes this process has started and not yet reaped.
int runningParserWorkers() {
    int count = 0;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            std::getline(comm, name);
            count += name.starts_with("tamrel-parser") ? 1 : 0;
        }
    }
    return count;
}

TEST_F(FileIndexerTest, ASlowParseLetsEveryParserItMayUseTakeTheQueuedOnes) {
    // The first documents keep their workers busy for over a second each: while they run and
    // documents wait behind them, the other parsers start one after another, until every parser
    // the scan may use runs (counted once the scan is done, while its workers are still there:
    // records are written as parses finish); but never more than the processors the scan may
    // run on.
    // (The slow ones are the largest too, as long parses mostly are: the largest go first.)
    for (int i = 0; i < 3; ++i)
        tree.createFile("a0" + std::to_string(i) + ".pdf",
                        "TAMREL-WORKER-TEST:burn" + std::string(65'536, ' '));
    for (int i = 3; i <= 6; ++i)
        tree.createFile("a0" + std::to_string(i) + ".pdf",
                        test::makePdf({{"Document " + std::to_string(i)}}));
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    struct Case {
        unsigned parallelParsers;
        const cpu_set_t* processors;
        int workers;
    };
    for (const Case& run : {Case{4, &all, 4}, Case{0, &one, 1}}) {
        std::thread scanning([&] {
            ASSERT_EQ(::sched_setaffinity(0, sizeof(cpu_set_t), run.processors), 0);
            FileIndexerOptions parallel = options();
            parallel.parallelParsers = run.parallelParsers;
            FileIndexer parallelIndexer(parallel);
            IndexStore fresh(data / ("index-" + std::to_string(run.workers) + ".sqlite"));
            int workersStarted = -1;
            parallelIndexer.scan(tree.path(), fresh, {}, false,
                                 [&](std::int64_t, const std::string& text) {
                                     if (text == "Finished")
                                         workersStarted = runningParserWorkers();
                                 });
            EXPECT_EQ(workersStarted, run.workers) << run.parallelParsers;
        });
        scanning.join();
    }
}

TEST_F(FileIndexerTest, QuickParsesStillUseEveryParserTheScanMayUse) {
    // Documents that each parse in a moment keep as many parsers busy as there are documents
    // waiting, up to the parsers the scan may use: no parser waits for a slow parse to start.
    struct Case {
        int documents;
        unsigned parallelParsers;
        int workers;
    };
    for (const Case& run : {Case{8, 4, 4}, Case{2, 4, 2}, Case{1, 3, 1}}) {
        TempDir documents;
        for (int i = 0; i < run.documents; ++i)
            documents.createFile("q" + std::to_string(i) + ".pdf",
                                 test::makePdf({{"Quick " + std::to_string(i)}}));
        FileIndexerOptions parallel = options();
        parallel.parallelParsers = run.parallelParsers;
        FileIndexer parallelIndexer(parallel);
        IndexStore fresh(data / ("quick-" + std::to_string(run.documents) + ".sqlite"));
        int workersStarted = -1;
        parallelIndexer.scan(documents.path(), fresh, {}, false,
                             [&](std::int64_t, const std::string& text) {
                                 if (text == "Finished")
                                     workersStarted = runningParserWorkers();
                             });
        EXPECT_EQ(workersStarted, run.workers) << run.documents << " documents";
    }
}

TEST_F(FileIndexerTest, FileChangedWhileBeingReadIsRetriedLater) {
    tree.createFile("a.txt", "a");
    tree.createFile("b.txt", "b");
    tree.createFile("gone.txt", "g");
    scan();
    ::unlink((tree / "gone.txt").c_str());
    tree.createFile("a.txt", "a2");
    tree.createFile("b.txt", "b2");
    ScanReport report =
        indexer.scan(tree.path(), store, {}, false, [&](std::int64_t count, const std::string&) {
            if (count == 1) // a.txt is written; b.txt grows now
                tree.createFile("b.txt", "b2 and more");
        });
    EXPECT_EQ(report.indexed, 1);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(report.errors,
              (std::vector<std::string>{"b.txt: changed during indexing; will retry"}));
    EXPECT_EQ(rows().at("b.txt").content, "b"); // the old row stays until the next scan
    // A file that is being written is no reason to keep the rows of deleted files.
    EXPECT_FALSE(rows().contains("gone.txt"));
    EXPECT_EQ(scan().indexed, 1);
    EXPECT_EQ(rows().at("b.txt").content, "b2 and more");
}

TEST_F(FileIndexerTest, NamesThatAreNotUtf8AreSkippedAndNeverStored) {
    tree.createFile("ok.txt", "o");
    tree.createFile("bad-\xFF.txt", "b");
    tree.createFile("bad-\xFE-dir/inner.txt", "i");
    ScanReport report = scan();
    EXPECT_EQ(report.indexed, 1);
    EXPECT_EQ(report.skipped, 2);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"ok.txt"}));
}

TEST_F(FileIndexerTest, ParserRefusalIsTheFilesFailureNotTheFolders) {
    tree.createFile("fake.pdf", "plain words, not a document");
    tree.createFile("fake.png", "not a picture either");
    ScanReport report = scan();
    EXPECT_EQ(rows().at("fake.pdf").contentStatus, "Extraction failed: Invalid PDF");
    EXPECT_EQ(rows().at("fake.png").contentStatus, "Extraction failed: Invalid image");
    EXPECT_EQ(report.errors,
              (std::vector<std::string>{"fake.pdf: Invalid PDF", "fake.png: Invalid image"}));
}

TEST_F(FileIndexerTest, SkippedSubtreesEachGetAReportLine) {
    tree.createFile("ok.txt", "o");
    tree.createFile("bad-\xFF-dir/inner.txt", "i");
    // A chain of folders whose path outgrows what any call taking a path accepts, made (and
    // removed) level by level through descriptors.
    const std::string segment(200, 'd');
    std::vector<UniqueFd> levels;
    levels.emplace_back(::open(tree.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t length = tree.path().size(); length < PATH_MAX + 300;
         length += segment.size() + 1) {
        ASSERT_EQ(::mkdirat(levels.back().get(), segment.c_str(), 0700), 0);
        levels.emplace_back(
            ::openat(levels.back().get(), segment.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(levels.back());
    }
    struct RemoveChain {
        std::vector<UniqueFd>& levels;
        const std::string& segment;
        ~RemoveChain() {
            for (std::size_t i = levels.size() - 1; i > 0; --i)
                ::unlinkat(levels[i - 1].get(), segment.c_str(), AT_REMOVEDIR);
        }
    } removeChain{levels, segment};
    ScanReport report = scan();
    std::vector<std::string> reasons;
    for (const std::string& line : report.errors)
        reasons.push_back(line.substr(line.rfind(": ")));
    EXPECT_EQ(reasons, (std::vector<std::string>{": skipped, the name is not valid UTF-8",
                                                 ": skipped, the path is longer than the system "
                                                 "allows"}));
    EXPECT_EQ(report.errors[0], tree / "bad-\uFFFD-dir" + ": skipped, the name is not valid UTF-8");
    EXPECT_TRUE(rows().contains("ok.txt"));
}

TEST_F(FileIndexerTest, MalformedMountTableEscapesNeverStopTheScan) {
    std::ofstream(data / "fstab") << "LABEL=a /mnt/\\8 ext4 defaults 0 2\n"
                                  << "LABEL=b /mnt/x\\ ext4 defaults 0 2\n"
                                  << "LABEL=c /media/\\9zz\\777\\ ext4 defaults 0 2\n"
                                  << "LABEL=d /media/my\\040disk ext4 nofail 0 2\n";
    tree.createFile("a.txt", "a");
    tree.createFile("b.txt", "b");
    EXPECT_EQ(scan().indexed, 2);
    ::unlink((tree / "b.txt").c_str());
    scan();
    // The scan finished and removed what vanished.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a.txt"}));
}

TEST_F(FileIndexerTest, EmptyMountPointOfAnAbsentDiskKeepsTheRows) {
    const std::string disk = tree.createFolder("disk");
    std::ofstream(data / "fstab") << "# table\nLABEL=photos " << disk
                                  << " ext4 defaults,nofail 0 2\n";
    tree.createFile("disk/a.jpg.txt", "a");
    tree.createFile("disk/b.txt", "b");
    FileIndexer diskIndexer(options());
    auto scanDisk = [&] {
        return diskIndexer.scan(disk, store, {}, false, [](std::int64_t, const std::string&) {});
    };
    EXPECT_EQ(scanDisk().indexed, 2);
    ::unlink((tree / "disk/a.jpg.txt").c_str());
    ::unlink((tree / "disk/b.txt").c_str());
    // The folder is not a mount point now: its disk is not there, and the report says so.
    const ScanReport absent = scanDisk();
    EXPECT_TRUE(absent.diskAbsent);
    EXPECT_TRUE(absent.errors.empty());
    EXPECT_EQ(store.scanRecords(disk).size(), 2u);

    std::ofstream(data / "fstab", std::ios::trunc) << "\n";
    FileIndexer plainIndexer(options());
    plainIndexer.scan(disk, store, {}, false, [](std::int64_t, const std::string&) {});
    EXPECT_TRUE(store.scanRecords(disk).empty());
}

// A mount point that is a plain folder with contents (a disk never mounted there, an fstab "noauto"
// entry) is scanned as an ordinary folder: what is deleted from it leaves the index.
TEST_F(FileIndexerTest, DeletedFilesLeaveAMountPointThatHoldsFiles) {
    const std::string disk = tree.createFolder("disk");
    std::ofstream(data / "fstab") << "LABEL=backup " << disk << " ext4 noauto,user 0 0\n";
    tree.createFile("disk/keep.txt", "k");
    tree.createFile("disk/sub/gone.txt", "g");
    FileIndexer diskIndexer(options());
    auto scanDisk = [&] {
        return diskIndexer.scan(disk, store, {}, false, [](std::int64_t, const std::string&) {});
    };
    EXPECT_EQ(scanDisk().indexed, 3); // the two files and the folder "sub"
    ::unlink((tree / "disk/sub/gone.txt").c_str());
    EXPECT_TRUE(scanDisk().errors.empty());
    std::vector<std::string> kept;
    for (const IndexScanRecord& row : store.scanRecords(disk))
        kept.push_back(row.path);
    EXPECT_EQ(kept, (std::vector<std::string>{tree / "disk/keep.txt", tree / "disk/sub"}));
}

// Answers from a set of folders the test calls mounted, and gives every folder the file system
// identity the test sets.
class FakeMounts final : public MountProbe {
public:
    bool isMountPoint(const std::string& folder) const override { return mounted.contains(folder); }
    std::string fileSystemIdentity(const std::string&) const override { return identity; }
    std::set<std::string> mounted;
    std::string identity = "first disk";
};

// A disk that comes back under another identity (plugged in as another device, remounted, a file
// system whose identity follows its device number) is scanned as usual while the folder holds
// anything: what was deleted from it leaves the index, and the new identity is the one kept, so
// the folder emptied later is emptied in the index too. Whether the folder is where the disk is
// mounted or a folder on it makes no difference.
TEST_F(FileIndexerTest, ADiskBackUnderAnotherIdentityIsScannedAsUsual) {
    for (const bool mountPoint : {true, false}) {
        SCOPED_TRACE(mountPoint ? "the disk's mount point" : "a folder on the disk");
        const std::string disk = tree.createFolder(mountPoint ? "mounted" : "plain");
        const std::string a = tree.createFile(paths::lastComponent(disk) + "/a.txt", "a");
        const std::string b = tree.createFile(paths::lastComponent(disk) + "/b.txt", "b");
        auto mounts = std::make_shared<FakeMounts>();
        if (mountPoint)
            mounts->mounted.insert(disk);
        FileIndexerOptions probed = options();
        probed.mounts = mounts;
        FileIndexer diskIndexer(probed);
        auto scanDisk = [&] {
            return diskIndexer.scan(disk, store, {}, false,
                                    [](std::int64_t, const std::string&) {});
        };
        auto keptPaths = [&] {
            std::vector<std::string> kept;
            for (const IndexScanRecord& row : store.scanRecords(disk))
                kept.push_back(row.path);
            return kept;
        };
        EXPECT_EQ(scanDisk().indexed, 2);

        ::unlink(b.c_str());
        mounts->identity = "same disk, another identity";
        EXPECT_FALSE(diskIndexer.diskIsAbsent(disk, store));
        ScanReport back = scanDisk();
        EXPECT_TRUE(back.errors.empty());
        EXPECT_FALSE(back.diskAbsent);
        EXPECT_EQ(keptPaths(), std::vector<std::string>{a});

        ::unlink(a.c_str());
        ScanReport emptied = scanDisk();
        EXPECT_FALSE(emptied.diskAbsent);
        EXPECT_TRUE(keptPaths().empty());
    }
}

// Another file system with nothing in it where the disk's folder was (another disk mounted in its
// place, an empty folder left where a network share was) says nothing of the disk's files: they
// stay in the index, the report says the disk is absent, and when the disk is back with its own
// identity its deletions leave the index.
TEST_F(FileIndexerTest, AnEmptyFolderOnAnotherFileSystemKeepsTheDisksRows) {
    const std::string disk = tree.createFolder("disk");
    const std::string a = tree.createFile("disk/a.txt", "a");
    const std::string b = tree.createFile("disk/b.txt", "b");
    auto mounts = std::make_shared<FakeMounts>();
    mounts->mounted.insert(disk);
    FileIndexerOptions probed = options();
    probed.mounts = mounts;
    FileIndexer diskIndexer(probed);
    auto scanDisk = [&] {
        return diskIndexer.scan(disk, store, {}, false, [](std::int64_t, const std::string&) {});
    };
    EXPECT_EQ(scanDisk().indexed, 2);

    ::unlink(a.c_str());
    ::unlink(b.c_str());
    mounts->identity = "an empty stranger";
    for (int scan = 0; scan < 2; ++scan) {
        // A look before the scan, as at start-up, finds what the scan finds.
        EXPECT_TRUE(diskIndexer.diskIsAbsent(disk, store));
        ScanReport replaced = scanDisk();
        EXPECT_TRUE(replaced.diskAbsent);
        EXPECT_TRUE(replaced.errors.empty());
        EXPECT_EQ(store.scanRecords(disk).size(), 2u);
    }

    mounts->identity = "first disk";
    tree.createFile("disk/a.txt", "a");
    EXPECT_FALSE(diskIndexer.diskIsAbsent(disk, store));
    ScanReport returned = scanDisk();
    EXPECT_FALSE(returned.diskAbsent);
    ASSERT_EQ(store.scanRecords(disk).size(), 1u);
    EXPECT_EQ(store.scanRecords(disk).front().path, a);
}

// A disk mounted at a folder the mount table does not name, then taken away while Tamrel runs or
// while it is closed: the empty folder left behind keeps the rows, and the report says the disk is
// not connected. Once the disk is back, what was deleted from it leaves the index.
TEST_F(FileIndexerTest, ConnectedMountPointWhoseDiskWasTakenAwayKeepsTheRows) {
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "taken away while Tamrel was closed" : "taken away while running");
        const std::string disk = tree.createFolder(restarted ? "closed-disk" : "disk");
        const std::string a = tree.createFile(paths::lastComponent(disk) + "/a.txt", "a");
        const std::string b = tree.createFile(paths::lastComponent(disk) + "/b.txt", "b");
        auto mounts = std::make_shared<FakeMounts>();
        mounts->mounted.insert(disk);
        FileIndexerOptions probed = options();
        probed.mounts = mounts;
        auto diskIndexer = std::make_unique<FileIndexer>(probed);
        auto scanDisk = [&](IndexStore& on) {
            return diskIndexer->scan(disk, on, {}, false, [](std::int64_t, const std::string&) {});
        };
        EXPECT_EQ(scanDisk(store).indexed, 2);
        mounts->mounted.clear();
        ::unlink(a.c_str());
        ::unlink(b.c_str());
        // A new Tamrel: its own indexer and its own connection to the index.
        std::optional<IndexStore> reopened;
        if (restarted) {
            diskIndexer = std::make_unique<FileIndexer>(probed);
            reopened.emplace(data / "index.sqlite");
        }
        IndexStore& current = reopened ? *reopened : store;
        EXPECT_TRUE(diskIndexer->diskIsAbsent(disk, current));
        const ScanReport absent = scanDisk(current);
        EXPECT_TRUE(absent.diskAbsent);
        EXPECT_TRUE(absent.errors.empty());
        EXPECT_EQ(current.scanRecords(disk).size(), 2u);

        mounts->mounted.insert(disk);
        tree.createFile(paths::lastComponent(disk) + "/a.txt", "a");
        EXPECT_TRUE(scanDisk(current).errors.empty());
        std::vector<std::string> kept;
        for (const IndexScanRecord& row : current.scanRecords(disk))
            kept.push_back(row.path);
        EXPECT_EQ(kept, std::vector<std::string>{a});
    }
}

// A disk seen mounted at or above a connected folder, then taken away with something left where
// it was (a program wrote into the empty mount point, or made the folder again): the disk is
// absent whatever its mount point holds, for the running Tamrel and for one started meanwhile.
// Its rows stay, nothing of what lies there now is indexed, and what is kept of its file system
// stays. Once the disk is back, what was deleted from it leaves the index and what is kept stays.
TEST_F(FileIndexerTest, ADiskSeenMountedIsAbsentWhateverItsMountPointHolds) {
    struct Layout {
        const char* name;
        const char* mountPoint; // in the tree
        const char* folder;     // the connected folder, in the tree
    };
    for (const Layout& layout : {Layout{"the disk's mount point", "disk", "disk"},
                                 Layout{"a folder on the disk", "drive", "drive/Docs"}}) {
        SCOPED_TRACE(layout.name);
        const std::string mountPoint = tree / layout.mountPoint;
        const std::string folder = tree.createFolder(layout.folder);
        const std::string a = tree.createFile(std::string(layout.folder) + "/a.txt", "a");
        const std::string b = tree.createFile(std::string(layout.folder) + "/b.txt", "b");
        auto mounts = std::make_shared<FakeMounts>();
        mounts->mounted.insert(mountPoint);
        FileIndexerOptions probed = options();
        probed.mounts = mounts;
        auto keptPaths = [&](IndexStore& on) {
            std::vector<std::string> kept;
            for (const IndexScanRecord& row : on.scanRecords(folder))
                kept.push_back(row.path);
            std::sort(kept.begin(), kept.end());
            return kept;
        };
        auto scanWith = [&](FileIndexer& with, IndexStore& on) {
            return with.scan(folder, on, {}, false, [](std::int64_t, const std::string&) {});
        };
        FileIndexer diskIndexer(probed);
        EXPECT_EQ(scanWith(diskIndexer, store).indexed, 2);
        const std::optional<IndexStore::RootFileSystem> recorded = store.rootFileSystem(folder);
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->mountPoint, mountPoint);

        // The disk goes, and what it leaves is no longer empty.
        mounts->mounted.clear();
        mounts->identity = "the file system under the mount point";
        ::unlink(a.c_str());
        ::unlink(b.c_str());
        const std::string stray = tree.createFile(std::string(layout.folder) + "/stray.log",
                                                  "written while the disk was away");
        for (const bool restarted : {false, true}) {
            SCOPED_TRACE(restarted ? "a Tamrel started while the disk is away" : "while running");
            std::optional<IndexStore> reopened;
            std::optional<FileIndexer> freshIndexer;
            if (restarted) {
                reopened.emplace(data / "index.sqlite");
                freshIndexer.emplace(probed);
            }
            IndexStore& current = reopened ? *reopened : store;
            FileIndexer& indexerNow = freshIndexer ? *freshIndexer : diskIndexer;
            EXPECT_TRUE(indexerNow.diskIsAbsent(folder, current));
            const ScanReport away = scanWith(indexerNow, current);
            EXPECT_TRUE(away.diskAbsent);
            EXPECT_EQ(away.indexed, 0);
            EXPECT_TRUE(away.errors.empty());
            EXPECT_EQ(keptPaths(current), (std::vector<std::string>{a, b}));
            EXPECT_EQ(current.rootFileSystem(folder), recorded);
        }

        // The disk is back, without the file deleted from it.
        ::unlink(stray.c_str());
        mounts->mounted.insert(mountPoint);
        mounts->identity = "first disk";
        tree.createFile(std::string(layout.folder) + "/a.txt", "a");
        EXPECT_FALSE(diskIndexer.diskIsAbsent(folder, store));
        const ScanReport back = scanWith(diskIndexer, store);
        EXPECT_FALSE(back.diskAbsent);
        EXPECT_TRUE(back.errors.empty());
        EXPECT_EQ(keptPaths(store), std::vector<std::string>{a});
    }
}

// A disk mounted inside a connected folder (a second disk, a share or an encrypted folder under
// it), then taken away: the folder where it was mounted is absent as a connected folder's own disk
// is, whatever it holds now (nothing, a file a program wrote there, another file system with
// nothing in it), for the running Tamrel and for one started meanwhile. Its rows stay, nothing
// lying there is indexed, the report names it, and the rest of the folder is scanned as usual.
// Once the disk is back, what was deleted from it leaves the index and what is kept stays.
TEST_F(FileIndexerTest, ADiskMountedInsideAFolderIsAbsentWhileItIsAway) {
    enum class Left { nothing, strayFile, emptyStranger };
    struct Case {
        const char* name;
        Left left;
    };
    int number = 0;
    for (const Case& each : {Case{"an empty mount point", Left::nothing},
                             Case{"a file written where the disk was", Left::strayFile},
                             Case{"another file system with nothing in it", Left::emptyStranger}}) {
        SCOPED_TRACE(each.name);
        const std::string name = "docs" + std::to_string(number++);
        const std::string folder = tree.createFolder(name);
        const std::string usb = tree.createFolder(name + "/usb");
        const std::string own = tree.createFile(name + "/own.txt", "own");
        std::vector<std::string> onDisk{usb};
        for (const char* file : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            onDisk.push_back(tree.createFile(name + "/usb/" + file, file));
        auto mounts = std::make_shared<FakeMounts>();
        mounts->mounted.insert(usb);
        FileIndexerOptions probed = options();
        probed.mounts = mounts;
        auto keptPaths = [&](IndexStore& on) {
            std::vector<std::string> kept;
            for (const IndexScanRecord& row : on.scanRecords(folder))
                kept.push_back(row.path);
            std::sort(kept.begin(), kept.end());
            return kept;
        };
        auto scanWith = [&](FileIndexer& with, IndexStore& on) {
            return with.scan(folder, on, {}, false, [](std::int64_t, const std::string&) {});
        };
        FileIndexer diskIndexer(probed);
        EXPECT_EQ(scanWith(diskIndexer, store).indexed, 7);
        const std::vector<IndexStore::InnerMount> recorded = store.innerMounts(folder);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].mountPoint, usb);

        // The disk goes, and the folder's own file with it.
        if (each.left == Left::emptyStranger)
            mounts->identity = "an empty stranger";
        else
            mounts->mounted.clear();
        for (std::size_t i = 1; i < onDisk.size(); ++i)
            ::unlink(onDisk[i].c_str());
        ::unlink(own.c_str());
        const std::string stray = usb + "/stray.log";
        if (each.left == Left::strayFile)
            tree.createFile(name + "/usb/stray.log", "written while the disk was away");
        for (const bool restarted : {false, true}) {
            SCOPED_TRACE(restarted ? "a Tamrel started while the disk is away" : "while running");
            std::optional<IndexStore> reopened;
            std::optional<FileIndexer> freshIndexer;
            if (restarted) {
                reopened.emplace(data / "index.sqlite");
                freshIndexer.emplace(probed);
            }
            IndexStore& current = reopened ? *reopened : store;
            FileIndexer& indexerNow = freshIndexer ? *freshIndexer : diskIndexer;
            EXPECT_FALSE(indexerNow.diskIsAbsent(folder, current));
            const ScanReport away = scanWith(indexerNow, current);
            EXPECT_FALSE(away.diskAbsent);
            EXPECT_EQ(away.absentMountPoints, std::vector<std::string>{usb});
            EXPECT_EQ(away.indexed, 0);
            EXPECT_TRUE(away.errors.empty());
            EXPECT_EQ(keptPaths(current), onDisk);
            EXPECT_EQ(current.innerMounts(folder), recorded);
        }

        // The disk is back, without the files deleted from it.
        ::unlink(stray.c_str());
        mounts->mounted.insert(usb);
        mounts->identity = "first disk";
        tree.createFile(name + "/usb/a.txt", "a.txt");
        tree.createFile(name + "/usb/b.txt", "b.txt");
        const ScanReport back = scanWith(diskIndexer, store);
        EXPECT_TRUE(back.absentMountPoints.empty());
        EXPECT_TRUE(back.errors.empty());
        EXPECT_EQ(keptPaths(store), (std::vector<std::string>{usb, onDisk[1], onDisk[2]}));
    }
}

// A folder where a disk was mounted is no absent disk once it is gone, or once the user excludes
// it: its rows leave the index as any others do, nothing is said of it, and it is forgotten.
TEST_F(FileIndexerTest, AFolderOnceMountedThatWentOrIsExcludedLeavesTheIndex) {
    for (const bool excluded : {false, true}) {
        SCOPED_TRACE(excluded ? "excluded" : "gone");
        const std::string name = excluded ? "excluding" : "removing";
        const std::string folder = tree.createFolder(name);
        const std::string usb = tree.createFolder(name + "/usb");
        const std::string file = tree.createFile(name + "/usb/a.txt", "a");
        const std::string own = tree.createFile(name + "/own.txt", "own");
        auto mounts = std::make_shared<FakeMounts>();
        mounts->mounted.insert(usb);
        FileIndexerOptions probed = options();
        probed.mounts = mounts;
        FileIndexer diskIndexer(probed);
        const std::vector<std::string> exclusions =
            excluded ? std::vector<std::string>{"usb"} : std::vector<std::string>{};
        auto scanWith = [&](const std::vector<std::string>& rules) {
            return diskIndexer.scan(folder, store, rules, false,
                                    [](std::int64_t, const std::string&) {});
        };
        EXPECT_EQ(scanWith({}).indexed, 3);

        mounts->mounted.clear();
        ::unlink(file.c_str());
        if (!excluded)
            ::rmdir(usb.c_str());
        const ScanReport after = scanWith(exclusions);
        EXPECT_TRUE(after.absentMountPoints.empty());
        EXPECT_FALSE(after.diskAbsent);
        std::vector<std::string> kept;
        for (const IndexScanRecord& row : store.scanRecords(folder))
            kept.push_back(row.path);
        EXPECT_EQ(kept, std::vector<std::string>{own});
        EXPECT_TRUE(store.innerMounts(folder).empty());
    }
}

constexpr const char* kRealMountFolder = "TAMREL_REAL_MOUNT_FOLDER";

// Run only as the child of the test below, in a mount namespace of its own where it may mount
// (`unshare -Urm`): a memory file system mounted at a connected folder, taken away with a file
// written where it was, and mounted again.
TEST(DISABLED_RealMountChild, ADiskTakenAwayKeepsItsRowsWhateverItsMountPointHolds) {
    const std::string base = std::getenv(kRealMountFolder) ? std::getenv(kRealMountFolder) : "";
    ASSERT_FALSE(base.empty());
    const std::string disk = base + "/disk";
    auto mountDisk = [&] {
        ASSERT_EQ(::mount("tamrel-test-disk", disk.c_str(), "tmpfs", 0, "size=1m"), 0)
            << std::strerror(errno);
    };
    auto write = [](const std::string& path, const std::string& text) {
        std::ofstream(path) << text;
    };
    FileIndexerOptions options;
    options.worker = test::testParserWorker();
    options.homeDirectory = "/nonexistent-home";
    options.cacheDirectory = base + "/cache";
    options.mountTable = base + "/no-fstab";
    FileIndexer mountIndexer(options);
    IndexStore index(base + "/data/index.sqlite");
    auto scanDisk = [&] {
        return mountIndexer.scan(disk, index, {}, false, [](std::int64_t, const std::string&) {});
    };
    auto keptPaths = [&] {
        std::vector<std::string> kept;
        for (const IndexScanRecord& row : index.scanRecords(disk))
            kept.push_back(row.path);
        std::sort(kept.begin(), kept.end());
        return kept;
    };

    mountDisk();
    write(disk + "/a.txt", "a");
    write(disk + "/b.txt", "b");
    EXPECT_EQ(scanDisk().indexed, 2);
    ASSERT_EQ(::umount(disk.c_str()), 0) << std::strerror(errno);
    write(disk + "/stray.log", "written while the disk was away");
    EXPECT_TRUE(mountIndexer.diskIsAbsent(disk, index));
    const ScanReport away = scanDisk();
    EXPECT_TRUE(away.diskAbsent);
    EXPECT_EQ(keptPaths(), (std::vector<std::string>{disk + "/a.txt", disk + "/b.txt"}));

    ::unlink((disk + "/stray.log").c_str());
    mountDisk();
    write(disk + "/a.txt", "a");
    const ScanReport back = scanDisk();
    EXPECT_FALSE(back.diskAbsent);
    EXPECT_EQ(keptPaths(), std::vector<std::string>{disk + "/a.txt"});
    ::umount(disk.c_str());
}

// The same with a real file system, where this machine lets a test mount one in a namespace of
// its own.
TEST(FileIndexerRealMount, ADiskTakenAwayKeepsItsRowsWhateverItsMountPointHolds) {
    if (std::system("unshare -Urm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare -Urm)";
    TempDir base;
    base.createFolder("disk");
    base.createFolder("data");
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kRealMountFolder, base.path().c_str(), 1);
        const char* arguments[] = {"unshare",
                                   "-Urm",
                                   self,
                                   "--gtest_filter=DISABLED_RealMountChild.*",
                                   "--gtest_also_run_disabled_tests",
                                   nullptr};
        ::execvp("unshare", const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (its output is above)";
}

// A real memory file system mounted inside a connected folder, where this machine lets a test
// mount one in a namespace of its own: unmounted, it keeps its rows, also with a file written
// where it was; mounted again with some of its files, the others leave the index.
TEST(FileIndexerRealMount, ADiskMountedInsideAFolderKeepsItsRowsWhileItIsAway) {
    TempDir base;
    const std::string folder = base.createFolder("Documents");
    const std::string usb = folder + "/usb";
    base.createFolder("data");
    const test::TinyFileSystemRun run = test::runOnTinyFileSystems({{usb, std::nullopt}}, [&] {
        FileIndexerOptions options;
        options.worker = test::testParserWorker();
        options.homeDirectory = "/nonexistent-home";
        options.cacheDirectory = base / "cache";
        options.mountTable = base / "no-fstab";
        FileIndexer mountIndexer(options);
        IndexStore index(base / "data/index.sqlite");
        auto scanFolder = [&] {
            return mountIndexer.scan(folder, index, {}, false,
                                     [](std::int64_t, const std::string&) {});
        };
        auto keptPaths = [&] {
            std::vector<std::string> kept;
            for (const IndexScanRecord& row : index.scanRecords(folder))
                kept.push_back(row.path);
            std::sort(kept.begin(), kept.end());
            return kept;
        };
        auto write = [](const std::string& path) { std::ofstream(path) << "some text"; };
        std::vector<std::string> onDisk{usb};
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
            onDisk.push_back(usb + "/" + name);
            write(onDisk.back());
        }
        EXPECT_EQ(scanFolder().indexed, 6);

        ASSERT_EQ(::umount(usb.c_str()), 0) << std::strerror(errno);
        for (const bool stray : {false, true}) {
            SCOPED_TRACE(stray ? "a file written where the disk was" : "an empty mount point");
            if (stray)
                write(usb + "/stray.log");
            const ScanReport away = scanFolder();
            EXPECT_EQ(away.absentMountPoints, std::vector<std::string>{usb});
            EXPECT_EQ(keptPaths(), onDisk);
        }

        ::unlink((usb + "/stray.log").c_str());
        ASSERT_EQ(::mount("tamrel-test", usb.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700"),
                  0)
            << std::strerror(errno);
        write(usb + "/a.txt");
        write(usb + "/b.txt");
        const ScanReport back = scanFolder();
        EXPECT_TRUE(back.absentMountPoints.empty());
        EXPECT_EQ(keptPaths(), (std::vector<std::string>{usb, onDisk[1], onDisk[2]}));
        ::umount(usb.c_str());
    });
    if (run.notMounted)
        GTEST_SKIP() << "A file system could not be mounted inside the folder: " << *run.notMounted;
    EXPECT_TRUE(run.passed) << "the checks made in the mount namespace failed (above)";
}

// A folder under /mnt that never held a disk is an ordinary folder: when its files are all
// deleted, their rows go and nothing speaks of a disk.
TEST_F(FileIndexerTest, EmptiedFolderUnderMntIsNoDisconnectedDisk) {
    std::optional<TempDir> underMnt;
    try {
        test::ScopedEnvironment base("TMPDIR", "/mnt");
        underMnt.emplace();
    } catch (const std::exception&) {
        GTEST_SKIP() << "no folder can be made under /mnt";
    }
    const std::string folder = underMnt->path();
    ASSERT_EQ(paths::parent(folder), "/mnt");
    underMnt->createFile("a.txt", "a");
    underMnt->createFile("b.txt", "b");
    FileIndexerOptions probed = options();
    probed.mounts = std::make_shared<FakeMounts>();
    FileIndexer mntIndexer(probed);
    auto scanFolder = [&] {
        return mntIndexer.scan(folder, store, {}, false, [](std::int64_t, const std::string&) {});
    };
    EXPECT_EQ(scanFolder().indexed, 2);
    ::unlink((*underMnt / "a.txt").c_str());
    ::unlink((*underMnt / "b.txt").c_str());
    EXPECT_TRUE(scanFolder().errors.empty());
    EXPECT_TRUE(store.scanRecords(folder).empty());
}

TEST_F(FileIndexerTest, CancellationStopsBetweenFilesWithoutFinished) {
    for (int i = 0; i < 30; ++i)
        tree.createFile("f" + std::to_string(100 + i) + ".txt", "x");
    const ProgressCalls seen = scanStoppedAt(10);
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.back().second, "Finished");
    EXPECT_EQ(rows().size(), 10u);
}

// Rows of the folder that another connection sees, i.e. that were committed.
std::int64_t committedRows(const std::string& database, const std::string& root) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    EXPECT_EQ(
        sqlite3_prepare_v2(db, "SELECT count(*) FROM files WHERE root = ?", -1, &count, nullptr),
        SQLITE_OK);
    sqlite3_bind_text(count, 1, root.c_str(), -1, SQLITE_TRANSIENT);
    std::int64_t rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

TEST_F(FileIndexerTest, ProgressNeverCountsARecordTheIndexDoesNotHold) {
    for (int i = 0; i < 35; ++i)
        tree.createFile("f" + std::to_string(100 + i) + ".txt", "text " + std::to_string(i));
    ProgressCalls seen;
    ScanReport report = indexer.scan(
        tree.path(), store, {}, false, [&](std::int64_t count, const std::string& text) {
            seen.emplace_back(count, text);
            EXPECT_GE(committedRows(data / "index.sqlite", tree.path()), count) << text;
        });
    EXPECT_EQ(report.indexed, 35);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.back(), (std::pair<std::int64_t, std::string>{35, "Finished"}));
    EXPECT_EQ(committedRows(data / "index.sqlite", tree.path()), 35);
}

// Images of kinds the worker never reads are answered without one: no worker starts, no scan
// error is counted, and the file reads as a kind of picture Tamrel does not read.
TEST_F(FileIndexerTest, ImagesTheWorkerRefusesNeedNoWorkerAndAreNoError) {
    tree.createFile("logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    tree.createFile("arrow.xbm", "#define arrow_width 8\n#define arrow_height 1\n");
    tree.createFile("notes.txt", "notes");
    FileIndexerOptions withoutWorker = options();
    withoutWorker.worker.executable = data / "no-such-worker";
    FileIndexer indexerWithoutWorker(withoutWorker);
    ScanReport report = indexerWithoutWorker.scan(tree.path(), store, {}, false,
                                                  [](std::int64_t, const std::string&) {});
    EXPECT_EQ(report.indexed, 3);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(rows().at("logo.svg").contentStatus, ContentStatus::imageUnsupported);
    EXPECT_EQ(rows().at("arrow.xbm").contentStatus, ContentStatus::imageUnsupported);
}

// Past its first records a scan writes many records per commit; every tenth is still reported,
// in order, and only once it is written.
TEST_F(FileIndexerTest, ProgressOfALargeScanCountsEveryTenthWrittenRecordInOrder) {
    constexpr int kFiles = 265;
    for (int i = 0; i < kFiles; ++i)
        tree.createFile("f" + std::to_string(1000 + i) + ".txt", "text " + std::to_string(i));
    ProgressCalls seen;
    ScanReport report = indexer.scan(
        tree.path(), store, {}, false, [&](std::int64_t count, const std::string& text) {
            seen.emplace_back(count, text);
            EXPECT_GE(committedRows(data / "index.sqlite", tree.path()), count) << text;
        });
    EXPECT_EQ(report.indexed, kFiles);
    std::vector<std::int64_t> counts;
    for (const auto& [count, text] : seen)
        counts.push_back(count);
    std::vector<std::int64_t> expected{1};
    for (std::int64_t count = 10; count <= kFiles; count += 10)
        expected.push_back(count);
    expected.push_back(kFiles);
    EXPECT_EQ(counts, expected);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2].second, "f1259.txt") << "the name of the tenth record";
    EXPECT_EQ(seen.back().second, "Finished");
    EXPECT_EQ(committedRows(data / "index.sqlite", tree.path()), kFiles);
}

TEST_F(FileIndexerTest, RefusedWriteIsReportedForItsFileAloneAndKeepsVanishedRows) {
    for (int i = 0; i < 25; ++i)
        tree.createFile("f" + std::to_string(100 + i) + ".txt", "text " + std::to_string(i));
    tree.createFile("gone.txt", "g");
    scan();
    ::unlink((tree / "gone.txt").c_str());
    for (int i = 0; i < 25; ++i)
        tree.createFile("f" + std::to_string(100 + i) + ".txt", "new text " + std::to_string(i));
    refuseRows("UPDATE", "f107.txt");
    ProgressCalls seen;
    ScanReport report = indexer.scan(
        tree.path(), store, {}, false,
        [&](std::int64_t count, const std::string& text) { seen.emplace_back(count, text); });
    EXPECT_EQ(report.indexed, 24);
    EXPECT_EQ(report.errors,
              (std::vector<std::string>{tree / "f107.txt" + ": Index database: row refused"}));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, 1);
    EXPECT_EQ(seen[1].first, 10);
    EXPECT_EQ(seen[2].first, 20);
    EXPECT_EQ(seen[3], (std::pair<std::int64_t, std::string>{24, "Finished"}));
    auto stored = rows();
    EXPECT_EQ(stored.at("f107.txt").content, "text 7");
    EXPECT_EQ(stored.at("f108.txt").content, "new text 8");
    // After a failed write the walk is in doubt: the row of the deleted file stays.
    EXPECT_TRUE(stored.contains("gone.txt"));
}

// Past the first records, batches are written while the scan reads on; a record such a batch
// cannot hold still fails alone, and progress still counts only what was written.
TEST_F(FileIndexerTest, RefusedWriteInABackgroundBatchIsReportedForItsFileAlone) {
    constexpr int kFiles = 260;
    for (int i = 0; i < kFiles; ++i)
        tree.createFile("f" + std::to_string(1000 + i) + ".txt", "text " + std::to_string(i));
    refuseRows("INSERT", "f1200.txt");
    ProgressCalls seen;
    ScanReport report = indexer.scan(
        tree.path(), store, {}, false, [&](std::int64_t count, const std::string& text) {
            seen.emplace_back(count, text);
            EXPECT_GE(committedRows(data / "index.sqlite", tree.path()), count) << text;
        });
    EXPECT_EQ(report.indexed, kFiles - 1);
    EXPECT_EQ(report.errors,
              (std::vector<std::string>{tree / "f1200.txt" + ": Index database: row refused"}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::pair<std::int64_t, std::string>{kFiles - 1, "Finished"}));
    EXPECT_EQ(seen.size(), 2u + (kFiles - 1) / 10);
    auto stored = rows();
    EXPECT_EQ(stored.size(), static_cast<std::size_t>(kFiles - 1));
    EXPECT_FALSE(stored.contains("f1200.txt"));
    EXPECT_EQ(stored.at("f1201.txt").content, "text 201");
}

// The disk's layer is set up before the store, so the store writes through it.
struct WithFullDisk {
    test::FullDisk disk;
};
class FileIndexerFullDisk : protected WithFullDisk, public FileIndexerTest {};

// A disk that fills while a batch is written in the background ends the scan there, with the
// records written before it kept and the rows of vanished files untouched.
TEST_F(FileIndexerFullDisk, ADiskFillingDuringABackgroundWriteStopsTheScan) {
    tree.createFile("gone.txt", "g");
    scan();
    ::unlink((tree / "gone.txt").c_str());
    for (int i = 0; i < 400; ++i)
        tree.createFile("new" + std::to_string(1000 + i) + ".txt", "text " + std::to_string(i));
    std::vector<std::int64_t> counts;
    try {
        indexer.scan(tree.path(), store, {}, false, [&](std::int64_t count, const std::string&) {
            counts.push_back(count);
            if (count == 100)
                disk.fill();
        });
        ADD_FAILURE() << "the scan finished on a full disk";
    } catch (const IntelligenceError& error) {
        EXPECT_EQ(error.kind(), IntelligenceError::Kind::diskFull);
    }
    disk.free();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 100);
    EXPECT_EQ(store.allFiles().size(), 101u); // the first hundred, and the vanished file's row
    EXPECT_EQ(scan().indexed, 300);
    EXPECT_EQ(store.allFiles().size(), 400u);
}

// In a large folder the plain texts are read and written while the walk goes on; report lines
// still come in walk order, whichever part of the scan met them.
TEST_F(FileIndexerTest, TextsReadDuringTheWalkKeepReportLinesInWalkOrder) {
    tree.createFile("a.pdf", "not a document");
    for (int i = 0; i < 300; ++i)
        tree.createFile("f" + std::to_string(1000 + i) + ".txt", "text " + std::to_string(i));
    tree.createFile("zz-\xFF.txt", "z");
    refuseRows("INSERT", "f1150.txt");
    ScanReport report = scan();
    EXPECT_EQ(report.indexed, 300);
    EXPECT_EQ(report.errors,
              (std::vector<std::string>{
                  "a.pdf: Invalid PDF", tree / "f1150.txt" + ": Index database: row refused",
                  tree / "zz-\uFFFD.txt" + ": skipped, the name is not valid UTF-8"}));
    auto stored = rows();
    EXPECT_EQ(stored.size(), 300u);
    EXPECT_EQ(stored.at("f1299.txt").content, "text 299");
}

// A stop while texts are read beside the walk: every row written is a whole record, the scan ends
// without "Finished", and a later scan completes the folder.
TEST_F(FileIndexerTest, StopWhileReadingBesideTheWalkLeavesOnlyWholeRecords) {
    constexpr int kFiles = 600;
    for (int i = 0; i < kFiles; ++i)
        tree.createFile("f" + std::to_string(1000 + i) + ".txt", "text " + std::to_string(i));
    const ProgressCalls seen = scanStoppedAt(50);
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.back().second, "Finished");
    auto stored = rows();
    EXPECT_GE(stored.size(), 50u);
    EXPECT_LT(stored.size(), static_cast<std::size_t>(kFiles));
    for (const auto& [relative, record] : stored)
        EXPECT_EQ(record.content, "text " + std::to_string(std::stoi(relative.substr(1, 4)) - 1000))
            << relative;
    EXPECT_EQ(scan().indexed, kFiles - static_cast<std::int64_t>(stored.size()));
    EXPECT_EQ(rows().size(), static_cast<std::size_t>(kFiles));
}

// A disk that fills up during a scan stops it at the first write that fails, with the one error
// that says so, instead of a report line for every file after it; no row is removed, and the
// next scan after room was made completes.
TEST_F(FileIndexerFullDisk, AFullDiskStopsTheScanOnceAndKeepsTheRows) {
    for (int i = 0; i < 30; ++i)
        tree.createFile("old" + std::to_string(i) + ".txt", "old text");
    ASSERT_EQ(scan().indexed, 30);
    ::unlink((tree / "old0.txt").c_str());
    for (int i = 0; i < 400; ++i)
        tree.createFile("new" + std::to_string(i) + ".txt", "new text " + std::to_string(i));

    disk.fill();
    try {
        const ScanReport report = scan();
        ADD_FAILURE() << "the scan finished on a full disk with " << report.errors.size()
                      << " report lines";
    } catch (const IntelligenceError& error) {
        EXPECT_EQ(error.kind(), IntelligenceError::Kind::diskFull);
        EXPECT_STREQ(error.what(), IntelligenceError::kDiskFullSentence);
    }
    disk.free();
    EXPECT_EQ(store.allFiles().size(), 30u); // the deleted file's row too
    const ScanReport report = scan();
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(store.allFiles().size(), 429u);
}

using test::AsNobody;

TEST_F(FileIndexerTest, UnreadableSubfolderKeepsOnlyTheRowsBeneathIt) {
    ::chmod(tree.path().c_str(), 0755);
    tree.createFile("open/a.txt", "a");
    tree.createFile("open/b.txt", "b");
    tree.createFile("closed/c.txt", "c");
    tree.createFile("closed/d.txt", "d");
    tree.createFile("locked.txt", "l");
    for (const char* relative : {"open", "closed"})
        ::chmod((tree / relative).c_str(), 0755);
    for (const char* relative : {"open/a.txt", "open/b.txt", "closed/c.txt", "closed/d.txt"})
        ::chmod((tree / relative).c_str(), 0644);
    TempDir nobodyData;
    ::chmod(nobodyData.path().c_str(), 0777);
    {
        AsNobody nobody;
        if (!nobody.possible())
            GTEST_SKIP() << AsNobody::kUnavailable;
        IndexStore nobodyStore(nobodyData / "index.sqlite");
        FileIndexer nobodyIndexer(options());
        auto run = [&] {
            return nobodyIndexer.scan(tree.path(), nobodyStore, {}, false,
                                      [](std::int64_t, const std::string&) {});
        };
        // locked.txt belongs to the test's user and is readable only by it.
        (void)nobody;
        run();
        EXPECT_EQ(nobodyStore.scanRecords(tree.path()).size(), 7u);
        {
            // Back to the owner to change permissions and delete files.
            ASSERT_EQ(::seteuid(0), 0);
            ::chmod((tree / "locked.txt").c_str(), 0600);
            ::chmod((tree / "closed").c_str(), 0700);
            ::unlink((tree / "open/a.txt").c_str());
            ::unlink((tree / "closed/c.txt").c_str());
            ASSERT_EQ(::seteuid(65534), 0);
        }
        ScanReport report = run();
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_TRUE(report.errors[0].starts_with(tree / "closed" + ": ")) << report.errors[0];
        std::vector<std::string> remaining;
        for (const IndexScanRecord& row : nobodyStore.scanRecords(tree.path()))
            remaining.push_back(row.path.substr(tree.path().size() + 1));
        std::sort(remaining.begin(), remaining.end());
        // open/a.txt is gone; the rows below the unreadable folder stay.
        EXPECT_EQ(remaining, (std::vector<std::string>{"closed", "closed/c.txt", "closed/d.txt",
                                                       "locked.txt", "open", "open/b.txt"}));
        for (const IndexScanRecord& row : nobodyStore.scanRecords(tree.path())) {
            if (row.path == tree / "locked.txt") {
                EXPECT_EQ(row.contentStatus, ContentStatus::unavailable);
            }
        }
    }
}

} // namespace
} // namespace tamrel
