#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace tamrel::test {

// Where fileUnderKeyboard looks for the file, from the focused item outwards.
enum class KeyboardFile {
    rowAroundFocus = 1,   // the row, tile or card around the focused item
    currentRowOfList = 2, // the current row of the list that holds the keyboard
    either = rowAroundFocus | currentRowOfList, // whichever of the two comes first
};

// The path of the file the keyboard is on in `window`, as `where` says; empty when there is none.
inline QString fileUnderKeyboard(const QQuickWindow* window, KeyboardFile where) {
    const auto looksFor = [where](KeyboardFile kind) {
        return (static_cast<int>(where) & static_cast<int>(kind)) != 0;
    };
    for (QQuickItem* at = window->activeFocusItem(); at; at = at->parentItem()) {
        if (looksFor(KeyboardFile::rowAroundFocus)) {
            const QString path = at->property("path").toString();
            if (!path.isEmpty())
                return path;
        }
        // A list is an item with a current item and a count.
        if (looksFor(KeyboardFile::currentRowOfList) && at->property("currentItem").isValid() &&
            at->property("count").isValid()) {
            auto* current = at->property("currentItem").value<QQuickItem*>();
            return current ? current->property("path").toString() : QString();
        }
    }
    return {};
}

// The focused item of `window` for failure messages: its objectName and its class.
inline QString focusName(const QQuickWindow* window) {
    QQuickItem* focused = window->activeFocusItem();
    return focused ? focused->objectName() + " (" + focused->metaObject()->className() + ")"
                   : QStringLiteral("<none>");
}

} // namespace tamrel::test
