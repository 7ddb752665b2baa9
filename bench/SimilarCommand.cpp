// tamrel-bench similar --data-dir DIR ROOT...: runs the look-alike photo scan, with the
// application's default budgets and photos decoded in the parser worker, over the records of
// DIR/index.sqlite (made by `tamrel-bench index`) inside the given roots, and prints
//   {"groups": [[path, …], …], "seconds": S, "considered": N, "analyzed": N, "skipped": N,
//    "comparisons": N, "limited": B, "photos_per_second": R}
// where photos_per_second counts the photos handed to print making.

#include "BenchCommand.h"
#include "actions/SimilarPhotos.h"
#include "common/Date.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "index/IndexStore.h"

#include <iostream>
#include <stdexcept>

namespace tamrel::bench {
namespace {

int runSimilar(const std::vector<std::string>& args) {
    std::string dataDir;
    std::vector<std::string> roots;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir" && i + 1 < args.size())
            dataDir = args[++i];
        else
            roots.push_back(paths::standardize(args[i]));
    }
    if (dataDir.empty() || roots.empty())
        throw std::runtime_error("usage: similar --data-dir DIR ROOT...");
    IndexStore store(paths::join(paths::standardize(dataDir), "index.sqlite"));
    std::vector<FileRecord> files = store.allFiles();

    double start = monotonicSeconds();
    SimilarPhotoReport report = similarPhotos(files, roots, SimilarPhotoOptions{}, {});
    double seconds = monotonicSeconds() - start;

    Json line;
    line["groups"] = Json::array();
    for (const SimilarPhotoGroup& group : report.groups) {
        Json paths = Json::array();
        for (const FileRecord& record : group.files)
            paths.push_back(record.path);
        line["groups"].push_back(std::move(paths));
    }
    line["seconds"] = seconds;
    line["considered"] = report.considered;
    line["analyzed"] = report.analyzed;
    line["skipped"] = report.skipped;
    line["comparisons"] = report.comparisons;
    line["limited"] = report.limited;
    line["photos_per_second"] = seconds > 0 ? report.considered / seconds : 0;
    std::cout << line.dump() << '\n';
    return 0;
}

const BenchRegistration similar{"similar", {"--data-dir DIR ROOT...", &runSimilar}};

} // namespace
} // namespace tamrel::bench
