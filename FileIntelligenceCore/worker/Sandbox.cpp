#include "worker/Sandbox.h"

#include "worker/FileSystemRules.h"
#include "worker/SystemCallFilter.h"
#include "worker/WorkerModules.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tamrel::worker {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

// The worker's nice value: below the window and everything else the user runs.
constexpr int kWorkerNiceValue = 10;

// Descriptors the worker may hold: the standard three, its channel, the file it reads and what
// the libraries open while reading it.
constexpr rlim_t kOpenFileLimit = 64;

[[noreturn]] void failSandboxStep(const std::string& step) {
    throw std::runtime_error(step + ": " + std::strerror(errno));
}

void setLimit(int resource, rlim_t soft, rlim_t hard, const char* name) {
    rlimit limit{soft, hard};
    if (::setrlimit(resource, &limit) != 0)
        failSandboxStep(std::string("limit ") + name);
}

void lowerPriority() {
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, 0);
    if (current == -1 && errno != 0)
        failSandboxStep("read priority");
    if (::setpriority(PRIO_PROCESS, 0, std::max(current, kWorkerNiceValue)) != 0)
        failSandboxStep("lower priority");
}

void limitResources(const WorkerSettings& settings) {
    // Sanitizer shadow memory needs far more address space than any real limit.
    if (!kSanitizerBuild)
        setLimit(RLIMIT_AS, settings.addressSpaceBytes, settings.addressSpaceBytes,
                 "address space");
    setLimit(RLIMIT_CPU, settings.cpuCeilingSeconds, settings.cpuCeilingSeconds, "processor time");
    setLimit(RLIMIT_CORE, 0, 0, "core size");
    setLimit(RLIMIT_FSIZE, 0, 0, "file size");
    setLimit(RLIMIT_NOFILE, kOpenFileLimit, kOpenFileLimit, "open files");
}

void dropCapabilities() {
    // The bounding set can only shrink with CAP_SETPCAP; without it there is nothing to drop
    // that no new privileges would not already keep out.
    for (unsigned long capability = 0; capability <= CAP_LAST_CAP; ++capability)
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EPERM && errno != EINVAL)
            failSandboxStep("drop bounding capabilities");
    if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        failSandboxStep("drop ambient capabilities");
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capset, &header, none) != 0)
        failSandboxStep("drop capabilities");
    __user_cap_data_struct left[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, left) != 0)
        failSandboxStep("read capabilities");
    for (const auto& word : left)
        if (word.effective != 0 || word.permitted != 0 || word.inheritable != 0) {
            errno = EPERM;
            failSandboxStep("drop capabilities");
        }
}

} // namespace

void enterSandbox(const WorkerSettings& settings) {
    lowerPriority();
    limitResources(settings);
    if (::clearenv() != 0)
        failSandboxStep("clear environment");
    // The recognition library's threading library reads this when it is loaded, which is after
    // this point: one recognition thread per worker (the application runs several workers when
    // it wants more).
    if (::setenv("OMP_THREAD_LIMIT", "1", 1) != 0)
        failSandboxStep("limit recognition threads");
    // libvips loads every module of its module folder at start, which it looks for below this
    // folder: pointed at the worker's own, it loads none; the picture decoder then loads the one
    // it wants (see parsers/VipsRuntime.cpp).
    if (!moduleFolder().empty() && ::setenv("VIPSHOME", moduleFolder().c_str(), 1) != 0)
        failSandboxStep("keep the image library's modules");
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        failSandboxStep("no new privileges");
    dropCapabilities();
    restrictFileSystem(moduleFolder());
    filterSystemCalls();
}

bool allowProcessorTime(const WorkerSettings& settings) {
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        failSandboxStep("read processor time");
    // Whole seconds used so far, rounded up: user and system time each carry their fractions.
    const long long microseconds =
        (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000LL +
        usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    const auto used = static_cast<rlim_t>((microseconds + 999'999) / 1'000'000);
    if (used + settings.cpuSeconds > settings.cpuCeilingSeconds)
        return false;
    setLimit(RLIMIT_CPU, used + settings.cpuSeconds, settings.cpuCeilingSeconds, "processor time");
    return true;
}

} // namespace tamrel::worker
