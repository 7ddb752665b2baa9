// Indexing runs, their throttled progress, automatic rescans and the pause switch.

#include "common/Cancelled.h"
#include "common/Paths.h"
#include "index/IntelligenceError.h"
#include "model/AppModelPrivate.h"
#include "model/MainThread.h"
#include "model/ModelTexts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace tamrel {

namespace {

constexpr double kProgressInterval = 0.5;
constexpr double kLiveLibraryInterval = 3.0;

// The user's exclusion patterns, one per line. Every line ending separates: "\r\n", "\n" and a
// lone "\r" (a list pasted from another system still splits, so nothing the user excluded is
// indexed). Empty lines are dropped; the others stay exactly as written, blanks included.
std::vector<std::string> exclusionPatterns(const std::string& text) {
    std::vector<std::string> patterns;
    std::string current;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char character = text[index];
        if (character != '\n' && character != '\r') {
            current.push_back(character);
            continue;
        }
        if (character == '\r' && index + 1 < text.size() && text[index + 1] == '\n')
            ++index;
        if (!current.empty())
            patterns.push_back(std::move(current));
        current.clear();
    }
    if (!current.empty())
        patterns.push_back(std::move(current));
    return patterns;
}

// The latest progress report of one folder's scan, waiting for the main thread. The scanning
// thread never waits for the main thread: a report that arrives before the previous one was
// taken replaces it. The folder's last report ("Finished") is never replaced, because the run
// goes on to the next folder only after the main thread has taken it.
struct ProgressMailbox {
    std::mutex mutex;
    std::int64_t count = 0;
    std::string path;
    bool waiting = false;
};

// The connection line after a run with issues. A full disk or a damaged index stopped the run and
// is said as it is; an unavailable folder is named (its rows were kept, not its files unread);
// otherwise some files could not be read.
QString connectionIssueLine(const std::vector<std::string>& issues) {
    for (const char* stopping :
         {IntelligenceError::kDiskFullSentence, IntelligenceError::kDamagedSentence})
        if (std::find(issues.begin(), issues.end(), stopping) != issues.end())
            return QString::fromUtf8(stopping);
    std::vector<const std::string*> unavailable;
    for (const auto& issue : issues)
        if (issue.starts_with(texts::kUnavailableFolder) &&
            issue.ends_with(texts::kPreviousIndexRetained))
            unavailable.push_back(&issue);
    if (unavailable.empty())
        return qstr(texts::kConnectedWithIssues);
    QString line = QString::fromStdString(*unavailable.front());
    if (unavailable.size() > 1)
        line += qstr(texts::kMoreUnavailableLead) + QString::number(unavailable.size() - 1) +
                qstr(texts::kMoreUnavailableTail);
    if (unavailable.size() < issues.size())
        line += qstr(texts::kSomeFilesUnread);
    return line;
}

} // namespace

void AppModel::rescan(bool asked) {
    // A damaged index is not scanned: the user who asks is shown the damage again, with its
    // rebuild, and the rescans that follow changes on disk wait for the rebuild.
    if (folders_->canRebuildIndex()) {
        if (asked)
            remindOfDamagedIndex();
        return;
    }
    if (asked)
        askedScanWaiting_ = true;
    if (maintenanceCount_ > 0 || !store_)
        return;
    if (folders_->isIndexing()) {
        pendingRescan_ = true;
        return;
    }
    if (automaticRescanTask_) {
        automaticRescanTask_->cancel();
        automaticRescanTask_.reset();
    }
    pendingAutomaticRescan_ = false;
    lastScanStartedUptime_ = platform_.clock->uptime();
    folders_->setScanAsked(std::exchange(askedScanWaiting_, false));
    setIsPaused(false);
    setIsIndexing(true);
    setIndexedCount(0);
    setScanIssues({});
    pendingRescan_ = false;
    const std::uint64_t generation = ++scanGeneration_;
    const std::uint64_t library = libraryGeneration_;
    lastScanRefreshUptime_ = -std::numeric_limits<double>::infinity();
    lastProgressUptime_ = -std::numeric_limits<double>::infinity();
    lastScanFolderUptime_ = -std::numeric_limits<double>::infinity();

    const std::set<std::string> preferred(preferredScanRoots_.begin(), preferredScanRoots_.end());
    std::vector<std::string> folders;
    for (const auto& grant : folders_->roots())
        if (preferred.contains(grant.path))
            folders.push_back(grant.path);
    for (const auto& grant : folders_->roots())
        if (!preferred.contains(grant.path))
            folders.push_back(grant.path);
    preferredScanRoots_.clear();

    TaskHandle handle;
    indexTask_ = handle;
    indexRun(handle, std::move(folders), generation,
             exclusionPatterns(settings_->exclusions().toStdString()), settings_->developerMode(),
             library);
}

