/*
 * Checks how downloaded files are picked out of a library, grouped by origin, ordered, searched
 * and cancelled. The short tests describe records as Download values, turn them into a LibraryList
 * and compare the paths, names or indices that come back. The long tests share one generated
 * library whose expected grouping is worked out by a simple loop, so results from the long run can
 * be compared with it. Groups and filter results are lists of indices into the library, so they
 * mean something only beside the list they were made from.
 */
#include "model/DownloadGroups.h"

#include "common/Cancelled.h"
#include "index/DownloadOrigin.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace tamrel {
namespace {

// Defaults describe a plain document with no source and no download date, so a test names just the
// fields it is about. Designated initialisers must follow the declaration order, so moving a field
// here breaks the callers.
struct Download {
    std::string path;
    std::optional<std::string> url;
    Date created = 0;
    std::optional<Date> downloaded;
    FileKind kind = FileKind::document;
    std::string root = "/home/a/Downloads";
};

LibraryRecord downloadRecord(const Download& download) {
    LibraryRecord record;
    record.path = download.path;
    // For a path without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path
    // becomes the name.
    record.name = download.path.substr(download.path.rfind('/') + 1);
    record.rootPath = InternedText(download.root);
    record.kind = download.kind;
    record.createdAt = download.created;
    record.modifiedAt = download.created;
    record.setExtras(download.url, download.downloaded, std::nullopt);
    return record;
}

// Tests refer to records by position, so the order of `downloads` has to carry over into the
// library: the third entry is index 2.
LibraryList downloadLibrary(const std::vector<Download>& downloads) {
    std::vector<LibraryRecord> records;
    for (const Download& download : downloads)
        records.push_back(downloadRecord(download));
    return LibraryList(std::move(records));
}

std::vector<std::string> downloadPaths(const LibraryList& library, const LibraryIndices& files) {
    std::vector<std::string> paths;
    for (const std::uint32_t index : files)
        paths.push_back(library[index].path);
    return paths;
}

std::vector<std::string> groupIds(const std::vector<DownloadGroup>& groups) {
    std::vector<std::string> ids;
    for (const DownloadGroup& group : groups)
        ids.push_back(group.id);
    return ids;
}

// A path counts when one complete component is exactly "Downloads", wherever it stands, including
// last. "Old Downloads/Downloads/x" passes through its second folder, while "Downloads2" and
// "Downloads.pdf" merely begin with the word. Doubled slashes make no difference.
TEST(DownloadGroups, DownloadsFolderRuleIsCaseSensitiveAndWholeComponent) {
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"/home/a/Downloads/x.pdf", true},
        {"/home/a/Downloads", true},
        {"Downloads/x", true},
        {"/home/a/downloads/x.pdf", false},
        {"/home/a/My Downloads/x.pdf", false},
        {"/home/a/Downloads2/x.pdf", false},
        {"/home/a/x/Downloads.pdf", false},
        {"/home/a/Old Downloads/Downloads/x", true},
        {"/home/a//Downloads//x", true},
        {"", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(downloads::liesInDownloadsFolder(entry.path), entry.inside) << entry.path;
}

// The unknown group has three files and still comes after two groups of one. Those two tie on
// size, so their names decide; sorting by id would put files.example.org before gmail. Within the
// unknown group, dated.pdf leads with date 5, and the other two tie at 0 and fall back to path
// order.
TEST(DownloadGroups, DecidesWhatCountsAndWhere) {
    const auto library = downloadLibrary({
        {.path = "/home/a/Downloads", .kind = FileKind::folder},
        {.path = "/home/a/Downloads/tool.AppImage", .kind = FileKind::application},
        {.path = "/home/a/notes/x.txt", .url = "ftp://files.example.org/x.txt"},
        {.path = "/home/a/downloads/lower.pdf"},
        {.path = "/home/a/docs/mail.pdf", .url = "https://mail.google.com/a"},
        {.path = "/home/a/docs/dated.pdf", .downloaded = 5},
        {.path = "/home/a/docs/web.zip", .url = "https://files.example.org/web.zip"},
    });
    const auto groups = downloads::makeGroups(library);
    // Fatal on mismatch, because the lines below index groups[1] and groups[2].
    ASSERT_EQ(groupIds(groups),
              (std::vector<std::string>{"gmail", "files.example.org", "unknown"}));
    EXPECT_EQ(groups[1].symbol, "globe");
    EXPECT_EQ(groups[2].name, "Other downloads");
    EXPECT_EQ(groups[2].symbol, "arrow.down.circle");
    // The application counts by its folder, the odd address by being there, the dated file by
    // its date; the folder itself and the lower-case "downloads" never.
    EXPECT_EQ(downloadPaths(library, groups[2].files),
              (std::vector<std::string>{"/home/a/docs/dated.pdf", "/home/a/Downloads/tool.AppImage",
                                        "/home/a/notes/x.txt"}));
}

// Groups are added in an order that differs from the expected one, so keeping insertion order
// would fail. Gmail leads with 5 files, slack and zeta tie at 3 and go by name, and unknown stays
// last despite its 10.
TEST(DownloadGroups, OrdersGroupsBySizeThenNameWithUnknownLast) {
    std::vector<Download> downloads;
    // The stem keeps paths distinct between calls. An empty url becomes nullopt, so those records
    // have no source address at all instead of an empty one.
    auto add = [&](int count, const std::string& url, const std::string& stem) {
        for (int n = 0; n < count; ++n)
            downloads.push_back({.path = "/home/a/Downloads/" + stem + std::to_string(n),
                                 .url = url.empty() ? std::nullopt : std::optional(url)});
    };
    add(3, "https://zeta.example.com/f", "web");
    add(10, "", "plain");
    add(3, "https://slack.com/f", "slack");
    add(5, "https://mail.google.com/f", "mail");
    const auto library = downloadLibrary(downloads);
    EXPECT_EQ(groupIds(downloads::makeGroups(library)),
              (std::vector<std::string>{"gmail", "slack", "zeta.example.com", "unknown"}));
}

// The download date outranks the creation date, which steps in when there is none. So b sorts by
// 10, not 50, and ties with a, where the path decides; c uses its creation date 20 and comes
// first, d uses 5 and comes last.
TEST(DownloadGroups, OrdersFilesByDownloadDateThenPath) {
    const auto library = downloadLibrary({
        {.path = "/home/a/Downloads/b", .created = 50, .downloaded = 10},
        {.path = "/home/a/Downloads/a", .created = 1, .downloaded = 10},
        {.path = "/home/a/Downloads/c", .created = 20},
        {.path = "/home/a/Downloads/d", .created = 5},
    });
    const auto groups = downloads::makeGroups(library);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(downloadPaths(library, groups[0].files),
              (std::vector<std::string>{"/home/a/Downloads/c", "/home/a/Downloads/a",
                                        "/home/a/Downloads/b", "/home/a/Downloads/d"}));
    // With a single group, merging has nothing to interleave, so the result must equal that
    // group's own order.
    EXPECT_EQ(downloadPaths(library, downloads::allDownloads(library, groups)),
              downloadPaths(library, groups[0].files));
}

// Slack holds 3 and 1, unknown holds 2. Joining the groups end to end would give 3, 1, 2; a merge
// by date gives 3, 2, 1.
TEST(DownloadGroups, AllDownloadsMergesGroupsNewestFirst) {
    const auto library = downloadLibrary({
        {.path = "/home/a/Downloads/1", .url = "https://slack.com/x", .created = 1},
        {.path = "/home/a/Downloads/2", .created = 2},
        {.path = "/home/a/Downloads/3", .url = "https://slack.com/y", .created = 3},
    });
    const auto groups = downloads::makeGroups(library);
    EXPECT_EQ(downloadPaths(library, downloads::allDownloads(library, groups)),
              (std::vector<std::string>{"/home/a/Downloads/3", "/home/a/Downloads/2",
                                        "/home/a/Downloads/1"}));
}

// Text that is empty or just white space gives no words, not one empty word. The last case uses
// the no-break, em and ideographic spaces, which lie outside ASCII, so a check for ASCII blanks
// would not split it.
TEST(DownloadGroups, SearchWordsSplitOnAnyWhiteSpace) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"  report \t final\n", {"report", "final"}},
        {"a\u00A0b\u2003c\u3000d", {"a", "b", "c", "d"}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(downloads::searchWords(entry.text), entry.words) << entry.text;
}

