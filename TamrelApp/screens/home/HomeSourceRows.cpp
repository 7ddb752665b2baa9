#include "screens/home/HomeSourceRows.h"

#include "kit/DisplayFormat.h"

namespace tamrel {

void HomeSourceRows::update(std::vector<DownloadSourceSummary> sources) {
    replaceRows(sources_, std::move(sources));
}

int HomeSourceRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(sources_.size());
}

QVariant HomeSourceRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DownloadSourceSummary& source = sources_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case HostRole:
        return QString::fromStdString(source.host);
    case NameRole:
    case Qt::DisplayRole:
        return QString::fromStdString(source.name);
    case SymbolRole:
        return QString::fromStdString(source.symbol);
    case CountTextRole:
        return DisplayFormat::integer(source.count);
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeSourceRows::roleNames() const {
    return {{HostRole, "host"},
            {NameRole, "name"},
            {SymbolRole, "symbol"},
            {CountTextRole, "countText"}};
}

} // namespace tamrel

#include "moc_HomeSourceRows.cpp"