// One run: the folders strictly one after another, then the refresh and the closing lines. A
// run whose generation was superseded stops at its next test and writes nothing more.
QCoro::Task<> AppModel::indexRun(TaskHandle handleArgument,
                                 std::vector<std::string> foldersArgument, std::uint64_t generation,
                                 std::vector<std::string> exclusionsArgument, bool includeCode,
                                 std::uint64_t library) {
    const TaskHandle handle = handleArgument;
    FinishOnExit finishing(handle);
    const std::vector<std::string> folders = std::move(foldersArgument);
    const std::vector<std::string> exclusions = std::move(exclusionsArgument);
    const bool code = includeCode;
    QPointer<AppModel> self(this);
    const std::shared_ptr<IndexStore> store = store_;
    const std::stop_token stop = handle.token();
    const auto access = platform_.folderAccess;
    const FolderScan scanFolder = platform_.scanFolder;

    // Folders whose availability changed, published together: a run over thousands of folders
    // changes the folder list (and the sidebar drawn from it) once per half second at most, not
    // once per folder. Published at the latest when the run ends, however it ends.
    struct PendingAvailability {
        QPointer<AppModel> model;
        std::map<std::string, bool> changes;
        void publish() {
            if (!model || changes.empty())
                return;
            std::vector<FolderGrant> grants = model->folders_->roots();
            for (FolderGrant& grant : grants)
                if (auto change = changes.find(grant.path); change != changes.end())
                    grant.available = change->second;
            changes.clear();
            model->setRoots(std::move(grants));
            // A folder found again (its disk back, or one the start could not vouch for) is
            // watched from now on; one gone is no longer.
            model->updateMonitor();
        }
        ~PendingAvailability() { publish(); }
    } pending{self, {}};
    // A folder is skipped while an available connected folder encloses it: the enclosing
    // folder's scan covers its files, and scanning both would move their records from one root to
    // the other on every run.
    const auto isAvailable = [&](const FolderGrant& grant) {
        auto change = pending.changes.find(grant.path);
        return change != pending.changes.end() ? change->second : grant.available;
    };
    // Looks up each folder above `folder` rather than testing every connected folder: a run
    // over thousands of folders stays linear.
    const auto hasAvailableRootAbove = [&](const std::string& folder) {
        for (std::string above = folder; above != "/" && above != ".";) {
            above = paths::parent(above);
            if (const FolderGrant* grant = folders_->rootAt(above); grant && isAvailable(*grant))
                return true;
        }
        return false;
    };

    std::int64_t total = 0;
    for (const auto& folder : folders) {
        if (stop.stop_requested())
            break;
        if (hasAvailableRootAbove(folder))
            continue;
        const QString name = QString::fromStdString(paths::lastComponent(folder));
        // The folder being scanned shows at most every half second (a folder that takes longer
        // shows with its first progress report); with it, the availability changes so far.
        if (const double now = platform_.clock->uptime();
            now - lastScanFolderUptime_ >= kProgressInterval) {
            lastScanFolderUptime_ = now;
            pending.publish();
            showScanFolder(folder);
        }
        auto testing = onBackground(*platform_.executor, BackgroundExecutor::Priority::utility,
                                    [access, folder] { return access->isReadable(folder); });
        bool readable = false;
        try {
            readable = co_await testing;
        } catch (const std::exception&) {
            readable = false;
        }
        if (!self)
            co_return;
        if (stop.stop_requested())
            break;
        if (scanGeneration_ != generation)
            co_return;
        const FolderGrant* listed = folders_->rootAt(folder);
        // The list, and the sidebar drawn from it, changes only when the folder's state does: a
        // run over thousands of folders that are all there rebuilds nothing.
        if (listed && isAvailable(*listed) != readable)
            pending.changes[folder] = readable;
        if (!readable) {
            appendScanIssue(std::string(texts::kUnavailableFolder) + folder +
                            std::string(texts::kPreviousIndexRetained));
            continue;
        }
        const ScanProgress progress = progressReporter(total, generation, library, folder);
        try {
            auto scanning = onBackground(
                *platform_.executor, BackgroundExecutor::Priority::utility,
                [scanFolder, folder, store, exclusions, code, progress, stop] {
                    return scanFolder(folder, *store, exclusions, code, progress, stop);
                });
            const ScanReport report = co_await scanning;
            if (!self)
                co_return;
            total += report.indexed;
            for (const auto& error : report.errors)
                appendScanIssue(error);
            // The folder is there but its disk is not (an empty mount point): unavailable, as a
            // folder that is gone, with its files kept in the library.
            if (report.diskAbsent) {
                if (const FolderGrant* grant = folders_->rootAt(folder);
                    grant && isAvailable(*grant))
                    pending.changes[folder] = false;
                appendScanIssue(std::string(texts::kUnavailableFolder) + folder +
                                std::string(texts::kPreviousIndexRetained));
            }
            // A disk mounted inside the folder is away: said as a folder whose disk is away,
            // while the rest of the folder stays available.
            for (const std::string& part : report.absentMountPoints)
                appendScanIssue(std::string(texts::kUnavailableFolder) + part +
                                std::string(texts::kPreviousIndexRetained));
        } catch (const Cancelled&) {
            if (!self)
                co_return;
            break;
        } catch (const IntelligenceError& error) {
            if (!self)
                co_return;
            // A full disk or a damaged index fails every folder after this one the same way: the
            // run stops and says so once.
            if (error.kind() == IntelligenceError::Kind::diskFull) {
                appendScanIssue(error.what());
                break;
            }
            if (error.kind() == IntelligenceError::Kind::damaged) {
                appendScanIssue(error.what());
                showIndexError(error);
                break;
            }
            appendScanIssue(name.toStdString() + ": " + error.what());
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            appendScanIssue(name.toStdString() + ": " + error.what());
        }
    }

    if (!self || scanGeneration_ != generation)
        co_return;
    pending.publish();
    setActiveScanRootPath(std::nullopt);
    auto refreshing = refresh();
    co_await refreshing;
    if (!self || scanGeneration_ != generation)
        co_return;
    finishRun();
}

