#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tamrel {

// Called by a mover with the place an item goes to before it moves there (for the Trash, before
// its name there is reserved, with the text of the info file about to be reserved); throws when
// that cannot be recorded, and the item must then stay where it is.
using CleanupMoveIntent = std::function<void(const std::string& destination,
                                             const std::optional<std::string>& trashInfo)>;

// Moves one item to the Trash and returns where it now is, telling `intent` where it goes first.
// Must be thread-safe.
using CleanupMover =
    std::function<std::string(const std::string& path, const CleanupMoveIntent& intent)>;

} // namespace tamrel
