/*
 * Checks which entries fileMenuEntries builds from a set of facts about a file, and in what order.
 * One parameterised test compares the whole list of actions with a table row, so a missing, extra
 * or misplaced entry fails. A separate test covers labels, the submenu and the last entry's flags,
 * which the table leaves out.
 */
#include "views/FileMenuEntries.h"

#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

using Action = FileMenuEntry::Action;

struct MenuCase {
    const char* name;
    FileMenuFacts facts;
    std::vector<Action> present;
    // Matters only in rows whose list has copySelectedText; elsewhere the value is never compared.
    bool copySelectedEnabled;
};

class FileMenuEntriesTest : public testing::TestWithParam<MenuCase> {};

TEST_P(FileMenuEntriesTest, OffersTheEntriesTheFactsCallFor) {
    std::vector<FileMenuEntry> entries = fileMenuEntries(GetParam().facts);
    std::vector<Action> actions;
    for (const auto& entry : entries) {
        actions.push_back(entry.action);
        if (entry.action == Action::copySelectedText)
            EXPECT_EQ(entry.enabled, GetParam().copySelectedEnabled);
        else
            EXPECT_TRUE(entry.enabled) << entry.label.toStdString();
    }
    EXPECT_EQ(actions, GetParam().present);
}

const std::vector<Action> kAlways = {Action::open, Action::reveal, Action::inspect,
                                     Action::copyPath};

// Puts the optional entries between the four fixed ones and reviewTrash: with({copyText}) gives
// open, reveal, inspect, copyPath, copyText, reviewTrash.
std::vector<Action> with(std::vector<Action> middle) {
    std::vector<Action> all = kAlways;
    all.insert(all.end(), middle.begin(), middle.end());
    all.push_back(Action::reviewTrash);
    return all;
}

// Copying selected text is expected only when the file is itself among several selected: one of
// three has it, a file outside the three or selected alone does not. While copying, the entry
// stays but is disabled.
INSTANTIATE_TEST_SUITE_P(
    Facts, FileMenuEntriesTest,
    testing::Values(
        MenuCase{"NoTextNoSelection", {}, with({}), true},
        MenuCase{"WithText", {.hasText = true}, with({Action::copyText}), true},
        MenuCase{"OneOfThreeSelected",
                 {.isSelected = true, .selectionSize = 3},
                 with({Action::copySelectedText}),
                 true},
        MenuCase{
            "NotAmongThreeSelected", {.isSelected = false, .selectionSize = 3}, with({}), true},
        MenuCase{"OnlySelectedFile", {.isSelected = true, .selectionSize = 1}, with({}), true},
        MenuCase{"WhileCopying",
                 {.isSelected = true, .selectionSize = 2, .isCopyingText = true},
                 with({Action::copySelectedText}),
                 false},
        MenuCase{"WithProjects",
                 {.hasText = true, .spaceNames = {"Taxes", "Trip"}},
                 with({Action::copyText, Action::addToSpace}),
                 true}),
    [](const testing::TestParamInfo<MenuCase>& testCase) {
        // GoogleTest builds the test's name from this, so case names must be unique and free of
        // spaces.
        return std::string(testCase.param.name);
    });

TEST(FileMenuEntriesLabelsTest, NamesTheFileManagerFilesAndListsProjectsVerbatim) {
    auto entries = fileMenuEntries({.spaceNames = {"Q3 <b>report</b>", "Trip"}});
    EXPECT_EQ(entries[1].label, "Show in Files");
    // With project names as the only fact, no copy entry comes between, so this follows the fixed
    // entries 0 to 3.
    const FileMenuEntry& spaces = entries[4];
    EXPECT_EQ(spaces.label, "Add to space");
    EXPECT_EQ(spaces.submenu, (QStringList{"Q3 <b>report</b>", "Trip"}));
    const FileMenuEntry& trash = entries.back();
    EXPECT_EQ(trash.label, QString::fromUtf8("Review move to Trash\u2026"));
    EXPECT_TRUE(trash.destructive);
    EXPECT_TRUE(trash.dividerBefore);
}

} // namespace
} // namespace tamrel::test
