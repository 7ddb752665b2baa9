/*
 * Settles a half-finished move by checking which path still holds the file with the recorded
 * device and inode, then drops Trash info files left without an item.
 */
#include "platform/InterruptedMove.h"

#include "platform/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {

namespace {

// A failed lstat, whatever its cause, counts as the file not being there.
bool holdsFile(const std::string& path, std::uint64_t device, std::uint64_t inode) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == device &&
           static_cast<std::uint64_t>(info.st_ino) == inode;
}

} // namespace

InterruptedMove settleInterruptedMove(const std::string& origin, const std::string& destination,
                                      std::uint64_t device, std::uint64_t inode,
                                      const std::optional<std::string>& reservedInfo) {
    const bool atDestination = holdsFile(destination, device, inode);
    const bool atOrigin = holdsFile(origin, device, inode);
    InterruptedMove outcome = InterruptedMove::missing;
    // The origin decides first, so the destination is unlinked only when both names were seen to
    // hold this same inode.
    if (atOrigin) {
        if (atDestination)
            ::unlink(destination.c_str());
        outcome = InterruptedMove::notMoved;
    } else if (atDestination) {
        outcome = InterruptedMove::moved;
    }
    // This comes after the unlink, so that a second name just removed no longer counts as a Trash
    // item.
    trash::forgetInfoWithoutItem(origin);
    if (reservedInfo)
        trash::forgetReservation(destination, *reservedInfo);
    else
        trash::forgetInfoWithoutItem(destination);
    return outcome;
}

} // namespace tamrel
