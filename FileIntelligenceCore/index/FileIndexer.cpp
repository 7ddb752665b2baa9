#include "index/FileIndexer.h"

#include "common/Cancelled.h"
#include "common/Date.h"
#include "common/Digest.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "common/Unicode.h"
#include "common/UniqueFd.h"
#include "index/DownloadMetadata.h"
#include "index/FileKind.h"
#include "index/GitIgnore.h"
#include "index/IndexStore.h"
#include "index/IndexingPolicy.h"
#include "index/IntelligenceError.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileTimes.h"
#include "platform/MountInfo.h"
#include "platform/MountProbe.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sched.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unicode/utf8.h>
#include <unistd.h>
#include <unordered_set>

namespace tamrel {

namespace {

constexpr const char* kRefusedLocation = "System, hidden, and cache folders cannot be indexed";
constexpr const char* kChangedWhileReading = ": changed during indexing; will retry";
constexpr const char* kNotUtf8 = ": skipped, the name is not valid UTF-8";
constexpr const char* kPathTooLong = ": skipped, the path is longer than the system allows";

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, for report lines.
std::string displayable(const std::string& text) {
    if (unicode::isValidUtf8(text))
        return text;
    std::string out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t offset = 0; offset < length;) {
        const std::int32_t start = offset;
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(text, static_cast<std::size_t>(start),
                       static_cast<std::size_t>(offset - start));
    }
    return out;
}

bool isReadable(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool isAtOrBelow(std::string_view path, std::string_view folder) {
    return path == folder ||
           (path.size() > folder.size() && startsWith(path, folder) && path[folder.size()] == '/');
}

// The path with as many leading bytes dropped as the walk root has, plus its separator.
std::string relativeTo(const std::string& path, const std::string& walkRoot) {
    return path.size() > walkRoot.size() + 1 ? path.substr(walkRoot.size() + 1) : std::string();
}

// A package: a folder with the "app" extension, recorded as one item and never entered.
bool isPackage(const std::string& path) {
    return unicode::lowercased(paths::extension(path)) == "app";
}

// The mount point the mount table configures for `walkRoot`, if any: the deepest one at or above
// it ("/" aside).
std::optional<std::string> configuredMountPoint(const std::string& walkRoot,
                                                const std::string& mountTable) {
    std::optional<std::string> deepest;
    std::ifstream table(mountTable);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint) || device.starts_with("#"))
            continue;
        mountPoint = unescapeMountField(mountPoint);
        if (mountPoint.empty() || mountPoint.front() != '/' || mountPoint == "/")
            continue;
        mountPoint = paths::standardize(mountPoint);
        if (isAtOrBelow(walkRoot, mountPoint) && (!deepest || mountPoint.size() > deepest->size()))
            deepest = mountPoint;
    }
    return deepest;
}

// The deepest folder at or above `walkRoot` where a file system is mounted now ("/" aside).
std::optional<std::string> currentMountPoint(const std::string& walkRoot,
                                             const MountProbe& mounts) {
    for (std::string folder = walkRoot; folder != "/"; folder = paths::parent(folder))
        if (mounts.isMountPoint(folder))
            return folder;
    return std::nullopt;
}

// Whether the folder holds nothing at all (an unreadable folder counts as not empty).
bool isEmptyFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return false;
    DIR* stream = ::fdopendir(fd.get());
    if (stream == nullptr)
        return false;
    fd.release();
    bool empty = true;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(stream);
    return empty;
}

