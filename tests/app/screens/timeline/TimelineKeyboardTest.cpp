// The timeline with a screen reader: each row the arrow keys reach takes the reader's focus.

#include "kit/KitAccessibility.h"
#include "scaffold/TaskServices.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/AnnouncedNames.h"
#include "view_support/ScreenHost.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The timeline of three files, its list holding the keyboard.
struct TimelineKeyboard : ::testing::Test {
    AccessibilityRecorder accessibility;
    ModelHarness models;
    ScreenHost host;
    QQuickItem* list = nullptr;

    void SetUp() override {
        const std::string docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        for (int i = 0; i < 3; ++i)
            models.store().upsert(record(docs, "t" + std::to_string(i) + ".txt", 1000 + i));
        models.model->refresh();
        models.settle();
        host.attach(*models.model);
        TaskServices::attach(host.qml.engine(), {models.clock, models.executor});
        ASSERT_NE(
            host.load(QStringLiteral("screens/timeline/TimelinePage.qml"), QSizeF(1000, 800), true),
            nullptr);
        ASSERT_TRUE(host.show(true));
        models.settle();
        list = host.item("timeline-list");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 3; }));
        list->forceActiveFocus(Qt::TabFocusReason);
    }
};

TEST_F(TimelineKeyboard, EveryRowTheArrowsReachIsAnnouncedAndFocused) {
    AnnouncedNames announcements(host.qml.engine());
    ASSERT_TRUE(announcements.listening());
    QStringList& announced = announcements.names;
    for (int step = 0; step < 2; ++step) {
        announced.clear();
        QTest::keyClick(host.window.get(), Qt::Key_Down);
        auto* current = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        const QString file = current->property("name").toString();
        EXPECT_TRUE(std::any_of(announced.begin(), announced.end(),
                                [&](const QString& name) { return name.startsWith(file); }))
            << "step " << step << ": " << file.toStdString() << " was not announced; focus went to "
            << announced.join(QStringLiteral(" | ")).toStdString();
        // The row says when, as the rail beside it shows.
        const QString when = current->property("dayText").toString() + QLatin1Char(' ') +
                             current->property("timeText").toString();
        EXPECT_TRUE(std::any_of(announced.begin(), announced.end(),
                                [&](const QString& name) { return name.contains(when); }))
            << "step " << step << ": " << when.toStdString() << " was not said in "
            << announced.join(QStringLiteral(" | ")).toStdString();
        QStringList focused;
        for (const AccessibleNode& node : accessibleTree(host.window.get()))
            if (node.role == QAccessible::ListItem && node.state.focused)
                focused << node.name;
        ASSERT_EQ(focused.size(), 1)
            << "step " << step << ": " << focused.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(focused.front().startsWith(file)) << focused.front().toStdString();
    }
}

// Home and End reach the first and last event, Page Up and Page Down a screenful back or on
// (here the whole list), each announced as the arrows' rows are.
TEST_F(TimelineKeyboard, HomeEndAndThePageKeysMoveTheCurrentRow) {
    AnnouncedNames announcements(host.qml.engine());
    ASSERT_TRUE(announcements.listening());
    const struct {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_End, 2}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 0}};
    for (const auto& move : moves) {
        SCOPED_TRACE(QKeySequence(move.key).toString().toStdString());
        announcements.names.clear();
        QTest::keyClick(host.window.get(), move.key);
        EXPECT_EQ(list->property("currentIndex").toInt(), move.row);
        auto* current = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        const QString file = current->property("name").toString();
        EXPECT_TRUE(std::any_of(announcements.names.begin(), announcements.names.end(),
                                [&](const QString& name) { return name.startsWith(file); }))
            << announcements.names.join(QStringLiteral(" | ")).toStdString();
    }
}

// An arrow tells a screen reader what changed and nothing more: the reader's focus moves to the
// row reached, once, and no row's selected state is told, since moving selects nothing.
TEST_F(TimelineKeyboard, AnArrowTellsOnlyTheFocusThatMoved) {
    for (int step = 0; step < 2; ++step) {
        accessibility.events.clear();
        QTest::keyClick(host.window.get(), Qt::Key_Down);
        models.settle();
        auto* current = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        const QString file = current->property("name").toString();
        const QStringList told = accessibility.told();
        ASSERT_EQ(told.size(), 1) << "step " << step << ": "
                                  << told.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(told.front().startsWith(QStringLiteral("focus ") + file))
            << told.front().toStdString();
    }
}

// Where the list cuts the ring of the row the keyboard is on, or nothing when it shows whole.
std::string ringCut(QQuickItem* list) {
    auto* current = list->property("currentItem").value<QQuickItem*>();
    if (!current)
        return "no current row";
    QQuickItem* ring = nullptr;
    for (QQuickItem* child : current->childItems())
        if (child->objectName() == QStringLiteral("focus-ring") && child->isVisible())
            ring = child;
    if (!ring)
        return "the current row shows no ring";
    const QRectF inList = ring->mapRectToItem(list, ring->boundingRect());
    if (QRectF(0, 0, list->width(), list->height()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(inList))
        return {};
    return "the list, " + std::to_string(list->height()) + " high, shows the ring from " +
           std::to_string(inList.top()) + " to " + std::to_string(inList.bottom()) + ", from " +
           std::to_string(inList.left()) + " to " + std::to_string(inList.right()) + " across";
}

// The ring of the row the keyboard is on shows whole wherever the keyboard takes it, from the
// first row it enters on through rows the list scrolls to, to the last and back: the list that
// clips its rows keeps room for the ring above, below and beside the row.
TEST_F(TimelineKeyboard, TheRingOfTheCurrentRowIsWholeWhereverTheKeysTakeIt) {
    ASSERT_TRUE(drawFrames(host.window.get()));
    EXPECT_EQ(ringCut(list), "") << "as the keyboard enters the list";
    const std::string docs = models.model->folders()->roots().front().path;
    for (int i = 3; i < 30; ++i)
        models.store().upsert(record(docs, "t" + std::to_string(i) + ".txt", 1000 + i));
    models.model->refresh();
    models.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 30; }));
    std::vector<Qt::Key> keys{Qt::Key_Home};
    keys.insert(keys.end(), 10, Qt::Key_Down);
    keys.push_back(Qt::Key_End);
    keys.insert(keys.end(), 10, Qt::Key_Up);
    keys.push_back(Qt::Key_Home);
    for (std::size_t step = 0; step < keys.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + ", " +
                     QKeySequence(keys[step]).toString().toStdString());
        QTest::keyClick(host.window.get(), keys[step]);
        // The list may scroll to the row over a few frames.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ringCut(list).empty(); }, 1000)) << ringCut(list);
    }
}

} // namespace
} // namespace tamrel::test
