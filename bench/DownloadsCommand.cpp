// tamrel-bench downloads --data-dir DIR [--search TEXT] [--kind KIND] [--latest N]
//                        [--records N] [--rounds R]
// Reads the library of a data directory (its index, and its connected folders from
// preferences.json, all counted as available) as the application publishes it, then groups its
// downloads as the Downloads screen does and prints one JSON document: the groups in screen order
// ({"groups":[{"id","name","symbol","files":[path, …]}, …]}, files in the group's order, narrowed
// by --search and --kind, which leave out the groups they empty), or with --latest the newest N
// downloads ({"latest":[path, …]}); and "group_ms", the time the grouping (or the selection) took,
// with "group_cpu_ms", the processor time of all threads it took (steadier on a busy machine).
// With --rounds R the grouping runs R times on the same library and both figures are medians.
// With --records N an empty DIR is first filled with N synthetic records, a third of them downloads
// from 40 origins.

#include "BenchCommand.h"
#include "BenchFigures.h"

#if TAMREL_BENCH_HAS_MODEL

#include "index/FileKind.h"
#include "index/IndexStore.h"
#include "model/DownloadGroups.h"
#include "model/LibraryReadSnapshot.h"
#include "model/Preferences.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tamrel::bench::medianOf;
using tamrel::bench::processorMilliseconds;

using namespace tamrel;

constexpr const char* kDownloadsBenchRoot = "/home/user";

// A home folder's files: every third one downloaded, from one of 40 origins (some of them known
// services), a few without any address.
FileRecord downloadsBenchRecord(std::size_t index) {
    std::mt19937_64 random(index * 2654435761ULL + 7);
    static const char* services[] = {"https://mail.google.com/f",  "https://files.slack.com/f",
                                     "https://github.com/o/r/f",   "https://www.canva.com/f",
                                     "https://drive.google.com/f", "https://www.dropbox.com/f"};
    static const char* extensions[] = {"pdf", "docx", "txt", "jpg", "png", "zip", "mp4", "deb"};
    static const FileKind kinds[] = {FileKind::pdf,   FileKind::document,   FileKind::document,
                                     FileKind::image, FileKind::image,      FileKind::archive,
                                     FileKind::video, FileKind::application};
    const std::size_t type = random() % std::size(extensions);
    const bool download = index % 3 == 0;
    const std::string folder = download ? "Downloads" : "Documents";
    const std::string name = "file " + std::to_string(index) + "." + extensions[type];
    const std::string path = std::string(kDownloadsBenchRoot) + "/" + folder + "/" +
                             std::to_string(random() % 300) + "/" + name;
    std::optional<std::string> source;
    if (download && random() % 10 != 0) {
        const std::size_t origin = random() % 40;
        source = origin < std::size(services)
                     ? std::string(services[origin])
                     : "https://site" + std::to_string(origin) + ".example.org/" + name;
    }
    const Date modified = 1733000000.0 - static_cast<double>(random() % 100'000'000);
    return FileRecord::make(path, name, kinds[type],
                            1000 + static_cast<std::int64_t>(random() % 5'000'000),
                            modified - 86400, modified, 1733000000.0, "", "Text indexed", source,
                            std::nullopt, kDownloadsBenchRoot, std::nullopt);
}

void fillDownloadsBenchDirectory(const std::filesystem::path& directory, std::size_t count) {
    std::filesystem::create_directories(directory);
    IndexStore writer((directory / "index.sqlite").string());
    std::vector<FileRecord> batch;
    for (std::size_t index = 0; index < count; ++index) {
        batch.push_back(downloadsBenchRecord(index));
        if (batch.size() == 20000 || index + 1 == count) {
            writer.upsert(batch);
            batch.clear();
        }
    }
    Preferences preferences;
    preferences.roots.push_back({.path = kDownloadsBenchRoot, .bookmark = {}, .available = true});
    std::ofstream((directory / "preferences.json").string()) << preferences.encode();
}

