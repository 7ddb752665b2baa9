#include "model/CleanupModel.h"

#include "cleanup/CleanupActionError.h"
#include "cleanup/CleanupApplicationBundle.h"
#include "cleanup/CleanupJournal.h"
#include "cleanup/CleanupScanner.h"
#include "cleanup/CleanupTrashService.h"
#include "common/AtomicFile.h"
#include "common/Cancelled.h"
#include "common/Date.h"
#include "common/Paths.h"
#include "model/Background.h"
#include "model/MainThread.h"
#include "model/PosixFolderAccess.h"
#include "model/SystemClock.h"
#include "model/ThreadPoolExecutor.h"
#include "platform/DamagedFile.h"

#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_set>

namespace tamrel {

namespace workspaceText = cleanup_workspace_text;

namespace {

QString cleanupText(const char* sentence) {
    return QString::fromUtf8(sentence);
}

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// The trash service is called one call at a time, in the order the calls were made.
class CleanupServiceWorker final : public BackgroundExecutor {
public:
    CleanupServiceWorker() { pool_.setMaxThreadCount(1); }
    ~CleanupServiceWorker() override { pool_.waitForDone(); }
    void post(std::function<void()> work, Priority) override { pool_.start(std::move(work)); }

private:
    QThreadPool pool_;
};

std::string cleanupSymlinkTarget(const std::string& link) {
    char buffer[4096];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

// The AppImage a process was started from, as the AppImage runtime tells its program.
std::string cleanupAppImageOf(const std::string& processFolder) {
    std::ifstream environ(processFolder + "/environ", std::ios::binary);
    std::string entry;
    while (std::getline(environ, entry, '\0'))
        if (entry.starts_with("APPIMAGE=") && entry.size() > 9 && entry[9] == '/')
            return entry.substr(9);
    return {};
}

std::string cleanupStateHome(const std::string& home) {
    const char* value = std::getenv("XDG_STATE_HOME");
    if (value && value[0] == '/')
        return value;
    return paths::join(home, ".local/state");
}

// For every process of this user: its program (or its AppImage), and the cache and state folders
// named after the application's identifier.
std::vector<std::string> cleanupRunningProgramPaths(const std::string& home) {
    std::vector<std::string> paths;
    DIR* folder = ::opendir("/proc");
    if (!folder)
        return paths;
    const uid_t user = ::getuid();
    const std::string cacheHome = paths::xdgCacheHome();
    const std::string stateHome = cleanupStateHome(home);
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        const std::string process = "/proc/" + name;
        struct stat info {};
        if (::stat(process.c_str(), &info) != 0 || info.st_uid != user)
            continue;
        std::string program = cleanupAppImageOf(process);
        if (program.empty())
            program = cleanupSymlinkTarget(process + "/exe");
        if (program.empty() || program.front() != '/')
            continue;
        paths.push_back(program);
        std::optional<std::string> identifier =
            CleanupApplicationBundle::applicationIdentifier(program);
        if (!identifier)
            identifier = CleanupApplicationBundle::applicationIdentifier(paths::parent(program));
        if (identifier && !identifier->empty() && identifier->find('/') == std::string::npos) {
            paths.push_back(paths::join(cacheHome, *identifier));
            paths.push_back(paths::join(stateHome, *identifier));
        }
    }
    ::closedir(folder);
    return paths;
}

// The label of the file system that holds `path`, from the by-label links of the devices.
QString cleanupVolumeLabel(const std::string& path) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0)
        return {};
    const std::string labels = "/dev/disk/by-label";
    DIR* folder = ::opendir(labels.c_str());
    if (!folder)
        return {};
    QString label;
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat device {};
        if (::stat((labels + "/" + name).c_str(), &device) == 0 && S_ISBLK(device.st_mode) &&
            device.st_rdev == target.st_dev) {
            // udev escapes unusual characters as \xNN.
            QString decoded = QString::fromStdString(name);
            decoded.replace(QStringLiteral("\\x20"), QStringLiteral(" "));
            label = decoded;
            break;
        }
    }
    ::closedir(folder);
    return label;
}

std::optional<CleanupVolume> cleanupReadVolume(const std::string& path) {
    struct statvfs figures {};
    if (::statvfs(path.c_str(), &figures) != 0)
        return std::nullopt;
    CleanupVolume volume;
    const auto unit = static_cast<std::int64_t>(figures.f_frsize);
    volume.total = static_cast<std::int64_t>(figures.f_blocks) * unit;
    volume.available = static_cast<std::int64_t>(figures.f_bavail) * unit;
    volume.name = cleanupVolumeLabel(path);
    if (volume.name.isEmpty())
        volume.name = QStringLiteral("Storage");
    return volume;
}

std::string cleanupOwnProgram() {
    return cleanupSymlinkTarget("/proc/self/exe");
}

