#include "common/Json.h"
#include "support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

Json saved(const ModelHarness& h) {
    return Json::parse(h.readPreferences());
}

TEST(AppModelSavedSearches, AreSavedUnderTheirNameOrTheirQuery) {
    ModelHarness h;
    auto& model = h.open();
    model.setQuery("   ");
    model.saveSearch("blank");
    EXPECT_TRUE(model.savedSearches().empty());

    model.setQuery(" pdf last week ");
    model.saveSearch("");
    model.saveSearch("  ");
    model.saveSearch("Reports");
    ASSERT_EQ(model.savedSearches().size(), 3u);
    EXPECT_EQ(model.savedSearches()[0].name, " pdf last week ");
    EXPECT_EQ(model.savedSearches()[1].name, "  ");
    EXPECT_NE(model.savedSearches()[0].id, model.savedSearches()[1].id);
    EXPECT_EQ(saved(h)["searches"].size(), 3u);

    model.removeSearch(model.savedSearches()[1]);
    EXPECT_EQ(saved(h)["searches"].size(), 2u);
    EXPECT_EQ(saved(h)["searches"][1]["name"], "Reports");
    EXPECT_EQ(saved(h)["searches"][1]["query"], " pdf last week ");
}

TEST(AppModelProjects, ChangesArePersistedAndCounted) {
    ModelHarness h;
    auto& model = h.open();
    EXPECT_FALSE(model.createSpace("  "));
    auto id = model.createSpace("  Trip ");
    ASSERT_TRUE(id);
    EXPECT_EQ(model.spaces().at(0).name, "Trip");
    const ProjectSpace trip = model.spaces().at(0);

    FileRecord file = test::record("/r", "a.txt");
    model.addToSpace(file, trip);
    const auto revision = model.spacesRevision();
    ::unlink((h.dataDirectory + "/preferences.json").c_str());
    model.addToSpace(file, trip); // already there: nothing changes, nothing is written
    EXPECT_EQ(model.spacesRevision(), revision);
    EXPECT_FALSE(h.home.exists("data/preferences.json"));

    model.removeFromSpace(test::record("/r", "absent.txt"), trip); // still counted and saved
    EXPECT_EQ(model.spacesRevision(), revision + 1);
    EXPECT_EQ(saved(h)["spaces"][0]["paths"], Json::array({"/r/a.txt"}));

    model.renameSpace(trip, "Holiday");
    EXPECT_EQ(saved(h)["spaces"][0]["name"], "Holiday");

    // Reopening the data directory brings the projects back.
    h.model.reset();
    auto& reopened = h.open();
    ASSERT_EQ(reopened.spaces().size(), 1u);
    EXPECT_EQ(reopened.spaces()[0].id, *id);
    EXPECT_EQ(reopened.spaces()[0].paths, std::vector<std::string>{"/r/a.txt"});
}

TEST(AppModelProjects, BatchAddTakesOnlyLibraryFilesOnce) {
    ModelHarness h;
    auto& model = h.open();
    model.createSpace("P");
    const auto revision = model.spacesRevision();
    model.addToSpace(std::vector<FileRecord>{test::record("/r", "x")}, model.spaces()[0]);
    EXPECT_EQ(model.spacesRevision(), revision);
    EXPECT_TRUE(model.spaces()[0].paths.empty());
}

TEST(AppModelProjects, OnlyTheLastDeletedProjectCanBeRestored) {
    ModelHarness h;
    auto& model = h.open();
    model.createSpace("A");
    model.createSpace("B");
    model.createSpace("C");
    const ProjectSpace a = model.spaces()[0];
    const ProjectSpace b = model.spaces()[1];

    model.removeSpace(a);
    EXPECT_TRUE(model.showsDeletedSpaceNotice());
    h.clock->advance(4);
    h.settle();
    model.removeSpace(b); // A's notice ends, B's starts now
    EXPECT_EQ(saved(h)["recentlyDeletedSpace"]["name"], "B");
    h.clock->advance(4); // A's wait would have ended here
    h.settle();
    EXPECT_TRUE(model.showsDeletedSpaceNotice());
    h.clock->advance(2);
    h.settle();
    EXPECT_FALSE(model.showsDeletedSpaceNotice());

    model.restoreDeletedSpace(); // still possible after the notice hid itself
    ASSERT_EQ(model.spaces().size(), 2u);
    EXPECT_EQ(model.spaces().back().id, b.id);
    EXPECT_FALSE(model.recentlyDeletedSpace());
    EXPECT_FALSE(saved(h).contains("recentlyDeletedSpace"));
    model.restoreDeletedSpace(); // nothing left to restore
    EXPECT_EQ(model.spaces().size(), 2u);
}

TEST(AppModelProjects, TheDeletedProjectSurvivesARestart) {
    ModelHarness h;
    h.open().createSpace("Old");
    h.model->removeSpace(h.model->spaces()[0]);
    h.model.reset();
    auto& model = h.open();
    ASSERT_TRUE(model.recentlyDeletedSpace());
    model.restoreDeletedSpace();
    EXPECT_EQ(model.spaces().at(0).name, "Old");
}

} // namespace
} // namespace tamrel
