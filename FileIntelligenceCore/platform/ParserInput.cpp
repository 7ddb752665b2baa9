#include "platform/ParserInput.h"

#include "common/SystemError.h"
#include "platform/ParserWorker.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tamrel {

UniqueFd openForParserWorker(const std::string& path, const std::optional<FileIdentity>& expected) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        throwErrno(path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throwErrno(path);
    if (!S_ISREG(info.st_mode))
        throw ParserWorkerError("The item is not a regular file.");
    if (expected && (info.st_dev != expected->device || info.st_ino != expected->inode))
        throw ParserWorkerError("The file was replaced while it was being indexed.");
    return fd;
}

} // namespace tamrel
