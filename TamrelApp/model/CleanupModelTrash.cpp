/*
 * Carries out a reviewed plan: confirmReview runs the optional hook before the move, executes the
 * plan on the service's executor, removes the moved paths from the candidates and selection, runs
 * the hook after it and rereads the history. The model may be destroyed or its scope changed at
 * any wait, so self guards access to members and generation_ guards results that belong to the old
 * scope. Failures of the hook before the move or of the execution still lead on to the history and
 * the final reset.
 */
#include "cleanup/CleanupActionError.h"
#include "cleanup/CleanupTrashService.h"
#include "common/Cancelled.h"
#include "common/Paths.h"
#include "model/Background.h"
#include "model/CleanupModel.h"
#include "model/CleanupModelShared.h"
#include "model/CleanupStopText.h"

#include <QPointer>
#include <set>

namespace tamrel {

namespace {

// The full journal is recognised by its message text alone, so the thrown text must keep
// containing historyFull.
bool cleanupHistoryFull(const std::exception& error) {
    return std::string_view(error.what()).find(cleanup_text::historyFull) != std::string_view::npos;
}

} // namespace

QCoro::Task<> CleanupModel::confirmReview(std::string planIdArgument) {
    const std::string planId = std::move(planIdArgument);
    // The id must match the review now held, so a confirmation of an earlier plan does nothing.
    if (isBusy() || !scopeAvailable_ || rootPaths_.empty() || !service_ || !review_ ||
        review_->id != planId)
        co_return;
    QPointer<CleanupModel> self(this);
    const std::uint64_t generation = generation_;
    const CleanupPlan plan = *review_;
    // These local copies keep the service, its executor and the closing hook usable after the
    // model is gone.
    const std::shared_ptr<CleanupTrashService> service = service_;
    const std::shared_ptr<BackgroundExecutor> serviceExecutor = serviceExecutor_;
    const std::function<QCoro::Task<>(std::vector<std::string>)> after = onAfterTrash;
    setActivity(isTrashing_, true);
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
    // Cleared before the first wait, so a second confirmation of the same plan finds no review and
    // returns.
    setReview(std::nullopt);

    bool began = true;
    if (onBeforeTrash) {
        const std::function<QCoro::Task<>()> before = onBeforeTrash;
        try {
            auto beginning = before();
            co_await beginning;
        } catch (const Cancelled&) {
            began = false;
        } catch (const std::exception& error) {
            began = false;
            if (self && generation_ == generation)
                setErrorMessage(fileWorkFailureText(error, directory_));
        }
        if (!self)
            co_return;
    }

    std::vector<std::string> moved;
    if (began) {
        // Whatever happens from here on, the maintenance window opened above is closed below.
        try {
            // The scope may have changed while the opening hook ran. Nothing is moved then, but
            // the closing hook still runs with an empty list.
            if (generation_ == generation && scopeAvailable_) {
                TaskHandle handle;
                trashTask_ = handle;
                FinishOnExit finish(handle);
                auto executing = onBackground(
                    *serviceExecutor, BackgroundExecutor::Priority::userInitiated,
                    [service, plan, roots = rootPaths_, home = home_,
                     excluded = effectiveExcludedPaths(), stop = handle.token()] {
                        return service->execute(plan, plan.id, roots, home, excluded, stop);
                    });
                std::optional<CleanupReceipt> receipt;
                // C++ does not allow co_await inside a catch handler, so the handler only sets
                // this flag and the archiving happens after it.
                bool historyFull = false;
                try {
                    receipt = co_await executing;
                } catch (const Cancelled&) {
                } catch (const std::exception& error) {
                    if (self && generation_ == generation) {
                        historyFull = cleanupHistoryFull(error);
                        setErrorMessage(fileWorkFailureText(error, directory_));
                    }
                }
                if (historyFull) {
                    // A full journal must not lock cleanup out: keep it aside under a dated name
                    // and start a new one; the user reviews again.
                    auto archiving =
                        onBackground(*serviceExecutor, BackgroundExecutor::Priority::userInitiated,
                                     [service] { return service->archiveHistory(); });
                    std::optional<std::string> archived = co_await archiving;
                    if (self)
                        setNotice(
                            QString::fromUtf8(workspaceText::kHistoryArchived) +
                            QString::fromStdString(paths::lastComponent(archived.value_or(""))) +
                            QString::fromUtf8(workspaceText::kHistoryArchivedEnd));
                }
                if (receipt) {
                    // Collected whatever the generation, because the closing hook needs the paths
                    // even when the scope has changed.
                    for (const CleanupActionEntry& entry : receipt->entries)
                        moved.push_back(entry.originalPath);
                    if (self && generation_ == generation) {
                        const std::set<std::string> gone(moved.begin(), moved.end());
                        // Filters the list off the main thread. With candidates A, B and C and a
                        // receipt for B, the new presentation holds A and C, and B also leaves the
                        // selection below.
                        auto rebuilding = onBackground(
                            *executor_, BackgroundExecutor::Priority::utility,
                            [input = candidates_, gone] {
                                std::vector<CleanupCandidate> remaining;
                                for (const CleanupCandidate& candidate : *input)
                                    if (!gone.contains(candidate.path))
                                        remaining.push_back(candidate);
                                return CleanupPresentation::build(std::move(remaining));
                            });
                        CleanupPresentation presentation = co_await rebuilding;
                        // The rebuild was another wait, so the scope is checked again before old
                        // candidates could replace those of a new scope.
                        if (self && generation_ == generation) {
                            apply(std::move(presentation));
                            std::set<std::string> ids = selectedIDs_;
                            for (const std::string& path : gone)
                                ids.erase(path);
                            setSelectedIDs(std::move(ids));
                            CleanupRunMessages messages = cleanupRunMessages(*receipt);
                            setNotice(std::move(messages.notice));
                            setErrorMessage(std::move(messages.error));
                        }
                    }
                }
            }
        } catch (const std::exception& error) {
            if (self && generation_ == generation)
                setErrorMessage(fileWorkFailureText(error, directory_));
        }
        // Runs before the check of self, so a model destroyed during the move does not keep the
        // hook from being called.
        if (after) {
            auto finishing = after(moved);
            co_await finishing;
        }
        if (!self)
            co_return;
    }

    auto reading = onBackground(*serviceExecutor, BackgroundExecutor::Priority::userInitiated,
                                [service] { return service->history(); });
    std::vector<CleanupReceipt> history = co_await reading;
    if (!self)
        co_return;
    receipts_ = std::move(history);
    emit receiptsChanged();
    // Done without a generation check, since runTransition leaves the trash state for this method
    // to clear.
    trashTask_.reset();
    setActivity(isTrashing_, false);
    updateVolume();
    scheduleAutomaticRefresh();
}

} // namespace tamrel
