/*
 * Walks a folder tree once and turns what it meets into a bounded, ranked list of cleanup
 * candidates with counters and issue sentences. CleanupScanner::scan checks the root, builds a
 * CleanupContext and hands both to a ScanRun made for that one call, so the scanner itself keeps
 * no state between scans. ScanRun::visit sorts an entry into skipped, application or plain file;
 * the two judge functions get a verdict from the bundle and policy code and pass candidates
 * through hold into CandidateHeap. Counters and flags gathered on the way become the report after
 * the last walk, when the heap is emptied into it.
 */
#include "cleanup/CleanupScanner.h"

#include "cleanup/CleanupApplicationBundle.h"
#include "cleanup/CleanupPolicy.h"
#include "cleanup/CleanupScanError.h"
#include "common/Cancelled.h"
#include "common/Paths.h"
#include "common/SystemFolders.h"
#include "common/Unicode.h"
#include "index/IndexingPolicy.h"
#include "platform/DirectoryWalker.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unicode/numfmt.h>
#include <unicode/utf8.h>
#include <unistd.h>
#include <utility>

namespace tamrel {

namespace {

// Every sentence the scanner adds to a report.
namespace text {
// These fragments are appended to a path or a reason, hence the leading colon or space.
constexpr const char* couldNotEnumerate = ": could not enumerate this location.";
constexpr const char* invalidName = ": this name is not valid UTF-8, so it was skipped.";
constexpr const char* measuredOnly = " The shown size includes only components that were measured.";
// A whole sentence, added at most once per report however many entries were passed over.
constexpr const char* omitted =
    "Symbolic links, hidden or credential paths, Trash, Vault and Tamrel storage are excluded. "
    "Apps "
    "without old recorded-use evidence are omitted. Scans of the root file system also omit "
    "other mounted volumes.";

// Takes the limit already grouped for the locale: 500000 arrives as "500,000" in an English one.
std::string stoppedAtLimit(const std::string& limit) {
    return "Scan stopped at the " + limit +
           "-entry limit. Choose a narrower folder to inspect the rest.";
}

// `held` and `more` add up to the number of candidates offered to the heap, because an offer
// beyond the limit raises the overflow by exactly one.
std::string showingLargest(const std::string& held, const std::string& more) {
    return "Showing the largest " + held + " review candidates; " + more +
           " more matched. Choose a narrower folder to see them.";
}
} // namespace text

// A whole number with the digit grouping of the user's locale.
std::string grouped(std::int64_t number) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(status));
    // Without a usable formatter the number is still shown, as plain digits without grouping.
    if (U_FAILURE(status) || !format)
        return std::to_string(number);
    icu::UnicodeString formatted;
    format->format(static_cast<int64_t>(number), formatted);
    std::string result;
    formatted.toUTF8String(result);
    return result;
}

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD, so a report can always
// be shown and written as JSON.
std::string displayable(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        // U8_NEXT moves `i` past one character or one ill-formed sequence and makes `c` negative
        // for the latter. The bytes 'a', 0xFF, 'b' thus give "a", U+FFFD, "b", and well-formed
        // bytes are copied unchanged.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            result += "\xEF\xBF\xBD";
        else
            result.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return result;
}

std::int64_t saturatingAdd(std::int64_t total, std::int64_t amount) {
    // The test subtracts instead of adding, so it cannot overflow itself. With a total of max - 5
    // and an amount of 10, the total exceeds max - 10 and the result is pinned at max.
    if (amount > 0 && total > std::numeric_limits<std::int64_t>::max() - amount)
        return std::numeric_limits<std::int64_t>::max();
    return total + amount;
}

// Holds the `limit` largest candidates offered, ties broken toward earlier paths, in a binary
// heap whose top is the smallest held candidate; counts what it had to turn away.
class CandidateHeap {
public:
    // A negative limit counts as 0, which makes insert refuse and count whatever is offered.
    explicit CandidateHeap(std::int64_t limit) : limit_(std::max<std::int64_t>(limit, 0)) {}

