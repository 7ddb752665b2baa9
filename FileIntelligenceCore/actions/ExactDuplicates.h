#pragma once

#include "index/FileRecord.h"

#include <functional>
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

} // namespace tamrel
