#pragma once

#include "vault/VaultItem.h"

#include <string>

namespace tamrel {

// The original file behind a vault import, handed over when the user reviews originals for the
// Trash.
struct VaultImportedOriginal {
    std::string sourcePath; // where the original that was encrypted lies
    VaultItem item;

    bool operator==(const VaultImportedOriginal&) const = default;
};

} // namespace tamrel
