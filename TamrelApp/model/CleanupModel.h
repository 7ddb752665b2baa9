#pragma once

#include "cleanup/CleanupCandidate.h"
#include "cleanup/CleanupClock.h"
#include "cleanup/CleanupDiscoveryMetadata.h"
#include "cleanup/CleanupMover.h"
#include "cleanup/CleanupPlan.h"
#include "cleanup/CleanupProgress.h"
#include "cleanup/CleanupReceipt.h"
#include "cleanup/CleanupReport.h"
#include "model/BackgroundExecutor.h"
#include "model/CleanupOverview.h"
#include "model/CleanupVolume.h"
#include "model/CleanupWorkspaceRules.h"
#include "model/Clock.h"
#include "model/FolderAccess.h"
#include "model/FolderGrant.h"
#include "model/FolderPicker.h"
#include "model/TaskHandle.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamrel {

class CleanupTrashService;

// The cleanup workspace: which folders a cleanup covers (the library's connected folders, or one
// other location the user picked and that is remembered in `cleanup-settings.json`), bounded
// scans of them off the main thread, again by themselves when files change, the candidates with
// their totals, filter and selection, the one reviewed plan, and the move to the Trash inside the
// application model's maintenance window with the journal of receipts. A main-thread object
// beside the application model; the shell sets its hooks and hands it the connected folders.
// Background work holds no pointer to it: results come back through the event loop and are
// applied only while the generation they started with is current. A first scan of a scope shows
// what it has found while it runs (a refresh keeps the previous results until it ends); a scan
// that ends without a result takes those finds back.
class CleanupModel final : public CleanupOverview {
    Q_OBJECT

public:
    struct Environment {
        std::string dataDirectory;
        std::optional<std::string> home; // none: the user's home folder
        double minimumRefreshInterval = 60;
        CleanupMetadataSource metadata; // none: CleanupDiscoveryMetadata::read
        std::shared_ptr<Clock> clock;   // none: the system clock
        // Scans, filters and storage figures; none: a pool of the model's own.
        std::shared_ptr<BackgroundExecutor> executor;
        // The trash service's calls, one after another; none: one worker of the model's own.
        std::shared_ptr<BackgroundExecutor> serviceExecutor;
        std::shared_ptr<FolderAccess> folderAccess; // none: POSIX folder access
        std::shared_ptr<FolderPicker> folderPicker; // none: no other location can be chosen
        // Storage figures of the volume holding a path; none: no figures (the shell passes the
        // desktop's, readStorageVolume).
        CleanupVolumeReader readVolume;
        // Locations of running programs that cleanup leaves alone; none: those of the programs
        // this user runs now (runningProgramPaths) and their applications' folders.
        std::function<std::vector<std::string>()> runningExclusions;
        // Moves one item to the Trash; none: the desktop's Trash.
        CleanupMover mover;
        CleanupClock serviceClock;
    };

    explicit CleanupModel(Environment environment, QObject* parent = nullptr);
    ~CleanupModel() override;

    // ---- Hooks the shell sets ------------------------------------------------------------
    std::function<void()> onConnectComputer;
    std::function<QCoro::Task<>()> onBeforeTrash; // may throw: nothing is moved then
    std::function<QCoro::Task<>(std::vector<std::string>)> onAfterTrash;