// Opens the trash service on the journal; a journal over its size limit is kept aside under a
// dated name and a new one started, so cleanup is never locked out. Returns the archive's path.
// A journal whose contents cannot be read is kept aside under its damaged name the same way.
struct OpenedCleanupService {
    std::shared_ptr<CleanupTrashService> service;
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
        opened.damagedAs = keepDamagedFileAside(journal);
        opened.service = std::make_shared<CleanupTrashService>(journal, metadata, options);
        return opened;
    } catch (const CleanupActionError&) {
        struct stat info {};
        if (::lstat(journal.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            static_cast<std::uint64_t>(info.st_size) <= CleanupJournal::maximumSize)
            throw;
    }
    opened.archived = CleanupJournal(journal).archive(options.clock.now());
    opened.service = std::make_shared<CleanupTrashService>(journal, metadata, options);
    return opened;
}

bool cleanupHistoryFull(const std::exception& error) {
    return std::string_view(error.what()).find(cleanup_text::historyFull) != std::string_view::npos;
}

} // namespace

// Progress from the scan's thread: the latest value waits here, with at most one delivery queued
// to the main thread, so a busy main thread never piles up deliveries and the scan never waits.
// The last value that ended a folder is kept apart so it is always shown.
// The candidates found so far travel the same way: the scan builds a new list only when the
// main thread has taken the previous one and its pace allows, so a long scan sends a bounded
// number of lists however many candidates it meets.
struct CleanupModel::ProgressMailbox {
    std::mutex mutex;
    std::optional<CleanupProgress> latest;
    std::optional<CleanupProgress> finished;
    std::optional<CleanupPresentation> found;
    bool queued = false;
};

namespace {

// Seconds between two lists of the candidates a running scan has found: the first soon, then
// further apart (each list copies up to 20,000 candidates, which a long scan should not repeat
// twice a second), and never closer than ten times what the last one took to build.
constexpr double kCleanupFoundInterval = 0.5;
constexpr double kCleanupFoundLongestInterval = 4;
constexpr double kCleanupFoundCostFactor = 10;
// Lists at least this long are freed on a background thread.
constexpr std::size_t kCleanupReleaseAside = 2'000;

} // namespace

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
    minimumRefreshInterval_ = std::isnan(interval) || interval < 0 ? 0 : interval;
    if (!metadata_)
        metadata_ = &CleanupDiscoveryMetadata::read;
    if (!clock_)
        clock_ = std::make_shared<SystemClock>();
    if (!executor_)
        executor_ = std::make_shared<ThreadPoolExecutor>();
    if (!serviceExecutor_)
        serviceExecutor_ = std::make_shared<CleanupServiceWorker>();
    if (!folderAccess_)
        folderAccess_ = std::make_shared<PosixFolderAccess>();
    if (!readVolume_)
        readVolume_ = &cleanupReadVolume;
    if (environment.home && !environment.home->empty()) {
        home_ = paths::standardize(*environment.home);
    } else {
        std::optional<std::string> home = folderAccess_->homeDirectory();
        home_ = paths::standardize(home ? *home : paths::homeDirectory());
    }
    if (!runningExclusions_) {
        const std::string home = home_;
        runningExclusions_ = [home] { return cleanupRunningProgramPaths(home); };
    }
    excludedPaths_.push_back(directory_);
    if (std::string program = cleanupOwnProgram(); !program.empty())
        excludedPaths_.push_back(program);
    excludedPaths_.push_back(paths::join(paths::xdgCacheHome(), "Tamrel"));
}

CleanupModel::~CleanupModel() {
    for (std::optional<TaskHandle>* task :
         {&scanTask_, &operationTask_, &trashTask_, &transitionTask_, &automaticTask_, &filterTask_,
          &volumeTask_})
        if (*task)
            (*task)->cancel();
    if (scopedPath_)
        folderAccess_->stopAccessing(*scopedPath_);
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
    std::optional<std::string> first =
        roots.empty() ? std::nullopt : std::optional<std::string>(roots.front());
    const bool changed = rootPaths_ != roots || scopeAvailable_ != available;
    rootPaths_ = std::move(roots);
    rootPath_ = std::move(first);
    scopeAvailable_ = available;
    if (changed)
        emit scopeChanged();
}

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

QString CleanupModel::scopeLabel() const {
    return cleanupScopeLabel(rootPath_, rootPaths_.size());
}

std::vector<std::string> CleanupModel::effectiveExcludedPaths() const {
    // Many processes run one program: each location once, since a scan compares every entry it
    // meets with every one of them.
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    const auto add = [&](std::string path) {
        if (seen.insert(path).second)
            paths.push_back(std::move(path));
    };
    for (const std::string& path : excludedPaths_)
        add(path);
    for (std::string& path : runningExclusions_())
        add(std::move(path));
    return paths;
}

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

