#pragma once

#include "desktop/LoadedThumbnail.h"

#include <list>
#include <string>
#include <unordered_map>

namespace tamrel {

// Finished thumbnails and failure markers, least recently used first out once there are more
// than `countLimit` entries or their costs add up to more than `costLimit`. Not thread-safe.
class ThumbnailCache {
public:
    ThumbnailCache(std::size_t countLimit, std::size_t costLimit)
        : countLimit_(countLimit), costLimit_(costLimit) {}

    // The entry, now the most recently used; null when absent.
    SharedThumbnail find(const std::string& key);
    void insert(const std::string& key, SharedThumbnail value);
    void remove(const std::string& key);

    std::size_t count() const { return entries_.size(); }
    std::size_t totalCost() const { return totalCost_; }

private:
    struct Entry {
        std::string key;
        SharedThumbnail value;
        std::size_t cost;
    };
    void evict();

    std::size_t countLimit_;
    std::size_t costLimit_;
    std::size_t totalCost_ = 0;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

} // namespace tamrel
