// Menus and drop-down lists under a pointer that rests where they open: the arrow keys and Return
// act on the keyboard's entry, never on the entry that happens to lie under the pointer, and hover
// takes the highlight once the pointer really moves. The file menu, a menu of the menu bar, a
// plain menu and a drop-down are each opened by keyboard over the pointer.
#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The offscreen platform shows no hover effects; a desktop with a pointer does.
class HoverEffectsOn {
public:
    HoverEffectsOn() : before_(QGuiApplication::styleHints()->useHoverEffects()) {
        QGuiApplication::styleHints()->setUseHoverEffects(true);
    }
    ~HoverEffectsOn() { QGuiApplication::styleHints()->setUseHoverEffects(before_); }
    HoverEffectsOn(const HoverEffectsOn&) = delete;
    HoverEffectsOn& operator=(const HoverEffectsOn&) = delete;

private:
    bool before_;
};

// Each window holds a control with the keyboard focus, which opens the popup named "popup" on
// `openKey`; `current` is the popup's highlighted entry (-1 for none) and `chosen` the entry
// Return or a click last ran (its index). Entries are named `entryName` and their index from the
// top.
struct PopupCase {
    const char* name;
    const char* source;
    Qt::Key openKey;
    const char* entryName;
};

void PrintTo(const PopupCase& popupCase, std::ostream* out) {
    *out << popupCase.name;
}

// Lets `window` draw twice: Qt Quick tells the items under a resting pointer that they are
// hovered as it draws.
void drawTwice(QQuickWindow* window) {
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (frames.count() == 1)
            window->update();
        return frames.count() >= 2;
    }));
}

const PopupCase kCases[] = {
    {"FileMenu", R"(
import QtQuick
import Tamrel.views
Window {
    width: 520; height: 480
    property int current: menu.currentIndex
    property string chosen
    Item {
        objectName: "opener"
        focus: true
        width: 40; height: 40
        Keys.onPressed: event => { if (event.key === Qt.Key_Menu) menu.popup(100, 60); }
    }
    FileContextMenu {
        id: menu
        objectName: "popup"
        path: "/w/report.txt"
        onEntryChosen: action => chosen = ["open", "reveal", "inspect", "copyPath"].indexOf(action)
        onOpened: {
            for (const [index, action] of ["open", "reveal", "inspect", "copyPath"].entries())
                menu.itemAt(index).objectName = "entry-" + index;
        }
    }
}
)",
     Qt::Key_Menu, "entry-"},
    {"MenuBarMenu", R"(
import QtQuick
import QtQuick.Controls
import Tamrel.window
Window {
    id: root
    width: 520; height: 480
    property int current: menu.currentIndex
    property string chosen
    Item {
        id: opener
        objectName: "opener"
        focus: true
        width: 40; height: 40
        Keys.onPressed: event => { if (event.key === Qt.Key_Menu) menu.popup(100, 60); }
    }
    MenuBarMenu {
        id: menu
        objectName: "popup"
        ready: true
        onClosed: opener.forceActiveFocus()
        entries: Component {
            MenuEntries {
                MenuCommand { text: "First"; onTriggered: root.chosen = "0" }
                MenuCommand { text: "Second"; onTriggered: root.chosen = "1" }
                MenuCommand { text: "Third"; onTriggered: root.chosen = "2" }
                MenuCommand { text: "Fourth"; onTriggered: root.chosen = "3" }
                MenuCommand { text: "Fifth"; onTriggered: root.chosen = "4" }
            }
        }
        onOpened: {
            for (let index = 0; index < menu.count; ++index)
                menu.itemAt(index).objectName = "entry-" + index;
        }
    }
}
)",
     Qt::Key_Menu, "entry-"},
    {"PlainMenu", R"(
import QtQuick
import QtQuick.Controls
import Tamrel.kit
Window {
    id: root
    width: 520; height: 480
    property int current: menu.currentIndex
    property string chosen
    Item {
        id: opener
        objectName: "opener"
        focus: true
        width: 40; height: 40
        Keys.onPressed: event => { if (event.key === Qt.Key_Menu) menu.popup(100, 60); }
    }
    Menu {
        id: menu
        objectName: "popup"
        onClosed: opener.forceActiveFocus()
        Repeater {
            model: 5
            PlainMenuItem {
                required property int index
                objectName: "entry-" + index
                text: "Kind " + index
                onTriggered: root.chosen = index
            }
        }
    }
}
)",
     Qt::Key_Menu, "entry-"},
    {"DropDown", R"(
import QtQuick
import Tamrel.kit
Window {
    width: 520; height: 480
    property int current: box.highlightedIndex
    property string chosen
    KitComboBox {
        id: box
        objectName: "opener"
        focus: true
        x: 100; y: 20; width: 200
        model: ["Option 0", "Option 1", "Option 2", "Option 3", "Option 4", "Option 5"]
        popup.objectName: "popup"
        onActivated: index => chosen = index
    }
}
)",
     Qt::Key_Space, "kit-combo-option-"},
};

