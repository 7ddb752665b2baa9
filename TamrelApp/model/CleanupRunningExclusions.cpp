/*
 * Lists the paths to leave out of cleanup for given programs: each absolute program path, plus the
 * cache and state folders named after its application identifier when one is found.
 */
#include "model/CleanupRunningExclusions.h"

#include "cleanup/CleanupApplicationBundle.h"
#include "common/Paths.h"

#include <cstdlib>
#include <optional>

namespace tamrel {

std::vector<std::string> cleanupRunningExclusions(const std::vector<std::string>& programs,
                                                  const std::string& cacheHome,
                                                  const std::string& stateHome) {
    std::vector<std::string> paths;
    for (const std::string& program : programs) {
        if (program.empty() || program.front() != '/')
            continue;
        paths.push_back(program);
        std::optional<std::string> identifier =
            CleanupApplicationBundle::applicationIdentifier(program);
        // For /opt/app/run, the program itself is tried first, then /opt/app.
        if (!identifier)
            identifier = CleanupApplicationBundle::applicationIdentifier(paths::parent(program));
        // A slash in the identifier could make the joined path point somewhere other than a direct
        // child of the cache or state folder.
        if (identifier && !identifier->empty() && identifier->find('/') == std::string::npos) {
            paths.push_back(paths::join(cacheHome, *identifier));
            paths.push_back(paths::join(stateHome, *identifier));
        }
    }
    return paths;
}

std::string cleanupStateHome(const std::string& home) {
    const char* value = std::getenv("XDG_STATE_HOME");
    // An unset, empty or relative value falls back to .local/state under home.
    if (value && value[0] == '/')
        return value;
    return paths::join(home, ".local/state");
}

} // namespace tamrel
