#include "model/LibrarySummary.h"

#include "index/LibraryList.h"
#include "support/ModelHarness.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace tamrel {
namespace {

using test::record;

FileRecord sized(const std::string& name, FileKind kind, std::int64_t size) {
    auto file = record("/r", name);
    file.kind = kind;
    file.size = size;
    return file;
}

TEST(LibrarySummary, EmptyListIsTheEmptySummary) {
    EXPECT_EQ(LibrarySummary::make({}), LibrarySummary::empty());
}

TEST(LibrarySummary, CountsSizesAndCategories) {
    const auto max = std::numeric_limits<std::int64_t>::max();
    auto summary = LibrarySummary::make({
        sized("big.bin", FileKind::other, 100'000'000),
        sized("almost.bin", FileKind::other, 99'999'999),
        sized("folder", FileKind::folder, 500'000'000),
        sized("doc.pdf", FileKind::pdf, 1),
        sized("neg.txt", FileKind::document, -7),
        sized("Screen Shot 2021-03-04.png", FileKind::image, max),
        sized("SCREENSHOT.jpg", FileKind::image, 5),
        sized("screenshot.pdf", FileKind::pdf, 0),
    });
    EXPECT_EQ(summary.itemCount, 8);
    EXPECT_EQ(summary.largeFileCount, 2); // 100,000,000 and the maximum, not the folder
    EXPECT_EQ(summary.totalBytes, max);   // saturates
    EXPECT_EQ(summary.screenshotCount, 2);
    EXPECT_FALSE(summary.categories.contains(FileKind::pdf));
    EXPECT_EQ(summary.categories.at(FileKind::document).count, 3);
    EXPECT_EQ(summary.categories.at(FileKind::document).bytes, 1);
    EXPECT_EQ(summary.categories.at(FileKind::folder).count, 1);
    for (const auto& recent : summary.recentFiles)
        EXPECT_NE(recent.kind, FileKind::folder);
}

TEST(LibrarySummary, KeepsTheEightLargestSources) {
    std::vector<FileRecord> files;
    for (int source = 0; source < 9; ++source)
        for (int copy = 0; copy <= (source == 8 ? 0 : 1); ++copy) {
            auto file = record("/r", "f" + std::to_string(source) + "_" + std::to_string(copy));
            file.sourceURL = "https://host" + std::to_string(source) + ".example/file";
            files.push_back(file);
        }
    auto other = record("/r", "ftp");
    other.sourceURL = "ftp://example.com/x";
    files.push_back(other);
    auto summary = LibrarySummary::make(files);
    EXPECT_EQ(summary.sourceCount, 10);
    ASSERT_EQ(summary.sources.size(), 8u);
    EXPECT_EQ(summary.sources.front().count, 2);
    for (const auto& source : summary.sources)
        EXPECT_NE(source.host, "Other metadata"); // one file, sorts after the two-file hosts
}

TEST(LibrarySummary, RecentFilesBreakTiesByPath) {
    auto b = record("/r", "b", 5);
    auto a = record("/r", "a", 5);
    auto summary = LibrarySummary::make({b, a});
    ASSERT_EQ(summary.recentFiles.size(), 2u);
    EXPECT_EQ(summary.recentFiles[0].name, "a");
}

// A large list is summarised in slices on several threads; the result is exactly the one pass's:
// sums that saturate in one slice, previews and short lists won by records of later slices,
// sources first seen in different slices, ties of date settled by path.
TEST(LibrarySummary, ALargeListSummarisesAsOnePassDoes) {
    const auto max = std::numeric_limits<std::int64_t>::max();
    std::mt19937 random(3);
    const FileKind kinds[] = {FileKind::document, FileKind::pdf, FileKind::image, FileKind::folder,
                              FileKind::archive};
    std::vector<LibraryRecord> records;
    const int count = 300'000;
    for (int i = 0; i < count; ++i) {
        LibraryRecord each;
        each.path = "/r/f" + std::to_string(i);
        each.name =
            i % 7 == 0 ? "Screenshot " + std::to_string(i) + ".png" : "f" + std::to_string(i);
        each.kind = kinds[random() % std::size(kinds)];
        each.size = static_cast<std::int64_t>(random() % 200'000'000) - 1000;
        each.modifiedAt = static_cast<Date>(count - i) / 4; // library order, runs of one date
        each.indexedAt = static_cast<Date>(random() % 50);
        each.textLength = i % 3;
        if (i % 5 == 0)
            each.setExtras("https://host" + std::to_string(random() % 12) + ".example/f",
                           std::nullopt, std::nullopt);
        records.push_back(std::move(each));
    }
    // The last slice holds the newest index dates, an image saturating the total and the
    // archive bytes, and a source no earlier record came from.
    records[count - 3].indexedAt = 100;
    records[count - 3].kind = FileKind::document;
    records[count - 2].size = max;
    records[count - 2].kind = FileKind::archive;
    records[count - 1].setExtras("https://late.example/f", std::nullopt, std::nullopt);
    // Only a late record is a preview of its category.
    records[count - 1].kind = FileKind::audio;

    const LibraryList list(records);
    const LibrarySummary sliced = LibrarySummary::of(list);
    const LibrarySummary onePass = LibrarySummary::of(records);
    EXPECT_EQ(sliced, onePass);
    EXPECT_EQ(sliced.itemCount, count);
    EXPECT_EQ(sliced.totalBytes, max);
    EXPECT_EQ(sliced.categories.at(FileKind::archive).bytes, max);
    EXPECT_EQ(sliced.recentFiles.front().path, records[count - 3].path);
    EXPECT_EQ(sliced.categories.at(FileKind::audio).previews.size(), 1u);
    EXPECT_EQ(sliced.sourceCount, 13);
}

} // namespace
} // namespace tamrel
