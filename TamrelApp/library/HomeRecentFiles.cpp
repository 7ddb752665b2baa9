/*
 * Keeps a short copy of the head of the list it is given and serves it to views. update() cuts the
 * list, compares it with what is held and resets the model when they differ; data() converts the
 * stored record's fields on demand. Rows can come, go or move between updates, so a full reset is
 * used instead of per-row signals.
 */
#include "library/HomeRecentFiles.h"

#include "common/Paths.h"
#include "shell/DisplayFormat.h"

namespace tamrel {

void HomeRecentFiles::update(const std::vector<LibraryRecord>& recent) {
    // The smaller of the two sizes keeps the end iterator inside a list shorter than kShown.
    // Changes beyond the cut go unnoticed, as the comparison below sees the cut list.
    std::vector<LibraryRecord> shown(recent.begin(),
                                     recent.begin() + std::min(recent.size(), kShown));
    if (shown == records_)
        return;
    // Must be worked out before records_ is replaced.
    const bool countChanges = shown.size() != records_.size();
    beginResetModel();
    records_ = std::move(shown);
    endResetModel();
    // Emitted after the reset, so a listener that reads count gets the new value.
    if (countChanges)
        emit countChanged();
}

int HomeRecentFiles::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant HomeRecentFiles::data(const QModelIndex& index, int role) const {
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

QHash<int, QByteArray> HomeRecentFiles::roleNames() const {
    return {{PathRole, "path"},          {NameRole, "name"},     {FolderRole, "folder"},
            {SizeTextRole, "sizeText"},  {SymbolRole, "symbol"}, {ModifiedAtRole, "modifiedAt"},
            {ByteCountRole, "byteCount"}};
}

} // namespace tamrel
