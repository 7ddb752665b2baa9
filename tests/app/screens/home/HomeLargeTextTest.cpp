// At a desktop font half again as large as the default (13.5 points), a library card's size
// that the card cuts short can still be read whole, as a tooltip.

#include "support/ModelHarness.h"
#include "view_support/DesktopFontSize.h"
#include "view_support/ViewHost.h"

#include <QFont>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

TEST(HomeLargeText, ACardSizeTheCardCutsShortShowsWholeAsATooltip) {
    DesktopFontSize fontSize{13.5};
    ModelHarness models;
    models.open();
    models.settle();
    ViewHost host(models.model.get());
    // The width a card takes in a window 1366 pixels wide.
    QQuickWindow* window = host.show(R"(
import QtQuick
import Tamrel
import Tamrel.kit
import Tamrel.screens.home
Window {
    width: 400; height: 300
    readonly property real scale: Kit.textScale
    FolderLibraryCard {
        objectName: "card"
        width: 167
        title: "Images"; symbol: "photo"; decorativeIndex: 0
        value: "896 bytes"; detail: "3 files"; accessibleLabel: "Images"
    }
}
)");
    ASSERT_NE(window, nullptr);
    ASSERT_DOUBLE_EQ(window->property("scale").toDouble(), 1.5);
    auto* size = qobject_cast<QQuickItem*>(host.find("folder-card-size"));
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(size->property("truncated").toBool()) << "the case shows nothing: the size fits";
    ASSERT_TRUE(host.tabTo(QStringLiteral("card")));
    QObject* tip = host.find("folder-card-tip");
    ASSERT_NE(tip, nullptr) << "the card has no tooltip for its size";
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->property("visible").toBool(); }))
        << "the cut size shows no tooltip";
    EXPECT_EQ(tip->property("text").toString(), QStringLiteral("896 bytes"));
}

} // namespace
} // namespace tamrel::test
