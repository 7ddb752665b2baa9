/*
 * Works out which folders a cleanup covers, stores a custom location as text, and turns folder
 * scans into one ordered, capped list of candidates that can be filtered and selected.
 * `mergeCleanupScans` runs the folders in turn and keeps the finished ones' candidates in a map by
 * path, while a second list holds what the running folder has found so far for interim display.
 * The final list comes from the finished reports alone. `cleanupCandidateBefore` decides both the
 * order shown and which candidates survive a cut, so changing it changes both.
 */
#include "model/CleanupWorkspaceRules.h"

#include "common/Cancelled.h"
#include "common/Encoding.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "platform/DamagedFile.h"

#include <QLocale>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace tamrel {

namespace {

// Plain byte order, except that "/" comes before every other byte: a folder's descendants then
// follow it directly ("/a", "/a/x", "/a b"), so one pass finds the outermost folders.
bool precedesInTree(const std::string& a, const std::string& b) {
    // Adding 1 keeps "/" alone at 0, and the unsigned cast sorts bytes from 0x80 up after ASCII
    // even where char is signed. In plain order the space (32) comes before "/" (47), which would
    // put "/a b" between "/a" and "/a/x".
    auto key = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return key(x) < key(y); });
}

bool liesBelow(const std::string& path, const std::string& folder) {
    // "/" already ends in the separator, so the test below would look for a second slash and fail
    // for "/home".
    if (folder == "/")
        return true;
    // The slash right after the folder's length keeps "/ab" from counting as inside "/a". The size
    // test comes first so that the index is in range, and it also means a folder does not lie
    // below itself.
    return path.size() > folder.size() && path[folder.size()] == '/' && path.starts_with(folder);
}

} // namespace

std::vector<std::string> cleanupLibraryRoots(const std::vector<FolderGrant>& grants) {
    std::vector<std::string> folders;
    folders.reserve(grants.size());
    for (const FolderGrant& grant : grants)
        if (grant.available && !grant.path.empty())
            folders.push_back(paths::standardize(grant.path));
    std::ranges::sort(folders, precedesInTree);
    // Removes adjacent repeats, which is enough because sorting has put equal paths side by side.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::vector<std::string> roots;
    // Comparing with the last root is enough, since descendants follow their folder directly.
    // "/a", "/a/x", "/a b" leaves "/a" and "/a b".
    for (std::string& path : folders)
        if (roots.empty() || !liesBelow(path, roots.back()))
            roots.push_back(std::move(path));
    // Back to plain order, which can differ: without "/a", the tree order "/a/x", "/a b" becomes
    // "/a b", "/a/x".
    std::ranges::sort(roots);
    return roots;
}

QString cleanupScopeLabel(const std::optional<std::string>& rootPath, std::size_t rootCount) {
    namespace text = cleanup_workspace_text;
    if (!rootPath)
        return QString::fromUtf8(text::kNoScope);
    if (rootCount < 2)
        return *rootPath == "/" ? QString::fromUtf8(text::kWholeDisk)
                                : QString::fromStdString(*rootPath);
    return QString::number(rootCount) + QString::fromUtf8(text::kConnectedFolders);
}

std::string encodeCleanupSettings(const std::string& bookmark) {
    Json object = Json::object();
    // A bookmark can hold arbitrary bytes, which a JSON string cannot; Base64 makes them plain
    // ASCII.
    object["bookmark"] = base64Encode(bookmark);
    return object.dump();
}

std::string decodeCleanupSettings(const std::string& text) {
    Json object;
    try {
        object = Json::parse(text);
    } catch (const Json::exception&) {
        throw DamagedFileError("The cleanup settings are not valid JSON.");
    }
    // The order matters: the key is looked up once the value is known to be an object, and its
    // type is checked before it is read as a string.
    if (!object.is_object() || !object.contains("bookmark") || !object["bookmark"].is_string())
        throw DamagedFileError("The cleanup settings hold no saved location.");
    std::optional<std::string> bytes = base64Decode(object["bookmark"].get<std::string>());
    if (!bytes)
        throw DamagedFileError("The saved cleanup location is not valid Base64.");
    return *bytes;
}

// Sizes 5 "/b", 5 "/a" and 9 "/z" sort as "/z", "/a", "/b". Equal candidates must give false both
// ways, as the standard sorting algorithms used here require.
bool cleanupCandidateBefore(const CleanupCandidate& a, const CleanupCandidate& b) {
    if (a.size != b.size)
        return a.size > b.size;
    return a.path < b.path;
}

void sortCleanupCandidates(std::vector<CleanupCandidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), cleanupCandidateBefore);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Tested before adding, since signed overflow is undefined; with b above zero, kMax - b cannot
    // overflow itself. For a = kMax - 1 and b = 3, a exceeds kMax - 3 and the result is kMax.
    if (b > 0 && a > kMax - b)
        return kMax;
    return a + b;
}

