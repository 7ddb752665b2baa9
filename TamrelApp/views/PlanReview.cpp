/*
 * Drives the review sheet from the plan the model proposes. proposedPlanChanged opens or closes
 * the sheet, and show keeps its own copy of the plan, so the review survives the model letting go
 * of it. confirm waits in a coroutine for the model, and close then hides the sheet and dismisses
 * the plan by its id.
 */
#include "views/PlanReview.h"

#include "model/AppModel.h"

#include <QCoroTask>

namespace tamrel {

PlanReview::PlanReview(QObject* parent) : ReviewSheetState(parent) {}

void PlanReview::modelSet(AppModel* model) {
    if (model) {
        follow(model->plans(), &AppPlans::proposedPlanChanged, this,
               &PlanReview::proposedPlanChanged);
        follow(model->plans(), &AppPlans::isVaultOriginalReviewChanged, this,
               &PlanReview::vaultOriginalReviewChanged);
    }
    // Both are triggered by hand because a model may arrive with a plan already proposed, for
    // which no signal will come. Without a model, an idle sheet closes.
    emit vaultOriginalReviewChanged();
    proposedPlanChanged();
}

bool PlanReview::vaultOriginalReview() const {
    return model_ && model_->plans()->isVaultOriginalReview();
}

QString PlanReview::planId() const {
    return plan_ ? QString::fromStdString(plan_->id) : QString();
}

QString PlanReview::title() const {
    return plan_ ? QString::fromStdString(plan_->title) : QString();
}

QString PlanReview::countText() const {
    return selectedCountText(plan_ ? plan_->items.size() : 0);
}

void PlanReview::proposedPlanChanged() {
    const std::optional<ActionPlan>& proposed =
        model_ ? model_->plans()->proposedPlan() : std::optional<ActionPlan>();
    if (proposed) {
        // A repeated signal for the plan on screen must not reach show, which would clear the
        // confirming state. close leaves plan_ set, so the presented test is what lets the same id
        // open the sheet again.
        if (!plan_ || plan_->id != proposed->id || !presented())
            show(*proposed);
        return;
    }
    // Confirming takes the plan off review at once; the sheet stays until the model is done.
    if (!confirming())
        setPresented(false);
}

void PlanReview::show(const ActionPlan& plan) {
    ++reviewGeneration_;
    plan_ = plan;
    kind_ = reviewKind(plan);
    rows_.setPlan(plan);
    setConfirming(false);
    emit planChanged();
    setPresented(true);
}

void PlanReview::confirm() {
    if (!presented() || confirming() || !plan_ || !model_)
        return;
    setConfirming(true);
    // Everything is passed as a parameter because parameters are copied into the coroutine's
    // frame, while captures would die with this temporary lambda at the first suspension.
    [](QPointer<PlanReview> self, QPointer<AppModel> model, std::string id,
       std::uint64_t generation) -> QCoro::Task<> {
        co_await model->plans()->confirmPlan(id);
        // If the generation was 3 at the start and is 4 now, another plan has taken over the
        // sheet, and its state must be left alone.
        if (!self || self->reviewGeneration_ != generation)
            co_return;
        self->setConfirming(false);
        self->close();
    }(this, model_, plan_->id, reviewGeneration_);
}

void PlanReview::cancel() {
    if (confirming() || !presented())
        return;
    close();
}

void PlanReview::dismissed() {
    cancel();
}

void PlanReview::close() {
    setPresented(false);
    // Only this review's plan is dropped; a newer one stays on review.
    if (model_ && plan_)
        model_->plans()->dismissPlan(plan_->id);
}

} // namespace tamrel

#include "moc_PlanReview.cpp"
