/*
 * Runs queued work on the caller's thread and delivers its answers through the event loop, in
 * turns.
 */
#include "support/ManualExecutor.h"

#include "model/MainThread.h"

#include <QCoreApplication>

namespace tamrel::test {

bool ManualExecutor::runFirst() {
    if (queue_.empty())
        return false;
    // Taken off the queue before it runs, because the work may post more.
    auto work = std::move(queue_.front());
    queue_.pop_front();
    work();
    return true;
}

bool ManualExecutor::runLast() {
    if (queue_.empty())
        return false;
    auto work = std::move(queue_.back());
    queue_.pop_back();
    work();
    return true;
}

void deliver() {
    for (int round = 0; round < 4; ++round) {
        runMainThreadWork();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void settle(ManualExecutor& executor) {
    // Stops after three deliveries in a row that leave no work queued; work that ran resets the
    // count, as its answer may post more.
    for (int idle = 0; idle < 3;) {
        deliver();
        if (executor.runFirst())
            idle = 0;
        else
            ++idle;
    }
}

} // namespace tamrel::test
