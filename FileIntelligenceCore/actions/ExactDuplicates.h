#pragma once

#include "index/FileRecord.h"

#include <cstddef>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// Groups indexed files whose contents are identical. Only files that share their exact size with
// another candidate are opened, and only while the index's size and modification date still match
// the file; folders and applications are never candidates. Each returned record is the input
// record with `sha256` set to the lower-case hexadecimal SHA-256 of its contents. A file that
// cannot be verified, cannot be read, or changes while it is read is left out silently. Groups hold
// two or more records sorted by path; groups are sorted by their first path. Throws Cancelled
// (and nothing else) when `stop` is triggered; no partial result and no open file remains.
// `afterPiece`, when given, is called with the path after each piece of a file has been hashed
// (cancellation is tested right after it), which lets a caller watch or disturb a long read.
std::vector<std::vector<FileRecord>>
exactDuplicates(const std::vector<FileRecord>& files, std::stop_token stop = {},
                const std::function<void(const std::string& path)>& afterPiece = {});

// What the search needs of one file: its path and what the index recorded of it. The path is
// borrowed and must outlive the search.
struct DuplicateCandidate {
    const std::string* path = nullptr;
    std::int64_t size = 0;
    Date modifiedAt = 0;
};

// One file of a group: its position among the candidates and the lower-case hexadecimal SHA-256
// of its contents.
struct DuplicateMember {
    std::size_t position = 0;
    std::string sha256;

    bool operator==(const DuplicateMember&) const = default;
};

// The same search over borrowed candidates, for callers that hold their files in another form
// and would rather not copy a whole library into records: every candidate is a file that may be
// a copy (the caller leaves out folders and applications). Groups and their order are those of
// exactDuplicates, given as positions in `files`.
std::vector<std::vector<DuplicateMember>>
exactDuplicatePositions(std::span<const DuplicateCandidate> files, std::stop_token stop = {},
                        const std::function<void(const std::string& path)>& afterPiece = {});

} // namespace tamrel
