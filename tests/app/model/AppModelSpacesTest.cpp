/*
 * Covers saved searches and projects, both in the model and in the settings file it keeps. Changes
 * are written as they are made, so the file is read straight after a call without settling; only
 * the notice about a deleted project depends on time, which the harness's clock moves by hand.
 * Restarts are played by releasing the model and opening another on the same data directory.
 */
#include "common/Json.h"
#include "support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// Parses the file anew on each call, so it shows what is on disk at that moment and not what the
// model holds.
Json saved(const ModelHarness& h) {
    return Json::parse(h.readPreferences());
}

TEST(AppModelSavedSearches, AreSavedUnderTheirNameOrTheirQuery) {
    ModelHarness h;
    auto& model = h.open();
    // A query of nothing but spaces is not saved, even when a name is given for it.
    model.setQuery("   ");
    model.projects()->saveSearch("blank");
    EXPECT_TRUE(model.projects()->savedSearches().empty());

    model.setQuery(" pdf last week ");
    // Only an empty name falls back to the query, whose outer spaces are kept. A name of two
    // spaces is not empty and stays as typed. The same query may be saved repeatedly, each time
    // under its own id.
    model.projects()->saveSearch("");
    model.projects()->saveSearch("  ");
    model.projects()->saveSearch("Reports");
    ASSERT_EQ(model.projects()->savedSearches().size(), 3u);
    EXPECT_EQ(model.projects()->savedSearches()[0].name, " pdf last week ");
    EXPECT_EQ(model.projects()->savedSearches()[1].name, "  ");
    EXPECT_NE(model.projects()->savedSearches()[0].id, model.projects()->savedSearches()[1].id);
    EXPECT_EQ(saved(h)["searches"].size(), 3u);

    // All three entries share one query, so the removal must take exactly the one passed: Reports
    // moves from position 2 to 1.
    model.projects()->removeSearch(model.projects()->savedSearches()[1]);
    EXPECT_EQ(saved(h)["searches"].size(), 2u);
    EXPECT_EQ(saved(h)["searches"][1]["name"], "Reports");
    EXPECT_EQ(saved(h)["searches"][1]["query"], " pdf last week ");
}

TEST(AppModelProjects, ChangesArePersistedAndCounted) {
    ModelHarness h;
    auto& model = h.open();
    // Project names are trimmed, unlike those of saved searches: spaces alone give no project and
    // no id, and the outer spaces of the next name are dropped.
    EXPECT_FALSE(model.projects()->createSpace("  "));
    auto id = model.projects()->createSpace("  Trip ");
    ASSERT_TRUE(id);
    EXPECT_EQ(model.projects()->spaces().at(0).name, "Trip");
    // A copy taken while the project is empty, and it stays that way. The calls below pass this
    // outdated copy, yet the second add finds the file already there, so the model looks at its
    // current project and not at the copy's paths.
    const ProjectSpace trip = model.projects()->spaces().at(0);

    FileRecord file = test::record("/r", "a.txt");
    model.projects()->addToSpace(file, trip);
    // The settings file is deleted once the revision is noted. Any write would bring it back, so
    // its absence after the repeated add shows that nothing was saved.
    const auto revision = model.projects()->spacesRevision();
    ::unlink((h.dataDirectory + "/preferences.json").c_str());
    model.projects()->addToSpace(file, trip); // already there: nothing changes, nothing is written
    EXPECT_EQ(model.projects()->spacesRevision(), revision);
    EXPECT_FALSE(h.home.exists("data/preferences.json"));

    model.projects()->removeFromSpace(test::record("/r", "absent.txt"),
                                      trip); // still counted and saved
    EXPECT_EQ(model.projects()->spacesRevision(), revision + 1);
    EXPECT_EQ(saved(h)["spaces"][0]["paths"], Json::array({"/r/a.txt"}));

    model.projects()->renameSpace(trip, "Holiday");
    EXPECT_EQ(saved(h)["spaces"][0]["name"], "Holiday");

    // Reopening the data directory brings the projects back.
    h.model.reset();
    auto& reopened = h.open();
    ASSERT_EQ(reopened.projects()->spaces().size(), 1u);
    EXPECT_EQ(reopened.projects()->spaces()[0].id, *id);
    EXPECT_EQ(reopened.projects()->spaces()[0].paths, std::vector<std::string>{"/r/a.txt"});
}

TEST(AppModelProjects, BatchAddTakesOnlyLibraryFilesOnce) {
    ModelHarness h;
    auto& model = h.open();
    model.projects()->createSpace("P");
    const auto revision = model.projects()->spacesRevision();
    // The file was never indexed, so the batch form drops it and does not even raise the revision.
    // The single-file form in the test above takes a file that the index does not hold.
    model.projects()->addToSpace(std::vector<FileRecord>{test::record("/r", "x")},
                                 model.projects()->spaces()[0]);
    EXPECT_EQ(model.projects()->spacesRevision(), revision);
    EXPECT_TRUE(model.projects()->spaces()[0].paths.empty());
}

TEST(AppModelProjects, OnlyTheLastDeletedProjectCanBeRestored) {
    ModelHarness h;
    auto& model = h.open();
    model.projects()->createSpace("A");
    model.projects()->createSpace("B");
    model.projects()->createSpace("C");
    const ProjectSpace a = model.projects()->spaces()[0];
    const ProjectSpace b = model.projects()->spaces()[1];

    model.projects()->removeSpace(a);
    EXPECT_TRUE(model.projects()->showsDeletedSpaceNotice());
    // Counted from A's removal, B is removed at 4, the notice is still up at 8 and gone by 10. It
    // thus outlasts 4 after B's removal but not 6, and a wait left over from A does not cut it
    // short.
    h.clock->advance(4);
    h.settle();
    // There is room for one deleted project: B takes A's place, and A can no longer be restored.
    model.projects()->removeSpace(b); // A's notice ends, B's starts now
    EXPECT_EQ(saved(h)["recentlyDeletedSpace"]["name"], "B");
    h.clock->advance(4); // A's wait would have ended here
    h.settle();
    EXPECT_TRUE(model.projects()->showsDeletedSpaceNotice());
    h.clock->advance(2);
    h.settle();
    EXPECT_FALSE(model.projects()->showsDeletedSpaceNotice());

    model.projects()->restoreDeletedSpace(); // still possible after the notice hid itself
    ASSERT_EQ(model.projects()->spaces().size(), 2u);
    // B stood before C when it was deleted, but it returns at the end of the list, with its old
    // id.
    EXPECT_EQ(model.projects()->spaces().back().id, b.id);
    EXPECT_FALSE(model.projects()->recentlyDeletedSpace());
    EXPECT_FALSE(saved(h).contains("recentlyDeletedSpace"));
    model.projects()->restoreDeletedSpace(); // nothing left to restore
    EXPECT_EQ(model.projects()->spaces().size(), 2u);
}

TEST(AppModelProjects, TheDeletedProjectSurvivesARestart) {
    ModelHarness h;
    h.open().projects()->createSpace("Old");
    h.model->projects()->removeSpace(h.model->projects()->spaces()[0]);
    // Ends the first run while the deleted project is still restorable, so what the next model
    // offers was read from the settings.
    h.model.reset();
    auto& model = h.open();
    ASSERT_TRUE(model.projects()->recentlyDeletedSpace());
    model.projects()->restoreDeletedSpace();
    EXPECT_EQ(model.projects()->spaces().at(0).name, "Old");
}

} // namespace
} // namespace tamrel
