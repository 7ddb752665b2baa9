import QtQuick.Controls

// A command of the window's menus; `keys` is the shortcut text the menu shows beside its title
// (also for commands whose shortcut is application-wide and defined elsewhere).
Action {
    property string keys
}
