// tamrel-bench projects --files N [--select M] [--links L] [--rounds R] [--case NAME]: the
// projects screen over a synthetic library of N light records. "select_add" is "Select shown"
// with M files shown in the file picker followed by "Add" (the picker hands them to the
// projects, which link them);
// "detail_open" is the time from showing a project with L links to its first page of files.
// Prints the median of each, one JSON line per case; "derivation_median_ms" is the detail's
// filter alone on the calling thread, without the wait for a worker of the pool.

#include "BenchCommand.h"
#include "BenchFigures.h"
#include "index/LibraryList.h"
#include "index/LibraryRecord.h"
#include "model/AppModel.h"
#include "model/AppProjects.h"
#include "scaffold/TaskServices.h"
#include "screens/projects/ProjectRules.h"
#include "screens/projects/ProjectsController.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tamrel::bench::medianOf;

using namespace tamrel;
using Clock = std::chrono::steady_clock;

// The fixed seed repeats the same library in each run of one program. Both cases share this list,
// and it is built and sorted before any clock starts.
SharedLibrary makeProjectsLibrary(std::size_t count) {
    static const char* folders[] = {"Documents", "Downloads", "Pictures", "Projects", "Music"};
    static const char* stems[] = {"Report", "invoice", "IMG_", "Résumé", "notes", "Alpha"};
    std::mt19937_64 random(7);
    std::vector<LibraryRecord> records(count);
    for (std::size_t index = 0; index < count; ++index) {
        LibraryRecord& record = records[index];
        record.name = std::string(stems[random() % std::size(stems)]) +
                      std::to_string(random() % 100000) + ".pdf";
        // The index makes the path unique even where names repeat, as in "/home/user/Music/42
        // notes917.pdf". Links are stored as paths, so two records with one path could not be told
        // apart.
        record.path = std::string("/home/user/") + folders[random() % std::size(folders)] + "/" +
                      std::to_string(index) + " " + record.name;
        record.size = static_cast<std::int64_t>(random() % 50'000'000);
        record.modifiedAt = 1.7e9 - static_cast<double>(random() % 157'000'000);
    }
    std::sort(records.begin(), records.end(),
              [](const LibraryRecord& a, const LibraryRecord& b) { return inLibraryOrder(a, b); });
    return std::make_shared<const LibraryList>(std::move(records));
}

// Tests the condition before the first pass, so one that already holds costs no event handling.
// There is no overall time limit: callers must pass a condition that the events of this thread
// will bring about.
template <class Done> void runEventsUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of the calling thread: steady on a busy machine, where wall time is not.
double threadMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds both become milliseconds: 1 s and 500,000,000 ns give 1000 + 500 =
    // 1500.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The lambda captures its own copy of the shared pointer, so the library stays alive as long as
// the hooks do, whatever happens to the caller's reference.
AppProjects::Hooks benchHooks(const SharedLibrary& library) {
    return {.changed = [] {},
            .query = [] { return QString(); },
            .library = [library] { return library; },
            .noticeWait = {}};
}

