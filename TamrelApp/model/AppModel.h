#pragma once

#include "actions/ActionPlan.h"
#include "actions/ActionReceipt.h"
#include "actions/FileOperation.h"
#include "index/FileKind.h"
#include "index/FileRecord.h"
#include "index/LibraryList.h"
#include "index/LibraryRecord.h"
#include "model/AppDownloads.h"
#include "model/AppFolders.h"
#include "model/AppPlans.h"
#include "model/AppPlatform.h"
#include "model/AppProjects.h"
#include "model/AppSection.h"
#include "model/AppSettings.h"
#include "model/Background.h"
#include "model/FileItem.h"
#include "model/FolderGrant.h"
#include "model/LibraryReadSnapshot.h"
#include "model/LibrarySummary.h"
#include "model/ProjectSpace.h"
#include "model/SavedSearch.h"
#include "model/TaskHandle.h"
#include "model/VaultImportedOriginal.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

class IndexStore;
class FileActionService;

// The coordinator of the application's state: it owns the index, its generations, the published
// library and search results, and the maintenance window that file operations hold, and
// publishes its features as objects of their own (folders and indexing, settings, projects,
// plans). Lives on the main thread; every asynchronous operation captures the generation
// counters it depends on and publishes only while they still hold, so a stale answer is
// dropped, never merged.
class AppModel final : public QObject {
    Q_OBJECT