// The number the index keeps for a file system's identity.
std::uint64_t storedIdentity(const std::string& identity) {
    Sha256 digest;
    digest.update(identity);
    const Sha256Digest bytes = digest.finish();
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof value; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// True when the disk that belongs at `mountPoint` is not there: the folder is missing, or nothing
// is mounted on it and it is empty. A folder with contents where the mount table alone names a
// mount point (a disk never seen mounted there) is an ordinary folder, and its deleted files
// leave the index as anywhere else.
bool fileSystemIsGone(const std::string& mountPoint, const MountProbe& mounts) {
    struct stat own {};
    if (::stat(mountPoint.c_str(), &own) != 0)
        return true;
    return !mounts.isMountPoint(mountPoint) && isEmptyFolder(mountPoint);
}

// True when an earlier scan found the folder on a file system of its own, mounted at
// `recorded`'s mount point, and nothing is mounted there now: the disk is away, whatever the
// folder it leaves behind holds (a program may have written into the empty mount point).
bool recordedMountIsGone(const std::string& walkRoot,
                         const std::optional<IndexStore::RootFileSystem>& recorded,
                         const MountProbe& mounts) {
    return recorded && recorded->mountPoint && isAtOrBelow(walkRoot, *recorded->mountPoint) &&
           !mounts.isMountPoint(*recorded->mountPoint);
}

// What is known of the disk a connected folder belongs to.
struct DiskFinding {
    // The disk is not there: nothing is mounted where an earlier scan found it, or its mount
    // point is left empty, or the folder is empty and lies on another file system than the one
    // `recorded` names.
    bool absent = false;
    std::optional<std::uint64_t> identity; // of the file system the folder lies on now, if known
};

// A folder is known to belong to a disk when a disk was mounted at or above it at an earlier scan
// (`recorded`) or the mount table names its mount point; a folder that merely lies where disks
// are often mounted (/mnt/<name>) is ordinary. A disk seen mounted is absent while nothing is
// mounted where it was. Otherwise a folder that holds anything is where it seems, whatever file
// system it lies on now (a disk plugged in as another device, a share mounted again).
DiskFinding examineDisk(const std::string& walkRoot,
                        const std::optional<IndexStore::RootFileSystem>& recorded,
                        const std::string& mountTable, const MountProbe& mounts) {
    DiskFinding finding;
    if (recordedMountIsGone(walkRoot, recorded, mounts)) {
        finding.absent = true;
        return finding;
    }
    std::optional<std::string> mountPoint = configuredMountPoint(walkRoot, mountTable);
    if (!mountPoint && recorded)
        mountPoint = recorded->mountPoint;
    if (const std::string fileSystem = mounts.fileSystemIdentity(walkRoot); !fileSystem.empty())
        finding.identity = storedIdentity(fileSystem);
    const bool replacedByEmpty = recorded && finding.identity &&
                                 recorded->identity != *finding.identity && isEmptyFolder(walkRoot);
    finding.absent = (mountPoint && fileSystemIsGone(*mountPoint, mounts)) || replacedByEmpty;
    return finding;
}

// An item whose contents are read after the walk met it, with the facts the walk gathered.
struct Pending {
    WalkEntry entry;
    FileKind kind = FileKind::other;
    std::int64_t size = 0;
    Date modified = 0;
    DownloadMetadata provenance;
};

// A store failure that every later write would meet as well (a damaged index, a full disk): the
// scan stops at the first one instead of failing file after file.
bool endsTheScan(const std::exception& error) {
    const auto* failure = dynamic_cast<const IntelligenceError*>(&error);
    return failure != nullptr && (failure->kind() == IntelligenceError::Kind::damaged ||
                                  failure->kind() == IntelligenceError::Kind::diskFull);
}

FileIdentity identityOf(const WalkEntry& entry) {
    return {entry.info.st_dev, entry.info.st_ino};
}

// The processors this process may run on (fewer than the machine has when it is confined to
// some), so parsers never outnumber them.
unsigned usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

// Kinds whose contents the parser worker reads; several of these run at once.
bool isParsedInWorker(FileKind kind) {
    return kind == FileKind::pdf || kind == FileKind::image;
}

// One scan's working state.
struct Scan {
    const std::string rootPath;
    const std::string walkRoot;
    IndexStore& store;
    const std::vector<std::string>& exclusions;
    const bool includeCodeContent;
    const ScanProgress& progress;
    std::stop_token stop;
    TextExtractor& extractor;
    std::vector<std::unique_ptr<TextExtractor>>& parsers;

    std::vector<IndexScanRecord> stored;
    std::unordered_map<std::string, std::size_t> storedByPath;
    std::vector<std::string> sortedStoredPaths;
    // Which stored rows the walk met, by their place in `stored`.
    std::vector<bool> seen;
    std::vector<IndexingPolicy::Exclusion> preparedExclusions;
    // The user's cache folder when it lies below the root (a cache folder that is not hidden):
    // skipped like an excluded name. Empty: none.
    std::string cacheFolder;
    std::vector<IgnoreRule> rules;
    // Report lines with their place in the walk: 2·n for a line that arose while the walk had
    // met n items waiting for their contents, 2·i + 1 for a line about waiting item i. Contents
    // are read later than the walk meets their items (parses finish in any order), so sorting by
    // place restores the order the problems arose in.
    std::vector<std::pair<std::size_t, std::string>> errorLines;
    std::vector<std::string> walkerLines;
    std::vector<Pending> pending;
    // Waiting plain-text items before this place were read (and their records written) while the
    // walk went on.
    std::size_t readUpTo = 0;
    // Full records waiting to be written in one transaction, with the waiting items they are of.
    std::vector<FileRecord> batch;
    std::vector<std::size_t> batchItems;
    double batchStarted = 0; // when the first record of the batch was read
    // The batch being written on a thread of its own while the scan reads on, with the waiting
    // items it is of. Declared before the write so that a scan ending early still waits for it.
    std::vector<FileRecord> writingRecords;
    std::vector<std::size_t> writingItems;
    std::future<void> writing;
    ScanReport report;

    // File systems mounted inside the folder: those kept from the last completed scan, by mount
    // point, and those this scan found, mounted or away.
    const MountProbe* mounts = nullptr;
    std::unordered_map<std::string, std::optional<std::uint64_t>> keptInnerMounts;
    std::vector<IndexStore::InnerMount> innerMountsFound;

    // Folders whose contents the walk could not see: their stored rows are kept.
    std::vector<std::string> unseenFolders;
    // Folders the walk entered, to tell which one a walker problem is about.
    std::unordered_set<std::string> enteredFolders;
    // A failure that leaves the whole walk in doubt (a store write failed, say).
    bool walkInDoubt = false;

    bool isExcludedByUser(const std::string& path, const std::string& relative) const {
        for (const IndexingPolicy::Exclusion& exclusion : preparedExclusions)
            if (IndexingPolicy::matchesExclusion(exclusion, path, relative))
                return true;
        return false;
    }

    bool isIgnored(const std::string& path) const {
        for (const IgnoreRule& rule : rules)
            if (ignoreMatch(path, rule.base, rule.pattern))
                return true;
        return false;
    }

    // Stored rows at or below `path`, in sorted order.
    std::vector<std::string> storedAtOrBelow(const std::string& path) const {
        std::vector<std::string> found;
        if (storedByPath.contains(path))
            found.push_back(path);
        const std::string prefix = path + "/";
        for (auto it = std::lower_bound(sortedStoredPaths.begin(), sortedStoredPaths.end(), prefix);
             it != sortedStoredPaths.end() && startsWith(*it, prefix); ++it)
            found.push_back(*it);
        return found;
    }

    void loadAndPrune() {
        for (const std::string& pattern : exclusions)
            preparedExclusions.push_back(IndexingPolicy::prepareExclusion(pattern));
        stored = store.scanRecords(rootPath, stop);
        seen.assign(stored.size(), false);
        storedByPath.reserve(stored.size());
        sortedStoredPaths.reserve(stored.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            storedByPath.emplace(stored[i].path, i);
            sortedStoredPaths.push_back(stored[i].path);
        }
        std::sort(sortedStoredPaths.begin(), sortedStoredPaths.end());
        rules = loadIgnoreRules(walkRoot);

        std::vector<std::string> excluded;
        for (const IndexScanRecord& row : stored) {
            const std::string relative = relativeTo(row.path, walkRoot);
            bool isExcluded = isExcludedByUser(row.path, relative) || isIgnored(row.path) ||
                              isCacheFolder(row.path);
            std::size_t start = 0;
            while (!isExcluded && start < relative.size()) {
                std::size_t end = relative.find('/', start);
                if (end == std::string::npos)
                    end = relative.size();
                std::string_view component(relative.data() + start, end - start);
                if (!component.empty() && (IndexingPolicy::isExcludedName(component) ||
                                           IndexingPolicy::isSensitiveName(component) ||
                                           IndexingPolicy::isHiddenName(component)))
                    isExcluded = true;
                start = end + 1;
            }
            if (isExcluded)
                excluded.push_back(row.path);
        }
        store.remove(excluded, stop);
        // A removed row is no longer there to compare with.
        for (const std::string& path : excluded)
            storedByPath.erase(path);
    }

    // For a folder the walk meets: true when a file system of its own was mounted there at an
    // earlier scan and is away now, as a connected folder's own disk is: nothing is mounted there,
    // or another file system with nothing in it is. What lies there now is not the disk's: its
    // rows stay as they are and nothing there is indexed. A file system mounted there now is
    // kept for the next scan.
    bool innerDiskIsAway(const WalkEntry& entry) {
        const auto kept = keptInnerMounts.find(entry.path);
        if (!mounts->isMountPoint(entry.path)) {
            if (kept == keptInnerMounts.end())
                return false;
            keepAwayInnerDisk(entry, kept->second);
            return true;
        }
        std::optional<std::uint64_t> identity;
        if (const std::string fileSystem = mounts->fileSystemIdentity(entry.path);
            !fileSystem.empty())
            identity = storedIdentity(fileSystem);
        if (kept != keptInnerMounts.end() && kept->second && identity &&
            *kept->second != *identity && isEmptyFolder(entry.path)) {
            keepAwayInnerDisk(entry, kept->second);
            return true;
        }
        innerMountsFound.push_back({entry.path, identity});
        return false;
    }

    void keepAwayInnerDisk(const WalkEntry& entry, const std::optional<std::uint64_t>& identity) {
        if (const auto found = storedByPath.find(entry.path); found != storedByPath.end())
            seen[found->second] = true;
        unseenFolders.push_back(entry.path);
        innerMountsFound.push_back({entry.path, identity});
        report.absentMountPoints.push_back(entry.path);
    }

    // The inner mounts to keep after a completed walk: those it found, and those kept before that
    // it could not look at (below a folder it could not see, or anywhere when the walk is in
    // doubt). One it met as an ordinary folder, or never met (the folder went, or is excluded),
    // is forgotten.
    std::vector<IndexStore::InnerMount> innerMountsToKeep() const {
        std::vector<IndexStore::InnerMount> keep = innerMountsFound;
        std::unordered_set<std::string> found;
        for (const IndexStore::InnerMount& mount : innerMountsFound)
            found.insert(mount.mountPoint);
        for (const auto& [mountPoint, identity] : keptInnerMounts) {
            const bool unseen = std::any_of(
                unseenFolders.begin(), unseenFolders.end(), [&](const std::string& folder) {
                    return isAtOrBelow(mountPoint, folder) && mountPoint != folder;
                });
            if (!found.contains(mountPoint) && (walkInDoubt || unseen))
                keep.push_back({mountPoint, identity});
        }
        std::sort(keep.begin(), keep.end(),
                  [](const auto& a, const auto& b) { return a.mountPoint < b.mountPoint; });
        return keep;
    }

    bool isCacheFolder(const std::string& path) const {
        return !cacheFolder.empty() && paths::isSameOrInside(path, cacheFolder);
    }

    FileRecord makeRecord(const WalkEntry& entry, FileKind kind, std::int64_t size) const {
        FileRecord record;
        record.path = entry.path;
        record.name = entry.name;
        record.kind = kind;
        record.size = size;
        record.rootPath = rootPath;
        record.indexedAt = currentDate();
        return record;
    }

    // Writes the row of an item whose contents may not or cannot be read.
    void recordUnavailable(const WalkEntry& entry) {
        FileRecord record = makeRecord(entry, classify(entry.path, entry.isDirectory()),
                                       entry.isDirectory() ? 0 : entry.info.st_size);
        record.createdAt = birthTime(entry.path).value_or(currentDate());
        record.modifiedAt = dateFromFileTime(entry.info.st_mtim);
        record.contentStatus = ContentStatus::unavailable;
        store.upsert(record);
        ++report.skipped;
    }

    bool isUnchanged(const IndexScanRecord& row, Date modified, std::int64_t size,
                     FileKind kind) const {
        if (std::fabs(row.modifiedAt - modified) >= 1e-6 || row.size != size ||
            startsWith(row.contentStatus, "Unavailable") ||
            startsWith(row.contentStatus, "Extraction failed"))
            return false;
        if (kind == FileKind::code)
            return (row.contentStatus == ContentStatus::sourceDisabled) != includeCodeContent;
        return true;
    }

    void addWalkLine(std::string line) {
        errorLines.emplace_back(2 * pending.size(), std::move(line));
    }

    void addItemLine(std::size_t index, std::string line) {
        errorLines.emplace_back(2 * index + 1, std::move(line));
    }

    // The contents of waiting item `index`; a failure becomes its status and a report line.
    ExtractedText contentsOf(std::size_t index, const std::function<ExtractedText()>& read) {
        const Pending& item = pending[index];
        if (item.kind == FileKind::code && !includeCodeContent)
            return {{}, ContentStatus::sourceDisabled};
        try {
            return read();
        } catch (const Cancelled&) {
            throw;
        } catch (const IntelligenceError& error) {
            // A parser's refusal ("Invalid PDF") is about the file, not about its folder.
            return failed(index, error.message());
        } catch (const std::exception& error) {
            return failed(index, describeItemFailure(error));
        }
    }

    ExtractedText failed(std::size_t index, const std::string& reason) {
        addItemLine(index, pending[index].entry.name + ": " + reason);
        return {{}, std::string(ContentStatus::extractionFailedPrefix) + reason};
    }

    // The item's birth time when it is still what it was when its facts were gathered (a
    // missing birth time as the modification date); nothing when it changed since. One statx
    // answers both.
    static std::optional<Date> createdIfStable(const WalkEntry& entry, Date modified) {
        struct statx fresh {};
        if (::statx(AT_FDCWD, entry.path.c_str(), AT_SYMLINK_NOFOLLOW,
                    STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &fresh) != 0)
            return std::nullopt;
        const bool stable = !S_ISLNK(fresh.stx_mode) &&
                            fresh.stx_mtime.tv_sec == entry.info.st_mtim.tv_sec &&
                            fresh.stx_mtime.tv_nsec == entry.info.st_mtim.tv_nsec &&
                            static_cast<off_t>(fresh.stx_size) == entry.info.st_size;
        if (!stable)
            return std::nullopt;
        return (fresh.stx_mask & STATX_BTIME) ? dateFromFileTime(fresh.stx_btime) : modified;
    }

    // Handles one item the walk met below the root; returns whether to enter it.
    WalkAction visit(const WalkEntry& entry) {
        if (!entry.nameIsValidUtf8) {
            // Such a name can be neither shown nor stored faithfully.
            addWalkLine(displayable(entry.path) + kNotUtf8);
            ++report.skipped;
            return WalkAction::skipChildren;
        }
        if (entry.path.size() >= PATH_MAX) {
            // No call that takes a path can reach it, nor anything below it.
            addWalkLine(entry.path + kPathTooLong);
            ++report.skipped;
            return WalkAction::skipChildren;
        }
        if (IndexingPolicy::isHiddenName(entry.name))
            return WalkAction::skipChildren;
        try {
            return record(entry);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& error) {
            addWalkLine(entry.path + ": " + describeItemFailure(error));
            walkInDoubt = true;
            return entry.isDirectory() ? WalkAction::skipChildren : WalkAction::proceed;
        }
    }

    WalkAction record(const WalkEntry& entry) {
        const std::string relative = relativeTo(entry.path, walkRoot);
        if (IndexingPolicy::isExcludedName(entry.name) ||
            IndexingPolicy::isSensitiveName(entry.name) || entry.isSymlink() ||
            isExcludedByUser(entry.path, relative) || isIgnored(entry.path) ||
            isCacheFolder(entry.path)) {
            const std::vector<std::string> removed = storedAtOrBelow(entry.path);
            store.remove(removed, stop);
            for (const std::string& path : removed)
                storedByPath.erase(path);
            ++report.skipped;
            return WalkAction::skipChildren;
        }
        const bool isDirectory = entry.isDirectory();
        WalkAction action = WalkAction::proceed;
        if (isDirectory) {
            if (!IndexingPolicy::isAvailableLocallyByStatus(entry.info)) {
                ++report.skipped;
                return WalkAction::skipChildren;
            }
            if (innerDiskIsAway(entry))
                return WalkAction::skipChildren;
            std::vector<IgnoreRule> own = loadIgnoreRules(entry.path);
            rules.insert(rules.end(), own.begin(), own.end());
            if (isPackage(entry.path))
                action = WalkAction::skipChildren;
            else
                enteredFolders.insert(entry.path);
        } else if (!entry.isRegularFile()) {
            ++report.skipped;
            return WalkAction::proceed;
        }
        const auto found = storedByPath.find(entry.path);
        if (found != storedByPath.end())
            seen[found->second] = true;

        if (!isReadable(entry.path) || !IndexingPolicy::isAvailableLocallyByStatus(entry.info)) {
            recordUnavailable(entry);
            return action;
        }

        const Date modified = dateFromFileTime(entry.info.st_mtim);
        const std::int64_t size = isDirectory ? 0 : entry.info.st_size;
        const FileKind kind = classify(entry.path, isDirectory);
        const DownloadMetadata provenance = DownloadMetadata::read(entry.path, entry.info);

        if (found != storedByPath.end()) {
            const IndexScanRecord& row = stored[found->second];
            if (isUnchanged(row, modified, size, kind)) {
                if (row.sourceURL != provenance.sourceURL ||
                    row.downloadedAt != provenance.downloadedAt)
                    store.updateDownloadMetadata(row.path, provenance.sourceURL,
                                                 provenance.downloadedAt);
                ++report.skipped;
                return action;
            }
        }

        pending.push_back({entry, kind, size, modified, provenance});
        return action;
    }

    // While the walk goes on, reads the plain texts met so far and writes their records once
    // enough have gathered, so the writer works beside the walk instead of after it. Parses wait
    // for the walk's end, as do a small folder's texts.
    void readWhileWalking() {
        if (pending.size() - readUpTo < kReadAheadItems)
            return;
        for (std::size_t i = readUpTo; i < pending.size(); ++i) {
            throwIfCancelled(stop);
            if (!isParsedInWorker(pending[i].kind))
                readPlainText(i);
        }
        readUpTo = pending.size();
    }

    void readPlainText(std::size_t index) {
        const Pending& item = pending[index];
        write(index, contentsOf(index, [&] {
                  return extractor.extract(item.entry.path, item.kind, item.size, stop);
              }));
    }

    // Reads the contents of the waiting items and writes their records. PDFs and images are
    // parsed by up to `parsers.size()` worker processes at once while the scan reads the plain
    // texts, and each record is written as soon as its contents are known: a slow parse holds
    // back no other record. The largest files are parsed first, so the longest parse never
    // starts last while the other parsers sit idle. Statuses and report lines keep the walk's
    // order.
    void readContents() {
        std::stop_source ahead;
        std::stop_callback forward(stop, [&] { ahead.request_stop(); });
        std::vector<std::size_t> parsed; // indexes of the items that go to a worker, largest first
        for (std::size_t i = 0; i < pending.size(); ++i)
            if (isParsedInWorker(pending[i].kind))
                parsed.push_back(i);
        std::stable_sort(parsed.begin(), parsed.end(), [&](std::size_t a, std::size_t b) {
            return pending[a].size > pending[b].size;
        });

        // What each parse left, filled in by the parse's own thread.
        struct Outcome {
            std::optional<ExtractedText> text;
            std::exception_ptr error;
            bool done = false;
        };
        std::mutex outcomesMutex;
        std::condition_variable outcomeArrived;
        std::vector<Outcome> outcomes(parsed.size());
        struct Parse {
            std::size_t order = 0; // place in `parsed`
            std::size_t parser = 0;
            std::future<void> thread;
        };
        std::vector<Parse> inFlight; // in the order they were given out
        std::size_t queued = 0;      // parses given out so far
        // Every parser the scan may use takes a queued parse at once, the lowest idle one first:
        // a parser's worker process starts on its first use, so a scan with fewer parses than
        // parsers starts only as many workers as it has parses.
        std::vector<bool> busy(parsers.size(), false);
        struct StopOnExit {
            std::stop_source& source;
            ~StopOnExit() { source.request_stop(); }
        } stopOnExit{ahead};

        auto submit = [&] {
            while (queued < parsed.size() && inFlight.size() < parsers.size()) {
                const auto idle = static_cast<std::size_t>(
                    std::find(busy.begin(), busy.end(), false) - busy.begin());
                busy[idle] = true;
                const Pending& item = pending[parsed[queued]];
                Outcome& outcome = outcomes[queued];
                TextExtractor& parser = *parsers[idle];
                auto run = [&parser, &item, &outcome, &outcomesMutex, &outcomeArrived,
                            token = ahead.get_token()] {
                    std::optional<ExtractedText> text;
                    std::exception_ptr error;
                    try {
                        text = parser.extract(item.entry.path, item.kind, item.size, token,
                                              identityOf(item.entry));
                    } catch (...) {
                        error = std::current_exception();
                    }
                    std::lock_guard lock(outcomesMutex);
                    outcome.text = std::move(text);
                    outcome.error = error;
                    outcome.done = true;
                    outcomeArrived.notify_all();
                };
                inFlight.push_back({queued, idle, std::async(std::launch::async, run)});
                ++queued;
            }
        };
        // Writes the record of every finished parse; true when there was one.
        auto writeParsed = [&] {
            bool any = false;
            for (std::size_t k = 0; k < inFlight.size();) {
                Outcome& outcome = outcomes[inFlight[k].order];
                {
                    std::lock_guard lock(outcomesMutex);
                    if (!outcome.done) {
                        ++k;
                        continue;
                    }
                }
                inFlight[k].thread.get();
                busy[inFlight[k].parser] = false;
                const std::size_t index = parsed[inFlight[k].order];
                inFlight.erase(inFlight.begin() + static_cast<std::ptrdiff_t>(k));
                ExtractedText text = contentsOf(index, [&] {
                    if (outcome.error)
                        std::rethrow_exception(outcome.error);
                    return std::move(*outcome.text);
                });
                outcome = {};
                write(index, std::move(text));
                any = true;
            }
            submit();
            return any;
        };

        try {
            submit();
            for (std::size_t i = readUpTo; i < pending.size(); ++i) {
                throwIfCancelled(stop);
                if (isParsedInWorker(pending[i].kind))
                    continue;
                readPlainText(i);
                if (!inFlight.empty())
                    writeParsed();
            }
            while (!inFlight.empty()) {
                throwIfCancelled(stop);
                if (writeParsed())
                    continue;
                // The records read so far are written before waiting on a parse, so a slow one
                // holds none of them back.
                writeBatch();
                std::unique_lock lock(outcomesMutex);
                outcomeArrived.wait(lock, [&] {
                    return std::any_of(inFlight.begin(), inFlight.end(), [&](const Parse& parse) {
                        return outcomes[parse.order].done;
                    });
                });
            }
        } catch (...) {
            writeWhatWasRead();
            throw;
        }
        writeBatch();
        finishWriting();
    }

    // After a stop (or an unexpected failure), the records read before it stay written, as they
    // would have been had each been written on its own. The first failure is the one reported.
    void writeWhatWasRead() {
        try {
            writeBatch();
            finishWriting();
        } catch (const std::exception&) {
        }
    }

    // Writes the record of waiting item `index`; a failure of this record alone becomes its
    // report line.
    void write(std::size_t index, ExtractedText text) {
        try {
            writeRecord(index, std::move(text));
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& error) {
            noteFailedWrite(index, error);
        }
    }

    // Called while `error` is being handled: a failure of this record alone becomes its report
    // line and leaves the walk in doubt; a damaged index or a full disk goes on up and ends the
    // scan.
    void noteFailedWrite(std::size_t index, const std::exception& error) {
        if (endsTheScan(error))
            throw;
        addItemLine(index, pending[index].entry.path + ": " + error.what());
        walkInDoubt = true;
    }

    void writeRecord(std::size_t index, ExtractedText text) {
        const Pending& item = pending[index];
        throwIfCancelled(stop);
        const std::optional<Date> created = createdIfStable(item.entry, item.modified);
        if (!created) {
            addItemLine(index, item.entry.name + kChangedWhileReading);
            ++report.skipped;
            return;
        }
        FileRecord full = makeRecord(item.entry, item.kind, item.size);
        full.createdAt = *created;
        full.modifiedAt = item.modified;
        full.content = std::move(text.content);
        full.contentStatus = std::move(text.status);
        full.sourceURL = item.provenance.sourceURL;
        full.downloadedAt = item.provenance.downloadedAt;
        if (batch.empty())
            batchStarted = monotonicSeconds();
        batch.push_back(std::move(full));
        batchItems.push_back(index);
        // Progress is reported once the records it counts are written, so it never counts a
        // record the store does not hold yet. The first records are written at every progress
        // count, so a new folder's first files show at once; after that every commit carries
        // many records (each commit rewrites the word index's newest pages), but never waits
        // long.
        const std::int64_t count = report.indexed + static_cast<std::int64_t>(batch.size());
        if (count <= kEagerRecords ? isProgressCount(count)
                                   : batch.size() >= kBatchRecords ||
                                         monotonicSeconds() - batchStarted >= kBatchSeconds)
            writeBatch();
    }

    static constexpr std::size_t kReadAheadItems = 256;
    static constexpr std::int64_t kEagerRecords = 100;
    static constexpr std::size_t kBatchRecords = 2000;
    static constexpr double kBatchSeconds = 0.25;

    static bool isProgressCount(std::int64_t indexed) { return indexed == 1 || indexed % 10 == 0; }

    // Hands the waiting full records to the writer, which writes them in one transaction while
    // the scan reads on, once the batch before them is written and counted. The first records
    // are written at once, so a new folder's first files show without delay.
    void writeBatch() {
        finishWriting();
        if (batch.empty())
            return;
        std::vector<FileRecord> records = std::move(batch);
        std::vector<std::size_t> items = std::move(batchItems);
        batch.clear();
        batchItems.clear();
        if (report.indexed + static_cast<std::int64_t>(records.size()) <= kEagerRecords) {
            std::exception_ptr failure;
            try {
                store.upsert(records);
            } catch (...) {
                failure = std::current_exception();
            }
            countWritten(records, items, failure);
            return;
        }
        writingRecords = std::move(records);
        writingItems = std::move(items);
        writing = std::async(std::launch::async, [this] { store.upsert(writingRecords); });
    }

    // Waits for the batch the writer holds, then counts it.
    void finishWriting() {
        if (!writing.valid())
            return;
        std::exception_ptr failure;
        try {
            writing.get();
        } catch (...) {
            failure = std::current_exception();
        }
        std::vector<FileRecord> records = std::move(writingRecords);
        std::vector<std::size_t> items = std::move(writingItems);
        writingRecords.clear();
        writingItems.clear();
        countWritten(records, items, failure);
    }

    // Counts each record of a batch write and reports progress as a write of each on its own
    // would have. When the transaction failed, nothing of it stayed: each record is written on its
    // own, so a failure is reported for exactly the records that cannot be written, each with its
    // own line. A damaged index or a full disk ends the scan instead.
    void countWritten(const std::vector<FileRecord>& records, const std::vector<std::size_t>& items,
                      const std::exception_ptr& failure) {
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                if (endsTheScan(error))
                    throw;
            }
        }
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::size_t index = items[k];
            try {
                if (failure)
                    store.upsert(records[k]);
                ++report.indexed;
                if (isProgressCount(report.indexed))
                    progress(report.indexed, pending[index].entry.name);
            } catch (const Cancelled&) {
                throw;
            } catch (const std::exception& error) {
                noteFailedWrite(index, error);
            }
        }
    }

    // A folder the walker could not open or read: its stored rows stay. The problem line is
    // "<path>: <reason>"; the path is matched against the folders the walk entered so that a
    // ": " inside a name cannot mislead. An item whose own status could not be read keeps the
    // rows of the folder that holds it.
    void walkerProblem(const std::string& line) {
        walkerLines.push_back(displayable(line));
        std::optional<std::string> folder;
        for (std::size_t at = line.find(": "); at != std::string::npos;
             at = line.find(": ", at + 1))
            if (std::string candidate = line.substr(0, at);
                candidate == walkRoot || enteredFolders.contains(candidate))
                folder = candidate;
        if (!folder)
            for (std::size_t at = line.find('/'); at != std::string::npos;
                 at = line.find('/', at + 1))
                if (std::string candidate = line.substr(0, at);
                    candidate == walkRoot || enteredFolders.contains(candidate))
                    folder = candidate;
        if (folder)
            unseenFolders.push_back(*folder);
        else
            walkInDoubt = true;
    }

    void removeVanished() {
        std::vector<std::string> vanished;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const IndexScanRecord& row = stored[i];
            if (seen[i])
                continue;
            bool keep = std::any_of(unseenFolders.begin(), unseenFolders.end(),
                                    [&](const std::string& folder) {
                                        return isAtOrBelow(row.path, folder) && row.path != folder;
                                    });
            if (!keep)
                vanished.push_back(row.path);
        }
        store.remove(vanished, stop);
    }
};

} // namespace

