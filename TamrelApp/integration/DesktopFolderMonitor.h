#pragma once

#include "model/FolderMonitor.h"

#include <functional>
#include <string>

namespace tamrel {

// The folder monitor of the Linux desktop: inotify below the connected folders, reporting on a
// background queue. Tamrel's own data directory and the Trash are never watched, since inotify
// would report Tamrel's own writes. `onWatchLimit` runs (on a background thread) when the
// kernel's watch limit stops the monitor from watching every folder.
FolderMonitorFactory desktopFolderMonitorFactory(std::string dataDirectory,
                                                 std::function<void()> onWatchLimit);

} // namespace tamrel
