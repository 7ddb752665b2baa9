#include "TestParserWorker.h"
#include "common/UniqueFd.h"
#include "index/ImageSignature.h"
#include "index/IntelligenceError.h"
#include "index/TextExtractor.h"
#include "platform/ParserInput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::TempDir;

std::string littleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A 1 × 1 bitmap's header at the start of a file ("BM") or inside an icon (without it).
std::string bitmapInfo(int heightFactor) {
    return littleEndian(40, 4) + littleEndian(1, 4) + littleEndian(heightFactor, 4) +
           littleEndian(1, 2) + littleEndian(24, 2) + littleEndian(0, 4) + littleEndian(4, 4) +
           std::string(16, '\0');
}

std::string bitmapFile() {
    return "BM" + littleEndian(58, 4) + littleEndian(0, 4) + littleEndian(54, 4) + bitmapInfo(1) +
           std::string("\xFF\xFF\xFF\0", 4);
}

std::string iconFile() {
    const std::string image =
        bitmapInfo(2) + std::string("\xFF\xFF\xFF\0", 4) + std::string(4, '\0');
    return std::string("\0\0\x01\0\x01\0", 6) + std::string("\x01\x01\0\0", 4) +
           littleEndian(1, 2) + littleEndian(24, 2) + littleEndian(image.size(), 4) +
           littleEndian(22, 4) + image;
}

struct Sample {
    const char* name;
    std::string bytes;
};

// Files of the formats the worker refuses.
std::vector<Sample> refusedSamples() {
    return {
        {"picture.bmp", bitmapFile()},
        {"favicon.ico", iconFile()},
        {"arrow.xbm", "#define arrow_width 8\n#define arrow_height 1\n"
                      "static unsigned char arrow_bits[] = { 0xff };\n"},
        {"dot.xpm", "/* XPM */\nstatic char *dot[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};\n"},
        {"page.djvu", std::string("AT&TFORM\0\0\0\x0C"
                                  "DJVUINFO\0\0\0\0",
                                  24)},
        {"logo.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                     "width=\"120\" height=\"40\"><rect width=\"120\" height=\"40\" "
                     "fill=\"white\"/><text x=\"4\" y=\"30\" font-size=\"28\">Hello</text></svg>"},
        {"bare.svg", "\xEF\xBB\xBF  <svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
    };
}

TEST(ImageSignatureTest, TellsTheFormatsTheWorkerRefusesFromTheFirstBytes) {
    for (const Sample& sample : refusedSamples())
        EXPECT_TRUE(isImageTheWorkerNeverDecodes(sample.bytes)) << sample.name;
    const struct {
        const char* name;
        std::string bytes;
    } decodedOrUnknown[] = {
        {"png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16)},
        {"jpeg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)},
        {"gif", "GIF89a\x01\0\x01\0"},
        {"tiff", std::string("II*\0\x08\0\0\0", 8)},
        {"webp", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16)},
        // A box-based file whose first box happens to be 256 bytes long.
        {"heif", std::string("\0\0\x01\0"
                             "ftypheic\0\0\0\0mif1heic",
                             24) +
                     std::string(8, '\0')},
        {"text", "BM is a text that begins like a bitmap"},
        {"short bitmap start", "BM"},
        {"html", "<!DOCTYPE html><html><body>no drawing</body></html>"},
        {"empty", ""},
    };
    for (const auto& sample : decodedOrUnknown)
        EXPECT_FALSE(isImageTheWorkerNeverDecodes(sample.bytes)) << sample.name;
}

// Such a file is answered without a worker, as a kind of picture Tamrel does not read: with no
// worker to start, the answer is still given (a started worker would fail with a worker error).
TEST(ImageSignatureTest, RefusedFormatsAreAnsweredWithoutAWorker) {
    TempDir dir;
    ParserWorkerOptions options;
    options.executable = dir / "no-such-worker";
    TextExtractor extractor(options);
    for (const Sample& sample : refusedSamples()) {
        const std::string path = dir.createFile(sample.name, sample.bytes);
        const ExtractedText text = extractor.extract(
            path, FileKind::image, static_cast<std::int64_t>(sample.bytes.size()));
        EXPECT_EQ(text.status, ContentStatus::imageUnsupported) << sample.name;
        EXPECT_TRUE(text.content.empty()) << sample.name;
    }
    // Anything else still goes to the worker.
    const std::string png = dir.createFile("real.png", std::string("\x89PNG\r\n\x1A\n", 8));
    EXPECT_THROW(extractor.extract(png, FileKind::image, 8), ParserWorkerError);
}

// The worker itself refuses every one of them, so answering without it changes no result.
TEST(ImageSignatureTest, TheWorkerRefusesEveryFormatAnsweredWithoutIt) {
    TempDir dir;
    TextExtractor extractor(test::testParserWorker());
    for (const Sample& sample : refusedSamples()) {
        const std::string path = dir.createFile(sample.name, sample.bytes);
        UniqueFd file = openForParserWorker(path);
        const worker::Response response =
            extractor.worker().run({"image-text", path, {}}, {}, file.get());
        EXPECT_TRUE(response.status == "invalid" || response.status == "unsupported")
            << sample.name << ": " << response.status << " " << response.payload;
    }
}

} // namespace
} // namespace tamrel
