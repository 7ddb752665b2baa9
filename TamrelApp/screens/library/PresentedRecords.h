#pragma once

#include "index/LibraryList.h"
#include "index/LibraryRecord.h"
#include "screens/library/FileOrdering.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

namespace tamrel {

// The records a presentation points into: the published library or the published search
// results, shared and never copied. It also keeps what every presentation of these records
// would otherwise compute again: each ordering's order of all records, their parent folders and
// which names mention screenshots. Each is built by the first presentation that needs it (on its
// thread, stopping when that run is cancelled) and shared by the later ones; a new snapshot
// starts without them.
class PresentedRecords {
public:
    explicit PresentedRecords(SharedLibrary library);
    explicit PresentedRecords(SharedResults results);
    ~PresentedRecords();
    PresentedRecords(const PresentedRecords&) = delete;
    PresentedRecords& operator=(const PresentedRecords&) = delete;

    std::size_t size() const {
        return library_ ? library_->size() : results_ ? results_->size() : 0;
    }
    bool empty() const { return size() == 0; }
    const LibraryRecord& operator[](std::size_t index) const {
        return library_ ? (*library_)[index] : (*results_)[index];
    }
    // Whether these are the records of `library` (or `results`): the same snapshot, not equal
    // contents.
    bool holds(const SharedLibrary& library) const { return library && library_ == library; }
    bool holds(const SharedResults& results) const { return results && results_ == results; }

    // Calls `visit(position, record)` for every record in order.
    template <typename Visit> void forEach(Visit visit) const {
        std::size_t position = 0;
        if (library_)
            for (const LibraryRecord& record : *library_)
                visit(position++, record);
        else if (results_)
            for (const LibraryRecord& record : *results_)
                visit(position++, record);
    }

    struct Folders {
        // Distinct parent folders, byte for byte, in plain character order.
        std::vector<std::string_view> paths;
        // For each record, the index of its parent folder in `paths`.
        std::vector<std::uint32_t> folderOf;
    };

    // All positions in `ordering`'s order. Throws `Cancelled` when `stop` is triggered first.
    const std::vector<std::uint32_t>& order(FileOrdering ordering,
                                            const std::stop_token& stop) const;
    const Folders& folders(const std::stop_token& stop) const;
    // For each record, 1 when it is an image whose name mentions a screenshot.
    const std::vector<std::uint8_t>& screenshots(const std::stop_token& stop) const;

private:
    // Built once, then read without a lock: a part is never replaced once set.
    struct Index {
        std::array<std::mutex, 4> orderMutexes;
        std::array<std::optional<std::vector<std::uint32_t>>, 4> orders;
        std::mutex foldersMutex;
        std::optional<Folders> folders;
        std::mutex screenshotsMutex;
        std::optional<std::vector<std::uint8_t>> screenshots;
    };

    SharedLibrary library_;
    SharedResults results_;
    std::unique_ptr<Index> index_;
};

} // namespace tamrel
