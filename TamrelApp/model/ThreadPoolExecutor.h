#pragma once

#include "model/BackgroundExecutor.h"
#include "model/WorkerThreads.h"

namespace tamrel {

// Background work on two sets of worker threads, each as many as the processors Tamrel may run
// on: user-initiated work on one, utility work on the other, whose threads run with a raised
// nice value so indexing never competes with the screen.
class ThreadPoolExecutor final : public BackgroundExecutor {
public:
    ThreadPoolExecutor();
    ~ThreadPoolExecutor() override;

    void post(std::function<void()> work, Priority priority) override;

    // Blocks until every posted piece of work has finished; for orderly shutdown.
    void waitForDone();

private:
    WorkerThreads userInitiated_;
    WorkerThreads utility_;
};

} // namespace tamrel
