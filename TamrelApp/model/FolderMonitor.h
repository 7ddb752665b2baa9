#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tamrel {

// Watches the connected folders and reports, after a quiet second, that something changed in
// them (never what). The report may arrive on any thread.
class FolderMonitor {
public:
    virtual ~FolderMonitor() = default;

    // Watches exactly `paths` from now on; an empty list stops watching.
    virtual void start(const std::vector<std::string>& paths) = 0;
    virtual void stop() = 0;
};

// Makes the monitor; `onChange` is what it calls after each quiet period.
using FolderMonitorFactory =
    std::function<std::unique_ptr<FolderMonitor>(std::function<void()> onChange)>;

} // namespace tamrel
