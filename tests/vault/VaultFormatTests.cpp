/*
 * Pins the vault format down to its exact strings and limits: how a file divides into chunks, what
 * text a tag covers besides the data, which file names are allowed, and the two JSON documents,
 * envelope and manifest. Each document goes through its encoder and decoder and must come back the
 * same. Then a table of bad texts, many of them a good document with one change, must give
 * invalidFormat.
 */
#include "VaultTestSupport.h"
#include "common/Json.h"
#include "vault/VaultError.h"
#include "vault/VaultFormat.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

namespace format = vaultformat;
using Kind = VaultError::Kind;
using test::vaultErrorOf;

// The count is the size divided by 1,048,576 and rounded up, but at least one, so an empty file
// still has a chunk and with it a tag. 3 * 1,048,576 + 5 bytes make four chunks, the last at index
// 3 with 5 bytes. An exact multiple ends in a full chunk, not in an extra empty one.
TEST(VaultFormat, ChunkLayout) {
    struct Case {
        std::int64_t size;
        std::uint64_t count;
        std::size_t lastChunk;
    };
    const Case table[] = {
        {0, 1, 0},
        {1, 1, 1},
        {1'048'575, 1, 1'048'575},
        {1'048'576, 1, 1'048'576},
        {1'048'577, 2, 1},
        {3 * 1'048'576 + 5, 4, 5},
        {std::int64_t{1} << 44, std::uint64_t{1} << 24, 1'048'576},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(format::chunkCount(c.size), c.count);
        EXPECT_EQ(format::chunkPlainSize(c.size, c.count - 1), c.lastChunk);
        // With one chunk, index 0 is also the last, which was checked just above.
        if (c.count > 1) {
            EXPECT_EQ(format::chunkPlainSize(c.size, 0), 1'048'576u);
        }
    }
}

TEST(VaultFormat, AuthenticatedData) {
    // After the label come the id, the file size, the chunk count and the index: 1,048,577 bytes
    // make 2 chunks, so the last has index 1. A chunk moved to another position or item therefore
    // fails its tag.
    EXPECT_EQ(format::chunkAad("0F8FAD5B-D9CB-469F-A165-70867728950E", 1'048'577, 1),
              "tamrel-vault-v1/chunk0F8FAD5B-D9CB-469F-A165-70867728950E/1048577/2/1");
    const std::string salt(32, '\x01');
    // The salt goes in as raw bytes, which ties a manifest to the vault whose salt it was sealed
    // with.
    EXPECT_EQ(format::manifestAad(salt), "tamrel-vault-v1/manifest/bound-to-vault-salt/" + salt);
    EXPECT_EQ(format::itemFileName("0F8FAD5B-D9CB-469F-A165-70867728950E"),
              "0f8fad5b-d9cb-469f-a165-70867728950e.tvault");
}

