#include "actions/ActionJournal.h"

#include "actions/ActionMessages.h"
#include "common/Json.h"
#include "common/JsonFields.h"
#include "platform/DamagedFile.h"
#include "platform/InterruptedMove.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>
#include <system_error>

namespace tamrel {

namespace msg = action_messages;

namespace {

// Appended lines are tidied into the array once they outgrow it, and never before this much.
constexpr std::size_t kTidyAbove = std::size_t{1} << 20;

// Keys of the appended lines.
constexpr const char* kBegin = "begin";
constexpr const char* kItems = "items";
constexpr const char* kReceipt = "receipt";
constexpr const char* kMoving = "moving";
constexpr const char* kMoved = "moved";
constexpr const char* kStopped = "stopped";
constexpr const char* kRestoring = "restoring";
constexpr const char* kRestored = "restored";
constexpr const char* kUndone = "undone";
constexpr const char* kId = "id";
constexpr const char* kEntry = "entry";
constexpr const char* kError = "error";

DamagedFileError actionJournalDamaged(const std::string& path, const std::string& detail) {
    return DamagedFileError(path + ": " + msg::kJournalUnreadable + " (" + detail + ")");
}

// The array of receipts, one receipt decoded at a time, so a long history never stands in memory
// as one JSON document. The text is read to its end first: bad syntax is reported before a
// receipt of the wrong shape, and both without quoting the journal.
std::vector<ActionReceipt> decodeReceiptArray(const std::string& text) {
    std::vector<ActionReceipt> receipts;
    std::exception_ptr wrongShape;
    const auto refuse = [&wrongShape](const char* what, const Json* value) {
        if (!wrongShape)
            wrongShape = std::make_exception_ptr(Json::type_error::create(302, what, value));
    };
    bool sawArray = false;
    [[maybe_unused]] const Json rest =
        Json::parse(text, [&](int depth, Json::parse_event_t event, Json& parsed) {
            if (depth == 0) {
                if (event == Json::parse_event_t::array_start)
                    sawArray = true;
                else if (!sawArray)
                    refuse("the journal must be an array of receipts", nullptr);
                return true;
            }
            if (depth != 1)
                return true;
            if (event == Json::parse_event_t::object_end) {
                if (!wrongShape) {
                    try {
                        receipts.push_back(parsed.get<ActionReceipt>());
                    } catch (const Json::exception&) {
                        wrongShape = std::current_exception();
                    }
                }
                return false;
            }
            if (event == Json::parse_event_t::value || event == Json::parse_event_t::array_end) {
                refuse("each receipt must be an object", nullptr);
                return false;
            }
            return true;
        });
    if (wrongShape)
        std::rethrow_exception(wrongShape);
    return receipts;
}

std::string encodeReceiptArray(const std::vector<ActionReceipt>& receipts,
                               const std::string* leaveOut = nullptr) {
    std::string text = "[";
    bool first = true;
    for (const ActionReceipt& receipt : receipts) {
        if (leaveOut && receipt.id == *leaveOut)
            continue;
        if (!first)
            text += ',';
        first = false;
        text += Json(receipt).dump();
    }
    text += ']';
    return text;
}

Json beginChange(const ActionReceipt& receipt, std::size_t items) {
    return Json{{kBegin, Json{{kReceipt, receipt}, {kItems, items}}}};
}

Json movingChange(const std::string& id, const ActionEntry& entry) {
    return Json{{kMoving, Json{{kId, id}, {kEntry, entry}}}};
}

Json restoringChange(const std::string& id, std::size_t index) {
    return Json{{kRestoring, Json{{kId, id}, {kEntry, index}}}};
}

// The one key of an appended line and its value.
std::pair<std::string, const Json*> changeKind(const Json& change) {
    if (change.size() != 1)
        throw Json::type_error::create(302, "a change must have exactly one kind", &change);
    return {change.begin().key(), &change.begin().value()};
}

} // namespace

std::string stoppedReceiptError(std::size_t completed, const std::string& reason) {
    return msg::kStoppedPrefix + std::to_string(completed) + msg::kStoppedMiddle + reason;
}

ActionJournal::ActionJournal(std::string path, JournalFile::WriteHook hook, Limits limits)
    : file_(std::move(path), std::move(hook)), limits_(limits) {}

void ActionJournal::index() {
    positions_.clear();
    positions_.reserve(receipts_.size());
    for (std::size_t position = 0; position < receipts_.size(); ++position)
        positions_[receipts_[position].id] = position;
}

const ActionReceipt* ActionJournal::find(const std::string& id) const {
    const auto found = positions_.find(id);
    return found == positions_.end() ? nullptr : &receipts_[found->second];
}

ActionReceipt& ActionJournal::receipt(const std::string& id) {
    const auto found = positions_.find(id);
    if (found == positions_.end())
        throw std::out_of_range("no receipt " + id);
    return receipts_[found->second];
}

// The receipts the array and the appended lines make, and what the lines leave open.
struct ActionJournal::Replayed {
    std::vector<ActionReceipt> receipts;
    std::unordered_map<std::string, std::size_t> positions;
    std::unordered_map<std::string, std::size_t> openRuns; // receipt → items of its plan
    std::unordered_map<std::string, ActionEntry> openMoves;
    // Each entry about to move back; an earlier Tamrel could leave a second one open after a
    // "restored" line that a full disk refused.
    std::set<std::pair<std::string, std::size_t>> openRestores;
};

ActionJournal::Replayed ActionJournal::replay(const std::string& path,
                                              const JournalFile::Contents& contents) {
    Replayed replayed;
    try {
        replayed.receipts = decodeReceiptArray(contents.records);
        for (std::size_t position = 0; position < replayed.receipts.size(); ++position)
            replayed.positions[replayed.receipts[position].id] = position;
        using namespace json_fields;
        for (const Json& change : contents.changes) {
            const auto [kind, value] = changeKind(change);
            if (kind == kBegin) {
                ActionReceipt begun = required(*value, kReceipt).get<ActionReceipt>();
                const std::size_t items = required(*value, kItems).get<std::size_t>();
                if (replayed.positions.contains(begun.id))
                    throw Json::other_error::create(501, "a receipt began twice", &change);
                if (begun.entries.size() < items && !begun.error)
                    replayed.openRuns[begun.id] = items;
                replayed.positions[begun.id] = replayed.receipts.size();
                replayed.receipts.push_back(std::move(begun));
                continue;
            }
            const std::string id = uuid(required(*value, kId), kId);
            const auto position = replayed.positions.find(id);
            if (position == replayed.positions.end())
                throw Json::other_error::create(501, "a change names no receipt", &change);
            ActionReceipt& changed = replayed.receipts[position->second];
            if (kind == kMoving) {
                replayed.openMoves[id] = required(*value, kEntry).get<ActionEntry>();
            } else if (kind == kMoved) {
                changed.entries.push_back(required(*value, kEntry).get<ActionEntry>());
                replayed.openMoves.erase(id);
                if (const auto run = replayed.openRuns.find(id);
                    run != replayed.openRuns.end() && changed.entries.size() >= run->second)
                    replayed.openRuns.erase(run);
            } else if (kind == kStopped) {
                // A move still open is settled from where its file is: its "moved" line may be
                // the one a full disk refused while this shorter line still fit.
                changed.error = text(required(*value, kError), kError);
                replayed.openRuns.erase(id);
            } else if (kind == kRestoring || kind == kRestored) {
                const std::size_t entry = required(*value, kEntry).get<std::size_t>();
                if (entry >= changed.entries.size())
                    throw Json::other_error::create(501, "a change names no entry", &change);
                if (kind == kRestoring) {
                    replayed.openRestores.emplace(id, entry);
                } else {
                    changed.entries[entry].restored = true;
                    replayed.openRestores.erase({id, entry});
                }
            } else if (kind == kUndone) {
                // A restore still open is settled from where its file is, as a move is.
                changed.undone = true;
            } else {
                throw Json::other_error::create(501, "an unknown change", &change);
            }
        }
    } catch (const Json::exception& error) {
        throw actionJournalDamaged(path, jsonErrorText(error));
    }
    return replayed;
}

std::vector<ActionReceipt> ActionJournal::read(const std::string& path) {
    JournalFile file(path);
    std::optional<JournalFile::Contents> contents = file.read(Limits{}.read);
    if (!contents)
        return {};
    return replay(path, *contents).receipts;
}

ActionJournalOpening ActionJournal::open(Date now) {
    ActionJournalOpening opening;
    receipts_.clear();
    positions_.clear();
    running_.reset();
    openMove_.reset();
    openRestore_.reset();

    std::optional<JournalFile::Contents> contents;
    try {
        contents = file_.read(limits_.read);
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::file_too_large)
            throw;
        // Too long to read at all: kept whole under a dated name, and a new history begins.
        opening.archivedAs = file_.moveToDatedName(now);
        return opening;
    }
    if (!contents)
        return opening;

