/*
 * Checks which paths a cleanup leaves alone for a given list of running programs and two base
 * folders, and that the list of running programs contains the test's own process.
 */
#include "model/CleanupRunningExclusions.h"

#include "platform/RunningPrograms.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

TEST(CleanupRunningExclusions, AProgramAndItsApplicationsFoldersAreLeftAlone) {
    test::TempDir dir;
    // The literal is in two pieces because a hex escape takes every hex digit that follows: in one
    // piece, the E of ELF would become part of \x7f.
    const std::string appImage = dir.createFile("Tool.AppImage", std::string("\x7f"
                                                                             "ELF-program"));
    // Same suffix but no ELF header, so only the path itself is expected, without a Fake folder
    // under /c or /s.
    const std::string notElf = dir.createFile("Fake.AppImage", "not a program");
    struct Case {
        std::vector<std::string> programs;
        std::vector<std::string> excluded;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{"/usr/bin/editor"}, {"/usr/bin/editor"}},
        {{appImage}, {appImage, "/c/Tool", "/s/Tool"}},
        {{notElf}, {notElf}},
        {{"relative/tool", ""}, {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(cleanupRunningExclusions(test.programs, "/c", "/s"), test.excluded)
            << (test.programs.empty() ? "" : test.programs.front());
}

TEST(CleanupRunningExclusions, TheRunningProgramsIncludeThisOne) {
    const std::string self = ownProgramPath();
    ASSERT_FALSE(self.empty());
    const std::vector<std::string> running = runningProgramPaths();
    EXPECT_NE(std::find(running.begin(), running.end(), self), running.end());
}

} // namespace
} // namespace tamrel
