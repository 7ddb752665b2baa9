/*
 * Maps row ids to dates, and through a date and row id to a record in the shared library list.
 * Entries lie in immutable blocks that are never empty and follow each other in row order; lookups
 * depend on both, choosing a block by its first row and then searching inside it. An update makes
 * a new index that shares the blocks no change touches and rebuilds the others.
 */
#include "model/LibraryRowIndex.h"

#include <algorithm>
#include <limits>

namespace tamrel {

namespace {

bool byRow(const LibraryRowIndex::Entry& a, const LibraryRowIndex::Entry& b) {
    return a.first < b.first;
}

// The entries in row order. Row ids are mostly dense, so they are usually placed by value
// instead of sorted.
std::vector<LibraryRowIndex::Entry> inRowOrder(std::vector<LibraryRowIndex::Entry> entries) {
    if (entries.empty())
        return entries;
    const auto [low, high] = std::minmax_element(entries.begin(), entries.end(), byRow);
    const std::int64_t first = low->first;
    // Taken unsigned, so the difference cannot overflow even for row ids at opposite ends of the
    // range.
    const auto span = static_cast<std::uint64_t>(high->first) - static_cast<std::uint64_t>(first);
    // Placing needs memory for the whole span, so sparse rows are sorted instead. For 1000 entries
    // the bound is 4 * 1000 + 4096 = 8096: rows from 1 to 5000 are placed, rows from 1 to 20000
    // sorted.
    if (span >= 4 * static_cast<std::uint64_t>(entries.size()) + 4096) {
        std::sort(entries.begin(), entries.end(), byRow);
        return entries;
    }
    std::vector<Date> dates(span + 1);
    // Marks the filled slots separately, since the date alone cannot tell an empty slot from a
    // row.
    std::vector<std::uint8_t> present(span + 1, 0);
    for (const auto& [rowid, date] : entries) {
        const auto slot = static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(first);
        dates[slot] = date;
        present[slot] = 1;
    }
    std::vector<LibraryRowIndex::Entry> ordered;
    ordered.reserve(entries.size());
    for (std::uint64_t slot = 0; slot <= span; ++slot)
        if (present[slot] != 0)
            ordered.emplace_back(
                static_cast<std::int64_t>(static_cast<std::uint64_t>(first) + slot), dates[slot]);
    return ordered;
}

} // namespace

LibraryRowIndex::LibraryRowIndex(SharedLibrary files) : files_(std::move(files)) {
    if (!files_)
        return;
    std::vector<Entry> entries;
    entries.reserve(files_->size());
    // Records without a positive row id are left out, so `find` does not reach them.
    for (const auto& record : *files_)
        if (record.rowid > 0)
            entries.emplace_back(record.rowid, record.modifiedAt);
    appendBlocks(inRowOrder(std::move(entries)));
}

LibraryRowIndex::LibraryRowIndex(SharedLibrary files, std::vector<Entry> inRowOrder)
    : files_(std::move(files)) {
    // The entries must already be in row order; nothing here sorts or checks them.
    appendBlocks(inRowOrder);
}

// Expects entries in row order and above those already held, since blocks are added at the end.
// The last block may be shorter than the others.
void LibraryRowIndex::appendBlocks(std::span<const Entry> entries) {
    size_ += entries.size();
    // Many blocks fill one slab, which faults in a few large pages.
    SlabAllocator<Entry> storage;
    if (entries.size() > 2 * kBlockSize)
        storage = SlabAllocator<Entry>(std::make_shared<Slab>(entries.size() * sizeof(Entry)));
    for (std::size_t start = 0; start < entries.size(); start += kBlockSize) {
        const std::size_t end = std::min(entries.size(), start + kBlockSize);
        blocks_.push_back(std::make_shared<const Block>(
            entries.begin() + static_cast<std::ptrdiff_t>(start),
            entries.begin() + static_cast<std::ptrdiff_t>(end), storage));
    }
}

// Removals apply to the old entries only, so a row in both lists ends up with its added entry.
// `files` must be the list these changes lead to, because `find` searches it with the dates held
// here.
LibraryRowIndex LibraryRowIndex::updated(SharedLibrary files, std::vector<std::int64_t> removed,
                                         std::vector<Entry> added) const {
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    std::sort(added.begin(), added.end(), byRow);

    LibraryRowIndex result;
    result.files_ = std::move(files);
    auto nextRemoved = removed.begin();
    auto nextAdded = added.begin();
    for (std::size_t index = 0; index < blocks_.size() || nextAdded != added.end(); ++index) {
        // Block `index` takes the rows below the next block's first row (the last block, every
        // row above); with no blocks, one new block takes everything added.
        const std::int64_t limit = index + 1 < blocks_.size()
                                       ? blocks_[index + 1]->front().first
                                       : std::numeric_limits<std::int64_t>::max();
        // With blocks starting at rows 10, 500 and 900, row 620 falls to the second, whose limit
        // is 900, and a new row 4 goes to the first.
        const auto removedEnd = std::lower_bound(nextRemoved, removed.end(), limit);
        const auto addedEnd = index + 1 < blocks_.size()
                                  ? std::lower_bound(nextAdded, added.end(), Entry{limit, 0}, byRow)
                                  : added.end();
        if (index < blocks_.size() && nextRemoved == removedEnd && nextAdded == addedEnd) {
            result.blocks_.push_back(blocks_[index]);
            result.size_ += blocks_[index]->size();
            continue;
        }
        Block merged;
        if (index < blocks_.size()) {
            merged.reserve(blocks_[index]->size() + static_cast<std::size_t>(addedEnd - nextAdded));
            for (const Entry& entry : *blocks_[index])
                if (!std::binary_search(nextRemoved, removedEnd, entry.first))
                    merged.push_back(entry);
        }
        // Kept as a count, because the insert may move the storage. Both parts are sorted, so
        // merging them is enough.
        const auto middle = static_cast<std::ptrdiff_t>(merged.size());
        merged.insert(merged.end(), nextAdded, addedEnd);
        std::inplace_merge(merged.begin(), merged.begin() + middle, merged.end(), byRow);
        nextRemoved = removedEnd;
        nextAdded = addedEnd;
        // A block that grew past twice its size is split again; an empty one goes.
        if (merged.size() > 2 * kBlockSize)
            result.appendBlocks(std::move(merged));
        else if (!merged.empty()) {
            result.size_ += merged.size();
            result.blocks_.push_back(std::make_shared<const Block>(std::move(merged)));
        }
        if (index >= blocks_.size())
            break;
    }
    return result;
}

std::optional<Date> LibraryRowIndex::dateOf(std::int64_t rowid) const {
    // The last block whose first row is not above the row holds it, if any does.
    auto block = std::partition_point(
        blocks_.begin(), blocks_.end(),
        [&](const std::shared_ptr<const Block>& each) { return each->front().first <= rowid; });
    // The row lies below the first block, or there are no blocks.
    if (block == blocks_.begin())
        return std::nullopt;
    const Block& entries = **std::prev(block);
    // byRow ignores the date, so the 0 is only a filler.
    auto found = std::lower_bound(entries.begin(), entries.end(), Entry{rowid, 0}, byRow);
    if (found == entries.end() || found->first != rowid)
        return std::nullopt;
    return found->second;
}

const LibraryRecord* LibraryRowIndex::find(std::int64_t rowid) const {
    const auto date = dateOf(rowid);
    if (!date || !files_)
        return nullptr;
    // The pointer returned leads into the shared list and is valid only while something still
    // holds that list.
    const auto index = files_->findRow(*date, rowid);
    return index ? &(*files_)[*index] : nullptr;
}

} // namespace tamrel
