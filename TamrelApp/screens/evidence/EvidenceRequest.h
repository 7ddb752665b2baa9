#pragma once

#include "common/Cancelled.h"

#include <QString>
#include <cstdint>
#include <stop_token>
#include <string>

namespace tamrel {

// What one evidence run answers: the submitted question, the library revision it reads and the
// submission it belongs to (every submission is a new request, also of the same question).
struct EvidenceRequestKey {
    std::string query;
    std::uint64_t revision = 0;
    std::uint64_t generation = 0;

    bool operator==(const EvidenceRequestKey&) const = default;
};

// The question as submitted: white space and line breaks trimmed at both ends.
QString submittedQuestion(const QString& typed);

// The number of `files` (records with `hasText()`) that have indexed text. Throws `Cancelled`
// when `stop` is triggered, checked every 256 files.
template <typename Records>
std::int64_t countFilesWithText(const Records& files, const std::stop_token& stop) {
    std::int64_t count = 0;
    std::size_t position = 0;
    for (const auto& record : files) {
        if (position++ % 256 == 0)
            throwIfCancelled(stop);
        if (record.hasText())
            ++count;
    }
    return count;
}

// "3 files with indexed text", "Evidence for “invoice”", "12 sources": plain decimal digits and
// the same plural for every count.
QString indexedTextCountText(std::int64_t count);
QString evidenceHeader(const QString& submitted);
QString evidenceSourceCountText(std::int64_t count);

} // namespace tamrel
