#pragma once

#include "model/BackgroundExecutor.h"
#include "model/Clipboard.h"
#include "model/Clock.h"
#include "model/FolderAccess.h"
#include "model/FolderMonitor.h"
#include "model/FolderPicker.h"
#include "model/FolderScan.h"

#include <memory>

namespace tamrel {

// Everything the application model needs of the desktop. The shell fills it with the real
// facilities; tests fill it with fakes. `withDefaults` supplies what needs no desktop.
struct AppPlatform {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<FolderAccess> folderAccess;
    std::shared_ptr<Clipboard> clipboard;       // none: copying text reports a refusal
    std::shared_ptr<FolderPicker> folderPicker; // none: folders cannot be picked
    FolderMonitorFactory makeFolderMonitor;     // none: folder changes are not watched
    FolderScan scanFolder;                      // none: the file indexer
    DiskAbsence diskAbsence;                    // none: the file indexer's

    // The system clock, a thread-pool executor, POSIX folder access and the file indexer wherever
    // none is set.
    AppPlatform withDefaults() const;
};

} // namespace tamrel
