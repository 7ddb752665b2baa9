#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// A short list whose rows are replaced as a whole (a screen's few recent files, sources or
// matches): a replacement that changes nothing is no change, and `count` follows the rows.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();

protected:
    // Puts `next` in place of `rows`; false when they were equal.
    template <class Row> bool replaceRows(std::vector<Row>& rows, std::vector<Row> next) {
        if (next == rows)
            return false;
        const bool countChanges = next.size() != rows.size();
        beginResetModel();
        rows = std::move(next);
        endResetModel();
        if (countChanges)
            emit countChanged();
        return true;
    }
};

} // namespace tamrel