QCoro::Task<> CleanupModel::load() {
    if (loaded_)
        co_return;
    loaded_ = true;
    QPointer<CleanupModel> self(this);
    try {
        createDirectories(directory_, 0700);
        CleanupTrashService::Options options;
        options.mover = mover_;
        options.clock = serviceClock_;
        auto opening = onBackground(
            *serviceExecutor_, BackgroundExecutor::Priority::userInitiated,
            [journal = paths::join(directory_, workspaceText::kJournalFile), metadata = metadata_,
             options] { return cleanupOpenService(journal, metadata, options); });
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
            unrestoredSettings_ = true;
            try {
                bookmark = decodeCleanupSettings(readFile(settingsPath()));
            } catch (const DamagedFileError&) {
                // Kept aside; cleanup then follows the connected folders.
                const std::string keptAs = keepDamagedFileAside(settingsPath());
                unrestoredSettings_ = false;
                setNotice(QString::fromUtf8(workspaceText::kSettingsDamaged) +
                          QString::fromStdString(keptAs) + QStringLiteral("."));
            }
        }
        if (bookmark) {
            std::optional<FolderAccess::Resolved> resolved =
                folderAccess_->resolveBookmark(*bookmark);
            if (!resolved)
                throw std::runtime_error("The saved cleanup location could not be found.");
            const std::string location = paths::standardize(resolved->path);
            if (folderAccess_->startAccessing(location))
                scopedPath_ = location;
            setScope({location}, folderAccess_->isReadable(location));
            emit scopeChanged();
            unrestoredSettings_ = false;
            if (resolved->stale)
                saveScope(location);
            if (!scopeAvailable_)
                setNotice(cleanupText(workspaceText::kSavedUnavailable));
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        if (!service_ && ::access(settingsPath().c_str(), F_OK) == 0)
            unrestoredSettings_ = true;
        setErrorMessage(cleanupText(workspaceText::kRestoreFailed) + errorText(error));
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
    updateVolume();
    if (!automaticPaused_) {
        pendingAutomaticRefresh_ = true;
        scheduleAutomaticRefresh();
    }
}

void CleanupModel::updateVolume() {
    if (volumeTask_)
        volumeTask_->cancel();
    const std::uint64_t generation = ++volumeGeneration_;
    TaskHandle handle;
    volumeTask_ = handle;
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
        volume.reset();
    }
    if (!self || volumeGeneration_ != generation || handle.isCancelled())
        co_return;
    volume_ = std::move(volume);
    volumeTask_.reset();
    emit volumeChanged();
}

// ---- Scope --------------------------------------------------------------------------------

void CleanupModel::updateLibraryAccess(const std::vector<FolderGrant>& grants) {
    std::vector<std::string> roots = cleanupLibraryRoots(grants);
    if (!receivedLibraryAccess_) {
        receivedLibraryAccess_ = true;
        libraryRoots_ = roots;
        if (roots.empty() && !usesLibraryAccess_ && !rootPaths_.empty()) {
            if (!automaticPaused_) {
                pendingAutomaticRefresh_ = true;
                scheduleAutomaticRefresh();
            }
            return;
        }
    } else {
        if (roots == libraryRoots_)
            return;
        libraryRoots_ = roots;
    }
    // A settings file that start-up could not restore (its journal refused, its text unreadable)
    // still names the user's location: an empty library does not erase it.
    const bool clearLegacy = !(roots.empty() && unrestoredSettings_);
    const bool shared = !roots.empty();
    switchScope(std::move(roots), shared, std::nullopt, clearLegacy);
}

void CleanupModel::switchScope(std::vector<std::string> roots, bool shared,
                               std::optional<std::string> customScope, bool clearLegacy) {
    const std::uint64_t generation = ++generation_;
    std::vector<std::optional<TaskHandle>> earlier = {transitionTask_, scanTask_, operationTask_,
                                                      trashTask_};
    std::optional<std::string> previousScope = std::move(scopedPath_);
    scopedPath_.reset();
    for (std::optional<TaskHandle>& task :
         std::vector{scanTask_, operationTask_, trashTask_, transitionTask_})
        if (task)
            task->cancel();
    if (automaticTask_) {
        automaticTask_->cancel();
        automaticTask_.reset();
    }
    pendingAutomaticRefresh_ = false;
    automaticPaused_ = false;
    if (panelOpen_) {
        panelOpen_ = false;
        ++panelGeneration_;
    }
    setScope({}, false);
    if (usesLibraryAccess_ != shared) {
        usesLibraryAccess_ = shared;
        emit scopeChanged();
    }
    setActivity(isSwitchingAccess_, true);
    setReview(std::nullopt);
    clearPresentation();
    setReport(std::nullopt);
    TaskHandle handle;
    transitionTask_ = handle;
    runTransition(generation, std::move(earlier), std::move(previousScope), std::move(roots),
                  std::move(customScope), clearLegacy, handle);
}

