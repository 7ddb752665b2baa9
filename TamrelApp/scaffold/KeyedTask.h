#pragma once

#include "common/Cancelled.h"
#include "model/BackgroundExecutor.h"
#include "model/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace tamrel {

// One piece of background work per screen concern, named by a key. Starting a run with a new key
// stops the previous run through its stop token; a run's result is applied on the main thread
// only while it is still the latest run and its owner (which holds this object) still exists.
// Create, start and cancel on the main thread only.
template <typename Key, typename Result> class KeyedTask {
public:
    using Apply = std::function<void(Result)>;
    using Fail = std::function<void(std::exception_ptr)>;

    explicit KeyedTask(
        std::shared_ptr<BackgroundExecutor> executor,
        BackgroundExecutor::Priority priority = BackgroundExecutor::Priority::userInitiated)
        : executor_(std::move(executor)), priority_(priority), state_(std::make_shared<State>()) {}

    // The owner is going: nothing of a running run is applied any more.
    ~KeyedTask() {
        state_->alive = false;
        cancel();
    }
    KeyedTask(const KeyedTask&) = delete;
    KeyedTask& operator=(const KeyedTask&) = delete;

    // Runs `work(stop)` on a worker thread and hands its value to `apply` on the main thread.
    // Returns false and leaves the running run alone when it already has `key`. `fail` receives
    // whatever the work threw except `Cancelled`, which ends a run quietly.
    template <typename Work> bool start(Key key, Work work, Apply apply, Fail fail = {}) {
        if (state_->running && key_ == key)
            return false;
        cancel();
        key_ = std::move(key);
        state_->running = true;
        const std::uint64_t generation = ++state_->generation;
        auto source = std::make_shared<std::stop_source>();
        stop_ = source;
        executor_->post(
            [state = state_, generation, source, job = std::move(work), apply = std::move(apply),
             fail = std::move(fail)]() mutable {
                std::optional<Result> value;
                std::exception_ptr error;
                try {
                    value.emplace(job(source->get_token()));
                } catch (const Cancelled&) {
                } catch (...) {
                    error = std::current_exception();
                }
                // Nothing is applied once the application is shutting down.
                postToMainThread([state, generation, source, value = std::move(value), error,
                                  apply = std::move(apply), fail = std::move(fail)]() mutable {
                    if (!state->alive || state->generation != generation ||
                        source->stop_requested())
                        return;
                    state->running = false;
                    if (value)
                        apply(std::move(*value));
                    else if (error && fail)
                        fail(error);
                });
            },
            priority_);
        return true;
    }

    // Stops the running run; its result is never applied.
    void cancel() {
        if (stop_)
            stop_->request_stop();
        stop_.reset();
        state_->running = false;
        ++state_->generation;
    }

    // A run is started and its result not yet applied.
    bool isRunning() const { return state_->running; }
    // The key of the latest run, running or done; none before the first start.
    const std::optional<Key>& key() const { return key_; }

private:
    struct State {
        // Main thread only, like every call of the task.
        bool alive = true;
        bool running = false;
        std::uint64_t generation = 0;
    };

    std::shared_ptr<BackgroundExecutor> executor_;
    BackgroundExecutor::Priority priority_;
    std::shared_ptr<State> state_;
    std::shared_ptr<std::stop_source> stop_;
    std::optional<Key> key_;
};

} // namespace tamrel
