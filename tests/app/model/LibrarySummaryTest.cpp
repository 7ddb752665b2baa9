#include "model/LibrarySummary.h"

#include "support/ModelHarness.h"

#include <gtest/gtest.h>
#include <limits>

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

} // namespace
} // namespace tamrel
