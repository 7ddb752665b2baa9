/*
 * These tests check the arithmetic of the similar photo scanner on hand-made pixel grids and
 * prints, with no files or decoding. The hash is tested by itself; the other steps follow the
 * scanner's path, where compare turns a list of prints into pairs of list positions and groups
 * turns those pairs into groups. They pin the exact limits, the comparison budget and the response
 * to a stop request. The last test covers the name and byte count of a finished group.
 */
#include "actions/SimilarPhotoScanner.h"
#include "common/Cancelled.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tamrel;

namespace {

// A print whose only features are those the comparison reads.
PhotoPrint print(std::string digest, double aspect = 1.0, std::uint64_t hash = 0,
                 std::vector<float> feature = {0.0f}) {
    PhotoPrint result;
    // The path has to be built before the next line moves the digest away. Prints with equal
    // digests therefore share a path too.
    result.file.path = "/p/" + digest;
    result.file.sha256 = std::move(digest);
    result.aspectRatio = aspect;
    result.differenceHash = hash;
    result.feature = std::move(feature);
    return result;
}

// Fills a grid of eight rows and nine columns, stored row by row. Nine columns give eight
// neighbouring pairs in a row, hence 64 bits in the hash.
std::array<std::uint8_t, 72> pixels(const std::function<std::uint8_t(int row, int column)>& value) {
    std::array<std::uint8_t, 72> result{};
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 9; ++column)
            result[static_cast<std::size_t>(9 * row + column)] = value(row, column);
    return result;
}

} // namespace

TEST(SimilarPhotoScanner, DifferenceHashBitLayout) {
    struct Case {
        std::string name;
        std::array<std::uint8_t, 72> pixels;
        std::uint64_t hash;
    };
    // A bit is set where a pixel is brighter than its right neighbour, and equal pixels leave it
    // clear. The pair at row r and column c sets bit 8 * r + c, so the bright pixel at row 7,
    // column 7 sets bit 63.
    const std::vector<Case> cases = {
        {"uniform grey", pixels([](int, int) { return std::uint8_t{128}; }), 0},
        {"darkening to the right", pixels([](int, int c) { return std::uint8_t(200 - 20 * c); }),
         ~std::uint64_t{0}},
        {"brightening to the right", pixels([](int, int c) { return std::uint8_t(20 * c); }), 0},
        {"top-left only",
         pixels([](int r, int c) { return std::uint8_t(r == 0 && c == 0 ? 9 : 5); }), 1},
        {"bottom row, eighth column only",
         pixels([](int r, int c) { return std::uint8_t(r == 7 && c == 7 ? 9 : 5); }),
         std::uint64_t{1} << 63},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimilarPhotoScanner::differenceHash(c.pixels), c.hash) << c.name;
}

TEST(SimilarPhotoScanner, CheapGatesAndDistanceLimit) {
    // Against the default hash of 0, the number of set bits is the number of differing bits.
    const std::uint64_t eighteenBits = (std::uint64_t{1} << 18) - 1;
    const std::uint64_t nineteenBits = (std::uint64_t{1} << 19) - 1;
    struct Case {
        std::string name;
        PhotoPrint other;
        bool matches;
        int comparisons;
    };
    // A comparison count of 0 means a cheap check on digest, shape or hash rejected the pair
    // before its features were looked at. A count of 1 with no match means the features decided.
    // With one value in each feature, the distance is simply the difference of the two values.
    const std::vector<Case> cases = {
        {"same picture", print("b"), true, 1},
        {"ratio exactly 0.72", print("b", 0.72), true, 1},
        {"ratio 0.71", print("b", 0.71), false, 0},
        {"ratio not a number", print("b", std::nan("")), false, 0},
        {"18 differing bits", print("b", 1.0, eighteenBits), true, 1},
        {"19 differing bits", print("b", 1.0, nineteenBits), false, 0},
        {"distance exactly 0.32", print("b", 1.0, 0, {0.32f}), true, 1},
        {"distance just above 0.32", print("b", 1.0, 0, {0.3201f}), false, 1},
        {"byte-identical copy", print("a"), false, 0},
        {"feature of another length", print("b", 1.0, 0, {0.0f, 0.0f}), false, 1},
    };
    for (const auto& c : cases) {
        auto result = SimilarPhotoScanner::compare({print("a"), c.other}, 100);
        EXPECT_EQ(result.matching.contains({0, 1}), c.matches) << c.name;
        EXPECT_EQ(result.comparisons, c.comparisons) << c.name;
        EXPECT_FALSE(result.limited) << c.name;
    }
}

