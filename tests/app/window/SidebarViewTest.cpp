#include "integration/AccessibilityBusEvents.h"
#include "integration/PrivateSessionBus.h"
#include "kit/KitAccessibility.h"
#include "kit/QtAccessibilityGaps.h"
#include "scaffold/TaskServices.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ViewHost.h"
#include "window/SidebarModel.h"

#include <QAccessibleActionInterface>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The sidebar alone, in a window `height` tall.
QByteArray sidebarWindow(int height) {
    return QByteArrayLiteral("import QtQuick\nimport Tamrel\nimport Tamrel.window\n"
                             "Window {\n    width: 240; height: ") +
           QByteArray::number(height) +
           QByteArrayLiteral("\n    Sidebar { anchors.fill: parent }\n}\n");
}

class SidebarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders = h.connect({"Work", "Photos"});
        h.open();
        h.settle();
        host = std::make_unique<ViewHost>(h.model.get());
        TaskServices::attach(host->qml.engine(), {h.clock, h.executor});
        ASSERT_NE(host->show(sidebarWindow(1600)), nullptr);
    }

    ModelHarness h;
    std::vector<std::string> folders;
    std::unique_ptr<ViewHost> host;
};

TEST_F(SidebarViewTest, EveryEntryIsThereUnderItsIdentifierOnceMoreIsOpen) {
    EXPECT_EQ(host->find("sidebar-large-files"), nullptr) << "More starts collapsed";
    host->click("toggle-more");
    for (const char* id : {"navigation-overview",  "sidebar-recents",     "navigation-storage",
                           "navigation-spaces",    "sidebar-images",      "sidebar-videos",
                           "sidebar-music",        "sidebar-documents",   "sidebar-archives",
                           "sidebar-apps",         "navigation-files",    "navigation-duplicates",
                           "navigation-downloads", "sidebar-large-files", "sidebar-screenshots",
                           "navigation-timeline",  "navigation-graph",    "navigation-settings",
                           "navigation-privacy",   "navigation-vault",    "sidebar-connect-folder",
                           "sidebar-folder-17",    "sidebar-brand-mark"})
        EXPECT_NE(host->find(id), nullptr) << id;
    EXPECT_EQ(host->find("connection-status"), nullptr) << "no message, no line";

    host->click("toggle-more");
    // The rows that left are deleted once the event loop comes round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->find("sidebar-large-files") == nullptr; }))
        << "More closes again";
}

// In a window too short for every row, Tab scrolls the list to each row it reaches, down to the
// last of More's entries, so the keyboard is never on a row no one can see.
TEST(SidebarKeyboardTest, TabScrollsTheListToEachRowItReaches) {
    ModelHarness h;
    h.connect({"Work"});
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(sidebarWindow(520)), nullptr);
    ASSERT_TRUE(host.tabTo(QStringLiteral("toggle-more")));
    host.key(Qt::Key_Space);
    auto* list = qobject_cast<QQuickItem*>(host.find("sidebar-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(host.tabTo(QStringLiteral("navigation-overview")));
    QStringList unseen;
    QStringList reached;
    int stops = 0;
    for (; stops < 60 && host.focusName() != QLatin1String("navigation-settings"); ++stops) {
        host.key(Qt::Key_Tab);
        QQuickItem* focused = host.window->activeFocusItem();
        if (!focused || !list->isAncestorOf(focused))
            continue;
        reached << focused->objectName();
        const QRectF box = focused->mapRectToItem(list, focused->boundingRect());
        if (box.top() < 0 || box.bottom() > list->height())
            unseen << focused->objectName();
    }
    EXPECT_EQ(host.focusName(), QStringLiteral("navigation-settings")) << "after " << stops;
    EXPECT_TRUE(reached.contains(QStringLiteral("navigation-graph")))
        << "More's entries were passed by: " << reached.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(list->property("contentY").toDouble(), 0.0) << "the list never scrolled";
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QStringLiteral(", ")).toStdString();
}

