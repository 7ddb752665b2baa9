// Reading the library from the index and keeping in-flight reads honest.

#include "actions/FileActionService.h"
#include "common/Cancelled.h"
#include "model/AppModelPrivate.h"

#include <QPointer>
#include <unordered_set>

namespace tamrel {

QCoro::Task<> AppModel::refresh(std::stop_token stopToken) {
    if (maintenanceCount_ > 0 || !indexReadable())
        co_return;
    // Lambdas below capture this local, never the parameter itself (GCC 12 may bind a lambda's
    // capture of a coroutine parameter to the caller's argument instead of the frame's copy).
    // Tamrel's quit stops the read too.
    const EitherStop stops(stopToken, indexWorkStop_.get_token());
    const std::stop_token stop = stops.token();
    QPointer<AppModel> self(this);
    const std::uint64_t generation = libraryGeneration_;
    const std::uint64_t readRevision = ++libraryReadRevision_;
    const std::vector<std::string> rootPaths = pathsOf(folders_->roots());

    // Only the newest read may publish, and only while the library generation holds.
    auto generationHolds = [&] {
        return self && libraryGeneration_ == generation && maintenanceCount_ == 0;
    };
    auto readIsCurrent = [&] { return generationHolds() && libraryReadRevision_ == readRevision; };

    try {
        auto revisionQuery = onReader([](IndexStore& store) { return store.changeRevision(); });
        const std::uint64_t revision = co_await revisionQuery;
        if (!self)
            co_return;
        const LibrarySnapshotKey key{revision, rootPaths, generation};
        if (!publishedLibraryKey_ || !(*publishedLibraryKey_ == key)) {
            auto preparing = prepareLibrary(*platform_.executor, reader_,
                                            previousSnapshotFor(rootPaths), rootPaths, stop);
            LibraryReadSnapshot snapshot = co_await preparing;
            if (!readIsCurrent() || stop.stop_requested())
                co_return;
            // A folder disconnected while Tamrel was closed, or whose removal a quit stopped.
            for (const auto& root : snapshot.orphanRoots) {
                auto removing = removeRootRows(root);
                co_await removing;
                if (!generationHolds())
                    co_return;
            }
            for (const auto& record : snapshot.migrations) {
                // The record is light: its text is read back so the rewrite keeps it.
                auto writing = onStore([record](IndexStore& store) {
                    if (auto text = store.text(record.path))
                        store.upsert(record.toFileRecord(std::move(*text)));
                });
                co_await writing;
                if (!generationHolds() || stop.stop_requested())
                    co_return;
            }
            if (!readIsCurrent() || stop.stop_requested())
                co_return;
            setFiles(snapshot.files);
            setLibrarySummary(snapshot.summary);
            publishedLibraryKey_ = key;
            rememberSnapshot(snapshot, rootPaths);
        }

        if (actionService_) {
            // Copied only when it changed: a long history is not copied at every refresh.
            auto reading =
                onBackground(*platform_.executor, BackgroundExecutor::Priority::userInitiated,
                             [service = actionService_, revision = actionsRevision_]() mutable {
                                 auto history = service->historySince(revision);
                                 return std::make_pair(revision, std::move(history));
                             });
            auto read = co_await reading;
            if (!readIsCurrent())
                co_return;
            if (read.second) {
                actionsRevision_ = read.first;
                plans_->setActions(std::move(*read.second));
            }
        } else if (!readIsCurrent()) {
            co_return;
        }

        // The selection follows the published library. The library is walked only when the
        // selected file moved in its order or files are selected: most refreshes walk nothing.
        if (selectedFile_) {
            const LibraryRecord* current =
                files_->findRecord(selectedFile_->modifiedAt, selectedFile_->path);
            if (current == nullptr)
                for (const auto& record : *files_)
                    if (record.path == selectedFile_->path) {
                        current = &record;
                        break;
                    }
            setSelectedFile(current ? std::optional<LibraryRecord>(*current) : std::nullopt);
        }
        if (!selectedIDs_.empty()) {
            std::unordered_set<std::string_view> published;
            for (const auto& record : *files_)
                published.insert(record.path);
            std::set<std::string> kept;
            for (const auto& id : selectedIDs_)
                if (published.contains(id))
                    kept.insert(id);
            setSelectedIDs(std::move(kept));
        }
    } catch (const Cancelled&) {
        co_return;
    } catch (const std::exception& error) {
        if (generationHolds())
            showIndexError(error);
        co_return;
    }
    auto searching = search();
    co_await searching;
}

// Reads and builds the snapshot on a utility worker; `stop` reaches the read and the builder, so
// cancelling the awaiting read cancels both.
BackgroundWork<LibraryReadSnapshot>
AppModel::prepareLibrary(BackgroundExecutor& executor, std::shared_ptr<IndexStore> reader,
                         std::optional<LibraryReadSnapshot> previous,
                         std::vector<std::string> rootPaths, std::stop_token stop) {
    return onBackground(
        executor, BackgroundExecutor::Priority::utility,
        [reader = std::move(reader), previous = std::move(previous),
         rootPaths = std::move(rootPaths), stop] {
            if (previous) {
                const auto changes = reader->libraryChangesSince(previous->stamp, stop);
                return LibraryReadSnapshot::update(*previous, changes, rootPaths, stop);
            }
            return LibraryReadSnapshot::make(reader->libraryRecords(stop), rootPaths, stop);
        });
}

// The last published read, when it was made for these folders: the next read then fetches only
// the rows changed since.
std::optional<LibraryReadSnapshot>
AppModel::previousSnapshotFor(const std::vector<std::string>& roots) const {
    if (!publishedSnapshot_ || publishedSnapshotRoots_ != roots ||
        publishedSnapshot_->files != files_)
        return std::nullopt;
    return publishedSnapshot_;
}

void AppModel::rememberSnapshot(const LibraryReadSnapshot& snapshot,
                                std::vector<std::string> roots) {
    publishedSnapshot_ = snapshot;
    publishedSnapshot_->orphanRoots.clear();
    publishedSnapshot_->migrations.clear();
    publishedSnapshotRoots_ = std::move(roots);
}

// Makes every read, search, duplicate search and plan in flight stale, and forces the next
// refresh to read the records again.
void AppModel::invalidateLibraryReads() {
    if (automaticRescanTask_) {
        automaticRescanTask_->cancel();
        automaticRescanTask_.reset();
    }
    pendingAutomaticRescan_ = false;
    publishedLibraryKey_.reset();
    ++libraryGeneration_;
    ++searchGeneration_;
    setHasMoreSearchResults(false);
    setIsLoadingMoreSearchResults(false);
    activeSearchText_.reset();
    activeSearchQuery_.reset();
    nextSearchOffset_ = 0;
    ++duplicateGeneration_;
    if (duplicateTask_) {
        duplicateTask_->cancel();
        duplicateTask_.reset();
    }
    setIsFindingDuplicates(false);
    setDuplicates({});
    plans_->withdraw();
}

} // namespace tamrel