TEST(SimilarPhotoScanner, ComparisonBudgetEndsTheComparingPhase) {
    // All three prints match one another, but the budget of one is spent on the first pair. The
    // pairs found so far are kept and can still be grouped.
    auto result = SimilarPhotoScanner::compare({print("a"), print("b"), print("c")}, 1);
    EXPECT_EQ(result.comparisons, 1);
    EXPECT_TRUE(result.limited);
    EXPECT_EQ(result.matching, (PhotoPairSet{{0, 1}}));
    auto groups = SimilarPhotoScanner::groups(3, result.matching);
    EXPECT_EQ(groups, (std::vector<std::vector<int>>{{0, 1}}));
}

TEST(SimilarPhotoScanner, GreedyGroupsNeedEveryMemberToMatchEveryOther) {
    struct Case {
        std::string name;
        int count;
        PhotoPairSet matching;
        std::vector<std::vector<int>> groups;
    };
    // Positions are taken in order, and a photo joins only if it matches those already in the
    // group. With pairs 0-1 and 1-2, photo 2 does not match 0 and is left alone, which makes no
    // group. Once 0 has taken 3, the pair 2-3 no longer counts, and 1 takes 2.
    const std::vector<Case> cases = {
        {"nothing", 0, {}, {}},
        {"no matches", 3, {}, {}},
        {"A-B and B-C but not A-C", 3, {{0, 1}, {1, 2}}, {{0, 1}}},
        {"triangle", 3, {{0, 1}, {0, 2}, {1, 2}}, {{0, 1, 2}}},
        {"seed without partner stays free", 4, {{1, 2}, {0, 3}, {2, 3}}, {{0, 3}, {1, 2}}},
        {"two groups", 5, {{0, 4}, {1, 2}, {1, 3}, {2, 3}}, {{0, 4}, {1, 2, 3}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimilarPhotoScanner::groups(c.count, c.matching), c.groups) << c.name;
}

TEST(SimilarPhotoScanner, ByteIdenticalCopiesNeverShareAGroup) {
    // Two copies with the same digest, and a third photo that matches both.
    std::vector<PhotoPrint> prints = {print("same"), print("same"), print("other")};
    // Only 0-2 and 1-2 are pairs. Photo 0 takes 2 first, so the second copy has no partner left.
    auto comparison = SimilarPhotoScanner::compare(prints, 100);
    auto groups = SimilarPhotoScanner::groups(3, comparison.matching);
    EXPECT_EQ(groups, (std::vector<std::vector<int>>{{0, 2}}));
}

TEST(SimilarPhotoScanner, CancellationStopsComparingAndGrouping) {
    std::stop_source source;
    source.request_stop();
    // Equal digests are passed over without using the budget, so the 300 prints can't end the loop
    // through the limit of 10. The stop has to be noticed while pairs are merely being skipped.
    std::vector<PhotoPrint> prints(300, print("x"));
    EXPECT_THROW(SimilarPhotoScanner::compare(prints, 10, source.get_token()), Cancelled);
    EXPECT_THROW(SimilarPhotoScanner::groups(3, {{0, 1}}, source.get_token()), Cancelled);
}

TEST(SimilarPhotoGroup, IdentityAndPotentialBytes) {
    SimilarPhotoGroup group;
    EXPECT_EQ(group.id(), "");
    EXPECT_EQ(group.potentialBytes(), 0);
    for (auto [path, size] : {std::pair{"/n/newest.jpg", 3'000'000},
                              {"/n/b.jpg", 5'000'000},
                              {"/n/c.jpg", 4'000'000}}) {
        FileRecord file;
        file.path = path;
        file.size = size;
        group.files.push_back(file);
    }
    EXPECT_EQ(group.id(), "/n/newest.jpg");
    // The sum leaves out the largest file, not the first: 3 + 5 + 4 million less 5 million is 7
    // million. The group's id, in contrast, is the path of its first file.
    EXPECT_EQ(group.potentialBytes(), 7'000'000);
    group.files.resize(1);
    EXPECT_EQ(group.potentialBytes(), 0);
}
