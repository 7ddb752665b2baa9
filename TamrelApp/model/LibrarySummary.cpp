/*
 * Builds the library's counts, byte sums, source ranking and short lists of records, and brings
 * them up to date after a change. A full pass runs tally on a record for the figures and then
 * places it in the previews and recent lists; long lists are split into slices whose partial
 * summaries append joins in order. An update starts from a copy of the previous summary, tallies
 * removed records with sign -1 and added ones with sign 1, and falls back to a full pass where
 * that can't give the right answer. The ranked sources are derived from allSources, so rankSources
 * has to run last on each of these paths.
 */
#include "model/LibrarySummary.h"

#include "common/ParallelFor.h"
#include "index/DownloadOrigin.h"
#include "index/LibraryList.h"
#include "index/ScreenshotRule.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace tamrel {

namespace {

// The test against this is "at least", so a file of exactly 100,000,000 bytes counts as large.
constexpr std::int64_t kLargeFileBytes = 100'000'000;
constexpr std::size_t kRecentLimit = 4;
constexpr std::size_t kQuickRecentLimit = 40;
constexpr std::size_t kPreviewLimit = 3;
constexpr std::size_t kSourceLimit = 8;

// Adds a size to a byte sum: negative sizes are ignored and the sum stops at the largest value.
void addBytes(std::int64_t& sum, std::int64_t size) {
    if (size < 0)
        return;
    // Compared before adding, because signed overflow is undefined. With the sum 5 below the
    // maximum, a size of 5 lands on it exactly and a size of 6 is clamped to it.
    if (sum > std::numeric_limits<std::int64_t>::max() - size)
        sum = std::numeric_limits<std::int64_t>::max();
    else
        sum += size;
}

// Keeps `list` the `limit` newest records by `date`, ties by path ascending.
void insertBounded(std::vector<LibraryRecord>& list, const LibraryRecord& record, std::size_t limit,
                   Date LibraryRecord::*date) {
    // True when the record belongs ahead of an existing one. Equal date and path give false, so a
    // tie leaves the existing record in front.
    auto before = [&](const LibraryRecord& existing) {
        if (record.*date != existing.*date)
            return record.*date > existing.*date;
        return record.path < existing.path;
    };
    // Most records of a large library are older than the whole list: one comparison.
    if (list.size() >= limit && !before(list.back()))
        return;
    // The list is already sorted, so the first record the new one beats marks its place; if it
    // beats none, a list with room gets it at the end.
    auto position = std::find_if(list.begin(), list.end(), before);
    if (static_cast<std::size_t>(position - list.begin()) >= limit)
        return;
    // The list may hold one record over the limit for a moment; the last, which is the oldest,
    // then drops out.
    list.insert(position, record);
    if (list.size() > limit)
        list.pop_back();
}

} // namespace

const LibraryCategorySummary& LibraryCategorySummary::empty() {
    static const LibraryCategorySummary value;
    return value;
}

const LibrarySummary& LibrarySummary::empty() {
    static const LibrarySummary value;
    return value;
}

