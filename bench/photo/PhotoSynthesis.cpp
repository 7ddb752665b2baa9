#include "PhotoSynthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tamrel::bench {
namespace {

double uniform(std::mt19937& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

int uniformInt(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

constexpr double kMiddleGrey = 118;

const std::vector<std::string> kWords = {"Harbour", "Sunday", "Invoice", "Beach",  "Meeting",
                                         "Garden",  "2024",   "Tamrel",  "Bridge", "Concert"};

vips::VImage crop(const vips::VImage& image, double left, double top, double right, double bottom) {
    int x = static_cast<int>(std::round(image.width() * left));
    int y = static_cast<int>(std::round(image.height() * top));
    int w = image.width() - x - static_cast<int>(std::round(image.width() * right));
    int h = image.height() - y - static_cast<int>(std::round(image.height() * bottom));
    return image.extract_area(x, y, w, h);
}

vips::VImage brighter(const vips::VImage& image, double factor) {
    return image.linear(factor, 0).cast(VIPS_FORMAT_UCHAR);
}

vips::VImage shifted(const vips::VImage& image, int dx, int dy) {
    return image.embed(dx, dy, image.width(), image.height(),
                       vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
}

vips::VImage resized(const vips::VImage& image, double scale) {
    return image.resize(scale);
}

} // namespace

PhotoTheme randomTheme(std::mt19937& random) {
    PhotoTheme theme;
    for (int i = 0; i < 5; ++i)
        theme.colours.push_back(
            {uniform(random, 0, 255), uniform(random, 0, 255), uniform(random, 0, 255)});
    theme.angle = uniform(random, 0, 2 * std::numbers::pi);
    return theme;
}

vips::VImage synthesiseScene(const PhotoTheme& theme, std::mt19937& layout, int width, int height) {
    // Gradient background between the first two colours, along the theme's direction.
    vips::VImage xy = vips::VImage::xyz(width, height);
    double c = std::cos(theme.angle), s = std::sin(theme.angle);
    double corners[] = {0, c * width, s * height, c * width + s * height};
    double low = *std::min_element(std::begin(corners), std::end(corners));
    double high = *std::max_element(std::begin(corners), std::end(corners));
    vips::VImage t = (xy[0] * c + xy[1] * s - low) / (high - low);
    std::vector<double> from = theme.colours[0], span(3);
    for (int band = 0; band < 3; ++band)
        span[band] = theme.colours[1][band] - from[band];
    vips::VImage image = t.linear(span, from).cast(VIPS_FORMAT_UCHAR).copy_memory();
    image.get_image()->Type = VIPS_INTERPRETATION_sRGB;

    // Shapes in the theme's other colours, slightly varied.
    int shapes = uniformInt(layout, 5, 12);
    for (int i = 0; i < shapes; ++i) {
        std::vector<double> ink = theme.colours[static_cast<std::size_t>(uniformInt(layout, 2, 4))];
        for (double& value : ink)
            value = std::clamp(value + uniform(layout, -25, 25), 0.0, 255.0);
        int size = uniformInt(layout, width / 16, width / 4);
        int x = uniformInt(layout, 0, width - 1), y = uniformInt(layout, 0, height - 1);
        if (uniformInt(layout, 0, 1) == 0)
            image.draw_rect(ink, x - size / 2, y - size / 3, size, size * 2 / 3,
                            vips::VImage::option()->set("fill", true));
        else
            image.draw_circle(ink, x, y, size / 2, vips::VImage::option()->set("fill", true));
    }

    // A word of text, when fonts are available.
    try {
        vips::VImage word =
            vips::VImage::text(kWords[static_cast<std::size_t>(uniformInt(layout, 0, 9))].c_str(),
                               vips::VImage::option()->set("dpi", std::max(72, width / 6)));
        int x = uniformInt(layout, 0, std::max(0, width - word.width()));
        int y = uniformInt(layout, 0, std::max(0, height - word.height()));
        image.draw_mask(theme.colours[4], word, x, y);
    } catch (const vips::VError&) {
        vips_error_clear();
    }

    // Exposure: like a camera, aim the average at middle grey so that a scene is neither washed
    // out nor black before the edits are applied.
    image = image.linear(kMiddleGrey / std::max(1.0, image.avg()), 0.0);

    // Sensor noise.
    vips::VImage noise = vips::VImage::gaussnoise(
        width, height, vips::VImage::option()->set("sigma", 6.0)->set("mean", 0.0));
    image = (image + noise).cast(VIPS_FORMAT_UCHAR).copy_memory();
    image.get_image()->Type = VIPS_INTERPRETATION_sRGB;
    return image;
}

std::vector<std::uint8_t> encode(const vips::VImage& image, int quality) {
    void* buffer = nullptr;
    std::size_t size = 0;
    if (quality > 0)
        image.write_to_buffer(".jpg", &buffer, &size, vips::VImage::option()->set("Q", quality));
    else
        image.write_to_buffer(".png", &buffer, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer),
                                    static_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return bytes;
}

std::vector<PhotoEdit> nearDuplicates(const vips::VImage& image) {
    const int w = image.width();
    return {
        {"jpeg-q60", encode(image, 60)},
        {"png", encode(image, 0)},
        {"half-size", encode(resized(image, 0.5), 85)},
        {"third-size", encode(resized(image, 0.33), 80)},
        {"crop-5-centre", encode(crop(image, 0.025, 0.025, 0.025, 0.025), 85)},
        {"crop-5-left", encode(crop(image, 0.05, 0, 0, 0), 85)},
        {"crop-5-corner", encode(crop(image, 0.05, 0.05, 0, 0), 85)},
        {"brighter-10", encode(brighter(image, 1.1), 85)},
        {"darker-10", encode(brighter(image, 0.9), 85)},
        {"shift-1pct", encode(shifted(image, w / 100, w / 100), 85)},
        {"shift-3pct", encode(shifted(image, -3 * w / 100, 0), 85)},
        {"combined", encode(resized(brighter(crop(image, 0.03, 0.0, 0.0, 0.02), 1.08), 0.6), 75)},
    };
}

} // namespace tamrel::bench
