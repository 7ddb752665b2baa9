/*
 * Runs one scan at a time on the executor and decides when the next automatic one starts. The
 * worker leaves progress and found candidates in a mailbox shared under a mutex, and a closure
 * posted to the main thread empties it into the model. startScan and cancelScan raise generation_,
 * so whatever an earlier run still delivers is ignored. Refresh requests are kept as flags, which
 * scheduleAutomaticRefresh turns into a scan or a timed wait once nothing stands in the way.
 */
#include "cleanup/CleanupScanner.h"
#include "common/Cancelled.h"
#include "common/Date.h"
#include "model/Background.h"
#include "model/CleanupModel.h"
#include "model/CleanupModelShared.h"
#include "model/MainThread.h"

#include <QPointer>
#include <algorithm>
#include <limits>
#include <mutex>

namespace tamrel {

namespace {

// Seconds between two lists of the candidates a running scan has found: the first soon, then
// further apart (each list copies up to 20,000 candidates, which a long scan should not repeat
// twice a second), and never closer than ten times what the last one took to build.
constexpr double kCleanupFoundInterval = 0.5;
constexpr double kCleanupFoundLongestInterval = 4;
constexpr double kCleanupFoundCostFactor = 10;

// A change in the connected folders refreshes the scope once as long a quiet spell as this has
// followed the last scan, or four times what that scan took when that is longer: scans then take
// at most a fifth of the time, as the index's rescans do, while the reports of one change (the
// folder monitor's, then the index's at the end of its run) make one refresh.
constexpr double kChangeQuietSeconds = 3;
// A last scan of 2 seconds asks for 8 quiet seconds, one of half a second for the minimum of 3;
// the two rules meet at 0.75 seconds.
constexpr double kChangeIdleScanLengths = 4;

} // namespace

// Does nothing when the workspace is not loaded, is busy or has no readable scope. The refresh
// flags are cleared after that test, so a refused call leaves a waiting request in place.
void CleanupModel::startScan() {
    if (!loaded_ || isBusy() || rootPaths_.empty() || !scopeAvailable_)
        return;
    const std::uint64_t generation = ++generation_;
    if (automaticTask_) {
        automaticTask_->cancel();
        automaticTask_.reset();
    }
    pendingAutomaticRefresh_ = false;
    pendingChangeRefresh_ = false;
    automaticPaused_ = false;
    setActivity(isScanning_, true);
    setReview(std::nullopt);
    // Automatic refreshes hold off while a review or a selection exists; a scan started directly
    // discards both.
    setSelectedIDs({});
    setErrorMessage(std::nullopt);
    setNotice(keptAsideNotice_);
    setProgress(0, 0, {});
    // Lets the first progress value through the half-second limit in publish.
    lastProgress_ = -std::numeric_limits<double>::infinity();
    lastScanStarted_ = clock_->uptime();
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->latest.reset();
        mailbox_->finished.reset();
        mailbox_->found.reset();
    }
    // With nothing shown yet, candidates appear as the scan finds them; a refresh keeps the
    // previous results in place until it ends.
    const bool streamFound = !report_ && candidates_->empty();
    TaskHandle handle;
    scanTask_ = handle;
    runScan(generation, handle, streamFound);
}

