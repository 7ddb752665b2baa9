// A screen reader reads an open sheet or dialog as a modal dialog, and the window behind it (the
// sidebar, the header and the page, which the keys cannot reach) as not showing until it closes.

#include "integration/QuickFolderPicker.h"
#include "view_support/AccessibleTree.h"
#include "view_support/Eventually.h"
#include "view_support/MainWindowFixture.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tamrel::test {
namespace {

// With no object or no accessible interface this gives a State with all flags clear, which reads
// as not invisible.
QAccessible::State readState(QObject* object) {
    QAccessibleInterface* element =
        object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    return element ? element->state() : QAccessible::State{};
}

// The element a reader reads for an open popup: the item that frames its content.
QAccessibleInterface* popupElement(QObject* popup) {
    // A popup is not an item itself, so its element is reached through the parent of its content
    // item. The popup must not be null; the result is null while the content has no parent.
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    return content && content->parentItem()
               ? QAccessible::queryAccessibleInterface(content->parentItem())
               : nullptr;
}

// The picker slot belongs to the test, not to the opener, so a chooser created in open stays alive
// while its dialog is examined and closed.
struct ModalCase {
    const char* what;
    const char* popup;
    // Opens the popup in the window.
    std::function<void(MainWindowFixture&, std::unique_ptr<QuickFolderPicker>&)> open;
};

class DialogsReadAsModal : public testing::TestWithParam<ModalCase> {};

TEST_P(DialogsReadAsModal, AndTheWindowBehindAsNotShowing) {
    // Declared before the window, so it is already recording when the popup opens and is destroyed
    // after the window.
    AccessibilityRecorder accessibility;
    MainWindowFixture shown([](AppModel& model) { model.setSection(AppSection::spaces); });
    ASSERT_NE(shown.window, nullptr);
    // One item each from the sidebar, the header and the page. The page's item is awaited
    // separately, as it may not exist as soon as the window does.
    QObject* behind[] = {shown.find("navigation-overview"), shown.find("global-search"), nullptr};
    ASSERT_EVENTUALLY((behind[2] = shown.find("project-create-first")) != nullptr);
    // The baseline: all three read as showing first, so a later invisible state is owed to the
    // popup.
    for (QObject* item : behind)
        ASSERT_FALSE(readState(item).invisible) << item->objectName().toStdString();

    // Declared after the window fixture, so the picker is destroyed before the window and the
    // engine it is attached to.
    std::unique_ptr<QuickFolderPicker> picker;
    GetParam().open(shown, picker);
    // Closing may destroy the popup; the guarded pointer then turns null, which the wait after
    // Escape accepts as closed.
    QPointer<QObject> popup;
    // Qt sets opened only once the enter transition has finished, so the states below are not read
    // halfway through.
    ASSERT_EVENTUALLY((popup = shown.find(GetParam().popup)) && popup->property("opened").toBool());
    QAccessibleInterface* dialog = popupElement(popup);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(roleName(dialog->role()), "dialog");
    EXPECT_TRUE(dialog->state().modal);
    EXPECT_FALSE(dialog->state().invisible);
    for (QObject* item : behind)
        EXPECT_TRUE(readState(item).invisible) << item->objectName().toStdString();
    // Readers hear that the window behind stopped showing.
    EXPECT_TRUE(std::ranges::any_of(accessibility.events, [&](const auto& event) {
        // The changed flags tell which states flipped, not their new value; the loop above has
        // already checked the value. Only objects inside this window's content count.
        return event.type == QAccessible::StateChanged && event.changed.invisible && event.object &&
               shown.window->contentItem()->isAncestorOf(qobject_cast<QQuickItem*>(event.object));
    }));

    // Closing has to undo the change: the same three items must read as showing again.
    QTest::keyClick(shown.window, Qt::Key_Escape);
    ASSERT_EVENTUALLY(!popup || !popup->property("visible").toBool());
    for (QObject* item : behind)
        EXPECT_FALSE(readState(item).invisible) << item->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogsReadAsModal,
    testing::Values(
        ModalCase{"aSheet", "project-name-sheet",
                  [](MainWindowFixture& shown, auto&) {
                      QObject* button = nullptr;
                      // A failed assertion here leaves only this opener; the test then stops at
                      // its own wait for the popup.
                      ASSERT_TRUE(QTest::qWaitFor([&] {
                          return (button = shown.find("project-create-first")) != nullptr;
                      }));
                      // Emits the button's signal directly, so the case depends on neither pointer
                      // position nor focus.
                      QMetaObject::invokeMethod(button, "clicked");
                  }},
        ModalCase{"theFolderChooser", "folder-chooser",
                  [](MainWindowFixture& shown, std::unique_ptr<QuickFolderPicker>& picker) {
                      picker = std::make_unique<QuickFolderPicker>();
                      QQuickWindow* window = shown.window;
                      // Attaching comes before presenting, as it supplies the engine, the QML and
                      // the window the chooser needs. The window pointer is captured by value
                      // because the local goes away when the opener returns.
                      picker->attach(&shown.harness.engine(),
                                     QUrl(QStringLiteral("qrc:/Tamrel/views/FolderChooser.qml")),
                                     [window]() -> QWindow* { return window; });
                      // The chosen folder is ignored, since the test only ever dismisses the
                      // chooser with Escape.
                      picker->present(
                          {"Connect your personal files", "", "Connect this folder", std::nullopt},
                          [](auto) {});
                  }}),
    [](const auto& test) { return std::string(test.param.what); });

// A menu is no dialog: the window behind it keeps showing.
TEST(DialogsReadAsModal, AMenuLeavesTheWindowShowing) {
    AccessibilityRecorder accessibility;
    MainWindowFixture shown;
    ASSERT_NE(shown.window, nullptr);
    QTest::keyClick(shown.window, Qt::Key_F, Qt::AltModifier);
    QObject* menu = nullptr;
    // Waits until the menu is fully open; checked earlier, the window would read as showing
    // whatever the menu did to it.
    ASSERT_EVENTUALLY((menu = shown.find("file-menu")) && menu->property("opened").toBool());
    EXPECT_FALSE(readState(shown.find("global-search")).invisible);
    EXPECT_FALSE(readState(shown.find("navigation-overview")).invisible);
}

} // namespace
} // namespace tamrel::test
