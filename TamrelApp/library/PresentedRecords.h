#pragma once

#include "index/LibraryList.h"
#include "index/LibraryRecord.h"

#include <memory>
#include <vector>

namespace tamrel {

using SharedResults = std::shared_ptr<const std::vector<LibraryRecord>>;

// The records a presentation points into: the published library or the published search
// results, shared and never copied.
class PresentedRecords {
public:
    explicit PresentedRecords(SharedLibrary library) : library_(std::move(library)) {}
    explicit PresentedRecords(SharedResults results) : results_(std::move(results)) {}

    std::size_t size() const {
        return library_ ? library_->size() : results_ ? results_->size() : 0;
    }
    bool empty() const { return size() == 0; }
    const LibraryRecord& operator[](std::size_t index) const {
        return library_ ? (*library_)[index] : (*results_)[index];
    }

private:
    SharedLibrary library_;
    SharedResults results_;
};

} // namespace tamrel
