/*
 * Checks the header's logic without a window: how the controller reacts when the model changes,
 * and the rules for what survives a move between sections. The controller follows the model passed
 * to setModel, so most effects are caused by writing to the model and read back from it. New text
 * in the query resets the filters and shows the library, while submitting the search moves there
 * with the filters kept. The moment of attaching matters, because text already present at that
 * point causes no reaction.
 */
#include "window/HeaderController.h"

#include "model/ModelTexts.h"
#include "scaffold/Navigation.h"
#include "support/ModelHarness.h"
#include "window/SectionChange.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The controller starts without a model, and each test attaches it when its scenario needs it. The
// harness is declared first, so the controller is destroyed while the model still exists.
class HeaderControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.open();
        h.settle();
    }

    // The downloads page with the library filtered to images: where typing starts in the
    // examples.
    void filterAndLeave() {
        // Both filters get values that differ from their reset state, no kind and the preset
        // "all", so a reset and its absence can be told apart.
        h.model->setLibraryKind(FileKind::image);
        h.model->setLibraryPreset(QStringLiteral("large"));
        h.model->setSection(AppSection::downloads);
    }

    ModelHarness h;
    HeaderController header;
};

// Any part of the application may write the search text: the field, Quick Search, a saved
// search, another page. The reaction is the same for each.
TEST_F(HeaderControllerTest, NewSearchTextFromAnywhereResetsFiltersAndShowsTheLibrary) {
    header.setModel(h.model.get());
    filterAndLeave();
    h.model->setQuery(QStringLiteral("a"));
    EXPECT_EQ(h.model->section(), AppSection::files);
    EXPECT_EQ(h.model->libraryKind(), std::nullopt);
    EXPECT_EQ(h.model->libraryPreset(), QStringLiteral("all"));
    EXPECT_EQ(h.model->query(), QStringLiteral("a")) << "the typed text stays";

    // The same again with text already held: going from "a" to "ab" has to reset the filters just
    // as going from empty to "a" did.
    filterAndLeave();
    h.model->setQuery(QStringLiteral("ab"));
    EXPECT_EQ(h.model->section(), AppSection::files) << "the old text is not consulted";
    EXPECT_EQ(h.model->libraryKind(), std::nullopt);
}

TEST_F(HeaderControllerTest, EmptyTextAndTheFirstAppearanceChangeNothing) {
    // Set while no controller is attached, so nothing reacts and the section can still be chosen
    // freely below.
    h.model->setQuery(QStringLiteral("held"));
    filterAndLeave();
    header.setModel(h.model.get());
    EXPECT_EQ(h.model->section(), AppSection::downloads) << "no reaction when first shown";
    EXPECT_EQ(h.model->libraryKind(), FileKind::image);

    // Clearing changes the query too, but to empty text, which must neither move nor reset
    // anything.
    header.clearSearch();
    EXPECT_EQ(h.model->query(), QString());
    EXPECT_EQ(h.model->section(), AppSection::downloads);
    EXPECT_EQ(h.model->libraryKind(), FileKind::image);
    EXPECT_EQ(h.model->libraryPreset(), QStringLiteral("large"));
}

// One move between sections and whether the selected files stay selected across it.
struct SectionChangeCase {
    AppSection from;
    AppSection to;
    bool keepsSelection;
};

TEST(SectionChangeTest, APageKeepsOnlyTheSelectionItApplies) {
    using S = AppSection;
    // The answer depends on both ends and on the direction: files to graph keeps the selection
    // while graph to files drops it, and activity keeps it when entered from files but not from
    // timeline. Staying in the same section keeps it.
    const SectionChangeCase cases[] = {
        {S::files, S::downloads, false},   {S::files, S::timeline, false},
        {S::files, S::activity, true},     {S::files, S::graph, true},
        {S::timeline, S::activity, false}, {S::timeline, S::search, false},
        {S::overview, S::files, false},    {S::downloads, S::files, false},
        {S::spaces, S::files, false},      {S::timeline, S::files, false},
        {S::graph, S::files, false},       {S::activity, S::files, true},
        {S::files, S::files, true},
    };
    for (const SectionChangeCase& c : cases)
        EXPECT_EQ(sectionChangeKeepsSelection(c.from, c.to), c.keepsSelection)
            << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
    EXPECT_TRUE(sectionShowsSearchText(S::files));
    EXPECT_FALSE(sectionShowsSearchText(S::downloads));
}

