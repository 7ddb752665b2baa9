/*
 * Turns an ActionPlan into the flat rows of a review. setPlan builds them with rowsOf and hands
 * them to RowListModel, which reads them through the roles set up in reviewTable.
 */
#include "views/ReviewRowsModel.h"

#include "views/ReviewTexts.h"

namespace tamrel {

namespace {

RowTable<ReviewRowsModel::Row> reviewTable() {
    using Row = const ReviewRowsModel::Row&;
    // The identity joins kind and path, so the same path as a kept copy and as a change gives two
    // distinct rows: 0:/a/b for Keep and 2:/a/b for Trash. The kind goes out as an int, which QML
    // can compare with the RowKind values.
    return {
        .roles = {{ReviewRowsModel::KindRole, "kind",
                   [](Row r) { return QVariant(static_cast<int>(r.kind)); }},
                  {ReviewRowsModel::LabelRole, "label", [](Row r) { return QVariant(r.label); }},
                  {ReviewRowsModel::PathRole, "path", [](Row r) { return QVariant(r.path); }},
                  {ReviewRowsModel::DestinationRole, "destination",
                   [](Row r) { return QVariant(r.destination); }},
                  {ReviewRowsModel::SymbolRole, "symbol",
                   [](Row r) { return QVariant(r.symbol); }}},
        .displayRole = ReviewRowsModel::LabelRole,
        .identity = [](Row r) { return QString::number(r.kind) + QLatin1Char(':') + r.path; }};
}

} // namespace

ReviewRowsModel::ReviewRowsModel(QObject* parent) : RowListModel(reviewTable(), parent) {}

std::vector<ReviewRowsModel::Row> ReviewRowsModel::rowsOf(const ActionPlan& plan) {
    std::vector<Row> rows;
    rows.reserve(plan.retainedFiles.size() + plan.items.size());
    for (const RetainedFile& kept : plan.retainedFiles)
        rows.push_back({Keep,
                        kKeepThisCopy,
                        QString::fromStdString(kept.path),
                        {},
                        QStringLiteral("checkmark.shield")});
    for (const PlannedFileAction& item : plan.items) {
        // Anything that is not a rename is shown as Trash, so a new FileOperation value would
        // appear under that label until it gets a branch here.
        const bool rename = item.operation == FileOperation::rename;
        // A change without a destination gets an empty string, which Row uses to mean there is
        // none.
        rows.push_back({rename ? Rename : Trash, rename ? kRenameRow : kTrashRow,
                        QString::fromStdString(item.sourcePath),
                        QString::fromStdString(item.destinationPath.value_or(std::string())),
                        rename ? QStringLiteral("pencil") : QStringLiteral("trash")});
    }
    return rows;
}

void ReviewRowsModel::setPlan(const ActionPlan& plan) {
    setRows(rowsOf(plan));
}

} // namespace tamrel

#include "moc_ReviewRowsModel.cpp"
