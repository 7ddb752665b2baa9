// After OK on the damaged-index alert, every list that says the library is unavailable offers
// Rebuild Index itself, one press away: the user never needs the alert again, nor a restart.

#include "index/IntelligenceError.h"
#include "support/AppModelTestAccess.h"
#include "view_support/MainWindowFixture.h"

#include <QQuickItem>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

struct ListOffer {
    AppSection section;
    // The rebuild buttons of the section's lists of files.
    std::vector<const char*> buttons;
};

bool shownOnScreen(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

TEST(RebuildFromTheLists, EveryUnavailableListOffersTheRebuildAfterOk) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window));
    const std::string kept = fixture.models.dataDirectory + "/index-damaged.sqlite";
    AppModelTestAccess::showIndexError(
        fixture.model, IntelligenceError::damaged("database disk image is malformed"));
    QObject* alert = fixture.find("error-alert");
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert->property("opened").toBool(); }));
    QTest::keyClick(fixture.window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alert->property("opened").toBool(); }));
    ASSERT_TRUE(fixture.model.folders()->canRebuildIndex());

    const std::vector<ListOffer> offers = {
        {AppSection::overview, {"home-recent-rebuild-index", "home-sources-rebuild-index"}},
        {AppSection::files, {"library-rebuild-index"}},
        {AppSection::downloads, {"downloads-rebuild-index"}},
        {AppSection::timeline, {"timeline-rebuild-index"}},
        {AppSection::graph, {"connections-rebuild-index"}},
        {AppSection::duplicates, {"duplicates-rebuild-index"}},
    };
    for (const ListOffer& offer : offers) {
        fixture.model.setSection(offer.section);
        for (const char* button : offer.buttons) {
            SCOPED_TRACE(button);
            EXPECT_TRUE(QTest::qWaitFor([&] { return shownOnScreen(fixture.find(button)); }));
            EXPECT_EQ(fixture.find(button)->property("text").toString(), "Rebuild Index");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(kept)) << "showing the offer rebuilds nothing";

    // Tab reaches the library's offer, and Space takes it: the damaged index is kept aside, the
    // offer goes with the damage and the list says what it holds again.
    fixture.model.setSection(AppSection::files);
    auto* rebuild = qobject_cast<QQuickItem*>(fixture.find("library-rebuild-index"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOnScreen(rebuild); }));
    EXPECT_TRUE(rebuild->activeFocusOnTab());
    rebuild->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(fixture.window, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(kept); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.model.folders()->libraryUnavailable(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rebuild->isVisible(); }));
}

} // namespace
} // namespace tamrel::test
