#include "index/LibraryList.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tamrel {

LibraryList::LibraryList(std::vector<LibraryRecord> records) {
    for (std::size_t start = 0; start < records.size(); start += kChunkSize) {
        const std::size_t end = std::min(records.size(), start + kChunkSize);
        append(std::make_shared<const Chunk>(
            std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(start)),
            std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(end))));
    }
}

LibraryList LibraryList::ofChunks(std::vector<Chunk> chunks) {
    LibraryList list;
    for (auto& chunk : chunks)
        list.append(std::make_shared<const Chunk>(std::move(chunk)));
    return list;
}

void LibraryList::append(std::shared_ptr<const Chunk> chunk) {
    if (chunk->empty())
        return;
    ends_.push_back(size() + chunk->size());
    chunks_.push_back(std::move(chunk));
}

std::pair<std::size_t, std::size_t> LibraryList::locate(std::size_t index) const {
    const auto chunk = static_cast<std::size_t>(
        std::upper_bound(ends_.begin(), ends_.end(), index) - ends_.begin());
    const std::size_t start = chunk == 0 ? 0 : ends_[chunk - 1];
    return {chunk, index - start};
}

const LibraryRecord& LibraryList::operator[](std::size_t index) const {
    const auto [chunk, offset] = locate(index);
    return (*chunks_[chunk])[offset];
}

const LibraryRecord& LibraryList::at(std::size_t index) const {
    if (index >= size())
        throw std::out_of_range("LibraryList::at");
    return (*this)[index];
}

std::optional<std::size_t> LibraryList::find(Date modifiedAt, const std::string& path) const {
    auto before = [&](const LibraryRecord& record) {
        return inLibraryOrder(record.modifiedAt, record.path, modifiedAt, path);
    };
    // The first chunk whose last record is not before the key holds it, if any does.
    const auto chunk = std::partition_point(
        chunks_.begin(), chunks_.end(),
        [&](const std::shared_ptr<const Chunk>& each) { return before(each->back()); });
    if (chunk == chunks_.end())
        return std::nullopt;
    const auto found = std::partition_point((*chunk)->begin(), (*chunk)->end(), before);
    if (found == (*chunk)->end() || found->path != path || found->modifiedAt != modifiedAt)
        return std::nullopt;
    const auto chunkIndex = static_cast<std::size_t>(chunk - chunks_.begin());
    return (chunkIndex == 0 ? 0 : ends_[chunkIndex - 1]) +
           static_cast<std::size_t>(found - (*chunk)->begin());
}

const LibraryRecord* LibraryList::findRecord(Date modifiedAt, const std::string& path) const {
    const auto index = find(modifiedAt, path);
    return index ? &(*this)[*index] : nullptr;
}

std::optional<std::size_t> LibraryList::findRow(Date modifiedAt, std::int64_t rowid) const {
    // The records of one date sit together; the first chunk that ends at or after the date
    // holds the first of them.
    auto chunk = static_cast<std::size_t>(
        std::partition_point(chunks_.begin(), chunks_.end(),
                             [&](const std::shared_ptr<const Chunk>& each) {
                                 return each->back().modifiedAt > modifiedAt;
                             }) -
        chunks_.begin());
    for (; chunk < chunks_.size(); ++chunk) {
        const Chunk& records = *chunks_[chunk];
        auto record =
            std::partition_point(records.begin(), records.end(), [&](const LibraryRecord& each) {
                return each.modifiedAt > modifiedAt;
            });
        for (; record != records.end() && record->modifiedAt == modifiedAt; ++record)
            if (record->rowid == rowid)
                return (chunk == 0 ? 0 : ends_[chunk - 1]) +
                       static_cast<std::size_t>(record - records.begin());
        if (record != records.end())
            return std::nullopt;
    }
    return std::nullopt;
}

LibraryList LibraryList::edited(std::vector<std::size_t> removed,
                                std::vector<LibraryRecord> inserted) const {
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    std::sort(inserted.begin(), inserted.end(),
              [](const LibraryRecord& a, const LibraryRecord& b) { return inLibraryOrder(a, b); });

    // Each insertion goes into the first chunk whose last record is not before it, or the last.
    std::vector<std::vector<LibraryRecord>> insertedInto(std::max<std::size_t>(chunks_.size(), 1));
    for (auto& record : inserted) {
        auto chunk = static_cast<std::size_t>(
            std::partition_point(chunks_.begin(), chunks_.end(),
                                 [&](const std::shared_ptr<const Chunk>& each) {
                                     return inLibraryOrder(each->back(), record);
                                 }) -
            chunks_.begin());
        if (chunk >= insertedInto.size())
            chunk = insertedInto.size() - 1;
        insertedInto[chunk].push_back(std::move(record));
    }

    LibraryList result;
    std::size_t nextRemoved = 0;
    for (std::size_t chunk = 0; chunk < insertedInto.size(); ++chunk) {
        const std::size_t start = chunk == 0 ? 0 : ends_[chunk - 1];
        const std::size_t end = chunk < ends_.size() ? ends_[chunk] : 0;
        const bool touched = !insertedInto[chunk].empty() ||
                             (nextRemoved < removed.size() && removed[nextRemoved] < end);
        if (!touched) {
            // An empty list has no chunk to keep.
            if (chunk < chunks_.size())
                result.append(chunks_[chunk]);
            continue;
        }
        Chunk merged;
        merged.reserve(end - start + insertedInto[chunk].size());
        auto incoming = insertedInto[chunk].begin();
        for (std::size_t index = start; index < end; ++index) {
            const LibraryRecord& existing = (*chunks_[chunk])[index - start];
            while (incoming != insertedInto[chunk].end() && inLibraryOrder(*incoming, existing))
                merged.push_back(std::move(*incoming++));
            if (nextRemoved < removed.size() && removed[nextRemoved] == index) {
                ++nextRemoved;
                continue;
            }
            merged.push_back(existing);
        }
        while (incoming != insertedInto[chunk].end())
            merged.push_back(std::move(*incoming++));
        // A chunk that grew past twice its size is split, so edits stay cheap.
        std::size_t from = 0;
        while (from < merged.size()) {
            const std::size_t to =
                merged.size() - from < 2 * kChunkSize ? merged.size() : from + kChunkSize;
            result.append(std::make_shared<const Chunk>(
                std::make_move_iterator(merged.begin() + static_cast<std::ptrdiff_t>(from)),
                std::make_move_iterator(merged.begin() + static_cast<std::ptrdiff_t>(to))));
            from = to;
        }
    }
    return result;
}

std::vector<LibraryRecord> LibraryList::toVector() const {
    return std::vector<LibraryRecord>(begin(), end());
}

bool LibraryList::operator==(const LibraryList& other) const {
    if (size() != other.size())
        return false;
    // A chunk both lists share at the same place is equal without looking at its records.
    std::size_t chunk = 0;
    std::size_t otherChunk = 0;
    std::size_t index = 0;
    while (index < size()) {
        const std::size_t start = chunk == 0 ? 0 : ends_[chunk - 1];
        const std::size_t otherStart = otherChunk == 0 ? 0 : other.ends_[otherChunk - 1];
        if (start == index && otherStart == index && chunks_[chunk] == other.chunks_[otherChunk]) {
            index = ends_[chunk];
        } else if ((*this)[index] == other[index]) {
            ++index;
        } else {
            return false;
        }
        while (chunk < ends_.size() && ends_[chunk] <= index)
            ++chunk;
        while (otherChunk < other.ends_.size() && other.ends_[otherChunk] <= index)
            ++otherChunk;
    }
    return true;
}

} // namespace tamrel
