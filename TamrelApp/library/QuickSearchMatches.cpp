/*
 * Presents a list of library records to QML as a flat Qt list model. setRecords swaps the whole
 * list in one model reset, and data picks a field of a record by role.
 */
#include "library/QuickSearchMatches.h"

#include "common/Paths.h"

namespace tamrel {

bool QuickSearchMatches::setRecords(std::vector<LibraryRecord> records) {
    if (records == records_)
        return false;
    const bool countChanges = records.size() != records_.size();
    beginResetModel();
    records_ = std::move(records);
    endResetModel();
    // Sent after the reset has ended, so listeners read the new count; a different list of equal
    // length resets the rows without it.
    if (countChanges)
        emit countChanged();
    return true;
}

// Scans from the top, so of equal paths the first row is returned.
int QuickSearchMatches::rowOf(const QString& path) const {
    const std::string wanted = path.toStdString();
    for (std::size_t row = 0; row < records_.size(); ++row)
        if (records_[row].path == wanted)
            return static_cast<int>(row);
    return -1;
}

int QuickSearchMatches::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant QuickSearchMatches::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes and rows outside the list, so the subscript below stays within
    // records_.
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
        // The folder's own name, not its path: /a/b/c.txt gives b.
        return QString::fromStdString(paths::lastComponent(paths::parent(record.path)));
    case KindRole:
        return QString::fromStdString(title(record.kind));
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

QHash<int, QByteArray> QuickSearchMatches::roleNames() const {
    return {{PathRole, "path"},          {NameRole, "name"},     {FolderRole, "folder"},
            {KindRole, "kind"},          {SymbolRole, "symbol"}, {ModifiedAtRole, "modifiedAt"},
            {ByteCountRole, "byteCount"}};
}

} // namespace tamrel