QCoro::Task<> CleanupModel::runTransition(std::uint64_t generation,
                                          std::vector<std::optional<TaskHandle>> earlierArgument,
                                          std::optional<std::string> previousArgument,
                                          std::vector<std::string> rootsArgument,
                                          std::optional<std::string> customArgument,
                                          bool clearLegacy, TaskHandle handle) {
    const std::vector<std::optional<TaskHandle>> earlier = std::move(earlierArgument);
    const std::optional<std::string> previousScope = std::move(previousArgument);
    std::vector<std::string> roots = std::move(rootsArgument);
    const std::optional<std::string> customScope = std::move(customArgument);
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    const std::shared_ptr<FolderAccess> access = folderAccess_;
    for (const std::optional<TaskHandle>& task : earlier) {
        if (!task)
            continue;
        auto ending = task->completion();
        co_await ending;
    }
    if (previousScope)
        access->stopAccessing(*previousScope);
    if (!self || generation_ != generation || handle.isCancelled()) {
        if (customScope)
            access->stopAccessing(*customScope);
        co_return;
    }
    scanTask_.reset();
    operationTask_.reset();
    setActivity(isScanning_, false);
    setActivity(isPreparing_, false);
    if (clearLegacy) {
        if (::unlink(settingsPath().c_str()) != 0 && errno != ENOENT) {
            const std::error_code code(errno, std::generic_category());
            setActivity(isSwitchingAccess_, false);
            transitionTask_.reset();
            setErrorMessage(cleanupText(workspaceText::kReplaceFailed) +
                            QString::fromStdString(code.message()));
            co_return;
        }
        unrestoredSettings_ = false;
    }
    scopedPath_ = customScope;
    const bool available = !roots.empty();
    const bool empty = roots.empty();
    setScope(std::move(roots), available);
    setActivity(isSwitchingAccess_, false);
    transitionTask_.reset();
    lastScanStarted_ = -std::numeric_limits<double>::infinity();
    setErrorMessage(std::nullopt);
    setNotice(empty ? std::optional<QString>(cleanupText(workspaceText::kConnectComputer))
                    : std::nullopt);
    updateVolume();
    if (!automaticPaused_) {
        pendingAutomaticRefresh_ = true;
        scheduleAutomaticRefresh();
    }
}

void CleanupModel::scanMac() {
    if (isBusy())
        return;
    if (scopeAvailable_) {
        startScan();
    } else if (libraryRoots_.empty()) {
        if (onConnectComputer)
            onConnectComputer();
    } else {
        switchScope(libraryRoots_, true, std::nullopt, true);
    }
}

void CleanupModel::saveScope(const std::string& path) {
    const std::string bookmark = folderAccess_->makeBookmark(path);
    // Created with mode 0600 from the start: the temporary file never has wider permissions.
    writeFileAtomically(settingsPath(), encodeCleanupSettings(bookmark), 0600);
}

void CleanupModel::chooseFolder() {
    if (isBusy() || review_ || !folderPicker_ || panelOpen_)
        return;
    panelOpen_ = true;
    const std::uint64_t panel = ++panelGeneration_;
    QPointer<CleanupModel> self(this);
    folderPicker_->present(
        FolderPicker::Request{"Choose another cleanup location",
                              "Connected folders already update automatically. Choose another "
                              "location to inspect.",
                              "Connect this location", rootPath_.value_or(home_)},
        [self, panel](std::optional<std::vector<std::string>> chosen) {
            if (!self || !self->panelOpen_ || self->panelGeneration_ != panel)
                return;
            self->panelOpen_ = false;
            self->chooseFolderDone(std::move(chosen));
        });
}

QCoro::Task<> CleanupModel::chooseFolderDone(std::optional<std::vector<std::string>> chosen) {
    if (!chosen || chosen->empty()) {
        scheduleAutomaticRefresh();
        co_return;
    }
    const std::string location = paths::standardize(chosen->front());
    const bool accessing = folderAccess_->startAccessing(location);
    try {
        saveScope(location);
    } catch (const std::exception& error) {
        if (accessing)
            folderAccess_->stopAccessing(location);
        setErrorMessage(cleanupText(workspaceText::kConnectFailed) + errorText(error));
        co_return;
    }
    unrestoredSettings_ = false;
    switchScope({location}, false, accessing ? std::optional<std::string>(location) : std::nullopt,
                false);
}

QCoro::Task<> CleanupModel::removeAccess() {
    if (isTrashing_)
        co_return;
    if (usesLibraryAccess_) {
        setNotice(cleanupText(workspaceText::kUsesLibrary));
        co_return;
    }
    if (::unlink(settingsPath().c_str()) != 0 && errno != ENOENT) {
        const std::error_code code(errno, std::generic_category());
        setErrorMessage(cleanupText(workspaceText::kRemoveFailed) +
                        QString::fromStdString(code.message()));
        co_return;
    }
    unrestoredSettings_ = false;
    QPointer<CleanupModel> self(this);
    switchScope({}, false, std::nullopt, false);
    if (transitionTask_) {
        const TaskHandle transition = *transitionTask_;
        auto ending = transition.completion();
        co_await ending;
    }
    if (self)
        setNotice(cleanupText(workspaceText::kRemoved));
}

// ---- Scans --------------------------------------------------------------------------------

