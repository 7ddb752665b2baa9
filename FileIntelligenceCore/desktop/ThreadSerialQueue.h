#pragma once

#include "desktop/SerialQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tamrel {

// A serial queue on its own thread, run at a raised nice value (background work). Destruction
// runs the tasks already posted for now, drops the ones scheduled for later and joins the thread.
class ThreadSerialQueue final : public SerialQueue {
public:
    explicit ThreadSerialQueue(std::string name);
    ~ThreadSerialQueue() override;
    ThreadSerialQueue(const ThreadSerialQueue&) = delete;
    ThreadSerialQueue& operator=(const ThreadSerialQueue&) = delete;

    void post(Task task) override;
    TaskId postAfter(double seconds, Task task) override;
    void cancel(TaskId id) override;
    bool isCurrent() const override;

private:
    using Clock = std::chrono::steady_clock;
    struct Scheduled {
        TaskId id;
        Task task;
    };

    void run(const std::string& name);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> ready_;
    std::multimap<Clock::time_point, Scheduled> later_;
    TaskId nextId_ = 1;
    bool closing_ = false;
    std::thread thread_;
};

} // namespace tamrel
