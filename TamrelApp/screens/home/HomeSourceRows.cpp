/*
 * Describes a download source to RowListModel as a table of roles that convert its std::string
 * fields to QString and its count to formatted text. Views therefore get the count as a string,
 * not a number.
 */
#include "screens/home/HomeSourceRows.h"

#include "kit/DisplayFormat.h"

namespace tamrel {

namespace {

RowTable<DownloadSourceSummary> sourceTable() {
    using Source = const DownloadSourceSummary&;
    // Rows are identified by host while the name is displayed, so two sources with the same name
    // remain distinct as long as their hosts differ.
    return {.roles = {{HomeSourceRows::HostRole, "host",
                       [](Source s) { return QVariant(QString::fromStdString(s.host)); }},
                      {HomeSourceRows::NameRole, "name",
                       [](Source s) { return QVariant(QString::fromStdString(s.name)); }},
                      {HomeSourceRows::SymbolRole, "symbol",
                       [](Source s) { return QVariant(QString::fromStdString(s.symbol)); }},
                      {HomeSourceRows::CountTextRole, "countText",
                       [](Source s) { return QVariant(DisplayFormat::integer(s.count)); }}},
            .displayRole = HomeSourceRows::NameRole,
            .identity = [](Source s) { return QString::fromStdString(s.host); }};
}

} // namespace

HomeSourceRows::HomeSourceRows(QObject* parent) : RowListModel(sourceTable(), parent) {}

void HomeSourceRows::update(std::vector<DownloadSourceSummary> sources) {
    setRows(std::move(sources));
}

} // namespace tamrel

#include "moc_HomeSourceRows.cpp"
