#include "screens/library/FakeLibrarySource.h"
#include "screens/library/LibraryController.h"
#include "support/ManualClock.h"
#include "support/ManualExecutor.h"
#include "view_support/AccessibleTree.h"
#include "view_support/Eventually.h"
#include "view_support/ScreenHost.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <set>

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
    ScreenHost host;
    QQuickWindow& window = *host.window;
    QQuickItem* page = nullptr;

    void open() {
        page = host.load(QStringLiteral("screens/library/LibraryPage.qml"), QSizeF(1100, 700));
        ASSERT_NE(page, nullptr);
        auto* controller = qobject_cast<LibraryController*>(host.find("library-controller"));
        ASSERT_NE(controller, nullptr);
        controller->attach(&source, TaskServices{clock, executor});
        settle(*executor);
    }
    void TearDown() override {
        // A search the wake runs starts the wait for it to settle: that one is woken too.
        for (int round = 0; round < 2; ++round) {
            clock->wakeAll();
            settle(*executor);
        }
    }

    // The item `name` (under `within` when several share the name).
    QObject* find(const char* name, const char* within = nullptr) {
        return host.find(name, within);
    }
    bool shows(const char* name, const char* within = nullptr) { return host.shows(name, within); }
    QString text(const char* name) { return host.text(name); }
    void click(const char* name, const char* within = nullptr) { host.press(name, within); }
};

// The kind menu marks the current choice, whether the user or a filter from elsewhere made it.
TEST_F(LibraryPageTest, TheKindMenuMarksTheCurrentKind) {
    open();
    auto* controller = qobject_cast<LibraryController*>(host.find("library-controller"));
    ASSERT_NE(controller, nullptr);
    const auto marked = [&] {
        std::vector<std::string> names;
        for (const char* name : {"library-kind-all", "library-kind-image", "library-kind-video"}) {
            QObject* item = find(name);
            if (!item)
                return std::vector<std::string>{std::string("missing ") + name};
            if (item->property("checked").toBool())
                names.emplace_back(name);
        }
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(marked(), Names{"library-kind-all"});
    controller->setKindValue(QStringLiteral("image"));
    settle(*executor);
    EXPECT_EQ(marked(), Names{"library-kind-image"});
    // Chosen in the menu, as a click does: the item ticks itself, then the choice applies.
    QObject* video = find("library-kind-video");
    ASSERT_NE(video, nullptr);
    QMetaObject::invokeMethod(video, "toggle");
    QMetaObject::invokeMethod(video, "triggered");
    settle(*executor);
    EXPECT_EQ(controller->kindValue(), u"video");
    EXPECT_EQ(marked(), Names{"library-kind-video"});
    controller->setKindValue(QString());
    settle(*executor);
    EXPECT_EQ(marked(), Names{"library-kind-all"});
}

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

// Behind the alert of an index that cannot be read, a search that found nothing says the library
// is unavailable, and the count lines count nothing: "0 matches" would say the user has no such
// files. Once the index is back, the page says what the search found.
TEST_F(LibraryPageTest, AnUnavailableLibraryIsNotAnEmptyOne) {
    source.queryText = QStringLiteral("invoice");
    source.unavailable = true;
    open();
    EXPECT_TRUE(shows("library-unavailable"));
    EXPECT_FALSE(shows("library-empty-state"));
    EXPECT_EQ(find("empty-state-title", "library-unavailable")->property("text").toString(),
              u"Your library is unavailable");
    EXPECT_EQ(text("library-count-summary"), u"Unavailable");
    EXPECT_EQ(text("library-count"), u"");

    source.setUnavailable(false);
    settle(*executor);
    EXPECT_FALSE(shows("library-unavailable"));
    EXPECT_TRUE(shows("library-empty-state"));
    EXPECT_EQ(text("library-count-summary"), u"0 matches \u00b7 Zero KB");
}

// What a search found is spoken as it arrives: the count line, or that nothing matched.
TEST_F(LibraryPageTest, ASearchOutcomeIsAnnounced) {
    source.filesList = asLibrary(someFiles(3));
    open();
    QSignalSpy alerts(host.accessibility(), &KitAccessibility::alerted);
    source.setQuery(QStringLiteral("note"));
    source.publishResults(someFiles(2), false);
    settle(*executor);
    const auto searchSettles = [&] {
        clock->advance(0.2); // the typing pause: the search runs
        settle(*executor);
        clock->advance(0.5); // nothing follows: the search settled
        settle(*executor);
    };
    searchSettles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(ScreenHost::spokenAlerts(alerts).back(), text("library-count"));
    EXPECT_FALSE(text("library-count").isEmpty());
    alerts.clear();
    source.publishResults({}, false);
    settle(*executor);
    searchSettles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(ScreenHost::spokenAlerts(alerts).back(), QStringLiteral("No matching files"));
}

// Typing a search tells its outcome once, for the text the user settled on: each keystroke's
// answer on the way, even one with the same count, is not heard.
TEST_F(LibraryPageTest, ASearchIsHeardOnceItSettles) {
    source.filesList = asLibrary(someFiles(3));
    open();
    QStringList heard;
    QObject::connect(host.accessibility(), &KitAccessibility::alerted, page, [&](QQuickItem* item) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(item);
        heard << (element ? element->text(QAccessible::Name) : QString());
    });
    for (const char* typed : {"n", "no", "not"}) {
        source.setQuery(QString::fromLatin1(typed));
        clock->advance(0.2); // the typing pause: this keystroke's search runs
        settle(*executor);
        source.publishResults(someFiles(2), false);
        settle(*executor);
        EXPECT_TRUE(heard.isEmpty()) << typed << ": " << heard.join(u", ").toStdString();
    }
    clock->advance(1);
    settle(*executor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }));
    clock->advance(1);
    settle(*executor);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.join(u" | ").toStdString(), text("library-count").toStdString());
    EXPECT_TRUE(text("library-count").startsWith(u"Showing 2 of 2"))
        << text("library-count").toStdString();
}

