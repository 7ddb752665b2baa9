#include "index/ScreenshotRule.h"

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace tamrel::test {
namespace {

struct ScreenshotNameCase {
    const char* name;
    bool mentionsScreenshot; // the library's counts, its preset and the search
    bool toolName;           // cleanup's "Old screenshots" (the name without its extension)
};

// Names on which the library's count, its preset list, the search and cleanup used to disagree.
const ScreenshotNameCase kScreenshotNames[] = {
    {"SCREENSHOT.jpg", true, false},
    {"ScreenShot.png", true, false},
    {"My SCREEN SHOT.png", true, false},
    {"Screen Shot 2021-03-04.png", true, true},
    {"Screenshot 2024-05-01 at 10.11.12.png", true, true},
    {"Screenshot from 2024-05-01 10-11-12.png", true, true},
    {"Screenshot_20240501_101112.png", true, true},
    {"SCREENSHOT_2024-05-01.png", true, true},
    // One-digit month: a screenshot in the library, not one cleanup proposes as such.
    {"Screenshot 2024-5-01.png", true, false},
    // An accent or a letter that only case folding turns into "s" makes another word.
    {"Scr\xc3\xa9\x65nshot.png", false, false},
    {"\xc5\xbf\x63reenshot.png", false, false},
    // Full-width capitals lower-case to full-width letters.
    {"\xef\xbc\xb3\xef\xbc\xa3\xef\xbc\xb2\xef\xbc\xa5\xef\xbc\xa5\xef\xbc\xae"
     "SHOT.png",
     false, false},
    // A capital I with a dot lower-cases to two code points, the words still found after it.
    {"\xc4\xb0 screenshot.png", true, false},
    {"screen  shot.png", false, false},
    {"Screen_Shot_2024-05-01.png", false, false},
    {"holiday.png", false, false},
};

std::string stemOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// Whether the search's condition admits `name`, asked of SQLite itself.
bool searchAdmits(sqlite3* database, const std::string& name) {
    const std::string sql = "SELECT " + screenshotNameCondition() + " FROM (SELECT ? AS name)";
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &raw, nullptr), SQLITE_OK);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    sqlite3_bind_text(raw, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(raw), SQLITE_ROW);
    return sqlite3_column_int(raw, 0) != 0;
}

TEST(ScreenshotRuleTest, EveryPartOfTamrelAgreesOnEachName) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> database(raw, sqlite3_close);
    for (const ScreenshotNameCase& example : kScreenshotNames) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(nameMentionsScreenshot(example.name), example.mentionsScreenshot);
        EXPECT_EQ(isScreenshot(FileKind::image, example.name), example.mentionsScreenshot);
        EXPECT_FALSE(isScreenshot(FileKind::pdf, example.name));
        EXPECT_EQ(searchAdmits(raw, example.name), example.mentionsScreenshot);
        EXPECT_EQ(isToolScreenshotName(stemOf(example.name)), example.toolName);
        // What cleanup proposes as a screenshot is one everywhere else too.
        EXPECT_TRUE(!example.toolName || example.mentionsScreenshot);
    }
}

TEST(ScreenshotRuleTest, SearchConditionIsTheOneTheSearchWrites) {
    EXPECT_EQ(screenshotNameCondition(),
              "(lower(name) LIKE '%screenshot%' OR lower(name) LIKE '%screen shot%')");
}

} // namespace
} // namespace tamrel::test