// Search, select a result, open Downloaded from: the header no longer shows the search and the
// result's details are gone; moving on to Activity from the library keeps what it plans for.
TEST_F(HeaderControllerTest, LeavingTheLibraryLeavesItsSearchAndSelectionBehind) {
    header.setModel(h.model.get());
    // The record is never added to the index; a path and a name are enough here, and the path also
    // serves as its ID.
    LibraryRecord invoice;
    invoice.path = "/home/me/invoice.pdf";
    invoice.name = "invoice.pdf";
    h.model->setQuery(QStringLiteral("invoice"));
    ASSERT_EQ(h.model->section(), AppSection::files);
    h.model->setSelectedIDs({invoice.path});
    h.model->setSelectedFile(invoice);
    EXPECT_TRUE(header.showsSearchText());
    h.model->setSection(AppSection::activity);
    EXPECT_EQ(h.model->selectedIDs(), std::set<std::string>{invoice.path});
    EXPECT_FALSE(header.showsSearchText());

    // The selection is set anew, so the second departure starts from a known state whatever the
    // return kept.
    h.model->setSection(AppSection::files);
    h.model->setSelectedIDs({invoice.path});
    h.model->setSelectedFile(invoice);
    h.model->setSection(AppSection::downloads);
    EXPECT_FALSE(header.showsSearchText());
    EXPECT_EQ(h.model->query(), QStringLiteral("invoice")) << "kept for the library's return";
    EXPECT_TRUE(h.model->selectedIDs().empty());
    EXPECT_EQ(h.model->selectedFile(), std::nullopt);
}

TEST_F(HeaderControllerTest, ReturnMovesToTheLibraryAndKeepsTheFilters) {
    header.setModel(h.model.get());
    filterAndLeave();
    // No text is entered here, so this shows the move on its own, without the reset that new text
    // brings.
    header.submitSearch();
    EXPECT_EQ(h.model->section(), AppSection::files);
    EXPECT_EQ(h.model->libraryKind(), FileKind::image);
    EXPECT_EQ(h.model->libraryPreset(), QStringLiteral("large"));
}

TEST_F(HeaderControllerTest, ReturnHomeClearsEverythingAndTellsTheButton) {
    header.setModel(h.model.get());
    // Attached before the first move so that it sees both changes: leaving home when the query is
    // set, and coming back. More signals than these two are accepted.
    QSignalSpy atHome(&header, &HeaderController::atHomeChanged);
    h.model->setQuery(QStringLiteral("x"));
    // The order counts: new text resets the filters, and moving from home to the library drops the
    // selection, so both are set after the query.
    h.model->setLibraryKind(FileKind::video);
    const FileRecord file = record("/r", "a.txt");
    h.model->setSelectedFile(file);
    h.model->setSelectedIDs({file.path});
    EXPECT_FALSE(header.atHome());

    header.returnHome();
    EXPECT_TRUE(header.atHome());
    EXPECT_EQ(h.model->section(), AppSection::overview);
    EXPECT_EQ(h.model->query(), QString());
    EXPECT_EQ(h.model->libraryKind(), std::nullopt);
    EXPECT_EQ(h.model->libraryPreset(), QStringLiteral("all"));
    EXPECT_FALSE(h.model->selectedFile());
    EXPECT_TRUE(h.model->selectedIDs().empty());
    EXPECT_GE(atHome.count(), 2);
}

// The size of an empty library is written with the word "Zero", not the digit.
TEST_F(HeaderControllerTest, EmptyLibrarySpellsZeroAsAWord) {
    header.setModel(h.model.get());
    EXPECT_EQ(header.librarySize(), QStringLiteral("Zero KB"));
}

TEST_F(HeaderControllerTest, ConnectOffersTheHomeFolderInTheChooser) {
    header.setModel(h.model.get());
    header.connectHome();
    // The harness's picker records what it is asked for, so the test can check that exactly one
    // request came, with the title meant for the home folder.
    ASSERT_EQ(h.picker->requests.size(), 1u);
    EXPECT_EQ(h.picker->requests.front().title, texts::kPickerHomeTitle);
}

} // namespace
} // namespace tamrel::test
