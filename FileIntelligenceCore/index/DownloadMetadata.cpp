#include "index/DownloadMetadata.h"

#include "common/Unicode.h"
#include "index/DownloadOrigin.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileTimes.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace tamrel {

namespace {

// One where-from entry, or nothing when the attribute is absent, empty, too
// large or not UTF-8.
std::optional<std::string> entry(const std::string& path, const char* name) {
    auto value = xattr::read(path, name);
    if (!value || value->empty() || value->size() > kMaxWhereFromAttributeSize)
        return std::nullopt;
    // Some writers store a terminating NUL with the text.
    if (value->back() == '\0')
        value->pop_back();
    if (value->empty() || value->find('\0') != std::string::npos || !unicode::isValidUtf8(*value))
        return std::nullopt;
    return value;
}

} // namespace

std::vector<std::string> DownloadMetadata::whereFroms(const std::string& path) {
    std::vector<std::string> entries;
    // Most files carry no attribute at all, which one listing tells for both names.
    const std::vector<std::string> present = xattr::list(path);
    for (const char* name : {xattr::kOriginUrl, xattr::kReferrerUrl})
        if (std::find(present.begin(), present.end(), name) != present.end())
            if (auto value = entry(path, name))
                entries.push_back(std::move(*value));
    return entries;
}

DownloadMetadata DownloadMetadata::read(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return {};
    return read(path, info);
}

DownloadMetadata DownloadMetadata::read(const std::string& path, const struct stat& info) {
    DownloadMetadata metadata;
    if (S_ISLNK(info.st_mode))
        return metadata;
    metadata.sourceURL = DownloadOrigin::preferredURL(whereFroms(path));
    if (metadata.sourceURL)
        metadata.downloadedAt = birthTime(path);
    return metadata;
}

} // namespace tamrel
