/*
 * Keeps the shown candidate list and derives the filtered list and the selection from it. A new
 * presentation replaces list, index and summaries together, then the selection is cut down to what
 * still exists and a filter starts over the new list. Filtering works on a shared list that is not
 * modified, and its result is installed on the main thread only if no later filter request or
 * clearing has raised filterGeneration_ since.
 */
#include "model/Background.h"
#include "model/CleanupModel.h"
#include "model/CleanupModelShared.h"

#include <QPointer>

namespace tamrel {

namespace {

// Lists at least this long are freed on a background thread.
constexpr std::size_t kCleanupReleaseAside = 2'000;

} // namespace

void CleanupModel::apply(CleanupPresentation presentation) {
    showingFound_ = false;
    install(std::move(presentation), true);
}

void CleanupModel::install(CleanupPresentation presentation, bool resetLimit) {
    // A long list goes away off the main thread: freeing thousands of candidates would hold up
    // a frame each time a scan shows what it found.
    std::shared_ptr<const std::vector<CleanupCandidate>> previous = std::move(candidates_);
    std::unordered_map<std::string, CleanupCandidate> previousByID = std::move(byID_);
    // A fresh allocation instead of a change in place: a filter still running reads the old list
    // through its own shared pointer.
    candidates_ =
        std::make_shared<const std::vector<CleanupCandidate>>(std::move(presentation.candidates));
    byID_ = std::move(presentation.byID);
    summaries_ = std::move(presentation.summaries);

    // Handlers of these two signals already see the new candidates, while the filtered list and
    // the selection still come from the previous ones until the calls below.
    emit candidatesChanged();
    emit overviewChanged();
    std::set<std::string> kept;
    // With a, b and c selected, b absent from the new list and c now carrying a reviewOnlyReason,
    // just a stays selected.
    for (const std::string& path : selectedIDs_) {
        auto found = byID_.find(path);
        if (found != byID_.end() && !found->second.reviewOnlyReason)
            kept.insert(path);
    }
    setSelectedIDs(std::move(kept));
    scheduleFilter(resetLimit);
    if (previousByID.size() >= kCleanupReleaseAside)
        executor_->post(
            [list = std::move(previous), map = std::move(previousByID)]() mutable {
                list.reset();
                map.clear();
            },
            BackgroundExecutor::Priority::utility);
}

void CleanupModel::clearPresentation() {
    showingFound_ = false;
    if (filterTask_) {
        filterTask_->cancel();
        filterTask_.reset();
    }
    // A filter that has already computed its result still resumes in runFilter; the raised number
    // makes it leave without refilling the emptied list.
    ++filterGeneration_;
    candidates_ = std::make_shared<const std::vector<CleanupCandidate>>();
    byID_.clear();
    summaries_.clear();
    emit candidatesChanged();
    emit overviewChanged();
    setFiltered(candidates_);
    setSelectedIDs({});
}

void CleanupModel::selectCategory(std::optional<CleanupCategory> category) {
    selectedCategory_ = category;
    emit filterChanged();
    emit overviewChanged();
    scheduleFilter();
}

void CleanupModel::setSearchText(const QString& text) {
    searchText_ = text;
    emit filterChanged();
    scheduleFilter();
}

void CleanupModel::scheduleFilter(bool resetLimit) {
    if (filterTask_)
        filterTask_->cancel();
    // Raised even when no background filter follows, so that an older one cannot overwrite the
    // unfiltered list set below.
    const std::uint64_t generation = ++filterGeneration_;
    const QString key = cleanupSearchKey(searchText_);
    if (resetLimit)
        setVisibleLimit(100);
    // Without a category and a search key the filtered list is the candidate list itself, shared
    // and not copied.
    if (!selectedCategory_ && key.isEmpty()) {
        filterTask_.reset();
        setFiltered(candidates_);
        return;
    }
    TaskHandle handle;
    filterTask_ = handle;
    runFilter(generation, handle, candidates_, selectedCategory_, key);
}

QCoro::Task<> CleanupModel::runFilter(std::uint64_t generation, TaskHandle handle,
                                      std::shared_ptr<const std::vector<CleanupCandidate>> input,
                                      std::optional<CleanupCategory> category, QString key) {
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    const std::stop_token stop = handle.token();
    auto filtering = onBackground(*executor_, BackgroundExecutor::Priority::utility,
                                  [input, category, key, stop] {
                                      return filterCleanupCandidates(*input, category, key, stop);
                                  });
    std::vector<CleanupCandidate> kept = co_await filtering;
    // The pointer is tested first because the model may have been destroyed during the wait, and
    // the other test reads a member.
    if (!self || filterGeneration_ != generation || handle.isCancelled())
        co_return;
    filterTask_.reset();
    setFiltered(std::make_shared<const std::vector<CleanupCandidate>>(std::move(kept)));
}

} // namespace tamrel
