#pragma once

#include "model/BackgroundExecutor.h"
#include "model/Wakeup.h"

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

// Two rules keep the model's coroutines correct under GCC 12, which mishandles both cases (found
// with AddressSanitizer: objects destroyed twice):
//  - await only named objects, never a temporary with a destructor inside a co_await expression;
//  - never let a lambda capture a coroutine's parameter; copy it into a local first.
// The awaitables below refuse to be awaited as temporaries, so the first rule is checked.

namespace tamrel {

// What onBackground() returns: awaiting it resumes the coroutine on the main thread with the
// work's value, or rethrows what the work threw.
template <typename Result> class BackgroundWork {
public:
    using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    struct Outcome {
        std::optional<Stored> value;
        std::exception_ptr error;
    };

    BackgroundWork(std::shared_ptr<Outcome> outcome, Wakeup wakeup)
        : outcome_(std::move(outcome)), wakeup_(std::move(wakeup)) {}

    // Refers to the BackgroundWork it came from: await only named objects (see Wakeup).
    struct Awaiter {
        Outcome* outcome;
        Wakeup::Awaiter wait;
        bool await_ready() const noexcept { return wait.await_ready(); }
        void await_suspend(std::coroutine_handle<> handle) { wait.await_suspend(handle); }
        Result await_resume() {
            if (outcome->error)
                std::rethrow_exception(outcome->error);
            if constexpr (!std::is_void_v<Result>)
                return std::move(*outcome->value);
        }
    };

    Awaiter operator co_await() const& {
        return Awaiter{outcome_.get(), wakeup_.operator co_await()};
    }
    Awaiter operator co_await() const&& = delete;

private:
    std::shared_ptr<Outcome> outcome_;
    Wakeup wakeup_;
};

// Posts `work` to `executor` at once and returns what the caller awaits, as a named object:
//     auto pending = onBackground(executor, priority, [..] { .. });
//     auto value = co_await pending; The work owns
// everything it needs (it may outlive the model); the awaiting coroutine must re-check its
// guards after the await. Deliberately not a coroutine itself. Coroutines reach the executor
// through the model after that check and never hold it themselves: the executor goes with the
// model, which then joins its workers, so a suspended coroutine cannot keep threads running.
template <typename Work>
BackgroundWork<std::invoke_result_t<Work>>
onBackground(BackgroundExecutor& executor, BackgroundExecutor::Priority priority, Work work) {
    using Result = std::invoke_result_t<Work>;
    using Outcome = typename BackgroundWork<Result>::Outcome;
    auto outcome = std::make_shared<Outcome>();
    Wakeup wakeup;
    executor.post(
        [outcome, wakeup, job = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    job();
                    outcome->value.emplace();
                } else {
                    outcome->value.emplace(job());
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
            wakeup.wake();
        },
        priority);
    return BackgroundWork<Result>(std::move(outcome), std::move(wakeup));
}

} // namespace tamrel
