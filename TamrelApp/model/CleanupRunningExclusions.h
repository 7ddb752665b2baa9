#pragma once

#include <string>
#include <vector>

namespace tamrel {

// The locations cleanup leaves alone for the programs that run now (`programs`, absolute paths of
// executables or AppImages): each program, and for one that belongs to an application with an
// identifier, the cache and state folders named after it under `cacheHome` and `stateHome`.
std::vector<std::string> cleanupRunningExclusions(const std::vector<std::string>& programs,
                                                  const std::string& cacheHome,
                                                  const std::string& stateHome);

// Where applications keep their state for the user whose home folder is `home`:
// $XDG_STATE_HOME when it is an absolute path, otherwise ~/.local/state.
std::string cleanupStateHome(const std::string& home);

} // namespace tamrel
