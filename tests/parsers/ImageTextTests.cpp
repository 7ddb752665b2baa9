#include "common/Unicode.h"
#include "parsers/ParseFile.h"
#include "platform/TestImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::TempDir;
using test::writeTextImage;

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
    EXPECT_NE(result.text.find('\n'), std::string::npos) << result.text;
}

TEST(ImageTextTest, HonoursTheExifOrientation) {
    TempDir dir;
    const std::string path = dir / "turned.jpg";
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
    EXPECT_TRUE(result.decoded);
    EXPECT_EQ(result.text, "");
}

TEST(ImageTextTest, UndecodableFilesAreNotDecoded) {
    TempDir dir;
    EXPECT_FALSE(
        test::recognizeImageTextAt(dir.createFile("junk.png", "\x89PNG\r\n garbage")).decoded);
    EXPECT_FALSE(test::recognizeImageTextAt(dir / "missing.png").decoded);
}

} // namespace
} // namespace tamrel
