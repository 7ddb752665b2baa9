#pragma once

#include <QAccessible>
#include <QString>

class QQuickItem;

namespace tamrel {

// What Qt 6.4 leaves out of accessibility, made good through Qt's internals: the one place that
// reads Qt's private headers or uses the accessibility bridge's own D-Bus connection. Qt 6.4:
// - Qt Quick's element for an item (QAccessibleQuickItem, private; a popup's frame gets Qt Quick
//   Controls' element for pages) takes the item's role, states
//   and name from its `Accessible` attached properties alone: not a disabled item's disabled
//   state, not a checkable control's checked state, never an expanded or collapsed state, and no
//   name for a text field that holds a password; a control's class sets its own role over the
//   one its QML asked for once accessibility starts; and a text field tells nothing of what is
//   typed into it or deleted.
// - The bridge to the desktop's accessibility bus (AT-SPI, QSpiAccessibleBridge) passes a
//   changed checked, focused or selected state on, but drops an expanded or collapsed one and
//   every alert event. Those are sent here on the bridge's own connection, which Qt opens under
//   the name "a11y", with the object path the bridge gives the element.
// - The items of a page that goes (out of the window, taken apart one by one) are told as
//   showing again as each leaves its hidden parent: Qt Quick tells every change of an item's
//   visibility, in a window or not, and the bridge passes each on, so a reader would speak an
//   alert of a page the user has left. Shows of items in no window are kept from the bridge here.
// Written for Qt 6.4.2 exactly, and it fails to build on any other Qt: check each gap against
// that Qt and change the version the source asserts; what Qt then does itself goes.
class QtAccessibilityGaps {
public:
    // The kit's answers for an item, given what Qt Quick's element says.
    struct ItemRules {
        QAccessible::Role (*role)(const QQuickItem& item, QAccessible::Role given);
        QAccessible::State (*state)(const QQuickItem& item, QAccessible::State given);
        QString (*text)(const QQuickItem& item, QAccessible::Text kind, const QString& given);
        // The text of `field`, a text input or text edit, changed since the rules last heard of
        // it; they hear of it first, with the text it holds, as its element is made.
        void (*textChanged)(QQuickItem& field);
    };

    // Gives every item that has accessibility an element that asks `rules`, and has the text
    // fields among them tell `rules` each change of their text; once per process, before the
    // first window.
    static void installItemElements(ItemRules rules);

    // Passes on to the desktop's bridge only the events `passes` lets through, every one of them
    // as Qt would; shows of items in no window (those of a page that goes) never. Once per
    // process.
    static void filterEvents(bool (*passes)(const QAccessibleEvent& event));
    // Whether `event` tells an item in no window as showing: nothing a reader should hear.
    static bool showsAnItemThatWent(const QAccessibleEvent& event);

    // Whether `item` is made (its bindings have set its first states), which Qt 6.4 tells only
    // the item itself and its private part.
    static bool isComplete(QQuickItem* item);

    // Whether `item` came into view since its window last drew: Qt Quick told screen readers then
    // that it shows, which only its private part remembers (until the next frame).
    static bool cameIntoView(QQuickItem* item);

    // The name under which Qt's bridge opens its connection to the accessibility bus.
    static QString bridgeConnectionName();
    // Whether Qt's bridge is connected to a desktop accessibility bus.
    static bool bridgeConnected();

    // Sends a StateChanged event for `item`'s element (`state`: "expanded", "showing", ...) on
    // the bridge's connection; nothing without a bridge.
    static void sendStateChanged(QQuickItem* item, const QString& state, bool on);
};

} // namespace tamrel