void AppModel::showScanFolder(const std::string& folder) {
    setActiveScanRootPath(QString::fromStdString(folder));
    setConnectionMessage(qstr(texts::kScanning) +
                         QString::fromStdString(paths::lastComponent(folder)) +
                         qstr(texts::kEllipsis));
}

// The closing lines of a run that is still current.
void AppModel::finishRun() {
    lastScanEndedUptime_ = platform_.clock->uptime();
    lastScanSeconds_ = lastScanEndedUptime_ - lastScanStartedUptime_;
    setIsIndexing(false);
    if (maintenanceCount_ > 0)
        return;
    const bool issues = !folders_->scanIssues().empty();
    if (folders_->isPaused()) {
        setStatusMessage(qstr(texts::kIndexingPausedStatus));
        setConnectionMessage(qstr(texts::kConnectedPaused));
    } else if (folders_->canRebuildIndex()) {
        // The library was emptied when the damage was found: no count would be true.
        const QString damaged = QString::fromUtf8(IntelligenceError::kDamagedSentence);
        setStatusMessage(damaged);
        setConnectionMessage(damaged);
    } else {
        QString status = QString::number(files_->size()) + qstr(texts::kFilesIndexedLocally);
        if (issues)
            status += qstr(texts::kSeparator) + QString::number(folders_->scanIssues().size()) +
                      qstr(texts::kScanIssues);
        setStatusMessage(status);
        const bool homeChecked = homeCheckGeneration_ == scanGeneration_;
        setConnectionMessage(issues        ? connectionIssueLine(folders_->scanIssues())
                             : homeChecked ? qstr(texts::kHomeUpToDate)
                                           : qstr(texts::kConnectedUpToDate));
    }
    homeCheckGeneration_.reset();
    // The closing line is the outcome of a scan the user started or paused; the rescans that
    // follow an action or a change on disk end quietly.
    if (folders_->scanAsked() || folders_->isPaused())
        emit folders_->outcomeTold(statusMessage());
    folders_->setScanAsked(false);
    persistPreferences();
    announceLibraryAccessChanged();
    announceLibraryFilesChanged();
    if (pendingRescan_ && !folders_->isPaused())
        rescan();
    else
        scheduleAutomaticRescan();
}

