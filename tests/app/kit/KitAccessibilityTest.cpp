#include "kit/KitAccessibility.h"

#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The objectNames of the items a spy on `stateAnnounced` recorded.
QStringList toldItems(const QSignalSpy& told) {
    QStringList names;
    for (const QList<QVariant>& signal : told) {
        auto* item = signal.front().value<QQuickItem*>();
        names.append(item ? item->objectName() : QString());
    }
    return names;
}

// Kit buttons that stand for no choice and open nothing tell a screen reader no checked or
// expanded state, neither as they are made nor later (a reader would hear "not checked" for a
// plain button); a disclosure and a choice tell each change.
TEST(KitAccessibilityTest, OnlyButtonsWithAStateTellIt) {
    ModelHarness h;
    h.open();
    ViewHost host(h.model.get());
    QSignalSpy told(host.accessibility(), &KitAccessibility::stateAnnounced);
    QQuickWindow* window = host.show(R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    width: 300; height: 200
    property bool open: false
    property bool chosen: false
    Column {
        PressButton { objectName: "plain"; text: "Plain" }
        BorderedButton { objectName: "plain-bordered"; text: "Bordered" }
        PressButton { objectName: "disclosure"; text: "More"; accessibleExpanded: open }
        PressButton { objectName: "choice"; text: "Grid"; accessibleChecked: chosen }
    }
}
)");
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    for (const char* plain : {"plain", "plain-bordered"})
        EXPECT_FALSE(toldItems(told).contains(QLatin1String(plain)))
            << plain
            << " told a state: " << toldItems(told).join(QStringLiteral(", ")).toStdString();

    told.clear();
    window->setProperty("open", true);
    window->setProperty("chosen", true);
    EXPECT_EQ(toldItems(told),
              (QStringList{QStringLiteral("disclosure"), QStringLiteral("choice")}));
}

} // namespace
} // namespace tamrel::test
