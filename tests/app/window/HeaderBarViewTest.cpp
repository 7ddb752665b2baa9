/*
 * Drives the header bar in a live window and compares what it shows with the state of the
 * application model, in both directions. The fixture opens a model, loads a small window around
 * the bar and waits until that window is active, because the key presses need keyboard focus.
 * Tests look items up by name, then send keys and clicks or write to the model, and read the other
 * side. Where an effect may need further events, the test waits for it. The test for screen
 * readers builds the same pieces itself, since it has to choose when the recorder is created.
 */
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ViewHost.h"

#include <QAccessible>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

// The bar is anchored to both sides, so it follows the window's width, which the width test relies
// on. The starting width of 1300 lies above the highest threshold tested, 1250.
const QByteArray kHeader = R"(
import QtQuick
import Tamrel
import Tamrel.window
Window {
    width: 1300; height: 120
    HeaderBar { anchors.left: parent.left; anchors.right: parent.right }
}
)";

class HeaderBarViewTest : public ::testing::Test {
protected:
    // A failed assertion here also skips the test body, so the tests can use the window without
    // checking it again.
    void SetUp() override {
        h.open();
        h.settle();
        host = std::make_unique<ViewHost>(h.model.get());
        window = host->show(kHeader);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // Setting the width may leave events queued; the zero wait gives them a turn before the caller
    // reads the bar.
    void resize(int width) {
        window->setWidth(width);
        QTest::qWait(0);
    }

    // A name that finds nothing counts as not shown, the same as a hidden item. An item under a
    // hidden parent is not visible either.
    bool shown(const char* name) const {
        auto* item = qobject_cast<QQuickItem*>(host->find(name));
        return item && item->isVisible();
    }

    // Declared before the host and so destroyed after it: the host is given a plain pointer to
    // this model.
    ModelHarness h;
    std::unique_ptr<ViewHost> host;
    QQuickWindow* window = nullptr;
};

TEST_F(HeaderBarViewTest, BackButtonIsDisabledAtHomeAndItsShortcutWorksElsewhere) {
    QObject* back = host->find("back-to-home");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->property("enabled").toBool());
    EXPECT_EQ(back->property("symbol").toString(), QStringLiteral("house"));
    EXPECT_FALSE(back->property("showsText").toBool());
    // At home the shortcut has nowhere to lead, so the section must stay the same.
    QTest::keyClick(window, Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(h.model->section(), AppSection::overview);

    h.model->setSection(AppSection::downloads);
    // A preset other than the default makes the reset visible: going back has to turn it into
    // "all" as well as change the section.
    h.model->setLibraryPreset(QStringLiteral("large"));
    EXPECT_TRUE(back->property("enabled").toBool());
    EXPECT_EQ(back->property("symbol").toString(), QStringLiteral("chevron.left"));
    QTest::keyClick(window, Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(h.model->section(), AppSection::overview);
    EXPECT_EQ(h.model->libraryPreset(), QStringLiteral("all"));

    h.model->setSection(AppSection::settings);
    host->click("back-to-home");
    EXPECT_EQ(h.model->section(), AppSection::overview);
}

// One window width with what the bar shows at it. The last flag stands for two items, the
// library's size and the connect arrow, which appear together.
struct WidthCase {
    int width;
    bool homeText;
    bool librarySize;
};

// The search field draws no frame of its own, so its box shows a ring while the keyboard is in it.
TEST_F(HeaderBarViewTest, TheSearchFieldShowsARingWhileItHasTheKeyboard) {
    auto* field = qobject_cast<QQuickItem*>(host->find("global-search"));
    ASSERT_NE(field, nullptr);
    auto* ring = qobject_cast<QQuickItem*>(host->find("global-search-ring"));
    ASSERT_NE(ring, nullptr) << "the search box has no focus ring";
    EXPECT_FALSE(ring->isVisible());
    // Focus is given as if by Tab, the way a keyboard user arrives at the field.
    field->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ring->isVisible(); }));
    // Takes the focus away without handing it to another item, so the ring has to follow the
    // field's own state.
    field->setFocus(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ring->isVisible(); }));
}

