/*
 * Runs a thumbnail renderer on real files in a temporary folder and checks which of three results
 * comes back. A picture is a filled pointer, a file that cannot be drawn is a null pointer inside
 * a filled optional, and a missing, linked or stopped one is an empty optional. Tests that expect
 * a picture go through a helper that merges the last two, so the others call the renderer
 * directly.
 */
#include "desktop/WorkerThumbnailRenderer.h"

#include "desktop/TestPng.h"
#include "platform/TestPdf.h"
#include "support/TempDir.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tamrel::test {
namespace {

// Time and size are zero and do not describe the file; pictures are expected all the same.
FileThumbnailKey keyFor(const std::string& path, int pixels) {
    return {path, 0, 0, pixels};
}

// The empty stop token can never request a stop. An empty result is recorded as a test failure and
// then returned as null, so callers need just one check.
std::shared_ptr<const ThumbnailPixels> rendered(WorkerThumbnailRenderer& renderer,
                                                const std::string& path, int pixels) {
    auto result = renderer.render(keyFor(path, pixels), {});
    EXPECT_TRUE(result.has_value()) << path;
    return result ? *result : nullptr;
}

TEST(WorkerThumbnailRendererTest, APngFitsTheSquareWithItsAspectKept) {
    TempDir dir;
    const std::string path = dir / "wide.png";
    writeTestPng(path, 400, 200);
    WorkerThumbnailRenderer renderer;
    auto pixels = rendered(renderer, path, 68);
    ASSERT_NE(pixels, nullptr);
    // The longer side sets the scale: 68 / 400 = 0.17, and 200 × 0.17 = 34.
    EXPECT_EQ(pixels->width, 68);
    EXPECT_EQ(pixels->height, 34);
    ASSERT_EQ(pixels->rgba.size(), 68u * 34 * 4);
    // Samples the middle row at columns 5 and 60, well away from the colour edge at column 34,
    // where scaling may blend red and blue. Rows follow each other without padding, four bytes a
    // pixel.
    const std::uint8_t* left = pixels->rgba.data() + (17 * 68 + 5) * 4;
    const std::uint8_t* right = pixels->rgba.data() + (17 * 68 + 60) * 4;
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_EQ(left[3], 255);
}

TEST(WorkerThumbnailRendererTest, APdfShowsItsFirstPageOnWhite) {
    TempDir dir;
    const std::string path = dir / "letter.pdf";
    std::ofstream(path, std::ios::binary) << makePdf({{"First page"}, {"Second page"}});
    WorkerThumbnailRenderer renderer;
    auto pixels = rendered(renderer, path, 68);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::max(pixels->width, pixels->height), 68);
    EXPECT_GT(pixels->width, 20);
    EXPECT_EQ(pixels->rgba[0], 255) << "the page's corner is white paper";
    EXPECT_EQ(pixels->rgba[3], 255);
}

struct FailureCase {
    const char* name;
    std::string file;
    std::string content;
};

class WorkerThumbnailFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(WorkerThumbnailFailureTest, GivesAFailureMarker) {
    TempDir dir;
    const std::string path = dir.createFile(GetParam().file, GetParam().content);
    WorkerThumbnailRenderer renderer;
    auto result = renderer.render(keyFor(path, 68), {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WorkerThumbnailFailureTest,
    testing::Values(FailureCase{"BrokenPng", "broken.png", "\x89PNG\r\n\x1a\nnot really"},
                    FailureCase{"BrokenPdf", "broken.pdf", "%PDF-1.4 nothing else"},
                    FailureCase{"TextFile", "notes.txt", "plain words"}),
    [](const testing::TestParamInfo<FailureCase>& testCase) {
        // Becomes part of the test's name, so it must be unique and made of letters, digits or
        // underscores.
        return std::string(testCase.param.name);
    });

TEST(WorkerThumbnailRendererTest, AMissingFileOrAStoppedRenderGivesNothing) {
    TempDir dir;
    WorkerThumbnailRenderer renderer;
    EXPECT_FALSE(renderer.render(keyFor(dir / "missing.png", 68), {}).has_value());
    const std::string path = dir / "a.png";
    // A valid picture, so the empty result must come from the stop and not from the file.
    writeTestPng(path, 10, 10);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(renderer.render(keyFor(path, 68), stop.get_token()).has_value());
}

TEST(WorkerThumbnailRendererTest, ASymbolicLinkIsNeverRendered) {
    TempDir dir;
    const std::string path = dir / "a.png";
    // The target would render by itself; the link alone is the reason for refusal.
    writeTestPng(path, 10, 10);
    const std::string link = dir.createSymlink("link.png", path);
    WorkerThumbnailRenderer renderer;
    EXPECT_FALSE(renderer.render(keyFor(link, 68), {}).has_value());
}

// The worker gets a descriptor this process opened: a pipe named like a picture is refused at
// once instead of holding a render slot until its time runs out.
TEST(WorkerThumbnailRendererTest, APipeNamedLikeAPictureIsRefusedAtOnce) {
    TempDir dir;
    const std::string path = dir / "pipe.png";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    WorkerThumbnailRenderer renderer;
    const auto start = std::chrono::steady_clock::now();
    auto result = renderer.render(keyFor(path, 68), {});
    // The time bound tells a prompt refusal from a render that merely ran out of time.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::duration<double>(WorkerThumbnailRenderer::kRenderSeconds / 2));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, nullptr);
}

} // namespace
} // namespace tamrel::test
