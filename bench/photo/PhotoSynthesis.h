#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <vips/vips8>

// Synthetic photographs for measuring the look-alike photo scanner: scenes made of a coloured
// gradient, shapes, a word of text and sensor-like noise, and the edits that turn one photo into a
// near-duplicate of itself.
namespace tamrel::bench {

// A palette and a light direction; scenes of one theme look alike without being the same picture.
struct PhotoTheme {
    std::vector<std::vector<double>> colours; // 5 RGB colours
    double angle = 0;                         // gradient direction
};

PhotoTheme randomTheme(std::mt19937& random);

// An 8-bit sRGB scene of `width` by `height` pixels in memory.
vips::VImage synthesiseScene(const PhotoTheme& theme, std::mt19937& layout, int width, int height);

// Encodes an image as JPEG (quality 1–100) or, with quality 0, as PNG.
std::vector<std::uint8_t> encode(const vips::VImage& image, int quality);

// One edit of a near-duplicate and its name.
struct PhotoEdit {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The near-duplicates of `image`: re-encoded, resized, cropped by up to 5 %, brighter and darker by
// 10 %, shifted by a few pixels, and a combination of these.
std::vector<PhotoEdit> nearDuplicates(const vips::VImage& image);

} // namespace tamrel::bench
