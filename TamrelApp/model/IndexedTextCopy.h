#pragma once

#include "index/FileRecord.h"
#include "index/LibraryRecord.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// The extracted text of several records, assembled for the clipboard under a character cap.
struct IndexedTextCopy {
    std::string text;
    std::int64_t copiedCount = 0;
    std::int64_t skippedCount = 0;
    bool wasLimited = false;

    // One section per distinct path, in path order; headed by the file's name when two or more
    // records are given; records without text and pieces that would pass `characterLimit`
    // (user-perceived characters, a negative limit counts as 0) are skipped. Throws `Cancelled`
    // when `stop` is triggered before a record is handled; never returns a partial result.
    static IndexedTextCopy make(const std::vector<FileRecord>& files, std::int64_t characterLimit,
                                std::stop_token stop = {});

    // Same, for light records: `textOf` reads a record's text when its turn comes (records
    // without text are never asked for), so one text at a time is held. An exception from
    // `textOf` ends the copy.
    using TextSource = std::function<std::string(const LibraryRecord&)>;
    static IndexedTextCopy make(const std::vector<LibraryRecord>& files,
                                std::int64_t characterLimit, const TextSource& textOf,
                                std::stop_token stop = {});

    bool operator==(const IndexedTextCopy&) const = default;
};

} // namespace tamrel
