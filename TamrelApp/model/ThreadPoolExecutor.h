#pragma once

#include "model/BackgroundExecutor.h"

#include <QThreadPool>

namespace tamrel {

// Background work on Qt's thread pools: user-initiated work on one pool, utility work on a
// second pool whose threads run with a raised nice value so indexing never competes with the
// screen.
class ThreadPoolExecutor final : public BackgroundExecutor {
public:
    ThreadPoolExecutor();
    ~ThreadPoolExecutor() override;

    void post(std::function<void()> work, Priority priority) override;

    // Blocks until every posted piece of work has finished; for orderly shutdown.
    void waitForDone();

private:
    QThreadPool userInitiated_;
    QThreadPool utility_;
};

} // namespace tamrel
