/*
 * Gives the process one thumbnail loader and turns its results into QImage objects. The loader is
 * built on first use with a renderer that asks the shared cache before the worker. One mutex
 * guards the loader pointer for both shared and setShared.
 */
#include "views/ThumbnailService.h"

#include "desktop/WorkerThumbnailRenderer.h"
#include "views/SharedThumbnailCache.h"

#include <mutex>

namespace tamrel {
namespace {

std::mutex sharedMutex;
std::shared_ptr<ThumbnailLoader> sharedLoader;

ThumbnailLoader::Renderer defaultRenderer() {
    auto cache = std::make_shared<SharedThumbnailCache>();
    ThumbnailLoader::Renderer worker = WorkerThumbnailRenderer::make();
    // Captured by value, so the cache lives as long as any copy of the renderer. Only the worker
    // receives the stop token.
    return [cache, worker](const FileThumbnailKey& key,
                           std::stop_token stop) -> ThumbnailLoader::RenderResult {
        if (auto cached = cache->find(key))
            return cached;
        return worker(key, stop);
    };
}

} // namespace

std::shared_ptr<ThumbnailLoader> ThumbnailService::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedLoader)
        sharedLoader = std::make_shared<ThumbnailLoader>(defaultRenderer());
    return sharedLoader;
}

void ThumbnailService::setShared(std::shared_ptr<ThumbnailLoader> loader) {
    std::lock_guard lock(sharedMutex);
    sharedLoader = std::move(loader);
}

QImage ThumbnailService::imageOf(const SharedThumbnail& thumbnail) {
    if (!thumbnail || !thumbnail->image)
        return {};
    const ThumbnailPixels& pixels = *thumbnail->image;
    // The image borrows the pixels and keeps the thumbnail alive while it exists.
    auto* keep = new SharedThumbnail(thumbnail);
    // The cleanup function runs when the last copy of the image is gone. The pixels are passed as
    // const data, so changing the image makes QImage copy them first.
    return QImage(
        pixels.rgba.data(), pixels.width, pixels.height,
        static_cast<qsizetype>(pixels.bytesPerRow()), QImage::Format_RGBA8888,
        [](void* info) { delete static_cast<SharedThumbnail*>(info); }, keep);
}

} // namespace tamrel
