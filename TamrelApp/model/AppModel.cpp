#include "model/AppModel.h"

#include "actions/FileActionService.h"
#include "common/AtomicFile.h"
#include "common/Cancelled.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "index/IntelligenceError.h"
#include "model/AppModelPrivate.h"
#include "model/MainThread.h"
#include "model/ModelTexts.h"
#include "model/Preferences.h"
#include "platform/DamagedFile.h"

#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tamrel {

namespace {

// The connected folders as resolved, and the folders whose access was started.
struct ResolvedFolders {
    std::vector<FolderGrant> grants;
    std::vector<std::optional<std::string>> scopedPaths; // per grant
};

// Resolves each grant's bookmark, holds access to its folder, renews stale bookmarks and tests
// availability: readable, and not the empty folder of a disk that is absent. A folder that cannot
// be resolved stays listed, unavailable. Runs off the main thread: thousands of folders, or one
// on a mount that does not answer, hold only this work.
ResolvedFolders resolveGrants(FolderAccess& access, const DiskAbsence& diskAbsence,
                              IndexStore* store, std::vector<FolderGrant> grants) {
    ResolvedFolders resolved;
    resolved.scopedPaths.resize(grants.size());
    for (std::size_t index = 0; index < grants.size(); ++index) {
        FolderGrant& grant = grants[index];
        if (!grant.bookmark) {
            grant.available = false;
            continue;
        }
        auto folder = access.resolveBookmark(*grant.bookmark);
        if (!folder) {
            grant.available = false;
            continue;
        }
        if (access.startAccessing(folder->path))
            resolved.scopedPaths[index] = folder->path;
        grant.path = paths::standardize(folder->path);
        if (folder->stale) {
            try {
                grant.bookmark = access.makeBookmark(folder->path);
            } catch (const std::exception&) {
                grant.available = false;
                continue;
            }
        }
        grant.available = access.isReadable(folder->path);
        if (grant.available && store) {
            try {
                grant.available = !diskAbsence(folder->path, *store);
            } catch (const std::exception&) {
                // What the index keeps could not be read: the scan will tell.
            }
        }
    }
    resolved.grants = std::move(grants);
    return resolved;
}

// Reads preferences.json: the defaults when there is no file, else the whole file decoded. A
// link, folder, pipe or oversized file in its place is damaged settings too.
Preferences readPreferences(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT)
        return Preferences{};
    std::string text;
    try {
        text = readOwnFile(path);
    } catch (const DamagedFileError& error) {
        throw SettingsFormatError(std::string(texts::kSettingsDamagedLead) + error.what());
    }
    return Preferences::decode(text);
}

// The first of the index's paths (the database, then its journals) that holds something other
// than a regular file.
std::optional<std::string> nonRegularIndexFile(const std::string& indexPath) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = indexPath + suffix;
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return path;
    }
    return std::nullopt;
}

} // namespace

AppModel::AppModel(AppPlatform platform, Options options, QObject* parent)
    : QObject(parent), platform_(platform.withDefaults()),
      librarySummary_(std::shared_ptr<const LibrarySummary>(&LibrarySummary::empty(),
                                                            [](const LibrarySummary*) {})),
      statusMessage_(qstr(texts::kInitialStatus)), modelStatus_(qstr(texts::kModelStatus)) {
    files_ = std::make_shared<const LibraryList>();
    folders_ =
        new AppFolders({.presentFolderPicker =
                            [this](std::optional<std::string> initialPath, bool connectingHome) {
                                presentFolderPicker(std::move(initialPath), connectingHome);
                            },
                        .addHomeFolder = [this] { addHomeFolder(); },
                        .requestInitialHomeAccess = [this] { requestInitialHomeAccess(); },
                        .rescan = [this] { rescan(true); },
                        .pauseIndexing = [this] { pauseIndexing(); },
                        .removeRoot = [this](const FolderGrant& grant) { removeRoot(grant); },
                        .rebuildIndex = [this] { rebuildIndex(); }},
                       this);
    settings_ = new AppSettings([this] { persistPreferences(); }, this);
    automaticallyScan_ = options.automaticallyScan;
    refusal_ = std::move(options.refusal);
    automaticRescanInterval_ =
        options.automaticRescanInterval >= 0 ? options.automaticRescanInterval : 0; // NaN too
    auto noticeWait = std::move(options.projectDeletionNoticeSleep);
    if (!noticeWait) {
        noticeWait = [clock = platform_.clock](std::stop_token stop) {
            return clock->sleep(6, std::move(stop));
        };
    }
    projects_ = new AppProjects({.changed = [this] { persistPreferences(); },
                                 .query = [this] { return query_; },
                                 .library = [this] { return files_; },
                                 .noticeWait = std::move(noticeWait)},
                                this);
    plans_ = new AppPlans(*this);
    downloads_ = new AppDownloads(*this, platform_.executor);
    dataDirectory_ = options.dataDirectory ? *options.dataDirectory : paths::dataDirectory();
    start();
}

