/*
 * Checks the colour index chosen for a download source and the loading of source logos. The colour
 * test compares a table of ids with their expected indexes. The logo tests write images that are
 * half red and half blue into a temporary directory and read them back through the loaders, so the
 * size and the place of the red half show whether scaling and orientation came out right.
 */
#include "support/TempDir.h"
#include "views/DownloadSourceTint.h"
#include "views/SourceLogos.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

TEST(DownloadSourceTint, IsTheByteSumModuloSixOrTheAccent) {
    // The bytes of "all" add up to 313, which would give index 1, so its empty result shows that
    // the accent overrides the sum.
    const std::vector<std::pair<std::string, std::optional<int>>> table{
        {"gmail", 0},
        {"github", 1},
        {"whatsapp", 2},
        {"chatgpt", 3},
        {"slack", 4},
        {"canva", 5},
        {"x", 0},
        {"", 0},
        {"all", std::nullopt},
        {"unknown", std::nullopt},
        // Only the exact pseudo-source ids take the accent.
        {"All", 5},
        {"Other metadata", 5},
        // Bytes above 127 count as unsigned values: 0xC3 0xA9 is 195 + 169.
        {"\xC3\xA9", (195 + 169) % 6},
    };
    for (const auto& [id, index] : table)
        EXPECT_EQ(downloadSourceDecorativeIndex(id), index) << id;
}

// Writes a `size` image whose left half is red and right half blue.
QImage halves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

// A failed assertion returns from this helper only: the test is marked as failed, but its caller
// goes on to load the file.
void write(const QImage& image, const std::string& path, const char* format,
           QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone) {
    QImageWriter writer(QString::fromStdString(path), format);
    writer.setTransformation(transformation);
    ASSERT_TRUE(writer.write(image)) << path << ": " << writer.errorString().toStdString();
}

bool reddish(QColor colour) {
    // The margins leave room for the small colour shifts of lossy JPEG and WebP.
    return colour.red() > 200 && colour.blue() < 60;
}

struct SizeCase {
    const char* file;
    const char* format;
    QSize stored;
    QSize loaded;
};

class SourceLogoSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(SourceLogoSizes, AreReducedToAtMost128OnTheLongerSide) {
    const SizeCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir / c.file;
    write(halves(c.stored), path, c.format);
    const QImage logo = loadSourceLogo(QString::fromStdString(path));
    EXPECT_EQ(logo.size(), c.loaded);
    EXPECT_TRUE(reddish(logo.pixelColor(2, 2)));
}

// The shorter side keeps the proportion: 90 × 128 / 300 is 38.4, stored as 38. The 40 × 20 image
// shows that small logos are not enlarged.
INSTANTIATE_TEST_SUITE_P(Files, SourceLogoSizes,
                         testing::Values(SizeCase{"wide.png", "png", {512, 256}, {128, 64}},
                                         SizeCase{"tall.jpg", "jpg", {90, 300}, {38, 128}},
                                         SizeCase{"square.webp", "webp", {300, 300}, {128, 128}},
                                         SizeCase{"small.png", "png", {40, 20}, {40, 20}}));

TEST(SourceLogos, ApplyTheStoredOrientation) {
    test::TempDir dir;
    const std::string path = dir / "turned.jpg";
    // Stored 512 × 256, to be shown turned a quarter clockwise: red ends on top.
    write(halves({512, 256}), path, "jpg", QImageIOHandler::TransformationRotate90);
    const QImage logo = loadSourceLogo(QString::fromStdString(path));
    // Turned, the image is 256 × 512, then reduced by four. The two points checked below lie on
    // either side of the colour border at y = 64.
    ASSERT_EQ(logo.size(), QSize(64, 128));
    EXPECT_TRUE(reddish(logo.pixelColor(32, 10)));
    EXPECT_FALSE(reddish(logo.pixelColor(32, 118)));
}

TEST(SourceLogos, LeaveOutMissingAndBrokenFiles) {
    test::TempDir dir;
    write(halves({64, 64}), dir / "ChatGPT.png", "png");
    QFile broken(QString::fromStdString(dir / "Canva.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file begins as a JPEG does, so its name and first bytes fit and only decoding can fail.
    broken.write("\xFF\xD8\xFF not really a JPEG");
    broken.close();
    // Instagram.webp is missing.

    const auto logos = loadSourceLogos(QString::fromStdString(dir.path()));
    // Stops here on an empty result, since the next lines dereference its first entry.
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_EQ(logos.begin()->first, "chatgpt");
    EXPECT_EQ(logos.begin()->second.size(), QSize(64, 64));
    EXPECT_TRUE(loadSourceLogo(QString::fromStdString(dir / "nothing.png")).isNull());
}

} // namespace
} // namespace tamrel
