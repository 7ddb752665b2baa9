/*
 * Checks how LibraryPresentation::make turns a list of records, an optional kind, a preset string
 * and an ordering into positions in that list, a byte total and a grouping by parent folder. Small
 * hand-written lists go through two table-driven suites, one for filtering and one for ordering,
 * and through single tests for grouping, totals and cancellation. Larger generated lists then
 * compare a reused PresentedRecords snapshot with presentations made from scratch, and check the
 * name order neighbour by neighbour. Since results are positions, each one has meaning only next
 * to the list it was made from, in that list's order. The last test covers the collation keys
 * under several ICU default locales.
 */
#include "screens/library/LibraryPresentation.h"

#include "index/FileRecord.h"
#include "model/LibrarySummary.h"
#include "screens/library/PresentationCollation.h"
#include "screens/library/PresentedRecords.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <unicode/locid.h>

namespace tamrel::test {
namespace {

// Builds a record from a path alone. The defaults give records the same size and date, so in an
// ordering by size or date they tie unless a test sets those values, and the tie-break decides.
FileRecord file(std::string path, FileKind kind = FileKind::other, std::int64_t size = 10,
                Date modified = 1000) {
    FileRecord record;
    // The name is cut from the path before the path is moved into the record; the other way round
    // it would read a moved-from string. Both "/a/b.txt" and "/b.txt" give "b.txt".
    record.name = std::string(parentFolderOf(path) == "/" ? path.substr(1)
                                                          : path.substr(path.rfind('/') + 1));
    record.path = std::move(path);
    record.kind = kind;
    record.size = size;
    record.modifiedAt = modified;
    return record;
}

// Turns positions back into paths so that failures are readable. The source must be the very list
// the presentation was made from, not reordered since, or the positions would point at other
// records.
std::vector<std::string> paths(const std::vector<FileRecord>& source,
                               const std::vector<LibraryPresentation::Position>& positions) {
    std::vector<std::string> result;
    for (const auto position : positions)
        result.push_back(source[position].path);
    return result;
}

std::vector<std::string> present(const std::vector<FileRecord>& source,
                                 std::optional<FileKind> kind, std::string_view preset,
                                 FileOrdering ordering = FileOrdering::name) {
    return paths(source, LibraryPresentation::make(source, kind, preset, ordering).files);
}

// One row of the filter table. The name becomes part of the test's name, so GoogleTest needs it to
// be unique and made of letters and digits. An empty kind means no filter by kind.
struct FilterCase {
    const char* name;
    std::optional<FileKind> kind;
    const char* preset;
    std::vector<std::string> expected; // in name order
};

class PresentationFilterTest : public ::testing::TestWithParam<FilterCase> {};

// The records sit on both sides of each rule: 100,000,000 bytes and one byte less, a folder bigger
// than both, "/a/Docs" beside "/a/Docs2", and a screenshot name on a text file. No record has the
// kind FileKind::code, which EmptyResultHasNothing relies on, and any record added here may change
// the expected lists below.
const std::vector<FileRecord>& filterSource() {
    static const std::vector<FileRecord> source = {
        file("/a/Docs/x.txt", FileKind::document),
        file("/a/Docs/sub/y.pdf", FileKind::pdf),
        file("/a/Docs", FileKind::folder, 500'000'000),
        file("/a/Docs2/z.txt", FileKind::document),
        file("/a/big.mov", FileKind::video, 100'000'000),
        file("/a/almost.mov", FileKind::video, 99'999'999),
        file("/a/Screenshot 2024.png", FileKind::image),
        file("/a/My SCREEN SHOT.png", FileKind::image),
        file("/a/Écran-Scréenshot.png", FileKind::image),
        file("/a/screenshot.txt", FileKind::document),
        file("/a/holiday.png", FileKind::image),
    };
    return source;
}

TEST_P(PresentationFilterTest, KeepsExactlyTheRecordsThatPass) {
    const FilterCase& example = GetParam();
    // Both lists are sorted by bytes before they are compared, so only membership is judged here
    // and the order is left to PresentationOrderTest. A record listed twice would still fail,
    // because whole vectors are compared.
    std::vector<std::string> actual = present(filterSource(), example.kind, example.preset);
    std::vector<std::string> expected = example.expected;
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected);
}

// A folder preset works as a path prefix ending in a slash: "folder:/a/Docs" becomes "/a/Docs/",
// which keeps "/a/Docs/sub/y.pdf" but neither the folder "/a/Docs" itself nor "/a/Docs2/z.txt".
// The document kind takes in PDFs while the PDF kind does not take in documents. When a kind and a
// preset are both given, a record has to pass both.
INSTANTIATE_TEST_SUITE_P(
    Filters, PresentationFilterTest,
    ::testing::Values(
        FilterCase{"DocumentsIncludePdfs",
                   FileKind::document,
                   "all",
                   {"/a/Docs/x.txt", "/a/Docs/sub/y.pdf", "/a/Docs2/z.txt", "/a/screenshot.txt"}},
        FilterCase{"PdfIsOnlyPdf", FileKind::pdf, "", {"/a/Docs/sub/y.pdf"}},
        FilterCase{"FolderPresetIsEverythingBelowIt",
                   std::nullopt,
                   "folder:/a/Docs",
                   {"/a/Docs/x.txt", "/a/Docs/sub/y.pdf"}},
        FilterCase{
            "LargeFromOneHundredMillionBytesAndNoFolders", std::nullopt, "large", {"/a/big.mov"}},
        // An accent makes another word, as in the search and the sidebar's count.
        FilterCase{"ScreenshotsIgnoreCaseNotAccentsAndNeedImages",
                   std::nullopt,
                   "screenshots",
                   {"/a/Screenshot 2024.png", "/a/My SCREEN SHOT.png"}},
        FilterCase{"KindAndPresetTogether", FileKind::video, "large", {"/a/big.mov"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The sidebar's count of screenshots and the list its row opens use one rule, so names the two
// once judged apart (an accent, a letter that only case folding makes an "s") agree.
TEST(LibraryPresentationTest, ScreenshotPresetListsWhatTheSummaryCounts) {
    // Some plain letters are written as escapes because a hex escape in C++ runs on over every hex
    // digit that follows. The "e" after \xa9 and the "c" after \xbf are such digits, so they
    // appear as \x65 and \x63; typed as letters they would become part of the escape before them.
    const std::vector<FileRecord> source = {
        file("/a/SCREENSHOT.jpg", FileKind::image),
        file("/a/Scr\xc3\xa9\x65nshot.png", FileKind::image),
        file("/a/\xc5\xbf\x63reenshot.png", FileKind::image),
        file("/a/\xc4\xb0 screen shot.png", FileKind::image),
        file("/a/screenshot.pdf", FileKind::pdf),
    };
    const std::vector<std::string> listed = present(source, std::nullopt, "screenshots");
    // Two of the five remain: the capitals and the space in "screen shot" are accepted, the two
    // altered spellings are not, and the PDF fails on its kind despite its name.
    EXPECT_EQ(listed,
              (std::vector<std::string>{"/a/\xc4\xb0 screen shot.png", "/a/SCREENSHOT.jpg"}));
    EXPECT_EQ(LibrarySummary::make(source).screenshotCount,
              static_cast<std::int64_t>(listed.size()));
}

// "recent" leaves nothing out: the order comes from the separate ordering argument, not from the
// preset.
TEST(LibraryPresentationTest, PresetsThatNameNoFilterKeepEverything) {
    for (const char* preset : {"all", "recent", ""})
        EXPECT_EQ(present(filterSource(), std::nullopt, preset).size(), filterSource().size())
            << preset;
}

TEST(LibraryPresentationTest, FolderPresetMatchesPathsByteForByte) {
    // "é" composed and decomposed: two folders on Linux.
    const std::vector<FileRecord> source = {file("/a/caf\xc3\xa9/one.txt"),
                                            file("/a/cafe\xcc\x81/two.txt")};
    EXPECT_EQ(present(source, std::nullopt, "folder:/a/caf\xc3\xa9"),
              std::vector<std::string>{"/a/caf\xc3\xa9/one.txt"});
    // Grouping has to keep the two spellings apart as well. If parents were compared in a
    // normalized form, both files would fall under one parent and parentPaths would hold one entry
    // instead of two.
    const auto presentation =
        LibraryPresentation::make(source, std::nullopt, "all", FileOrdering::name);
    ASSERT_EQ(presentation.parentPaths.size(), 2u);
    EXPECT_EQ(paths(source, presentation.filesOf("/a/cafe\xcc\x81")),
              std::vector<std::string>{"/a/cafe\xcc\x81/two.txt"});
}

// One row of the ordering table. Unlike in FilterCase, the expected list is compared as it stands,
// so each row spells out the complete order, ties included.
struct OrderCase {
    const char* name;
    FileOrdering ordering;
    std::vector<FileRecord> source;
    std::vector<std::string> expected;
};

class PresentationOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Shuffling shows that the order is total: if two records were left as equals, their places could
// follow the input and some round could differ. The fixed seed makes a failure repeatable, and
// each round shuffles the result of the one before.
TEST_P(PresentationOrderTest, OrdersTheSameWhateverTheInputOrder) {
    const OrderCase& example = GetParam();
    std::vector<FileRecord> source = example.source;
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        std::shuffle(source.begin(), source.end(), random);
        EXPECT_EQ(present(source, std::nullopt, "all", example.ordering), example.expected);
    }
}

// In the name rows, "file2" comes before "file10" because 2 is less than 10, and the two files
// named "file2.txt" are settled by path, "/c" before "/d". Names that differ only in case put the
// lower-case one first. In the last row all sizes are 10, so paths decide: in composed form both
// accented paths follow "/cafz", and their raw bytes then put the decomposed one first, since "e"
// is below \xc3. Raw bytes alone would have placed "/cafz" between them.
INSTANTIATE_TEST_SUITE_P(
    Orderings, PresentationOrderTest,
    ::testing::Values(
        OrderCase{"NameComparesDigitRunsByValue",
                  FileOrdering::name,
                  {file("/d/file10.txt"), file("/d/file2.txt"), file("/d/File1.txt"),
                   file("/c/file2.txt")},
                  {"/d/File1.txt", "/c/file2.txt", "/d/file2.txt", "/d/file10.txt"}},
        OrderCase{"NameIgnoresCaseBeforeAccentsAndCase",
                  FileOrdering::name,
                  {file("/x/beta"), file("/x/Alpha"), file("/x/\xc3\xa9t\xc3\xa9")},
                  {"/x/Alpha", "/x/beta", "/x/\xc3\xa9t\xc3\xa9"}},
        OrderCase{"NameComparesPastALongSharedBeginning",
                  FileOrdering::name,
                  {file("/q/Quarterly summary Q10"), file("/q/Quarterly summary Q9"),
                   file("/q/quarterly summary Q9"), file("/q/Quarterly summary"),
                   file("/a/Quarterly summary Q10"), file("/q/Quarterly summary Q9 (copy)")},
                  {"/q/Quarterly summary", "/q/quarterly summary Q9", "/q/Quarterly summary Q9",
                   "/q/Quarterly summary Q9 (copy)", "/a/Quarterly summary Q10",
                   "/q/Quarterly summary Q10"}},
        OrderCase{"RecentIsNewestFirstThenPath",
                  FileOrdering::recent,
                  {file("/b", FileKind::other, 1, 5), file("/a", FileKind::other, 1, 5),
                   file("/c", FileKind::other, 1, 9)},
                  {"/c", "/a", "/b"}},
        OrderCase{"SizeIsLargestFirstThenPath",
                  FileOrdering::size,
                  {file("/b", FileKind::other, 7), file("/a", FileKind::other, 7),
                   file("/c", FileKind::other, 70)},
                  {"/c", "/a", "/b"}},
        OrderCase{"KindByRawValueThenCaseSensitiveName",
                  FileOrdering::kind,
                  {file("/v/a.mov", FileKind::video), file("/p/a.pdf", FileKind::pdf),
                   file("/o/alpha.txt", FileKind::other), file("/o/Zeta.txt", FileKind::other),
                   file("/d/a.doc", FileKind::application)},
                  {"/d/a.doc", "/o/Zeta.txt", "/o/alpha.txt", "/p/a.pdf", "/v/a.mov"}},
        OrderCase{"CanonicallyEqualPathsTieOnBytes",
                  FileOrdering::size,
                  {file("/cafe\xcc\x81"), file("/caf\xc3\xa9"), file("/cafz")},
                  {"/cafz", "/cafe\xcc\x81", "/caf\xc3\xa9"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(LibraryPresentationTest, GroupsByParentInPlainOrderAndTotalsFilesOnly) {
    const std::vector<FileRecord> source = {
        file("/a/b/c/deep.txt", FileKind::other, 5, 3),
        file("/a/b/two.txt", FileKind::other, 20, 2),
        file("/a/b/one.txt", FileKind::other, 10, 4),
        file("/a/b/c", FileKind::folder, 4096, 1),
        file("/top.txt", FileKind::other, -5, 0),
    };
    const auto presentation =
        LibraryPresentation::make(source, std::nullopt, "all", FileOrdering::recent);
    // 5 + 20 + 10 = 35: the folder's 4096 is left out, and the size of -5 counts as nothing rather
    // than being subtracted.
    EXPECT_EQ(presentation.totalBytes, 35);
    // Parents follow plain path order even though the files are ordered by date. "/a" is missing
    // because no listed record lies directly in it; its only child here, "/a/b", has no record of
    // its own.
    EXPECT_EQ(presentation.parentPaths, (std::vector<std::string>{"/", "/a/b", "/a/b/c"}));
    // Within a parent the chosen ordering holds, here the dates 4, 2 and 1. The folder "/a/b/c" is
    // listed among its parent's entries although its size is not in the total.
    EXPECT_EQ(paths(source, presentation.filesOf("/a/b")),
              (std::vector<std::string>{"/a/b/one.txt", "/a/b/two.txt", "/a/b/c"}));
    EXPECT_EQ(paths(source, presentation.filesOf("/a/b/c")),
              std::vector<std::string>{"/a/b/c/deep.txt"});
    // Asking for a parent that has no records gives an empty result, not an error.
    EXPECT_TRUE(presentation.filesOf("/nowhere").empty());
}

TEST(LibraryPresentationTest, TotalSaturatesInsteadOfOverflowing) {
    // One such size is still below the maximum, so the expected total can only come from adding
    // two and stopping at the limit. A plain signed addition would overflow, which is undefined
    // behaviour in C++.
    const auto huge = std::numeric_limits<std::int64_t>::max() - 1;
    const std::vector<FileRecord> source = {file("/a", FileKind::other, huge),
                                            file("/b", FileKind::other, huge)};
    EXPECT_EQ(LibraryPresentation::make(source, std::nullopt, "", FileOrdering::size).totalBytes,
              std::numeric_limits<std::int64_t>::max());
}

TEST(LibraryPresentationTest, EmptyResultHasNothing) {
    const auto presentation =
        LibraryPresentation::make(filterSource(), FileKind::code, "all", FileOrdering::recent);
    EXPECT_TRUE(presentation.files.empty());
    EXPECT_EQ(presentation.totalBytes, 0);
    EXPECT_TRUE(presentation.parentPaths.empty());
    EXPECT_TRUE(presentation.filesByParent.empty());
}

TEST(LibraryPresentationTest, StopsWhenCancelled) {
    std::vector<FileRecord> source;
    for (int index = 0; index < 1000; ++index)
        source.push_back(file("/f/" + std::to_string(index)));
    // The stop is requested before make is called, so the outcome does not depend on timing.
    // Cancellation is reported by throwing, so a caller never receives a partly filled
    // presentation.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(LibraryPresentation::make(source, std::nullopt, "all", FileOrdering::name,
                                           stop.get_token()),
                 Cancelled);
}

// Many records with ties in every key: equal dates, sizes and names in several folders, names
// and folders that differ only in composition, numbers in names, folders beside files.
std::vector<LibraryRecord> tiedRecords(std::size_t count) {
    // "/home/u/a-b" shares its beginning with "/home/u/a" but is not inside it, so a prefix test
    // without the closing slash would wrongly take it in. Because "-" sorts before "/", its paths
    // also come ahead of everything under "/home/u/a/".
    static const char* folders[] = {"/home/u/a",           "/home/u/a/b",
                                    "/home/u/caf\xc3\xa9", "/home/u/cafe\xcc\x81",
                                    "/home/u/a-b",         "/srv"};
    static const char* stems[] = {
        "file", "File", "\xc3\xa9t\xc3\xa9", "e\xcc\x81t\xc3\xa9", "Screenshot ", "zeta", "Alpha"};
    static const FileKind kinds[] = {FileKind::document, FileKind::pdf, FileKind::image,
                                     FileKind::folder, FileKind::other};
    // The fixed seed gives the same records on each run, so a failure can be reproduced.
    std::mt19937 random(3);
    std::vector<LibraryRecord> records;
    for (std::size_t index = 0; index < count; ++index) {
        LibraryRecord record;
        record.name = std::string(stems[random() % std::size(stems)]) +
                      std::to_string(random() % 12) + (random() % 2 ? ".txt" : "");
        // The numbered subfolder spreads the records over 40 children of each folder. Paths can
        // still repeat, because names are drawn from a small set, so the function may return fewer
        // records than count.
        record.path = std::string(folders[random() % std::size(folders)]) + "/" +
                      std::to_string(index % 40) + "/" + record.name;
        record.kind = kinds[random() % std::size(kinds)];
        // Gives -1, 99,999,999, 199,999,999 or 299,999,999: an invalid size, one just under the
        // limit of the "large" preset, and two above it. The cast to a signed type comes before
        // the subtraction so that zero becomes -1 instead of wrapping round.
        record.size = static_cast<std::int64_t>(random() % 4) * 100'000'000 - 1;
        record.modifiedAt = static_cast<double>(random() % 5);
        records.push_back(std::move(record));
    }
    // Paths are unique in a library.
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    // std::unique drops only neighbours that are equal, which is why the records were sorted by
    // path first.
    records.erase(std::unique(records.begin(), records.end(),
                              [](const auto& a, const auto& b) { return a.path == b.path; }),
                  records.end());
    // The sort by path served only to remove duplicates; callers get the records in library order.
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return inLibraryOrder(a, b); });
    return records;
}

// A snapshot reuses its orders and folders across presentations; every presentation of it must
// equal the one made from scratch, whatever was built before it.
TEST(LibraryPresentationTest, ASnapshotPresentsExactlyWhatAPresentationFromScratchDoes) {
    // Long enough for the name keys to be computed on several threads.
    std::vector<LibraryRecord> records = tiedRecords(20'000);
    // The list and the vector hold the same records in the same order. That is what allows the
    // positions of the two presentations to be compared directly below.
    const auto library = std::make_shared<const LibraryList>(records);
    // One snapshot serves all the loops, so later presentations meet whatever earlier ones left in
    // it. Built anew inside the loops, it would never be tested for reuse.
    const PresentedRecords snapshot(library);
    const std::vector<std::optional<FileKind>> kinds = {std::nullopt, FileKind::document,
                                                        FileKind::image};
    const std::vector<std::string> presets = {"all", "large", "screenshots", "folder:/home/u/a",
                                              "folder:/home/u/caf\xc3\xa9"};
    for (const FileOrdering ordering : kAllFileOrderings)
        for (const auto& kind : kinds)
            for (const std::string& preset : presets) {
                const auto expected = LibraryPresentation::make(records, kind, preset, ordering);
                const auto actual = LibraryPresentation::make(snapshot, kind, preset, ordering);
                const std::string where = std::string(title(ordering)) + " " + preset;
                // A wrong list of files ends the test at once, as the total and the groups derive
                // from the same selection. The other three checks carry on after a failure, so one
                // run can show all that differ.
                ASSERT_EQ(actual.files, expected.files) << where;
                EXPECT_EQ(actual.totalBytes, expected.totalBytes) << where;
                EXPECT_EQ(actual.parentPaths, expected.parentPaths) << where;
                EXPECT_EQ(actual.filesByParent, expected.filesByParent) << where;
            }
}

// The name order holds between every two neighbours: the names' whole collation keys, then the
// paths in plain character order. Names share long beginnings and end at every length, so the
// order must come from far past their first bytes.
TEST(LibraryPresentationTest, NameOrderFollowsWholeKeysThenPaths) {
    std::vector<LibraryRecord> records = tiedRecords(12'000);
    // The stems are almost beginnings of one another and differ in case, an accent or a trailing
    // space, so a comparison that stops after a fixed number of bytes would see many of them as
    // equal.
    static const char* stems[] = {"Quarterly summary of the accounts ", "quarterly summary of the",
                                  "Quarterly summary of the accounts",
                                  "Quarterly summary of th\xc3\xa9"};
    for (std::size_t index = 0; index < 3'000; ++index) {
        LibraryRecord record;
        // Every fifth record has the bare stem without a number, so some names end exactly where
        // others go on.
        record.name = std::string(stems[index % std::size(stems)]) +
                      (index % 5 ? std::to_string(index % 97) : std::string());
        // The running index makes each path unique, and tiedRecords uses no folder under
        // "/home/u/long". Without unique paths the strict comparison of paths below could not
        // hold.
        record.path = "/home/u/long/" + std::to_string(index % 7) + "/" + std::to_string(index) +
                      "/" + record.name;
        records.push_back(std::move(record));
    }
    const LibraryPresentation presentation =
        LibraryPresentation::make(records, std::nullopt, "all", FileOrdering::name);
    // Stops here on a wrong count, before files[0] is read, and makes sure that the walk over
    // neighbours covers as many entries as there are records.
    ASSERT_EQ(presentation.files.size(), records.size());
    const PresentationCollation collation;
    std::string previousKey = collation.standardKey(records[presentation.files[0]].name);
    for (std::size_t index = 1; index < presentation.files.size(); ++index) {
        const LibraryRecord& before = records[presentation.files[index - 1]];
        const LibraryRecord& after = records[presentation.files[index]];
        std::string key = collation.standardKey(after.name);
        // Equal keys are allowed because many records share a name. Keys are compared as plain
        // bytes, which is how ICU sort keys are meant to be compared.
        ASSERT_LE(previousKey, key) << before.path << " before " << after.path;
        if (previousKey == key) {
            // Each path has its own storage, so composing the second cannot overwrite the first
            // while both are being compared.
            std::string beforeStorage;
            std::string afterStorage;
            // The result must be strictly below zero: paths are unique, and the raw path passed
            // beside each composed form separates two that are equal once composed.
            ASSERT_LT(comparePlain(composedForOrder(before.path, beforeStorage), before.path,
                                   composedForOrder(after.path, afterStorage), after.path),
                      0)
                << before.path << " before " << after.path;
        }
        previousKey = std::move(key);
    }
}

TEST(LibraryPresentationTest, ACancelledSnapshotRunPresentsNothingAndTheSnapshotStaysUsable) {
    const auto library = std::make_shared<const LibraryList>(tiedRecords(3'000));
    const PresentedRecords snapshot(library);
    std::stop_source stop;
    stop.request_stop();
    // Each ordering is cancelled on the same snapshot, so that an order left half built by any of
    // them could show up in the run that follows.
    for (const FileOrdering ordering : kAllFileOrderings)
        EXPECT_THROW(LibraryPresentation::make(snapshot, std::nullopt, "screenshots", ordering,
                                               stop.get_token()),
                     Cancelled);
    // This run has no stop token and has to deliver every record. It is then compared with a
    // presentation of a plain copy, since a matching count alone would not reveal a wrong order.
    const auto fresh = LibraryPresentation::make(snapshot, std::nullopt, "all", FileOrdering::name);
    EXPECT_EQ(fresh.files.size(), library->size());
    std::vector<LibraryRecord> copy = library->toVector();
    EXPECT_EQ(fresh.files,
              LibraryPresentation::make(copy, std::nullopt, "all", FileOrdering::name).files);
}

TEST(LibraryPresentationTest, ParentOfAPath) {
    EXPECT_EQ(parentFolderOf("/a/b.txt"), "/a");
    EXPECT_EQ(parentFolderOf("/b.txt"), "/");
    // The prefix ends in a slash so that "/a/b2" does not match, and the root stays "/" rather
    // than becoming "//". A preset that names no folder gives no value at all, which is different
    // from an empty prefix that would match everything.
    EXPECT_EQ(presetFolderPrefix("folder:/a/b"), "/a/b/");
    EXPECT_EQ(presetFolderPrefix("folder:/"), "/");
    EXPECT_EQ(presetFolderPrefix("all"), std::nullopt);
}

} // namespace
} // namespace tamrel::test

namespace tamrel {
namespace {

// Names order without regard to case in every locale: under C.UTF-8 (ICU's "en_US_POSIX") and
// the plain C locale too, where ICU's own order would put every capital first.
TEST(PresentationCollationTest, NamesIgnoreCaseAtFirstInEveryLocale) {
    // ICU's default locale belongs to the whole process, so the current one is kept here to be set
    // again after the loop; otherwise later tests would run under the last locale tried.
    const icu::Locale saved = icu::Locale::getDefault();
    for (const char* name : {"en_US_POSIX", "c", "en_US", "de_DE", ""}) {
        // ICU calls do nothing when handed a status that already holds an error, so each round
        // starts with a fresh one.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
        ASSERT_TRUE(U_SUCCESS(status)) << name;
        // Created after the default locale is set, and anew in each round, so that its
        // construction takes place under the locale being tested.
        const PresentationCollation collation;
        // An order with capitals first would put "Banana.txt" ahead of "apple.txt". The second
        // pair checks numbers: compared digit by digit, the "1" of 10 would come before 2.
        EXPECT_LT(collation.standardKey("apple.txt"), collation.standardKey("Banana.txt")) << name;
        EXPECT_LT(collation.standardKey("Zebra 2.txt"), collation.standardKey("zebra 10.txt"))
            << name;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved, status);
}

} // namespace
} // namespace tamrel