AppModel::~AppModel() {
    stopForQuit();
    // A plan or an undo under way ends after the file it is moving, with its receipt saying so.
    plans_->stopFileWork();
}

void AppModel::takeDataFolder() {
    if (!refusal_)
        return;
    if (errorMessage_ == QString::fromStdString(*refusal_))
        setErrorMessage(std::nullopt);
    refusal_.reset();
    folders_->setDataFolderRefusal({});
    start();
}

void AppModel::stopForQuit() {
    // An index upgrade under way stops within moments, leaving the earlier index whole; a removal
    // or a reset stops between two batches; a library read or a search gives up.
    indexWorkStop_.request_stop();
    if (automaticRescanTask_)
        automaticRescanTask_->cancel();
    // A scan on a worker stops at its next file instead of holding the executor at shutdown.
    if (indexTask_)
        indexTask_->cancel();
    if (duplicateTask_)
        duplicateTask_->cancel();
}

// The start-up sequence: settings, index, action journal, then the connected folders. A failure
// to make the data directory, to read the settings or to open the index ends it with a message,
// and the model then stays unloaded (a damaged index may still be rebuilt). Damaged settings are
// kept aside and said in the alert; the library opens with the default settings and the folders
// the index holds.
void AppModel::start() {
    if (refusal_) {
        folders_->setDataFolderRefusal(QString::fromStdString(*refusal_));
        setErrorMessage(QString::fromStdString(*refusal_));
        return;
    }
    try {
        createDirectories(dataDirectory_, 0700, /*enforceMode=*/true);
        preferencesPath_ = paths::join(dataDirectory_, "preferences.json");
    } catch (const std::exception& error) {
        setErrorMessage(qstr(texts::kLibraryOpenFailed) + QString::fromUtf8(error.what()));
        return;
    }
    try {
        applyPreferences(readPreferences(*preferencesPath_));
    } catch (const SettingsFormatError& error) {
        try {
            const std::string keptAs = keepDamagedFileAside(*preferencesPath_);
            recoveringFolders_ = true;
            homeAccessOffered_ = true; // not a first launch: the folders come from the index
            setErrorMessage(QString::fromUtf8(error.what()) + qstr(texts::kSettingsKeptLead) +
                            QString::fromStdString(keptAs) + qstr(texts::kSettingsKeptEnd));
        } catch (const std::exception&) {
            setErrorMessage(qstr(texts::kLibraryOpenFailed) + QString::fromUtf8(error.what()));
            return;
        }
    } catch (const std::exception& error) {
        setErrorMessage(qstr(texts::kLibraryOpenFailed) + QString::fromUtf8(error.what()));
        return;
    }
    openLibrary();
}

void AppModel::openLibrary() {
    const std::string indexPath = paths::join(dataDirectory_, "index.sqlite");
    // Told at once from the file's header and schema; the upgrade itself rebuilds the index.
    if (IndexStore::needsUpgrade(indexPath) && !nonRegularIndexFile(indexPath)) {
        upgradeIndexTask(indexPath);
        return;
    }
    openCurrentIndex(indexPath);
}

void AppModel::openCurrentIndex(const std::string& indexPath) {
    if (!openIndex(indexPath))
        return;
    openActionJournal();
    finishOpening(automaticallyScan_ ? AfterResolving::readAndScan : AfterResolving::nothing);
}

