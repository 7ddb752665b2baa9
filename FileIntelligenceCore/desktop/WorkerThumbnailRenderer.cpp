/*
 * Draws a thumbnail by handing the opened file to a parser worker and turns the outcome into the
 * loader's three answers: a picture, a null picture for a file that cannot be drawn, or nothing
 * for a stopped render. The checks on availability, extension and opening come before a worker is
 * borrowed, so a refused file never occupies one. Idle workers wait in a list under the mutex, and
 * a new one is made only when that list is empty. The render itself runs outside the lock, so
 * renders can overlap.
 */
#include "desktop/WorkerThumbnailRenderer.h"

#include "common/Cancelled.h"
#include "common/Paths.h"
#include "common/Unicode.h"
#include "index/IndexingPolicy.h"
#include "platform/ParserInput.h"

#include <set>
#include <unistd.h>

namespace tamrel {

ParserWorkerOptions WorkerThumbnailRenderer::defaultOptions() {
    ParserWorkerOptions options;
    options.timeoutSeconds = kRenderSeconds;
    options.cpuSeconds = static_cast<unsigned>(kRenderSeconds);
    options.addressSpaceBytes = 2ull << 30;
    std::string beside = ParserWorker::defaultExecutablePath();
#ifdef TAMREL_PARSER_WORKER_PATH
    // The built-in path is a fallback for when nothing executable stands at the default one.
    if (::access(beside.c_str(), X_OK) != 0)
        beside = TAMREL_PARSER_WORKER_PATH;
#endif
    options.executable = beside;
    return options;
}

WorkerThumbnailRenderer::WorkerThumbnailRenderer(ParserWorkerOptions options)
    : options_(std::move(options)) {}

ThumbnailLoader::Renderer WorkerThumbnailRenderer::make(ParserWorkerOptions options) {
    auto renderer = std::make_shared<WorkerThumbnailRenderer>(std::move(options));
    // The function shares ownership of the renderer, so copies of it draw on the same idle
    // workers.
    return [renderer](const FileThumbnailKey& key, std::stop_token stop) {
        return renderer->render(key, stop);
    };
}

bool WorkerThumbnailRenderer::canRender(const std::string& path) {
    static const std::set<std::string> extensions = {"pdf", "png",  "jpg",  "jpeg", "gif",  "webp",
                                                     "tif", "tiff", "heic", "heif", "avif", "bmp"};
    // Only the name decides: "Scan.PDF" gives "pdf" and passes, whatever the file holds.
    return extensions.contains(unicode::lowercased(paths::extension(path)));
}

std::unique_ptr<ParserWorker> WorkerThumbnailRenderer::borrow() {
    std::lock_guard lock(mutex_);
    if (idle_.empty())
        return std::make_unique<ParserWorker>(options_);
    auto worker = std::move(idle_.back());
    idle_.pop_back();
    return worker;
}

void WorkerThumbnailRenderer::giveBack(std::unique_ptr<ParserWorker> worker) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(worker));
}

ThumbnailLoader::RenderResult WorkerThumbnailRenderer::render(const FileThumbnailKey& key,
                                                              std::stop_token stop) {
    // Answering nothing, unlike the null picture below, does not mark the file as one that cannot
    // be drawn.
    if (stop.stop_requested() || !IndexingPolicy::isAvailableLocally(key.path))
        return std::nullopt;
    if (!canRender(key.path))
        return std::shared_ptr<const ThumbnailPixels>();
    UniqueFd file;
    try {
        file = openForParserWorker(key.path);
    } catch (const std::exception&) {
        // Gone, or swapped for a link, a pipe or a device since it was listed.
        return std::shared_ptr<const ThumbnailPixels>();
    }
    std::unique_ptr<ParserWorker> worker = borrow();
    try {
        worker::Response response = worker->run(
            {"thumbnail", key.path, {{"pixels", std::to_string(key.pixels)}}}, stop, file.get());
        giveBack(std::move(worker));
        if (response.status == "image")
            if (auto pixels = decodeThumbnailPixels(response.payload))
                return std::make_shared<const ThumbnailPixels>(std::move(*pixels));
        // Any other status, or a payload that does not decode, counts as a file that cannot be
        // drawn.
        return std::shared_ptr<const ThumbnailPixels>();
    } catch (const Cancelled&) {
        giveBack(std::move(worker));
        return std::nullopt;
    } catch (const std::exception&) {
        // Crashed, overran its time or could not start: the worker restarts for the next file.
        giveBack(std::move(worker));
        return std::shared_ptr<const ThumbnailPixels>();
    }
}

} // namespace tamrel