void CleanupModel::startScan() {
    if (!loaded_ || isBusy() || rootPaths_.empty() || !scopeAvailable_)
        return;
    const std::uint64_t generation = ++generation_;
    if (automaticTask_) {
        automaticTask_->cancel();
        automaticTask_.reset();
    }
    pendingAutomaticRefresh_ = false;
    automaticPaused_ = false;
    setActivity(isScanning_, true);
    setReview(std::nullopt);
    setSelectedIDs({});
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
    setProgress(0, 0, {});
    lastProgress_ = -std::numeric_limits<double>::infinity();
    lastScanStarted_ = clock_->uptime();
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->latest.reset();
        mailbox_->finished.reset();
        mailbox_->found.reset();
    }
    // With nothing shown yet, candidates appear as the scan finds them; a refresh keeps the
    // previous results in place until it ends.
    const bool streamFound = !report_ && candidates_->empty();
    TaskHandle handle;
    scanTask_ = handle;
    runScan(generation, handle, streamFound);
}

QCoro::Task<> CleanupModel::runScan(std::uint64_t generation, TaskHandle handle, bool streamFound) {
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    const std::vector<std::string> roots = rootPaths_;
    const std::string home = home_;
    const std::vector<std::string> excluded = effectiveExcludedPaths();
    const std::shared_ptr<ProgressMailbox> mailbox = mailbox_;
    const std::stop_token stop = handle.token();
    const auto deliver = [self, mailbox, generation] {
        std::optional<CleanupProgress> finished;
        std::optional<CleanupProgress> latest;
        std::optional<CleanupPresentation> found;
        {
            std::lock_guard lock(mailbox->mutex);
            finished = std::exchange(mailbox->finished, std::nullopt);
            latest = std::exchange(mailbox->latest, std::nullopt);
            found = std::exchange(mailbox->found, std::nullopt);
            mailbox->queued = false;
        }
        if (!self)
            return;
        if (finished)
            self->publish(*finished, generation);
        if (latest)
            self->publish(*latest, generation);
        if (found)
            self->showFound(std::move(*found), generation);
    };
    const auto progress = [mailbox, deliver](const CleanupProgress& value) {
        std::lock_guard lock(mailbox->mutex);
        if (value.path == workspaceText::kFinished) {
            mailbox->finished = value;
            mailbox->latest.reset();
        } else {
            mailbox->latest = value;
        }
        if (!mailbox->queued) {
            mailbox->queued = true;
            postToMainThread(deliver);
        }
    };
    CleanupScanFeed feed;
    if (streamFound) {
        // Used on the scan's thread only.
        struct Pace {
            double next = -std::numeric_limits<double>::infinity();
            double interval = kCleanupFoundInterval;
            double started = 0;
        };
        auto pace = std::make_shared<Pace>();
        feed.due = [mailbox, pace] {
            const double now = monotonicSeconds();
            if (now < pace->next)
                return false;
            std::lock_guard lock(mailbox->mutex);
            if (mailbox->found)
                return false;
            pace->started = now;
            return true;
        };
        feed.deliver = [mailbox, deliver, pace](std::vector<CleanupCandidate> list) {
            CleanupPresentation presentation = CleanupPresentation::build(std::move(list));
            const double now = monotonicSeconds();
            pace->next =
                now + std::max(pace->interval, kCleanupFoundCostFactor * (now - pace->started));
            pace->interval = std::min(pace->interval * 2, kCleanupFoundLongestInterval);
            std::lock_guard lock(mailbox->mutex);
            mailbox->found = std::move(presentation);
            if (!mailbox->queued) {
                mailbox->queued = true;
                postToMainThread(deliver);
            }
        };
    }
    auto scanning = onBackground(
        *executor_, BackgroundExecutor::Priority::utility,
        [roots, home, excluded, metadata = metadata_, progress, feed, stop] {
            const CleanupScanner scanner(metadata);
            const CleanupRootScan scanRoot =
                [&](const std::string& root,
                    const std::function<void(const CleanupProgress&)>& forward,
                    const CleanupFoundCandidates& found) {
                    return scanner.scan(root, home, excluded, CleanupScanner::kEntryLimit,
                                        CleanupScanner::kCandidateLimit, currentDate(), forward,
                                        stop, found);
                };
            return mergeCleanupScans(roots, scanRoot, progress, currentDate, stop, feed);
        });
    std::optional<CleanupScanOutput> output;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        output = co_await scanning;
    } catch (const Cancelled&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self || generation_ != generation)
        co_return;
    if (output && !handle.isCancelled()) {
        const std::int64_t files = output->report.scannedFiles;
        const std::int64_t bytes = output->report.scannedBytes;
        setReport(std::move(output->report));
        apply(std::move(output->presentation));
        setVisibleLimit(100);
        setProgress(files, bytes, progressPath_);
        setActivity(isScanning_, false);
        scanTask_.reset();
        updateVolume();
        scheduleAutomaticRefresh();
        co_return;
    }
    if (failure && !cancelled)
        setErrorMessage(failure);
    dropFound();
    setActivity(isScanning_, false);
    scanTask_.reset();
    scheduleAutomaticRefresh();
}

void CleanupModel::showFound(CleanupPresentation presentation, std::uint64_t generation) {
    if (generation != generation_ || !isScanning_)
        return;
    showingFound_ = true;
    install(std::move(presentation), false);
}

void CleanupModel::dropFound() {
    if (!showingFound_)
        return;
    showingFound_ = false;
    clearPresentation();
}