// Up and Down on an entry move the keyboard to the entry above or below, never out of the
// sidebar nor onto nothing.
TEST(SidebarKeyboardTest, ArrowsMoveBetweenTheEntries) {
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(sidebarWindow(900)), nullptr);
    auto* list = qobject_cast<QQuickItem*>(host.find("sidebar-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(host.tabTo(QStringLiteral("navigation-overview")));
    const struct {
        int key;
        const char* reached;
    } steps[] = {{Qt::Key_Down, "sidebar-recents"},
                 {Qt::Key_Down, "navigation-storage"},
                 {Qt::Key_Up, "sidebar-recents"},
                 {Qt::Key_Up, "navigation-overview"}};
    for (const auto& step : steps) {
        host.key(step.key);
        QQuickItem* focused = host.window->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(host.focusName(), QLatin1String(step.reached));
        EXPECT_TRUE(list->isAncestorOf(focused)) << "the keyboard left the sidebar";
    }
}

// The arrows go on from the list to the settings entries pinned below it and back, and stop at
// the last of them.
TEST(SidebarKeyboardTest, ArrowsReachTheSettingsEntriesBelowTheList) {
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(sidebarWindow(900)), nullptr);
    auto* list = qobject_cast<QQuickItem*>(host.find("sidebar-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(host.tabTo(QStringLiteral("navigation-settings")));
    host.key(Qt::Key_Up);
    QQuickItem* above = host.window->activeFocusItem();
    ASSERT_NE(above, nullptr);
    EXPECT_TRUE(list->isAncestorOf(above)) << host.focusName().toStdString();
    const struct {
        int key;
        const char* reached;
    } steps[] = {{Qt::Key_Down, "navigation-settings"},
                 {Qt::Key_Down, "navigation-privacy"},
                 {Qt::Key_Down, "navigation-vault"},
                 {Qt::Key_Down, "navigation-vault"},
                 {Qt::Key_Up, "navigation-privacy"}};
    for (const auto& step : steps) {
        host.key(step.key);
        EXPECT_EQ(host.focusName(), QLatin1String(step.reached));
    }
}

// A folder connected while the window is open is reached in its place, below Connect folder and
// above More, by Tab and by the arrows alike; the arrows go on through More and its entries.
TEST(SidebarKeyboardTest, AFolderConnectedLaterIsReachedInItsPlace) {
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(sidebarWindow(1600)), nullptr);
    host.press("sidebar-connect-folder");
    ASSERT_EQ(h.picker->requests.size(), 1u);
    h.picker->completion(std::vector<std::string>{h.home.createFolder("Work")});
    h.settle();
    QString folderRow;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int index = 0; index < 40 && folderRow.isEmpty(); ++index)
            if (host.find(("sidebar-folder-" + std::to_string(index)).c_str()))
                folderRow = QStringLiteral("sidebar-folder-%1").arg(index);
        return !folderRow.isEmpty();
    }));
    QCoreApplication::processEvents();

    const QStringList order = {QStringLiteral("sidebar-connect-folder"), folderRow,
                               QStringLiteral("toggle-more")};
    for (const auto& [forward, backward] :
         {std::pair{Qt::Key_Tab, Qt::Key_Backtab}, std::pair{Qt::Key_Down, Qt::Key_Up}}) {
        ASSERT_TRUE(host.tabTo(order.front()));
        for (qsizetype stop = 1; stop < order.size(); ++stop) {
            host.key(forward);
            EXPECT_EQ(host.focusName(), order[stop])
                << "forward from " << order[stop - 1].toStdString();
        }
        for (qsizetype stop = order.size() - 2; stop >= 0; --stop) {
            host.key(backward);
            EXPECT_EQ(host.focusName(), order[stop]) << "back to " << order[stop].toStdString();
        }
    }
    // Down from an open More reaches its first entry.
    ASSERT_TRUE(host.tabTo(QStringLiteral("toggle-more")));
    host.key(Qt::Key_Space);
    QCoreApplication::processEvents();
    host.key(Qt::Key_Down);
    EXPECT_EQ(host.focusName(), QStringLiteral("sidebar-large-files"));
}

