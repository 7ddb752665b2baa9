#pragma once

#include "model/Wakeup.h"

#include <QCoroTask>
#include <memory>
#include <stop_token>
#include <vector>

namespace tamrel {

// A handle to a running asynchronous operation of the model that can be asked to stop and whose
// end can be awaited. Copies share the operation. Dropping the handle does not stop it.
class TaskHandle {
public:
    TaskHandle() : state_(std::make_shared<State>()) {}

    std::stop_token token() const { return state_->source.get_token(); }
    void cancel() { state_->source.request_stop(); }
    bool isCancelled() const { return state_->source.stop_requested(); }

    // Called by the operation itself when it ends, however it ends; wakes every waiter.
    void finish() const {
        state_->finished = true;
        for (const auto& waiter : state_->waiters)
            waiter.wake();
        state_->waiters.clear();
    }
    bool isFinished() const { return state_->finished; }

    // Completes once the operation has ended; at once when it already has. Main thread only.
    QCoro::Task<> completion() const {
        const std::shared_ptr<State> state = state_;
        if (state->finished)
            co_return;
        Wakeup wakeup;
        state->waiters.push_back(wakeup);
        co_await wakeup;
    }

    // Same operation.
    bool operator==(const TaskHandle& other) const { return state_ == other.state_; }

private:
    struct State {
        std::stop_source source;
        bool finished = false; // main thread only, like the waiters
        std::vector<Wakeup> waiters;
    };
    std::shared_ptr<State> state_;
};

// Marks a task handle finished when the operation's frame goes, whichever way it ends.
class FinishOnExit {
public:
    explicit FinishOnExit(TaskHandle handle) : handle_(std::move(handle)) {}
    ~FinishOnExit() { handle_.finish(); }
    FinishOnExit(const FinishOnExit&) = delete;
    FinishOnExit& operator=(const FinishOnExit&) = delete;

private:
    TaskHandle handle_;
};

} // namespace tamrel
