// The operations and values views reach from QML: records by path, results through signals.

#include "common/Cancelled.h"
#include "index/FileKind.h"
#include "model/AppModelPrivate.h"
#include "model/ValueListModel.h"

#include <QPointer>
#include <unordered_set>

namespace tamrel {

namespace {

QVariantList fileItems(const std::vector<LibraryRecord>& records) {
    QVariantList list;
    for (const auto& record : records)
        list << QVariant::fromValue(FileItem(record));
    return list;
}

} // namespace

std::vector<LibraryRecord> AppModel::libraryRecordsAt(const QStringList& paths) const {
    std::unordered_set<std::string> wanted;
    for (const auto& path : paths)
        wanted.insert(path.toStdString());
    std::vector<LibraryRecord> records;
    for (const auto& record : *files_)
        if (wanted.contains(record.path))
            records.push_back(record);
    return records;
}

void AppModel::startSearch() {
    search();
}

void AppModel::loadMoreResults() {
    loadMoreSearchResults();
}

void AppModel::refreshLibrary() {
    refresh();
}

void AppModel::selectFile(const QString& path) {
    const std::string wanted = path.toStdString();
    if (!wanted.empty())
        for (const auto& record : *files_)
            if (record.path == wanted) {
                setSelectedFile(std::optional(record));
                return;
            }
    setSelectedFile(std::optional<LibraryRecord>());
}

void AppModel::copyTextOf(const QStringList& paths) {
    std::vector<LibraryRecord> chosen;
    for (const auto& path : paths) {
        LibraryRecord record;
        record.path = path.toStdString(); // the library's own records are copied
        chosen.push_back(std::move(record));
    }
    copyIndexedText(chosen);
}

int AppModel::requestText(const QString& path) {
    const int request = ++nextRequest_;
    textRequest(request, path.toStdString());
    return request;
}

QCoro::Task<> AppModel::textRequest(int requestArgument, std::string pathArgument) {
    const int request = requestArgument;
    const std::string path = std::move(pathArgument);
    QPointer<AppModel> self(this);
    try {
        auto reading = readText(path);
        const std::optional<std::string> text = co_await reading;
        if (self)
            emit textRead(request, QString::fromStdString(path),
                          QString::fromStdString(text.value_or(std::string())), text.has_value());
    } catch (const std::exception& error) {
        if (self)
            emit textReadFailed(request, QString::fromUtf8(error.what()));
    }
}

int AppModel::requestEvidence(const QString& question) {
    cancelEvidence();
    const int request = ++nextRequest_;
    TaskHandle handle;
    evidenceTask_ = handle;
    evidenceRequest(request, question, handle);
    return request;
}

void AppModel::cancelEvidence() {
    if (evidenceTask_) {
        evidenceTask_->cancel();
        evidenceTask_.reset();
    }
}

QCoro::Task<> AppModel::evidenceRequest(int requestArgument, QString questionArgument,
                                        TaskHandle handleArgument) {
    const int request = requestArgument;
    const QString question = questionArgument;
    const TaskHandle handle = handleArgument;
    FinishOnExit finishing(handle);
    QPointer<AppModel> self(this);
    try {
        auto finding = findEvidence(question, handle.token());
        const std::vector<EvidenceCitation> citations = co_await finding;
        if (!self || handle.isCancelled())
            co_return;
        QVariantList list;
        for (const auto& citation : citations) {
            QVariantMap entry;
            entry[QStringLiteral("id")] = QString::fromStdString(citation.id());
            entry[QStringLiteral("excerpt")] = QString::fromStdString(citation.excerpt);
            entry[QStringLiteral("file")] =
                QVariant::fromValue(FileItem(LibraryRecord::from(citation.file)));
            list << entry;
        }
        emit evidenceFound(request, list);
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        if (self && !handle.isCancelled())
            emit evidenceFailed(request, QString::fromUtf8(error.what()));
    }
}

int AppModel::requestQuickSearch(const QString& text, int limit) {
    const int request = ++nextRequest_;
    quickSearchRequest(request, text, limit);
    return request;
}

QCoro::Task<> AppModel::quickSearchRequest(int requestArgument, QString textArgument,
                                           int limitArgument) {
    const int request = requestArgument;
    const QString text = textArgument;
    const int limit = limitArgument;
    QPointer<AppModel> self(this);
    try {
        auto asking = quickSearch(text, limit);
        const std::vector<LibraryRecord> found = co_await asking;
        if (self)
            emit quickSearchFinished(request, fileItems(found));
    } catch (const std::exception& error) {
        if (self)
            emit quickSearchFailed(request, QString::fromUtf8(error.what()));
    }
}

void AppModel::removeSavedSearch(const QString& id) {
    for (const auto& search : savedSearches_)
        if (search.id == id.toStdString()) {
            removeSearch(search);
            return;
        }
}

QString AppModel::createProject(const QString& name) {
    const auto id = createSpace(name);
    return id ? QString::fromStdString(*id) : QString();
}

void AppModel::renameProject(const QString& id, const QString& name) {
    if (ProjectSpace* space = storedSpace(id.toStdString()))
        renameSpace(ProjectSpace(*space), name);
}

void AppModel::addPathsToProject(const QStringList& paths, const QString& id) {
    if (ProjectSpace* space = storedSpace(id.toStdString()))
        addToSpace(libraryRecordsAt(paths), ProjectSpace(*space));
}

void AppModel::removePathFromProject(const QString& path, const QString& id) {
    if (ProjectSpace* space = storedSpace(id.toStdString())) {
        FileRecord file;
        file.path = path.toStdString();
        removeFromSpace(file, ProjectSpace(*space));
    }
}

void AppModel::removeProject(const QString& id) {
    if (ProjectSpace* space = storedSpace(id.toStdString()))
        removeSpace(ProjectSpace(*space));
}

void AppModel::chooseFolders() {
    presentFolderPicker(std::nullopt, false);
}

void AppModel::disconnectFolder(const QString& path) {
    for (const auto& grant : roots_)
        if (grant.path == path.toStdString()) {
            removeRoot(FolderGrant(grant));
            return;
        }
}

void AppModel::proposeTrashPaths(const QStringList& paths) {
    proposeTrash(libraryRecordsAt(paths));
}

void AppModel::proposeRenamePath(const QString& path, const QString& newName) {
    const auto records = libraryRecordsAt({path});
    if (!records.empty())
        proposeRename(records.front(), newName.toStdString());
}

void AppModel::proposeDuplicateTrashAt(int group, const QString& keepPath) {
    if (group < 0 || static_cast<std::size_t>(group) >= duplicates_.size())
        return;
    proposeDuplicateTrash(std::vector<LibraryRecord>(duplicates_[static_cast<std::size_t>(group)]),
                          keepPath.toStdString());
}

void AppModel::confirmProposedPlan(const QString& planID) {
    confirmPlan(planID.toStdString());
}

void AppModel::undoReceipt(const QString& id) {
    for (const auto& receipt : actions_)
        if (receipt.id == id.toStdString()) {
            undo(receipt);
            return;
        }
}

void AppModel::clearIndex() {
    resetIndex();
}

QVariantMap AppModel::librarySummaryMap() const {
    const LibrarySummary& summary = *librarySummary_;
    QVariantMap map;
    map[QStringLiteral("itemCount")] = QVariant::fromValue<qint64>(summary.itemCount);
    map[QStringLiteral("totalBytes")] = QVariant::fromValue<qint64>(summary.totalBytes);
    map[QStringLiteral("largeFileCount")] = QVariant::fromValue<qint64>(summary.largeFileCount);
    map[QStringLiteral("screenshotCount")] = QVariant::fromValue<qint64>(summary.screenshotCount);
    map[QStringLiteral("sourceCount")] = QVariant::fromValue<qint64>(summary.sourceCount);
    map[QStringLiteral("textCount")] = QVariant::fromValue<qint64>(summary.textCount);
    map[QStringLiteral("recentFiles")] = fileItems(summary.recentFiles);
    map[QStringLiteral("quickRecentFiles")] = fileItems(summary.quickRecentFiles);
    QVariantList sources;
    for (const auto& source : summary.sources) {
        QVariantMap entry;
        entry[QStringLiteral("host")] = QString::fromStdString(source.host);
        entry[QStringLiteral("name")] = QString::fromStdString(source.name);
        entry[QStringLiteral("symbol")] = QString::fromStdString(source.symbol);
        entry[QStringLiteral("count")] = QVariant::fromValue<qint64>(source.count);
        entry[QStringLiteral("bytes")] = QVariant::fromValue<qint64>(source.bytes);
        sources << entry;
    }
    map[QStringLiteral("sources")] = sources;
    QVariantMap categories;
    for (const auto& [kind, category] : summary.categories) {
        QVariantMap entry;
        entry[QStringLiteral("count")] = QVariant::fromValue<qint64>(category.count);
        entry[QStringLiteral("bytes")] = QVariant::fromValue<qint64>(category.bytes);
        entry[QStringLiteral("previews")] = fileItems(category.previews);
        const auto raw = rawValue(kind);
        categories[QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()))] = entry;
    }
    map[QStringLiteral("categories")] = categories;
    return map;
}

