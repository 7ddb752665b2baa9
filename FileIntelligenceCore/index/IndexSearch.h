#pragma once

#include "index/FileRecord.h"

#include <string>
#include <vector>

namespace tamrel {

// A search compiled into one SELECT over `files`: the SQL text (ending in "LIMIT ? OFFSET ?") and
// the texts bound, in order, to its other placeholders.
struct CompiledSearch {
    std::string sql;
    std::vector<std::string> values;

    bool operator==(const CompiledSearch&) const = default;
};

// The words of a search text: split at Unicode white space and newlines, empty pieces dropped,
// nothing else removed.
std::vector<std::string> searchWords(const std::string& text);

// One quoted prefix term per word (inner double quotes doubled), joined by " AND ".
std::string ftsMatchExpression(const std::vector<std::string>& words);

// `text` with backslash, percent and underscore escaped by a backslash, between two "%".
std::string likeSubstringPattern(const std::string& text);

// The shortest decimal text that reads back as the same double; a whole number keeps ".0".
std::string decimalText(double value);

// The query as the store runs it: clauses in the order free text, kind, screenshots, modified
// after, modified before, minimum size, source, joined by AND, newest first.
CompiledSearch compileSearch(const SearchQuery& query);

} // namespace tamrel
