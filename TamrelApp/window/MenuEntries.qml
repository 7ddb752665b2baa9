import QtQml

// The commands and separators of one of the window's menus, in their order: a MenuBarMenu makes
// them when it is ready to.
QtObject {
    default property list<QtObject> entries
}
