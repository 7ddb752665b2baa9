#pragma once

#include <string>

namespace tamrel::worker {

// Restricts this process, with Landlock, to reading the folders the parsers' libraries need
// (their own code, the recognition data, fonts, the MIME database) and `moduleFolder`, where the
// worker's own parser modules are loaded from (skipped when empty): every other file-system
// access, writing included, is refused. Where the kernel offers it (Landlock's sixth version),
// signals to processes outside the worker and connections to abstract local sockets are refused
// as well. Returns false when the kernel has no Landlock (the
// system call filter still holds); throws std::runtime_error when it has it and the rules cannot
// be applied.
bool restrictFileSystem(const std::string& moduleFolder);

} // namespace tamrel::worker
