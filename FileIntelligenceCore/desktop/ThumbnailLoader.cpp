/*
 * Renders thumbnails on a fixed set of threads, with one job per key however many callers ask.
 * submit() answers from the cache or adds the caller to a job, renderLoop() takes keys in order of
 * arrival, and finish() stores the result and answers the waiters. The mutex guards the cache,
 * jobs and pending keys; it is released while the renderer or a completion runs, so completions
 * may call back into the loader.
 */
#include "desktop/ThumbnailLoader.h"

#include "index/IndexingPolicy.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace tamrel {
namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ThumbnailLoader::ThumbnailLoader(Renderer renderer, Options options)
    : renderer_(std::move(renderer)), options_(std::move(options)),
      cache_(options_.countLimit, options_.costLimit) {
    if (!options_.uptime)
        options_.uptime = &monotonicSeconds;
    if (!options_.isLocalFile)
        options_.isLocalFile = &IndexingPolicy::isAvailableLocally;
    // A limit of 0 or less still gives one thread, without which no request would be rendered.
    for (int i = 0; i < std::max(1, options_.concurrencyLimit); ++i)
        threads_.emplace_back([this](std::stop_token stop) { renderLoop(stop); });
}

ThumbnailLoader::~ThumbnailLoader() {
    std::vector<Completion> unanswered;
    {
        std::lock_guard lock(mutex_);
        // Later requests are answered with null by submit(), and the threads leave their loop at
        // the next check.
        closing_ = true;
        for (auto& [key, job] : jobs_) {
            job.stop.request_stop();
            for (auto& [token, completion] : job.waiters)
                unanswered.push_back(std::move(completion));
            for (auto& [token, completion] : job.afterWindDown)
                unanswered.push_back(std::move(completion));
            job.waiters.clear();
            job.afterWindDown.clear();
        }
    }
    work_.notify_all();
    // A running render is only asked to stop, so this waits until the renderer returns.
    for (auto& thread : threads_)
        thread.join();
    for (auto& completion : unanswered)
        completion(nullptr);
}

// With a failureMemorySeconds of 30, a failure made at 100 is fresh at 129 and stale at 130, when
// the file may be tried again.
bool ThumbnailLoader::isFreshFailure(const LoadedThumbnail& entry) const {
    return entry.isFailure() && options_.uptime() - entry.createdAt < options_.failureMemorySeconds;
}

