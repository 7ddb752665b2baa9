#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// The largest thumbnail side anyone asks for.
inline constexpr int kThumbnailMaxPixels = 640;

// A decoded thumbnail: RGBA, 8 bits per channel, not premultiplied, rows from the top with no
// padding (4 × width bytes per row).
struct ThumbnailPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    std::size_t bytesPerRow() const { return static_cast<std::size_t>(width) * 4; }
    bool operator==(const ThumbnailPixels&) const = default;
};

// The compact form the parser worker answers with, and back; nothing for malformed bytes or a
// side outside 1 … kThumbnailMaxPixels.
std::string encodeThumbnailPixels(const ThumbnailPixels& pixels);
std::optional<ThumbnailPixels> decodeThumbnailPixels(std::string_view bytes);

} // namespace tamrel