    Replayed replayed = replay(path(), *contents);
    receipts_ = std::move(replayed.receipts);
    positions_ = std::move(replayed.positions);
    auto& openRuns = replayed.openRuns;
    auto& openMoves = replayed.openMoves;
    auto& openRestores = replayed.openRestores;

    // Settles what a process that stopped in the middle left open, from where the files are.
    std::unordered_map<std::string, std::string> missing;
    for (auto& [id, entry] : openMoves) {
        switch (settleInterruptedMove(entry.originalPath, entry.currentPath, entry.snapshot.device,
                                      entry.snapshot.inode)) {
        case InterruptedMove::moved:
            receipt(id).entries.push_back(entry);
            break;
        case InterruptedMove::notMoved:
            break;
        case InterruptedMove::missing:
            missing[id] += msg::kMoveLostPrefix + entry.originalPath + msg::kMoveLostSuffix;
            break;
        }
        ++opening.settled;
    }
    for (const auto& [id, index] : openRestores) {
        ActionEntry& entry = receipt(id).entries[index];
        if (settleInterruptedMove(entry.currentPath, entry.originalPath, entry.snapshot.device,
                                  entry.snapshot.inode) == InterruptedMove::moved)
            entry.restored = true;
        ++opening.settled;
    }
    for (const auto& [id, items] : openRuns) {
        ActionReceipt& unfinished = receipt(id);
        const auto lost = missing.find(id);
        if (unfinished.entries.size() < items || lost != missing.end())
            unfinished.error =
                stoppedReceiptError(unfinished.entries.size(),
                                    msg::kStoppedBeforeFinished +
                                        (lost == missing.end() ? std::string() : lost->second));
        ++opening.settled;
    }
    // An undo whose last move back was not recorded as the end of it.
    for (ActionReceipt& each : receipts_) {
        const bool allBack =
            !each.entries.empty() &&
            std::ranges::all_of(each.entries, [](const ActionEntry& e) { return e.restored; });
        if (allBack && !each.undone) {
            each.undone = true;
            ++opening.settled;
        }
    }

