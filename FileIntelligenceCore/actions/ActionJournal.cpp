/*
 * Supplies what is particular to Trash and rename runs in the journal: the wording of a stopped
 * run's error, the JSON of intent and stop lines, and how both end up in a receipt. MoveJournal
 * does the journalling and is instantiated here with ActionMoves, whose static functions translate
 * between its lines and ActionReceipt. The error and title texts are also parsed back, so the
 * message constants serve as a format as well as wording.
 */
#include "actions/ActionJournal.h"

#include "actions/ActionMessages.h"
#include "platform/MoveJournalImpl.h"

#include <charconv>
#include <string_view>

namespace tamrel {

namespace msg = action_messages;

namespace {

constexpr const char* kActionEntry = "entry";
constexpr const char* kActionError = "error";

} // namespace

std::string stoppedReceiptError(std::size_t completed, const std::string& reason) {
    return msg::kStoppedPrefix + std::to_string(completed) + msg::kStoppedMiddle + reason;
}

// Undoes stoppedReceiptError: "Stopped after 3 completed file actions: No room." gives "No room.".
// The first match of the middle text is the one written after the count, so a reason that contains
// the same words comes back whole.
std::string stoppedReceiptReason(const std::string& error) {
    if (!error.starts_with(msg::kStoppedPrefix))
        return error;
    const std::size_t middle = error.find(msg::kStoppedMiddle);
    if (middle == std::string::npos)
        return error;
    return error.substr(middle + std::string_view(msg::kStoppedMiddle).size());
}

// Reads the number out of the title. For "Move 30 files to Trash" the digits start after "Move ",
// parsing stops behind "30", and the rest, " files to Trash", passes the check. "Rename file"
// already fails on the prefix.
std::optional<std::size_t> trashReceiptPlannedCount(const ActionReceipt& receipt) {
    const std::string_view title = receipt.title;
    const std::string_view prefix = msg::kTrashTitlePrefix;
    if (!title.starts_with(prefix))
        return std::nullopt;
    std::size_t count = 0;
    const char* const digits = title.data() + prefix.size();
    const auto [end, failure] = std::from_chars(digits, title.data() + title.size(), count);
    // Also valid when parsing failed, since from_chars then still returns a position inside the
    // title.
    const std::string_view rest(end, static_cast<std::size_t>(title.data() + title.size() - end));
    // Refuses a title with no digits after the prefix and a number too large for size_t. Testing
    // for " file" accepts both "1 file" and "30 files".
    if (failure != std::errc() || end == digits || !rest.starts_with(" file"))
        return std::nullopt;
    return count;
}

void ActionMoves::encodeIntent(Json& line, const Intent& intent) {
    line[kActionEntry] = intent.entry;
}

ActionMoves::Intent ActionMoves::decodeIntent(const Json& line) {
    return Intent{json_fields::required(line, kActionEntry).get<ActionEntry>()};
}

void ActionMoves::addEntry(ActionReceipt& receipt, ActionEntry entry) {
    receipt.entries.push_back(std::move(entry));
}

// The inner braces form a key and value pair, so the library builds the object {"error": "..."}.
// With a single pair of braces it would build an array of two strings.
Json ActionMoves::encodeStop(const Stop& error) {
    return Json{{kActionError, error}};
}

// The stored text is already the complete error, so the receipt is not needed to rebuild it.
ActionMoves::Stop ActionMoves::decodeStop(const Json& line, const ActionReceipt&) {
    return json_fields::text(json_fields::required(line, kActionError), kActionError);
}

void ActionMoves::applyStop(ActionReceipt& receipt, Stop error) {
    receipt.error = std::move(error);
}

// `lost` is appended without a separator, so it must be empty or start with a space, as the text
// from lostNote does.
ActionMoves::Stop ActionMoves::unfinished(std::size_t completed, const std::string& lost) {
    return stoppedReceiptError(completed, msg::kStoppedBeforeFinished + lost);
}

std::string ActionMoves::lostNote(const std::string& originalPath) {
    return msg::kMoveLostPrefix + originalPath + msg::kMoveLostSuffix;
}

std::string ActionMoves::damaged(const std::string& path, const std::string& detail) {
    return path + ": " + msg::kJournalUnreadable + " (" + detail + ")";
}

// The header declares this instantiation extern, so files that include it rely on this one for the
// template's code; without it they would fail to link.
template class MoveJournal<ActionMoves>;

ActionJournal::ActionJournal(std::string path, JournalFile::WriteHook hook, Limits limits)
    : MoveJournal(std::move(path), std::move(hook),
                  MoveJournalLimits{.read = limits.read,
                                    .keepTooLongAside = true,
                                    .whole = std::nullopt,
                                    .archiveAbove = limits.archiveAbove,
                                    .keptAfterArchive = limits.keptAfterArchive}) {}

// Uses the default read limit of 256 MiB, whatever limits an open journal was given.
std::vector<ActionReceipt> ActionJournal::read(const std::string& path) {
    return MoveJournal::read(path, Limits{}.read);
}

} // namespace tamrel
