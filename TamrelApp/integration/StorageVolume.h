#pragma once

#include "model/CleanupVolume.h"

#include <optional>
#include <string>

namespace tamrel {

// The figures of the mounted file system that holds `path`: its label as the volume's name
// ("Storage" when it has none), its size and the space this user may still fill. None when the
// path is on no readable file system.
std::optional<CleanupVolume> readStorageVolume(const std::string& path);

} // namespace tamrel
