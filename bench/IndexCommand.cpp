// tamrel-bench index --data-dir DIR [--code] [--worker PATH] FOLDER...: indexes each folder into
// DIR/index.sqlite as the application does (its default exclusion patterns, source-code content
// off unless --code) and prints one line per folder:
//   {"root": …, "indexed": N, "skipped": N, "errors": […], "seconds": S, "files_per_second": R,
//    "cpu_seconds": C, "worker_cpu_seconds": W}
// where files_per_second counts every item the scan looked at, cpu_seconds is the processor time
// of this process (walk, plain-text reads, index writes: everything but the parsers) and
// worker_cpu_seconds that of the parser worker processes. Run it again on the same data
// directory to measure a rescan.

#include "BenchCommand.h"
#include "BenchFigures.h"
#include "common/Date.h"
#include "common/Paths.h"
#include "index/FileIndexer.h"
#include "index/IndexStore.h"
#include "platform/ParserWorker.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace tamrel;

// Processor seconds of the worker processes that ended so far.
double childrenCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The exclusion text a new installation starts with, one pattern per line.
const std::vector<std::string> kDefaultExclusions = {"node_modules", ".build",       "DerivedData",
                                                     "Caches",       ".env",         "*.pem",
                                                     "*.key",        "credentials*", "secrets*"};

int runIndex(const std::vector<std::string>& args) {
    std::string dataDir;
    std::string worker;
    bool includeCode = false;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir" && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i] == "--worker" && i + 1 < args.size())
            worker = args[++i];
        else if (args[i] == "--code")
            includeCode = true;
        else
            folders.push_back(args[i]);
    }
    if (dataDir.empty() || folders.empty())
        throw std::invalid_argument(
            "usage: index --data-dir DIR [--code] [--worker PATH] FOLDER...");

    IndexStore store(paths::join(paths::standardize(dataDir), "index.sqlite"));
    FileIndexerOptions options;
    options.worker.executable = worker;
    FileIndexer indexer(options);
    int status = 0;
    for (const std::string& folder : folders) {
        nlohmann::json line;
        line["root"] = folder;
        const double start = monotonicSeconds();
        const double cpuStart = bench::processorMilliseconds();
        const double workerCpuStart = childrenCpuSeconds();
        try {
            ScanReport report = indexer.scan(folder, store, kDefaultExclusions, includeCode,
                                             [](std::int64_t, const std::string&) {});
            const double seconds = monotonicSeconds() - start;
            line["indexed"] = report.indexed;
            line["skipped"] = report.skipped;
            line["errors"] = report.errors;
            line["seconds"] = seconds;
            line["files_per_second"] =
                seconds > 0 ? (report.indexed + report.skipped) / seconds : 0.0;
            line["cpu_seconds"] = (bench::processorMilliseconds() - cpuStart) / 1e3;
            line["worker_cpu_seconds"] = childrenCpuSeconds() - workerCpuStart;
        } catch (const std::exception& error) {
            line["error"] = error.what();
            status = 1;
        }
        std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << std::endl;
    }
    return status;
}

const tamrel::bench::BenchRegistration indexRegistration{
    "index", {"--data-dir DIR [--code] [--worker PATH] FOLDER...", &runIndex}};

} // namespace
