#include "kit/KitAccessibility.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>

namespace tamrel {

void KitAccessibility::announceCurrent(QQuickItem* item) {
    if (!item)
        return;
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    emit announced(item);
}

void KitAccessibility::namePopup(QObject* popup, const QString& name, const QString& description) {
    if (!popup)
        return;
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* frame = content ? content->parentItem() : nullptr;
    if (!frame || !frame->inherits("QQuickPopupItem"))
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

} // namespace tamrel

#include "moc_KitAccessibility.cpp"
