pragma Singleton
import QtQuick

// What every list of files says in place of "nothing here" while the library cannot be read:
// an empty list then says nothing about the user's files.
QtObject {
    readonly property string title: "Your library is unavailable"
    readonly property string message: "Tamrel can’t read its index right now. Your files themselves are untouched."
    readonly property string symbol: "exclamationmark.circle"
}
