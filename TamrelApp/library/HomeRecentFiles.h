/*
 * Declares a list model that owns copies of the records it shows, so the caller's list may go once
 * update() returns. The count property mirrors the number of rows for QML.
 */
#pragma once

#include "index/LibraryRecord.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// The few most recently added files the Home screen lists.
class HomeRecentFiles : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Home screen's controller owns its lists.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Starting past Qt::UserRole keeps these numbers clear of Qt's own roles.
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        FolderRole,
        SizeTextRole,
        SymbolRole,
        ModifiedAtRole,
        ByteCountRole,
    };

    // An upper bound: a shorter input gives fewer rows.
    static constexpr std::size_t kShown = 4;

    using QAbstractListModel::QAbstractListModel;

    // Shows the first kShown of `recent`.
    void update(const std::vector<LibraryRecord>& recent);
    // The reference shows new contents after an update() that changes the list.
    const std::vector<LibraryRecord>& records() const { return records_; }
    int count() const { return static_cast<int>(records_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<LibraryRecord> records_;
};

} // namespace tamrel