    // Whether the candidate is held now.
    bool insert(CleanupCandidate candidate) {
        // Must come first: with a limit of 0 the vector stays empty, and front() below would have
        // no element to refer to.
        if (limit_ < 1) {
            ++overflow_;
            return false;
        }
        if (static_cast<std::int64_t>(items_.size()) < limit_) {
            items_.push_back(std::move(candidate));
            siftUp(items_.size() - 1);
            return true;
        }
        // Counted whether the newcomer is refused or pushes another one out, since either way one
        // candidate is lost. With a limit of 2 and sizes 5, 9, 7, the 5 is replaced by the 7 and
        // the overflow is 1.
        ++overflow_;
        const CleanupCandidate& top = items_.front();
        // The same order as above(top, candidate). If "/a" and "/b" both have 10 bytes, "/b" sits
        // higher and is evicted first, so the held set does not depend on the order of discovery.
        if (candidate.size > top.size ||
            (candidate.size == top.size && candidate.path < top.path)) {
            items_.front() = std::move(candidate);
            siftDown(0);
            return true;
        }
        return false;
    }

    std::int64_t overflow() const { return overflow_; }
    std::size_t count() const { return items_.size(); }

    // The held candidates, largest first, then by path.
    std::vector<CleanupCandidate> sorted() && {
        // Heap order only fixes which element is on top, so the full order has to be made here.
        // The call gives the vector away; count() must be read before it.
        std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
            return a.size != b.size ? a.size > b.size : a.path < b.path;
        });
        return std::move(items_);
    }

private:
    // True when `a` lies above `b`: smaller, or as large with a later path.
    static bool above(const CleanupCandidate& a, const CleanupCandidate& b) {
        return a.size < b.size || (a.size == b.size && a.path > b.path);
    }

    void siftUp(std::size_t index) {
        while (index > 0) {
            // The heap lies flat in the vector: the parent of index 4 is (4 - 1) / 2 = 1.
            const std::size_t parent = (index - 1) / 2;
            if (!above(items_[index], items_[parent]))
                return;
            std::swap(items_[index], items_[parent]);
            index = parent;
        }
    }

    void siftDown(std::size_t index) {
        for (;;) {
            // The children of index 1 are 3 and 4. Swapping with the higher of the two keeps it
            // above its sibling as well.
            const std::size_t left = 2 * index + 1;
            const std::size_t right = left + 1;
            std::size_t highest = index;
            if (left < items_.size() && above(items_[left], items_[highest]))
                highest = left;
            if (right < items_.size() && above(items_[right], items_[highest]))
                highest = right;
            if (highest == index)
                return;
            std::swap(items_[index], items_[highest]);
            index = highest;
        }
    }

    std::int64_t limit_;
    // Offers that came after the heap was full, plus those made with a limit of 0.
    std::int64_t overflow_ = 0;
    // Kept in heap order between calls, so items_[0] is the next candidate to be evicted.
    std::vector<CleanupCandidate> items_;
};

// The state of one scan, from preparation to the report.
class ScanRun {
public:
    ScanRun(const CleanupMetadataSource& metadata, const CleanupScanTuning& tuning,
            const CleanupContext& context, const std::vector<std::string>& excludedPaths,
            std::int64_t entryLimit, std::int64_t candidateLimit, Date now,
            const CleanupScanner::ProgressHandler& progress, std::stop_token stop,
            const CleanupScanner::FoundHandler& found)
        : metadata_(metadata), tuning_(tuning), context_(context), excludedPaths_(excludedPaths),
          entryLimit_(entryLimit), heap_(candidateLimit), now_(now), progress_(progress),
          found_(found), stop_(std::move(stop)) {
        // Lowercased once per scan; isSkippedByRule compares these with the lowercased path of an
        // entry.
        for (const std::string& excluded : context_.excluded)
            lowerExcluded_.push_back(unicode::lowercased(excluded));
    }

