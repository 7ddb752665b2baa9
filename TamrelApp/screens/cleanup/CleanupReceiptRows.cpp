/*
 * Offers a few cleanup receipts as list rows with a header, a date, a stop text and the original
 * paths of the moved items. The constructor gives the base model a table that pairs each role with
 * its getter, and read() rebuilds all rows from the cleanup model and hands them to update().
 */
#include "screens/cleanup/CleanupReceiptRows.h"

#include "kit/DisplayFormat.h"
#include "model/CleanupModel.h"
#include "model/CleanupStopText.h"
#include "screens/cleanup/CleanupScreenTexts.h"

#include <algorithm>

namespace tamrel {

namespace {

enum CleanupReceiptRole {
    // Values above Qt::UserRole are left to applications, so these cannot collide with Qt's own
    // roles.
    receiptIdRole = Qt::UserRole + 1,
    receiptHeaderRole,
    receiptDateRole,
    receiptErrorRole,
    receiptPathsRole,
};

} // namespace

CleanupReceiptRows::CleanupReceiptRows(QObject* parent)
    : RowListModel(
          RowTable<Row>{
              {
                  {receiptIdRole, "receiptId", [](const Row& row) { return row.id; }},
                  {receiptHeaderRole, "header", [](const Row& row) { return row.header; }},
                  {receiptDateRole, "dateText", [](const Row& row) { return row.dateText; }},
                  {receiptErrorRole, "error", [](const Row& row) { return row.error; }},
                  {receiptPathsRole, "paths", [](const Row& row) { return row.paths; }},
              },
              receiptHeaderRole,
              [](const Row& row) { return row.id; },
          },
          parent) {}

void CleanupReceiptRows::read(const CleanupModel* cleanup) {
    std::vector<Row> rows;
    if (cleanup) {
        const auto& receipts = cleanup->receipts();
        // Rows are taken from the front, so they are the newest only while receipts() lists the
        // newest first. Seven receipts give indexes 0 to 4; three give all three.
        for (std::size_t index = 0; index < std::min<std::size_t>(5, receipts.size()); ++index) {
            const CleanupReceipt& receipt = receipts[index];
            QStringList paths;
            for (const CleanupActionEntry& entry : receipt.entries)
                paths << QString::fromStdString(entry.originalPath);
            rows.push_back(
                {QString::fromStdString(receipt.id), cleanupReceiptHeader(receipt.entries.size()),
                 DisplayFormat::dateTime(receipt.date), cleanupStopText(receipt), paths});
        }
    }
    // Runs without a model too, so an empty list replaces the rows of a former one.
    update(std::move(rows));
}

} // namespace tamrel

#include "moc_CleanupReceiptRows.cpp"
