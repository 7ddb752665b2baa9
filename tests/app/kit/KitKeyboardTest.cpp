#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// A page of eight buttons, three of which fit its window at once, under a button outside it.
const QByteArray kTallPage = R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    width: 300; height: 260
    PressButton { objectName: "outside"; text: "Outside"; width: 300; height: 40 }
    Flickable {
        id: scroller
        objectName: "scroller"
        y: 40; width: 300; height: 220
        contentHeight: column.y + column.height + 30
        clip: true
        Column {
            id: column
            y: 30
            spacing: 10
            Repeater {
                model: 8
                PressButton {
                    required property int index
                    objectName: "button-" + index
                    text: "Button " + index
                    width: 300; height: 60
                }
            }
        }
    }
    FocusInView { flickable: scroller }
}
)";

// Tab and Shift+Tab scroll the page just enough to show each control they reach, with a little
// room; a control outside the page leaves it where it is.
TEST(KitFocusInViewTest, TabScrollsThePageToTheControlItReaches) {
    ModelHarness h;
    h.open();
    ViewHost host(h.model.get());
    QQuickWindow* window = host.show(kTallPage);
    ASSERT_NE(window, nullptr);
    auto* scroller = qobject_cast<QQuickItem*>(host.find("scroller"));
    ASSERT_NE(scroller, nullptr);
    const auto shown = [&](const QString& name) {
        auto* item = qobject_cast<QQuickItem*>(host.find(name.toLatin1().constData()));
        if (!item)
            return false;
        const QRectF box = item->mapRectToItem(scroller, item->boundingRect());
        return box.top() >= 0 && box.bottom() <= scroller->height();
    };

    ASSERT_TRUE(host.tabTo(QStringLiteral("button-0")));
    for (int i = 1; i < 8; ++i) {
        host.key(Qt::Key_Tab);
        const QString name = QStringLiteral("button-%1").arg(i);
        ASSERT_EQ(host.focusName(), name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(name); }))
            << name.toStdString() << " at contentY " << scroller->property("contentY").toDouble();
    }
    EXPECT_LE(scroller->property("contentY").toDouble(), 610.0 - 220.0) << "never past the end";

    for (int i = 6; i >= 0; --i) {
        host.key(Qt::Key_Tab, Qt::ShiftModifier);
        const QString name = QStringLiteral("button-%1").arg(i);
        ASSERT_EQ(host.focusName(), name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(name); })) << name.toStdString();
    }
    EXPECT_LE(scroller->property("contentY").toDouble(), 30.0);

    scroller->setProperty("contentY", 100.0);
    host.key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(host.focusName(), QStringLiteral("outside"));
    EXPECT_DOUBLE_EQ(scroller->property("contentY").toDouble(), 100.0);
}

// Three bordered buttons standing for one choice, as a segmented control, and a plain button.
const QByteArray kSegments = R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    id: root
    width: 400; height: 100
    property int chosen: 0
    property int plainPresses: 0
    Row {
        Repeater {
            model: 3
            BorderedButton {
                required property int index
                objectName: "segment-" + index
                text: "Segment " + index
                accessibleRole: Accessible.RadioButton
                accessibleChecked: root.chosen === index
                onClicked: root.chosen = index
            }
        }
        BorderedButton {
            objectName: "plain"
            text: "Plain"
            onClicked: root.plainPresses += 1
        }
    }
}
)";

// Left and Right pass the choice and the keyboard along a segmented control and stop at its
// ends; a plain button beside it is never reached nor pressed by them.
TEST(KitSegmentsTest, ArrowsMoveTheChoiceAlongTheSegments) {
    ModelHarness h;
    h.open();
    ViewHost host(h.model.get());
    QQuickWindow* window = host.show(kSegments);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(host.tabTo(QStringLiteral("segment-0")));
    const struct {
        int key;
        int chosen;
        const char* focused;
    } steps[] = {{Qt::Key_Right, 1, "segment-1"}, {Qt::Key_Right, 2, "segment-2"},
                 {Qt::Key_Right, 2, "segment-2"}, {Qt::Key_Left, 1, "segment-1"},
                 {Qt::Key_Left, 0, "segment-0"},  {Qt::Key_Left, 0, "segment-0"}};
    int step = 0;
    for (const auto& c : steps) {
        host.key(c.key);
        EXPECT_EQ(window->property("chosen").toInt(), c.chosen) << "step " << step;
        EXPECT_EQ(host.focusName(), QLatin1String(c.focused)) << "step " << step;
        ++step;
    }
    ASSERT_TRUE(host.tabTo(QStringLiteral("plain")));
    host.key(Qt::Key_Left);
    EXPECT_EQ(host.focusName(), QStringLiteral("plain"));
    EXPECT_EQ(window->property("chosen").toInt(), 0);
    EXPECT_EQ(window->property("plainPresses").toInt(), 0);
}

} // namespace
} // namespace tamrel::test
