#include "platform/NoReplaceRename.h"

#include "common/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tamrel {

void renameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
    if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        throwSystemError(from, error);
    // The file system does not know the flag: a hard link also refuses an existing name.
    if (::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0)
        throwErrno(from);
    if (::unlinkat(fromDir, from.c_str(), 0) != 0) {
        int unlinkError = errno;
        ::unlinkat(toDir, to.c_str(), 0);
        throwSystemError(from, unlinkError);
    }
}

void renameNoReplace(const std::string& from, const std::string& to) {
    renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

} // namespace tamrel