// A fresh failure comes back as an entry without a picture, which differs from null, where nothing
// usable is known.
SharedThumbnail ThumbnailLoader::cachedImage(const FileThumbnailKey& key) {
    const std::string cacheKey = key.cacheKey();
    {
        std::lock_guard lock(mutex_);
        SharedThumbnail entry = cache_.find(cacheKey);
        if (!entry)
            return nullptr;
        if (entry->isFailure() && !isFreshFailure(*entry))
            return nullptr; // the stale marker stays until a new result replaces it
    }
    // A file-system test: not under the lock.
    if (!options_.isLocalFile(key.path)) {
        std::lock_guard lock(mutex_);
        cache_.remove(cacheKey);
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    // Looked up again because the entry may have been replaced or evicted while the lock was
    // released.
    return cache_.find(cacheKey);
}

ThumbnailLoader::Ticket ThumbnailLoader::image(const FileThumbnailKey& key, Completion completion) {
    std::uint64_t token = 0;
    {
        std::lock_guard lock(mutex_);
        token = nextToken_++;
    }
    // The completion may run inside this call, before the caller has its ticket, when the answer
    // is known at once.
    submit(key, token, std::move(completion));
    return {key, token};
}

void ThumbnailLoader::submit(const FileThumbnailKey& key, std::uint64_t token,
                             Completion completion) {
    if (!options_.isLocalFile(key.path)) {
        completion(nullptr);
        return;
    }
    std::unique_lock lock(mutex_);
    if (closing_) {
        lock.unlock();
        completion(nullptr);
        return;
    }
    if (SharedThumbnail entry = cache_.find(key.cacheKey());
        entry && (!entry->isFailure() || isFreshFailure(*entry))) {
        lock.unlock();
        completion(std::move(entry));
        return;
    }
    auto found = jobs_.find(key);
    if (found != jobs_.end()) {
        Job& job = found->second;
        // A rendering job without waiters has been told to stop and its result will be dropped, so
        // a new caller must wait for a fresh render after it.
        if (job.rendering && job.waiters.empty())
            job.afterWindDown.emplace(token, std::move(completion));
        else
            job.waiters.emplace(token, std::move(completion));
        return;
    }
    Job job;
    job.waiters.emplace(token, std::move(completion));
    jobs_.emplace(key, std::move(job));
    pending_.push_back(key);
    lock.unlock();
    work_.notify_one();
}

// The cancelled completion still gets its one call, with null. A ticket that was already answered
// finds nothing and is ignored.
void ThumbnailLoader::cancel(const Ticket& ticket) {
    Completion cancelled;
    {
        std::lock_guard lock(mutex_);
        auto found = jobs_.find(ticket.key);
        if (found == jobs_.end())
            return;
        Job& job = found->second;
        if (auto waiter = job.waiters.find(ticket.token); waiter != job.waiters.end()) {
            cancelled = std::move(waiter->second);
            job.waiters.erase(waiter);
            if (job.waiters.empty()) {
                if (job.rendering) {
                    job.stop.request_stop(); // winds down; finish() removes it
                } else {
                    jobs_.erase(found);
                    // The key leaves both stores together, so that a later request can queue it
                    // afresh.
                    std::erase(pending_, ticket.key);
                }
            }
        } else if (auto later = job.afterWindDown.find(ticket.token);
                   later != job.afterWindDown.end()) {
            cancelled = std::move(later->second);
            job.afterWindDown.erase(later);
        } else {
            return;
        }
    }
    // Called after the lock is released, since the completion may use the loader.
    cancelled(nullptr);
}

void ThumbnailLoader::renderLoop(std::stop_token) {
    ::pthread_setname_np(::pthread_self(), "tamrel-thumbs");
    std::unique_lock lock(mutex_);
    while (true) {
        work_.wait(lock, [this] { return closing_ || !pending_.empty(); });
        if (closing_)
            return;
        FileThumbnailKey key = std::move(pending_.front());
        pending_.pop_front();
        auto found = jobs_.find(key);
        if (found == jobs_.end() || found->second.waiters.empty())
            continue;
        Job& job = found->second;
        // From here on cancel() asks the render to stop and leaves the job in place for finish()
        // to remove.
        job.rendering = true;
        std::stop_token stop = job.stop.get_token();
        ++running_;
        lock.unlock();
        RenderResult value = renderer_(key, stop);
        if (stop.stop_requested())
            value.reset(); // a stopped render's result is dropped
        lock.lock();
        finish(lock, key, std::move(value));
    }
}

// Called with the lock held and returns with it held, but releases it while completions run.
void ThumbnailLoader::finish(std::unique_lock<std::mutex>& lock, const FileThumbnailKey& key,
                             RenderResult value) {
    auto found = jobs_.find(key);
    if (found == jobs_.end())
        return;
    Job job = std::move(found->second);
    jobs_.erase(found);
    running_ = std::max(0, running_ - 1);
    SharedThumbnail result;
    // An empty result is not cached, so the next request renders again. A result holding a null
    // picture is stored as a failure marker.
    if (value) {
        auto loaded = std::make_shared<LoadedThumbnail>();
        loaded->image = std::move(*value);
        loaded->createdAt = options_.uptime();
        result = std::move(loaded);
        cache_.insert(key.cacheKey(), result);
    }
    lock.unlock();
    for (auto& [token, completion] : job.waiters)
        completion(result);
    // The old job is gone by now, so these requests start a new one or find a cached result. They
    // keep their tokens, which lets their tickets still match.
    for (auto& [token, completion] : job.afterWindDown)
        submit(key, token, std::move(completion));
    lock.lock();
}

int ThumbnailLoader::runningCount() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::size_t ThumbnailLoader::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

} // namespace tamrel
