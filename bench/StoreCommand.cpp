// tamrel-bench store --records N: fills a temporary index with N synthetic records through
// IndexStore::upsert, times typical searches, allFiles() and changeRevision(), and compares the
// fill with a plain prepared INSERT in one transaction into the same schema. Every search case
// reports its median time and, beside it, its median CPU time ("median_cpu_ms"), which a busy
// machine lengthens less, and the time of its first run ("first_ms": with --case, the first
// search of a fresh process).
// With --plocate it also writes the records' paths to a plain list, indexes it with
// `plocate-build -p`, and adds to every case with text the median time of the whole process
// `plocate -i -l 1000 -d DB TEXT` ("plocate_ms", CPU "plocate_cpu_ms") and of
// `grep -F -i -m 1000 TEXT LIST` ("grep_ms", "grep_cpu_ms"), run on the same paths. With --case
// NAME only that search case runs. With --batch N it also fills a second index through the list
// form of upsert, N records a call. With --read-only-searches the searches run on a read-only
// connection of their own, as the application's do. With --text-heavy every record carries a
// text of a few KB to 200 KB (most of them short, a few long, as documents, manuals and source
// files are), so the common-word cases show what a search costs on an index that holds much text.

#include "BenchCommand.h"
#include "BenchFigures.h"
#include "common/Date.h"
#include "index/DownloadOrigin.h"
#include "index/IndexStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <spawn.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;

namespace {

using tamrel::bench::medianOf;

using namespace tamrel;

constexpr const char* kRareWord = "quokkaberry";
constexpr int kRareCount = 17;
constexpr Date kStoreNewest = 1733000000.0; // late 2024
constexpr double kStoreSpan = 5 * 365 * 86400.0;

// Word list and file names drawn from syllables, with a Zipf-like word frequency so a few words
// appear in nearly every text and most are rare.
class Corpus {
public:
    explicit Corpus(bool textHeavy = false) : textHeavy_(textHeavy) {
        const char* syllables[] = {"ka",  "lo",  "mi",  "ren", "sa", "tor", "vi",
                                   "del", "an",  "quo", "ber", "ta", "ni",  "pol",
                                   "res", "ul",  "gen", "ma",  "ti", "co",  "fa",
                                   "ly",  "dor", "pe",  "nu",  "si", "ex",  "ro"};
        std::mt19937_64 random(7);
        std::uniform_int_distribution<int> pick(0, std::size(syllables) - 1);
        std::uniform_int_distribution<int> length(1, 4);
        for (int i = 0; i < 30000; ++i) {
            std::string word;
            for (int n = length(random); n > 0; --n)
                word += syllables[pick(random)];
            if (word == kRareWord)
                continue;
            words_.push_back(word);
        }
        double total = 0;
        for (std::size_t i = 0; i < words_.size(); ++i) {
            total += 1.0 / std::pow(static_cast<double>(i + 1), 1.05);
            cumulative_.push_back(total);
        }
        for (auto& value : cumulative_)
            value /= total;
    }

    const std::string& commonWord() const { return words_[0]; }

    FileRecord record(std::size_t index, std::size_t count) const {
        std::mt19937_64 random(index * 2654435761ULL + 1);
        std::uniform_real_distribution<double> unit(0, 1);
        auto word = [&]() -> const std::string& {
            double u = unit(random);
            auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), u);
            return words_[std::min<std::size_t>(it - cumulative_.begin(), words_.size() - 1)];
        };
        static const char* folders[] = {"Documents", "Downloads", "Pictures", "Desktop",
                                        "Projects",  "Music",     "Videos"};
        static const char* extensions[] = {"pdf",  "docx", "txt", "jpg", "png", "md",
                                           "xlsx", "zip",  "mp4", "py",  "csv", "mp3"};
        static const FileKind kinds[] = {FileKind::pdf,      FileKind::document, FileKind::document,
                                         FileKind::image,    FileKind::image,    FileKind::document,
                                         FileKind::document, FileKind::archive,  FileKind::video,
                                         FileKind::code,     FileKind::document, FileKind::audio};
        std::size_t type = random() % std::size(extensions);
        std::string name;
        switch (random() % 5) {
        case 0:
            name = word() + " " + word() + " " + std::to_string(2015 + random() % 10);
            break;
        case 1:
            name = "IMG_" + std::to_string(1000 + random() % 9000);
            break;
        case 2:
            name = "Screenshot 2024-0" + std::to_string(1 + random() % 9) + "-1" +
                   std::to_string(random() % 10) + " at 10.1" + std::to_string(random() % 10);
            break;
        case 3:
            name = word() + "_" + word() + "_v" + std::to_string(1 + random() % 9);
            break;
        default:
            name = "Quarterly " + word() + " Q" + std::to_string(1 + random() % 4);
            break;
        }
        name += " " + std::to_string(index) + "." + extensions[type];
        std::string folder = folders[random() % std::size(folders)];
        std::string path = "/home/user/" + folder + "/" + word() + "/" + name;

