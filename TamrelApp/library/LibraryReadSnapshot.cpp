/*
 * Turns records read from the index into the library snapshot that gets published, from scratch in
 * make or by applying changes to an earlier snapshot in update. Incoming records pass through
 * admit, which asks RootForms about their stored root and notes orphan roots and migrations on the
 * way. The kept records form a LibraryList, from which the row index and summary follow. The row
 * index holds bare pointers into that list, so a snapshot's rows are usable only while its files
 * live.
 */
#include "library/LibraryReadSnapshot.h"

#include "common/Cancelled.h"
#include "common/Paths.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tamrel {

namespace {

constexpr std::size_t kCancellationStride = 256;

// Decides, once per distinct stored root, whether its records stay, and under which root.
class RootForms {
public:
    explicit RootForms(const std::vector<std::string>& approvedPaths) {
        for (const auto& path : approvedPaths)
            approved_.insert(standardFolderPath(path));
    }

    struct Form {
        InternedText standard;
        bool approved = false;
    };

    // Looks a root up by its stored spelling and works the answer out on the first miss, so an
    // unapproved root lands in orphanRoots once however many records carry it. Later insertions
    // leave the returned reference valid.
    const Form& of(const InternedText& root, std::vector<std::string>& orphanRoots) {
        auto found = forms_.find(root);
        if (found != forms_.end())
            return found->second;
        Form form{InternedText(standardFolderPath(root.str())), false};
        form.approved = approved_.contains(form.standard.str());
        if (!form.approved)
            orphanRoots.push_back(root.str());
        return forms_.emplace(root, form).first->second;
    }

private:
    std::unordered_set<std::string> approved_;
    std::unordered_map<InternedText, Form> forms_;
};

// Keeps, migrates or drops one record; answers whether it stays.
bool admit(LibraryRecord& record, RootForms& roots, LibraryReadSnapshot& snapshot) {
    const RootForms::Form& form = roots.of(record.rootPath, snapshot.orphanRoots);
    if (!form.approved)
        return false;
    // The root is rewritten before the copy is taken, so the migration carries the standard form.
    // With /a/b approved, a record stored under /a/b/ stays, now with root /a/b, and is listed as
    // a migration.
    if (!(form.standard == record.rootPath)) {
        record.rootPath = form.standard;
        snapshot.migrations.push_back(record);
    }
    return true;
}

bool byRow(const std::pair<std::int64_t, const LibraryRecord*>& a,
           const std::pair<std::int64_t, const LibraryRecord*>& b) {
    return a.first < b.first;
}

std::shared_ptr<const LibraryRowIndex> indexRows(const LibraryList& files) {
    auto index = std::make_shared<LibraryRowIndex>();
    index->rows.reserve(files.size());
    for (const auto& record : files)
        index->rows.emplace_back(record.rowid, &record);
    std::sort(index->rows.begin(), index->rows.end(), byRow);
    return index;
}

} // namespace

const LibraryRecord* LibraryRowIndex::find(std::int64_t rowid) const {
    // The search stops at the first row id not below the wanted one, so equality needs its own
    // test: with rows 3 and 7, looking for 5 lands on 7 and yields null.
    auto found = std::lower_bound(rows.begin(), rows.end(), std::make_pair(rowid, nullptr), byRow);
    return found != rows.end() && found->first == rowid ? found->second : nullptr;
}

std::string standardFolderPath(std::string_view path) {
    return paths::standardize(path);
}

LibraryReadSnapshot LibraryReadSnapshot::make(std::vector<LibraryRecord> records,
                                              const std::vector<std::string>& approvedPaths,
                                              std::int64_t stamp, std::stop_token stop) {
    RootForms roots(approvedPaths);
    LibraryReadSnapshot snapshot;
    std::size_t kept = 0;
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (index % kCancellationStride == 0)
            throwIfCancelled(stop);
        if (!admit(records[index], roots, snapshot))
            continue;
        // Kept records close up towards the front in place. If record 1 of three is dropped,
        // record 2 moves to slot 1 and kept ends at 2. The test avoids moving a record onto
        // itself.
        if (kept != index)
            records[kept] = std::move(records[index]);
        ++kept;
    }
    if (records.empty())
        throwIfCancelled(stop);
    records.resize(kept);
    auto files = std::make_shared<const LibraryList>(std::move(records));
    // The index takes the addresses of records, so the list must already be in its final place;
    // moving the shared pointer afterwards leaves the records where they are.
    snapshot.rows = indexRows(*files);
    snapshot.summary = std::make_shared<const LibrarySummary>(LibrarySummary::of(*files));
    snapshot.files = std::move(files);
    snapshot.stamp = stamp;
    return snapshot;
}

