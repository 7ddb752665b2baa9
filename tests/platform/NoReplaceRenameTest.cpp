/*
 * Checks that renameNoReplace moves a file to a free name and, where the name is taken, throws
 * EEXIST and leaves both files as they were.
 */
#include "platform/NoReplaceRename.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tamrel;

TEST(NoReplaceRename, MovesAndNeverReplaces) {
    test::TempDir dir;
    dir.createFile("a", "A");
    dir.createFile("b", "B");
    try {
        renameNoReplace(dir / "a", dir / "b");
        FAIL() << "replaced an existing file";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EEXIST);
    }
    EXPECT_EQ(dir.read("a"), "A");
    EXPECT_EQ(dir.read("b"), "B");
    renameNoReplace(dir / "a", dir / "c");
    EXPECT_FALSE(dir.exists("a"));
    EXPECT_EQ(dir.read("c"), "A");
}
