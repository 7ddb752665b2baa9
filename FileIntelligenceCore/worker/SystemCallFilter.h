#pragma once

namespace tamrel::worker {

// Installs a seccomp filter on every thread of this process: the system calls the parsers need
// are allowed, files only opened for reading, new threads but no new processes, signals only to
// this process; every other call (socket, connect, execve, ptrace, …) fails with EPERM. Throws
// std::runtime_error when the filter cannot be installed.
void filterSystemCalls();

} // namespace tamrel::worker