    CleanupReport run(Date startedAt) {
        const bool wholeDisk = context_.root == "/";
        std::vector<std::string> scanRoots{context_.root};
        struct stat homeInfo {};
        if (wholeDisk && ::stat(context_.home.c_str(), &homeInfo) == 0 &&
            S_ISDIR(homeInfo.st_mode)) {
            // The home folder goes in front, so its entries use the shared entry limit before the
            // rest of the disk does. If it cannot be read as a folder, "/" is walked alone and
            // visit does not treat the home path specially.
            scanRoots.insert(scanRoots.begin(), context_.home);
            homeFirst_ = true;
        }
        // Sent before the walk, and lastReport_ is set right after it, so the interval for later
        // reports is measured from this one.
        report(0, 0, context_.root);
        lastReport_ = uptime();

        // Entries, counters and heap carry over from one root to the next; a limit reached in the
        // first root leaves the second unwalked.
        for (const std::string& scanRoot : scanRoots) {
            walkRoot(scanRoot, wholeDisk);
            if (limitReached_)
                break;
        }

        // Catches a stop requested after the last entry was visited, so a cancelled scan does not
        // return a report.
        throwIfCancelled(stop_);
        // The closing sentences use addIssue, which drops them when the list is full. isPartial is
        // worked out from the flags below and so does not depend on whether they fitted.
        if (limitReached_)
            addIssue(text::stoppedAtLimit(grouped(std::max<std::int64_t>(entryLimit_, 0))));
        if (heap_.overflow() > 0)
            addIssue(text::showingLargest(grouped(static_cast<std::int64_t>(heap_.count())),
                                          grouped(heap_.overflow())));
        if (omitted_)
            addIssue(text::omitted);
        // Also hands over the last batch of found candidates, before the result is put together.
        report(scannedFiles_, scannedBytes_, "Finished");

        CleanupReport result;
        result.rootPath = context_.root;
        // Omissions count too: a single skipped symbolic link is enough to make a report partial.
        result.isPartial = partial_ || heap_.overflow() > 0 || limitReached_ || omitted_;
        result.candidates = std::move(heap_).sorted();
        result.scannedFiles = scannedFiles_;
        result.scannedBytes = scannedBytes_;
        result.skippedCount = skipped_;
        result.issues = std::move(issues_);
        result.reachedLimit = limitReached_;
        result.startedAt = startedAt;
        result.finishedAt = currentDate();
        return result;
    }

private:
    void walkRoot(const std::string& scanRoot, bool wholeDisk) {
        struct stat info {};
        // Taken anew for each root, so a home folder on its own partition is compared with its own
        // device and not with that of "/".
        scanRootDevice_ = ::stat(scanRoot.c_str(), &info) == 0 ? info.st_dev : 0;
        scanRootNamedPrivately_ = CleanupPolicy::hasPrivatelyNamedComponent(scanRoot);
        // True only in the pass over "/" of a whole-disk scan, where visit has to step around the
        // home folder.
        walkingDiskRoot_ = wholeDisk && scanRoot == context_.root;
        WalkOptions options;
        options.sameFileSystem = wholeDisk;
        // A walk that fails as a whole becomes one issue and a partial report; what was gathered
        // before it is kept.
        try {
            walkDirectory(
                scanRoot, options, [this](const WalkEntry& item) { return visit(item); },
                [this](const std::string& problem) { issue(displayable(problem)); }, stop_);
        } catch (const std::system_error&) {
            issue(displayable(scanRoot) + text::couldNotEnumerate);
        }
    }

