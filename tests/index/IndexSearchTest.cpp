#include "index/IndexSearch.h"

#include "WriteAheadLog.h"
#include "index/IndexStore.h"
#include "index/IndexWordIndexLeaves.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

using namespace tamrel;

namespace {

const std::string kTail = " ORDER BY modified DESC, path ASC LIMIT ? OFFSET ?";
const std::string kTextClause = "(files.rowid IN (SELECT rowid FROM files_fts WHERE files_fts "
                                "MATCH ?) OR name LIKE ? ESCAPE '\\')";

} // namespace

TEST(IndexSearchCompile, freeText) {
    struct Case {
        std::string text;
        std::vector<std::string> values;
    } cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"tax  report", {"\"tax\"* AND \"report\"*", "%tax  report%"}},
        {"say \"hi\"", {"\"say\"* AND \"\"\"hi\"\"\"*", "%say \"hi\"%"}},
        {"50%_a\\b", {"\"50%_a\\b\"*", "%50\\%\\_a\\\\b%"}},
        {"\u3000x\u2028y ", {"\"x\"* AND \"y\"*", "%\u3000x\u2028y %"}},
        {"Ünïcode", {"\"Ünïcode\"*", "%Ünïcode%"}},
    };
    for (const auto& c : cases) {
        auto compiled = compileSearch({.text = c.text});
        EXPECT_EQ(compiled.values, c.values) << c.text;
        EXPECT_EQ(compiled.sql,
                  "SELECT * FROM files" + (c.values.empty() ? "" : " WHERE " + kTextClause) + kTail)
            << c.text;
    }
}

TEST(IndexSearchCompile, everyFilterInOrder) {
    SearchQuery query{.text = "plan",
                      .kind = FileKind::pdf,
                      .modifiedAfter = 1700000000.0,
                      .modifiedBefore = 1700086400.5,
                      .minimumSize = 5000000,
                      .source = "github.com",
                      .chips = {"ignored"},
                      .screenshotsOnly = true};
    auto compiled = compileSearch(query);
    EXPECT_EQ(compiled.sql,
              "SELECT * FROM files WHERE " + kTextClause +
                  " AND kind = ? AND (lower(name) LIKE '%screenshot%' OR lower(name) LIKE "
                  "'%screen shot%') AND modified >= ? AND modified < ? AND size >= ? AND "
                  "tamrel_source_group(source) = ?" +
                  kTail);
    EXPECT_EQ(compiled.values,
              (std::vector<std::string>{"\"plan\"*", "%plan%", "pdf", "1700000000.0",
                                        "1700086400.5", "5000000", "github"}));
}

TEST(IndexSearchCompile, excludedRootsComeLast) {
    auto compiled = compileSearch(
        {.text = "plan", .kind = FileKind::pdf, .excludedRoots = {"/home/u/Old", "/mnt/gone"}});
    EXPECT_EQ(compiled.sql, "SELECT * FROM files WHERE " + kTextClause +
                                " AND kind = ? AND root NOT IN (?, ?)" + kTail);
    EXPECT_EQ(compiled.values,
              (std::vector<std::string>{"\"plan\"*", "%plan%", "pdf", "/home/u/Old", "/mnt/gone"}));
}

TEST(IndexSearchCompile, sourceForms) {
    struct Case {
        std::string source;
        std::string clause;
        std::string value;
    } cases[] = {
        {"mail.google.com", "tamrel_source_group(source) = ?", "gmail"},
        {"WWW.Example.com", "tamrel_source_group(source) = ?", "example.com"},
        {"github", "source LIKE ? ESCAPE '\\'", "%github%"},
        {"a_b%", "source LIKE ? ESCAPE '\\'", "%a\\_b\\%%"},
        {"bad host.com", "source LIKE ? ESCAPE '\\'", "%bad host.com%"},
    };
    for (const auto& c : cases) {
        auto compiled = compileSearch({.source = c.source});
        EXPECT_EQ(compiled.sql, "SELECT * FROM files WHERE " + c.clause + kTail) << c.source;
        EXPECT_EQ(compiled.values, std::vector<std::string>{c.value}) << c.source;
    }
}

TEST(IndexSearchCompile, decimalText) {
    EXPECT_EQ(decimalText(1700000000.0), "1700000000.0");
    EXPECT_EQ(decimalText(0.1), "0.1");
    EXPECT_EQ(decimalText(-2.5), "-2.5");
    EXPECT_EQ(decimalText(1e20), "100000000000000000000.0");
    EXPECT_EQ(std::stod(decimalText(1700000000.123456789)), 1700000000.123456789);
}

namespace {

struct SearchTest : ::testing::Test {
    test::TempDir dir;
    IndexStore store{dir / "index.sqlite"};