// Runs `work` `rounds` times and returns the median wall and processor milliseconds.
template <typename Work> std::pair<double, double> timeDownloads(int rounds, Work&& work) {
    std::vector<double> wall;
    std::vector<double> processor;
    for (int round = 0; round < rounds; ++round) {
        const double processorStart = processorMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        processor.push_back(processorMilliseconds() - processorStart);
    }
    return {medianOf(std::move(wall)), medianOf(std::move(processor))};
}

int runDownloads(const std::vector<std::string>& args) {
    std::string dataDirectory;
    std::string search;
    std::optional<FileKind> kind;
    std::optional<std::int64_t> latest;
    std::size_t records = 0;
    int rounds = 1;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--data-dir")
            dataDirectory = args[i + 1];
        else if (args[i] == "--search")
            search = args[i + 1];
        else if (args[i] == "--kind") {
            kind = fileKindFromRawValue(args[i + 1]);
            if (!kind) {
                std::cerr << "unknown kind: " << args[i + 1] << "\n";
                return 2;
            }
        } else if (args[i] == "--latest")
            latest = std::stoll(args[i + 1]);
        else if (args[i] == "--records")
            records = std::stoul(args[i + 1]);
        else if (args[i] == "--rounds")
            rounds = std::max(1, std::stoi(args[i + 1]));
        else
            return 2;
    }
    if (dataDirectory.empty() || args.size() % 2 != 0)
        return 2;
    const std::filesystem::path directory(dataDirectory);
    if (records > 0 && !std::filesystem::exists(directory / "index.sqlite"))
        fillDownloadsBenchDirectory(directory, records);

    Preferences preferences;
    if (std::ifstream file((directory / "preferences.json").string()); file) {
        std::stringstream text;
        text << file.rdbuf();
        preferences = Preferences::decode(text.str());
    }
    std::vector<std::string> roots;
    std::set<std::string> approved;
    for (const FolderGrant& root : preferences.roots) {
        roots.push_back(root.path);
        approved.insert(standardFolderPath(root.path));
    }
    IndexStore reader((directory / "index.sqlite").string(), IndexStore::ReadOnly{});
    const LibraryReadSnapshot snapshot = LibraryReadSnapshot::make(reader.libraryRecords(), roots);
    const LibraryList& library = *snapshot.files;

    nlohmann::ordered_json out;
    if (latest) {
        LibraryIndices newest;
        const auto [wall, processor] =
            timeDownloads(rounds, [&] { newest = downloads::latest(library, approved, *latest); });
        out["latest"] = nlohmann::json::array();
        for (const std::uint32_t index : newest)
            out["latest"].push_back(library[index].path);
        out["group_ms"] = wall;
        out["group_cpu_ms"] = processor;
    } else {
        DownloadGrouping grouping;
        const auto [wall, processor] =
            timeDownloads(rounds, [&] { grouping = downloads::group(snapshot.files); });
        out["groups"] = nlohmann::json::array();
        for (const DownloadGroup& group : grouping.groups) {
            nlohmann::ordered_json entry;
            entry["id"] = group.id;
            entry["name"] = group.name;
            entry["symbol"] = group.symbol;
            entry["files"] = nlohmann::json::array();
            const LibraryIndices kept = downloads::filter(library, group.files, search, kind);
            // A narrowed listing names only the groups that still hold files.
            if (kept.empty())
                continue;
            for (const std::uint32_t index : kept)
                entry["files"].push_back(library[index].path);
            out["groups"].push_back(std::move(entry));
        }
        out["group_ms"] = wall;
        out["group_cpu_ms"] = processor;
    }
    std::cout << out.dump() << "\n";
    return 0;
}

const tamrel::bench::BenchRegistration downloadsRegistration{
    "downloads",
    {"downloads --data-dir DIR [--search TEXT] [--kind KIND] [--latest N] [--records N] "
     "[--rounds R]",
     &runDownloads}};

} // namespace

#endif