        std::string content;
        // About six bytes a word: 300 words is 2 KB, 30,000 words 200 KB; the cube keeps most
        // texts near the short end.
        int wordCount = textHeavy_
                            ? static_cast<int>(300 * std::pow(100.0, std::pow(unit(random), 3)))
                            : 150 + static_cast<int>(random() % 200);
        for (int i = 0; i < wordCount; ++i) {
            if (i)
                content += i % 17 == 0 ? ". " : " ";
            content += word();
        }
        if (count >= kRareCount && index % (count / kRareCount) == 0 &&
            index / (count / kRareCount) < kRareCount)
            content += std::string(" ") + kRareWord;

        Date modified = kStoreNewest - unit(random) * kStoreSpan;
        std::optional<std::string> source;
        if (folder == "Downloads")
            source = random() % 2 ? "https://github.com/" + word() + "/" + name
                                  : "https://files." + word() + ".com/" + word();
        return FileRecord::make(path, name, kinds[type], 1000 + random() % 50000000,
                                modified - 86400, modified, kStoreNewest, content, "Text indexed",
                                source, std::nullopt, "/home/user", std::nullopt);
    }

private:
    bool textHeavy_ = false;
    std::vector<std::string> words_;
    std::vector<double> cumulative_;
};

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Seconds of CPU this thread has used: on a shared machine a time that other work cannot lengthen.
double storeThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void printStoreLine(const nlohmann::ordered_json& line) {
    std::cout << line.dump() << std::endl;
}

struct ProcessTimes {
    double wallMs = -1; // negative when the process could not be run
    double cpuMs = -1;  // user and system time of the process
};

