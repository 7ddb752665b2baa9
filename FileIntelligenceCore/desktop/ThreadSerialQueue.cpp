/*
 * Runs tasks on one thread from two stores under one mutex: a first-in, first-out list for now and
 * a map ordered by due time for later. Each change wakes the thread, which looks at both again,
 * takes one task out and runs it unlocked.
 */
#include "desktop/ThreadSerialQueue.h"

#include <pthread.h>
#include <sys/resource.h>

namespace tamrel {

ThreadSerialQueue::ThreadSerialQueue(std::string name) : thread_([this, name] { run(name); }) {}

ThreadSerialQueue::~ThreadSerialQueue() {
    {
        // Set under the lock so that the thread cannot check the flag, miss the wake-up and then
        // sleep on.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ThreadSerialQueue::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(task));
    }
    wake_.notify_all();
}

SerialQueue::TaskId ThreadSerialQueue::postAfter(double seconds, Task task) {
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    TaskId id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        // Tasks with an equal due time keep their order of insertion.
        later_.emplace(due, Scheduled{id, std::move(task)});
    }
    wake_.notify_all();
    return id;
}

void ThreadSerialQueue::cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    // The map is ordered by time, so an id is found by a scan. A task that has started is no
    // longer in it.
    for (auto it = later_.begin(); it != later_.end(); ++it) {
        if (it->second.id == id) {
            later_.erase(it);
            return;
        }
    }
}

bool ThreadSerialQueue::isCurrent() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void ThreadSerialQueue::run(const std::string& name) {
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
    // Background work: a raised nice value for this thread only (Linux applies it per thread).
    ::setpriority(PRIO_PROCESS, 0, 10);
    std::unique_lock lock(mutex_);
    while (true) {
        // Looked at before closing_, so the destructor's join waits until the posted tasks have
        // run.
        if (!ready_.empty()) {
            Task task = std::move(ready_.front());
            ready_.pop_front();
            // Unlocked so that the task itself may post or cancel.
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        if (closing_)
            return;
        if (!later_.empty() && later_.begin()->first <= Clock::now()) {
            Task task = std::move(later_.begin()->second.task);
            later_.erase(later_.begin());
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        // Spurious wake-ups do no harm, as the loop checks everything again.
        if (later_.empty())
            wake_.wait(lock);
        else
            wake_.wait_until(lock, later_.begin()->first);
    }
}

} // namespace tamrel
