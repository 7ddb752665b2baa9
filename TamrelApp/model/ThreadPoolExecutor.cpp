#include "model/ThreadPoolExecutor.h"

namespace tamrel {

ThreadPoolExecutor::ThreadPoolExecutor() {
    utility_.setThreadPriority(QThread::LowPriority);
}

ThreadPoolExecutor::~ThreadPoolExecutor() {
    waitForDone();
}

void ThreadPoolExecutor::post(std::function<void()> work, Priority priority) {
    QThreadPool& pool = priority == Priority::utility ? utility_ : userInitiated_;
    pool.start(std::move(work));
}

void ThreadPoolExecutor::waitForDone() {
    userInitiated_.waitForDone();
    utility_.waitForDone();
}

} // namespace tamrel