    // ---- State ---------------------------------------------------------------------------
    const std::optional<CleanupReport>& report() const { return report_; }
    const std::optional<std::string>& rootPath() const { return rootPath_; }
    const std::vector<std::string>& rootPaths() const { return rootPaths_; }
    bool scopeAvailable() const { return scopeAvailable_; }
    // Folders are connected but none can be read: cleanup has no scope until one comes back.
    bool libraryUnreachable() const { return libraryUnreachable_; }
    bool usesLibraryAccess() const { return usesLibraryAccess_; }
    const std::optional<CleanupVolume>& volume() const { return volume_; }
    bool scanning() const { return isScanning_; }
    bool isPreparing() const { return isPreparing_; }
    bool isTrashing() const { return isTrashing_; }
    bool isSwitchingAccess() const { return isSwitchingAccess_; }
    bool isBusy() const { return isScanning_ || isPreparing_ || isTrashing_ || isSwitchingAccess_; }
    std::int64_t progressCount() const { return progressCount_; }
    std::int64_t progressBytes() const { return progressBytes_; }
    const std::string& progressPath() const { return progressPath_; }
    const std::vector<CleanupReceipt>& receipts() const { return receipts_; }
    const std::optional<QString>& notice() const { return notice_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::vector<CleanupCandidate>& candidates() const { return *candidates_; }
    const std::vector<CleanupCandidate>& filteredCandidates() const { return *filtered_; }
    const std::vector<CleanupCandidate>& selectedCandidates() const {
        return selection_.candidates;
    }
    std::int64_t selectedBytes() const { return selection_.bytes; }
    const std::map<CleanupCategory, CleanupCategorySummary>& categorySummaries() const {
        return summaries_;
    }
    std::optional<CleanupCategory> selectedCategory() const { return selectedCategory_; }
    const QString& searchText() const { return searchText_; }
    const std::set<std::string>& selectedIDs() const { return selectedIDs_; }
    const std::optional<CleanupPlan>& review() const { return review_; }
    std::int64_t visibleLimit() const { return visibleLimit_; }
    QString scopeLabel() const;
    const std::string& homePath() const { return home_; }
    bool hasService() const { return service_ != nullptr; }
    double minimumRefreshInterval() const { return minimumRefreshInterval_; }
    // The locations cleanup leaves alone now: Tamrel's own and those of running programs.
    std::vector<std::string> effectiveExcludedPaths() const;

    // ---- CleanupOverview -------------------------------------------------------------------
    std::optional<CleanupCategorySummary> summary(CleanupCategory category) const override;
    bool hasReport() const override { return report_.has_value(); }
    bool isScanning() const override { return isScanning_; }
    void selectCategory(std::optional<CleanupCategory> category) override;
    // The sidebar's "Clean up": every category.
    Q_INVOKABLE void showAllCategories() { selectCategory(std::nullopt); }

    // ---- Operations (main thread; failures become errorMessage or notice) ----------------
    // Opens the trash service, restores a saved location, reads the receipts, the storage
    // figures, and asks for a refresh. Only the first call does anything.
    QCoro::Task<> load();
    // While this Tamrel may not use its data folder (another Tamrel holds it), the workspace
    // stays closed and says `reason`: it opens no journal, reads no settings, and no location is
    // chosen, restored or forgotten.
    void holdClosed(const QString& reason);
    // The data folder is this Tamrel's now: the workspace may be loaded as at start.
    void release();
    // The library's connected folders, at start-up and whenever they change.
    void updateLibraryAccess(const std::vector<FolderGrant>& grants);
    // The scope button: scans the scope, or switches to the connected folders, or asks the shell
    // to connect the home folder.
    void scanMac();
    // "Other location": asks for one folder and makes it the scope.
    void chooseFolder();
    // Drops a custom location (the library's folders stay).
    QCoro::Task<> removeAccess();
    void startScan();
    void cancelScan();
    void requestAutomaticRefresh();
    // The connected folders' files changed (the folder monitor or the index reported it): a
    // refresh of a scope of connected folders comes soon after a short scan, as the index's
    // rescans do, and never later than an automatic refresh would.
    void connectedFilesChanged();
    void setSearchText(const QString& text);
    void setVisibleLimit(std::int64_t limit);
    void setSelected(const std::string& path, bool selected);
    void selectVisible();
    void clearSelection();
    void prepareReview();
    void cancelPreparation();
    // Tamrel quits: a move to the Trash under way ends after the item it is moving, and its
    // receipt says how far it got.
    void stopTrashing();
    // The review sheet went away without a confirmation.
    void dismissReview();
    // Moves the reviewed plan's items to the Trash when `planId` is still the pending review.
    QCoro::Task<> confirmReview(std::string planId);

signals:
    void scopeChanged();      // rootPath, rootPaths, scopeAvailable, usesLibraryAccess
    void activityChanged();   // the four busy flags
    void progressChanged();   // progressCount, progressBytes, progressPath
    void reportChanged();     // every assignment
    void volumeChanged();     // every assignment
    void receiptsChanged();   // every assignment
    void messagesChanged();   // notice, errorMessage
    void candidatesChanged(); // candidates and summaries, every installation
    void filteredChanged();
    void filterChanged(); // selectedCategory, searchText (every assignment)
    void visibleLimitChanged();
    void selectionChanged(); // every assignment of the selection
    void reviewChanged();

private:
    struct ProgressMailbox;

    void setNotice(std::optional<QString> notice);
    void setErrorMessage(std::optional<QString> message);
    void setReport(std::optional<CleanupReport> report);
    void setScope(std::vector<std::string> roots, bool available);
    void setActivity(bool& flag, bool value);
    void setProgress(std::int64_t count, std::int64_t bytes, std::string path);
    void setReview(std::optional<CleanupPlan> review);
    void setSelectedIDs(std::set<std::string> ids);
    void setFiltered(std::shared_ptr<const std::vector<CleanupCandidate>> filtered);
    void updateSelection();
    // `resetLimit` false: the list grew while the user reads it, its first page stays as long.
    void scheduleFilter(bool resetLimit = true);
    void apply(CleanupPresentation presentation);
    void install(CleanupPresentation presentation, bool resetLimit);
    // The candidates a running scan has found so far, shown until its result replaces them.
    void showFound(CleanupPresentation presentation, std::uint64_t generation);
    // Takes back what a scan that ended without a result showed.
    void dropFound();
    void clearPresentation();
    void updateVolume();
    void scheduleAutomaticRefresh();
    // Seconds until the automatic refresh asked for is due.
    double automaticRefreshDelay() const;
    void publish(const CleanupProgress& progress, std::uint64_t generation);
    void saveScope(const std::string& path);
    std::string settingsPath() const;
    void switchScope(std::vector<std::string> roots, bool shared,
                     std::optional<std::string> customScope, bool clearLegacy);

    QCoro::Task<> runScan(std::uint64_t generation, TaskHandle handle, bool streamFound);
    QCoro::Task<> finishStop(std::uint64_t generation, std::optional<TaskHandle> stopped);
    QCoro::Task<> waitForRefresh(TaskHandle handle, double seconds);
    QCoro::Task<> runFilter(std::uint64_t generation, TaskHandle handle,
                            std::shared_ptr<const std::vector<CleanupCandidate>> input,
                            std::optional<CleanupCategory> category, QString key);
    QCoro::Task<> runVolume(std::uint64_t generation, TaskHandle handle, std::string target);
    QCoro::Task<> runPreparation(std::uint64_t generation, TaskHandle handle,
                                 std::vector<CleanupCandidate> selected,
                                 std::vector<std::string> roots);
    QCoro::Task<> finishCancelledPreparation(std::uint64_t generation,
                                             std::optional<TaskHandle> cancelled);
    QCoro::Task<>
    runTransition(std::uint64_t generation, std::vector<std::optional<TaskHandle>> earlier,
                  std::optional<std::string> previousScope, std::vector<std::string> roots,
                  std::optional<std::string> customScope, bool clearLegacy, TaskHandle handle);
    QCoro::Task<> chooseFolderDone(std::optional<std::vector<std::string>> chosen);

    // Environment.
    std::string directory_;
    std::string home_;
    double minimumRefreshInterval_ = 60;
    CleanupMetadataSource metadata_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<BackgroundExecutor> executor_;
    std::shared_ptr<BackgroundExecutor> serviceExecutor_;
    std::shared_ptr<FolderAccess> folderAccess_;
    std::shared_ptr<FolderPicker> folderPicker_;
    CleanupVolumeReader readVolume_;
    std::function<std::vector<std::string>()> runningExclusions_;
    CleanupMover mover_;
    CleanupClock serviceClock_;
    std::vector<std::string> excludedPaths_;

    // Observed state.
    std::optional<CleanupReport> report_;
    std::optional<std::string> rootPath_;
    bool scopeAvailable_ = false;
    bool usesLibraryAccess_ = false;
    std::optional<CleanupVolume> volume_;
    bool isScanning_ = false;
    bool isPreparing_ = false;
    bool isTrashing_ = false;
    bool isSwitchingAccess_ = false;
    std::int64_t progressCount_ = 0;
    std::int64_t progressBytes_ = 0;
    std::string progressPath_;
    std::vector<CleanupReceipt> receipts_;
    std::optional<QString> notice_;
    // What start-up kept aside, said until the first scan after it has shown its results.
    std::optional<QString> keptAsideNotice_;
    std::optional<QString> errorMessage_;
    std::shared_ptr<const std::vector<CleanupCandidate>> candidates_;
    std::shared_ptr<const std::vector<CleanupCandidate>> filtered_;
    CleanupSelection selection_;
    std::map<CleanupCategory, CleanupCategorySummary> summaries_;
    std::optional<CleanupCategory> selectedCategory_;
    QString searchText_;
    std::set<std::string> selectedIDs_;
    std::optional<CleanupPlan> review_;
    std::int64_t visibleLimit_ = 100;

    // Plain state.
    std::shared_ptr<CleanupTrashService> service_;
    std::optional<TaskHandle> scanTask_;
    std::optional<TaskHandle> operationTask_;
    std::optional<TaskHandle> trashTask_;
    std::optional<TaskHandle> transitionTask_;
    std::optional<TaskHandle> automaticTask_;
    std::optional<TaskHandle> filterTask_;
    std::optional<TaskHandle> volumeTask_;
    bool panelOpen_ = false;
    std::function<void()> closePanel_; // closes the open location chooser
    std::uint64_t panelGeneration_ = 0;
    std::optional<std::string> scopedPath_;
    std::vector<std::string> rootPaths_;
    std::vector<std::string> libraryRoots_;
    bool receivedLibraryAccess_ = false;
    // Folders are connected, but none of them can be reached now (a disk away, say).
    bool libraryUnreachable_ = false;
    std::unordered_map<std::string, CleanupCandidate> byID_;
    std::uint64_t generation_ = 0;
    std::uint64_t filterGeneration_ = 0;
    std::uint64_t volumeGeneration_ = 0;
    bool loaded_ = false;
    bool heldClosed_ = false;
    std::optional<QString> heldReason_;
    bool pendingAutomaticRefresh_ = false;
    // The refresh asked for follows a change in the connected folders (connectedFilesChanged).
    bool pendingChangeRefresh_ = false;
    double automaticDue_ = 0; // the uptime the waiting automatic refresh is due at
    // The candidates are a running scan's finds so far, not a finished scan's result.
    bool showingFound_ = false;
    bool automaticPaused_ = false;
    // A settings file exists that start-up could not restore: it is kept until the user acts.
    bool unrestoredSettings_ = false;
    double lastScanStarted_ = -std::numeric_limits<double>::infinity();
    double lastScanEnded_ = -std::numeric_limits<double>::infinity();
    std::optional<double> lastScanSeconds_; // how long the last scan that ended took
    double lastProgress_ = -std::numeric_limits<double>::infinity();
    std::shared_ptr<ProgressMailbox> mailbox_;
};

} // namespace tamrel
