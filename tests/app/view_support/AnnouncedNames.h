#pragma once

#include "kit/KitAccessibility.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStringList>

namespace tamrel::test {

// Records the names of the elements the views announce as the one the user is on, in order.
class AnnouncedNames {
public:
    explicit AnnouncedNames(QQmlEngine& engine)
        : kit_(engine.singletonInstance<KitAccessibility*>(
              qmlTypeId("Tamrel", 1, 0, "KitAccessibility"))) {
        if (kit_)
            connection_ =
                QObject::connect(kit_, &KitAccessibility::announced, [this](QQuickItem* item) {
                    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(item);
                    names << (element && element->isValid() ? element->text(QAccessible::Name)
                                                            : QStringLiteral("<no element>"));
                });
    }
    ~AnnouncedNames() { QObject::disconnect(connection_); }
    AnnouncedNames(const AnnouncedNames&) = delete;
    AnnouncedNames& operator=(const AnnouncedNames&) = delete;

    bool listening() const { return kit_ != nullptr; }

    QStringList names;

private:
    KitAccessibility* kit_;
    QMetaObject::Connection connection_;
};

// Records the names of the alerts the views raise, in order, as a screen reader reads them then
// (a line's text may change again afterwards).
class AlertedNames {
public:
    explicit AlertedNames(QQmlEngine& engine)
        : kit_(engine.singletonInstance<KitAccessibility*>(
              qmlTypeId("Tamrel", 1, 0, "KitAccessibility"))) {
        if (kit_)
            connection_ =
                QObject::connect(kit_, &KitAccessibility::alerted, [this](QQuickItem* item) {
                    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(item);
                    names << (element && element->isValid() ? element->text(QAccessible::Name)
                                                            : QStringLiteral("<no element>"));
                });
    }
    ~AlertedNames() { QObject::disconnect(connection_); }
    AlertedNames(const AlertedNames&) = delete;
    AlertedNames& operator=(const AlertedNames&) = delete;

    bool listening() const { return kit_ != nullptr; }
    // How many alerts read `name`.
    qsizetype count(const QString& name) const { return names.count(name); }

    QStringList names;

private:
    KitAccessibility* kit_;
    QMetaObject::Connection connection_;
};

} // namespace tamrel::test