void CleanupModel::publish(const CleanupProgress& progress, std::uint64_t generation) {
    if (generation != generation_ || !isScanning_)
        return;
    const double now = clock_->uptime();
    if (now - lastProgress_ < 0.5 && progress.path != workspaceText::kFinished)
        return;
    lastProgress_ = now;
    setProgress(progress.count, progress.bytes, progress.path);
}

void CleanupModel::cancelScan() {
    if (!isScanning_)
        return;
    const std::uint64_t generation = ++generation_;
    if (scanTask_)
        scanTask_->cancel();
    if (automaticTask_) {
        automaticTask_->cancel();
        automaticTask_.reset();
    }
    pendingAutomaticRefresh_ = false;
    automaticPaused_ = true;
    setNotice(cleanupText(workspaceText::kStopping));
    finishStop(generation, scanTask_);
}

QCoro::Task<> CleanupModel::finishStop(std::uint64_t generation,
                                       std::optional<TaskHandle> stopped) {
    QPointer<CleanupModel> self(this);
    if (stopped) {
        const TaskHandle task = *stopped;
        auto ending = task.completion();
        co_await ending;
    }
    if (!self || generation_ != generation)
        co_return;
    dropFound();
    scanTask_.reset();
    setActivity(isScanning_, false);
    setNotice(
        cleanupText(report_ ? workspaceText::kCancelledLater : workspaceText::kCancelledFirst));
}

void CleanupModel::requestAutomaticRefresh() {
    if (automaticPaused_)
        return;
    pendingAutomaticRefresh_ = true;
    scheduleAutomaticRefresh();
}

void CleanupModel::scheduleAutomaticRefresh() {
    if (!loaded_ || !pendingAutomaticRefresh_ || !scopeAvailable_ || rootPaths_.empty() ||
        isBusy() || review_ || !selectedIDs_.empty() || panelOpen_ || automaticPaused_)
        return;
    const double remaining =
        std::max(0.0, minimumRefreshInterval_ - (clock_->uptime() - lastScanStarted_));
    if (remaining <= 0) {
        pendingAutomaticRefresh_ = false;
        startScan();
        return;
    }
    if (automaticTask_)
        return;
    TaskHandle handle;
    automaticTask_ = handle;
    waitForRefresh(handle, remaining);
}

QCoro::Task<> CleanupModel::waitForRefresh(TaskHandle handle, double seconds) {
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    const std::shared_ptr<Clock> clock = clock_;
    try {
        auto sleeping = clock->sleep(seconds, handle.token());
        co_await sleeping;
    } catch (const Cancelled&) {
        co_return;
    }
    if (!self || handle.isCancelled())
        co_return;
    automaticTask_.reset();
    scheduleAutomaticRefresh();
}

// ---- Presentation and filter ------------------------------------------------------------

void CleanupModel::apply(CleanupPresentation presentation) {
    showingFound_ = false;
    install(std::move(presentation), true);
}

void CleanupModel::install(CleanupPresentation presentation, bool resetLimit) {
    // A long list goes away off the main thread: freeing thousands of candidates would hold up
    // a frame each time a scan shows what it found.
    std::shared_ptr<const std::vector<CleanupCandidate>> previous = std::move(candidates_);
    std::unordered_map<std::string, CleanupCandidate> previousByID = std::move(byID_);
    candidates_ =
        std::make_shared<const std::vector<CleanupCandidate>>(std::move(presentation.candidates));
    byID_ = std::move(presentation.byID);
    summaries_ = std::move(presentation.summaries);

    emit candidatesChanged();
    emit overviewChanged();
    std::set<std::string> kept;
    for (const std::string& path : selectedIDs_) {
        auto found = byID_.find(path);
        if (found != byID_.end() && !found->second.reviewOnlyReason)
            kept.insert(path);
    }
    setSelectedIDs(std::move(kept));
    scheduleFilter(resetLimit);
    if (previousByID.size() >= kCleanupReleaseAside)
        executor_->post(
            [list = std::move(previous), map = std::move(previousByID)]() mutable {
                list.reset();
                map.clear();
            },
            BackgroundExecutor::Priority::utility);
}

void CleanupModel::clearPresentation() {
    showingFound_ = false;
    if (filterTask_) {
        filterTask_->cancel();
        filterTask_.reset();
    }
    ++filterGeneration_;
    candidates_ = std::make_shared<const std::vector<CleanupCandidate>>();
    byID_.clear();
    summaries_.clear();
    emit candidatesChanged();
    emit overviewChanged();
    setFiltered(candidates_);
    setSelectedIDs({});
}

void CleanupModel::selectCategory(std::optional<CleanupCategory> category) {
    selectedCategory_ = category;
    emit filterChanged();
    emit overviewChanged();
    scheduleFilter();
}

void CleanupModel::setSearchText(const QString& text) {
    searchText_ = text;
    emit filterChanged();
    scheduleFilter();
}

