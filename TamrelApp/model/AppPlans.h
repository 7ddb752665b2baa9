#pragma once

#include "actions/ActionPlan.h"
#include "actions/ActionReceipt.h"
#include "actions/FileOperation.h"
#include "index/FileRecord.h"
#include "index/LibraryRecord.h"
#include "model/VaultImportedOriginal.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

class AppModel;

// Reviewed file-action plans and their receipts: a proposal is prepared in the background and
// waits for review; a confirmed plan runs inside the model's maintenance window; an executed one
// can be undone. A child of the application model, whose library, connected folders and
// maintenance window every plan works within.
class AppPlans final : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        bool isVaultOriginalReview READ isVaultOriginalReview NOTIFY isVaultOriginalReviewChanged)
    Q_PROPERTY(QString journalNotice READ journalNotice NOTIFY journalNoticeChanged)

public:
    explicit AppPlans(AppModel& model);

    // The plan under review, if any.
    const std::optional<ActionPlan>& proposedPlan() const { return proposedPlan_; }
    // Whether the plan under review trashes originals the vault imported.
    bool isVaultOriginalReview() const { return isVaultOriginalReview_; }
    // One sentence when the activity history could not be read at start (kept aside, or
    // unavailable); empty otherwise.
    QString journalNotice() const { return journalNotice_; }
    // The receipts of executed plans, newest first.
    const std::vector<ActionReceipt>& actions() const { return actions_; }
    // The receipt of the newest executed plan; null before any.
    const ActionReceipt* newestAction() const {
        return actions_.empty() ? nullptr : &actions_.front();
    }

    // Each proposal replaces the pending plan with a fresh one prepared in the background;
    // refusals show in the model's errorMessage.
    void proposeTrash(const std::vector<FileRecord>& files);
    void proposeTrash(const std::vector<LibraryRecord>& files);
    void proposeRename(const FileRecord& file, const std::string& newName);
    void proposeRename(const LibraryRecord& file, const std::string& newName);
    void proposeDuplicateTrash(const std::vector<FileRecord>& group, const std::string& keepPath);
    void proposeDuplicateTrash(const std::vector<LibraryRecord>& group,
                               const std::string& keepPath);
    void proposeVaultOriginalTrash(const std::vector<VaultImportedOriginal>& imports);
    Q_INVOKABLE void cancelVaultOriginalReview();
    // Takes the plan off review when it is still the one with `planID`; a newer plan stays.
    void dismissPlan(const std::string& planID);
    // "trash selected" or "rename selected to <name>" for the selection; anything else is
    // refused with a message.
    Q_INVOKABLE void planAgent(const QString& instruction);
    // Carries out the pending plan when it is the one reviewed, inside a maintenance window,
    // then drops the changed paths from the index, refreshes and rescans. Never throws.
    QCoro::Task<> confirmPlan(std::string expectedPlanID);
    // Moves the files of an executed plan back, then refreshes and rescans. Never throws. While
    // the undo of a receipt runs, another undo of the same receipt is ignored: it would only be
    // refused as already undone and show an error after the success.
    QCoro::Task<> undo(ActionReceipt receipt);
    // Whether an undo of the receipt `receiptID` is running.
    bool isUndoing(const std::string& receiptID) const { return undoing_.contains(receiptID); }
    // Tamrel quits: a plan or an undo under way ends after the file it is moving, and its receipt
    // says how far it got. Nothing starts after.
    void stopFileWork() { fileWork_.request_stop(); }

signals:
    void actionsChanged();
    void proposedPlanChanged();
    void isVaultOriginalReviewChanged();
    void journalNoticeChanged();
    // A receipt's undo started or returned.
    void undoingChanged();
    // A confirmed plan sent the files at `paths` to the Trash. Told as its receipt arrives,
    // before the library is read again: a list that orders its rows in the background drops them
    // at once, so the review, closing, never hands the keyboard back to a file that is gone.
    void filesTrashed(const std::set<std::string>& paths);

private:
    friend class AppModel;
    friend class AppModelTestAccess;

    struct PlanRequest {
        std::vector<FileRecord> files;
        FileOperation operation = FileOperation::trash;
        std::optional<std::string> newName;
        std::vector<FileRecord> keepers;
        bool vaultOriginals = false;
    };
    void prepare(PlanRequest request);
    QCoro::Task<> preparePlanTask(PlanRequest request, std::vector<std::string> roots,
                                  std::uint64_t generation, std::uint64_t library);
    // Drops the pending plan and any proposal still being prepared: the library changed.
    void withdraw();
    void setActions(std::vector<ActionReceipt> actions);
    void setProposedPlan(std::optional<ActionPlan> plan);
    void setIsVaultOriginalReview(bool value);
    void setJournalNotice(QString notice);

    AppModel& model_;
    std::optional<ActionPlan> proposedPlan_;
    bool isVaultOriginalReview_ = false;
    QString journalNotice_;
    std::vector<ActionReceipt> actions_;
    std::set<std::string> undoing_; // receipts whose undo is running
    std::stop_source fileWork_;     // stopped when Tamrel quits
    std::uint64_t generation_ = 0;  // counts proposals; a stale one is dropped
};

} // namespace tamrel
