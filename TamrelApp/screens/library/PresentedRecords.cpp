/*
 * Derives three tables from one snapshot of records, each on its first request, and returns a
 * reference to the stored result. Every getter takes its table's mutex, builds into locals if the
 * table is not set, stores the result and returns it. Storing comes last, so a build that throws
 * leaves the table unset and the next caller starts it again.
 */
#include "screens/library/PresentedRecords.h"

#include "index/ScreenshotRule.h"
#include "screens/library/LibraryPresentation.h"
#include "screens/library/PresentationCollation.h"

namespace tamrel {

PresentedRecords::PresentedRecords(SharedLibrary library)
    : library_(std::move(library)), index_(std::make_unique<Index>()) {}

PresentedRecords::PresentedRecords(SharedResults results)
    : results_(std::move(results)), index_(std::make_unique<Index>()) {}

PresentedRecords::~PresentedRecords() = default;

const std::vector<std::uint32_t>& PresentedRecords::order(FileOrdering ordering,
                                                          const std::stop_token& stop) const {
    const auto slot = static_cast<std::size_t>(ordering);
    // Each ordering has its own mutex: a second request for the same ordering waits and then finds
    // it built, while another ordering can be built at the same time.
    const std::lock_guard lock(index_->orderMutexes[slot]);
    if (!index_->orders[slot]) {
        std::vector<presentation_detail::RecordView> records;
        records.reserve(size());
        forEach([&](std::size_t position, const LibraryRecord& record) {
            presentation_detail::testEvery256(position, stop);
            records.push_back(
                {record.path, record.name, record.modifiedAt, record.size, record.kind});
        });
        std::optional<PresentationCollation> collation;
        // Only the name order compares by locale, so the other orderings skip the collation and
        // pass a null pointer.
        if (ordering == FileOrdering::name)
            collation.emplace();
        index_->orders[slot] = presentation_detail::sortedOrder(
            records, ordering, collation ? &*collation : nullptr, stop);
    }
    return *index_->orders[slot];
}

const PresentedRecords::Folders& PresentedRecords::folders(const std::stop_token& stop) const {
    const std::lock_guard lock(index_->foldersMutex);
    if (!index_->folders) {
        std::vector<std::string_view> paths;
        paths.reserve(size());
        // The views point into the records' own paths, so the stored folders depend on the
        // snapshot this object holds.
        forEach([&](std::size_t, const LibraryRecord& record) { paths.push_back(record.path); });
        presentation_detail::FolderIndex folders = presentation_detail::indexFolders(paths, stop);
        index_->folders = Folders{std::move(folders.folders), std::move(folders.folderOf)};
    }
    return *index_->folders;
}

const std::vector<std::uint8_t>& PresentedRecords::screenshots(const std::stop_token& stop) const {
    const std::lock_guard lock(index_->screenshotsMutex);
    if (!index_->screenshots) {
        std::vector<std::uint8_t> flags(size());
        forEach([&](std::size_t position, const LibraryRecord& record) {
            presentation_detail::testEvery256(position, stop);
            flags[position] = isScreenshot(record.kind, record.name);
        });
        index_->screenshots = std::move(flags);
    }
    return *index_->screenshots;
}

} // namespace tamrel
