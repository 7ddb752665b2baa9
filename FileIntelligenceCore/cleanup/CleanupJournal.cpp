/*
 * Supplies the cleanup-specific parts of the generic move journal: how intents, entries and stops
 * are written, read back and applied to a receipt. The journal class adds the size limit, the
 * folder and the error translation on top. A caller checks for room before a run, and when the
 * history is full, archives it and starts anew.
 */
#include "cleanup/CleanupJournal.h"

#include "cleanup/CleanupActionError.h"
#include "common/AtomicFile.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "platform/MoveJournalImpl.h"

#include <cerrno>
#include <sys/stat.h>

namespace tamrel {

namespace {

constexpr const char* kCleanupEntry = "entry";
constexpr const char* kCleanupIdentity = "identity";
constexpr const char* kCleanupId = "id";

// What a run's appended lines may take at most, on top of its items' paths.
constexpr std::size_t kRunLinesBytes = 8192;
// Allowed per item for everything except its path, whose bytes are counted separately and
// multiplied by kPathCopies.
constexpr std::size_t kItemLinesBytes = 2048;
constexpr std::size_t kPathCopies = 6;

} // namespace

// The reason must end its own sentence, since the restore hint is appended directly. One move
// reads "Stopped after 1 completed move. ", while zero or two read "moves".
std::string cleanupStoppedError(std::size_t moved, const std::string& reason) {
    return "Stopped after " + std::to_string(moved) + " completed " +
           (moved == 1 ? "move" : "moves") + ". " + reason + cleanup_text::restoreFromTrash;
}

void CleanupMoves::encodeIntent(Json& line, const Intent& intent) {
    line[kCleanupEntry] = intent.entry;
    line[kCleanupIdentity] = intent.identity;
}

CleanupMoves::Intent CleanupMoves::decodeIntent(const Json& line) {
    using json_fields::required;
    return Intent{required(line, kCleanupEntry).get<CleanupActionEntry>(),
                  required(line, kCleanupIdentity).get<CleanupFileIdentity>()};
}

void CleanupMoves::addEntry(CleanupReceipt& receipt, CleanupActionEntry entry) {
    // Only the last entry is compared, so both records of one move must arrive one after the
    // other; otherwise the second is added as a new entry.
    if (!receipt.entries.empty() && receipt.entries.back().originalPath == entry.originalPath &&
        receipt.entries.back().currentPath == entry.currentPath)
        receipt.entries.back() = std::move(entry);
    else
        receipt.entries.push_back(std::move(entry));
}

Json CleanupMoves::encodeStop(const Stop& stop) {
    // The receipt's own "error" and "stop", written as the receipt writes them.
    CleanupReceipt fields;
    fields.error = stop.error;
    fields.stop = stop.stop;
    const Json encoded = fields;
    Json line = Json::object();
    // A key the receipt's encoding leaves out stays out of the line too.
    for (const char* key : {"error", "stop"})
        if (encoded.contains(key))
            line[key] = encoded[key];
    return line;
}

CleanupMoves::Stop CleanupMoves::decodeStop(const Json& line, const CleanupReceipt& receipt) {
    // Read as the receipt reads them.
    Json fields = line;
    // The line's own id must not replace the receipt's id in the merge below.
    fields.erase(kCleanupId);
    Json updated = receipt;
    // Decoding needs a complete receipt, so the line's keys are laid over the existing one. A key
    // missing from the line keeps the receipt's value.
    updated.update(fields);
    const CleanupReceipt stoppedAs = updated.get<CleanupReceipt>();
    return Stop{stoppedAs.error, stoppedAs.stop};
}

void CleanupMoves::applyStop(CleanupReceipt& receipt, Stop stop) {
    receipt.error = std::move(stop.error);
    receipt.stop = std::move(stop.stop);
}

CleanupMoves::Stop CleanupMoves::unfinished(std::size_t completed, const std::string& lost) {
    const std::string reason = std::string(cleanup_text::stoppedBeforeFinished) + lost;
    // The reason is stored twice: within the full sentence with count and restore hint, and alone
    // in the stop.
    return Stop{cleanupStoppedError(completed, reason), CleanupStop{.reason = reason}};
}

std::string CleanupMoves::lostNote(const std::string& originalPath) {
    return cleanup_text::moveLostPrefix + originalPath + cleanup_text::moveLostSuffix;
}

std::string CleanupMoves::damaged(const std::string& path, const std::string& detail) {
    return path + ": the cleanup history could not be read (" + detail + ").";
}

void CleanupMoves::refuseTooLong() {
    throw CleanupActionError::invalid(cleanup_text::historyFull);
}

// The header declares this instantiation extern, so the template's code is generated here, where
// its implementation is included.
template class MoveJournal<CleanupMoves>;

CleanupJournal::CleanupJournal(const std::string& path, Writer writer)
    : MoveJournal(paths::standardize(path), std::move(writer),
                  MoveJournalLimits{.read = maximumSize, .whole = maximumSize}) {}

std::string CleanupJournal::folder() const {
    return paths::parent(path());
}

void CleanupJournal::createFolder() const {
    createDirectories(folder(), 0700, false);
}

std::vector<CleanupReceipt> CleanupJournal::load(Date now) {
    try {
        open(now);
    } catch (const std::system_error& error) {
        // A full history is archived by the caller; a link, folder or pipe in the journal's place
        // is damaged, as unreadable contents are, and kept aside.
        if (error.code() == std::errc::file_too_large)
            throw CleanupActionError::invalid(cleanup_text::historyUnavailable);
        // Other system errors keep their type and code, so callers can tell a read failure from a
        // full history.
        throw;
    }
    return receipts();
}

void CleanupJournal::save(const std::vector<CleanupReceipt>& receipts) {
    replaceAll(receipts);
}

void CleanupJournal::requireRoom(std::size_t items, std::size_t pathBytes) const {
    // Ten items with 1000 path bytes in all need 8192 + 20480 + 6000 = 34672 bytes.
    const std::uint64_t needed = kRunLinesBytes + items * kItemLinesBytes + pathBytes * kPathCopies;
    if (size() + needed > maximumSize)
        CleanupMoves::refuseTooLong();
}

std::optional<std::string> CleanupJournal::archive(Date now) {
    struct stat status {};
    // lstat examines a link itself, so a link in the journal's place is refused below and its
    // target is not consulted.
    if (::lstat(path().c_str(), &status) != 0) {
        // Only a missing file means there is nothing to archive; any other failure is thrown.
        if (errno == ENOENT)
            return std::nullopt;
        throwErrno(path());
    }
    if (!S_ISREG(status.st_mode))
        throw CleanupActionError::invalid(cleanup_text::historyUnavailable);
    return MoveJournal::archive(now, 0);
}

} // namespace tamrel
