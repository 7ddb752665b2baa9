/*
 * Checks an index that stores one vector of a fixed length per file id and ranks them by cosine
 * similarity to a query. Each test fills its own index through upsert and reads it back through
 * nearest, so no state passes between tests. Refused input is told by the exception's kind and
 * exact message, which errorMessage turns into a string to compare.
 */
#include "index/IntelligenceError.h"
#include "index/LocalVectorIndex.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tamrel;

namespace {

// Unit vectors that give exact cosines along the first axis: {2, 0, 0} scores 2 / (2 * 1) = 1 for
// a, 0 for b and -1 for c.
LocalVectorIndex axes() {
    LocalVectorIndex index("provider", 3);
    index.upsert({"a", {1, 0, 0}});
    index.upsert({"b", {0, 1, 0}});
    index.upsert({"c", {-1, 0, 0}});
    return index;
}

// Catches IntelligenceError alone; an exception of another type escapes and fails the test.
std::string errorMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const IntelligenceError& error) {
        EXPECT_EQ(error.kind(), IntelligenceError::Kind::invalidQuery);
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(LocalVectorIndex, RanksByCosineAndCutsAtLimit) {
    LocalVectorIndex index = axes();
    EXPECT_EQ(index.nearest({2, 0, 0}, 3),
              (std::vector<VectorMatch>{{"a", 1}, {"b", 0}, {"c", -1}}));
    EXPECT_EQ(index.nearest({2, 0, 0}, 1), (std::vector<VectorMatch>{{"a", 1}}));
    EXPECT_EQ(index.nearest({2, 0, 0}, 10).size(), 3u);
    EXPECT_TRUE(index.nearest({2, 0, 0}, 0).empty());
    EXPECT_TRUE(index.nearest({2, 0, 0}, -4).empty());
}

TEST(LocalVectorIndex, EqualScoresKeepInsertionOrderAndUpsertMovesToTheEnd) {
    // Identical vectors tie, so the order of the ids shows insertion order alone.
    LocalVectorIndex index("p", 2);
    index.upsert({"first", {1, 1}});
    index.upsert({"second", {1, 1}});
    auto ids = [&] {
        std::vector<std::string> result;
        for (const auto& match : index.nearest({1, 1}, 5))
            result.push_back(match.fileID);
        return result;
    };
    EXPECT_EQ(ids(), (std::vector<std::string>{"first", "second"}));
    index.upsert({"first", {1, 1}});
    EXPECT_EQ(ids(), (std::vector<std::string>{"second", "first"}));
}

TEST(LocalVectorIndex, UpsertReplacesTheVectorOfTheSameFile) {
    LocalVectorIndex index("p", 2);
    index.upsert({"x", {1, 0}});
    index.upsert({"x", {0, 1}});
    EXPECT_EQ(index.nearest({0, 1}, 5), (std::vector<VectorMatch>{{"x", 1}}));
}

TEST(LocalVectorIndex, InvalidVectorsAreRefusedAndLeaveTheIndexAlone) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> bad = {
        {1, 0}, {1, 0, 0, 0}, {nan, 0, 0}, {0, inf, 0}, {}};
    for (const auto& vector : bad) {
        LocalVectorIndex index = axes();
        EXPECT_EQ(errorMessage([&] {
                      index.upsert({"a", vector});
                  }),
                  "Search could not be interpreted: Embedding dimensions or values do not match "
                  "the provider");
        // The refused upsert named "a", so a score of 1 here proves its old vector survived.
        EXPECT_EQ(index.nearest({1, 0, 0}, 1), (std::vector<VectorMatch>{{"a", 1}}));
        // With nothing stored there is nothing to compare, yet the query must still be checked.
        LocalVectorIndex empty("p", 3);
        EXPECT_EQ(errorMessage([&] { (void)empty.nearest(vector, 1); }),
                  "Search could not be interpreted: Query vector is incompatible");
    }
    // A negative dimension refuses even the empty vector, while dimension zero accepts it and
    // finds nothing.
    LocalVectorIndex negative("p", -1);
    EXPECT_NE(errorMessage([&] { negative.upsert({"a", {}}); }), "no error");
    LocalVectorIndex zero("p", 0);
    zero.upsert({"a", {}});
    EXPECT_TRUE(zero.nearest({}, 1).empty());
}

TEST(LocalVectorIndex, ZeroVectorsNeverScore) {
    LocalVectorIndex index = axes();
    index.upsert({"zero", {0, 0, 0}});
    EXPECT_TRUE(index.nearest({0, 0, 0}, 5).empty());
    for (const auto& match : index.nearest({1, 1, 1}, 5))
        EXPECT_NE(match.fileID, "zero");
}

TEST(LocalVectorIndex, ScoresAreClampedToOne) {
    LocalVectorIndex index("p", 3);
    index.upsert({"v", {0.1f, 0.2f, 0.3f}});
    // Rounding can push a computed cosine just above 1, differently at each scale.
    for (float scale : {1.0f, 3.0f, 7.0f, 1e-3f}) {
        auto matches = index.nearest({0.1f * scale, 0.2f * scale, 0.3f * scale}, 1);
        ASSERT_EQ(matches.size(), 1u);
        EXPECT_LE(matches[0].score, 1.0f);
        EXPECT_NEAR(matches[0].score, 1.0f, 1e-6);
    }
}
