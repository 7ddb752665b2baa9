/*
 * Drives the review sheet for a cleanup plan. The model's change signal leads to reviewChanged(),
 * which copies the pending plan, makes a trash row for each item and presents the sheet. confirm()
 * hands the plan's id to the model and waits in a coroutine, while cancel() closes the sheet and
 * dismisses the plan. plan_ outlives the sheet's closing, and reviewGeneration_ ties a finished
 * run to the presentation that started it.
 */
#include "screens/cleanup/CleanupReview.h"

#include "kit/DisplayFormat.h"
#include "model/AppModel.h"
#include "model/CleanupModel.h"
#include "screens/cleanup/CleanupScreenTexts.h"

#include <QCoroTask>

namespace tamrel {

namespace text = cleanup_screen_text;

CleanupReview::CleanupReview(QObject* parent) : ReviewSheetState(parent) {}

void CleanupReview::setCleanup(CleanupModel* cleanup) {
    if (cleanup_ == cleanup)
        return;
    // Otherwise the former model's signals would still reach this object.
    QObject::disconnect(connection_);
    cleanup_ = cleanup;
    if (cleanup_)
        connection_ =
            connect(cleanup_, &CleanupModel::reviewChanged, this, &CleanupReview::reviewChanged);
    // The new model may already have a plan under review, which no signal would announce again.
    reviewChanged();
}

void CleanupReview::reviewChanged() {
    const std::optional<CleanupPlan> pending =
        cleanup_ ? cleanup_->review() : std::optional<CleanupPlan>();
    if (pending) {
        // A repeated signal for the plan on show must not rebuild the rows or reset a confirmation
        // under way. Once the sheet has closed, the same plan may open it again.
        if (plan_ && plan_->id == pending->id && presented())
            return;
        // A run confirmed for an earlier presentation finds another number when it ends and leaves
        // this sheet alone.
        ++reviewGeneration_;
        plan_ = pending;
        std::vector<ReviewRowsModel::Row> rows;
        for (const CleanupPlannedItem& item : pending->items)
            rows.push_back({ReviewRowsModel::Trash,
                            QString::fromStdString(item.name) + QStringLiteral("  \u00b7  ") +
                                DisplayFormat::byteCount(item.size),
                            QString::fromStdString(item.sourcePath),
                            {},
                            QStringLiteral("trash")});
        rows_.setRowList(std::move(rows));
        setConfirming(false);
        emit planChanged();
        setPresented(true);
        return;
    }
    // Confirming takes the plan off review at once; the sheet stays until the move is over.
    if (!confirming())
        setPresented(false);
}

QString CleanupReview::planId() const {
    return plan_ ? QString::fromStdString(plan_->id) : QString();
}

QString CleanupReview::heading() const {
    return text::kReviewHeading;
}

QString CleanupReview::title() const {
    return plan_ ? QString::fromStdString(plan_->title) : QString();
}

QString CleanupReview::explanation() const {
    return text::kReviewExplanation;
}

QString CleanupReview::warnings() const {
    return plan_ ? cleanupReviewWarnings(*plan_) : QString();
}

QString CleanupReview::countText() const {
    const std::size_t count = plan_ ? plan_->items.size() : 0;
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString CleanupReview::note() const {
    return text::kReviewNote;
}

QString CleanupReview::confirmLabel() const {
    return cleanupConfirmLabel(plan_ ? plan_->items.size() : 0);
}

void CleanupReview::confirm() {
    if (!presented() || confirming() || !plan_ || !cleanup_)
        return;
    // Set before the model is asked, because reviewChanged() closes the sheet when the plan leaves
    // review unless confirming is on.
    setConfirming(true);
    // The lambda captures nothing, since it is gone once this statement ends, while its parameters
    // are copied into the coroutine and live on. The QPointers become null if either object is
    // destroyed during the wait.
    [](QPointer<CleanupReview> self, QPointer<CleanupModel> cleanup, std::string id,
       std::uint64_t generation) -> QCoro::Task<> {
        auto confirming = cleanup->confirmReview(id);
        co_await confirming;
        if (!self || self->reviewGeneration_ != generation)
            co_return;
        // Before the sheet goes, so that the page can say where the focus goes next.
        emit self->runFinished();
        self->setConfirming(false);
        self->setPresented(false);
        // Dismisses the plan only if the run left this same one on review; a plan with another id
        // stays.
        if (cleanup && cleanup->review() && cleanup->review()->id == id)
            cleanup->dismissReview();
    }(this, cleanup_, plan_->id, reviewGeneration_);
}

void CleanupReview::cancel() {
    if (confirming() || !presented())
        return;
    // Closed before the plan is dismissed, so a dismissed() call coming back from the sheet stops
    // at the guard above.
    setPresented(false);
    if (cleanup_ && plan_ && cleanup_->review() && cleanup_->review()->id == plan_->id)
        cleanup_->dismissReview();
}

void CleanupReview::dismissed() {
    cancel();
}

} // namespace tamrel

#include "moc_CleanupReview.cpp"
