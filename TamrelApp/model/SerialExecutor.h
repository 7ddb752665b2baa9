#pragma once

#include "model/BackgroundExecutor.h"
#include "model/WorkerThreads.h"

#include <string>

namespace tamrel {

// One thread of its own that runs the work posted to it one piece at a time, in the order it was
// posted, whatever its priority: for a service that takes one call at a time. Going away, it
// still runs what was posted (every caller waits for its answer), then ends.
class SerialExecutor final : public BackgroundExecutor {
public:
    explicit SerialExecutor(std::string threadName)
        : thread_({.maximum = 1, .name = std::move(threadName), .onStart = {}}) {}

    void post(std::function<void()> work, Priority) override { thread_.post(std::move(work)); }
    // Returns once everything posted so far, and what it posted, has run.
    void waitForDone() { thread_.waitForDone(); }

private:
    WorkerThreads thread_;
};

} // namespace tamrel
