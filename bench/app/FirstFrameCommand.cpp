// tamrel-bench first-frame [--files N] [--runs R]: times launches of the main window over an index
// of N generated files (100,000 unless told), each in a fresh process, from the start of the
// process to the window's first drawn frame (offscreen, software renderer), and prints
//   {"files": N, "runs": [S, …], "median_seconds": S}
// The start-up reads the index and publishes the library exactly as a launch does; no scan runs,
// so every launch sees the same index.

#include "BenchCommand.h"
#include "ChildLaunch.h"
#include "FixtureLibrary.h"
#include "common/Date.h"
#include "model/AppModel.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tamrel::bench {

namespace {

// One launch, in this process: prints the monotonic time of the first frame.
int runOnce(const std::vector<std::string>& args) {
    ChildApplication child(args, "usage: first-frame-launch --data-dir DIR");
    QObject::connect(
        child.runtime().mainWindow(), &QQuickWindow::frameSwapped, &child.application(), [] {
            std::cout << nlohmann::json{{"first_frame", monotonicSeconds()}}.dump() << std::endl;
            QCoreApplication::exit(0);
        });
    return child.application().exec();
}

// Starts this program again for one launch and answers its first frame's monotonic time.
double launch(const std::string& dataDirectory) {
    const std::string output = launchChild("first-frame-launch", dataDirectory);
    const auto line = output.find("{\"first_frame\"");
    if (line == std::string::npos)
        throw std::runtime_error("a launch drew no frame");
    return nlohmann::json::parse(output.substr(line, output.find('\n', line) - line))
        .at("first_frame")
        .get<double>();
}

int runFirstFrame(const std::vector<std::string>& args) {
    std::int64_t files = 100'000;
    int runs = 5;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size())
            files = std::stoll(args[++i]);
        else if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::stoi(args[++i]);
        else
            throw std::invalid_argument("usage: first-frame [--files N] [--runs R]");
    }
    QTemporaryDir root;
    const FixtureLibrary library = makeSyntheticLibrary(root.path().toStdString(), files);
    std::vector<double> seconds;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        const double start = monotonicSeconds();
        seconds.push_back(launch(library.dataDirectory) - start);
    }
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    std::cout << nlohmann::json{{"files", files},
                                {"runs", seconds},
                                {"median_seconds", sorted[sorted.size() / 2]}}
                     .dump()
              << std::endl;
    return 0;
}

const BenchRegistration registration{"first-frame", {"[--files N] [--runs R]", &runFirstFrame}};
const BenchRegistration launchRegistration{
    "first-frame-launch", {"--data-dir DIR (one launch, used by first-frame)", &runOnce}};

} // namespace

} // namespace tamrel::bench