int runProjects(const std::vector<std::string>& args) {
    std::size_t files = 0;
    std::size_t select = 5000;
    std::size_t links = 50000;
    int rounds = 5;
    std::string only;
    for (std::size_t at = 0; at + 1 < args.size(); at += 2) {
        // Handled before the number is read, because the value is a name and `std::stoull` would
        // throw on it.
        if (args[at] == "--case") {
            only = args[at + 1];
            continue;
        }
        const std::size_t value = std::stoull(args[at + 1]);
        if (args[at] == "--files")
            files = value;
        else if (args[at] == "--select")
            select = value;
        else if (args[at] == "--links")
            links = value;
        else if (args[at] == "--rounds")
            rounds = static_cast<int>(value);
    }
    // Also refuses a small library when the defaults stay in force: `--files 10000` alone fails,
    // since 50,000 links exceed 10,000 files. A nonzero count matters further down, where it is
    // the divisor that picks random records.
    if (files == 0 || select > files || links > files)
        throw std::invalid_argument(
            "usage: projects --files N [--select M] [--links L] [--rounds R]");
    // QCoreApplication keeps references to argc and argv, so these are declared before it and
    // destroyed after it.
    int argc = 1;
    char name[] = "tamrel-bench";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    // Qt allows one application object per process, so an existing one is used as it is.
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    const SharedLibrary library = makeProjectsLibrary(files);
    const TaskServices services = TaskServices::standard();

    std::vector<double> selectAdd;
    std::vector<double> selectAddCpu;
    std::vector<double> derive;
    std::size_t linked = 0;
    // Each loop is skipped when `--case` names the other case; without the option both run.
    for (int round = 0; round < rounds && only != "detail_open"; ++round) {
        // New projects in each round, so that adding never meets files linked by the round before.
        AppProjects projects(benchHooks(library));
        const std::string id = *projects.createSpace(QStringLiteral("Bench"));
        // A copy, taken while the project is still empty. Adding changes the project inside
        // `projects`, not this one, which is why the linked count is read from `projects.spaces()`
        // afterwards.
        const ProjectSpace space = projects.spaces().front();
        const auto deriveStart = Clock::now();
        ProjectFilePicker picker(
            space, library,
            [&](std::vector<LibraryRecord> chosen) { projects.addToSpace(chosen, space); },
            services);
        runEventsUntil([&] { return !picker.isSearching(); });
        derive.push_back(millisecondsSince(deriveStart));
        // The limit grows in the picker's own steps and may stop above M, so "selected" reports
        // the paths really linked, not M.
        while (picker.visibleLimit() < static_cast<std::int64_t>(select))
            picker.showMore();
        // Opening the picker and extending its list are over by now; only selecting and adding are
        // timed.
        const auto start = Clock::now();
        const double cpuStart = threadMilliseconds();
        picker.selectShown();
        // Calls the lambda given to the picker, which links the files through addToSpace. No
        // events run between this and the count below, so the count covers only what was linked
        // during the call.
        picker.add();
        selectAdd.push_back(millisecondsSince(start));
        selectAddCpu.push_back(threadMilliseconds() - cpuStart);
        linked = projects.spaces().front().paths.size();
    }
    // The same test as on the loop: a skipped case has no samples, and no median is taken of an
    // empty list.
    if (only != "detail_open")
        std::cout << nlohmann::ordered_json{{"case", "select_add"},
                                            {"files", files},
                                            {"selected", linked},
                                            {"median_ms", medianOf(selectAdd)},
                                            {"cpu_median_ms", medianOf(selectAddCpu)},
                                            {"picker_open_median_ms", medianOf(derive)}}
                         .dump()
                  << std::endl;

    std::vector<double> open;
    std::vector<double> filter;
    std::vector<double> filterCpu;
    std::size_t listed = 0;
    for (int round = 0; round < rounds && only != "select_add"; ++round) {
        ProjectSpace space{"BENCH", "Bench", {}};
        // Seeded by the round, so rounds link different files while a repeated run links the same
        // ones.
        std::mt19937_64 random(static_cast<std::uint64_t>(round) + 1);
        // Picks may repeat, so L links can name fewer than L files: 50,000 picks from 50,000 files
        // hit about 31,600 different ones.
        for (std::size_t at = 0; at < links; ++at)
            space.paths.push_back((*library)[random() % files].path);
        ProjectDetail detail;
        const auto start = Clock::now();
        // The detail receives a pointer to the paths, not a copy. `space` is declared before
        // `detail` and so outlives it, and its paths must stay unchanged while the detail loads.
        detail.show(&space.paths, library, 1, true, services.executor);
        runEventsUntil([&] { return !detail.isLoading(); });
        open.push_back(millisecondsSince(start));
        listed = detail.found().size();
        // The derivation alone, on this thread: the pool's workers run at a lower priority and
        // wait behind everything else on a busy machine.
        const auto filterStart = Clock::now();
        const double cpuStart = threadMilliseconds();
        // Repeats the filter on the same input. Using the result checks the detail as well, though
        // only the number of files is compared, not which files they are.
        if (projectrules::linkedFiles(*library, space.paths).size() != listed)
            throw std::logic_error("the detail's derivation differs");
        filter.push_back(millisecondsSince(filterStart));
        filterCpu.push_back(threadMilliseconds() - cpuStart);
    }
    if (only != "select_add")
        std::cout << nlohmann::ordered_json{{"case", "detail_open"},
                                            {"files", files},
                                            {"links", links},
                                            {"listed", listed},
                                            {"median_ms", medianOf(open)},
                                            {"derivation_median_ms", medianOf(filter)},
                                            {"derivation_cpu_median_ms", medianOf(filterCpu)}}
                         .dump()
                  << std::endl;
    return 0;
}

// The two case names in this text are the spellings the loops in runProjects compare with, so
// renaming one means changing both places.
const tamrel::bench::BenchRegistration projectsRegistration{
    "projects",
    {"--files N [--select M] [--links L] [--rounds R] [--case select_add|detail_open]",
     &runProjects}};

} // namespace
