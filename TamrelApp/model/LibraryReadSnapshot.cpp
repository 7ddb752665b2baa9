/*
 * Turns records read from the index into the published library, either from a full read or by
 * applying changes to the previous snapshot. Each record's stored root is put in standard form and
 * checked against the connected folders: records under other roots are left out and those roots
 * reported, while records whose root was written differently are kept under the standard form and
 * listed for migration. The list is settled first, since the row index and the summary both depend
 * on it.
 */
#include "model/LibraryReadSnapshot.h"

#include "common/Cancelled.h"
#include "common/Paths.h"

#include <algorithm>
#include <future>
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

    // Remembers the answer per stored root, so an orphan root is reported once however many
    // records carry it; callers must therefore pass the same vector each time. The reference
    // returned stays valid as more roots are added, because std::unordered_map does not move its
    // elements.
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
    // A root stored as "/data/./docs" becomes "/data/docs". It is rewritten before the copy is
    // taken, so the migration carries the new form.
    if (!(form.standard == record.rootPath)) {
        record.rootPath = form.standard;
        snapshot.migrations.push_back(record);
    }
    return true;
}

} // namespace

std::string standardFolderPath(std::string_view path) {
    return paths::standardize(path);
}

std::vector<std::string> rootsOutsideLibrary(const std::vector<std::string>& storedRoots,
                                             const std::vector<std::string>& approvedPaths) {
    // Both sides are standardized, so "/data/docs/" matches "/data/docs"; the result keeps the
    // given order and any repeats.
    std::unordered_set<std::string> approved;
    for (const std::string& path : approvedPaths)
        approved.insert(standardFolderPath(path));
    std::vector<std::string> outside;
    for (const std::string& root : storedRoots)
        if (!approved.contains(standardFolderPath(root)))
            outside.push_back(root);
    return outside;
}

LibraryReadSnapshot LibraryReadSnapshot::make(std::vector<LibraryRecord> records,
                                              const std::vector<std::string>& approvedPaths,
                                              std::int64_t stamp, std::stop_token stop) {
    IndexStore::LibraryRead read;
    read.records = LibraryList(std::move(records));
    read.stamp = stamp;
    return make(std::move(read), approvedPaths, stop);
}

LibraryReadSnapshot LibraryReadSnapshot::make(IndexStore::LibraryRead read,
                                              const std::vector<std::string>& approvedPaths,
                                              std::stop_token stop) {
    throwIfCancelled(stop);
    RootForms roots(approvedPaths);
    LibraryReadSnapshot snapshot;
    // Records of one root follow each other often; their form is looked up once per run.
    bool allKept = true;
    const InternedText* previousRoot = nullptr;
    std::size_t index = 0;
    for (const auto& record : read.records) {
        if (++index % kCancellationStride == 0)
            throwIfCancelled(stop);
        if (previousRoot != nullptr && *previousRoot == record.rootPath)
            continue;
        previousRoot = &record.rootPath;
        const RootForms::Form& form = roots.of(record.rootPath, snapshot.orphanRoots);
        // The pass does not end at the first record that fails, because it also has to gather
        // every orphan root.
        allKept = allKept && form.approved && form.standard == record.rootPath;
    }
    SharedLibrary files;
    if (allKept) {
        files = std::make_shared<const LibraryList>(std::move(read.records));
    } else {
        std::vector<LibraryRecord> kept; // the orphan roots are known from the pass above
        for (const auto& each : read.records) {
            LibraryRecord record = each;
            if (admit(record, roots, snapshot))
                kept.push_back(std::move(record));
        }
        files = std::make_shared<const LibraryList>(std::move(kept));
        // These entries may still name dropped records, so they are discarded and the row index is
        // built from the kept list.
        read.rows.clear();
    }
    // The summary and the row index read the same immutable list: they are built side by side.
    std::future<LibrarySummary> summary =
        std::async(std::launch::async, [&list = *files] { return LibrarySummary::of(list); });
    // A full read lists its rows in row order; otherwise the index finds them in the list.
    snapshot.rows = std::make_shared<const LibraryRowIndex>(
        read.rows.size() == files->size() ? LibraryRowIndex(files, std::move(read.rows))
                                          : LibraryRowIndex(files));
    // Waits for the other thread and rethrows what it threw. The future is declared after `files`,
    // so if building the row index throws, its destructor waits for the task while the list still
    // exists.
    snapshot.summary = std::make_shared<const LibrarySummary>(summary.get());
    snapshot.files = std::move(files);
    snapshot.stamp = read.stamp;
    return snapshot;
}

LibraryReadSnapshot LibraryReadSnapshot::update(const LibraryReadSnapshot& previous,
                                                const IndexStore::LibraryChanges& changes,
                                                const std::vector<std::string>& approvedPaths,
                                                std::stop_token stop) {
    // `previous` must have its list, rows and summary set. The orphan roots and migrations of the
    // result come from the changed records alone, not from `previous`.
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
    // A row may be named more than once, as removed and as changed, but must leave the list once.
    std::sort(goneRows.begin(), goneRows.end());
    goneRows.erase(std::unique(goneRows.begin(), goneRows.end()), goneRows.end());
    std::vector<std::size_t> removed;
    std::vector<const LibraryRecord*> removedRecords;
    std::vector<std::int64_t> removedRows;
    // The old position is found with the date the previous index holds, as a changed record may
    // carry a new one. Rows the previous snapshot lacks are passed over: with row 4 removed and
    // rows 7 and 9 changed, 9 being new, only 4 and 7 leave, then 7 and 9 come in if their roots
    // are connected.
    for (std::int64_t rowid : goneRows)
        if (const auto date = rows.dateOf(rowid))
            if (auto index = before.findRow(*date, rowid)) {
                removed.push_back(*index);
                // Points into the previous list, which `previous` must keep alive until the
                // summary is updated below.
                removedRecords.push_back(&before[*index]);
                removedRows.push_back(rowid);
            }
    std::vector<LibraryRecord> inserted;
    std::vector<LibraryRowIndex::Entry> insertedRows;
    for (std::size_t index = 0; index < changes.changed.size(); ++index) {
        if (index % kCancellationStride == 0)
            throwIfCancelled(stop);
        LibraryRecord record = changes.changed[index];
        if (admit(record, roots, snapshot)) {
            // Rows of 0 or less are not indexed, the same rule LibraryRowIndex follows. The entry
            // is taken before the record is moved away.
            if (record.rowid > 0)
                insertedRows.emplace_back(record.rowid, record.modifiedAt);
            inserted.push_back(std::move(record));
        }
    }
    auto files = std::make_shared<const LibraryList>(before.edited(removed, inserted));
    throwIfCancelled(stop);
    snapshot.rows = std::make_shared<const LibraryRowIndex>(
        rows.updated(files, std::move(removedRows), std::move(insertedRows)));
    snapshot.summary = std::make_shared<const LibrarySummary>(
        LibrarySummary::updated(*previous.summary, removedRecords, inserted, *files));
    snapshot.files = std::move(files);
    // The stamp never goes back: a previous 120 with changes at 118 stays 120.
    snapshot.stamp = std::max(previous.stamp, changes.stamp);
    return snapshot;
}

} // namespace tamrel
