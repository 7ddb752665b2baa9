#pragma once

namespace tamrel {

// How much of a long list is shown: its first `limit` items, growing by one page per request.
struct FilePageWindow {
    int pageSize = 200;
    int limit = 200;

    void reset() { limit = pageSize; }

    // Shows up to one more page of a list of `total` items; false when all were shown already.
    bool showMore(long long total) {
        const long long shown = total < limit ? total : limit;
        const long long remaining = total - shown;
        if (remaining < 1)
            return false;
        limit += static_cast<int>(remaining < pageSize ? remaining : pageSize);
        return true;
    }

    // Whether a list of `total` items has more than is shown.
    bool hasMore(long long total) const { return total > limit; }

    bool operator==(const FilePageWindow&) const = default;
};

} // namespace tamrel
