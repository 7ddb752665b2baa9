#pragma once

#include "index/FileRecord.h"
#include "library/LibrarySummary.h"

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

using SharedRecords = std::shared_ptr<const std::vector<FileRecord>>;

// The library as published: the records of the connected folders, with the repairs the index
// needs (roots no longer connected, roots stored in a non-standard form).
struct LibraryReadSnapshot {
    // Retained records in input order, each carrying its root in standard form. When nothing was
    // dropped or rewritten this is the input list itself, shared rather than copied.
    SharedRecords files;
    std::shared_ptr<const LibrarySummary> summary;
    // Distinct stored roots (as stored) whose standard form is no connected folder; no order.
    std::vector<std::string> orphanRoots;
    // The retained records whose stored root was rewritten, in input order.
    std::vector<FileRecord> migrations;

    // Builds the snapshot of `records` for the connected folders `approvedPaths`. Throws
    // `Cancelled` when `stop` is triggered before the first record or any 256th record.
    static LibraryReadSnapshot make(const SharedRecords& records,
                                    const std::vector<std::string>& approvedPaths,
                                    std::stop_token stop = {});
};

// The standard form of a folder path: "." and ".." resolved, no trailing separator, links kept.
std::string standardFolderPath(std::string_view path);

} // namespace tamrel
