#pragma once

#include "model/BackgroundExecutor.h"

#include <deque>
#include <functional>

namespace tamrel::test {

// Background work that waits until the test runs it, on the test's thread, in the order it
// chooses; answers are then delivered through the event loop like real ones.
class ManualExecutor final : public BackgroundExecutor {
public:
    void post(std::function<void()> work, Priority) override { queue_.push_back(std::move(work)); }

    std::size_t pending() const { return queue_.size(); }

    // Runs the oldest (or newest) queued piece of work; false when there was none.
    bool runFirst();
    bool runLast();

private:
    std::deque<std::function<void()>> queue_;
};

// Runs queued work and delivers its answers until nothing is left to do.
void settle(ManualExecutor& executor);

// Delivers pending answers without running any queued work.
void deliver();

} // namespace tamrel::test
