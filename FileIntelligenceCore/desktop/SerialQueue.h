#pragma once

#include <cstdint>
#include <functional>

namespace tamrel {

// Runs tasks one at a time, in order, on one thread; tasks may also be scheduled for later and
// cancelled until they run. Every operation may be called from any thread.
class SerialQueue {
public:
    using Task = std::function<void()>;
    using TaskId = std::uint64_t;

    virtual ~SerialQueue() = default;

    virtual void post(Task task) = 0;
    // Runs `task` once `seconds` have passed on a monotonic clock, unless cancelled first.
    virtual TaskId postAfter(double seconds, Task task) = 0;
    // Forgets a scheduled task that has not started; unknown or finished ids are ignored.
    virtual void cancel(TaskId id) = 0;
    // True on the queue's own thread.
    virtual bool isCurrent() const = 0;
};

} // namespace tamrel
