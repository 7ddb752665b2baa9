#pragma once

#include "index/FileKind.h"
#include "index/FileRecord.h"
#include "index/LibraryRecord.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamrel {

class LibraryList;

// One file category of the library: its files, their bytes and the first few of them.
struct LibraryCategorySummary {
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    std::vector<LibraryRecord> previews;

    static const LibraryCategorySummary& empty();
    bool operator==(const LibraryCategorySummary&) const = default;
};

// One download source of the library: the origin's id (or "Other metadata") and its files.
struct DownloadSourceSummary {
    std::string host;
    std::string name;
    std::string symbol;
    std::int64_t count = 0;
    std::int64_t bytes = 0;

    bool operator==(const DownloadSourceSummary&) const = default;
};

// The figures and short lists the overview screens show, computed in one pass over the library.
struct LibrarySummary {
    std::int64_t itemCount = 0;
    std::int64_t totalBytes = 0;
    std::int64_t largeFileCount = 0;
    std::int64_t screenshotCount = 0;
    std::int64_t sourceCount = 0;
    std::int64_t textCount = 0; // files with indexed text
    std::vector<DownloadSourceSummary> sources;
    std::vector<LibraryRecord> recentFiles;
    std::vector<LibraryRecord> quickRecentFiles;
    std::map<FileKind, LibraryCategorySummary> categories;
    // Every download source, by host; `sources` are the first of them by count.
    std::map<std::string, DownloadSourceSummary> allSources;

    // Summarises `files`; their order decides only the category previews (first records win).
    static LibrarySummary make(const std::vector<FileRecord>& files);
    static LibrarySummary of(const LibraryList& files);
    static LibrarySummary of(const std::vector<LibraryRecord>& files);

    // The summary of the library `files` that `previous` summarised before `removed` records
    // left it and `added` ones entered: counted from the changes alone, unless a removed record
    // held a place in one of the short lists (or a sum had saturated), which takes a full pass.
    static LibrarySummary updated(const LibrarySummary& previous,
                                  const std::vector<const LibraryRecord*>& removed,
                                  const std::vector<LibraryRecord>& added,
                                  const LibraryList& files);

    static const LibrarySummary& empty();

    // Value equality, for tests; the model never compares summaries.
    bool operator==(const LibrarySummary&) const = default;
};

} // namespace tamrel