// A window as short as a 1366 by 768 screen gives the sidebar: the rows below the fold are
// shown to exist (the scroll bar stays drawn, the last rows fade), and opening More with the
// mouse brings its last entry into view.
TEST(SidebarShortWindowTest, RowsBelowTheFoldShowAndMoreOpensIntoView) {
    ModelHarness h;
    h.connect({"Work", "Photos", "Music"});
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(sidebarWindow(560)), nullptr);
    auto* list = qobject_cast<QQuickItem*>(host.find("sidebar-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->property("contentHeight").toDouble(), list->height())
        << "the window is tall enough for every row; the case shows nothing";
    QQuickItem* bar = nullptr;
    for (QQuickItem* child : list->childItems())
        if (child->inherits("QQuickScrollBar"))
            bar = child;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->opacity() > 0.5; }))
        << "no scroll bar says the list goes on";
    QObject* fade = host.find("sidebar-more-below");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->property("visible").toBool()) << "nothing fades into the rows below";

    // Rows beyond the view are made in the background.
    QQuickItem* toggle = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        toggle = qobject_cast<QQuickItem*>(host.find("toggle-more"));
        return toggle != nullptr;
    }));
    // Scrolled just far enough for the toggle to show at the bottom, as a user would click it.
    const QRectF box = toggle->mapRectToItem(list, toggle->boundingRect());
    list->setProperty("contentY",
                      list->property("contentY").toDouble() + box.bottom() - list->height() + 2);
    QCoreApplication::processEvents();
    host.click("toggle-more");
    QQuickItem* last = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        last = qobject_cast<QQuickItem*>(host.find("navigation-models"));
        if (!last)
            return false;
        const QRectF shown = last->mapRectToItem(list, last->boundingRect());
        return shown.top() >= 0 && shown.bottom() <= list->height() + 0.5;
    })) << "More's last entry stays below the fold: "
        << (last ? last->mapRectToItem(list, last->boundingRect()).bottom() : -1.0) << " of "
        << list->height() << ", found " << (last != nullptr) << ", contentY "
        << list->property("contentY").toDouble();
}

// In a window as short as a 1366 by 768 screen gives the sidebar, a folder just connected comes
// into view under its Locations heading, clear of the fade over the rows below; the folders the
// window starts with leave the list at its top.
TEST(SidebarShortWindowTest, AFolderJustConnectedComesIntoView) {
    ModelHarness h;
    h.connect({"Work"});
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(sidebarWindow(560)), nullptr);
    auto* list = qobject_cast<QQuickItem*>(host.find("sidebar-list"));
    ASSERT_NE(list, nullptr);
    auto* fade = qobject_cast<QQuickItem*>(host.find("sidebar-more-below"));
    ASSERT_NE(fade, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->property("contentY").toDouble(), list->property("originY").toDouble())
        << "the list starts scrolled";

    host.press("sidebar-connect-folder");
    ASSERT_EQ(h.picker->requests.size(), 1u);
    h.picker->completion(std::vector<std::string>{h.home.createFolder("Photos")});
    h.settle();
    // Clear of the fade: the part of the list a row shows whole in.
    const auto inView = [&](const char* name) {
        auto* row = qobject_cast<QQuickItem*>(host.find(name));
        if (!row || !row->isVisible())
            return false;
        const QRectF shown = row->mapRectToItem(list, row->boundingRect());
        const double clear = list->height() - (fade->isVisible() ? fade->height() : 0.0);
        return shown.top() >= 0 && shown.bottom() <= clear + 0.5;
    };
    QString folderRow;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int index = 0; index < 40 && folderRow.isEmpty(); ++index) {
            QObject* row = host.find(("sidebar-folder-" + std::to_string(index)).c_str());
            if (row && row->property("text").toString() == QStringLiteral("Photos"))
                folderRow = QStringLiteral("sidebar-folder-%1").arg(index);
        }
        return !folderRow.isEmpty();
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inView(qPrintable(folderRow)); }))
        << "the folder just connected stays below the fold, contentY "
        << list->property("contentY").toDouble();
    EXPECT_TRUE(inView("sidebar-connect-folder")) << "its Locations heading is out of view";

    // Still in view once its scan ended and the line above it says how it went.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        h.settle();
        return !h.model->folders()->isIndexing();
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inView(qPrintable(folderRow)); }))
        << "the folder left the view as its scan ended";
}