FileIndexer::FileIndexer(FileIndexerOptions options)
    : options_(std::move(options)), extractor_(options_.worker) {}

ScanReport FileIndexer::scan(const std::string& root, IndexStore& store,
                             const std::vector<std::string>& exclusions, bool includeCodeContent,
                             const ScanProgress& progress, std::stop_token stop) {
    std::lock_guard lock(mutex_);
    throwIfCancelled(stop);
    const std::string rootPath = paths::standardize(root);
    // Paths that are not UTF-8 are never stored.
    if (!unicode::isValidUtf8(rootPath))
        throw IntelligenceError::inaccessible(displayable(rootPath));

    struct stat rootInfo {};
    if (::lstat(rootPath.c_str(), &rootInfo) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw IntelligenceError::inaccessible(rootPath);
        throwErrno(rootPath);
    }
    if (!S_ISDIR(rootInfo.st_mode) ||
        ::faccessat(AT_FDCWD, rootPath.c_str(), R_OK | X_OK, AT_EACCESS) != 0 ||
        !IndexingPolicy::isAvailableLocally(rootPath))
        throw IntelligenceError::inaccessible(rootPath);

    const std::string walkRoot = paths::resolveSymlinks(rootPath);
    const std::string home = paths::resolveSymlinks(
        options_.homeDirectory.empty() ? paths::homeDirectory() : options_.homeDirectory);
    if (!unicode::isValidUtf8(walkRoot))
        throw IntelligenceError::inaccessible(displayable(walkRoot));
    const std::string cacheHome = paths::resolveSymlinks(
        options_.cacheDirectory.empty() ? paths::xdgCacheHome() : options_.cacheDirectory);
    if (IndexingPolicy::isRefusedScanRoot(walkRoot, home, cacheHome))
        throw IntelligenceError::inaccessible(kRefusedLocation);

    // A disk seen mounted that is away now: what its mount point holds is not the disk's, and
    // neither its rows nor what is kept of its file system change.
    const MountProbe& mounts = options_.mounts ? *options_.mounts : *systemMountProbe();
    if (recordedMountIsGone(walkRoot, store.rootFileSystem(rootPath), mounts)) {
        ScanReport away;
        away.diskAbsent = true;
        progress(0, "Finished");
        return away;
    }

    // Worker processes live for one scan, each started by the first parse it is given: an idle
    // application keeps no parser memory, and a scan with nothing to parse starts none.
    std::vector<std::unique_ptr<TextExtractor>> parsers;
    unsigned count = options_.parallelParsers;
    if (count == 0)
        count = std::clamp(usableProcessors(), 1u, 8u);
    for (unsigned i = 0; i < count; ++i)
        parsers.push_back(std::make_unique<TextExtractor>(options_.worker));
    Scan scan{rootPath, walkRoot, store,      exclusions, includeCodeContent,
              progress, stop,     extractor_, parsers};
    if (IndexingPolicy::isInCacheFolder(cacheHome, cacheHome, home))
        scan.cacheFolder = cacheHome;
    scan.mounts = &mounts;
    // The inner mounts are kept beside the folder's own file system and go with it: without it,
    // any left are of an earlier connection of the folder.
    if (store.rootFileSystem(rootPath))
        for (IndexStore::InnerMount& mount : store.innerMounts(rootPath))
            scan.keptInnerMounts.emplace(std::move(mount.mountPoint), mount.identity);
    scan.loadAndPrune();

    struct stat walkRootInfo {};
    if (::stat(walkRoot.c_str(), &walkRootInfo) != 0)
        throw IntelligenceError::inaccessible(walkRoot);
    try {
        walkDirectory(
            walkRoot, WalkOptions{},
            [&](const WalkEntry& entry) {
                const WalkAction action = scan.visit(entry);
                scan.readWhileWalking();
                return action;
            },
            [&](const std::string& line) { scan.walkerProblem(line); }, stop);
    } catch (const Cancelled&) {
        scan.writeWhatWasRead();
        throw;
    } catch (const std::system_error&) {
        throw IntelligenceError::inaccessible(walkRoot);
    }

    scan.readContents();

    throwIfCancelled(stop);
    std::stable_sort(scan.errorLines.begin(), scan.errorLines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [order, line] : scan.errorLines)
        scan.report.errors.push_back(std::move(line));
    scan.report.errors.insert(scan.report.errors.end(), scan.walkerLines.begin(),
                              scan.walkerLines.end());

    // When the disk behind the folder is absent, what the walk missed says nothing about the
    // files the index knew, and they stay. Otherwise the file system the folder lies on is kept in
    // the index, so what a scan learned holds across restarts of Tamrel.
    const std::optional<IndexStore::RootFileSystem> recorded = store.rootFileSystem(rootPath);
    const DiskFinding disk = examineDisk(walkRoot, recorded, options_.mountTable, mounts);
    if (!scan.walkInDoubt && !disk.absent && isReadable(walkRoot))
        scan.removeVanished();
    if (!disk.absent && disk.identity) {
        const IndexStore::RootFileSystem now{*disk.identity, currentMountPoint(walkRoot, mounts)};
        if (recorded != now)
            store.setRootFileSystem(rootPath, now);
        const std::vector<IndexStore::InnerMount> inner = scan.innerMountsToKeep();
        if (inner != store.innerMounts(rootPath))
            store.setInnerMounts(rootPath, inner);
    }
    scan.report.diskAbsent = disk.absent;

    progress(scan.report.indexed, "Finished");
    return std::move(scan.report);
}

bool FileIndexer::diskIsAbsent(const std::string& root, IndexStore& store) const {
    const std::string rootPath = paths::standardize(root);
    const std::string walkRoot = paths::resolveSymlinks(rootPath);
    const MountProbe& mounts = options_.mounts ? *options_.mounts : *systemMountProbe();
    const std::optional<IndexStore::RootFileSystem> recorded = store.rootFileSystem(rootPath);
    if (recordedMountIsGone(walkRoot, recorded, mounts))
        return true;
    // Otherwise the folder of an absent disk holds nothing: one with contents needs no further
    // look.
    if (!isEmptyFolder(walkRoot))
        return false;
    return examineDisk(walkRoot, recorded, options_.mountTable, mounts).absent;
}

} // namespace tamrel
