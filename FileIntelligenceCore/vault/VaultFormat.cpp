/*
 * Turns vault data into the text and names kept on disk and back again. Text read from disk passes
 * a nesting count, then the JSON parser, then field readers that check type and range, and a value
 * those checks refuse ends in invalidFormat. The encoders check no limits: they rely on items that
 * were decoded here or checked by the caller. Authenticated data and chunk arithmetic depend only
 * on their arguments, so sealing and opening agree as long as both pass the same id, size and
 * index.
 */
#include "vault/VaultFormat.h"

#include "common/Json.h"
#include "common/Unicode.h"
#include "vault/VaultCrypto.h"
#include "vault/VaultError.h"

#include <algorithm>
#include <unordered_set>

namespace tamrel::vaultformat {
namespace {

[[noreturn]] void invalidFormat() {
    throw VaultError(VaultError::Kind::invalidFormat);
}

// The deepest nesting of objects and arrays in a JSON text, counted outside strings; stops counting
// once `limit` is exceeded. Malformed text is left for the parser to refuse.
int nestingDepth(std::string_view text, int limit) {
    // For {"a":"[[","b":[1]} the result is 2: the brackets inside the string are skipped and the
    // real array sits one level below the object.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            // Returning at limit + 1 is enough for the caller, which only compares the result with
            // the limit.
            if (deepest > limit)
                return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// Parses JSON whose containers nest at most `maximumDepth` levels. The nesting is measured before
// parsing, so a crafted file of deeply nested brackets is refused before it costs memory.
// Any failure: invalidFormat.
Json parseLimited(std::string_view text, int maximumDepth) {
    if (nestingDepth(text, maximumDepth) > maximumDepth)
        invalidFormat();
    try {
        return Json::parse(text);
    } catch (const Json::exception&) {
        invalidFormat();
    }
}

// The reference points into `object`, which must outlive it. A key holding null counts as present;
// the typed readers refuse it.
const Json& field(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end())
        invalidFormat();
    return *found;
}

std::string stringField(const Json& object, const char* key) {
    const Json& value = field(object, key);
    if (!value.is_string())
        invalidFormat();
    return value.get<std::string>();
}

std::string base64Field(const Json& object, const char* key) {
    auto decoded = base64Decode(stringField(object, key));
    if (!decoded)
        invalidFormat();
    return std::move(*decoded);
}

// An integer field as a signed 64-bit value; floats and out-of-range numbers are refused.
std::int64_t integerField(const Json& object, const char* key) {
    const Json& value = field(object, key);
    // Unsigned values come first because is_number_integer() is true for them too, and reading
    // 2^63 straight into a signed type would turn it negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(INT64_MAX))
            invalidFormat();
        return static_cast<std::int64_t>(number);
    }
    if (!value.is_number_integer())
        invalidFormat();
    return value.get<std::int64_t>();
}

// Upper-case digits are refused rather than folded, so a digest has a single spelling and can be
// compared as plain text.
bool isLowerHexDigest(std::string_view text) {
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

VaultItem decodeItem(const Json& object) {
    if (!object.is_object())
        invalidFormat();
    VaultItem item;
    auto id = canonicalUuid(stringField(object, "id"));
    if (!id)
        invalidFormat();
    item.id = std::move(*id);
    item.name = stringField(object, "name");
    if (!validFilename(item.name))
        invalidFormat();
    // The range check keeps negative sizes away from the chunk arithmetic, which converts sizes to
    // unsigned.
    item.size = integerField(object, "size");
    if (item.size < 0 || item.size > kMaximumItemSize)
        invalidFormat();
    const Json& imported = field(object, "importedAt");
    if (!imported.is_number())
        invalidFormat();
    item.importedAt = dateFromReferenceJson(imported);
    item.sha256 = stringField(object, "sha256");
    if (!isLowerHexDigest(item.sha256))
        invalidFormat();
    // A missing key and an explicit null both mean "no attribute". The limit below counts decoded
    // bytes, not base64 characters.
    const auto quarantine = object.find("quarantine");
    if (quarantine != object.end() && !quarantine->is_null()) {
        item.quarantine = base64Field(object, "quarantine");
        if (item.quarantine->size() > kMaximumQuarantineSize)
            invalidFormat();
    }
    return item;
}

} // namespace

// Ending in the salt ties a sealed manifest to its vault: opened beside another salt, it fails
// authentication.
std::string manifestAad(std::string_view salt) {
    std::string aad(kManifestLabel);
    aad.append(salt);
    return aad;
}

// For 2,500,000 bytes and index 2, the text after the id is "/2500000/3/2". A chunk moved to
// another position or another item, or left in an item of changed length, no longer matches its
// authenticated data.
std::string chunkAad(std::string_view id, std::int64_t size, std::uint64_t index) {
    std::string aad(kChunkLabel);
    aad.append(id);
    aad += '/';
    aad += std::to_string(size);
    aad += '/';
    aad += std::to_string(chunkCount(size));
    aad += '/';
    aad += std::to_string(index);
    return aad;
}

// Rounds up: 1,048,576 bytes give 1 chunk and 1,048,577 give 2. An empty item still has one chunk,
// of 0 plaintext bytes, so there is something to authenticate.
std::uint64_t chunkCount(std::int64_t size) {
    if (size <= 0)
        return 1;
    return (static_cast<std::uint64_t>(size) + kChunkSize - 1) / kChunkSize;
}

// For 2,500,000 bytes, chunks 0 and 1 are full, chunk 2 holds the remaining 402,848 bytes, and
// index 3 gives 0.
std::size_t chunkPlainSize(std::int64_t size, std::uint64_t index) {
    const std::uint64_t offset = index * kChunkSize;
    if (size <= 0 || offset >= static_cast<std::uint64_t>(size))
        return 0;
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(size) - offset, kChunkSize));
}

