// The maintenance window that keeps scans, reads, searches and plans away while files change
// under the index: cleanup runs, disconnections, plan confirmations and index resets.

#include "actions/ActionError.h"
#include "common/Cancelled.h"
#include "common/Paths.h"
#include "model/AppModelPrivate.h"
#include "model/ModelTexts.h"

#include <QPointer>
#include <algorithm>
#include <set>

namespace tamrel {

// Opens a window without a suspension: the running scan is cancelled and superseded, the window
// counted and every read in flight made stale. Returns the cancelled run, which the holder awaits
// before it touches files or the index.
std::optional<TaskHandle> AppModel::openMaintenanceWindow(bool showsIndexing) {
    const std::optional<TaskHandle> oldRun = indexTask_;
    if (indexTask_)
        indexTask_->cancel();
    ++scanGeneration_;
    ++maintenanceCount_;
    if (showsIndexing) {
        ++indexingWindows_;
        // What shows as indexing now is no scan the user started.
        folders_->setScanAsked(false);
        setIsIndexing(true);
    }
    invalidateLibraryReads();
    return oldRun;
}

QCoro::Task<bool> AppModel::enterMaintenanceWindow(bool showsIndexing) {
    QPointer<AppModel> self(this);
    const std::optional<TaskHandle> oldRun = openMaintenanceWindow(showsIndexing);
    if (oldRun) {
        auto ending = oldRun->completion();
        co_await ending;
    }
    if (!self)
        co_return false;
    // No run starts while a window is open, so the index task is still the stopped one, unless
    // another window's holder has already forgotten it.
    if (indexTask_ == oldRun)
        indexTask_.reset();
    co_return true;
}

// Closes a window. `isIndexing` then follows what really goes on: it stays true only while a
// window that shows indexing (a disconnection or a reset) is still open, since no run can be in
// progress while any window is open. So indexing never stays stuck after the last window closed,
// in whatever order the holders close.
void AppModel::closeMaintenanceWindow(bool showsIndexing) {
    maintenanceCount_ = std::max<std::int64_t>(0, maintenanceCount_ - 1);
    if (showsIndexing && indexingWindows_ > 0)
        --indexingWindows_;
    setIsIndexing(indexingWindows_ > 0);
}

QCoro::Task<> AppModel::beginCleanupMaintenance() {
    if (refusal_)
        throw ActionError::invalid(*refusal_);
    if (maintenanceCount_ > 0)
        throw ActionError::invalid(std::string(texts::kCleanupRefused));
    auto entering = enterMaintenanceWindow(false);
    ++cleanupWindows_;
    pendingRescan_ = false;
    if (!co_await entering)
        co_return;
    setIsIndexing(indexingWindows_ > 0);
}

QCoro::Task<> AppModel::finishCleanupMaintenance(std::vector<std::string> removedPathsArgument) {
    const std::vector<std::string> removed = std::move(removedPathsArgument);
    QPointer<AppModel> self(this);
    if (!removed.empty() && store_) {
        try {
            auto removing = onStore([removed, stop = indexWorkStop_.get_token()](
                                        IndexStore& store) { store.remove(removed, stop); });
            co_await removing;
        } catch (const std::exception& error) {
            if (self)
                setErrorMessage(qstr(texts::kCleanupIndexFailed) + QString::fromUtf8(error.what()));
        }
        if (!self)
            co_return;
    }
    const std::set<std::string> gone(removed.begin(), removed.end());
    std::set<std::string> kept;
    for (const auto& id : selectedIDs_)
        if (!gone.contains(id))
            kept.insert(id);
    setSelectedIDs(std::move(kept));
    if (selectedFile_ && gone.contains(selectedFile_->path))
        setSelectedFile(std::nullopt);
    // Only a window that a cleanup opened is closed here: a finish without its begin must not
    // close a window that another operation still holds.
    if (cleanupWindows_ > 0) {
        --cleanupWindows_;
        closeMaintenanceWindow(false);
    }
    invalidateLibraryReads();
    auto refreshing = refresh();
    co_await refreshing;
    if (!self)
        co_return;
    if (!folders_->isPaused())
        rescan();
}

void AppModel::showEmptyLibrary() {
    setFiles(std::make_shared<const LibraryList>());
    setResults({});
    setLibrarySummary(std::shared_ptr<const LibrarySummary>(&LibrarySummary::empty(),
                                                            [](const LibrarySummary*) {}));
    setSelectedFile(std::nullopt);
    setSelectedIDs({});
}

QCoro::Task<> AppModel::resetIndex() {
    QPointer<AppModel> self(this);
    auto entering = enterMaintenanceWindow(true);
    setIsPaused(true);
    pendingRescan_ = false;
    showEmptyLibrary();
    setStatusMessage(qstr(texts::kClearingIndex));
    if (!co_await entering)
        co_return;
    if (store_) {
        try {
            auto clearing = clearIndexRows();
            co_await clearing;
            if (self)
                setStatusMessage(qstr(texts::kIndexCleared));
        } catch (const Cancelled&) {
            co_return; // Tamrel quits: what was cleared stays cleared; the next start finishes
        } catch (const std::exception& error) {
            if (self)
                setErrorMessage(QString::fromUtf8(error.what()));
        }
        if (!self)
            co_return;
    } else {
        setStatusMessage(qstr(texts::kIndexCleared));
    }
    closeMaintenanceWindow(true);
    pendingRescan_ = false;
}

// ---- Disconnecting a folder -------------------------------------------------------------

void AppModel::removeRoot(const FolderGrant& grant) {
    if (maintenanceCount_ > 0)
        return;
    const std::string key = paths::standardize(grant.path);
    auto matches = [&](const std::string& path) { return paths::standardize(path) == key; };
    auto entering = enterMaintenanceWindow(true);

    std::vector<FolderGrant> grants;
    for (const auto& connected : folders_->roots())
        if (!matches(connected.path))
            grants.push_back(connected);
    setRoots(std::move(grants));
    announceLibraryAccessChanged();

    std::vector<LibraryRecord> remaining;
    std::set<std::string> remainingPaths;
    for (const auto& record : *files_)
        if (!matches(record.rootPath)) {
            remaining.push_back(record);
            remainingPaths.insert(record.path);
        }
    setFiles(std::make_shared<const LibraryList>(std::move(remaining)));
    setLibrarySummary(std::shared_ptr<const LibrarySummary>(&LibrarySummary::empty(),
                                                            [](const LibrarySummary*) {}));
    std::vector<LibraryRecord> results;
    for (const auto& record : *results_)
        if (!matches(record.rootPath))
            results.push_back(record);
    setResults(std::move(results));
    if (selectedFile_ && matches(selectedFile_->rootPath))
        setSelectedFile(std::nullopt);
    std::set<std::string> selected;
    for (const auto& id : selectedIDs_)
        if (remainingPaths.contains(id))
            selected.insert(id);
    setSelectedIDs(std::move(selected));

    FolderAccess& access = *platform_.folderAccess;
    std::erase_if(scopedPaths_, [&](const std::string& scoped) {
        if (!matches(scoped))
            return false;
        access.stopAccessing(scoped);
        return true;
    });
    setStatusMessage(qstr(texts::kRemovingFolder));
    persistPreferences();
    updateMonitor();
    purgeFolderTask(std::move(entering), key);
}

// Purges the folder's rows once the cancelled run has stopped, then closes the window, refreshes
// and resumes indexing.
QCoro::Task<> AppModel::purgeFolderTask(QCoro::Task<bool> enteringArgument,
                                        std::string keyArgument) {
    QCoro::Task<bool> entering = std::move(enteringArgument);
    const std::string key = std::move(keyArgument);
    QPointer<AppModel> self(this);
    if (!co_await entering)
        co_return;
    if (store_) {
        try {
            auto reading = onStore([](IndexStore& store) { return store.storedRoots(); });
            const std::vector<std::string> roots = co_await reading;
            if (!self)
                co_return;
            std::set<std::string> stored{key};
            for (const auto& root : roots)
                if (paths::standardize(root) == key)
                    stored.insert(root);
            for (const auto& root : stored) {
                auto purging = removeRootRows(root);
                co_await purging;
                if (!self)
                    co_return;
            }
        } catch (const Cancelled&) {
            // Tamrel quits: the folder is no longer in the settings, and the next start removes
            // what is left of its rows.
            co_return;
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            setErrorMessage(QString::fromUtf8(error.what()));
        }
    }
    closeMaintenanceWindow(true);
    if (maintenanceCount_ > 0)
        co_return;
    const std::uint64_t library = libraryGeneration_;
    auto refreshing = refresh();
    co_await refreshing;
    if (!self || libraryGeneration_ != library || maintenanceCount_ > 0)
        co_return;
    setStatusMessage(qstr(texts::kFolderRemovedLead) + QString::number(files_->size()) +
                     qstr(texts::kFilesRemainIndexed));
    emit folders_->outcomeTold(statusMessage());
    if (pendingRescan_ && !folders_->isPaused())
        rescan();
    else
        scheduleAutomaticRescan();
}

QCoro::Task<> AppModel::clearIndexRows() {
    const std::stop_token quit = indexWorkStop_.get_token();
    QPointer<AppModel> self(this);
    for (;;) {
        auto clearing = onStore([quit](IndexStore& store) { return store.clearBatch(quit); });
        if (co_await clearing == 0 || !self)
            co_return;
    }
}

QCoro::Task<> AppModel::removeRootRows(std::string rootArgument) {
    const std::string root = std::move(rootArgument);
    const std::stop_token quit = indexWorkStop_.get_token();
    QPointer<AppModel> self(this);
    for (;;) {
        auto removing =
            onStore([root, quit](IndexStore& store) { return store.removeRootBatch(root, quit); });
        if (co_await removing == 0 || !self)
            co_return;
    }
}

} // namespace tamrel
