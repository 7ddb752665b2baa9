// tamrel-bench duplicates --data-dir DIR: groups the exact duplicates among the records of
// DIR/index.sqlite (made by `tamrel-bench index`) and prints
//   {"groups": [[path, …], …], "seconds": S, "records": N, "candidate_megabytes": M,
//    "megabytes_per_second": R, "files_per_second": F}
// where the rates count every record and byte of a kind that may be a duplicate (not folders or
// applications), as tools that walk a tree count theirs. With --jdupes FOLDER it then times
// `jdupes -r -q -z -H FOLDER` (zero-length files and hard links count, as they do here) and adds
// "jdupes_seconds", "jdupes_groups" and "same_groups_as_jdupes" (whether both found exactly the
// same groups).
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

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tamrel::bench {
namespace {

using PathGroups = std::set<std::set<std::string>>;

// Runs jdupes on `folder` and reads its groups (paths one a line, groups separated by a blank
// line). The folder is a path the bench was given, passed as one argument without a shell.
PathGroups runJdupes(const std::string& folder, double& seconds) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("cannot make a pipe");
    const double start = monotonicSeconds();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execlp("jdupes", "jdupes", "-r", "-q", "-z", "-H", folder.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::unique_ptr<FILE, int (*)(FILE*)> out(::fdopen(pipeEnds[0], "r"), &::fclose);
    PathGroups groups;
    std::set<std::string> group;
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    while ((length = ::getline(&line, &capacity, out.get())) >= 0) {
        std::string text(line, static_cast<std::size_t>(length));
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text.empty()) {
            if (!group.empty())
                groups.insert(std::move(group));
            group.clear();
        } else {
            group.insert(text);
        }
    }
    std::free(line);
    if (!group.empty())
        groups.insert(std::move(group));
    int status = 0;
    ::waitpid(child, &status, 0);
    seconds = monotonicSeconds() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127)
        throw std::runtime_error("jdupes could not be run");
    return groups;
}

int runDuplicates(const std::vector<std::string>& args) {
    std::string dataDir;
    std::string jdupesFolder;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--data-dir")
            dataDir = args[++i];
        else if (args[i] == "--jdupes")
            jdupesFolder = args[++i];
    }
    if (dataDir.empty())
        throw std::runtime_error("usage: duplicates --data-dir DIR [--jdupes FOLDER]");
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
    if (!jdupesFolder.empty()) {
        double jdupesSeconds = 0;
        const PathGroups theirs = runJdupes(jdupesFolder, jdupesSeconds);
        PathGroups ours;
        for (const auto& group : groups) {
            std::set<std::string> paths;
            for (const FileRecord& record : group)
                paths.insert(record.path);
            ours.insert(std::move(paths));
        }
        line["jdupes_seconds"] = jdupesSeconds;
        line["jdupes_groups"] = theirs.size();
        line["same_groups_as_jdupes"] = ours == theirs;
    }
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

const BenchRegistration duplicates{"duplicates",
                                   {"--data-dir DIR [--jdupes FOLDER]", &runDuplicates}};
const BenchRegistration tree{"duplicates-tree",
                             {"--out DIR [--megabytes M] [--small]", &runDuplicatesTree}};

} // namespace
} // namespace tamrel::bench
