/*
 * Checks a file's type and identity only after opening it, so the descriptor handed on belongs to
 * the very file that was checked.
 */
#include "platform/ParserInput.h"

#include "common/OpenedFile.h"
#include "platform/ParserWorker.h"

#include <utility>

namespace tamrel {

UniqueFd openForParserWorker(const std::string& path, const std::optional<FileIdentity>& expected) {
    OpenedFile file = openWithoutFollowing(path);
    if (!file.isRegular())
        throw ParserWorkerError("The item is not a regular file.");
    // Both numbers must match, since inode numbers repeat across devices.
    if (expected && (file.info.st_dev != expected->device || file.info.st_ino != expected->inode))
        throw ParserWorkerError("The file was replaced while it was being indexed.");
    return std::move(file.fd);
}

} // namespace tamrel
