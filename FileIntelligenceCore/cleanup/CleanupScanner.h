#pragma once

#include "cleanup/CleanupContext.h"
#include "cleanup/CleanupDiscoveryMetadata.h"
#include "cleanup/CleanupProgress.h"
#include "cleanup/CleanupReport.h"
#include "common/Date.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// Knobs of the cleanup scanner that tests pin; the defaults are the product's.
struct CleanupScanTuning {
    std::function<double()> uptime;            // default: monotonicSeconds
    std::size_t issueLimit = 100;              // most issues a report holds
    std::int64_t progressEveryFiles = 250;     // a report on the 1st and every Nth file...
    double progressInterval = 0.2;             // ...and never closer than this many seconds
    std::optional<CleanupLocations> locations; // default: CleanupLocations::standardFor(home)
};

// Walks one folder (or the whole root file system and the home folder when the folder is "/")
// once, without changing anything, and returns the largest cleanup candidates within fixed
// limits, what it counted and passed over, and short sentences about what it could not look at.
// Symbolic links are never followed; a scan of "/" stays on the root file system and the home
// folder's, and never walks /proc, /sys, /dev or /run. Immutable: any number of scans may run
// one after another or at the same time.
class CleanupScanner {
public:
    // The limits the cleanup workspace always uses.
    static constexpr std::int64_t kEntryLimit = 500'000;
    static constexpr std::int64_t kCandidateLimit = 20'000;

    using ProgressHandler = std::function<void(const CleanupProgress&)>;
    // Candidates found since the previous call, in the order they were found.
    using FoundHandler = std::function<void(std::vector<CleanupCandidate>)>;

    // `metadata` is asked about every application met and every image file judged; it must be
    // safe to call from any thread.
    explicit CleanupScanner(CleanupMetadataSource metadata);
    CleanupScanner(CleanupMetadataSource metadata, CleanupScanTuning tuning);

    // Scans `root`. `progress` (may be empty) is called synchronously: first with count 0 and
    // the root's path, then on the 1st file and at most every `progressEveryFiles` files and
    // `progressInterval` seconds, and last with the path "Finished". Throws
    // CleanupScanError::inaccessible(root) for a root that is not a readable, locally available
    // folder reached without a symbolic link, and Cancelled when `stop` is requested; every
    // other problem becomes an issue of the report. `found` (may be empty) receives the
    // candidates as the walk meets them, in batches handed over just before each progress report
    // (so every one has arrived before "Finished"); once `candidateLimit` is reached a candidate
    // handed over may later be pushed out of the report by larger ones.
    CleanupReport scan(const std::string& root, const std::string& home,
                       const std::vector<std::string>& excludedPaths, std::int64_t entryLimit,
                       std::int64_t candidateLimit, Date now, const ProgressHandler& progress,
                       std::stop_token stop = {}, const FoundHandler& found = {}) const;

private:
    CleanupMetadataSource metadata_;
    CleanupScanTuning tuning_;
};

} // namespace tamrel
