/*
 * Checks how clicks and keys turn into a set of selected library paths, with no window involved.
 * Plain tests call the rule functions directly, while the table gestures run as a parameterised
 * suite: a case carries a start state and a gesture, and the test body applies the gesture and
 * compares the paths left selected. The table cases share one list of five rows, in which row n is
 * the path "/rn".
 */
#include "screens/library/LibrarySelection.h"

#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

using namespace libraryselection;
using Paths = std::set<std::string>;

// With false a click replaces the whole set, even if the clicked path was already in it. With true
// it flips that one path and leaves the others alone.
TEST(LibrarySelectionTest, ClickRule) {
    EXPECT_EQ(click({"/a", "/b"}, "/c", false), Paths{"/c"});
    EXPECT_EQ(click({"/a", "/b"}, "/a", false), Paths{"/a"});
    EXPECT_EQ(click({"/a", "/b"}, "/a", true), Paths{"/b"});
    EXPECT_EQ(click({"/a"}, "/c", true), (Paths{"/a", "/c"}));
    // Taking the first path as written would give "/b" here and fail.
    EXPECT_EQ(focusedPath({"/b", "/a"}), "/a");
    EXPECT_EQ(focusedPath({}), std::nullopt);
}

const std::vector<std::string> rows = {"/r0", "/r1", "/r2", "/r3", "/r4"};

struct TableCase {
    // Becomes the test's name in GoogleTest, so it must be unique within the suite and hold only
    // letters, digits or underscores.
    const char* name;
    TableSelection start;
    // Takes a state and returns a new one, which lets a case feed the result of one move into the
    // next.
    std::function<TableSelection(const TableSelection&)> gesture;
    Paths expected;
};

class TableSelectionTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableSelectionTest, WritesTheSelection) {
    // The two indexes of the state are not compared. A wrong one shows up through a gesture that
    // builds on it, as the two chained shift moves do.
    EXPECT_EQ(GetParam().gesture(GetParam().start).selected, GetParam().expected);
}

// Both indexes point at the selected row 1, so a shift gesture ending on row 3 covers rows 1 to 3.
const TableSelection oneAtR1{{"/r1"}, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Gestures, TableSelectionTest,
    ::testing::Values(
        TableCase{"Click", oneAtR1, [](auto& s) { return tableClick(rows, s, 3, false, false); },
                  Paths{"/r3"}},
        TableCase{"ControlClickAdds", oneAtR1,
                  [](auto& s) { return tableClick(rows, s, 3, true, false); }, Paths{"/r1", "/r3"}},
        TableCase{"ControlClickRemoves", oneAtR1,
                  [](auto& s) { return tableClick(rows, s, 1, true, false); }, Paths{}},
        TableCase{"ShiftClickTakesTheRange", oneAtR1,
                  [](auto& s) { return tableClick(rows, s, 3, false, true); },
                  Paths{"/r1", "/r2", "/r3"}},
        TableCase{"ShiftClickUpwards", TableSelection{{"/r3"}, 3, 3},
                  [](auto& s) { return tableClick(rows, s, 0, false, true); },
                  Paths{"/r0", "/r1", "/r2", "/r3"}},
        TableCase{"ShiftClickWithoutAnchorSelectsTheRow", TableSelection{},
                  [](auto& s) { return tableClick(rows, s, 2, false, true); }, Paths{"/r2"}},
        TableCase{"ArrowDown", oneAtR1, [](auto& s) { return tableMove(rows, s, 1, false); },
                  Paths{"/r2"}},
        TableCase{"ArrowUpStopsAtTheTop", TableSelection{{"/r0"}, 0, 0},
                  [](auto& s) { return tableMove(rows, s, -1, false); }, Paths{"/r0"}},
        TableCase{"ShiftArrowsExtendFromTheAnchor", oneAtR1,
                  [](auto& s) { return tableMove(rows, tableMove(rows, s, 1, true), 1, true); },
                  Paths{"/r1", "/r2", "/r3"}},
        TableCase{"ArrowWithNothingFocusedStartsAtTheTop", TableSelection{},
                  [](auto& s) { return tableMove(rows, s, 1, false); }, Paths{"/r0"}},
        TableCase{"HomeWithNothingFocusedTakesTheFirst", TableSelection{},
                  [](auto& s) { return tableMoveTo(rows, s, 0, false); }, Paths{"/r0"}},
        TableCase{"ShiftEndExtendsFromTheAnchor", oneAtR1,
                  [](auto& s) { return tableMoveTo(rows, s, 3, true); },
                  Paths{"/r1", "/r2", "/r3"}},
        TableCase{"EndPastTheListStopsAtTheLast", oneAtR1,
                  [](auto& s) { return tableMoveTo(rows, s, 99, false); }, Paths{"/r4"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Where the keyboard lands once the rows changed under it: a file that was moved away leaves it
// on the file that took its place, a renamed or re-sorted one takes it along.
TEST(LibrarySelectionTest, LandingRowRule) {
    const std::vector<std::string> shown = {"/a", "/c", "/d"};
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::string path;
        std::size_t row;
        std::optional<std::size_t> landing;
    };
    // A path that is still shown wins over the old row: "/d" gives 2 although the row was 0.
    // Otherwise the old row is kept but capped at the last index, so 3 and 40 both give 2. Without
    // rows the answer is nullopt, not 0.
    for (const Case& c : std::vector<Case>{
             {"StillShownElsewhere", shown, "/d", 0, 2},
             {"GoneTakesItsPlace", shown, "/b", 1, 1},
             {"GoneFromTheEnd", shown, "/e", 3, 2},
             {"GoneFarPastTheEnd", shown, "/z", 40, 2},
             {"NothingShown", {}, "/a", 0, std::nullopt},
         })
        EXPECT_EQ(landingRow(c.rows, c.path, c.row), c.landing) << c.name;
}

} // namespace
} // namespace tamrel::test
