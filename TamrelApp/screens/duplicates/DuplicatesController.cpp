/*
 * Drives the duplicates screen, which lists groups of identical files from the app model and
 * groups of similar photos from a comparison it runs itself. Changes in the files, ticks or pages
 * lead to readDuplicates or readReport, which rebuild their list's rows from the source data, cut
 * to the current page. Both lists share the per-group file pages, while each has its own map of
 * file rows, keyed by group id. Reviewing announces itself first and then hands the chosen files
 * to the model's plans; nothing is removed here.
 */
#include "screens/duplicates/DuplicatesController.h"

#include "common/Paths.h"
#include "kit/DisplayFormat.h"
#include "model/AppModel.h"
#include "screens/duplicates/DuplicatesRules.h"

#include <algorithm>
#include <set>

namespace tamrel {

namespace {

const char* const kLibraryChangedText =
    "Your library changed. Compare again for an up-to-date view.";

// The numbers start above Qt::UserRole because Qt keeps the lower ones for its own roles; the
// table below ties each to the name a delegate reads.
enum DuplicateGroupRole {
    GroupIDRole = Qt::UserRole + 1,
    GroupTitleRole,
    GroupSummaryRole,
    GroupActionRole,
    GroupCanReviewRole,
    GroupHasFooterRole,
};

RowTable<DuplicateGroupRow> duplicateGroupTable() {
    using Row = const DuplicateGroupRow&;
    return {
        .roles = {{GroupIDRole, "groupID", [](Row r) { return QVariant(r.id); }},
                  {GroupTitleRole, "title", [](Row r) { return QVariant(r.title); }},
                  {GroupSummaryRole, "summary", [](Row r) { return QVariant(r.summary); }},
                  {GroupActionRole, "action", [](Row r) { return QVariant(r.action); }},
                  {GroupCanReviewRole, "canReview", [](Row r) { return QVariant(r.canReview); }},
                  {GroupHasFooterRole, "hasFooter", [](Row r) { return QVariant(r.hasFooter); }}},
        .displayRole = GroupTitleRole,
        .identity = [](Row r) { return r.id; }};
}

enum DuplicateFileRole {
    FilePathRole = Qt::UserRole + 1,
    FileNameRole,
    FileSymbolRole,
    FileSizeTextRole,
    FileSizeRole,
    FileModifiedAtRole,
    FileIsKeeperRole,
    FileTickedRole,
    FileCanTickRole,
};

RowTable<DuplicateFileRow> duplicateFileTable() {
    using Row = const DuplicateFileRow&;
    return {
        .roles = {{FilePathRole, "path", [](Row r) { return QVariant(r.path); }},
                  {FileNameRole, "name", [](Row r) { return QVariant(r.name); }},
                  {FileSymbolRole, "symbol", [](Row r) { return QVariant(r.symbol); }},
                  {FileSizeTextRole, "sizeText", [](Row r) { return QVariant(r.sizeText); }},
                  {FileSizeRole, "size", [](Row r) { return QVariant(r.size); }},
                  {FileModifiedAtRole, "modifiedAt", [](Row r) { return QVariant(r.modifiedAt); }},
                  {FileIsKeeperRole, "isKeeper", [](Row r) { return QVariant(r.isKeeper); }},
                  {FileTickedRole, "ticked", [](Row r) { return QVariant(r.ticked); }},
                  {FileCanTickRole, "canTick", [](Row r) { return QVariant(r.canTick); }}},
        .displayRole = FileNameRole,
        .identity = [](Row r) { return r.path; }};
}

// What a file row of either mode reads.
DuplicateFileRow duplicateFileRow(const std::string& path, const std::string& name, FileKind kind,
                                  std::int64_t size, double modifiedAt) {
    // The fields that only one mode uses are left at their defaults: readDuplicates sets isKeeper,
    // readReport sets ticked and canTick. The size becomes a double, which holds whole byte counts
    // exactly up to 2^53.
    return {.path = QString::fromStdString(path),
            .name = QString::fromStdString(name),
            .symbol = QString::fromUtf8(symbol(kind).data()),
            .sizeText = DisplayFormat::byteCount(size),
            .size = static_cast<double>(size),
            .modifiedAt = modifiedAt};
}

// Gives the one row model of a group, made on first request. A delegate and the method that fills
// the rows may ask in either order and still get the same object.
DuplicateFileRows* rowsOf(std::map<std::string, std::unique_ptr<DuplicateFileRows>>& all,
                          const std::string& id, QObject* parent) {
    auto& rows = all[id];
    if (!rows)
        rows = std::make_unique<DuplicateFileRows>(parent);
    return rows.get();
}

// Drops the entries of groups that are no longer listed. A delegate may still hold one until the
// list's change reaches it, so each goes later, from the event loop.
template <typename Item>
void dropUnlisted(std::map<std::string, std::unique_ptr<Item>>& all,
                  const std::set<std::string>& listed) {
    for (auto entry = all.begin(); entry != all.end();) {
        if (listed.contains(entry->first)) {
            ++entry;
            continue;
        }
        // Ownership is released before the erase, which would otherwise delete the object at once.
        // The erase returns the next entry, so the loop must not advance by itself here.
        entry->second.release()->deleteLater();
        entry = all.erase(entry);
    }
}

} // namespace

DuplicateFileRows::DuplicateFileRows(QObject* parent)
    : RowListModel(duplicateFileTable(), parent) {}

DuplicateGroupRows::DuplicateGroupRows(QObject* parent)
    : RowListModel(duplicateGroupTable(), parent) {}

DuplicatesController::DuplicatesController(QObject* parent)
    : ScreenController(parent), groups_(this), similarGroups_(this), exactPage_(this),
      similarPage_(this) {
    exactPage_.setPageSize(kDuplicatesPageSize);
    exactPage_.setNoun(QStringLiteral("groups"));
    similarPage_.setPageSize(kDuplicatesPageSize);
    similarPage_.setNoun(QStringLiteral("groups"));
    // Asking for more groups changes only the page window, so the list behind that window has to
    // be read again.
    connect(&exactPage_, &PageWindow::windowChanged, this, &DuplicatesController::readDuplicates);
    connect(&similarPage_, &PageWindow::windowChanged, this, &DuplicatesController::readReport);
}

// Tells a running comparison to stop before the members it reports to go away.
DuplicatesController::~DuplicatesController() {
    if (similar_)
        similar_->cancel();
}

// Follows the new model and takes its present state as the baseline for later changes. A null
// model is allowed and leaves the list of copies empty.
void DuplicatesController::modelSet(AppModel* model) {
    follow(model, &AppModel::duplicatesChanged, this, &DuplicatesController::readDuplicates);
    follow(model, &AppModel::isFindingDuplicatesChanged, this,
           &DuplicatesController::readFindingState);
    follow(model, &AppModel::filesRevisionChanged, this, &DuplicatesController::readLibrary);
    follow(foldersOf(model), &AppFolders::rootsChanged, this, &DuplicatesController::readFolders);
    followLibraryAvailability([this] { emit stateChanged(); });
    authorized_ = model ? model->authorizedPaths() : std::vector<std::string>{};
    // Taken from the model so that a search already running is not mistaken for a new one, which
    // would make readFindingState clear the keepers.
    wasFinding_ = model && model->isFindingDuplicates();
    readDuplicates();
    emit stateChanged();
}

// Makes the comparison model on first need. Methods that only read test similar_ instead of
// calling this, so showing the screen does not create one.
SimilarPhotosModel& DuplicatesController::similar() {
    if (!similar_) {
        similar_ = std::make_unique<SimilarPhotosModel>(services().executor);
        followSimilar();
    }
    return *similar_;
}

// Replaces the comparison model along with its report and ticks. The connections of the old one
// end with it, so the new one has to be followed and the rows read again.
void DuplicatesController::useScanning(TaskServices services, SimilarPhotosModel::Scanner scanner) {
    useServices(services);
    similar_ = std::make_unique<SimilarPhotosModel>(services.executor, std::move(scanner));
    followSimilar();
    readReport();
}

void DuplicatesController::followSimilar() {
    SimilarPhotosModel* model = similar_.get();
    // Ticks are part of the rows, so a changed selection rebuilds them just as a new report does.
    // A changed status touches no row and is only passed on.
    connect(model, &SimilarPhotosModel::reportChanged, this, &DuplicatesController::readReport);
    connect(model, &SimilarPhotosModel::selectedIDsChanged, this,
            &DuplicatesController::readReport);
    connect(model, &SimilarPhotosModel::statusChanged, this, &DuplicatesController::similarChanged);
    connect(model, &SimilarPhotosModel::isScanningChanged, this, [this] {
        // A new comparison lists its groups from the first page.
        if (similar_->isScanning())
            similarPage_.reset();
        emit similarChanged();
    });
}

// ---- Exact copies ------------------------------------------------------------------------------

void DuplicatesController::setComparison(const QString& comparison) {
    if (comparison == comparison_)
        return;
    comparison_ = comparison;
    emit comparisonChanged();
}

bool DuplicatesController::hasFiles() const {
    return model_ && model_->files() && !model_->files()->empty();
}

bool DuplicatesController::isFinding() const {
    return model_ && model_->isFindingDuplicates();
}

// Counts the groups of the whole result, including those beyond the current page.
int DuplicatesController::groupCount() const {
    return model_ ? static_cast<int>(model_->duplicates().size()) : 0;
}

void DuplicatesController::findCopies() {
    if (model_)
        model_->findDuplicates();
}

void DuplicatesController::readFindingState() {
    // Only the step from not finding to finding counts as a new search. A repeated notice during
    // the search, or the one at its end, leaves the keepers and the page alone.
    const bool finding = isFinding();
    // A new search forgets the keepers and lists from the first page again.
    if (finding && !wasFinding_) {
        keep_.clear();
        exactPage_.reset();
        readDuplicates();
    }
    wasFinding_ = finding;
    emit stateChanged();
}

// Rebuilds the list of identical files. The total is set first because the visible count depends
// on it; then each shown group gets its file rows and its own row, and last the entries of groups
// no longer shown are dropped.
void DuplicatesController::readDuplicates() {
    // Both sides name lasting lists: with a temporary on one side the whole list of groups would
    // be copied on every read.
    static const std::vector<std::vector<LibraryRecord>> kNoGroups;
    const auto& all = model_ ? model_->duplicates() : kNoGroups;
    exactPage_.setTotal(static_cast<qint64>(all.size()));
    const auto shown = static_cast<std::size_t>(exactPage_.visibleCount());
    std::vector<DuplicateGroupRow> rows;
    rows.reserve(shown);
    std::set<std::string> listed;
    // The second bound keeps the index inside the list whatever the page window answers.
    for (std::size_t index = 0; index < shown && index < all.size(); ++index) {
        const auto& group = all[index];
        // A group takes its id from its first file, so an empty one has none and is passed over.
        // It still uses up a place on the page.
        if (group.empty())
            continue;
        // The path of the first file is the group's id, and the key for its keeper, file page and
        // row model. If another file comes first after a new search, it counts as a different
        // group.
        listed.insert(group.front().path);
        DuplicateGroupRow row;
        row.id = QString::fromStdString(group.front().path);
        const std::string keeper = duplicateKeeper(keep_, group.front().path);
        row.title = DisplayFormat::integer(static_cast<std::int64_t>(group.size())) +
                    QStringLiteral(" identical files");
        std::int64_t fileLimit = kDuplicatesPageSize;
        // A file page exists only once filesPage was asked for this group; until then one page of
        // files is read. With a limit of 20, a group of 30 files fills 20 rows and a group of 5
        // fills 5.
        if (const auto page = filePages_.find(group.front().path); page != filePages_.end())
            fileLimit = page->second->limit();
        const auto files = std::min<std::size_t>(group.size(), static_cast<std::size_t>(fileLimit));
        std::vector<DuplicateFileRow> fileRows;
        for (std::size_t at = 0; at < files; ++at) {
            const LibraryRecord& file = group[at];
            DuplicateFileRow entry =
                duplicateFileRow(file.path, file.name, file.kind, file.size, file.modifiedAt);
            entry.isKeeper = file.path == keeper;
            fileRows.push_back(std::move(entry));
        }
        rowsOf(copies_, group.front().path, this)->update(std::move(fileRows));
        // The summary, like the title, action and footer, is worked out from the whole group and
        // not only from the file rows read above.
        row.summary =
            QStringLiteral("Extra copies: ") + DisplayFormat::byteCount(reclaimableBytes(group));
        row.action = reviewCopiesLabel(group.size());
        row.hasFooter = showsGroupFooter(group.size(), kDuplicatesPageSize);
        rows.push_back(std::move(row));
    }
    groups_.update(std::move(rows));
    // Comes after the update, so the list has already been given its new groups when the row
    // models of the old ones are let go.
    dropUnlisted(copies_, listed);
    dropUnlistedPages();
    emit stateChanged();
}

// A file page can belong to a group of either list, so it goes only when neither lists the group.
// Both callers first drop the unlisted entries of their own map, since the keys of the two maps
// are what counts as listed here.
void DuplicatesController::dropUnlistedPages() {
    std::set<std::string> listed;
    for (const auto& [id, rows] : copies_)
        listed.insert(id);
    for (const auto& [id, rows] : photos_)
        listed.insert(id);
    dropUnlisted(filePages_, listed);
}

// Remembers the file to keep for the group and reads the list again, which moves the keeper mark
// to its row. The choice lasts until the next search starts.
void DuplicatesController::chooseKeeper(const QString& groupID, const QString& path) {
    keep_[groupID.toStdString()] = path.toStdString();
    readDuplicates();
}

QString DuplicatesController::keeper(const QString& groupID) const {
    return QString::fromStdString(duplicateKeeper(keep_, groupID.toStdString()));
}

// Looks the group up in the model's current result, so an id that has since gone does nothing. The
// whole group is proposed with its keeper, including files beyond the page shown.
void DuplicatesController::reviewCopies(const QString& groupID) {
    if (!model_)
        return;
    const std::string id = groupID.toStdString();
    for (const auto& group : model_->duplicates())
        if (!group.empty() && group.front().path == id) {
            // Emitted before the proposal, so directly connected listeners have run by the time
            // the plan is made.
            emit reviewOpening();
            model_->plans()->proposeDuplicateTrash(group, duplicateKeeper(keep_, id));
            return;
        }
}

// Gives the file page of a group, made on first request. Its total is refreshed on each call, and
// is 0 for an id in neither list.
PageWindow* DuplicatesController::filesPage(const QString& groupID) {
    const std::string id = groupID.toStdString();
    auto& page = filePages_[id];
    if (!page) {
        page = std::make_unique<PageWindow>(this);
        page->setPageSize(kDuplicatesPageSize);
        page->setNoun(QStringLiteral("files"));
        // The page does not know which list its group is in, so both are read again when it
        // changes.
        connect(page.get(), &PageWindow::windowChanged, this, [this] {
            readDuplicates();
            readReport();
        });
    }
    // The total of whichever list the group is in.
    std::int64_t total = 0;
    if (model_)
        for (const auto& group : model_->duplicates())
            if (!group.empty() && group.front().path == id)
                total = static_cast<std::int64_t>(group.size());
    // Read after the identical files, so the photo count wins should both lists hold the id.
    if (const SimilarPhotoGroup* photos = similarGroup(id))
        total = static_cast<std::int64_t>(photos->files.size());
    page->setTotal(total);
    return page.get();
}

// May be called before the group was read: the rows are then empty and readDuplicates fills the
// same object later. An entry asked for under an id that is not listed goes at the next read.
DuplicateFileRows* DuplicatesController::copiesOf(const QString& groupID) {
    return rowsOf(copies_, groupID.toStdString(), this);
}

DuplicateFileRows* DuplicatesController::photosOf(const QString& groupID) {
    return rowsOf(photos_, groupID.toStdString(), this);
}

// ---- Similar photos ----------------------------------------------------------------------------

void DuplicatesController::resetComparison(const QString& status) {
    // The model is created here if there is none yet. A running comparison is stopped before its
    // results are cleared, and the status is set last so that this text stays, whatever the
    // earlier steps put there.
    SimilarPhotosModel& photos = similar();
    photos.cancel();
    photos.setReport(std::nullopt);
    photos.setSelectedIDs({});
    photos.setStatus(status);
}

// Without a report or a running comparison nothing is out of date, so the status text stays as it
// is.
void DuplicatesController::readLibrary() {
    // The published library was replaced: a comparison of the old one is out of date.
    if (similar_ && (similar_->report() || similar_->isScanning()))
        resetComparison(QString::fromUtf8(kLibraryChangedText));
    emit stateChanged();
}

// Separates a change of the authorized paths from other changes of the folders. The state is
// announced either way, but only a different list of paths discards the comparison and the chosen
// folder.
void DuplicatesController::readFolders() {
    std::vector<std::string> authorized =
        model_ ? model_->authorizedPaths() : std::vector<std::string>{};
    emit stateChanged();
    if (authorized == authorized_)
        return;
    authorized_ = std::move(authorized);
    // Needed although setPhotoFolder resets too: that one returns early when no single folder was
    // chosen, which would leave a comparison of the old folders on show.
    resetComparison(QString());
    setPhotoFolder(QString());
}

void DuplicatesController::setPhotoFolder(const QString& folder) {
    if (folder == photoFolder_)
        return;
    photoFolder_ = folder;
    // A report belongs to the folder it was made for, so choosing another one discards the report,
    // the ticks and the status.
    resetComparison(QString());
    emit photoFolderChanged();
}

// Must list the same folders in the same order as folderValues, because a position in one is used
// in the other. With Photos and Trips available and Old between them not, both hold three entries
// and Trips is at 2.
QStringList DuplicatesController::folderLabels() const {
    QStringList labels{QStringLiteral("All connected folders")};
    if (model_)
        for (const auto& grant : model_->folders()->roots())
            if (grant.available)
                labels.append(QString::fromStdString(paths::lastComponent(grant.path)));
    return labels;
}

QStringList DuplicatesController::folderValues() const {
    QStringList values{QString()};
    if (model_)
        for (const auto& grant : model_->folders()->roots())
            if (grant.available)
                values.append(QString::fromStdString(grant.path));
    return values;
}

int DuplicatesController::photoFolderIndex() const {
    // A folder that is not among the values gives -1, which becomes 0, the entry for all folders.
    return std::max(0, static_cast<int>(folderValues().indexOf(photoFolder_)));
}

bool DuplicatesController::isScanning() const {
    return similar_ && similar_->isScanning();
}
QString DuplicatesController::status() const {
    return similar_ ? similar_->status() : QString();
}
bool DuplicatesController::hasReport() const {
    return similar_ && similar_->report();
}
bool DuplicatesController::limited() const {
    return hasReport() && similar_->report()->limited;
}

QString DuplicatesController::skippedText() const {
    return hasReport() ? skippedPhotosNote(similar_->report()->skipped) : QString();
}

// Counts the groups of the whole report, not only those on the page.
int DuplicatesController::similarGroupCount() const {
    return hasReport() ? static_cast<int>(similar_->report()->groups.size()) : 0;
}

void DuplicatesController::findSimilarPhotos() {
    if (!model_)
        return;
    // Compares the library as it stands now; if it is replaced later, readLibrary discards the
    // result.
    similar().start(model_->files(),
                    photoComparisonRoots(model_->authorizedPaths(), photoFolder_.toStdString()));
}

// Unlike resetComparison, this clears neither the report nor the ticks.
void DuplicatesController::stopComparison() {
    if (similar_)
        similar_->cancel();
}

// The pointer leads into the current report, so use it at once and do not keep it past a change of
// the report. A non-null result also means that similar_ exists, which togglePhoto and
// reviewPhotos rely on.
const SimilarPhotoGroup* DuplicatesController::similarGroup(const std::string& id) const {
    if (!similar_ || !similar_->report())
        return nullptr;
    for (const auto& group : similar_->report()->groups)
        if (group.id() == id)
            return &group;
    return nullptr;
}

// Rebuilds the list of similar photos in the same way as readDuplicates, with ticks in place of
// keepers. Without a report it empties the list and lets go of its row models.
void DuplicatesController::readReport() {
    const auto* report = similar_ && similar_->report() ? &*similar_->report() : nullptr;
    similarPage_.setTotal(report ? static_cast<qint64>(report->groups.size()) : 0);
    std::vector<DuplicateGroupRow> rows;
    std::set<std::string> listed;
    if (report) {
        const auto shown = std::min<std::size_t>(
            report->groups.size(), static_cast<std::size_t>(similarPage_.visibleCount()));
        const std::set<std::string>& ticked = similar_->selectedIDs();
        for (std::size_t index = 0; index < shown; ++index) {
            const SimilarPhotoGroup& group = report->groups[index];
            if (group.files.empty())
                continue;
            listed.insert(group.id());
            // Taken for the whole group, so ticked photos beyond the file page count in the number
            // and the bytes.
            const std::vector<FileRecord> selected = similar_->selected(group);
            std::int64_t selectedBytes = 0;
            for (const auto& file : selected)
                selectedBytes += file.size;
            // At least one photo of a group has to stay unticked. Of 4 photos, 2 selected gives 3
            // >= 4, so another may be ticked; 3 selected gives 4 >= 4 and the group is full.
            const bool full = selected.size() + 1 >= group.files.size();
            DuplicateGroupRow row;
            row.id = QString::fromStdString(group.id());
            row.title = DisplayFormat::integer(static_cast<std::int64_t>(group.files.size())) +
                        QStringLiteral(" photos to compare");
            std::int64_t fileLimit = kDuplicatesPageSize;
            if (const auto page = filePages_.find(group.id()); page != filePages_.end())
                fileLimit = page->second->limit();
            const auto files =
                std::min<std::size_t>(group.files.size(), static_cast<std::size_t>(fileLimit));
            std::vector<DuplicateFileRow> fileRows;
            for (std::size_t at = 0; at < files; ++at) {
                const FileRecord& file = group.files[at];
                DuplicateFileRow entry =
                    duplicateFileRow(file.path, file.name, file.kind, file.size, file.modifiedAt);
                entry.ticked = ticked.contains(file.path);
                // In a full group a ticked photo stays changeable, or the choice could not be
                // taken back.
                entry.canTick = entry.ticked || !full;
                fileRows.push_back(std::move(entry));
            }
            rowsOf(photos_, group.id(), this)->update(std::move(fileRows));
            row.summary = selectedPhotosText(selected.size(), selectedBytes);
            row.action = QStringLiteral("Review selected…");
            row.canReview = !selected.empty();
            row.hasFooter = showsGroupFooter(group.files.size(), kDuplicatesPageSize);
            rows.push_back(std::move(row));
        }
    }
    similarGroups_.update(std::move(rows));
    dropUnlisted(photos_, listed);
    dropUnlistedPages();
    emit similarChanged();
}

// Changes only the ticks in the comparison model; the rows follow when its selectedIDsChanged
// signal calls readReport. An id that is not in the report is ignored.
void DuplicatesController::togglePhoto(const QString& groupID, const QString& path) {
    if (const SimilarPhotoGroup* group = similarGroup(groupID.toStdString()))
        similar_->toggle(path.toStdString(), *group);
}

void DuplicatesController::reviewPhotos(const QString& groupID) {
    const SimilarPhotoGroup* group = similarGroup(groupID.toStdString());
    if (!model_ || !group)
        return;
    // Copied before the signal below, so a listener that changes the ticks does not alter what is
    // proposed.
    const std::vector<FileRecord> selected = similar_->selected(*group);
    // With nothing ticked the review is not announced either, so no listener opens it without
    // files.
    if (selected.empty())
        return;
    emit reviewOpening();
    model_->plans()->proposeTrash(selected);
}

} // namespace tamrel

#include "moc_DuplicatesController.cpp"