CleanupPresentation CleanupPresentation::build(std::vector<CleanupCandidate> candidates) {
    CleanupPresentation presentation;
    presentation.byID.reserve(candidates.size());
    for (const CleanupCandidate& candidate : candidates) {
        presentation.byID.insert_or_assign(candidate.path, candidate);
        CleanupCategorySummary& summary = presentation.summaries[candidate.category];
        summary.count += 1;
        // A negative size counts as zero bytes, so it cannot lower the category's total.
        summary.bytes = saturatingAdd(summary.bytes, std::max<std::int64_t>(0, candidate.size));
    }
    // Moved last, because the loop above still copies from the list.
    presentation.candidates = std::move(candidates);
    return presentation;
}

QString cleanupSearchKey(const QString& searchText) {
    return QLocale().toLower(searchText.trimmed());
}

bool cleanupFilterAccepts(const CleanupCandidate& candidate,
                          std::optional<CleanupCategory> category, const QString& searchKey) {
    if (category && candidate.category != *category)
        return false;
    if (searchKey.isEmpty())
        return true;
    // Lower-cased by the same locale rules as `cleanupSearchKey`, so the key must come from there:
    // "Cache" becomes "cache" and then matches "/x/MyCache". A key with capitals left in it could
    // miss.
    return QLocale().toLower(QString::fromStdString(candidate.path)).contains(searchKey);
}

std::vector<CleanupCandidate> filterCleanupCandidates(const std::vector<CleanupCandidate>& input,
                                                      std::optional<CleanupCategory> category,
                                                      const QString& searchKey,
                                                      std::stop_token stop) {
    std::vector<CleanupCandidate> kept;
    for (const CleanupCandidate& candidate : input) {
        // A stop leaves a shorter list that looks like any other, so the caller has to check its
        // own token to tell the two apart.
        if (stop.stop_requested())
            break;
        if (cleanupFilterAccepts(candidate, category, searchKey))
            kept.push_back(candidate);
    }
    return kept;
}

CleanupSelection cleanupSelection(const std::vector<std::string>& selected,
                                  const std::unordered_map<std::string, CleanupCandidate>& byID) {
    CleanupSelection selection;
    for (const std::string& path : selected) {
        auto found = byID.find(path);
        // Paths that have left the list are dropped silently, so the result can be shorter than
        // `selected`.
        if (found != byID.end() && !found->second.reviewOnlyReason)
            selection.candidates.push_back(found->second);
    }
    std::stable_sort(
        selection.candidates.begin(), selection.candidates.end(),
        [](const CleanupCandidate& a, const CleanupCandidate& b) { return a.path < b.path; });
    for (const CleanupCandidate& candidate : selection.candidates)
        selection.bytes = saturatingAdd(selection.bytes, std::max<std::int64_t>(0, candidate.size));
    return selection;
}

namespace {

// Keeps the earliest issues; once the cap is reached, later ones are dropped.
void addCleanupIssue(std::vector<std::string>& issues, std::string issue) {
    if (issues.size() < kCleanupIssueCap)
        issues.push_back(std::move(issue));
}

// Keeps the `limit` first of `candidates` in candidate order (in no particular order).
void keepLargestCleanupCandidates(std::vector<CleanupCandidate>& candidates, std::size_t limit) {
    if (candidates.size() <= limit)
        return;
    // Partitions instead of sorting, which takes linear time on average. The early return above
    // guarantees that the position given here holds an element.
    std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(limit),
                     candidates.end(), cleanupCandidateBefore);
    candidates.resize(limit);
}

// The merged list so far: the finished folders' candidates, those the running folder found
// replacing any of the same path (a later find within it wins too), in candidate order, capped.
std::vector<CleanupCandidate>
interimCleanupCandidates(const std::unordered_map<std::string, CleanupCandidate>& finished,
                         const std::vector<CleanupCandidate>& running) {
    std::vector<CleanupCandidate> list;
    list.reserve(std::min(finished.size() + running.size(), 2 * kCleanupCandidateCap));
    // The views point into the paths of `running`, which stays unchanged for the whole call.
    std::unordered_set<std::string_view> seen;
    seen.reserve(running.size());
    // Walks backwards so that the latest find of a path is met first: "/a" of size 5 followed by
    // "/a" of size 7 keeps the 7.
    for (auto candidate = running.rbegin(); candidate != running.rend(); ++candidate)
        if (seen.insert(candidate->path).second)
            list.push_back(*candidate);
    for (const auto& [path, candidate] : finished)
        if (!seen.contains(path))
            list.push_back(candidate);
    if (list.size() > kCleanupCandidateCap) {
        // Orders just the part that is kept; the rest is cut off next.
        std::partial_sort(list.begin(),
                          list.begin() + static_cast<std::ptrdiff_t>(kCleanupCandidateCap),
                          list.end(), cleanupCandidateBefore);
        list.resize(kCleanupCandidateCap);
    } else {
        std::sort(list.begin(), list.end(), cleanupCandidateBefore);
    }
    return list;
}

} // namespace

