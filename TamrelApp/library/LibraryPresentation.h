#pragma once

#include "common/Cancelled.h"
#include "index/FileKind.h"
#include "library/FileOrdering.h"
#include "library/PresentationCollation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamrel {

// What the library screen lists: the positions of the source records that pass the kind and the
// preset, in the chosen order, their total size and their parent folders. Positions point into
// the source list the presentation was made from, so records are never copied.
struct LibraryPresentation {
    using Position = std::uint32_t;

    std::vector<Position> files;
    std::int64_t totalBytes = 0;
    // Distinct parent folders (byte for byte) in plain character order.
    std::vector<std::string> parentPaths;
    // Aligned with `parentPaths`: each folder's records in presentation order.
    std::vector<std::vector<Position>> filesByParent;

    // The records of `parentPath` (matched byte for byte), or none.
    const std::vector<Position>& filesOf(std::string_view parentPath) const;

    // Filters, orders and groups `source`, a random-access list of records with `path`, `name`,
    // `kind`, `size` and `modifiedAt`. Throws `Cancelled` when `stop` is triggered.
    template <typename Records>
    static LibraryPresentation make(const Records& source, std::optional<FileKind> kind,
                                    std::string_view preset, FileOrdering ordering,
                                    std::stop_token stop = {});
};

// The folder a path lies in: the path without its last component ("/" for a top-level entry).
std::string_view parentFolderOf(std::string_view path);

// The preset's folder prefix ("folder:/a/b" gives "/a/b/"), or none for other presets.
std::optional<std::string> presetFolderPrefix(std::string_view preset);

namespace presentation_detail {

inline constexpr std::int64_t kLargeFileBytes = 100'000'000;

// The kinds in the plain order of their raw values.
int kindRank(FileKind kind);

bool passesKind(FileKind recordKind, std::optional<FileKind> kind);

// The sort keys of one record, computed once per run.
struct SortEntry {
    LibraryPresentation::Position position = 0;
    double modifiedAt = 0;
    std::int64_t size = 0;
    int kindRank = 0;
    std::string nameKey;      // `name` ordering: the standard (locale) sort key
    std::string composedPath; // empty: the path is already composed
    std::string composedName; // `kind` ordering only; empty: already composed
};

void sortEntries(std::vector<SortEntry>& entries, FileOrdering ordering,
                 const std::vector<std::string_view>& paths,
                 const std::vector<std::string_view>& names);

void groupByParent(LibraryPresentation& presentation, const std::vector<std::string_view>& paths,
                   const std::stop_token& stop);

inline void testEvery256(std::size_t index, const std::stop_token& stop) {
    if (index % 256 == 0)
        throwIfCancelled(stop);
}

inline std::int64_t saturatingAdd(std::int64_t total, std::int64_t size) {
    if (size > std::numeric_limits<std::int64_t>::max() - total)
        return std::numeric_limits<std::int64_t>::max();
    return total + size;
}

} // namespace presentation_detail

template <typename Records>
LibraryPresentation LibraryPresentation::make(const Records& source, std::optional<FileKind> kind,
                                              std::string_view preset, FileOrdering ordering,
                                              std::stop_token stop) {
    using namespace presentation_detail;
    throwIfCancelled(stop);
    const std::optional<std::string> folderPrefix = presetFolderPrefix(preset);
    const bool large = preset == "large";
    const bool screenshots = preset == "screenshots";
    std::optional<PresentationCollation> collation;
    if (screenshots || ordering == FileOrdering::name)
        collation.emplace();

    LibraryPresentation presentation;
    const std::size_t count = source.size();
    for (std::size_t index = 0; index < count; ++index) {
        testEvery256(index, stop);
        const auto& record = source[index];
        if (!passesKind(record.kind, kind))
            continue;
        if (large && (record.kind == FileKind::folder || record.size < kLargeFileBytes))
            continue;
        if (screenshots &&
            (record.kind != FileKind::image || !collation->mentionsScreenshot(record.name)))
            continue;
        if (folderPrefix && !std::string_view(record.path).starts_with(*folderPrefix))
            continue;
        presentation.files.push_back(static_cast<Position>(index));
    }
    throwIfCancelled(stop);

    std::vector<std::string_view> paths;
    std::vector<std::string_view> names;
    std::vector<SortEntry> entries(presentation.files.size());
    paths.reserve(entries.size());
    names.reserve(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        testEvery256(index, stop);
        const auto& record = source[presentation.files[index]];
        SortEntry& entry = entries[index];
        entry.position = static_cast<Position>(index);
        entry.modifiedAt = std::isnan(record.modifiedAt) ? -INFINITY : record.modifiedAt;
        entry.size = record.size;
        entry.kindRank = kindRank(record.kind);
        paths.emplace_back(record.path);
        names.emplace_back(record.name);
        composedForOrder(record.path, entry.composedPath);
        if (ordering == FileOrdering::name)
            entry.nameKey = collation->standardKey(record.name);
        else if (ordering == FileOrdering::kind)
            composedForOrder(record.name, entry.composedName);
    }
    throwIfCancelled(stop);
    sortEntries(entries, ordering, paths, names);
    throwIfCancelled(stop);

    std::vector<Position> ordered(entries.size());
    std::vector<std::string_view> orderedPaths(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        ordered[index] = presentation.files[entries[index].position];
        orderedPaths[index] = paths[entries[index].position];
    }
    entries = {};
    presentation.files = std::move(ordered);

    for (std::size_t index = 0; index < presentation.files.size(); ++index) {
        testEvery256(index, stop);
        const auto& record = source[presentation.files[index]];
        if (record.kind != FileKind::folder && record.size >= 0)
            presentation.totalBytes = saturatingAdd(presentation.totalBytes, record.size);
    }
    groupByParent(presentation, orderedPaths, stop);
    return presentation;
}

} // namespace tamrel
