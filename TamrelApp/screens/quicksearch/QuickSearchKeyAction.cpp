/*
 * Turns a key press into a command without carrying anything out, so callers can also ask what a
 * key would do.
 */
#include "screens/quicksearch/QuickSearchKeyAction.h"

namespace tamrel {

QuickSearchKeyAction quickSearchKeyAction(int key, Qt::KeyboardModifiers modifiers,
                                          bool hasSelection) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Tested before the modifiers, so Ctrl+Return without a match also gives `nothing`, not a
        // command that needs a record.
        if (!hasSelection)
            return QuickSearchKeyAction::nothing;
        if (modifiers.testFlag(Qt::ControlModifier))
            return QuickSearchKeyAction::showInLibrary;
        if (modifiers.testFlag(Qt::AltModifier))
            return QuickSearchKeyAction::reveal;
        return QuickSearchKeyAction::open;
    case Qt::Key_Escape:
        return QuickSearchKeyAction::dismiss;
    case Qt::Key_Down:
        return QuickSearchKeyAction::selectNext;
    case Qt::Key_Up:
        return QuickSearchKeyAction::selectPrevious;
    default:
        return QuickSearchKeyAction::passThrough;
    }
}

} // namespace tamrel