void CleanupModel::scheduleFilter(bool resetLimit) {
    if (filterTask_)
        filterTask_->cancel();
    const std::uint64_t generation = ++filterGeneration_;
    const QString key = cleanupSearchKey(searchText_);
    if (resetLimit)
        setVisibleLimit(100);
    if (!selectedCategory_ && key.isEmpty()) {
        filterTask_.reset();
        setFiltered(candidates_);
        return;
    }
    TaskHandle handle;
    filterTask_ = handle;
    runFilter(generation, handle, candidates_, selectedCategory_, key);
}

QCoro::Task<> CleanupModel::runFilter(std::uint64_t generation, TaskHandle handle,
                                      std::shared_ptr<const std::vector<CleanupCandidate>> input,
                                      std::optional<CleanupCategory> category, QString key) {
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    const std::stop_token stop = handle.token();
    auto filtering = onBackground(*executor_, BackgroundExecutor::Priority::utility,
                                  [input, category, key, stop] {
                                      return filterCleanupCandidates(*input, category, key, stop);
                                  });
    std::vector<CleanupCandidate> kept = co_await filtering;
    if (!self || filterGeneration_ != generation || handle.isCancelled())
        co_return;
    filterTask_.reset();
    setFiltered(std::make_shared<const std::vector<CleanupCandidate>>(std::move(kept)));
}

// ---- Selection and review -----------------------------------------------------------------

void CleanupModel::setSelected(const std::string& path, bool selected) {
    if (isBusy())
        return;
    auto found = byID_.find(path);
    if (found == byID_.end())
        return;
    if (found->second.reviewOnlyReason) {
        setNotice(QString::fromStdString(*found->second.reviewOnlyReason));
        return;
    }
    std::set<std::string> ids = selectedIDs_;
    if (selected) {
        if (ids.size() >= kCleanupSelectionLimit && !ids.contains(path)) {
            setErrorMessage(cleanupText(workspaceText::kSelectionLimit));
            return;
        }
        ids.insert(path);
    } else {
        ids.erase(path);
    }
    setSelectedIDs(std::move(ids));
}

void CleanupModel::selectVisible() {
    if (isBusy())
        return;
    std::set<std::string> ids = selectedIDs_;
    const std::size_t shown =
        std::min<std::size_t>(filtered_->size(), static_cast<std::size_t>(visibleLimit_));
    for (std::size_t index = 0; index < shown; ++index) {
        const CleanupCandidate& candidate = (*filtered_)[index];
        if (!candidate.reviewOnlyReason && ids.size() < kCleanupSelectionLimit)
            ids.insert(candidate.path);
    }
    setSelectedIDs(std::move(ids));
}

void CleanupModel::clearSelection() {
    setSelectedIDs({});
}

void CleanupModel::prepareReview() {
    if (isBusy() || !scopeAvailable_ || rootPaths_.empty() || selection_.candidates.empty())
        return;
    if (!service_) {
        setErrorMessage(cleanupText(workspaceText::kNoService));
        return;
    }
    setActivity(isPreparing_, true);
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
    TaskHandle handle;
    operationTask_ = handle;
    runPreparation(generation_, handle, selection_.candidates, rootPaths_);
}

QCoro::Task<> CleanupModel::runPreparation(std::uint64_t generation, TaskHandle handle,
                                           std::vector<CleanupCandidate> selectedArgument,
                                           std::vector<std::string> rootsArgument) {
    const std::vector<CleanupCandidate> selected = std::move(selectedArgument);
    const std::vector<std::string> roots = std::move(rootsArgument);
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    const std::stop_token stop = handle.token();
    auto preparing = onBackground(
        *serviceExecutor_, BackgroundExecutor::Priority::userInitiated,
        [service = service_, selected, roots, home = home_, excluded = effectiveExcludedPaths(),
         stop] { return service->prepare(selected, roots, home, excluded, stop); });
    std::optional<CleanupPlan> plan;
    std::optional<QString> failure;
    try {
        plan = co_await preparing;
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self || generation_ != generation)
        co_return;
    if (plan && !handle.isCancelled()) {
        setReview(std::move(plan));
    } else if (failure) {
        setErrorMessage(failure);
    }
    setActivity(isPreparing_, false);
    operationTask_.reset();
    scheduleAutomaticRefresh();
}

void CleanupModel::cancelPreparation() {
    if (!isPreparing_)
        return;
    const std::uint64_t generation = ++generation_;
    // The handle is passed on as it is (copying it into a local optional first makes GCC 12
    // at -O3 warn about a member it thinks may be unset).
    if (operationTask_)
        operationTask_->cancel();
    setReview(std::nullopt);
    finishCancelledPreparation(generation, operationTask_);
}

QCoro::Task<> CleanupModel::finishCancelledPreparation(std::uint64_t generation,
                                                       std::optional<TaskHandle> cancelled) {
    QPointer<CleanupModel> self(this);
    if (cancelled) {
        const TaskHandle task = *cancelled;
        auto ending = task.completion();
        co_await ending;
    }
    if (!self || generation_ != generation)
        co_return;
    operationTask_.reset();
    setActivity(isPreparing_, false);
    setNotice(cleanupText(workspaceText::kReviewCancelled));
    scheduleAutomaticRefresh();
}