    WalkAction visit(const WalkEntry& item) {
        throwIfCancelled(stop_);
        // Tested before the entry is counted: with a limit of 3, the fourth entry met stops the
        // walk. Exactly three entries, none of them an application, do not set the flag.
        if (entries_ >= entryLimit_) {
            limitReached_ = true;
            return WalkAction::stop;
        }
        const std::string& path = item.path;
        // The first pass has already walked the home folder, so it is counted but not entered
        // again; otherwise its files would be judged and offered twice.
        if (homeFirst_ && walkingDiskRoot_ && path == context_.home) {
            ++entries_;
            return item.isDirectory() ? WalkAction::skipChildren : WalkAction::proceed;
        }
        // Tested before the type of the entry, so an excluded folder is not entered and an
        // excluded application is not measured.
        if (isSkippedByRule(item)) {
            ++skipped_;
            ++entries_;
            omitted_ = true;
            return WalkAction::skipChildren;
        }
        if (item.isSymlink()) {
            ++skipped_;
            ++entries_;
            omitted_ = true;
            return WalkAction::proceed;
        }
        // Whatever lies below would carry the same bytes in its path, so a folder with such a name
        // is not entered.
        if (!item.nameIsValidUtf8) {
            ++skipped_;
            ++entries_;
            issue(displayable(path) + text::invalidName);
            return WalkAction::skipChildren;
        }
        // Sockets, pipes and devices are counted as skipped but set no flag, so they alone leave a
        // report complete.
        if (!item.isDirectory() && !item.isRegularFile()) {
            ++skipped_;
            ++entries_;
            return WalkAction::proceed;
        }
        if (item.isDirectory()) {
            ++entries_;
            // An application folder is judged as one unit and its contents are not visited one by
            // one. Outside the applications folders, or without a descriptor, it is walked like an
            // ordinary folder.
            if (paths::isInside(path, context_.applications) &&
                CleanupApplicationBundle::applicationDescriptor(path)) {
                judgeApplication(path);
                return WalkAction::skipChildren;
            }
            return WalkAction::proceed;
        }
        if (paths::isInside(path, context_.applications) &&
            CleanupApplicationBundle::isAppImageName(item.name)) {
            // Counted before judging, because judgeApplication passes on what is left of the entry
            // limit.
            ++entries_;
            judgeApplication(path);
            return WalkAction::proceed;
        }
        judgeFile(item);
        ++entries_;
        return WalkAction::proceed;
    }

    bool isSkippedByRule(const WalkEntry& item) const {
        const std::string& path = item.path;
        // Both tests apply to a whole-disk scan alone; a scan started at a narrower folder goes
        // straight to the name rules.
        if (context_.root == "/") {
            // The system folders (the kernel's file systems among them) hold no candidate; the
            // one that holds the home folder is still walked.
            if (system_folders::contains(path) && !paths::isSameOrInside(context_.home, path) &&
                !paths::isInside(path, context_.home))
                return true;
            // Another mounted volume.
            if (item.isDirectory() && item.info.st_dev != scanRootDevice_)
                return true;
        }
        // CleanupPolicy::hasPrivateComponent(path, context_.cacheRoots), with the names tested
        // once each: every folder on the way below the scan root was met by this walk and found
        // free of private names (else it was not entered), so only the scan root's names and
        // this item's own name are left. Whether a name beginning with a dot is exempt depends
        // on the whole path, so that half is tested whole.
        if (scanRootNamedPrivately_ || CleanupPolicy::isPrivateName(item.name) ||
            CleanupPolicy::hasHiddenComponent(path, context_.cacheRoots))
            return true;
        if (lowerExcluded_.empty())
            return false;
        // Both sides are lowercased, so "/Data/Old" as an exclusion and "/data/OLD" as a path
        // become the same text.
        const std::string lower = unicode::lowercased(path);
        return std::any_of(lowerExcluded_.begin(), lowerExcluded_.end(),
                           [&](const std::string& excluded) {
                               return CleanupPolicy::liesWithin(lower, excluded);
                           });
    }

    void judgeFile(const WalkEntry& item) {
        // Counts regular files that were judged, whether or not they turn out to be candidates.
        ++scannedFiles_;
        scannedBytes_ = saturatingAdd(scannedBytes_, item.info.st_size);
        // Built from the walk's own stat result, so identity and counted size describe the same
        // moment.
        const CleanupFileIdentity identity = CleanupFileIdentity::fromStat(item.info);
        // Only the screenshot rule reads metadata for a file, so only images are asked about.
        const CleanupDiscoveryMetadata facts = CleanupDiscoveryMetadata::isImageExtension(
                                                   CleanupPolicy::lowercasedExtension(item.name))
                                                   ? metadata_(item.path)
                                                   : CleanupDiscoveryMetadata{};
        if (auto candidate =
                CleanupPolicy::candidateFromWalk(item.path, identity, context_, now_, facts))
            hold(std::move(*candidate));
        // The first file is reported without waiting for the interval. If an application was
        // counted earlier, the first plain file is already number 2 and takes the other branch.
        if (scannedFiles_ == 1) {
            report(scannedFiles_, scannedBytes_, item.path);
            lastReport_ = uptime();
        } else if (scannedFiles_ % tuning_.progressEveryFiles == 0) {
            reportIfDue(item.path);
        }
    }

