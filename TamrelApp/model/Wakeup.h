#pragma once

#include "model/MainThread.h"

#include <coroutine>
#include <memory>

namespace tamrel {

// A one-shot rendezvous between a suspended coroutine and whoever wakes it. Waking is safe from
// any thread and more than once; the coroutine is always resumed later from the main event loop,
// never inside the caller of wake(), so a wake-up never re-enters the code that triggered it.
class Wakeup {
public:
    Wakeup() : state_(std::make_shared<State>()) {}

    // Resumes the waiting coroutine once; later calls do nothing.
    void wake() const {
        postToMainThread([state = state_] {
            if (state->resumed)
                return;
            if (!state->waiter) {
                state->wokenEarly = true; // the coroutine has not suspended yet
                return;
            }
            state->resumed = true;
            state->waiter.resume();
        });
    }

private:
    struct State {
        std::coroutine_handle<> waiter;
        bool resumed = false;    // touched on the main thread only
        bool wokenEarly = false; // likewise
    };

public:
    // Refers to the Wakeup it came from, which must be a named object that outlives the await:
    // GCC 12 mishandles temporaries with destructors that live across a suspension point.
    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->wokenEarly; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
        void await_resume() const noexcept {}
    };

    // The awaitable the coroutine suspends on.
    Awaiter operator co_await() const& { return Awaiter{state_.get()}; }
    Awaiter operator co_await() const&& = delete;

private:
    std::shared_ptr<State> state_;
};

} // namespace tamrel
