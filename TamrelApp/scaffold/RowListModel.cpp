#include "scaffold/RowListModel.h"

#include <algorithm>
#include <map>
#include <set>

namespace tamrel {

namespace {

// An identity made unique by its occurrence: the second row with one identity is told apart
// from the first.
using Key = std::pair<QString, int>;

std::vector<Key> numbered(const std::vector<QString>& identities) {
    std::map<QString, int> seen;
    std::vector<Key> keys;
    keys.reserve(identities.size());
    for (const QString& identity : identities)
        keys.emplace_back(identity, seen[identity]++);
    return keys;
}

// The positions of the longest run of `values` that already rises: those rows stay put.
std::vector<bool> longestRise(const std::vector<int>& values) {
    std::vector<int> tails; // positions ending the best rise of each length
    std::vector<int> previous(values.size(), -1);
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), values[static_cast<std::size_t>(i)],
                             [&](int position, int value) {
                                 return values[static_cast<std::size_t>(position)] < value;
                             });
        if (at != tails.begin())
            previous[static_cast<std::size_t>(i)] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(values.size(), false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0;
         i = previous[static_cast<std::size_t>(i)])
        kept[static_cast<std::size_t>(i)] = true;
    return kept;
}

} // namespace

RowListModel::~RowListModel() = default;

int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_->size();
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return store_->value(index.row(), role);
}

QHash<int, QByteArray> RowListModel::roleNames() const {
    return store_->roleNames();
}

void RowListModel::applyEdits(std::vector<QString> before, const std::vector<QString>& after) {
    const int countBefore = store_->size();
    std::vector<Key> current = numbered(before);
    const std::vector<Key> wanted = numbered(after);
    std::map<Key, int> wantedAt;
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i)
        wantedAt.emplace(wanted[static_cast<std::size_t>(i)], i);

    // Rows that left, by runs from the end so the positions before them hold.
    for (int last = static_cast<int>(current.size()) - 1; last >= 0;) {
        if (wantedAt.contains(current[static_cast<std::size_t>(last)])) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wantedAt.contains(current[static_cast<std::size_t>(first - 1)]))
            --first;
        beginRemoveRows({}, first, last);
        store_->remove(first, last - first + 1);
        current.erase(current.begin() + first, current.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }

    // Rows that stayed but changed order: the longest run already in order stays, each other
    // row moves to just after the row that precedes it in the new order.
    std::vector<int> targets;
    targets.reserve(current.size());
    for (const Key& key : current)
        targets.push_back(wantedAt.at(key));
    const std::vector<bool> kept = longestRise(targets);
    std::set<int> placed;
    std::vector<int> moving;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (kept[i])
            placed.insert(targets[i]);
        else
            moving.push_back(targets[i]);
    }
    std::sort(moving.begin(), moving.end());
    const auto positionOf = [&](int target) {
        const Key& key = wanted[static_cast<std::size_t>(target)];
        return static_cast<int>(std::find(current.begin(), current.end(), key) - current.begin());
    };
    for (const int target : moving) {
        const int from = positionOf(target);
        const auto next = placed.lower_bound(target);
        const int predecessor = next == placed.begin() ? -1 : positionOf(*std::prev(next));
        // `to` is where the row ends up; Qt counts the destination before the row leaves.
        const int to = predecessor < from ? predecessor + 1 : predecessor;
        if (to != from) {
            beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
            store_->move(from, to);
            Key key = current[static_cast<std::size_t>(from)];
            current.erase(current.begin() + from);
            current.insert(current.begin() + to, std::move(key));
            endMoveRows();
        }
        placed.insert(target);
    }

    // Rows that came, by runs: the rows that stayed are in their new order now.
    const std::set<Key> stayed(current.begin(), current.end());
    for (int first = 0; first < static_cast<int>(wanted.size());) {
        if (first < static_cast<int>(current.size()) &&
            current[static_cast<std::size_t>(first)] == wanted[static_cast<std::size_t>(first)]) {
            ++first;
            continue;
        }
        int end = first + 1;
        while (end < static_cast<int>(wanted.size()) &&
               !stayed.contains(wanted[static_cast<std::size_t>(end)]))
            ++end;
        beginInsertRows({}, first, end - 1);
        store_->insert(first, first, end - first);
        current.insert(current.begin() + first, wanted.begin() + first, wanted.begin() + end);
        endInsertRows();
        first = end;
    }

    // Rows that stayed and changed report it, by runs.
    for (int first = 0; first < static_cast<int>(wanted.size());) {
        if (!store_->refresh(first)) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < static_cast<int>(wanted.size()) && store_->refresh(last + 1))
            ++last;
        emit dataChanged(index(first), index(last));
        first = last + 1;
    }

    if (store_->size() != countBefore)
        emit countChanged();
}

} // namespace tamrel

#include "moc_RowListModel.cpp"
