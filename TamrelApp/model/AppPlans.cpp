// Reviewed file-action plans, their confirmation and undo.

#include "model/AppPlans.h"

#include "actions/FileActionService.h"
#include "common/Paths.h"
#include "common/Unicode.h"
#include "model/AppModelPrivate.h"
#include "model/FileWorkFailureText.h"
#include "model/ModelTexts.h"

#include <QPointer>
#include <algorithm>
#include <string_view>

namespace tamrel {

namespace {

// Turns requests to trash or rename files into plans for review, carries out the confirmed plan
// and undoes executed ones. The propose methods and the typed instructions end in prepare, which
// starts a task that asks the action service for a plan; files move only through confirmPlan and
// undo. A generation number, raised by each new proposal, withdrawal and confirmation, makes a
// plan that arrives late be dropped. Service calls run on the background executor, and since this
// object may be destroyed meanwhile, the tasks hold a QPointer to it.
constexpr std::string_view kRenamePrefix = "rename selected to ";

std::vector<FileRecord> fullRecords(const std::vector<LibraryRecord>& records) {
    std::vector<FileRecord> full;
    full.reserve(records.size());
    for (const auto& record : records)
        full.push_back(record.toFileRecord());
    return full;
}

} // namespace

AppPlans::AppPlans(AppModel& model) : QObject(&model), model_(model) {}

void AppPlans::setActions(std::vector<ActionReceipt> actions) {
    actions_ = std::move(actions);
    emit actionsChanged();
}

// Emits even when there was no plan before and there is none now; the two setters below stay
// silent on an equal value.
void AppPlans::setProposedPlan(std::optional<ActionPlan> plan) {
    proposedPlan_ = std::move(plan);
    emit proposedPlanChanged();
}

void AppPlans::setJournalNotice(QString notice) {
    if (journalNotice_ == notice)
        return;
    journalNotice_ = std::move(notice);
    emit journalNoticeChanged();
}

void AppPlans::setIsVaultOriginalReview(bool value) {
    if (isVaultOriginalReview_ == value)
        return;
    isVaultOriginalReview_ = value;
    emit isVaultOriginalReviewChanged();
}

// A task started with generation 7 finds 8 when its plan arrives and returns without publishing
// it.
void AppPlans::withdraw() {
    ++generation_;
    setProposedPlan(std::nullopt);
}

void AppPlans::prepare(PlanRequest request) {
    // During maintenance a request is ignored without a message, and a plan already under review
    // stays.
    if (model_.maintenanceCount_ > 0)
        return;
    const std::uint64_t generation = ++generation_;
    std::vector<std::string> roots = model_.authorizedPaths();
    // The old plan leaves review at once, so it cannot be confirmed while its replacement is being
    // prepared.
    setProposedPlan(std::nullopt);
    setIsVaultOriginalReview(request.vaultOriginals);
    preparePlanTask(std::move(request), std::move(roots), generation, model_.libraryGeneration_);
}

// Asks the file-action service for the plan and publishes it only while no newer proposal, no
// library change and no maintenance window came in between.
QCoro::Task<> AppPlans::preparePlanTask(PlanRequest requestArgument,
                                        std::vector<std::string> rootsArgument,
                                        std::uint64_t generation, std::uint64_t library) {
    const PlanRequest request = std::move(requestArgument);
    const std::vector<std::string> roots = std::move(rootsArgument);
    const std::uint64_t plans = generation;
    const std::uint64_t libraryAtStart = library;
    QPointer<AppPlans> self(this);
    std::optional<ActionPlan> plan;
    std::optional<QString> refusal;
    if (model_.actionService_) {
        try {
            // The lambda holds its own copies of the service handle, the request and the roots, so
            // planning reads nothing from the model while it runs in the background.
            auto planning = onBackground(
                *model_.platform_.executor, BackgroundExecutor::Priority::userInitiated,
                [service = model_.actionService_, request, roots] {
                    return service->plan(request.files, request.operation, request.newName, roots,
                                         request.keepers);
                });
            plan = co_await planning;
        } catch (const std::exception& error) {
            // Kept rather than shown here: the check below must first rule out that the request is
            // outdated, or an abandoned proposal could still raise an error.
            refusal = QString::fromUtf8(error.what());
        }
    } else {
        // Without the journal no change could be undone: none is planned, and that is said.
        refusal = qstr(texts::kJournalNeeded);
    }
    // self comes first, as the other two conditions read members.
    if (!self || generation_ != plans || model_.libraryGeneration_ != libraryAtStart)
        co_return;
    // The journal may have turned out unreadable while the plan was made.
    if (!refusal && !model_.actionService_)
        refusal = qstr(texts::kJournalNeeded);
    if (refusal) {
        // Keepers are set by proposeDuplicateTrash alone, so this empties the duplicate list when
        // a duplicate proposal is refused and leaves it for other refusals.
        if (!request.keepers.empty())
            model_.setDuplicates({});
        model_.setErrorMessage(*refusal);
        co_return;
    }
    // Maintenance may have begun during the wait, after the check in prepare; the finished plan is
    // then dropped without a message.
    if (model_.maintenanceCount_ > 0)
        co_return;
    // Set before the plan, so that a listener to proposedPlanChanged already reads the right kind
    // of review.
    setIsVaultOriginalReview(request.vaultOriginals);
    setProposedPlan(std::move(plan));
}

void AppPlans::proposeTrash(const std::vector<FileRecord>& files) {
    prepare(PlanRequest{files, FileOperation::trash, std::nullopt, {}, false});
}

void AppPlans::proposeTrash(const std::vector<LibraryRecord>& files) {
    proposeTrash(fullRecords(files));
}

void AppPlans::proposeRename(const LibraryRecord& file, const std::string& newName) {
    proposeRename(file.toFileRecord(), newName);
}

void AppPlans::proposeDuplicateTrash(const std::vector<LibraryRecord>& group,
                                     const std::string& keepPath) {
    proposeDuplicateTrash(fullRecords(group), keepPath);
}

void AppPlans::proposeRename(const FileRecord& file, const std::string& newName) {
    prepare(PlanRequest{{file}, FileOperation::rename, newName, {}, false});
}

void AppPlans::proposeDuplicateTrash(const std::vector<FileRecord>& group,
                                     const std::string& keepPath) {
    auto keeper = std::find_if(group.begin(), group.end(),
                               [&](const FileRecord& record) { return record.path == keepPath; });
    // With no keeper in the group nothing is proposed; otherwise every copy would land in the
    // plan.
    if (keeper == group.end())
        return;
    // For a group of a, b and c with keepPath b, a and c are to be trashed and b goes along as the
    // keeper.
    std::vector<FileRecord> trashed;
    for (const auto& record : group)
        if (record.path != keepPath)
            trashed.push_back(record);
    prepare(PlanRequest{std::move(trashed), FileOperation::trash, std::nullopt, {*keeper}, false});
}

void AppPlans::proposeVaultOriginalTrash(const std::vector<VaultImportedOriginal>& imports) {
    if (imports.empty())
        return;
    // Roots and source paths are both standardized, so that the containment test compares like
    // with like.
    std::vector<std::string> roots;
    for (const auto& path : model_.authorizedPaths())
        roots.push_back(paths::standardize(path));
    std::vector<FileRecord> records;
    const Date now = model_.platform_.clock->now();
    for (const auto& original : imports) {
        const std::string path = paths::standardize(original.sourcePath);
        const bool inside = std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
            return paths::isInside(path, root);
        });
        // One original outside the connected folders refuses the whole set. This happens before
        // prepare, so a plan already under review is untouched.
        if (!inside) {
            model_.setErrorMessage(qstr(texts::kVaultOriginalsOutside));
            return;
        }
        FileRecord record;
        record.path = path;
        record.name = paths::lastComponent(path);
        record.kind = FileKind::other;
        record.size = original.item.size;
        // The dates are filled with the current time and say nothing about the file; path, size
        // and hash come from the import.
        record.createdAt = now;
        record.modifiedAt = now;
        record.indexedAt = now;
        record.contentStatus = std::string(texts::kMetadataOnly);
        record.sha256 = original.item.sha256;
        records.push_back(std::move(record));
    }
    prepare(PlanRequest{std::move(records), FileOperation::trash, std::nullopt, {}, true});
}