// A page made while a search runs (one typed in the header over another section) hears the
// search's outcome once, as it settles: its count line showing with the page is no outcome yet.
TEST_F(LibraryPageTest, APageMadeWhileASearchRunsHearsItsOutcomeOnce) {
    AccessibilityRecorder accessibility;
    source.filesList = asLibrary(someFiles(3));
    source.queryText = QStringLiteral("n");
    // The section's page is made hidden and shows once made, as the window's loader has it.
    host.window->contentItem()->setVisible(false);
    open();
    host.window->contentItem()->setVisible(true);
    source.publishResults(someFiles(2), false);
    settle(*executor);
    // The window draws the page while the search runs.
    ASSERT_TRUE(host.show());
    ASSERT_TRUE(drawFrames(host.window.get()));
    for (int pause = 0; pause < 2; ++pause) {
        clock->advance(1); // the typing pause, then nothing follows: the search settled
        settle(*executor);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(),
              text("library-count").toStdString());
    EXPECT_TRUE(text("library-count").startsWith(u"Showing 2 of 2"))
        << text("library-count").toStdString();
}

// The lines that announce a search's outcome and a Trash's stay alerts once a screen reader's
// bridge starts, as it does while the page lives: a label's class sets its own role then, over
// the page's, and a reader on the desktop's bus would hear neither line.
TEST_F(LibraryPageTest, TheOutcomeLinesStayAlertsOnceAScreenReaderStarts) {
    source.filesList = asLibrary(someFiles(3));
    open();
    source.setQuery(QStringLiteral("note"));
    source.publishResults(someFiles(2), false);
    settle(*executor);
    for (int pause = 0; pause < 2; ++pause) {
        clock->advance(1); // the typing pause, then nothing follows: the outcome is told
        settle(*executor);
    }
    QAccessible::setActive(true);
    for (const char* name : {"library-count", "library-action-outcome"}) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(find(name));
        ASSERT_NE(element, nullptr) << name;
        EXPECT_EQ(element->role(), QAccessible::AlertMessage) << name;
    }
}

// A Trash reviewed from the library says what it moved once confirmed, on screen and aloud; a
// plan confirmed before the review, or none, says nothing.
TEST_F(LibraryPageTest, AConfirmedTrashSaysWhatItMoved) {
    source.filesList = asLibrary(someFiles(3));
    source.receipt = FakeLibrarySource::trashReceipt("OLD", 1);
    open();
    QSignalSpy alerts(host.accessibility(), &KitAccessibility::alerted);
    source.publishReceipt("OLD", 1);
    EXPECT_FALSE(shows("library-action-outcome"));
    source.setSelectedIDs({"/home/me/notes/note0.txt", "/home/me/notes/note1.txt"});
    ASSERT_EVENTUALLY(shows("library-review-trash", "library-bottom-bar"));
    click("library-review-trash", "library-bottom-bar");
    ASSERT_EQ(source.trashed.size(), 1u);
    source.publishReceipt("OLD", 1);
    EXPECT_FALSE(shows("library-action-outcome"));
    EXPECT_TRUE(alerts.isEmpty());
    source.publishReceipt("NEW", 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("library-action-outcome"); }));
    EXPECT_EQ(text("library-action-outcome"), QStringLiteral("Moved 2 files to the Trash"));
    EXPECT_EQ(ScreenHost::spokenAlerts(alerts),
              QStringList{QStringLiteral("Moved 2 files to the Trash")});
}

// The Trash's line tells of the newest outcome only: a later action (a rename, an undo) or a new
// search takes it away, so the bar never tells an older outcome as the newest.
struct TrashLineCase {
    const char* after;
    void (*act)(FakeLibrarySource&);
};

class LibraryTrashLine : public LibraryPageTest,
                         public ::testing::WithParamInterface<TrashLineCase> {};

