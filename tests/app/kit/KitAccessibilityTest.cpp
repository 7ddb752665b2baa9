#include "kit/KitAccessibility.h"

#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ViewHost.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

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

// Kit buttons tell a screen reader no state as they are made (nothing changed yet), and those that
// stand for no choice and open nothing never tell one (a reader would hear "not checked" for a
// plain button); a disclosure and a choice tell each change.
TEST(KitAccessibilityTest, OnlyButtonsWithAStateTellIt) {
    ModelHarness h;
    h.open();
    ViewHost host(h.model.get());
    // The module's types are known once a file imports it: the kit's helper is then there to spy
    // on before the buttons are made.
    QQmlComponent importer(&host.qml.engine());
    importer.setData("import QtQml\nimport Tamrel\nQtObject {}", QUrl());
    std::unique_ptr<QObject>(importer.create());
    QSignalSpy told(host.accessibility(), &KitAccessibility::stateAnnounced);
    ASSERT_TRUE(told.isValid());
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
    EXPECT_TRUE(told.isEmpty()) << "told as they were made: "
                                << toldItems(told).join(QStringLiteral(", ")).toStdString();

    told.clear();
    window->setProperty("open", true);
    window->setProperty("chosen", true);
    EXPECT_EQ(toldItems(told),
              (QStringList{QStringLiteral("disclosure"), QStringLiteral("choice")}));
}

// An alert is heard from the page that shows, not from a page the user left, whose work may
// still end there; an alert whose own line is still turning visible is heard.
TEST(KitAccessibilityTest, AlertsOfAPageLeftAreNotHeard) {
    ModelHarness h;
    h.open();
    ViewHost host(h.model.get());
    QQmlComponent importer(&host.qml.engine());
    importer.setData("import QtQml\nimport Tamrel\nQtObject {}", QUrl());
    std::unique_ptr<QObject>(importer.create());
    QSignalSpy alerted(host.accessibility(), &KitAccessibility::alerted);
    ASSERT_TRUE(alerted.isValid());
    QQuickWindow* window = host.show(R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    width: 300; height: 200
    Item {
        objectName: "shown-page"
        anchors.fill: parent
        KitText { objectName: "shown-line"; text: "2 items moved to Trash" }
        KitText { objectName: "arriving-line"; visible: false; text: "1 file renamed" }
    }
    Item {
        objectName: "left-page"
        visible: false
        KitText { objectName: "left-line"; text: "4 sources" }
    }
}
)");
    ASSERT_NE(window, nullptr);
    const struct {
        const char* line;
        bool heard;
    } cases[] = {{"shown-line", true}, {"arriving-line", true}, {"left-line", false}};
    for (const auto& c : cases) {
        alerted.clear();
        auto* line = window->findChild<QQuickItem*>(QString::fromLatin1(c.line));
        ASSERT_NE(line, nullptr) << c.line;
        host.accessibility()->alert(line);
        EXPECT_EQ(alerted.size(), c.heard ? 1 : 0) << c.line;
    }
}

// A sheet that opens without a first control to focus puts a screen reader on the sheet itself,
// read as a dialog under its title; one that focuses a control leaves the telling to it.
TEST(KitAccessibilityTest, ASheetOpenedWithoutAControlIsWhereTheReaderIs) {
    ModelHarness h;
    h.open();
    ViewHost host(h.model.get());
    QQuickWindow* window = host.show(R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    width: 400; height: 300
    Sheet {
        objectName: "plain-sheet"
        title: "Review selected files"
        width: 300; height: 200
        contentItem: Item {}
    }
    Sheet {
        objectName: "focused-sheet"
        title: "Rename file"
        width: 300; height: 200
        initialFocus: field
        contentItem: Item { PressButton { id: field; objectName: "sheet-button"; text: "Done" } }
    }
}
)");
    ASSERT_NE(window, nullptr);
    QSignalSpy announced(host.accessibility(), &KitAccessibility::announced);
    QObject* plain = host.find("plain-sheet");
    ASSERT_NE(plain, nullptr);
    QMetaObject::invokeMethod(plain, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain->property("opened").toBool(); }));
    ASSERT_EQ(announced.size(), 1);
    auto* frame = announced.front().front().value<QQuickItem*>();
    QAccessibleInterface* element = frame ? QAccessible::queryAccessibleInterface(frame) : nullptr;
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Dialog);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Review selected files"));
    QMetaObject::invokeMethod(plain, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plain->property("visible").toBool(); }));

    announced.clear();
    QObject* focused = host.find("focused-sheet");
    QMetaObject::invokeMethod(focused, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused->property("opened").toBool(); }));
    EXPECT_EQ(host.focusName(), QStringLiteral("sheet-button"));
    EXPECT_TRUE(announced.isEmpty());
}