// A folder connected while the keyboard is on an entry at the top of a short sidebar leaves that
// entry in view: its ring shows where the keyboard is, as after the first folder is connected.
TEST(SidebarShortWindowTest, TheKeyboardsEntryStaysInViewAsAFolderIsConnected) {
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(sidebarWindow(560)), nullptr);
    auto* list = qobject_cast<QQuickItem*>(host.find("sidebar-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(host.tabTo(QStringLiteral("navigation-overview")));

    h.model->folders()->presentFolderPicker(std::nullopt, false);
    ASSERT_EQ(h.picker->requests.size(), 1u);
    h.picker->completion(std::vector<std::string>{h.home.createFolder("Photos")});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        h.settle();
        return !h.model->folders()->isIndexing() && !h.model->folders()->roots().empty();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(host.focusName(), QStringLiteral("navigation-overview"));
    auto* entry = qobject_cast<QQuickItem*>(host.find("navigation-overview"));
    ASSERT_NE(entry, nullptr);
    const QRectF shown = entry->mapRectToItem(list, entry->boundingRect());
    EXPECT_TRUE(shown.top() >= 0 && shown.bottom() <= list->height())
        << "the entry with the keyboard left the view: " << shown.top() << " of " << list->height();
}

TEST_F(SidebarViewTest, ClickingEntriesNavigatesAndMovesTheHighlight) {
    host->click("navigation-duplicates");
    EXPECT_EQ(h.model->section(), AppSection::duplicates);

    host->click("sidebar-images");
    EXPECT_EQ(h.model->section(), AppSection::files);
    EXPECT_EQ(h.model->libraryKind(), FileKind::image);

    host->click("navigation-vault");
    EXPECT_EQ(h.model->section(), AppSection::vault);

    host->click("navigation-overview");
    EXPECT_EQ(h.model->section(), AppSection::overview);
    EXPECT_EQ(h.model->libraryKind(), std::nullopt);
}

// A screen reader's Press on an entry does what a click does, in the list and below it.
TEST_F(SidebarViewTest, AScreenReadersPressOnAnEntryNavigates) {
    AccessibilityRecorder accessibility;
    const struct {
        const char* entry;
        AppSection section;
    } presses[] = {{"navigation-duplicates", AppSection::duplicates},
                   {"navigation-settings", AppSection::settings},
                   {"navigation-downloads", AppSection::downloads}};
    for (const auto& press : presses) {
        auto* entry = qobject_cast<QQuickItem*>(host->find(press.entry));
        ASSERT_NE(entry, nullptr) << press.entry;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(entry);
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->actionInterface(), nullptr);
        element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(h.model->section(), press.section) << press.entry;
    }
}

TEST_F(SidebarViewTest, FolderRowsShowTheLastComponentAndChooseTheirFolder) {
    // The brand, 4 entries, 6 categories, a divider, 3 entries, a divider, Locations: row 17.
    QObject* first = host->find("sidebar-folder-17");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("text").toString(), QStringLiteral("Work"));
    host->click("sidebar-folder-18");
    EXPECT_EQ(h.model->libraryPreset(),
              QStringLiteral("folder:") + QString::fromStdString(folders[1]));
    EXPECT_EQ(h.model->section(), AppSection::files);
}

// The toolkit's tooltip guesses rich text: a folder named like markup must show its path as it is.
TEST(SidebarToolTipTest, AFolderNamedLikeMarkupShowsItsPathAsText) {
    ModelHarness h;
    const std::vector<std::string> folders = h.connect({"<u>U<img src=x>root"});
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(sidebarWindow(1600)), nullptr);
    QObject* tip = host.find("sidebar-folder-tooltip-17");
    ASSERT_NE(tip, nullptr);
    tip->setProperty("visible", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("opened").toBool(); }));
    QObject* text = host.find("sidebar-folder-tooltip-17-text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), QString::fromStdString(folders[0]));
    EXPECT_EQ(text->property("textFormat").toInt(), Qt::PlainText);
    // Drawn as text: the whole path takes room on its line, markup and all.
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    EXPECT_GE(text->property("implicitWidth").toReal(),
              metrics.horizontalAdvance(QStringLiteral("<u>U<img src=x>root")));
}

TEST_F(SidebarViewTest, StatusLineShowsTheIndexState) {
    QObject* status = host->find("sidebar-status-text");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("On this computer"));
    QObject* spinner = host->find("sidebar-status-spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->property("visible").toBool());

    h.model->folders()->pauseIndexing();
    h.settle();
    EXPECT_EQ(status->property("text").toString(), h.model->folders()->isIndexing()
                                                       ? QStringLiteral("Indexing locally…")
                                                       : QStringLiteral("Index paused"));
}