TEST(VaultFormat, FilenameRule) {
    // The limit counts bytes and not characters: é takes two, so 127 + 2 + 126 = 255 just fits.
    // The name with a zero byte is given its length, as the bare literal would end after the a.
    const std::pair<std::string, bool> table[] = {
        {"report.pdf", true},
        {".hidden", true},
        {"Grüße ✓.txt", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {std::string(127, 'a') + "é" + std::string(126, 'a'), true},  // 255 bytes
        {std::string(127, 'a') + "é" + std::string(127, 'a'), false}, // 256 bytes
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {"bad\xff\xfename", false}, // not UTF-8
        {"half\xc3", false},        // truncated sequence
    };
    for (const auto& [name, valid] : table)
        EXPECT_EQ(format::validFilename(name), valid) << name;
}

// Starts from fields that decode, and replaces or adds top-level keys, so a refusal comes from the
// change alone. 28 sealed bytes are the least allowed: a nonce and a tag around nothing.
std::string envelopeText(const Json& overrides) {
    Json json = {
        {"version", 1},
        {"iterations", 600000},
        {"salt", base64Encode(std::string(32, 's'))},
        {"sealedManifest", base64Encode(std::string(28, 'm'))},
    };
    json.update(overrides);
    return json.dump();
}

TEST(VaultFormat, EnvelopeRoundTrip) {
    // Only these two fields are set, so the encoded text must bring a version and round count that
    // the decoder accepts without help from the caller.
    format::Envelope envelope;
    envelope.salt = std::string(32, '\x7f');
    envelope.sealedManifest = std::string(40, '\0');
    const auto decoded = format::decodeEnvelope(format::encodeEnvelope(envelope), 600000);
    EXPECT_EQ(decoded.salt, envelope.salt);
    EXPECT_EQ(decoded.sealedManifest, envelope.sealedManifest);
    EXPECT_NO_THROW(format::decodeEnvelope(envelopeText(Json::object()), 600000));
}

TEST(VaultFormat, EnvelopeRefusals) {
    // 1.0 is refused although it equals 1, because the version must be written as an integer. The
    // long runs of brackets must end in an ordinary error, not in recursion as deep as the text.
    const std::string table[] = {
        envelopeText({{"version", 2}}),
        envelopeText({{"version", 1.0}}),
        envelopeText({{"iterations", 100000}}),
        envelopeText({{"salt", base64Encode(std::string(16, 's'))}}),
        envelopeText({{"sealedManifest", base64Encode(std::string(27, 'm'))}}),
        envelopeText({{"salt", "not base64!"}}),
        envelopeText({{"salt", 5}}),
        envelopeText({{"extra", Json::array()}}), // nothing in an envelope nests
        R"({"version":1})",
        "[]",
        "not json",
        "",
        std::string(100000, '[') + std::string(100000, ']'),
        "{\"version\":1," + std::string(50000, '[') + "}",
    };
    for (const std::string& text : table)
        EXPECT_EQ(vaultErrorOf([&] { format::decodeEnvelope(text, 600000); }), Kind::invalidFormat)
            << text.substr(0, 80);
}

VaultItem sampleItem(int n) {
    VaultItem item;
    // A new id for each call lets several samples share a manifest, which refuses a repeated item.
    item.id = newUuid();
    item.name = "file " + std::to_string(n) + ".txt";
    item.size = n;
    item.importedAt = 1'765'000'000.123456;
    item.sha256 = std::string(64, 'a');
    return item;
}

TEST(VaultFormat, ManifestRoundTripKeepsEveryField) {
    VaultItem withQuarantine = sampleItem(1);
    // The length of 22 keeps the zero byte and the x after it; the bare literal would stop at 20.
    withQuarantine.quarantine = std::string("https://example.org/\0x", 22);
    VaultItem emptyQuarantine = sampleItem(2);
    // Present but empty differs from absent, and the difference must survive the round trip.
    emptyQuarantine.quarantine = std::string();
    const std::vector<VaultItem> items = {withQuarantine, sampleItem(3), emptyQuarantine};
    const std::string text = format::encodeManifest(items);
    EXPECT_EQ(format::decodeManifest(text), items);

    const Json json = Json::parse(text);
    EXPECT_TRUE(json["items"][0].contains("quarantine"));
    EXPECT_FALSE(json["items"][1].contains("quarantine"));
    // The JSON holds the time with 978,307,200 seconds taken off, here 786,692,800.123456, and
    // decoding adds them back.
    EXPECT_DOUBLE_EQ(json["items"][0]["importedAt"].get<double>(),
                     1'765'000'000.123456 - 978307200);
}

TEST(VaultFormat, ManifestReadsLowerCaseIds) {
    VaultItem item = sampleItem(1);
    Json json = Json::parse(format::encodeManifest({item}));
    std::string lower = item.id;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    json["items"][0]["id"] = lower;
    // Decoding turns the id back to upper case, so an item has one spelling in memory whichever
    // way it was written.
    EXPECT_EQ(format::decodeManifest(json.dump()).at(0).id, item.id);
}

TEST(VaultFormat, ManifestRefusals) {
    const VaultItem item = sampleItem(1);
    const Json good = Json::parse(format::encodeManifest({item}));
    // Works on a copy, so that each row of the table differs from the good manifest in one field
    // only.
    const auto with = [&](const char* key, const Json& value) {
        Json json = good;
        json["items"][0][key] = value;
        return json.dump();
    };
    const auto without = [&](const char* key) {
        Json json = good;
        json["items"][0].erase(key);
        return json.dump();
    };
    Json twice = good;
    twice["items"].push_back(good["items"][0]);
    const std::string table[] = {
        twice.dump(),
        with("sha256", std::string(64, 'A')),
        with("sha256", std::string(63, 'a')),
        with("sha256", std::string(63, 'a') + "g"),
        with("name", "a/b"),
        with("name", ""),
        with("size", -1),
        with("size", (std::int64_t{1} << 44) + 1),
        with("size", 1.5),
        with("id", "not-a-uuid"),
        with("quarantine", base64Encode(std::string(16385, 'q'))),
        with("quarantine", "***"),
        with("importedAt", "yesterday"),
        with("extra", Json::array({Json::array()})), // deeper than the format nests
        without("sha256"),
        without("id"),
        R"({"items":{}})",
        R"({})",
        "\"items\"",
        std::string(200000, '[') + std::string(200000, ']'),
    };
    for (const std::string& text : table)
        EXPECT_EQ(vaultErrorOf([&] { format::decodeManifest(text); }), Kind::invalidFormat)
            << text.substr(0, 120);
    // The limit applies to the decoded bytes, not to the longer base64 text: 16,384 pass here, and
    // 16,385 are refused in the table.
    EXPECT_EQ(format::decodeManifest(with("quarantine", base64Encode(std::string(16384, 'q'))))
                  .at(0)
                  .quarantine->size(),
              16384u);
}

// A manifest of exactly 100,000 items opens (the store's item-limit test reads one).
TEST(VaultFormat, ItemLimit) {
    EXPECT_EQ(vaultErrorOf([&] { format::decodeManifest(test::manyItemsManifest(100'001)); }),
              Kind::invalidFormat);
}

} // namespace
} // namespace tamrel
