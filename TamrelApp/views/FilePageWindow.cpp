/*
 * Works out how much of a long list is visible by clamping the caller's total against a stored
 * limit, which the widening methods raise.
 */
#include "views/FilePageWindow.h"

#include <algorithm>

namespace tamrel {

FilePageWindow FilePageWindow::ofPageSize(std::int64_t pageSize) {
    const std::int64_t size = std::max<std::int64_t>(pageSize, 1);
    return {size, size};
}

std::int64_t FilePageWindow::visibleCount(std::int64_t total) const {
    return std::min(std::max<std::int64_t>(total, 0), limit);
}

bool FilePageWindow::hasMore(std::int64_t total) const {
    return total > limit;
}

void FilePageWindow::loadMore(std::int64_t total) {
    const std::int64_t all = std::max<std::int64_t>(total, 0);
    // With pages of 200, a limit of 200 and a total of 450, 250 are hidden and the limit becomes
    // 400, then 450 on the next call. A list that shrank below the limit gives 0 and changes
    // nothing.
    const std::int64_t hidden = all - std::min(all, limit);
    if (hidden >= 1)
        limit += std::min(hidden, std::max<std::int64_t>(pageSize, 1));
}

bool FilePageWindow::showMore(std::int64_t total) {
    const std::int64_t before = limit;
    loadMore(total);
    return limit != before;
}

bool FilePageWindow::showEntry(std::int64_t index, std::int64_t total) {
    if (index < limit || index >= total)
        return false;
    const std::int64_t page = std::max<std::int64_t>(pageSize, 1);
    // Index 450 with pages of 200 needs 450 / 200 + 1 = 3 pages, so the limit becomes 600 or the
    // total, whichever is smaller.
    const std::int64_t pages = index / page + 1;
    limit = std::min(total, std::max(limit, pages * page));
    return true;
}

} // namespace tamrel