QCoro::Task<> AppModel::upgradeIndexTask(std::string indexPathArgument) {
    const std::string indexPath = std::move(indexPathArgument);
    QPointer<AppModel> self(this);
    setStatusMessage(qstr(texts::kUpdatingIndex));
    folders_->setConnectionMessage(qstr(texts::kUpdatingIndex));
    std::exception_ptr failure;
    try {
        auto upgrading =
            onBackground(*platform_.executor, BackgroundExecutor::Priority::userInitiated,
                         [indexPath, stop = indexWorkStop_.get_token()] {
                             IndexStore::upgrade(indexPath, stop);
                         });
        co_await upgrading;
    } catch (const Cancelled&) {
        co_return; // Tamrel quits: the earlier index is left whole for the next start
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    folders_->setConnectionMessage(std::nullopt);
    setStatusMessage(QString());
    // A failed upgrade is said as an index that cannot be opened is, and not tried again here on
    // the main thread: the next start tries again, a damaged index offers its rebuild.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            showLibraryOpenFailure(error);
        }
        co_return;
    }
    openCurrentIndex(indexPath);
}

bool AppModel::openIndex(const std::string& indexPath) {
    try {
        // A link, folder or pipe where the index or one of its journals belongs is no index: it
        // is damaged, and the rebuild moves it aside as it is.
        if (const std::optional<std::string> intruder = nonRegularIndexFile(indexPath))
            throw IntelligenceError::damaged(*intruder + " is not a regular file.");
        store_ = std::make_shared<IndexStore>(indexPath);
        // Searches and library reads go through a read-only connection of their own, so they
        // never wait for the indexer's transactions; the writer serves when none can be opened.
        try {
            reader_ = std::make_shared<IndexStore>(indexPath, IndexStore::ReadOnly{});
        } catch (const std::exception&) {
            reader_ = store_;
        }
    } catch (const std::exception& error) {
        store_.reset();
        reader_.reset();
        showLibraryOpenFailure(error);
        return false;
    }
    return true;
}

void AppModel::showLibraryOpenFailure(const std::exception& error) {
    const auto* failure = dynamic_cast<const IntelligenceError*>(&error);
    if (failure != nullptr && failure->kind() == IntelligenceError::Kind::damaged) {
        // The sentence alone: it says what happened and what the rebuild does.
        showIndexError(error);
        return;
    }
    setErrorMessage(qstr(texts::kLibraryOpenFailed) + QString::fromUtf8(error.what()));
}

// The action journal serves only the activity history, so it never keeps the library closed: a
// damaged journal is kept aside and a new one started, and one that cannot be opened leaves
// plans without undo. Either way the activity page says so. A long journal takes a while to
// read, so the service is made at once and opens its journal on a worker; whatever needs it
// meanwhile waits for it there.
void AppModel::openActionJournal() {
    if (actionService_)
        return;
    actionService_ = std::make_shared<FileActionService>(
        FileActionService::Deferred{}, paths::join(dataDirectory_, "actions.json"),
        FileActionClock{}, FileActionJournalOptions{.keepDamagedAside = true});
    actionJournalTask(actionService_);
}

QCoro::Task<> AppModel::actionJournalTask(std::shared_ptr<FileActionService> serviceArgument) {
    const std::shared_ptr<FileActionService> service = std::move(serviceArgument);
    QPointer<AppModel> self(this);
    std::optional<std::vector<ActionReceipt>> history;
    std::uint64_t revision = 0;
    std::optional<FileActionJournalOpening> opening;
    std::optional<QString> failure;
    try {
        auto opened = onBackground(*platform_.executor, BackgroundExecutor::Priority::userInitiated,
                                   [service] {
                                       FileActionJournalOpening result = service->open();
                                       std::uint64_t read = 0;
                                       auto receipts = service->historySince(read);
                                       return std::make_tuple(result, read, std::move(receipts));
                                   });
        auto openedJournal = co_await opened;
        opening = std::move(std::get<0>(openedJournal));
        revision = std::get<1>(openedJournal);
        history = std::move(std::get<2>(openedJournal));
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || actionService_ != service)
        co_return;
    if (failure) {
        actionService_.reset();
        plans_->setJournalNotice(qstr(texts::kJournalUnavailable) + *failure);
        co_return;
    }
    if (opening->keptAsDamaged)
        plans_->setJournalNotice(qstr(texts::kJournalKeptLead) +
                                 QString::fromStdString(*opening->keptAsDamaged) +
                                 qstr(texts::kJournalKeptEnd));
    else if (opening->archivedAs)
        plans_->setJournalNotice(
            qstr(texts::kJournalArchivedLead) +
            QString::fromStdString(paths::lastComponent(*opening->archivedAs)) +
            qstr(texts::kJournalArchivedEnd));
    if (history) {
        actionsRevision_ = revision;
        plans_->setActions(std::move(*history));
    }
}

