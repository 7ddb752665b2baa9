// tamrel-bench search --data-dir DIR [--limit N] [--offset N] [--now ISO-8601] PHRASE: parses the
// phrase as the library search does and answers it from DIR/index.sqlite. The first line holds
// the parsed query, the number of records, whether more follow and the time taken (and the
// processor time, which a busy machine lengthens less); then one line per record, newest first.

#include "BenchCommand.h"
#include "common/Date.h"
#include "common/Paths.h"
#include "index/FileRecord.h"
#include "index/IndexStore.h"
#include "index/LibraryRecord.h"
#include "index/QueryParser.h"

#include <charconv>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <time.h>
#include <vector>

namespace {

using namespace tamrel;

nlohmann::json optionalDate(const std::optional<Date>& date) {
    return date ? nlohmann::json(iso8601(*date)) : nlohmann::json(nullptr);
}

nlohmann::json queryJson(const SearchQuery& query) {
    return {
        {"text", query.text},
        {"kind", query.kind ? nlohmann::json(std::string(rawValue(*query.kind))) : nullptr},
        {"modifiedAfter", optionalDate(query.modifiedAfter)},
        {"modifiedBefore", optionalDate(query.modifiedBefore)},
        {"minimumSize", query.minimumSize ? nlohmann::json(*query.minimumSize) : nullptr},
        {"source", query.source ? nlohmann::json(*query.source) : nullptr},
        {"chips", query.chips},
        {"screenshotsOnly", query.screenshotsOnly},
    };
}

nlohmann::json recordJson(const LibraryRecord& record) {
    return {
        {"path", record.path},
        {"name", record.name},
        {"kind", std::string(rawValue(record.kind))},
        {"size", record.size},
        {"modifiedAt", iso8601(record.modifiedAt)},
        {"contentStatus", record.contentStatus.str()},
        {"sourceURL", record.sourceURL() ? nlohmann::json(*record.sourceURL()) : nullptr},
    };
}

void printSearchLine(const nlohmann::json& line) {
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// A whole decimal number from `lowest` to `highest`, else an error that names the option.
int boundedNumber(const std::string& option, const std::string& text, int lowest, int highest) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < lowest || value > highest)
        throw std::invalid_argument(option + " needs a whole number from " +
                                    std::to_string(lowest) + " to " + std::to_string(highest));
    return value;
}

// The most results one page may ask for, as the index caps it.
constexpr int kMaximumLimit = 100'000;

int runSearch(const std::vector<std::string>& args) {
    std::string dataDir;
    int limit = 1000;
    int offset = 0;
    Date now = currentDate();
    std::string phrase;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir" && i + 1 < args.size()) {
            dataDir = args[++i];
        } else if (args[i] == "--limit" && i + 1 < args.size()) {
            limit = boundedNumber("--limit", args[++i], 1, kMaximumLimit - 1);
        } else if (args[i] == "--offset" && i + 1 < args.size()) {
            offset = boundedNumber("--offset", args[++i], 0, std::numeric_limits<int>::max());
        } else if (args[i] == "--now" && i + 1 < args.size()) {
            auto parsed = parseIso8601(args[++i]);
            if (!parsed)
                throw std::invalid_argument("--now needs an ISO-8601 date");
            now = *parsed;
        } else {
            phrase += (phrase.empty() ? "" : " ") + args[i];
        }
    }
    if (dataDir.empty())
        throw std::invalid_argument(
            "usage: search --data-dir DIR [--limit N] [--offset N] [--now ISO-8601] PHRASE");

    IndexStore store(paths::join(paths::standardize(dataDir), "index.sqlite"));
    const SearchQuery query = QueryParser::parse(phrase, now);
    const double start = monotonicSeconds();
    timespec cpuStart{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
    // One record more than asked tells whether another page exists, as the library does.
    std::vector<LibraryRecord> records = store.searchLibrary(query, limit + 1, offset);
    const double seconds = monotonicSeconds() - start;
    timespec cpuEnd{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
    const double cpuSeconds = static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) +
                              static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) * 1e-9;
    const bool hasMore = records.size() > static_cast<std::size_t>(limit);
    if (hasMore)
        records.resize(static_cast<std::size_t>(limit));
    printSearchLine({{"query", queryJson(query)},
                     {"count", records.size()},
                     {"hasMore", hasMore},
                     {"seconds", seconds},
                     {"cpu_seconds", cpuSeconds}});
    for (const LibraryRecord& record : records)
        printSearchLine(recordJson(record));
    return 0;
}

const tamrel::bench::BenchRegistration searchRegistration{
    "search", {"--data-dir DIR [--limit N] [--offset N] [--now ISO-8601] PHRASE", &runSearch}};

} // namespace
