/*
 * Builds the resolved paths that the cleanup rules compare as text. The shorter make asks
 * standardFor for the user's special folders and passes them to the longer one, which resolves
 * links and fills the context.
 */
#include "cleanup/CleanupContext.h"

#include "common/Paths.h"

namespace tamrel {

CleanupLocations CleanupLocations::standardFor(const std::string& home) {
    const std::string resolvedHome = paths::resolveSymlinks(home);
    // Both sides are resolved, so a home reached through a link still counts as the user's own and
    // gets the XDG folders.
    if (resolvedHome == paths::resolveSymlinks(paths::homeDirectory())) {
        return {paths::downloadsDirectory(), paths::join(paths::picturesDirectory(), "Screenshots"),
                paths::xdgCacheHome()};
    }
    return {paths::join(resolvedHome, "Downloads"),
            paths::join(resolvedHome, "Pictures/Screenshots"), paths::join(resolvedHome, ".cache")};
}

CleanupContext CleanupContext::make(const std::string& root, const std::string& home,
                                    const std::vector<std::string>& excludedPaths) {
    return make(root, home, excludedPaths, CleanupLocations::standardFor(home));
}

CleanupContext CleanupContext::make(const std::string& root, const std::string& home,
                                    const std::vector<std::string>& excludedPaths,
                                    const CleanupLocations& locations) {
    CleanupContext context;
    context.root = paths::resolveSymlinks(root);
    context.home = paths::resolveSymlinks(home);
    for (const std::string& path : excludedPaths)
        context.excluded.push_back(paths::resolveSymlinks(path));
    // The locations are resolved again here because XDG settings, or a caller's own locations, can
    // lead through links.
    context.cacheRoots = {paths::resolveSymlinks(locations.cacheHome)};
    context.downloads = paths::resolveSymlinks(locations.downloads);
    context.screenshots = paths::resolveSymlinks(locations.screenshots);
    context.applications = paths::join(context.home, "Applications");
    return context;
}

} // namespace tamrel
