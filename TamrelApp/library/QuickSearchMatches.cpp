#include "library/QuickSearchMatches.h"

#include "common/Paths.h"

namespace tamrel {

bool QuickSearchMatches::setRecords(std::vector<FileRecord> records) {
    if (records == records_)
        return false;
    const bool countChanges = records.size() != records_.size();
    beginResetModel();
    records_ = std::move(records);
    endResetModel();
    if (countChanges)
        emit countChanged();
    return true;
}

int QuickSearchMatches::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant QuickSearchMatches::data(const QModelIndex& index, int role) const {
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
    case KindRole:
        return QString::fromStdString(title(record.kind));
    default:
        return {};
    }
}

QHash<int, QByteArray> QuickSearchMatches::roleNames() const {
    return {{PathRole, "path"}, {NameRole, "name"}, {FolderRole, "folder"}, {KindRole, "kind"}};
}

} // namespace tamrel
