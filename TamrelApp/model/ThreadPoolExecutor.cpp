#include "model/ThreadPoolExecutor.h"

#include <algorithm>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace tamrel {

namespace {

// The processors this process may run on (a `taskset` narrows them), as Qt counts them.
std::size_t usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Utility work yields to everything else: its threads run with a raised nice value. Linux
// applies setpriority() with a thread id to that thread alone.
void lowerThisThread() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}

} // namespace

ThreadPoolExecutor::ThreadPoolExecutor()
    : userInitiated_({.maximum = usableProcessors(), .name = "tamrel-work", .onStart = {}}),
      utility_(
          {.maximum = usableProcessors(), .name = "tamrel-utility", .onStart = lowerThisThread}) {}

ThreadPoolExecutor::~ThreadPoolExecutor() {
    waitForDone();
}

void ThreadPoolExecutor::post(std::function<void()> work, Priority priority) {
    (priority == Priority::utility ? utility_ : userInitiated_).post(std::move(work));
}

void ThreadPoolExecutor::waitForDone() {
    // Work of one kind may post work of the other: wait until both are idle at once.
    do {
        userInitiated_.waitForDone();
        utility_.waitForDone();
    } while (!userInitiated_.isIdle() || !utility_.isIdle());
}

} // namespace tamrel
