// Everything below leans on private classes, members and bus conventions of this exact Qt, which
// change between releases without notice. Another Qt must not build until each gap listed in the
// header has been checked against it (and dropped where that Qt closes it); then change these.
// Checked before any other header is read, so the build stops here at once.
#include <QtCore/qglobal.h>
#include <QtGui/qtguiversion.h>
#include <QtQuick/qtquickversion.h>

static_assert(QT_VERSION == QT_VERSION_CHECK(6, 4, 2),
              "QtAccessibilityGaps reads private data of Qt 6.4.2: check it against this Qt first");
static_assert(
    QTGUI_VERSION == QT_VERSION_CHECK(6, 4, 2),
    "QtAccessibilityGaps reads Qt GUI 6.4.2's private data: check it against this Qt GUI");
static_assert(QTQUICK_VERSION == QT_VERSION_CHECK(6, 4, 2),
              "QtAccessibilityGaps reads Qt Quick 6.4.2's private data: check it against this Qt "
              "Quick");

#include "kit/QtAccessibilityGaps.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QQuickItem>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktextedit_p.h>
#include <QtQuick/private/qquicktextinput_p.h>

namespace tamrel {

namespace {

QtAccessibilityGaps::ItemRules installedRules{};

// Qt Quick's element for an item, answering through the kit's rules.
class RuledAccessibleItem final : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QAccessible::Role role() const override {
        return installedRules.role(*item(), QAccessibleQuickItem::role());
    }
    QAccessible::State state() const override {
        return installedRules.state(*item(), QAccessibleQuickItem::state());
    }
    QString text(QAccessible::Text kind) const override {
        return installedRules.text(*item(), kind, QAccessibleQuickItem::text(kind));
    }
};

// Every change of a text field's text goes to the rules, from the moment its element is made: a
// reader finds the field (by its focus, say) before anything is typed into it.
// The rules hear of the field once as it is followed, with the text it already holds.
void followText(QQuickItem* item) {
    const auto tell = [item] {
        if (installedRules.textChanged)
            installedRules.textChanged(*item);
    };
    if (!item->inherits("QQuickTextInput") && !item->inherits("QQuickTextEdit"))
        return;
    tell();
    if (auto* input = qobject_cast<QQuickTextInput*>(item))
        QObject::connect(input, &QQuickTextInput::textChanged, input, tell);
    else if (auto* edit = qobject_cast<QQuickTextEdit*>(item))
        QObject::connect(edit, &QQuickTextEdit::textChanged, edit, tell);
}

// Qt Quick answers for an item when the search up its class chain reaches QQuickItem; this
// answers there too, and first, as the factory installed last, so every other class keeps its
// own element. Qt Quick makes an element only for an item that has accessibility (an
// `Accessible` attached object), which only its private part tells.
// A popup's frame is a page to Qt Quick Controls, whose own element for pages answers before
// Qt Quick's: the kit answers there for frames (a popup has no header or footer for that element
// to order), so that a dialog reads as modal.
QAccessibleInterface* ruledElement(const QString& className, QObject* object) {
    const bool frame =
        className == QLatin1String("QQuickPage") && object->inherits("QQuickPopupItem");
    if (className != QLatin1String("QQuickItem") && !frame)
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    followText(item);
    return new RuledAccessibleItem(item);
}

bool (*installedFilter)(const QAccessibleEvent& event) = nullptr;

// What Qt does with an event when no handler is installed: the platform's bridge hears it.
void passOnWhatPasses(QAccessibleEvent* event) {
    if (QtAccessibilityGaps::showsAnItemThatWent(*event) ||
        (installedFilter && !installedFilter(*event)))
        return;
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    if (QPlatformAccessibility* bridge = platform ? platform->accessibility() : nullptr)
        bridge->notifyAccessibilityUpdate(event);
}

} // namespace

void QtAccessibilityGaps::filterEvents(bool (*passes)(const QAccessibleEvent& event)) {
    installedFilter = passes;
    QAccessible::installUpdateHandler(passOnWhatPasses);
}

bool QtAccessibilityGaps::showsAnItemThatWent(const QAccessibleEvent& event) {
    if (event.type() != QAccessible::ObjectShow)
        return false;
    // What a page that goes leaves behind is out of every window, its items still in their
    // parents as they are taken apart one by one.
    const auto* item = qobject_cast<const QQuickItem*>(event.object());
    return item && !item->window();
}

void QtAccessibilityGaps::installItemElements(ItemRules rules) {
    installedRules = rules;
    QAccessible::installFactory(ruledElement);
}

bool QtAccessibilityGaps::isComplete(QQuickItem* item) {
    return QQuickItemPrivate::get(item)->componentComplete;
}

bool QtAccessibilityGaps::cameIntoView(QQuickItem* item) {
    return item->isVisible() &&
           (QQuickItemPrivate::get(item)->dirtyAttributes & QQuickItemPrivate::Visible) != 0;
}

QString QtAccessibilityGaps::bridgeConnectionName() {
    return QStringLiteral("a11y");
}

bool QtAccessibilityGaps::bridgeConnected() {
    return QDBusConnection(bridgeConnectionName()).isConnected();
}

void QtAccessibilityGaps::sendStateChanged(QQuickItem* item, const QString& state, bool on) {
    QDBusConnection bus(bridgeConnectionName());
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

} // namespace tamrel