// The indexer's progress callback for one folder. It runs on the scanning thread and never
// blocks: it leaves the report in a mailbox and, unless a delivery is already on its way, posts
// one to the main thread, which publishes the latest report. `offset` is the number of files the
// run's earlier folders indexed.
ScanProgress AppModel::progressReporter(std::int64_t offset, std::uint64_t generation,
                                        std::uint64_t library, std::string folder) {
    auto mailbox = std::make_shared<ProgressMailbox>();
    auto self = std::make_shared<const QPointer<AppModel>>(this);
    return [mailbox, self, offset, generation, library, folder](std::int64_t count,
                                                                const std::string& path) {
        {
            std::lock_guard lock(mailbox->mutex);
            mailbox->count = count;
            mailbox->path = path;
            if (mailbox->waiting)
                return;
            mailbox->waiting = true;
        }
        postToMainThread([mailbox, self, offset, generation, library, folder] {
            std::int64_t latestCount = 0;
            std::string latestPath;
            {
                std::lock_guard lock(mailbox->mutex);
                latestCount = mailbox->count;
                latestPath = mailbox->path;
                mailbox->waiting = false;
            }
            if (*self)
                (*self)->publishScanProgress(latestCount + offset, std::move(latestPath),
                                             generation, library, folder);
        });
    };
}

// Publishes a progress report at most every half second of uptime (a folder's "Finished" always
// passes), and re-reads the live library at most every three seconds while the run lasts.
QCoro::Task<> AppModel::publishScanProgress(std::int64_t count, std::string pathArgument,
                                            std::uint64_t scan, std::uint64_t library,
                                            std::string folderArgument) {
    if (scanGeneration_ != scan || libraryGeneration_ != library || maintenanceCount_ > 0 ||
        folders_->isPaused() || !indexReadable())
        co_return;
    const std::string path = std::move(pathArgument);
    const std::string folder = std::move(folderArgument);
    const double now = platform_.clock->uptime();
    if (now - lastProgressUptime_ >= kProgressInterval || path == texts::kFinished) {
        lastProgressUptime_ = now;
        setIndexedCount(count);
        setStatusMessage(qstr(texts::kIndexingProgress) +
                         QString::fromStdString(paths::lastComponent(path)));
    }
    if (now - lastScanFolderUptime_ >= kProgressInterval) {
        lastScanFolderUptime_ = now;
        showScanFolder(folder);
    }
    if (now - lastScanRefreshUptime_ < kLiveLibraryInterval)
        co_return;
    lastScanRefreshUptime_ = now;
    const std::uint64_t readRevision = ++libraryReadRevision_;
    const std::vector<std::string> rootPaths = pathsOf(folders_->roots());
    const std::optional<TaskHandle> run = indexTask_;
    const std::stop_token stop = run ? run->token() : std::stop_token();
    QPointer<AppModel> self(this);
    auto current = [&] {
        return self && scanGeneration_ == scan && libraryGeneration_ == library &&
               maintenanceCount_ == 0;
    };
    try {
        auto revisionQuery = onReader([](IndexStore& store) { return store.changeRevision(); });
        const std::uint64_t revision = co_await revisionQuery;
        if (!self)
            co_return;
        const LibrarySnapshotKey key{revision, rootPaths, library};
        if (publishedLibraryKey_ && *publishedLibraryKey_ == key)
            co_return;
        auto preparing = prepareLibrary(*platform_.executor, reader_,
                                        previousSnapshotFor(rootPaths), rootPaths, stop);
        LibraryReadSnapshot snapshot = co_await preparing;
        if (!current() || libraryReadRevision_ != readRevision || folders_->isPaused() ||
            (run && run->isCancelled()))
            co_return;
        const bool differs = snapshot.files != files_ && !(*snapshot.files == *files_);
        if (differs)
            setFiles(snapshot.files);
        setLibrarySummary(snapshot.summary);
        if (snapshot.orphanRoots.empty() && snapshot.migrations.empty()) {
            publishedLibraryKey_ = key;
            // An equal list is not published; the next read then starts from the older one.
            if (snapshot.files == files_)
                rememberSnapshot(snapshot, rootPaths);
        } else {
            publishedLibraryKey_.reset();
        }
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        if (current())
            appendScanIssue(std::string(texts::kLiveLibraryFailed) + error.what());
    }
}

void AppModel::filesDidChange() {
    if (folders_->isPaused())
        return;
    announceLibraryFilesChanged();
    pendingAutomaticRescan_ = true;
    scheduleAutomaticRescan();
}