class PopupHoverTest : public ::testing::TestWithParam<PopupCase> {
protected:
    void SetUp() override {
        harness.open();
        host = std::make_unique<ViewHost>(harness.model.get());
        window = host->show(GetParam().source);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActive(); }));
        popup = host->find("popup");
        ASSERT_NE(popup, nullptr);
    }

    int current() const { return window->property("current").toInt(); }
    QString chosen() const { return window->property("chosen").toString(); }
    bool opened() const { return popup->property("opened").toBool(); }

    QQuickItem* entry(int index) const {
        const QString name = QString::fromLatin1(GetParam().entryName) + QString::number(index);
        return host->item(name.toLatin1().constData());
    }
    QPoint centreOf(int index) const {
        QQuickItem* item = entry(index);
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()
                    : QPoint();
    }

    void open() {
        QTest::keyClick(window, GetParam().openKey);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened(); })) << "the key opens the popup";
    }
    void close() {
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }));
    }

    void drawTwice() { ASSERT_NO_FATAL_FAILURE(tamrel::test::drawTwice(window)); }

    // Opens the popup once to learn where its entry `index` lies, closes it, rests the pointer
    // there and opens it again by keyboard.
    void openOverResting(int index) {
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return entry(index) && entry(index)->isVisible(); }));
        drawTwice();
        resting = centreOf(index);
        close();
        QTest::mouseMove(window, resting);
        drawTwice();
        open();
        drawTwice();
    }

    HoverEffectsOn hoverEffects;
    ModelHarness harness;
    std::unique_ptr<ViewHost> host;
    QQuickWindow* window = nullptr;
    QObject* popup = nullptr;
    QPoint resting;
};

TEST_P(PopupHoverTest, TheArrowsAndReturnActOnTheKeyboardsEntryUnderARestingPointer) {
    constexpr int underPointer = 3;
    ASSERT_NO_FATAL_FAILURE(openOverResting(underPointer));
    const int first = current();
    EXPECT_NE(first, underPointer) << "the entry under the resting pointer takes no highlight";
    EXPECT_LE(first, 0) << "the popup opens on its first entry or none";

    QTest::keyClick(window, Qt::Key_Down);
    drawTwice();
    EXPECT_EQ(current(), first + 1) << "Down goes one entry on from the keyboard's";
    QTest::keyClick(window, Qt::Key_Down);
    drawTwice();
    QTest::keyClick(window, Qt::Key_Up);
    drawTwice();
    ASSERT_EQ(current(), first + 1) << "Up comes back to it";

    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chosen().isEmpty(); }));
    EXPECT_EQ(chosen(), QString::number(first + 1)) << "Return runs the keyboard's entry";
}

TEST_P(PopupHoverTest, APointerThatMovesHighlightsTheEntryUnderIt) {
    constexpr int underPointer = 3;
    ASSERT_NO_FATAL_FAILURE(openOverResting(underPointer));
    ASSERT_NE(current(), underPointer);

    // A move within the entry is a move all the same.
    QTest::mouseMove(window, resting + QPoint(4, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return current() == underPointer; }))
        << "hover highlights the entry under a pointer that moved; current " << current();

    // The keyboard leads again from its next key, and the entry under the resting pointer does
    // not take its place back.
    QTest::keyClick(window, Qt::Key_Up);
    drawTwice();
    drawTwice();
    EXPECT_EQ(current(), underPointer - 1);

    // A click runs the entry clicked, wherever the keyboard is.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chosen().isEmpty(); }));
    EXPECT_EQ(chosen(), QStringLiteral("1"));
}

// A long drop-down scrolls under the pointer as the arrows go down it: the options that pass under
// the resting pointer take no highlight from the arrows' option.
TEST(PopupHoverScrollTest, AListTheArrowsScrollUnderThePointerKeepsTheArrowsOption) {
    HoverEffectsOn hoverEffects;
    ModelHarness harness;
    harness.open();
    ViewHost host(harness.model.get());
    QQuickWindow* window = host.show(R"(
import QtQuick
import Tamrel.kit
Window {
    width: 400; height: 300
    KitComboBox {
        objectName: "box"
        focus: true
        x: 20; y: 10; width: 200
        model: Array.from({ length: 40 }, (_, index) => "Option " + index)
    }
}
)");
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActive(); }));
    QObject* box = host.find("box");
    ASSERT_NE(box, nullptr);
    auto* popup = box->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);
    const auto highlighted = [&] { return box->property("highlightedIndex").toInt(); };

    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
    QQuickItem* option = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        option = host.item("kit-combo-option-2");
        return option && option->isVisible();
    }));
    QTest::mouseMove(
        window, option->mapToScene(QPointF(option->width() / 2, option->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlighted() == 2; }))
        << "the pointer that moved onto an option highlights it";

    auto* list = qobject_cast<QQuickItem*>(popup->property("contentItem").value<QObject*>());
    ASSERT_NE(list, nullptr);
    for (int step = 1; step <= 12; ++step) {
        QTest::keyClick(window, Qt::Key_Down);
        ASSERT_NO_FATAL_FAILURE(drawTwice(window));
        ASSERT_NO_FATAL_FAILURE(drawTwice(window));
        ASSERT_EQ(highlighted(), 2 + step) << "after " << step << " Down";
    }
    EXPECT_GT(list->property("contentY").toDouble(), 0.0) << "the list scrolled under the pointer";

    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(box->property("currentIndex").toInt(), 14);
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupHoverTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
