#pragma once

#include "desktop/ThumbnailLoader.h"

#include <QImage>
#include <memory>

namespace tamrel {

// The application's one thumbnail loader: the shared desktop cache first, else a render in the
// parser worker.
class ThumbnailService {
public:
    static std::shared_ptr<ThumbnailLoader> shared();
    // Replaces the shared loader (tests); null brings back the default on next use.
    static void setShared(std::shared_ptr<ThumbnailLoader> loader);

    // The picture as an image that shares the thumbnail's pixels.
    static QImage imageOf(const SharedThumbnail& thumbnail);
};

} // namespace tamrel
