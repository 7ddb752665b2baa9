#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ViewHost.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// A page heading as pages place it: first in a column layout that sets no width of its own, and
// in a narrow one where a long title must wrap.
const QByteArray kHeadings = R"(
import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
Window {
    width: 600; height: 400
    ColumnLayout {
        x: 20; y: 20
        spacing: 22
        SectionHeading { objectName: "loose"; title: "Design kit"; subtitle: "Cards and controls." }
        Text { objectName: "after"; text: "Next"; textFormat: Text.PlainText }
    }
    ColumnLayout {
        x: 300; y: 20; width: 160
        SectionHeading {
            objectName: "narrow"
            Layout.fillWidth: true
            title: "A title long enough to wrap onto more lines"
            subtitle: "A subtitle that wraps as well."
        }
    }
}
)";

QRectF frame(const ViewHost& host, const char* parent, const char* child) {
    auto* scope = qobject_cast<QQuickItem*>(host.find(parent));
    if (!scope)
        return {};
    auto* item = qobject_cast<QQuickItem*>(QmlHarness::find(scope, QString::fromLatin1(child)));
    return item ? QRectF(item->mapToScene(QPointF(0, 0)), item->size()) : QRectF();
}

TEST(SharedViewsTest, SectionHeadingStacksItsTextsAndTakesTheirRoomInALayout) {
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(kHeadings), nullptr);

    const QRectF title = frame(host, "loose", "section-heading-title");
    const QRectF subtitle = frame(host, "loose", "section-heading-subtitle");
    ASSERT_GT(title.width(), 0) << "the title takes no room";
    ASSERT_GT(subtitle.width(), 0) << "the subtitle takes no room";
    EXPECT_GE(subtitle.top(), title.bottom() + 7 - 0.5); // 7 apart, never overlapping
    auto* after = qobject_cast<QQuickItem*>(host.find("after"));
    ASSERT_NE(after, nullptr);
    EXPECT_GE(after->mapToScene(QPointF(0, 0)).y(), subtitle.bottom());

    const QRectF wrapped = frame(host, "narrow", "section-heading-title");
    EXPECT_LE(wrapped.width(), 160);
    EXPECT_GT(wrapped.height(), title.height() * 1.5); // more than one line
    EXPECT_GE(frame(host, "narrow", "section-heading-subtitle").top(), wrapped.bottom());
}

// A screen reader finds the page's title as a heading of its own, with the subtitle under it.
TEST(SharedViewsTest, SectionHeadingReadsAsAHeadingAndItsText) {
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    AccessibilityRecorder accessibility;
    ASSERT_NE(host.show(kHeadings), nullptr);
    const auto tree = accessibleTree(host.window.get());
    EXPECT_NE(nodeNamed(tree, QAccessible::Heading, QStringLiteral("Design kit")), nullptr)
        << "the title is no heading";
    EXPECT_NE(nodeNamed(tree, QAccessible::StaticText, QStringLiteral("Cards and controls.")),
              nullptr)
        << "the subtitle is not read";
}

} // namespace
} // namespace tamrel::test