// At most one automatic rescan waits at a time, and a later report never moves it. It starts no
// later than the rescan interval after the last run started, and sooner after a short run: runs
// take at most a fifth of the time, so a change made just after a quick run (a file renamed right
// after it was made) shows as soon as a change after a quiet spell does.
void AppModel::scheduleAutomaticRescan() {
    if (!pendingAutomaticRescan_ || automaticRescanTask_ || folders_->isIndexing() ||
        folders_->isPaused() || maintenanceCount_ > 0)
        return;
    constexpr double kIdleRunLengths = 4;
    const double now = platform_.clock->uptime();
    double delay = automaticRescanInterval_ - (now - lastScanStartedUptime_);
    if (lastScanSeconds_)
        delay = std::min(delay, kIdleRunLengths * *lastScanSeconds_ - (now - lastScanEndedUptime_));
    if (!(delay > 0))
        delay = 0;
    TaskHandle handle;
    automaticRescanTask_ = handle;
    automaticRescanTask(handle, delay);
}

QCoro::Task<> AppModel::automaticRescanTask(TaskHandle handleArgument, double delay) {
    const TaskHandle handle = handleArgument;
    FinishOnExit finishing(handle);
    const double seconds = delay;
    QPointer<AppModel> self(this);
    const auto clock = platform_.clock;
    try {
        const std::stop_token stop = handle.token();
        auto sleeping = clock->sleep(seconds, stop);
        co_await sleeping;
    } catch (const Cancelled&) {
        co_return;
    }
    if (!self || handle.isCancelled())
        co_return;
    automaticRescanTask_.reset();
    if (pendingAutomaticRescan_ && !folders_->isPaused() && maintenanceCount_ == 0 &&
        !folders_->isIndexing())
        rescan();
}

void AppModel::pauseIndexing() {
    // A library not open here (another Tamrel holds the data folder) has no indexing to pause.
    if (refuseFolderChangesWhileNotLoaded() || maintenanceCount_ > 0)
        return;
    if (folders_->isPaused()) {
        setIsPaused(false);
        rescan(true);
        return;
    }
    setIsPaused(true);
    pendingRescan_ = false;
    askedScanWaiting_ = false;
    if (indexTask_)
        indexTask_->cancel();
    if (automaticRescanTask_) {
        automaticRescanTask_->cancel();
        automaticRescanTask_.reset();
    }
    pendingAutomaticRescan_ = false;
    setStatusMessage(qstr(texts::kPausingIndexing));
}

// Supersedes any run and indexes the folders just connected first, once the superseded run has
// wound down.
void AppModel::restartForConnectedFolders(const std::vector<std::string>& newPaths) {
    if (automaticRescanTask_) {
        automaticRescanTask_->cancel();
        automaticRescanTask_.reset();
    }
    pendingAutomaticRescan_ = false;
    const std::optional<TaskHandle> oldRun = indexTask_;
    if (oldRun)
        indexTask_->cancel();
    const std::uint64_t generation = ++scanGeneration_;
    preferredScanRoots_ = newPaths;
    setIsPaused(false);
    pendingRescan_ = false;
    // Connecting is the user's: the scan that follows, once the superseded run stopped, too.
    askedScanWaiting_ = true;
    folders_->setScanAsked(true);
    setIsIndexing(true);
    setActiveScanRootPath(
        newPaths.empty() ? std::nullopt : std::optional(QString::fromStdString(newPaths.front())));
    QStringList names;
    for (const auto& path : newPaths)
        names << QString::fromStdString(paths::lastComponent(path));
    const QString joined = names.join(QStringLiteral(", ")) + qstr(texts::kEllipsis);
    setConnectionMessage(qstr(texts::kConnecting) + joined);
    setStatusMessage(qstr(texts::kUpdatingFor) + joined);
    TaskHandle handle;
    indexTask_ = handle;
    restartTask(handle, oldRun, generation);
}

QCoro::Task<> AppModel::restartTask(TaskHandle handleArgument,
                                    std::optional<TaskHandle> oldRunArgument,
                                    std::uint64_t generation) {
    const TaskHandle handle = handleArgument;
    FinishOnExit finishing(handle);
    const std::optional<TaskHandle> oldRun = oldRunArgument;
    const std::uint64_t restart = generation;
    QPointer<AppModel> self(this);
    if (oldRun) {
        auto ending = oldRun->completion();
        co_await ending;
    }
    if (!self || scanGeneration_ != restart)
        co_return;
    indexTask_.reset();
    setIsIndexing(false);
    if (folders_->isPaused()) {
        setActiveScanRootPath(std::nullopt);
        setConnectionMessage(qstr(texts::kConnectedPaused));
        co_return;
    }
    rescan();
}

} // namespace tamrel
