#include "screens/cleanup/CleanupController.h"

#include "common/Paths.h"
#include "integration/FileOpener.h"
#include "kit/DisplayFormat.h"
#include "model/AppModel.h"
#include "screens/cleanup/CleanupScreenTexts.h"

#include <QCoroTask>
#include <QDateTime>
#include <QLocale>

namespace tamrel {

namespace text = cleanup_screen_text;

namespace {

enum CleanupRowRole {
    pathRole = Qt::UserRole + 1,
    nameRole,
    folderRole,
    reasonRole,
    sizeRole,
    dateRole,
    symbolRole,
    reviewOnlyRole,
    selectedRole,
    lastRole,
};

QString cleanupRowSymbol(CleanupCategory category) {
    switch (category) {
    case CleanupCategory::oldScreenshots:
        return QStringLiteral("photo");
    case CleanupCategory::unusedApps:
        return QStringLiteral("app");
    case CleanupCategory::cachesAndLogs:
        return QStringLiteral("doc.badge.gearshape");
    default:
        return QStringLiteral("doc");
    }
}

QString cleanupShortDate(Date seconds) {
    return DisplayFormat::abbreviatedDate(seconds);
}

QString cleanupView(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

CleanupCandidateRows::CleanupCandidateRows(QObject* parent)
    : RowListModel(
          RowTable<Row>{
              {
                  {pathRole, "path", [](const Row& row) { return row.path; }},
                  {nameRole, "name", [](const Row& row) { return row.name; }},
                  {folderRole, "folder", [](const Row& row) { return row.folder; }},
                  {reasonRole, "reason", [](const Row& row) { return row.reason; }},
                  {sizeRole, "sizeText", [](const Row& row) { return row.sizeText; }},
                  {dateRole, "dateText", [](const Row& row) { return row.dateText; }},
                  {symbolRole, "symbol", [](const Row& row) { return row.symbol; }},
                  {reviewOnlyRole, "reviewOnly", [](const Row& row) { return row.reviewOnly; }},
                  {selectedRole, "selected", [](const Row& row) { return row.selected; }},
                  {lastRole, "last", [](const Row& row) { return row.last; }},
              },
              nameRole,
              [](const Row& row) { return row.path; },
          },
          parent) {}

CleanupCategoryRows::CleanupCategoryRows(QObject* parent)
    : RowListModel(
          RowTable<Row>{
              {
                  {pathRole, "category", [](const Row& row) { return row.category; }},
                  {nameRole, "title", [](const Row& row) { return row.title; }},
                  {symbolRole, "symbol", [](const Row& row) { return row.symbol; }},
                  {sizeRole, "value", [](const Row& row) { return row.value; }},
                  {reasonRole, "caption", [](const Row& row) { return row.caption; }},
                  {dateRole, "decorativeIndex", [](const Row& row) { return row.decorativeIndex; }},
                  {selectedRole, "selected", [](const Row& row) { return row.selected; }},
              },
              nameRole,
              [](const Row& row) { return row.category; },
          },
          parent) {}

CleanupReceiptRows::CleanupReceiptRows(QObject* parent)
    : RowListModel(
          RowTable<Row>{
              {
                  {pathRole, "receiptId", [](const Row& row) { return row.id; }},
                  {nameRole, "header", [](const Row& row) { return row.header; }},
                  {dateRole, "dateText", [](const Row& row) { return row.dateText; }},
                  {reasonRole, "error", [](const Row& row) { return row.error; }},
                  {folderRole, "paths", [](const Row& row) { return row.paths; }},
              },
              nameRole,
              [](const Row& row) { return row.id; },
          },
          parent) {}

// ---- Review ---------------------------------------------------------------------------------

CleanupReview::CleanupReview(QObject* parent) : ReviewSheetState(parent) {}

void CleanupReview::setCleanup(CleanupModel* cleanup) {
    if (cleanup_ == cleanup)
        return;
    QObject::disconnect(connection_);
    cleanup_ = cleanup;
    if (cleanup_)
        connection_ =
            connect(cleanup_, &CleanupModel::reviewChanged, this, &CleanupReview::reviewChanged);
    reviewChanged();
}

void CleanupReview::reviewChanged() {
    const std::optional<CleanupPlan> pending =
        cleanup_ ? cleanup_->review() : std::optional<CleanupPlan>();
    if (pending) {
        if (plan_ && plan_->id == pending->id && presented())
            return;
        ++reviewGeneration_;
        plan_ = pending;
        std::vector<ReviewRowsModel::Row> rows;
        for (const CleanupPlannedItem& item : pending->items)
            rows.push_back({ReviewRowsModel::Trash,
                            QString::fromStdString(item.name) + QStringLiteral("  \u00b7  ") +
                                DisplayFormat::byteCount(item.size),
                            QString::fromStdString(item.sourcePath),
                            {},
                            QStringLiteral("trash")});
        rows_.setRowList(std::move(rows));
        setConfirming(false);
        emit planChanged();
        setPresented(true);
        return;
    }
    // Confirming takes the plan off review at once; the sheet stays until the move is over.
    if (!confirming())
        setPresented(false);
}

QString CleanupReview::planId() const {
    return plan_ ? QString::fromStdString(plan_->id) : QString();
}

QString CleanupReview::heading() const {
    return text::kReviewHeading;
}

QString CleanupReview::title() const {
    return plan_ ? QString::fromStdString(plan_->title) : QString();
}

QString CleanupReview::explanation() const {
    return text::kReviewExplanation;
}

QString CleanupReview::warnings() const {
    return plan_ ? cleanupReviewWarnings(*plan_) : QString();
}

QString CleanupReview::countText() const {
    const std::size_t count = plan_ ? plan_->items.size() : 0;
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString CleanupReview::note() const {
    return text::kReviewNote;
}

QString CleanupReview::confirmLabel() const {
    return cleanupConfirmLabel(plan_ ? plan_->items.size() : 0);
}

void CleanupReview::confirm() {
    if (!presented() || confirming() || !plan_ || !cleanup_)
        return;
    setConfirming(true);
    [](QPointer<CleanupReview> self, QPointer<CleanupModel> cleanup, std::string id,
       std::uint64_t generation) -> QCoro::Task<> {
        auto confirming = cleanup->confirmReview(id);
        co_await confirming;
        if (!self || self->reviewGeneration_ != generation)
            co_return;
        self->setConfirming(false);
        self->setPresented(false);
        if (cleanup && cleanup->review() && cleanup->review()->id == id)
            cleanup->dismissReview();
    }(this, cleanup_, plan_->id, reviewGeneration_);
}

void CleanupReview::cancel() {
    if (confirming() || !presented())
        return;
    setPresented(false);
    if (cleanup_ && plan_ && cleanup_->review() && cleanup_->review()->id == plan_->id)
        cleanup_->dismissReview();
}

void CleanupReview::dismissed() {
    cancel();
}

// ---- Page -----------------------------------------------------------------------------------

CleanupController::CleanupController(QObject* parent)
    : ScreenController(parent), candidates_(this), categories_(this), receipts_(this),
      review_(this) {
    revealPath = [](const QString& path) {
        FileOpener opener;
        opener.reveal(path);
    };
    readCategories();
}

void CleanupController::setCleanup(CleanupModel* cleanup) {
    if (cleanup_ == cleanup)
        return;
    for (const auto& connection : connections_)
        QObject::disconnect(connection);
    connections_.clear();
    cleanup_ = cleanup;
    review_.setCleanup(cleanup);
    if (cleanup_) {
        const auto changed = [this] { emit viewChanged(); };
        for (auto signal : {&CleanupModel::scopeChanged, &CleanupModel::activityChanged,
                            &CleanupModel::progressChanged, &CleanupModel::reportChanged,
                            &CleanupModel::volumeChanged, &CleanupModel::messagesChanged,
                            &CleanupModel::filterChanged, &CleanupModel::candidatesChanged})
            connections_.push_back(connect(cleanup_, signal, this, changed));
        for (auto signal : {&CleanupModel::filteredChanged, &CleanupModel::visibleLimitChanged,
                            &CleanupModel::selectionChanged, &CleanupModel::activityChanged})
            connections_.push_back(connect(cleanup_, signal, this, [this] {
                readRows();
                emit viewChanged();
            }));
        for (auto signal : {&CleanupModel::candidatesChanged, &CleanupModel::reportChanged,
                            &CleanupModel::filterChanged})
            connections_.push_back(
                connect(cleanup_, signal, this, &CleanupController::readCategories));
        connections_.push_back(connect(cleanup_, &CleanupModel::receiptsChanged, this,
                                       &CleanupController::readReceipts));
    }
    readRows();
    readCategories();
    readReceipts();
    emit cleanupChanged();
    emit viewChanged();
}

void CleanupController::modelSet(AppModel* model) {
    if (model)
        follow(foldersOf(model), &AppFolders::rootsChanged, this, &CleanupController::viewChanged);
    emit viewChanged();
}

void CleanupController::readRows() {
    std::vector<CleanupCandidateRows::Row> rows;
    if (cleanup_) {
        const auto& filtered = cleanup_->filteredCandidates();
        const std::size_t shown = std::min<std::size_t>(
            filtered.size(),
            static_cast<std::size_t>(std::max<std::int64_t>(0, cleanup_->visibleLimit())));
        rows.reserve(shown);
        for (std::size_t index = 0; index < shown; ++index) {
            const CleanupCandidate& candidate = filtered[index];
            rows.push_back({
                QString::fromStdString(candidate.path),
                QString::fromStdString(candidate.name),
                cleanupFolderName(candidate.path),
                candidate.reviewOnlyReason ? QString::fromStdString(*candidate.reviewOnlyReason)
                                           : cleanupView(reason(candidate.category)),
                DisplayFormat::byteCount(candidate.size),
                candidate.lastUsedAt
                    ? QStringLiteral("Last opened ") + cleanupShortDate(*candidate.lastUsedAt)
                    : cleanupShortDate(candidate.modifiedAt),
                cleanupRowSymbol(candidate.category),
                candidate.reviewOnlyReason.has_value(),
                cleanup_->selectedIDs().contains(candidate.path),
                index + 1 == shown,
            });
        }
    }
    candidates_.update(std::move(rows));
}

void CleanupController::readCategories() {
    std::vector<CleanupCategoryRows::Row> rows;
    int position = 0;
    for (const CleanupCategoryFace& face : cleanupCategoryFaces()) {
        const CleanupCardFigures figures = cleanupCardFigures(
            face, cleanup_ ? cleanup_->summary(face.category) : std::nullopt, showsCandidates());
        rows.push_back({cleanupView(rawValue(face.category)), cleanupView(title(face.category)),
                        QString::fromUtf8(face.symbol), figures.value, figures.caption,
                        position++ % 6, cleanup_ && cleanup_->selectedCategory() == face.category});
    }
    categories_.update(std::move(rows));
}

void CleanupController::readReceipts() {
    std::vector<CleanupReceiptRows::Row> rows;
    if (cleanup_) {
        const auto& receipts = cleanup_->receipts();
        for (std::size_t index = 0; index < std::min<std::size_t>(5, receipts.size()); ++index) {
            const CleanupReceipt& receipt = receipts[index];
            QStringList paths;
            for (const CleanupActionEntry& entry : receipt.entries)
                paths << QString::fromStdString(entry.originalPath);
            rows.push_back({QString::fromStdString(receipt.id),
                            cleanupReceiptHeader(receipt.entries.size()),
                            DisplayFormat::dateTime(receipt.date),
                            QString::fromStdString(receipt.error.value_or("")), paths});
        }
    }
    receipts_.update(std::move(rows));
}

bool CleanupController::busy() const {
    return cleanup_ && cleanup_->isBusy();
}
bool CleanupController::scanning() const {
    return cleanup_ && cleanup_->scanning();
}
bool CleanupController::preparing() const {
    return cleanup_ && cleanup_->isPreparing();
}
bool CleanupController::trashing() const {
    return cleanup_ && cleanup_->isTrashing();
}
bool CleanupController::scopeAvailable() const {
    return cleanup_ && cleanup_->scopeAvailable();
}
bool CleanupController::hasRoot() const {
    return cleanup_ && cleanup_->rootPath();
}
bool CleanupController::hasReport() const {
    return cleanup_ && cleanup_->hasReport();
}

bool CleanupController::showsCandidates() const {
    return hasReport() || (cleanup_ && !cleanup_->candidates().empty());
}

QString CleanupController::scopeButtonText() const {
    return scopeAvailable() ? text::kRefresh : text::kConnectComputer;
}

QString CleanupController::scopeButtonSymbol() const {
    return scopeAvailable() ? QStringLiteral("arrow.clockwise") : QStringLiteral("desktopcomputer");
}

QString CleanupController::scopeLabel() const {
    return cleanup_ ? cleanup_->scopeLabel() : cleanupScopeLabel(std::nullopt, 0);
}

bool CleanupController::hasVolume() const {
    return cleanup_ && cleanup_->volume();
}

QString CleanupController::volumeName() const {
    return hasVolume() ? cleanup_->volume()->name : text::kStorageFallback;
}

QString CleanupController::availableText() const {
    return hasVolume() ? DisplayFormat::byteCount(cleanup_->volume()->available) +
                             QStringLiteral(" available")
                       : text::kStorageUnavailable;
}

double CleanupController::usage() const {
    return hasVolume() ? cleanupStorageUse(*cleanup_->volume()).fraction : 0;
}

QString CleanupController::usedText() const {
    return hasVolume() ? DisplayFormat::byteCount(cleanupStorageUse(*cleanup_->volume()).used) +
                             QStringLiteral(" used")
                       : QString();
}

QString CleanupController::totalText() const {
    return hasVolume()
               ? DisplayFormat::byteCount(cleanup_->volume()->total) + QStringLiteral(" total")
               : QString();
}

QString CleanupController::usageValue() const {
    if (!hasVolume())
        return {};
    return DisplayFormat::byteCount(cleanupStorageUse(*cleanup_->volume()).used) +
           QStringLiteral(" used of ") + DisplayFormat::byteCount(cleanup_->volume()->total);
}

QString CleanupController::progressText() const {
    if (!cleanup_)
        return {};
    return DisplayFormat::countOf(cleanup_->progressCount(), QStringLiteral("item"),
                                  QStringLiteral("items")) +
           QStringLiteral(" \u00b7 ") + DisplayFormat::byteCount(cleanup_->progressBytes()) +
           QStringLiteral(" checked so far");
}

QString CleanupController::progressName() const {
    return cleanup_ && !cleanup_->progressPath().empty()
               ? cleanupLastComponent(cleanup_->progressPath())
               : QString();
}

QString CleanupController::progressPath() const {
    return cleanup_ ? QString::fromStdString(cleanup_->progressPath()) : QString();
}

bool CleanupController::partial() const {
    return hasReport() && cleanup_->report()->isPartial;
}

QString CleanupController::summaryTitle() const {
    return partial() ? text::kScanPartial : text::kScanComplete;
}

QString CleanupController::summaryTime() const {
    if (!hasReport())
        return {};
    const QDateTime when =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(cleanup_->report()->finishedAt * 1000));
    return QLocale().toString(when.time(), QLocale::ShortFormat);
}

QString CleanupController::summaryFigures() const {
    if (!hasReport())
        return {};
    const CleanupReport& report = *cleanup_->report();
    return DisplayFormat::countOf(report.scannedFiles, QStringLiteral("item"),
                                  QStringLiteral("items")) +
           QStringLiteral(" checked \u00b7 ") + DisplayFormat::byteCount(report.scannedBytes) +
           QStringLiteral(" \u00b7 ") + DisplayFormat::integer(report.skippedCount) +
           QStringLiteral(" skipped");
}

QStringList CleanupController::issues() const {
    QStringList list;
    if (hasReport())
        for (const std::string& issue : cleanup_->report()->issues)
            list << QString::fromStdString(issue);
    return list;
}

QString CleanupController::notice() const {
    return cleanup_ ? cleanup_->notice().value_or(QString()) : QString();
}

QString CleanupController::error() const {
    return cleanup_ ? cleanup_->errorMessage().value_or(QString()) : QString();
}

QString CleanupController::sectionTitle() const {
    return cleanupSectionTitle(cleanup_ ? cleanup_->selectedCategory() : std::nullopt);
}

QString CleanupController::filteredCountText() const {
    return DisplayFormat::integer(
        cleanup_ ? static_cast<std::int64_t>(cleanup_->filteredCandidates().size()) : 0);
}

bool CleanupController::categorySelected() const {
    return cleanup_ && cleanup_->selectedCategory();
}

bool CleanupController::unusedAppsSelected() const {
    return cleanup_ && cleanup_->selectedCategory() == CleanupCategory::unusedApps;
}

QString CleanupController::applicationsFolder() const {
    return QString::fromStdString(
        paths::join(cleanup_ ? cleanup_->homePath() : paths::homeDirectory(), "Applications"));
}

bool CleanupController::needsApplications() const {
    if (!model_)
        return false;
    const std::string folder = applicationsFolder().toStdString();
    for (const FolderGrant& grant : model_->folders()->roots())
        if (grant.available && grant.path == folder)
            return false;
    return true;
}

QString CleanupController::searchText() const {
    return cleanup_ ? cleanup_->searchText() : QString();
}

void CleanupController::setSearchText(const QString& value) {
    if (cleanup_ && value != cleanup_->searchText())
        cleanup_->setSearchText(value);
}

QString CleanupController::selectionText() const {
    return cleanup_
               ? cleanupSelectionText(cleanup_->selectedIDs().size(), cleanup_->selectedBytes())
               : cleanupSelectionText(0, 0);
}

bool CleanupController::hasSelection() const {
    return cleanup_ && !cleanup_->selectedIDs().empty();
}

bool CleanupController::hasFiltered() const {
    return cleanup_ && !cleanup_->filteredCandidates().empty();
}

QString CleanupController::emptyListMessage() const {
    return searchText().isEmpty() ? text::kNothingCategory : text::kNothingSearch;
}

bool CleanupController::hasMore() const {
    return cleanup_ && static_cast<std::int64_t>(cleanup_->filteredCandidates().size()) >
                           cleanup_->visibleLimit();
}

QString CleanupController::pagingText() const {
    if (!cleanup_)
        return {};
    return QStringLiteral("Showing ") + DisplayFormat::integer(cleanup_->visibleLimit()) +
           QStringLiteral(" of ") +
           DisplayFormat::countOf(static_cast<std::int64_t>(cleanup_->filteredCandidates().size()),
                                  QStringLiteral("item"), QStringLiteral("items"));
}

void CleanupController::load() {
    if (cleanup_)
        cleanup_->load();
}

void CleanupController::chooseFolder() {
    if (cleanup_)
        cleanup_->chooseFolder();
}

void CleanupController::scanMac() {
    if (cleanup_)
        cleanup_->scanMac();
}

void CleanupController::rescan() {
    if (cleanup_)
        cleanup_->startScan();
}

void CleanupController::cancelScan() {
    if (cleanup_)
        cleanup_->cancelScan();
}

void CleanupController::toggleCategory(int index) {
    const auto& faces = cleanupCategoryFaces();
    if (!cleanup_ || cleanup_->isTrashing() || index < 0 || index >= static_cast<int>(faces.size()))
        return;
    const CleanupCategory category = faces[static_cast<std::size_t>(index)].category;
    cleanup_->selectCategory(cleanup_->selectedCategory() == category
                                 ? std::nullopt
                                 : std::optional<CleanupCategory>(category));
}

void CleanupController::showAll() {
    if (cleanup_)
        cleanup_->selectCategory(std::nullopt);
}

void CleanupController::setSelected(const QString& path, bool selected) {
    if (cleanup_)
        cleanup_->setSelected(path.toStdString(), selected);
    readRows(); // a refused change shows the model's answer again
}

void CleanupController::selectShown() {
    if (cleanup_)
        cleanup_->selectVisible();
}

void CleanupController::clearSelection() {
    if (cleanup_)
        cleanup_->clearSelection();
}

void CleanupController::prepareReview() {
    if (cleanup_)
        cleanup_->prepareReview();
}

void CleanupController::cancelPreparation() {
    if (cleanup_)
        cleanup_->cancelPreparation();
}

void CleanupController::showMore() {
    if (cleanup_)
        cleanup_->setVisibleLimit(cleanup_->visibleLimit() + 100);
}

void CleanupController::connectApplications() {
    if (model_ && !busy())
        model_->folders()->presentFolderPicker(applicationsFolder().toStdString(), false);
}

void CleanupController::reveal(const QString& path) {
    if (revealPath)
        revealPath(path);
}

void CleanupController::revealReceipt(int index) {
    if (!cleanup_ || index < 0 || index >= static_cast<int>(cleanup_->receipts().size()))
        return;
    const CleanupReceipt& receipt = cleanup_->receipts()[static_cast<std::size_t>(index)];
    if (!receipt.entries.empty())
        reveal(QString::fromStdString(receipt.entries.front().currentPath));
}

} // namespace tamrel

#include "moc_CleanupController.cpp"
