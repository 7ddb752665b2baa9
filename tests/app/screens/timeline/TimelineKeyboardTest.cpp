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

// The ring of the row the keyboard is on shows whole, from the first row the keyboard enters on to
// the last: the list that clips its rows keeps room for the ring at both ends.
TEST_F(TimelineKeyboard, TheRingOfTheCurrentRowIsWholeAtBothEnds) {
    for (const Qt::Key key : {Qt::Key_unknown, Qt::Key_End, Qt::Key_Home}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        if (key != Qt::Key_unknown)
            QTest::keyClick(host.window.get(), key);
        ASSERT_TRUE(drawFrames(host.window.get()));
        auto* current = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        QQuickItem* ring = nullptr;
        for (QQuickItem* child : current->childItems())
            if (child->objectName() == QStringLiteral("focus-ring") && child->isVisible())
                ring = child;
        ASSERT_NE(ring, nullptr) << "the current row shows no ring";
        const QRectF inList = ring->mapRectToItem(list, ring->boundingRect());
        EXPECT_TRUE(QRectF(0, 0, list->width(), list->height())
                        .adjusted(-0.5, -0.5, 0.5, 0.5)
                        .contains(inList))
            << "the list, " << list->width() << " by " << list->height() << ", cuts the ring at "
            << inList.x() << ", " << inList.y() << ", " << inList.width() << " by "
            << inList.height();
    }
}

} // namespace
} // namespace tamrel::test
