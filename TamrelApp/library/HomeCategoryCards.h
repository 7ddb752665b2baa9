#pragma once

#include "library/LibrarySummary.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// The six library folder cards of the Home screen with what the library summary says of each.
class HomeCategoryCards : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Home screen's controller owns its cards.")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SymbolRole,
        DecorativeIndexRole,
        SizeTextRole,
        CountTextRole,
        AccessibleLabelRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Takes each category's figures from `summary` (none: an empty library).
    void update(const LibrarySummary* summary);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::map<FileKind, LibraryCategorySummary> categories_;
};

} // namespace tamrel