// A click anywhere in the search box puts the keyboard in its field: on the magnifier, in the
// margin before it and in the space around the text.
TEST_F(HeaderBarViewTest, AClickAnywhereInTheSearchBoxFocusesTheField) {
    auto* box = qobject_cast<QQuickItem*>(host->find("global-search-box"));
    auto* symbol = qobject_cast<QQuickItem*>(host->find("global-search-symbol"));
    auto* field = qobject_cast<QQuickItem*>(host->find("global-search"));
    ASSERT_TRUE(box && symbol && field);
    // The points are mapped to scene coordinates because the click is sent to the window, not to
    // an item. The margin point lies 3 pixels in from the box's left edge, and the last one 2
    // pixels below its top edge.
    const std::vector<std::pair<const char*, QPointF>> places{
        {"the magnifier", symbol->mapToScene(QPointF(symbol->width() / 2, symbol->height() / 2))},
        {"the margin before it", box->mapToScene(QPointF(3, box->height() / 2))},
        {"above the text", box->mapToScene(QPointF(box->width() / 2, 2))},
    };
    // A bare item that can hold the focus. The parent item places it in the scene without owning
    // it, so it can live on the stack and leaves the scene when the test ends.
    QQuickItem elsewhere;
    elsewhere.setParentItem(window->contentItem());
    for (const auto& [place, point] : places) {
        elsewhere.forceActiveFocus(); // the keyboard elsewhere first
        // Without this check a round could pass on the focus left by the click before it.
        ASSERT_FALSE(field->hasActiveFocus());
        QTest::mouseClick(window, Qt::LeftButton, {}, point.toPoint());
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); })) << place;
    }
}

TEST_F(HeaderBarViewTest, WidthThresholdsFollowTheWindow) {
    // At home the button shows no text even at the starting width of 1300, so the test has to
    // leave home before widths can matter.
    h.model->setSection(AppSection::files);
    QObject* back = host->find("back-to-home");
    ASSERT_NE(back, nullptr);
    // Each threshold is tried one pixel below and exactly on it: 1199 shows neither, 1200 adds the
    // button's text, 1249 still lacks the size, and 1250 shows both.
    for (const WidthCase& c : {WidthCase{1000, false, false}, WidthCase{1199, false, false},
                               WidthCase{1200, true, false}, WidthCase{1249, true, false},
                               WidthCase{1250, true, true}, WidthCase{1300, true, true}}) {
        resize(c.width);
        EXPECT_EQ(back->property("showsText").toBool(), c.homeText) << c.width;
        EXPECT_EQ(shown("library-size"), c.librarySize) << c.width;
        EXPECT_EQ(shown("connect-arrow"), c.librarySize) << c.width;
    }
    QObject* size = host->find("library-size-value");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->property("text").toString(), QStringLiteral("Zero KB"));
}

TEST_F(HeaderBarViewTest, TypingSearchesTheLibraryAndTheClearButtonOnlyClears) {
    h.model->setSection(AppSection::downloads);
    // A filter that typing has to remove: the first letter searches the whole library, not just
    // its images.
    h.model->setLibraryKind(FileKind::image);
    EXPECT_TRUE(shown("search-key-hint"));
    EXPECT_FALSE(shown("clear-search"));

    host->click("global-search");
    QTest::keyClick(window, 'a');
    EXPECT_EQ(h.model->query(), QStringLiteral("a"));
    EXPECT_EQ(h.model->section(), AppSection::files);
    EXPECT_EQ(h.model->libraryKind(), std::nullopt);
    EXPECT_EQ(h.model->libraryPreset(), QStringLiteral("all"));
    EXPECT_FALSE(shown("search-key-hint"));
    EXPECT_TRUE(shown("clear-search"));

    // Another page does not apply the search: the field shows none there, and the library
    // finds it again on return.
    h.model->setSection(AppSection::downloads);
    EXPECT_EQ(host->find("global-search")->property("text").toString(), QString());
    EXPECT_FALSE(shown("clear-search"));
    EXPECT_EQ(h.model->query(), QStringLiteral("a"));
    h.model->setSection(AppSection::files);
    EXPECT_EQ(host->find("global-search")->property("text").toString(), QStringLiteral("a"));

    // Set after the typing, which would have reset it. Clearing must leave this filter alone,
    // unlike entering new text.
    h.model->setLibraryKind(FileKind::video);
    host->click("clear-search");
    EXPECT_EQ(h.model->query(), QString());
    EXPECT_EQ(h.model->section(), AppSection::files) << "clearing moves nowhere";
    EXPECT_EQ(h.model->libraryKind(), FileKind::video);
    EXPECT_TRUE(shown("search-key-hint"));
}

