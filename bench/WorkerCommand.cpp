// tamrel-bench worker [--worker PATH] [--runs N] [--pixels N] OPERATION [FILE]: starts a fresh
// parser worker N times (10 unless told), sends each one request for FILE (as an open descriptor;
// "pixels" goes with it as the request's parameter) and stops it, then prints
//   {"operation": …, "status": …, "runs": N, "seconds": S, "worker_cpu_ms": C}
// where S is the median wall time from starting the worker to its answer and C the median
// processor time (user + system) the worker process spent in all, read once it has been reaped.
// An operation no worker knows ("none") gives the cost of starting a worker alone.

#include "BenchCommand.h"
#include "BenchFigures.h"
#include "common/Date.h"
#include "common/UniqueFd.h"
#include "platform/ParserWorker.h"

#include <charconv>
#include <fcntl.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace tamrel;

// Processor time of the children this process has reaped so far, in milliseconds.
double reapedChildrenMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto milliseconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
    };
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

int wholeNumberArgument(const std::string& text, const char* name) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 10'000)
        throw std::invalid_argument(std::string(name) + " needs a whole number from 1 to 10000");
    return value;
}

int runWorker(const std::vector<std::string>& args) {
    ParserWorkerOptions options;
    int runs = 10;
    std::optional<std::string> pixels;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--worker" && i + 1 < args.size())
            options.executable = args[++i];
        else if (args[i] == "--runs" && i + 1 < args.size())
            runs = wholeNumberArgument(args[++i], "--runs");
        else if (args[i] == "--pixels" && i + 1 < args.size())
            pixels = args[++i];
        else
            rest.push_back(args[i]);
    }
    if (rest.empty() || rest.size() > 2)
        throw std::invalid_argument(
            "usage: worker [--worker PATH] [--runs N] [--pixels N] OPERATION [FILE]");
    worker::Request request{rest[0], rest.size() == 2 ? rest[1] : "none", {}};
    if (pixels)
        request.parameters["pixels"] = *pixels;

    std::vector<double> seconds;
    std::vector<double> processor;
    std::string status;
    for (int run = 0; run < runs; ++run) {
        UniqueFd file;
        if (rest.size() == 2) {
            file = UniqueFd(::open(rest[1].c_str(), O_RDONLY | O_CLOEXEC));
            if (!file)
                throw std::invalid_argument("cannot open " + rest[1]);
        }
        const double reapedBefore = reapedChildrenMilliseconds();
        const double started = monotonicSeconds();
        {
            ParserWorker worker(options);
            status = worker.run(request, {}, file.get()).status;
            seconds.push_back(monotonicSeconds() - started);
        } // stops and reaps the worker
        processor.push_back(reapedChildrenMilliseconds() - reapedBefore);
    }
    nlohmann::ordered_json line = {{"operation", request.operation},
                                   {"status", status},
                                   {"runs", runs},
                                   {"seconds", bench::medianOf(seconds)},
                                   {"worker_cpu_ms", bench::medianOf(processor)}};
    std::cout << line.dump() << std::endl;
    return 0;
}

const tamrel::bench::BenchRegistration workerRegistration{
    "worker", {"[--worker PATH] [--runs N] [--pixels N] OPERATION [FILE]", &runWorker}};

} // namespace
