#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tamrel {

// One thumbnail of one version of one file at one square pixel size. A changed file (new
// modification time or size) gets a new key and a new thumbnail.
struct FileThumbnailKey {
    std::string path;
    double modifiedAt = 0;      // seconds since 1970, as indexed; compared exactly
    std::int64_t byteCount = 0; // the file's size as indexed
    int pixels = 0;             // side of the square in device pixels, 1 … 640

    bool operator==(const FileThumbnailKey&) const = default;

    // "<path>|<bits of the modification time counted from 2001-01-01 as a double>|<bytes>|
    // <pixels>", the key of the cache. The path is not escaped.
    std::string cacheKey() const;
};

// The pixel side a view of `points` on a screen of `scale` asks for: rounded up, 1 … 640.
int thumbnailPixels(double points, double scale);

} // namespace tamrel

template <> struct std::hash<tamrel::FileThumbnailKey> {
    std::size_t operator()(const tamrel::FileThumbnailKey& key) const noexcept;
};
