#include "screens/library/LibraryFileListModel.h"

#include "kit/DisplayFormat.h"
#include "screens/library/LibraryFormat.h"
#include "screens/library/LibrarySelection.h"

#include <QFileInfo>

namespace tamrel {

LibraryFileListModel::LibraryFileListModel(QObject* parent) : LimitedListModel(parent) {}

const LibraryRecord* LibraryFileListModel::record(int row) const {
    if (row < 0 || row >= shownCount())
        return nullptr;
    return &(*source_)[(*positions_)[static_cast<std::size_t>(row)]];
}

std::vector<std::string> LibraryFileListModel::shownPaths() const {
    std::vector<std::string> paths;
    for (int row = 0; row < shownCount(); ++row)
        paths.push_back(record(row)->path);
    return paths;
}

int LibraryFileListModel::rowOf(const QString& path) const {
    const std::string wanted = path.toStdString();
    for (int row = 0; row < shownCount(); ++row)
        if (record(row)->path == wanted)
            return row;
    return -1;
}

int LibraryFileListModel::landingRow(const QString& path, int row) const {
    const auto landing = libraryselection::landingRow(shownPaths(), path.toStdString(),
                                                      static_cast<std::size_t>(std::max(row, 0)));
    return landing ? static_cast<int>(*landing) : -1;
}

QVariant LibraryFileListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LibraryRecord* file = record(index.row());
    if (!file)
        return {};
    switch (role) {
    case PathRole:
        return QString::fromStdString(file->path);
    case Qt::DisplayRole:
    case NameRole:
        return QString::fromStdString(file->name);
    case KindRole:
        return QString::fromUtf8(rawValue(file->kind));
    case KindTitleRole:
        return QString::fromStdString(title(file->kind));
    case SymbolRole:
        return QString::fromUtf8(symbol(file->kind));
    case SizeRole:
        return static_cast<qint64>(file->size);
    case SizeTextRole:
        return DisplayFormat::byteCount(file->size);
    case ModifiedTextRole:
        return libraryformat::shortDate(file->modifiedAt);
    case ModifiedAtRole:
        return file->modifiedAt;
    case SelectedRole:
        return selected_ && selected_->contains(file->path);
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryFileListModel::roleNames() const {
    return {{PathRole, "path"},
            {NameRole, "name"},
            {KindRole, "kind"},
            {KindTitleRole, "kindTitle"},
            {SymbolRole, "symbol"},
            {SizeRole, "size"},
            {SizeTextRole, "sizeText"},
            {ModifiedAtRole, "modifiedAt"},
            {ModifiedTextRole, "modifiedText"},
            {SelectedRole, "selected"}};
}

void LibraryFileListModel::setContent(std::shared_ptr<const PresentedRecords> source,
                                      Positions positions, std::int64_t limit) {
    resetContent(limit, [&] {
        source_ = std::move(source);
        positions_ = std::move(positions);
    });
}

void LibraryFileListModel::setSelection(const std::set<std::string>* selected) {
    selected_ = selected;
    const int count = shownCount();
    if (count > 0)
        emit dataChanged(index(0), index(count - 1), {SelectedRole});
}

LibraryFolderListModel::LibraryFolderListModel(QObject* parent) : LimitedListModel(parent) {}

QVariant LibraryFolderListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString path = QString::fromStdString((*folders_)[static_cast<std::size_t>(index.row())]);
    switch (role) {
    case PathRole:
        return path;
    case Qt::DisplayRole:
    case NameRole: {
        const QString name = QFileInfo(path).fileName();
        return name.isEmpty() ? path : name;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryFolderListModel::roleNames() const {
    return {{PathRole, "path"}, {NameRole, "name"}};
}

void LibraryFolderListModel::setContent(Folders folders, std::int64_t limit) {
    resetContent(limit, [&] { folders_ = std::move(folders); });
}

} // namespace tamrel

#include "moc_LibraryFileListModel.cpp"
