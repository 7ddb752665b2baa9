#pragma once

#include "vault/SecureBuffer.h"
#include "vault/VaultItem.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

// Encrypted item files: N records of a 4-byte big-endian length and a sealed chunk of at most
// 1 MiB, each bound to its item, position, the item's size and chunk count.
namespace tamrel::itemfile {

// Called after each chunk has been processed, with its index.
using ChunkObserver = std::function<void(std::uint64_t index)>;

// Encrypts `size` bytes read from `sourceFd` into `outputFd`, chunk by chunk, testing `stop`
// before each chunk (throws Cancelled). A source that ends early: sourceChanged; read and write
// errors: io. Returns the plaintext's SHA-256 as 64 lower-case hex digits.
std::string encode(int sourceFd, int outputFd, const std::string& id, std::int64_t size,
                   const SecureBuffer& itemKey, std::stop_token stop,
                   const ChunkObserver& observer = {});

// Opens and verifies every chunk of the item file at `itemFd` (positioned at its start), that
// nothing follows the last chunk, and the whole content's digest; any fault: damagedFile. With an
// `outputFd` (else -1) each chunk's plaintext is written to it only after that chunk's tag has
// been verified. Plaintext buffers are wiped on every path. Tests `stop` before each chunk.
void decrypt(int itemFd, const VaultItem& item, const SecureBuffer& itemKey, int outputFd,
             std::stop_token stop, const ChunkObserver& observer = {});

// Whether the file at `itemFd` is a whole item file of the item `id` sealed with `itemKey`: its
// records add up to an item of some size, and its first chunk opens with the key for that size.
// Reads by position (the file's offset is left alone); any fault or failure answers false.
bool isWholeItemOf(int itemFd, const std::string& id, const SecureBuffer& itemKey);

} // namespace tamrel::itemfile
