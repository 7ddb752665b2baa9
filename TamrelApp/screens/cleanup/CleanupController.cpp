/*
 * Stands between the cleanup page and its workspace. User actions are passed to the workspace,
 * whose signals lead back to refresh(); that derives each section's state again, compares it with
 * the stored copy and signals the sections that differ. The row lists are read through connections
 * of their own. A few members carry memory from one signal to the next: whether the user asked for
 * a scan, whether a location is being chosen, and where a cleanup run began, which finishTrash()
 * uses to place the user afterwards.
 */
#include "screens/cleanup/CleanupController.h"

#include "common/Paths.h"
#include "integration/FileOpener.h"
#include "model/AppModel.h"
#include "screens/cleanup/CleanupScreenTexts.h"

#include <algorithm>
#include <utility>

namespace tamrel {

namespace {

// Stores `value` in `slot` and tells `signal` when it differs.
template <typename State, typename Signal>
bool cleanupPublish(CleanupController* controller, State& slot, State value, Signal signal) {
    if (slot == value)
        return false;
    // Stored before the signal goes out, because bindings and slots that answer it read the getter
    // at once and would otherwise see the old value.
    slot = std::move(value);
    emit(controller->*signal)();
    return true;
}

} // namespace

CleanupController::CleanupController(QObject* parent)
    : ScreenController(parent), candidates_(this), categories_(this), receipts_(this),
      review_(this) {
    revealPath = [](const QString& path) {
        FileOpener opener;
        opener.reveal(path);
    };
    connect(&review_, &CleanupReview::runFinished, this, &CleanupController::finishTrash);
    refresh();
    // refresh() does not touch the row lists, so the cards are filled here to be present before a
    // workspace is set.
    categories_.read(nullptr, false);
}

void CleanupController::setCleanup(CleanupModel* cleanup) {
    if (cleanup_ == cleanup)
        return;
    // Only the connections made for the former workspace are cut. One left in place would go on
    // refreshing the page for a workspace it no longer shows.
    for (const auto& connection : connections_)
        QObject::disconnect(connection);
    connections_.clear();
    cleanup_ = cleanup;
    review_.setCleanup(cleanup);
    if (cleanup_) {
        // Qt calls slots in the order they were connected, so refresh() runs before the row
        // readers below. On activityChanged it therefore still finds the rows as they stood when a
        // run began, and on reportChanged it has updated showsCandidates() before the cards ask
        // for it.
        for (auto signal : {&CleanupModel::scopeChanged, &CleanupModel::activityChanged,
                            &CleanupModel::progressChanged, &CleanupModel::reportChanged,
                            &CleanupModel::volumeChanged, &CleanupModel::messagesChanged,
                            &CleanupModel::filterChanged, &CleanupModel::candidatesChanged,
                            &CleanupModel::filteredChanged, &CleanupModel::visibleLimitChanged,
                            &CleanupModel::selectionChanged})
            connections_.push_back(connect(cleanup_, signal, this, &CleanupController::refresh));
        for (auto signal : {&CleanupModel::filteredChanged, &CleanupModel::visibleLimitChanged,
                            &CleanupModel::selectionChanged, &CleanupModel::activityChanged})
            connections_.push_back(
                connect(cleanup_, signal, this, [this] { candidates_.read(cleanup_); }));
        for (auto signal : {&CleanupModel::candidatesChanged, &CleanupModel::reportChanged,
                            &CleanupModel::filterChanged})
            connections_.push_back(connect(
                cleanup_, signal, this, [this] { categories_.read(cleanup_, showsCandidates()); }));
        connections_.push_back(connect(cleanup_, &CleanupModel::receiptsChanged, this,
                                       [this] { receipts_.read(cleanup_); }));
    }
    // Must come before the cards are read: showsCandidates() returns the stored summary, which
    // would still be that of the former workspace.
    refresh();
    candidates_.read(cleanup_);
    categories_.read(cleanup_, showsCandidates());
    receipts_.read(cleanup_);
    emit cleanupChanged();
}

void CleanupController::refresh() {
    const CleanupModel* cleanup = cleanup_;
    CleanupActivityState activity = cleanupActivityState(cleanup);
    // activity_ still holds the previous state, so this is true only in the refresh that sees a
    // run begin. firstSelected() gives -1 when no shown row is selected, and the row is then taken
    // as 0.
    if (activity.trashing && !activity_.trashing)
        trashFromRow_ = std::max(0, candidates_.firstSelected());
    // Both ends are found by comparing the old state with the new one, so they must be worked out
    // before activity_ is overwritten below.
    const bool trashEnded = activity_.trashing && !activity.trashing;
    const bool scanEnded = activity_.scanning && !activity.scanning;
    cleanupPublish(this, activity_, activity, &CleanupController::activityChanged);
    // A location chosen is scanned as its scope comes; a choice given up changes nothing.
    if (cleanupPublish(this, scope_, cleanupScopeState(cleanup),
                       &CleanupController::scopeChanged) &&
        choosing_) {
        // The publishing call stands first in the condition, so the scope is stored and signalled
        // even when no choice is pending.
        choosing_ = false;
        scanAsked_ = true;
    }
    cleanupPublish(this, storage_, cleanupStorageState(cleanup),
                   &CleanupController::storageChanged);
    cleanupPublish(this, progress_, cleanupProgressState(cleanup),
                   &CleanupController::progressChanged);
    cleanupPublish(this, summary_, cleanupSummaryState(cleanup),
                   &CleanupController::summaryChanged);
    // The outcome stays through what the workspace does by itself (the refresh that follows a
    // move), until the user's next step.
    cleanupPublish(this, messages_, cleanupMessagesState(cleanup),
                   &CleanupController::messagesChanged);
    // The run's own words, taken as it ends: the refresh the workspace may start at once clears
    // them before the review that ran the move hears that it is over.
    if (trashEnded)
        runMessage_ = messages_.notice.isEmpty() ? messages_.error : messages_.notice;
    cleanupPublish(this, list_, cleanupListState(cleanup), &CleanupController::listChanged);
    // A scan the user did not ask for ends without an announcement. The request is used up even
    // when there is no report, so that it cannot count for a later scan.
    if (scanEnded && scanAsked_) {
        scanAsked_ = false;
        if (summary_.hasReport)
            emit scanReported();
    }
}

void CleanupController::finishTrash() {
    // Relies on refresh() having stored the run's message when trashing ended. Taking it out
    // leaves runMessage_ empty, so the same words cannot appear again after another run.
    outcome_ = std::exchange(runMessage_, QString());
    emit messagesChanged();
    const int rows = candidates_.rowCount();
    // The list may have become shorter than the remembered row: from row 7 with 5 rows left, the
    // user lands on row 4.
    emit trashFinished(rows == 0 ? -1 : std::min(trashFromRow_, rows - 1));
}

void CleanupController::dropOutcome() {
    if (outcome_.isEmpty())
        return;
    outcome_.clear();
    emit messagesChanged();
}

void CleanupController::modelSet(AppModel* model) {
    if (model)
        follow(foldersOf(model), &AppFolders::rootsChanged, this,
               &CleanupController::applicationsChanged);
    // Signalled without a model too, since needsApplications() depends on it and answers false
    // when there is none.
    emit applicationsChanged();
}

QString CleanupController::applicationsFolder() const {
    return QString::fromStdString(
        paths::join(cleanup_ ? cleanup_->homePath() : paths::homeDirectory(), "Applications"));
}

bool CleanupController::needsApplications() const {
    if (!model_)
        return false;
    const std::string folder = applicationsFolder().toStdString();
    // Paths are compared exactly, so access to a parent folder does not count, nor does a grant
    // that is currently unavailable.
    for (const FolderGrant& grant : model_->folders()->roots())
        if (grant.available && grant.path == folder)
            return false;
    return true;
}

void CleanupController::setSearchText(const QString& value) {
    // Writing back the same text must not clear the outcome line. dropOutcome() signals
    // synchronously, so the condition is tested afresh before the workspace is written.
    if (cleanup_ && value != cleanup_->searchText())
        dropOutcome();
    if (cleanup_ && value != cleanup_->searchText())
        cleanup_->setSearchText(value);
}

void CleanupController::load() {
    if (cleanup_)
        cleanup_->load();
}

// Work starts only while none runs: a button pressed again while its work runs (it keeps the
// keyboard) changes nothing, the outcome line included.
bool CleanupController::startsWork() {
    // A true answer has side effects: the outcome is gone and a pending choice of location is
    // forgotten. Callers therefore ask once, and set their own flags afterwards.
    if (!cleanup_ || cleanup_->isBusy())
        return false;
    dropOutcome();
    choosing_ = false;
    return true;
}

void CleanupController::chooseFolder() {
    if (!startsWork())
        return;
    // Set after startsWork(), which clears it, and before the call, so that a scope change during
    // the call already finds it.
    choosing_ = true;
    cleanup_->chooseFolder();
}

void CleanupController::scanMac() {
    if (!startsWork())
        return;
    scanAsked_ = true;
    cleanup_->scanMac();
}

void CleanupController::rescan() {
    if (!startsWork())
        return;
    scanAsked_ = true;
    cleanup_->startScan();
}

void CleanupController::cancelScan() {
    // A scan stopped is no outcome to hear: the earlier summary comes back.
    scanAsked_ = false;
    if (cleanup_)
        cleanup_->cancelScan();
}

void CleanupController::toggleCategory(int index) {
    const auto& faces = cleanupCategoryFaces();
    // The filter stays fixed while files are being moved, and an index outside the cards is
    // ignored.
    if (!cleanup_ || cleanup_->isTrashing() || index < 0 || index >= static_cast<int>(faces.size()))
        return;
    const CleanupCategory category = faces[static_cast<std::size_t>(index)].category;
    dropOutcome();
    // Choosing the card that already filters the list removes the filter.
    cleanup_->selectCategory(cleanup_->selectedCategory() == category
                                 ? std::nullopt
                                 : std::optional<CleanupCategory>(category));
}

void CleanupController::showAll() {
    dropOutcome();
    if (cleanup_)
        cleanup_->selectCategory(std::nullopt);
}

void CleanupController::setSelected(const QString& path, bool selected) {
    dropOutcome();
    if (cleanup_)
        cleanup_->setSelected(path.toStdString(), selected);
    candidates_.read(cleanup_); // a refused change shows the model's answer again
}

void CleanupController::selectShown() {
    dropOutcome();
    if (cleanup_)
        cleanup_->selectVisible();
}

void CleanupController::clearSelection() {
    dropOutcome();
    if (cleanup_)
        cleanup_->clearSelection();
}

void CleanupController::prepareReview() {
    if (startsWork())
        cleanup_->prepareReview();
}

void CleanupController::cancelPreparation() {
    if (cleanup_)
        cleanup_->cancelPreparation();
}

void CleanupController::showMore() {
    // A limit past the end does no harm, because the rows stop at the filtered count: with 250
    // candidates, going from 200 to 300 shows all 250.
    if (cleanup_)
        cleanup_->setVisibleLimit(cleanup_->visibleLimit() + 100);
}

void CleanupController::connectApplications() {
    if (model_ && !busy())
        model_->folders()->presentFolderPicker(applicationsFolder().toStdString(), false);
}

void CleanupController::reveal(const QString& path) {
    // Calling an empty std::function throws, so a cleared hook makes this do nothing.
    if (revealPath)
        revealPath(path);
}

void CleanupController::revealReceipt(int index) {
    if (!cleanup_ || index < 0 || index >= static_cast<int>(cleanup_->receipts().size()))
        return;
    const CleanupReceipt& receipt = cleanup_->receipts()[static_cast<std::size_t>(index)];
    // Only the first entry is revealed, at the path where it is now; a receipt without entries
    // does nothing.
    if (!receipt.entries.empty())
        reveal(QString::fromStdString(receipt.entries.front().currentPath));
}

} // namespace tamrel

#include "moc_CleanupController.cpp"
