#pragma once

#include "common/Date.h"
#include "index/FileRecord.h"

#include <optional>
#include <string>

namespace tamrel {

// The calendar a phrase is read in: what a day, a week and a month are. Empty or absent fields
// mean the user's own settings (ICU's defaults, which follow TZ and the locale variables).
struct QueryCalendar {
    std::string timeZone;            // an IANA zone such as "Europe/Berlin"
    std::string locale;              // an ICU locale such as "de_DE"
    std::optional<int> firstWeekday; // 1 = Sunday … 7 = Saturday; absent: the locale's

    bool operator==(const QueryCalendar&) const = default;
};

// Turns a typed search phrase into a SearchQuery: screenshots, a kind, a minimum size, relative
// and absolute modification dates and a download source are recognised in that order, each cut
// out of the text with a chip that names it; what is left becomes the free text.
class QueryParser {
public:
    QueryParser() = delete;

    // Pure function of the phrase, `now` and the calendar; never fails.
    static SearchQuery parse(const std::string& phrase, Date now,
                             const QueryCalendar& calendar = {});
};

} // namespace tamrel
