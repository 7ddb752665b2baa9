#include "actions/FileActionService.h"

#include "actions/ActionError.h"
#include "actions/ActionMessages.h"
#include "common/AtomicFile.h"
#include "common/Cancelled.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "platform/DamagedFile.h"
#include "platform/NoReplaceRename.h"
#include "platform/Trash.h"

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>

namespace tamrel {

namespace msg = action_messages;

namespace {

[[noreturn]] void refuseAction(const std::string& sentence) {
    throw ActionError::invalid(sentence);
}

bool anythingExistsAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Why a run stopped, as its receipt says it: a disk without room in words, the journal's being the
// disk of Tamrel's data and any other the disk of the file that was moving to its Trash; anything
// else as it was thrown.
std::string stopReason(const std::exception& error, const std::string& journalPath,
                       const std::string& movingPath) {
    if (!isDiskFull(error))
        return error.what();
    const auto* located = dynamic_cast<const SystemError*>(&error);
    if (located == nullptr || located->context().empty() ||
        paths::isInside(located->context(), paths::parent(journalPath)))
        return msg::kDataDiskFull;
    return msg::kFileDiskFullPrefix + movingPath + msg::kFileDiskFullSuffix;
}

// Ends a run between files when Tamrel quits; never shown, the receipt says why it stopped.
struct QuitRequested : std::runtime_error {
    QuitRequested() : std::runtime_error(msg::kQuitBeforeFinished) {}
};

} // namespace

FileActionService::FileActionService(std::string journalPath, FileActionClock clock)
    : FileActionService(Deferred{}, std::move(journalPath), std::move(clock)) {
    std::lock_guard lock(mutex_);
    requireOpen();
}

FileActionService::FileActionService(Deferred, std::string journalPath, FileActionClock clock,
                                     FileActionJournalOptions options)
    : journalPath_(std::move(journalPath)), options_(std::move(options)),
      journal_(journalPath_, options_.writeHook, options_.limits), clock_(std::move(clock)) {}

FileActionJournalOpening FileActionService::open() {
    std::lock_guard lock(mutex_);
    return openLocked();
}

FileActionJournalOpening FileActionService::openLocked() {
    if (opened_) {
        if (openFailure_)
            std::rethrow_exception(openFailure_);
        return opening_;
    }
    opened_ = true;
    FileActionJournalOpening& opening = opening_;
    try {
        createDirectories(paths::parent(journalPath_), 0700);
        try {
            static_cast<ActionJournalOpening&>(opening) = journal_.open(clock_.now());
        } catch (const DamagedFileError&) {
            if (!options_.keepDamagedAside)
                throw;
            opening.keptAsDamaged = keepDamagedFileAside(journalPath_);
            static_cast<ActionJournalOpening&>(opening) = journal_.open(clock_.now());
        }
    } catch (...) {
        openFailure_ = std::current_exception();
        throw;
    }
    return opening;
}

void FileActionService::requireOpen() {
    openLocked();
}

std::vector<ActionReceipt> FileActionService::history() {
    std::lock_guard lock(mutex_);
    requireOpen();
    const std::vector<ActionReceipt>& receipts = journal_.receipts();
    return {receipts.rbegin(), receipts.rend()};
}

std::optional<std::vector<ActionReceipt>> FileActionService::historySince(std::uint64_t& revision) {
    std::lock_guard lock(mutex_);
    requireOpen();
    if (revision == revision_)
        return std::nullopt;
    revision = revision_;
    const std::vector<ActionReceipt>& receipts = journal_.receipts();
    return std::vector<ActionReceipt>(receipts.rbegin(), receipts.rend());
}

void FileActionService::setHooks(FileActionHooks hooks) {
    std::lock_guard lock(mutex_);
    hooks_ = std::move(hooks);
}

void FileActionService::validateRetained(const std::vector<RetainedFile>& retained,
                                         const std::vector<std::string>& roots) const {
    for (const RetainedFile& kept : retained) {
        validate(kept.path, roots);
        if (snapshot(kept.path) != kept.snapshot)
            refuseAction(msg::kRetainedChanged);
    }
}

void FileActionService::validate(const PlannedFileAction& item,
                                 const std::vector<std::string>& roots) const {
    validate(item.sourcePath, roots);
    if (snapshot(item.sourcePath) != item.snapshot)
        refuseAction(msg::kChangedSinceReviewPrefix + item.sourcePath +
                     msg::kChangedSinceReviewSuffix);
    if (item.destinationPath) {
        if (paths::parent(*item.destinationPath) != paths::parent(item.sourcePath) ||
            anythingExistsAt(*item.destinationPath))
            refuseAction(msg::kDestinationTaken);
    }
}

void FileActionService::validateUndo(const ActionEntry& entry,
                                     const std::vector<std::string>& roots) const {
    validateContainment(entry.originalPath, roots);
    if (anythingExistsAt(entry.originalPath))
        refuseAction(msg::kRestoreBlockedPrefix + entry.originalPath + msg::kRestoreBlockedSuffix);
    if (snapshot(entry.currentPath) != entry.snapshot)
        refuseAction(msg::kMovedFileChanged);
}

std::string FileActionService::move(const PlannedFileAction& item, const MoveIntent& intent) const {
    if (item.operation == FileOperation::trash) {
        trash::MoveOptions options;
        // The intent names the item's place in the Trash and its info file before the info file
        // is reserved, so no reservation is ever left that the journal does not know of.
        options.beforeReserve = [&intent](const trash::TrashedItem& place,
                                          const std::string& info) {
            intent(place.trashedPath, info);
        };
        if (hooks_.afterReserve)
            options.beforeMove = [&](const trash::TrashedItem& reserved) {
                hooks_.afterReserve(item, reserved.trashedPath);
            };
        return trash::moveToTrash(item.sourcePath, options).trashedPath;
    }
    if (!item.destinationPath)
        refuseAction(msg::kMissingDestination);
    intent(*item.destinationPath, std::nullopt);
    // Never replaces: a name taken since the verification makes the move fail.
    renameNoReplace(item.sourcePath, *item.destinationPath);
    return *item.destinationPath;
}

ActionReceipt FileActionService::execute(const ActionPlan& plan, const std::string& confirmedPlanID,
                                         const std::vector<std::string>& roots,
                                         std::stop_token stop) {
    std::lock_guard lock(mutex_);
    requireOpen();
    const auto planID = canonicalUuid(plan.id);
    if (!planID || canonicalUuid(confirmedPlanID) != planID)
        refuseAction(msg::kNotConfirmed);
    if (journal_.find(*planID))
        refuseAction(msg::kAlreadyExecuted);
    // Both clocks must agree that the plan is young: the wall clock can be set back, the
    // monotonic one cannot, and it is only known for plans made in this process.
    const double wallAge = clock_.now() - plan.createdAt;
    const double monotonicAge =
        plan.monotonicCreatedAt ? clock_.monotonic() - *plan.monotonicCreatedAt : -1;
    if (!(wallAge < kPlanLifetimeSeconds) || !plan.monotonicCreatedAt ||
        !(monotonicAge >= 0 && monotonicAge < kPlanLifetimeSeconds))
        refuseAction(msg::kExpired);
    validateRetained(plan.retainedFiles, roots);
    for (const PlannedFileAction& item : plan.items)
        validate(item, roots);

    const std::string& id = *planID;
    ++revision_;
    try {
        journal_.begin(ActionReceipt{id, plan.title, clock_.now(), {}, false, std::nullopt},
                       plan.items.size());
    } catch (const std::exception& error) {
        // The receipt stays listed so that the plan is refused from now on; it must read as the
        // failure it was, and does on disk too once a later write succeeds.
        try {
            journal_.stopped(id,
                             stoppedReceiptError(0, stopReason(error, journalPath_, journalPath_)));
        } catch (const std::exception&) {
        }
        throw;
    }

    for (const PlannedFileAction& item : plan.items) {
        try {
            if (stop.stop_requested())
                throw QuitRequested();
            validateRetained(plan.retainedFiles, roots);
            validate(item, roots);
            if (hooks_.beforeMove)
                hooks_.beforeMove(item);
            if (stop.stop_requested())
                throw QuitRequested();
            // The intent is on disk before the file moves, so a process killed in between leaves
            // the move findable (the journal settles it when it is next opened).
            const std::string newPath =
                move(item, [&](const std::string& destination,
                               const std::optional<std::string>& trashInfo) {
                    journal_.moving(id,
                                    {ActionEntry{item.sourcePath, destination, item.operation,
                                                 item.snapshot, false, std::nullopt}},
                                    trashInfo);
                });
            // From here the file has moved: the receipt must name its new place whatever
            // happens next. When it cannot be read there, the entry keeps the snapshot that was
            // verified just before the move, and the run stops.
            ActionEntry entry{item.sourcePath, newPath, item.operation,
                              item.snapshot,   false,   std::nullopt};
            std::optional<std::string> failure;
            try {
                if (hooks_.afterMove)
                    hooks_.afterMove(item, newPath);
                entry.snapshot = snapshot(newPath);
            } catch (const std::exception& error) {
                failure = error.what();
            }
            journal_.moved(id, std::move(entry));
            if (failure)
                throw std::runtime_error(*failure);
        } catch (const std::exception& error) {
            try {
                journal_.stopped(
                    id, stoppedReceiptError(journal_.find(id)->entries.size(),
                                            stopReason(error, journalPath_, item.sourcePath)));
            } catch (const std::exception&) {
                // The disk refused the stop too. The receipt says it all the same: the files that
                // moved are listed as moved and leave the lists, and the stop reaches the journal
                // with its next change, which writes it whole.
            }
            return *journal_.find(id);
        }
    }
    return *journal_.find(id);
}

ActionReceipt FileActionService::undo(const std::string& receiptID,
                                      const std::vector<std::string>& roots, std::stop_token stop) {
    std::lock_guard lock(mutex_);
    requireOpen();
    const auto id = canonicalUuid(receiptID);
    const ActionReceipt* found = id ? journal_.find(*id) : nullptr;
    if (!found || found->undone)
        refuseAction(msg::kNothingToRestore);
    const ActionReceipt copy = *found;
    if (copy.entries.empty())
        refuseAction(msg::kNoEntries);
    // Linux has no sandbox: files are reached by their paths, so a bookmark opens nothing.

    for (const ActionEntry& entry : copy.entries)
        if (!entry.restored)
            validateUndo(entry, roots);

    ++revision_;
    for (std::size_t i = copy.entries.size(); i-- > 0;) {
        const ActionEntry& entry = copy.entries[i];
        if (entry.restored)
            continue;
        throwIfCancelled(stop);
        validateUndo(entry, roots);
        if (hooks_.beforeRestore)
            hooks_.beforeRestore(entry);
        journal_.restoring(*id, i);
        try {
            if (entry.operation == FileOperation::trash)
                trash::restoreFromTrash(entry.currentPath, entry.originalPath);
            else
                renameNoReplace(entry.currentPath, entry.originalPath);
        } catch (const std::system_error& error) {
            // What stands in the way is the original that came back, not the moved file.
            if (error.code() == std::errc::file_exists)
                throwSystemError(entry.originalPath, EEXIST);
            throw;
        }
        if (hooks_.afterRestore)
            hooks_.afterRestore(entry);
        journal_.restored(*id, i);
    }
    journal_.undone(*id);
    return *journal_.find(*id);
}

} // namespace tamrel
