// tamrel-bench first-frame [--files N] [--runs R] [--folders F] [--rescan]: times launches of the
// main window over an index of N generated files (100,000 unless told) and F connected folders (1
// unless told; the others empty), each in a fresh process, from the start of the process to the
// window's first drawn frame (offscreen, software renderer), and to the first frame that shows
// the first page (made between the window's first frames), and prints
//   {"files": N, "runs": [S, …], "median_seconds": S, "folders": F,
//    "page_runs": [S, …], "median_page_seconds": S}
// The start-up reads the index and publishes the library exactly as a launch does; no scan runs,
// so every launch sees the same index. With --rescan, each launch then runs one indexing run over
// every connected folder (the sidebar following it) and the line gains
//   "rescan_runs": [S, …], "median_rescan_seconds": S
// (the generated files are not on disk, so the first run also removes their rows).

#include "BenchCommand.h"
#include "BenchFigures.h"
#include "ChildLaunch.h"
#include "FixtureLibrary.h"
#include "common/Date.h"
#include "model/AppModel.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace tamrel::bench {

namespace {

// One launch, in this process: prints the monotonic times of the first frame and of the first
// frame showing the first page; with `rescan`, then runs one indexing run and prints its length
// too.
int launchInThisProcess(const std::vector<std::string>& args, bool rescan) {
    ChildApplication child(args, "usage: first-frame-launch --data-dir DIR");
    AppModel& model = child.runtime().model();
    QQuickWindow* window = child.runtime().mainWindow();
    QObject* pageLoader = findNamed(window, QStringLiteral("section-page"));
    std::optional<double> firstFrame;
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &child.application(), [&] {
        if (drawn)
            return;
        if (!firstFrame)
            firstFrame = monotonicSeconds();
        if (pageLoader && !pageLoader->property("item").value<QObject*>())
            return;
        drawn = true;
        nlohmann::json line{{"first_frame", *firstFrame}, {"page_frame", monotonicSeconds()}};
        if (!rescan) {
            std::cout << line.dump() << std::endl;
            QCoreApplication::exit(0);
            return;
        }
        const double started = monotonicSeconds();
        QObject::connect(model.folders(), &AppFolders::isIndexingChanged, &child.application(),
                         [&model, line, started]() mutable {
                             if (model.folders()->isIndexing())
                                 return;
                             line["rescan_seconds"] = monotonicSeconds() - started;
                             std::cout << line.dump() << std::endl;
                             QCoreApplication::exit(0);
                         });
        model.folders()->rescan();
    });
    return child.application().exec();
}

int runOnce(const std::vector<std::string>& args) {
    return launchInThisProcess(args, false);
}

int runOnceWithRescan(const std::vector<std::string>& args) {
    return launchInThisProcess(args, true);
}

// Starts this program again for one launch and answers what it printed.
nlohmann::json launch(const std::string& dataDirectory, bool rescan) {
    const std::string output =
        launchChild(rescan ? "first-frame-rescan-launch" : "first-frame-launch", dataDirectory);
    const auto line = output.find("{\"first_frame\"");
    if (line == std::string::npos)
        throw std::runtime_error("a launch drew no frame");
    return nlohmann::json::parse(output.substr(line, output.find('\n', line) - line));
}

int runFirstFrame(const std::vector<std::string>& args) {
    std::int64_t files = 100'000;
    int runs = 5;
    std::int64_t folders = 1;
    bool rescan = false;
    const char* usage = "usage: first-frame [--files N] [--runs R] [--folders F] [--rescan]";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size())
            files = std::stoll(args[++i]);
        else if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::stoi(args[++i]);
        else if (args[i] == "--folders" && i + 1 < args.size())
            folders = std::stoll(args[++i]);
        else if (args[i] == "--rescan")
            rescan = true;
        else
            throw std::invalid_argument(usage);
    }
    if (folders < 1)
        throw std::invalid_argument(usage);
    QTemporaryDir root;
    const FixtureLibrary library = makeSyntheticLibrary(root.path().toStdString(), files);
    if (folders > 1)
        connectFolders(library, folders);
    std::vector<double> seconds;
    std::vector<double> pageSeconds;
    std::vector<double> rescans;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        const double start = monotonicSeconds();
        const nlohmann::json answer = launch(library.dataDirectory, rescan);
        seconds.push_back(answer.at("first_frame").get<double>() - start);
        pageSeconds.push_back(answer.at("page_frame").get<double>() - start);
        if (rescan)
            rescans.push_back(answer.at("rescan_seconds").get<double>());
    }
    nlohmann::json line{{"files", files},
                        {"runs", seconds},
                        {"median_seconds", medianOf(seconds)},
                        {"folders", folders},
                        {"page_runs", pageSeconds},
                        {"median_page_seconds", medianOf(pageSeconds)}};
    if (rescan) {
        line["rescan_runs"] = rescans;
        line["median_rescan_seconds"] = medianOf(rescans);
    }
    std::cout << line.dump() << std::endl;
    return 0;
}

const BenchRegistration firstFrameRegistration{
    "first-frame", {"[--files N] [--runs R] [--folders F] [--rescan]", &runFirstFrame}};
const BenchRegistration launchRegistration{
    "first-frame-launch", {"--data-dir DIR (one launch, used by first-frame)", &runOnce}};
const BenchRegistration rescanLaunchRegistration{
    "first-frame-rescan-launch",
    {"--data-dir DIR (one launch and one indexing run, used by first-frame --rescan)",
     &runOnceWithRescan}};

} // namespace

} // namespace tamrel::bench
