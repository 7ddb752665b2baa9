/*
 * Spreads numbered items over threads that draw from one shared counter, with the calling thread
 * working as worker 0.
 */
#include "common/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tamrel {

std::size_t parallelWorkers() {
    // hardware_concurrency() may return 0 when the number is unknown; the clamp turns that into 1.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

void parallelFor(std::size_t count, std::size_t workers,
                 const std::function<void(std::size_t item, std::size_t worker)>& work) {
    // Three items with eight workers use three threads. With no items one worker remains, finds
    // nothing and returns, and workers - 1 below cannot wrap.
    workers = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorMutex;
    auto run = [&](std::size_t worker) {
        for (;;) {
            if (failed.load(std::memory_order_relaxed))
                return;
            // Each fetch_add hands out a different number, so no two threads get the same item.
            const std::size_t item = next.fetch_add(1, std::memory_order_relaxed);
            if (item >= count)
                return;
            try {
                work(item, worker);
            } catch (...) {
                std::lock_guard lock(errorMutex);
                if (!firstError)
                    firstError = std::current_exception();
                failed = true;
                return;
            }
        }
    };
    std::vector<std::jthread> threads;
    threads.reserve(workers - 1);
    for (std::size_t worker = 1; worker < workers; ++worker)
        threads.emplace_back(run, worker);
    run(0);
    // firstError is read without the lock, which is sound only once every thread has ended.
    threads.clear(); // joins
    if (firstError)
        std::rethrow_exception(firstError);
}

} // namespace tamrel
