#include "model/IndexedTextCopy.h"

#include "common/Cancelled.h"
#include "common/Unicode.h"

#include <algorithm>
#include <unordered_set>

namespace tamrel {

namespace {

// Sixteen U+2500 BOX DRAWINGS LIGHT HORIZONTAL under each file's name.
constexpr std::string_view kHeadingRule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                                          "\u2500\u2500\u2500\u2500\u2500\u2500\u2500";

} // namespace

namespace {

// The copy of `files` (any record type with `path` and `name`), each text fetched by `textOf`
// only when its turn comes, so at most one text is held besides the copy itself.
template <typename Record, typename TextOf>
IndexedTextCopy assemble(const std::vector<Record>& files, std::int64_t characterLimit,
                         TextOf textOf, std::stop_token stop) {
    // The first record of each path wins; later duplicates are not counted at all.
    std::vector<const Record*> distinct;
    distinct.reserve(files.size());
    std::unordered_set<std::string_view> seen;
    for (const auto& record : files)
        if (seen.insert(record.path).second)
            distinct.push_back(&record);
    std::stable_sort(distinct.begin(), distinct.end(),
                     [](const Record* a, const Record* b) { return a->path < b->path; });

    const bool headed = distinct.size() >= 2;
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(characterLimit, 0));
    IndexedTextCopy copy;
    std::size_t total = 0;
    for (const Record* record : distinct) {
        throwIfCancelled(stop);
        const std::string body = unicode::trimmed(textOf(*record));
        if (body.empty()) {
            ++copy.skippedCount;
            continue;
        }
        std::string piece;
        if (!copy.text.empty())
            piece += "\n\n";
        if (headed) {
            piece += record->name;
            piece += '\n';
            piece += kHeadingRule;
            piece += '\n';
        }
        piece += body;
        const std::size_t newTotal = total + unicode::graphemeCount(piece);
        if (newTotal > limit) {
            ++copy.skippedCount;
            copy.wasLimited = true;
            continue;
        }
        copy.text += piece;
        total = newTotal;
        ++copy.copiedCount;
    }
    return copy;
}

} // namespace

IndexedTextCopy IndexedTextCopy::make(const std::vector<FileRecord>& files,
                                      std::int64_t characterLimit, std::stop_token stop) {
    return assemble(
        files, characterLimit, [](const FileRecord& record) { return record.content; }, stop);
}

IndexedTextCopy IndexedTextCopy::make(const std::vector<LibraryRecord>& files,
                                      std::int64_t characterLimit, const TextSource& textOf,
                                      std::stop_token stop) {
    return assemble(
        files, characterLimit,
        [&](const LibraryRecord& record) {
            return record.hasText() ? textOf(record) : std::string();
        },
        stop);
}

} // namespace tamrel
