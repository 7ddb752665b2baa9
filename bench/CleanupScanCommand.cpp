// tamrel-bench cleanup-scan --home H [--limit N] [--scan-only] ROOT: counts the entries under ROOT
// (which also warms the file system caches), runs the cleanup scanner on ROOT with the workspace's
// limits (500,000 entries, 20,000 candidates) and the current time, then times `du -s ROOT` on the
// same tree. Prints two lines:
//   {"report": {…the CleanupReport…}}
//   {"root": …, "entries": N, "seconds": S, "entries_per_second": R, "du_seconds": D, …}
// The summary also gives the processor time (user and system) of the scan and of `du`
// ("cpu_seconds", "du_cpu_seconds"), which a busy machine disturbs less than wall time.
// With --scan-only the process does nothing but the scan (no count beforehand, no `du` after),
// so that it can be timed as a whole beside `du -s ROOT` run on its own: it prints only the
// summary, without the count and the `du` figures.
#include "BenchCommand.h"
#include "cleanup/CleanupScanner.h"
#include "common/Date.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "platform/DirectoryWalker.h"

#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using namespace tamrel;

// Entries the scanner would meet (links not followed; one file system for "/").
std::int64_t countEntries(const std::string& root) {
    std::int64_t count = 0;
    WalkOptions options;
    options.sameFileSystem = paths::resolveSymlinks(root) == "/";
    walkDirectory(
        root, options,
        [&](const WalkEntry&) {
            ++count;
            return WalkAction::proceed;
        },
        [](const std::string&) {});
    return count;
}

double cpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor seconds this process has used so far.
double ownCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

// Seconds `du -s root` takes, its output discarded, and the processor seconds it used; negative
// when it cannot be run.
double timeDiskUsage(const std::string& root, double& cpu) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>("du"), const_cast<char*>("-s"),
                               const_cast<char*>(root.c_str()), nullptr};
    const double start = monotonicSeconds();
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, "du", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return -1;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    cpu = cpuSeconds(usage);
    return monotonicSeconds() - start;
}

int runCleanupScan(const std::vector<std::string>& args) {
    std::string home = paths::homeDirectory();
    std::string root;
    std::int64_t entryLimit = CleanupScanner::kEntryLimit;
    bool scanOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--home" && i + 1 < args.size())
            home = args[++i];
        else if (args[i] == "--scan-only")
            scanOnly = true;
        else if (args[i] == "--limit" && i + 1 < args.size())
            entryLimit = std::stoll(args[++i]);
        else if (root.empty())
            root = args[i];
        else
            throw std::invalid_argument(
                "usage: cleanup-scan --home H [--limit N] [--scan-only] ROOT");
    }
    if (root.empty())
        throw std::invalid_argument("usage: cleanup-scan --home H [--limit N] [--scan-only] ROOT");

    const std::int64_t entries = scanOnly ? -1 : countEntries(root);
    std::int64_t progressReports = 0;
    CleanupScanner scanner(&CleanupDiscoveryMetadata::read);
    const double start = monotonicSeconds();
    const double cpuStart = ownCpuSeconds();
    const CleanupReport report =
        scanner.scan(root, home, {}, entryLimit, CleanupScanner::kCandidateLimit, currentDate(),
                     [&](const CleanupProgress&) { ++progressReports; });
    const double seconds = monotonicSeconds() - start;
    const double cpu = ownCpuSeconds() - cpuStart;
    double duCpu = -1;
    const double duSeconds = scanOnly ? -1 : timeDiskUsage(root, duCpu);

    if (!scanOnly) {
        Json reportLine;
        reportLine["report"] = report;
        std::cout << reportLine.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    }
    const std::int64_t limit = std::max<std::int64_t>(entryLimit, 0);
    const std::int64_t walked = scanOnly ? -1 : std::min(entries, limit);
    Json summary = {
        {"root", root},
        {"home", home},
        {"entries", entries},
        {"walked_entries", walked},
        {"scanned_files", report.scannedFiles},
        {"skipped", report.skippedCount},
        {"candidates", report.candidates.size()},
        {"reached_limit", report.reachedLimit},
        {"progress_reports", progressReports},
        {"seconds", seconds},
        {"entries_per_second",
         seconds > 0 && walked >= 0 ? static_cast<double>(walked) / seconds : 0.0},
        {"du_seconds", duSeconds},
        {"cpu_seconds", cpu},
        {"du_cpu_seconds", duCpu},
    };
    std::cout << summary.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    return 0;
}

const tamrel::bench::BenchRegistration cleanupScanRegistration{
    "cleanup-scan", {"--home H [--limit N] [--scan-only] ROOT", &runCleanupScan}};

} // namespace
