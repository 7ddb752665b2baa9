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

} // namespace tamrel::worker
