/*
 * Completes a set of platform facilities by filling its empty slots on a copy. The clipboard, the
 * folder picker and the folder monitor factory stay as they were given, so their users must cope
 * with none.
 */
#include "model/AppPlatform.h"

#include "model/PosixFolderAccess.h"
#include "model/SystemClock.h"
#include "model/ThreadPoolExecutor.h"

namespace tamrel {

AppPlatform AppPlatform::withDefaults() const {
    AppPlatform platform = *this;
    if (!platform.clock)
        platform.clock = std::make_shared<SystemClock>();
    if (!platform.executor)
        platform.executor = std::make_shared<ThreadPoolExecutor>();
    if (!platform.folderAccess)
        platform.folderAccess = std::make_shared<PosixFolderAccess>();
    if (!platform.scanFolder)
        platform.scanFolder = fileIndexerScan();
    if (!platform.diskAbsence)
        platform.diskAbsence = fileIndexerDiskAbsence();
    return platform;
}

} // namespace tamrel
