#pragma once

#include "platform/ParserWorkerProtocol.h"
#include "platform/ThumbnailPixels.h"

#include <charconv>
#include <optional>

namespace tamrel::worker {

// The side of the square a "thumbnail" request's picture must fit: its parameter "pixels", a
// plain decimal from 1 to kThumbnailMaxPixels; nothing when missing or out of range.
inline std::optional<int> requestedThumbnailSide(const Request& request) {
    auto found = request.parameters.find("pixels");
    if (found == request.parameters.end())
        return std::nullopt;
    const std::string& text = found->second;
    int side = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    if (error != std::errc{} || end != text.data() + text.size() || side < 1 ||
        side > kThumbnailMaxPixels)
        return std::nullopt;
    return side;
}

// The answer to "thumbnail": status "image" with the encoded ThumbnailPixels that
// `decode(file, side)` draws, or "invalid" when the request or the file gives no picture.
template <typename Decode>
Response thumbnailResponse(const Request& request, int file, Decode decode) {
    const std::optional<int> side = requestedThumbnailSide(request);
    if (file < 0 || !side)
        return {"invalid", {}};
    std::optional<ThumbnailPixels> pixels = decode(file, *side);
    if (!pixels)
        return {"invalid", {}};
    return {"image", encodeThumbnailPixels(*pixels)};
}

} // namespace tamrel::worker
