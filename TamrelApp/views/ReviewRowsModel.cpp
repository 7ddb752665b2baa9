#include "views/ReviewRowsModel.h"

#include "views/ReviewTexts.h"

namespace tamrel {

std::vector<ReviewRowsModel::Row> ReviewRowsModel::rowsOf(const ActionPlan& plan) {
    std::vector<Row> rows;
    rows.reserve(plan.retainedFiles.size() + plan.items.size());
    for (const RetainedFile& kept : plan.retainedFiles)
        rows.push_back({QStringLiteral("keep"),
                        kKeepThisCopy,
                        QString::fromStdString(kept.path),
                        {},
                        QStringLiteral("checkmark.shield")});
    for (const PlannedFileAction& item : plan.items) {
        const bool rename = item.operation == FileOperation::rename;
        rows.push_back({rename ? QStringLiteral("rename") : QStringLiteral("trash"),
                        rename ? kRenameRow : kTrashRow, QString::fromStdString(item.sourcePath),
                        QString::fromStdString(item.destinationPath.value_or(std::string())),
                        rename ? QStringLiteral("pencil") : QStringLiteral("trash")});
    }
    return rows;
}

void ReviewRowsModel::setPlan(const ActionPlan& plan) {
    beginResetModel();
    rows_ = rowsOf(plan);
    endResetModel();
}

int ReviewRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ReviewRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case KindRole:
        return row.kind;
    case LabelRole:
    case Qt::DisplayRole:
        return row.label;
    case PathRole:
        return row.path;
    case DestinationRole:
        return row.destination;
    case SymbolRole:
        return row.symbol;
    default:
        return {};
    }
}

QHash<int, QByteArray> ReviewRowsModel::roleNames() const {
    return {{KindRole, "kind"},
            {LabelRole, "label"},
            {PathRole, "path"},
            {DestinationRole, "destination"},
            {SymbolRole, "symbol"}};
}

} // namespace tamrel

#include "moc_ReviewRowsModel.cpp"
