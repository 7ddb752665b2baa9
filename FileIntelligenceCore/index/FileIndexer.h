#pragma once

#include "index/FileRecord.h"
#include "index/TextExtractor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tamrel {

class IndexStore;
class MountProbe;

// Receives (number of full records written so far, name of the last one or "Finished").
using ScanProgress = std::function<void(std::int64_t count, const std::string& text)>;

struct FileIndexerOptions {
    // How PDFs and images are parsed (the worker executable, its limits).
    ParserWorkerOptions worker;
    // The user's home folder; empty: the one from the password database. Name rules look only at
    // the components of a connected folder's path below it.
    std::string homeDirectory;
    // The user's cache folder, never indexed; empty: $XDG_CACHE_HOME, else ~/.cache.
    std::string cacheDirectory;
    // How many PDFs and images are parsed at once (each in its own worker process); 0: one per
    // processor this process may run on, at most 8.
    unsigned parallelParsers = 0;
    // The table of configured mount points, consulted to notice a disk that is not mounted.
    std::string mountTable = "/etc/fstab";
    // Tells where file systems are mounted and which one a folder lies on; null:
    // systemMountProbe().
    std::shared_ptr<const MountProbe> mounts;
};

// Brings the index's rows for one connected folder up to date with the disk.
class FileIndexer {
public:
    explicit FileIndexer(FileIndexerOptions options = {});

    // Admits `root` (a readable local folder that is no system, hidden, cache or sensitive place,
    // else IntelligenceError::inaccessible), deletes the stored rows that the exclusions, ignore
    // files and name rules now exclude, walks the folder, records new and changed items (text
    // extracted within its limits; code files only when `includeCodeContent`), refreshes only the
    // download metadata of unchanged ones, and deletes the rows of items that vanished.
    //
    // Vanished rows are kept for the parts of the folder the walk could not see: below an
    // unreadable subfolder, everywhere after a failed store write, when the folder itself became
    // unreadable, and when the folder's disk is absent (the report's `diskAbsent`): a file
    // system was mounted at or above the folder at an earlier scan and none is mounted there now
    // (then nothing is walked and nothing changes, whatever the mount point holds), or its mount
    // point is left empty, or the folder is empty and lies on another file system than at the
    // last scan (what a scan learns of the file system is kept in the index, so also across
    // restarts). Otherwise a folder that holds anything is scanned as usual whatever file system
    // it lies on, and that file system is kept. The same holds for a folder inside it where a
    // file system of its own was mounted at an earlier scan (a second disk, a share, an encrypted
    // folder): while nothing is mounted there, or another file system with nothing in it is, its
    // rows stay, nothing lying there is indexed and the report lists it (`absentMountPoints`);
    // once its file system is back it is scanned as usual. A file
    // whose text could not be extracted is recorded with an "Extraction failed: …" status and a
    // report line, and does not hold back the deletions.
    //
    // Records are written as their contents become known (a slow parse holds back no other
    // record; the largest PDFs and images are parsed first), many to a transaction on a writer
    // thread; report lines keep the walk's order.
    // Progress goes to `progress` after the first and every tenth full record written, then once
    // with "Finished". Items whose names are not valid UTF-8 are skipped (counted) and never
    // stored. A stop request ends the scan between files with Cancelled (no "Finished"); rows
    // written before it stay. A damaged index or a full disk ends it the same way at the first
    // write that meets it, with that IntelligenceError, and no row is removed. One scan at a time
    // per indexer.
    ScanReport scan(const std::string& root, IndexStore& store,
                    const std::vector<std::string>& exclusions, bool includeCodeContent,
                    const ScanProgress& progress, std::stop_token stop = {});

    // True when the disk `root` belongs to is absent, as a scan of it would find (the report's
    // `diskAbsent`): nothing is mounted where an earlier scan found its file system mounted, or
    // its mount point is left empty, or the folder is empty and lies on another file system than
    // at the last scan. A missing folder is not; nor is one that holds anything, unless its
    // disk's mount is gone. Reads only the mount tables and what the index keeps of the folder's
    // file system; may run beside a scan.
    bool diskIsAbsent(const std::string& root, IndexStore& store) const;

private:
    std::mutex mutex_;
    FileIndexerOptions options_;
    TextExtractor extractor_; // plain text, read in the scanning thread
};

} // namespace tamrel
