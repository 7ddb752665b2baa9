// Exact duplicates, reviewed file-action plans, their confirmation and undo.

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

// Turns requests to trash or rename files into plans that wait for confirmation, and searches the
// library for exact copies. The propose methods, and planAgent for typed commands, lead to
// prepare, whose task has the service plan on a worker and publishes the answer; confirmPlan
// executes that plan and undo takes a receipt back. Generation counters are noted before a wait
// and compared after it, so outdated plans and duplicate groups are dropped. The QPointer tells
// whether the model still exists after a wait. findDuplicates, prepare and confirmPlan do nothing
// while maintenanceCount_ is above zero.
constexpr std::string_view kRenamePrefix = "rename selected to ";

std::vector<FileRecord> fullRecords(const std::vector<LibraryRecord>& records) {
    std::vector<FileRecord> full;
    full.reserve(records.size());
    for (const auto& record : records)
        full.push_back(record.toFileRecord());
    return full;
}

// Only files that share their size with another can be copies: just those are made full records
// for the duplicate finder, so a large library is never copied whole.
std::vector<std::vector<LibraryRecord>> duplicateGroups(const LibraryList& files,
                                                        std::stop_token stop) {
    // Counts the files of each size. With sizes 5, 5 and 9 the counts are 2 for 5 and 1 for 9, so
    // the second pass takes the two files of size 5 and leaves out the third.
    std::unordered_map<std::int64_t, int> sizes;
    for (const auto& record : files)
        if (record.kind != FileKind::folder && record.kind != FileKind::application)
            ++sizes[record.size];
    std::vector<FileRecord> candidates;
    // The kinds are tested again because a folder may happen to have the size of two real files
    // and would then pass the size test with them.
    for (const auto& record : files)
        if (record.kind != FileKind::folder && record.kind != FileKind::application &&
            sizes[record.size] >= 2)
            candidates.push_back(record.toFileRecord());
    std::vector<std::vector<LibraryRecord>> groups;
    for (const auto& group : exactDuplicates(candidates, stop)) {
        std::vector<LibraryRecord> light;
        for (const auto& record : group) {
            // The library's own record, with the digest the finder set.
            const LibraryRecord* published = files.findRecord(record.modifiedAt, record.path);
            // The finder works on full records, so the light one is looked up by modification time
            // and path. If the library has none, one is built from the finder's record.
            LibraryRecord copy = published ? *published : LibraryRecord::from(record);
            // The published list is const, so the digest goes into a copy. The record's own source
            // and download date are passed back in beside it.
            copy.setExtras(copy.sourceURL(), copy.downloadedAt(), record.sha256);
            light.push_back(std::move(copy));
        }
        groups.push_back(std::move(light));
    }
    return groups;
}

} // namespace

// ---- Duplicates ---------------------------------------------------------------------------

void AppModel::findDuplicates() {
    if (isFindingDuplicates_ || maintenanceCount_ > 0)
        return;
    setIsFindingDuplicates(true);
    // Makes a run that is still waiting outdated: its number no longer matches.
    const std::uint64_t generation = ++duplicateGeneration_;
    TaskHandle handle;
    duplicateTask_ = handle;
    // The run gets the shared list itself. setFiles replaces the pointer and not the list's
    // content, so the worker's list stays as it was when the library changes.
    duplicateRun(handle, files_, generation, libraryGeneration_);
}

