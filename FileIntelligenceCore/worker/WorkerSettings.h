#pragma once

#include <sys/resource.h>

namespace tamrel::worker {

// What the worker is started with.
struct WorkerSettings {
    rlim_t cpuSeconds = 60; // processor time per request
    // Processor time over the worker's whole life, its hard limit; 0: ten requests' worth. A
    // worker that has spent so much that a request's share would pass it asks to be replaced.
    rlim_t cpuCeilingSeconds = 0;
    rlim_t addressSpaceBytes = 4ull << 30;
    bool testHooks = false; // fault injection and sandbox probes, for tests only
};

// Reads "--cpu-seconds N", "--cpu-ceiling N", "--address-space BYTES" and "--test-hooks". Every
// number must be a plain decimal within its range (1 to 86,400 seconds, a ceiling of at least two
// requests' worth up to 864,000 seconds; 64 MiB to 1 TiB); a malformed, missing or
// unknown argument throws std::invalid_argument rather than leave a limit off.
WorkerSettings parseWorkerArguments(int argc, const char* const* argv);

} // namespace tamrel::worker
