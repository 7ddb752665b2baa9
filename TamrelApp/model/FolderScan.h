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

// Whether the disk a connected folder belongs to is absent, as FileIndexer::diskIsAbsent tells
// (the folder is there, but empty where its disk should be); runs on a worker.
using DiskAbsence = std::function<bool(const std::string& root, IndexStore& store)>;

// The file indexer's judgement behind a DiskAbsence.
DiskAbsence fileIndexerDiskAbsence(FileIndexerOptions options = {});

} // namespace tamrel
