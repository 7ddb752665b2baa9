#pragma once

#include "common/Date.h"
#include "index/FileKind.h"
#include "index/LibraryList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// Positions of records in one published library; the downloads views keep these instead of
// copies of the records.
using LibraryIndices = std::vector<std::uint32_t>;

// The downloads that came from one origin, or the downloads without one ("unknown").
struct DownloadGroup {
    std::string id;       // the origin's id, or "unknown"
    std::string name;     // the origin's name, or "Other downloads"
    std::string symbol;   // the origin's symbol, or "arrow.down.circle"
    LibraryIndices files; // newest download first; never empty

    bool operator==(const DownloadGroup&) const = default;
};

// The downloads of one published library: its groups in screen order and every download of
// them newest first, all as positions in `library`.
struct DownloadGrouping {
    SharedLibrary library;
    std::vector<DownloadGroup> groups;
    LibraryIndices all;

    const LibraryRecord& record(std::uint32_t index) const { return (*library)[index]; }
    // The group with `id`, if any.
    const DownloadGroup* group(std::string_view id) const;
};

// Which records count as downloads, under which origin, in which order, which ones a typed
// search keeps and which are the newest. Pure functions over a library; each tests `stop` before
// the record at every 256th position and then throws `Cancelled`.
namespace downloads {

inline constexpr const char* kUnknownId = "unknown";
inline constexpr const char* kAllId = "all";

// The record's `downloadedAt`, else its `createdAt`.
Date downloadDate(const LibraryRecord& record);

// Whether one component of `path` is exactly "Downloads" (case-sensitive, whole component).
bool liesInDownloadsFolder(std::string_view path);

// Whether record `a` comes before `b` in a download list: later download date first, equal dates
// by path in plain character order.
bool newerDownload(const LibraryRecord& a, const LibraryRecord& b);

// One group per origin plus "unknown": folders skipped, groups with more files first, equal
// sizes by name in plain character order, "unknown" last.
std::vector<DownloadGroup> makeGroups(const LibraryList& library, std::stop_token stop = {});

// The groups of `library` (an empty library when null) and every download of them newest first,
// as the Downloads screen shows them: `makeGroups` and `allDownloads` in one run. A long library
// is read in slices on a few worker threads; the result is the same.
DownloadGrouping group(SharedLibrary library, std::stop_token stop = {});

// The files of every group together, newest download first.
LibraryIndices allDownloads(const LibraryList& library, const std::vector<DownloadGroup>& groups,
                            std::stop_token stop = {});

// The whitespace-separated words of a search text (any Unicode white space).
std::vector<std::string> searchWords(std::string_view text);

// The records of `files` (in their order) of `kind` (a document kind admits PDFs too) whose name
// and origin name hold every word of `search`, ignoring case and accents.
LibraryIndices filter(const LibraryList& library, std::span<const std::uint32_t> files,
                      std::string_view search, std::optional<FileKind> kind,
                      std::stop_token stop = {});

// Up to `limit` downloads under one of `approvedRoots` (exact root), newest first; folders and
// applications never count.
LibraryIndices latest(const LibraryList& library, const std::set<std::string>& approvedRoots,
                      std::int64_t limit, std::stop_token stop = {});

} // namespace downloads

// Whether `text` holds `word` ignoring case and accents ("resume" in "Résumé", "strasse" in
// "Straße"). Both are reduced once; `word` must come from `LooseText::of`.
class LooseText {
public:
    static std::u16string of(std::string_view text);
    // The same into `loose`, reusing its memory.
    static void reduce(std::string_view text, std::u16string& loose);
    static bool contains(const std::u16string& looseText, const std::u16string& looseWord);
};

} // namespace tamrel
