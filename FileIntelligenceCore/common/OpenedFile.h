#pragma once

#include "common/UniqueFd.h"

#include <string>
#include <sys/stat.h>

namespace tamrel {

// A file opened for reading that neither followed a final symbolic link nor blocked on a pipe or
// a device, with its status as it was right after the open.
struct OpenedFile {
    UniqueFd fd;
    struct stat info {};

    bool isRegular() const { return S_ISREG(info.st_mode); }
};

// Opens `path` that way; throws the system error of a failed open or fstat.
OpenedFile openWithoutFollowing(const std::string& path);

} // namespace tamrel