// Each search word must be found, in any order, in the file name or the origin's name. "slack
// notes" takes one word from each for record 3, while "slack draft" fails because no single record
// has both. Case, accents and ß are levelled on both sides. Asking for documents also keeps PDFs,
// so record 0 is in that result, but asking for PDFs keeps no other documents.
TEST(DownloadGroups, FilterMatchesWordsKindsAndOrigins) {
    const auto library = downloadLibrary({
        {.path = "/home/a/Downloads/Final-Report.PDF", .kind = FileKind::pdf},
        {.path = "/home/a/Downloads/Résumé.docx"},
        {.path = "/home/a/Downloads/Straße.png", .kind = FileKind::image},
        {.path = "/home/a/Downloads/notes.txt", .url = "https://slack.com/f"},
        {.path = "/home/a/Downloads/draft.docx"},
    });
    const LibraryIndices all = {0, 1, 2, 3, 4};
    const struct {
        const char* search;
        std::optional<FileKind> kind;
        LibraryIndices kept;
    } cases[] = {
        {"", std::nullopt, {0, 1, 2, 3, 4}},
        {"  report \t\n final  ", std::nullopt, {0}},
        {"resume", std::nullopt, {1}},
        {"RÉSUMÉ", std::nullopt, {1}},
        {"strasse", std::nullopt, {2}},
        {"slack", std::nullopt, {3}},
        {"slack notes", std::nullopt, {3}},
        {"slack draft", std::nullopt, {}},
        {"", FileKind::document, {0, 1, 3, 4}},
        {"", FileKind::pdf, {0}},
        {"", FileKind::image, {2}},
        {"draft", FileKind::document, {4}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(downloads::filter(library, all, entry.search, entry.kind), entry.kept)
            << entry.search;
}

// The five plain files are dated 10 to 14; the records dated 99 would come first if any were let
// through. They are an application, a folder, a file whose own root is not in `roots` although its
// path lies below one, and a file with an accepted root but no sign of being a download.
TEST(DownloadGroups, LatestHonoursLimitsRootsAndKinds) {
    std::vector<Download> downloads;
    for (int n = 0; n < 5; ++n)
        downloads.push_back(
            {.path = "/home/a/Downloads/f" + std::to_string(n), .created = 10.0 + n});
    downloads.push_back(
        {.path = "/home/a/Downloads/app", .created = 99, .kind = FileKind::application});
    downloads.push_back({.path = "/home/a/Downloads/dir", .created = 99, .kind = FileKind::folder});
    downloads.push_back(
        {.path = "/home/a/Downloads/Sub/s", .created = 99, .root = "/home/a/Downloads/Sub"});
    downloads.push_back({.path = "/home/a/other/plain", .created = 99});
    const auto library = downloadLibrary(downloads);
    const std::set<std::string> roots = {"/home/a/Downloads"};
    // Zero and negative limits give nothing, and a limit above the number of matches gives the
    // five there are.
    const struct {
        std::int64_t limit;
        std::vector<std::string> names;
    } cases[] = {
        {0, {}},
        {-3, {}},
        {3, {"f4", "f3", "f2"}},
        {25, {"f4", "f3", "f2", "f1", "f0"}},
    };
    for (const auto& entry : cases) {
        std::vector<std::string> names;
        for (const std::uint32_t index : downloads::latest(library, roots, entry.limit))
            names.push_back(library[index].name);
        EXPECT_EQ(names, entry.names) << entry.limit;
    }
    // An empty set of roots matches nothing; it does not mean "everywhere".
    EXPECT_TRUE(downloads::latest(library, {}, 10).empty());
}

TEST(DownloadGroups, StopsWhenCancelled) {
    std::vector<Download> downloads;
    for (int n = 0; n < 257; ++n)
        downloads.push_back({.path = "/home/a/Downloads/f" + std::to_string(n)});
    const auto library = downloadLibrary(downloads);
    std::stop_source source;
    // Asking for the stop before the calls start makes the outcome independent of timing. Each
    // call must throw instead of returning a partial result.
    source.request_stop();
    EXPECT_THROW(downloads::makeGroups(library, source.get_token()), Cancelled);
    EXPECT_THROW(downloads::latest(library, {"/home/a/Downloads"}, 10, source.get_token()),
                 Cancelled);
    LibraryIndices all(257);
    for (std::uint32_t n = 0; n < 257; ++n)
        all[n] = n;
    EXPECT_THROW(downloads::filter(library, all, "", std::nullopt, source.get_token()), Cancelled);
}

// A library long enough to be grouped and filtered in two slices, with what a plain reading of it
// record by record finds: downloads from a few dozen origins written several ways, dates that tie
// across groups and slices, folders, non-web addresses, accented names.
struct LongDownloadLibrary {
    LibraryList library;
    std::vector<std::optional<DownloadOrigin>> origins; // of each record
    // The expected answer, filled by groupPlainly().
    DownloadGrouping plain;

    // Built on first use and then shared by the long tests, which saves generating it for each. It
    // is const, so one test cannot disturb another.
    static const LongDownloadLibrary& shared() {
        static const LongDownloadLibrary value;
        return value;
    }

private:
    LongDownloadLibrary() {
        // A fixed seed gives the same library on each run. Adding, removing or reordering a draw
        // below changes the records that follow.
        std::mt19937 random(30);
        const char* folders[] = {"Downloads", "Documents", "downloads", "Old Downloads"};
        std::vector<LibraryRecord> records;
        for (int n = 0; n < 2 * 16384 + 700; ++n) {
            const std::string stem = n % 7 == 0 ? "Résumé " : n % 11 == 0 ? "Straße " : "file ";
            // The number in the path keeps paths unique, so records that tie on one of the 500
            // dates still have a definite order. The first matching stem wins: 77 is divisible by
            // 7 and 11 and becomes "Résumé 77".
            Download download{.path = std::string("/home/a/") + folders[random() % 4] + "/" + stem +
                                      std::to_string(n) + ".pdf",
                              .created = static_cast<Date>(random() % 500)};
            // Both Gmail hosts must end in one group. The ftp address gives no origin but still
            // marks a download, a bare date does too, and case 4 adds nothing, so such a record
            // counts by its folder alone.
            switch (random() % 8) {
            case 0:
                download.url = "https://mail.google.com/m/" + std::to_string(n);
                break;
            case 1:
                download.url = "https://gmail.com/" + std::to_string(n);
                break;
            case 2:
                download.url = "ftp://files.example.org/" + std::to_string(n);
                break;
            case 3:
                download.downloaded = static_cast<Date>(random() % 500);
                break;
            case 4:
                break;
            default:
                download.url = "https://site" + std::to_string(random() % 30) + ".example.org/f?" +
                               std::to_string(n);
            }
            // Folder is tested first, so 650, a multiple of both 50 and 13, is a folder and not an
            // image.
            if (n % 50 == 0)
                download.kind = FileKind::folder;
            else if (n % 13 == 0)
                download.kind = FileKind::image;
            records.push_back(downloadRecord(download));
        }
        // Has to run before the records are moved into the library below.
        for (const LibraryRecord& record : records)
            origins.push_back(DownloadOrigin::from(record.sourceURL()));
        library = LibraryList(std::move(records));
        groupPlainly();
    }

    // The grouping written plainly, record by record.
    void groupPlainly() {
        std::map<std::string, std::size_t> slotById;
        for (std::uint32_t index = 0; index < library.size(); ++index) {
            const LibraryRecord& record = library[index];
            if (record.kind == FileKind::folder)
                continue;
            auto origin = origins[index];
            // Without an origin, any one sign is enough: the folder, a source address or a
            // download date.
            if (!origin) {
                if (!downloads::liesInDownloadsFolder(record.path) && !record.sourceURL() &&
                    !record.downloadedAt())
                    continue;
                origin = DownloadOrigin{"unknown", "Other downloads", "arrow.down.circle"};
            }
            // The current group count is the slot a new id would get. A known id keeps its old
            // slot, and no group is added.
            auto [found, added] = slotById.try_emplace(origin->id, plain.groups.size());
            if (added)
                plain.groups.push_back({.id = origin->id});
            DownloadGroup& group = plain.groups[found->second];
            group.name = origin->name;
            group.symbol = origin->symbol;
            group.files.push_back(index);
            plain.all.push_back(index);
        }
        // The order comes from the same newerDownload that the library code offers; its rule is
        // pinned by the short ordering tests.
        auto newer = [&](std::uint32_t a, std::uint32_t b) {
            return downloads::newerDownload(library[a], library[b]);
        };
        for (DownloadGroup& group : plain.groups)
            std::sort(group.files.begin(), group.files.end(), newer);
        std::sort(plain.all.begin(), plain.all.end(), newer);
        std::stable_sort(plain.groups.begin(), plain.groups.end(),
                         [](const DownloadGroup& a, const DownloadGroup& b) {
                             // When exactly one of the two is unknown, a goes first if b is that
                             // one, whatever the sizes.
                             if ((a.id == "unknown") != (b.id == "unknown"))
                                 return b.id == "unknown";
                             if (a.files.size() != b.files.size())
                                 return a.files.size() > b.files.size();
                             return a.name < b.name;
                         });
    }
};

TEST(DownloadGroups, ALongLibraryGroupsAsOneRecordAtATimeWould) {
    const auto& [library, origins, plain] = LongDownloadLibrary::shared();
    // Guards on the generated data: if it came out too short or lacked an origin, the comparisons
    // below would prove less.
    ASSERT_GT(plain.all.size(), 16384u);
    ASSERT_EQ(plain.groups.size(), 32u); // Gmail, thirty sites, and the rest

    const DownloadGrouping grouping =
        downloads::group(std::make_shared<const LibraryList>(library));
    EXPECT_TRUE(grouping.groups == plain.groups);
    EXPECT_TRUE(grouping.all == plain.all);
    const auto groups = downloads::makeGroups(library);
    EXPECT_TRUE(groups == plain.groups);
    EXPECT_TRUE(downloads::allDownloads(library, groups) == plain.all);
    // A null library yields an empty grouping instead of being read.
    EXPECT_TRUE(downloads::group(nullptr).groups.empty());
}

TEST(DownloadGroups, ALongListFiltersAsOneRecordAtATimeWould) {
    const auto& [library, origins, plain] = LongDownloadLibrary::shared();
    // Each download's name joined to its origin's name, reduced once.
    std::vector<std::u16string> texts(library.size());
    // Records outside plain.all keep an empty text, which is never read. A file without an origin
    // adds nothing after its name, so the label "Other downloads" is not searchable.
    for (const std::uint32_t index : plain.all) {
        const auto& origin = origins[index];
        texts[index] = LooseText::of(library[index].name + " " + (origin ? origin->name : ""));
    }
    const struct {
        const char* search;
        std::optional<FileKind> kind;
    } cases[] = {
        {"", std::nullopt},
        {"", FileKind::image},
        {"resume 7", std::nullopt},
        {"STRASSE", FileKind::document},
        {"gmail 1", std::nullopt},
        {"site2.example", std::nullopt},
        {"file org", FileKind::image},
        {"nothing-like-it", std::nullopt},
    };
    for (const auto& entry : cases) {
        std::vector<std::u16string> words;
        for (const std::string& word : downloads::searchWords(entry.search))
            words.push_back(LooseText::of(word));
        LibraryIndices expected;
        // Walking plain.all keeps the expected indices newest first, the order filter() must
        // preserve.
        for (const std::uint32_t index : plain.all) {
            const FileKind kind = library[index].kind;
            if (entry.kind && kind != *entry.kind &&
                !(*entry.kind == FileKind::document && kind == FileKind::pdf))
                continue;
            // With no words, all_of is true, so an empty search leaves the kind as the sole
            // condition.
            if (std::all_of(words.begin(), words.end(), [&](const std::u16string& word) {
                    return LooseText::contains(texts[index], word);
                }))
                expected.push_back(index);
        }
        EXPECT_TRUE(downloads::filter(library, plain.all, entry.search, entry.kind) == expected)
            << entry.search;
    }
}

TEST(DownloadGroups, ALongRunStopsWhenCancelled) {
    const LibraryList& library = LongDownloadLibrary::shared().library;
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(downloads::group(std::make_shared<const LibraryList>(library), source.get_token()),
                 Cancelled);
    // Holds each index, folders included, since filter() is handed its list directly and does not
    // depend on a grouping.
    LibraryIndices all(library.size());
    for (std::uint32_t n = 0; n < all.size(); ++n)
        all[n] = n;
    EXPECT_THROW(downloads::filter(library, all, "file", std::nullopt, source.get_token()),
                 Cancelled);
}

} // namespace
} // namespace tamrel
