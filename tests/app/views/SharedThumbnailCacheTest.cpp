/*
 * Plants one thumbnail in a temporary cache root, looks it up through SharedThumbnailCache and
 * checks whether it is accepted and how it is scaled. The parameterised cases differ in folder,
 * stored size, recorded URI and recorded time, so each refusal has a single cause. A separate test
 * pins the file name to a known MD5, which the lookups cannot do because they take their names
 * from the same function.
 */
#include "views/SharedThumbnailCache.h"

#include "support/TempDir.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QUrl>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Writes a cache entry the way desktop programs do: a PNG with the URI and time as text keys.
void writeEntry(const QString& root, const char* folder, const QString& file, int side,
                const QString& uri, const QString& modified) {
    QDir().mkpath(root + "/" + folder);
    QImage image(side, side / 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    // The name always comes from the requested file, so an entry with a foreign URI is still found
    // and only its text can rule it out.
    QImageWriter writer(root + "/" + folder + "/" + SharedThumbnailCache::fileNameFor(file), "png");
    image.setText("Thumb::URI", uri);
    image.setText("Thumb::MTime", modified);
    ASSERT_TRUE(writer.write(image));
}

struct CacheCase {
    const char* name;
    const char* folder;
    int side;
    bool sameUri;
    QString modified;
    int pixels;
    bool found;
};

class SharedThumbnailCacheTest : public testing::TestWithParam<CacheCase> {};

TEST_P(SharedThumbnailCacheTest, UsesOnlyCurrentEntriesLargeEnough) {
    TempDir dir;
    const QString root = QString::fromStdString(dir.path());
    const QString file = "/home/user/Pictures/Beach day.jpg";
    const QString uri = GetParam().sameUri
                            ? QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded())
                            : QStringLiteral("file:///elsewhere.jpg");
    writeEntry(root, GetParam().folder, file, GetParam().side, uri, GetParam().modified);
    SharedThumbnailCache cache(root);
    // The entry records whole seconds: 1700000000 must match a file time of 1700000000.75, while
    // 1699999999 must not.
    auto pixels = cache.find({file.toStdString(), 1700000000.75, 10, GetParam().pixels});
    EXPECT_EQ(pixels != nullptr, GetParam().found);
    if (pixels) {
        // Entries are twice as wide as high, so a 128x64 entry asked for at 68 comes back as
        // 68x34.
        EXPECT_EQ(pixels->width, GetParam().pixels);
        EXPECT_EQ(pixels->height, GetParam().pixels / 2);
        EXPECT_EQ(pixels->rgba[1], 255) << "green";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SharedThumbnailCacheTest,
    testing::Values(CacheCase{"Current", "normal", 128, true, "1700000000", 68, true},
                    CacheCase{"LargerFolder", "large", 256, true, "1700000000", 200, true},
                    CacheCase{"TooSmall", "normal", 128, true, "1700000000", 200, false},
                    CacheCase{"Outdated", "normal", 128, true, "1699999999", 68, false},
                    CacheCase{"OtherFile", "normal", 128, false, "1700000000", 68, false}),
    [](const testing::TestParamInfo<CacheCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(SharedThumbnailCacheNameTest, IsTheMd5OfTheFileUri) {
    // md5("file:///home/jens/photos/me.png"), the example of the freedesktop.org specification.
    EXPECT_EQ(SharedThumbnailCache::fileNameFor("/home/jens/photos/me.png"),
              "c6ee772d9e49320e97ec29a7eb5b1697.png");
}

} // namespace
} // namespace tamrel::test