// The field keeps its size when typing replaces the key hint with the clear button: the page
// below does not jump.
TEST_F(HeaderBarViewTest, TheSearchFieldKeepsItsSizeWhenTypingStarts) {
    auto* box = qobject_cast<QQuickItem*>(host->find("global-search-box"));
    auto* bar = qobject_cast<QQuickItem*>(host->find("header-bar"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(bar, nullptr);
    const QSizeF before = box->size();
    // The implicit height is what the bar asks for from its content, so it would change if the
    // clear button were taller than the hint.
    const qreal barBefore = bar->implicitHeight();
    auto* field = qobject_cast<QQuickItem*>(host->find("global-search"));
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_I);
    // Makes sure the hint has really given way to the button; otherwise equal sizes would prove
    // nothing.
    ASSERT_TRUE(shown("clear-search"));
    QTest::qWait(0);
    EXPECT_EQ(box->size(), before);
    EXPECT_EQ(bar->implicitHeight(), barBefore);
}

// Return differs from typing: it moves to the library but keeps the kind filter, since no new text
// was entered.
TEST_F(HeaderBarViewTest, ReturnInAnEmptyFieldShowsTheLibraryWithItsFilters) {
    h.model->setSection(AppSection::timeline);
    h.model->setLibraryKind(FileKind::audio);
    host->click("global-search");
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(h.model->section(), AppSection::files);
    EXPECT_EQ(h.model->libraryKind(), FileKind::audio);
}

TEST_F(HeaderBarViewTest, SearchTextFromElsewhereShowsInTheFieldAndMovesToTheLibrary) {
    h.model->setSection(AppSection::vault);
    // Written to the model directly, with the field untouched. The text can show because the
    // section moves too: a page that does not apply the search leaves the field empty.
    h.model->setQuery(QStringLiteral("holiday photos"));
    QObject* field = host->find("global-search");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("holiday photos"));
    EXPECT_EQ(h.model->section(), AppSection::files);
}

// A screen reader hears what is typed into the search field: every key sends the changed text,
// whether the reader was there before the window or came later.
TEST(HeaderBarSpokenTest, TypingInTheSearchFieldTellsTheReaderTheText) {
    for (const bool readerFirst : {true, false}) {
        SCOPED_TRACE(readerFirst ? "reader before the window" : "reader after the window");
        // Declared outside the model and the host so that it outlives both, whichever order they
        // are created in. The pointer lets its creation wait until the window is active.
        std::unique_ptr<AccessibilityRecorder> accessibility;
        if (readerFirst)
            accessibility = std::make_unique<AccessibilityRecorder>();
        ModelHarness h;
        h.open();
        h.settle();
        ViewHost host(h.model.get());
        QQuickWindow* window = host.show(kHeader);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        if (!readerFirst)
            accessibility = std::make_unique<AccessibilityRecorder>();
        auto* field = qobject_cast<QQuickItem*>(host.find("global-search"));
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus(Qt::TabFocusReason);
        // Drops what was recorded while the window opened and the field took focus, so that the
        // count below covers the typing alone.
        accessibility->events.clear();
        for (const char key : {'t', 'a', 'x'})
            QTest::keyClick(window, key);
        // Either event type tells a reader about changed text, so both count. Three keys must give
        // exactly three: a silent key or one reported twice fails the test.
        int changes = 0;
        for (const auto& event : accessibility->events)
            if (event.object == field &&
                (event.type == QAccessible::TextInserted || event.type == QAccessible::TextUpdated))
                ++changes;
        EXPECT_EQ(changes, 3);
        // Events alone do not prove the content, so the text is also read back through the
        // interface a reader uses, from 0 to the character count.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->textInterface(), nullptr);
        EXPECT_EQ(element->textInterface()->text(0, element->textInterface()->characterCount()),
                  QStringLiteral("tax"));
    }
}

} // namespace
} // namespace tamrel::test