// Every field a user types into tells a screen reader what each key typed or deleted, whoever
// made the field: a stock text field, the kit's, a bare text input, a text area. A password field
// tells nothing of its text, and a text that a field only shows changes quietly.
TEST(KitAccessibilityTest, EveryFieldTellsWhatIsTypedButAPasswordOrShownText) {
    AccessibilityRecorder accessibility;
    ModelHarness h;
    h.open();
    ViewHost host(h.model.get());
    QQuickWindow* window = host.show(R"(
import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit
Window {
    width: 400; height: 400
    Column {
        TextField { objectName: "stock"; width: 200; Accessible.name: "Stock" }
        KitTextField { objectName: "kit"; width: 200; accessibleName: "Kit" }
        TextInput { objectName: "bare"; width: 200; height: 20; Accessible.role: Accessible.EditableText; Accessible.name: "Bare" }
        TextArea { objectName: "area"; width: 200; Accessible.name: "Area" }
        KitTextField { objectName: "secret"; width: 200; accessibleName: "Password"; echoMode: TextInput.Password }
        TextEdit { objectName: "shown"; width: 200; height: 20; readOnly: true; text: "a path"; Accessible.role: Accessible.StaticText; Accessible.name: text }
    }
}
)");
    ASSERT_NE(window, nullptr);
    const auto changes = [&](QObject* field) {
        int count = 0;
        for (const auto& event : accessibility.events)
            if (event.object == field &&
                (event.type == QAccessible::TextInserted ||
                 event.type == QAccessible::TextRemoved || event.type == QAccessible::TextUpdated))
                ++count;
        return count;
    };
    const struct {
        const char* field;
        int told;
    } fields[] = {{"stock", 4}, {"kit", 4}, {"bare", 4}, {"area", 4}, {"secret", 0}};
    for (const auto& c : fields) {
        auto* field = window->findChild<QQuickItem*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr) << c.field;
        field->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasActiveFocus()) << c.field;
        for (const char key : {'t', 'a', 'x'})
            QTest::keyClick(window, key);
        QTest::keyClick(window, Qt::Key_Backspace);
        EXPECT_EQ(field->property("text").toString(), QStringLiteral("ta")) << c.field;
        EXPECT_EQ(changes(field), c.told) << c.field;
    }
    auto* shown = window->findChild<QQuickItem*>(QStringLiteral("shown"));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(QAccessible::queryAccessibleInterface(shown), nullptr);
    shown->setProperty("text", QStringLiteral("another path"));
    EXPECT_EQ(changes(shown), 0);
    // What a reader was told of a password is kept nowhere.
    auto* secret = window->findChild<QQuickItem*>(QStringLiteral("secret"));
    EXPECT_FALSE(secret->property("tamrelToldText").isValid());
}

// A drop-down tells a screen reader where the arrows are: in its open list each option they reach
// takes the reader's focus and reads as selected, the list closed on a choice leaves the reader on
// the box again, and on the closed box each new choice is told as its value. A cut option's
// tooltip is for the eye; the option says its whole text.
TEST(KitAccessibilityTest, ADropDownTellsEachOptionTheArrowsReach) {
    AccessibilityRecorder accessibility;
    ModelHarness h;
    h.open();
    ViewHost host(h.model.get());
    QQuickWindow* window = host.show(R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    width: 400; height: 400
    KitComboBox {
        objectName: "box"
        width: 200
        Accessible.name: "Focus file"
        model: ["Choose a file", "Port of Lisbon.txt", "tax form W-9.pdf"]
    }
}
)");
    ASSERT_NE(window, nullptr);
    auto* box = window->findChild<QQuickItem*>(QStringLiteral("box"));
    ASSERT_NE(box, nullptr);
    box->forceActiveFocus(Qt::TabFocusReason);
    QObject* popup = box->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);

    // Open: the reader is on the chosen option, then on each one the arrows reach.
    accessibility.events.clear();
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(accessibility.told().filter(QStringLiteral("focus ")).join(u" | ").toStdString(),
              "focus Choose a file | focus Port of Lisbon.txt | focus tax form W-9.pdf");
    const std::vector<AccessibleNode> tree = accessibleTree(window);
    const AccessibleNode* reached = nullptr;
    for (const AccessibleNode& node : tree)
        if (node.name == QStringLiteral("tax form W-9.pdf"))
            reached = &node;
    ASSERT_NE(reached, nullptr) << "the option is not in the reader's tree";
    EXPECT_TRUE(reached->state.selected);
    EXPECT_TRUE(reached->state.focused);
    accessibility.events.clear();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(box->property("currentIndex").toInt(), 2);
    // Closed on the choice: the reader is back on the box, which kept the keyboard, once.
    EXPECT_EQ(window->activeFocusItem(), box);
    EXPECT_EQ(accessibility.told().filter(QStringLiteral("focus ")).join(u" | ").toStdString(),
              "focus Focus file");

    // Closed: each choice the arrows make is told as the box's value.
    accessibility.events.clear();
    QTest::keyClick(window, Qt::Key_Up);
    ASSERT_EQ(box->property("currentIndex").toInt(), 1);
    EXPECT_TRUE(accessibility.saw(QAccessible::ValueChanged, box));
    const std::vector<AccessibleNode> closed = accessibleTree(box);
    const AccessibleNode* value =
        nodeOf(closed, box->findChild<QQuickItem*>(QStringLiteral("kit-combo-value")));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->name, QStringLiteral("Port of Lisbon.txt"));
}

} // namespace
} // namespace tamrel::test
