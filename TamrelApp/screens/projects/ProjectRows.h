#pragma once

#include "scaffold/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// One row of the project list.
struct ProjectRow {
    QString id;
    QString name;
    QString linkCount;

    bool operator==(const ProjectRow&) const = default;
};

// The project list, one row per project in the model's order.
class ProjectRows : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LinkCountRole };
    explicit ProjectRows(QObject* parent = nullptr);
    void update(std::vector<ProjectRow> rows) { setRows(std::move(rows)); }
    // The row of the project `id`, or -1.
    Q_INVOKABLE int rowOf(const QString& id) const;
    // The id of the project at `row`, kept within the list; empty for an empty list.
    Q_INVOKABLE QString idAt(int row) const;
};

} // namespace tamrel
