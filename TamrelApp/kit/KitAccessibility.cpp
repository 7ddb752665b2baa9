#include "kit/KitAccessibility.h"

#include "kit/QtAccessibilityGaps.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>

namespace tamrel {

namespace {

// A control's class sets its role as accessibility starts, over the role its QML asked for: an
// `accessibleRole` property on the item says the role to keep.
QAccessible::Role kitRole(const QQuickItem& item, QAccessible::Role given) {
    const QVariant wanted = item.property("accessibleRole");
    if (wanted.metaType().id() == QMetaType::Int && wanted.toInt() > 0)
        return static_cast<QAccessible::Role>(wanted.toInt());
    return given;
}

QAccessible::State kitState(const QQuickItem& target, QAccessible::State state) {
    // The item the keyboard is on in a list, which `announceCurrent` tells once.
    if (target.property("accessibleFocused").toBool())
        state.focused = true;
    if (!target.isEnabled()) {
        state.disabled = true;
        state.focusable = false;
    }
    const QVariant expanded = target.property("accessibleExpanded");
    if (expanded.metaType().id() == QMetaType::Bool) {
        // A disclosure that opens as it is checked says open or closed, not checked.
        state.checkable = false;
        state.checked = false;
        state.expandable = true;
        state.expanded = expanded.toBool();
        state.collapsed = !state.expanded;
    } else if (const QVariant chosen = target.property("accessibleChecked");
               chosen.metaType().id() == QMetaType::Bool) {
        state.checkable = true;
        state.checked = chosen.toBool();
    } else if (target.property("checkable").toBool()) {
        state.checkable = true;
        state.checked = target.property("checked").toBool();
    }
    return state;
}

// Qt Quick keeps a password field's name to itself as long as the field says it holds a
// password (the name of a plain text input was once its text); the field's `accessibleName`
// names it then.
QString kitText(const QQuickItem& item, QAccessible::Text kind, const QString& given) {
    if (kind == QAccessible::Name && given.isEmpty()) {
        const QVariant own = item.property("accessibleName");
        if (own.metaType().id() == QMetaType::QString)
            return own.toString();
    }
    return given;
}

// Whether `item` has a bool property `name`: a kit control leaves its `accessibleChecked` or
// `accessibleExpanded` undefined when it stands for no choice and opens nothing.
bool saysState(const QQuickItem* item, const char* name) {
    return item->property(name).metaType().id() == QMetaType::Bool;
}

// The item that frames a popup's content, which screen readers read as the popup; null when
// `popup` is not open as a popup.
QQuickItem* popupFrame(QObject* popup) {
    auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    QQuickItem* frame = content ? content->parentItem() : nullptr;
    return frame && frame->inherits("QQuickPopupItem") ? frame : nullptr;
}

// An item's bindings set its states as it is made: nothing has changed for a reader yet.
bool isMade(QQuickItem* item) {
    return QtAccessibilityGaps::isComplete(item);
}

// Whether what holds `item` shows: a page the user left stays alive, hidden, and its work may
// still end there, where no one reads it. The item itself may still be turning visible, as its
// text arrives with the alert.
bool onShownPage(const QQuickItem* item) {
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (!up->isVisible())
            return false;
    return true;
}

} // namespace

void KitAccessibility::install() {
    QtAccessibilityGaps::installItemElements({kitRole, kitState, kitText});
}

void KitAccessibility::expansionChanged(QQuickItem* item) {
    if (!item || !isMade(item) || !saysState(item, "accessibleExpanded"))
        return;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
    // The desktop's bus hears of it only from the kit (QtAccessibilityGaps).
    QtAccessibilityGaps::sendStateChanged(item, QStringLiteral("expanded"),
                                          item->property("accessibleExpanded").toBool());
    emit stateAnnounced(item);
}

void KitAccessibility::checkedChanged(QQuickItem* item) {
    if (!item || !isMade(item) ||
        !(saysState(item, "accessibleChecked") || item->property("checkable").toBool()))
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
    emit stateAnnounced(item);
}

void KitAccessibility::announceCurrent(QQuickItem* item) {
    if (!item)
        return;
    // One focus event, which the desktop's bridge passes on as the focus and the focused state.
    // The item's selected state is its own to tell as it changes: a selection event here would
    // tell it again, or tell "not selected" of a row the keyboard only moved to.
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    emit announced(item);
}

void KitAccessibility::alert(QQuickItem* item) {
    if (!item || !onShownPage(item))
        return;
    QAccessibleEvent shown(item, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
    // An alert that shows is what screen readers on the desktop's bus speak: it shows again,
    // with its new text.
    if (item->isVisible())
        QtAccessibilityGaps::sendStateChanged(item, QStringLiteral("showing"), true);
    emit alerted(item);
}

void KitAccessibility::namePopup(QObject* popup, const QString& name, const QString& description) {
    QQuickItem* frame = popupFrame(popup);
    if (!frame)
        return;
    QQmlContext* context = qmlContext(popup);
    if (!context)
        return;
    for (const auto& [key, value] :
         {std::pair{QStringLiteral("Accessible.name"), name},
          std::pair{QStringLiteral("Accessible.description"), description}}) {
        QQmlProperty property(frame, key, context);
        if (property.read().toString() != value)
            property.write(value);
    }
}

void KitAccessibility::popupOpened(QObject* popup) {
    QQuickItem* frame = popupFrame(popup);
    if (!frame)
        return;
    QAccessibleEvent focus(frame, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    emit announced(frame);
}

} // namespace tamrel

#include "moc_KitAccessibility.cpp"