QCoro::Task<> AppModel::duplicateRun(TaskHandle handleArgument, SharedLibrary filesArgument,
                                     std::uint64_t generation, std::uint64_t library) {
    const TaskHandle handle = handleArgument;
    FinishOnExit finishing(handle);
    const SharedLibrary files = filesArgument;
    const std::uint64_t duplicates = generation;
    const std::uint64_t libraryAtStart = library;
    QPointer<AppModel> self(this);
    const std::stop_token stop = handle.token();
    auto current = [&] {
        // self is tested first, because the counters are members and can be read only while the
        // model exists.
        return self && duplicateGeneration_ == duplicates && libraryGeneration_ == libraryAtStart;
    };
    std::vector<std::vector<LibraryRecord>> groups;
    std::optional<QString> failure;
    // Cancellation is kept apart from failure, so a cancelled search ends without an error
    // message.
    bool cancelled = false;
    try {
        auto finding =
            onBackground(*platform_.executor, BackgroundExecutor::Priority::userInitiated,
                         [files, stop] { return duplicateGroups(*files, stop); });
        groups = co_await finding;
    } catch (const Cancelled&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!current())
        co_return;
    if (!cancelled && !failure) {
        if (handle.isCancelled() || maintenanceCount_ > 0)
            co_return;
        setDuplicates(std::move(groups));
    } else if (failure) {
        setErrorMessage(*failure);
    }
    // Reached after published groups, a failure and a cancel. While the flag is set,
    // findDuplicates refuses to start another search.
    setIsFindingDuplicates(false);
    duplicateTask_.reset();
}

// ---- Plans --------------------------------------------------------------------------------

void AppModel::prepare(PlanRequest request) {
    if (maintenanceCount_ > 0)
        return;
    // Answers to earlier requests are stale from here on. If request 7 is still being planned when
    // this makes the counter 8, its task finds 8 where it noted 7 and drops the plan.
    const std::uint64_t generation = ++planGeneration_;
    std::vector<std::string> roots = authorizedPaths();
    // The old plan goes before the new one is asked for, so it can't be confirmed in the meantime:
    // confirmPlan returns when there is no proposal.
    setProposedPlan(std::nullopt);
    setIsVaultOriginalReview(request.vaultOriginals);
    preparePlanTask(std::move(request), std::move(roots), generation, libraryGeneration_);
}

// Asks the file-action service for the plan and publishes it only while no newer proposal, no
// library change and no maintenance window came in between.
QCoro::Task<> AppModel::preparePlanTask(PlanRequest requestArgument,
                                        std::vector<std::string> rootsArgument,
                                        std::uint64_t generation, std::uint64_t library) {
    const PlanRequest request = std::move(requestArgument);
    const std::vector<std::string> roots = std::move(rootsArgument);
    const std::uint64_t plans = generation;
    const std::uint64_t libraryAtStart = library;
    QPointer<AppModel> self(this);
    std::optional<ActionPlan> plan;
    std::optional<QString> refusal;
    // Without a service neither a plan nor a refusal comes about, and the proposal simply stays
    // empty.
    if (actionService_) {
        try {
            auto planning =
                onBackground(*platform_.executor, BackgroundExecutor::Priority::userInitiated,
                             [service = actionService_, request, roots] {
                                 return service->plan(request.files, request.operation,
                                                      request.newName, roots, request.keepers);
                             });
            plan = co_await planning;
        } catch (const std::exception& error) {
            refusal = QString::fromUtf8(error.what());
        }
    }
    // Must come before any use of the model's state, since the model may have gone during the
    // wait. A refusal to an outdated request is dropped here too.
    if (!self || planGeneration_ != plans || libraryGeneration_ != libraryAtStart)
        co_return;
    if (refusal) {
        // Keepers mark a request made from a duplicate group. When it is refused, the published
        // groups are cleared along with it.
        if (!request.keepers.empty())
            setDuplicates({});
        setErrorMessage(*refusal);
        co_return;
    }
    // A refusal has been shown by now even during maintenance; only a plan is held back.
    if (maintenanceCount_ > 0)
        co_return;
    setIsVaultOriginalReview(request.vaultOriginals);
    setProposedPlan(std::move(plan));
}

void AppModel::proposeTrash(const std::vector<FileRecord>& files) {
    prepare(PlanRequest{files, FileOperation::trash, std::nullopt, {}, false});
}

// Plans are made from full records, so light ones are converted first.
void AppModel::proposeTrash(const std::vector<LibraryRecord>& files) {
    proposeTrash(fullRecords(files));
}

void AppModel::proposeRename(const LibraryRecord& file, const std::string& newName) {
    proposeRename(file.toFileRecord(), newName);
}

