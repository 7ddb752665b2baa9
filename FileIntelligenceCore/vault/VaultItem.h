#pragma once

#include "common/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tamrel {

// One file stored in the vault.
struct VaultItem {
    std::string id;                        // UUID, 36 upper-case characters
    std::string name;                      // the file's name when it was imported
    std::int64_t size = 0;                 // plaintext length in bytes
    Date importedAt = 0;                   // time of the import
    std::string sha256;                    // digest of the plaintext, 64 lower-case hex digits
    std::optional<std::string> quarantine; // the saved origin attribute, written back on export

    bool operator==(const VaultItem&) const = default;
};

// Whether a vault exists in the store's directory and whether its key is in memory.
enum class VaultStatus { notCreated, locked, unlocked };

} // namespace tamrel
