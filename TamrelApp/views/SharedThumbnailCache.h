#pragma once

#include "desktop/FileThumbnailKey.h"
#include "platform/ThumbnailPixels.h"

#include <QString>
#include <memory>

namespace tamrel {

// Reads the thumbnails other desktop programs keep in the shared freedesktop.org cache
// ($XDG_CACHE_HOME/thumbnails/{normal,large,x-large,xx-large}/<MD5 of the file URI>.png). Only
// read, never written. A picture counts only when it records the same URI and the file's
// modification time in whole seconds, and is at least as large as asked for.
class SharedThumbnailCache {
public:
    explicit SharedThumbnailCache(QString root = defaultRoot());

    // The picture scaled down to fit the key's square; null when the cache has none that fits.
    std::shared_ptr<const ThumbnailPixels> find(const FileThumbnailKey& key) const;

    static QString defaultRoot();
    // The cache's file name for a file: MD5 of its file URI, in hexadecimal, with ".png".
    static QString fileNameFor(const QString& path);

private:
    QString root_;
};

} // namespace tamrel
