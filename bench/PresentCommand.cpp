// tamrel-bench present --records N: builds the library screen's presentation of N synthetic
// light records in each ordering (and for the screenshots preset) from a shared library list, as
// the screen does. "cold" is the first presentation of a new snapshot (which builds the
// snapshot's orders and folders), "warm" a later one of the same snapshot (another kind, preset
// or a return to an ordering). Prints medians of wall time and of the processor time of all
// threads (steadier on a busy machine).

#include "BenchCommand.h"
#include "BenchFigures.h"
#include "index/LibraryList.h"
#include "index/LibraryRecord.h"
#include "screens/library/LibraryPresentation.h"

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
using tamrel::bench::processorMilliseconds;

using namespace tamrel;

// The fixed seed makes repeated runs of one program work on the same records, so their figures can
// be compared. All fields draw from one generator in turn: adding or removing a draw changes each
// record after it.
std::vector<LibraryRecord> makeRecords(std::size_t count) {
    static const char* folders[] = {"Documents", "Downloads", "Pictures", "Desktop",
                                    "Projects",  "Music",     "Videos",   "Überweisungen"};
    static const char* stems[] = {"Report", "invoice", "IMG_",  "Screenshot 2024-05-0",
                                  "Résumé", "notes",   "file",  "Quarterly summary Q",
                                  "zeta",   "Alpha",   "scan_", "Präsentation"};
    static const char* extensions[] = {"pdf", "docx", "txt", "jpg", "png", "mp4", "zip", "py"};
    // Parallel to `extensions`: one drawn index picks from both, so "jpg" at 3 pairs with
    // FileKind::image at 3. A new extension needs its kind at the same place, or the lookup reads
    // past the end of this array.
    static const FileKind kinds[] = {FileKind::pdf,     FileKind::document, FileKind::document,
                                     FileKind::image,   FileKind::image,    FileKind::video,
                                     FileKind::archive, FileKind::code};
    std::mt19937_64 random(11);
    std::vector<LibraryRecord> records(count);
    for (std::size_t index = 0; index < count; ++index) {
        LibraryRecord& record = records[index];
        const std::size_t type = random() % std::size(extensions);
        record.name = std::string(stems[random() % std::size(stems)]) +
                      std::to_string(random() % 5000) + "." + extensions[type];
        // Names may repeat, but the index keeps each path unique. The numbered level gives up to 8
        // × 2000 = 16,000 distinct parent folders, which the presentation has to collect.
        record.path = std::string("/home/user/") + folders[random() % std::size(folders)] + "/" +
                      std::to_string(random() % 2000) + "/" + std::to_string(index) + " " +
                      record.name;
        record.kind = kinds[type];
        record.size = static_cast<std::int64_t>(random() % 200'000'000);
        // Spreads the dates over the 157,000,000 seconds before 1.7e9, about 1,817 days or just
        // under five years.
        record.modifiedAt = 1.7e9 - static_cast<double>(random() % 157'000'000);
    }
    return records;
}

int runPresent(const std::vector<std::string>& args) {
    std::size_t count = 100000;
    // A value below 1 given with `--rounds` is raised to 1, so each median has at least one
    // sample.
    int rounds = 5;
    std::string only;
    // An option in last place has no value, fails its test and ends in the usage error, as an
    // unknown word does.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--records" && i + 1 < args.size())
            count = std::stoul(args[++i]);
        else if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = std::max(1, std::stoi(args[++i]));
        else if (args[i] == "--ordering" && i + 1 < args.size())
            only = args[++i];
        else
            throw std::invalid_argument(
                "usage: present --records N [--rounds R] [--ordering TITLE]");
    }
    std::vector<LibraryRecord> generated = makeRecords(count);
    // Sorting happens here, before any clock starts, so its cost is in none of the printed
    // figures.
    std::sort(generated.begin(), generated.end(),
              [](const LibraryRecord& a, const LibraryRecord& b) { return inLibraryOrder(a, b); });
    // The one list is immutable and shared by the snapshots of all cases and rounds; the records
    // are moved into it, not copied.
    const auto library = std::make_shared<const LibraryList>(std::move(generated));
    struct Case {
        std::string name;
        FileOrdering ordering;
        std::string preset;
    };
    std::vector<Case> cases;
    for (const FileOrdering ordering : kAllFileOrderings)
        cases.push_back({std::string(title(ordering)), ordering, "all"});
    // This name is no ordering's title, but `--ordering` compares with the case name, so the full
    // text "Recently modified, screenshots" selects this case alone.
    cases.push_back({"Recently modified, screenshots", FileOrdering::recent, "screenshots"});
    for (const Case& example : cases) {
        // The match is exact, including upper and lower case; a text that fits no case prints no
        // line.
        if (!only.empty() && example.name != only)
            continue;
        std::vector<double> times;
        std::vector<double> processorTimes;
        std::vector<double> warmTimes;
        std::size_t shown = 0;
        std::size_t folders = 0;
        for (int round = 0; round < rounds; ++round) {
            // The snapshot has to be new in each round. Made once outside the loop, it would keep
            // the orders and folders built in round one, and the later "cold" samples would really
            // be warm.
            const PresentedRecords snapshot(library);
            const double processorStart = processorMilliseconds();
            const auto start = std::chrono::steady_clock::now();
            const LibraryPresentation presentation =
                LibraryPresentation::make(snapshot, std::nullopt, example.preset, example.ordering);
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            // Covers the threads of the whole process, so with parallel work it can exceed the
            // wall time: four threads busy for 10 ms count as about 40 ms.
            processorTimes.push_back(processorMilliseconds() - processorStart);
            shown = presentation.files.size();
            folders = presentation.parentPaths.size();
            const auto warmStart = std::chrono::steady_clock::now();
            // Same snapshot and same arguments as above, so the difference from the first call is
            // what the snapshot already holds.
            const LibraryPresentation again =
                LibraryPresentation::make(snapshot, std::nullopt, example.preset, example.ordering);
            warmTimes.push_back(std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - warmStart)
                                    .count());
            // Compared after both clocks have been read, so the check costs no measured time. A
            // difference throws and ends the command before this case prints its line.
            if (again.files != presentation.files)
                throw std::logic_error("a repeated presentation differs");
        }
        // "records" is the number asked for, "shown" what the preset left of it. "shown" and
        // "folders" come from the last round, which stands for all since the library never
        // changes.
        nlohmann::ordered_json line = {{"case", "present"},
                                       {"ordering", example.name},
                                       {"preset", example.preset},
                                       {"records", count},
                                       {"shown", shown},
                                       {"folders", folders},
                                       {"median_ms", medianOf(times)},
                                       {"median_cpu_ms", medianOf(processorTimes)},
                                       {"warm_median_ms", medianOf(warmTimes)}};
        std::cout << line.dump() << std::endl;
    }
    return 0;
}

const tamrel::bench::BenchRegistration presentRegistration{
    "present", {"--records N [--rounds R] [--ordering TITLE]", &runPresent}};

} // namespace
