#include "library/HomeRecentFiles.h"

#include "common/Paths.h"
#include "library/HomeFormatting.h"

namespace tamrel {

void HomeRecentFiles::update(const std::vector<FileRecord>& recent) {
    std::vector<FileRecord> shown(recent.begin(), recent.begin() + std::min(recent.size(), kShown));
    if (shown == records_)
        return;
    const bool countChanges = shown.size() != records_.size();
    beginResetModel();
    records_ = std::move(shown);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int HomeRecentFiles::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant HomeRecentFiles::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FileRecord& record = records_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case PathRole:
        return QString::fromStdString(record.path);
    case NameRole:
    case Qt::DisplayRole:
        return QString::fromStdString(record.name);
    case FolderRole:
        return QString::fromStdString(paths::lastComponent(paths::parent(record.path)));
    case SizeTextRole:
        return formatByteCount(record.size);
    case KindRole:
        return QString::fromUtf8(rawValue(record.kind));
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeRecentFiles::roleNames() const {
    return {{PathRole, "path"},
            {NameRole, "name"},
            {FolderRole, "folder"},
            {SizeTextRole, "sizeText"},
            {KindRole, "kind"}};
}

} // namespace tamrel
