#pragma once

#include "model/MainThread.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace tamrel::test {

// Lets every task on the shared thread pool end and delivers the answers they posted to the GUI
// thread, without running a timer: what a view asked off the GUI thread has then been applied.
inline void deliverBackgroundAnswers() {
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10'000)) << "background work hangs";
    runMainThreadWork();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace tamrel::test
