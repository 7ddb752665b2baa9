#pragma once

#include "vault/VaultItem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The vault's on-disk format, version 1: constants, authenticated data, names, and the JSON of the
// envelope and of the sealed manifest. Decoding failures are VaultError::invalidFormat.
namespace tamrel::vaultformat {

inline constexpr int kVersion = 1;
inline constexpr std::uint32_t kIterations = 600'000;
inline constexpr std::size_t kSaltSize = 32;
inline constexpr std::size_t kChunkSize = 1'048'576;
inline constexpr std::size_t kMaximumManifestFileSize = 33'554'432;
inline constexpr std::size_t kMaximumItems = 100'000;
inline constexpr std::int64_t kMaximumItemSize = std::int64_t{1} << 44;
inline constexpr std::size_t kMaximumQuarantineSize = 16'384;
inline constexpr std::size_t kMaximumNameBytes = 255;

inline constexpr const char* kManifestName = "manifest.tamrel-vault";
inline constexpr const char* kLockName = ".vault-lock";
inline constexpr const char* kItemSuffix = ".tvault";
inline constexpr const char* kImportPrefix = ".import-";
inline constexpr const char* kMetadataPrefix = ".metadata-";
inline constexpr const char* kRestorePrefix = ".tamrel-restore-";

// Every vault of format version 1 depends on these three labels: they never change.
inline constexpr std::string_view kItemKeyInfo = "tamrel-vault-v1/itemkey";
inline constexpr std::string_view kChunkLabel = "tamrel-vault-v1/chunk";
inline constexpr std::string_view kManifestLabel = "tamrel-vault-v1/manifest/bound-to-vault-salt/";
static_assert(kItemKeyInfo.size() == 23);
static_assert(kChunkLabel.size() == 21);
static_assert(kManifestLabel.size() == 45);

// The manifest label followed by the raw salt bytes.
std::string manifestAad(std::string_view salt);

// The chunk label, the upper-case id, "/", size, "/", chunk count, "/", index, in decimal.
std::string chunkAad(std::string_view id, std::int64_t size, std::uint64_t index);

// max(ceil(size / chunk size), 1).
std::uint64_t chunkCount(std::int64_t size);

// Plaintext bytes held by chunk `index` of an item of `size` bytes.
std::size_t chunkPlainSize(std::int64_t size, std::uint64_t index);

// Acceptable as an item or export name: not empty, not "." or "..", no "/" or NUL, valid UTF-8,
// at most 255 bytes.
bool validFilename(std::string_view name);

// The item file of an item: its lower-case id followed by ".tvault".
std::string itemFileName(std::string_view id);

// The manifest file's single JSON object. `salt` and `sealedManifest` hold raw bytes.
struct Envelope {
    int version = kVersion;
    std::uint32_t iterations = kIterations;
    std::string salt;
    std::string sealedManifest;
};

std::string encodeEnvelope(const Envelope& envelope);

// Parses and checks an envelope: version 1, the expected round count, a 32-byte salt and a sealed
// manifest of at least 28 bytes.
Envelope decodeEnvelope(std::string_view text, std::uint32_t expectedIterations);

// The sealed manifest's plaintext: {"items": [...]}.
std::string encodeManifest(const std::vector<VaultItem>& items);

// Parses and checks the item list: at most 100,000 items, distinct ids, valid names, sizes within
// 0 to 2^44, quarantine values of at most 16,384 bytes, 64 lower-case hex digit digests.
std::vector<VaultItem> decodeManifest(std::string_view text);

} // namespace tamrel::vaultformat
