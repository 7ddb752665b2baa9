#pragma once

#include <string>
#include <vector>

namespace tamrel {

// The programs this user runs now, read from /proc: for each of the user's processes, the AppImage
// it was started from (as the AppImage runtime tells its program) or else its executable (the path
// it was started from, also when that file was since removed or replaced). Absolute paths, in the
// order of the processes; a program that runs several times is listed each time. The one reading
// of running programs: cleanup's running applications and its exclusions both come from it.
std::vector<std::string> runningProgramPaths();

// The executable of this process; empty when the system does not say.
std::string ownProgramPath();

} // namespace tamrel
