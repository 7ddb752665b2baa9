#pragma once

#include "desktop/FileThumbnailKey.h"
#include "desktop/LoadedThumbnail.h"
#include "desktop/ThumbnailCache.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tamrel {

struct ThumbnailLoaderOptions {
    int concurrencyLimit = 2;
    std::size_t countLimit = 400;
    std::size_t costLimit = 64u << 20;
    double failureMemorySeconds = 30.0;
    std::function<double()> uptime;                      // default: a monotonic clock
    std::function<bool(const std::string&)> isLocalFile; // default: the indexing policy
};

// Makes the small pictures the file views show in place of a file's kind symbol. Keeps results
// in a bounded memory cache, lets any number of requests for one thumbnail share one render,
// runs at most two renders at a time in the order thumbnails were first asked for, lets each
// waiting request be cancelled on its own, and remembers a failed render for 30 seconds. Files
// that are not available locally are never rendered. Safe to use from any thread.
class ThumbnailLoader {
public:
    // A render's answer: a picture, a null picture when the file cannot be drawn, or nothing
    // when the render was stopped (or the file was not there to draw).
    using RenderResult = std::optional<std::shared_ptr<const ThumbnailPixels>>;
    // Runs on the loader's render threads, two at a time; must stop soon after `stop` is asked.
    using Renderer = std::function<RenderResult(const FileThumbnailKey&, std::stop_token stop)>;
    // Receives a request's answer exactly once, on any thread (also inside the call that made
    // the request): null for "nothing to show now".
    using Completion = std::function<void(SharedThumbnail)>;

    using Options = ThumbnailLoaderOptions;

    // Identifies one request for cancel().
    struct Ticket {
        FileThumbnailKey key;
        std::uint64_t token = 0;
    };

    explicit ThumbnailLoader(Renderer renderer, Options options = {});
    // Stops every render and answers every request still waiting with nothing.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // The cached answer for `key` without rendering: a picture, a failure marker younger than the
    // failure memory, or null. Drops the entry of a file no longer available locally.
    SharedThumbnail cachedImage(const FileThumbnailKey& key);

    // Asks for the thumbnail; `completion` receives it (or null when cancelled, the file is not
    // available locally, or the render was stopped).
    Ticket image(const FileThumbnailKey& key, Completion completion);

    // Answers the request with null at once. The render goes on for other requests of its key;
    // one that has lost every request is stopped and its result dropped.
    void cancel(const Ticket& ticket);

    // For tests: renders in flight and keys waiting for a render slot.
    int runningCount() const;
    std::size_t pendingCount() const;

private:
    struct Job {
        std::map<std::uint64_t, Completion> waiters;
        bool rendering = false;
        std::stop_source stop;
        // Requests that came while a render that had lost all its waiters wound down: they
        // start afresh once it has ended (they never join a cancelled render).
        std::map<std::uint64_t, Completion> afterWindDown;
    };

    void submit(const FileThumbnailKey& key, std::uint64_t token, Completion completion);
    void renderLoop(std::stop_token stop);
    void finish(std::unique_lock<std::mutex>& lock, const FileThumbnailKey& key,
                RenderResult value);
    bool isFreshFailure(const LoadedThumbnail& entry) const;

    Renderer renderer_;
    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    ThumbnailCache cache_;
    std::unordered_map<FileThumbnailKey, Job> jobs_;
    std::deque<FileThumbnailKey> pending_;
    int running_ = 0;
    std::uint64_t nextToken_ = 1;
    bool closing_ = false;
    std::vector<std::jthread> threads_;
};

} // namespace tamrel
