/*
 * Boils a library down to counts, byte sums, short lists and its top download sources in one pass
 * over the records. summarise does the work for both list types; make first converts full records
 * to light ones. Category previews are the first records met, so they depend on input order, while
 * insertBounded keeps the recent lists sorted by date.
 */
#include "library/LibrarySummary.h"

#include "common/Unicode.h"
#include "index/DownloadOrigin.h"
#include "model/LibraryList.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace tamrel {

namespace {

constexpr std::int64_t kLargeFileBytes = 100'000'000;
constexpr std::size_t kRecentLimit = 4;
constexpr std::size_t kQuickRecentLimit = 40;
constexpr std::size_t kPreviewLimit = 3;
constexpr std::size_t kSourceLimit = 8;

// Adds a size to a byte sum: negative sizes are ignored and the sum stops at the largest value.
void addBytes(std::int64_t& sum, std::int64_t size) {
    if (size < 0)
        return;
    // Compares against the room left, because adding first could overflow a signed integer. With
    // the sum 5 below the maximum, a size of 10 sets it to the maximum.
    if (sum > std::numeric_limits<std::int64_t>::max() - size)
        sum = std::numeric_limits<std::int64_t>::max();
    else
        sum += size;
}

// Keeps `list` the `limit` newest records by `date`, ties by path ascending.
void insertBounded(std::vector<LibraryRecord>& list, const LibraryRecord& record, std::size_t limit,
                   Date LibraryRecord::*date) {
    auto position = std::find_if(list.begin(), list.end(), [&](const LibraryRecord& existing) {
        if (record.*date != existing.*date)
            return record.*date > existing.*date;
        return record.path < existing.path;
    });
    // A position at the limit means the list is full of records that rank ahead. With a limit of 4
    // and dates 9, 7, 5, 3, a new 6 goes in at position 2 and pushes 3 out, while a new 2 stops
    // here.
    if (static_cast<std::size_t>(position - list.begin()) >= limit)
        return;
    list.insert(position, record);
    if (list.size() > limit)
        list.pop_back();
}

bool looksLikeScreenshot(const LibraryRecord& record) {
    if (record.kind != FileKind::image)
        return false;
    const std::string name = unicode::lowercased(record.name);
    return name.find("screenshot") != std::string::npos ||
           name.find("screen shot") != std::string::npos;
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

template <typename Records> LibrarySummary summarise(const Records& files) {
    LibrarySummary summary;
    std::unordered_map<std::string, DownloadSourceSummary> sources;
    for (const auto& record : files) {
        // PDFs are counted as documents: three PDFs and two documents make a document count of
        // five.
        const FileKind category = record.kind == FileKind::pdf ? FileKind::document : record.kind;
        auto& entry = summary.categories[category];
        ++entry.count;
        addBytes(entry.bytes, record.size);
        if (entry.previews.size() < kPreviewLimit)
            entry.previews.push_back(record);

        // Folders count towards their category, the quick recent list and itemCount, but not
        // towards the total bytes, large files or recent files.
        if (record.kind != FileKind::folder) {
            addBytes(summary.totalBytes, record.size);
            if (record.size >= kLargeFileBytes)
                ++summary.largeFileCount;
            insertBounded(summary.recentFiles, record, kRecentLimit, &LibraryRecord::indexedAt);
        }
        insertBounded(summary.quickRecentFiles, record, kQuickRecentLimit,
                      &LibraryRecord::modifiedAt);
        if (looksLikeScreenshot(record))
            ++summary.screenshotCount;
        if (record.hasText())
            ++summary.textCount;

        if (const auto& sourceURL = record.sourceURL()) {
            DownloadSourceSummary fresh;
            if (auto origin = DownloadOrigin::from(sourceURL))
                fresh = {origin->id, origin->name, origin->symbol, 0, 0};
            else
                fresh = {"Other metadata", "Other downloads", "arrow.down.circle", 0, 0};
            // An existing entry is kept, so the zero counts in fresh matter only for the first
            // record of a source.
            auto [it, inserted] = sources.try_emplace(fresh.host, fresh);
            ++it->second.count;
            addBytes(it->second.bytes, record.size);
        }
    }
    summary.itemCount = static_cast<std::int64_t>(files.size());
    // Taken before the list is cut: twelve sources give a sourceCount of 12 but eight entries.
    summary.sourceCount = static_cast<std::int64_t>(sources.size());
    summary.sources.reserve(sources.size());
    for (auto& [host, source] : sources)
        summary.sources.push_back(std::move(source));
    // The map has no dependable order, so the host settles equal counts and makes the result, and
    // the cut below, repeatable.
    std::sort(summary.sources.begin(), summary.sources.end(),
              [](const DownloadSourceSummary& a, const DownloadSourceSummary& b) {
                  if (a.count != b.count)
                      return a.count > b.count;
                  return a.host < b.host;
              });
    if (summary.sources.size() > kSourceLimit)
        summary.sources.resize(kSourceLimit);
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
    return summarise(files);
}

LibrarySummary LibrarySummary::of(const std::vector<LibraryRecord>& files) {
    return summarise(files);
}

} // namespace tamrel
