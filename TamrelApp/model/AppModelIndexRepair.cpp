// A damaged index: the sentence that says so, and the rebuild that moves the damaged file aside
// and builds a new index in its place.

#include "actions/FileActionService.h"
#include "common/Paths.h"
#include "index/IntelligenceError.h"
#include "model/AppModelPrivate.h"
#include "model/ModelTexts.h"
#include "platform/DamagedFile.h"
#include "platform/NoReplaceRename.h"

#include <QPointer>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace tamrel {

namespace {

constexpr const char* kIndexName = "index.sqlite";
// SQLite keeps these beside the database; the damaged file's journals go aside with it, so the
// copy kept stays whole.
const std::vector<std::string> kJournalSuffixes = {"-wal", "-shm", "-journal"};

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

void AppModel::showIndexError(const std::exception& error) {
    const auto* failure = dynamic_cast<const IntelligenceError*>(&error);
    if (failure != nullptr && failure->kind() == IntelligenceError::Kind::damaged)
        setIndexDamaged(true);
    setErrorMessage(QString::fromUtf8(error.what()));
}

// Damage found while the library is open empties what the screens show: the in-memory library
// came from an index that can no longer be trusted, and every list then says the library is
// unavailable instead of listing files behind the alert. Until the rebuild, nothing reads,
// searches or scans the damaged index (each would only meet the damage again).
void AppModel::setIndexDamaged(bool damaged) {
    const bool found = damaged && !folders_->canRebuildIndex();
    folders_->setIndexDamaged(damaged);
    if (!found || !loaded_)
        return;
    if (indexTask_)
        indexTask_->cancel();
    invalidateLibraryReads();
    showEmptyLibrary();
    publishedSnapshot_.reset();
    publishedSnapshotRoots_.clear();
}

bool AppModel::indexReadable() const {
    return store_ && !folders_->canRebuildIndex();
}

bool AppModel::showsDamagedIndex() const {
    return folders_->canRebuildIndex() &&
           errorMessage_ == QString::fromUtf8(IntelligenceError::kDamagedSentence);
}

void AppModel::reportError(const QString& message) {
    if (showsDamagedIndex())
        reportAfterDamage_ = message;
    else
        setErrorMessage(message);
}

void AppModel::remindOfDamagedIndex() {
    setErrorMessage(QString::fromUtf8(IntelligenceError::kDamagedSentence));
}

void AppModel::rebuildIndex() {
    if (!folders_->canRebuildIndex() || rebuildingIndex_)
        return;
    rebuildIndexTask();
}

std::string AppModel::replaceDamagedIndex() {
    // Every connection closes before its file moves: SQLite removes a database's journals by name
    // when its last connection closes, which would then be the new index's.
    if (reader_ && reader_ != store_)
        reader_->close();
    if (store_)
        store_->close();
    const std::string indexPath = paths::join(dataDirectory_, kIndexName);
    const std::string name = damagedFileName(dataDirectory_, kIndexName, kJournalSuffixes);
    if (exists(indexPath))
        renameNoReplace(indexPath, paths::join(dataDirectory_, name));
    for (const std::string& suffix : kJournalSuffixes)
        if (exists(indexPath + suffix))
            renameNoReplace(indexPath + suffix, paths::join(dataDirectory_, name + suffix));
    auto store = std::make_shared<IndexStore>(indexPath);
    std::shared_ptr<IndexStore> reader;
    try {
        reader = std::make_shared<IndexStore>(indexPath, IndexStore::ReadOnly{});
    } catch (const std::exception&) {
        reader = store;
    }
    store_ = std::move(store);
    reader_ = std::move(reader);
    return name;
}

// A model that could open its index rebuilds inside a maintenance window (no scan, read or plan
// meets the index while it changes), with what the screens show emptied first; one that could not
// open it finishes its start afterwards. Both then index the connected folders.
QCoro::Task<> AppModel::rebuildIndexTask() {
    QPointer<AppModel> self(this);
    rebuildingIndex_ = true;
    setErrorMessage(std::nullopt);
    const bool wasLoaded = loaded_;
    if (wasLoaded) {
        auto entering = enterMaintenanceWindow(true);
        pendingRescan_ = false;
        showEmptyLibrary();
        publishedSnapshot_.reset();
        publishedSnapshotRoots_.clear();
        publishedLibraryKey_.reset();
        setStatusMessage(qstr(texts::kRebuildingIndex));
        if (!co_await entering)
            co_return;
    }
    std::string keptAs;
    try {
        keptAs = replaceDamagedIndex();
    } catch (const std::exception& error) {
        rebuildingIndex_ = false;
        if (wasLoaded)
            closeMaintenanceWindow(true);
        setErrorMessage(qstr(texts::kRebuildFailed) + QString::fromUtf8(error.what()));
        co_return;
    }
    rebuildingIndex_ = false;
    setIndexDamaged(false);
    if (wasLoaded) {
        closeMaintenanceWindow(true);
        setStatusMessage(qstr(texts::kDamagedIndexKeptLead) + QString::fromStdString(keptAs));
        if (maintenanceCount_ == 0)
            rescan();
    } else {
        // The new index is filled once the connected folders are resolved.
        openActionJournal();
        finishOpening(AfterResolving::scan);
        setStatusMessage(qstr(texts::kDamagedIndexKeptLead) + QString::fromStdString(keptAs));
    }
}

} // namespace tamrel
