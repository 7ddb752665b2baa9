#include "model/WorkerThreads.h"

#include <pthread.h>
#include <system_error>

namespace tamrel {

WorkerThreads::WorkerThreads(Options options) : options_(std::move(options)) {}

WorkerThreads::~WorkerThreads() {
    {
        std::lock_guard guard(mutex_);
        closing_ = true;
    }
    workArrived_.notify_all();
    // No thread is started once closing: what running work posts now goes to the threads there
    // are, so the vector stays as it is while it is joined.
    for (std::thread& thread : threads_)
        thread.join();
}

void WorkerThreads::post(std::function<void()> work) {
    {
        std::lock_guard guard(mutex_);
        queue_.push_back(std::move(work));
        // More work waits than there are free threads: start one, as long as the maximum allows.
        if (!closing_ && queue_.size() > waiting_ && threads_.size() < options_.maximum) {
            try {
                threads_.emplace_back([this] { run(); });
            } catch (const std::system_error&) {
                // The threads there are take the work later; with none, nothing would.
                if (threads_.empty()) {
                    queue_.pop_back();
                    throw;
                }
            }
        }
    }
    workArrived_.notify_one();
}

void WorkerThreads::waitForDone() {
    std::unique_lock lock(mutex_);
    allDone_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

bool WorkerThreads::isIdle() const {
    std::lock_guard guard(mutex_);
    return queue_.empty() && running_ == 0;
}

std::size_t WorkerThreads::threadCount() const {
    std::lock_guard guard(mutex_);
    return threads_.size();
}

void WorkerThreads::run() {
    ::pthread_setname_np(::pthread_self(), options_.name.substr(0, 15).c_str());
    if (options_.onStart)
        options_.onStart();
    std::unique_lock lock(mutex_);
    for (;;) {
        while (queue_.empty() && !closing_) {
            ++waiting_;
            workArrived_.wait(lock);
            --waiting_;
        }
        if (queue_.empty())
            return; // closing, and nothing is left to run
        std::function<void()> work = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        work();
        // What the work holds goes before it counts as done: a caller of waitForDone() may rely
        // on it.
        work = nullptr;
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0)
            allDone_.notify_all();
    }
}

} // namespace tamrel
