#include "model/ThreadPoolExecutor.h"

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

} // namespace

ThreadPoolExecutor::ThreadPoolExecutor() = default;

ThreadPoolExecutor::~ThreadPoolExecutor() {
    waitForDone();
}

void ThreadPoolExecutor::post(std::function<void()> work, Priority priority) {
    if (priority == Priority::utility) {
        utility_.start([job = std::move(work)] {
            lowerThisThreadOnce();
            job();
        });
        return;
    }
    userInitiated_.start(std::move(work));
}

void ThreadPoolExecutor::waitForDone() {
    userInitiated_.waitForDone();
    utility_.waitForDone();
}

} // namespace tamrel
