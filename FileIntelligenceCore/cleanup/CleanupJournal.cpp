#include "cleanup/CleanupJournal.h"

#include "cleanup/CleanupActionError.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "common/JsonFields.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "platform/DamagedFile.h"
#include "platform/InterruptedMove.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>

namespace tamrel {

namespace {

// Appended lines are tidied into the array once they outgrow it, and never before this much.
constexpr std::size_t kCleanupTidyAbove = std::size_t{1} << 20;

// Keys of the appended lines.
constexpr const char* kCleanupBegin = "begin";
constexpr const char* kCleanupItems = "items";
constexpr const char* kCleanupReceipt = "receipt";
constexpr const char* kCleanupMoving = "moving";
constexpr const char* kCleanupMoved = "moved";
constexpr const char* kCleanupStopped = "stopped";
constexpr const char* kCleanupId = "id";
constexpr const char* kCleanupEntry = "entry";
constexpr const char* kCleanupIdentity = "identity";

// What a run's appended lines may take at most, on top of its items' paths.
constexpr std::size_t kRunLinesBytes = 8192;
constexpr std::size_t kItemLinesBytes = 2048;
constexpr std::size_t kPathCopies = 6;

DamagedFileError cleanupJournalDamaged(const std::string& path, const Json::exception& error) {
    return DamagedFileError(path + ": the cleanup history could not be read (" +
                            jsonErrorText(error) + ").");
}

Json cleanupBeginChange(const CleanupReceipt& receipt, std::size_t items) {
    return Json{{kCleanupBegin, Json{{kCleanupReceipt, receipt}, {kCleanupItems, items}}}};
}

Json cleanupMovingChange(const std::string& id, const CleanupActionEntry& entry,
                         const CleanupFileIdentity& identity) {
    return Json{{kCleanupMoving,
                 Json{{kCleanupId, id}, {kCleanupEntry, entry}, {kCleanupIdentity, identity}}}};
}

// The one key of an appended line and its value.
std::pair<std::string, const Json*> cleanupChangeKind(const Json& change) {
    if (change.size() != 1)
        throw Json::type_error::create(302, "a change must have exactly one kind", &change);
    return {change.begin().key(), &change.begin().value()};
}

} // namespace

std::string cleanupStoppedError(std::size_t moved, const std::string& reason) {
    return "Stopped after " + std::to_string(moved) + " completed " +
           (moved == 1 ? "move" : "moves") + ". " + reason + cleanup_text::restoreFromTrash;
}

CleanupJournal::CleanupJournal(const std::string& path, Writer writer)
    : file_(paths::standardize(path), std::move(writer)) {}

std::string CleanupJournal::folder() const {
    return paths::parent(path());
}

void CleanupJournal::createFolder() const {
    createDirectories(folder(), 0700, false);
}

std::vector<CleanupReceipt> CleanupJournal::load() {
    runningItems_.reset();
    openMove_.reset();
    struct stat status {};
    if (::lstat(path().c_str(), &status) != 0) {
        if (errno == ENOENT)
            return {};
        throwErrno(path());
    }
    // A full history is archived by the caller; a link, folder or pipe in the journal's place is
    // damaged, as unreadable contents are, and kept aside.
    if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > maximumSize)
        throw CleanupActionError::invalid(cleanup_text::historyUnavailable);