namespace {

// PDFs are counted with documents, so categories never gets a pdf key here. Lookups in the map
// must go through this function to find the same entry.
FileKind categoryOf(const LibraryRecord& record) {
    return record.kind == FileKind::pdf ? FileKind::document : record.kind;
}

// Adds (`sign` 1) or takes away (-1) what one record counts for; sums taken away are never
// saturated (the caller checks).
void tally(LibrarySummary& summary, const LibraryRecord& record, int sign) {
    // Negative sizes are skipped in both directions, so taking a record away undoes exactly what
    // adding it did, provided the sum never hit the maximum.
    auto add = [&](std::int64_t& sum, std::int64_t size) {
        if (sign > 0)
            addBytes(sum, size);
        else if (size >= 0)
            sum -= size;
    };
    auto& entry = summary.categories[categoryOf(record)];
    entry.count += sign;
    add(entry.bytes, record.size);
    // A folder still counts in itemCount and in its own category, bytes included, but not in the
    // library's total or among the large files.
    if (record.kind != FileKind::folder) {
        add(summary.totalBytes, record.size);
        if (record.size >= kLargeFileBytes)
            summary.largeFileCount += sign;
    }
    if (isScreenshot(record.kind, record.name))
        summary.screenshotCount += sign;
    if (record.hasText())
        summary.textCount += sign;
    summary.itemCount += sign;
    if (const auto& sourceURL = record.sourceURL()) {
        // A source URL that yields no origin goes into one shared "Other metadata" entry. For a
        // host already in the map, try_emplace keeps the existing name and symbol and only the
        // figures change.
        DownloadSourceSummary fresh;
        if (auto origin = DownloadOrigin::from(sourceURL))
            fresh = {origin->id, origin->name, origin->symbol, 0, 0};
        else
            fresh = {"Other metadata", "Other downloads", "arrow.down.circle", 0, 0};
        auto [it, inserted] = summary.allSources.try_emplace(fresh.host, fresh);
        it->second.count += sign;
        add(it->second.bytes, record.size);
        // An emptied source must go, since sourceCount is the size of this map.
        if (it->second.count == 0)
            summary.allSources.erase(it);
    }
}

void rankSources(LibrarySummary& summary) {
    // Counts all sources, also those cut from the list below: 11 hosts give a sourceCount of 11
    // and 8 ranked sources.
    summary.sourceCount = static_cast<std::int64_t>(summary.allSources.size());
    summary.sources.clear();
    for (const auto& [host, source] : summary.allSources)
        summary.sources.push_back(source);
    std::sort(summary.sources.begin(), summary.sources.end(),
              [](const DownloadSourceSummary& a, const DownloadSourceSummary& b) {
                  if (a.count != b.count)
                      return a.count > b.count;
                  // Hosts are unique map keys, so this tie-break makes the order fully determined
                  // even though std::sort isn't stable.
                  return a.host < b.host;
              });
    if (summary.sources.size() > kSourceLimit)
        summary.sources.resize(kSourceLimit);
}

void placeInLists(LibrarySummary& summary, const LibraryRecord& record) {
    // Folders are kept out of the recent files, which go by index date, but may appear in the
    // quick list, which goes by modification date.
    if (record.kind != FileKind::folder)
        insertBounded(summary.recentFiles, record, kRecentLimit, &LibraryRecord::indexedAt);
    insertBounded(summary.quickRecentFiles, record, kQuickRecentLimit, &LibraryRecord::modifiedAt);
}

template <typename Records> void addRecords(LibrarySummary& summary, const Records& files) {
    for (const auto& record : files) {
        tally(summary, record, 1);
        auto& entry = summary.categories[categoryOf(record)];
        if (entry.previews.size() < kPreviewLimit)
            entry.previews.push_back(record);
        placeInLists(summary, record);
    }
}

template <typename Records> LibrarySummary summarise(const Records& files) {
    LibrarySummary summary;
    addRecords(summary, files);
    rankSources(summary);
    return summary;
}

// Adds the summary of the records that follow `summary`'s to it: the result is the summary of
// both runs of records in one pass (the short lists and previews keep the first records that
// win, the sums stop at the largest value), before the sources are ranked.
void append(LibrarySummary& summary, LibrarySummary later) {
    summary.itemCount += later.itemCount;
    addBytes(summary.totalBytes, later.totalBytes);
    summary.largeFileCount += later.largeFileCount;
    summary.screenshotCount += later.screenshotCount;
    summary.textCount += later.textCount;
    for (auto& [kind, category] : later.categories) {
        auto& entry = summary.categories[kind];
        entry.count += category.count;
        addBytes(entry.bytes, category.bytes);
        // Earlier previews stay in front: with two here and three in the later part, only the
        // first of the three is taken.
        for (auto& record : category.previews)
            if (entry.previews.size() < kPreviewLimit)
                entry.previews.push_back(std::move(record));
    }
    for (auto& [host, source] : later.allSources) {
        auto [it, inserted] = summary.allSources.try_emplace(host, source);
        if (!inserted) {
            it->second.count += source.count;
            addBytes(it->second.bytes, source.bytes);
        }
    }
    // A record among the newest of both runs is also among the newest of its own run, so merging
    // the short lists loses nothing.
    for (const auto& record : later.recentFiles)
        insertBounded(summary.recentFiles, record, kRecentLimit, &LibraryRecord::indexedAt);
    for (const auto& record : later.quickRecentFiles)
        insertBounded(summary.quickRecentFiles, record, kQuickRecentLimit,
                      &LibraryRecord::modifiedAt);
}

// A list shorter than this is summarised on the calling thread; a longer one in slices of whole
// chunks of at least this many records, on a few threads.
constexpr std::size_t kSummarySliceRecords = 64 * 1024;
constexpr std::size_t kSummaryWorkers = 4;

LibrarySummary summariseList(const LibraryList& files) {
    const auto& chunks = files.chunks();
    // The smallest limit wins: 200,000 records in 10 chunks with 8 workers available give 200,000
    // / 65,536 = 3 slices. Fewer than 131,072 records give at most one, and no thread is used.
    const std::size_t slices = std::min(
        {chunks.size(), kSummaryWorkers, parallelWorkers(), files.size() / kSummarySliceRecords});
    if (slices <= 1)
        return summarise(files);
    std::vector<LibrarySummary> parts(slices);
    parallelFor(slices, slices, [&](std::size_t slice, std::size_t) {
        // Integer division makes neighbouring slices meet without gap or overlap: 10 chunks in 3
        // slices become 0-3, 3-6 and 6-10, the end excluded.
        const std::size_t first = chunks.size() * slice / slices;
        const std::size_t last = chunks.size() * (slice + 1) / slices;
        // Each slice writes only its own element of parts, so no lock is needed.
        for (std::size_t chunk = first; chunk < last; ++chunk)
            addRecords(parts[slice], *chunks[chunk]);
    });
    LibrarySummary summary = std::move(parts.front());
    // Joined in slice order, because the previews keep the first records of the list.
    for (std::size_t slice = 1; slice < slices; ++slice)
        append(summary, std::move(parts[slice]));
    rankSources(summary);
    return summary;
}

bool listed(const std::vector<LibraryRecord>& list, const LibraryRecord& record) {
    return std::any_of(list.begin(), list.end(),
                       [&](const LibraryRecord& each) { return each.path == record.path; });
}

} // namespace