    void add(const std::string& path, Date modified, const std::string& content = "",
             std::optional<std::string> source = std::nullopt, std::int64_t size = 100,
             std::optional<FileKind> kind = std::nullopt) {
        store.upsert(FileRecord::make(path, std::nullopt, kind.value_or(classify(path, false)),
                                      size, 0, modified, 0, content, "Text indexed", source,
                                      std::nullopt, "/r", std::nullopt));
    }

    std::vector<std::string> find(const SearchQuery& query, int limit = 100, int offset = 0) {
        std::vector<std::string> names;
        for (const auto& record : store.search(query, limit, offset))
            names.push_back(record.name);
        return names;
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(SearchTest, wordsAndNameSubstrings) {
    add("/r/report_2024.txt", 5, "quarterly numbers");
    add("/r/reports 2023.txt", 4, "tax summary");
    add("/r/100%.txt", 3, "café menu");
    add("/r/a\\b.txt", 2);
    add("/r/axb.txt", 1, "Report draft");
    add("/r/import 2.txt", 0);
    EXPECT_EQ(find({.text = "report"}), (Names{"report_2024.txt", "reports 2023.txt", "axb.txt"}));
    EXPECT_EQ(find({.text = "port_2"}), (Names{"report_2024.txt"})); // no word matches
    EXPECT_EQ(find({.text = "ts 2"}), (Names{"reports 2023.txt"}));
    EXPECT_EQ(find({.text = "tax quarterly"}), Names{});
    EXPECT_EQ(find({.text = "sum tax"}), (Names{"reports 2023.txt"}));
    EXPECT_EQ(find({.text = "cafe"}), (Names{"100%.txt"})); // diacritics removed
    EXPECT_EQ(find({.text = "0%"}), (Names{"100%.txt"}));
    EXPECT_EQ(find({.text = "a\\b"}), (Names{"a\\b.txt"}));
    EXPECT_EQ(find({.text = "rt_2"}), (Names{"report_2024.txt"}));        // "_" is no wildcard
    EXPECT_EQ(find({.text = "a_b"}), (Names{"a\\b.txt"}));                // the words "a" and "b"
    EXPECT_EQ(find({.text = "\"quarterly"}), (Names{"report_2024.txt"})); // quote kept
    EXPECT_EQ(find({.text = "PORT_2"}), (Names{"report_2024.txt"}));      // ASCII case-insensitive
    EXPECT_EQ(find({.text = "  "}).size(), 6u);
}

TEST_F(SearchTest, filtersAreHalfOpenAndInclusive) {
    add("/r/a.pdf", 100, "", std::nullopt, 10);
    add("/r/b.pdf", 200, "", std::nullopt, 20);
    add("/r/Screen Shot 1.png", 150, "", std::nullopt, 30);
    add("/r/my screenshot.png", 150, "", std::nullopt, 40);
    add("/r/weird.bin", 300, "", std::nullopt, 50, std::nullopt);
    EXPECT_EQ(find({.kind = FileKind::pdf}), (Names{"b.pdf", "a.pdf"}));
    EXPECT_EQ(find({.modifiedAfter = 150.0, .modifiedBefore = 200.0}),
              (Names{"Screen Shot 1.png", "my screenshot.png"})); // ties in path order
    EXPECT_EQ(find({.minimumSize = 40}), (Names{"weird.bin", "my screenshot.png"}));
    EXPECT_EQ(find({.screenshotsOnly = true}), (Names{"Screen Shot 1.png", "my screenshot.png"}));
}

TEST_F(SearchTest, pagingIsClamped) {
    for (int i = 0; i < 5; ++i)
        add("/r/f" + std::to_string(i) + ".txt", i);
    EXPECT_EQ(find({}, 0), (Names{"f4.txt"}));
    EXPECT_EQ(find({}, -3), (Names{"f4.txt"}));
    EXPECT_EQ(find({}, 2, -5), (Names{"f4.txt", "f3.txt"}));
    EXPECT_EQ(find({}, 2, 3), (Names{"f1.txt", "f0.txt"}));
    EXPECT_EQ(find({}, 500000, 0).size(), 5u);
    EXPECT_EQ(find({}, 2, 10), Names{});
}

TEST_F(SearchTest, sourceFilter) {
    add("/r/gh1.zip", 9, "", "https://github.com/a/gh1.zip");
    add("/r/gh2.zip", 8, "", "https://objects.githubusercontent.com/gh2.zip");
    add("/r/ex.zip", 7, "", "https://www.example.com/ex.zip");
    add("/r/ex2.zip", 6, "", "https://example.com/ex2.zip");
    add("/r/sub.zip", 5, "", "https://cdn.example.com/sub.zip");
    add("/r/none.zip", 4);
    add("/r/mixed.zip", 3, "", "https://GitHub.COM/x");
    EXPECT_EQ(find({.source = "github.com"}), (Names{"gh1.zip", "gh2.zip", "mixed.zip"}));
    EXPECT_EQ(find({.source = "example.com"}), (Names{"ex.zip", "ex2.zip"}));
    EXPECT_EQ(find({.source = "GITHUB"}), (Names{"gh1.zip", "gh2.zip", "mixed.zip"}));
    EXPECT_EQ(find({.source = "cdn"}), (Names{"sub.zip"}));
}

TEST_F(SearchTest, unknownStoredKindReadsAsOther) {
    add("/r/a.txt", 1);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "index.sqlite").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE files SET kind = 'spreadsheet'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(store.allFiles().at(0).kind, FileKind::other);
}

namespace {

// Runs the compiled query as written, on a connection of its own.
std::vector<std::string> pathsByCompiledQuery(const std::string& database, const SearchQuery& query,
                                              int limit, int offset) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    auto compiled = compileSearch(query);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, compiled.sql.c_str(), -1, &s, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    int parameter = 1;
    for (const auto& value : compiled.values)
        sqlite3_bind_text(s, parameter++, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, parameter++, limit);
    sqlite3_bind_int(s, parameter, offset);
    std::vector<std::string> paths;
    while (sqlite3_step(s) == SQLITE_ROW)
        paths.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return paths;
}

} // namespace

// However the store narrows a search down, its answer is the compiled query's answer.
TEST_F(SearchTest, answersEqualTheCompiledQuery) {
    const char* pieces[] = {"Report", "report",  "tax",    "50%", "a_b",  "back\\slash",
                            "\"q\"",  "Ünïcode", "straße", "ÉTÉ", "café", "日本語",
                            " ",      "  ",      "-",      ".",   "x",    "Screenshot",
                            "2024",   "notes",   "REPORTS"};
    std::mt19937 random(11);
    auto piece = [&] { return std::string(pieces[random() % std::size(pieces)]); };
    for (int i = 0; i < 400; ++i) {
        std::string name = piece() + piece() + piece() + std::to_string(i) + ".txt";
        std::string content = piece() + " " + piece() + " " + piece() + piece() + " " + piece();
        add("/r/" + std::to_string(i) + "/" + name, static_cast<Date>(random() % 50), content,
            std::nullopt, random() % 1000);
    }
    std::vector<SearchQuery> queries;
    for (const char* text :
         {"report",  "REPORT",  "port",        "eport 1",    "tax",        "0%",         "%",
          "_",       "a_b",     "\\",          "back\\",     "\"q",        "\"",         "ünï",
          "ÜNÏ",     "straße",  "STRASSE",     "été",        "ÉTÉ",        "cafe",       "日本",
          "日本語",  " report", "report  tax", "txt",        "1.txt",      "x",          "xx",
          "2024",    "4 no",    "nomatch",     "tax report", "report tax", "back slash", "a-b",
          "---",     "q\"",     "Straße",      "日",         "txt tax",    "txt report", "txt 2024",
          "txt cafe"}) {
        queries.push_back({.text = text});
        queries.push_back({.text = text, .kind = FileKind::document, .minimumSize = 500});
        queries.push_back({.text = text, .modifiedAfter = 10.0, .modifiedBefore = 30.0});
    }
    // Candidate limits that send every text search down each of the store's ways to answer it.
    IndexStore newestFirst(dir / "index.sqlite", 0);
    IndexStore fewCandidates(dir / "index.sqlite", 30);
    IndexStore veryFewCandidates(dir / "index.sqlite", 4);
    // The application's own searcher: a read-only connection, reading the file through its map.
    test::copyWriteAheadLogBack(dir / "index.sqlite");
    IndexStore reader(dir / "index.sqlite", IndexStore::ReadOnly{});
    std::size_t nonEmpty = 0;
    for (IndexStore* searcher :
         {&store, &newestFirst, &fewCandidates, &veryFewCandidates, &reader}) {
        for (const auto& query : queries) {
            for (auto [limit, offset] : {std::pair{1000, 0}, std::pair{7, 3}}) {
                std::vector<std::string> paths;
                for (const auto& record : searcher->search(query, limit, offset))
                    paths.push_back(record.path);
                nonEmpty += !paths.empty();
                EXPECT_EQ(paths, pathsByCompiledQuery(dir / "index.sqlite", query, limit, offset))
                    << "text \"" << query.text << "\" limit " << limit << " offset " << offset;
            }
        }
    }
    EXPECT_GT(nonEmpty, 200u);
}

// The rows of an excluded root are left out however the store narrows a search down, as the
// compiled query leaves them out, and the other rows are answered as they would be.
TEST_F(SearchTest, excludedRootsAreLeftOutHoweverTheSearchIsAnswered) {
    for (int i = 0; i < 60; ++i) {
        const std::string root = i % 3 == 0 ? "/r" : "/gone";
        store.upsert(FileRecord::make(
            root + "/report " + std::to_string(i) + ".txt", std::nullopt, FileKind::document, 100,
            0, i, 0, "tax report", "Text indexed", std::nullopt, std::nullopt, root, std::nullopt));
    }
    IndexStore newestFirst(dir / "index.sqlite", 0);
    IndexStore fewCandidates(dir / "index.sqlite", 30);
    IndexStore veryFewCandidates(dir / "index.sqlite", 4);
    test::copyWriteAheadLogBack(dir / "index.sqlite");
    IndexStore reader(dir / "index.sqlite", IndexStore::ReadOnly{});
    for (IndexStore* searcher :
         {&store, &newestFirst, &fewCandidates, &veryFewCandidates, &reader}) {
        for (const char* text : {"report", "tax", "rep", "report 3", ""}) {
            for (const std::vector<std::string>& excluded :
                 {std::vector<std::string>{"/gone"}, std::vector<std::string>{"/x", "/gone"}}) {
                const SearchQuery query{.text = text, .excludedRoots = excluded};
                std::vector<std::string> paths;
                for (const auto& record : searcher->search(query, 1000, 0))
                    paths.push_back(record.path);
                EXPECT_FALSE(paths.empty()) << text;
                for (const std::string& path : paths)
                    EXPECT_TRUE(path.starts_with("/r/")) << path;
                EXPECT_EQ(paths, pathsByCompiledQuery(dir / "index.sqlite", query, 1000, 0))
                    << "text \"" << text << "\"";
            }
        }
    }
}

// Phrases of several tokens, in ASCII names and texts, are read as the word index reads them,
// however the store tests its rows.
TEST_F(SearchTest, asciiPhrasesAnswerAsTheCompiledQuery) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"alpha_beta_gamma.txt", "nothing here"},
        {"ALPHA--Beta 7.txt", "x"},
        {"alphabet beta.txt", "beta alpha"},
        {"IMG_1234.jpg", ""},
        {"img 12x.jpg", "img\t12"},
        {"notes.txt", "alpha beta gamma delta epsilon"},
        {"more notes.txt", "zeta alpha beta zeta gamma"},
        {"Ulti_v3 report.pdf", "ulti vix ulti"},
        {"xulti_v2.pdf", "multi vi"},
        {"digits.txt", "a1 b2 c3 a1b2 12 12a"},
    };
    for (std::size_t i = 0; i < files.size(); ++i)
        add("/r/" + files[i].first, static_cast<Date>(i % 4), files[i].second);
    IndexStore newestFirst(dir / "index.sqlite", 0);
    IndexStore fewCandidates(dir / "index.sqlite", 3);
    for (const char* text :
         {"alpha_beta", "alpha_b", "beta_gamma_d", "ALPHA-BETA", "a_b_c", "img_12", "IMG-12",
          "12 img", "alpha_beta_gamma_delta_e", "beta alpha", "ulti_v", "ulti v", "ulti_vi",
          "xulti", "a1_b2", "b2_c3_a1", "12_12", "zeta_gamma", "gamma_zeta"}) {
        const SearchQuery query{.text = text};
        const auto expected = pathsByCompiledQuery(dir / "index.sqlite", query, 100, 0);
        for (IndexStore* searcher : {&store, &newestFirst, &fewCandidates}) {
            std::vector<std::string> paths;
            for (const auto& record : searcher->search(query, 100, 0))
                paths.push_back(record.path);
            EXPECT_EQ(paths, expected) << "text \"" << text << "\"";
        }
    }
}

