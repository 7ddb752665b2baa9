#pragma once

#include "common/Date.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// The user's Trash, as file managers on Linux share it (the freedesktop.org Trash layout): a trash
// folder holds `files/` with the trashed items and `info/` with one `<name>.trashinfo` per item
// saying where it came from and when. Items are only ever moved, never copied or deleted.
namespace tamrel::trash {

// Where one item went.
struct TrashedItem {
    std::string originalPath; // where the item was
    std::string trashedPath;  // <trash>/files/<name>
    std::string infoPath;     // <trash>/info/<name>.trashinfo

    bool operator==(const TrashedItem&) const = default;
};

// No Trash folder can take items from the device that holds a path. Nothing was moved.
class TrashUnavailable : public std::runtime_error {
public:
    explicit TrashUnavailable(const std::string& path);
};

struct MoveOptions {
    // The DeletionDate written into the info file (local time); now when absent.
    std::optional<Date> deletionDate;
    // Called with the item's place and the exact text of the info file about to be reserved for
    // it, before the reservation, so the caller can record both first: a process killed at any
    // later point then leaves a record that names the info file and what it says. When it throws,
    // nothing is reserved and the item stays where it is. Called again for the next name when
    // another program takes this one first.
    std::function<void(const TrashedItem&, const std::string& info)> beforeReserve;
    // Called after the info file is reserved and just before the move (tests inject races here).
    std::function<void(const TrashedItem&)> beforeMove;
};

// The trash folder that receives items from `path`'s mount: $XDG_DATA_HOME/Trash when it lies on
// the same mount, else $topdir/.Trash/$uid (when $topdir/.Trash is a sticky folder and not a link)
// or $topdir/.Trash-$uid, created when missing. Throws TrashUnavailable when none can be used.
std::string trashDirectoryFor(const std::string& path);

// The trash folder of a mount whose top folder is `topdir`: $topdir/.Trash/$uid or
// $topdir/.Trash-$uid, created (0700) when missing; nothing when neither can be used.
std::optional<std::string> topDirectoryTrash(const std::string& topdir);

// Moves `path` (any item, not followed when it is a link) into the Trash of its mount. The name in
// the Trash is decided first: the first name free in both files/ and info/ is handed to
// `beforeReserve`, then info/<name>.trashinfo (Path percent-encoded, DeletionDate local time) is
// reserved whole, never replacing a file: written unnamed and then linked to its name where the
// file system allows, else created exclusively and written. Then the item moves with a rename that
// never replaces. On any failure the info file is removed again and the error is thrown
// (std::system_error from the file system, TrashUnavailable); the item is then where it was.
// On success the returned item always says where it went.
TrashedItem moveToTrash(const std::string& path, const MoveOptions& options = {});

// Moves a trashed item back to `originalPath` with a rename that never replaces (throws
// std::system_error, EEXIST when something is there), then removes its info file when the item
// lay in a trash's files/ folder.
void restoreFromTrash(const std::string& trashedPath, const std::string& originalPath);

// Removes the info file of `trashedPath` when that lies in a trash's files/ folder and nothing is
// there: a name reserved for a move that never happened, or an item moved back. Anything else is
// left alone.
void forgetInfoWithoutItem(const std::string& trashedPath);

// Removes the info file of `trashedPath` when that lies in a trash's files/ folder, nothing is
// there, and the info file says exactly `info`: the reservation `beforeReserve` was told of, for
// a move that never happened. An info file another program reserved under that name (another
// item, another moment) or is still writing says something else and is left alone, as is
// anything else.
void forgetReservation(const std::string& trashedPath, const std::string& info);

// Percent-encodes a path for an info file's Path key: every byte except A-Z a-z 0-9 - _ . ~ and /
// becomes %XX.
std::string encodeInfoPath(std::string_view path);

} // namespace tamrel::trash
