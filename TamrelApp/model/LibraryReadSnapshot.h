#pragma once

#include "index/FileRecord.h"
#include "index/IndexStore.h"
#include "index/LibraryList.h"
#include "index/LibraryRecord.h"
#include "model/LibraryRowIndex.h"
#include "model/LibrarySummary.h"

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

using SharedRecords = std::shared_ptr<const std::vector<FileRecord>>;

// The library as published: the records of the connected folders, with the repairs the index
// needs (roots no longer connected, roots stored in a non-standard form), and what the next read
// needs to fetch only the rows changed since.
struct LibraryReadSnapshot {
    // Retained records in library order, each carrying its root in standard form.
    SharedLibrary files;
    std::shared_ptr<const LibrarySummary> summary;
    // Distinct stored roots (as stored) whose standard form is no connected folder; no order.
    std::vector<std::string> orphanRoots;
    // The retained records whose stored root was rewritten, in input order.
    std::vector<LibraryRecord> migrations;
    // The rows of `files`, and the highest change stamp the records reflect.
    std::shared_ptr<const LibraryRowIndex> rows;
    std::int64_t stamp = 0;

    // Builds the snapshot of `records` (in library order) for the connected folders
    // `approvedPaths`. Throws `Cancelled` when `stop` is triggered before the first record or any
    // 256th record.
    static LibraryReadSnapshot make(std::vector<LibraryRecord> records,
                                    const std::vector<std::string>& approvedPaths,
                                    std::int64_t stamp = 0, std::stop_token stop = {});
    // The same for a full read of the index; its list is shared as it is when every record
    // stays under its stored root.
    static LibraryReadSnapshot make(IndexStore::LibraryRead read,
                                    const std::vector<std::string>& approvedPaths,
                                    std::stop_token stop = {});

    // `previous` (made for the same `approvedPaths`) with `changes` applied: changed rows replace
    // the records of their row ids, removed rows go. Only the chunks of the list that changed are
    // copied; the rest are shared with `previous`.
    static LibraryReadSnapshot update(const LibraryReadSnapshot& previous,
                                      const IndexStore::LibraryChanges& changes,
                                      const std::vector<std::string>& approvedPaths,
                                      std::stop_token stop = {});
};

// The standard form of a folder path: "." and ".." resolved, no trailing separator, links kept.
std::string standardFolderPath(std::string_view path);

// Among `storedRoots`, those (as stored) whose standard form is no connected folder of
// `approvedPaths`: the folders whose records the library leaves out until they are removed.
std::vector<std::string> rootsOutsideLibrary(const std::vector<std::string>& storedRoots,
                                             const std::vector<std::string>& approvedPaths);

} // namespace tamrel
