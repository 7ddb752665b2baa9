/*
 * Shows a shared, immutable library list to Qt views and turns the step from one list to the next
 * into row changes. The two lists are compared from both ends, and just the middle that differs is
 * announced. When the middle changes its length, the removal is told first and the insertion
 * second; between them the model already holds the new list but hides its new middle, so row reads
 * must go through the gap.
 */
#include "model/LibraryFilesModel.h"

#include "model/RecordRoles.h"

namespace tamrel {

namespace {

// Rows equal at the start of both lists; whole shared chunks are passed without comparing.
std::size_t commonPrefix(const LibraryList& a, const LibraryList& b) {
    std::size_t prefix = 0;
    const auto& chunksA = a.chunks();
    const auto& chunksB = b.chunks();
    std::size_t chunk = 0;
    while (chunk < chunksA.size() && chunk < chunksB.size() && chunksA[chunk] == chunksB[chunk])
        prefix += chunksA[chunk++]->size();
    // Chunks that are not shared can still begin with equal rows, so the comparison goes on row by
    // row.
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    return prefix;
}

// Rows equal at the end of both lists, not reaching into the first `prefix` rows.
std::size_t commonSuffix(const LibraryList& a, const LibraryList& b, std::size_t prefix) {
    std::size_t suffix = 0;
    const auto& chunksA = a.chunks();
    const auto& chunksB = b.chunks();
    std::size_t chunk = 0;
    // A chunk counts only while it fits outside the prefix, or rows would count twice: going from
    // three equal rows to two gives prefix 2, and a suffix of 2 as well would make the old middle
    // 3 - 2 - 2 = -1.
    while (chunk < chunksA.size() && chunk < chunksB.size() &&
           chunksA[chunksA.size() - 1 - chunk] == chunksB[chunksB.size() - 1 - chunk] &&
           suffix + chunksA[chunksA.size() - 1 - chunk]->size() <=
               std::min(a.size(), b.size()) - prefix)
        suffix += chunksA[chunksA.size() - 1 - chunk++]->size();
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    return suffix;
}

} // namespace

LibraryFilesModel::LibraryFilesModel(QObject* parent)
    : ValueListModel(parent), library_(std::make_shared<const LibraryList>()) {}

int LibraryFilesModel::count() const {
    return shownCount_ >= 0 ? shownCount_ : static_cast<int>(library_->size());
}

QHash<int, QByteArray> LibraryFilesModel::roleNames() const {
    return recordRoleNames();
}

const LibraryRecord& LibraryFilesModel::row(int row) const {
    // With 10 old and 12 new rows, prefix 3 and suffix 5, the gap is 4 rows long at row 3, so
    // shown row 3 reads new row 7, the first of the suffix.
    auto index = static_cast<std::size_t>(row);
    if (shownCount_ >= 0 && index >= gapAt_)
        index += gapLength_;
    return (*library_)[index];
}

QVariant LibraryFilesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return recordData(row(index.row()), role);
}

void LibraryFilesModel::setLibrary(SharedLibrary next) {
    if (!next)
        next = std::make_shared<const LibraryList>();
    if (next == library_)
        return;
    const SharedLibrary previous = library_;
    const std::size_t oldCount = previous->size();
    const std::size_t newCount = next->size();
    const std::size_t prefix = commonPrefix(*previous, *next);
    const std::size_t suffix = commonSuffix(*previous, *next, prefix);
    const auto first = static_cast<int>(prefix);
    const auto oldMiddle = static_cast<int>(oldCount - prefix - suffix);
    const auto newMiddle = static_cast<int>(newCount - prefix - suffix);
    // No row moves and the count stays, so countChanged is not sent. Both middles are 0 when the
    // lists are equal, and the new list is then taken silently.
    if (oldMiddle == newMiddle) {
        library_ = std::move(next);
        if (newMiddle > 0)
            emit dataChanged(index(first), index(first + newMiddle - 1));
        return;
    }
    if (oldMiddle > 0) {
        beginRemoveRows({}, first, first + oldMiddle - 1);
        // From here the views see the old rows without the middle: the new library with its
        // middle skipped.
        library_ = next;
        shownCount_ = static_cast<int>(prefix + suffix);
        gapAt_ = prefix;
        gapLength_ = static_cast<std::size_t>(newMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, first, first + newMiddle - 1);
        library_ = std::move(next);
        // The gap is closed before endInsertRows, because views may read the new rows from within
        // that call.
        shownCount_ = -1;
        endInsertRows();
    }
    library_ = library_ == previous ? std::move(next) : library_;
    shownCount_ = -1;
    emit countChanged();
}

} // namespace tamrel

#include "moc_LibraryFilesModel.cpp"
