#pragma once

#include "actions/ActionPlan.h"
#include "scaffold/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// The rows of a plan under review: the kept copies first, then every planned change, in plan
// order. Paths only; a row is known by its kind and path.
class ReviewRowsModel : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The review owns its rows.")

public:
    enum Role { KindRole = Qt::UserRole + 1, LabelRole, PathRole, DestinationRole, SymbolRole };
    // A kept copy, or the change planned for a file.
    enum RowKind { Keep, Rename, Trash };
    Q_ENUM(RowKind)

    struct Row {
        RowKind kind = Keep;
        QString label;
        QString path;
        QString destination; // empty when the change has none
        QString symbol;      // the shield on kept copies, the pencil or the trash on changes

        bool operator==(const Row&) const = default;
    };

    explicit ReviewRowsModel(QObject* parent = nullptr);

    void setPlan(const ActionPlan& plan);
    // Rows of another kind of plan.
    void setRowList(std::vector<Row> rows) { setRows(std::move(rows)); }

    static std::vector<Row> rowsOf(const ActionPlan& plan);
};

} // namespace tamrel