    void judgeApplication(const std::string& path) {
        try {
            const CleanupDiscoveryMetadata facts = metadata_(path);
            // Eligibility is settled first; the contents of the application are measured only once
            // it has passed.
            const auto identity = CleanupApplicationBundle::eligibleIdentity(
                path, context_.root, context_.home, excludedPaths_, now_, facts);
            std::optional<CleanupCandidate> candidate;
            if (identity) {
                const std::string resolved = paths::resolveSymlinks(path);
                // The inspection may use just the entries that are left: with a limit of 500,000
                // and 499,900 used, it gets 100. What it visited is then charged to the same
                // counter.
                const auto result = CleanupApplicationBundle::inspect(
                    resolved, false, excludedPaths_,
                    std::max<std::int64_t>(entryLimit_ - entries_, 0), stop_);
                entries_ += result.visited;
                // An application that measured as empty, or whose identity differs from the one
                // found eligible a moment ago, yields no candidate.
                if (result.size > 0 && result.identity == *identity) {
                    candidate = CleanupCandidate::make(resolved, std::nullopt, result.size,
                                                       identity->modifiedAt(),
                                                       CleanupCategory::unusedApps, *identity,
                                                       facts.lastUsedAt, result.reviewOnlyReason);
                }
            }
            if (candidate) {
                // An application counts as one file with its whole measured size.
                ++scannedFiles_;
                scannedBytes_ = saturatingAdd(scannedBytes_, candidate->size);
                // A candidate for review only is still held, but its sentence makes the report
                // partial.
                if (candidate->reviewOnlyReason)
                    issue(path + ": " + *candidate->reviewOnlyReason + text::measuredOnly);
                hold(std::move(*candidate));
            } else {
                // No sentence names the application; the general omission text stands for it.
                ++skipped_;
                omitted_ = true;
            }
        } catch (const Cancelled&) {
            // Passed on so that the general handler below does not turn a cancellation into an
            // issue.
            throw;
        } catch (const std::exception& error) {
            // One application that cannot be judged costs one skip and one sentence, and the walk
            // goes on.
            ++skipped_;
            issue(path + ": " + displayable(error.what()));
        }
        // The inspection may have used up the limit, and perhaps no later entry follows to trip
        // the check in visit.
        if (entries_ >= entryLimit_)
            limitReached_ = true;
        reportIfDue(path);
    }

    void reportIfDue(const std::string& path) {
        const double now = uptime();
        // With an interval of 0.2 and the last report at 10.0, a call at 10.15 is dropped and one
        // at 10.25 is sent. A dropped call leaves lastReport_ alone, so frequent calls cannot
        // postpone a report forever.
        if (now - lastReport_ < tuning_.progressInterval)
            return;
        report(scannedFiles_, scannedBytes_, path);
        lastReport_ = now;
    }

    void hold(CleanupCandidate candidate) {
        if (!found_) {
            heap_.insert(std::move(candidate));
            return;
        }
        // The insert takes the candidate away and tells only afterwards whether it is held, so the
        // copy must be made first. It is needed just when someone listens for found candidates.
        CleanupCandidate copy = candidate;
        if (heap_.insert(std::move(candidate)))
            foundBatch_.push_back(std::move(copy));
    }

    void report(std::int64_t count, std::int64_t bytes, const std::string& path) {
        // The exchange leaves an empty batch behind before the handler runs. Batches are delivered
        // even when there is no progress handler.
        if (found_ && !foundBatch_.empty())
            found_(std::exchange(foundBatch_, {}));
        if (progress_)
            progress_(CleanupProgress{count, bytes, path});
    }

    double uptime() const { return tuning_.uptime ? tuning_.uptime() : monotonicSeconds(); }

    // Adds a sentence while the list has room, and marks the report partial either way.
    void issue(std::string sentence) {
        // Set before the list is consulted, so a problem that no longer fits still counts.
        partial_ = true;
        addIssue(std::move(sentence));
    }

