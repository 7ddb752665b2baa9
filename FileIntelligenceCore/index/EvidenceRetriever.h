#pragma once

#include "index/FileRecord.h"

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// Finds literal passages in indexed text that bear on a question. Nothing is ranked or
// paraphrased: a record qualifies when its text holds every significant word of the question, and
// each of the newest qualifying records yields one excerpt around the earliest of those words.
class EvidenceRetriever {
public:
    static constexpr std::size_t kMinimumTermLength = 2; // user-perceived characters
    static constexpr std::size_t kContextBefore = 120;   // characters before the first match
    static constexpr std::size_t kMaximumExcerpt = 600;  // characters in an excerpt
    static constexpr std::size_t kMaximumCitations = 12;

    // The significant words of a question: lower-cased, split at every character that is not a
    // letter, mark or digit, pieces shorter than two characters and stop words dropped, duplicates
    // removed, sorted. Each term is in canonical composed form.
    static std::vector<std::string> terms(std::string_view query);

    // Up to 12 citations, newest `modifiedAt` first and by path among equal dates. Reads nothing
    // but the records given. A cancelled `stop` yields the empty list, never a partial one.
    static std::vector<EvidenceCitation>
    answer(std::string_view query, const std::vector<FileRecord>& files, std::stop_token stop = {});

    // The same answer over records that `walk` hands out one at a time, newest `modifiedAt` first
    // and by path among equal dates (library order); the visitor answers false once no later
    // record can change the answer, and `walk` should then stop. Holds one record at a time.
    using RecordWalk = std::function<void(const std::function<bool(const FileRecord&)>& visit)>;
    static std::vector<EvidenceCitation>
    answerInLibraryOrder(std::string_view query, const RecordWalk& walk, std::stop_token stop = {});
};

} // namespace tamrel