    Q_PROPERTY(
        tamrel::appsection::AppSection section READ section WRITE setSection NOTIFY sectionChanged)
    // Record-valued state as QML values.
    Q_PROPERTY(QVariantMap librarySummary READ librarySummaryMap NOTIFY librarySummaryChanged)
    Q_PROPERTY(qint64 indexedTextCount READ indexedTextCount NOTIFY librarySummaryChanged)
    Q_PROPERTY(tamrel::FileItem selectedFile READ selectedFileItem WRITE setSelectedFileItem NOTIFY
                   selectedFileChanged)
    Q_PROPERTY(QStringList selectedIDs READ selectedIDList WRITE setSelectedIDList NOTIFY
                   selectedIDsChanged)
    Q_PROPERTY(
        QString libraryKind READ libraryKindName WRITE setLibraryKindName NOTIFY libraryKindChanged)
    Q_PROPERTY(quint64 filesRevision READ filesRevision NOTIFY filesRevisionChanged)
    Q_PROPERTY(quint64 resultsRevision READ resultsRevision NOTIFY resultsRevisionChanged)
    Q_PROPERTY(
        bool hasMoreSearchResults READ hasMoreSearchResults NOTIFY hasMoreSearchResultsChanged)
    Q_PROPERTY(bool isLoadingMoreSearchResults READ isLoadingMoreSearchResults NOTIFY
                   isLoadingMoreSearchResultsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(
        QString libraryPreset READ libraryPreset WRITE setLibraryPreset NOTIFY libraryPresetChanged)
    Q_PROPERTY(QString downloadSourceSelection READ downloadSourceSelection WRITE
                   setDownloadSourceSelection NOTIFY downloadSourceSelectionChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool showCommandPalette READ showCommandPalette WRITE setShowCommandPalette NOTIFY
                   showCommandPaletteChanged)
    Q_PROPERTY(bool isCopyingText READ isCopyingText NOTIFY isCopyingTextChanged)
    Q_PROPERTY(QString copyTextMessage READ copyTextMessageText NOTIFY copyTextMessageChanged)
    Q_PROPERTY(bool isFindingDuplicates READ isFindingDuplicates NOTIFY isFindingDuplicatesChanged)
    // The connected folders, their indexing and the scan's progress and notices.
    Q_PROPERTY(tamrel::AppFolders* folders READ folders CONSTANT)
    // The user's settings: exclusions, appearance, theme, developer mode and the hot key.
    Q_PROPERTY(tamrel::AppSettings* settings READ settings CONSTANT)
    // Projects and saved searches.
    Q_PROPERTY(tamrel::AppProjects* projects READ projects CONSTANT)
    // Reviewed file-action plans and their receipts.
    Q_PROPERTY(tamrel::AppPlans* plans READ plans CONSTANT)
    Q_PROPERTY(QString modelStatus READ modelStatus NOTIFY modelStatusChanged)
    Q_PROPERTY(QString dataDirectory READ dataDirectoryText CONSTANT)

public:
    struct Options {
        std::optional<std::string> dataDirectory; // none: the default data directory
        bool automaticallyScan = true;
        double automaticRescanInterval = 15;
        // The wait before the deleted-project notice hides itself; none: 6 s on the clock.
        std::function<QCoro::Task<>(std::stop_token)> projectDeletionNoticeSleep;
        // Why this process must not write the library (it could not lock the data folder): the
        // sentence is shown instead of opening it, and no cleanup may move files.
        std::optional<std::string> refusal;
    };

    // Opens the library in the data directory: settings, index and action journal. Never throws;
    // a failure shows "Could not open the local library: …" and leaves the model unloaded.
    AppModel(AppPlatform platform, Options options, QObject* parent = nullptr);
    ~AppModel() override;

    // Tamrel quits: work on the index under way (a scan, a folder's removal, a reset, the layout
    // upgrade, a library read, a search) stops between two batches, leaving the index
    // consistent, and none starts any more. What a removal had not reached is removed at the
    // next start. Also done when the model goes.
    void stopForQuit();

    // The data folder this model was refused came free (the Tamrel that held it has gone): the
    // library opens now as at start, and the refusal is no longer said.
    void takeDataFolder();

    // ---- Observable state ----------------------------------------------------------------
    AppSection section() const { return section_; }
    void setSection(AppSection section);
    // The published library: records without their text, in library order. Shared and immutable;
    // a refresh publishes a new list that shares the unchanged parts of the old one.
    const SharedLibrary& files() const { return files_; }
    const std::vector<LibraryRecord>& results() const { return *results_; }
    // The same list, shared: views keep it while they show it; a new page makes a new list.
    const SharedResults& sharedResults() const { return results_; }
    quint64 filesRevision() const { return filesRevision_; }
    quint64 resultsRevision() const { return resultsRevision_; }
    const std::shared_ptr<const LibrarySummary>& librarySummary() const { return librarySummary_; }
    bool hasMoreSearchResults() const { return hasMoreSearchResults_; }
    bool isLoadingMoreSearchResults() const { return isLoadingMoreSearchResults_; }
    QString query() const { return query_; }
    void setQuery(const QString& query);
    const std::optional<FileKind>& libraryKind() const { return libraryKind_; }
    void setLibraryKind(std::optional<FileKind> kind);
    QString libraryPreset() const { return libraryPreset_; }
    void setLibraryPreset(const QString& preset);
    QString downloadSourceSelection() const { return downloadSourceSelection_; }
    void setDownloadSourceSelection(const QString& selection);
    const std::optional<LibraryRecord>& selectedFile() const { return selectedFile_; }
    void setSelectedFile(std::optional<LibraryRecord> file);
    void setSelectedFile(const FileRecord& file);
    const std::set<std::string>& selectedIDs() const { return selectedIDs_; }
    void setSelectedIDs(std::set<std::string> ids);
    QString statusMessage() const { return statusMessage_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool showCommandPalette() const { return showCommandPalette_; }
    void setShowCommandPalette(bool show);
    bool isCopyingText() const { return isCopyingText_; }
    const std::optional<QString>& copyTextMessage() const { return copyTextMessage_; }
    const std::vector<std::vector<LibraryRecord>>& duplicates() const { return duplicates_; }
    bool isFindingDuplicates() const { return isFindingDuplicates_; }
    // The connected folders and their indexing.
    AppFolders* folders() const { return folders_; }
    // The user's settings; every change is written to the settings file.
    AppSettings* settings() const { return settings_; }
    // Projects and saved searches; every change is written to the settings file.
    AppProjects* projects() const { return projects_; }
    // Reviewed file-action plans, their confirmation, undo and receipts.
    AppPlans* plans() const { return plans_; }
    // The library's downloads grouped by origin, and the newest of them.
    AppDownloads* downloads() const { return downloads_; }
    QString modelStatus() const { return modelStatus_; }

    const std::string& dataDirectory() const { return dataDirectory_; }
    bool homeAccessOffered() const { return homeAccessOffered_; }
    bool isLoaded() const { return loaded_; }
    double automaticRescanInterval() const { return automaticRescanInterval_; }

    // Told the connected folders after they change, and that indexed files may have changed.
    // Assigned once by the shell; called synchronously on the main thread.
    std::function<void(const std::vector<FolderGrant>&)> onLibraryAccessChanged;
    std::function<void()> onLibraryFilesChanged;

    // ---- Library and search --------------------------------------------------------------
    // Brings the published library, the receipts, the selection and the search results into line
    // with the index. Never throws; failures show in errorMessage. `stop` cancels it silently.
    QCoro::Task<> refresh(std::stop_token stop = {});

    // Runs the library search for `query` and publishes its first 1,000 results. `stop` cancels
    // it silently.
    QCoro::Task<> search(std::stop_token stop = {});

    // Appends the next page of the published search, or searches afresh when `query` changed.
    QCoro::Task<> loadMoreSearchResults();

    // Up to `limit` (clamped to 1…100) matches under the available connected folders, without
    // publishing them. Empty while a maintenance window is open or when the library changed.
    // Throws the index's error; throws `Cancelled` when `stop` is triggered. `text` is read before
    // the first suspension, so a temporary may be passed.
    QCoro::Task<std::vector<LibraryRecord>> quickSearch(const QString& text, std::int64_t limit,
                                                        std::stop_token stop = {});

    // Copies the extracted text of the chosen records (as published in `files`) to the
    // clipboard in the background and reports the outcome in copyTextMessage for 5 seconds.
    void copyIndexedText(const std::vector<FileRecord>& chosen);
    void copyIndexedText(const std::vector<LibraryRecord>& chosen);

    // The extracted text of the indexed file at `path`, read from the index off the main thread;
    // nothing when the index holds no such file. Throws the index's error, and `Cancelled` when
    // `stop` is triggered.
    QCoro::Task<std::optional<std::string>> readText(const std::string& path,
                                                     std::stop_token stop = {});

    // Literal passages for `question` over the published library's texts, read through a cursor
    // in library order (memory stays bounded by one text). Exactly what the evidence retrieval
    // gives over the whole library. Throws the index's error, and `Cancelled` when `stop` is
    // triggered.
    QCoro::Task<std::vector<EvidenceCitation>> findEvidence(const QString& question,
                                                            std::stop_token stop = {});

    // The number of published files that have indexed text.
    std::int64_t indexedTextCount() const { return librarySummary_->textCount; }

    // ---- Folders and indexing ------------------------------------------------------------
    // The operations on the connected folders are the folders object's (`folders()`); the
    // model carries them out as the coordinator of the index.

    // A folder monitor report: something changed in the connected folders. Schedules one
    // automatic rescan, no sooner than the rescan interval after the last run started.
    void filesDidChange();
    // The connected folders that are available, in order: every plan is confined to them.
    std::vector<std::string> authorizedPaths() const;
    Q_INVOKABLE void dismissError();
    // What the desktop services report: a failure for the window's alert (a hot key in use), a
    // line for the status (folder changes no longer fully watched).
    // A report made while the damaged-index alert is up waits for its OK: the damage, and the
    // rebuild beside it, are what the user reads first.
    void reportError(const QString& message);
    // Whether the alert says the index is damaged: the rebuild is offered beside that sentence
    // alone, never beside another report.
    bool showsDamagedIndex() const;
    void reportStatus(const QString& message) { setStatusMessage(message); }

    // ---- Maintenance window --------------------------------------------------------------
    // Opens the window for a cleanup run once the running scan has stopped. Throws ActionError
    // while another file operation holds the window.
    QCoro::Task<> beginCleanupMaintenance();
    // Closes the cleanup's window (only one that its begin opened), drops the trashed paths from
    // the index and the selection, refreshes and resumes indexing. Never throws.
    QCoro::Task<> finishCleanupMaintenance(std::vector<std::string> removedPaths);
    // Empties the index and what the screens show, and leaves indexing paused. Never refused.
    // One that a quit stopped is finished at the next start, before the library is read.
    QCoro::Task<> resetIndex();
    // Whether a file operation holds the maintenance window.
    bool isMaintenanceWindowOpen() const { return maintenanceCount_ > 0; }

    // ---- Duplicates ----------------------------------------------------------------------
    // Groups the published library's files with identical contents into `duplicates`.
    Q_INVOKABLE void findDuplicates();

    // ---- Property adaptors for QML ---------------------------------------------------------
    QVariantMap librarySummaryMap() const;
    FileItem selectedFileItem() const;
    void setSelectedFileItem(const FileItem& item);
    QStringList selectedIDList() const;
    void setSelectedIDList(const QStringList& ids);
    QString libraryKindName() const;
    void setLibraryKindName(const QString& kind);
    QString errorMessageText() const { return errorMessage_.value_or(QString()); }
    QString copyTextMessageText() const { return copyTextMessage_.value_or(QString()); }
    QString dataDirectoryText() const { return QString::fromStdString(dataDirectory_); }

signals:
    // The connected folders changed (their paths), and indexed files may have changed; emitted
    // where onLibraryAccessChanged and onLibraryFilesChanged are called.
    void libraryAccessChanged(const QStringList& paths);
    void libraryFilesChanged();

    void sectionChanged();
    void filesChanged();
    void resultsChanged();
    void filesRevisionChanged();
    void resultsRevisionChanged();
    void librarySummaryChanged();
    void hasMoreSearchResultsChanged();
    void isLoadingMoreSearchResultsChanged();
    void queryChanged();
    void libraryKindChanged();
    void libraryPresetChanged();
    void downloadSourceSelectionChanged();
    void selectedFileChanged();
    void selectedIDsChanged();
    void statusMessageChanged();
    void errorMessageChanged();
    void showCommandPaletteChanged();
    void isCopyingTextChanged();
    void copyTextMessageChanged();
    void duplicatesChanged();
    void isFindingDuplicatesChanged();
    void modelStatusChanged();

private:
    friend class AppModelTestAccess;
    friend class AppPlans;

    // The identity of the last published library read.
    struct LibrarySnapshotKey {
        std::uint64_t revision = 0;
        std::vector<std::string> roots;
        std::uint64_t generation = 0;
        bool operator==(const LibrarySnapshotKey&) const = default;
    };

    // The folders object's operations, carried out here.
    void presentFolderPicker(std::optional<std::string> initialPath, bool connectingHome);
    void addHomeFolder();
    void requestInitialHomeAccess();
    // `asked`: the user started this scan (Rescan, Resume), not an action's or the folder
    // monitor's follow-up; only such a scan is told to a screen reader.
    void rescan(bool asked = false);
    void pauseIndexing();
    void removeRoot(const FolderGrant& grant);
    void rebuildIndex();

    void start();
    // Opens the index, its reader and the action journal, then finishes the start; the first
    // failure is shown and leaves the model unloaded. An index an earlier Tamrel wrote is first
    // brought up to date on a worker, with the user told, while every list says the library is
    // not there yet.
    void openLibrary();
    // Opens the index and its reader; false when it could not, with the failure shown.
    bool openIndex(const std::string& indexPath);
    // Opens the index (already in its current layout) and the action journal, then finishes
    // the start.
    void openCurrentIndex(const std::string& indexPath);
    // Says why the library could not be opened; a damaged index also offers its rebuild.
    void showLibraryOpenFailure(const std::exception& error);
    QCoro::Task<> upgradeIndexTask(std::string indexPath);
    // What the start-up does once the connected folders are resolved.
    enum class AfterResolving { nothing, readAndScan, scan };
    // The model loaded; the connected folders are then resolved in the background, the settings
    // saved and the folders watched, and `then` follows.
    void finishOpening(AfterResolving then);
    // Opens the file-action service on actions.json; never fails the start.
    void openActionJournal();
    QCoro::Task<> actionJournalTask(std::shared_ptr<FileActionService> service);
    void recoverFoldersFromIndex();
    // Shows an operation's failure in errorMessage; a damaged index also offers its rebuild.
    void showIndexError(const std::exception& error);
    void setIndexDamaged(bool damaged);
    // An index is open and not known to be damaged.
    bool indexReadable() const;
    // Shows the damaged-index sentence again, with its rebuild.
    void remindOfDamagedIndex();
    QCoro::Task<> rebuildIndexTask();
    // Closes the index's connections, moves its files aside and opens a new index in their
    // place. Returns the name the damaged index was given.
    std::string replaceDamagedIndex();
    void applyPreferences(const struct Preferences& preferences);
    void persistPreferences();
    void updateMonitor();
    QCoro::Task<> startUpTask(AfterResolving then);
    // Whether the index holds what a reset that a quit stopped left of it.
    QCoro::Task<bool> resetWasStopped();
    void invalidateLibraryReads();
    // Reads the library on a utility worker: only the rows changed since `previous` when it was
    // made for the same folders, else every row.
    static BackgroundWork<LibraryReadSnapshot>
    prepareLibrary(BackgroundExecutor& executor, std::shared_ptr<IndexStore> reader,
                   std::optional<LibraryReadSnapshot> previous, std::vector<std::string> rootPaths,
                   std::stop_token stop);
    std::optional<LibraryReadSnapshot>
    previousSnapshotFor(const std::vector<std::string>& roots) const;
    void rememberSnapshot(const LibraryReadSnapshot& snapshot, std::vector<std::string> roots);
    QCoro::Task<> copyIndexedTextTask(SharedLibrary library, std::set<std::string> chosenPaths,
                                      std::uint64_t generation, std::uint64_t libraryGeneration);
    void scheduleCopyNoticeDismissal(std::uint64_t generation);
    QCoro::Task<> copyNoticeDismissalTask(std::uint64_t generation);
    bool refuseFolderChangesWhileNotLoaded();
    QCoro::Task<> indexRun(TaskHandle handle, std::vector<std::string> folders,
                           std::uint64_t generation, std::vector<std::string> exclusions,
                           bool includeCode, std::uint64_t library);
    // Reports of the scan of `folder`, whose earlier folders indexed `offset` files.
    ScanProgress progressReporter(std::int64_t offset, std::uint64_t generation,
                                  std::uint64_t library, std::string folder);
    QCoro::Task<> publishScanProgress(std::int64_t count, std::string path, std::uint64_t scan,
                                      std::uint64_t library, std::string folder);
    // The folder being scanned, in activeScanRootPath and the connection line.
    void showScanFolder(const std::string& folder);
    void finishRun();
    void scheduleAutomaticRescan();
    QCoro::Task<> automaticRescanTask(TaskHandle handle, double delay);
    QCoro::Task<> restartTask(TaskHandle handle, std::optional<TaskHandle> oldRun,
                              std::uint64_t generation);
    // Opens a maintenance window at the call and completes once the run it cancelled has
    // stopped and been forgotten; false when the model went away meanwhile. The caller may change
    // state between the call and the co_await: the window is open already.
    QCoro::Task<bool> enterMaintenanceWindow(bool showsIndexing);
    std::optional<TaskHandle> openMaintenanceWindow(bool showsIndexing);
    void closeMaintenanceWindow(bool showsIndexing);
    QCoro::Task<> purgeFolderTask(QCoro::Task<bool> entering, std::string key);
    // Removes every row of `root` a batch at a time, each batch a piece of work of its own, so
    // a quit stops it between two batches and other work on the index goes on between them.
    // Throws Cancelled when Tamrel quits first, and the store's failure.
    QCoro::Task<> removeRootRows(std::string root);
    // Empties the index the same way, a batch at a time, then rebuilds its word indexes and
    // compacts it. A quit leaves the index marked, and the next start finishes the reset.
    QCoro::Task<> clearIndexRows();
    QCoro::Task<> duplicateRun(TaskHandle handle, SharedLibrary files, std::uint64_t generation,
                               std::uint64_t library);
    void grantFolders(const std::vector<std::string>& chosen);
    void restartForConnectedFolders(const std::vector<std::string>& newPaths);
    // Runs `work(store)` on a worker and resumes here with its value: onStore on the writing
    // connection, onReader on the read-only one.
    template <typename Work> auto onStore(Work work);
    template <typename Work> auto onReader(Work work);

    void setFiles(SharedLibrary files);
    // Shows an empty library: no files, results, summary or selection.
    void showEmptyLibrary();
    void setResults(std::vector<LibraryRecord> results);
    void appendResults(std::vector<LibraryRecord> page);
    void setLibrarySummary(std::shared_ptr<const LibrarySummary> summary);
    void setHasMoreSearchResults(bool value);
    void setIsLoadingMoreSearchResults(bool value);
    void setRoots(std::vector<FolderGrant> roots);
    void setIsIndexing(bool value);
    void setIsPaused(bool value);
    void setStatusMessage(const QString& message);
    void setActiveScanRootPath(std::optional<QString> path);
    void setConnectionMessage(std::optional<QString> message);
    void setErrorMessage(std::optional<QString> message);
    void setIsCopyingText(bool value);
    void setCopyTextMessage(std::optional<QString> message);
    void setDuplicates(std::vector<std::vector<LibraryRecord>> duplicates);
    void announceLibraryAccessChanged();
    void announceLibraryFilesChanged();
    void setIsFindingDuplicates(bool value);
    void setIndexedCount(qint64 count);
    void setScanIssues(std::vector<std::string> issues);
    void appendScanIssue(std::string issue);

    AppPlatform platform_;

    // Observable state, in the order the screens list it.
    AppSection section_ = AppSection::overview;
    SharedLibrary files_;
    SharedResults results_ = std::make_shared<const std::vector<LibraryRecord>>();
    quint64 filesRevision_ = 0;
    quint64 resultsRevision_ = 0;
    std::shared_ptr<const LibrarySummary> librarySummary_;
    bool hasMoreSearchResults_ = false;
    bool isLoadingMoreSearchResults_ = false;
    QString query_;
    std::optional<FileKind> libraryKind_;
    QString libraryPreset_ = QStringLiteral("all");
    QString downloadSourceSelection_ = QStringLiteral("all");
    std::optional<LibraryRecord> selectedFile_;
    std::set<std::string> selectedIDs_;
    QString statusMessage_;
    std::optional<QString> errorMessage_;
    std::optional<QString> reportAfterDamage_;
    bool showCommandPalette_ = false;
    bool isCopyingText_ = false;
    std::optional<QString> copyTextMessage_;
    std::uint64_t copyTextGeneration_ = 0;
    std::vector<std::vector<LibraryRecord>> duplicates_;
    bool isFindingDuplicates_ = false;
    AppFolders* folders_ = nullptr;     // a child of the model
    AppSettings* settings_ = nullptr;   // a child of the model
    AppProjects* projects_ = nullptr;   // a child of the model
    AppPlans* plans_ = nullptr;         // a child of the model
    AppDownloads* downloads_ = nullptr; // a child of the model
    QString modelStatus_;

    // Plain state.
    std::shared_ptr<IndexStore> store_;
    std::shared_ptr<IndexStore> reader_; // the read-only connection; the writer if none opened
    // The last published read, kept for the next one to fetch only the rows changed since.
    std::optional<LibraryReadSnapshot> publishedSnapshot_;
    std::vector<std::string> publishedSnapshotRoots_;
    std::shared_ptr<FileActionService> actionService_;
    std::uint64_t actionsRevision_ = 0; // of the receipts last published
    std::optional<TaskHandle> indexTask_;
    std::uint64_t searchGeneration_ = 0;
    std::optional<QString> activeSearchText_;
    std::optional<SearchQuery> activeSearchQuery_;
    std::int64_t nextSearchOffset_ = 0;
    std::uint64_t libraryGeneration_ = 0;
    std::uint64_t duplicateGeneration_ = 0;
    std::int64_t maintenanceCount_ = 0;
    // Open windows that show indexing (a disconnection, a reset), and open cleanup windows.
    std::int64_t indexingWindows_ = 0;
    std::int64_t cleanupWindows_ = 0;
    std::optional<TaskHandle> duplicateTask_;
    std::uint64_t scanGeneration_ = 0;
    // The run that checks the home folder after an offer to connect it again, which ends by
    // saying so: a small home folder is checked before the scan's own lines can be read.
    std::optional<std::uint64_t> homeCheckGeneration_;
    bool pendingRescan_ = false;
    bool askedScanWaiting_ = false; // the next run to start is one the user asked for
    std::optional<TaskHandle> automaticRescanTask_;
    bool pendingAutomaticRescan_ = false;
    double lastScanStartedUptime_ = -std::numeric_limits<double>::infinity();
    // When the last run that went to its end ended, and how long it took.
    double lastScanEndedUptime_ = -std::numeric_limits<double>::infinity();
    std::optional<double> lastScanSeconds_;
    std::optional<LibrarySnapshotKey> publishedLibraryKey_;
    std::vector<std::string> preferredScanRoots_;
    double lastScanRefreshUptime_ = -std::numeric_limits<double>::infinity();
    double lastProgressUptime_ = -std::numeric_limits<double>::infinity();
    double lastScanFolderUptime_ = -std::numeric_limits<double>::infinity();
    std::uint64_t libraryReadRevision_ = 0;
    bool homeAccessOffered_ = false;
    bool isPresentingFolderPicker_ = false;
    std::vector<std::string> scopedPaths_;
    std::unique_ptr<FolderMonitor> monitor_;
    std::optional<std::string> preferencesPath_;
    bool loaded_ = false;
    bool recoveringFolders_ = false; // the settings were damaged: folders come from the index
    bool rebuildingIndex_ = false;
    // Stops long work on the index when Tamrel quits: an upgrade (the earlier index stays
    // whole), a removal or a reset (between two batches), a library read or a search.
    std::stop_source indexWorkStop_;
    std::string dataDirectory_;
    bool automaticallyScan_ = true;
    std::optional<std::string> refusal_;
    double automaticRescanInterval_ = 0;
};

// The folders object of `model`; none without a model (a view before its model is set).
inline AppFolders* foldersOf(const AppModel* model) {
    return model ? model->folders() : nullptr;
}

} // namespace tamrel
