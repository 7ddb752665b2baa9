#include "model/ThreadPoolExecutor.h"

#include "model/MainThread.h"

#include <sys/resource.h>
#include <unistd.h>

namespace tamrel {

namespace {

// Utility work yields to everything else: its threads run with a raised nice value. Linux
// applies setpriority() with a thread id to that thread alone.
void lowerThisThreadOnce() {
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}

// Stand for the two pools' queues in the thread sanitizer's view.
char userInitiatedQueue;
char utilityQueue;

} // namespace

ThreadPoolExecutor::ThreadPoolExecutor() = default;

ThreadPoolExecutor::~ThreadPoolExecutor() {
    waitForDone();
}

void ThreadPoolExecutor::post(std::function<void()> work, Priority priority) {
    // A pool hands the work over under its own lock, inside Qt, which the thread sanitizer cannot
    // see. The task is made first, then the hand-over announced through an address that stands
    // for the pool's queue, so the worker sees every write before it, the task's own included.
    if (priority == Priority::utility) {
        std::function<void()> task = [job = std::move(work)] {
            detail::acceptHandOver(&utilityQueue);
            lowerThisThreadOnce();
            job();
        };
        detail::announceHandOver(&utilityQueue);
        utility_.start(std::move(task));
        return;
    }
    std::function<void()> task = [job = std::move(work)] {
        detail::acceptHandOver(&userInitiatedQueue);
        job();
    };
    detail::announceHandOver(&userInitiatedQueue);
    userInitiated_.start(std::move(task));
}

void ThreadPoolExecutor::waitForDone() {
    userInitiated_.waitForDone();
    utility_.waitForDone();
}

} // namespace tamrel
