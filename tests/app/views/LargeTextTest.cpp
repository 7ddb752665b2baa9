// At a desktop font half again as large as the default (13.5 points), rows grow with their text
// and a text cut short can still be read whole, as a tooltip.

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

// The order of the members matters. The font size is set before the model and the views exist, and
// the host comes last, so it is destroyed first and does not outlive the model whose pointer it
// was given.
struct LargeTextTest : ::testing::Test {
    DesktopFontSize fontSize{13.5};
    ModelHarness models;
    std::unique_ptr<ViewHost> host;

    void SetUp() override {
        models.open();
        models.settle();
        host = std::make_unique<ViewHost>(models.model.get());
    }
    // Gives null both when nothing has the name and when the object is not a visual item, so a
    // wait can call it again and again until the item appears.
    QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(host->find(name)); }
};

TEST_F(LargeTextTest, FileMenuRowsAreAsTallAsTheirText) {
    QQuickWindow* window = host->show(R"(
import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit
import Tamrel.views
Window {
    width: 500; height: 400
    readonly property real scale: Kit.textScale
    Menu {
        id: menu
        objectName: "menu"
        FileMenuItem { objectName: "open-entry"; text: "Open"; symbol: "doc" }
        FileMenuItem {
            objectName: "trash-entry"; text: "Review move to Trash…"; symbol: "trash"
            destructive: true
        }
    }
    Component.onCompleted: menu.popup(0, 0)
}
)");
    ASSERT_NE(window, nullptr);
    // Makes sure the large font has reached the kit. Without a scale of 1.5 the size checks below
    // would prove nothing about large text.
    ASSERT_DOUBLE_EQ(window->property("scale").toDouble(), 1.5);
    for (const char* name : {"open-entry", "trash-entry"}) {
        QQuickItem* entry = nullptr;
        // The entries come into being as the menu opens, and their height is 0 until they are laid
        // out, so the wait looks the item up afresh each time and asks for both.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (entry = item(name)) && entry->height() > 0; }))
            << name;
        auto* content = entry->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(content, nullptr);
        // Only the height between the paddings is left for the text. It is compared with the
        // height the content asks for, not the one it was given, since a squeezed content would
        // otherwise seem to fit.
        const double room = entry->height() - entry->property("topPadding").toDouble() -
                            entry->property("bottomPadding").toDouble();
        EXPECT_GE(room, content->implicitHeight())
            << name << ": a row of " << entry->height() << " px cuts its text";
        // The symbol's column (18 px at the default size) grows with the symbol, which would
        // otherwise run into the label.
        QQuickItem* symbol = nullptr;
        // Searches below this entry only, because both entries hold a symbol under the same object
        // name and a search of the whole window could return the other one.
        for (QQuickItem* child : entry->findChildren<QQuickItem*>())
            if (child->objectName() == QLatin1String("file-menu-symbol"))
                symbol = child;
        ASSERT_NE(symbol, nullptr) << name;
        // At scale 1.5 the 18 px column becomes 27 px. The half pixel taken off allows for
        // rounding, so anything from 26.5 px passes.
        EXPECT_GE(symbol->width(), 18 * 1.5 - 0.5)
            << name << ": a symbol column of " << symbol->width() << " px";
    }
}

// The file menu widens to its longest entry, as far as its window allows; in a window too narrow
// for it the cut entry still shows whole as a tooltip.
TEST_F(LargeTextTest, TheFileMenuIsAsWideAsItsLongestEntryWithinItsWindow) {
    const struct {
        int windowWidth;
        bool cut;
    } cases[] = {{700, false}, {220, true}};
    // Each case loads a new window of its own width, so the menu and its entry have to be looked
    // up again on every pass.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.windowWidth);
        QQuickWindow* window = host->show(QByteArray(R"(
import QtQuick
import Tamrel.views
Window {
    width: )") + QByteArray::number(test.windowWidth) +
                                          R"(; height: 500
    FileContextMenu {
        id: menu
        objectName: "menu"
        path: "/w/a.txt"
    }
    Component.onCompleted: menu.popup(0, 0)
}
)");
        ASSERT_NE(window, nullptr);
        QObject* menu = host->find("menu");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
        QQuickItem* trash = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            trash = item("file-menu-reviewTrash");
            return trash && trash->width() > 0;
        }));
        ASSERT_EQ(trash->property("text").toString(), QStringLiteral("Review move to Trash…"));
        // The label's cut state may still change while the menu takes its final width, so the test
        // waits for the expected state instead of reading it once.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return trash->property("labelCut").toBool() == test.cut;
        })) << "a menu of "
            << menu->property("width").toDouble() << " px " << (test.cut ? "does not cut" : "cuts")
            << " the entry";
        // Holds in both cases: in the 220 px window the menu must stop at the window's edge, even
        // though its longest entry then has to be cut.
        EXPECT_LE(menu->property("width").toDouble(), test.windowWidth);
        // Closes the menu before the next case puts another window in place.
        menu->setProperty("visible", false);
    }
}

// The box is 120 px wide, too narrow at this font for its first choice. The tooltip is reached
// with the Tab key, so keyboard focus alone must bring it up, without a pointer resting on the
// box.
TEST_F(LargeTextTest, AChoiceTheBoxCutsShortShowsWholeAsATooltip) {
    QQuickWindow* window = host->show(R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    width: 400; height: 300
    KitComboBox { objectName: "combo"; width: 120; model: ["Recently modified", "Name"] }
}
)");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(host->tabTo(QStringLiteral("combo")));
    QObject* tip = host->find("kit-combo-tip");
    ASSERT_NE(tip, nullptr) << "the box has no tooltip for its choice";
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->property("visible").toBool(); }))
        << "the cut choice shows no tooltip";
    EXPECT_EQ(tip->property("text").toString(), QStringLiteral("Recently modified"));
}

TEST_F(LargeTextTest, ASidebarTitleTheSidebarCutsShortShowsWholeAsATooltip) {
    QQuickWindow* window = host->show(R"(
import QtQuick
import Tamrel
import Tamrel.window
Window {
    width: 130; height: 900
    Sidebar { anchors.fill: parent }
}
)");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(host->tabTo(QStringLiteral("navigation-duplicates")));
    auto* entry = item("navigation-duplicates");
    ASSERT_NE(entry, nullptr);
    QQuickItem* title = nullptr;
    // The title is sought inside this one entry, as its object name is a general one for sidebar
    // rows and not tied to the duplicates entry.
    for (QQuickItem* child : entry->findChildren<QQuickItem*>())
        if (child->objectName() == QLatin1String("sidebar-row-title"))
            title = child;
    ASSERT_NE(title, nullptr);
    // A precondition of the test: if the title fitted into the 130 px sidebar, a missing tooltip
    // would be right and the checks below would mean nothing.
    ASSERT_TRUE(title->property("truncated").toBool()) << "the case shows nothing: the title fits";
    QObject* tip = host->find("navigation-duplicates-tip");
    ASSERT_NE(tip, nullptr) << "the entry has no tooltip for its title";
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->property("visible").toBool(); }));
    // Compared with the title's own text, which stays complete when only its display is shortened,
    // so a reworded title does not break the test.
    EXPECT_EQ(tip->property("text").toString(), title->property("text").toString());
}

} // namespace
} // namespace tamrel::test