    if (opening.settled > 0 || contents->cutShort ||
        contents->changeBytes > std::max(kTidyAbove, contents->records.size()))
        file_.replace(whole());

    if (file_.size() > limits_.archiveAbove) {
        opening.archivedAs = file_.keepDatedCopy(now);
        // The newest receipts go on in the journal, so recent actions can still be undone.
        std::size_t kept = 0;
        std::size_t first = receipts_.size();
        while (first > 0) {
            const std::size_t bytes = Json(receipts_[first - 1]).dump().size() + 1;
            if (kept + bytes > limits_.keptAfterArchive)
                break;
            kept += bytes;
            --first;
        }
        receipts_.erase(receipts_.begin(), receipts_.begin() + static_cast<std::ptrdiff_t>(first));
        index();
        file_.replace(whole());
    }
    return opening;
}

std::string ActionJournal::whole() const {
    const std::string* running = running_ ? &running_->id : nullptr;
    std::string text = encodeReceiptArray(receipts_, running);
    if (running_)
        if (const ActionReceipt* under = find(running_->id))
            text.append("\n").append(beginChange(*under, running_->items).dump());
    if (openMove_)
        text.append("\n").append(movingChange(openMove_->id, openMove_->entry).dump());
    if (openRestore_)
        text.append("\n").append(restoringChange(openRestore_->id, openRestore_->index).dump());
    return text;
}

void ActionJournal::record(const Json& change) {
    file_.append(change.dump(), [this] { return whole(); });
}

void ActionJournal::begin(ActionReceipt begun, std::size_t items) {
    const Json change = beginChange(begun, items);
    positions_[begun.id] = receipts_.size();
    if (begun.entries.size() < items)
        running_ = Run{begun.id, items};
    receipts_.push_back(std::move(begun));
    record(change);
}

void ActionJournal::moving(const std::string& id, ActionEntry intended) {
    const Json change = movingChange(id, intended);
    openMove_ = OpenMove{id, std::move(intended)};
    record(change);
}

void ActionJournal::moved(const std::string& id, ActionEntry entry) {
    const Json change{{kMoved, Json{{kId, id}, {kEntry, entry}}}};
    ActionReceipt& changed = receipt(id);
    changed.entries.push_back(std::move(entry));
    openMove_.reset();
    if (running_ && running_->id == id && changed.entries.size() >= running_->items)
        running_.reset();
    record(change);
}

void ActionJournal::stopped(const std::string& id, std::string error) {
    const Json change{{kStopped, Json{{kId, id}, {kError, error}}}};
    receipt(id).error = std::move(error);
    openMove_.reset();
    if (running_ && running_->id == id)
        running_.reset();
    record(change);
}

void ActionJournal::restoring(const std::string& id, std::size_t index) {
    const Json change = restoringChange(id, index);
    openRestore_ = OpenRestore{id, index};
    record(change);
}

void ActionJournal::restored(const std::string& id, std::size_t index) {
    const Json change{{kRestored, Json{{kId, id}, {kEntry, index}}}};
    receipt(id).entries.at(index).restored = true;
    openRestore_.reset();
    record(change);
}

void ActionJournal::undone(const std::string& id) {
    const Json change{{kUndone, Json{{kId, id}}}};
    receipt(id).undone = true;
    openRestore_.reset();
    record(change);
}

} // namespace tamrel
