#pragma once

#include "index/LibraryRecord.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// The matches of the Quick Search panel as its list shows them.
class QuickSearchMatches : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Quick Search state owns its matches.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        FolderRole,
        KindRole,
        SymbolRole,
        ModifiedAtRole,
        ByteCountRole,
    };

    using QAbstractListModel::QAbstractListModel;

    const std::vector<LibraryRecord>& records() const { return records_; }
    // Replaces every row; returns whether anything changed.
    bool setRecords(std::vector<LibraryRecord> records);
    int count() const { return static_cast<int>(records_.size()); }
    // The row of the match at `path`, or -1.
    Q_INVOKABLE int rowOf(const QString& path) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<LibraryRecord> records_;
};

} // namespace tamrel
