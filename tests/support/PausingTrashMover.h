#pragma once

#include "cleanup/CleanupMover.h"
#include "platform/Trash.h"

#include <functional>
#include <string>
#include <utility>

namespace tamrel::test {

// The desktop's Trash as a cleanup's mover that calls `beforeMove` when the item at `held` has
// its intent recorded and its place in the Trash reserved, before it moves: where a test stops or
// pauses the run.
inline CleanupMover trashMoverHolding(std::string held, std::function<void()> beforeMove) {
    return [held = std::move(held), beforeMove = std::move(beforeMove)](
               const std::string& path, const CleanupMoveIntent& intent) {
        trash::MoveOptions trashing;
        trashing.beforeReserve = [&](const trash::TrashedItem& item, const std::string& info) {
            intent(item.trashedPath, info);
        };
        trashing.beforeMove = [&](const trash::TrashedItem&) {
            if (path == held)
                beforeMove();
        };
        return trash::moveToTrash(path, trashing).trashedPath;
    };
}

} // namespace tamrel::test
