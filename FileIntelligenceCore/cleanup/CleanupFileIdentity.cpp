/*
 * Turns a stat record into a comparable identity and carries that identity through JSON. Reading
 * by path accepts regular files only, while fromStat takes any record, so callers with another
 * file type must do their own checks. Decoding restores the same seven integers, so a stored
 * identity can be compared exactly with a fresh one.
 */
#include "cleanup/CleanupFileIdentity.h"

#include "cleanup/CleanupScanError.h"
#include "common/JsonFields.h"

namespace tamrel {

Date CleanupFileIdentity::modifiedAt() const {
    // Doubles near 1.7 billion are about 0.24 microseconds apart, so the nanoseconds get rounded.
    // Use the integer fields, not this value, to detect a change.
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
    // The change time is set by the system, so it reveals an edit even when the modification time
    // was set back afterwards.
    identity.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return identity;
}

CleanupFileIdentity CleanupFileIdentity::read(const std::string& path) {
    struct stat info {};
    // The order matters: front() needs a non-empty path, and the record may be read only after
    // lstat succeeded.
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

void from_json(const Json& json, CleanupFileIdentity& identity) {
    // Decoding into a local first leaves the caller's identity untouched when a field is missing
    // or malformed.
    CleanupFileIdentity decoded;
    decoded.device = json_fields::requiredWholeUnsigned(json, "device");
    decoded.inode = json_fields::requiredWholeUnsigned(json, "inode");
    decoded.size = json_fields::requiredWholeNumber(json, "size");
    decoded.modifiedSeconds = json_fields::requiredWholeNumber(json, "modifiedSeconds");
    decoded.modifiedNanoseconds = json_fields::requiredWholeNumber(json, "modifiedNanoseconds");
    decoded.changedSeconds = json_fields::requiredWholeNumber(json, "changedSeconds");
    decoded.changedNanoseconds = json_fields::requiredWholeNumber(json, "changedNanoseconds");
    identity = decoded;
}

} // namespace tamrel
