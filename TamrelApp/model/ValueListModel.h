#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <vector>

namespace tamrel {

// A read-only list of values for views, with a `count` property. Subclasses hold the values.
class ValueListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : count();
    }
    virtual int count() const = 0;

signals:
    void countChanged();
};

// The rows of `std::vector<T>`. A new list is applied as the change it is: the rows shared at its
// start and end stay, the rows between change in place when their number is the same, else are
// removed and inserted; appended rows are inserted. Views keep their place and selection.
template <typename T> class ValueList : public ValueListModel {
public:
    using Data = std::function<QVariant(const T& value, int role)>;

    ValueList(QHash<int, QByteArray> roles, Data data, QObject* parent = nullptr)
        : ValueListModel(parent), roles_(std::move(roles)), data_(std::move(data)) {}

    int count() const override { return static_cast<int>(items_.size()); }
    QHash<int, QByteArray> roleNames() const override { return roles_; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return data_(items_[static_cast<std::size_t>(index.row())], role);
    }

    const std::vector<T>& items() const { return items_; }
    const T& at(int row) const { return items_.at(static_cast<std::size_t>(row)); }

    void set(std::vector<T> next) {
        const std::size_t oldCount = items_.size();
        const std::size_t newCount = next.size();
        std::size_t prefix = 0;
        while (prefix < oldCount && prefix < newCount && items_[prefix] == next[prefix])
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < oldCount - prefix && suffix < newCount - prefix &&
               items_[oldCount - 1 - suffix] == next[newCount - 1 - suffix])
            ++suffix;
        const auto first = static_cast<int>(prefix);
        const auto oldMiddle = static_cast<int>(oldCount - prefix - suffix);
        const auto newMiddle = static_cast<int>(newCount - prefix - suffix);
        if (oldMiddle == newMiddle) {
            items_ = std::move(next);
            if (newMiddle > 0)
                emit dataChanged(index(first), index(first + newMiddle - 1));
            return;
        }
        if (oldMiddle > 0) {
            beginRemoveRows({}, first, first + oldMiddle - 1);
            items_.erase(items_.begin() + first, items_.begin() + first + oldMiddle);
            endRemoveRows();
        }
        if (newMiddle > 0) {
            beginInsertRows({}, first, first + newMiddle - 1);
            items_.insert(items_.begin() + first, std::make_move_iterator(next.begin() + first),
                          std::make_move_iterator(next.begin() + first + newMiddle));
            endInsertRows();
        }
        emit countChanged();
    }

    void append(std::vector<T> more) {
        if (more.empty())
            return;
        const int first = count();
        beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
        items_.insert(items_.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
        endInsertRows();
        emit countChanged();
    }

private:
    QHash<int, QByteArray> roles_;
    Data data_;
    std::vector<T> items_;
};

} // namespace tamrel