    std::optional<JournalFile::Contents> contents;
    try {
        contents = file_.read(maximumSize);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::file_too_large)
            throw CleanupActionError::invalid(cleanup_text::historyUnavailable);
        throw;
    }
    if (!contents)
        return {};

    std::vector<CleanupReceipt> receipts;
    std::unordered_map<std::string, std::size_t> positions;
    std::unordered_map<std::string, std::size_t> openRuns;
    std::unordered_map<std::string, OpenMove> openMoves;
    try {
        receipts = Json::parse(contents->records).get<std::vector<CleanupReceipt>>();
        for (std::size_t position = 0; position < receipts.size(); ++position)
            positions[receipts[position].id] = position;
        using namespace json_fields;
        for (const Json& change : contents->changes) {
            const auto [kind, value] = cleanupChangeKind(change);
            if (kind == kCleanupBegin) {
                CleanupReceipt begun = required(*value, kCleanupReceipt).get<CleanupReceipt>();
                const std::size_t items = required(*value, kCleanupItems).get<std::size_t>();
                if (positions.contains(begun.id))
                    throw Json::other_error::create(501, "a receipt began twice", &change);
                if (begun.entries.size() < items && !begun.error)
                    openRuns[begun.id] = items;
                positions[begun.id] = receipts.size();
                receipts.push_back(std::move(begun));
                continue;
            }
            const std::string id = requiredUuid(*value, kCleanupId);
            const auto position = positions.find(id);
            if (position == positions.end())
                throw Json::other_error::create(501, "a change names no receipt", &change);
            CleanupReceipt& changed = receipts[position->second];
            if (kind == kCleanupMoving) {
                openMoves[id] =
                    OpenMove{required(*value, kCleanupEntry).get<CleanupActionEntry>(),
                             required(*value, kCleanupIdentity).get<CleanupFileIdentity>()};
            } else if (kind == kCleanupMoved) {
                CleanupActionEntry entry =
                    required(*value, kCleanupEntry).get<CleanupActionEntry>();
                // A move is recorded once it happened and again once it was verified.
                if (!changed.entries.empty() &&
                    changed.entries.back().originalPath == entry.originalPath &&
                    changed.entries.back().currentPath == entry.currentPath)
                    changed.entries.back() = std::move(entry);
                else
                    changed.entries.push_back(std::move(entry));
                openMoves.erase(id);
                if (const auto run = openRuns.find(id);
                    run != openRuns.end() && changed.entries.size() >= run->second)
                    openRuns.erase(run);
            } else if (kind == kCleanupStopped) {
                // The stopped line carries the receipt's own "error" and "stop", read as the
                // receipt reads them.
                Json fields = *value;
                fields.erase(kCleanupId);
                Json updated = changed;
                updated.update(fields);
                const CleanupReceipt stoppedAs = updated.get<CleanupReceipt>();
                changed.error = stoppedAs.error;
                changed.stop = stoppedAs.stop;
                // A move still open is settled from where its item is: its "moved" line may be
                // the one a full disk refused while this shorter line still fit.
                openRuns.erase(id);
            } else {
                throw Json::other_error::create(501, "an unknown change", &change);
            }
        }
    } catch (const Json::exception& error) {
        throw cleanupJournalDamaged(path(), error);
    }

    // Settles what a process that stopped in the middle left open, from where the items are.
    bool settled = false;
    std::unordered_map<std::string, std::string> lost;
    for (auto& [id, open] : openMoves) {
        CleanupReceipt& receipt = receipts[positions.at(id)];
        switch (settleInterruptedMove(open.entry.originalPath, open.entry.currentPath,
                                      open.identity.device, open.identity.inode)) {
        case InterruptedMove::moved:
            receipt.entries.push_back(open.entry);
            break;
        case InterruptedMove::notMoved:
            break;
        case InterruptedMove::missing:
            lost[id] += cleanup_text::moveLostPrefix + open.entry.originalPath +
                        cleanup_text::moveLostSuffix;
            break;
        }
        settled = true;
    }
    for (const auto& [id, items] : openRuns) {
        CleanupReceipt& receipt = receipts[positions.at(id)];
        const auto note = lost.find(id);
        if (receipt.entries.size() < items || note != lost.end()) {
            const std::string reason = std::string(cleanup_text::stoppedBeforeFinished) +
                                       (note == lost.end() ? std::string() : note->second);
            receipt.error = cleanupStoppedError(receipt.entries.size(), reason);
            receipt.stop = CleanupStop{.reason = reason};
        }
        settled = true;
    }
    if (settled || contents->cutShort ||
        contents->changeBytes > std::max(kCleanupTidyAbove, contents->records.size()))
        file_.replace(Json(receipts).dump());
    return receipts;
}

