pragma Singleton
import QtQuick
import Tamrel

// What every list of files says in place of "nothing here" while the library cannot be read:
// an empty list then says nothing about the user's files. While this Tamrel does not open its
// library at all (another Tamrel holds the data folder), every page says why in the same words,
// and `waiting` tells a page to take no input it could not keep.
QtObject {
    readonly property string refusal: AppContext.model ? AppContext.model.folders.dataFolderRefusal : ""
    readonly property bool waiting: refusal.length > 0
    readonly property string title: waiting ? "Your library is not open in this Tamrel"
                                            : "Your library is unavailable"
    readonly property string message: waiting ? refusal
                                              : "Tamrel can’t read its index right now. Your files themselves are untouched."
    readonly property string symbol: waiting ? "clock" : "exclamationmark.circle"
}