// More, opened and closed from the keyboard, tells a screen reader at once: the element stays
// the same and says expanded or collapsed, and, as Qt's bridge to the desktop's accessibility bus
// leaves that state out, the bus carries the change under the element's path.
TEST_F(SidebarViewTest, MoreTellsAScreenReaderAsItOpensAndCloses) {
    AccessibilityRecorder accessibility;
    QSignalSpy told(host->accessibility(), &KitAccessibility::stateAnnounced);
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    // The connection Qt's bridge opens to the accessibility bus, under the name the kit knows.
    bus.connectAs(QtAccessibilityGaps::bridgeConnectionName());
    AccessibilityBusEvents heard(bus.connect());
    ASSERT_TRUE(heard.isListening());
    ASSERT_TRUE(host->tabTo(QStringLiteral("toggle-more")));
    QObject* more = host->find("toggle-more");
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(more);
    ASSERT_NE(element, nullptr);
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") +
                         QString::number(QAccessible::uniqueId(element));
    ASSERT_TRUE(element->state().expandable && !element->state().expanded);
    const struct {
        Qt::Key key;
        bool expanded;
    } presses[] = {{Qt::Key_Space, true}, {Qt::Key_Return, false}, {Qt::Key_Enter, true}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.expanded ? "opening" : "closing");
        told.clear();
        const std::size_t before = heard.events.size();
        host->key(press.key);
        ASSERT_EQ(host->find("toggle-more"), more) << "More was made anew";
        EXPECT_EQ(host->focusName(), QStringLiteral("toggle-more"));
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.front().front().value<QQuickItem*>(), more);
        EXPECT_EQ(element->state().expanded, press.expanded);
        EXPECT_EQ(element->state().collapsed, !press.expanded);
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.events.size() > before; }))
            << "nothing reached the accessibility bus";
        ASSERT_EQ(heard.events.size(), before + 1);
        EXPECT_EQ(heard.events.back().path, path);
        EXPECT_EQ(heard.events.back().state, QStringLiteral("expanded"));
        EXPECT_EQ(heard.events.back().value, press.expanded ? 1 : 0);
    }
}

// A screen reader hears indexing start and end from the status line, in the window's own words:
// the status line once a run has gone on a moment, the model's status line as it ends; nothing
// in between. On the desktop's accessibility bus, which carries no alert events, the line shows
// anew each time.
TEST_F(SidebarViewTest, IndexingStartAndEndAreAnnounced) {
    AccessibilityRecorder accessibility;
    auto* status = qobject_cast<QQuickItem*>(host->find("sidebar-status"));
    ASSERT_NE(status, nullptr);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(status);
    ASSERT_NE(element, nullptr) << "a screen reader does not reach the status line";
    // Qt's bridge tells each of these to the desktop's bus as the line showing.
    const auto shownOnBus = [&] { return accessibility.timesShown(status); };
    QSignalSpy alerts(host->accessibility(), &KitAccessibility::alerted);
    const auto spoken = [&] { return element->text(QAccessible::Name); };

    h.model->folders()->rescan();
    ASSERT_TRUE(h.model->folders()->isIndexing());
    EXPECT_EQ(alerts.size(), 0) << "told before the run had gone on a moment";
    h.clock->advance(SidebarModel::kStartToldAfter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 1; }));
    ASSERT_TRUE(h.model->folders()->isIndexing());
    EXPECT_EQ(alerts.front().front().value<QQuickItem*>(), status);
    EXPECT_EQ(spoken(), QStringLiteral("Indexing locally…"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownOnBus() == 1; }));

    h.settle();
    ASSERT_FALSE(h.model->folders()->isIndexing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() >= 2; }));
    EXPECT_EQ(alerts.back().front().value<QQuickItem*>(), status);
    EXPECT_TRUE(h.model->statusMessage().endsWith(QStringLiteral(" files indexed locally")))
        << h.model->statusMessage().toStdString();
    EXPECT_EQ(spoken(), h.model->statusMessage());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownOnBus() == 2; }));
    h.settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.size(), 2) << "more than the start and the end";
}

// A scan the user asked for that ends within the moment (a refresh of a small library) is told
// once, by its outcome: never by its start as well, which a reader would hear cut off by it.
TEST_F(SidebarViewTest, AScanThatEndsAtOnceIsToldOnceByItsEnd) {
    AccessibilityRecorder accessibility;
    auto* status = qobject_cast<QQuickItem*>(host->find("sidebar-status"));
    ASSERT_NE(status, nullptr);
    QSignalSpy alerts(host->accessibility(), &KitAccessibility::alerted);
    h.model->folders()->rescan();
    ASSERT_TRUE(h.model->folders()->isIndexing());
    h.settle();
    ASSERT_FALSE(h.model->folders()->isIndexing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() >= 1; }));
    h.clock->advance(10 * SidebarModel::kStartToldAfter);
    h.settle();
    QCoreApplication::processEvents();
    ASSERT_EQ(alerts.size(), 1) << "the start was told too";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name),
              h.model->statusMessage());
    EXPECT_EQ(accessibility.timesShown(status), 1);
}

