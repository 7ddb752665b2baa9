// tamrel-bench cleanup-workspace --home DIR [ROOT …]: runs the cleanup workspace headless over a
// home folder (its roots: the given folders, else the home folder itself), as the window would:
// loads it on a temporary data directory, hands it the roots and waits for its scan. Prints
//   {"first_candidates_ms":…,"finished_ms":…,"candidates":N,"rss_mb":…}
// first_candidates_ms is when the first candidates were installed (the first scan's end),
// finished_ms when the workspace was idle again; both from the hand-over of the roots.
#include "BenchCommand.h"
#include "common/Date.h"
#include "common/Json.h"
#include "model/CleanupModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <fstream>
#include <iostream>

namespace tamrel::bench {

namespace {

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

int runCleanupWorkspace(const std::vector<std::string>& args) {
    std::string home;
    std::vector<std::string> roots;
    for (std::size_t index = 0; index < args.size(); ++index) {
        if (args[index] == "--home" && index + 1 < args.size())
            home = args[++index];
        else
            roots.push_back(args[index]);
    }
    if (home.empty()) {
        std::cerr << "usage: cleanup-workspace --home DIR [ROOT …]\n";
        return 2;
    }
    if (roots.empty())
        roots.push_back(home);
    int argc = 1;
    char name[] = "tamrel-bench";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> owned;
    if (!QCoreApplication::instance())
        owned = std::make_unique<QCoreApplication>(argc, argv);
    QTemporaryDir data;
    CleanupModel::Environment environment;
    environment.dataDirectory = data.path().toStdString();
    environment.home = home;
    CleanupModel workspace(std::move(environment));
    bool loaded = false;
    [](CleanupModel& model, bool& done) -> QCoro::Task<> {
        auto loading = model.load();
        co_await loading;
        done = true;
    }(workspace, loaded);
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    QElapsedTimer clock;
    double firstCandidates = -1;
    QObject::connect(&workspace, &CleanupModel::candidatesChanged, [&] {
        if (firstCandidates < 0 && !workspace.candidates().empty())
            firstCandidates = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });
    std::vector<FolderGrant> grants;
    for (const std::string& root : roots)
        grants.push_back({root, std::nullopt, true});
    clock.start();
    workspace.updateLibraryAccess(grants);
    // The scan starts at once (its first run after a switch is due); wait until it has ended.
    while (workspace.isBusy() || !workspace.hasReport()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!workspace.isBusy() && !workspace.hasReport() && clock.elapsed() > 5000)
            break; // nothing to scan
    }
    const double finished = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    Json line = Json::object();
    line["first_candidates_ms"] = firstCandidates < 0 ? finished : firstCandidates;
    line["finished_ms"] = finished;
    line["candidates"] = workspace.candidates().size();
    line["rss_mb"] = residentMegabytes();
    std::cout << line.dump() << std::endl;
    return 0;
}

const BenchRegistration registration{"cleanup-workspace",
                                     {"--home DIR [ROOT …]", &runCleanupWorkspace}};

} // namespace

} // namespace tamrel::bench
