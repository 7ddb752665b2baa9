/*
 * Checks how a cleanup receipt is written as JSON and read back. Two helpers build a small receipt
 * with one entry and its optional parts empty; the tests inspect the JSON made from it, fill in
 * the optional parts, or damage the JSON before decoding. Decoded receipts are compared whole, so
 * a field lost on either side makes the comparison fail.
 */
#include "cleanup/CleanupReceipt.h"

#include "common/Json.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

CleanupActionEntry entry() {
    return {.originalPath = "/home/a/Downloads/old.zip",
            .currentPath = "/home/a/.local/share/Trash/files/old.zip",
            .size = 4096,
            .category = CleanupCategory::oldDownloads,
            .snapshot = std::nullopt,
            .bookmark = std::nullopt,
            .restored = false};
}

// `stop` is not named here, so it takes its default, which must also be left out of the JSON.
CleanupReceipt sampleReceipt() {
    return {.id = "11111111-2222-4333-8444-555555555555",
            .title = "Move 1 item to Trash",
            .date = 1'733'000'100.5,
            .rootPath = "/home/a",
            .entries = {entry()},
            .error = std::nullopt,
            .undone = false,
            .rootPaths = std::nullopt};
}

TEST(CleanupReceipt, OptionalKeysAreWrittenOnlyWhenPresent) {
    Json json = sampleReceipt();
    EXPECT_FALSE(json.contains("error"));
    EXPECT_FALSE(json.contains("rootPaths"));
    EXPECT_FALSE(json.contains("stop"));
    EXPECT_EQ(json["undone"], false);
    // The date is shifted when written: 1,733,000,100.5 becomes 754,692,900.5. The comparison of
    // whole receipts below shows that reading shifts it back.
    EXPECT_DOUBLE_EQ(json["date"].get<double>(), 1'733'000'100.5 - 978'307'200);
    const Json& first = json["entries"][0];
    EXPECT_FALSE(first.contains("snapshot"));
    EXPECT_FALSE(first.contains("bookmark"));
    EXPECT_EQ(first["restored"], false);
    EXPECT_EQ(json.get<CleanupReceipt>(), sampleReceipt());
}

TEST(CleanupReceipt, FullRecordRoundTrips) {
    CleanupReceipt full = sampleReceipt();
    full.error = "Stopped after 1 completed move.";
    full.rootPaths = std::vector<std::string>{"/home/a"};
    full.stop = CleanupStop{.reason = "Permission denied",
                            .context = "/home/a/x.zip",
                            .errorNumber = 13,
                            .historyUnsaved = true};
    full.entries[0].snapshot =
        CleanupContentSnapshot{{1, 2, 4096, 3, 4, 5, 6}, std::string(64, '0')};
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once. In Base64, bytes 00 ff 7b become "AP97" and 7d becomes "fQ==".
    full.entries[0].bookmark = std::string("\x00\xff{}", 4);

    Json json = full;
    EXPECT_EQ(json["entries"][0]["bookmark"], "AP97fQ==");
    EXPECT_EQ(Json::parse(json.dump()).get<CleanupReceipt>(), full);
}

TEST(CleanupReceipt, MissingAndNullOptionalsReadAsAbsent) {
    Json json = sampleReceipt();
    json["error"] = nullptr;
    json["entries"][0]["snapshot"] = nullptr;
    // Keys the decoder does not know must not make it fail.
    json["unknownKey"] = 7;
    CleanupReceipt decoded = json.get<CleanupReceipt>();
    EXPECT_FALSE(decoded.error);
    EXPECT_FALSE(decoded.entries[0].snapshot);
    EXPECT_EQ(decoded, sampleReceipt());
}

TEST(CleanupReceipt, RequiredKeysAndTypesAreEnforced) {
    struct Case {
        const char* name;
        std::function<void(Json&)> damage;
    };
    // The size case is 2^64 - 1, which must be refused, not wrapped to another value.
    const Case cases[] = {
        {"no undone", [](Json& j) { j.erase("undone"); }},
        {"undone as number", [](Json& j) { j["undone"] = 0; }},
        {"no entries", [](Json& j) { j.erase("entries"); }},
        {"entry without restored", [](Json& j) { j["entries"][0].erase("restored"); }},
        {"entry without currentPath", [](Json& j) { j["entries"][0].erase("currentPath"); }},
        {"bookmark not Base64", [](Json& j) { j["entries"][0]["bookmark"] = "***"; }},
        {"size too large", [](Json& j) { j["entries"][0]["size"] = 18446744073709551615ull; }},
        {"date missing", [](Json& j) { j.erase("date"); }},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one case's damage from hiding the next.
        Json json = sampleReceipt();
        c.damage(json);
        EXPECT_THROW(json.get<CleanupReceipt>(), Json::exception) << c.name;
    }
}

} // namespace
} // namespace tamrel