void AppModel::proposeDuplicateTrash(const std::vector<LibraryRecord>& group,
                                     const std::string& keepPath) {
    proposeDuplicateTrash(fullRecords(group), keepPath);
}

void AppModel::proposeRename(const FileRecord& file, const std::string& newName) {
    prepare(PlanRequest{{file}, FileOperation::rename, newName, {}, false});
}

// Plans to trash the whole group except the file at keepPath. For a group a, b, c with b kept, the
// request holds a and c as files and b as keeper.
void AppModel::proposeDuplicateTrash(const std::vector<FileRecord>& group,
                                     const std::string& keepPath) {
    auto keeper = std::find_if(group.begin(), group.end(),
                               [&](const FileRecord& record) { return record.path == keepPath; });
    // If the file to keep is not in the group, nothing is proposed; otherwise every copy would go
    // to the trash.
    if (keeper == group.end())
        return;
    std::vector<FileRecord> trashed;
    for (const auto& record : group)
        if (record.path != keepPath)
            trashed.push_back(record);
    prepare(PlanRequest{std::move(trashed), FileOperation::trash, std::nullopt, {*keeper}, false});
}

// Plans to trash the files that vault items were imported from. It is all or nothing: one path
// outside the connected folders refuses the whole request.
void AppModel::proposeVaultOriginalTrash(const std::vector<VaultImportedOriginal>& imports) {
    if (imports.empty())
        return;
    // Both sides of the comparison are standardized, so that different spellings of one folder
    // don't decide whether a path is inside.
    std::vector<std::string> roots;
    for (const auto& path : authorizedPaths())
        roots.push_back(paths::standardize(path));
    std::vector<FileRecord> records;
    const Date now = platform_.clock->now();
    for (const auto& original : imports) {
        const std::string path = paths::standardize(original.sourcePath);
        const bool inside = std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
            return paths::isInside(path, root);
        });
        if (!inside) {
            setErrorMessage(qstr(texts::kVaultOriginalsOutside));
            return;
        }
        FileRecord record;
        record.path = path;
        record.name = paths::lastComponent(path);
        record.kind = FileKind::other;
        record.size = original.item.size;
        // The three dates are the moment of the proposal, not the file's own. What describes the
        // file here is its path and the size and digest kept with the vault item.
        record.createdAt = now;
        record.modifiedAt = now;
        record.indexedAt = now;
        record.contentStatus = std::string(texts::kMetadataOnly);
        record.sha256 = original.item.sha256;
        records.push_back(std::move(record));
    }
    prepare(PlanRequest{std::move(records), FileOperation::trash, std::nullopt, {}, true});
}

void AppModel::cancelVaultOriginalReview() {
    if (!isVaultOriginalReview_)
        return;
    // Also drops a plan that is still being prepared, which would otherwise appear after the
    // review was cancelled.
    ++planGeneration_;
    setProposedPlan(std::nullopt);
    setIsVaultOriginalReview(false);
}

// The ID must match, so a late dismissal of an old plan leaves a newer one in place.
void AppModel::dismissPlan(const std::string& planID) {
    if (!proposedPlan_ || proposedPlan_->id != planID)
        return;
    setProposedPlan(std::nullopt);
    setIsVaultOriginalReview(false);
}

void AppModel::planAgent(const QString& instruction) {
    const std::string trimmed = unicode::trimmed(instruction.toStdString());
    std::vector<FileRecord> selection;
    // Goes through the library and not the selected IDs, so an ID without a record there is left
    // out.
    for (const auto& record : *files_)
        if (selectedIDs_.contains(record.path))
            selection.push_back(record.toFileRecord());
    // The single selected file counts only when the multiple selection yields nothing.
    if (selection.empty() && selectedFile_)
        selection.push_back(selectedFile_->toFileRecord());
    const std::string lowered = unicode::lowercased(trimmed);
    if (lowered == "trash selected" || lowered == "move selected to trash" ||
        lowered == "trash selected files") {
        proposeTrash(selection);
        return;
    }
    // The prefix is plain ASCII, so its length in the lower-cased text is its length in the
    // instruction too.
    if (lowered.starts_with(kRenamePrefix) && trimmed.size() >= kRenamePrefix.size() &&
        selection.size() == 1) {
        // Cut from the text before lower-casing, so the new name keeps its capitals: "Rename
        // selected to Lease.PDF" gives "Lease.PDF".
        proposeRename(selection.front(), trimmed.substr(kRenamePrefix.size()));
        return;
    }
    setErrorMessage(qstr(texts::kAgentRefusal));
}