CleanupScanOutput mergeCleanupScans(const std::vector<std::string>& roots,
                                    const CleanupRootScan& scan,
                                    const std::function<void(const CleanupProgress&)>& progress,
                                    const std::function<Date()>& now, std::stop_token stop,
                                    const CleanupScanFeed& feed) {
    CleanupReport merged;
    merged.rootPath = roots.empty() ? std::string() : roots.front();
    merged.startedAt = now();
    std::unordered_map<std::string, CleanupCandidate> byPath;
    // What the running folder has found so far; only the largest can reach the merged list.
    std::vector<CleanupCandidate> running;
    // Finds not shown yet are offered again with every progress report, so the last ones before
    // a long stretch without any do not wait for the next.
    bool unseen = false;
    const auto offer = [&] {
        // When `due` declines, `unseen` stays set and the next call tries again. It becomes true
        // in `found` alone, which exists when there is a `deliver`, so an empty `deliver` is not
        // called.
        if (!unseen || (feed.due && !feed.due()))
            return;
        unseen = false;
        feed.deliver(interimCleanupCandidates(byPath, running));
    };
    CleanupFoundCandidates found;
    if (feed.deliver) {
        found = [&](std::vector<CleanupCandidate> batch) {
            if (batch.empty())
                return;
            running.insert(running.end(), std::make_move_iterator(batch.begin()),
                           std::make_move_iterator(batch.end()));
            // Cutting at twice the cap, from over 40,000 back to 20,000, spreads the cost over
            // many batches instead of paying it for each one.
            if (running.size() > 2 * kCleanupCandidateCap)
                keepLargestCleanupCandidates(running, kCleanupCandidateCap);
            unseen = true;
            offer();
        };
    }
    for (const std::string& root : roots) {
        throwIfCancelled(stop);
        // A finished folder's candidates are in `byPath` by now, taken from its report; those of a
        // folder that failed are dropped here.
        running.clear();
        // Each folder's progress is added to the totals before it: with 300 files already scanned,
        // a count of 20 is passed on as 320.
        const std::int64_t filesBefore = merged.scannedFiles;
        const std::int64_t bytesBefore = merged.scannedBytes;
        const auto forward = [&](const CleanupProgress& value) {
            if (progress)
                progress(CleanupProgress{saturatingAdd(filesBefore, value.count),
                                         saturatingAdd(bytesBefore, value.bytes), value.path});
            offer();
        };
        CleanupReport report;
        try {
            // This handler stands before the general one so that a stop ends the merge and is not
            // recorded as a failed folder.
            report = scan(root, forward, found);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& error) {
            merged.skippedCount += 1;
            addCleanupIssue(merged.issues, root + ": " + error.what());
            merged.isPartial = true;
            continue;
        }
        merged.scannedFiles = saturatingAdd(merged.scannedFiles, report.scannedFiles);
        merged.scannedBytes = saturatingAdd(merged.scannedBytes, report.scannedBytes);
        merged.skippedCount = saturatingAdd(merged.skippedCount, report.skippedCount);
        merged.isPartial = merged.isPartial || report.isPartial;
        merged.reachedLimit = merged.reachedLimit || report.reachedLimit;
        for (std::string& issue : report.issues)
            addCleanupIssue(merged.issues, std::move(issue));
        for (CleanupCandidate& candidate : report.candidates) {
            // The key is copied first, because moving the candidate takes its path along.
            std::string key = candidate.path;
            byPath.insert_or_assign(std::move(key), std::move(candidate));
        }
        // 19,000 kept candidates and 3,000 new paths make 22,000, of which the smallest 2,000 go.
        // Cutting after each folder bounds the map, and what is cut does not return unless a later
        // folder reports it again.
        if (byPath.size() > kCleanupCandidateCap) {
            std::vector<CleanupCandidate> ordered;
            ordered.reserve(byPath.size());
            for (auto& [path, candidate] : byPath)
                ordered.push_back(std::move(candidate));
            sortCleanupCandidates(ordered);
            ordered.resize(kCleanupCandidateCap);
            byPath.clear();
            for (CleanupCandidate& candidate : ordered) {
                std::string key = candidate.path;
                byPath.emplace(std::move(key), std::move(candidate));
            }
            addCleanupIssue(merged.issues, cleanup_workspace_text::kCapNote);
            merged.isPartial = true;
            merged.reachedLimit = true;
        }
    }
    // Catches a stop that came during the last folder when its scan still returned normally, and
    // one asked for when there are no roots.
    throwIfCancelled(stop);
    merged.candidates.reserve(byPath.size());
    for (auto& [path, candidate] : byPath)
        merged.candidates.push_back(std::move(candidate));
    // The map yields its entries in no fixed order; as the paths are distinct, this sort gives the
    // same list each time.
    sortCleanupCandidates(merged.candidates);
    merged.finishedAt = now();
    CleanupScanOutput output;
    // Takes a copy, so it has to run before `merged` is moved into the report, which carries the
    // same list.
    output.presentation = CleanupPresentation::build(merged.candidates);
    output.report = std::move(merged);
    return output;
}

} // namespace tamrel
