#pragma once

#include "desktop/FolderEventSource.h"
#include "desktop/SerialQueue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// Watches folders through an event source and tells its owner, once changes have stopped for a
// second, that something below them changed (never what). Each event is judged by the
// file-event policy; a burst of passing events gives one report. All state lives on the serial
// queue; the public operations only enqueue work and may be called from any thread. `onChange`
// runs on the queue.
class FolderChangeMonitor {
public:
    static constexpr double kQuietSeconds = 1.0;

    FolderChangeMonitor(std::shared_ptr<SerialQueue> queue,
                        std::shared_ptr<FolderEventSource> source, std::function<void()> onChange);
    // Stops watching; no report follows once the queue has run the stop.
    ~FolderChangeMonitor();
    FolderChangeMonitor(const FolderChangeMonitor&) = delete;
    FolderChangeMonitor& operator=(const FolderChangeMonitor&) = delete;

    // Watches exactly these folders from now on (normalized, duplicates dropped); the same set
    // again, in any order or spelling, leaves a running watch alone. An empty list stops.
    void start(std::vector<std::string> paths);
    void stop();

    // The normalized, sorted, de-duplicated form `start` watches.
    static std::vector<std::string> normalizedList(const std::vector<std::string>& paths);

private:
    class Worker;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<Worker> worker_;
};

} // namespace tamrel