// Damaged settings lost the list of connected folders: the folders the index holds files of are
// connected again, so their files stay in the library and they go on being indexed.
void AppModel::recoverFoldersFromIndex() {
    std::vector<std::string> stored;
    try {
        stored = store_->storedRoots();
    } catch (const std::exception&) {
        return;
    }
    std::sort(stored.begin(), stored.end());
    std::vector<FolderGrant> grants;
    for (const std::string& path : stored) {
        if (path.empty() || path.front() != '/')
            continue;
        FolderGrant grant;
        grant.path = paths::standardize(path);
        if (isRefusedFolder(grant.path))
            continue;
        try {
            grant.bookmark = platform_.folderAccess->makeBookmark(grant.path);
        } catch (const std::exception&) {
            grant.bookmark.reset(); // a folder that is gone stays listed, unavailable
        }
        grants.push_back(std::move(grant));
    }
    setRoots(std::move(grants));
}

void AppModel::finishOpening(AfterResolving then) {
    if (recoveringFolders_) {
        recoveringFolders_ = false;
        recoverFoldersFromIndex();
    }
    loaded_ = true;
    folders_->setLibraryOpen(true);
    persistPreferences();

    // Reports arrive on the monitor's thread; they reach the model through the main event loop
    // and only while it still exists.
    if (platform_.makeFolderMonitor) {
        auto self = std::make_shared<const QPointer<AppModel>>(this);
        monitor_ = platform_.makeFolderMonitor([self] {
            postToMainThread([self] {
                if (*self)
                    (*self)->filesDidChange();
            });
        });
    }
    startUpTask(then);
}

void AppModel::applyPreferences(const Preferences& preferences) {
    // A settings file may name what the folder chooser never accepts: the root, a system folder,
    // an empty or a relative path. Such an entry is left out, as it would be refused when chosen.
    std::vector<FolderGrant> grants;
    grants.reserve(preferences.roots.size());
    for (const FolderGrant& saved : preferences.roots) {
        if (saved.path.empty() || saved.path.front() != '/')
            continue;
        FolderGrant grant = saved;
        grant.path = paths::standardize(grant.path);
        if (!isRefusedFolder(grant.path))
            grants.push_back(std::move(grant));
    }
    setRoots(std::move(grants));
    projects_->load(preferences.spaces, preferences.searches, preferences.recentlyDeletedSpace);
    settings_->setExclusions(QString::fromStdString(preferences.exclusions));
    settings_->setAppearance(QString::fromStdString(preferences.appearance));
    settings_->setDeveloperMode(preferences.developerMode);
    settings_->setShortcutChoice(QString::fromStdString(preferences.shortcutChoice));
    homeAccessOffered_ = preferences.homeAccessOffered.value_or(false);
    settings_->setThemeChoice(QString::fromStdString(preferences.themeChoice.value_or("minimal")));
}

