#pragma once

#include "platform/ThumbnailPixels.h"

#include <memory>

namespace tamrel {

// The result of rendering one thumbnail: its picture, or none when the file could not be drawn
// (a failure marker). Immutable and shared by everyone who asked for it.
struct LoadedThumbnail {
    std::shared_ptr<const ThumbnailPixels> image; // null: a failure marker
    double createdAt = 0;                         // monotonic seconds when it was made

    bool isFailure() const { return image == nullptr; }
    // What it costs the cache: the picture's bytes, 1 for a marker.
    std::size_t cost() const {
        return image ? image->bytesPerRow() * static_cast<std::size_t>(image->height) : 1;
    }
};

using SharedThumbnail = std::shared_ptr<const LoadedThumbnail>;

} // namespace tamrel
