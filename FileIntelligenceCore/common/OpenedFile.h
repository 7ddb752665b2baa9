#pragma once

#include "common/UniqueFd.h"

#include <string>
#include <sys/stat.h>
#include <system_error>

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

// Gives the regular file at `path` exactly `mode`, through a descriptor opened without following a
// link, so a link planted there never has its target changed. A link, folder, pipe or device
// throws std::system_error "<path> is not a regular file" and is left as it is; a missing file
// throws the open's error.
void setRegularFileMode(const std::string& path, mode_t mode);

// The error setRegularFileMode and the other careful opens throw for something that is not a
// regular file: "<path> is not a regular file".
std::system_error notRegularFileError(const std::string& path);

} // namespace tamrel
