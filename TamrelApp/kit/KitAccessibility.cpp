#include "kit/KitAccessibility.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace tamrel {

namespace {

// Qt Quick's element for an item, with the states it does not take from the item itself.
class KitAccessibleItem final : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    // A control's class sets its role as accessibility starts, over the role its QML asked for:
    // an `accessibleRole` property on the item says the role to keep.
    QAccessible::Role role() const override {
        const QVariant wanted = item()->property("accessibleRole");
        if (wanted.metaType().id() == QMetaType::Int && wanted.toInt() > 0)
            return static_cast<QAccessible::Role>(wanted.toInt());
        return QAccessibleQuickItem::role();
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        const QQuickItem* target = item();
        // The item the keyboard is on in a list, which `announceCurrent` tells once.
        if (target->property("accessibleFocused").toBool())
            state.focused = true;
        if (!target->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        const QVariant expanded = target->property("accessibleExpanded");
        if (expanded.metaType().id() == QMetaType::Bool) {
            // A disclosure that opens as it is checked says open or closed, not checked.
            state.checkable = false;
            state.checked = false;
            state.expandable = true;
            state.expanded = expanded.toBool();
            state.collapsed = !state.expanded;
        } else if (const QVariant chosen = target->property("accessibleChecked");
                   chosen.metaType().id() == QMetaType::Bool) {
            state.checkable = true;
            state.checked = chosen.toBool();
        } else if (target->property("checkable").toBool()) {
            state.checkable = true;
            state.checked = target->property("checked").toBool();
        }
        return state;
    }

    // Qt Quick keeps a password field's name to itself as long as the field says it holds a
    // password (the name of a plain text input was once its text); the field's
    // `accessibleName` names it then.
    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleQuickItem::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            const QVariant own = item()->property("accessibleName");
            if (own.metaType().id() == QMetaType::QString)
                text = own.toString();
        }
        return text;
    }
};

// Qt Quick answers for an item when the search up its class chain reaches QQuickItem; this
// answers there too, and first, as the factory installed last, so every other class keeps its
// own element.
QAccessibleInterface* kitAccessibleElement(const QString& className, QObject* object) {
    if (className != QLatin1String("QQuickItem"))
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new KitAccessibleItem(item);
}

// Whether `item` has a bool property `name`: a kit control leaves its `accessibleChecked` or
// `accessibleExpanded` undefined when it stands for no choice and opens nothing.
bool saysState(const QQuickItem* item, const char* name) {
    return item->property(name).metaType().id() == QMetaType::Bool;
}

// Qt 6.4's bridge to the desktop's accessibility bus passes a changed checked, focused or selected
// state on, but drops an expanded one and every alert, so a screen reader there would hear
// neither a group open or close nor a message arrive. The kit sends those events itself, on the
// bridge's own connection (Qt names it "a11y") and under the path the bridge gives the element,
// so the reader finds the element it already knows. Without a bridge there is no such
// connection and nothing is sent.
void sendStateToBus(QQuickItem* item, const QString& state, bool on) {
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(item);
    if (!element)
        return;
    QDBusMessage event = QDBusMessage::createSignal(
        QStringLiteral("/org/a11y/atspi/accessible/") +
            QString::number(QAccessible::uniqueId(element)),
        QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    event << state << (on ? 1 : 0) << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
    bus.send(event);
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
    return QQuickItemPrivate::get(item)->componentComplete;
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
    QAccessible::installFactory(kitAccessibleElement);
}

void KitAccessibility::expansionChanged(QQuickItem* item) {
    if (!item || !isMade(item) || !saysState(item, "accessibleExpanded"))
        return;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
    sendStateToBus(item, QStringLiteral("expanded"), item->property("accessibleExpanded").toBool());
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
        sendStateToBus(item, QStringLiteral("showing"), true);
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
