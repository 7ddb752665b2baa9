#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamrel {

// Threads of Tamrel's own that take work from one queue, oldest first. A thread is started when
// work arrives and none is free, up to `maximum`; with a maximum of one the work runs one piece at
// a time, in the order it was posted. The queue is a standard mutex and condition variable, so a
// thread checker sees every hand-over whole.
//
// Going away, the threads still run everything posted, including what that work posts in turn
// (every caller waits for its answer), then end and are joined.
class WorkerThreads {
public:
    struct Options {
        std::size_t maximum = 1;
        // Shown by debuggers and `top -H`; at most 15 characters.
        std::string name = "tamrel-worker";
        // Runs first on each new thread (lowering its priority, say).
        std::function<void()> onStart;
    };

    explicit WorkerThreads(Options options);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Runs `work` once, later, on one of the threads. Safe from any thread, the workers included.
    void post(std::function<void()> work);

    // Blocks until the queue is empty and no work runs; work posted meanwhile is waited for too.
    // Never call it from one of the threads.
    void waitForDone();

    // Whether nothing is queued and no work runs, at the moment of the call.
    bool isIdle() const;

    // How many threads were started so far (they live until the object goes).
    std::size_t threadCount() const;

private:
    void run();

    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable allDone_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    std::size_t waiting_ = 0; // threads blocked on workArrived_
    std::size_t running_ = 0; // pieces of work under way
    bool closing_ = false;
};

} // namespace tamrel
