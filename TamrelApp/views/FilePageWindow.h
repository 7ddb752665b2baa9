#pragma once

#include <cstdint>

namespace tamrel {

// How many entries of a long list are shown: the first `limit`, widened a page at a time.
struct FilePageWindow {
    std::int64_t pageSize = 1;
    std::int64_t limit = 1;

    // A fresh window of one page. A page of 0 or less would never widen the window, so a
    // page holds at least one entry.
    static FilePageWindow ofPageSize(std::int64_t pageSize);

    // The number of entries shown out of `total`.
    std::int64_t visibleCount(std::int64_t total) const;
    // Whether entries of `total` are still hidden.
    bool hasMore(std::int64_t total) const;
    // Shows up to one more page of `total`, stopping exactly at its end.
    void loadMore(std::int64_t total);
    // loadMore that says whether anything more is shown.
    bool showMore(std::int64_t total);
    // Widens the window by whole pages until it shows the entry at `index` of `total` (a file
    // shown from elsewhere); whether anything more is shown. An index outside `total` widens
    // nothing.
    bool showEntry(std::int64_t index, std::int64_t total);
    void reset() { limit = pageSize; }

    bool operator==(const FilePageWindow&) const = default;
};

} // namespace tamrel
