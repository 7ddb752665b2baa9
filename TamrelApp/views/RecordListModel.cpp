#include "views/RecordListModel.h"

#include "common/Paths.h"
#include "kit/DisplayFormat.h"

namespace tamrel {

bool RecordListModel::setRecords(std::vector<LibraryRecord> records) {
    return replaceRows(records_, std::move(records));
}

int RecordListModel::rowOf(const QString& path) const {
    const std::string wanted = path.toStdString();
    for (std::size_t row = 0; row < records_.size(); ++row)
        if (records_[row].path == wanted)
            return static_cast<int>(row);
    return -1;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LibraryRecord& record = records_[static_cast<std::size_t>(index.row())];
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
    case SizeTextRole:
        return DisplayFormat::byteCount(record.size);
    case SymbolRole:
        return QString::fromUtf8(symbol(record.kind));
    case ModifiedAtRole:
        return record.modifiedAt;
    case ByteCountRole:
        return static_cast<qint64>(record.size);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    return {{PathRole, "path"},
            {NameRole, "name"},
            {FolderRole, "folder"},
            {KindRole, "kind"},
            {SizeTextRole, "sizeText"},
            {SymbolRole, "symbol"},
            {ModifiedAtRole, "modifiedAt"},
            {ByteCountRole, "byteCount"}};
}

} // namespace tamrel

#include "moc_RecordListModel.cpp"
