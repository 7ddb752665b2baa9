#pragma once

#include "cleanup/CleanupFileIdentity.h"
#include "common/JsonFwd.h"

#include <string>

namespace tamrel {

// The fingerprint of one file or application bundle at one moment: its identity and the SHA-256
// of its content (for a bundle, the digest of its tree), as 64 lower-case hexadecimal digits.
struct CleanupContentSnapshot {
    CleanupFileIdentity identity;
    std::string sha256;

    bool operator==(const CleanupContentSnapshot&) const = default;
};

// {"identity": {...seven keys...}, "sha256": "..."}; both keys required.
void to_json(Json& json, const CleanupContentSnapshot& snapshot);
void from_json(const Json& json, CleanupContentSnapshot& snapshot);

} // namespace tamrel
