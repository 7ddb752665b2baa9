#include "actions/FileActionService.h"

#include "actions/ActionError.h"
#include "actions/ActionMessages.h"
#include "common/AtomicFile.h"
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

// A decode failure as one sentence about the journal, without the JSON library's error code.
DamagedFileError journalUnreadable(const std::string& path, const Json::exception& error) {
    return DamagedFileError(path + ": " + msg::kJournalUnreadable + " (" + jsonErrorText(error) +
                            ")");
}

std::string stoppedText(std::size_t completed, const std::string& reason) {
    return msg::kStoppedPrefix + std::to_string(completed) + msg::kStoppedMiddle + reason;
}

} // namespace

FileActionService::FileActionService(std::string journalPath, FileActionClock clock)
    : journalPath_(std::move(journalPath)), clock_(std::move(clock)) {
    createDirectories(paths::parent(journalPath_), 0700);
    struct stat info {};
    if (::lstat(journalPath_.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return;
        throwErrno(journalPath_);
    }
    const std::string text = readOwnFile(journalPath_);
    try {
        Json journal = Json::parse(text);
        if (!journal.is_array())
            throw Json::type_error::create(302, "the journal must be an array of receipts",
                                           &journal);
        receipts_ = journal.get<std::vector<ActionReceipt>>();
    } catch (const Json::exception& error) {
        throw journalUnreadable(journalPath_, error);
    }
}

std::vector<ActionReceipt> FileActionService::history() const {
    std::lock_guard lock(mutex_);
    return {receipts_.rbegin(), receipts_.rend()};
}

void FileActionService::setHooks(FileActionHooks hooks) {
    std::lock_guard lock(mutex_);
    hooks_ = std::move(hooks);
}

void FileActionService::persist() const {
    const Json journal = receipts_;
    writeFileAtomically(journalPath_, journal.dump(), 0600);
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

std::string FileActionService::move(const PlannedFileAction& item) const {
    if (item.operation == FileOperation::trash)
        return trash::moveToTrash(item.sourcePath).trashedPath;
    if (!item.destinationPath)
        refuseAction(msg::kMissingDestination);
    // Never replaces: a name taken since the verification makes the move fail.
    renameNoReplace(item.sourcePath, *item.destinationPath);
    return *item.destinationPath;
}

ActionReceipt FileActionService::execute(const ActionPlan& plan, const std::string& confirmedPlanID,
                                         const std::vector<std::string>& roots) {
    std::lock_guard lock(mutex_);
    const auto planID = canonicalUuid(plan.id);
    if (!planID || canonicalUuid(confirmedPlanID) != planID)
        refuseAction(msg::kNotConfirmed);
    for (const ActionReceipt& receipt : receipts_)
        if (receipt.id == *planID)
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

    ActionReceipt receipt{*planID, plan.title, clock_.now(), {}, false, std::nullopt};
    receipts_.push_back(receipt);
    try {
        persist();
    } catch (const std::exception& error) {
        // The receipt stays listed so that the plan is refused from now on; the next save writes
        // it too, and it must then read as the failure it was, not as a completed action.
        receipts_.back().error = stoppedText(0, error.what());
        throw;
    }
    if (plan.items.empty())
        return receipt;

    for (const PlannedFileAction& item : plan.items) {
        try {
            validateRetained(plan.retainedFiles, roots);
            validate(item, roots);
            if (hooks_.beforeMove)
                hooks_.beforeMove(item);
            const std::string newPath = move(item);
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
            receipt.entries.push_back(std::move(entry));
            receipts_.back() = receipt;
            if (failure)
                throw std::runtime_error(*failure);
            persist();
        } catch (const std::exception& error) {
            receipt.error = stoppedText(receipt.entries.size(), error.what());
            receipts_.back() = receipt;
            persist();
            return receipt;
        }
    }
    return receipt;
}

ActionReceipt FileActionService::undo(const std::string& receiptID,
                                      const std::vector<std::string>& roots) {
    std::lock_guard lock(mutex_);
    const auto id = canonicalUuid(receiptID);
    std::size_t index = receipts_.size();
    for (std::size_t i = 0; id && i < receipts_.size(); ++i) {
        if (receipts_[i].id == *id) {
            index = i;
            break;
        }
    }
    if (index == receipts_.size() || receipts_[index].undone)
        refuseAction(msg::kNothingToRestore);
    ActionReceipt copy = receipts_[index];
    if (copy.entries.empty())
        refuseAction(msg::kNoEntries);
    // Linux has no sandbox: files are reached by their paths, so a bookmark opens nothing.

    for (const ActionEntry& entry : copy.entries)
        if (!entry.restored)
            validateUndo(entry, roots);

    for (std::size_t i = copy.entries.size(); i-- > 0;) {
        ActionEntry& entry = copy.entries[i];
        if (entry.restored)
            continue;
        validateUndo(entry, roots);
        if (hooks_.beforeRestore)
            hooks_.beforeRestore(entry);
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
        entry.restored = true;
        receipts_[index] = copy;
        persist();
    }
    copy.undone = true;
    receipts_[index] = copy;
    persist();
    return copy;
}

} // namespace tamrel