std::string CleanupJournal::encode(const std::vector<CleanupReceipt>& receipts) {
    std::string text = Json(receipts).dump();
    if (text.size() > maximumSize)
        throw CleanupActionError::invalid(cleanup_text::historyFull);
    return text;
}

void CleanupJournal::save(const std::vector<CleanupReceipt>& receipts) {
    const std::string text = encode(receipts);
    runningItems_.reset();
    openMove_.reset();
    file_.replace(text);
}

void CleanupJournal::requireRoom(std::size_t items, std::size_t pathBytes) const {
    const std::uint64_t needed = kRunLinesBytes + items * kItemLinesBytes + pathBytes * kPathCopies;
    if (file_.size() + needed > maximumSize)
        throw CleanupActionError::invalid(cleanup_text::historyFull);
}

std::string CleanupJournal::whole(const std::vector<CleanupReceipt>& receipts) const {
    // A run under way is written as begun, with the move under way after it, so that a crash
    // after this write is settled as one that happened after appended lines.
    const bool running = runningItems_ && !receipts.empty();
    std::string text = "[";
    const std::size_t count = running ? receipts.size() - 1 : receipts.size();
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0)
            text += ',';
        text += Json(receipts[index]).dump();
    }
    text += ']';
    if (running)
        text.append("\n").append(cleanupBeginChange(receipts.back(), *runningItems_).dump());
    if (running && openMove_)
        text.append("\n").append(
            cleanupMovingChange(receipts.back().id, openMove_->entry, openMove_->identity).dump());
    if (text.size() > maximumSize)
        throw CleanupActionError::invalid(cleanup_text::historyFull);
    return text;
}

void CleanupJournal::record(const std::string& change,
                            const std::vector<CleanupReceipt>& receipts) {
    file_.append(change, [&] { return whole(receipts); });
}

void CleanupJournal::begin(const std::vector<CleanupReceipt>& receipts, std::size_t items) {
    const CleanupReceipt& receipt = receipts.back();
    openMove_.reset();
    runningItems_ = items;
    if (receipt.entries.size() >= items)
        runningItems_.reset();
    record(cleanupBeginChange(receipt, items).dump(), receipts);
}

void CleanupJournal::moving(const std::vector<CleanupReceipt>& receipts,
                            const CleanupActionEntry& intended,
                            const CleanupFileIdentity& identity) {
    const std::string& id = receipts.back().id;
    openMove_ = OpenMove{intended, identity};
    record(cleanupMovingChange(id, intended, identity).dump(), receipts);
}

void CleanupJournal::moved(const std::vector<CleanupReceipt>& receipts) {
    const CleanupReceipt& receipt = receipts.back();
    openMove_.reset();
    if (runningItems_ && receipt.entries.size() >= *runningItems_)
        runningItems_.reset();
    record(Json{{kCleanupMoved,
                 Json{{kCleanupId, receipt.id}, {kCleanupEntry, receipt.entries.back()}}}}
               .dump(),
           receipts);
}

void CleanupJournal::stopped(const std::vector<CleanupReceipt>& receipts) {
    const CleanupReceipt& receipt = receipts.back();
    openMove_.reset();
    runningItems_.reset();
    const Json encoded = receipt;
    Json fields{{kCleanupId, receipt.id}};
    for (const char* key : {"error", "stop"})
        if (encoded.contains(key))
            fields[key] = encoded[key];
    record(Json{{kCleanupStopped, fields}}.dump(), receipts);
}

std::optional<std::string> CleanupJournal::archive(Date now) {
    struct stat status {};
    if (::lstat(path().c_str(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throwErrno(path());
    }
    if (!S_ISREG(status.st_mode))
        throw CleanupActionError::invalid(cleanup_text::historyUnavailable);
    std::optional<std::string> archived = file_.moveToDatedName(now);
    // Writing the empty journal also syncs the folder, which makes the move above durable.
    save({});
    return archived;
}

} // namespace tamrel
