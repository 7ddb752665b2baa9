/*
 * Makes pictures in memory with libvips, encodes them as PNG or JPEG and checks what decodePhoto
 * makes of them: thumbnail size, pixel limits, orientation and the small pixel sets for hash and
 * descriptor. Bytes that cannot be decoded give an empty result. The last test sends a raster
 * through its wire form and back. libvips has to be started before the first picture, which the
 * fixture does once for the suite.
 */
#include "parsers/PhotoDecoder.h"
#include "parsers/VipsRuntime.h"

#include <gtest/gtest.h>
#include <vips/vips8>

using namespace tamrel;

namespace {

// The suffix, such as ".png", chooses the format. libvips allocates the buffer and leaves it to
// the caller, so the bytes are copied and the buffer is released with g_free.
std::vector<std::uint8_t> encoded(const vips::VImage& image, const char* suffix) {
    void* buffer = nullptr;
    std::size_t size = 0;
    image.write_to_buffer(suffix, &buffer, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer),
                                    static_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return bytes;
}

vips::VImage grey(int width, int height, double value = 90) {
    // Adding a number gives floating-point pixels, hence the cast back to bytes.
    return (vips::VImage::black(width, height) + value).cast(VIPS_FORMAT_UCHAR);
}

class PhotoDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(startVipsForUntrustedInput()); }
};

} // namespace

TEST_F(PhotoDecoderTest, ThumbnailFitsInsideTheLimitAndIsNeverEnlarged) {
    struct Case {
        int width, height;
        int thumbnailWidth, thumbnailHeight;
    };
    // The longer side is brought down to 768: 2000 × 1000 is scaled by 0.384 to 768 × 384.
    // Pictures already within that keep their size.
    const std::vector<Case> cases = {
        {2000, 1000, 768, 384}, {1000, 2000, 384, 768}, {300, 200, 300, 200}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        auto raster = decodePhoto(encoded(grey(c.width, c.height), ".png"));
        ASSERT_TRUE(raster) << c.width << "x" << c.height;
        EXPECT_EQ(raster->width, c.thumbnailWidth);
        EXPECT_EQ(raster->height, c.thumbnailHeight);
        // The descriptor input has a fixed side and three bytes per pixel whatever the picture's
        // size, even for 1 × 1.
        EXPECT_EQ(raster->descriptorPixels.size(),
                  std::size_t{kPhotoDescriptorSide} * kPhotoDescriptorSide * 3);
    }
}

TEST_F(PhotoDecoderTest, PixelLimitsAreCheckedBeforeDecoding) {
    struct Case {
        int width, height;
        bool decoded;
    };
    // Two limits apply: 30,000 pixels a side, and 100,000,000 in total. 10,000 × 10,000 meets the
    // second exactly, and one more column goes over it while both sides are still allowed.
    const std::vector<Case> cases = {{30'000, 1, true},
                                     {30'001, 1, false},
                                     {1, 30'001, false},
                                     {10'000, 10'000, true},
                                     {10'001, 10'000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(decodePhoto(encoded(grey(c.width, c.height, 0), ".png")).has_value(), c.decoded)
            << c.width << "x" << c.height;
}

TEST_F(PhotoDecoderTest, OrientationIsApplied) {
    vips::VImage landscape = grey(200, 100).copy();
    landscape.set("orientation", 6); // stored landscape, shown portrait
    auto raster = decodePhoto(encoded(landscape, ".jpg"));
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->width, 100);
    EXPECT_EQ(raster->height, 200);
}

TEST_F(PhotoDecoderTest, HashPixelsAreTheImageStretchedToNineByEight) {
    // Left half white, right half black: each row is bright, then dark.
    vips::VImage image = grey(90, 40, 0).insert(grey(45, 40, 255), 0, 0);
    auto raster = decodePhoto(encoded(image, ".png"));
    ASSERT_TRUE(raster);
    for (int row = 0; row < 8; ++row) {
        // Rows are nine pixels wide, so row 1 runs from index 9 to 17. Only the outer columns are
        // checked, with some room, because stretching blends the pixels near the middle edge.
        EXPECT_GT(raster->hashPixels[9 * row], 200) << row;
        EXPECT_LT(raster->hashPixels[9 * row + 8], 50) << row;
    }
}

TEST_F(PhotoDecoderTest, RefusesWhatIsNotAnImage) {
    const std::string text = "not an image at all";
    EXPECT_FALSE(
        decodePhoto(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    EXPECT_FALSE(decodePhoto({}));
    auto headerOnly = encoded(grey(300, 300), ".jpg");
    // Forty bytes keep the start of a real JPEG but not its picture, so a valid beginning alone is
    // not enough.
    headerOnly.resize(40);
    EXPECT_FALSE(decodePhoto(headerOnly));
}

TEST_F(PhotoDecoderTest, RasterSurvivesItsWireForm) {
    auto raster = decodePhoto(encoded(grey(64, 32), ".png"));
    ASSERT_TRUE(raster);
    EXPECT_EQ(decodePhotoRaster(encodePhotoRaster(*raster)), raster);
    std::string wire = encodePhotoRaster(*raster);
    // A wire form that is one byte short must be refused and not filled up.
    EXPECT_FALSE(decodePhotoRaster(wire.substr(0, wire.size() - 1)));
    EXPECT_FALSE(decodePhotoRaster(""));
}
