/*
 * Feeds the activity screen from the application model: the files selected for a plan, and a paged
 * history of receipts that can be undone. Signals from the model and its plans lead to
 * `readSelection` or `readReceipts`, which rebuild their part from scratch instead of patching it.
 * User actions go the other way, as calls on the model or its plans, and their results come back
 * through those same signals.
 */
#include "screens/activity/ActivityController.h"

#include "kit/DisplayFormat.h"
#include "model/AppModel.h"
#include "screens/activity/ActivityRules.h"

namespace tamrel {

namespace {

constexpr std::int64_t kHistoryPageSize = 100;

enum ReceiptRole {
    // Starts above `Qt::UserRole`, since the values below it belong to Qt's own roles.
    ReceiptIDRole = Qt::UserRole + 1,
    ReceiptTitleRole,
    ReceiptDetailRole,
    ReceiptRecoveryRole,
    ReceiptErrorRole,
    ReceiptPathsRole,
    ReceiptUndoneRole,
    ReceiptCanUndoRole,
    ReceiptUndoingRole,
};

// Rows are told apart by receipt id, so a receipt whose undo state flips keeps its row and only
// reports new data.
RowTable<ReceiptRow> receiptTable() {
    using Row = const ReceiptRow&;
    return {.roles = {{ReceiptIDRole, "receiptID", [](Row r) { return QVariant(r.id); }},
                      {ReceiptTitleRole, "title", [](Row r) { return QVariant(r.title); }},
                      {ReceiptDetailRole, "detail", [](Row r) { return QVariant(r.detail); }},
                      {ReceiptRecoveryRole, "recovery", [](Row r) { return QVariant(r.recovery); }},
                      {ReceiptErrorRole, "error", [](Row r) { return QVariant(r.error); }},
                      {ReceiptPathsRole, "paths", [](Row r) { return QVariant(r.paths); }},
                      {ReceiptUndoneRole, "undone", [](Row r) { return QVariant(r.undone); }},
                      {ReceiptCanUndoRole, "canUndo", [](Row r) { return QVariant(r.canUndo); }},
                      {ReceiptUndoingRole, "undoing", [](Row r) { return QVariant(r.undoing); }}},
            .displayRole = ReceiptTitleRole,
            .identity = [](Row r) { return r.id; }};
}

} // namespace

ReceiptRows::ReceiptRows(QObject* parent) : RowListModel(receiptTable(), parent) {}

ActivityController::ActivityController(QObject* parent)
    : ScreenController(parent), receipts_(this), historyPage_(this) {
    historyPage_.setPageSize(kHistoryPageSize);
    historyPage_.setNoun(QStringLiteral("activities"));
    // A change of the page window rereads the receipts, because the number of rows built depends
    // on it.
    connect(&historyPage_, &PageWindow::windowChanged, this, &ActivityController::readReceipts);
}

void ActivityController::modelSet(AppModel* model) {
    follow(model, &AppModel::filesChanged, this, &ActivityController::readSelection);
    follow(model, &AppModel::selectedIDsChanged, this, &ActivityController::readSelection);
    follow(model, &AppModel::selectedFileChanged, this, &ActivityController::readSelection);
    if (model) {
        follow(model->plans(), &AppPlans::actionsChanged, this, &ActivityController::readReceipts);
        follow(model->plans(), &AppPlans::undoingChanged, this, &ActivityController::readReceipts);
    }
    // Signals only tell of later changes, so both parts are read once here; with a null model this
    // empties them.
    readSelection();
    readReceipts();
}

void ActivityController::readSelection() {
    // Without a model or a file list the selection is emptied, so no files of an earlier model
    // linger.
    if (model_ && model_->files())
        selected_ =
            agentSelectedFiles(*model_->files(), model_->selectedIDs(), model_->selectedFile());
    else
        selected_.clear();
    emit selectionChanged();
}

void ActivityController::readReceipts() {
    // Stands in for the history when there is no model, so the code below sets the total to zero
    // and clears the rows.
    const std::vector<ActionReceipt> none;
    const auto& actions = model_ ? model_->plans()->actions() : none;
    // The total goes in before `visibleCount` is read, so that the count is asked for with the
    // current history known.
    historyPage_.setTotal(static_cast<qint64>(actions.size()));
    // The smaller of the two keeps the index inside the history: 250 receipts with 100 visible
    // give 100 rows, 30 receipts give at most 30.
    const auto shown = std::min<std::size_t>(actions.size(),
                                             static_cast<std::size_t>(historyPage_.visibleCount()));
    std::vector<ReceiptRow> rows;
    rows.reserve(shown);
    for (std::size_t index = 0; index < shown; ++index) {
        const ActionReceipt& receipt = actions[index];
        ReceiptRow row;
        row.id = QString::fromStdString(receipt.id);
        row.title = QString::fromStdString(receipt.title);
        row.detail = receiptDetail(receipt);
        row.recovery = receiptRecovery(receipt);
        row.error = QString::fromStdString(receipt.error.value_or(std::string()));
        row.paths = receiptAffectedPaths(receipt);
        row.undone = receipt.undone;
        // A receipt without entries has nothing to reverse, so it offers no undo even though it
        // isn't marked undone.
        row.canUndo = !receipt.undone && !receipt.entries.empty();
        // `model_` needs no check here: without a model the history is empty and the loop body
        // doesn't run.
        row.undoing = model_->plans()->isUndoing(receipt.id);
        rows.push_back(std::move(row));
    }
    receipts_.update(std::move(rows));
    emit receiptsChanged();
}

void ActivityController::setInstruction(const QString& instruction) {
    if (instruction == instruction_)
        return;
    instruction_ = instruction;
    emit instructionChanged();
    // `canCreatePlan` depends on the instruction as well as the selection, so new text is
    // announced through both signals.
    emit selectionChanged();
}

QString ActivityController::selectionText() const {
    return DisplayFormat::integer(static_cast<std::int64_t>(selected_.size())) +
           QStringLiteral(" selected for this plan");
}

QStringList ActivityController::selectedPaths() const {
    return agentListedPaths(selected_);
}

bool ActivityController::canCreatePlan() const {
    return agentCanCreatePlan(instruction_, selected_.size());
}

bool ActivityController::hasReceipts() const {
    return model_ && !model_->plans()->actions().empty();
}

void ActivityController::createPlan() {
    if (model_)
        model_->plans()->planAgent(instruction_);
}

void ActivityController::selectInLibrary() {
    if (model_)
        model_->setSection(AppSection::files);
}

void ActivityController::undo(const QString& id) {
    if (!model_)
        return;
    // The view passes only an id, so the receipt is looked up in the model's current history; an
    // id no longer there does nothing.
    const std::string wanted = id.toStdString();
    for (const auto& receipt : model_->plans()->actions())
        if (receipt.id == wanted) {
            // Asks the model rather than the row shown, so a repeated click while an undo is
            // running doesn't start another.
            if (receipt.undone || model_->plans()->isUndoing(wanted))
                return;
            model_->plans()->undo(receipt);
            return;
        }
}

} // namespace tamrel

#include "moc_ActivityController.cpp"