// The time a whole process takes, its output discarded.
ProcessTimes processTimes(std::vector<std::string> arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const double start = seconds();
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return {};
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000;
    };
    return {(seconds() - start) * 1000, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// Fills a fresh copy of the schema with a plain prepared INSERT inside one transaction.
// The download-group SQL function as the store registers it: the schema's download-group index
// calls it, so every connection that writes rows needs it.
void sourceGroup(sqlite3_context* context, int, sqlite3_value** argv) {
    const unsigned char* text = sqlite3_value_text(argv[0]);
    std::optional<DownloadOrigin> origin;
    if (text != nullptr)
        origin = DownloadOrigin::from(std::string(reinterpret_cast<const char*>(text)));
    if (origin)
        sqlite3_result_text(context, origin->id.c_str(), static_cast<int>(origin->id.size()),
                            SQLITE_TRANSIENT);
    else
        sqlite3_result_null(context);
}

// With `storeSettings`, the connection also overwrites freed pages as the store's does.
double referenceFill(const std::string& path, const Corpus& corpus, std::size_t count,
                     bool storeSettings = false) {
    { IndexStore schema(path); }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the reference database");
    sqlite3_create_function_v2(db, "tamrel_source_group", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, &sourceGroup, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (storeSettings)
        sqlite3_exec(db, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);
    double start = seconds();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // The layout's record view writes the row and its text, as the store's upsert does.
    sqlite3_prepare_v2(db,
                       "INSERT INTO file_records(path,name,kind,size,created,modified,indexed,"
                       "content,status,source,checksum,root,downloaded) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        FileRecord r = corpus.record(i, count);
        std::string kind(rawValue(r.kind));
        sqlite3_bind_text(insert, 1, r.path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, r.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, kind.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, r.size);
        sqlite3_bind_double(insert, 5, r.createdAt);
        sqlite3_bind_double(insert, 6, r.modifiedAt);
        sqlite3_bind_double(insert, 7, r.indexedAt);
        sqlite3_bind_text(insert, 8, r.content.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 9, r.contentStatus.c_str(), -1, SQLITE_TRANSIENT);
        if (r.sourceURL)
            sqlite3_bind_text(insert, 10, r.sourceURL->c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(insert, 10);
        sqlite3_bind_null(insert, 11);
        sqlite3_bind_text(insert, 12, r.rootPath.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_null(insert, 13);
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    double elapsed = seconds() - start;
    sqlite3_close(db);
    return elapsed;
}

int runStore(const std::vector<std::string>& args) {
    std::size_t count = 100000;
    bool skipReference = false;
    std::string keptDatabase;
    bool keptThroughUpsert = false;
    bool readOnlySearches = false;
    std::size_t batch = 0;
    bool plocate = false;
    bool textHeavy = false;
    std::string only;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--records" && i + 1 < args.size())
            count = std::stoul(args[++i]);
        else if (args[i] == "--batch" && i + 1 < args.size())
            batch = std::stoul(args[++i]);
        else if (args[i] == "--plocate")
            plocate = true;
        else if (args[i] == "--case" && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == "--no-reference")
            skipReference = true;
        else if (args[i] == "--database" && i + 1 < args.size())
            keptDatabase = args[++i];
        else if (args[i] == "--kept-through-upsert")
            keptThroughUpsert = true;
        else if (args[i] == "--read-only-searches")
            readOnlySearches = true;
        else if (args[i] == "--text-heavy")
            textHeavy = true;
        else
            throw std::invalid_argument("usage: store --records N [--no-reference] [--database "
                                        "PATH [--kept-through-upsert]] [--batch N] [--plocate] "
                                        "[--case NAME] [--read-only-searches] [--text-heavy]");
    }

    std::string base = (std::filesystem::temp_directory_path() / "tamrel-bench-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{base};

    Corpus corpus(textHeavy);
    double fill = 0;
    if (!keptDatabase.empty()) {
        // Tuning aid: a kept database is filled once, the fast way (or as the indexer writes,
        // through upsert in batches of --batch N, so its full-text segments are laid out as a
        // real index's are), and reused.
        if (!std::filesystem::exists(keptDatabase)) {
            if (keptThroughUpsert) {
                IndexStore filled(keptDatabase);
                std::vector<FileRecord> records;
                for (std::size_t i = 0; i < count; ++i) {
                    records.push_back(corpus.record(i, count));
                    if (records.size() >= std::max<std::size_t>(batch, 1) || i + 1 == count) {
                        filled.upsert(records);
                        records.clear();
                    }
                }
            } else {
                referenceFill(keptDatabase, corpus, count);
            }
        }
        skipReference = true;
    }
    IndexStore store(keptDatabase.empty() ? base + "/index.sqlite" : keptDatabase);
    if (keptDatabase.empty()) {
        double start = seconds();
        for (std::size_t i = 0; i < count; ++i)
            store.upsert(corpus.record(i, count));
        fill = seconds() - start;
        printStoreLine({{"case", "fill through upsert"},
                        {"records", count},
                        {"seconds", fill},
                        {"records_per_s", count / fill}});
    }

    // The application searches on a read-only connection of its own beside the writer.
    std::unique_ptr<IndexStore> reader;
    if (readOnlySearches)
        reader = std::make_unique<IndexStore>(
            keptDatabase.empty() ? base + "/index.sqlite" : keptDatabase, IndexStore::ReadOnly{});
    IndexStore& searcher = reader ? *reader : store;

    struct Case {
        std::string name;
        SearchQuery query;
    };
    std::vector<Case> cases = {
        {"rare word", {.text = kRareWord}},
        {"common word", {.text = corpus.commonWord()}},
        {"two words", {.text = corpus.commonWord() + " " + kRareWord}},
        {"name substring", {.text = "IMG_12"}},
        {"name substring that is also a word prefix", {.text = "ulti_v"}},
        {"short prefix", {.text = "ex"}},
        {"kind filter", {.kind = FileKind::pdf}},
        {"date range",
         {.modifiedAfter = kStoreNewest - 30 * 86400.0,
          .modifiedBefore = kStoreNewest - 15 * 86400.0}},
        {"common word, pdf, since a year",
         {.text = corpus.commonWord(),
          .kind = FileKind::pdf,
          .modifiedAfter = kStoreNewest - 365 * 86400.0}},
        {"source", {.source = "github.com"}},
    };
    const std::string pathList = base + "/paths.txt";
    const std::string plocateDatabase = base + "/paths.plocate";
    if (plocate) {
        {
            std::ofstream list(pathList);
            for (std::size_t i = 0; i < count; ++i)
                list << corpus.record(i, count).path << '\n';
        }
        if (processTimes({"plocate-build", "-p", pathList, plocateDatabase}).wallMs < 0)
            throw std::runtime_error("plocate-build could not be run");
    }
    for (const auto& c : cases) {
        if (!only.empty() && c.name != only)
            continue;
        std::vector<double> times, cpuTimes;
        std::size_t results = 0;
        for (int run = 0; run < 7; ++run) {
            double t = seconds();
            double cpu = storeThreadCpuSeconds();
            results = searcher.searchLibrary(c.query, 1000, 0).size();
            cpuTimes.push_back((storeThreadCpuSeconds() - cpu) * 1000);
            times.push_back((seconds() - t) * 1000);
        }
        nlohmann::ordered_json line = {{"case", c.name},
                                       {"median_ms", medianOf(times)},
                                       {"median_cpu_ms", medianOf(cpuTimes)},
                                       {"first_ms", times.front()},
                                       {"results", results},
                                       {"text", c.query.text}};
        if (plocate && !c.query.text.empty()) {
            std::vector<double> plocateTimes, plocateCpu, grepTimes, grepCpu;
            for (int run = 0; run < 7; ++run) {
                auto p = processTimes(
                    {"plocate", "-i", "-l", "1000", "-d", plocateDatabase, c.query.text});
                auto g = processTimes({"grep", "-F", "-i", "-m", "1000", c.query.text, pathList});
                plocateTimes.push_back(p.wallMs);
                plocateCpu.push_back(p.cpuMs);
                grepTimes.push_back(g.wallMs);
                grepCpu.push_back(g.cpuMs);
            }
            line["plocate_ms"] = medianOf(plocateTimes);
            line["plocate_cpu_ms"] = medianOf(plocateCpu);
            line["grep_ms"] = medianOf(grepTimes);
            line["grep_cpu_ms"] = medianOf(grepCpu);
        }
        printStoreLine(line);
    }

    if (!only.empty())
        return 0;
    {
        std::vector<double> times;
        std::size_t results = 0;
        for (int run = 0; run < 3; ++run) {
            double t = seconds();
            results = store.allFiles().size();
            times.push_back((seconds() - t) * 1000);
        }
        printStoreLine(
            {{"case", "allFiles"}, {"median_ms", medianOf(times)}, {"results", results}});
    }
    {
        std::vector<double> times;
        for (int run = 0; run < 101; ++run) {
            double t = seconds();
            store.changeRevision();
            times.push_back((seconds() - t) * 1000);
        }
        printStoreLine({{"case", "changeRevision"}, {"median_ms", medianOf(times)}});
    }

    if (!skipReference) {
        double reference = referenceFill(base + "/reference.sqlite", corpus, count);
        printStoreLine({{"case", "reference fill: one transaction, prepared INSERT"},
                        {"records", count},
                        {"seconds", reference},
                        {"records_per_s", count / reference}});
        printStoreLine(
            {{"case", "fill ratio"}, {"upsert_seconds_over_reference", fill / reference}});
        double secure = referenceFill(base + "/reference-secure.sqlite", corpus, count, true);
        printStoreLine(
            {{"case", "reference fill with the store's settings (freed pages overwritten)"},
             {"records", count},
             {"seconds", secure},
             {"records_per_s", count / secure},
             {"upsert_seconds_over_reference", fill / secure}});
        if (batch > 0) {
            // The indexer writes its records in batches through the list form of upsert.
            IndexStore batched(base + "/batched.sqlite");
            double start = seconds();
            std::vector<FileRecord> records;
            for (std::size_t i = 0; i < count; ++i) {
                records.push_back(corpus.record(i, count));
                if (records.size() == batch || i + 1 == count) {
                    batched.upsert(records);
                    records.clear();
                }
            }
            double elapsed = seconds() - start;
            printStoreLine({{"case", "fill through batched upsert"},
                            {"records", count},
                            {"batch", batch},
                            {"seconds", elapsed},
                            {"records_per_s", count / elapsed},
                            {"upsert_seconds_over_reference", elapsed / reference}});
        }
    }
    return 0;
}

const tamrel::bench::BenchRegistration storeRegistration{
    "store",
    {"--records N [--no-reference] [--database PATH [--kept-through-upsert]] [--batch N] "
     "[--plocate] [--case NAME] [--read-only-searches] [--text-heavy]",
     &runStore}};

} // namespace
