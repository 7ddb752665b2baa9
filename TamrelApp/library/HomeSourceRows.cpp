/*
 * Serves the head of the source list to views, in the order the caller supplies; nothing is sorted
 * here. update() replaces the stored copy inside a model reset, and data() reads from that copy,
 * so the two stay in step.
 */
#include "library/HomeSourceRows.h"

#include "shell/DisplayFormat.h"

namespace tamrel {

void HomeSourceRows::update(const std::vector<DownloadSourceSummary>& sources) {
    std::vector<DownloadSourceSummary> shown(sources.begin(),
                                             sources.begin() + std::min(sources.size(), kShown));
    // An unchanged head skips the reset, which would make views rebuild their rows.
    if (shown == sources_)
        return;
    const bool countChanges = shown.size() != sources_.size();
    beginResetModel();
    sources_ = std::move(shown);
    endResetModel();
    // Four rows replaced by four others reset the model but leave count alone, so no count signal
    // follows.
    if (countChanges)
        emit countChanged();
}

int HomeSourceRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant HomeSourceRows::data(const QModelIndex& index, int role) const {
    // Rejects rows past the end as well as child indexes, so the subscript below stays in range.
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
