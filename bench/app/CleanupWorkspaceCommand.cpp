// tamrel-bench cleanup-workspace --home DIR [ROOT …]: runs the cleanup workspace headless over a
// home folder (its roots: the given folders, else the home folder itself), as the window would:
// loads it on a temporary data directory, hands it the roots and waits for its scan. Prints
//   {"first_candidates_ms":…,"finished_ms":…,"candidates":N,"rss_mb":…,
//    "longest_main_thread_ms":…,"longest_main_thread_cpu_ms":…,"lists_shown":N,
//    "progress_shown":N}
// first_candidates_ms is when the first candidates were shown (the scan shows what it has found
// while it runs), finished_ms when the workspace was idle again with the scan's result; both
// from the hand-over of the roots. longest_main_thread_ms is the longest the main thread went
// without turning to a 5 ms timer meanwhile (what a window would feel as a stalled frame; on a
// busy machine it includes waiting for a processor), longest_main_thread_cpu_ms the most
// processor time the main thread spent between two turns (its own work alone); lists_shown
// counts the candidate lists installed, progress_shown the progress changes.
//
// tamrel-bench cleanup-home --out DIR [--entries N]: writes a home folder of about N entries
// (default 500,000) to scan: folders of small documents among which lie large files (sparse, so
// they take no disk space), old installers and screenshots, with old downloads and old cache
// files beside them. Prints {"entries":N,"seconds":S}.
#include "BenchCommand.h"
#include "common/Date.h"
#include "common/Json.h"
#include "integration/StorageVolume.h"
#include "model/CleanupModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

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

// Processor time the calling thread has used.
double mainThreadCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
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
    environment.readVolume = &readStorageVolume;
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
    int listsShown = 0;
    int progressShown = 0;
    QObject::connect(&workspace, &CleanupModel::candidatesChanged, [&] {
        ++listsShown;
        if (firstCandidates < 0 && !workspace.candidates().empty())
            firstCandidates = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });
    QObject::connect(&workspace, &CleanupModel::progressChanged, [&] { ++progressShown; });
    // The main thread's longest absence: gaps between the ticks of a short timer, less its period.
    QElapsedTimer ticks;
    double longestGap = 0;
    double longestWork = 0;
    double lastCpu = mainThreadCpuMilliseconds();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, static_cast<double>(ticks.nsecsElapsed()) / 1e6 - 5);
        ticks.restart();
        const double cpu = mainThreadCpuMilliseconds();
        longestWork = std::max(longestWork, cpu - lastCpu);
        lastCpu = cpu;
    });
    std::vector<FolderGrant> grants;
    for (const std::string& root : roots)
        grants.push_back({root, std::nullopt, true});
    clock.start();
    ticks.start();
    lastCpu = mainThreadCpuMilliseconds();
    ticker.start();
    workspace.updateLibraryAccess(grants);
    // The scan starts at once (its first run after a switch is due); wait until it has ended.
    while (workspace.isBusy() || !workspace.hasReport()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!workspace.isBusy() && !workspace.hasReport() && clock.elapsed() > 5000)
            break; // nothing to scan
    }
    const double finished = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    ticker.stop();
    Json line = Json::object();
    line["first_candidates_ms"] = firstCandidates < 0 ? finished : firstCandidates;
    line["finished_ms"] = finished;
    line["candidates"] = workspace.candidates().size();
    line["rss_mb"] = residentMegabytes();
    line["longest_main_thread_ms"] = std::max(0.0, longestGap);
    line["longest_main_thread_cpu_ms"] = longestWork;
    line["lists_shown"] = listsShown;
    line["progress_shown"] = progressShown;
    std::cout << line.dump() << std::endl;
    return 0;
}

// A file of `size` bytes (sparse beyond the first) last changed `daysAgo` days ago.
void writeCleanupHomeFile(const std::string& path, std::int64_t size, int daysAgo) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    bool written = ::write(fd, "x", 1) == 1;
    if (size > 1)
        written = written && ::ftruncate(fd, size) == 0;
    if (daysAgo > 0) {
        const auto then = std::chrono::system_clock::now() - std::chrono::hours(24 * daysAgo);
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(then.time_since_epoch()).count();
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        written = written && ::futimens(fd, times) == 0;
    }
    ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

int runCleanupHome(const std::vector<std::string>& args) {
    std::string out;
    std::int64_t entries = 500'000;
    for (std::size_t index = 0; index + 1 < args.size(); ++index) {
        if (args[index] == "--out")
            out = args[++index];
        else if (args[index] == "--entries")
            entries = std::stoll(args[++index]);
    }
    if (out.empty()) {
        std::cerr << "usage: cleanup-home --out DIR [--entries N]\n";
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    namespace fs = std::filesystem;
    std::int64_t written = 0;
    // Blocks of 100 entries: a folder of documents with two large files, an old installer and
    // an old screenshot; every tenth block also a folder of old downloads and one of old cache.
    constexpr std::int64_t kLargeBytes = 150'000'000;
    for (std::int64_t block = 0; written < entries; ++block) {
        const std::string folder = out + "/Documents/folder-" + std::to_string(block);
        fs::create_directories(folder);
        written += 1;
        for (int file = 0; file < 95 && written < entries; ++file, ++written)
            writeCleanupHomeFile(folder + "/note-" + std::to_string(file) + ".txt", 1, 0);
        const std::int64_t large = kLargeBytes + block * 4096;
        writeCleanupHomeFile(folder + "/recording-a.bin", large, 2);
        writeCleanupHomeFile(folder + "/recording-b.bin", large + 1, 2);
        writeCleanupHomeFile(folder + "/setup-" + std::to_string(block) + ".deb", 1'000'000 + block,
                             60);
        writeCleanupHomeFile(folder + "/Screenshot " + std::to_string(block) + ".png",
                             200'000 + block, 60);
        written += 4;
        if (block % 10 != 0)
            continue;
        const std::string downloads = out + "/Downloads/batch-" + std::to_string(block);
        const std::string cache = out + "/.cache/tool-" + std::to_string(block);
        fs::create_directories(downloads);
        fs::create_directories(cache);
        written += 2;
        for (int file = 0; file < 20; ++file, written += 2) {
            writeCleanupHomeFile(downloads + "/paper-" + std::to_string(file) + ".pdf",
                                 500'000 + block * 100 + file, 120);
            writeCleanupHomeFile(cache + "/blob-" + std::to_string(file), 40'000 + file, 30);
        }
    }
    Json line = Json::object();
    line["entries"] = written;
    line["seconds"] = static_cast<double>(clock.elapsed()) / 1000.0;
    std::cout << line.dump() << std::endl;
    return 0;
}

const BenchRegistration cleanupWorkspaceRegistration{"cleanup-workspace",
                                                     {"--home DIR [ROOT …]", &runCleanupWorkspace}};
const BenchRegistration homeRegistration{"cleanup-home",
                                         {"--out DIR [--entries N]", &runCleanupHome}};

} // namespace

} // namespace tamrel::bench
