#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// What the design kit tells screen readers beyond the roles, names and states the views set:
// which item the user moved to while the keyboard focus stays elsewhere (a list whose selection
// the search field's arrow keys move), the names of popups, and the states Qt Quick's own
// elements leave out (see `install`).
class KitAccessibility final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Gives every item an element that also says what the item itself knows: disabled while it
    // is disabled (and then not focusable), checkable and checked as a checkable control is or as
    // an `accessibleChecked` bool property says, and expandable, expanded or collapsed when the
    // item has an `accessibleExpanded` bool property; focused while its `accessibleFocused` bool
    // property is true; the role of an `accessibleRole` int
    // property, where a control's class would set its own; and the name of an `accessibleName`
    // string property where Qt Quick gives none (a password field). A field the user types into
    // tells what each change typed, deleted or replaced, which Qt 6.4's text fields leave
    // untold; a password field tells nothing of its text, nor does a text only shown.
    // Once per process, before the first window; later calls do nothing.
    static void install();

    // Tells screen readers that `item` opened or closed (its `accessibleExpanded` changed), on the
    // desktop's accessibility bus too, which Qt's bridge leaves out. Nothing for an item that is
    // still being made or has no bool `accessibleExpanded`.
    Q_INVOKABLE void expansionChanged(QQuickItem* item);

    // Tells screen readers that `item` was checked or unchecked (its `accessibleChecked` changed).
    // Nothing for an item that is still being made or stands for no choice.
    Q_INVOKABLE void checkedChanged(QQuickItem* item);

    // Announces `item`, an alert (Accessible.AlertMessage), as it appears or its text changes; on
    // the desktop's accessibility bus, which carries no alert events, it shows anew. Nothing for
    // an item on a page that does not show (one the user left). An alert whose bool
    // `accessibleToldOnly` is true (a state that is an outcome only at times, such as an empty
    // list after a search) is heard only when told here, not as it comes into view.
    Q_INVOKABLE void alert(QQuickItem* item);

    // Whether a screen reader hears `event`: not an item of a page that goes showing, nor an
    // alert that is heard only when told coming into view by itself.
    static bool reachesReader(const QAccessibleEvent& event);

    // Announces `item` as the element the user is on now: the one event that moves a screen
    // reader's focus to it. An item that reads as focused while the user is on it says so with a
    // bool `accessibleFocused` property, not `Accessible.focused`, whose every change would move
    // the reader's focus a second time.
    Q_INVOKABLE void announceCurrent(QQuickItem* item);
    // Tells screen readers that the choice of `box`, a drop-down, changed while it was closed
    // (its arrow keys choose without opening it): its value is the new choice.
    Q_INVOKABLE void choiceChanged(QQuickItem* box);

    // Gives the element a screen reader reads for `popup` (a sheet, dialog or menu) the name
    // `name`. A popup's element is the item that frames its content, which the popup's own
    // attached properties do not reach; sheets and menus call this as they open.
    Q_INVOKABLE void namePopup(QObject* popup, const QString& name,
                               const QString& description = QString());

    // Tells screen readers that `popup` opened with the keyboard on the popup itself rather than
    // on one of its controls (a menu before an entry is current, a sheet without a first
    // control): its element, named by `namePopup`, is where the user is now.
    Q_INVOKABLE void popupOpened(QObject* popup);

signals:
    void announced(QQuickItem* item);
    void alerted(QQuickItem* item);
    // A checked or expanded state of `item` was told to screen readers.
    void stateAnnounced(QQuickItem* item);

private slots:
    // A named modal popup opened or closed: what lies behind it stops or starts showing.
    void modalShownChanged();

private:
    void remember(QObject* popup);
};

} // namespace tamrel
