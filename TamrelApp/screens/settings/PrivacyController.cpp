/*
 * Feeds the Privacy & access page from the model. The page's row lists are copies, rebuilt whole
 * whenever the model's folders report a change, while the plain properties are read from the model
 * on each call. Actions such as adding a folder or rescanning go straight to the model, and the
 * page changes only once the model's own signals come back. The cleanup properties switch between
 * two sources, the cleanup workspace if one is set and otherwise the scope that readFolders keeps
 * in cleanupRoots_.
 */
#include "screens/settings/PrivacyController.h"

#include "model/AppModel.h"
#include "model/CleanupModel.h"
#include "screens/settings/SettingsRules.h"

#include <QPointer>

namespace tamrel {

// The path is the row's identity, so a folder that becomes unavailable is still the same row with
// changed content.
PrivacyFolderRows::PrivacyFolderRows(QObject* parent)
    : RowListModel(
          RowTable<PrivacyFolderRow>{
              .roles = {{PathRole, "path", [](const PrivacyFolderRow& row) { return row.path; }},
                        {NameRole, "name", [](const PrivacyFolderRow& row) { return row.name; }},
                        {AvailableRole, "available",
                         [](const PrivacyFolderRow& row) { return row.available; }}},
              .displayRole = NameRole,
              .identity = [](const PrivacyFolderRow& row) { return row.path; },
          },
          parent) {}

// Two notices may carry the same text, so the position and not the text identifies a row.
ScanNoticeRows::ScanNoticeRows(QObject* parent)
    : RowListModel(
          RowTable<ScanNoticeRow>{
              .roles = {{TextRole, "notice", [](const ScanNoticeRow& row) { return row.text; }}},
              .displayRole = TextRole,
              .identity = [](const ScanNoticeRow& row) { return QString::number(row.position); },
          },
          parent) {}

PrivacyController::PrivacyController(QObject* parent) : ScreenController(parent) {}

void PrivacyController::setCleanup(CleanupModel* cleanup) {
    if (cleanup_ == cleanup)
        return;
    // Only the connections kept here are cut. Without this the previous workspace would go on
    // announcing scope changes for a page that no longer reads from it.
    for (const auto& connection : cleanupConnections_)
        QObject::disconnect(connection);
    cleanupConnections_.clear();
    cleanup_ = cleanup;
    // Both signals end in cleanupScopeChanged because cleanupBusy shares that notifier with the
    // scope properties.
    if (cleanup_)
        for (auto signal : {&CleanupModel::scopeChanged, &CleanupModel::activityChanged})
            cleanupConnections_.push_back(
                connect(cleanup_, signal, this, &PrivacyController::cleanupScopeChanged));
    emit cleanupChanged();
    emit cleanupScopeChanged();
}

void PrivacyController::modelSet(AppModel* model) {
    if (model) {
        follow(foldersOf(model), &AppFolders::rootsChanged, this, &PrivacyController::readFolders);
        follow(foldersOf(model), &AppFolders::scanIssuesChanged, this,
               &PrivacyController::readNotices);
        follow(foldersOf(model), &AppFolders::isIndexingChanged, this,
               &PrivacyController::indexingMoved);
    }
    // Runs with or without a model: the lists are filled at once instead of waiting for the first
    // signal, and they are emptied when model_ is null.
    readFolders();
    readNotices();
    emit indexingChanged();
}

bool PrivacyController::hasRoots() const {
    return model_ && !model_->folders()->roots().empty();
}

bool PrivacyController::hasCleanupLocation() const {
    return cleanup_ ? cleanup_->rootPath().has_value() : !cleanupRoots_.empty();
}

QString PrivacyController::cleanupScopeLabel() const {
    return cleanup_ ? cleanup_->scopeLabel() : tamrel::cleanupScopeLabel(cleanupRoots_);
}

bool PrivacyController::cleanupUsesLibraryAccess() const {
    // Without a workspace the scope is taken from the connected folders, hence true.
    return cleanup_ ? cleanup_->usesLibraryAccess() : true;
}

bool PrivacyController::cleanupBusy() const {
    return cleanup_ && cleanup_->isBusy();
}

int PrivacyController::noticeCount() const {
    return model_ ? static_cast<int>(model_->folders()->scanIssues().size()) : 0;
}

QString PrivacyController::noticesTitle() const {
    return scanNoticesTitle(noticeCount());
}

bool PrivacyController::hasMoreNotices() const {
    // With 250 notices this holds at limits of 100 and 200, and stops holding at 300.
    return noticeCount() > noticeLimit_;
}

QString PrivacyController::noticesShowingText() const {
    return showingCountText(noticeLimit_, noticeCount(), QStringLiteral("notices"));
}

bool PrivacyController::indexing() const {
    return model_ && model_->folders()->isIndexing();
}

QString PrivacyController::indexButtonTitle() const {
    return indexing() ? QStringLiteral("Pause indexing") : QStringLiteral("Rescan folders");
}

QString PrivacyController::dataDirectory() const {
    return model_ ? model_->dataDirectoryText() : QString();
}

void PrivacyController::addFolder() {
    if (model_)
        model_->folders()->presentFolderPicker(std::nullopt, false);
}

void PrivacyController::removeFolder(int row) {
    // A row is used directly as an index into roots(), which works because readFolders adds one
    // row per root in the same order. Keep the two in step if rows are ever filtered or sorted.
    if (!model_ || row < 0 || row >= static_cast<int>(model_->folders()->roots().size()))
        return;
    // A copy, not a reference: removeRoot changes the list this grant is taken from.
    const FolderGrant grant = model_->folders()->roots()[static_cast<std::size_t>(row)];
    model_->folders()->removeRoot(grant);
}

void PrivacyController::openCleanup() {
    if (model_ && model_->section() != AppSection::storage)
        model_->setSection(AppSection::storage);
}

void PrivacyController::loadCleanup() {
    if (cleanup_)
        cleanup_->load();
}

void PrivacyController::removeCleanupAccess() {
    // Access is dropped only if a location is set, it is not merely the library's own folders, and
    // no cleanup is running.
    if (cleanup_ && cleanup_->rootPath() && !cleanup_->usesLibraryAccess() && !cleanup_->isBusy())
        cleanup_->removeAccess(); // not tied to the page: it finishes when the page goes first
}

void PrivacyController::loadMoreNotices() {
    noticeLimit_ += kNoticePage;
    readNotices();
}

void PrivacyController::rescanOrPause() {
    if (!model_)
        return;
    if (model_->folders()->isIndexing())
        model_->folders()->pauseIndexing();
    else
        model_->folders()->rescan();
}

void PrivacyController::resetIndex() {
    if (!model_ || resetRunning_)
        return;
    // Set before the coroutine starts, so a second press while the reset runs stops at the guard
    // above.
    resetRunning_ = true;
    emit resetRunningChanged();
    runReset();
}

// Not tied to the page: the model finishes the reset even when the page goes first.
QCoro::Task<> PrivacyController::runReset() {
    // The page can be destroyed while the reset is awaited. The guarded pointer is a local of the
    // coroutine, so it can still be tested afterwards, when touching a member would not be
    // allowed.
    QPointer<PrivacyController> self(this);
    QPointer<AppModel> model(model_);
    co_await model->resetIndex();
    if (!self)
        co_return;
    resetRunning_ = false;
    emit resetRunningChanged();
}

void PrivacyController::indexingMoved() {
    // Only the start of a scan brings the list back to its first page, for example from 300 to
    // 100. When the scan ends indexing() is false, so pages opened meanwhile stay open.
    if (indexing() && noticeLimit_ != kNoticePage) {
        noticeLimit_ = kNoticePage;
        readNotices();
    }
    emit indexingChanged();
}

// Rebuilds the folder rows and the fallback cleanup scope in one pass over the roots, so the two
// cannot disagree. Both signals follow, since either may have changed.
void PrivacyController::readFolders() {
    std::vector<PrivacyFolderRow> rows;
    std::vector<std::pair<QString, bool>> grants;
    if (model_) {
        for (const FolderGrant& grant : model_->folders()->roots()) {
            const QString path = QString::fromStdString(grant.path);
            rows.push_back({path, folderDisplayName(path), grant.available});
            grants.emplace_back(path, grant.available);
        }
    }
    folders_.update(std::move(rows));
    cleanupRoots_ = libraryCleanupRoots(grants);
    emit foldersChanged();
    emit cleanupScopeChanged();
}

void PrivacyController::readNotices() {
    std::vector<ScanNoticeRow> rows;
    if (model_) {
        const auto& issues = model_->folders()->scanIssues();
        // The loop below indexes issues without a check of its own, so it relies on shownRows
        // never exceeding the list's size.
        const auto shown = static_cast<std::size_t>(
            shownRows(static_cast<std::int64_t>(issues.size()), noticeLimit_));
        rows.reserve(shown);
        for (std::size_t at = 0; at < shown; ++at)
            rows.push_back({static_cast<int>(at), QString::fromStdString(issues[at])});
    }
    notices_.update(std::move(rows));
    // Also needed when only the limit moved, because hasMoreNotices and noticesShowingText depend
    // on it.
    emit noticesChanged();
}

} // namespace tamrel

#include "moc_PrivacyController.cpp"
