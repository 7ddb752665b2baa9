#pragma once

#include <functional>
#include <string>

namespace tamrel {

// Called by a mover with the place an item goes to, just before it moves there; throws when that
// cannot be recorded, and the item must then stay where it is.
using CleanupMoveIntent = std::function<void(const std::string& destination)>;

// Moves one item to the Trash and returns where it now is, telling `intent` where it goes first.
// Must be thread-safe.
using CleanupMover =
    std::function<std::string(const std::string& path, const CleanupMoveIntent& intent)>;

} // namespace tamrel
