/*
 * Opens files without following a final link and changes modes through the open descriptor. Each
 * check and change after the open acts on that descriptor, so renaming the path meanwhile cannot
 * redirect it.
 */
#include "common/OpenedFile.h"

#include "common/SystemError.h"

#include <cerrno>
#include <fcntl.h>

namespace tamrel {

OpenedFile openWithoutFollowing(const std::string& path) {
    OpenedFile file;
    file.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.fd)
        throwErrno(path);
    if (::fstat(file.fd.get(), &file.info) != 0)
        throwErrno(path);
    return file;
}

std::system_error notRegularFileError(const std::string& path) {
    return std::system_error(std::make_error_code(std::errc::invalid_argument),
                             path + " is not a regular file");
}

void setRegularFileMode(const std::string& path, mode_t mode) {
    OpenedFile file;
    file.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // O_NOFOLLOW reports a final link as ELOOP, which is translated into the same error as other
    // non-regular files.
    if (!file.fd && errno == ELOOP)
        throw notRegularFileError(path);
    if (!file.fd)
        throwErrno(path);
    if (::fstat(file.fd.get(), &file.info) != 0)
        throwErrno(path);
    if (!file.isRegular())
        throw notRegularFileError(path);
    // st_mode also holds the file type, so 0100644 is masked to 0644 before comparing. An equal
    // mode skips fchmod().
    if ((file.info.st_mode & 07777) != mode && ::fchmod(file.fd.get(), mode) != 0)
        throwErrno(path);
}

} // namespace tamrel
