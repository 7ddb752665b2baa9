#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tamrel {

// Where a move that a process began but never recorded (it was killed, or the machine lost
// power) left the file.
enum class InterruptedMove {
    moved,    // at its destination
    notMoved, // still where it was
    missing,  // at neither: moved or removed since by someone else
};

// Looks for the file identified by `device` and `inode` at `destination`, then at `origin`,
// without following links. A file found at both names (a move by link and unlink cut in between)
// has not moved, and its second name is removed, which loses nothing. A Trash that lists an item
// its files folder does not hold (a name reserved for a move that never happened, or an item
// already moved back) has that info file removed, so the Trash shows no ghost. A move recorded
// before its name in the Trash was reserved gives the info file's text as `reservedInfo`: the
// info file of `destination` is then removed only when it says exactly that, since the name may
// never have been reserved and be another program's since.
InterruptedMove settleInterruptedMove(const std::string& origin, const std::string& destination,
                                      std::uint64_t device, std::uint64_t inode,
                                      const std::optional<std::string>& reservedInfo = {});

} // namespace tamrel
