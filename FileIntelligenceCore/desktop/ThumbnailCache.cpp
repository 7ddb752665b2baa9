/*
 * Pairs a list in order of use with a hash index of iterators into it, so that lookup, renewal and
 * eviction need no search through the list.
 */
#include "desktop/ThumbnailCache.h"

namespace tamrel {

SharedThumbnail ThumbnailCache::find(const std::string& key) {
    auto found = index_.find(key);
    if (found == index_.end())
        return nullptr;
    // Splicing keeps the iterator in the index valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->value;
}

void ThumbnailCache::insert(const std::string& key, SharedThumbnail value) {
    // Takes the old entry's cost out of the total.
    remove(key);
    const std::size_t cost = value->cost();
    entries_.push_front({key, std::move(value), cost});
    index_[key] = entries_.begin();
    totalCost_ += cost;
    evict();
}

void ThumbnailCache::remove(const std::string& key) {
    auto found = index_.find(key);
    if (found == index_.end())
        return;
    totalCost_ -= found->second->cost;
    entries_.erase(found->second);
    index_.erase(found);
}

void ThumbnailCache::evict() {
    // An entry dearer than costLimit_ evicts everything, itself included.
    while (!entries_.empty() && (entries_.size() > countLimit_ || totalCost_ > costLimit_)) {
        totalCost_ -= entries_.back().cost;
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

} // namespace tamrel