FileItem AppModel::selectedFileItem() const {
    return selectedFile_ ? FileItem(*selectedFile_) : FileItem();
}

void AppModel::setSelectedFileItem(const FileItem& item) {
    setSelectedFile(item.valid() ? std::optional(item.record()) : std::nullopt);
}

QStringList AppModel::selectedIDList() const {
    QStringList ids;
    for (const auto& id : selectedIDs_)
        ids << QString::fromStdString(id);
    return ids;
}

void AppModel::setSelectedIDList(const QStringList& ids) {
    std::set<std::string> set;
    for (const auto& id : ids)
        set.insert(id.toStdString());
    setSelectedIDs(std::move(set));
}

QString AppModel::libraryKindName() const {
    if (!libraryKind_)
        return {};
    const auto raw = rawValue(*libraryKind_);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

void AppModel::setLibraryKindName(const QString& kind) {
    setLibraryKind(fileKindFromRawValue(kind.toStdString())); // anything else: no filter
}

QString AppModel::recentlyDeletedSpaceName() const {
    return recentlyDeletedSpace_ ? QString::fromStdString(recentlyDeletedSpace_->name) : QString();
}

QString AppModel::proposedPlanID() const {
    return proposedPlan_ ? QString::fromStdString(proposedPlan_->id) : QString();
}

QStringList AppModel::scanIssueList() const {
    QStringList issues;
    for (const auto& issue : scanIssues_)
        issues << QString::fromStdString(issue);
    return issues;
}

} // namespace tamrel
