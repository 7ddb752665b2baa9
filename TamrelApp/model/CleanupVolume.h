#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tamrel {

// Size and free space of the volume that holds the cleanup scope.
struct CleanupVolume {
    QString name;
    std::int64_t total = 0;
    std::int64_t available = 0;

    bool operator==(const CleanupVolume&) const = default;
};

// Reads the figures of the volume that holds a path; none when the system cannot say. Called off
// the main thread.
using CleanupVolumeReader = std::function<std::optional<CleanupVolume>(const std::string&)>;

} // namespace tamrel
