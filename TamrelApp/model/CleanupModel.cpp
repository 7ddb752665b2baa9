/*
 * Keeps the state of the cleanup pages and restores it at start-up. The constructor fills every
 * gap in its environment, so later code can call those parts without checks. load() then opens the
 * trash service, restores the saved location, reads the history, and starts the volume reading and
 * an automatic refresh. Slow work goes to executors and its results come back to coroutines, which
 * must ask a QPointer whether the model still exists before they touch it. The setters keep
 * derived values and signals in step with the state.
 */
#include "model/CleanupModel.h"

#include "cleanup/CleanupActionError.h"
#include "cleanup/CleanupJournal.h"
#include "cleanup/CleanupTrashService.h"
#include "common/AtomicFile.h"
#include "common/Paths.h"
#include "model/Background.h"
#include "model/CleanupModelShared.h"
#include "model/CleanupRunningExclusions.h"
#include "model/PosixFolderAccess.h"
#include "model/SerialExecutor.h"
#include "model/SystemClock.h"
#include "model/ThreadPoolExecutor.h"
#include "platform/DamagedFile.h"
#include "platform/RunningPrograms.h"

#include <QPointer>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace tamrel {

namespace {

// Opens the trash service on the journal; a journal over its size limit is kept aside under a
// dated name and a new one started, so cleanup is never locked out. Returns the archive's path.
// A journal whose contents cannot be read is kept aside under its damaged name the same way.
struct OpenedCleanupService {
    std::shared_ptr<CleanupTrashService> service;
    // At most one of `archived` and `damagedAs` is set, as each belongs to a different way out of
    // cleanupOpenService.
    std::optional<std::string> archived;
    std::optional<std::string> damagedAs;
};

OpenedCleanupService cleanupOpenService(const std::string& journal,
                                        const CleanupMetadataSource& metadata,
                                        const CleanupTrashService::Options& options) {
    OpenedCleanupService opened;
    try {
        opened.service = std::make_shared<CleanupTrashService>(journal, metadata, options);
        return opened;
    } catch (const DamagedFileError&) {
        // The damaged journal must be out of the way before the second attempt, which would
        // otherwise meet the same contents. If that attempt throws too, the error goes to the
        // caller.
        opened.damagedAs = keepDamagedFileAside(journal);
        opened.service = std::make_shared<CleanupTrashService>(journal, metadata, options);
        return opened;
    } catch (const CleanupActionError&) {
        // The error alone does not tell why opening failed, so the file's size decides. Only a
        // regular file larger than the limit is archived; one of exactly the limit, a symbolic
        // link (lstat does not follow it) or a missing file passes the error on.
        struct stat info {};
        if (::lstat(journal.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            static_cast<std::uint64_t>(info.st_size) <= CleanupJournal::maximumSize)
            throw;
    }
    // Reached only for an oversized journal: both successful ways out have returned and other
    // errors were thrown again.
    opened.archived = CleanupJournal(journal).archive(options.clock.now());
    opened.service = std::make_shared<CleanupTrashService>(journal, metadata, options);
    return opened;
}

} // namespace

// The candidates and the filtered list start as one shared empty vector, so neither pointer is
// null before the first scan.
CleanupModel::CleanupModel(Environment environment, QObject* parent)
    : CleanupOverview(parent), directory_(paths::standardize(environment.dataDirectory)),
      metadata_(std::move(environment.metadata)), clock_(std::move(environment.clock)),
      executor_(std::move(environment.executor)),
      serviceExecutor_(std::move(environment.serviceExecutor)),
      folderAccess_(std::move(environment.folderAccess)),
      folderPicker_(std::move(environment.folderPicker)),
      readVolume_(std::move(environment.readVolume)),
      runningExclusions_(std::move(environment.runningExclusions)),
      mover_(std::move(environment.mover)), serviceClock_(std::move(environment.serviceClock)),
      candidates_(std::make_shared<const std::vector<CleanupCandidate>>()), filtered_(candidates_),
      mailbox_(std::make_shared<ProgressMailbox>()) {
    const double interval = environment.minimumRefreshInterval;
    // NaN and negative intervals become 0: -5 gives 0, while 30 stays 30. NaN needs its own test
    // because it compares false with everything.
    minimumRefreshInterval_ = std::isnan(interval) || interval < 0 ? 0 : interval;
    if (!metadata_)
        metadata_ = &CleanupDiscoveryMetadata::read;
    if (!clock_)
        clock_ = std::make_shared<SystemClock>();
    if (!executor_)
        executor_ = std::make_shared<ThreadPoolExecutor>();
    // The trash service is called one call at a time, in the order the calls were made.
    if (!serviceExecutor_)
        serviceExecutor_ = std::make_shared<SerialExecutor>("tamrel-cleanup");
    if (!folderAccess_)
        folderAccess_ = std::make_shared<PosixFolderAccess>();
    // Without a reader the volume is simply unknown; the model still works.
    if (!readVolume_)
        readVolume_ = [](const std::string&) { return std::optional<CleanupVolume>(); };
    // A home given by the environment wins, then the one from folder access, then the process's
    // own. This must come before the running exclusions below, which copy `home_`.
    if (environment.home && !environment.home->empty()) {
        home_ = paths::standardize(*environment.home);
    } else {
        std::optional<std::string> home = folderAccess_->homeDirectory();
        home_ = paths::standardize(home ? *home : paths::homeDirectory());
    }
    if (!runningExclusions_) {
        // A local copy, so the stored function does not depend on the model. The running programs
        // are looked up on each call, not once here.
        const std::string home = home_;
        runningExclusions_ = [home] {
            return cleanupRunningExclusions(runningProgramPaths(), paths::xdgCacheHome(),
                                            cleanupStateHome(home));
        };
    }
    // Tamrel's own data, program and cache are left out of scans. An unknown program path is empty
    // and is not added.
    excludedPaths_.push_back(directory_);
    if (std::string program = ownProgramPath(); !program.empty())
        excludedPaths_.push_back(program);
    excludedPaths_.push_back(paths::join(paths::xdgCacheHome(), "Tamrel"));
}

CleanupModel::~CleanupModel() {
    // Tasks are told to stop before the wait at the end, so that a move under way can end early
    // instead of running to completion.
    for (std::optional<TaskHandle>* task :
         {&scanTask_, &operationTask_, &trashTask_, &transitionTask_, &automaticTask_, &filterTask_,
          &volumeTask_})
        if (*task)
            (*task)->cancel();
    // Set only when startAccessing succeeded, so each start is matched by one stop.
    if (scopedPath_)
        folderAccess_->stopAccessing(*scopedPath_);
    // A move to the Trash under way records where it stopped before Tamrel goes: the worker may
    // outlive the model in a task that waits for it, and would otherwise be cut off at exit.
    if (auto* worker = dynamic_cast<SerialExecutor*>(serviceExecutor_.get()))
        worker->waitForDone();
}

// Only asks the task to stop; the handle stays set and the call does not wait.
void CleanupModel::stopTrashing() {
    if (trashTask_)
        trashTask_->cancel();
}

// ---- Small setters -----------------------------------------------------------------------

void CleanupModel::setNotice(std::optional<QString> notice) {
    if (notice_ == notice)
        return;
    notice_ = std::move(notice);
    emit messagesChanged();
}

void CleanupModel::setErrorMessage(std::optional<QString> message) {
    if (errorMessage_ == message)
        return;
    errorMessage_ = std::move(message);
    emit messagesChanged();
}

void CleanupModel::setReport(std::optional<CleanupReport> report) {
    report_ = std::move(report);
    emit reportChanged();
    emit overviewChanged();
}

void CleanupModel::setScope(std::vector<std::string> roots, bool available) {
    // Copied before `roots` is moved away. `rootPath_` is the first of `rootPaths_`, or none for
    // an empty scope, and both must change together.
    std::optional<std::string> first =
        roots.empty() ? std::nullopt : std::optional<std::string>(roots.front());
    const bool changed = rootPaths_ != roots || scopeAvailable_ != available;
    rootPaths_ = std::move(roots);
    rootPath_ = std::move(first);
    scopeAvailable_ = available;
    if (changed)
        emit scopeChanged();
}

// `flag` must be one of the model's own activity members: one setter serves them all, so each
// change also refreshes the overview.
void CleanupModel::setActivity(bool& flag, bool value) {
    if (flag == value)
        return;
    flag = value;
    emit activityChanged();
    emit overviewChanged();
}

void CleanupModel::setProgress(std::int64_t count, std::int64_t bytes, std::string path) {
    if (progressCount_ == count && progressBytes_ == bytes && progressPath_ == path)
        return;
    progressCount_ = count;
    progressBytes_ = bytes;
    progressPath_ = std::move(path);
    emit progressChanged();
}

void CleanupModel::setReview(std::optional<CleanupPlan> review) {
    // Compared before the move, so assigning an equal plan stays silent. The refresh below is
    // asked for whenever no review is open afterwards, even if none was open before.
    const bool changed = review_ != review;
    review_ = std::move(review);
    if (changed)
        emit reviewChanged();
    if (!review_)
        scheduleAutomaticRefresh();
}

void CleanupModel::setSelectedIDs(std::set<std::string> ids) {
    selectedIDs_ = std::move(ids);
    updateSelection();
}

// `selection_` is derived from `selectedIDs_` and `byID_`, so it is out of date after a change to
// either until this runs. Emptying the selection also asks for the automatic refresh.
void CleanupModel::updateSelection() {
    selection_ =
        cleanupSelection(std::vector<std::string>(selectedIDs_.begin(), selectedIDs_.end()), byID_);
    emit selectionChanged();
    if (selectedIDs_.empty())
        scheduleAutomaticRefresh();
}

void CleanupModel::setFiltered(std::shared_ptr<const std::vector<CleanupCandidate>> filtered) {
    filtered_ = std::move(filtered);
    emit filteredChanged();
}

void CleanupModel::setVisibleLimit(std::int64_t limit) {
    if (visibleLimit_ == limit)
        return;
    visibleLimit_ = limit;
    emit visibleLimitChanged();
}

// An unreachable library matters only when no root is set; with a root its own label is shown.
QString CleanupModel::scopeLabel() const {
    if (!rootPath_ && libraryUnreachable_)
        return cleanupText(workspaceText::kLibraryUnreachable);
    return cleanupScopeLabel(rootPath_, rootPaths_.size());
}

std::vector<std::string> CleanupModel::effectiveExcludedPaths() const {
    // Many processes run one program: each location once, since a scan compares every entry it
    // meets with every one of them.
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    // Keeps the first occurrence and the order: ten processes of one program give one entry.
    const auto add = [&](std::string path) {
        if (seen.insert(path).second)
            paths.push_back(std::move(path));
    };
    for (const std::string& path : excludedPaths_)
        add(path);
    // The returned list is a temporary that lives for the loop, so its strings can be moved out;
    // `excludedPaths_` above is kept and must be copied.
    for (std::string& path : runningExclusions_())
        add(std::move(path));
    return paths;
}

// None means the category has no summary, which differs from a summary of nothing.
std::optional<CleanupCategorySummary> CleanupModel::summary(CleanupCategory category) const {
    auto found = summaries_.find(category);
    if (found == summaries_.end())
        return std::nullopt;
    return found->second;
}

std::string CleanupModel::settingsPath() const {
    return paths::join(directory_, workspaceText::kSettingsFile);
}

// ---- Start-up ----------------------------------------------------------------------------

void CleanupModel::holdClosed(const QString& reason) {
    // While this is set load() returns without counting as loaded, so it can be called again after
    // release().
    heldClosed_ = true;
    heldReason_ = reason;
    setErrorMessage(reason);
}

void CleanupModel::release() {
    if (!std::exchange(heldClosed_, false))
        return;
    // Clears only the message that holdClosed put there; an error reported since then stays.
    // Loading is left to the caller.
    if (errorMessage_ == heldReason_)
        setErrorMessage(std::nullopt);
    heldReason_.reset();
}

QCoro::Task<> CleanupModel::load() {
    if (loaded_ || heldClosed_)
        co_return;
    // Set before the first await, so a second call made while the journal is being opened does not
    // open it twice.
    loaded_ = true;
    QPointer<CleanupModel> self(this);
    try {
        // Mode 0700 gives access to the owner alone. The directory has to exist before the journal
        // is opened in it.
        createDirectories(directory_, 0700);
        CleanupTrashService::Options options;
        options.mover = mover_;
        options.clock = serviceClock_;
        // The work takes copies of all it needs, as it runs on a worker and may outlive the model.
        // `opening` has a name because this awaitable refuses to be awaited as a temporary.
        auto opening = onBackground(
            *serviceExecutor_, BackgroundExecutor::Priority::userInitiated,
            [journal = paths::join(directory_, workspaceText::kJournalFile), metadata = metadata_,
             options] { return cleanupOpenService(journal, metadata, options); });
        // An error from opening the journal is thrown again here, on the main thread, and lands in
        // the handler below.
        OpenedCleanupService opened = co_await opening;
        if (!self)
            co_return;
        service_ = opened.service;
        if (opened.archived)
            setNotice(QString::fromUtf8(workspaceText::kHistoryArchived) +
                      QString::fromStdString(paths::lastComponent(*opened.archived)) +
                      QString::fromUtf8(workspaceText::kHistoryArchivedEnd));
        if (opened.damagedAs)
            setNotice(QString::fromUtf8(workspaceText::kHistoryDamaged) +
                      QString::fromStdString(*opened.damagedAs) +
                      QString::fromUtf8(workspaceText::kHistoryArchivedEnd));
        struct stat info {};
        std::optional<std::string> bookmark;
        if (::lstat(settingsPath().c_str(), &info) == 0) {
            // Assumed until the location is back in use: if reading, decoding or resolving throws,
            // the flag stays set and marks a file whose content was not taken over.
            unrestoredSettings_ = true;
            try {
                bookmark = decodeCleanupSettings(readOwnFile(settingsPath()));
            } catch (const DamagedFileError&) {
                // Kept aside; cleanup then follows the connected folders.
                const std::string keptAs = keepDamagedFileAside(settingsPath());
                // The damaged file is no longer at its place, so nothing is left to restore.
                unrestoredSettings_ = false;
                setNotice(QString::fromUtf8(workspaceText::kSettingsDamaged) +
                          QString::fromStdString(keptAs) + QStringLiteral("."));
            }
        }
        // Remembered here because the check of the saved location below may put another notice in
        // its place.
        keptAsideNotice_ = notice_;
        if (bookmark) {
            std::optional<FolderAccess::Resolved> resolved =
                folderAccess_->resolveBookmark(*bookmark);
            // Thrown into the handler below, which shows it as a failed restore. The service is
            // already open, so the history is still read.
            if (!resolved)
                throw std::runtime_error("The saved cleanup location could not be found.");
            const std::string location = paths::standardize(resolved->path);
            // An unreadable location still becomes the scope, marked unavailable, so the user's
            // choice is not lost while a drive is away.
            if (folderAccess_->startAccessing(location))
                scopedPath_ = location;
            setScope({location}, folderAccess_->isReadable(location));
            emit scopeChanged();
            unrestoredSettings_ = false;
            // A stale bookmark still led to the folder, so the location is saved again.
            if (resolved->stale)
                saveScope(location);
            if (!scopeAvailable_)
                setNotice(cleanupText(workspaceText::kSavedUnavailable));
        }
    } catch (const std::exception& error) {
        // The error may arrive after the await, when the model is already gone, so this comes
        // before any member is used.
        if (!self)
            co_return;
        // No service means the failure came before the settings were looked at. A file that exists
        // is then marked as not restored.
        if (!service_ && ::access(settingsPath().c_str(), F_OK) == 0)
            unrestoredSettings_ = true;
        setErrorMessage(cleanupText(workspaceText::kRestoreFailed) +
                        fileWorkFailureText(error, directory_));
    }
    if (!self)
        co_return;
    if (service_) {
        auto reading = onBackground(*serviceExecutor_, BackgroundExecutor::Priority::userInitiated,
                                    [service = service_] { return service->history(); });
        std::vector<CleanupReceipt> history = co_await reading;
        if (!self)
            co_return;
        receipts_ = std::move(history);
        emit receiptsChanged();
    }
    // Comes after the scope is restored, since it reads the volume of `rootPath_`. This and the
    // refresh also run when the restore failed.
    updateVolume();
    if (!automaticPaused_) {
        pendingAutomaticRefresh_ = true;
        scheduleAutomaticRefresh();
    }
}

void CleanupModel::updateVolume() {
    if (volumeTask_)
        volumeTask_->cancel();
    // Numbers each reading so that only the latest counts. If the scope changes while reading 5
    // runs, the next one is 6 and the result of 5 is dropped.
    const std::uint64_t generation = ++volumeGeneration_;
    TaskHandle handle;
    volumeTask_ = handle;
    // Without a chosen location the root file system is measured.
    runVolume(generation, handle, rootPath_.value_or("/"));
}

QCoro::Task<> CleanupModel::runVolume(std::uint64_t generation, TaskHandle handle,
                                      std::string target) {
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    auto reading = onBackground(*executor_, BackgroundExecutor::Priority::utility,
                                [read = readVolume_, target] { return read(target); });
    std::optional<CleanupVolume> volume;
    try {
        volume = co_await reading;
    } catch (const std::exception&) {
        // A failed reading is published as an unknown volume, so figures from an earlier location
        // do not stay on show.
        volume.reset();
    }
    // `self` is tested first, because the generation is a member.
    if (!self || volumeGeneration_ != generation || handle.isCancelled())
        co_return;
    volume_ = std::move(volume);
    // The matching generation shows that no newer reading has begun, so the handle dropped here is
    // this task's own.
    volumeTask_.reset();
    emit volumeChanged();
}

} // namespace tamrel

#include "moc_CleanupModel.cpp"