// prepare sets the flag before the plan exists, so this can also cancel a review whose plan is
// still being made. Raising the generation then drops that plan when it arrives.
void AppPlans::cancelVaultOriginalReview() {
    if (!isVaultOriginalReview_)
        return;
    ++generation_;
    setProposedPlan(std::nullopt);
    setIsVaultOriginalReview(false);
}

// The generation can stay as it is: while another proposal is being prepared there is no plan here
// to match, and the call returns early.
void AppPlans::dismissPlan(const std::string& planID) {
    if (!proposedPlan_ || proposedPlan_->id != planID)
        return;
    setProposedPlan(std::nullopt);
    setIsVaultOriginalReview(false);
}

void AppPlans::planAgent(const QString& instruction) {
    const std::string trimmed = unicode::trimmed(instruction.toStdString());
    std::vector<FileRecord> selection;
    for (const auto& record : *model_.files_)
        if (model_.selectedIDs_.contains(record.path))
            selection.push_back(record.toFileRecord());
    // The single selected file counts only when no library record is among the selected IDs.
    if (selection.empty() && model_.selectedFile_)
        selection.push_back(model_.selectedFile_->toFileRecord());
    // Lower case serves the matching alone; the new name is cut from the trimmed text and keeps
    // its capitals. "Rename selected to Budget.TXT" loses its first 19 characters and gives
    // "Budget.TXT". With no name, trimming also takes the blank that ends the prefix, so the
    // instruction does not match and is refused.
    const std::string lowered = unicode::lowercased(trimmed);
    // The whole text must match: "trash selected photos" is refused rather than read as "trash
    // selected".
    if (lowered == "trash selected" || lowered == "move selected to trash" ||
        lowered == "trash selected files") {
        proposeTrash(selection);
        return;
    }
    // The prefix is plain ASCII, so its length in the lower-cased text is its length in the
    // instruction too.
    if (lowered.starts_with(kRenamePrefix) && trimmed.size() >= kRenamePrefix.size() &&
        selection.size() == 1) {
        proposeRename(selection.front(), trimmed.substr(kRenamePrefix.size()));
        return;
    }
    model_.setErrorMessage(qstr(texts::kAgentRefusal));
}

