#pragma once

#include "common/Date.h"

#include <QDate>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

// The fields of the filter editor, which describe a search that the query parser reads back.
struct FilterEditorFields {
    std::string text;            // words in names and contents, as typed
    std::string kind;            // empty, "screenshots" or a file kind's raw value
    std::string minimum;         // the minimum size as typed
    std::string sizeUnit = "MB"; // "KB", "MB" or "GB" (decimal units)
    std::string source;          // download source as typed
    bool useAfter = false;
    bool useBefore = false;
    QDate after;  // first day included
    QDate before; // first day excluded

    // Empties kind, minimum and source and turns both dates off; words, unit and dates stay.
    void clearFilters();

    // The fields that describe `query` as the parser reads it at `now` (local calendar days).
    static FilterEditorFields fromQuery(const std::string& query, Date now);

    // The search text that describes the fields, in the parser's phrase grammar.
    std::string query() const;

    bool operator==(const FilterEditorFields&) const = default;
};

namespace filtereditor {

// Whether `minimum` is empty or a number (C syntax, "." as the decimal point, optional exponent,
// nothing before or after it) from 0 to 1,000,000.
bool isValidSize(std::string_view minimum);

// The size part's number: `minimum` in `unit` raised to the next whole byte, computed on the
// typed decimal digits so no binary rounding creeps in ("1.2345" KB gives "1.235"). None when
// the size is empty or invalid.
std::optional<std::string> roundedSize(std::string_view minimum, std::string_view unit);

// A byte count in megabytes as the shortest text that reads back to the same double: "5.0",
// "1.5", "1e-06".
std::string megabytesText(std::int64_t bytes);

} // namespace filtereditor
} // namespace tamrel
