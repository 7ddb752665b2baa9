#include "common/OpenedFile.h"

#include "common/SystemError.h"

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

} // namespace tamrel
