#pragma once

#include <cstdint>
#include <string>

namespace tamrel {

// What a running cleanup scan reports: how many files (and applications that became candidates)
// it has looked at, their bytes, and the path it is at ("Finished" in the last report).
struct CleanupProgress {
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    std::string path;

    bool operator==(const CleanupProgress&) const = default;
};

} // namespace tamrel
