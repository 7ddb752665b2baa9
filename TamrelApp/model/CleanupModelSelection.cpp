/*
 * Keeps the set of selected candidates and turns it into a plan for the user to review.
 * prepareReview hands copies of the selection and roots to runPreparation, which has the service
 * build the plan on a background executor and then shows it. Cancelling raises generation_, after
 * which finishCancelledPreparation, not runPreparation, resets the shared state.
 */
#include "cleanup/CleanupTrashService.h"
#include "common/Cancelled.h"
#include "model/Background.h"
#include "model/CleanupModel.h"
#include "model/CleanupModelShared.h"

#include <QPointer>
#include <algorithm>

namespace tamrel {

void CleanupModel::setSelected(const std::string& path, bool selected) {
    if (isBusy())
        return;
    auto found = byID_.find(path);
    if (found == byID_.end())
        return;
    if (found->second.reviewOnlyReason) {
        setNotice(QString::fromStdString(*found->second.reviewOnlyReason));
        return;
    }
    std::set<std::string> ids = selectedIDs_;
    if (selected) {
        // At the limit, selecting a path that is already in the set is still accepted; only a new
        // one gives the error.
        if (ids.size() >= kCleanupSelectionLimit && !ids.contains(path)) {
            setErrorMessage(cleanupText(workspaceText::kSelectionLimit));
            return;
        }
        ids.insert(path);
    } else {
        ids.erase(path);
    }
    setSelectedIDs(std::move(ids));
}

void CleanupModel::selectVisible() {
    if (isBusy())
        return;
    std::set<std::string> ids = selectedIDs_;
    // Only rows within the visible limit count: with 300 filtered candidates and a limit of 100,
    // indices 0 to 99 are tried. They add to the present selection, and rows beyond the selection
    // limit are left out without a message.
    const std::size_t shown =
        std::min<std::size_t>(filtered_->size(), static_cast<std::size_t>(visibleLimit_));
    for (std::size_t index = 0; index < shown; ++index) {
        const CleanupCandidate& candidate = (*filtered_)[index];
        if (!candidate.reviewOnlyReason && ids.size() < kCleanupSelectionLimit)
            ids.insert(candidate.path);
    }
    setSelectedIDs(std::move(ids));
}

void CleanupModel::clearSelection() {
    setSelectedIDs({});
}

void CleanupModel::prepareReview() {
    if (isBusy() || !scopeAvailable_ || rootPaths_.empty() || selection_.candidates.empty())
        return;
    if (!service_) {
        setErrorMessage(cleanupText(workspaceText::kNoService));
        return;
    }
    setActivity(isPreparing_, true);
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
    TaskHandle handle;
    operationTask_ = handle;
    runPreparation(generation_, handle, selection_.candidates, rootPaths_);
}

QCoro::Task<> CleanupModel::runPreparation(std::uint64_t generation, TaskHandle handle,
                                           std::vector<CleanupCandidate> selectedArgument,
                                           std::vector<std::string> rootsArgument) {
    const std::vector<CleanupCandidate> selected = std::move(selectedArgument);
    const std::vector<std::string> roots = std::move(rootsArgument);
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    const std::stop_token stop = handle.token();
    // The work captures copies of all it needs, so the background thread reads no model members
    // and the model may go away meanwhile.
    auto preparing = onBackground(
        *serviceExecutor_, BackgroundExecutor::Priority::userInitiated,
        [service = service_, selected, roots, home = home_, excluded = effectiveExcludedPaths(),
         stop] { return service->prepare(selected, roots, home, excluded, stop); });
    std::optional<CleanupPlan> plan;
    std::optional<QString> failure;
    try {
        plan = co_await preparing;
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        failure = fileWorkFailureText(error, directory_);
    }
    // Whoever raised generation_ now owns isPreparing_ and operationTask_; touching them here
    // could disturb newer work.
    if (!self || generation_ != generation)
        co_return;
    if (plan && !handle.isCancelled()) {
        setReview(std::move(plan));
    } else if (failure) {
        setErrorMessage(failure);
    }
    setActivity(isPreparing_, false);
    operationTask_.reset();
    scheduleAutomaticRefresh();
}

void CleanupModel::cancelPreparation() {
    if (!isPreparing_)
        return;
    // Raised before the cancel, so even a plan that is already finished is not shown when
    // runPreparation resumes.
    const std::uint64_t generation = ++generation_;
    // The handle is passed on as it is (copying it into a local optional first makes GCC 12
    // at -O3 warn about a member it thinks may be unset).
    if (operationTask_)
        operationTask_->cancel();
    setReview(std::nullopt);
    finishCancelledPreparation(generation, operationTask_);
}

QCoro::Task<> CleanupModel::finishCancelledPreparation(std::uint64_t generation,
                                                       std::optional<TaskHandle> cancelled) {
    QPointer<CleanupModel> self(this);
    if (cancelled) {
        const TaskHandle task = *cancelled;
        auto ending = task.completion();
        co_await ending;
    }
    // isPreparing_ stays set until the cancelled work has ended. If a scope switch came in
    // between, runTransition does this reset instead.
    if (!self || generation_ != generation)
        co_return;
    operationTask_.reset();
    setActivity(isPreparing_, false);
    setNotice(cleanupText(workspaceText::kReviewCancelled));
    scheduleAutomaticRefresh();
}

void CleanupModel::dismissReview() {
    setReview(std::nullopt);
}

} // namespace tamrel
