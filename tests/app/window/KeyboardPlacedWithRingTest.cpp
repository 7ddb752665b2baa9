// Wherever Tamrel itself moves the keyboard, after a sheet or the folder chooser, the place it
// lands on shows the ring a Tab would draw there: the user sees where the keys go next.

#include "integration/QuickFolderPicker.h"
#include "model/AppProjects.h"
#include "support/ModelHarness.h"
#include "view_support/Eventually.h"
#include "view_support/MainWindowFixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace tamrel::test {
namespace {

// The object name comes first and the class name follows in parentheses, so an item without a name
// can still be told by its type in a failure message. Callers that look for a certain item
// therefore compare the start of the text, not the whole.
std::string keyboardOn(QQuickWindow* window) {
    QQuickItem* item = window->activeFocusItem();
    return item ? item->objectName().toStdString() + " (" + item->metaObject()->className() + ")"
                : std::string("<nothing>");
}

// Whether a focus ring shows round the item that has the keyboard: a shown item named "…ring"
// whose bounds hold the item's.
bool ringRoundTheKeyboard(QQuickWindow* window) {
    QQuickItem* focused = window->activeFocusItem();
    // Focus on the window's content item means that no control has the keyboard, so it counts as
    // no place for a ring.
    if (!focused || focused == window->contentItem() || !focused->isVisible())
        return false;
    // Both rectangles are compared in scene coordinates, since the ring and the item may have
    // different parents. The item's is shrunk by one pixel on each side: an item from 10 to 110 is
    // held as 11 to 109, so a ring from 10.5 to 109.5 still counts as round it.
    const QRectF held = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()))
                            .adjusted(1, 1, -1, -1);
    bool found = false;
    // A std::function, because the lambda has to call itself by name for the children.
    std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
        // A hidden item ends its whole branch, and once a ring is found the remaining calls return
        // at once.
        if (found || !item->isVisible())
            return;
        // Name and bounds alone decide, so the ring may be a child of the focused item, a sibling
        // or an overlay elsewhere in the tree.
        if (item->objectName().endsWith(QStringLiteral("ring")) &&
            item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).contains(held))
            found = true;
        for (QQuickItem* child : item->childItems())
            look(child);
    };
    look(window->contentItem());
    return found;
}

struct RingWindow : MainWindowFixture {
    explicit RingWindow(const std::function<void(AppModel&)>& prepare = [](AppModel&) {})
        : MainWindowFixture(prepare) {}

    QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(find(name)); }
    // A popup that is not found reads as closed, so a test can start waiting before the popup
    // exists.
    bool opened(const char* popup) const {
        QObject* found = find(popup);
        return found && found->property("opened").toBool();
    }
    // The keyboard on `name` as Tab puts it there, then Return.
    void activate(const char* name) {
        QQuickItem* control = nullptr;
        // The control is looked up again on each try, as it may be made or shown only after the
        // window is.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (control = item(name)) && control->isVisible(); }))
            << name;
        // The reason matters: Qt Quick Controls give visual focus to a control reached by Tab, but
        // not to one focused by a mouse click.
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasActiveFocus()) << name;
        QTest::keyClick(window, Qt::Key_Return);
    }
    void type(const char* text) {
        for (const char* at = text; *at; ++at)
            QTest::keyClick(window, *at);
    }
    // The keyboard settled somewhere after `popup` closed.
    void waitClosed(const char* popup) {
        ASSERT_EVENTUALLY(!opened(popup));
        // The popup being closed is not enough: the keyboard must also have reached an item other
        // than the content item, or the ring would be looked for too early.
        ASSERT_EVENTUALLY(window->activeFocusItem() &&
                          window->activeFocusItem() != window->contentItem());
        settleEvents();
    }
};

