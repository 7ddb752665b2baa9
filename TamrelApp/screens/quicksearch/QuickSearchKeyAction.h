#pragma once

#include <Qt>

namespace tamrel {

// What a key press in the Quick Search panel does. Every action but `passThrough` consumes the
// key, so the search field never sees Return, Enter, Escape or the vertical arrows.
enum class QuickSearchKeyAction {
    passThrough,   // the key goes on to the search field
    nothing,       // consumed: Return or Enter without a selected match
    open,          // Return
    reveal,        // Alt+Return
    showInLibrary, // Ctrl+Return, also with Alt
    dismiss,       // Escape
    selectNext,    // Down
    selectPrevious // Up
};

// The action for a key press; `hasSelection` says whether the panel has a selected match. Ctrl is
// tested before Alt; Shift, Meta and the keypad flag change nothing.
QuickSearchKeyAction quickSearchKeyAction(int key, Qt::KeyboardModifiers modifiers,
                                          bool hasSelection);

} // namespace tamrel
