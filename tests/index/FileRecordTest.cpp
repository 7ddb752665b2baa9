/*
 * Pins down a file record's default name, identity, equality, hash and JSON form, along with a
 * citation's id and the prefixes of error texts. Most record tests start from one sample without a
 * source URL, download time or digest, then change or fill fields and compare the result with a
 * fresh sample.
 */
#include "index/FileRecord.h"

#include "common/Json.h"
#include "index/IntelligenceError.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace tamrel;

namespace {

FileRecord sample() {
    return FileRecord::make("/Users/a/Reports/q3.txt", std::nullopt, FileKind::document, 42,
                            1700000000.25, 1700000100.5, 1700000200.0, "quarterly", "Text indexed",
                            std::nullopt, std::nullopt, "/Users/a", std::nullopt);
}

} // namespace

TEST(FileRecord, nameDefaultsToLastComponent) {
    EXPECT_EQ(sample().name, "q3.txt");
    EXPECT_EQ(sample().id(), "/Users/a/Reports/q3.txt");
    auto named = FileRecord::make("/a/b.txt", "Shown", FileKind::other, 0, 0, 0, 0, "", "",
                                  std::nullopt, std::nullopt, "/a", std::nullopt);
    EXPECT_EQ(named.name, "Shown");
}

TEST(FileRecord, equalityCoversEveryField) {
    auto a = sample();
    auto b = sample();
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<FileRecord>{}(a), std::hash<FileRecord>{}(b));
    // Equality sees the new time, but id() is the path alone, so both records still name the same
    // file.
    b.indexedAt += 1;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
    auto c = sample();
    c.sha256 = "";
    EXPECT_NE(a, c); // an empty digest is not an absent one
    std::unordered_set<FileRecord> set{a, b, c, sample()};
    // Four values go in, but the fresh sample equals a. What stays is a, b with its later
    // indexedAt, and c with its empty digest.
    EXPECT_EQ(set.size(), 3u);
}

TEST(FileRecord, jsonRoundTripOmitsAbsentFields) {
    auto record = sample();
    Json json = record;
    EXPECT_FALSE(json.contains("sourceURL"));
    EXPECT_FALSE(json.contains("downloadedAt"));
    EXPECT_FALSE(json.contains("sha256"));
    EXPECT_EQ(json["kind"], "document");
    // JSON times count from another epoch than the record's, shifted by kReferenceDateOffset.
    // Decoding has to add the offset back, or the round trip below would fail.
    EXPECT_DOUBLE_EQ(json["createdAt"].get<double>(), 1700000000.25 - kReferenceDateOffset);
    EXPECT_EQ(json.get<FileRecord>(), record);

    record.sourceURL = "https://example.com/q3.txt";
    record.downloadedAt = 1600000000.0;
    record.sha256 = std::string(64, 'a');
    json = record;
    // The three optional fields add three keys, so a record without them writes 10.
    EXPECT_EQ(json.size(), 13u);
    EXPECT_EQ(json.get<FileRecord>(), record);
}

TEST(FileRecord, unknownKindFailsToDecode) {
    Json json = sample();
    // An unknown kind makes the whole decode throw. The index store differs: it reads an unknown
    // stored kind as other.
    json["kind"] = "PDF";
    EXPECT_THROW(json.get<FileRecord>(), Json::exception);
}

TEST(EvidenceCitation, idJoinsPathAndExcerpt) {
    EvidenceCitation citation{FileRecord::make("/a/b.txt", std::nullopt, FileKind::document, 0, 0,
                                               0, 0, "", "", std::nullopt, std::nullopt, "/a",
                                               std::nullopt),
                              "hello"};
    EXPECT_EQ(citation.id(), "/a/b.txt:hello");
}

TEST(IntelligenceError, descriptionsHaveFixedPrefixes) {
    EXPECT_STREQ(IntelligenceError::database("Unable to open index").what(),
                 "Index database: Unable to open index");
    EXPECT_STREQ(IntelligenceError::inaccessible("x").what(), "Folder is unavailable: x");
    EXPECT_STREQ(IntelligenceError::invalidQuery("x").what(), "Search could not be interpreted: x");
}
