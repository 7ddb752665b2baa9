/*
 * Turns the vault model's items into the rows and summary line that the page shows. Changes to the
 * items and to the paging window both end in readItems, which first brings the window's total into
 * line and then rebuilds the visible rows and the summary. A change of phase resets the window
 * instead. The password rule and the making of export folders are left to free functions, and the
 * review of originals goes to the application model.
 */
#include "screens/vault/VaultController.h"

#include "model/AppModel.h"
#include "model/AppPlans.h"
#include "screens/vault/VaultNewFolder.h"
#include "screens/vault/VaultRules.h"

#include <QGuiApplication>

namespace tamrel {

namespace {

enum VaultFileRole {
    vaultIdRole = Qt::UserRole + 1,
    vaultNameRole,
    vaultDetailRole,
    vaultIdentifierRole,
    vaultDividerRole,
};

RowTable<VaultFileRow> vaultFileTable() {
    RowTable<VaultFileRow> table;
    table.roles = {
        {vaultIdRole, "itemId", [](const VaultFileRow& row) { return QVariant(row.id); }},
        {vaultNameRole, "name", [](const VaultFileRow& row) { return QVariant(row.name); }},
        {vaultDetailRole, "detail", [](const VaultFileRow& row) { return QVariant(row.detail); }},
        {vaultIdentifierRole, "identifier",
         [](const VaultFileRow& row) { return QVariant(row.identifier); }},
        {vaultDividerRole, "divider",
         [](const VaultFileRow& row) { return QVariant(row.divider); }},
    };
    table.displayRole = vaultNameRole;
    // The id and not the name identifies a row, so files that share a name stay distinct.
    table.identity = [](const VaultFileRow& row) { return row.id; };
    return table;
}

} // namespace

VaultFileRows::VaultFileRows(QObject* parent) : RowListModel(vaultFileTable(), parent) {}

VaultController::VaultController(QObject* parent) : ScreenController(parent) {
    // Set before the connection below, so neither call can run readItems; the constructor runs it
    // once itself at the end.
    page_.setPageSize(kPageSize);
    page_.setNoun(QStringLiteral("files"));
    connect(&page_, &PageWindow::windowChanged, this, &VaultController::readItems);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &VaultController::applicationActiveChanged);
    readItems();
}

bool VaultController::applicationActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void VaultController::setVault(VaultModel* vault) {
    if (vault_ == vault)
        return;
    // The former vault's connections go first, so a vault that was replaced can no longer refresh
    // this page.
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    vault_ = vault;
    if (vault) {
        connections_.push_back(
            connect(vault, &VaultModel::itemsChanged, this, &VaultController::readItems));
        connections_.push_back(
            connect(vault, &VaultModel::phaseChanged, this, &VaultController::phaseChanged));
    }
    // This also runs for a null vault, which reads as an empty list with a total of zero.
    readItems();
    emit vaultChanged();
}

void VaultController::phaseChanged() {
    // A vault locked and opened again lists its first page again.
    page_.reset();
}

void VaultController::readItems() {
    const std::vector<VaultItem> none;
    const std::vector<VaultItem>& items = vault_ ? vault_->items() : none;
    const auto total = static_cast<qint64>(items.size());
    // The nested call finds the totals equal and builds the rows, so this one returns rather than
    // building them twice.
    if (page_.total() != total) {
        page_.setTotal(total); // comes back here through windowChanged
        return;
    }
    std::vector<VaultFileRow> rows;
    const auto shown = static_cast<std::size_t>(page_.visibleCount());
    rows.reserve(shown);
    std::int64_t bytes = 0;
    // The summary covers the whole vault, so the sizes are added over every item and not just the
    // shown ones.
    for (const VaultItem& item : items)
        bytes += item.size;
    for (std::size_t index = 0; index < shown; ++index) {
        const VaultItem& item = items[index];
        // The divider depends on the whole list, not on the shown part: with 200 of 250 items
        // shown, the row at index 199 still has one, and only the item at index 249 would go
        // without.
        rows.push_back(VaultFileRow{
            .id = QString::fromStdString(item.id),
            .name = QString::fromStdString(item.name),
            .detail = vaultItemDetail(item),
            .identifier = vaultExportIdentifier(item.id),
            .divider = index + 1 < items.size(),
        });
    }
    files_.update(std::move(rows));
    const QString summary = vaultSummaryText(total, bytes);
    if (summary != summaryText_) {
        summaryText_ = summary;
        emit summaryTextChanged();
    }
}

bool VaultController::canSubmit(bool creating, const QString& password, const QString& confirmation,
                                bool acknowledged) const {
    // Without a vault the busy argument is false, so the answer then rests on the typed values
    // alone.
    return vaultPasswordSubmittable(creating, vault_ && vault_->isBusy(), password, confirmation,
                                    acknowledged);
}

void VaultController::reviewOriginals() {
    if (!model_ || !vault_ || vault_->importedOriginals().empty())
        return;
    model_->plans()->proposeVaultOriginalTrash(vault_->importedOriginals());
}

QString VaultController::createFolder(const QString& parent, const QString& name) const {
    return makeVaultExportFolder(parent, name);
}

} // namespace tamrel
