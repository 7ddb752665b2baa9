/*
 * Presents the start of a subclass's list and reports a changed limit as row insertions or
 * removals.
 */
#include "scaffold/LimitedListModel.h"

#include <algorithm>
#include <climits>

namespace tamrel {

// With 10 items, a limit of 25 gives 10 and a limit of -3 gives 0.
int LimitedListModel::shownCount(std::int64_t limit) const {
    return static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(itemCount()),
                                                   std::clamp<std::int64_t>(limit, 0, INT_MAX)));
}

int LimitedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownCount();
}

void LimitedListModel::setLimit(std::int64_t limit) {
    const int before = shownCount(limit_);
    const int after = shownCount(limit);
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        limit_ = limit;
        endInsertRows();
    } else if (after < before) {
        // Going from 8 rows to 5 removes rows 5 to 7.
        beginRemoveRows({}, after, before - 1);
        limit_ = limit;
        endRemoveRows();
    } else {
        // No rows change, but the new limit still counts later.
        limit_ = limit;
    }
}

} // namespace tamrel

#include "moc_LimitedListModel.cpp"
