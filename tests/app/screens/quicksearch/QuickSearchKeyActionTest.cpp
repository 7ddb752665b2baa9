/*
 * Checks the function that turns a key press in the quick search into an action, with no window or
 * event loop involved. Each row of one table gives a key, the held modifiers, whether a match is
 * selected, and the action expected. The table instantiates a parameterized suite, so a row runs
 * and fails as a test of its own, and a new rule needs only a new row.
 */
#include "screens/quicksearch/QuickSearchKeyAction.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using A = QuickSearchKeyAction;

struct KeyCase {
    const char* name;
    int key;
    // The keypad's Enter arrives with KeypadModifier set, so rows add it to show that it leaves
    // the action unchanged: Ctrl with keypad Enter still gives showInLibrary.
    Qt::KeyboardModifiers modifiers;
    // Decides the outcome for Return and Enter: plain Return gives open when true, nothing when
    // false.
    bool hasSelection;
    QuickSearchKeyAction action;
};

class QuickSearchKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(QuickSearchKeys, MapToTheirAction) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(quickSearchKeyAction(c.key, c.modifiers, c.hasSelection), c.action);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

INSTANTIATE_TEST_SUITE_P(
    Table, QuickSearchKeys,
    testing::Values(
        KeyCase{"Return", Qt::Key_Return, kNone, true, A::open},
        KeyCase{"CtrlReturn", Qt::Key_Return, kCtrl, true, A::showInLibrary},
        KeyCase{"AltReturn", Qt::Key_Return, kAlt, true, A::reveal},
        // Ctrl is tested first.
        KeyCase{"CtrlAltReturn", Qt::Key_Return, kCtrlAlt, true, A::showInLibrary},
        KeyCase{"Enter", Qt::Key_Enter, Qt::KeypadModifier, true, A::open},
        KeyCase{"CtrlEnter", Qt::Key_Enter, kCtrl | Qt::KeypadModifier, true, A::showInLibrary},
        KeyCase{"AltEnter", Qt::Key_Enter, kAlt | Qt::KeypadModifier, true, A::reveal},
        KeyCase{"CtrlAltEnter", Qt::Key_Enter, kCtrlAlt | Qt::KeypadModifier, true,
                A::showInLibrary},
        KeyCase{"ShiftAndMetaAreIgnored", Qt::Key_Return, Qt::ShiftModifier | Qt::MetaModifier,
                true, A::open},
        // Without a selection Return and Enter are consumed and do nothing, whatever is held.
        KeyCase{"ReturnWithoutSelection", Qt::Key_Return, kNone, false, A::nothing},
        KeyCase{"CtrlReturnWithoutSelection", Qt::Key_Return, kCtrl, false, A::nothing},
        KeyCase{"AltReturnWithoutSelection", Qt::Key_Return, kAlt, false, A::nothing},
        KeyCase{"CtrlAltEnterWithoutSelection", Qt::Key_Enter, kCtrlAlt, false, A::nothing},
        KeyCase{"Escape", Qt::Key_Escape, kNone, false, A::dismiss},
        KeyCase{"Down", Qt::Key_Down, kNone, false, A::selectNext},
        KeyCase{"Up", Qt::Key_Up, kNone, true, A::selectPrevious},
        KeyCase{"LetterGoesToTheField", Qt::Key_A, kNone, true, A::passThrough},
        KeyCase{"LeftGoesToTheField", Qt::Key_Left, kNone, true, A::passThrough},
        KeyCase{"TabGoesToTheField", Qt::Key_Tab, kNone, true, A::passThrough},
        KeyCase{"BackspaceGoesToTheField", Qt::Key_Backspace, kCtrl, true, A::passThrough},
        KeyCase{"SpaceGoesToTheField", Qt::Key_Space, kNone, true, A::passThrough}),
    [](const testing::TestParamInfo<KeyCase>& testCase) {
        // The name becomes the test's suffix, as in
        // Table/QuickSearchKeys.MapToTheirAction/CtrlReturn. GoogleTest needs it unique within the
        // table and free of spaces and punctuation.
        return std::string(testCase.param.name);
    });

} // namespace
} // namespace tamrel
