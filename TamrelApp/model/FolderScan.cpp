/*
 * Wraps a file indexer in the two function types that scan a folder and ask whether its disk is
 * absent; each factory call makes one indexer, which the returned function keeps alive.
 */
#include "model/FolderScan.h"

#include <memory>

namespace tamrel {

FolderScan fileIndexerScan(FileIndexerOptions options) {
    // A std::function must be copyable, so its copies share the indexer through this pointer.
    auto indexer = std::make_shared<FileIndexer>(std::move(options));
    return [indexer](const std::string& root, IndexStore& store,
                     const std::vector<std::string>& exclusions, bool includeCodeContent,
                     const ScanProgress& progress, std::stop_token stop) {
        return indexer->scan(root, store, exclusions, includeCodeContent, progress,
                             std::move(stop));
    };
}

DiskAbsence fileIndexerDiskAbsence(FileIndexerOptions options) {
    auto indexer = std::make_shared<const FileIndexer>(std::move(options));
    return [indexer](const std::string& root, IndexStore& store) {
        return indexer->diskIsAbsent(root, store);
    };
}

} // namespace tamrel