LibrarySummary LibrarySummary::updated(const LibrarySummary& previous,
                                       const std::vector<const LibraryRecord*>& removed,
                                       const std::vector<LibraryRecord>& added,
                                       const LibraryList& files) {
    constexpr auto kSaturated = std::numeric_limits<std::int64_t>::max();
    // A clamped sum has lost its true value, so subtracting from it would give a wrong figure.
    bool recount = previous.totalBytes == kSaturated;
    for (const auto& [kind, category] : previous.categories)
        recount = recount || category.bytes == kSaturated;
    for (const auto& [host, source] : previous.allSources)
        recount = recount || source.bytes == kSaturated;
    // A record leaving one of the short lists leaves a place that only a full pass can fill.
    for (const LibraryRecord* record : removed) {
        if (recount)
            break;
        // A category missing from the previous summary has no previews that could lose a record.
        const auto category = previous.categories.find(categoryOf(*record));
        recount =
            listed(previous.recentFiles, *record) || listed(previous.quickRecentFiles, *record) ||
            (category != previous.categories.end() && listed(category->second.previews, *record));
    }
    if (recount)
        return summariseList(files);

    LibrarySummary summary = previous;
    // Removals come first: adding first could clamp a sum at the maximum, and the subtraction
    // would then start from a false value.
    for (const LibraryRecord* record : removed)
        tally(summary, *record, -1);
    for (const auto& record : added) {
        tally(summary, record, 1);
        auto& previews = summary.categories[categoryOf(record)].previews;
        previews.push_back(record);
        // Sorting and cutting gives the same three a full pass would pick, since no removed record
        // held a preview. For previews A, C, D, an added B yields A, B, C.
        std::sort(
            previews.begin(), previews.end(),
            [](const LibraryRecord& a, const LibraryRecord& b) { return inLibraryOrder(a, b); });
        if (previews.size() > kPreviewLimit)
            previews.resize(kPreviewLimit);
        placeInLists(summary, record);
    }
    // A full pass creates entries only for categories it meets, so emptied ones are dropped. This
    // waits until after the additions, which may refill a category.
    std::erase_if(summary.categories, [](const auto& entry) { return entry.second.count == 0; });
    rankSources(summary);
    return summary;
}

LibrarySummary LibrarySummary::make(const std::vector<FileRecord>& files) {
    std::vector<LibraryRecord> light;
    light.reserve(files.size());
    for (const auto& record : files)
        light.push_back(LibraryRecord::from(record));
    return summarise(light);
}

LibrarySummary LibrarySummary::of(const LibraryList& files) {
    return summariseList(files);
}

LibrarySummary LibrarySummary::of(const std::vector<LibraryRecord>& files) {
    return summarise(files);
}

} // namespace tamrel