// ---- Confirmation and undo -----------------------------------------------------------------

QCoro::Task<> AppPlans::confirmPlan(std::string expectedPlanIDArgument) {
    const std::string expected = std::move(expectedPlanIDArgument);
    if (model_.maintenanceCount_ > 0 || !proposedPlan_ || !model_.actionService_ ||
        fileWork_.stop_requested())
        co_return;
    // The caller passes the id of the plan it showed. If another has taken its place, that one
    // stays under review and nothing runs.
    if (proposedPlan_->id != expected) {
        model_.setErrorMessage(qstr(texts::kPlanChanged));
        co_return;
    }
    QPointer<AppPlans> self(this);
    ++generation_;
    // Copied and then cleared before the first wait, so a second confirmation finds no plan and
    // the same one does not run twice.
    const ActionPlan plan = *proposedPlan_;
    setProposedPlan(std::nullopt);
    auto entering = model_.enterMaintenanceWindow(false);
    model_.pendingRescan_ = false;
    // Without the window no file is touched. The plan has already left review and has to be
    // proposed again.
    if (!co_await entering)
        co_return;
    // Read after the wait, so the plan runs against the folders connected now, not those at the
    // time of the proposal.
    const std::vector<std::string> roots = model_.authorizedPaths();
    const auto service = model_.actionService_;
    std::optional<ActionReceipt> receipt;
    try {
        auto executing =
            onBackground(*model_.platform_.executor, BackgroundExecutor::Priority::userInitiated,
                         [service, plan, roots, stop = fileWork_.get_token()] {
                             return service->execute(plan, plan.id, roots, stop);
                         });
        receipt = co_await executing;
    } catch (const std::exception& error) {
        // A failure does not end the method: the window still has to be closed and the library
        // refreshed below.
        if (self)
            model_.setErrorMessage(fileWorkFailureText(error, model_.dataDirectory()));
    }
    if (!self)
        co_return;
    if (receipt) {
        // A receipt can carry an error and entries together, so the entries are still worked
        // through after the message.
        if (receipt->error)
            model_.setErrorMessage(QString::fromStdString(*receipt->error));
        std::set<std::string> trashed;
        for (const auto& entry : receipt->entries)
            if (entry.operation == FileOperation::trash)
                trashed.insert(entry.originalPath);
        if (!trashed.empty()) {
            // The files that moved are no longer chosen, whether or not the index can take them
            // away (a full disk refuses that too); those that stayed are still chosen.
            std::set<std::string> chosen = model_.selectedIDs_;
            for (const std::string& path : trashed)
                chosen.erase(path);
            // Paths were only erased from the copy, so an equal size means an unchanged selection
            // and no needless update.
            if (chosen.size() != model_.selectedIDs_.size())
                model_.setSelectedIDs(std::move(chosen));
            emit filesTrashed(trashed);
        }
        // Checked again although nothing was awaited: a slot connected to the signal may have
        // destroyed this object.
        if (!self)
            co_return;
        model_.invalidateLibraryReads();
        if (model_.store_) {
            // Renames belong here as well as trashed files: once a.txt has become b.txt, the index
            // row for a.txt names no file.
            std::vector<std::string> changed;
            for (const auto& entry : receipt->entries)
                changed.push_back(entry.originalPath);
            try {
                auto removing =
                    model_.onStore([changed, stop = model_.indexWorkStop_.get_token()](
                                       IndexStore& store) { store.remove(changed, stop); });
                co_await removing;
            } catch (const std::exception& error) {
                // The files have already moved, so an index that cannot drop their rows is
                // reported and the work goes on.
                if (self)
                    model_.setErrorMessage(QString::fromUtf8(error.what()));
            }
            if (!self)
                co_return;
        }
    }
    // Once the window is entered, every course on which this object survives leads here, after a
    // failed execution too, so the window does not stay open.
    model_.closeMaintenanceWindow(false);
    auto refreshing = model_.refresh();
    co_await refreshing;
    if (!self)
        co_return;
    if (!model_.folders()->isPaused())
        model_.rescan(); // a follow-up, not a scan the user asked for
}