// ---- Confirmation and undo -----------------------------------------------------------------

QCoro::Task<> AppModel::confirmPlan(std::string expectedPlanIDArgument) {
    const std::string expected = std::move(expectedPlanIDArgument);
    if (maintenanceCount_ > 0 || !proposedPlan_ || !actionService_)
        co_return;
    // Only the plan the caller names is executed. If another has replaced it meanwhile, the user
    // is told and nothing runs.
    if (proposedPlan_->id != expected) {
        setErrorMessage(qstr(texts::kPlanChanged));
        co_return;
    }
    QPointer<AppModel> self(this);
    // A plan still being prepared must not appear while this one is carried out.
    ++planGeneration_;
    // Copied first, because clearing the proposal on the next line destroys the original.
    const ActionPlan plan = *proposedPlan_;
    setProposedPlan(std::nullopt);
    auto entering = enterMaintenanceWindow(false);
    pendingRescan_ = false;
    if (!co_await entering)
        co_return;
    const std::vector<std::string> roots = authorizedPaths();
    const auto service = actionService_;
    std::optional<ActionReceipt> receipt;
    try {
        auto executing =
            onBackground(*platform_.executor, BackgroundExecutor::Priority::userInitiated,
                         [service, plan, roots] { return service->execute(plan, plan.id, roots); });
        receipt = co_await executing;
    } catch (const std::exception& error) {
        if (self)
            setErrorMessage(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (receipt) {
        // A receipt can carry an error and entries together, so the entries are still handled
        // below after the error is shown.
        if (receipt->error)
            setErrorMessage(QString::fromStdString(*receipt->error));
        invalidateLibraryReads();
        if (store_) {
            // The original paths are removed from the index at once, without waiting for the
            // rescan.
            std::vector<std::string> changed;
            for (const auto& entry : receipt->entries)
                changed.push_back(entry.originalPath);
            try {
                auto removing = onStore([changed](IndexStore& store) { store.remove(changed); });
                co_await removing;
            } catch (const std::exception& error) {
                if (self)
                    setErrorMessage(QString::fromUtf8(error.what()));
            }
            if (!self)
                co_return;
        }
    }
    // Reached after a failed execution as well, so an error doesn't leave the window open.
    closeMaintenanceWindow(false);
    auto refreshing = refresh();
    co_await refreshing;
    if (!self)
        co_return;
    if (!isPaused_)
        rescan();
}

// Only the receipt's ID is used; the service is asked to undo by that ID within the folders
// connected now.
QCoro::Task<> AppModel::undo(ActionReceipt receiptArgument) {
    const std::string id = receiptArgument.id;
    QPointer<AppModel> self(this);
    if (actionService_) {
        const std::vector<std::string> roots = authorizedPaths();
        const auto service = actionService_;
        std::optional<QString> failure;
        try {
            auto undoing =
                onBackground(*platform_.executor, BackgroundExecutor::Priority::userInitiated,
                             [service, id, roots] { service->undo(id, roots); });
            co_await undoing;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self)
            co_return;
        // A failed undo ends here, with neither refresh nor rescan.
        if (failure) {
            setErrorMessage(*failure);
            co_return;
        }
    }
    invalidateLibraryReads();
    auto refreshing = refresh();
    co_await refreshing;
    if (!self)
        co_return;
    if (!isPaused_)
        rescan();
}

} // namespace tamrel
