// Exact duplicates in the published library.

#include "actions/ExactDuplicates.h"
#include "actions/FileActionService.h"
#include "common/Cancelled.h"
#include "common/Paths.h"
#include "common/Unicode.h"
#include "model/AppModelPrivate.h"
#include "model/ModelTexts.h"

#include <QPointer>
#include <algorithm>
#include <string_view>

namespace tamrel {

namespace {

// The finder borrows the library's own paths: copying a large library into full records first
// would cost more than finding its copies. Each found file is the library's record with the
// digest the finder read.
std::vector<std::vector<LibraryRecord>> duplicateGroups(const LibraryList& files,
                                                        std::stop_token stop) {
    // Pointers and candidates are filled in step, so a position the finder returns indexes
    // `records` directly. The pointers lead into `files`, which must stay alive and unchanged
    // until the copies below are made.
    std::vector<const LibraryRecord*> records;
    std::vector<DuplicateCandidate> candidates;
    records.reserve(files.size());
    candidates.reserve(files.size());
    // Positions count only the records kept here: for a folder, then file A, then file B, the
    // finder knows A as 0 and B as 1, not by their places in `files`.
    for (const auto& record : files)
        if (record.kind != FileKind::folder && record.kind != FileKind::application) {
            records.push_back(&record);
            candidates.push_back({&record.path, record.size, record.modifiedAt});
        }
    std::vector<std::vector<LibraryRecord>> groups;
    for (const auto& members : exactDuplicatePositions(candidates, std::move(stop))) {
        std::vector<LibraryRecord> group;
        group.reserve(members.size());
        for (const DuplicateMember& member : members) {
            LibraryRecord copy = *records[member.position];
            // setExtras takes all three values together, so the first two are handed back as they
            // were and only the digest changes.
            copy.setExtras(copy.sourceURL(), copy.downloadedAt(), member.sha256);
            group.push_back(std::move(copy));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace

// Starts one search over the present library and returns at once. The two generations passed on
// let duplicateRun tell whether its result still belongs to this search and this library.
void AppModel::findDuplicates() {
    if (isFindingDuplicates_ || maintenanceCount_ > 0)
        return;
    setIsFindingDuplicates(true);
    const std::uint64_t generation = ++duplicateGeneration_;
    TaskHandle handle;
    // Stored before the run begins, because the coroutine starts at once and clears this member
    // when it ends.
    duplicateTask_ = handle;
    duplicateRun(handle, files_, generation, libraryGeneration_);
}

// GCC 12 takes the release of the worker lambda's library reference in the coroutine frame for a
// use after free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
QCoro::Task<> AppModel::duplicateRun(TaskHandle handleArgument, SharedLibrary filesArgument,
                                     std::uint64_t generation, std::uint64_t library) {
    const TaskHandle handle = handleArgument;
    FinishOnExit finishing(handle);
    const SharedLibrary files = filesArgument;
    const std::uint64_t duplicates = generation;
    const std::uint64_t libraryAtStart = library;
    QPointer<AppModel> self(this);
    const std::stop_token stop = handle.token();
    // `self` is tested first: once the model is gone, the generations must not be read.
    auto current = [&] {
        return self && duplicateGeneration_ == duplicates && libraryGeneration_ == libraryAtStart;
    };
    std::vector<std::vector<LibraryRecord>> groups;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        // The worker holds its own share of the list, so the finder's borrowed pointers stay valid
        // even if the model replaces `files_` meanwhile.
        auto finding =
            onBackground(*platform_.executor, BackgroundExecutor::Priority::userInitiated,
                         [files, stop] { return duplicateGroups(*files, stop); });
        groups = co_await finding;
    } catch (const Cancelled&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // A superseded run leaves the busy flag and the task handle alone, since they may by now
    // belong to a later search.
    if (!current())
        co_return;
    if (!cancelled && !failure) {
        // A search can finish just as it is cancelled or maintenance begins; its groups are then
        // dropped.
        if (handle.isCancelled() || maintenanceCount_ > 0)
            co_return;
        setDuplicates(std::move(groups));
    } else if (failure) {
        setErrorMessage(*failure);
    }
    // Reached after success, failure and a search that ended as cancelled, so findDuplicates can
    // start again. Cancelling shows no message.
    setIsFindingDuplicates(false);
    duplicateTask_.reset();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace tamrel