// Copies what the worker needs before the first suspension, so the background closure reaches no
// member of the model. The handle's stop token ends the scan early, and the outcome is applied
// after the wait if this run is still the current one.
QCoro::Task<> CleanupModel::runScan(std::uint64_t generation, TaskHandle handle, bool streamFound) {
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    const std::vector<std::string> roots = rootPaths_;
    const std::string home = home_;
    const std::vector<std::string> excluded = effectiveExcludedPaths();
    const std::shared_ptr<ProgressMailbox> mailbox = mailbox_;
    const std::stop_token stop = handle.token();
    // Runs on the main thread. It empties the mailbox under the lock but calls the model after
    // releasing it, so installing a long list does not hold up the scan thread. Clearing queued
    // under the same lock means that a value stored afterwards posts a new delivery.
    const auto deliver = [self, mailbox, generation] {
        std::optional<CleanupProgress> finished;
        std::optional<CleanupProgress> latest;
        std::optional<CleanupPresentation> found;
        {
            std::lock_guard lock(mailbox->mutex);
            finished = std::exchange(mailbox->finished, std::nullopt);
            latest = std::exchange(mailbox->latest, std::nullopt);
            found = std::exchange(mailbox->found, std::nullopt);
            mailbox->queued = false;
        }
        if (!self)
            return;
        // Storing a finished value clears latest, so a latest value found beside it was reported
        // later; this order keeps them in sequence.
        if (finished)
            self->publish(*finished, generation);
        if (latest)
            self->publish(*latest, generation);
        if (found)
            self->showFound(std::move(*found), generation);
    };
    const auto progress = [mailbox, deliver](const CleanupProgress& value) {
        std::lock_guard lock(mailbox->mutex);
        if (value.path == workspaceText::kFinished) {
            mailbox->finished = value;
            mailbox->latest.reset();
        } else {
            mailbox->latest = value;
        }
        // At most one delivery waits in the event loop: a hundred reports made before it runs lead
        // to a single call with the newest value. The lock is held here and deliver takes it too,
        // so the post has to queue the call and not run it at once.
        if (!mailbox->queued) {
            mailbox->queued = true;
            postToMainThread(deliver);
        }
    };
    CleanupScanFeed feed;
    if (streamFound) {
        // Used on the scan's thread only.
        struct Pace {
            double next = -std::numeric_limits<double>::infinity();
            double interval = kCleanupFoundInterval;
            double started = 0;
        };
        auto pace = std::make_shared<Pace>();
        feed.due = [mailbox, pace] {
            const double now = monotonicSeconds();
            if (now < pace->next)
                return false;
            // While the main thread has not taken the previous list, no further one is built.
            std::lock_guard lock(mailbox->mutex);
            if (mailbox->found)
                return false;
            pace->started = now;
            return true;
        };
        feed.deliver = [mailbox, deliver, pace](std::vector<CleanupCandidate> list) {
            CleanupPresentation presentation = CleanupPresentation::build(std::move(list));
            const double now = monotonicSeconds();
            // The cost runs from the moment due agreed until the presentation is built. If that
            // took 0.3 seconds and ended at 10.3, the next list is due at 13.3, since ten times
            // the cost exceeds the interval of 0.5.
            pace->next =
                now + std::max(pace->interval, kCleanupFoundCostFactor * (now - pace->started));
            // Intervals grow 0.5, 1, 2, 4 and then stay at 4 seconds.
            pace->interval = std::min(pace->interval * 2, kCleanupFoundLongestInterval);
            std::lock_guard lock(mailbox->mutex);
            mailbox->found = std::move(presentation);
            if (!mailbox->queued) {
                mailbox->queued = true;
                postToMainThread(deliver);
            }
        };
    }
    auto scanning = onBackground(
        *executor_, BackgroundExecutor::Priority::utility,
        [roots, home, excluded, metadata = metadata_, progress, feed, stop] {
            const CleanupScanner scanner(metadata);
            const CleanupRootScan scanRoot =
                [&](const std::string& root,
                    const std::function<void(const CleanupProgress&)>& forward,
                    const CleanupFoundCandidates& found) {
                    return scanner.scan(root, home, excluded, CleanupScanner::kEntryLimit,
                                        CleanupScanner::kCandidateLimit, currentDate(), forward,
                                        stop, found);
                };
            return mergeCleanupScans(roots, scanRoot, progress, currentDate, stop, feed);
        });
    std::optional<CleanupScanOutput> output;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        output = co_await scanning;
    } catch (const Cancelled&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = fileWorkFailureText(error, directory_);
    }
    // After cancelScan the generation has moved on, so the run leaves here and finishStop resets
    // the activity.
    if (!self || generation_ != generation)
        co_return;
    lastScanEnded_ = clock_->uptime();
    // Feeds the quiet time in automaticRefreshDelay. Failed scans count as well, but not those
    // stopped through cancelScan.
    lastScanSeconds_ = lastScanEnded_ - lastScanStarted_;
    if (output && !handle.isCancelled()) {
        // Both counts are read before the report is moved away; they replace the last progress
        // shown, which may lag because publish drops values.
        const std::int64_t files = output->report.scannedFiles;
        const std::int64_t bytes = output->report.scannedBytes;
        setReport(std::move(output->report));
        keptAsideNotice_.reset(); // shown with these results; the next scan clears it
        apply(std::move(output->presentation));
        setVisibleLimit(100);
        setProgress(files, bytes, progressPath_);
        // Has to come before scheduleAutomaticRefresh, which returns while the model is busy and
        // would leave a request made during the scan unscheduled.
        setActivity(isScanning_, false);
        scanTask_.reset();
        updateVolume();
        scheduleAutomaticRefresh();
        co_return;
    }
    if (failure && !cancelled)
        setErrorMessage(failure);
    dropFound();
    setActivity(isScanning_, false);
    scanTask_.reset();
    scheduleAutomaticRefresh();
}

// The generation stays the same after a normal end, so isScanning_ is tested too: a partial list
// delivered late must not replace the finished result.
void CleanupModel::showFound(CleanupPresentation presentation, std::uint64_t generation) {
    if (generation != generation_ || !isScanning_)
        return;
    showingFound_ = true;
    install(std::move(presentation), false);
}

// Leaves the results of an earlier scan alone when a refresh fails or is stopped, since
// showingFound_ is set by showFound only.
void CleanupModel::dropFound() {
    if (!showingFound_)
        return;
    showingFound_ = false;
    clearPresentation();
}

