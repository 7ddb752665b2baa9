// tamrel-parser-worker: parses untrusted files for Tamrel, one request at a time, on its standard
// input and output. Started and limited by platform/ParserWorker.cpp; never run by hand.

#include "platform/ParserWorkerProtocol.h"
#include "worker/TestHooks.h"
#include "worker/WorkerOperation.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

struct Settings {
    rlim_t cpuSeconds = 60;
    rlim_t addressSpace = 4ull << 30;
    bool testHooks = false;
};

Settings parseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--cpu-seconds" && i + 1 < argc)
            settings.cpuSeconds = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--address-space" && i + 1 < argc)
            settings.addressSpace = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--test-hooks")
            settings.testHooks = true;
    }
    return settings;
}

void setLimit(int resource, rlim_t soft, rlim_t hard) {
    rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
}

// Limits that hold for the worker's whole life: memory, no core files, no files written.
void limitProcess(const Settings& settings) {
    if (!kSanitizerBuild && settings.addressSpace > 0)
        setLimit(RLIMIT_AS, settings.addressSpace, settings.addressSpace);
    setLimit(RLIMIT_CORE, 0, 0);
    setLimit(RLIMIT_FSIZE, 0, 0);
}

// Allows `seconds` more processor time from now; past it the kernel stops the worker (SIGXCPU).
void allowProcessorTime(rlim_t seconds) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    rlim_t used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
    setLimit(RLIMIT_CPU, used + seconds, RLIM_INFINITY);
}

} // namespace

int main(int argc, char** argv) {
    const Settings settings = parseArguments(argc, argv);
    limitProcess(settings);

    using namespace tamrel::worker;
    while (true) {
        std::optional<std::vector<std::string>> fields;
        try {
            fields = readFields(STDIN_FILENO);
        } catch (const std::exception&) {
            return 1;
        }
        if (!fields)
            return 0;
        auto request = decodeRequest(*fields);
        Response response;
        if (!request) {
            response = {kStatusError, "The file parser received a malformed request."};
        } else {
            allowProcessorTime(settings.cpuSeconds);
            if (settings.testHooks)
                applyTestHook(request->path);
            response = dispatch(*request);
        }
        try {
            writeAll(STDOUT_FILENO, encode(response));
        } catch (const std::exception&) {
            return 1;
        }
    }
}
