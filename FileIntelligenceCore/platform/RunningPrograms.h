#pragma once

#include <string>
#include <vector>

namespace tamrel {

// The programs this user runs now, read from /proc: for each of the user's processes, the AppImage
// it was started from (as the AppImage runtime tells its program) or else its executable. Absolute
// paths, in the order of the processes; a program that runs several times is listed each time.
std::vector<std::string> runningProgramPaths();

// The executable of this process; empty when the system does not say.
std::string ownProgramPath();

} // namespace tamrel
