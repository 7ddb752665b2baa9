#pragma once

// The definitions of MoveJournal, included only by the file of each service that instantiates it
// (`template class MoveJournal<…>;`), so the protocol is written once and compiled per service.

#include "common/Json.h"
#include "common/JsonFields.h"
#include "platform/DamagedFile.h"
#include "platform/InterruptedMove.h"
#include "platform/MoveJournal.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace tamrel {

namespace move_journal {

// Appended lines are tidied into the array once they outgrow it, and never before this much.
inline constexpr std::size_t kTidyAbove = std::size_t{1} << 20;

// Keys of the appended lines.
inline constexpr const char* kBegin = "begin";
inline constexpr const char* kItems = "items";
inline constexpr const char* kReceipt = "receipt";
inline constexpr const char* kMoving = "moving";
inline constexpr const char* kMoved = "moved";
inline constexpr const char* kStopped = "stopped";
inline constexpr const char* kRestoring = "restoring";
inline constexpr const char* kRestored = "restored";
inline constexpr const char* kUndone = "undone";
inline constexpr const char* kId = "id";
inline constexpr const char* kEntry = "entry";
inline constexpr const char* kTrashInfo = "trashInfo";

// The array of receipts, one receipt decoded at a time, so a long history never stands in memory
// as one JSON document. The text is read to its end first: bad syntax is reported before a
// receipt of the wrong shape, and both without quoting the journal.
template <typename Receipt> std::vector<Receipt> decodeReceipts(const std::string& text) {
    std::vector<Receipt> receipts;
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
                        receipts.push_back(parsed.get<Receipt>());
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

// The compact array, one receipt encoded at a time, leaving out the receipt `leaveOut` names.
template <typename Receipt>
std::string encodeReceipts(const std::vector<Receipt>& receipts,
                           const std::string* leaveOut = nullptr) {
    std::string text = "[";
    bool first = true;
    for (const Receipt& receipt : receipts) {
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

// The one key of an appended line and its value.
inline std::pair<std::string, const Json*> changeKind(const Json& change) {
    if (change.size() != 1)
        throw Json::type_error::create(302, "a change must have exactly one kind", &change);
    return {change.begin().key(), &change.begin().value()};
}

template <typename Receipt> Json beginChange(const Receipt& receipt, std::size_t items) {
    return Json{{kBegin, Json{{kReceipt, receipt}, {kItems, items}}}};
}

template <typename Traits>
Json movingChange(const std::string& id, const typename Traits::Intent& intent,
                  const std::optional<std::string>& trashInfo) {
    Json line{{kId, id}};
    Traits::encodeIntent(line, intent);
    if (trashInfo)
        line[kTrashInfo] = *trashInfo;
    return Json{{kMoving, std::move(line)}};
}

inline Json restoringChange(const std::string& id, std::size_t index) {
    return Json{{kRestoring, Json{{kId, id}, {kEntry, index}}}};
}

} // namespace move_journal

template <typename Traits>
MoveJournal<Traits>::MoveJournal(std::string path, JournalFile::WriteHook hook,
                                 MoveJournalLimits limits)
    : file_(std::move(path), std::move(hook)), limits_(limits) {}

template <typename Traits> void MoveJournal<Traits>::index() {
    positions_.clear();
    positions_.reserve(receipts_.size());
    for (std::size_t position = 0; position < receipts_.size(); ++position)
        positions_[receipts_[position].id] = position;
}

template <typename Traits>
const typename Traits::Receipt* MoveJournal<Traits>::find(const std::string& id) const {
    const auto found = positions_.find(id);
    return found == positions_.end() ? nullptr : &receipts_[found->second];
}

template <typename Traits>
typename Traits::Receipt& MoveJournal<Traits>::receipt(const std::string& id) {
    const auto found = positions_.find(id);
    if (found == positions_.end())
        throw std::out_of_range("no receipt " + id);
    return receipts_[found->second];
}

// The receipts the array and the appended lines make, and what the lines leave open.
template <typename Traits> struct MoveJournal<Traits>::Replayed {
    std::vector<Receipt> receipts;
    std::unordered_map<std::string, std::size_t> positions;
    std::unordered_map<std::string, std::size_t> openRuns; // receipt → items of its plan
    // The last intent of each receipt; a later intent of the same run (another name for the same
    // file) takes its place.
    std::unordered_map<std::string, Intended> openMoves;
    // Each entry about to move back; an earlier Tamrel could leave a second one open after a
    // "restored" line that a full disk refused.
    std::set<std::pair<std::string, std::size_t>> openRestores;
};

template <typename Traits>
typename MoveJournal<Traits>::Replayed
MoveJournal<Traits>::replay(const std::string& path, const JournalFile::Contents& contents) {
    using namespace move_journal;
    using namespace json_fields;
    Replayed replayed;
    try {
        replayed.receipts = decodeReceipts<Receipt>(contents.records);
        for (std::size_t position = 0; position < replayed.receipts.size(); ++position)
            replayed.positions[replayed.receipts[position].id] = position;
        for (const Json& change : contents.changes) {
            const auto [kind, value] = changeKind(change);
            if (kind == kBegin) {
                Receipt begun = required(*value, kReceipt).get<Receipt>();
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
            Receipt& changed = replayed.receipts[position->second];
            if (kind == kMoving) {
                const Json* trashInfo = optional(*value, kTrashInfo);
                replayed.openMoves.insert_or_assign(
                    id, Intended{Traits::decodeIntent(*value),
                                 trashInfo ? std::optional(text(*trashInfo, kTrashInfo))
                                           : std::nullopt});
            } else if (kind == kMoved) {
                Traits::addEntry(changed, required(*value, kEntry).get<Entry>());
                replayed.openMoves.erase(id);
                if (const auto run = replayed.openRuns.find(id);
                    run != replayed.openRuns.end() && changed.entries.size() >= run->second)
                    replayed.openRuns.erase(run);
            } else if (kind == kStopped) {
                // A move still open is settled from where its file is: its "moved" line may be the
                // one a full disk refused while this shorter line still fit.
                Traits::applyStop(changed, Traits::decodeStop(*value, changed));
                replayed.openRuns.erase(id);
            } else if (Traits::undoable && (kind == kRestoring || kind == kRestored)) {
                const std::size_t entry = required(*value, kEntry).get<std::size_t>();
                if (entry >= changed.entries.size())
                    throw Json::other_error::create(501, "a change names no entry", &change);
                if (kind == kRestoring) {
                    replayed.openRestores.emplace(id, entry);
                } else {
                    changed.entries[entry].restored = true;
                    replayed.openRestores.erase({id, entry});
                }
            } else if (Traits::undoable && kind == kUndone) {
                // A restore still open is settled from where its file is, as a move is.
                changed.undone = true;
            } else {
                throw Json::other_error::create(501, "an unknown change", &change);
            }
        }
    } catch (const Json::exception& error) {
        throw DamagedFileError(Traits::damaged(path, jsonErrorText(error)));
    }
    return replayed;
}

template <typename Traits>
std::vector<typename Traits::Receipt> MoveJournal<Traits>::read(const std::string& path,
                                                                std::size_t limit) {
    JournalFile file(path);
    std::optional<JournalFile::Contents> contents = file.read(limit);
    if (!contents)
        return {};
    return replay(path, *contents).receipts;
}

template <typename Traits> MoveJournalOpening MoveJournal<Traits>::open(Date now) {
    MoveJournalOpening opening;
    receipts_.clear();
    positions_.clear();
    running_.reset();
    openMove_.reset();
    openRestores_.clear();
    missing_ = Missing::nothing;

    std::optional<JournalFile::Contents> contents;
    try {
        contents = file_.read(limits_.read);
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::file_too_large || !limits_.keepTooLongAside)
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

    // Settles what a process that stopped in the middle left open, from where the files are.
    std::unordered_map<std::string, std::string> lost;
    for (const auto& [id, intended] : replayed.openMoves) {
        const Entry& entry = intended.intent.entry;
        switch (settleInterruptedMove(entry.originalPath, entry.currentPath,
                                      Traits::device(intended.intent),
                                      Traits::inode(intended.intent), intended.trashInfo)) {
        case InterruptedMove::moved:
            receipt(id).entries.push_back(entry);
            break;
        case InterruptedMove::notMoved:
            break;
        case InterruptedMove::missing:
            lost[id] += Traits::lostNote(entry.originalPath);
            break;
        }
        ++opening.settled;
    }
    if constexpr (Traits::undoable) {
        for (const auto& [id, index] : replayed.openRestores) {
            Entry& entry = receipt(id).entries[index];
            if (settleInterruptedMove(entry.currentPath, entry.originalPath, Traits::device(entry),
                                      Traits::inode(entry)) == InterruptedMove::moved)
                entry.restored = true;
            ++opening.settled;
        }
    }
    for (const auto& [id, items] : replayed.openRuns) {
        Receipt& unfinished = receipt(id);
        const auto note = lost.find(id);
        if (unfinished.entries.size() < items || note != lost.end())
            Traits::applyStop(
                unfinished, Traits::unfinished(unfinished.entries.size(),
                                               note == lost.end() ? std::string() : note->second));
        ++opening.settled;
    }
    if constexpr (Traits::undoable) {
        // An Undo whose last move back was not recorded as the end of it.
        for (Receipt& each : receipts_) {
            const bool allBack =
                !each.entries.empty() &&
                std::ranges::all_of(each.entries, [](const Entry& e) { return e.restored; });
            if (allBack && !each.undone) {
                each.undone = true;
                ++opening.settled;
            }
        }
    }

    if (opening.settled > 0 || contents->cutShort ||
        contents->changeBytes > std::max(move_journal::kTidyAbove, contents->records.size())) {
        try {
            file_.replace(whole());
        } catch (const std::system_error&) {
            // A full disk: the history is read all the same. The lines on disk settle the same
            // way at the next opening, and the next change writes the journal whole.
            file_.writeWholeNext();
            missing_ = Missing::more;
        }
    }

    if (limits_.archiveAbove && file_.size() > *limits_.archiveAbove)
        opening.archivedAs = archive(now, limits_.keptAfterArchive);
    return opening;
}

template <typename Traits>
std::optional<std::string> MoveJournal<Traits>::archive(Date now, std::size_t keptBytes) {
    std::optional<std::string> archived = file_.keepDatedCopy(now);
    if (!archived)
        return archived;
    // The newest receipts go on in the journal, so recent actions can still be undone.
    std::size_t kept = 0;
    std::size_t first = receipts_.size();
    while (first > 0) {
        const std::size_t bytes = Json(receipts_[first - 1]).dump().size() + 1;
        if (kept + bytes > keptBytes)
            break;
        kept += bytes;
        --first;
    }
    receipts_.erase(receipts_.begin(), receipts_.begin() + static_cast<std::ptrdiff_t>(first));
    index();
    running_.reset();
    openMove_.reset();
    openRestores_.clear();
    file_.replace(whole());
    missing_ = Missing::nothing;
    return archived;
}

template <typename Traits> std::string MoveJournal<Traits>::whole() const {
    using namespace move_journal;
    const std::string* running = running_ ? &running_->id : nullptr;
    std::string text = encodeReceipts(receipts_, running);
    if (running_)
        if (const Receipt* under = find(running_->id))
            text.append("\n").append(beginChange(*under, running_->items).dump());
    if (openMove_)
        text.append("\n").append(movingChange<Traits>(openMove_->id, openMove_->intended.intent,
                                                      openMove_->intended.trashInfo)
                                     .dump());
    for (const auto& [id, index] : openRestores_)
        text.append("\n").append(restoringChange(id, index).dump());
    if constexpr (requires { Traits::refuseTooLong(); })
        if (limits_.whole && text.size() > *limits_.whole)
            Traits::refuseTooLong();
    return text;
}

template <typename Traits>
void MoveJournal<Traits>::record(std::string change, const std::string* movesOf,
                                 bool afterRefused) {
    try {
        // A run under way keeps room for its stop after each of its lines.
        file_.append(change, [this] { return whole(); },
                     {.keepRoom = running_ ? limits_.stopRoom : 0, .afterRefused = afterRefused});
    } catch (...) {
        if (movesOf && (missing_ == Missing::nothing ||
                        (missing_ == Missing::runMoves && missingRun_ == *movesOf))) {
            missing_ = Missing::runMoves;
            missingRun_ = *movesOf;
        } else {
            missing_ = Missing::more;
        }
        throw;
    }
    // Written whole, unless it followed refused lines: the file holds what memory holds.
    if (!afterRefused)
        missing_ = Missing::nothing;
}

template <typename Traits> void MoveJournal<Traits>::begin(Receipt begun, std::size_t items) {
    std::string change = move_journal::beginChange(begun, items).dump();
    positions_[begun.id] = receipts_.size();
    if (begun.entries.size() < items)
        running_ = Run{begun.id, items};
    receipts_.push_back(std::move(begun));
    record(std::move(change));
}

template <typename Traits>
void MoveJournal<Traits>::moving(const std::string& id, Intent intent,
                                 std::optional<std::string> trashInfo) {
    std::string change = move_journal::movingChange<Traits>(id, intent, trashInfo).dump();
    openMove_ = OpenMove{id, Intended{std::move(intent), std::move(trashInfo)}};
    record(std::move(change), &id);
}

template <typename Traits> void MoveJournal<Traits>::moved(const std::string& id, Entry entry) {
    using namespace move_journal;
    std::string change = Json{{kMoved, Json{{kId, id}, {kEntry, entry}}}}.dump();
    Receipt& changed = receipt(id);
    Traits::addEntry(changed, std::move(entry));
    openMove_.reset();
    if (running_ && running_->id == id && changed.entries.size() >= running_->items)
        running_.reset();
    record(std::move(change), &id);
}

template <typename Traits> void MoveJournal<Traits>::stopped(const std::string& id, Stop stop) {
    using namespace move_journal;
    Json line = Traits::encodeStop(stop);
    line[kId] = id;
    std::string change = Json{{kStopped, std::move(line)}}.dump();
    Traits::applyStop(receipt(id), std::move(stop));
    // The file of an intent still open did not move: the move failed and the run stops.
    openMove_.reset();
    if (running_ && running_->id == id)
        running_.reset();
    const bool followsOnDisk = missing_ == Missing::runMoves && missingRun_ == id;
    try {
        record(change);
    } catch (...) {
        // After refused lines of this run's moves alone, the stop is appended where the journal
        // could not be written whole (a full disk): in the room its last line kept, it says why
        // the run stopped when the journal is next opened.
        if (!followsOnDisk)
            throw;
        record(std::move(change), nullptr, true);
    }
}

template <typename Traits>
void MoveJournal<Traits>::restoring(const std::string& id,
                                    std::size_t index) requires Traits::undoable {
    std::string change = move_journal::restoringChange(id, index).dump();
    openRestores_.emplace(id, index);
    record(std::move(change));
}

template <typename Traits>
void MoveJournal<Traits>::restored(const std::string& id,
                                   std::size_t index) requires Traits::undoable {
    using namespace move_journal;
    std::string change = Json{{kRestored, Json{{kId, id}, {kEntry, index}}}}.dump();
    receipt(id).entries.at(index).restored = true;
    openRestores_.erase({id, index});
    record(std::move(change));
}

template <typename Traits>
void MoveJournal<Traits>::undone(const std::string& id) requires Traits::undoable {
    using namespace move_journal;
    std::string change = Json{{kUndone, Json{{kId, id}}}}.dump();
    receipt(id).undone = true;
    record(std::move(change));
}

template <typename Traits> void MoveJournal<Traits>::amend(const std::string& id, Stop stop) {
    Traits::applyStop(receipt(id), std::move(stop));
    missing_ = Missing::more;
}

template <typename Traits> void MoveJournal<Traits>::abandon(const std::string& id) {
    if (receipts_.empty() || receipts_.back().id != id)
        throw std::out_of_range("no last receipt " + id);
    receipts_.pop_back();
    positions_.erase(id);
    if (running_ && running_->id == id)
        running_.reset();
    if (openMove_ && openMove_->id == id)
        openMove_.reset();
}

template <typename Traits> void MoveJournal<Traits>::replaceAll(std::vector<Receipt> receipts) {
    std::vector<Receipt> previous = std::exchange(receipts_, std::move(receipts));
    const auto running = std::exchange(running_, std::nullopt);
    auto move = std::exchange(openMove_, std::nullopt);
    auto restores = std::exchange(openRestores_, {});
    try {
        const std::string text = whole();
        index();
        file_.replace(text);
        missing_ = Missing::nothing;
    } catch (...) {
        receipts_ = std::move(previous);
        running_ = running;
        openMove_ = std::move(move);
        openRestores_ = std::move(restores);
        index();
        throw;
    }
}

} // namespace tamrel
