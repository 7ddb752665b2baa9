#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tamrel {

namespace detail {

// One piece of work for the main thread, whatever it captures (move-only captures too).
class MainThreadWork {
public:
    virtual ~MainThreadWork() = default;
    virtual void run() = 0;
};

template <typename Work> class MainThreadWorkOf final : public MainThreadWork {
public:
    explicit MainThreadWorkOf(Work work) : work_(std::move(work)) {}
    void run() override { work_(); }

private:
    Work work_;
};

// Queues `work` for the main thread; drops it (destroying it here) when no application runs.
void queueForMainThread(std::unique_ptr<MainThreadWork> work);

} // namespace detail

// Runs `work` later on the main thread, from its event loop, never inside the caller; safe from
// any thread, and whatever the caller wrote before is visible to `work`. Work posted from one
// thread runs in the order it was posted. Does nothing once the application is gone.
//
// The queue is Tamrel's own, under a standard mutex, and an eventfd that the main thread's event
// loop watches wakes it: a thread checker sees the whole hand-over, which Qt's own queue of
// posted events (behind locks of Qt's making) would hide from it.
template <typename Work> void postToMainThread(Work&& work) {
    detail::queueForMainThread(
        std::make_unique<detail::MainThreadWorkOf<std::decay_t<Work>>>(std::forward<Work>(work)));
}

// Runs, on the main thread, the work posted for it before the call (what that work posts waits
// for the next call or the event loop). For the last pass at shutdown and for tests that deliver
// answers without running the event loop; does nothing elsewhere than on the main thread.
void runMainThreadWork();

} // namespace tamrel
