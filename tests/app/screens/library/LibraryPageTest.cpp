#include "screens/library/FakeLibrarySource.h"
#include "screens/library/LibraryController.h"
#include "support/ManualClock.h"
#include "support/ManualExecutor.h"
#include "view_support/QmlHarness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

std::vector<LibraryRecord> someFiles(int count) {
    std::vector<LibraryRecord> records;
    for (int index = 0; index < count; ++index) {
        LibraryRecord record;
        record.name = "note" + std::to_string(index) + ".txt";
        record.path = "/home/me/notes/" + record.name;
        record.kind = FileKind::document;
        record.size = 2000;
        records.push_back(record);
    }
    return records;
}

// The library page in a window, its controller running over a fake model.
struct LibraryPageTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    FakeLibrarySource source;
    QQuickWindow window;
    QmlHarness harness;
    QQuickItem* page = nullptr;

    void open() {
        page = qobject_cast<QQuickItem*>(
            harness.create(QStringLiteral("screens/library/LibraryPage.qml")));
        ASSERT_NE(page, nullptr);
        window.resize(1100, 700);
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1100, 700));
        auto* controller =
            qobject_cast<LibraryController*>(QmlHarness::find(page, "library-controller"));
        ASSERT_NE(controller, nullptr);
        controller->attach(&source, TaskServices{clock, executor});
        settle(*executor);
    }
    void TearDown() override {
        clock->wakeAll();
        settle(*executor);
    }

    // The item `name` (under `within` when several share the name).
    QObject* find(const char* name, const char* within = nullptr) {
        QObject* root = within ? QmlHarness::find(page, QString::fromUtf8(within)) : page;
        return QmlHarness::find(root, QString::fromUtf8(name));
    }
    bool shows(const char* name, const char* within = nullptr) {
        auto* item = qobject_cast<QQuickItem*>(find(name, within));
        return item && item->isVisible();
    }
    QString text(const char* name) {
        QObject* item = QmlHarness::find(page, QString::fromUtf8(name));
        return item ? item->property("text").toString() : QString();
    }
    void click(const char* name, const char* within = nullptr) {
        QObject* button = find(name, within);
        ASSERT_NE(button, nullptr) << name;
        QMetaObject::invokeMethod(button, "clicked");
    }
};

TEST_F(LibraryPageTest, AnEmptyLibraryInvitesAFolder) {
    open();
    EXPECT_TRUE(shows("library-empty-state"));
    EXPECT_EQ(text("empty-state-title"), u"Your library starts here");
    EXPECT_EQ(text("empty-state-message"), u"Connect a folder to see your files here.");
    EXPECT_FALSE(shows("library-grid"));
}

TEST_F(LibraryPageTest, ASearchWithoutMatchesSaysSo) {
    source.filesList = asLibrary(someFiles(3));
    source.queryText = QStringLiteral(" ");
    open();
    EXPECT_EQ(text("empty-state-title"), u"No matching files");
    EXPECT_EQ(text("library-title"), u"Search results");
    EXPECT_TRUE(shows("library-understood-as"));
}

TEST_F(LibraryPageTest, PagesThroughLongListsWithTheBottomBarButton) {
    source.filesList = asLibrary(someFiles(250));
    open();
    EXPECT_TRUE(shows("library-grid"));
    EXPECT_TRUE(shows("library-load-more-files", "library-bottom-bar"));
    EXPECT_FALSE(shows("library-load-more-matches"));
    click("library-load-more-files", "library-bottom-bar");
    EXPECT_FALSE(shows("library-load-more-files", "library-bottom-bar"));
    EXPECT_TRUE(text("library-count").startsWith(u"Showing "));
    // Switching layouts keeps the grown page; the columns browser counts its folder.
    click("library-view-columns");
    EXPECT_FALSE(shows("library-load-more-files", "library-columns"));
    EXPECT_EQ(text("library-folder-footer"), u"Showing 250 of 250");
}

TEST_F(LibraryPageTest, OffersMoreMatchesWhileTheModelHasThem) {
    source.filesList = asLibrary(someFiles(3));
    source.queryText = QStringLiteral("note");
    source.resultsList = asResults(someFiles(3));
    source.moreResults = true;
    open();
    EXPECT_TRUE(shows("library-load-more-matches"));
    EXPECT_EQ(text("library-load-more-matches"), u"Load more matches");
    click("library-load-more-matches");
    EXPECT_EQ(source.loadMoreCalls, 1);
    source.pendingLoad->wake();
    settle(*executor);
}

TEST_F(LibraryPageTest, SwitchesLayoutsAndShowsTheSelection) {
    source.filesList = asLibrary(someFiles(3));
    open();
    click("library-view-list");
    EXPECT_TRUE(shows("library-table"));
    click("library-view-columns");
    EXPECT_TRUE(shows("library-columns"));
    EXPECT_EQ(text("library-folder-footer"), u"Showing 3 of 3");
    source.setSelectedIDs({"/home/me/notes/note1.txt"});
    EXPECT_TRUE(shows("library-inspector"));
    EXPECT_TRUE(shows("library-copy-text"));
    click("library-review-trash");
    ASSERT_EQ(source.trashed.size(), 1u);
    EXPECT_EQ(source.trashed.front().front().path, "/home/me/notes/note1.txt");
}

} // namespace
} // namespace tamrel::test
