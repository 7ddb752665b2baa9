#pragma once

#include "desktop/ThumbnailLoader.h"
#include "platform/ParserWorker.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tamrel {

// Renders thumbnails of images and PDFs in the parser worker, so a hostile file can at worst
// cost its own thumbnail: the worker's memory and processor limits hold, and a render that
// overruns its time limit is killed and becomes a failure marker. Other kinds of file get a
// failure marker without a render. The file is opened here without following a link or blocking
// and must be a regular file; the worker gets the open descriptor, never the path. Safe to call
// from several threads: each call borrows a worker of its own.
class WorkerThumbnailRenderer {
public:
    // A hostile file may hold a render slot this long at most.
    static constexpr double kRenderSeconds = 10;

    explicit WorkerThumbnailRenderer(ParserWorkerOptions options = defaultOptions());

    ThumbnailLoader::RenderResult render(const FileThumbnailKey& key, std::stop_token stop);

    // The renderer as the loader takes it; the object lives as long as the function.
    static ThumbnailLoader::Renderer make(ParserWorkerOptions options = defaultOptions());

    static ParserWorkerOptions defaultOptions();
    // Extensions (lower case) the worker can draw.
    static bool canRender(const std::string& path);

private:
    std::unique_ptr<ParserWorker> borrow();
    void giveBack(std::unique_ptr<ParserWorker> worker);

    ParserWorkerOptions options_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<ParserWorker>> idle_;
};

} // namespace tamrel
