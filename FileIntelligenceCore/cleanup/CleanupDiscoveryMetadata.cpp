/*
 * Finds when an application was last used by reading the access time of its program. An AppImage
 * file is its own program; for a folder, the application descriptor names the executable. Whatever
 * cannot be learned leaves the field empty and raises no error.
 */
#include "cleanup/CleanupDiscoveryMetadata.h"

#include "cleanup/CleanupApplicationBundle.h"
#include "cleanup/CleanupPolicy.h"
#include "common/Paths.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace tamrel {

namespace {

constexpr std::array<std::string_view, 11> kImageExtensions = {
    "png", "jpg", "jpeg", "heic", "heif", "tif", "tiff", "gif", "bmp", "webp", "avif",
};

// The access time of `program`, when its file system records access times.
std::optional<Date> lastAccess(const std::string& program) {
    struct statvfs volume {};
    // Under noatime the stored time is not kept up to date, so a program in daily use could look
    // long unused; no answer is given instead.
    if (::statvfs(program.c_str(), &volume) != 0 || (volume.f_flag & ST_NOATIME) != 0)
        return std::nullopt;
    struct stat info {};
    if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // For example, 1700000000 s and 500000000 ns give 1700000000.5.
    const Date accessed = static_cast<double>(info.st_atim.tv_sec) +
                          static_cast<double>(info.st_atim.tv_nsec) / 1'000'000'000.0;
    if (!(accessed > 0))
        return std::nullopt;
    return accessed;
}

} // namespace

bool CleanupDiscoveryMetadata::isImageExtension(std::string_view lowercasedExtension) {
    return std::find(kImageExtensions.begin(), kImageExtensions.end(), lowercasedExtension) !=
           kImageExtensions.end();
}

CleanupDiscoveryMetadata CleanupDiscoveryMetadata::read(const std::string& path) {
    CleanupDiscoveryMetadata facts;
    const std::string name = paths::lastComponent(path);
    // Images can't be applications, so they return with the defaults before any file system call.
    if (isImageExtension(CleanupPolicy::lowercasedExtension(name)))
        return facts;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return facts;
    if (S_ISREG(info.st_mode) && CleanupApplicationBundle::isAppImageName(name)) {
        facts.lastUsedAt = lastAccess(path);
    } else if (S_ISDIR(info.st_mode)) {
        // The program's time is used, not the folder's, because merely listing a folder can update
        // its access time.
        if (auto descriptor = CleanupApplicationBundle::applicationDescriptor(path))
            facts.lastUsedAt = lastAccess(descriptor->executable);
    }
    return facts;
}

} // namespace tamrel
