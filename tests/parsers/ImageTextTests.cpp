/*
 * Draws words into picture files and checks that text recognition finds them again, keeps lines
 * and columns apart, and copes with transparency and rotation. A picture is written with
 * writeTextImage or composed directly with libvips, which initVipsForTests() has to start first,
 * and is then read back by path through recognizeImageTextAt. The result has two parts: whether
 * the file could be decoded, and the text, which may be empty for a decoded picture.
 */
#include "common/Unicode.h"
#include "parsers/ParseFile.h"
#include "platform/TestImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::TempDir;
using test::writeTextImage;

// Both sides are lowercased, so a wrongly recognised letter case does not fail a test.
bool contains(const std::string& text, const std::string& word) {
    return unicode::lowercased(text).find(unicode::lowercased(word)) != std::string::npos;
}

TEST(ImageTextTest, RecognisesPrintedWordsLineByLine) {
    TempDir dir;
    const std::string path = dir / "words.png";
    writeTextImage(path, "Invoice number 4711\nPayment due Friday");
    ImageText result = test::recognizeImageTextAt(path);
    ASSERT_TRUE(result.decoded);
    EXPECT_TRUE(contains(result.text, "Invoice")) << result.text;
    EXPECT_TRUE(contains(result.text, "Friday")) << result.text;
    // The picture has two lines, so the text must hold at least one line feed between them.
    EXPECT_NE(result.text.find('\n'), std::string::npos) << result.text;
}

// Two columns of words side by side whose lines do not line up, as in a chart's labels or a
// screenshot's panels, are two blocks of text: each recognised line holds the words of one column
// only, never a line joined across the gap.
TEST(ImageTextTest, ReadsColumnsSideBySideAsSeparateLines) {
    TempDir dir;
    const std::string path = dir / "columns.png";
    test::initVipsForTests();
    // The result is a mask with bright letters on a zero background, which is why the page is
    // inverted further down.
    const auto column = [](const char* words) {
        return vips::VImage::text(
            words, vips::VImage::option()->set("font", "DejaVu Sans 28")->set("dpi", 150));
    };
    const vips::VImage left = column("Harbour\nLighthouse\nSeagull");
    vips::VImage right = column("Tuesday\nNovember\nMidnight");
    // Moves the right column down by 40 pixels on a canvas that is 40 taller, so nothing is cut
    // off at the bottom.
    right = right.embed(0, 40, right.width(), right.height() + 40); // lines fall between
    // Leaves 300 pixels between the columns. The shifted right one can be taller, and expand keeps
    // its full height.
    vips::VImage mask = left.join(right, VIPS_DIRECTION_HORIZONTAL,
                                  vips::VImage::option()->set("shim", 300)->set("expand", true));
    // Subtracting from 255 gives dark letters on white, and embed adds a white margin of 40 pixels
    // on each side.
    vips::VImage page = (255 - mask)
                            .embed(40, 40, mask.width() + 80, mask.height() + 80,
                                   vips::VImage::option()->set("extend", "white"));
    // The subtraction leaves floating-point pixels, so they are turned back into bytes before
    // writing.
    page.cast(VIPS_FORMAT_UCHAR).write_to_file(path.c_str());

    ImageText result = test::recognizeImageTextAt(path);
    ASSERT_TRUE(result.decoded);
    for (const char* word : {"Harbour", "Lighthouse", "Seagull", "Tuesday", "November", "Midnight"})
        EXPECT_TRUE(contains(result.text, word)) << word << " in:\n" << result.text;
    // Goes through the text line by line. For "ab\ncd" the lines start at 0 and 3, then start
    // becomes 6, past the size of 5, and the loop ends. A last line without a line feed is checked
    // too.
    std::size_t start = 0;
    while (start <= result.text.size()) {
        std::size_t end = result.text.find('\n', start);
        if (end == std::string::npos)
            end = result.text.size();
        const std::string line = result.text.substr(start, end - start);
        const bool leftWords =
            contains(line, "Harbour") || contains(line, "Lighthouse") || contains(line, "Seagull");
        const bool rightWords =
            contains(line, "Tuesday") || contains(line, "November") || contains(line, "Midnight");
        EXPECT_FALSE(leftWords && rightWords) << "line joined across columns: " << line;
        start = end + 1;
    }
}

// Dark words drawn on a transparent picture whose hidden colour is black as well: read on their
// own pixels the words would vanish into the black, so the picture is laid on white first.
TEST(ImageTextTest, ReadsWordsDrawnOnTransparency) {
    TempDir dir;
    const std::string path = dir / "transparent.png";
    test::initVipsForTests();
    const vips::VImage mask =
        vips::VImage::text("Transparent invoice",
                           vips::VImage::option()->set("font", "DejaVu Sans 28")->set("dpi", 150));
    // The letters become the opaque part, and the margin around them is fully transparent.
    const vips::VImage alpha = mask.embed(40, 40, mask.width() + 80, mask.height() + 80);
    const vips::VImage black =
        vips::VImage::black(alpha.width(), alpha.height(), vips::VImage::option()->set("bands", 3));
    vips::VImage picture = black.bandjoin(alpha).cast(VIPS_FORMAT_UCHAR);
    // Marks the four bands as sRGB, so that the fourth is taken as alpha and not as another
    // colour.
    picture = picture.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    picture.write_to_file(path.c_str());

    ImageText result = test::recognizeImageTextAt(path);
    ASSERT_TRUE(result.decoded);
    EXPECT_TRUE(contains(result.text, "invoice")) << result.text;
}

TEST(ImageTextTest, HonoursTheExifOrientation) {
    TempDir dir;
    const std::string path = dir / "turned.jpg";
    // Orientation 6 asks for a quarter turn clockwise when shown. If it were ignored, the words
    // would lie on their side.
    writeTextImage(path, "Harbour timetable", 6);
    ImageText result = test::recognizeImageTextAt(path);
    ASSERT_TRUE(result.decoded);
    EXPECT_TRUE(contains(result.text, "timetable")) << result.text;
}

TEST(ImageTextTest, BlankImageHasNoText) {
    TempDir dir;
    const std::string path = dir / "blank.png";
    test::initVipsForTests();
    vips::VImage::black(300, 200).invert().cast(VIPS_FORMAT_UCHAR).write_to_file(path.c_str());
    ImageText result = test::recognizeImageTextAt(path);
    // A white picture counts as decoded with empty text, unlike the files in the next test.
    EXPECT_TRUE(result.decoded);
    EXPECT_EQ(result.text, "");
}

TEST(ImageTextTest, UndecodableFilesAreNotDecoded) {
    TempDir dir;
    EXPECT_FALSE(
        test::recognizeImageTextAt(dir.createFile("junk.png", "\x89PNG\r\n garbage")).decoded);
    // Opening a missing file gives the descriptor -1, which must count as undecodable and not
    // raise an exception.
    EXPECT_FALSE(test::recognizeImageTextAt(dir / "missing.png").decoded);
}

} // namespace
} // namespace tamrel
