// tamrel-bench duplicates --data-dir DIR: groups the exact duplicates among the records of
// DIR/index.sqlite (made by `tamrel-bench index`) and prints
//   {"groups": [[path, …], …], "seconds": S, "records": N, "candidate_megabytes": M,
//    "megabytes_per_second": R, "files_per_second": F}
// where the rates count every record and byte of a kind that may be a duplicate (not folders or
// applications), as tools that walk a tree count theirs.
// tamrel-bench duplicates-tree --out DIR [--megabytes M] [--small]: writes a tree to measure that
// on: small, medium and large files (with --small only files under 17 KiB), copies of some, and
// same-size files that differ early or only at the end.

#include "BenchCommand.h"
#include "actions/ExactDuplicates.h"
#include "common/AtomicFile.h"
#include "common/Date.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "index/IndexStore.h"

#include <iostream>
#include <random>
#include <stdexcept>

namespace tamrel::bench {
namespace {

int runDuplicates(const std::vector<std::string>& args) {
    std::string dataDir;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--data-dir")
            dataDir = args[++i];
    if (dataDir.empty())
        throw std::runtime_error("usage: duplicates --data-dir DIR");
    IndexStore store(paths::join(paths::standardize(dataDir), "index.sqlite"));
    std::vector<FileRecord> files = store.allFiles();
    double bytes = 0;
    std::size_t candidates = 0;
    for (const FileRecord& file : files) {
        if (file.kind == FileKind::folder || file.kind == FileKind::application)
            continue;
        bytes += static_cast<double>(file.size);
        ++candidates;
    }
    double start = monotonicSeconds();
    auto groups = exactDuplicates(files);
    double seconds = monotonicSeconds() - start;

    Json line;
    line["groups"] = Json::array();
    for (const auto& group : groups) {
        Json paths = Json::array();
        for (const FileRecord& record : group)
            paths.push_back(record.path);
        line["groups"].push_back(std::move(paths));
    }
    line["seconds"] = seconds;
    line["records"] = candidates;
    line["candidate_megabytes"] = bytes / 1e6;
    line["megabytes_per_second"] = seconds > 0 ? bytes / 1e6 / seconds : 0;
    line["files_per_second"] = seconds > 0 ? static_cast<double>(candidates) / seconds : 0;
    std::cout << line.dump() << '\n';
    return 0;
}

int runDuplicatesTree(const std::vector<std::string>& args) {
    std::string out;
    double megabytes = 1000;
    bool small = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--small")
            small = true;
        else if (i + 1 == args.size())
            break;
        else if (args[i] == "--out")
            out = args[++i];
        else if (args[i] == "--megabytes")
            megabytes = std::stod(args[++i]);
    }
    if (out.empty())
        throw std::runtime_error("usage: duplicates-tree --out DIR [--megabytes M] [--small]");
    std::mt19937_64 random(3);
    auto content = [&](std::size_t size) {
        std::string data(size, '\0');
        for (std::size_t i = 0; i < size; i += 8) {
            std::uint64_t value = random();
            for (std::size_t k = 0; k < 8 && i + k < size; ++k)
                data[i + k] = static_cast<char>(value >> (8 * k));
        }
        return data;
    };
    double written = 0;
    int files = 0;
    auto write = [&](const std::string& relative, const std::string& data) {
        std::string path = paths::join(out, relative);
        createDirectories(paths::parent(path), 0755);
        writeFileAtomically(path, data, 0644);
        written += static_cast<double>(data.size());
        ++files;
    };
    // Sizes: mostly small documents, some photos and archives, a few large videos.
    std::uniform_int_distribution<int> kind(0, 99);
    for (int n = 0; written < megabytes * 1e6; ++n) {
        int k = kind(random);
        std::size_t size = small    ? 512 + random() % (16 * 1024)
                           : k < 70 ? 1024 + random() % (64 * 1024)
                           : k < 95 ? 100'000 + random() % 3'000'000
                                    : 8'000'000 + random() % 40'000'000;
        std::string folder = "d" + std::to_string(n % 37) + "/s" + std::to_string(n % 5);
        std::string data = content(size);
        write(folder + "/f" + std::to_string(n) + ".bin", data);
        if (n % 6 == 0) // a copy elsewhere
            write("copies/c" + std::to_string(n) + ".bin", data);
        if (n % 9 == 0) { // same size, differs at the start
            std::string other = data;
            other[0] ^= 1;
            write(folder + "/early" + std::to_string(n) + ".bin", other);
        }
        if (n % 13 == 0) { // same size, differs only in the last byte
            std::string other = data;
            other.back() ^= 1;
            write(folder + "/late" + std::to_string(n) + ".bin", other);
        }
    }
    Json line;
    line["files"] = files;
    line["megabytes"] = written / 1e6;
    line["folder"] = out;
    std::cout << line.dump() << '\n';
    return 0;
}

const BenchRegistration duplicates{"duplicates", {"--data-dir DIR", &runDuplicates}};
const BenchRegistration tree{"duplicates-tree",
                             {"--out DIR [--megabytes M] [--small]", &runDuplicatesTree}};

} // namespace
} // namespace tamrel::bench
