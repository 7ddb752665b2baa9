// tamrel-bench parse [--now ISO-8601] PHRASE: prints the parsed query as one JSON object, read in
// the calendar of the environment (TZ, LANG) as the application does.

#include "BenchCommand.h"
#include "common/Date.h"
#include "index/QueryParser.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using namespace tamrel;

// An unset bound becomes JSON null instead of a missing key, so each output line carries the same
// set of keys.
nlohmann::ordered_json optionalParseDate(const std::optional<Date>& date) {
    return date ? nlohmann::ordered_json(iso8601(*date)) : nlohmann::ordered_json(nullptr);
}

// `--now` may stand before, between or after the words of the phrase; what remains is joined with
// single spaces, so `big pdf` reads the same quoted or as two arguments.
int runParse(const std::vector<std::string>& args) {
    Date now = currentDate();
    std::string phrase;
    bool havePhrase = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A trailing `--now` without a value fails this test and joins the phrase as an ordinary
        // word.
        if (args[i] == "--now" && i + 1 < args.size()) {
            auto parsed = parseIso8601(args[++i]);
            if (!parsed)
                throw std::invalid_argument("--now needs an ISO-8601 date");
            now = *parsed;
        } else {
            // The flag, not `phrase.empty()`, decides on the space, so an empty first argument
            // still counts: "" then "pdf" gives " pdf".
            phrase += (havePhrase ? " " : "") + args[i];
            havePhrase = true;
        }
    }
    SearchQuery query = QueryParser::parse(phrase, now);
    nlohmann::ordered_json line = {
        {"text", query.text},
        {"kind", query.kind ? nlohmann::ordered_json(std::string(rawValue(*query.kind)))
                            : nlohmann::ordered_json(nullptr)},
        {"modifiedAfter", optionalParseDate(query.modifiedAfter)},
        {"modifiedBefore", optionalParseDate(query.modifiedBefore)},
        {"minimumSize", query.minimumSize ? nlohmann::ordered_json(*query.minimumSize)
                                          : nlohmann::ordered_json(nullptr)},
        {"source",
         query.source ? nlohmann::ordered_json(*query.source) : nlohmann::ordered_json(nullptr)},
        {"chips", query.chips},
        {"screenshotsOnly", query.screenshotsOnly},
    };
    std::cout << line.dump() << std::endl;
    return 0;
}

// runParse is local to this file, so this object is what hands its address to the command table.
const tamrel::bench::BenchRegistration parseRegistration{"parse",
                                                         {"[--now ISO-8601] PHRASE", &runParse}};

} // namespace
