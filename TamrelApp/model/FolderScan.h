#pragma once

#include "index/FileIndexer.h"
#include "index/FileRecord.h"

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

class IndexStore;

// Brings the index up to date for one connected folder, as FileIndexer::scan does: runs on a
// worker, calls `progress` from there, throws Cancelled when `stop` is triggered.
using FolderScan = std::function<ScanReport(
    const std::string& root, IndexStore& store, const std::vector<std::string>& exclusions,
    bool includeCodeContent, const ScanProgress& progress, std::stop_token stop)>;

// The file indexer behind a FolderScan; one indexer serves every run.
FolderScan fileIndexerScan(FileIndexerOptions options = {});

} // namespace tamrel
