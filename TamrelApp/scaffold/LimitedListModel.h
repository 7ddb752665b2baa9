#pragma once

#include <QAbstractListModel>
#include <cstddef>
#include <cstdint>

namespace tamrel {

// A list model over the first `limit` items of an immutable list: growing the limit inserts
// rows, shrinking it removes them, new content resets the model. Subclasses hold the list.
class LimitedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    void setLimit(std::int64_t limit);

protected:
    // The number of items of the whole list.
    virtual std::size_t itemCount() const = 0;
    // The rows shown for `limit`.
    int shownCount(std::int64_t limit) const;
    int shownCount() const { return shownCount(limit_); }
    // Replaces the content: `assign` swaps the list in while the model is reset.
    template <typename Assign> void resetContent(std::int64_t limit, Assign assign) {
        beginResetModel();
        assign();
        limit_ = limit;
        endResetModel();
    }

private:
    std::int64_t limit_ = 0;
};

} // namespace tamrel
