#pragma once

#include "common/UniqueFd.h"
#include "platform/ParserWorkerProtocol.h"

#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <sys/types.h>

namespace tamrel {

// The worker died or overran its time on one request. what() is the sentence shown after
// "Extraction failed: ".
class ParserWorkerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ParserWorkerOptions {
    // The worker executable; empty: "tamrel-parser-worker" next to the running program.
    std::string executable;
    // Wall-clock limit for one request.
    double timeoutSeconds = 60;
    // Processor time the worker may spend on one request (1 or more).
    unsigned cpuSeconds = 60;
    // Processor time one worker may spend over its life (its hard limit); 0: ten requests' worth.
    // A worker near it is replaced before its next request, which then goes to the fresh one.
    unsigned cpuCeilingSeconds = 0;
    // Address-space limit of the worker (not applied in sanitizer builds, whose shadow memory
    // needs far more address space than any real limit).
    std::uint64_t addressSpaceBytes = 4ull << 30;
    // Lets tests reach the worker's fault-injection hooks. Never set by the application.
    bool enableTestHooks = false;
};

// One parser worker process, started on first use and restarted after it crashed or was killed.
// Untrusted file formats are parsed there, at a lower priority, under resource limits and a
// sandbox (no new privileges, no capabilities, no environment, a system call filter and, where
// the kernel has it, no file-system access beyond the parsers' own data), so a hostile or broken
// file can at worst cost that one file. Not thread-safe: use one instance per thread.
class ParserWorker {
public:
    explicit ParserWorker(ParserWorkerOptions options = {});
    ~ParserWorker();
    ParserWorker(const ParserWorker&) = delete;
    ParserWorker& operator=(const ParserWorker&) = delete;

    // Sends one request, with a copy of the open descriptor `file` when it is not -1, and waits
    // for its response. A crash, a time-out or a broken exchange throws ParserWorkerError (the
    // worker is then stopped and the next request starts a fresh one); a stop request kills the
    // worker and throws Cancelled; a worker that cannot be started throws ParserWorkerError too.
    // A response outside the reader's bounds (see worker::readResponse; `maxPayloadBytes` bounds
    // a payload that is not an error sentence) stops the worker and throws ParserWorkerError.
    worker::Response run(const worker::Request& request, std::stop_token stop = {}, int file = -1,
                         std::uint32_t maxPayloadBytes = worker::kMaxFieldBytes);

    // The process id of the running worker, or -1 (for tests).
    pid_t pid() const { return pid_; }

    // "tamrel-parser-worker" in the folder of the running executable (in a build tree, where the
    // build put it when it is not there).
    static std::string defaultExecutablePath();

private:
    void start();
    worker::Response exchange(const worker::Request& request, std::stop_token stop, int file,
                              std::uint32_t maxPayloadBytes);
    // Closes the connection, kills the worker unless it exits within `graceSeconds`, and reaps
    // it; returns its wait status.
    int stop(double graceSeconds = 0);
    std::string describeExit(int waitStatus) const;

    ParserWorkerOptions options_;
    pid_t pid_ = -1;
    UniqueFd socket_;
};

} // namespace tamrel
