#pragma once

#include "index/FileRecord.h"

#include <string>
#include <utility>
#include <vector>

namespace tamrel {

// A search compiled into one SELECT over `files`: the SQL text (ending in "LIMIT ? OFFSET ?") and
// the texts bound, in order, to its other placeholders.
struct CompiledSearch {
    std::string sql;
    std::vector<std::string> values;
    // The clause that tests a name for the free text (its value is the second one): LIKE with
    // the text's pattern, or the same test made with instr for a text too long to be a pattern.
    std::string nameTest;

    bool operator==(const CompiledSearch&) const = default;
};

// The words of a search text: split at Unicode white space and newlines, empty pieces dropped,
// nothing else removed.
std::vector<std::string> searchWords(const std::string& text);

// One quoted prefix term per word (inner double quotes doubled), joined by " AND ".
std::string ftsMatchExpression(const std::vector<std::string>& words);

// `text` with backslash, percent and underscore escaped by a backslash, between two "%".
std::string likeSubstringPattern(const std::string& text);

// Patterns longer than this (in bytes) are tested with instr instead of LIKE: far longer than any
// file name, and far below the longest pattern SQLite's LIKE accepts.
inline constexpr std::size_t kLikePatternLimit = 4096;

// The test that `column` contains `text` (ASCII letters in either case, as LIKE compares them)
// and the value bound to its placeholder: "<column> LIKE ? ESCAPE '\\'" with the text's pattern,
// or for a longer pattern "instr(lower(<column>), lower(?)) > 0" with the text up to its first
// NUL (where a bound pattern ends too).
std::pair<std::string, std::string> containsTest(const std::string& column,
                                                 const std::string& text);

// The shortest decimal text that reads back as the same double; a whole number keeps ".0".
std::string decimalText(double value);

// The query as the store runs it: clauses in the order free text, kind, screenshots, modified
// after, modified before, minimum size, source, excluded roots, joined by AND, newest first.
CompiledSearch compileSearch(const SearchQuery& query);

} // namespace tamrel
