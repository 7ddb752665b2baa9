// tamrel-bench monitor [--folders N] [--dir DIR]: makes a tree of N folders (in DIR or a
// temporary folder), watches it with the inotify folder monitor and prints one JSON line: the
// watches it holds, how long setting them up took, and the memory they cost (the process's
// resident growth, and the kernel's inotify mark memory where /proc/slabinfo is readable).

#include "BenchCommand.h"
#include "desktop/InotifyEventSource.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace tamrel;

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Bytes of the kernel's inotify watch records, when the slab statistics are readable.
std::optional<long> inotifyMarkBytes() {
    std::ifstream slabs("/proc/slabinfo");
    std::string line;
    while (std::getline(slabs, line)) {
        if (line.rfind("inotify_inode_mark ", 0) != 0)
            continue;
        std::istringstream fields(line.substr(19));
        long active = 0, total = 0, size = 0;
        fields >> active >> total >> size;
        return active * size;
    }
    return std::nullopt;
}

int runMonitor(const std::vector<std::string>& args) {
    int folders = 50'000;
    std::filesystem::path root = std::filesystem::temp_directory_path() / "tamrel-bench-tree";
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--folders")
            folders = std::stoi(args[i + 1]);
        else if (args[i] == "--dir")
            root = args[i + 1];
        else
            throw std::invalid_argument("unknown option " + args[i]);
    }
    // Three levels, 100 folders under each of the first two, until `folders` folders exist in
    // all (the root not counted).
    int made = 0;
    for (int a = 0; made < folders; ++a) {
        const auto top = root / ("projects" + std::to_string(a));
        std::filesystem::create_directories(top);
        ++made;
        for (int b = 0; b < 100 && made < folders; ++b) {
            const auto middle = top / ("part" + std::to_string(b));
            std::filesystem::create_directories(middle);
            ++made;
            for (int c = 0; c < 9 && made < folders; ++c, ++made)
                std::filesystem::create_directories(middle / ("notes" + std::to_string(c)));
        }
    }
    std::size_t expected = 1; // the root
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        expected += it->is_directory() ? 1 : 0;

    const long residentBefore = residentKilobytes();
    const std::optional<long> kernelBefore = inotifyMarkBytes();
    InotifyEventSource source({});
    FolderEventSource::Watch watch;
    watch.roots = {root.string()};
    watch.deliver = [](std::vector<FolderEvent>) {};
    watch.descend = [](const std::string&) { return true; };
    const auto start = std::chrono::steady_clock::now();
    if (!source.start(std::move(watch)))
        throw std::runtime_error("inotify could not start");
    std::size_t last = 0;
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::size_t now = source.watchCount();
        if (now >= expected || source.reachedWatchLimit() || (now == last && now > 0))
            break;
        last = now;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long residentAfter = residentKilobytes();
    const std::optional<long> kernelAfter = inotifyMarkBytes();

    nlohmann::ordered_json line = {
        {"folders", expected},
        {"watches", source.watchCount()},
        {"reachedWatchLimit", source.reachedWatchLimit()},
        {"setupSeconds", seconds},
        {"residentGrowthKiB", residentAfter - residentBefore},
        {"kernelMarkBytes", kernelBefore && kernelAfter
                                ? nlohmann::ordered_json(*kernelAfter - *kernelBefore)
                                : nlohmann::ordered_json(nullptr)},
    };
    source.stop();
    std::cout << line.dump() << std::endl;
    return 0;
}

const tamrel::bench::BenchRegistration monitorRegistration{
    "monitor", {"[--folders N] [--dir DIR]", &runMonitor}};

} // namespace
