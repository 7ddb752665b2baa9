#pragma once

#include "worker/WorkerSettings.h"

#include <sys/resource.h>

namespace tamrel::worker {

// Locks the worker down before it reads its first request, in this order: a lower priority; hard
// limits on address space, processor time over its life, file size (nothing can be written), core
// dumps and open descriptors;
// an environment that holds only the recognition thread limit and the image library's module
// folder; no new privileges and no
// capabilities; Landlock read-only access to the parsers' own data folders and the worker's
// parser modules where the kernel has Landlock; and a system call filter that refuses
// everything the parsers do not need (no sockets, no exec, no ptrace, no file opened for
// writing). Throws std::runtime_error naming the step that failed; the worker then parses
// nothing.
void enterSandbox(const WorkerSettings& settings);

// Allows `seconds` more processor time from now; past it the kernel stops the worker (SIGXCPU).
// The hard limit, set once by enterSandbox, is never raised: when `seconds` more would pass it,
// nothing changes and the answer is false (the worker then asks to be replaced). Throws
// std::runtime_error when the limit cannot be set.
bool allowProcessorTime(const WorkerSettings& settings);

} // namespace tamrel::worker
