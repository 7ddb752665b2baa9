#include "library/LibrarySummary.h"

#include "common/Unicode.h"
#include "index/DownloadOrigin.h"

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
    if (sum > std::numeric_limits<std::int64_t>::max() - size)
        sum = std::numeric_limits<std::int64_t>::max();
    else
        sum += size;
}

// Keeps `list` the `limit` newest records by `date`, ties by path ascending.
void insertBounded(std::vector<FileRecord>& list, const FileRecord& record, std::size_t limit,
                   Date FileRecord::*date) {
    auto position = std::find_if(list.begin(), list.end(), [&](const FileRecord& existing) {
        if (record.*date != existing.*date)
            return record.*date > existing.*date;
        return record.path < existing.path;
    });
    if (static_cast<std::size_t>(position - list.begin()) >= limit)
        return;
    list.insert(position, record);
    if (list.size() > limit)
        list.pop_back();
}

bool looksLikeScreenshot(const FileRecord& record) {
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

LibrarySummary LibrarySummary::make(const std::vector<FileRecord>& files) {
    LibrarySummary summary;
    std::unordered_map<std::string, DownloadSourceSummary> sources;
    for (const auto& record : files) {
        const FileKind category = record.kind == FileKind::pdf ? FileKind::document : record.kind;
        auto& entry = summary.categories[category];
        ++entry.count;
        addBytes(entry.bytes, record.size);
        if (entry.previews.size() < kPreviewLimit)
            entry.previews.push_back(record);

        if (record.kind != FileKind::folder) {
            addBytes(summary.totalBytes, record.size);
            if (record.size >= kLargeFileBytes)
                ++summary.largeFileCount;
            insertBounded(summary.recentFiles, record, kRecentLimit, &FileRecord::indexedAt);
        }
        insertBounded(summary.quickRecentFiles, record, kQuickRecentLimit, &FileRecord::modifiedAt);
        if (looksLikeScreenshot(record))
            ++summary.screenshotCount;

        if (record.sourceURL) {
            DownloadSourceSummary fresh;
            if (auto origin = DownloadOrigin::from(record.sourceURL))
                fresh = {origin->id, origin->name, origin->symbol, 0, 0};
            else
                fresh = {"Other metadata", "Other downloads", "arrow.down.circle", 0, 0};
            auto [it, inserted] = sources.try_emplace(fresh.host, fresh);
            ++it->second.count;
            addBytes(it->second.bytes, record.size);
        }
    }
    summary.itemCount = static_cast<std::int64_t>(files.size());
    summary.sourceCount = static_cast<std::int64_t>(sources.size());
    summary.sources.reserve(sources.size());
    for (auto& [host, source] : sources)
        summary.sources.push_back(std::move(source));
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

} // namespace tamrel