// The first-run folder chooser: Connect takes the folder and hands the keyboard on with its ring.
TEST(KeyboardPlacedWithRing, AfterTheFirstRunConnect) {
    RingWindow shown;
    ASSERT_NE(shown.window, nullptr);
    QQuickWindow* window = shown.window;
    auto* content = window->contentItem();
    // Clearing the focus of an item inside a focus scope can leave the active focus on the scope
    // round it, so this repeats outwards until the content item or nothing has it. Ten steps bound
    // the loop.
    for (int step = 0;
         step < 10 && window->activeFocusItem() && window->activeFocusItem() != content; ++step)
        window->activeFocusItem()->setFocus(false);
    // Declared after the window fixture, so it is destroyed before the engine it is attached to.
    QuickFolderPicker picker;
    picker.attach(&shown.harness.engine(),
                  QUrl(QStringLiteral("qrc:/Tamrel/views/FolderChooser.qml")),
                  [window]() -> QWindow* { return window; });
    bool answered = false;
    picker.present({"Connect your personal files", "", "Connect this folder", std::nullopt},
                   [&](auto) { answered = true; });
    ASSERT_EVENTUALLY(keyboardOn(window).starts_with("folder-chooser-list"));
    EXPECT_TRUE(ringRoundTheKeyboard(window)) << keyboardOn(window);

    shown.activate("folder-chooser-accept");
    ASSERT_EVENTUALLY(answered);
    shown.waitClosed("folder-chooser");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ringRoundTheKeyboard(window); }))
        << keyboardOn(window);
}

struct ProjectSheetCase {
    const char* what;
    bool withProject;
    const char* opener;
    const char* sheet;
    const char* typed; // then Return; none: Escape
};

class KeyboardPlacedWithRingAfterProjectSheet : public testing::TestWithParam<ProjectSheetCase> {};

TEST_P(KeyboardPlacedWithRingAfterProjectSheet, LandsWithItsRing) {
    const ProjectSheetCase& sample = GetParam();
    RingWindow shown([&](AppModel& model) {
        if (sample.withProject)
            model.projects()->createSpace(QStringLiteral("Trip"));
        model.setSection(AppSection::spaces);
    });
    ASSERT_NE(shown.window, nullptr);
    shown.activate(sample.opener);
    ASSERT_EVENTUALLY(shown.opened(sample.sheet));
    // A null pointer, not an empty text, chooses Escape.
    if (sample.typed) {
        shown.type(sample.typed);
        QTest::keyClick(shown.window, Qt::Key_Return);
    } else {
        QTest::keyClick(shown.window, Qt::Key_Escape);
    }
    shown.waitClosed(sample.sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ringRoundTheKeyboard(shown.window); }))
        << keyboardOn(shown.window);
}

// The first field becomes part of the test's name, so it must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Sheets, KeyboardPlacedWithRingAfterProjectSheet,
    testing::Values(
        ProjectSheetCase{"createFirst", false, "project-create-first", "project-name-sheet",
                         "Trip"},
        ProjectSheetCase{"createFirstCancelled", false, "project-create-first",
                         "project-name-sheet", nullptr},
        ProjectSheetCase{"createAnother", true, "project-new", "project-name-sheet", "Work"},
        ProjectSheetCase{"rename", true, "project-rename", "project-name-sheet", "s"},
        ProjectSheetCase{"renameCancelled", true, "project-rename", "project-name-sheet", nullptr},
        ProjectSheetCase{"addFilesCancelled", true, "project-add-files", "project-files-sheet",
                         nullptr}),
    [](const auto& test) { return std::string(test.param.what); });

// Save this search: the keyboard goes back with its ring, saved or cancelled.
TEST(KeyboardPlacedWithRing, AfterSaveSearch) {
    // The cast gives both entries the type const char*, without which the list's type could not be
    // deduced from a string and nullptr.
    for (const char* typed : {"Reports", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(typed ? "saved" : "cancelled");
        RingWindow shown([](AppModel& model) {
            model.setSection(AppSection::files);
            model.setQuery(QStringLiteral("report"));
        });
        ASSERT_NE(shown.window, nullptr);
        shown.activate("library-save-search");
        ASSERT_EVENTUALLY(shown.opened("save-search-sheet"));
        if (typed) {
            shown.type(typed);
            QTest::keyClick(shown.window, Qt::Key_Return);
        } else {
            QTest::keyClick(shown.window, Qt::Key_Escape);
        }
        shown.waitClosed("save-search-sheet");
        EXPECT_TRUE(QTest::qWaitFor([&] { return ringRoundTheKeyboard(shown.window); }))
            << keyboardOn(shown.window);
    }
}

} // namespace
} // namespace tamrel::test
