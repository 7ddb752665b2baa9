/*
 * Joins the page's outcome line to the model: it hands the line the newest receipt and emits
 * `told` when the sentence appears or goes. A review has to be announced before its plan's receipt
 * arrives, because the line recognises that receipt by its id differing from the one noted then.
 */
#include "views/FileActionOutcomeWatch.h"

#include "model/AppModel.h"
#include "model/AppPlans.h"

namespace tamrel {

void FileActionOutcomeWatch::reviewOpening() {
    line_.reviewOpening(newestReceipt());
}

void FileActionOutcomeWatch::clear() {
    if (line_.clear())
        emit told();
}

void FileActionOutcomeWatch::tell(const QString& text) {
    line_.tell(text, newestReceipt());
    emit told();
}

void FileActionOutcomeWatch::modelSet(AppModel* model) {
    if (!model)
        return;
    follow(model->plans(), &AppPlans::actionsChanged, this, &FileActionOutcomeWatch::readReceipts);
    follow(model->plans(), &AppPlans::proposedPlanChanged, this,
           &FileActionOutcomeWatch::readProposal);
}

void FileActionOutcomeWatch::readProposal() {
    // The signal also counts when no plan is proposed any more, which opens no review.
    if (followsEveryReview_ && model_ && model_->plans()->proposedPlan())
        reviewOpening();
}

void FileActionOutcomeWatch::readReceipts() {
    if (line_.follow(newestReceipt()))
        emit told();
}

const ActionReceipt* FileActionOutcomeWatch::newestReceipt() const {
    return model_ ? model_->plans()->newestAction() : nullptr;
}

} // namespace tamrel

#include "moc_FileActionOutcomeWatch.cpp"
