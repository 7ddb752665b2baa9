#include "model/FinishMainThreadWork.h"

#include "model/MainThread.h"

#include <QCoreApplication>

namespace tamrel {

namespace {

// Each pass leaves what is posted during it to the next one. A cancelled task ends within a few
// hand-overs: its wait wakes, its caller sees the cancellation, the caller's caller returns.
constexpr int kPasses = 8;

} // namespace

void finishMainThreadWork() {
    if (!QCoreApplication::instance())
        return;
    for (int pass = 0; pass < kPasses; ++pass) {
        runMainThreadWork();
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace tamrel
