#include "index/IndexTextFollowers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tamrel {
namespace {

// What is remembered of the texts a phrase search read stays within its bounds, and a text past
// them is simply not known, so the search reads it again.
TEST(IndexTextFollowers, RemembersAtMostItsNumberOfTextsAndLearnsAgainWhatItKnows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    IndexTextFollowers followers;
    followers.use(db, 1, {"ulti"});
    const std::vector<std::string> some{"value", "vector"};
    for (std::int64_t rowid = 1;
         rowid <= static_cast<std::int64_t>(IndexTextFollowers::kMostTexts) + 10; ++rowid)
        followers.keep(rowid, some, true);

    ASSERT_TRUE(followers.find(1).has_value());
    EXPECT_TRUE(followers.find(IndexTextFollowers::kMostTexts).has_value());
    EXPECT_FALSE(followers.find(IndexTextFollowers::kMostTexts + 1).has_value())
        << "a text past the bound was remembered";

    // A text already known is learned again in its place, even at the bound.
    followers.keep(1, {"vivid"}, false);
    const auto again = followers.find(1);
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->followers.size(), 1u);
    EXPECT_EQ(again->followers.front(), "vivid");
    EXPECT_FALSE(again->whole);

    // Other leading tokens, or the index changed meanwhile, and nothing is known.
    followers.use(db, 1, {"multi"});
    EXPECT_FALSE(followers.find(1).has_value());
    followers.keep(1, some, true);
    followers.use(db, 2, {"multi"});
    EXPECT_FALSE(followers.find(1).has_value());
    sqlite3_close(db);
}

} // namespace
} // namespace tamrel
