// tamrel-bench library --records N [--database PATH] [--read-parts K]: fills an index with N
// synthetic records (or reuses the one at PATH), then times the application model's library
// reads: the full read into a published snapshot (over K connections; the store's choice when
// absent), the check when nothing changed, and the read of one changed record; and measures the
// resident memory of the published library (all of it, and its anonymous part, which leaves out
// the index pages SQLite maps from the file) and the page faults of the full read.

#include "BenchCommand.h"

#if TAMREL_BENCH_HAS_MODEL

#include "common/Date.h"
#include "index/IndexStore.h"
#include "model/LibraryReadSnapshot.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace tamrel;

constexpr Date kNewest = 1733000000.0;
constexpr double kSpan = 5 * 365 * 86400.0;
constexpr std::size_t kBatch = 20000;

double milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// Resident memory in bytes, after giving freed heap back to the system.
double residentBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The anonymous part of the resident memory in bytes: the process's own heap and stacks, without
// the pages of the index file that SQLite's memory map shares with the kernel's page cache.
double anonymousResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("RssAnon:"))
            return std::stod(line.substr(8)) * 1024;
    return 0;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Paths and names shaped like a home folder's: a few top folders, project folders, dated names.
FileRecord syntheticRecord(std::size_t index) {
    std::mt19937_64 random(index * 2654435761ULL + 11);
    static const char* folders[] = {"Documents", "Downloads", "Pictures", "Desktop",
                                    "Projects",  "Music",     "Videos"};
    static const char* words[] = {"report",  "invoice",  "holiday", "budget", "notes",   "draft",
                                  "summary", "contract", "photo",   "scan",   "meeting", "plan"};
    static const char* extensions[] = {"pdf", "docx", "txt", "jpg", "png", "md", "xlsx", "zip"};
    static const FileKind kinds[] = {FileKind::pdf,      FileKind::document, FileKind::document,
                                     FileKind::image,    FileKind::image,    FileKind::document,
                                     FileKind::document, FileKind::archive};
    const std::size_t type = random() % std::size(extensions);
    const std::string folder = folders[random() % std::size(folders)];
    const std::string name = std::string(words[random() % std::size(words)]) + " " +
                             std::to_string(2015 + random() % 10) + " " + std::to_string(index) +
                             "." + extensions[type];
    const std::string path = "/home/user/" + folder + "/" + words[random() % std::size(words)] +
                             std::to_string(random() % 200) + "/" + name;
    std::string content;
    if (random() % 10 < 6)
        for (int word = 0; word < 20; ++word)
            content += std::string(words[random() % std::size(words)]) + " ";
    const Date modified = kNewest - static_cast<double>(random() % 1'000'000) / 1e6 * kSpan;
    std::optional<std::string> source;
    if (folder == "Downloads")
        source = "https://files.example.com/" + std::to_string(random() % 1000);
    return FileRecord::make(path, name, kinds[type],
                            1000 + static_cast<std::int64_t>(random() % 5'000'000),
                            modified - 86400, modified, kNewest, content, "Text indexed", source,
                            std::nullopt, "/home/user", std::nullopt);
}

int runLibrary(const std::vector<std::string>& args) {
    std::size_t count = 100000;
    std::string database;
    int readParts = 0;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--records")
            count = std::stoul(args[i + 1]);
        else if (args[i] == "--database")
            database = args[i + 1];
        else if (args[i] == "--read-parts")
            readParts = std::stoi(args[i + 1]);
        else
            return 2;
    }
    std::filesystem::path folder;
    if (database.empty()) {
        folder = std::filesystem::temp_directory_path() /
                 ("tamrel-bench-library-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        database = (folder / "index.sqlite").string();
    }
    const bool fresh = !std::filesystem::exists(database);
    IndexStore writer(database);
    if (fresh) {
        std::vector<FileRecord> batch;
        for (std::size_t index = 0; index < count; ++index) {
            batch.push_back(syntheticRecord(index));
            if (batch.size() == kBatch || index + 1 == count) {
                writer.upsert(batch);
                batch.clear();
            }
        }
    }
    IndexStore reader(database, IndexStore::ReadOnly{});
    if (readParts > 0)
        reader.setLibraryReadSplit(readParts, 1);
    const std::vector<std::string> roots{"/home/user"};
    reader.changeRevision();
    const double baseline = residentBytes();
    const double anonymousBaseline = anonymousResidentBytes();

    const long faultsBefore = minorFaults();
    auto start = std::chrono::steady_clock::now();
    auto read = reader.libraryRecords();
    const double readOnly = milliseconds(start);
    auto snapshot = LibraryReadSnapshot::make(std::move(read), roots);
    const double refresh = milliseconds(start);
    const long faults = minorFaults() - faultsBefore;
    const double resident = residentBytes();
    const double anonymous = anonymousResidentBytes();
    const std::size_t records = snapshot.files->size();

    // Nothing changed: the revision check and the (empty) read of changed rows.
    start = std::chrono::steady_clock::now();
    reader.changeRevision();
    const auto none = reader.libraryChangesSince(snapshot.stamp);
    const double unchanged = milliseconds(start);
    if (!none.changed.empty() || !none.removed.empty())
        return 1;

    // One record changed by the indexer: the changed row, the edited list and its summary.
    FileRecord changed = syntheticRecord(count / 2);
    changed.modifiedAt += 1;
    changed.content = "changed text";
    writer.upsert(changed);
    start = std::chrono::steady_clock::now();
    reader.changeRevision();
    auto updated =
        LibraryReadSnapshot::update(snapshot, reader.libraryChangesSince(snapshot.stamp), roots);
    const double oneChange = milliseconds(start);
    if (updated.files->size() != records)
        return 1;

    nlohmann::ordered_json line;
    line["records"] = records;
    line["rss_mb"] = resident / 1e6;
    line["baseline_mb"] = baseline / 1e6;
    line["bytes_per_record"] = records ? (resident - baseline) / static_cast<double>(records) : 0;
    line["rss_anon_mb"] = anonymous / 1e6;
    line["anon_bytes_per_record"] =
        records ? (anonymous - anonymousBaseline) / static_cast<double>(records) : 0;
    line["refresh_ms"] = refresh;
    line["refresh_read_ms"] = readOnly;   // the index read alone; the rest builds the snapshot
    line["refresh_page_faults"] = faults; // each one maps a fresh page of memory
    line["unchanged_refresh_ms"] = unchanged;
    line["one_change_refresh_ms"] = oneChange;
    std::cout << line.dump() << std::endl;
    if (!folder.empty())
        std::filesystem::remove_all(folder);
    return 0;
}

const tamrel::bench::BenchRegistration libraryRegistration{
    "library", {"--records N [--database PATH] [--read-parts K]", &runLibrary}};

} // namespace

#endif
