/*
 * Derives a cache key, a pixel side and a hash for thumbnails. Key string and hash draw on the
 * same four fields that equality compares, so a new field belongs in both.
 */
#include "desktop/FileThumbnailKey.h"

#include "platform/ThumbnailPixels.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tamrel {
namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;

} // namespace

std::string FileThumbnailKey::cacheKey() const {
    // The raw bits keep the full precision of the difference, without decimal rounding.
    const auto bits = std::bit_cast<std::uint64_t>(modifiedAt - kSecondsFrom1970To2001);
    return path + "|" + std::to_string(bits) + "|" + std::to_string(byteCount) + "|" +
           std::to_string(pixels);
}

int thumbnailPixels(double points, double scale) {
    const double wanted = std::ceil(points * scale);
    if (!(wanted >= 1)) // also NaN
        return 1;
    // Limiting comes before the cast, as converting an out-of-range double to int is undefined.
    return static_cast<int>(std::min<double>(wanted, kThumbnailMaxPixels));
}

} // namespace tamrel

std::size_t std::hash<tamrel::FileThumbnailKey>::operator()(
    const tamrel::FileThumbnailKey& key) const noexcept {
    std::size_t seed = std::hash<std::string>{}(key.path);
    auto combine = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    };
    combine(std::hash<double>{}(key.modifiedAt));
    combine(std::hash<std::int64_t>{}(key.byteCount));
    combine(std::hash<int>{}(key.pixels));
    return seed;
}
