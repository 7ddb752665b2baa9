#pragma once

#include "model/BackgroundExecutor.h"
#include "model/Clock.h"

#include <memory>

class QObject;
class QQmlEngine;

namespace tamrel {

// What a screen's controller needs to run background work and debounces: a worker pool and a
// clock. One set per QML engine; tests attach a manual clock and executor.
struct TaskServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<BackgroundExecutor> executor;

    // Makes `services` the ones controllers created by `engine` use.
    static void attach(QQmlEngine& engine, TaskServices services);

    // The services of the engine that created `object`; the system clock and the application's
    // shared worker pool when none were attached or the object has no engine.
    static TaskServices of(const QObject* object);

    // The system clock and one process-wide worker pool.
    static TaskServices standard();
};

} // namespace tamrel
