/*
 * Checks the JSON form of a CleanupPlan and the equality of plans. plan() builds the same plan at
 * every call, so a test can change its own copy and compare it with a fresh one. Most tests turn
 * the plan into Json, inspect or damage that, and decode it again, so writing and reading are held
 * to each other.
 */
#include "cleanup/CleanupPlan.h"

#include "common/Date.h"
#include "common/Json.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

CleanupPlannedItem item(const std::string& path) {
    // The inode is the largest unsigned 64-bit value. A signed integer cannot hold it and a double
    // would round it, so it survives only if it stays unsigned all the way.
    CleanupFileIdentity identity{.device = 2049,
                                 .inode = 18446744073709551615ull,
                                 .size = 12,
                                 .modifiedSeconds = 1700000000,
                                 .modifiedNanoseconds = 250,
                                 .changedSeconds = 1700000001,
                                 .changedNanoseconds = 999999999};
    return {.sourcePath = path,
            .name = "x.dmg",
            .size = 12,
            .category = CleanupCategory::installers,
            .snapshot = {identity, std::string(64, 'a')}};
}

// The .125 in createdAt is exact in binary, so the date can be compared for equality after a round
// trip.
CleanupPlan plan() {
    return {.id = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",
            .title = "Move 2 items to Trash",
            .items = {item("/data/a/x.dmg"), item("/data/a/y.dmg")},
            .createdAt = 1'733'000'000.125,
            .rootPath = "/data/a",
            .explanation = "Review the selected items.",
            .rootPaths = std::vector<std::string>{"/data/a", "/data/b"}};
}

TEST(CleanupPlan, JsonUsesFieldNamesAndReferenceDates) {
    Json json = plan();
    EXPECT_EQ(json["id"], "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    // Dates are written as seconds since the start of 2001 in UTC, not since 1970: 1733000000.125
    // becomes 754692800.125.
    EXPECT_DOUBLE_EQ(json["createdAt"].get<double>(), 1'733'000'000.125 - 978'307'200);
    EXPECT_EQ(json["rootPaths"], Json::array({"/data/a", "/data/b"}));
    const Json& first = json["items"][0];
    EXPECT_EQ(first["category"], "installers");
    EXPECT_EQ(first["snapshot"]["identity"]["inode"].get<std::uint64_t>(), 18446744073709551615ull);
    // The five are sourcePath, name, size, category and snapshot; a field added to the JSON has to
    // be counted here.
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(Json::parse(json.dump()).get<CleanupPlan>(), plan());
}

TEST(CleanupPlan, RootPathsAreWrittenOnlyWhenPresent) {
    CleanupPlan withoutRoots = plan();
    withoutRoots.rootPaths.reset();
    Json json = withoutRoots;
    EXPECT_FALSE(json.contains("rootPaths"));
    // Seven fields less rootPaths: an absent list leaves out its key and is not written as null.
    EXPECT_EQ(json.size(), 6u);
    EXPECT_EQ(json.get<CleanupPlan>(), withoutRoots);
}

TEST(CleanupPlan, EqualityIsFieldByFieldAndOrdered) {
    CleanupPlan reordered = plan();
    std::swap(reordered.items[0], reordered.items[1]);
    CleanupPlan noRoots = plan();
    noRoots.rootPaths.reset();
    CleanupPlan emptyRoots = plan();
    emptyRoots.rootPaths = std::vector<std::string>{};
    CleanupPlan otherDigest = plan();
    // Only the last of the 64 characters in the second item differs, so the comparison has to
    // reach the very end.
    otherDigest.items[1].snapshot.sha256[63] = 'b';

    EXPECT_EQ(plan(), plan());
    EXPECT_NE(reordered, plan());
    EXPECT_NE(noRoots, emptyRoots);
    EXPECT_NE(otherDigest, plan());
}

TEST(CleanupPlan, ReadsLowerCaseIdsAndRejectsBrokenRecords) {
    Json lower = plan();
    // Reading turns an id into upper case, so the same id compares equal however it was spelled.
    lower["id"] = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    EXPECT_EQ(lower.get<CleanupPlan>().id, "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    Json wholeFloat = plan();
    // A whole number written as 12.0 is accepted as a size, while 12.5 is refused below.
    wholeFloat["items"][0]["size"] = 12.0;
    EXPECT_EQ(wholeFloat.get<CleanupPlan>(), plan());

    struct Case {
        const char* name;
        std::function<void(Json&)> damage;
    };
    const Case cases[] = {
        {"missing title", [](Json& j) { j.erase("title"); }},
        {"id not a UUID", [](Json& j) { j["id"] = "plan-1"; }},
        {"unknown category", [](Json& j) { j["items"][0]["category"] = "LargeFiles"; }},
        {"fractional size", [](Json& j) { j["items"][0]["size"] = 12.5; }},
        {"size as text", [](Json& j) { j["items"][0]["size"] = "12"; }},
        {"size beyond 64 bits", [](Json& j) { j["items"][0]["size"] = 1e19; }},
        {"date as text", [](Json& j) { j["createdAt"] = "yesterday"; }},
        {"identity without inode",
         [](Json& j) { j["items"][0]["snapshot"]["identity"].erase("inode"); }},
    };
    // Each case damages a fresh plan in one place, so no failure can hide behind another.
    for (const Case& c : cases) {
        Json json = plan();
        c.damage(json);
        EXPECT_THROW(json.get<CleanupPlan>(), Json::exception) << c.name;
    }
}

} // namespace
} // namespace tamrel