// Only what the user asked of the folders is told: a scan they started as it ends (and as it
// starts when it goes on, above), a folder's removal as it ends. The rescans that follow an action
// or a change on disk end quietly, and a removal is no indexing to hear of.
TEST(SidebarOutcomeTest, OnlyWhatTheUserAskedIsTold) {
    struct Case {
        const char* what;
        std::function<void(ModelHarness&)> act;
        QStringList told;
    };
    const auto fileNamed = [](ModelHarness& h, const std::string& name) {
        for (const auto& record : *h.model->files())
            if (record.name == name)
                return record.toFileRecord();
        ADD_FAILURE() << name << " is not in the library";
        return FileRecord{};
    };
    const std::vector<Case> cases = {
        {"a rescan",
         [](ModelHarness& h) {
             h.model->folders()->rescan();
             // It goes on a moment, so that its start is told.
             h.clock->advance(SidebarModel::kStartToldAfter);
             QCoreApplication::processEvents();
         },
         {QStringLiteral("Indexing locally\u2026"), QStringLiteral("1 files indexed locally")}},
        {"a rename",
         [&](ModelHarness& h) {
             h.model->plans()->proposeRename(fileNamed(h, "a.txt"), "b.txt");
             h.settle();
             ASSERT_TRUE(h.model->plans()->proposedPlan());
             probe(h.model->plans()->confirmPlan(h.model->plans()->proposedPlan()->id));
         },
         {}},
        {"a change on disk",
         [](ModelHarness& h) {
             h.model->filesDidChange();
             h.settle();
             h.clock->advance(100);
         },
         {}},
        {"removing access",
         [](ModelHarness& h) {
             const FolderGrant photos = h.model->folders()->roots().back();
             h.model->folders()->removeRoot(photos);
         },
         {QStringLiteral("Folder access removed \u00b7 1 files remain indexed")}},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        h.connect({"Docs", "Photos"});
        h.home.createFile("Docs/a.txt", "words");
        h.open();
        h.model->folders()->rescan();
        h.settle();
        ViewHost host(h.model.get());
        TaskServices::attach(host.qml.engine(), {h.clock, h.executor});
        ASSERT_NE(host.show(sidebarWindow(1600)), nullptr);
        auto* status = qobject_cast<QQuickItem*>(host.find("sidebar-status"));
        ASSERT_NE(status, nullptr);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(status);
        ASSERT_NE(element, nullptr);
        QStringList told;
        QObject::connect(host.accessibility(), &KitAccessibility::alerted, status,
                         [&](QQuickItem* item) {
                             if (item == status)
                                 told << element->text(QAccessible::Name);
                         });
        c.act(h);
        h.settle();
        h.clock->advance(100); // any automatic rescan runs
        h.settle();
        QCoreApplication::processEvents();
        EXPECT_EQ(told.join(u" | ").toStdString(), c.told.join(u" | ").toStdString()) << c.what;
    }
}

TEST_F(SidebarViewTest, PlusOpensTheFolderChooser) {
    host->click("sidebar-connect-folder");
    EXPECT_EQ(h.picker->requests.size(), 1u);
}

} // namespace
} // namespace tamrel::test

namespace tamrel::test {
namespace {

// A saved search lines its symbol and title up with the entries above it.
TEST_F(SidebarViewTest, SavedSearchTitlesLineUpWithTheEntries) {
    h.model->setQuery(QStringLiteral("tax"));
    h.model->projects()->saveSearch(QStringLiteral("Taxes"));
    h.model->setQuery(QString());
    QQuickItem* search = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int index = 0; index < 60 && !search; ++index)
            search = qobject_cast<QQuickItem*>(
                host->find(("sidebar-saved-search-" + std::to_string(index)).c_str()));
        return search != nullptr;
    }));
    auto* entry = qobject_cast<QQuickItem*>(host->find("sidebar-recents"));
    ASSERT_NE(entry, nullptr);
    const auto titleX = [&](QQuickItem* row) {
        auto* title =
            qobject_cast<QQuickItem*>(QmlHarness::find(row, QStringLiteral("sidebar-row-title")));
        return title ? title->mapToScene(QPointF(0, 0)).x() : -1.0;
    };
    EXPECT_GT(titleX(entry), 0);
    EXPECT_EQ(titleX(search), titleX(entry));
}

} // namespace
} // namespace tamrel::test