// Records carried over from previous are not matched against approvedPaths again, so the approved
// folders have to be those previous was built for. orphanRoots and migrations cover the changed
// records only.
LibraryReadSnapshot LibraryReadSnapshot::update(const LibraryReadSnapshot& previous,
                                                const IndexStore::LibraryChanges& changes,
                                                const std::vector<std::string>& approvedPaths,
                                                std::stop_token stop) {
    throwIfCancelled(stop);
    const LibraryList& before = *previous.files;
    const LibraryRowIndex& rows = *previous.rows;
    RootForms roots(approvedPaths);
    LibraryReadSnapshot snapshot;

    // Every row named by a change leaves its old record; the rows still in the library return
    // with their new contents.
    std::vector<std::int64_t> goneRows = changes.removed;
    for (const auto& record : changes.changed)
        goneRows.push_back(record.rowid);
    // Sorted for the binary search further down, and freed of duplicates so that a row named as
    // both removed and changed is taken out once.
    std::sort(goneRows.begin(), goneRows.end());
    goneRows.erase(std::unique(goneRows.begin(), goneRows.end()), goneRows.end());
    std::vector<std::size_t> removed;
    std::vector<const LibraryRecord*> removedRecords;
    // The old record supplies the date and path to search by, since the change may bring new ones.
    // A row new to the library has no old record and is skipped.
    for (std::int64_t rowid : goneRows)
        if (const LibraryRecord* old = rows.find(rowid))
            if (auto index = before.find(old->modifiedAt, old->path)) {
                removed.push_back(*index);
                removedRecords.push_back(old);
            }
    std::vector<LibraryRecord> inserted;
    for (std::size_t index = 0; index < changes.changed.size(); ++index) {
        if (index % kCancellationStride == 0)
            throwIfCancelled(stop);
        // A copy, because admit may rewrite the root. If the record is refused, its old version is
        // still removed, so the row leaves the library.
        LibraryRecord record = changes.changed[index];
        if (admit(record, roots, snapshot))
            inserted.push_back(std::move(record));
    }
    auto files = std::make_shared<const LibraryList>(before.edited(removed, inserted));
    throwIfCancelled(stop);

    // The row index: the gone rows leave, and every record of a rebuilt chunk is pointed at anew.
    auto index = std::make_shared<LibraryRowIndex>();
    index->rows.reserve(rows.rows.size() + changes.changed.size());
    for (const auto& entry : rows.rows)
        if (!std::binary_search(goneRows.begin(), goneRows.end(), entry.first))
            index->rows.push_back(entry);
    std::unordered_set<const LibraryList::Chunk*> shared;
    for (const auto& chunk : before.chunks())
        shared.insert(chunk.get());
    std::vector<std::pair<std::int64_t, const LibraryRecord*>> added;
    for (const auto& chunk : files->chunks()) {
        // A chunk taken over from the previous list keeps its records at the same addresses, so
        // their entries still hold.
        if (shared.contains(chunk.get()))
            continue;
        for (const LibraryRecord& record : *chunk) {
            auto found = std::lower_bound(index->rows.begin(), index->rows.end(),
                                          std::make_pair(record.rowid, nullptr), byRow);
            if (found != index->rows.end() && found->first == record.rowid)
                found->second = &record;
            else
                added.emplace_back(record.rowid, &record);
        }
    }
    if (!added.empty()) {
        std::sort(added.begin(), added.end(), byRow);
        const auto middle = static_cast<std::ptrdiff_t>(index->rows.size());
        index->rows.insert(index->rows.end(), added.begin(), added.end());
        // Merges two sorted runs: rows 2, 5, 9 with 4, 7 added give middle 3 and end as 2, 4, 5,
        // 7, 9.
        std::inplace_merge(index->rows.begin(), index->rows.begin() + middle, index->rows.end(),
                           byRow);
    }
    snapshot.rows = std::move(index);
    snapshot.summary = std::make_shared<const LibrarySummary>(
        LibrarySummary::updated(*previous.summary, removedRecords, inserted, *files));
    snapshot.files = std::move(files);
    snapshot.stamp = std::max(previous.stamp, changes.stamp);
    return snapshot;
}

} // namespace tamrel
