#pragma once

#include "common/Slab.h"
#include "index/LibraryRecord.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace tamrel {

// The published library: records in library order, immutable once built. The records sit in
// shared chunks of about a thousand, so an edited list shares every chunk the edit did not touch
// and an edit of a few records copies a few thousand records, not the library.
class LibraryList {
public:
    // A full read builds every chunk in one slab; chunks an edit builds use the heap.
    using Chunk = std::vector<LibraryRecord, SlabAllocator<LibraryRecord>>;
    static constexpr std::size_t kChunkSize = 1024;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LibraryRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const LibraryRecord*;
        using reference = const LibraryRecord&;

        const_iterator() = default;
        reference operator*() const { return (*list_->chunks_[chunk_])[offset_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++offset_ == list_->chunks_[chunk_]->size()) {
                ++chunk_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const {
            return chunk_ == other.chunk_ && offset_ == other.offset_;
        }

    private:
        friend class LibraryList;
        const_iterator(const LibraryList* list, std::size_t chunk, std::size_t offset)
            : list_(list), chunk_(chunk), offset_(offset) {}
        const LibraryList* list_ = nullptr;
        std::size_t chunk_ = 0;
        std::size_t offset_ = 0;
    };
    using iterator = const_iterator;
    using value_type = LibraryRecord;

    LibraryList() = default;
    // `records` must be in library order.
    explicit LibraryList(std::vector<LibraryRecord> records);
    // The list of `chunks` (in library order, one after the other) as they are.
    static LibraryList ofChunks(std::vector<Chunk> chunks);

    std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
    bool empty() const { return size() == 0; }
    const LibraryRecord& operator[](std::size_t index) const;
    const LibraryRecord& at(std::size_t index) const;
    const LibraryRecord& front() const { return (*this)[0]; }
    const LibraryRecord& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, chunks_.size(), 0}; }

    // The index of the record with this modification date and path, if the list holds it.
    std::optional<std::size_t> find(Date modifiedAt, const std::string& path) const;
    const LibraryRecord* findRecord(Date modifiedAt, const std::string& path) const;
    // The index of the record of index row `rowid` among the records modified at `modifiedAt`.
    std::optional<std::size_t> findRow(Date modifiedAt, std::int64_t rowid) const;

    // The list with the records at `removed` (indexes into this list) taken out and `inserted`
    // put in their library-order places. Untouched chunks are shared with this list.
    LibraryList edited(std::vector<std::size_t> removed, std::vector<LibraryRecord> inserted) const;

    // The chunks an edit rebuilt: everything in them has a new address.
    const std::vector<std::shared_ptr<const Chunk>>& chunks() const { return chunks_; }

    std::vector<LibraryRecord> toVector() const;

    // Element by element.
    bool operator==(const LibraryList& other) const;

private:
    std::pair<std::size_t, std::size_t> locate(std::size_t index) const;
    void append(std::shared_ptr<const Chunk> chunk);

    std::vector<std::shared_ptr<const Chunk>> chunks_; // never empty chunks
    std::vector<std::size_t> ends_;                    // records up to and including each chunk
};

using SharedLibrary = std::shared_ptr<const LibraryList>;
// Published search results: a page or a few, immutable once published.
using SharedResults = std::shared_ptr<const std::vector<LibraryRecord>>;

} // namespace tamrel