QCoro::Task<> AppPlans::undo(ActionReceipt receiptArgument) {
    const std::string id = receiptArgument.id;
    if (undoing_.contains(id) || fileWork_.stop_requested())
        co_return;
    QPointer<AppPlans> self(this);
    // No wait lies between the test above and this insert, so two calls for the same receipt
    // cannot both get through.
    undoing_.insert(id);
    emit undoingChanged();
    // Until the undo returns, whichever way it ends.
    struct Returning {
        QPointer<AppPlans> plans;
        std::string id;
        ~Returning() {
            // erase returns how many ids it removed, so the signal goes out only if the mark was
            // still there. The QPointer covers an undo that outlives this object.
            if (plans && plans->undoing_.erase(id) > 0)
                emit plans->undoingChanged();
        }
    } returning{self, id};
    if (model_.actionService_) {
        const std::vector<std::string> roots = model_.authorizedPaths();
        const auto service = model_.actionService_;
        std::optional<QString> failure;
        try {
            auto undoing = onBackground(*model_.platform_.executor,
                                        BackgroundExecutor::Priority::userInitiated,
                                        [service, id, roots, stop = fileWork_.get_token()] {
                                            service->undo(id, roots, stop);
                                        });
            co_await undoing;
        } catch (const std::exception& error) {
            failure = fileWorkFailureText(error, model_.dataDirectory());
        }
        if (!self)
            co_return;
        // A failed undo shows its message and skips the refresh and rescan; leaving the coroutine
        // still clears the running mark.
        if (failure) {
            model_.setErrorMessage(*failure);
            co_return;
        }
    }
    model_.invalidateLibraryReads();
    auto refreshing = model_.refresh();
    co_await refreshing;
    // The refresh is one more wait during which this object may go away, so the folders are not
    // asked before this check.
    if (!self)
        co_return;
    if (!model_.folders()->isPaused())
        model_.rescan(); // a follow-up, not a scan the user asked for
}

} // namespace tamrel
