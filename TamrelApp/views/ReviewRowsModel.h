#pragma once

#include "actions/ActionPlan.h"

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace tamrel {

// The rows of a plan under review: the kept copies first, then every planned change, in plan
// order. Paths only.
class ReviewRowsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1, LabelRole, PathRole, DestinationRole, SymbolRole };

    struct Row {
        QString kind; // "keep", "rename" or "trash"
        QString label;
        QString path;
        QString destination; // empty when the change has none
        QString symbol;      // the shield on kept copies, the pencil or the trash on changes
    };

    using QAbstractListModel::QAbstractListModel;

    void setPlan(const ActionPlan& plan);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static std::vector<Row> rowsOf(const ActionPlan& plan);

private:
    std::vector<Row> rows_;
};

} // namespace tamrel
