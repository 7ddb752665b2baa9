#include "cleanup/CleanupFileIdentity.h"

#include "cleanup/CleanupJsonFields.h"
#include "cleanup/CleanupScanError.h"

#include <cmath>

namespace tamrel {

Date CleanupFileIdentity::modifiedAt() const {
    return static_cast<double>(modifiedSeconds) +
           static_cast<double>(modifiedNanoseconds) / 1'000'000'000.0;
}

CleanupFileIdentity CleanupFileIdentity::fromStat(const struct stat& info) {
    CleanupFileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::int64_t>(info.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    identity.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return identity;
}

CleanupFileIdentity CleanupFileIdentity::read(const std::string& path) {
    struct stat info {};
    if (path.empty() || path.front() != '/' || ::lstat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode) || info.st_size < 0)
        throw CleanupScanError::unsafeFile(path);
    return fromStat(info);
}

void to_json(Json& json, const CleanupFileIdentity& identity) {
    json = Json{
        {"device", identity.device},
        {"inode", identity.inode},
        {"size", identity.size},
        {"modifiedSeconds", identity.modifiedSeconds},
        {"modifiedNanoseconds", identity.modifiedNanoseconds},
        {"changedSeconds", identity.changedSeconds},
        {"changedNanoseconds", identity.changedNanoseconds},
    };
}

namespace {

// A whole number from 0 to 2^64 - 1 ("12.0" counts as 12); anything else throws.
std::uint64_t unsignedInteger(const Json& object, const char* key) {
    const Json& value = cleanup_json::required(object, key);
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) == number && number >= 0 && number < 18446744073709551616.0)
            return static_cast<std::uint64_t>(number);
    }
    throw Json::type_error::create(302, std::string(key) + " must be a whole number", &value);
}

} // namespace

void from_json(const Json& json, CleanupFileIdentity& identity) {
    CleanupFileIdentity decoded;
    decoded.device = unsignedInteger(json, "device");
    decoded.inode = unsignedInteger(json, "inode");
    decoded.size = cleanup_json::integer(json, "size");
    decoded.modifiedSeconds = cleanup_json::integer(json, "modifiedSeconds");
    decoded.modifiedNanoseconds = cleanup_json::integer(json, "modifiedNanoseconds");
    decoded.changedSeconds = cleanup_json::integer(json, "changedSeconds");
    decoded.changedNanoseconds = cleanup_json::integer(json, "changedNanoseconds");
    identity = decoded;
}

} // namespace tamrel
