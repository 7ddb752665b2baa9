/*
 * Supplies the project list model with its roles and translates between row numbers and project
 * ids. The id is also each row's identity, so a renamed project keeps its row identity.
 */
#include "screens/projects/ProjectRows.h"

#include <algorithm>

namespace tamrel {

namespace {

RowTable<ProjectRow> projectRowTable() {
    using Row = const ProjectRow&;
    return {.roles = {{ProjectRows::IdRole, "projectId", [](Row r) { return QVariant(r.id); }},
                      {ProjectRows::NameRole, "name", [](Row r) { return QVariant(r.name); }},
                      {ProjectRows::LinkCountRole, "linkCount",
                       [](Row r) { return QVariant(r.linkCount); }}},
            .displayRole = ProjectRows::NameRole,
            .identity = [](Row r) { return r.id; }};
}

} // namespace

ProjectRows::ProjectRows(QObject* parent) : RowListModel(projectRowTable(), parent) {}

int ProjectRows::rowOf(const QString& id) const {
    const auto& shown = rows<ProjectRow>();
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (shown[row].id == id)
            return static_cast<int>(row);
    return -1;
}

QString ProjectRows::idAt(int row) const {
    const auto& shown = rows<ProjectRow>();
    // Must come before the clamp, whose upper bound would be -1 without rows.
    if (shown.empty())
        return {};
    // Out-of-range rows go to the nearest end: with 3 rows, -1 gives row 0 and 7 gives row 2.
    return shown[static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(shown.size()) - 1))]
        .id;
}

} // namespace tamrel

#include "moc_ProjectRows.cpp"
