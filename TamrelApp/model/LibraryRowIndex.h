#pragma once

#include "common/Date.h"
#include "common/Slab.h"
#include "index/LibraryList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tamrel {

// Where the published library holds the record of each index row: its modification date, which
// with the row id finds the record in the library's order. A change stamp names only a row, so
// this is how an update finds the record it replaces. Kept in shared blocks of a few thousand
// rows in row order: an update copies the blocks of the rows it changed and shares the rest.
class LibraryRowIndex {
public:
    using Entry = std::pair<std::int64_t, Date>; // row id, modification date

    LibraryRowIndex() = default;
    // Every record of `files` that came from the index (a row id above 0).
    explicit LibraryRowIndex(SharedLibrary files);
    // The same, given every such record's (row id, date) in row order.
    LibraryRowIndex(SharedLibrary files, std::vector<Entry> inRowOrder);

    // This index for `files`, which is this index's library after the records of the rows
    // `removed` left and the records `added` (row id, date) entered; a row may be in both.
    LibraryRowIndex updated(SharedLibrary files, std::vector<std::int64_t> removed,
                            std::vector<Entry> added) const;

    std::optional<Date> dateOf(std::int64_t rowid) const;
    // The library's record of the row, if it holds one.
    const LibraryRecord* find(std::int64_t rowid) const;
    std::size_t size() const { return size_; }

private:
    // The blocks of a full build share one slab; blocks an update builds use the heap.
    using Block = std::vector<Entry, SlabAllocator<Entry>>;
    static constexpr std::size_t kBlockSize = 4096;

    void appendBlocks(std::span<const Entry> entries);

    std::vector<std::shared_ptr<const Block>> blocks_; // in row order, never empty
    std::size_t size_ = 0;
    SharedLibrary files_;
};

} // namespace tamrel