// Writes preferences.json whole and atomically with mode 0600. Never writes before a successful
// start-up, so a settings file that could not be read is never replaced.
void AppModel::persistPreferences() {
    if (!loaded_ || !preferencesPath_)
        return;
    Preferences preferences;
    preferences.roots = folders_->roots();
    preferences.spaces = projects_->spaces();
    preferences.searches = projects_->savedSearches();
    preferences.exclusions = settings_->exclusions().toStdString();
    preferences.appearance = settings_->appearance().toStdString();
    preferences.developerMode = settings_->developerMode();
    preferences.shortcutChoice = settings_->shortcutChoice().toStdString();
    preferences.homeAccessOffered = homeAccessOffered_;
    preferences.themeChoice = settings_->themeChoice().toStdString();
    preferences.recentlyDeletedSpace = projects_->recentlyDeletedSpace();
    try {
        // The temporary file is made 0600 through its descriptor before it takes the name.
        writeFileAtomically(*preferencesPath_, preferences.encode(), 0600);
    } catch (const std::system_error& error) {
        // A full disk is said as such, once, whatever file met it first.
        const int code = error.code().value();
        if (code == ENOSPC || code == EDQUOT)
            setErrorMessage(qstr(IntelligenceError::kDiskFullSentence));
        else
            setErrorMessage(qstr(texts::kSettingsNotSaved) + QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
        setErrorMessage(qstr(texts::kSettingsNotSaved) + QString::fromUtf8(error.what()));
    }
}

// Watches the available connected folders while the model scans on its own.
void AppModel::updateMonitor() {
    if (!monitor_)
        return;
    if (!automaticallyScan_) {
        monitor_->stop();
        return;
    }
    std::vector<std::string> paths;
    for (const auto& grant : folders_->roots())
        if (grant.available)
            paths.push_back(grant.path);
    monitor_->start(paths);
}

// Resolves the connected folders and checks their availability off the main thread, so the
// window shows at once whatever their number; publishes them, saves the settings and watches the
// folders; then, as asked, reads the library once and indexes the folders unless paused.
QCoro::Task<> AppModel::startUpTask(AfterResolving then) {
    QPointer<AppModel> self(this);
    // A reset that a quit stopped is finished first, as it would have ended: nothing of the old
    // index is read, searched or scanned meanwhile.
    auto asking = resetWasStopped();
    if (co_await asking) {
        if (!self)
            co_return;
        auto resetting = resetIndex();
        co_await resetting;
    }
    if (!self || indexWorkStop_.stop_requested())
        co_return;
    const std::vector<FolderGrant> stored = folders_->roots();
    std::optional<ResolvedFolders> resolved;
    try {
        auto resolving =
            onBackground(*platform_.executor, BackgroundExecutor::Priority::userInitiated,
                         [access = platform_.folderAccess, absence = platform_.diskAbsence,
                          store = store_, grants = stored]() mutable {
                             return resolveGrants(*access, absence, store.get(), std::move(grants));
                         });
        resolved = co_await resolving;
    } catch (const std::exception&) {
        // The folders keep their stored availability.
    }
    if (!self)
        co_return;
    if (resolved) {
        // A folder connected or removed meanwhile keeps what it has; the others take what was
        // learned about them.
        // Matched by path, in one pass: thousands of folders must not be compared pairwise.
        std::unordered_map<std::string_view, std::size_t> storedAt;
        for (std::size_t index = 0; index < stored.size(); ++index)
            storedAt.emplace(stored[index].path, index);
        std::vector<FolderGrant> grants = folders_->roots();
        for (FolderGrant& grant : grants) {
            const auto found = storedAt.find(grant.path);
            if (found == storedAt.end() || !(stored[found->second] == grant))
                continue;
            const std::size_t index = found->second;
            grant = resolved->grants[index];
            if (resolved->scopedPaths[index])
                scopedPaths_.push_back(*resolved->scopedPaths[index]);
        }
        // A folder kept through a link resolves to the folder it points to, which may be
        // connected already: it is listed once, where it came first.
        std::unordered_set<std::string> listed;
        std::erase_if(grants,
                      [&](const FolderGrant& grant) { return !listed.insert(grant.path).second; });
        // What was learned (renewed bookmarks, availability) is saved.
        if (grants != folders_->roots()) {
            setRoots(std::move(grants));
            persistPreferences();
        }
    }
    updateMonitor();
    if (then == AfterResolving::nothing)
        co_return;
    if (then == AfterResolving::readAndScan) {
        auto reading = refresh();
        co_await reading;
        if (!self)
            co_return;
        if (folders_->isPaused() || folders_->roots().empty())
            co_return;
    }
    if (maintenanceCount_ == 0)
        rescan();
}

QCoro::Task<bool> AppModel::resetWasStopped() {
    if (!store_)
        co_return false;
    try {
        auto asking = onStore([](IndexStore& store) { return store.clearUnfinished(); });
        co_return co_await asking;
    } catch (const std::exception&) {
        co_return false; // the library's first read says what is wrong with the index
    }
}

std::vector<std::string> AppModel::authorizedPaths() const {
    std::vector<std::string> paths;
    for (const auto& grant : folders_->roots())
        if (grant.available)
            paths.push_back(grant.path);
    return paths;
}

void AppModel::dismissError() {
    setErrorMessage(std::exchange(reportAfterDamage_, std::nullopt));
}

} // namespace tamrel

#include "moc_AppModel.cpp"