TEST_P(LibraryTrashLine, GivesWayToALaterOutcome) {
    source.filesList = asLibrary(someFiles(3));
    source.receipt = FakeLibrarySource::trashReceipt("OLD", 1);
    open();
    source.setSelectedIDs({"/home/me/notes/note0.txt"});
    ASSERT_EVENTUALLY(shows("library-review-trash", "library-bottom-bar"));
    click("library-review-trash", "library-bottom-bar");
    source.publishReceipt("TRASHED", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("library-action-outcome"); }));
    source.publishReceipt("TRASHED", 1); // told again, the same receipt keeps its line
    EXPECT_TRUE(shows("library-action-outcome"));
    GetParam().act(source);
    settle(*executor);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows("library-action-outcome"); }));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LibraryTrashLine,
                         ::testing::Values(TrashLineCase{"ARename",
                                                         [](FakeLibrarySource& s) {
                                                             s.publishReceipt("RENAMED", 1);
                                                         }},
                                           TrashLineCase{"ANewSearch",
                                                         [](FakeLibrarySource& s) {
                                                             s.setQuery(QStringLiteral("note"));
                                                         }}),
                         [](const auto& test) { return std::string(test.param.after); });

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
    // The inspector follows the selection a double-click interval later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows("library-inspector"); }));
    EXPECT_TRUE(shows("library-copy-text"));
    click("library-review-trash");
    ASSERT_EQ(source.trashed.size(), 1u);
    EXPECT_EQ(source.trashed.front().front().path, "/home/me/notes/note1.txt");
}

// The open file menus under `root`: popups hang off the items that declare them.
std::vector<QObject*> openFileMenus(QObject* root) {
    std::vector<QObject*> open;
    QmlHarness::visit(root, [&open](QObject* object) {
        if (object->objectName() == u"file-context-menu" && object->property("visible").toBool())
            open.push_back(object);
        return false;
    });
    return open;
}

struct LayoutMenuCase {
    const char* viewButton;
    const char* rows; // the view that lists the files
    QPointF firstRow; // a point inside its first row, in the view's coordinates
};

class LibraryLayoutMenuTest : public LibraryPageTest,
                              public testing::WithParamInterface<LayoutMenuCase> {
protected:
    // Opens the page over the source's files in the case's layout and clicks its first row with
    // the secondary button; answers the file menus that opened (none when nothing opened).
    std::vector<QObject*> openMenuOnFirstRow() {
        const LayoutMenuCase& c = GetParam();
        open();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            ADD_FAILURE() << "the window was not shown";
            return {};
        }
        click(c.viewButton);
        auto* rows = qobject_cast<QQuickItem*>(find(c.rows));
        if (!rows || !QTest::qWaitFor([&] { return rows->isVisible() && rows->height() > 0; })) {
            ADD_FAILURE() << c.rows << " did not show";
            return {};
        }
        QTest::qWait(0); // let the view build its rows
        QTest::mouseClick(&window, Qt::RightButton, {}, rows->mapToScene(c.firstRow).toPoint());
        std::vector<QObject*> menus;
        if (!QTest::qWaitFor([&] {
                menus = openFileMenus(page);
                return !menus.empty();
            }))
            ADD_FAILURE() << "no file menu opened";
        return menus;
    }
};

// Every layout offers the file's menu on a secondary click, for the file under the pointer.
TEST_P(LibraryLayoutMenuTest, SecondaryClickOpensTheMenuOfTheFileUnderThePointer) {
    const LayoutMenuCase& c = GetParam();
    source.filesList = asLibrary(someFiles(3));
    const std::vector<QObject*> menus = openMenuOnFirstRow();
    EXPECT_FALSE(menus.empty()) << c.viewButton;
    ASSERT_EQ(menus.size(), 1u) << c.viewButton;
    EXPECT_EQ(menus.front()->property("path").toString(), u"/home/me/notes/note0.txt");
    EXPECT_EQ(source.selectedIDs(), std::set<std::string>{}) << "a menu is no selection";
}

// A Trash reviewed from a file's menu says what it moved as one reviewed from the bottom bar
// does, on screen and aloud, in every layout.
TEST_P(LibraryLayoutMenuTest, ATrashFromTheFileMenuSaysWhatItMoved) {
    const LayoutMenuCase& c = GetParam();
    source.filesList = asLibrary(someFiles(3));
    source.receipt = FakeLibrarySource::trashReceipt("OLD", 1);
    const std::vector<QObject*> menus = openMenuOnFirstRow();
    ASSERT_FALSE(menus.empty()) << c.viewButton;
    QObject* entry = menus.front()->findChild<QObject*>(QStringLiteral("file-menu-reviewTrash"));
    ASSERT_NE(entry, nullptr);
    QSignalSpy alerts(host.accessibility(), &KitAccessibility::alerted);
    QMetaObject::invokeMethod(entry, "triggered");
    source.publishReceipt("NEW", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("library-action-outcome"); })) << c.viewButton;
    EXPECT_EQ(text("library-action-outcome"), QStringLiteral("Moved 1 file to the Trash"));
    EXPECT_EQ(ScreenHost::spokenAlerts(alerts),
              QStringList{QStringLiteral("Moved 1 file to the Trash")});
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LibraryLayoutMenuTest,
    testing::Values(LayoutMenuCase{"library-view-grid", "library-grid", {60, 60}},
                    LayoutMenuCase{"library-view-list", "library-table-rows", {60, 19}},
                    LayoutMenuCase{"library-view-columns", "library-folder-files", {60, 12}}));

} // namespace
} // namespace tamrel::test