// The length counts bytes, not characters: 100 characters of three bytes each make 300 and are
// refused.
bool validFilename(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name.size() <= kMaximumNameBytes && unicode::isValidUtf8(name);
}

// Only the file name uses the lower-case id; the manifest and the chunk data keep it in upper
// case.
std::string itemFileName(std::string_view id) {
    return unicode::lowercased(id) + kItemSuffix;
}

std::string encodeEnvelope(const Envelope& envelope) {
    const Json json = {
        {"version", envelope.version},
        {"iterations", envelope.iterations},
        {"salt", base64Encode(envelope.salt)},
        {"sealedManifest", base64Encode(envelope.sealedManifest)},
    };
    return json.dump();
}

Envelope decodeEnvelope(std::string_view text, std::uint32_t expectedIterations) {
    // The envelope is one flat object: no value in it nests.
    const Json json = parseLimited(text, 1);
    if (!json.is_object())
        invalidFormat();
    Envelope envelope;
    if (integerField(json, "version") != kVersion)
        invalidFormat();
    // The count must equal the caller's, so the file cannot choose how much work key derivation
    // does.
    if (integerField(json, "iterations") != static_cast<std::int64_t>(expectedIterations))
        invalidFormat();
    envelope.iterations = expectedIterations;
    envelope.salt = base64Field(json, "salt");
    envelope.sealedManifest = base64Field(json, "sealedManifest");
    // The minimum length also protects VaultStore::openManifest, which subtracts the overhead from
    // this size to get the plaintext length.
    if (envelope.salt.size() != kSaltSize ||
        envelope.sealedManifest.size() < vaultcrypto::kSealOverhead)
        invalidFormat();
    return envelope;
}

std::string encodeManifest(const std::vector<VaultItem>& items) {
    Json list = Json::array();
    for (const VaultItem& item : items) {
        Json object = {
            {"id", item.id},         {"name", item.name},
            {"size", item.size},     {"importedAt", dateToReferenceJson(item.importedAt)},
            {"sha256", item.sha256},
        };
        if (item.quarantine)
            object["quarantine"] = base64Encode(*item.quarantine);
        list.push_back(std::move(object));
    }
    return Json{{"items", std::move(list)}}.dump();
}

std::vector<VaultItem> decodeManifest(std::string_view text) {
    // {"items": [ {item}, ... ]}: three levels of containers.
    const Json json = parseLimited(text, 3);
    if (!json.is_object())
        invalidFormat();
    const Json& list = field(json, "items");
    // The count is checked before reserve(), so an oversized list is refused before memory is set
    // aside for its items.
    if (!list.is_array() || list.size() > kMaximumItems)
        invalidFormat();
    std::vector<VaultItem> items;
    items.reserve(list.size());
    std::unordered_set<std::string> ids;
    for (const Json& object : list) {
        items.push_back(decodeItem(object));
        // Ids are compared in canonical form, so two entries whose ids differ only in letter case
        // count as duplicates.
        if (!ids.insert(items.back().id).second)
            invalidFormat();
    }
    return items;
}

} // namespace tamrel::vaultformat