    void addIssue(std::string sentence) {
        if (issues_.size() < tuning_.issueLimit)
            issues_.push_back(std::move(sentence));
    }

    // The reference members point at the arguments of CleanupScanner::scan and its local context,
    // so a run must not outlive that call.
    const CleanupMetadataSource& metadata_;
    const CleanupScanTuning& tuning_;
    const CleanupContext& context_;
    const std::vector<std::string>& excludedPaths_;
    std::vector<std::string> lowerExcluded_;
    const std::int64_t entryLimit_;
    CandidateHeap heap_;
    const Date now_;
    const CleanupScanner::ProgressHandler& progress_;
    const CleanupScanner::FoundHandler& found_;
    // Candidates accepted since the last report; stays empty when `found_` is empty.
    std::vector<CleanupCandidate> foundBatch_;
    std::stop_token stop_;

    // Counts what was met, skipped entries and the insides of inspected applications included.
    // This is the number the entry limit bounds, not scannedFiles_.
    std::int64_t entries_ = 0;
    std::int64_t scannedFiles_ = 0;
    std::int64_t scannedBytes_ = 0;
    std::int64_t skipped_ = 0;
    std::vector<std::string> issues_;
    // Set through issue alone; limitReached_ and omitted_ are separate causes that run combines
    // into isPartial.
    bool partial_ = false;
    bool limitReached_ = false;
    bool omitted_ = false;
    bool homeFirst_ = false;
    bool walkingDiskRoot_ = false;
    dev_t scanRootDevice_ = 0;
    bool scanRootNamedPrivately_ = false;
    double lastReport_ = 0;
};

} // namespace

CleanupScanner::CleanupScanner(CleanupMetadataSource metadata)
    : CleanupScanner(std::move(metadata), CleanupScanTuning{}) {}

CleanupScanner::CleanupScanner(CleanupMetadataSource metadata, CleanupScanTuning tuning)
    : metadata_(std::move(metadata)), tuning_(std::move(tuning)) {
    // An empty source is replaced by one that reports no facts, so the judge functions can call it
    // without a test.
    if (!metadata_)
        metadata_ = [](const std::string&) { return CleanupDiscoveryMetadata{}; };
    // At least 1, because judgeFile divides by it.
    tuning_.progressEveryFiles = std::max<std::int64_t>(tuning_.progressEveryFiles, 1);
}

CleanupReport CleanupScanner::scan(const std::string& root, const std::string& home,
                                   const std::vector<std::string>& excludedPaths,
                                   std::int64_t entryLimit, std::int64_t candidateLimit, Date now,
                                   const ProgressHandler& progress, std::stop_token stop,
                                   const FoundHandler& found) const {
    throwIfCancelled(stop);
    const Date startedAt = currentDate();
    const std::string canonical = paths::resolveSymlinks(root);

    struct stat info {};
    // The emptiness test guards front(). lstat refuses a root that is itself a symbolic link, and
    // comparing the standardized with the resolved path refuses a link higher up: if "/data/link"
    // leads to "/mnt/a", then "/data/link/x" resolves to "/mnt/a/x" and is turned away. The last
    // condition refuses a root that is not valid UTF-8.
    const bool accepted =
        !root.empty() && root.front() == '/' && ::lstat(root.c_str(), &info) == 0 &&
        S_ISDIR(info.st_mode) && ::access(root.c_str(), R_OK) == 0 &&
        IndexingPolicy::isAvailableLocally(root) && paths::standardize(root) == canonical &&
        displayable(canonical) == canonical;
    if (!accepted)
        throw CleanupScanError::inaccessible(displayable(root));

    // Uses the resolved root, which the checks above have shown to equal the standardized one.
    // Standard locations are worked out from `home` only when the tuning does not pin them.
    const CleanupContext context = CleanupContext::make(
        canonical, home, excludedPaths,
        tuning_.locations ? *tuning_.locations : CleanupLocations::standardFor(home));
    ScanRun run(metadata_, tuning_, context, excludedPaths, entryLimit, candidateLimit, now,
                progress, std::move(stop), found);
    return run.run(startedAt);
}

} // namespace tamrel
