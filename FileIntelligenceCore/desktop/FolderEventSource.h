#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tamrel {

// One change below a watched folder, with the flags the file-event policy reads
// (FileEventPolicy::EventFlag).
struct FolderEvent {
    std::string path;
    std::uint32_t flags = 0;

    bool operator==(const FolderEvent&) const = default;
};

// The platform's source of change events for a set of folders and everything below them.
class FolderEventSource {
public:
    struct Watch {
        std::vector<std::string> roots; // standardized absolute folder paths
        // Receives batches of events, on any thread, until stop() has returned.
        std::function<void(std::vector<FolderEvent>)> deliver;
        // Whether the folder at this path (below a root) is worth watching: false when every
        // event in it would be ignored. Called on the source's own thread.
        std::function<bool(const std::string& folder)> descend;
    };

    virtual ~FolderEventSource() = default;

    // Starts watching; false when the source could not start at all (nothing is delivered then).
    // A running watch is replaced.
    virtual bool start(Watch watch) = 0;
    // Ends the watch; no batch is delivered once it returns.
    virtual void stop() = 0;
};

} // namespace tamrel
