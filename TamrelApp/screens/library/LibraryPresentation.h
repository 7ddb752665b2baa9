#pragma once

#include "common/Cancelled.h"
#include "index/FileKind.h"
#include "index/ScreenshotRule.h"
#include "screens/library/FileOrdering.h"
#include "screens/library/PresentationCollation.h"
#include "screens/library/PresentedRecords.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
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

    // Filters, orders and groups `source`, a list of records with `path`, `name`, `kind`, `size`
    // and `modifiedAt`, read once in order. Throws `Cancelled` when `stop` is triggered.
    template <typename Records>
    static LibraryPresentation make(const Records& source, std::optional<FileKind> kind,
                                    std::string_view preset, FileOrdering ordering,
                                    std::stop_token stop = {});

    // The same for a shared snapshot: its orders, parent folders and screenshot names are
    // computed by the first presentation that needs them and reused by the later ones, so a
    // presentation of a known snapshot is a few passes over positions.
    static LibraryPresentation make(const PresentedRecords& source, std::optional<FileKind> kind,
                                    std::string_view preset, FileOrdering ordering,
                                    std::stop_token stop = {});
};

// The folder a path lies in: the path without its last component ("/" for a top-level entry).
std::string_view parentFolderOf(std::string_view path);

// The preset's folder prefix ("folder:/a/b" gives "/a/b/"), or none for other presets.
std::optional<std::string> presetFolderPrefix(std::string_view preset);

namespace presentation_detail {

inline constexpr std::int64_t kLargeFileBytes = 100'000'000;

bool passesKind(FileKind recordKind, std::optional<FileKind> kind);

// The fields of one passing record that ordering and grouping read.
struct RecordView {
    std::string_view path;
    std::string_view name;
    double modifiedAt = 0;
    std::int64_t size = 0;
    FileKind kind = FileKind::other;
};

// The order of `records` (indices into it) under `ordering`: a strict total order, so it does
// not depend on the order of `records`.
std::vector<std::uint32_t> sortedOrder(const std::vector<RecordView>& records,
                                       FileOrdering ordering, PresentationCollation* collation,
                                       const std::stop_token& stop);

// The distinct parent folders of `paths` (byte for byte) in plain character order, and for each
// path the index of its folder in that list.
struct FolderIndex {
    std::vector<std::string_view> folders;
    std::vector<std::uint32_t> folderOf;
};
FolderIndex indexFolders(const std::vector<std::string_view>& paths, const std::stop_token& stop);

// Orders `records` (the passing records, positions alongside), then totals and groups them.
LibraryPresentation arrange(std::vector<RecordView> records,
                            std::vector<LibraryPresentation::Position> positions,
                            FileOrdering ordering, PresentationCollation* collation,
                            const std::stop_token& stop);

inline void testEvery256(std::size_t index, const std::stop_token& stop) {
    if (index % 256 == 0)
        throwIfCancelled(stop);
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
    const bool onlyScreenshots = preset == "screenshots";
    std::optional<PresentationCollation> collation;
    if (ordering == FileOrdering::name)
        collation.emplace();

    std::vector<RecordView> records;
    std::vector<Position> positions;
    records.reserve(source.size());
    positions.reserve(source.size());
    std::size_t index = 0;
    for (const auto& record : source) {
        const std::size_t position = index++;
        testEvery256(position, stop);
        if (!passesKind(record.kind, kind))
            continue;
        if (large && (record.kind == FileKind::folder || record.size < kLargeFileBytes))
            continue;
        if (onlyScreenshots && !isScreenshot(record.kind, record.name))
            continue;
        if (folderPrefix && !std::string_view(record.path).starts_with(*folderPrefix))
            continue;
        records.push_back({record.path, record.name, record.modifiedAt, record.size, record.kind});
        positions.push_back(static_cast<Position>(position));
    }
    throwIfCancelled(stop);
    return arrange(std::move(records), std::move(positions), ordering,
                   collation ? &*collation : nullptr, stop);
}

} // namespace tamrel
