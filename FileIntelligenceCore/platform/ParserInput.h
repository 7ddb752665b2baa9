#pragma once

#include "common/UniqueFd.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace tamrel {

// The device and inode a walk saw for a file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// Opens the file the parser worker is to read: a link is not followed, a pipe or device does not
// block the open, and anything but a regular file (and, given `expected`, the one the walk saw) is
// refused before the worker could wait on it. The worker gets this descriptor, never the path.
// Throws std::system_error when the open fails and ParserWorkerError when the file is refused.
UniqueFd openForParserWorker(const std::string& path,
                             const std::optional<FileIdentity>& expected = std::nullopt);

} // namespace tamrel
