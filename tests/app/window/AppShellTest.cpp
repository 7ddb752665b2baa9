/*
 * Drives AppShell against a real AppModel, with hooks that only record their names, so no window,
 * global shortcut or vault is touched. Calls on the shell and changes to the model both end in
 * hook calls, and the tests compare the whole recorded list, which catches extra calls and wrong
 * order as well as missing ones. The folder picker of the harness stands in for the user's answer.
 */
#include "window/AppShell.h"

#include "support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

struct ShellProbe {
    std::vector<std::string> calls;
    // The hooks capture this, so the probe must stay in place and outlive the shell; each test
    // therefore declares it first.
    AppShell::Hooks hooks() {
        return {.presentQuickSearch = [this] { calls.push_back("quickSearch"); },
                .configureShortcut = [this] { calls.push_back("configureShortcut"); },
                .openMainWindow = [this] { calls.push_back("openMainWindow"); },
                .lockVault = [this] { calls.push_back("lockVault"); }};
    }
};

TEST(AppShellTest, RegistersTheShortcutBeforeOfferingTheHomeFolderEachTimeTheWindowShows) {
    ModelHarness models;
    AppModel& model = models.open(/*automaticallyScan=*/true);
    ShellProbe probe;
    AppShell shell(model, probe.hooks());
    // Starts at a count the picker cannot reach here, so the check for 0 also fails if the hook
    // never runs.
    std::size_t offersBeforeShortcut = 99;
    // Replaces the hook in the built shell and still records the call, since the full list is
    // compared below.
    shell.hooks().configureShortcut = [&] {
        probe.calls.push_back("configureShortcut");
        offersBeforeShortcut = models.picker->requests.size();
    };

    shell.mainWindowShown();
    EXPECT_EQ(offersBeforeShortcut, 0u);
    ASSERT_EQ(models.picker->requests.size(), 1u);
    EXPECT_EQ(models.picker->requests[0].title, "Connect your personal files");
    // Answers the offer without a folder; even a declined offer must not come back when the window
    // is shown again.
    models.picker->completion(std::nullopt);

    // Shown again: the shortcut again, the offer never twice.
    shell.mainWindowClosed();
    shell.mainWindowShown();
    // The lockVault in the middle comes from closing the window.
    EXPECT_EQ(probe.calls,
              (std::vector<std::string>{"configureShortcut", "lockVault", "configureShortcut"}));
    EXPECT_EQ(models.picker->requests.size(), 1u);
}

TEST(AppShellTest, AnswersQuickSearchRequestsWithoutAnyWindow) {
    ModelHarness models;
    AppModel& model = models.open();
    ShellProbe probe;
    AppShell shell(model, probe.hooks());

    // The shell turns the request into a hook call and clears the flag before the setter returns,
    // so a second request counts as a new change. Setting false in between records nothing.
    model.setShowCommandPalette(true);
    EXPECT_FALSE(model.showCommandPalette());
    model.setShowCommandPalette(false);
    model.setShowCommandPalette(true);
    EXPECT_FALSE(model.showCommandPalette());
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"quickSearch", "quickSearch"}));
}

TEST(AppShellTest, ChangingTheShortcutChoiceRegistersItAgain) {
    ModelHarness models;
    AppModel& model = models.open();
    ShellProbe probe;
    AppShell shell(model, probe.hooks());
    model.setShortcutChoice(QStringLiteral("controlOptionSpace"));
    // Exactly one call: building the shell registers nothing by itself.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"configureShortcut"}));
}

struct ShowInLibraryCase {
    const char* name;
    bool withFile;
    const char* query;
    AppSection section;
};

class ShowInLibraryTest : public ::testing::TestWithParam<ShowInLibraryCase> {};

TEST_P(ShowInLibraryTest, ResetsTheFilterAndPicksTheSection) {
    const ShowInLibraryCase& c = GetParam();
    ModelHarness models;
    AppModel& model = models.open();
    ShellProbe probe;
    AppShell shell(model, probe.hooks());
    // Filter, preset and selection start away from their defaults, so a reset that is skipped
    // shows up.
    model.setLibraryKind(FileKind::image);
    model.setLibraryPreset(QStringLiteral("recent"));
    model.setSelectedIDs({"/earlier"});
    std::optional<LibraryRecord> file;
    if (c.withFile)
        file = LibraryRecord::from(record(models.home.path(), "report.pdf"));

    shell.showInLibrary(file, QString::fromUtf8(c.query));
    EXPECT_EQ(model.section(), c.section);
    EXPECT_EQ(model.query(), QString::fromUtf8(c.query));
    EXPECT_EQ(model.libraryKind(), std::nullopt);
    EXPECT_EQ(model.libraryPreset(), QStringLiteral("all"));
    // A file replaces the selection with its own path; without one the earlier selection stays.
    EXPECT_EQ(model.selectedIDs(),
              c.withFile ? std::set<std::string>{file->path} : std::set<std::string>{"/earlier"});
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"openMainWindow"}));
}

// A query or a file is enough to lead to the files section; with neither, the overview is picked.
INSTANTIATE_TEST_SUITE_P(
    Requests, ShowInLibraryTest,
    ::testing::Values(ShowInLibraryCase{"nothing", false, "", AppSection::overview},
                      ShowInLibraryCase{"query", false, "tax", AppSection::files},
                      ShowInLibraryCase{"file", true, "", AppSection::files}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