void CleanupModel::dismissReview() {
    setReview(std::nullopt);
}

// ---- Confirmation -------------------------------------------------------------------------

QCoro::Task<> CleanupModel::confirmReview(std::string planIdArgument) {
    const std::string planId = std::move(planIdArgument);
    if (isBusy() || !scopeAvailable_ || rootPaths_.empty() || !service_ || !review_ ||
        review_->id != planId)
        co_return;
    QPointer<CleanupModel> self(this);
    const std::uint64_t generation = generation_;
    const CleanupPlan plan = *review_;
    const std::shared_ptr<CleanupTrashService> service = service_;
    const std::shared_ptr<BackgroundExecutor> serviceExecutor = serviceExecutor_;
    const std::function<QCoro::Task<>(std::vector<std::string>)> after = onAfterTrash;
    setActivity(isTrashing_, true);
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
    setReview(std::nullopt);

    bool began = true;
    if (onBeforeTrash) {
        const std::function<QCoro::Task<>()> before = onBeforeTrash;
        try {
            auto beginning = before();
            co_await beginning;
        } catch (const Cancelled&) {
            began = false;
        } catch (const std::exception& error) {
            began = false;
            if (self && generation_ == generation)
                setErrorMessage(errorText(error));
        }
        if (!self)
            co_return;
    }

    std::vector<std::string> moved;
    if (began) {
        // Whatever happens from here on, the maintenance window opened above is closed below.
        try {
            if (generation_ == generation && scopeAvailable_) {
                TaskHandle handle;
                trashTask_ = handle;
                FinishOnExit finish(handle);
                auto executing = onBackground(
                    *serviceExecutor, BackgroundExecutor::Priority::userInitiated,
                    [service, plan, roots = rootPaths_, home = home_,
                     excluded = effectiveExcludedPaths(), stop = handle.token()] {
                        return service->execute(plan, plan.id, roots, home, excluded, stop);
                    });
                std::optional<CleanupReceipt> receipt;
                bool historyFull = false;
                try {
                    receipt = co_await executing;
                } catch (const Cancelled&) {
                } catch (const std::exception& error) {
                    if (self && generation_ == generation) {
                        historyFull = cleanupHistoryFull(error);
                        setErrorMessage(errorText(error));
                    }
                }
                if (historyFull) {
                    // A full journal must not lock cleanup out: keep it aside under a dated name
                    // and start a new one; the user reviews again.
                    auto archiving =
                        onBackground(*serviceExecutor, BackgroundExecutor::Priority::userInitiated,
                                     [service] { return service->archiveHistory(); });
                    std::optional<std::string> archived = co_await archiving;
                    if (self)
                        setNotice(
                            QString::fromUtf8(workspaceText::kHistoryArchived) +
                            QString::fromStdString(paths::lastComponent(archived.value_or(""))) +
                            QString::fromUtf8(workspaceText::kHistoryArchivedEnd));
                }
                if (receipt) {
                    for (const CleanupActionEntry& entry : receipt->entries)
                        moved.push_back(entry.originalPath);
                    if (self && generation_ == generation) {
                        const std::set<std::string> gone(moved.begin(), moved.end());
                        auto rebuilding = onBackground(
                            *executor_, BackgroundExecutor::Priority::utility,
                            [input = candidates_, gone] {
                                std::vector<CleanupCandidate> remaining;
                                for (const CleanupCandidate& candidate : *input)
                                    if (!gone.contains(candidate.path))
                                        remaining.push_back(candidate);
                                return CleanupPresentation::build(std::move(remaining));
                            });
                        CleanupPresentation presentation = co_await rebuilding;
                        if (self && generation_ == generation) {
                            apply(std::move(presentation));
                            std::set<std::string> ids = selectedIDs_;
                            for (const std::string& path : gone)
                                ids.erase(path);
                            setSelectedIDs(std::move(ids));
                            setNotice(QString::number(moved.size()) +
                                      (moved.size() == 1 ? QStringLiteral(" item moved")
                                                         : QStringLiteral(" items moved")) +
                                      QStringLiteral(" to Trash. Space stays occupied until "
                                                     "Trash is emptied."));
                            setErrorMessage(receipt->error
                                                ? std::optional<QString>(
                                                      QString::fromStdString(*receipt->error))
                                                : std::nullopt);
                        }
                    }
                }
            }
        } catch (const std::exception& error) {
            if (self && generation_ == generation)
                setErrorMessage(errorText(error));
        }
        if (after) {
            auto finishing = after(moved);
            co_await finishing;
        }
        if (!self)
            co_return;
    }

    auto reading = onBackground(*serviceExecutor, BackgroundExecutor::Priority::userInitiated,
                                [service] { return service->history(); });
    std::vector<CleanupReceipt> history = co_await reading;
    if (!self)
        co_return;
    receipts_ = std::move(history);
    emit receiptsChanged();
    trashTask_.reset();
    setActivity(isTrashing_, false);
    updateVolume();
    scheduleAutomaticRefresh();
}

} // namespace tamrel

#include "moc_CleanupModel.cpp"