TEST(IndexSearchCompile, aTextTooLongForAPatternIsTestedWithInstr) {
    const std::string text = std::string(5000, 'a') + "_%" + '\0' + "after";
    auto compiled = compileSearch({.text = text, .source = std::string(5000, 's')});
    EXPECT_EQ(compiled.sql, "SELECT * FROM files WHERE (files.rowid IN (SELECT rowid FROM "
                            "files_fts WHERE files_fts MATCH ?) OR instr(lower(name), lower(?)) > "
                            "0) AND instr(lower(source), lower(?)) > 0" +
                                kTail);
    ASSERT_EQ(compiled.values.size(), 3u);
    EXPECT_EQ(compiled.values[1], std::string(5000, 'a') + "_%") << "cut where a pattern ends";
    EXPECT_EQ(compiled.values[2], std::string(5000, 's'));
}

// A phrase of some 50 KB (pasted by mistake, or sent on purpose) is answered like a short one,
// however the store narrows it down, and never with SQLite's "pattern too complex".
TEST_F(SearchTest, longPhrasesAreAnswered) {
    add("/r/alpha beta.txt", 3, "gamma");
    add("/r/notes.txt", 2, "alpha beta gamma");
    add("/r/ALPHA beta alpha beta.txt", 1);
    add("/r/other.txt", 0, "alpha");
    std::string repeated;
    while (repeated.size() < 50'000)
        repeated += "alpha beta ";
    IndexStore newestFirst(dir / "index.sqlite", 0);
    IndexStore fewCandidates(dir / "index.sqlite", 1);
    const struct Case {
        std::string text;
        Names expected;
    } cases[] = {
        {repeated, {"alpha beta.txt", "notes.txt", "ALPHA beta alpha beta.txt"}},
        {repeated + "gamma", {"alpha beta.txt", "notes.txt"}},
        {std::string(60'000, 'a'), {}},
        {std::string(60'000, '%'), {}},
    };
    for (const auto& c : cases) {
        const SearchQuery query{.text = c.text};
        for (IndexStore* searcher : {&store, &newestFirst, &fewCandidates}) {
            Names names;
            for (const auto& record : searcher->search(query, 100, 0))
                names.push_back(record.name);
            EXPECT_EQ(names, c.expected) << c.text.substr(0, 40);
        }
        Names direct;
        for (const auto& path : pathsByCompiledQuery(dir / "index.sqlite", query, 100, 0))
            direct.push_back(path.substr(3));
        EXPECT_EQ(direct, c.expected) << c.text.substr(0, 40);
    }
}

// On an index whose rows carry long texts (where a search that read them row by row would be
// slow), every way of answering gives the compiled query's page, and the light answer holds the
// same records as the full one without their texts.
TEST_F(SearchTest, textHeavyIndexAnswersAsTheCompiledQuery) {
    const char* words[] = {"license",  "licensed", "copyright", "gnu", "général", "permission",
                           "software", "Free",     "warranty",  "the", "of",      "x11"};
    std::mt19937 random(5);
    for (int i = 0; i < 600; ++i) {
        // Texts of 2 KB to about 60 KB; a few rows carry a common word only in their names.
        std::string content;
        const int count = 300 + static_cast<int>(random() % (i % 10 == 0 ? 9000 : 600));
        for (int k = 0; k < count; ++k)
            content += std::string(words[random() % std::size(words)]) + (k % 13 ? " " : ".\n");
        if (i % 7 == 0)
            content = "nothing in common here";
        const std::string name =
            (i % 11 == 0 ? "LICENSE-" : "file-") + std::to_string(i) + (i % 3 ? ".txt" : ".md");
        add("/r/" + std::to_string(i % 17) + "/" + name, static_cast<Date>(random() % 200), content,
            std::nullopt, 1000 + random() % 5000);
    }
    IndexStore newestFirst(dir / "index.sqlite", 0);
    IndexStore fewCandidates(dir / "index.sqlite", 100);
    const struct Case {
        SearchQuery query;
        int limit;
        int offset;
    } cases[] = {
        {{.text = "license"}, 1000, 0},
        {{.text = "license"}, 50, 20},
        {{.text = "LICENSE"}, 1000, 0},
        {{.text = "licen"}, 1000, 0},
        {{.text = "copyright gnu"}, 1000, 0},
        {{.text = "gnu copyright"}, 30, 400},
        {{.text = "general"}, 1000, 0},
        {{.text = "x11 the"}, 1000, 0},
        {{.text = "license-1"}, 1000, 0},
        {{.text = "common"}, 1000, 0},
        {{.text = "warranty", .kind = FileKind::document, .minimumSize = 3000}, 1000, 0},
        {{.text = "free", .modifiedAfter = 50.0, .modifiedBefore = 120.0}, 1000, 0},
        {{.text = "nomatch"}, 1000, 0},
        {{.kind = FileKind::document}, 100, 10},
    };
    std::size_t nonEmpty = 0;
    for (const auto& c : cases) {
        const auto expected =
            pathsByCompiledQuery(dir / "index.sqlite", c.query, c.limit, c.offset);
        nonEmpty += !expected.empty();
        for (IndexStore* searcher : {&store, &newestFirst, &fewCandidates}) {
            const auto full = searcher->search(c.query, c.limit, c.offset);
            const auto light = searcher->searchLibrary(c.query, c.limit, c.offset);
            std::vector<std::string> paths;
            for (const auto& record : full)
                paths.push_back(record.path);
            EXPECT_EQ(paths, expected) << "text \"" << c.query.text << "\"";
            ASSERT_EQ(light.size(), full.size()) << "text \"" << c.query.text << "\"";
            for (std::size_t i = 0; i < full.size(); ++i)
                EXPECT_EQ(light[i], LibraryRecord::from(full[i])) << full[i].path;
        }
    }
    EXPECT_GE(nonEmpty, 12u);
}

// A search that tests rows one by one reads a long text a piece at a time: words that straddle
// where a piece ends, lie far into the text or follow a piece without any break, and phrases
// split over two pieces, are found exactly as the word index finds them. A short prefix that the
// newest files rarely hold is still found in older ones.
TEST_F(SearchTest, longTextsReadInPiecesAnswerAsTheCompiledQuery) {
    // `before` bytes of filler words, then `tail`.
    const auto text = [](std::size_t before, const std::string& tail) {
        std::string filler;
        while (filler.size() < before)
            filler += "filler ";
        filler.resize(before);
        if (!filler.empty())
            filler.back() = ' ';
        return filler + tail;
    };
    const struct Row {
        std::string name;
        std::string content;
    } rows[] = {
        {"straddles.txt", text(4090, "license granted")},
        {"just-after.txt", text(4096, "license")},
        {"one-token.txt", std::string(5000, 'x') + " target words"},
        {"accent.txt", text(4095, "étoile filante")},
        {"phrase.txt", text(4091, "alpha beta")},
        {"deep.txt", text(40'000, "deep inside")},
        {"long-miss.txt", text(300'000, "nothing")},
        {"short.txt", "license"},
    };
    Date date = 100;
    for (const auto& row : rows)
        add("/r/" + row.name, date++, row.content);
    // The newest files all hold "plain", none "zq…"; the oldest three do.
    for (int i = 0; i < 300; ++i)
        add("/r/plain-" + std::to_string(i) + ".txt", 1000 + i, "plain words only");
    for (int i = 0; i < 3; ++i)
        add("/r/old-" + std::to_string(i) + ".txt", i, text(5000, "zqx zqy"));

    IndexStore newestFirst(dir / "index.sqlite", 0);
    IndexStore fewCandidates(dir / "index.sqlite", 5);
    std::size_t nonEmpty = 0;
    for (const char* words : {"license", "licen", "license granted", "target", "xx", "etoile",
                              "étoi", "filante", "alpha_beta", "alpha beta", "beta alpha", "deep",
                              "inside", "nothing", "zq", "zqy", "pl", "pl wo", "nomatch"}) {
        for (auto [limit, offset] : {std::pair{1000, 0}, std::pair{5, 2}}) {
            const SearchQuery query{.text = words};
            const auto expected = pathsByCompiledQuery(dir / "index.sqlite", query, limit, offset);
            nonEmpty += !expected.empty();
            for (IndexStore* searcher : {&store, &newestFirst, &fewCandidates}) {
                std::vector<std::string> paths;
                for (const auto& record : searcher->searchLibrary(query, limit, offset))
                    paths.push_back(record.path);
                EXPECT_EQ(paths, expected)
                    << "text \"" << words << "\" limit " << limit << " offset " << offset;
            }
        }
    }
    EXPECT_GE(nonEmpty, 24u); // every query but "nomatch", and the larger pages at offset 2
}

// A one-word search whose phrase ends in a short prefix, with more rows holding its first token
// than are read row by row: rows that hold that token only in their names are decided by their
// names, the others by their texts.
TEST_F(SearchTest, aShortPrefixPhraseOverManyRowsAnswersAsTheCompiledQuery) {
    for (int i = 0; i < 300; ++i) {
        std::string content = "plain text";
        if (i % 50 == 0)
            content = "a picture img 12x of " + std::to_string(i);
        else if (i % 50 == 1)
            content = "img alone, then 12 apart";
        else if (i % 50 == 2)
            content = std::string(6000, 'y') + " img 9 img 120";
        add("/r/IMG_" + std::to_string(1000 + i * 7) + ".jpg", static_cast<Date>(i % 40), content);
    }
    add("/r/notes.txt", 5, "img 12 in the text only");
    IndexStore fewCandidates(dir / "index.sqlite", 40);
    std::size_t nonEmpty = 0;
    for (const char* words : {"img_12", "IMG-1", "img_9", "img_1x", "IMG_11", "img.1", "img_z"}) {
        for (auto [limit, offset] : {std::pair{1000, 0}, std::pair{4, 3}}) {
            const SearchQuery query{.text = words};
            const auto expected = pathsByCompiledQuery(dir / "index.sqlite", query, limit, offset);
            nonEmpty += !expected.empty();
            for (IndexStore* searcher : {&store, &fewCandidates}) {
                std::vector<std::string> paths;
                for (const auto& record : searcher->searchLibrary(query, limit, offset))
                    paths.push_back(record.path);
                EXPECT_EQ(paths, expected)
                    << "text \"" << words << "\" limit " << limit << " offset " << offset;
            }
        }
    }
    EXPECT_GE(nonEmpty, 10u);
}

// A phrase search ending in a short prefix, over more rows holding its leading token than are
// read one by one, decides each text again from what an earlier search with that token learned
// of it: the next letter typed, another prefix and another page answer as the compiled query,
// and so does every search after a text changed, through the searching connection itself or
// through another one.
TEST_F(SearchTest, aPhraseSearchAnswersAsTheCompiledQueryWhenItsTextsChange) {
    const auto content = [](int i) -> std::string {
        switch (i % 6) {
        case 0:
            return "ulti vo and more";
        case 1:
            return "ulti xa";
        case 2:
            return std::string(5000, 'y') + " ulti va"; // after the first piece read
        case 3: {                                       // more followers than are kept
            std::string many;
            for (char c = 'a'; c <= 'l'; ++c)
                many += std::string("ulti ") + c + "1 ";
            return many + "ulti vz";
        }
        case 4:
            return "the end: ulti"; // nothing follows
        default:
            return "Ulti, Xo";
        }
    };
    for (int i = 0; i < 300; ++i)
        add("/r/f" + std::to_string(i) + ".txt", static_cast<Date>(i % 37), content(i));
    IndexStore tuned(dir / "index.sqlite", 300);
    IndexStore other(dir / "index.sqlite", 300);
    const struct Step {
        IndexStore* writer; // writes `text` as the text of /r/f<file>.txt first, when given
        int file;
        std::string text;
        std::string query;
        int limit;
        int offset;
    } steps[] = {
        {nullptr, 0, "", "ulti_v", 1000, 0},
        {nullptr, 0, "", "ulti_vo", 1000, 0},
        {nullptr, 0, "", "ulti_x", 1000, 0},
        {nullptr, 0, "", "ulti_l", 1000, 0},
        {nullptr, 0, "", "ulti_v", 7, 5},
        {&tuned, 1, "ulti vb", "ulti_v", 1000, 0}, // the searcher's own write
        {&tuned, 7, "ulti vc", "ulti_vc", 1000, 0},
        {&other, 0, "no longer", "ulti_v", 1000, 0}, // another connection's write
        {&other, 6, "ulti, vq", "ulti_vq", 1000, 0},
        {&other, 3, "ulti k1 only", "ulti_k", 1000, 0},
        {&store, 5, "ulti xy", "ulti_xy", 1000, 0},
        {nullptr, 0, "", "ulti_x", 1000, 0},
    };
    for (const auto& step : steps) {
        if (step.writer != nullptr)
            step.writer->upsert(FileRecord::make(
                "/r/f" + std::to_string(step.file) + ".txt", std::nullopt, FileKind::document, 100,
                0, static_cast<Date>(step.file % 37), 0, step.text, "Text indexed", std::nullopt,
                std::nullopt, "/r", std::nullopt));
        const SearchQuery query{.text = step.query};
        const auto expected =
            pathsByCompiledQuery(dir / "index.sqlite", query, step.limit, step.offset);
        EXPECT_FALSE(expected.empty()) << step.query;
        for (IndexStore* searcher : {&tuned, &other, &store}) {
            std::vector<std::string> paths;
            for (const auto& record : searcher->searchLibrary(query, step.limit, step.offset))
                paths.push_back(record.path);
            EXPECT_EQ(paths, expected)
                << "text \"" << step.query << "\" after writing /r/f" << step.file << ".txt";
        }
    }
}

// Rows tested one by one look for a phrase only where its first token could begin: where its
// first letter, in either case, starts a token. Letters that start no token, first tokens that
// are longer or shorter than the phrase's, separators of every kind, upper-case forms met only
// late, and phrases that end the text are all read as the word index reads them.
TEST_F(SearchTest, phrasesFoundFromTheirFirstLetterAnswerAsTheCompiledQuery) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.txt", "multi vix ultimate vo xulti va"},   // "ulti" only inside tokens
        {"b.txt", "ULTI\t\tVerse"},                    // upper case, tab run
        {"c.txt", "u ul ult ulti"},                    // ends before any "v"
        {"d.txt", "uuu ulti, vi"},                     // comma between the tokens
        {"e.txt", "nothing uLtI...V"},                 // mixed case, dots, prefix ends text
        {"f.txt", "ulti ulti x ulti"},                 // first token repeated, no "v" after
        {"g.txt", "Ulti_ulti_v9"},                     // underscores
        {"h.txt", "12 3 a12 34 123 4"},                // digits
        {"i.txt", "zz u v zz U V"},                    // one-letter tokens
        {"j.txt", std::string(3000, 'u') + " ulti v"}, // a long token of the first letter
        {"k.txt", "xx ulti\nvalue and ULTI vee"},      // line break; found twice
        {"l.txt", "v ulti"},                           // the order reversed
        {"m.txt", "\x11\x12 \x11 12\x01 x"},           // control bytes that fold to digits
    };
    for (std::size_t i = 0; i < files.size(); ++i)
        add("/r/" + files[i].first, static_cast<Date>(i % 5), files[i].second);
    IndexStore newestFirst(dir / "index.sqlite", 0);
    IndexStore fewCandidates(dir / "index.sqlite", 2);
    test::copyWriteAheadLogBack(dir / "index.sqlite");
    IndexStore reader(dir / "index.sqlite", IndexStore::ReadOnly{});
    std::size_t nonEmpty = 0;
    for (const char* text :
         {"ulti_v",     "ulti v", "ulti_vi",        "ULTI-VE",    "u",   "U_V",   "u v z",
          "ulti_ulti",  "ult",    "ulti_x_ulti",    "12_3",       "a12", "123_4", "2_3",
          "ulti verse", "v_ulti", "ulti_value_and", "uuu_ulti_v", "é",   "12_x",  "1"}) {
        const SearchQuery query{.text = text};
        const auto expected = pathsByCompiledQuery(dir / "index.sqlite", query, 100, 0);
        nonEmpty += !expected.empty();
        for (IndexStore* searcher : {&store, &newestFirst, &fewCandidates, &reader}) {
            std::vector<std::string> paths;
            for (const auto& record : searcher->searchLibrary(query, 100, 0))
                paths.push_back(record.path);
            EXPECT_EQ(paths, expected) << "text \"" << text << "\"";
        }
    }
    EXPECT_GE(nonEmpty, 15u);
}

// A text is read in place only when all of it is ASCII: a letter with a diacritic anywhere in it,
// at every place within the eight-byte steps of the check and in the bytes left after the last
// step, sends it through the tokenizer, which reads "ülti" as "ulti" and "vö" as "vo".
TEST_F(SearchTest, aLetterBeyondAsciiAnywhereInATextIsReadAsTheWordIndexReadsIt) {
    int file = 0;
    for (std::size_t padding = 0; padding < 17; ++padding) {
        const std::string before(padding, 'x');
        for (const std::string& text :
             {before + " ülti vo", before + " ulti vö", before + " ulti vö " + before}) {
            add("/r/" + std::to_string(file) + ".txt", file % 7, text);
            ++file;
        }
    }
    add("/r/plain.txt", 3, "ulti vo");
    add("/r/other.txt", 3, "ulti xo vö");
    IndexStore newestFirst(dir / "index.sqlite", 0);
    test::copyWriteAheadLogBack(dir / "index.sqlite");
    IndexStore reader(dir / "index.sqlite", IndexStore::ReadOnly{});
    for (const char* text : {"ulti_vo", "ulti_v", "ulti vo", "ulti_vö"}) {
        const SearchQuery query{.text = text};
        const auto expected = pathsByCompiledQuery(dir / "index.sqlite", query, 1000, 0);
        EXPECT_GE(expected.size(), 51u) << text;
        for (IndexStore* searcher : {&store, &newestFirst, &reader}) {
            std::vector<std::string> paths;
            for (const auto& record : searcher->searchLibrary(query, 1000, 0))
                paths.push_back(record.path);
            EXPECT_EQ(paths, expected) << "text \"" << text << "\"";
        }
    }
}

// The pages the word index reads to expand a prefix are counted from its page directory: more
// terms or longer lists of rows under a prefix span more pages, a prefix no term has spans almost
// none, and every segment of the index is counted.
TEST_F(SearchTest, aPrefixSpansThePagesOfItsTerms) {
    // Every row holds "zeta"; each holds a term of its own beginning with "n"; one holds "alpha".
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<FileRecord> records;
        for (int i = batch * 1000; i < (batch + 1) * 1000; ++i)
            records.push_back(FileRecord::make(
                "/r/" + std::to_string(i) + ".txt", std::nullopt, FileKind::document, 100, 0, i, 0,
                "zeta n" + std::to_string(i) + (i == 7 ? " alpha" : ""), "Text indexed",
                std::nullopt, std::nullopt, "/r", std::nullopt));
        store.upsert(records);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir / "index.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(DISTINCT segid) FROM files_fts_idx", -1, &count,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    const std::int64_t segments = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    const auto leaves = [&](const char* prefix) {
        const auto found = wordIndexLeavesFor(db, prefix);
        EXPECT_TRUE(found.has_value()) << prefix;
        return found.value_or(-1);
    };
    // A page holds about 4 KB: 3,000 rows under one term, or 3,000 terms of their own, fill
    // several.
    EXPECT_GE(leaves("zeta"), 3);
    EXPECT_GE(leaves("n"), 7);
    EXPECT_GT(leaves("n"), leaves("n1"));
    EXPECT_GE(leaves("n1"), leaves("n12"));
    EXPECT_GT(leaves("n"), leaves("qqq"));
    // An empty range still counts the page where it would be, in each segment, and no more.
    EXPECT_GE(leaves("qqq"), segments);
    EXPECT_LE(leaves("qqq"), 2 * segments);
    EXPECT_LE(leaves("alpha"), 2 * segments);
    sqlite3_close(db);
}
