#pragma once

#include <sys/resource.h>

namespace tamrel::worker {

// What the worker is started with.
struct WorkerSettings {
    rlim_t cpuSeconds = 60; // processor time per request
    rlim_t addressSpaceBytes = 4ull << 30;
    bool testHooks = false; // fault injection and sandbox probes, for tests only
};

// Reads "--cpu-seconds N", "--address-space BYTES" and "--test-hooks". Every number must be a
// plain decimal within its range (1 to 86,400 seconds; 64 MiB to 1 TiB); a malformed, missing or
// unknown argument throws std::invalid_argument rather than leave a limit off.
WorkerSettings parseWorkerArguments(int argc, const char* const* argv);

} // namespace tamrel::worker
