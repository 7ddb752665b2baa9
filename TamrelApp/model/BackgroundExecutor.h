#pragma once

#include <functional>

namespace tamrel {

// Runs work away from the main thread. The application uses a thread pool; tests run the queued
// work themselves, in the order they choose.
class BackgroundExecutor {
public:
    enum class Priority { userInitiated, utility };

    virtual ~BackgroundExecutor() = default;

    // Runs `work` once, later. `work` never touches the model; it reports back through the
    // main event loop.
    virtual void post(std::function<void()> work, Priority priority) = 0;
};

} // namespace tamrel