void CleanupModel::publish(const CleanupProgress& progress, std::uint64_t generation) {
    if (generation != generation_ || !isScanning_)
        return;
    const double now = clock_->uptime();
    if (now - lastProgress_ < 0.5 && progress.path != workspaceText::kFinished)
        return;
    lastProgress_ = now;
    setProgress(progress.count, progress.bytes, progress.path);
}

void CleanupModel::cancelScan() {
    if (!isScanning_)
        return;
    // Makes the running scan's result and its late deliveries void at once. isScanning_ stays true
    // until finishStop has seen the task complete, so startScan refuses a new scan in between.
    const std::uint64_t generation = ++generation_;
    if (scanTask_)
        scanTask_->cancel();
    if (automaticTask_) {
        automaticTask_->cancel();
        automaticTask_.reset();
    }
    pendingAutomaticRefresh_ = false;
    pendingChangeRefresh_ = false;
    // Refresh requests are ignored from here on, until startScan lifts the pause.
    automaticPaused_ = true;
    setNotice(cleanupText(workspaceText::kStopping));
    finishStop(generation, scanTask_);
}

QCoro::Task<> CleanupModel::finishStop(std::uint64_t generation,
                                       std::optional<TaskHandle> stopped) {
    QPointer<CleanupModel> self(this);
    if (stopped) {
        const TaskHandle task = *stopped;
        auto ending = task.completion();
        co_await ending;
    }
    if (!self || generation_ != generation)
        co_return;
    dropFound();
    scanTask_.reset();
    setActivity(isScanning_, false);
    setNotice(
        cleanupText(report_ ? workspaceText::kCancelledLater : workspaceText::kCancelledFirst));
}

void CleanupModel::requestAutomaticRefresh() {
    if (automaticPaused_)
        return;
    pendingAutomaticRefresh_ = true;
    scheduleAutomaticRefresh();
}

// Sets both flags, so that the change still leads to a refresh after the ordinary interval when
// the shorter quiet time does not apply.
void CleanupModel::connectedFilesChanged() {
    if (automaticPaused_)
        return;
    pendingAutomaticRefresh_ = true;
    pendingChangeRefresh_ = true;
    scheduleAutomaticRefresh();
}

// Before the first scan the start time is minus infinity, so the delay is 0. With the interval at
// 60, a scan that started 20 seconds ago and ended 15 seconds ago leaves 40 seconds; if the
// folders changed, its length of 5 seconds gives 20 minus 15, and the refresh is due in 5.
double CleanupModel::automaticRefreshDelay() const {
    const double now = clock_->uptime();
    double delay = minimumRefreshInterval_ - (now - lastScanStarted_);
    // Another location than the connected folders is none of the monitor's business.
    if (pendingChangeRefresh_ && usesLibraryAccess_ && lastScanSeconds_)
        delay = std::min(delay,
                         std::max(kChangeQuietSeconds, kChangeIdleScanLengths * *lastScanSeconds_) -
                             (now - lastScanEnded_));
    return std::max(0.0, delay);
}

// A condition that forbids the refresh now leaves the request flagged, and a later call tries
// again.
void CleanupModel::scheduleAutomaticRefresh() {
    if (!loaded_ || !pendingAutomaticRefresh_ || !scopeAvailable_ || rootPaths_.empty() ||
        isBusy() || review_ || !selectedIDs_.empty() || panelOpen_ || automaticPaused_)
        return;
    const double remaining = automaticRefreshDelay();
    if (remaining <= 0) {
        pendingAutomaticRefresh_ = false;
        startScan();
        return;
    }
    // One refresh waits at a time; a change in the folders brings a later one forward.
    const double due = clock_->uptime() + remaining;
    // With a wait due at uptime 100, a request due at 120 changes nothing, while one due at 70
    // cancels that wait and takes its place.
    if (automaticTask_) {
        if (automaticDue_ <= due)
            return;
        automaticTask_->cancel();
        automaticTask_.reset();
    }
    TaskHandle handle;
    automaticTask_ = handle;
    automaticDue_ = due;
    waitForRefresh(handle, remaining);
}

QCoro::Task<> CleanupModel::waitForRefresh(TaskHandle handle, double seconds) {
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    // Held locally so that the clock outlives the model if that is destroyed during the sleep.
    const std::shared_ptr<Clock> clock = clock_;
    try {
        auto sleeping = clock->sleep(seconds, handle.token());
        co_await sleeping;
    } catch (const Cancelled&) {
        co_return;
    }
    if (!self || handle.isCancelled())
        co_return;
    // Cleared first, or the next call could take this ended wait for one still pending and start
    // no new one. That call tests the conditions afresh, as a selection or a review may have
    // appeared meanwhile.
    automaticTask_.reset();
    scheduleAutomaticRefresh();
}

} // namespace tamrel
